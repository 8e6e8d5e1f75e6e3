// KeyboardBridge: the logic of Lumvar, the keyboard bridge, without a window. It owns the console
// keyboard's serial line, turns the trackball's frames into pointer moves, clicks and wheel steps,
// passes every other key as a key command (cmd << 16 | val) through the keyboard mailbox, sends the
// mailbox's texts to the keyboard framed STX text ETX, and keeps the bridge status, Lumvar.ini, the
// autostart entry and the debug log.
//
// Keyboard frames: STX, a text, ETX or FS. Inside a frame only "0".."9" and "," are kept; the text is
// a command number, optionally followed by a comma and a value. Commands 50/51 move the pointer by
// the trackball rule (TrackballStep), 52/53/54 click left/right/middle, 55 turns the wheel, any
// other is a key command. A key below 40 and a trackball button pass once and then not again until
// the repeat window (six frame-free ticks) has run out. A key command whose command is above 32767 or
// whose value is above 65535 would spill into the other half of the 32-bit word: it is dropped and
// logged.
//
// Driven by the window's timers: Timer1Timer (the protocol pump, 25 ms) and Timer2Timer (the port
// manager, 100 ms). The beeper sequences wait on the calling thread (1100 ms, 480 ms).
//
// Thread safety: the window's main thread only.
// Ownership: the parts are borrowed and must outlive the bridge.
//
// Example:
//   KeyboardBridge bridge(parts);
//   if (!bridge.FormCreate()) return 0;   // a bridge already runs
//   every 25 ms: bridge.Timer1Timer();  every 100 ms: bridge.Timer2Timer();
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>
#include <string_view>

namespace orveld::lumvar {

inline constexpr char kStx = '\x02';
inline constexpr char kEtx = '\x03';
inline constexpr char kFs = '\x1c';
inline constexpr int kBaudRate = 19200;
inline constexpr int kMaxBytesPerTick = 120;
inline constexpr int kRepeatTicks = 6;
inline constexpr int kKeyRepeatLimit = 40;       // keys below it pass once per repeat window
inline constexpr int kMaxKeyCommand = 32767;
inline constexpr int kMaxKeyValue = 65535;
inline constexpr int kWheelStep = 120;
inline constexpr int kPortOpenFailed = -99;
inline constexpr std::size_t kMaxLogLines = 200;  // beyond it the first 100 lines go
inline constexpr std::size_t kLogLinesDropped = 100;

// Decimal text to integer (optional sign, digits only, within 32 bits); false leaves value as it was.
[[nodiscard]] bool ParseInteger(std::string_view text, int& value);

// Pointer step of one trackball frame: v = the value's low byte as signed 8 bits, d = v / 4 (at least
// 1 in magnitude, v = 0 counting as negative), step = floor(d * |d|). 127 -> 1008, -128 -> -1024.
[[nodiscard]] int TrackballStep(int val);

struct BridgeParts {
    BridgeMailbox* mailbox = nullptr;
    SerialLine* line = nullptr;
    PointerDevice* pointer = nullptr;
    AutostartEntry* autostart = nullptr;
    ChartProgramCloser* closer = nullptr;
    BridgeWaiter* waiter = nullptr;
    BridgeView* view = nullptr;          // optional
    std::string programPath;             // for the autostart entry
};

class KeyboardBridge {
public:
    explicit KeyboardBridge(const BridgeParts& parts);

    // Start-up: false when a bridge already runs (the program then ends at once, silently).
    // Otherwise status 1, Lumvar.ini's port posted as a port request (or the window light red, with a
    // notice of why: no Port, an empty one, no number or one below 1).
    [[nodiscard]] bool FormCreate();

    // The protocol pump (25 ms): one mailbox text out, then the received frames of this tick. A line
    // whose device is gone is closed and told (log, stderr, the window light red with the reason).
    void Timer1Timer();
    // The port manager (100 ms): opens the port that a request names.
    void Timer2Timer();

    // Buttons.
    bool btnOpenClick(std::string_view portText);   // false: not an integer, nothing posted
    void btnEchoClick();                            // "A00" identification query, status 1
    void Button1Click();                            // "A02,4,5" beeper on
    void Button2Click();                            // "A02,6,0" beeper off
    void Button3Click(std::string_view text);       // queues the text
    void btnAlrClick();                             // alarm beeps with "5"
    void btmWrnClick();                             // warning beeps with "5"
    void btnCloseClick();                           // closes the port, status 0 (the window closes next)
    // Every close of the window: the chart program is asked to close when it published a window.
    void FormCloseQuery();
    // Adds or removes the autostart entry; returns the button's new caption.
    std::string btnRegStartClick();
    [[nodiscard]] bool IsAutostartRegistered() const;
    // "&UnReg LUMVAR" while registered, else "&Reg LUMVAR".
    [[nodiscard]] std::string RegStartCaption() const;

    void SendAlarmBeeps(char x);
    void SendWarningBeeps(char x);

    // Debug log (only while the debug-log flag is set; blank texts are not logged).
    void AddLogLine(std::string_view text);
    // Turning the log on writes the notices of the start (a Port value that is no number) first.
    void setDebugLog(bool on);
    // Notices of the start that wait for the log.
    [[nodiscard]] const std::vector<std::string>& startNotices() const { return m_startNotices; }
    [[nodiscard]] bool debugLog() const { return m_debugLog; }
    [[nodiscard]] const std::deque<std::string>& logLines() const { return m_log; }

    // State, for the window and tests.
    [[nodiscard]] bool portOpen() const { return m_portOpen; }
    [[nodiscard]] int configuredPort() const { return m_configuredPort; }
    [[nodiscard]] int pointerX() const { return m_x; }
    [[nodiscard]] int pointerY() const { return m_y; }
    [[nodiscard]] int lastCommand() const { return m_lastCmd; }
    [[nodiscard]] int repeatCountdown() const { return m_countdown; }
    [[nodiscard]] const std::filesystem::path& iniPath() const { return m_iniPath; }

private:
    void sendIdentificationQuery();
    // The open line failed for good: closed, status 1, the window light red and the reason told.
    void portLost(const std::string& reason);
    void writeFrame(std::string_view text);
    void beeps(char x, int cycles, int onMs, int pauseMs);
    // One frame ended at the current byte; false when the rest of the tick's bytes are abandoned.
    bool endFrame(std::string_view tickBytes);
    // Dispatches a frame; false when it abandons the rest of the tick.
    bool dispatch(int cmd, int val);
    void show(auto&& fn) {
        if (m_view) fn(*m_view);
    }

    BridgeMailbox* m_mailbox;
    SerialLine* m_line;
    PointerDevice* m_pointer;
    AutostartEntry* m_autostart;
    ChartProgramCloser* m_closer;
    BridgeWaiter* m_waiter;
    BridgeView* m_view;
    std::string m_programPath;

    bool m_portOpen = false;
    int m_configuredPort = 0;
    int m_x = 0;
    int m_y = 0;
    int m_lastCmd = 0;
    int m_countdown = 0;
    bool m_debugLog = false;
    bool m_pointerNoticeDue = false;
    std::vector<std::string> m_startNotices;
    std::filesystem::path m_iniPath;
    std::deque<std::string> m_log;

    // Frame state of one pump tick.
    bool m_collecting = false;
    std::string m_collected;
    bool m_moved = false;
    bool m_frameCompleted = false;
    int m_shownCmd = 0;
    int m_shownVal = 0;
};

}  // namespace orveld::lumvar
