// The alert panel over the real alert manager and recording hooks: colours and blink state for each alert
// state, the relay with its hold-off on a new alarm, the acknowledge pulse, what a click or key acknowledges,
// the danger layers, the danger-search results and the deferred update.
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/ChartViewSignals.h"
#include "chartprogram/startup/SettingsImage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orveld {
namespace {

class AlertPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMainWindowStateForTesting();
        resetAlertPanelForTesting();
        resetChartViewSignalsForTesting();
        resetRequestFlagsForTesting();
        resetSettingsImageForTesting();
        manager.SetOnChanged([](int code, int defer, int a, int b, const std::string& text) { OnAlertsChanged(code, defer, a, b, text); });
        SetAlarmManagerInstance(&manager);
        AlertPanelHooks& h = alertPanelHooks();
        h.AlarmListVisible = [this] { return listVisible; };
        h.RefillAlarmListCopy = [this] {
            listCopy.clear();
            manager.CopyAlerts(&listCopy);
        };
        h.UpdateAlarmListGrid = [this] { ++gridUpdates; };
        h.ShowAlarmList = [this] {
            listVisible = true;
            ++listShown;
        };
        h.HideAlarmList = [this] { listVisible = false; };
        h.AlertButtonDown = [this] { return buttonDown; };
        h.StandbyMode = [this] { return standby; };
        h.SetAlarmRelay = [this](bool on) { relay.push_back(on); };
        h.AcknowledgePulse = [this] { ++pulses; };
        h.SetRelayHoldOff = [this](int ticks) { holdOff = ticks; };
        h.ChartObjectChecked = [this](int i) { return chartObjects[static_cast<std::size_t>(i)]; };
        h.SetChartObjectChecked = [this](int i, bool on) { chartObjects[static_cast<std::size_t>(i)] = on; };
        h.ChartObjectListChanged = [this] { ++chartObjectListChanges; };
        h.ClearLostTarget = [this](int) { ++lostTargetsCleared; };
        h.AcknowledgeCriticalPoint = [this](int wp) { criticalPointAcknowledged = wp; };
        h.RequestOverlayRedraw = [this](int reason) { redraws.push_back(reason); };
        h.TargetDangerDisplayChanged = [this] { ++dangerDisplayChanges; };
        h.SearchAreaPoints = [this] { return searchArea; };
        h.TakeDangerLists = [this] { ++dangerListsTaken; };
    }
    void TearDown() override {
        SetAlarmManagerInstance(nullptr);
        resetMainWindowStateForTesting();
        resetAlertPanelForTesting();
        resetChartViewSignalsForTesting();
        resetRequestFlagsForTesting();
        resetSettingsImageForTesting();
    }

    AlarmManager manager{true};
    std::vector<TAlarm> listCopy;
    bool listVisible = false;
    bool buttonDown = false;
    bool standby = false;
    int listShown = 0;
    int gridUpdates = 0;
    std::vector<bool> relay;
    int holdOff = 0;
    int pulses = 0;
    std::array<bool, 21> chartObjects{};
    int chartObjectListChanges = 0;
    int lostTargetsCleared = 0;
    int criticalPointAcknowledged = 0;
    std::vector<int> redraws;
    int dangerDisplayChanges = 0;
    int dangerListsTaken = 0;
    std::vector<GeoPoint> searchArea;
};

TEST_F(AlertPanelTest, AnOpenListClosesWhenNoAlertIsLeft) {
    listVisible = true;
    UpdateAlertIndicators();
    EXPECT_FALSE(listVisible);
}

TEST_F(AlertPanelTest, PanelColoursAndBlinkStateForEachAlertState) {
    const AlertPanelState& st = alertPanelState();
    UpdateAlertIndicators();
    EXPECT_EQ(st.NoticePair, -1);   // nothing shown: the system colours, no blink
    EXPECT_EQ(st.NoticeBlinkState, 0);
    EXPECT_TRUE(st.Acknowledged);

    manager.RaiseAlert(1263, 263, "");   // an alarm, unacknowledged
    EXPECT_EQ(st.NoticePair, 0);
    EXPECT_EQ(st.NoticeBlinkState, 3);
    EXPECT_EQ(st.PanelText, "Lost Sensor\nPosition 1");
    EXPECT_EQ(st.FontSize, 15);
    EXPECT_EQ(st.AlarmCount, 1);

    manager.SilenceAll();   // still shown active, but no alarm present any more
    EXPECT_EQ(st.NoticePair, 4);
    EXPECT_EQ(st.NoticeBlinkState, 2);

    manager.AcknowledgeAll(1.0e9);   // one acknowledged alarm stays shown in the alarm colours
    EXPECT_EQ(st.NoticePair, 4);
    EXPECT_TRUE(st.Acknowledged);
    manager.ClearAlert(1263, 263);   // acknowledged and cleared: gone

    manager.RaiseAlert(1552, 552, "");   // a warning, unacknowledged
    EXPECT_EQ(st.NoticePair, 2);
    EXPECT_EQ(st.NoticeBlinkState, 1);
    EXPECT_EQ(st.WarningCount, 1);
    manager.AcknowledgeAll(1.0e9);
    EXPECT_EQ(st.NoticePair, 5);   // acknowledged warning with its text
    EXPECT_EQ(st.NoticeBlinkState, 1);
    manager.ClearAlert(1552, 552);

    manager.RaiseAlert(2028, 1028, "");   // a caution comes acknowledged
    EXPECT_TRUE(st.CautionShown);
    EXPECT_EQ(st.NoticePair, 6);
    EXPECT_EQ(st.CautionCount, 1);

    // The blink pairs: alarm pairs 0/1 while the alarm colours show, else the warning pairs 2/3.
    EXPECT_EQ(NoticeBlinkPair(3, 0), 0);
    EXPECT_EQ(NoticeBlinkPair(3, 1), 1);
    EXPECT_EQ(NoticeBlinkPair(1, 1), 3);
    EXPECT_EQ(NoticeBlinkPair(0, 1), -1);
}

TEST_F(AlertPanelTest, ANewAlarmDropsTheRelayForTheHoldOffAndStandbyKeepsItOff) {
    const AlertPanelState& st = alertPanelState();
    manager.RaiseAlert(1263, 263, "");
    EXPECT_EQ(relay, (std::vector<bool>{true}));
    EXPECT_TRUE(st.RelayOn);
    manager.RaiseAlert(1264, 264, "");   // a second alarm while the relay is on
    EXPECT_EQ(relay, (std::vector<bool>{true, false}));
    EXPECT_EQ(holdOff, kRelayHoldOffTicks);
    EXPECT_TRUE(st.RelayOn);   // still meant to be on: the main tick closes it again after 25 ticks
    holdOff = 0;
    manager.RaiseAlert(1263, 263, "again");   // re-raised, no new alarm counted
    EXPECT_EQ(holdOff, 0);

    standby = true;
    UpdateAlertIndicators();
    EXPECT_EQ(relay.back(), false);
    EXPECT_FALSE(st.RelayOn);
    manager.RaiseAlert(1265, 265, "");
    EXPECT_FALSE(st.RelayOn);   // whatever the alarms
    EXPECT_EQ(relay.size(), 3u);
}

TEST_F(AlertPanelTest, AcknowledgePulseAtTheNextUpdateOrFromTheAcknowledgementWithRemoteSilence) {
    manager.RaiseAlert(1263, 263, "");
    UpdateAlertIndicators();
    EXPECT_EQ(pulses, 0);
    EXPECT_TRUE(AcknowledgeAlerts(false, false, 0));   // Notice click: the top alarm is acknowledged
    EXPECT_EQ(pulses, 1);   // the last present alarm went: one pulse at the update
    UpdateAlertIndicators();
    EXPECT_EQ(pulses, 1);

    settingsImage().set(SettingsFields::remote_silence, true);
    manager.RaiseAlert(1264, 264, "");
    pulses = 0;
    EXPECT_TRUE(AcknowledgeAlerts(false, false, 0));
    EXPECT_GE(pulses, 1);   // from the acknowledgement itself
    const int fromAcknowledgement = pulses;
    UpdateAlertIndicators();
    EXPECT_EQ(pulses, fromAcknowledgement);   // none at the update
}

TEST_F(AlertPanelTest, AGeneralClickAcknowledgesOnlyWhatTheRulesAllow) {
    const auto unacknowledged = [this] {
        int a = 0, w = 0, c = 0, u = 0;
        manager.CountAlerts(&a, &w, &c, &u);
        return u;
    };
    // Two unacknowledged alerts, list closed: the list opens, nothing is acknowledged, the click is used up.
    manager.RaiseAlert(1263, 263, "");
    manager.RaiseAlert(1552, 552, "");
    EXPECT_TRUE(AcknowledgeAlerts(true, false, 0));
    EXPECT_EQ(listShown, 1);
    EXPECT_EQ(unacknowledged(), 2);
    EXPECT_EQ(lostTargetsCleared, 0);

    // The list open and not acknowledged: every alert up to the list's last refill is acknowledged.
    mainWindowState().supervision.AlertedCritPoint = 4;
    EXPECT_TRUE(AcknowledgeAlerts(true, false, 0));
    EXPECT_EQ(unacknowledged(), 0);
    EXPECT_EQ(criticalPointAcknowledged, 4);
    EXPECT_EQ(mainWindowState().supervision.AlertedCritPoint, 0);
    EXPECT_EQ(redraws, (std::vector<int>{33}));
    EXPECT_EQ(lostTargetsCleared, kTargetSlots);

    // The list open, acknowledged, btnAlert up: any click closes the list and is used up.
    EXPECT_TRUE(AcknowledgeAlerts(true, false, 0));
    EXPECT_FALSE(listVisible);

    // One unacknowledged alert: acknowledged, used up.
    manager.RaiseAlert(1264, 264, "");
    EXPECT_TRUE(AcknowledgeAlerts(true, false, 0));
    EXPECT_EQ(unacknowledged(), 0);

    // None: the lost targets are released and the click passes on.
    lostTargetsCleared = 0;
    EXPECT_FALSE(AcknowledgeAlerts(true, false, 0));
    EXPECT_EQ(lostTargetsCleared, kTargetSlots);
}

TEST_F(AlertPanelTest, ANoticeClickAcknowledgesTheHighestAndNeverOpensTheList) {
    manager.RaiseAlert(1552, 552, "");   // warning
    manager.RaiseAlert(1263, 263, "");   // alarm
    EXPECT_TRUE(AcknowledgeAlerts(false, false, 0));
    EXPECT_EQ(listShown, 0);
    int top = 0, id = 0;
    ASSERT_TRUE(manager.GetTopUnacknowledged(&top, &id));
    EXPECT_EQ(id, 552);   // the alarm went first
}

TEST_F(AlertPanelTest, TheExternalInputAcknowledgesAllAndReleasesLostTargets) {
    manager.RaiseAlert(1263, 263, "");
    UpdateAlertIndicators();
    EXPECT_TRUE(AcknowledgeAlerts(true, true, 0));
    int a = 0, w = 0, c = 0, u = 0;
    manager.CountAlerts(&a, &w, &c, &u);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(lostTargetsCleared, kTargetSlots);
    EXPECT_EQ(listShown, 0);
}

TEST_F(AlertPanelTest, DangerLayersFollowAutoSafeHazards) {
    settingsImage().set(SettingsFields::auto_safe_haz, std::uint8_t{1});
    manager.RaiseAlert(1257, 257, "");   // DANGER
    EXPECT_TRUE(chartObjects[2]);
    EXPECT_TRUE(chartObjects[3]);
    EXPECT_EQ(chartObjectListChanges, 1);
    manager.ClearAlert(1257, 257);
    manager.AcknowledgeAll(1.0e9);
    EXPECT_FALSE(alertPanelState().DangerActive);
    EXPECT_TRUE(chartObjects[2]);   // mode 1: they stay checked

    settingsImage().set(SettingsFields::auto_safe_haz, std::uint8_t{2});
    manager.RaiseAlert(1257, 257, "");
    EXPECT_EQ(chartObjectListChanges, 1);   // entry 2 was checked already: nothing to switch
    manager.ClearAlert(1257, 257);
    manager.AcknowledgeAll(1.0e9);
    EXPECT_FALSE(chartObjects[2]);   // mode 2: unchecked when the danger ends
    EXPECT_FALSE(chartObjects[3]);
    EXPECT_EQ(chartObjectListChanges, 2);
}

TEST_F(AlertPanelTest, DangerSearchResultsRedrawWhileThereAreDangersAndReportTheChange) {
    ChartViewSignals& s = chartViewSignals();
    const auto deliver = [&s](int first, int second) {
        s.dangerCount = first;
        s.cautionCount = second;
        ApplyDangerSearchResults();
    };
    deliver(0, 0);
    EXPECT_TRUE(redraws.empty());
    EXPECT_EQ(dangerDisplayChanges, 0);
    EXPECT_EQ(dangerListsTaken, 1);
    deliver(3, 1);
    EXPECT_EQ(redraws, (std::vector<int>{38}));
    EXPECT_EQ(dangerDisplayChanges, 1);
    EXPECT_EQ(s.dangerCount, 0);   // taken and cleared
    deliver(0, 0);
    EXPECT_EQ(redraws, (std::vector<int>{38, 38}));
    EXPECT_EQ(dangerDisplayChanges, 2);

    // The sector's corners: the first five points; fewer leave the stored ones.
    searchArea = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    deliver(0, 0);
    EXPECT_EQ(alertPanelState().SearchSectorCorners[4].x, 9);
    searchArea = {{0, 0}, {0, 0}};
    deliver(0, 0);
    EXPECT_EQ(alertPanelState().SearchSectorCorners[0].x, 1);

    // Without an alert manager the sizes are taken and nothing more happens.
    SetAlarmManagerInstance(nullptr);
    deliver(5, 5);
    EXPECT_EQ(s.dangerCount, 0);
    EXPECT_EQ(dangerListsTaken, 5);
}

TEST_F(AlertPanelTest, DeferredChangesWaitForTheTick) {
    manager.RaiseAlert(1552, 552, "");
    gridUpdates = 0;
    // The deferred update is the main tick's alert-indicator request.
    OnAlertsChanged(0, 1, 0, 0, "");
    EXPECT_TRUE(requestFlags().AlertPanelDirty);
    EXPECT_EQ(gridUpdates, 0);
    listVisible = true;
    OnAlertsChanged(1, 0, 0, 0, "");   // other codes do nothing
    EXPECT_TRUE(requestFlags().AlertPanelDirty);
    OnAlertsChanged(0, 0, 0, 0, "");
    EXPECT_FALSE(requestFlags().AlertPanelDirty);
    EXPECT_EQ(gridUpdates, 1);
}

}  // namespace
}  // namespace orveld
