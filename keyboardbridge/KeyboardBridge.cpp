/*
 * Runs the bridge between the serial keyboard, the mailbox and the desktop pointer from two timer
 * entry points. A port number travels as a mailbox request: FormCreate and btnOpenClick post it,
 * and Timer2Timer opens it, stores it in the ini file and queues the identification query.
 * Timer1Timer then moves one mailbox text to the line and hands received frames to endFrame and
 * dispatch, which turn them into pointer actions or key commands. m_portOpen gates the pump, while
 * m_lastCmd and m_countdown carry the repeat suppression from tick to tick. FormCreate must have
 * returned true before the timers run.
 */
#include "keyboardbridge/KeyboardBridge.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orveld::lumvar {

namespace {

// The literal is split because a hex escape takes in every hex digit that follows it: unsplit, the
// A00 would become part of the first escape.
constexpr std::string_view kIdentificationReply = "\x02" "A00\x03";
constexpr int kMailboxTextBuffer = 111;   // the mailbox's texts: at most 110 characters and a zero

bool isBlank(std::string_view text) {
    // Blanks as trimming takes them: every control character and the space.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Keeps the low 8 bits and reads them as two's complement: 200 becomes -56, 127 stays 127.
int lowByteSigned(int val) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(val & 0xFF)); }

}  // namespace

// Collects the magnitude in 64 bits and applies the sign at the end. An empty text, a lone sign or
// a blank anywhere fails.
bool ParseInteger(std::string_view text, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Stops a long digit string before v can overflow. One above INT_MAX still passes here so
        // that -2147483648 can be read; without the minus sign the range check below rejects it.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

// Squares the speed but keeps its sign, so fast turns move the pointer much farther. Because floor
// rounds towards minus infinity, the directions differ slightly: 5 gives 1.25, then 1.5625 and
// step 1, while 251 (-5) gives -1.5625 and step -2.
int TrackballStep(int val) {
    double d = lowByteSigned(val) / 4.0;
    if (std::fabs(d) < 1.0) d = d > 0 ? 1.0 : -1.0;
    return static_cast<int>(std::floor(d * std::fabs(d)));
}

// Every part except the view is used without a null check, so those pointers must be set.
KeyboardBridge::KeyboardBridge(const BridgeParts& parts)
    : m_mailbox(parts.mailbox),
      m_line(parts.line),
      m_pointer(parts.pointer),
      m_autostart(parts.autostart),
      m_closer(parts.closer),
      m_waiter(parts.waiter),
      m_view(parts.view),
      m_programPath(parts.programPath) {}

// Opens no port itself: a usable number is only posted, and Timer2Timer opens it later. A missing
// port or pointer device does not fail the start.
bool KeyboardBridge::FormCreate() {
    m_portOpen = false;
    m_debugLog = false;
    m_iniPath = os::mapPath("Lumvar.ini");
    if (m_mailbox->RAVKGetStat() > 0) return false;
    // Two bridges started at the same moment both read 0: the one that cannot take the status ends.
    if (m_mailbox->RAVKPutStat(1) < 0) return false;
    show([](BridgeView& v) { v.showStatus(1); });

    const os::IniFile ini(m_iniPath);
    m_configuredPort = ini.readInteger("DATA", "Port", 0);
    // Without a port the window turns light red; it also says why, so that a setting that names no port
    // (missing, empty, no number, below 1) is not taken for a keyboard that is merely silent.
    std::string notice;
    if (!ini.valueExists("DATA", "Port")) {
        notice = "Lumvar.ini: no Port is set; no serial port is opened.";
    } else {
        const std::string portText = ini.readString("DATA", "Port", "");
        const auto first = portText.find_first_not_of(" \t");
        if (first == std::string::npos) {
            notice = "Lumvar.ini: Port is empty; no serial port is opened.";
        } else {
            char* end = nullptr;
            const std::string trimmed = portText.substr(first);
            (void)std::strtol(trimmed.c_str(), &end, 10);
            // strtol leaves end at the first character it did not use, and only blanks may follow:
            // "4 " is a number, while "4x" is not and sets the port to 0.
            const bool number = end != trimmed.c_str() &&
                                trimmed.find_first_not_of(" \t", static_cast<std::size_t>(end - trimmed.c_str())) == std::string::npos;
            if (!number) m_configuredPort = 0;
            if (!number || m_configuredPort < 1)
                notice = "Lumvar.ini: Port=" + portText + " is not a port number; no serial port is opened.";
        }
    }
    show([this](BridgeView& v) { v.showPortNumber(m_configuredPort); });
    if (m_configuredPort < 1) {
        std::fprintf(stderr, "Lumvar: %s\n", notice.c_str());
        // Kept for setDebugLog, because the log is still off here.
        m_startNotices.push_back(notice);
        show([&notice](BridgeView& v) {
            v.showPortState(false);
            v.showPortProblem(notice);
        });
    } else {
        m_mailbox->RAVKPutSPort(m_configuredPort);
    }

    if (!m_pointer->available()) {
        std::fprintf(stderr, "Lumvar: %s\n", m_pointer->unavailableReason().c_str());
        // Also held back for the log: dispatch writes the reason at the first trackball frame that
        // arrives while the log is on.
        m_pointerNoticeDue = true;
    }
    return true;
}

// Serves one port request per tick. The open line is closed first even if the new port then fails,
// so a failed request leaves no port open.
void KeyboardBridge::Timer2Timer() {
    const int n = m_mailbox->RAVKGetSPort();
    if (n <= 0) return;
    AddLogLine("Opening serialport: " + std::to_string(n));
    if (m_line->isOpen()) {
        m_line->close();
        // m_configuredPort still names the old port here; it changes only once the new one is
        // open.
        AddLogLine("Closing serialport: " + std::to_string(m_configuredPort));
    }
    std::string openError;
    if (!m_line->open(n)) {
        AddLogLine("Serialport " + std::to_string(n) + " not available!");
        openError = m_line->lastError();
    }
    m_portOpen = m_line->isOpen();
    if (m_portOpen) {
        AddLogLine("Serialport " + std::to_string(n) + " opened at baudrate " + std::to_string(kBaudRate) + "!");
        os::IniFile ini(m_iniPath);
        // Stored only after a successful open, so a port that fails does not replace the working
        // setting for the next start.
        ini.writeInteger("DATA", "Port", n);
        if (!ini.save()) {
            std::fprintf(stderr, "Lumvar: %s\n", ini.lastError().c_str());
            AddLogLine(ini.lastError());
        }
        m_mailbox->RAVKPutError(0);
        m_configuredPort = n;
        show([n](BridgeView& v) {
            v.showPortNumber(n);
            v.showPortState(true);
            v.showPortProblem({});
        });
        // Queues the query in the mailbox; a later Timer1Timer sends it, and endFrame raises the
        // status to 2 when the reply arrives.
        sendIdentificationQuery();
    } else {
        m_mailbox->RAVKPutStat(1);
        show([](BridgeView& v) { v.showStatus(1); });
        m_mailbox->RAVKPutError(kPortOpenFailed);
        const std::string problem = "Serialport " + std::to_string(n) + " not available" + (openError.empty() ? "" : ": " + openError) + ".";
        show([&problem](BridgeView& v) {
            v.showPortState(false);
            v.showPortProblem(problem);
        });
    }
}

void KeyboardBridge::portLost(const std::string& reason) {
    const std::string text = "Serialport " + std::to_string(m_configuredPort) + " lost" + (reason.empty() ? "" : ": " + reason) +
                             "; no keyboard until a port is opened again.";
    std::fprintf(stderr, "Lumvar: %s\n", text.c_str());
    AddLogLine(text);
    m_line->close();
    // Makes Timer1Timer return at once until Timer2Timer has opened a port again.
    m_portOpen = false;
    // No keyboard answers any more: the chart program sees the same status as before the first reply.
    m_mailbox->RAVKPutStat(1);
    show([&text](BridgeView& v) {
        v.showStatus(1);
        v.showPortState(false);
        v.showPortProblem(text);
    });
}

void KeyboardBridge::Timer1Timer() {
    if (!m_portOpen) return;

    char text[kMailboxTextBuffer] = {};
    // The reported length is capped so that the copy below stays inside the buffer.
    const int length = std::min(m_mailbox->RAVKGetString(text), kMailboxTextBuffer - 1);
    if (length > 0) {
        const std::string t(text, static_cast<std::size_t>(length));
        const std::string framed = kStx + t + kEtx;
        // Beep requests are carried out here and not sent as they stand: "TA,5" starts the alarm
        // sequence with '5'. The sequence blocks this tick until it ends.
        if (t.size() == 4 && t.find("TA,") != std::string::npos)
            SendAlarmBeeps(t[3]);
        else if (t.size() == 4 && t.find("TW,") != std::string::npos)
            SendWarningBeeps(t[3]);
        else if (!m_line->write(framed))
            AddLogLine("Writing to serialport " + std::to_string(m_configuredPort) + " failed: " + m_line->lastError());
        AddLogLine(framed);
    }

    // The frame state starts anew on each tick; m_lastCmd and m_countdown are left alone so that
    // the repeat window spans ticks.
    m_collecting = false;
    m_collected.clear();
    m_moved = false;
    m_frameCompleted = false;

    // With no bytes waiting, the real pointer position is taken over, so the next trackball steps
    // start from where another device may have left it. If it can't be read, the last known
    // position stays.
    if (m_line->waiting() <= 0) {
        int x = 0;
        int y = 0;
        if (m_pointer->position(x, y)) {
            m_x = x;
            m_y = y;
        }
        show([this](BridgeView& v) { v.showMousePos(m_x, m_y); });
    }

    char bytes[kMaxBytesPerTick];
    const long got = m_line->read(bytes, sizeof bytes);
    if (got < 0) {
        // The device went away (an adapter unplugged, its driver gone): a dead line must not look open.
        portLost(m_line->lastError());
        return;
    }
    if (got > 0) {
        const std::string_view tick(bytes, static_cast<std::size_t>(got));
        for (const char b : tick) {
            if (m_collecting) {
                if ((b >= '0' && b <= '9') || b == ',') m_collected += b;
                // endFrame returns false for a repeated key or button, and the rest of this tick's
                // bytes is then skipped.
                if ((b == kEtx || b == kFs) && !endFrame(tick)) break;
            }
            // Checked after the collecting step, so an STX inside an unfinished frame drops what
            // was collected and starts over.
            if (b == kStx) {
                m_collecting = true;
                m_collected.clear();
            }
        }
        // The steps of all trackball frames in the tick are summed first, and the pointer then
        // moves once.
        if (m_moved) {
            int width = 0;
            int height = 0;
            if (!m_pointer->desktopSize(width, height)) width = height = 0;
            // std::clamp needs an upper limit no lower than the lower one, hence the max with 0.
            m_x = std::clamp(m_x, 0, std::max(width, 0));
            m_y = std::clamp(m_y, 0, std::max(height, 0));
            show([this](BridgeView& v) { v.showCmdVal(m_shownCmd, m_shownVal); });
            m_pointer->moveTo(m_x, m_y);
        }
    }

    // Only ticks without a completed frame count down. A repeat sets the countdown to 6 but
    // completes no frame, so unless an earlier frame in the tick did, it is already 5 when the
    // tick ends. At 0 the last command is forgotten and the same key passes again.
    if (!m_frameCompleted && m_countdown > 0) {
        if (--m_countdown == 0) m_lastCmd = 0;
    }
}

// Parses the collected text and dispatches it. On false, m_lastCmd and m_frameCompleted stay
// untouched, which lets Timer1Timer count the tick as frame-free.
bool KeyboardBridge::endFrame(std::string_view tickBytes) {
    int cmd = 0;
    int val = 0;
    // The raw bytes are searched because collecting drops the letter A: the reply is left as "00",
    // command 0. If m_lastCmd is 0 as well, dispatch takes it for a repeat and posts no key.
    if (tickBytes.find(kIdentificationReply) != std::string_view::npos) {
        m_mailbox->RAVKPutStat(2);
        show([](BridgeView& v) { v.showStatus(2); });
        AddLogLine("Keyboard present!");
    }
    const std::string_view text(m_collected);
    const auto comma = text.find(',');
    bool read = false;
    // At most five characters of the value are read, so "12,1234567" gives 12 and 12345. A comma
    // at either end goes to the else branch, where ParseInteger rejects it.
    if (comma != std::string_view::npos && comma != 0 && comma != text.size() - 1)
        read = ParseInteger(text.substr(0, comma), cmd) && ParseInteger(text.substr(comma + 1, 5), val);
    else
        read = ParseInteger(text, cmd);
    // An unreadable frame is not dispatched, and bytes are ignored until the next STX.
    if (!read) m_collecting = false;
    if (m_collecting && !dispatch(cmd, val)) return false;
    // Set only after dispatch, which compares the new command with the previous one.
    m_lastCmd = cmd;
    // A window that is already running is not restarted here; only a repeat in dispatch sets it
    // back to six.
    if (m_countdown == 0) m_countdown = kRepeatTicks;
    m_collected.clear();
    m_frameCompleted = true;
    return true;
}

// Repeats return false before the log line at the end, so a held key is not logged again. Commands
// can't be negative, since a frame keeps only digits and commas; upper limits are therefore
// enough.
bool KeyboardBridge::dispatch(int cmd, int val) {
    std::string note;
    switch (cmd) {
    case 50:
    case 51: {
        const int step = TrackballStep(val);
        if (cmd == 50)
            m_x += step;
        else
            m_y -= step;   // a positive value moves the pointer up
        m_moved = true;
        m_shownCmd = cmd;
        m_shownVal = val;
        if (m_pointerNoticeDue && m_debugLog) {
            AddLogLine(m_pointer->unavailableReason());
            m_pointerNoticeDue = false;
        }
        break;
    }
    case 52:
    case 53:
    case 54:
        if (cmd == m_lastCmd) {
            m_countdown = kRepeatTicks;
            return false;
        }
        m_pointer->click(cmd == 52 ? PointerButton::Left : cmd == 53 ? PointerButton::Right : PointerButton::Middle);
        break;
    case 55: {
        // Only the direction counts, not the size: 5 gives 120, while 0 and 255 (-1) give -120.
        const int amount = lowByteSigned(val) > 0 ? kWheelStep : -kWheelStep;
        m_pointer->wheel(amount);
        show([amount](BridgeView& v) { v.showCmdVal(55, amount); });
        break;
    }
    default:
        // Keys from 40 up are not filtered and pass on each frame.
        if (cmd == m_lastCmd && cmd < kKeyRepeatLimit) {
            m_countdown = kRepeatTicks;
            return false;
        }
        if (cmd > kMaxKeyCommand || val > kMaxKeyValue) {
            // Either would spill into the other half of the key command word.
            note = " dropped: out of range";
            break;
        }
        // Command 12 with value 3 becomes 12 * 65536 + 3 = 786435. The shift is done unsigned, and
        // the command limit keeps the sign bit clear.
        m_mailbox->RAVKPutCmd(static_cast<std::int32_t>((static_cast<std::uint32_t>(cmd) << 16) |
                                                        static_cast<std::uint32_t>(val)));
        show([cmd, val](BridgeView& v) { v.showCmdVal(cmd, val); });
        break;
    }
    AddLogLine(m_collected + " " + std::to_string(cmd) + "," + std::to_string(val) + note);
    return true;
}

void KeyboardBridge::sendIdentificationQuery() {
    m_mailbox->RAVKPutStat(1);
    show([](BridgeView& v) { v.showStatus(1); });
    m_mailbox->RAVKPutString("A00");
}

void KeyboardBridge::writeFrame(std::string_view text) {
    std::string framed;
    framed.reserve(text.size() + 2);
    framed += kStx;
    framed += text;
    framed += kEtx;
    m_line->write(framed);
}

// Writes straight to the line, not through the mailbox, and sleeps on the calling thread, so the
// timers stand still meanwhile. The last cycle has no pause: the alarm takes 3 * 300 + 2 * 100 ms,
// the warning 2 * 200 + 80 ms.
void KeyboardBridge::beeps(char x, int cycles, int onMs, int pauseMs) {
    if (!m_portOpen) return;
    for (int i = 0; i < cycles; ++i) {
        writeFrame(std::string("A02,4,") + x);
        m_waiter->waitMs(onMs);
        writeFrame("A02,6,0");
        if (i + 1 < cycles) m_waiter->waitMs(pauseMs);
    }
}

void KeyboardBridge::SendAlarmBeeps(char x) { beeps(x, 3, 300, 100); }
void KeyboardBridge::SendWarningBeeps(char x) { beeps(x, 2, 200, 80); }

// Only posts the request. A number below 1 also returns true, but Timer2Timer ignores it.
bool KeyboardBridge::btnOpenClick(std::string_view portText) {
    int n = 0;
    if (!ParseInteger(portText, n)) return false;
    m_mailbox->RAVKPutSPort(n);
    return true;
}

void KeyboardBridge::btnEchoClick() { sendIdentificationQuery(); }
void KeyboardBridge::Button1Click() { m_mailbox->RAVKPutString("A02,4,5"); }
void KeyboardBridge::Button2Click() { m_mailbox->RAVKPutString("A02,6,0"); }
// The copy supplies the terminating zero, which a string_view need not have.
void KeyboardBridge::Button3Click(std::string_view text) { m_mailbox->RAVKPutString(std::string(text).c_str()); }
void KeyboardBridge::btnAlrClick() { SendAlarmBeeps('5'); }
void KeyboardBridge::btmWrnClick() { SendWarningBeeps('5'); }

void KeyboardBridge::btnCloseClick() {
    if (m_line->isOpen()) m_line->close();
    m_portOpen = false;
    // FormCreate refuses to start while the status is above 0, so this lets the next bridge run.
    m_mailbox->RAVKPutStat(0);
}

void KeyboardBridge::FormCloseQuery() {
    if (m_mailbox->GHnd1() != 0) m_closer->requestClose();
}

bool KeyboardBridge::IsAutostartRegistered() const { return m_autostart->registered(); }

std::string KeyboardBridge::RegStartCaption() const {
    return IsAutostartRegistered() ? "&UnReg LUMVAR" : "&Reg LUMVAR";
}

// The caption returned names the opposite of the action just taken.
std::string KeyboardBridge::btnRegStartClick() {
    if (IsAutostartRegistered()) {
        m_autostart->remove();
        return "&Reg LUMVAR";
    }
    m_autostart->add(m_programPath, "/s");
    return "&UnReg LUMVAR";
}

void KeyboardBridge::setDebugLog(bool on) {
    // Must be set before the loop, because AddLogLine drops lines while the flag is off. The
    // notices are then cleared so that they appear only once.
    m_debugLog = on;
    if (!on) return;
    for (const auto& notice : m_startNotices) AddLogLine(notice);
    m_startNotices.clear();
}

void KeyboardBridge::AddLogLine(std::string_view text) {
    if (!m_debugLog || isBlank(text)) return;
    int removed = 0;
    // Checked before adding, so the log can reach 201 lines; the next line removes 100 and leaves
    // 102. The view is told the removed count so that it can drop the same lines.
    if (m_log.size() > kMaxLogLines) {
        m_log.erase(m_log.begin(), m_log.begin() + kLogLinesDropped);
        removed = static_cast<int>(kLogLinesDropped);
    }
    m_log.emplace_back(text);
    show([&](BridgeView& v) { v.logLineAdded(m_log.back(), removed); });
}

}  // namespace orveld::lumvar
