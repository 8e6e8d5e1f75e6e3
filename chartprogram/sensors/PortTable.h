// PortTable: the 18 port slots of the sensor input - twelve serial ports COM1..COM12 (index 0..11)
// and six network text links (index 12..17; links 5 and 6 are the network channels of radar 1 and 2).
// Opens the serial ports at start-up, polls them and the link buffers every 100 ms tick, hands each
// chunk to the input parser and acts on its result mask, watches the alarm relay contact, repeats
// new headings to the heading clients and closes the ports at shutdown.
//
// Thread safety: opening, polling and closing run on the main thread. The serial output threads
// write through WriteToPort(), which takes the port lock; a read here holds the same lock. Settings
// name a port by number (index + 1; 0 none).
//
// Example:
//   orveld::PortTable& ports = orveld::portTable();
//   ports.OpenComPortsAtStartup();          // after the output threads started
//   ports.AppendLinkText(0, received);       // socket handler of link 1
//   ports.PollAll();                         // every 100 ms
//   ports.CloseComPorts();                   // shutdown
#pragma once

#include "platform/serial/SerialPort.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr int kSerialPortCount = 12;
inline constexpr int kLinkCount = 6;
inline constexpr int kFirstLinkIndex = 12;
inline constexpr std::size_t kChunkBytes = 1024;       // bytes handed over per poll
inline constexpr std::size_t kChunkBufferBytes = 1036;
inline constexpr int kLinkRepeatBudget = 128;          // extra link polls per tick, shared by all links
// Unread text a link keeps for the next tick; older text beyond it is dropped and counted.
inline constexpr std::size_t kLinkBacklogBytes = 131072;
// Text a link buffer takes between two ticks (a flooding peer cannot grow it further).
inline constexpr std::size_t kLinkBufferBytes = 4 * kLinkBacklogBytes;

struct PortChunk {
    std::array<char, kChunkBufferBytes> bytes{};
    std::size_t length = 0;
};

// Keys of the main settings file that the port opening reads besides the settings block.
struct PortOptions {
    int fitness_alarm_mode = 0;
    int vdr_port = 0;               // 1..12, 0 none
    int monitor_forward_port = 0;   // 1..12, 0 none
};

// The speed of a baud code (1 4800, 2 9600, 3 38400, 4 19200).
[[nodiscard]] int BaudOfCode(int code);
// The line settings text of the Windows device-control-string form: "COM%d:%s,N,8,1" for COM1..COM9,
// "baud=%s parity=N data=8 stop=1" for COM10..COM12. Kept for the port's diagnostics.
[[nodiscard]] std::string ComLineSettingsText(int index, int baudCode);

// Ticks (100 ms each) between two attempts to reopen a port whose device vanished.
using serial::kReopenTicks;

class PortTable {
public:
    PortTable();
    ~PortTable();
    PortTable(const PortTable&) = delete;
    PortTable& operator=(const PortTable&) = delete;

    // Opens serial port index 0..11 with the rules of the settings (baud code, forwarding port at the
    // monitor port's speed, DTR dropped for relay ports). False for another index or a failed open.
    [[nodiscard]] bool OpenComPort(int index);
    // The start-up loop over COM1..COM12: opens the ports in use, leaves the keypad's port closed,
    // reports each failure with a message box.
    void OpenComPortsAtStartup();
    void CloseComPorts();

    // Reads what serial port index has received (at most 1024 bytes) and passes it on.
    void PollSerialPort(int index);
    // Hands the next 1024 characters of link 0..5 to the parser; true when unread text remains.
    [[nodiscard]] bool PollTcpBuffer(int link);
    // One 100 ms tick: PollSerialPorts, then PollLinks.
    void PollAll();
    // Every open serial port once (at most 1024 bytes each). A port whose device vanished (an unplugged
    // USB adapter) is closed and tried again every kReopenTicks ticks until the device is back.
    void PollSerialPorts();
    // The device behind serial port index vanished while the port was open and has not come back.
    [[nodiscard]] bool DeviceGone(int index) const;
    // Each link once and again while text remains, with 128 repeats shared by all links. Text not
    // handed over waits for the next tick; a link keeps at most kLinkBacklogBytes of it (the oldest
    // beyond that is dropped and counted).
    void PollLinks();
    // Characters of a link (0..5) dropped because they did not fit.
    [[nodiscard]] std::uint64_t LinkOverflowCount(int link) const;
    // Sends "$EIHDT,%05.1f,T*hh" with the current heading to the heading clients.
    void RepeatHeadingToClients();

    // The socket handlers of the main window append received text to a link (0..5).
    void AppendLinkText(int link, std::string_view text);
    [[nodiscard]] const std::string& LinkText(int link) const;

    // For the output threads: writes the whole text under the port lock. False when the port is not
    // open or the write failed.
    [[nodiscard]] bool WriteToPort(int index, std::string_view text);
    // Open flag: opened by the start-up loop and polled by the tick.
    [[nodiscard]] bool IsOpen(int index) const;
    [[nodiscard]] bool HasHandle(int index) const;
    void SetOpenFlag(int index, bool open);
    // The port object (main thread, or under PortLock on another thread); nullptr while closed.
    [[nodiscard]] serial::SerialPort* Port(int index);
    [[nodiscard]] std::mutex* PortLock(int index);

    [[nodiscard]] PortChunk& chunk(int port);
    [[nodiscard]] PortOptions& options() { return m_options; }

    // Port references filled by the input handlers and reset by CloseComPorts (-1 none).
    int aisSendPort = -1;
    int navtexPort = -1;

private:
    void actOnMask(int mask);
    void handleAlarmContact(int index, const serial::SerialStatus& status);

    // The port lock lives as long as the table, so an output thread never takes a destroyed lock;
    // the port object is created and destroyed under it.
    struct SerialSlot {
        std::unique_ptr<serial::SerialPort> port;   // guarded by lock (written on the main thread only)
        std::mutex lock;
        std::atomic<bool> open{false};
        std::atomic<bool> gone{false};   // the device vanished; the port waits to be reopened
        int reopenCountdown = 0;         // ticks until the next attempt (main thread)
    };
    void closeVanishedPort(int index);
    void tryReopen(int index);
    struct LinkSlot {
        std::string text;
        std::size_t position = 0;
        std::uint64_t dropped = 0;
    };
    void keepBacklog(LinkSlot& link);
    std::array<SerialSlot, kSerialPortCount> m_serial;
    std::array<LinkSlot, kLinkCount> m_links;
    std::array<PortChunk, kSerialPortCount + kLinkCount> m_chunks;
    PortOptions m_options;
};

[[nodiscard]] PortTable& portTable();

}  // namespace orveld
