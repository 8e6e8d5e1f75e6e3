/*
 * Keeps the station's flags beside the synchronizer's last bytes and turns differences between
 * them into messages, alerts, panels and chart windows. Requests and answers from the station
 * change a flag in m_state and go out through SendState, the one way out, which holds back sends
 * that come too close together. HandleCopyData sets flags from what comes in and answers when the
 * synchronizer's copy of them differs. Tick drives the countdowns and with them the resends,
 * timeouts and new registrations, and takes the charts back after an update.
 */
#include "chartprogram/links/PraduSyncManager.h"

#include "chartprogram/common/LanguageTexts.h"

#include <cstdio>
#include <utility>

namespace orveld {

namespace {

using B = PraduSyncClientState;

constexpr int kRegistrationSeconds = 60;
constexpr int kLinkSeconds = 30;
constexpr int kSendGuardSeconds = 2;
constexpr int kRequestSeconds = 10;
constexpr int kAcceptHoldSeconds = 120;
constexpr int kWaitSeconds = 3600;
constexpr int kQuestionSeconds = 300;
constexpr int kAcceptedPanelSeconds = 60;

// A countdown acts on the step that takes it from 1 to 0; then it is off.
bool expires(int& countdown) {
    // Both 0 and -1 count as off. From 2, the first call leaves 1 and returns false; the second
    // reaches 0, stores -1 and returns true, so a countdown fires once per start.
    if (countdown <= 0) return false;
    if (--countdown > 0) return false;
    countdown = -1;
    return true;
}

constexpr const char* kDefaultTexts[9] = {
    "A chart update has been received, apply it now?",
    "Charts may be unavailable for several minutes.",
    "Update now",
    "Wait 1 hour",
    "Charts are being updated. All chart related functions are unavailable.",
    "Anti grounding alarm is disabled!",
    "The chart update will begin shortly, please wait.",
    "Charts are being chekced for updates, making this function unavailable right",
    "now. Please try again in a couple of minutes.",
};

}  // namespace

PraduSyncManager::PraduSyncManager(PraduSyncHost& host, os::WindowName mainWindow)
    : m_host(host), m_mainWindow(std::move(mainWindow)) {}

PraduSyncManager::~PraduSyncManager() {
    if (m_windowKnown && !Unregister()) m_lastError = "Failed to send unregistration message to Pradu Synchronizer";
}

std::string PraduSyncManager::text(int key) {
    if (key < 1 || key > 9) return {};
    const std::string& read = LanguageText("PraduSync", std::to_string(key));
    return read.empty() ? std::string(kDefaultTexts[key - 1]) : read;
}

bool PraduSyncManager::FindSynchronizerWindow() {
    m_windowKnown = os::WindowDirectory::find(kSynchronizerClass, kSynchronizerTitle);
    return m_windowKnown;
}

bool PraduSyncManager::SendState() {
    // While the guard runs nothing is sent, and false means held back, not refused. The record is
    // filled only further down, so several changes within the guard leave as one message, with the
    // state as it stands when Tick resends.
    if (m_countdowns.sendGuard >= 0) {
        m_resendPending = true;
        return false;
    }
    // Started before the window lookup, so that a synchronizer that is not running yet is looked
    // for again when this expires in Tick.
    m_countdowns.registration = kRegistrationSeconds;
    if (!m_windowKnown && !FindSynchronizerWindow()) return false;
    for (std::size_t i = 0; i < 8; ++i) m_sendRecord[i] = m_echo[i];
    for (std::size_t i = 0; i < 7; ++i) m_sendRecord[8 + i] = m_state.bytes[i];
    std::uint8_t reply = 0;
    const bool sent = os::WindowDirectory::sendCopyData(
        m_mainWindow, kSynchronizerClass, kSynchronizerTitle, kSyncMessageId,
        std::string_view(reinterpret_cast<const char*>(m_sendRecord.data()), m_sendRecord.size()), &reply);
    m_countdowns.sendGuard = kSendGuardSeconds;
    return sent && reply == 1;
}

bool PraduSyncManager::Register() {
    if (m_state.get(B::LinkUp) && m_state.get(B::RegistrationWanted)) return true;
    m_state.set(B::RegistrationWanted, true);
    return SendState();
}

bool PraduSyncManager::Unregister() {
    if (!m_state.get(B::LinkUp) && !m_state.get(B::RegistrationWanted)) return true;
    m_state.set(B::RegistrationWanted, false);
    return SendState();
}

bool PraduSyncManager::HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) {
    if (id != kSyncMessageId || bytes.size() < kSyncRecordBytes) return false;
    // Only the synchronizer's own window may release the charts or give leave.
    if (!from.proven || from.window.windowClass != kSynchronizerClass || from.window.title != kSynchronizerTitle) {
        std::fprintf(stderr, "synchronizer link: message %u from \"%s\" (%s) ignored: not the synchronizer's window\n", id,
                     from.window.title.c_str(), from.proven ? "proven" : "not proven");
        return false;
    }
    // Step 3 ranks these bytes. Byte 3 comes first: an update runs and leave is withdrawn. With
    // byte 2 set, byte 5 starts an update but keeps a leave already given, byte 4 gives leave, and
    // with neither the update ends and leave stays as it was. With 2 and 3 both clear, update and
    // leave are off.
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]) != 0; };
    // 1.
    m_countdowns.registration = -1;
    m_countdowns.link = kLinkSeconds;
    SetLinkLostAlert(false);
    // 2.
    if (byte(0)) {
        m_state.set(B::LinkUp, true);
        m_everLinked = true;
    } else {
        m_state.set(B::LinkUp, false);
        m_countdowns.link = -1;
    }
    // 3.
    if (byte(3)) {
        m_updateActive = true;
        m_state.set(B::LeaveGranted, false);
    } else if (byte(2)) {
        if (byte(5)) {
            m_updateActive = true;
        } else if (byte(4)) {
            m_updateActive = false;
            // A leave repeated in later messages does not open the window again, because
            // OpenChartWork clears m_pendingKind and returns early when it is 0.
            if (m_state.get(B::ChartWorkRequested)) OpenChartWork();
            m_state.set(B::LeaveGranted, true);
        } else {
            m_updateActive = false;
        }
    } else {
        m_updateActive = false;
        m_state.set(B::LeaveGranted, false);
    }
    // 4.
    if (!m_state.get(B::ChartsReleased) && m_updateActive) SetChartsReleased(true);
    // 5.
    if (byte(6)) ShowUpdatePrompt();
    if (byte(7)) m_state.set(B::LinkCheck, false);
    // 6.
    bool differs = false;
    // The echo is renewed before the answer, so the answer carries the bytes just received.
    // Comparing last catches the flags changed by the steps above, such as ChartsReleased.
    for (std::size_t i = 0; i < 8; ++i) m_echo[i] = static_cast<std::uint8_t>(bytes[i]);
    for (std::size_t i = 0; i < 7; ++i) differs = differs || static_cast<std::uint8_t>(bytes[8 + i]) != m_state.bytes[i];
    if (differs) (void)SendState();
    return true;
}

void PraduSyncManager::Tick() {
    // 1.
    if (m_state.get(B::ChartsReleased) && !m_updateActive) SetChartsReleased(false);
    // 2.
    if (expires(m_countdowns.acceptHold)) m_state.set(B::UpdateAccepted, false);
    // 3.
    if (expires(m_countdowns.sendGuard) && m_resendPending) {
        m_resendPending = false;
        (void)SendState();
    }
    // 4.
    if (expires(m_countdowns.request)) {
        // Ten steps passed without leave. The request is withdrawn, so a late leave opens no
        // window, and the operator is told unless a panel is already up.
        EndChartWork();
        if (!m_host.IsMessagePanelVisible()) m_host.ShowMessagePanel(text(8), text(9), 0, -1, false, 0, "OK", "");
    }
    // 5.
    if (expires(m_countdowns.registration)) {
        // Clearing the flag and the known window makes Register look the window up again and send.
        // A silent link gets here 30 + 60 = 90 steps after the last message if nothing else is
        // sent meanwhile: 30 until the link check goes out, 60 more waiting for its answer.
        m_state.set(B::LinkUp, false);
        m_windowKnown = false;
        if (!Register()) {
            m_lastError = "Timeout, failed to send registration message to Pradu Synchronizer";
            SetLinkLostAlert(true);
            m_state.set(B::LeaveGranted, false);
        }
    }
    // 6.
    if (expires(m_countdowns.wait)) ShowUpdatePrompt();
    // 7.
    if (expires(m_countdowns.link)) {
        m_state.set(B::LinkCheck, true);
        (void)SendState();
    }
}

bool PraduSyncManager::RequestChartWork(int kind) {
    if (!m_host.ChartManagerExists() || m_host.RedrawMode() != 0) return false;
    m_pendingKind = kind;
    m_countdowns.request = kRequestSeconds;
    // Without a link there is nobody to ask, so the window opens at once. The result is still
    // false, so false does not mean that nothing was opened.
    if (!m_state.get(B::LinkUp)) {
        OpenChartWork();
        return false;
    }
    if (m_state.get(B::LeaveGranted) && m_state.get(B::ChartWorkRequested)) {
        OpenChartWork();
        return true;
    }
    m_state.set(B::ChartWorkRequested, true);
    return SendState();
}

void PraduSyncManager::OpenChartWork() {
    if (m_pendingKind == 0) return;
    m_countdowns.request = -1;
    try {
        m_host.OpenChartWindow(m_pendingKind);
    } catch (...) {
        // A window that fails to open leaves the link as it was.
    }
    m_pendingKind = 0;
}

void PraduSyncManager::EndChartWork() {
    m_pendingKind = 0;
    // LeaveGranted is not cleared here; that is left to the synchronizer's next messages or to a
    // registration timeout.
    if (m_state.get(B::LeaveGranted) || m_state.get(B::ChartWorkRequested)) {
        m_state.set(B::ChartWorkRequested, false);
        (void)SendState();
    }
}

void PraduSyncManager::SetChartsReleased(bool released) {
    if (!m_host.ChartManagerExists()) return;
    if (released) {
        // On failure the flag follows the chart manager's actual mode, not the wish. A failed
        // release that leaves mode 0 is tried again at the next message with an update active; a
        // failed retake that leaves another mode is tried again at the next Tick.
        if (com::failed(m_host.SetRedrawMode(2))) {
            m_state.set(B::ChartsReleased, m_host.RedrawMode() != 0);
            return;
        }
        m_host.RaiseAlert(kUpdatingSource, kUpdatingAlert);
        m_host.ShowMessagePanel(text(5), text(6), 0, -1, true, 1, "", "");
    } else {
        if (com::failed(m_host.RedrawAllViews())) {
            m_state.set(B::ChartsReleased, m_host.RedrawMode() != 0);
            return;
        }
        m_host.ClearAlert(kUpdatingSource, kUpdatingAlert);
        m_host.HideMessagePanel();
        m_host.RefreshChartSetList();
    }
    m_state.set(B::ChartsReleased, released);
}

void PraduSyncManager::ShowUpdatePrompt() {
    // No question while the wait runs or an update stands accepted. When the wait ends, expires
    // has already set it to -1, so the call from Tick gets through.
    if (m_countdowns.wait >= 0 || m_state.get(B::UpdateAccepted)) return;
    m_host.ShowMessagePanel(text(1), text(2), 1, kQuestionSeconds, false, 0, text(4), text(3));
}

void PraduSyncManager::AnswerUpdateRequest(bool accepted) {
    m_state.set(B::UpdateAccepted, accepted);
    if (accepted) {
        m_countdowns.wait = -1;
        m_countdowns.acceptHold = kAcceptHoldSeconds;
        m_host.ShowMessagePanel(text(7), " ", 0, kAcceptedPanelSeconds, true, 0, "", "");
    } else {
        m_countdowns.wait = kWaitSeconds;
    }
    (void)SendState();
}

void PraduSyncManager::SetLinkLostAlert(bool lost) {
    // Until the link has been up once the alert is left alone, so a station without a synchronizer
    // is not alarmed at each failed registration.
    if (!m_everLinked) return;
    if (lost) m_host.RaiseAlert(kLinkLostSource, kLinkLostAlert);
    else m_host.ClearAlert(kLinkLostSource, kLinkLostAlert);
}

}  // namespace orveld
