/*
 * Drains the console keypad on a timer and sends the fixed keyboard texts. A tick passes this
 * object to ProcessKeypadInput, which works through the ConsoleKeypadHost methods: a command comes
 * in through NextCommand, and its effect goes out to bearingToolState(), a hook or the keyboard.
 * Presence is read once in the constructor and gates the timer, the ticks and the exit texts. Both
 * calls into the keyboard library hold MonitorSection().
 */
#include "chartprogram/mainwindow/KeyboardWiring.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/ConsoleKeypad.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/keyboard/OptionalLibraries.h"

#include <QtCore/QTimer>

#include <array>
#include <cstdio>
#include <mutex>

namespace orveld {

KeyboardOutput& consoleKeyboard() {
    static LibraryKeyboard keyboard;
    return keyboard;
}

KeyboardWiring::KeyboardWiring(KeyboardOutput* keyboard)
    : m_keyboard(keyboard),
      m_present(keyboard::optionalLibraries().consoleKeyboardPresent()) {}

// Defined here because the header only forward-declares QTimer, and destroying the unique_ptr
// needs the complete type.
KeyboardWiring::~KeyboardWiring() = default;

void KeyboardWiring::Start() {
    if (!KeypadPresent()) return;
    if (!m_tick) {
        m_tick = std::make_unique<QTimer>();
        m_tick->setInterval(kKeypadTickMs);
        // The lambda captures this without a context object; that holds because the timer is a
        // member and dies with the object. Connecting inside the creation branch keeps a second
        // Start() from doubling the ticks.
        QObject::connect(m_tick.get(), &QTimer::timeout, [this] { KeypadTick(); });
    }
    m_tick->start();
}

void KeyboardWiring::Stop() {
    if (m_tick) m_tick->stop();
}

bool KeyboardWiring::TickRunning() const { return m_tick && m_tick->isActive(); }

void KeyboardWiring::KeypadTick() {
    // The loop body is empty because the condition does the work: it ends at the first false. With
    // 300 commands queued, 256 go in this tick and 44 in the next.
    if (KeypadPresent())
        for (int n = 0; n < kMaxKeypadCommandsPerTick && ProcessKeypadInput(*this); ++n) {
        }
}

void KeyboardWiring::TenSecondTick() {
    if (KeypadPresent()) PutKeyboardString("A07,0");
}

void KeyboardWiring::ExitBacklightText() {
    if (!KeypadPresent()) return;
    char text[16];
    std::snprintf(text, sizeof text, "A01,%03d", kExitBacklightLevel);
    PutKeyboardString(text);
}

void KeyboardWiring::ExitModeText() {
    if (KeypadPresent()) PutKeyboardString("A02,6,1");
}

std::int32_t KeyboardWiring::NextCommand() {
    const auto& libs = keyboard::optionalLibraries();
    if (!libs.keyboard || libs.RAVKGetCmd == nullptr) return 0;
    // The lock covers the library call alone. It is released on return, before the command is
    // acted on, since that may lead to PutKeyboardString, which takes the same section.
    std::lock_guard lock(MonitorSection());
    return libs.RAVKGetCmd();
}

void KeyboardWiring::ReportOperatorActivity() { orveld::ReportOperatorActivity(0); }

void KeyboardWiring::HandleConsoleKey(int code, int value) {
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (handleConsoleKey) handleConsoleKey(code, value);
}

void KeyboardWiring::RefreshDisplay() {
    if (refreshDisplay) refreshDisplay();
}

namespace {
// Gives null for any n but 0 and 1. The getters then answer false, 0 or "NM", and the setters
// change nothing.
EblVrmMarker* marker(std::array<EblVrmMarker, 2>& pair, int n) {
    return n >= 0 && n < 2 ? &pair[static_cast<std::size_t>(n)] : nullptr;
}
}  // namespace

bool KeyboardWiring::EblAdjusting(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().ebl, n);
    return m != nullptr && m->panelVisible && m->ledLit;
}
float KeyboardWiring::EblBearing(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().ebl, n);
    return m != nullptr ? static_cast<float>(m->value) : 0.0F;
}
void KeyboardWiring::SetEbl(int n, float bearing, const std::string& readout) {
    EblVrmMarker* m = marker(bearingToolState().ebl, n);
    if (m == nullptr) return;
    // The bearing is clamped before it is stored; the readout text is kept as the caller formatted
    // it.
    m->value = ClampEblBearing(bearing);
    m->readout = readout;
}

bool KeyboardWiring::VrmAdjusting(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().vrm, n);
    return m != nullptr && m->panelVisible && m->ledLit;
}
float KeyboardWiring::VrmRange(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().vrm, n);
    return m != nullptr ? static_cast<float>(m->value) : 0.0F;
}
bool KeyboardWiring::VrmMetric(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().vrm, n);
    return m != nullptr && m->metric;
}
std::string KeyboardWiring::VrmUnitCaption(int n) const {
    const EblVrmMarker* m = marker(bearingToolState().vrm, n);
    return m != nullptr ? m->unitCaption : "NM";
}
void KeyboardWiring::SetVrmUnitCaption(int n, const std::string& caption) {
    if (EblVrmMarker* m = marker(bearingToolState().vrm, n)) m->unitCaption = caption;
}
void KeyboardWiring::SetVrm(int n, float range, const std::string& readout) {
    EblVrmMarker* m = marker(bearingToolState().vrm, n);
    if (m == nullptr) return;
    m->value = range;
    m->readout = readout;
}

double KeyboardWiring::PixelsPerNm() const { return chartDisplayValues().PixelsPerNm; }

void KeyboardWiring::SendMonitorCommand(int command) {
    if (sendMonitorCommand) sendMonitorCommand(command);
}

bool KeyboardWiring::KeypadPresent() const { return m_present; }

void KeyboardWiring::SetRadarTransp(int value) {
    // Kept twice: the member answers radarTransp(), the settings image carries the value as a
    // setting.
    m_radarTransp = value;
    settingsImage().set(SettingsFields::radar_transp, static_cast<std::int32_t>(value));
}

void KeyboardWiring::PutKeyboardString(const std::string& text) {
    if (m_keyboard == nullptr) return;
    std::lock_guard lock(MonitorSection());
    // Presence is asked under the same lock as the send, so the display-monitor thread cannot come
    // in between.
    if (m_keyboard->Present()) m_keyboard->PutString(text.c_str());
}

}  // namespace orveld
