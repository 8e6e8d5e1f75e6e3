// PraduSyncManager: the link with the chart synchronizer, an outside program on the same computer that
// brings chart updates and applies them to the chart databases. While it updates, the chart program must
// not hold the databases; while the chart program changes charts itself (CM93 update, manual updates, the
// chart catalogue, chart loading) the synchronizer must not update. The link registers the station with
// the synchronizer, keeps a small state record in step with it (copy-data messages 277, 15 bytes both
// ways), asks leave before a chart-work window opens, releases and retakes the chart databases around
// the synchronizer's updates, asks the operator whether a received update may be applied now, and raises
// alert 553 when the link is lost and 554 while the charts are being updated.
//
// The record: bytes 0-7 the synchronizer's state (as last received, echoed back), bytes 8-14 the
// station's state (PraduSyncClientState). The synchronizer is the registered window of class "#32770"
// titled "Pradu Synchronizer"; a message is taken only from it, proven as its sender (the window
// directory's proof), and a send waits for its one-byte reply (1: taken).
//
// Time: Tick() is the main window's one-second step; every countdown acts when it goes from 1 to 0.
//
// Thread safety: main thread only.
//
// Example:
//   PraduSyncManager sync(host, mainWindowName);
//   (void)sync.Register();
//   every second: sync.Tick();
#pragma once

#include "chartprogram/common/PlanningLinks.h"
#include "platform/com/HResult.h"
#include "platform/os/WindowDirectory.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace orveld {

inline constexpr std::uint32_t kSyncMessageId = 277;
inline constexpr std::size_t kSyncRecordBytes = 15;
inline constexpr const char* kSynchronizerClass = "#32770";
inline constexpr const char* kSynchronizerTitle = "Pradu Synchronizer";
inline constexpr int kLinkLostSource = 1553, kLinkLostAlert = 553;
inline constexpr int kUpdatingSource = 1554, kUpdatingAlert = 554;

// The station's state, one byte each (0 or 1).
struct PraduSyncClientState {
    std::array<std::uint8_t, 7> bytes{};
    enum Byte { ChartsReleased = 0, LinkUp, RegistrationWanted, LeaveGranted, ChartWorkRequested, UpdateAccepted, LinkCheck };
    [[nodiscard]] bool get(Byte b) const { return bytes[b] != 0; }
    void set(Byte b, bool on) { bytes[b] = on ? 1 : 0; }
};

// What the link needs of the main window and the chart manager.
class PraduSyncHost {
public:
    virtual ~PraduSyncHost() = default;
    [[nodiscard]] virtual bool ChartManagerExists() const = 0;
    // The chart manager's redraw mode: 0 in normal use, 1 to 3 while the databases are released.
    [[nodiscard]] virtual int RedrawMode() const = 0;
    // Releases the chart databases with the mode (the views keep their names) / takes them again.
    virtual com::HRESULT SetRedrawMode(int mode) = 0;
    virtual com::HRESULT RedrawAllViews() = 0;
    virtual void RaiseAlert(int source, int alert) = 0;
    virtual void ClearAlert(int source, int alert) = 0;
    virtual void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int countdown, bool centred,
                                  int style, const std::string& button2, const std::string& button1) = 0;
    virtual void HideMessagePanel() = 0;
    [[nodiscard]] virtual bool IsMessagePanelVisible() const = 0;
    virtual void RefreshChartSetList() = 0;
    // Opens the window of a chart-work kind (1 CM93 update, 2 manual updates, 3 chart catalogue, 4 chart
    // loader, 5 one-click chart load of the last offered folders).
    virtual void OpenChartWindow(int kind) = 0;
};

class PraduSyncManager final : public ChartSyncLink {
public:
    PraduSyncManager(PraduSyncHost& host, os::WindowName mainWindow);
    ~PraduSyncManager() override;
    PraduSyncManager(const PraduSyncManager&) = delete;
    PraduSyncManager& operator=(const PraduSyncManager&) = delete;

    bool Register();
    bool Unregister();
    // ChartSyncLink
    bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) override;
    bool RequestChartWork(int kind) override;
    void EndChartWork() override;
    void AnswerUpdateRequest(bool accepted);
    void Tick();

    // Text n of the language file's section "PraduSync" (keys 1 to 9, as the language switch read them),
    // its English default while none was read.
    [[nodiscard]] static std::string text(int key);
    [[nodiscard]] std::string TakeLastError() { return std::exchange(m_lastError, std::string()); }

    // State, for the main window and the tests.
    [[nodiscard]] const PraduSyncClientState& state() const { return m_state; }
    [[nodiscard]] const std::array<std::uint8_t, 8>& echo() const { return m_echo; }
    [[nodiscard]] bool updateActive() const { return m_updateActive; }
    [[nodiscard]] bool everLinked() const { return m_everLinked; }
    [[nodiscard]] int pendingKind() const { return m_pendingKind; }
    [[nodiscard]] bool windowKnown() const { return m_windowKnown; }
    // The record of the last send (15 bytes).
    [[nodiscard]] const std::array<std::uint8_t, kSyncRecordBytes>& sendRecord() const { return m_sendRecord; }
    struct Countdowns {
        int registration = -1, wait = -1, link = -1, sendGuard = -1, request = -1, acceptHold = -1;
    };
    [[nodiscard]] const Countdowns& countdowns() const { return m_countdowns; }

    bool SendState();
    void OpenChartWork();
    void SetChartsReleased(bool released);
    void ShowUpdatePrompt();
    void SetLinkLostAlert(bool lost);
    bool FindSynchronizerWindow();

private:
    PraduSyncHost& m_host;
    PraduSyncClientState m_state;
    bool m_windowKnown = false;
    os::WindowName m_mainWindow;
    std::string m_lastError;
    std::array<std::uint8_t, 8> m_echo{};
    Countdowns m_countdowns;
    bool m_resendPending = false;
    bool m_updateActive = false;
    int m_pendingKind = 0;
    bool m_everLinked = false;
    std::array<std::uint8_t, kSyncRecordBytes> m_sendRecord{};
};

}  // namespace orveld
