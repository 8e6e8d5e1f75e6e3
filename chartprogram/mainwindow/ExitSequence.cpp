#include "chartprogram/mainwindow/ExitSequence.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "platform/os/IniFile.h"

namespace orveld {

namespace {

constexpr int kRouteOutputWaitMs = 500;
constexpr int kEndWaitMs = 500;

template <class F, class... A>
void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

ExitSequence::ExitSequence(ExitHooks hooks) : m_hooks(std::move(hooks)) {}

void ExitSequence::Execute(bool fromButton) {
    MainWindowState& w = mainWindowState();
    m_switchedOff = false;
    // 1, 2.
    if (w.ShutdownInProgress) return;
    if (m_hooks.StationLinkActive) {
        const int active = m_hooks.StationLinkActive();
        if (active == 1 || active == 2) return;
    }
    // 3, 4, 16. Both questions before anything changes: a No leaves the program running as it was.
    const bool switchOff = fromButton && !w.ServiceMode;
    if (fromButton) {
        call(m_hooks.MovePointerForMessage);
        const std::string hint = m_hooks.ExitButtonHint ? m_hooks.ExitButtonHint() : std::string();
        if (!m_hooks.AskYes || !m_hooks.AskYes(hint, true)) return;
        if (switchOff) {
            call(m_hooks.MovePointerForMessage);
            if (!m_hooks.AskYes(kSwitchOffQuestion, false)) return;
        }
    }
    // 13 before 5: the own track's last position is stored before the settings are saved, because storing it
    // moves the running track's point counter in the settings record (kept over the restart).
    if (w.SystemReady) call(m_hooks.SaveTrackPosition);
    // 5.
    call(m_hooks.SaveSettings, w.ServiceMode ? fromButton : true);
    // 6 to 13.
    call(m_hooks.MonitorExit);
    if (w.SystemReady) call(m_hooks.KeyboardBacklight);
    call(m_hooks.CameraOff);
    if (w.RouteActivated) {
        // The autopilot receives sentences without a route before the program ends.
        call(m_hooks.EndRouteOutput);
        call(m_hooks.Wait, kRouteOutputWaitMs);
    }
    call(m_hooks.WeatherDownloadShutdown);
    if (w.SystemReady) call(m_hooks.KeyboardExitText);
    call(m_hooks.HeartbeatStop);
    // 14, 15.
    call(m_hooks.CloseSockets);
    w.ShutdownInProgress = true;
    call(m_hooks.StopTimers);
    call(m_hooks.SaveNavtexMessages);
    // The output threads get their time to send; then ports and databases close before the program (or
    // the computer) ends.
    call(m_hooks.Wait, kEndWaitMs);
    call(m_hooks.ShutdownSystem);
    if (switchOff) m_switchedOff = m_hooks.PowerOff && m_hooks.PowerOff();
    else call(m_hooks.CloseStartPrograms);
    call(m_hooks.Quit);
}

bool ReadServiceModeSetting(const std::filesystem::path& mirrowIni) {
    const os::IniFile ini(mirrowIni);
    return ini.readInteger("Setup", "service_mode", 0) == 1;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ExitHooks)
