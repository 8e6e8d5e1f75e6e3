// NmeaMonitor: the configuration program's own watch on the ship's sensor inputs. It holds the twelve
// serial ports open (all but the console keyboard's, which the keyboard bridge keeps), reads them and the
// network test buffer every 100 ms, assembles NMEA 0183 sentences, checks their checksums and fields, and
// marks each input row of the "Nmea Data" grid active for 15 ticks when a valid sentence of the row's
// kind arrives on the row's port. It also flashes a lamp per port, shows what the selected row's port
// receives (with "(*XX) " before a sentence whose checksum failed), feeds the log window, reads the
// keyboard bridge's state through the mailbox library "ravk", and sends the display monitor a keep-alive
// frame once a second.
//
// The monitor reads the sensor configuration from SetupSettings and never writes it. The window is
// reached through MonitorHost; the ports through MonitorPorts (the serial ports over platform/serial, a
// fake in tests).
//
// Port numbering: index 0..11 is COM1..COM12, 12..15 the network inputs IP 1..IP 4 (a slot's port byte
// minus one). Rows are the grid's input rows 1..25 (row r has counter r - 1).
//
// Thread safety: main thread (the tick, the socket and the window events all run there).
//
// Example:
//   SerialMonitorPorts ports;
//   NmeaMonitor monitor(settings, ports, host);
//   timer.callOnTimeout([&] { monitor.Timer1Timer(); });   // every 100 ms
#pragma once

#include "platform/serial/SerialPort.h"
#include "setup/SetupSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::os {
class OptionalLibrary;
}

namespace orveld::setup {

// Line-status error bits as the serial driver reports them.
inline constexpr std::uint32_t kCeRxOver = 0x0001, kCeOverrun = 0x0002, kCeRxParity = 0x0004, kCeFrame = 0x0008,
                               kCeBreak = 0x0010, kCeTxFull = 0x0100, kCeIoe = 0x0400, kCeMode = 0x8000;
inline constexpr std::uint32_t kCeReceiveErrors = kCeRxOver | kCeOverrun | kCeRxParity | kCeFrame | kCeBreak;
// "Error: " and the names of the set bits, in the order Break, Frame, I/O, Mode, Overrun, Rxoverrun,
// Parity, Txfull, joined without separators.
[[nodiscard]] std::string LineErrorText(std::uint32_t bits);

// The keep-alive frame of the display monitors' serial control protocol.
inline constexpr char kMonitorKeepAlive[] = {0x07, static_cast<char>(0xFF), 'M', 'A', 'N', 0x00, 0x1D};

class MonitorPorts {
public:
    virtual ~MonitorPorts() = default;
    // Opens COM(index + 1), 8N1 at baud, exclusively; reads never wait.
    virtual bool open(int index, int baud) = 0;
    // Purges both directions and closes.
    virtual void close(int index) = 0;
    [[nodiscard]] virtual bool isOpen(int index) const = 0;
    struct Status {
        std::uint32_t errors = 0;   // kCe* bits since the last call
        long queued = 0;            // bytes waiting
        bool gone = false;          // the device vanished (an unplugged adapter)
    };
    virtual Status status(int index) = 0;
    virtual long read(int index, char* buffer, std::size_t maxBytes) = 0;
    virtual bool write(int index, std::string_view bytes) = 0;
    virtual void purgeReceive(int index) = 0;
    virtual void setDtr(int index, bool on) = 0;
};

// The ports over platform/serial (COMn's device from serial::devicePath).
class SerialMonitorPorts : public MonitorPorts {
public:
    bool open(int index, int baud) override;
    void close(int index) override;
    [[nodiscard]] bool isOpen(int index) const override;
    Status status(int index) override;
    long read(int index, char* buffer, std::size_t maxBytes) override;
    bool write(int index, std::string_view bytes) override;
    void purgeReceive(int index) override;
    void setDtr(int index, bool on) override;

private:
    std::array<serial::SerialPort, 12> m_ports;
};

// The keyboard mailbox library "ravk", loaded by name: _RAVKGetStat (2 while a keyboard answers) and
// _RAVKPutSPort (hands a serial port to the keyboard bridge).
class KeyboardLibrary {
public:
    KeyboardLibrary();
    ~KeyboardLibrary();
    // Loads the library from the program folder; true when it is present.
    bool load();
    [[nodiscard]] bool loaded() const { return m_loaded; }
    // 0 when the library or the entry is missing.
    [[nodiscard]] int GetStat() const;
    // False when the library or the entry is missing.
    bool PutSPort(int port) const;
    [[nodiscard]] bool hasPutSPort() const { return m_putSPort != nullptr; }

private:
    std::unique_ptr<os::OptionalLibrary> m_library;
    bool m_loaded = false;
    std::int32_t (*m_getStat)() = nullptr;
    std::int32_t (*m_putSPort)(std::int32_t) = nullptr;
};

// What the log window ("Nmea test") holds: lines up to the limit, the first two written by Clear.
class NmeaLogBuffer {
public:
    static constexpr int kLimits[] = {10, 20, 50, 100, 200, 500, 1000};
    bool visible = false;
    bool raw = false;
    int limit = 50;
    std::vector<std::string> lines;
    [[nodiscard]] bool hasRoom() const { return static_cast<int>(lines.size()) < limit; }
    // Empties the log and writes the header and a line holding a single blank.
    void Clear(const std::string& header);
    // Adds text as it came; line breaks in it start new lines.
    void Add(std::string_view text);
    // "COM 3  4800 baud, <date> <time>" or "IP 1: addr. <address>  port <n>, <date> <time>".
    [[nodiscard]] static std::string Header(const std::string& portText, bool network, const std::string& baudText,
                                            const std::string& address, int port, const std::string& dateText,
                                            const std::string& timeText);
};

// What the monitor needs of the window.
class MonitorHost {
public:
    virtual ~MonitorHost() = default;
    virtual void ShowSettings() {}                                   // a row's activity changed
    virtual void ShowSentenceLine(const std::string& sentence) {}    // a whole sentence of the selected port
    virtual void ShowDisplayLine(int line, const std::string& text) {}   // lines 14 and 15
    virtual void UpdateMonitorButtons() {}
    virtual void FirstTick() {}          // the window's part of the first tick (pages, check boxes, rows)
    virtual void LogChanged() {}
};

class NmeaMonitor {
public:
    static constexpr int kParserCount = 17;
    static constexpr int kRowCounters = 20;
    static constexpr int kActiveTicks = 15;
    static constexpr int kMaxSentence = 160;

    NmeaMonitor(SetupSettings& settings, MonitorPorts& ports, MonitorHost& host, KeyboardLibrary* keyboard = nullptr);

    // The 100 ms tick.
    void Timer1Timer();
    bool OpenMonitorPort(int index);
    void CloseMonitorPort(int index);
    // Closes the port and opens it again at its present baud (a changed rate), after the first tick;
    // the open, failed and vanished flags follow the result. The keyboard bridge's port stays closed.
    void ReopenMonitorPort(int index);
    bool ReadMonitorPort(int index);
    bool ReadNetworkInput();
    // Parses the chunk in the index's receive buffer (receivedCount() bytes); 1 when it held a CR.
    int ParsePortMonitorSentence(int index);
    // Puts bytes (at most 1023) into the index's receive buffer and parses them.
    int ParseChunk(int index, std::string_view bytes);
    void SendMonitorKeepAlive();
    [[nodiscard]] static bool AngleOutOfRange(float value) { return value > 360.0f || value < 0.0f; }

    // The "Nmea Data" page was shown: a monitor port released for the test program is taken back.
    void TabSheet1Show();
    // Closes the monitor-control port for the test program; it stays marked open and is taken back by
    // TabSheet1Show. Returns the port index, -1 when there is none open.
    int ReleaseMonitorPortForTest();
    // Closes all twelve ports (the window closes).
    void CloseAllPorts();

    // The test socket's received bytes (at most 1024 a call): appended from the first "$" or "!" when more
    // than 8 bytes came and the buffer holds fewer than 8192 characters. True when appended (the IP lamp
    // toggles).
    bool NetworkDataAvailable(std::string_view bytes);
    void ClearNetworkBuffer();
    [[nodiscard]] const std::string& networkBuffer() const { return m_net; }

    // ---- state shown by the window
    [[nodiscard]] bool rowActive(int row) const { return row >= 1 && row <= 25 && m_rowActive[row]; }
    [[nodiscard]] int counter(int row) const { return (row >= 1 && row <= kRowCounters) ? m_counters[row - 1] : -1; }
    [[nodiscard]] bool portOpenFlag(int index) const { return index >= 0 && index < 12 && m_open[index]; }
    // The port could not be opened (its device is missing or not ours), or its device vanished while open;
    // such a port is tried again every serial::kReopenTicks ticks until it opens. The keyboard bridge's port
    // is not the monitor's to open and never counts.
    [[nodiscard]] bool portFailed(int index) const { return index >= 0 && index < 12 && m_failed[index]; }
    // The device vanished while the port was open: the port is closed and opened again every
    // serial::kReopenTicks ticks until the device is back.
    [[nodiscard]] bool portGone(int index) const { return index >= 0 && index < 12 && m_gone[index]; }
    [[nodiscard]] bool lampLit(int index) const { return index >= 0 && index < 12 && m_lit[index]; }
    [[nodiscard]] bool firstTickDone() const { return m_firstDone; }
    [[nodiscard]] int selectedPort() const { return m_selected; }
    // The grid's row selection: the row's slot port minus 1 (-1 without a port).
    void setSelectedPort(int index) { m_selected = index; }
    bool nmeaPageActive = true;
    NmeaLogBuffer log;
    [[nodiscard]] KeyboardLibrary* keyboard() const { return m_keyboard; }
    [[nodiscard]] std::size_t receivedCount() const { return m_count; }

private:
    struct Parser {
        std::array<char, 1024> rx{};
        bool inSentence = false;
        char prev = 0;
        std::array<char, 1024> line{};
        int len = 0;
        int star = 0;
        std::uint8_t checksum = 0;
        int code = 0;
    };
    void firstTick();
    void endSentence(int index);
    void evaluate(int index, int code, std::string_view header, const std::vector<std::string_view>& f);
    void mark(int row) { m_counters[row - 1] = kActiveTicks; }
    [[nodiscard]] bool rowOn(int row, int index, std::initializer_list<int> ids = {}) const;
    [[nodiscard]] int slotIndex(int slot) const;   // the slot's port as an index, -1 without one
    void setRowActive(int row, bool active);
    void portVanished(int index);
    // The port did not open: failed, and tried again after serial::kReopenTicks ticks.
    void openFailed(int index);
    void tryReopen(int index);

    SetupSettings& m_s;
    MonitorPorts& m_ports;
    MonitorHost& m_host;
    KeyboardLibrary* m_keyboard;
    std::array<Parser, kParserCount> m_parsers{};
    std::size_t m_count = 0;
    std::array<int, kRowCounters> m_counters{};
    std::array<bool, 26> m_rowActive{};
    std::array<bool, 12> m_open{};
    std::array<bool, 12> m_failed{};
    std::array<bool, 12> m_gone{};
    std::array<int, 12> m_reopenCountdown{};
    std::array<bool, 12> m_lit{};
    bool m_firstDone = false;
    int m_selected = -1;
    std::string m_display;
    bool m_capturing = false;
    std::string m_logLine;
    bool m_crcError = false;
    std::uint32_t m_lineErrors = 0;
    std::string m_net;
    std::size_t m_netPos = 0;
    int m_keepAlive = 10;
};

// The test socket's texts: the names of its states and the texts of WinSock error codes.
enum class SocketState { Invalid, Opened, Bound, Connecting, SocksConnected, Connected, Accepting, Listening, Closed };
[[nodiscard]] std::string SocketStateName(SocketState s);
// "Error <code>" and, for a listed code, " - <text>".
[[nodiscard]] std::string SessionErrorText(int code);

}  // namespace orveld::setup
