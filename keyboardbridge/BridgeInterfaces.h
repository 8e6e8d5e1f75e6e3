// The narrow interfaces the keyboard bridge works through, so that its logic runs without a window,
// a serial port, a pointer or the mailbox libraries (tests and the fuzz target plug in fakes):
//   BridgeMailbox        the keyboard mailbox libraries (ravk, Ovkey9x)
//   SerialLine           the keyboard's serial line: COMn at 19200 baud, 8N1, DTR and RTS raised
//   PointerDevice        the desktop's pointer: position, moves, clicks, wheel, desktop size
//   AutostartEntry       the autostart entry of the bridge
//   ChartProgramCloser   asks the chart program's window to close
//   BridgeWaiter         the waits of the beeper sequences
//   BridgeView           what the window shows
// The real ones: LibraryMailbox, ComPortLine, XTestPointer, XdgAutostart, WindowDirectoryCloser,
// SleepWaiter, and the window TForm1.
//
// Thread safety: the bridge's thread only (the window's main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld::lumvar {

class BridgeMailbox {
public:
    virtual ~BridgeMailbox() = default;
    virtual std::int32_t RAVKGetStat() = 0;
    virtual std::int32_t RAVKPutStat(std::int32_t status) = 0;       // 0, or -1 refused
    virtual std::int32_t RAVKPutSPort(std::int32_t port) = 0;
    virtual std::int32_t RAVKGetSPort() = 0;                         // once per request, 0 none
    virtual std::int32_t RAVKPutError(std::int32_t error) = 0;
    virtual std::int32_t RAVKGetString(char* buffer) = 0;            // 111 bytes; the text's length
    virtual std::int32_t RAVKPutString(const char* text) = 0;
    virtual std::int32_t RAVKPutCmd(std::int32_t command) = 0;
    virtual std::intptr_t GHnd1() = 0;                               // chart program's window, 0 none
};

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Opens COMn (reopening when open) at 19200 baud, 8N1, no flow control, DTR and RTS raised.
    virtual bool open(int comNumber) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    // Received bytes waiting to be read.
    [[nodiscard]] virtual long waiting() = 0;
    // Reads at most maxBytes of what has arrived; never waits. 0 when nothing, -1 on a device error or
    // when the device is gone (lastError() says which).
    virtual long read(char* buffer, std::size_t maxBytes) = 0;
    virtual bool write(std::string_view bytes) = 0;
    [[nodiscard]] virtual std::string lastError() const = 0;
};

enum class PointerButton { Left, Right, Middle };

class PointerDevice {
public:
    virtual ~PointerDevice() = default;
    // False where the desktop's pointer cannot be driven; unavailableReason() says why.
    [[nodiscard]] virtual bool available() const = 0;
    [[nodiscard]] virtual std::string unavailableReason() const = 0;
    virtual bool position(int& x, int& y) = 0;
    virtual void moveTo(int x, int y) = 0;
    // Button down, then up, where the pointer is.
    virtual void click(PointerButton button) = 0;
    // +120: one step away from the user (up), -120: one step towards the user (down).
    virtual void wheel(int amount) = 0;
    // Size of the whole desktop in pixels.
    virtual bool desktopSize(int& width, int& height) = 0;
};

class AutostartEntry {
public:
    virtual ~AutostartEntry() = default;
    // True when the entry exists and names a program.
    [[nodiscard]] virtual bool registered() const = 0;
    // Starts programPath with arguments at the next log-in.
    virtual bool add(const std::string& programPath, const std::string& arguments) = 0;
    virtual bool remove() = 0;
};

class ChartProgramCloser {
public:
    virtual ~ChartProgramCloser() = default;
    // Asks the chart program's registered window to close; false when there is none.
    virtual bool requestClose() = 0;
};

class BridgeWaiter {
public:
    virtual ~BridgeWaiter() = default;
    virtual void waitMs(int ms) = 0;
};

class BridgeView {
public:
    virtual ~BridgeView() = default;
    virtual void showStatus(int status) {}                  // lblStat "(n)"
    virtual void showPortNumber(int port) {}                // edtPNum
    virtual void showPortState(bool usable) {}              // window colour: light orange or light red
    // Why no keyboard port is usable (empty: it is); the window shows it where the operator looks.
    virtual void showPortProblem(const std::string& text) {}
    virtual void showCmdVal(int cmd, int val) {}            // lblCmdVal "cmd/val"
    virtual void showMousePos(int x, int y) {}              // lblMPos "x/y"
    // The debug log gained a line after losing removedFromFront lines at its start.
    virtual void logLineAdded(const std::string& line, int removedFromFront) {}
};

}  // namespace orveld::lumvar
