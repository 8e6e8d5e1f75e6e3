// ConsoleKeys: the console keyboards' commands on the main window, free of Qt Widgets.
//   HandleConsoleKey(code, value)  a numbered key command of the console keyboard (codes 10 to 37; the
//                                  adjustment codes 40 to 45 are the keypad input's own); a repeat of the
//                                  last code within 300 ms (KeyRepeatGuard > 0) is ignored; the digit codes
//                                  type digits and, by multi-tap, letters into the window that takes typed
//                                  input (KeypadTarget 1 digits, 2 text, 3 position), else run chart functions
//   PollConsoleKeyboard()          one bit-mask key code of the third keyboard kind; true when a key was taken
//   ExecuteConsoleFunction(n)      the console function keys' functions 0 to 20
// The tap counting runs on the 20 ms tick (SecondaryTimers::ThreadTimer20ms) over the same counters.
//
// The main window's controls and windows are reached through ConsoleKeyHooks by the names the main window
// gives them ("StdBtn", "pnScroll", "TPositionDlg" ...): Run(name) runs a handler, ButtonDown/SetButton read
// and set a tool-bar button (the twin with suffix 2 is set separately), Shown tells whether a window or
// panel shows. Synthesized keys go to KeyDown/KeyUp as Qt key codes (Qt::Key_Backspace, Qt::Key_A ...):
// the main window posts them as key events to the widget with the keyboard focus, never to the system.
// An empty hook is skipped (a button then reads up, a window hidden).
//
// Thread safety: main thread only. State: mainWindowState() (KeypadTarget, the key-repeat counters,
// LastConsoleKey), requestFlags().AckKeyGuard and bearingToolState() (the EBL and VRM panels).
//
// Example:
//   ConsoleKeys keys(hooks);
//   keys.HandleConsoleKey(36, 0);   // zoom in one step
#pragma once

#include "chartprogram/common/HookSet.h"
#include <functional>
#include <string_view>

namespace orveld {

struct ChartClick;

struct ConsoleKeyHooks : HookSet<ConsoleKeyHooks> {
    // Synthesized key events (Qt key codes) for the widget with the keyboard focus.
    std::function<void(int qtKey)> KeyDown;
    std::function<void(int qtKey)> KeyUp;
    // Controls and windows by name.
    std::function<void(std::string_view handler)> Run;
    std::function<bool(std::string_view button)> ButtonDown;
    std::function<bool(std::string_view button)> ButtonEnabled;
    std::function<void(std::string_view button, bool down)> SetButton;
    std::function<bool(std::string_view window)> Shown;
    std::function<void(std::string_view window, bool show)> Show;
    // "TPositionDlg.edLon", "TQueryDlg.Text", "TQueryDlg.ObjInfo", "TCRoutesDlg.EditRouteName".
    std::function<bool(std::string_view field)> Focused;
    std::function<int()> WpGridColumn;
    // Values of other parts.
    std::function<bool()> VideoSwitched;
    std::function<bool()> PositionReceived;
    std::function<double()> OwnSog;
    std::function<int(int fkey)> StoredFunction;          // the console function stored for F1 (1) or F2 (2)
    std::function<bool(int, int, int)> AcknowledgeAlerts;
    std::function<bool()> PlainChartCursor;               // cursor 9, 11, 12 or 13
    std::function<void(int x, int y)> MoveMouse;          // screen point
    std::function<std::pair<int, int>()> ScrollOffButtonPoint;
    std::function<std::pair<int, int>()> WindowCentre;
    std::function<void(const ChartClick&)> HandleChartClick;
    std::function<bool()> LastKeyShift;
    // Scale: the index, applying one (SetChartScale with range 0), the update bracket of the main view,
    // centring on the chart centre or a chart-box point (true on success).
    std::function<int()> ScaleIndex;
    std::function<void(int index)> ApplyScaleIndex;
    std::function<void()> BeginUpdate;
    std::function<void()> EndUpdate;
    std::function<bool()> CentreOnChartCentre;
    std::function<bool(int x, int y)> CentreOnScreenPoint;
    // The chart-box point of a cursor position for an EBL/VRM offset origin (false: none).
    std::function<bool(int* x, int* y)> CursorScreenPoint;
    // Combo boxes: Daylight (0 day, 1 dusk, 2 night; the change runs the colour scheme switch) and DispMode.
    std::function<int()> DaylightIndex;
    std::function<void(int)> SetDaylightIndex;
    std::function<int()> DispModeIndex;
    std::function<void(int)> SetDispModeIndex;
    std::function<int()> ToolPage;
    std::function<void(int)> SetToolPage;
    std::function<int()> KnobPosition;                    // the autopilot panel's iKnob
    std::function<void(int)> SetKnobPosition;
    std::function<int()> CurrentRouteId;
    std::function<int()> CurrentRouteEditState;
    std::function<void(int)> HandleMarkKey;
    std::function<void(int)> SendMonitorCommand;
    std::function<void(std::string_view)> PutKeyboardString;
    // The third keyboard kind's library entries (_RAVBGetStat, _RAVBGetKB).
    std::function<int()> KeypadStatus;
    std::function<int()> KeypadKey;
};

// Qt key codes of the synthesized keys (the values of Qt::Key, kept here so that the logic needs no Qt).
namespace consolekey {
inline constexpr int kBackspace = 0x01000003;
inline constexpr int kTab = 0x01000001;
inline constexpr int kEnter = 0x01000004;   // Qt::Key_Return
inline constexpr int kEscape = 0x01000000;
inline constexpr int kCapsLock = 0x01000024;
inline constexpr int kSpace = 0x20;
inline constexpr int kF7 = 0x01000036;
inline constexpr int kF8 = 0x01000037;
inline constexpr int kF9 = 0x01000038;
inline constexpr int kF10 = 0x01000039;
inline constexpr int kF12 = 0x0100003b;
}  // namespace consolekey

// The key repeat guard in 20 ms ticks (300 ms).
inline constexpr int kKeyRepeatGuardTicks = 15;
// The third kind's acknowledgement guard in 100 ms ticks (1 s).
inline constexpr int kAckKeyGuardTicks = 10;

// The character of a digit code (18 to 26, 28) for a tap count and keypad target; 0 for other codes.
// Taps beyond a group's letters give the digit again; code 18 ("1") has no letters.
[[nodiscard]] int MultiTapCharacter(int code, int tapCount, int keypadTarget);

class ConsoleKeys {
public:
    explicit ConsoleKeys(ConsoleKeyHooks hooks = {});
    ConsoleKeyHooks& hooks() { return m_hooks; }

    void HandleConsoleKey(int code, int value);
    bool PollConsoleKeyboard();
    void ExecuteConsoleFunction(int number);

private:
    void keyDown(int key);
    void run(std::string_view name);
    [[nodiscard]] bool down(std::string_view name) const;
    [[nodiscard]] bool shown(std::string_view name) const;
    void setPair(std::string_view name, bool down);
    void togglePair(std::string_view name);
    void digitCode(int code, bool& typed);
    void chartCode(int code);
    void otherCode(int code);
    void nextColourScheme();
    void offsetKey();
    void enterKey();
    void queryAtCursor();
    void zoom(bool in);
    void targetKey();
    void targetDisplayStep();
    void consoleFunctionKey(int fkey);

    ConsoleKeyHooks m_hooks;
};

}  // namespace orveld
