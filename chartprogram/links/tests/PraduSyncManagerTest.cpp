// The chart synchronizer link against a synchronizer window of the test's own (in a thread of its own,
// in a temporary window directory); time is the link's one-second step, called by the test.
#include "chartprogram/links/PraduSyncManager.h"

#include "testing/PeerWindow.h"
#include "testing/TempProgramFolder.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orveld {
namespace {

struct Panel {
    std::string line1, line2;
    int kind = 0, countdown = 0, style = 0;
    bool centred = false;
    std::string button2, button1;
};

class RecordingSyncHost final : public PraduSyncHost {
public:
    bool manager = true;
    int redrawMode = 0;
    com::HRESULT releaseResult = com::S_OK;
    std::vector<std::string> alerts;        // "+553", "-554"
    std::vector<Panel> panels;
    bool panelVisible = false;
    int hides = 0;
    int chartListRefreshes = 0;
    std::vector<int> opened;

    bool ChartManagerExists() const override { return manager; }
    int RedrawMode() const override { return redrawMode; }
    com::HRESULT SetRedrawMode(int mode) override {
        if (com::succeeded(releaseResult)) redrawMode = mode;
        return releaseResult;
    }
    com::HRESULT RedrawAllViews() override {
        redrawMode = 0;
        return com::S_OK;
    }
    void RaiseAlert(int source, int alert) override {
        EXPECT_EQ(source, alert + 1000);
        alerts.push_back("+" + std::to_string(alert));
    }
    void ClearAlert(int source, int alert) override { alerts.push_back("-" + std::to_string(alert)); }
    void ShowMessagePanel(const std::string& l1, const std::string& l2, int kind, int countdown, bool centred, int style,
                          const std::string& b2, const std::string& b1) override {
        panels.push_back({l1, l2, kind, countdown, style, centred, b2, b1});
        panelVisible = true;
    }
    void HideMessagePanel() override {
        ++hides;
        panelVisible = false;
    }
    bool IsMessagePanelVisible() const override { return panelVisible; }
    void RefreshChartSetList() override { ++chartListRefreshes; }
    void OpenChartWindow(int kind) override { opened.push_back(kind); }
};

// A 15-byte record from the synchronizer: its bytes 0-7 as given, the echo of the station's state after.
std::string record(std::initializer_list<int> syncBytesSet, const PraduSyncClientState& station) {
    std::string r(15, '\0');
    for (int b : syncBytesSet) r[static_cast<std::size_t>(b)] = 1;
    for (std::size_t i = 0; i < 7; ++i) r[8 + i] = static_cast<char>(station.bytes[i]);
    return r;
}

class PraduSync : public ::testing::Test {
protected:
    void SetUp() override {
        os::WindowDirectory::setDirectoryForTesting((home.path() / "windows").string(), (home.path() / "w2").string());
        self = std::make_unique<os::WindowRegistration>("TApplication", "Orveld");
        ASSERT_TRUE(self->registered());
        ASSERT_TRUE(synchronizer.start());
        synchronizer.setReply(1);
        link = std::make_unique<PraduSyncManager>(host, self->name());
    }
    void TearDown() override {
        link.reset();
        synchronizer.stop();
        self.reset();
        os::WindowDirectory::setDirectoryForTesting("");
    }
    // A message from the synchronizer that echoes the station's present state (so nothing is sent back).
    bool fromSynchronizer(std::initializer_list<int> bytes) {
        return link->HandleCopyData(kSyncMessageId, record(bytes, link->state()), {true, synchronizer.name()});
    }
    // One second of the program: the link's step, then the event loop's turn (where the program takes
    // the synchronizer's connections, as its timer runs from there).
    void tick() {
        link->Tick();
        QCoreApplication::processEvents();
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // The station's state bytes of the last record the synchronizer got.
    std::array<std::uint8_t, 7> lastSent() {
        std::array<std::uint8_t, 7> out{};
        const auto got = synchronizer.messages();
        if (got.empty()) return out;
        for (std::size_t i = 0; i < 7; ++i) out[i] = static_cast<std::uint8_t>(got.back().bytes[8 + i]);
        return out;
    }
    // Registered and linked, no send guard running, the link time-out just restarted (30 s).
    void linkUp() {
        ASSERT_TRUE(link->Register());
        ASSERT_TRUE(fromSynchronizer({0}));
        ASSERT_TRUE(link->state().get(PraduSyncClientState::LinkUp));
        seconds(4);   // the changed state goes out when the send guard ends, and that send's guard ends
        ASSERT_TRUE(fromSynchronizer({0}));
        ASSERT_EQ(link->countdowns().sendGuard, -1);
        synchronizer.clear();
        host.alerts.clear();
    }

    testing::TempProgramFolder home;
    RecordingSyncHost host;
    testing::PeerWindow synchronizer{kSynchronizerClass, kSynchronizerTitle};
    std::unique_ptr<os::WindowRegistration> self;
    std::unique_ptr<PraduSyncManager> link;
};

TEST_F(PraduSync, RegistersWithTheStateRecordAndTakesOnlyTheSynchronizersMessages) {
    ASSERT_TRUE(link->Register());
    const auto got = synchronizer.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, kSyncMessageId);
    EXPECT_EQ(got[0].bytes, std::string("\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0", 15));   // registration wanted
    EXPECT_TRUE(got[0].from.proven);
    EXPECT_EQ(link->countdowns().registration, 60);
    // Another window, an unproven sender, another id or a short record: ignored.
    EXPECT_FALSE(link->HandleCopyData(kSyncMessageId, record({0}, link->state()), {true, {"#32770", "Other"}}));
    EXPECT_FALSE(link->HandleCopyData(kSyncMessageId, record({0}, link->state()), {false, synchronizer.name()}));
    EXPECT_FALSE(link->HandleCopyData(100, record({0}, link->state()), {true, synchronizer.name()}));
    EXPECT_FALSE(link->HandleCopyData(kSyncMessageId, std::string(14, '\1'), {true, synchronizer.name()}));
    EXPECT_FALSE(link->state().get(PraduSyncClientState::LinkUp));
    ASSERT_TRUE(fromSynchronizer({0, 1}));
    EXPECT_TRUE(link->state().get(PraduSyncClientState::LinkUp));
    EXPECT_EQ(link->countdowns().registration, -1);
    EXPECT_EQ(link->countdowns().link, 30);
    EXPECT_EQ(link->echo()[0], 1);
    EXPECT_EQ(link->echo()[1], 1);
}

TEST_F(PraduSync, SilentSynchronizerGetsALinkCheckThenRaisesTheLinkLostAlert) {
    linkUp();
    seconds(29);
    EXPECT_TRUE(synchronizer.messages().empty());
    seconds(1);   // 30 s without a message: the link check
    ASSERT_EQ(synchronizer.messages().size(), 1u);
    EXPECT_EQ(lastSent()[PraduSyncClientState::LinkCheck], 1);
    synchronizer.setReply(0);   // it no longer takes our messages
    seconds(59);
    EXPECT_TRUE(host.alerts.empty());
    seconds(1);   // 60 s after the check
    EXPECT_EQ(host.alerts, std::vector<std::string>{"+553"});
    EXPECT_FALSE(link->state().get(PraduSyncClientState::LinkUp));
    EXPECT_EQ(link->TakeLastError(), "Timeout, failed to send registration message to Pradu Synchronizer");
    // Asked again every minute for as long as it stays silent.
    seconds(60);
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"+553", "+553"}));
    synchronizer.setReply(1);
    ASSERT_TRUE(fromSynchronizer({0, 7}));
    EXPECT_EQ(host.alerts.back(), "-553");
    EXPECT_FALSE(link->state().get(PraduSyncClientState::LinkCheck));
}

TEST_F(PraduSync, NoAlertBeforeTheLinkWasEverUpAndNoWindowFailsQuietly) {
    synchronizer.stop();
    EXPECT_FALSE(link->Register());
    seconds(200);
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_FALSE(link->everLinked());
    // Without a link the chart catalogue opens at once.
    EXPECT_FALSE(link->RequestChartWork(3));
    EXPECT_EQ(host.opened, std::vector<int>{3});
    EXPECT_TRUE(host.alerts.empty());
}

TEST_F(PraduSync, TwoChangesWithinTwoSecondsGiveTwoSendsTheSecondWithTheNewestState) {
    linkUp();
    EXPECT_TRUE(link->RequestChartWork(2));   // sent at once
    link->AnswerUpdateRequest(true);          // held back by the send guard
    link->EndChartWork();                     // still held
    EXPECT_EQ(synchronizer.messages().size(), 1u);
    seconds(1);
    EXPECT_EQ(synchronizer.messages().size(), 1u);
    seconds(1);
    ASSERT_EQ(synchronizer.messages().size(), 2u);
    const auto sent = lastSent();
    EXPECT_EQ(sent[PraduSyncClientState::ChartWorkRequested], 0);
    EXPECT_EQ(sent[PraduSyncClientState::UpdateAccepted], 1);
}

TEST_F(PraduSync, ChartWorkWaitsForLeaveAndARequestWithoutAnswerTellsTheOperator) {
    linkUp();
    EXPECT_TRUE(link->RequestChartWork(2));
    EXPECT_EQ(lastSent()[PraduSyncClientState::ChartWorkRequested], 1);
    EXPECT_TRUE(host.opened.empty());
    // Leave: bytes 2 and 4.
    ASSERT_TRUE(fromSynchronizer({0, 2, 4}));
    EXPECT_EQ(host.opened, std::vector<int>{2});
    EXPECT_TRUE(link->state().get(PraduSyncClientState::LeaveGranted));
    seconds(20);
    EXPECT_TRUE(host.panels.empty());
    link->EndChartWork();   // the window hidden
    seconds(3);
    EXPECT_EQ(lastSent()[PraduSyncClientState::ChartWorkRequested], 0);

    // No answer within 10 s: the request is withdrawn and the operator told to try later.
    ASSERT_TRUE(fromSynchronizer({0}));   // leave taken back
    seconds(3);
    host.opened.clear();
    link->RequestChartWork(1);
    seconds(9);
    EXPECT_TRUE(host.panels.empty());
    seconds(1);
    ASSERT_EQ(host.panels.size(), 1u);
    EXPECT_EQ(host.panels[0].line1, "Charts are being chekced for updates, making this function unavailable right");
    EXPECT_EQ(host.panels[0].line2, "now. Please try again in a couple of minutes.");
    EXPECT_EQ(host.panels[0].button2, "OK");
    EXPECT_EQ(host.panels[0].button1, "");
    EXPECT_FALSE(host.panels[0].centred);
    EXPECT_TRUE(host.opened.empty());
    // Another request while the panel shows: nothing more is shown.
    link->RequestChartWork(1);
    seconds(10);
    EXPECT_EQ(host.panels.size(), 1u);
}

TEST_F(PraduSync, UpdateQuestionAnsweredLaterIsAskedAgainAfterAnHour) {
    linkUp();
    ASSERT_TRUE(fromSynchronizer({0, 6}));
    ASSERT_EQ(host.panels.size(), 1u);
    EXPECT_EQ(host.panels[0].kind, 1);
    EXPECT_EQ(host.panels[0].countdown, 300);
    EXPECT_EQ(host.panels[0].line1, "A chart update has been received, apply it now?");
    EXPECT_EQ(host.panels[0].button1, "Update now");
    EXPECT_EQ(host.panels[0].button2, "Wait 1 hour");
    link->AnswerUpdateRequest(false);
    for (int i = 0; i < 3599; ++i) {
        if (i % 100 == 0) {
            ASSERT_TRUE(fromSynchronizer({0, 6}));   // asked again and again: silenced
        }
        tick();
    }
    EXPECT_EQ(host.panels.size(), 1u);
    link->Tick();   // the hour is over
    EXPECT_EQ(host.panels.size(), 2u);
    EXPECT_EQ(host.panels[1].kind, 1);
    // Accepted: the question stays away while the acceptance is held (120 s).
    link->AnswerUpdateRequest(true);
    EXPECT_EQ(host.panels.back().line1, "The chart update will begin shortly, please wait.");
    EXPECT_EQ(host.panels.back().countdown, 60);
    EXPECT_TRUE(host.panels.back().centred);
    const std::size_t shown = host.panels.size();
    ASSERT_TRUE(fromSynchronizer({0, 6}));
    EXPECT_EQ(host.panels.size(), shown);
    seconds(120);
    EXPECT_FALSE(link->state().get(PraduSyncClientState::UpdateAccepted));
}

TEST_F(PraduSync, ReleaseRaisesTheUpdatingAlertAndTheRetakeClearsIt) {
    linkUp();
    ASSERT_TRUE(fromSynchronizer({0, 3}));   // the synchronizer updates now
    EXPECT_EQ(host.redrawMode, 2);
    EXPECT_TRUE(link->state().get(PraduSyncClientState::ChartsReleased));
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"-553", "+554"}));
    ASSERT_EQ(host.panels.size(), 1u);
    EXPECT_EQ(host.panels[0].line1, "Charts are being updated. All chart related functions are unavailable.");
    EXPECT_EQ(host.panels[0].line2, "Anti grounding alarm is disabled!");
    EXPECT_TRUE(host.panels[0].centred);
    EXPECT_EQ(host.panels[0].style, 1);
    // While released, chart work does nothing.
    EXPECT_FALSE(link->RequestChartWork(2));
    EXPECT_TRUE(host.opened.empty());
    seconds(5);
    EXPECT_TRUE(link->state().get(PraduSyncClientState::ChartsReleased));
    ASSERT_TRUE(fromSynchronizer({0}));      // done
    link->Tick();
    EXPECT_EQ(host.redrawMode, 0);
    EXPECT_FALSE(link->state().get(PraduSyncClientState::ChartsReleased));
    EXPECT_EQ(host.alerts.back(), "-554");
    EXPECT_EQ(host.hides, 1);
    EXPECT_EQ(host.chartListRefreshes, 1);
    // A release that fails keeps the byte as the manager's mode stands.
    host.releaseResult = com::E_FAIL;
    ASSERT_TRUE(fromSynchronizer({0, 2, 5}));
    EXPECT_FALSE(link->state().get(PraduSyncClientState::ChartsReleased));
}

TEST_F(PraduSync, UnregisteringAtTheEnd) {
    linkUp();
    ASSERT_TRUE(link->Unregister());
    EXPECT_EQ(lastSent()[PraduSyncClientState::RegistrationWanted], 0);
    EXPECT_EQ(link->text(5), "Charts are being updated. All chart related functions are unavailable.");
}

}  // namespace
}  // namespace orveld
