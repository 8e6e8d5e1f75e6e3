// SerialPort: one serial device (COM1..COM12 on the bridge PC) opened exclusively, 8 data bits, no
// parity, one stop bit, no flow control, reads that never wait. Also the COMn -> device path map.
//
// The ports are named COM1..COM12 by the settings; setDevicePath() maps a number to a device (for
// USB adapters, /dev/ttyUSB0 ...), otherwise COMn is /dev/ttyS(n-1).
//
// Thread safety: one SerialPort may be used from several threads only under the caller's port lock
// (the main thread reads, the output threads write, each holding that lock); the device map is
// guarded internally and may be changed from any thread.
//
// Ownership: the object owns its file descriptor; the destructor closes it.
//
// Example:
//   orveld::serial::SerialPort port;
//   if (port.open(orveld::serial::devicePath(3), 4800)) {
//       auto st = port.status();                  // queued bytes and error flags
//       char buf[1024];
//       long n = port.read(buf, std::min<long>(st.queuedBytes, sizeof buf));
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orveld::serial {

inline constexpr int kFirstCom = 1;
inline constexpr int kLastCom = 12;

// Device path of COMn: the mapped path, else "/dev/ttyS(n-1)". Empty for a number outside 1..12.
[[nodiscard]] std::string devicePath(int comNumber);
// Maps COMn to a device path (an empty path removes the mapping). Numbers outside 1..12 are ignored.
void setDevicePath(int comNumber, const std::string& path);
void clearDevicePaths();
// Maps every COMn for which the environment holds ORVELD_COMn (e.g. ORVELD_COM1=/dev/ttyUSB0); an
// empty or absent variable leaves that number as it is. Every program that opens COMn calls it once
// at start-up, so all of them find the same devices.
void mapSerialDevicesFromEnvironment();

// Error flags since the last status() call, as ClearCommError reported them, plus whether the
// device has gone (unplugged adapter, closed pseudo-terminal).
struct SerialStatus {
    bool breakDetected = false;
    bool framingError = false;
    bool overrun = false;
    bool parityError = false;
    bool receiveOverflow = false;
    bool deviceGone = false;
    long queuedBytes = 0;          // bytes waiting in the receive queue
    [[nodiscard]] bool anyLineError() const {
        return breakDetected || framingError || overrun || parityError || receiveOverflow;
    }
};

// 100 ms polls between two attempts to open again a port whose device vanished (an unplugged USB
// adapter). The programs that watch serial inputs retry at this one pace.
inline constexpr int kReopenTicks = 20;

// Baud rates the device accepts here.
[[nodiscard]] bool isSupportedBaud(int baud);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device for reading and writing, exclusively (a second open of the same
    // device by anyone fails), non-blocking, without becoming its controlling terminal, raw 8N1 at
    // the given speed. False with lastError() on failure (the port stays closed).
    [[nodiscard]] bool open(const std::string& path, int baud);
    void close();
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }

    // Changes the speed of the open port (8N1 kept). False when closed or refused.
    [[nodiscard]] bool setBaud(int baud);
    [[nodiscard]] int baud() const { return m_baud; }

    // Queued byte count and the error flags that arose since the last call (TIOCGICOUNT where the
    // driver has it). A vanished device sets deviceGone and never throws.
    [[nodiscard]] SerialStatus status();

    // Reads at most maxBytes that have already arrived; never waits. Returns the count read
    // (0 = nothing), -1 on a device error (lastError() says which; deviceGone on the next status()).
    [[nodiscard]] long read(char* buffer, std::size_t maxBytes);

    // Writes the whole buffer, waiting for the driver's queue up to timeoutMs in total. False when not
    // everything could be written (lastError() says why).
    [[nodiscard]] bool write(std::string_view bytes, int timeoutMs = 2000);

    // Modem control and line break. A pseudo-terminal has no modem lines: DTR and RTS then fail.
    [[nodiscard]] bool setDtr(bool on);
    [[nodiscard]] bool setRts(bool on);
    [[nodiscard]] bool setBreak(bool on);
    // Discards received and/or queued output bytes.
    void purge(bool input, bool output);

private:
    void fail(const char* what);

    int m_fd = -1;
    int m_baud = 0;
    bool m_gone = false;
    bool m_haveCounts = false;
    int m_frame = 0, m_overrun = 0, m_parity = 0, m_brk = 0, m_bufOverrun = 0;
    std::string m_path;
    std::string m_lastError;
};

}  // namespace orveld::serial
