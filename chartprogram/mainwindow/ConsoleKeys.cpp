/*
 * Turns console keys into the program's own actions: key strokes, button states and named
 * handlers, all reached through hooks. Keys come in two ways. HandleConsoleKey takes small codes,
 * guards against repeats and sends them to digitCode or otherCode, while PollConsoleKeyboard reads
 * a status word and a key bit pattern itself. Both meet in shared steps such as zoom,
 * queryAtCursor and consoleFunctionKey. ConsoleKeyMode decides whether digits type text or work
 * the chart, and the repeat state lives in mainWindowState().timers, so it outlasts a single call.
 */
#include "chartprogram/mainwindow/ConsoleKeys.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/sensors/SensorTimeouts.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace orveld {

namespace {

// One digit key of the multi-tap entry. For a key with letters, tapLimit is the size of the group
// plus one, so the digit and each letter come up once before the cycle restarts: "7" gives 7, P,
// Q, R, S and has limit 5.
struct TapRow {
    int code;
    char digit;
    const char* letters;    // the letter group, in tap order
    char positionLetter;    // further taps in position entry
    int tapLimit;           // taps before the character starts again (text and position entry)
};

// The multi-tap table of the digit codes. Code 18 ("1") has no letters: further taps give "1" again.
constexpr std::array<TapRow, 10> kTapRows = {{
    {18, '1', "", '1', 4},
    {19, '2', "ABC", 'B', 4},
    {20, '3', "DEF", 'E', 4},
    {21, '4', "GHI", 'H', 4},
    {22, '5', "JKL", 'K', 4},
    {23, '6', "MNO", 'N', 4},
    {24, '7', "PQRS", 'S', 5},
    {25, '8', "TUV", 'U', 4},
    {26, '9', "WXYZ", 'W', 5},
    {28, '0', " ", '\b', 2},
}};

// Returns null for a code without a row. Code 27 lies between the digit codes but has none,
// because it deletes instead of typing.
const TapRow* tapRow(int code) {
    for (const TapRow& r : kTapRows)
        if (r.code == code) return &r;
    return nullptr;
}

// HandleConsoleKey asks for the limit before it knows what kind of key it has, so codes outside
// the table need an answer too.
int tapLimit(int code) {
    const TapRow* r = tapRow(code);
    return r != nullptr ? r->tapLimit : 4;
}

int keyOf(char c) {
    if (c == ' ') return consolekey::kSpace;
    if (c == '\b') return consolekey::kBackspace;
    return static_cast<unsigned char>(c);   // digits and capital letters are their Qt key codes
}

// Third kind: the digit keys.
constexpr std::array<std::pair<std::uint32_t, char>, 10> kKind3Digits = {{
    {0x40000200u, '1'}, {0x40000400u, '2'}, {0x40000800u, '3'}, {0x40001000u, '4'}, {0x40002000u, '5'},
    {0x40004000u, '6'}, {0x40008000u, '7'}, {0x40010000u, '8'}, {0x40020000u, '9'}, {0x40080000u, '0'},
}};

}  // namespace

int MultiTapCharacter(int code, int tapCount, int keypadTarget) {
    const TapRow* r = tapRow(code);
    if (r == nullptr) return 0;
    if (tapCount <= 0) return keyOf(r->digit);
    if (keypadTarget == 3) {
        // Position entry: "0" repeated types "0" after the Backspace of the tap limit.
        return r->positionLetter == '\b' ? keyOf(r->digit) : keyOf(r->positionLetter);
    }
    const std::string_view letters = r->letters;
    // The table is read only inside its group.
    if (static_cast<std::size_t>(tapCount) > letters.size()) return keyOf(r->digit);
    // The check above leaves 1 .. size, so the index is within the group; an empty group never
    // gets here.
    return keyOf(letters[static_cast<std::size_t>(tapCount) - 1]);
}

ConsoleKeys::ConsoleKeys(ConsoleKeyHooks hooks) : m_hooks(std::move(hooks)) {}

// Each Caps Lock stroke sent from here also flips ConsoleCapsLock, so one press must pass through
// exactly once or the stored state no longer matches the keyboard.
void ConsoleKeys::keyDown(int key) {
    if (key == consolekey::kCapsLock) {
        SecondaryTimerState& t = mainWindowState().timers;
        t.ConsoleCapsLock = !t.ConsoleCapsLock;
    }
    if (m_hooks.KeyDown) m_hooks.KeyDown(key);
}

void ConsoleKeys::run(std::string_view name) {
    if (m_hooks.Run) m_hooks.Run(name);
}

// A missing hook reads as "not down", as a missing Shown hook reads as "not shown"; branches on
// these states then take their plain path.
bool ConsoleKeys::down(std::string_view name) const { return m_hooks.ButtonDown && m_hooks.ButtonDown(name); }

bool ConsoleKeys::shown(std::string_view name) const { return m_hooks.Shown && m_hooks.Shown(name); }

// These buttons exist twice, under the name and the name with "2" added. Both must get the same
// state, so "StdBtn" also sets "StdBtn2". The button's action is run separately by the callers.
void ConsoleKeys::setPair(std::string_view name, bool isDown) {
    if (!m_hooks.SetButton) return;
    m_hooks.SetButton(name, isDown);
    m_hooks.SetButton(std::string(name) + "2", isDown);
}

// Only the first button is read, so a pair that had come apart is brought back into step.
void ConsoleKeys::togglePair(std::string_view name) { setPair(name, !down(name)); }

// The numbered steps depend on their order: the repeat guard comes before any effect, the monitor
// input before normal use of the key, and the tap count is settled before a character is chosen
// from it.
void ConsoleKeys::HandleConsoleKey(int code, int /*value*/) {
    MainWindowState& w = mainWindowState();
    SecondaryTimerState& t = w.timers;
    // 1. A repeat within the guard time does nothing.
    if (code == t.LastConsoleKey && t.KeyRepeatGuard > 0) return;
    // 2. A switched monitor input comes back first.
    if (m_hooks.VideoSwitched && m_hooks.VideoSwitched()) {
        run("RestoreMonitorVideoInput");
        if (code == 15 && !down("StdBtn")) {
            setPair("StdBtn", true);
            run("StdExecute");
        } else if (code == 28 && m_hooks.PositionReceived && m_hooks.PositionReceived()) {
            setPair("AutoBtn", true);
        }
        // Leaves before the key is recorded, so this press does not arm the repeat guard, and the
        // same key can act normally straight afterwards.
        return;
    }
    // 3.
    if (code != t.LastConsoleKey) t.KeyRepeatCount = 0;
    // Must follow the comparison above, which needs the previous key to see that a new tap series
    // has begun.
    t.LastConsoleKey = code;
    t.KeyRepeatGuard = kKeyRepeatGuardTicks;
    // 4. Tap limit.
    const int target = ConsoleKeyMode;
    // Modes 2 and up count taps. Below that the count is forced to 0, so numeric entry (mode 1)
    // gets the plain digit however often a key is pressed.
    if (target >= 2) {
        if (t.KeyRepeatCount >= tapLimit(code)) {
            keyDown(consolekey::kBackspace);
            if (shown("TCRoutesDlg") && m_hooks.KeyUp) m_hooks.KeyUp(consolekey::kBackspace);
            t.KeyRepeatCount = 0;
        }
    } else {
        t.KeyRepeatCount = 0;
    }
    // 5. Dispatch.
    bool typed = false;
    if (code >= 18 && code <= 28) digitCode(code, typed);
    else otherCode(code);
    // 6. Character output.
    if (!typed) return;
    // A further tap replaces the character typed by the previous one, so that one is deleted
    // first. Position entry (mode 3) adds the letter after the digit and deletes nothing here.
    if (t.KeyRepeatCount > 0 && target != 3) keyDown(consolekey::kBackspace);
    keyDown(MultiTapCharacter(code, t.KeyRepeatCount, target));
}

// An open scroll panel comes before typing: codes 18 .. 26 then scroll, even while a field is
// being filled in. Code 22 is the exception and goes on to typing or to chartCode. typed is set
// only when a character is to follow.
void ConsoleKeys::digitCode(int code, bool& typed) {
    static constexpr std::array<const char*, 9> kScroll = {"btnScrollNWClick", "btnScrollNClick", "btnScrollNEClick",
                                                           "btnScrollWClick",  nullptr,           "btnScrollEClick",
                                                           "btnScrollSWClick", "btnScrollSClick", "btnScrollSEClick"};
    if (code <= 26 && code != 22 && shown("pnScroll")) {
        // Code 18 is entry 0 and code 26 entry 8. The null in the middle belongs to code 22, which
        // the condition above keeps out.
        run(kScroll[static_cast<std::size_t>(code - 18)]);
        return;
    }
    const int target = ConsoleKeyMode;
    if (target >= 1 && target <= 3) {
        // Backspace is sent at once and typed stays false, so the tap logic adds no character
        // after it.
        if (code == 27) keyDown(consolekey::kBackspace);
        else typed = true;
        return;
    }
    chartCode(code);
}

// The chart meaning of the digit keys, reached when ConsoleKeyMode is not one of the entry modes 1
// .. 3.
void ConsoleKeys::chartCode(int code) {
    switch (code) {
    case 18: keyDown(shown("SymbBar") || shown("LineBar") ? consolekey::kF8 : consolekey::kF7); break;
    case 19: nextColourScheme(); break;
    case 20:
        if (m_hooks.DispModeIndex && m_hooks.SetDispModeIndex) {
            const int i = m_hooks.DispModeIndex();
            // Steps 0, 1, 2, 3 and back to 0. Index 4 can be set by other means, and from there
            // the key also returns to 0.
            m_hooks.SetDispModeIndex(i >= 3 ? 0 : i + 1);
        }
        break;
    case 21: offsetKey(); break;
    case 22:
        if (shown("pnScroll")) {
            run("btnScrollOffClick");
        } else {
            if (m_hooks.Show) m_hooks.Show("pnScroll", true);
            setPair("AutoBtn", false);
            if (m_hooks.ScrollOffButtonPoint && m_hooks.MoveMouse) {
                const auto [x, y] = m_hooks.ScrollOffButtonPoint();
                // The pointer goes 20 pixels right of and below the point that the hook returns
                // for the scroll-off button.
                m_hooks.MoveMouse(x + 20, y + 20);
            }
        }
        break;
    case 23: keyDown(consolekey::kF9); break;
    case 24:
        // With the route bar open, the key completes the current step: edit state 1 calculates,
        // any other state confirms. Without the bar it switches the route button.
        if (shown("RouteBar")) {
            if (m_hooks.CurrentRouteEditState && m_hooks.CurrentRouteEditState() == 1) {
                run("RtCalcExecute");
            } else {
                if (m_hooks.SetButton) m_hooks.SetButton("btnRtOk", true);
                run("RtOkExecute");
            }
        } else {
            togglePair("RouteBtn");
            run("RouteExecute");
        }
        break;
    case 25:
        togglePair("ConningBtn");
        run("ConningBtnClick");
        break;
    case 26:
        if (m_hooks.PlainChartCursor && m_hooks.PlainChartCursor()) keyDown(consolekey::kEnter);
        break;
    case 27:
        togglePair("btnNmeaData");
        run("btnNmeaDataClick");
        break;
    case 28:
        if (m_hooks.PositionReceived && m_hooks.PositionReceived()) setPair("AutoBtn", true);
        break;
    default: break;
    }
}

void ConsoleKeys::otherCode(int code) {
    switch (code) {
    case 10:
        CloseEblVrm(false);
        run("LayoutPanels");
        break;
    case 11:
        OpenOrSwitchEblVrm(false);
        run("LayoutPanels");
        break;
    case 12:
    case 13:
        // While TAPForm is shown the two keys turn its knob by one step; otherwise they are
        // function keys 1 and 2.
        if (shown("TAPForm")) {
            if (m_hooks.KnobPosition && m_hooks.SetKnobPosition) m_hooks.SetKnobPosition(m_hooks.KnobPosition() + (code == 12 ? -1 : 1));
        } else {
            consoleFunctionKey(code == 12 ? 1 : 2);
        }
        break;
    case 14:
        if (m_hooks.AcknowledgeAlerts) m_hooks.AcknowledgeAlerts(0, 0, 0);
        break;
    case 15:
        // Standard and user display take turns: the key selects the user display only if the
        // standard one is on, and the standard display in every other case.
        if (down("StdBtn")) {
            setPair("UserBtn", true);
            run("UserExecute");
        } else {
            setPair("StdBtn", true);
            run("StdExecute");
        }
        break;
    case 17:
        togglePair("RadarBtn");
        run("RadarExecute");
        break;
    case 29: enterKey(); break;
    case 30:
        CloseEblVrm(true);
        run("LayoutPanels");
        break;
    case 31:
        OpenOrSwitchEblVrm(true);
        run("LayoutPanels");
        break;
    case 32:
        togglePair("ToolBtn");
        run("ToolsExecute");
        break;
    case 33: keyDown(consolekey::kF10); break;
    case 34: keyDown(consolekey::kF12); break;
    case 35: zoom(false); break;
    case 36: zoom(true); break;
    case 37: targetKey(); break;
    default: break;   // 16 and unknown codes do nothing
    }
}

// The function number is looked up at each press, so a changed assignment takes effect with the
// next one.
void ConsoleKeys::consoleFunctionKey(int fkey) {
    if (m_hooks.StoredFunction) ExecuteConsoleFunction(m_hooks.StoredFunction(fkey));
}

void ConsoleKeys::nextColourScheme() {
    if (!m_hooks.DaylightIndex || !m_hooks.SetDaylightIndex) return;
    const int i = m_hooks.DaylightIndex();
    // From night (2) or no selection (-1) the cycle starts again at day. From dusk (1), next is 2:
    // monitor command 4 and "A01,100" to the keyboard.
    const int next = i >= 2 || i < 0 ? 0 : i + 1;
    // The box change runs the colour scheme switch (views, palette, monitor brightness).
    m_hooks.SetDaylightIndex(next);
    if (m_hooks.SendMonitorCommand) m_hooks.SendMonitorCommand(next + 2);
    if (mainWindowState().ConsoleKeyboardPresent && m_hooks.PutKeyboardString)
        m_hooks.PutKeyboardString(next == 2 ? "A01,100" : "A01,200");
}

// With a bearing line or range ring selected, the key switches its offset; otherwise it centres
// the chart on the cursor.
void ConsoleKeys::offsetKey() {
    BearingToolState& b = bearingToolState();
    const int sel = b.SelectedEblVrm;
    if (sel >= 1 && sel <= 4) {
        // Selections 1 and 2 are ebl[0] and ebl[1], 3 and 4 are vrm[0] and vrm[1].
        EblVrmMarker& m = sel <= 2 ? b.ebl[static_cast<std::size_t>(sel - 1)] : b.vrm[static_cast<std::size_t>(sel - 3)];
        m.offset = !m.offset;
        // The origin is taken only when the offset is switched on, as a chart position and as a
        // screen point. Switching it off leaves both values in place.
        if (m.offset) {
            m.origin = chartInputState().CursorPos;
            // The last mouse position is the starting value; the hook may replace it through the
            // pointers.
            int x = chartInputState().ChartMouseX, y = chartInputState().ChartMouseY;
            if (m_hooks.CursorScreenPoint) m_hooks.CursorScreenPoint(&x, &y);
            m.originScreen = QPoint(x, y);
        }
        requestFlags().OverlayQuickRedrawRequest = true;
        return;
    }
    if (down("AutoBtn")) setPair("AutoBtn", false);
    const ChartInputState& in = chartInputState();
    if (m_hooks.CentreOnScreenPoint && m_hooks.CentreOnScreenPoint(in.ChartMouseX, in.ChartMouseY))
        mainWindowState().supervision.ChartChangeSeconds = 0;
    if (m_hooks.WindowCentre && m_hooks.MoveMouse) {
        // The chart point that was under the cursor is now wanted at the centre, so the pointer
        // moves there with it.
        const auto [x, y] = m_hooks.WindowCentre();
        m_hooks.MoveMouse(x, y);
    }
}

// Query mode must be on before the click is handed over, because the click is handled according to
// the current mode. The click is marked synthetic to tell it from a real mouse click.
void ConsoleKeys::queryAtCursor() {
    setPair("QueryBtn", true);
    run("QueryExecute");
    if (m_hooks.HandleChartClick) {
        const ChartInputState& in = chartInputState();
        ChartClick click;
        click.button = ChartButton::Left;
        click.x = in.ChartMouseX;
        click.y = in.ChartMouseY;
        click.synthetic = true;
        click.shift = m_hooks.LastKeyShift && m_hooks.LastKeyShift();
        m_hooks.HandleChartClick(click);
    }
}

// The first matching case wins: open dialogs move on to their next field, an active query is
// closed or gets Caps Lock, text columns get Caps Lock, and only a plain chart starts a query.
// Enter on the chart therefore opens a query and the next Enter ends it, unless a query text has
// the focus.
void ConsoleKeys::enterKey() {
    if (shown("TPositionDlg")) {
        // In the longitude field Enter goes first and Tab follows; elsewhere in this dialog only
        // Tab is sent.
        if (m_hooks.Focused && m_hooks.Focused("TPositionDlg.edLon")) keyDown(consolekey::kEnter);
        keyDown(consolekey::kTab);
        return;
    }
    if (shown("TMarCalc") || shown("OffsetPanel") || shown("pnDR")) {
        keyDown(consolekey::kTab);
        return;
    }
    // Sends the press and the release together, so the stored Caps Lock state flips once for each
    // use.
    const auto capsLock = [this] {
        keyDown(consolekey::kCapsLock);
        if (m_hooks.KeyUp) m_hooks.KeyUp(consolekey::kCapsLock);
    };
    if (down("QueryBtn")) {
        if (m_hooks.Focused && (m_hooks.Focused("TQueryDlg.Text") || m_hooks.Focused("TQueryDlg.ObjInfo"))) {
            capsLock();
        } else {
            setPair("QueryBtn", false);
            run("QueryExecute");
        }
        return;
    }
    if ((shown("TCRoutesDlg") && m_hooks.Focused && m_hooks.Focused("TCRoutesDlg.EditRouteName")) ||
        (shown("TWpDlg") && m_hooks.WpGridColumn && m_hooks.WpGridColumn() == 12)) {
        capsLock();
        return;
    }
    if (ConsoleKeyMode == 0 && m_hooks.PlainChartCursor && m_hooks.PlainChartCursor()) queryAtCursor();
}

// A smaller index is a closer view. Zooming in stops at 0 and zooming out at 19, so the index
// stays within 0 .. 19.
void ConsoleKeys::zoom(bool in) {
    if (!m_hooks.ScaleIndex || !m_hooks.ApplyScaleIndex) return;
    const int index = m_hooks.ScaleIndex();
    if (in ? index <= 0 : index >= 19) return;
    const auto centre = [this] {
        if (m_hooks.CentreOnChartCentre && m_hooks.CentreOnChartCentre()) mainWindowState().supervision.ChartChangeSeconds = 0;
    };
    if (m_hooks.BeginUpdate) m_hooks.BeginUpdate();
    // Zooming out centres before the scale changes, zooming in after it. The update bracket holds
    // both steps together, and nothing may return between BeginUpdate and EndUpdate.
    if (!in) centre();
    m_hooks.ApplyScaleIndex(in ? index - 1 : index + 1);
    if (in) centre();
    if (m_hooks.EndUpdate) m_hooks.EndUpdate();
    requestFlags().CursorToChartCentre = true;
}

// If just one of the two target kinds is on, the other is added. If both or neither are on, both
// are switched, so repeated presses go between both and none.
void ConsoleKeys::targetKey() {
    const bool arpa = down("Arpa1Btn"), ais = down("AisBtn");
    if (arpa && !ais) {
        togglePair("AisBtn");
        run("AisExecute");
    } else if (ais && !arpa) {
        togglePair("Arpa1Btn");
        run("Arpa1Execute");
    } else {
        togglePair("Arpa1Btn");
        run("Arpa1Execute");
        togglePair("AisBtn");
        run("AisExecute");
    }
}

// Each press adds the next target source in the order AIS, ARPA 1, ARPA 2; when there is nothing
// left to add, all are switched off. A radar whose timeout value is not above 0 is passed over:
// with only value 7 running, three presses from "all off" give AIS, ARPA 1, all off.
void ConsoleKeys::targetDisplayStep() {
    const auto enabled = [this](std::string_view n) { return !m_hooks.ButtonEnabled || m_hooks.ButtonEnabled(n); };
    if (!down("AisBtn") && enabled("AisBtn")) {
        setPair("AisBtn", true);
        run("AisExecute");
    } else if (!down("Arpa1Btn") && sensorTimeouts().value(7) > 0) {
        setPair("Arpa1Btn", true);
        run("Arpa1Execute");
    } else if (!down("Arpa2Btn") && sensorTimeouts().value(8) > 0) {
        setPair("Arpa2Btn", true);
        run("Arpa2Execute");
    } else {
        for (const auto& [button, action] : {std::pair{"AisBtn", "AisExecute"}, std::pair{"Arpa1Btn", "Arpa1Execute"},
                                             std::pair{"Arpa2Btn", "Arpa2Execute"}}) {
            // A button that is already up is skipped, so its action does not run without a change.
            if (!down(button)) continue;
            setPair(button, false);
            run(action);
        }
    }
}

// Returns true when a key was taken from the keyboard, even if its code has no action, and false
// when none was waiting. Status bit 0x200 announces a key.
bool ConsoleKeys::PollConsoleKeyboard() {
    MainWindowState& w = mainWindowState();
    if (!m_hooks.KeypadStatus) return false;
    const int status = m_hooks.KeypadStatus();
    // Updated on every poll, before the check for a key, so that the LED state is current even
    // when nothing was pressed.
    w.KeypadLedsHeld = (status & 0x400) != 0;
    if ((status & 0x200) == 0) return false;
    // The unsigned type lets codes with the top bit set, such as 0x80000010, match the case labels
    // below.
    const auto code = static_cast<std::uint32_t>(m_hooks.KeypadKey ? m_hooks.KeypadKey() : 0);
    if (m_hooks.VideoSwitched && m_hooks.VideoSwitched()) {
        run("RestoreMonitorVideoInput");
        // The same two exceptions as in HandleConsoleKey: 0x8 selects the standard display and
        // 0x10000 presses the auto button if a position is received.
        if (code == 0x8u && !down("StdBtn")) {
            setPair("StdBtn", true);
            run("StdExecute");
        } else if (code == 0x10000u && m_hooks.PositionReceived && m_hooks.PositionReceived()) {
            setPair("AutoBtn", true);
        }
        return true;
    }
    run("ReportOperatorActivity");
    // A manual scroll releases the auto button first, then runs the arrow's handler.
    const auto scroll = [this](const char* handler) {
        setPair("AutoBtn", false);
        run(handler);
    };
    switch (code) {
    case 0x00000001u:
        if (m_hooks.HandleMarkKey) m_hooks.HandleMarkKey(121);
        break;
    case 0x00000004u: consoleFunctionKey(1); break;
    case 0x00000008u: otherCode(15); break;
    case 0x00000010u:
        if (shown("TDbObj")) {
            run("TDbObj::btnOKClick");
        } else if (down("RouteBtn")) {
            if (!m_hooks.ButtonEnabled || m_hooks.ButtonEnabled("btnPickRt")) {
                if (m_hooks.SetButton) m_hooks.SetButton("btnPickRt", true);
                run("RtSelectExecute");
            }
        } else {
            if (m_hooks.SetButton) m_hooks.SetButton("RouteBtn", true);
            run("RouteExecute");
        }
        break;
    case 0x00000020u: consoleFunctionKey(2); break;
    case 0x00000040u:
        // A query still open is ended first, so that queryAtCursor starts a fresh one at the
        // present cursor.
        if (down("QueryBtn")) {
            setPair("QueryBtn", false);
            run("QueryExecute");
        }
        if (m_hooks.PlainChartCursor && m_hooks.PlainChartCursor()) queryAtCursor();
        break;
    case 0x00000100u: targetDisplayStep(); break;
    case 0x00000200u: zoom(true); break;
    case 0x00000400u:
        togglePair("BearingBtn");
        run("BearingExecute");
        break;
    case 0x00000800u: zoom(false); break;
    case 0x00001000u: scroll("btnScrollNWClick"); break;
    case 0x00002000u: scroll("btnScrollNClick"); break;
    case 0x00004000u: scroll("btnScrollNEClick"); break;
    case 0x00008000u: scroll("btnScrollWClick"); break;
    case 0x00010000u:
        if (m_hooks.SetButton) m_hooks.SetButton("AutoBtn", true);
        run("AutoExecute");
        break;
    case 0x00020000u: scroll("btnScrollEClick"); break;
    case 0x00040000u:
    case 0x20040000u: {
        RequestFlags& f = requestFlags();
        // This key both acknowledges and scrolls. A press that acknowledged something arms the
        // guard, and while it is above 0 the key does not scroll, so a quick second press leaves
        // the chart where it is.
        if (m_hooks.AcknowledgeAlerts && m_hooks.AcknowledgeAlerts(1, 0, 0)) f.AckKeyGuard = kAckKeyGuardTicks;
        if (f.AckKeyGuard <= 0) scroll("btnScrollSWClick");
        break;
    }
    case 0x00080000u: scroll("btnScrollSClick"); break;
    case 0x00100000u: scroll("btnScrollSEClick"); break;
    case 0x40000040u: keyDown(consolekey::kBackspace); break;
    case 0x40000100u: keyDown(consolekey::kTab); break;
    case 0x40100000u: keyDown(consolekey::kEnter); break;
    case 0x80000010u:
        if (m_hooks.ButtonEnabled && m_hooks.ButtonEnabled("btnRx")) run("RtSwapExecute");
        break;
    case 0x80000040u: run("btnPositionClick"); break;
    case 0x80000100u:
        if (m_hooks.Show) m_hooks.Show("TAisListDlg", !shown("TAisListDlg"));
        break;
    default:
        // Digits of this keyboard go out directly, without the multi-tap logic. A code found
        // nowhere does nothing.
        for (const auto& [bit, digit] : kKind3Digits) {
            if (bit != code) continue;
            keyDown(static_cast<unsigned char>(digit));
            break;
        }
        break;
    }
    return true;
}

// Runs the function stored for a console function key, numbered 0 .. 20. Any other number does
// nothing, so an unassigned key can hold one.
void ConsoleKeys::ExecuteConsoleFunction(int number) {
    static constexpr std::array<const char*, 8> kBands = {"GlobalExecute",   "WorldExecute",    "OverviewExecute", "CrossingExecute",
                                                          "CoastalExecute",  "ApproachExecute", "HarbourExecute",  "PlanExecute"};
    if (number == 0) {
        if (m_hooks.BeginUpdate) m_hooks.BeginUpdate();
        // Sets scale index 18 directly from any scale, one step short of the 19 that zoom allows.
        if (m_hooks.ApplyScaleIndex) m_hooks.ApplyScaleIndex(18);
        if (m_hooks.EndUpdate) m_hooks.EndUpdate();
    } else if (number >= 1 && number <= 8) {
        // Functions 1 .. 8 are entries 0 .. 7, so 6 runs "ApproachExecute".
        run(kBands[static_cast<std::size_t>(number - 1)]);
    } else if (number == 9) {
        run("btnLegendClick");
    } else if (number >= 10 && number <= 13) {
        static constexpr std::array<const char*, 4> kSets = {"rbBase", "rbFull1", "rbFull2", "rbFull3"};
        run(kSets[static_cast<std::size_t>(number - 10)]);
    } else if (number == 14) {
        keyDown(consolekey::kEscape);
    } else if (number == 15) {
        run("btnPositionClick");
    } else if (number == 16) {
        if (m_hooks.ToolPage && m_hooks.SetToolPage) {
            const int page = m_hooks.ToolPage();
            // Pages 0 .. 5 follow one another, and 5 or an invalid page leads back to 0.
            m_hooks.SetToolPage(page > 4 || page < 0 ? 0 : page + 1);
        }
    } else if (number == 17) {
        run("SwitchMonitorVideoInput");
    } else if (number == 18) {
        if (m_hooks.DaylightIndex && m_hooks.SetDaylightIndex) {
            const int i = m_hooks.DaylightIndex();
            m_hooks.SetDaylightIndex(i >= 2 || i < 0 ? 0 : i + 1);
        }
    } else if (number == 19) {
        // Without a current route (id 0) the waypoint window is neither opened nor closed.
        if (m_hooks.CurrentRouteId && m_hooks.CurrentRouteId() != 0) {
            if (m_hooks.Show) m_hooks.Show("TWpDlg", !shown("TWpDlg"));
        }
    } else if (number == 20) {
        // Mark key 122 is passed on only at a speed over ground of 0.2 or more; without a speed
        // hook it is not passed on at all.
        if (m_hooks.OwnSog && m_hooks.OwnSog() >= 0.2 && m_hooks.HandleMarkKey) m_hooks.HandleMarkKey(122);
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ConsoleKeyHooks)
