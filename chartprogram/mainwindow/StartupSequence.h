// The start-up carried by the main window's once-a-second timer (TForm1::iTimers1Timer3), a small state
// machine:
//   Waiting       FormsCreated clear: nothing happens.
//   phase 1       once: the system initialisation, the saved NAVTEX messages, the chart system
//                 (InitChartSystem) and the views' start-up brackets; a fatal message stops here.
//   phase 2       in the same tick once the system is initialised, with FormsCreated cleared meanwhile:
//                 "Load initials", InitSessionState, SystemReady, cursors, languages, "Daylight" and the
//                 colour scheme, the views' geometry, "System Ready", the chart placed at own ship,
//                 "Charts Ready", the stored routes restored, AutoFollowRequest, FormsCreated again,
//                 TrackHoldSeconds 10, "All Created" and the servers.
//   Maximize      the next tick: "Maximize", the window maximised and the display set applied, the splash
//                 closed, the start-up brackets closed.
//   Running       supervision only.
// The supervision runs after phase 2, after the Maximize tick and on every later tick. The steps other
// parts of the program supply are hooks, so the order is tested with fakes; an empty hook is skipped.
//
// Thread safety: main thread only (it runs in a timer handler). Hooks may throw; the timer handler
// passes the exception to HandleApplicationException.
//
// Example:
//   StartupHooks hooks;
//   hooks.initSystem = [] { InitSystem(); };
//   hooks.systemInitialised = [] { return SystemInitialised(); };
//   StartupSequence startup(std::move(hooks));
//   startup.tick();   // from TForm1::iTimers1Timer3
#pragma once

#include "chartprogram/common/HookSet.h"
#include <functional>
#include <string_view>

namespace orveld {

struct StartupHooks : HookSet<StartupHooks> {
    // Phase 1.
    std::function<void()> initSystem;                 // InitSystem
    std::function<bool()> fatalStop;                  // FatalErrorShown; empty: never
    std::function<bool()> systemInitialised;          // InitSystemDone; empty: true
    std::function<void()> loadNavtexMessages;         // when show_navtex is on (the hook decides)
    std::function<void()> initChartSystem;            // TForm1::InitChartSystem
    std::function<void()> afterChartSystem;           // brackets on g_map and g_mini, btnTide
    // Phase 2.
    std::function<void()> initSessionState;           // TForm1::InitSessionState
    std::function<void()> loadCursors;
    std::function<void()> loadLanguages;
    std::function<void()> applyColourScheme;          // DaylightChange, monitor type query
    std::function<void()> prepareViews;               // geometry, overview category, pixel factor ...
    std::function<void()> placeChart;                 // best scale and centre at own ship
    std::function<void()> restoreRoutes;              // the stored monitored and alternative routes
    std::function<void()> startServers;               // FtpServer1, ServerSocket3
    // The Maximize tick.
    std::function<void()> finishStartup;
    // Every tick from phase 2 on.
    std::function<void()> supervise;
    // The splash text (TfrmSplash::ShowInfo through the shared pointer).
    std::function<void(std::string_view)> showInfo;
};

enum class StartupPhase {
    Waiting,          // FormsCreated not yet set
    Initialising,     // phase 1 ran; waiting for InitSystemDone
    SessionReady,     // phase 2 ran (SystemReady); the next tick maximises
    Running,          // start-up finished; every tick is supervision
    Stopped,          // a fatal message ended the start-up
};

class StartupSequence {
public:
    explicit StartupSequence(StartupHooks hooks = {});

    // One tick of the once-a-second timer.
    void tick();

    [[nodiscard]] StartupPhase phase() const { return m_phase; }
    // SystemReady: set once InitSessionState has run (SaveSettings writes nothing before).
    [[nodiscard]] bool startupComplete() const {
        return m_phase == StartupPhase::SessionReady || m_phase == StartupPhase::Running;
    }
    StartupHooks& hooks() { return m_hooks; }

private:
    [[nodiscard]] bool fatal() const;
    void info(std::string_view text) const;
    void phase2();

    StartupHooks m_hooks;
    StartupPhase m_phase = StartupPhase::Waiting;
    bool m_phase1Ran = false;
};

}  // namespace orveld
