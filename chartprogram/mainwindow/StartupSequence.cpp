#include "chartprogram/mainwindow/StartupSequence.h"

#include "chartprogram/startup/ProgramEntry.h"

#include <utility>

namespace orveld {

StartupSequence::StartupSequence(StartupHooks hooks) : m_hooks(std::move(hooks)) {}

bool StartupSequence::fatal() const {
    return m_hooks.fatalStop && m_hooks.fatalStop();
}

void StartupSequence::info(std::string_view text) const {
    if (m_hooks.showInfo) m_hooks.showInfo(text);
}

void StartupSequence::tick() {
    if (m_phase == StartupPhase::Stopped || !FormsCreated) return;

    if (!m_systemInitialisationRan) {
        m_systemInitialisationRan = true;
        m_phase = StartupPhase::Initialising;
        if (m_hooks.initSystem) m_hooks.initSystem();
        if (fatal()) {
            m_phase = StartupPhase::Stopped;
            return;
        }
        if (m_hooks.loadNavtexMessages) m_hooks.loadNavtexMessages();
    }
    if (m_hooks.systemInitialised && !m_hooks.systemInitialised()) return;

    if (m_phase == StartupPhase::Initialising) {
        // No tick may enter while the stored settings are applied.
        FormsCreated = false;
        if (fatal()) {
            m_phase = StartupPhase::Stopped;
            return;
        }
        info("Load initials");
        if (m_hooks.initSessionState) m_hooks.initSessionState();
        if (fatal()) {
            m_phase = StartupPhase::Stopped;
            return;
        }
        m_phase = StartupPhase::SessionReady;
        FormsCreated = true;
        info("All Created");
    } else if (m_phase == StartupPhase::SessionReady) {
        info("Maximize");
        if (m_hooks.finishStartup) m_hooks.finishStartup();
        m_phase = StartupPhase::Running;
    }
}

}  // namespace orveld
