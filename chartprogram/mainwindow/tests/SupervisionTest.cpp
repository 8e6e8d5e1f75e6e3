/*
 * Checks the once-a-second supervision without windows or ports. The first test calls
 * CountDownFreshCounters on a local OwnShipState; the others drive Supervision::Tick on a fake
 * clock. Their inputs go into the program-wide state (main window, own ship, sensor timeouts,
 * routes, settings), and the results are read back from that same state, the data panels, the
 * alert list and the recorded message boxes. What the supervision asks of the rest of the program
 * goes out through SupervisionHooks, so a test fills in the hooks it watches before it constructs
 * the Supervision. Time moves only when a test moves it, so every countdown can be followed tick
 * by tick.
 */
#include "chartprogram/mainwindow/Supervision.h"

#include "chartprogram/sensors/OwnShipState.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(Supervision, FreshCountersRunDownToZeroAndNeverSeenStaysNeverSeen) {
    struct Case {
        int start;
        int afterOneTick;
        int afterThreeTicks;
    };
    // A start of 10 gives 9, then 7 after three ticks. A start of 2 must stop at 0: going on to -1
    // would turn a value that has merely aged into one that was never seen.
    for (const Case c : {Case{10, 9, 7}, Case{2, 1, 0}, Case{1, 0, 0}, Case{0, 0, 0}, Case{-1, -1, -1}}) {
        SCOPED_TRACE(c.start);
        OwnShipState s;
        // The counters are separate fields, so each one is listed here; a new freshness counter is
        // covered by this test only once it is added to the list.
        int* counters[] = {&s.headingFresh, &s.waterSpeedFresh, &s.groundSpeedLongFresh, &s.groundSpeedTransFresh,
                           &s.sternGroundSpeedTransFresh, &s.rateOfTurnFresh, &s.depthFresh,
                           &s.observedBearingFresh, &s.radarCursorFresh};
        for (int* counter : counters) *counter = c.start;
        CountDownFreshCounters(s);
        for (int* counter : counters) EXPECT_EQ(*counter, c.afterOneTick);
        CountDownFreshCounters(s);
        CountDownFreshCounters(s);
        for (int* counter : counters) EXPECT_EQ(*counter, c.afterThreeTicks);
    }
}

}  // namespace
}  // namespace orveld

// ---------------------------------------------------------------------------------------------------------------
// The once-a-second supervision on a fake clock.

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "testing/FakeClock.h"

#include <string>
#include <vector>

namespace orveld {
namespace {

// The supervision works on global state, so each test starts from a full reset and leaves one
// behind. The alarm manager is not installed here: a test that needs alerts calls
// SetAlarmManagerInstance itself.
class SupervisionClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // The boxes are answered with Ok at once and kept for the checks, so no test waits for a
        // user.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    // The handler holds this fixture's address and the alarm manager is a member of it, so both
    // are unhooked before the fixture goes away.
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        SetAlarmManagerInstance(nullptr);
        reset();
    }
    static void reset() {
        resetRequestFlagsForTesting();
        resetMainWindowStateForTesting();
        resetDataPanelsForTesting();
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        resetRouteBuffersForTesting();
        resetSettingsImageForTesting();
        resetMainSettingsForTesting();
    }
    // Gives null when no matching alert is active; an alert that is still listed but no longer
    // active counts as cleared.
    const TAlarm* alert(int source, int id) const {
        for (const TAlarm& a : alarms.GetAlerts())
            if (a.SourceId == source && a.AlertId == id && a.Active) return &a;
        return nullptr;
    }
    // Ticks first and moves the clock afterwards, so the first tick sees the current time and the
    // clock stands one second past the last tick on return. Three calls from the start see
    // 23:59:58, 23:59:59 and 00:00:00.
    void tick(Supervision& s, int seconds = 1) {
        for (int i = 0; i < seconds; ++i) {
            s.Tick();
            clock.advanceMs(1000);
        }
    }

    // Sunday 15 March 2026, two seconds before midnight: the third tick changes the minute, the
    // hour and the date together.
    testing::FakeClock clock{os::SystemTime{2026, 3, 0, 15, 23, 59, 58, 0}};
    AlarmManager alarms{true};
    OwnShipStep own;
    std::vector<os::MessageBoxRequest> boxes;
};

TEST_F(SupervisionClockTest, TheMinuteStepRunsWhenTheMinuteChangesAlsoFrom59To0) {
    Supervision s({}, own);
    const DataPanels& p = dataPanels();
    tick(s);   // 23:59:58: the first tick runs the whole minute step (LastClockMinute -1)
    EXPECT_EQ(mainWindowState().supervision.LastClockMinute, 59);
    EXPECT_EQ(p.TimeDateLabel.text, "15.03.26");
    EXPECT_EQ(p.TimeHrLabel.text, "23");
    EXPECT_EQ(p.TimeMinLabel.text, "59");
    tick(s);   // 23:59:59: same minute
    EXPECT_EQ(p.TimeMinLabel.text, "59");
    tick(s);   // 00:00:00
    EXPECT_EQ(mainWindowState().supervision.LastClockMinute, 0);
    EXPECT_EQ(p.TimeDateLabel.text, "16.03.26");
    EXPECT_EQ(p.TimeHrLabel.text, "00");
    EXPECT_EQ(p.TimeMinLabel.text, "00");
    // The year is kept as two digits, not as the 126 that a standard tm counts from 1900.
    EXPECT_EQ(mainWindowState().supervision.ClockFields.tm_year, 26);
    // The separator blinks with the seconds.
    EXPECT_FALSE(p.TimeSepLabel.visible);   // 00:00:00 is even
    tick(s);
    EXPECT_TRUE(p.TimeSepLabel.visible);
}

TEST_F(SupervisionClockTest, DelaysRunOnTheTickOnWhichTheyPassFromOneToZero) {
    int applied = 0, saved = 0, released = 0;
    SupervisionHooks h;
    h.ApplySettingsAgain = [&] { ++applied; };
    h.SaveSettings = [&] { ++saved; };
    h.ReleaseViewBrackets = [&] { ++released; };
    Supervision s(h, own);
    SupervisionState& sv = mainWindowState().supervision;
    sv.ViewReleaseCountdown.Arm(2);
    sv.SettingsApplyDelay.Arm(2);
    // The second Arm replaces the 2 with 1, so the delay passes to 0 on the first tick. Had the
    // first value stood, the settings would be applied one tick later.
    sv.SettingsApplyDelay.Arm(1);   // armed twice within a second: restarted, runs once
    sv.OverlayRedrawDelay.Arm(3);
    tick(s);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(released, 0);
    // Armed with 2 by the presentation step and counted in the same tick.
    EXPECT_EQ(sv.SettingsSaveCountdown.value(), 1);
    tick(s);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(requestFlags().OverlayRedrawRequest);
    tick(s);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
    // A delay that has reached 0 rests there; these further ticks must not run any of the actions
    // a second time.
    tick(s, 5);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(released, 1);
}

TEST_F(SupervisionClockTest, ChartTimerShowsFromSixSeconds) {
    Supervision s({}, own);
    SupervisionState& sv = mainWindowState().supervision;
    const DataPanels& p = dataPanels();
    // Counting starts at 0 and goes up by one a tick, so five ticks reach 5 and the panel stays
    // hidden; the sixth shows it with its own count.
    sv.ChartChangeSeconds = 0;
    tick(s, 5);
    EXPECT_FALSE(p.pnChartTimer.visible);
    tick(s);
    EXPECT_TRUE(p.pnChartTimer.visible);
    EXPECT_EQ(p.pnChartTimer.text, "6");
    sv.ChartChangeSeconds = -1;   // the main view has drawn
    tick(s);
    EXPECT_FALSE(p.pnChartTimer.visible);
}

TEST_F(SupervisionClockTest, WindReadoutsInMetresPerSecondOrKnots) {
    Supervision s({}, own);
    OwnShipState& o = ownShipState();
    o.windSpeed = 10.5;
    o.windAngle = 45;
    tick(s);
    EXPECT_EQ(dataPanels().txWndSpd.text, "10.5");
    // The angle is padded to three digits, and the degree sign is the single Latin-1 byte B0, not
    // its two-byte UTF-8 form.
    EXPECT_EQ(dataPanels().txWndDir.text, "045\xB0");
    mainWindowState().WindKnots = true;
    mainWindowState().supervision.WindDisplaySum = -1;   // as the minute step does
    tick(s);
    // 10.5 m/s x 1.944 = 20.4 kn.
    EXPECT_EQ(dataPanels().txWndSpd.text, "20");   // 20.4 kn: no decimal from 20 on
}

TEST_F(SupervisionClockTest, HeadingDifferenceAlertOnTheFifthTick) {
    SetAlarmManagerInstance(&alarms);
    Supervision s({}, own);
    MainWindowState& w = mainWindowState();
    w.SystemReady = true;
    w.IntegratedNavigation = true;
    OwnShipState& o = ownShipState();
    // The headings lie on either side of north: the difference must come out as 4 degrees, not
    // 356.
    o.heading = 359;
    o.heading2 = 3;
    // The limit of 5 goes first because only the count is reset between the rounds, not the alert;
    // one raised under the limit of 3 would still stand in the other round.
    for (const int limit : {5, 3}) {
        settingsImage().set(SettingsFields::tc_heading_diff, static_cast<std::uint8_t>(limit));
        w.supervision.HeadingDiffCount = 0;
        for (int second = 1; second <= 5; ++second) {
            // Both heading slots are refreshed before every tick. Stored just once, a 10 would run
            // out on the tenth tick, the very one on which the alert is expected.
            sensorTimeouts().store(4, 10);
            sensorTimeouts().store(5, 10);
            tick(s);
            const bool raised = alert(1268, 268) != nullptr;
            // d = 4: below a limit of 5 (and not below 0.8 x 5 either: the count holds at 0).
            EXPECT_EQ(raised, limit == 3 && second == 5) << limit << " " << second;
        }
    }
    // The sensors agree again: cleared.
    o.heading2 = 359;
    sensorTimeouts().store(4, 10);
    sensorTimeouts().store(5, 10);
    // One tick is enough to clear: the difference is now 0, below 0.8 x 3 = 2.4, whereas raising
    // took five.
    tick(s);
    EXPECT_EQ(alert(1268, 268), nullptr);
}

TEST_F(SupervisionClockTest, HeartbeatCountsToThirtyTwoThousandThenStartsAgain) {
    std::vector<int> published;
    SupervisionHooks h;
    h.HeartbeatPublished = [] { return true; };
    h.PublishHeartbeat = [&](int n) { published.push_back(n); };
    Supervision s(h, own);
    SupervisionState& sv = mainWindowState().supervision;
    RequestFlags& f = requestFlags();
    // One short of the limit: the tick counts to 32000, publishes that and sets the counter back
    // to 0, so the next number sent is 1.
    sv.HeartbeatCounter = 31999;
    f.TickAlive = true;
    tick(s);
    EXPECT_EQ(published, std::vector<int>{32000});
    EXPECT_EQ(sv.HeartbeatCounter, 0);
    // The tick takes the flag back, so the main tick has to set it again before each heartbeat. A
    // main tick that hangs therefore stops the heartbeat.
    EXPECT_FALSE(f.TickAlive);
    // Without a main tick since the last second: no heartbeat.
    tick(s);
    EXPECT_EQ(published.size(), 1u);
    f.TickAlive = true;
    tick(s);
    EXPECT_EQ(published.back(), 1);
    // The heartbeat test stop holds it.
    mainWindowState().HeartbeatStopped = true;
    f.TickAlive = true;
    tick(s);
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(SupervisionClockTest, SensorTimeOutActions) {
    SetAlarmManagerInstance(&alarms);
    int deadReckoningShown = 0;
    OwnShipHooks oh;
    oh.LayoutPanels = [&] { ++deadReckoningShown; };
    // The fixture's own step has no hooks, so this test builds one whose layout calls it can
    // count.
    OwnShipStep step(oh);
    Supervision s({}, step);
    const DataPanels& p = dataPanels();
    OwnShipState& o = ownShipState();
    requestFlags().PositionReceived = true;
    o.windSpeed = 7;
    // With 1 left, all four slots run out on the same tick, and the effects of each loss are
    // checked together.
    for (int slot : {0, 12, 13, 16}) sensorTimeouts().store(slot, 1);
    tick(s);
    EXPECT_EQ(p.txLat.text, "---    ");
    EXPECT_EQ(p.txLon.text, "---    ");
    EXPECT_EQ(deadReckoningShown, 1);
    EXPECT_TRUE(p.pnDR.visible);
    EXPECT_FALSE(requestFlags().PositionReceived);
    EXPECT_EQ(p.txDpt.text, "---");
    EXPECT_EQ(p.txWndSpd.text, "---");
    EXPECT_EQ(o.windSpeed, -1.0);
    EXPECT_EQ(p.pnApMode.text, "Offline");
    EXPECT_FALSE(p.btnApTrack.enabled);
    EXPECT_EQ(mainWindowState().supervision.AutopilotMode, '-');
    EXPECT_EQ(alarms.GetSensorState(12), 0);
    // A lost sensor stays lost: nothing more happens on later ticks.
    dataPanels().txDpt.text = "7.0";
    tick(s);
    EXPECT_EQ(p.txDpt.text, "7.0");
    EXPECT_EQ(sensorTimeouts().value(12), -1);
}

TEST_F(SupervisionClockTest, TrackControlWithoutItsSensorsForTenMinutes) {
    int toHeading = 0;
    SupervisionHooks h;
    h.AutopilotToHeading = [&] { ++toHeading; };
    Supervision s(h, own);
    MainWindowState& w = mainWindowState();
    w.IntegratedNavigation = true;
    w.supervision.AutopilotMode = 'T';
    // Large enough to outlast the test, so the first heading is the one sensor missing.
    for (int slot : {0, 1, 5, 6, 18}) sensorTimeouts().store(slot, 100000);
    sensorTimeouts().store(4, -1);   // heading 1 lost
    for (int minute = 1; minute <= 11; ++minute) {
        // Each round moves the clock 61 s, the last second coming from tick itself. The ticks fall
        // at 00:00:58, 00:01:59, 00:03:00 and so on: a minute may be skipped, but each round sees
        // one change of minute and adds one to the count.
        clock.advanceMs(60000);
        tick(s);
        EXPECT_EQ(w.supervision.MissingSensorMinutes, minute);
    }
    // The count runs on to 11, yet the request and the box come once for the whole episode.
    EXPECT_EQ(toHeading, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Heading1 error");
    EXPECT_EQ(boxes[0].caption, "Track Control not allowed");
    int t[24] = {};
    t[6] = -1;
    t[18] = -1;
    // Zero does not count as lost here, only the negative slots do.
    EXPECT_EQ(MissingSensorText(t), "Log error");
    t[1] = -1;
    // The log slots are still lost, but the text names a single sensor and a position comes before
    // the log.
    EXPECT_EQ(MissingSensorText(t), "Position2 error");
}

TEST_F(SupervisionClockTest, WatchdogAlertWhileTheStartProgramIsMissing) {
    SetAlarmManagerInstance(&alarms);
    bool found = false;
    SupervisionHooks h;
    h.WatchdogWindowFound = [&] { return found; };
    Supervision s(h, own);
    tick(s);
    ASSERT_NE(alert(1556, 556), nullptr);
    EXPECT_EQ(alert(1556, 556)->Text, "System watchdog is offline");
    found = true;
    // Moving on a whole minute makes the minute step run again on the next tick, as it did on the
    // first.
    clock.advanceMs(60000);
    tick(s);
    EXPECT_EQ(alert(1556, 556), nullptr);
    // Off in service mode and without monitor_alarm.
    found = false;
    mainWindowState().ServiceMode = true;
    clock.advanceMs(60000);
    tick(s);
    EXPECT_EQ(alert(1556, 556), nullptr);
}

TEST_F(SupervisionClockTest, VoyageRecorderBreakAndRadarMessages) {
    std::vector<std::string> log;
    SupervisionHooks h;
    h.SendChartInfo = [&] { log.emplace_back("info"); };
    h.SetVdrBreak = [&](bool on) { log.emplace_back(on ? "break on" : "break off"); };
    Supervision s(h, own);
    SupervisionState& sv = mainWindowState().supervision;
    // An operator activity after a quiet spell starts the cycle (the counter at 0 to 9).
    ReportOperatorActivity(6);
    // Counts from 6 to 7 and opens the break. The next 22 ticks reach 29 without another call, and
    // the one after them makes 30, which ends the break and puts the counter at -1. Chart
    // information is sent just before each switch.
    tick(s);
    EXPECT_EQ(log, (std::vector<std::string>{"info", "break on"}));
    EXPECT_EQ(operatorActivity().counter, 7);
    tick(s, 22);
    EXPECT_EQ(log.size(), 2u);
    tick(s);
    EXPECT_EQ(log, (std::vector<std::string>{"info", "break on", "info", "break off"}));
    EXPECT_EQ(operatorActivity().counter, -1);
    EXPECT_TRUE(sv.VdrBreakIdle);
    tick(s, 3);
    EXPECT_EQ(log.size(), 4u);   // idle

    const DataPanels& p = dataPanels();
    sv.RadarMessageCode = 95;
    tick(s);
    EXPECT_TRUE(p.pnRadarMsg.visible);
    EXPECT_EQ(p.pnRadarMsg.text, "Radar is in Stand-by");
    // The message stands for ten ticks, the first one included; the eleventh hides it and sets the
    // code back to -1.
    tick(s, 9);
    EXPECT_TRUE(p.pnRadarMsg.visible);
    tick(s);
    EXPECT_FALSE(p.pnRadarMsg.visible);
    EXPECT_EQ(sv.RadarMessageCode, -1);
    std::string text;
    int seconds = 0;
    EXPECT_TRUE(RadarMessageOf(96, &text, &seconds, ""));
    EXPECT_EQ(text, "Radar overlay connecting");
    EXPECT_EQ(seconds, 60);
    // Code 98 has no text of its own here: it shows the one the caller passes in.
    EXPECT_TRUE(RadarMessageOf(98, &text, &seconds, "no radar"));
    EXPECT_EQ(text, "no radar");
    EXPECT_FALSE(RadarMessageOf(94, &text, &seconds, ""));
}

TEST_F(SupervisionClockTest, OwnShipStepAtLeastOnceASecondAndTheEditBoxes) {
    Supervision s({}, own);
    MainWindowState& w = mainWindowState();
    RequestFlags& f = requestFlags();
    w.PositionValid = true;
    tick(s);
    EXPECT_TRUE(f.NewPositionData);   // no position sentences: dead reckoning goes on
    // The setting is held in tenths of a metre: 75 is written as 7.5 m.
    settingsImage().set(SettingsFields::draught, 75);
    dataPanels().edDraught.text = " 12";
    // The typed text survives the first tick, when the countdown goes to 1, and is replaced from
    // the setting on the second, when it reaches 0.
    w.supervision.EditRestoreCountdown.Arm(2);
    tick(s);
    EXPECT_EQ(dataPanels().edDraught.text, " 12");
    tick(s);
    EXPECT_EQ(dataPanels().edDraught.text, " 7.5 m.");
}

TEST_F(SupervisionClockTest, RouteCheckResultsAreTakenAndQueuedChecksStart) {
    std::vector<std::string> log;
    bool forward = true;
    SupervisionHooks h;
    h.TakeRouteCheckResults = [&](int buffer) { log.push_back("take " + std::to_string(buffer)); };
    h.HideCheckPanel = [&] { log.emplace_back("hide"); };
    // The hook gets no argument; the route to check is whichever EditedRoute() points to during
    // the call, so that is what is logged.
    h.StartRouteCheck = [&] { log.push_back(EditedRoute() == &Route1() ? "start 1" : "start 2"); };
    h.RouteCheckForward = [&] { return forward; };
    Supervision s(h, own);
    // Above 0 the countdown marks a running check and gives its remaining seconds, -1 marks one
    // that waits for its turn, and 0 means none. The results therefore belong to route 2, and
    // route 1 starts once they are taken.
    Route2().check_countdown = 59;   // the alternative route's check runs
    Route1().check_countdown = -1;   // the monitored route's waits
    requestFlags().RouteCheckFinished = true;
    tick(s);
    EXPECT_EQ(log, (std::vector<std::string>{"take 2", "hide", "start 1"}));
    EXPECT_EQ(Route2().check_countdown, 0);
    EXPECT_EQ(EditedRoute(), &Route1());   // restored
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
    // Reversed while it was checked: checked again at once, nothing else.
    log.clear();
    // The results are still taken and the panel hidden, but the same route is started again
    // because they were made for the other direction.
    forward = false;
    Route1().check_countdown = 30;
    requestFlags().RouteCheckFinished = true;
    tick(s);
    EXPECT_EQ(log, (std::vector<std::string>{"take 1", "hide", "start 1"}));
    // A check that does not end within its 60 s loses its panel.
    log.clear();
    // The last second passes with no finished flag set: the panel goes, no results are taken and
    // no new check starts.
    Route1().check_countdown = 1;
    tick(s);
    EXPECT_EQ(log, std::vector<std::string>{"hide"});
}

}  // namespace
}  // namespace orveld
