#include "chartprogram/mainwindow/StartupSequence.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/startup/ProgramEntry.h"

#include <utility>

namespace orveld {

namespace {

constexpr int kTrackHoldAtStartS = 10;

template <class F>
void call(const F& f) {
    if (f) f();
}

}  // namespace

StartupSequence::StartupSequence(StartupHooks hooks) : m_hooks(std::move(hooks)) {}

bool StartupSequence::fatal() const { return m_hooks.fatalStop && m_hooks.fatalStop(); }

void StartupSequence::info(std::string_view text) const {
    if (m_hooks.showInfo) m_hooks.showInfo(text);
}

void StartupSequence::phase2() {
    // No tick may enter while phase 2 runs (a message box runs a nested loop).
    FormsCreated = false;
    if (fatal()) {
        m_phase = StartupPhase::Stopped;
        return;
    }
    info("Load initials");
    call(m_hooks.initSessionState);
    if (fatal()) {
        m_phase = StartupPhase::Stopped;
        return;
    }
    m_phase = StartupPhase::SessionReady;
    mainWindowState().SystemReady = true;
    call(m_hooks.loadCursors);
    call(m_hooks.loadLanguages);
    info("Daylight");
    call(m_hooks.applyColourScheme);
    call(m_hooks.prepareViews);
    info("System Ready");
    call(m_hooks.placeChart);
    info("Charts Ready");
    call(m_hooks.restoreRoutes);
    requestFlags().AutoFollowRequest = true;
    FormsCreated = true;
    mainWindowState().supervision.TrackHoldSeconds = kTrackHoldAtStartS;
    info("All Created");
    call(m_hooks.startServers);
}

void StartupSequence::tick() {
    if (m_phase == StartupPhase::Stopped || !FormsCreated) return;

    if (!m_phase1Ran) {
        m_phase1Ran = true;
        m_phase = StartupPhase::Initialising;
        // No tick may enter while the system and the chart views are set up either: a message box there (a
        // damaged settings record, a damaged AIO store) runs a nested loop, whose ticks placed the chart on
        // views not yet ready ("1:---", "The overview chart view cannot show this scale.").
        struct HoldTicks {
            HoldTicks() { FormsCreated = false; }
            ~HoldTicks() { FormsCreated = true; }
        } hold;
        call(m_hooks.initSystem);
        if (fatal()) {
            m_phase = StartupPhase::Stopped;
            return;
        }
        call(m_hooks.loadNavtexMessages);
        call(m_hooks.initChartSystem);
        if (fatal()) {
            m_phase = StartupPhase::Stopped;
            return;
        }
        call(m_hooks.afterChartSystem);
    }
    if (m_hooks.systemInitialised && !m_hooks.systemInitialised()) return;

    if (m_phase == StartupPhase::Initialising) {
        phase2();
        if (m_phase != StartupPhase::SessionReady) return;
    } else if (m_phase == StartupPhase::SessionReady) {
        info("Maximize");
        call(m_hooks.finishStartup);
        m_phase = StartupPhase::Running;
    }
    call(m_hooks.supervise);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::StartupHooks)
