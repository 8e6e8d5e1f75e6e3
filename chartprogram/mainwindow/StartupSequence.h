// The start-up carried by the main window's once-a-second timer: nothing happens until every window
// exists (FormsCreated); then, once, the system initialisation (InitSystem) and the loading of the
// saved NAVTEX messages; then, when the system is initialised, the main window's own start-up step
// (InitSessionState) with FormsCreated cleared while it runs; the tick after that finishes the
// start-up (maximised window, splash closed). The steps that other parts of the program supply are
// hooks, so the order is tested with fakes and later code plugs in without changing it.
//
// Thread safety: main thread only (it runs in a timer handler). Hooks may throw; the timer handler
// passes the exception to HandleApplicationException.
//
// Example:
//   StartupHooks hooks;
//   hooks.initSystem = [] { InitSystem(); };
//   hooks.systemInitialised = [] { return SystemInitialised; };
//   StartupSequence startup(std::move(hooks));
//   startup.tick();   // from TForm1::iTimers1Timer3
#pragma once

#include <functional>
#include <string_view>

namespace orveld {

struct StartupHooks {
    // The system initialisation (InitSystem). Runs once.
    std::function<void()> initSystem;
    // FatalStop: a fatal localised message ends the start-up. Empty: never.
    std::function<bool()> fatalStop;
    // SystemInitialised: the start-up waits for it. Empty: true (no system initialisation to wait for).
    std::function<bool()> systemInitialised;
    // LoadNavtexMessages, called when show_navtex is set; the hook decides. Empty: nothing.
    std::function<void()> loadNavtexMessages;
    // TForm1::InitSessionState.
    std::function<void()> initSessionState;
    // TfrmSplash::ShowInfo through the shared pointer.
    std::function<void(std::string_view)> showInfo;
    // The tick after the start-up step: maximise the window and close the splash.
    std::function<void()> finishStartup;
};

enum class StartupPhase {
    Waiting,          // FormsCreated not yet set
    Initialising,     // system initialisation ran; waiting for SystemInitialised
    SessionReady,     // InitSessionState ran; the start-up-complete flag is set
    Running,          // start-up finished; every tick is supervision
    Stopped,          // FatalStop ended the start-up
};

class StartupSequence {
public:
    explicit StartupSequence(StartupHooks hooks = {});

    // One tick of the once-a-second timer.
    void tick();

    [[nodiscard]] StartupPhase phase() const { return m_phase; }
    // The main window's start-up-complete flag: set once InitSessionState has run.
    [[nodiscard]] bool startupComplete() const {
        return m_phase == StartupPhase::SessionReady || m_phase == StartupPhase::Running;
    }
    StartupHooks& hooks() { return m_hooks; }

private:
    [[nodiscard]] bool fatal() const;
    void info(std::string_view text) const;

    StartupHooks m_hooks;
    StartupPhase m_phase = StartupPhase::Waiting;
    bool m_systemInitialisationRan = false;
};

}  // namespace orveld
