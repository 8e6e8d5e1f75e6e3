/*
 * Drives the route monitor through gtest cases with no real ship, alert system or user interface.
 * A typical case builds a route in the shared Route1() buffer, sets the monitoring state, places
 * own ship at a computed position and calls the monitor, then reads back its state, the raised
 * alerts and the host requests. The monitor and the route buffer outlive a single case, so the
 * fixture resets them before and after each one. Order matters within a case: the route has to
 * exist before monitoring starts, and the ship has to be placed before each call, because the
 * results are worked out from its position.
 */
#include "chartprogram/overlays/RouteMonitor.h"

#include "RouteTestSupport.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/RouteBuffers.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using namespace routetest;

// Holds the fakes and the small steps from which the cases are put together. The defaults describe
// a ship with a valid position and no track control; cases about autopilot warnings switch on
// IntegratedNavigation and set AutopilotMode to 'T' themselves.
class RouteMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRouteWorld();
        // gtest builds a new fixture object for each test, so the fakes get new addresses and the
        // long-lived monitor must be pointed at them again here.
        m.alerts = &alerts;
        m.host = &host;
        m.shared.SystemReady = true;
        m.shared.PositionValid = true;
        m.shared.IntegratedNavigation = false;
        // The clock stands still throughout a case. Warnings given in seconds therefore follow
        // from distance and speed, not from elapsed time.
        m.shared.ShipClock = 1'800'000'000;
    }
    void TearDown() override { ResetRouteWorld(); }

    // Activated on the leg into `active` with the first cycles over.
    void Monitoring(int active) {
        m.shared.RouteActivated = true;
        m.state.ActiveWp = active;
        m.state.ActivationCycles = 0;
        m.state.AlertHoldOff = 0;
        m.state.SelectedWaypoint = Route1().count - 1;
    }
    // Sets both course values alike, so a case doesn't depend on which of them a calculation
    // reads. Speed is in knots; unless given it is 10, which is 0.0833 NM in 30 seconds.
    void At(GeoPoint p, double cog, double sog = 10) {
        m.shared.OwnShipPos = p;
        m.shared.OwnCog = cog;
        m.shared.OwnCourse = cog;
        m.shared.OwnSog = sog;
    }
    // One call as the tick makes it: the overlay redraw asked for by the last call has been served.
    void Call() {
        m.shared.OverlayRedrawRequest = false;
        m.MonitorRoute();
    }
    // Steps own ship from `from` along a rhumb line until ActiveWp changes; the distance run (NM) when it
    // changed, -1 when it never did within `maxNm`.
    double RunUntilSwitch(GeoPoint from, double courseDeg, double maxNm, double stepNm = 0.005) {
        const int before = m.state.ActiveWp;
        for (double run = 0; run <= maxNm; run += stepNm) {
            At(Along(from, courseDeg, run), courseDeg);
            m.MonitorRoute();
            m.shared.OverlayRedrawRequest = false;
            if (m.state.ActiveWp != before) return run;
        }
        return -1;
    }

    // A reference to the shared monitor, not a copy; whatever one case changes would reach the
    // next one without the reset.
    RouteMonitor& m = routeMonitor();
    FakeRouteAlerts alerts;
    FakeMonitorHost host;
};

// A route in the AA500003 test cell: north 6 NM, then north-east, then north.
std::vector<GeoPoint> TestRoute() {
    return {Deg(60.85, -32.60), Deg(60.85, -32.50), Deg(60.95, -32.42), Deg(60.95, -32.35)};
}

// Three conditions can end a leg: being within the set distance of the wheel-over point, crossing
// the wheel-over line, or having the waypoint abeam. This case and the next two isolate one each,
// and the flags show which one acted.
TEST_F(RouteMonitorTest, SwitchesWithinTheWheelOverDistanceAlone) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 50;   // 0.5 NM
    Monitoring(1);
    const WP_typ& w1 = Route1().wp[1];
    double toWop = 0, brg = 0;
    RhumbLineDistanceBearing(toWop, brg, Route1().wp[0].pos, w1.turn_start);
    const double run = RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0);
    ASSERT_GT(run, 0);
    // The leg runs due north through the wheel-over point, so the distance run equals the distance
    // to that point less the 50 hundredths set above.
    EXPECT_NEAR(run, toWop - 0.5, 0.01);
    EXPECT_TRUE(m.state.WithinWolDist);
    EXPECT_FALSE(m.state.WolCrossed);
    EXPECT_FALSE(m.state.ToWpAbeam);
    EXPECT_EQ(m.state.ActiveWp, 2);
    // The switch to the next waypoint comes at the start of the turn, so TurnCommanded is still
    // set here; it is cleared later, once the ship has settled on the new leg.
    EXPECT_TRUE(m.state.TurnCommanded);
    EXPECT_EQ(m.state.WptSendCountdown, 0);
}

TEST_F(RouteMonitorTest, SwitchesOnCrossingTheWheelOverLineAlone) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 0;
    Monitoring(1);
    double toWop = 0, brg = 0;
    RhumbLineDistanceBearing(toWop, brg, Route1().wp[0].pos, Route1().wp[1].turn_start);
    // Slightly west of the track: the line through the wheel-over point along the next course is crossed
    // a little later than the point itself, and the ship is never within 0 NM of it.
    const GeoPoint start = Along(Route1().wp[0].pos, 270.0, 0.02);
    const double run = RunUntilSwitch(start, 0.0, 8.0);
    ASSERT_GT(run, 0);
    EXPECT_TRUE(m.state.WolCrossed);
    EXPECT_FALSE(m.state.WithinWolDist);
    EXPECT_FALSE(m.state.ToWpAbeam);
    // An offset of 0.02 NM shifts the crossing of a line at about 47 degrees to the track by
    // roughly 0.02 / tan 47 = 0.019 NM, which is why the tolerance is wider than in the other
    // switching cases.
    EXPECT_NEAR(run, toWop, 0.05);
}

TEST_F(RouteMonitorTest, NegativeWheelOverDistanceSwitchesOnlyAbeam) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    // A negative distance turns off both wheel-over conditions. The ship passes the wheel-over
    // point without a switch and runs on to the waypoint itself, 6 NM from the start.
    m.settings.wol_dist = -1;
    Monitoring(1);
    double toWp = 0, brg = 0;
    RhumbLineDistanceBearing(toWp, brg, Route1().wp[0].pos, Route1().wp[1].pos);
    const double run = RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0);
    ASSERT_GT(run, 0);
    EXPECT_TRUE(m.state.ToWpAbeam);
    EXPECT_FALSE(m.state.WithinWolDist);
    EXPECT_FALSE(m.state.WolCrossed);
    EXPECT_NEAR(run, toWp, 0.01);
}

TEST_F(RouteMonitorTest, AbeamTestHoldsForLegCoursesAbove270) {
    // A leg on 300 degrees: a waypoint 70 degrees on the starboard bow (bearing 010) is ahead of the beam.
    const GeoPoint a = Deg(60.85, -32.60);
    const GeoPoint b = Along(a, 300.0, 3.0);
    BuildRoute(Route1(), {a, b, Along(b, 330.0, 3.0)}, 10, 50);
    m.settings.wol_dist = -1;
    Monitoring(1);
    // The ship lies on 190 from the waypoint, so it sees the waypoint on 010. Compared without
    // wrapping, 010 and 300 differ by 290 degrees and the waypoint would count as passed; the true
    // difference is 70.
    At(Along(Route1().wp[1].pos, 190.0, 0.5), 300.0);
    Call();
    EXPECT_FALSE(m.state.ToWpAbeam);
    EXPECT_EQ(m.state.ActiveWp, 1);
    // 30 degrees abaft the starboard beam (bearing 060): abeam.
    At(Along(Route1().wp[1].pos, 240.0, 0.5), 300.0);
    Call();
    EXPECT_EQ(m.state.ActiveWp, 2);
}

TEST_F(RouteMonitorTest, NoSwitchWhileBeyondTheLegLengthExceptInTheFirstCycles) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 50;
    Monitoring(1);
    // 10 NM beyond waypoint 1 on the leg's line: the waypoint is abaft, but the wheel-over line is
    // further away than the leg is long.
    At(Along(Route1().wp[1].pos, 0.0, 10.0), 0.0);
    Call();
    EXPECT_TRUE(m.state.ToWpAbeam);
    EXPECT_GE(m.state.DistToWol, Route1().wp[0].leg_dist);
    EXPECT_EQ(m.state.ActiveWp, 1);
    // A count above zero stands for the first cycles after activation, in which the leg-length
    // check is lifted. The same position that was refused before now gives the switch.
    m.state.ActivationCycles = 2;
    Call();
    EXPECT_EQ(m.state.ActiveWp, 2);
}

// Checks that cross-track distance is measured from the arc during the turn and from the new leg
// afterwards, and that the turn is ended by position.
TEST_F(RouteMonitorTest, FinishesTheTurnOnTheArcAndFollowsTheNextLeg) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 0;
    Monitoring(1);
    ASSERT_GT(RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0), 0);
    ASSERT_TRUE(m.state.TurnCommanded);
    // Sail the arc: from the wheel-over point to the turn end in small chords, then on along leg 1.
    const WP_typ& w1 = Route1().wp[1];
    double r = 0, b0 = 0, re = 0, b1 = 0;
    RhumbLineDistanceBearing(r, b0, w1.turn_centre, w1.turn_start);
    RhumbLineDistanceBearing(re, b1, w1.turn_centre, w1.turn_end);
    // Without this flag the cross-track check inside the loop could pass simply because it was not
    // reached.
    bool sawArc = false;
    for (int k = 0; k <= 40; ++k) {
        const double b = b0 + (b1 - b0) * k / 40.0;
        // On a starboard turn the ship moves clockwise round the centre, so its course is the
        // bearing from the centre plus 90 degrees: on 270 from the centre it heads north.
        At(Along(w1.turn_centre, b, r), b + 90);
        Call();
        if (m.state.OnTurnArc) {
            sawArc = true;
            EXPECT_LT(std::fabs(m.state.CrossTrack), 0.01) << k;
        }
    }
    EXPECT_TRUE(sawArc);
    // The loop is bounded, so a turn that is not ended fails the check below after 0.19 NM instead
    // of hanging the test.
    for (int k = 1; k < 20 && m.state.TurnCommanded; ++k) {
        At(Along(w1.turn_end, w1.leg_course, 0.01 * k), w1.leg_course);
        Call();
    }
    EXPECT_FALSE(m.state.TurnCommanded);
    EXPECT_EQ(m.state.ActiveWp, 2);
    // Then 0.05 NM to starboard of leg 1: positive cross-track distance.
    At(Along(Along(w1.turn_end, w1.leg_course, 1.0), w1.leg_course + 90, 0.05), w1.leg_course);
    Call();
    EXPECT_NEAR(m.state.CrossTrack, 0.05, 0.002);
}

// The last waypoint has the position of waypoint 0, which makes the route closed. After passing it
// the ship is already at the start of the first leg, so waypoint 1 becomes active; the alarm
// setting is on to show that the alert is held back for a closed route.
TEST_F(RouteMonitorTest, ClosedRouteRestartsAtWaypointOneWithoutAlert) {
    const std::vector<GeoPoint> square = {Deg(60.85, -32.60), Deg(60.85, -32.55), Deg(60.91, -32.55),
                                          Deg(60.91, -32.60), Deg(60.85, -32.60)};
    BuildRoute(Route1(), square, 10, 50);
    m.settings.alarm_wp = true;
    m.settings.wol_dist = -1;
    Monitoring(4);
    const WP_typ& last = Route1().wp[4];
    At(Along(last.pos, Route1().wp[3].leg_course, 0.02), Route1().wp[3].leg_course);
    Call();
    EXPECT_EQ(m.state.ActiveWp, 1);
    EXPECT_FALSE(m.state.FinalWpPassed);
    EXPECT_TRUE(alerts.raised.empty());
}

// The final waypoint counts as passed only close by: 0.3 NM beyond it gives nothing, 0.05 NM does.
// The second call at the same place must not raise the alert again. The alert's source is the
// waypoint's index.
TEST_F(RouteMonitorTest, FinalWaypointPassedRaises271Once) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.alarm_wp = true;
    m.settings.wol_dist = -1;
    Monitoring(3);
    const WP_typ& last = Route1().wp[3];
    // More than 0.1 NM past the last waypoint: nothing.
    At(Along(last.pos, 0.0, 0.3), 0.0);
    Call();
    EXPECT_FALSE(m.state.FinalWpPassed);
    At(Along(last.pos, 0.0, 0.05), 0.0);
    Call();
    Call();
    EXPECT_TRUE(m.state.FinalWpPassed);
    EXPECT_EQ(m.shared.RouteChangeCountdown, 3);
    ASSERT_EQ(alerts.CountRaised(271), 1);
    EXPECT_EQ(alerts.raised[0].source, 3);
    EXPECT_EQ(alerts.raised[0].text, "Final WP passed");
}

TEST_F(RouteMonitorTest, NewWaypointAlertWithoutTrackControl) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.alarm_wp = true;
    m.settings.wol_dist = 50;
    Monitoring(1);
    ASSERT_GT(RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0), 0);
    ASSERT_EQ(alerts.CountRaised(262), 1);
    // The source is the new active waypoint, 2, not the one just left, since the switch has taken
    // place when this alert is raised.
    EXPECT_EQ(alerts.raised.back().source, 2);
    EXPECT_EQ(alerts.raised.back().text, "New WP, Change course");
}

// The first warning raises 540 for the active waypoint. If that alert still stands when the last
// warning is due, it is escalated to 262 and 541 is not raised. At 0.005 NM a step there are about
// 16 calls between the two, so the counts of one also show that a warning isn't repeated on each
// call.
TEST_F(RouteMonitorTest, WheelOverWarningsAndEscalationTo262) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.shared.IntegratedNavigation = true;
    m.shared.AutopilotMode = 'T';
    m.settings.tc_ap_type = 0;
    m.settings.wol_dist = 50;
    m.state.FirstWarningSecs = 60;
    m.state.LastWarningSecs = 30;
    Monitoring(1);
    // 10 kn: 60 s is 0.1667 NM before the wheel-over line, 30 s 0.0833 NM.
    RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0);
    ASSERT_EQ(alerts.CountRaised(540), 1);
    EXPECT_EQ(alerts.raised[0].source, 1);
    ASSERT_EQ(alerts.escalations.size(), 1u);   // 540 was still active at the last warning
    EXPECT_EQ(alerts.escalations[0].fromId, 540);
    EXPECT_EQ(alerts.escalations[0].toId, 262);
    EXPECT_EQ(alerts.escalations[0].level, 3);
    EXPECT_EQ(alerts.CountRaised(541), 0);
}

// With 540 already gone, the last warning has nothing to escalate and raises 541 instead. It is
// that alert which becomes 262 when the waypoint switches.
TEST_F(RouteMonitorTest, LastWarning541AndItsEscalationAtTheSwitch) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.shared.IntegratedNavigation = true;
    m.shared.AutopilotMode = 'T';
    m.settings.tc_ap_type = 0;
    m.settings.wol_dist = 50;
    m.state.FirstWarningSecs = 60;
    m.state.LastWarningSecs = 30;
    alerts.acknowledgeAtOnce = {540};   // the first warning is gone when the last one comes
    Monitoring(1);
    ASSERT_GT(RunUntilSwitch(Route1().wp[0].pos, 0.0, 8.0), 0);
    EXPECT_EQ(alerts.CountRaised(540), 1);
    ASSERT_EQ(alerts.CountRaised(541), 1);
    ASSERT_EQ(alerts.escalations.size(), 1u);
    EXPECT_EQ(alerts.escalations[0].fromSource, 1);
    EXPECT_EQ(alerts.escalations[0].toId, 262);
    EXPECT_EQ(alerts.escalations[0].text, "Waypoint alarm");
}

TEST_F(RouteMonitorTest, OffTrackHysteresisAroundTheLimit) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 50;
    Monitoring(1);
    // 2 NM along a 6 NM leg is far from the wheel-over point, so no waypoint switch mixes its
    // alerts with the ones counted here.
    const GeoPoint onTrack = Along(Route1().wp[0].pos, 0.0, 2.0);
    struct Step {
        double xtdNm;
        bool raised;
    };
    const Step steps[] = {{0.05, false}, {0.101, false}, {0.103, true}, {0.099, true}, {0.0985, true},
                          {0.097, false}, {0.101, false}, {-0.104, true}, {-0.05, false}};
    for (const Step& s : steps) {
        // A negative offset puts the ship to port of the track. The limit applies to the size of
        // the offset, so -0.104 raises the alert just as 0.103 does.
        At(Along(onTrack, s.xtdNm >= 0 ? 90.0 : 270.0, std::fabs(s.xtdNm)), 0.0);
        Call();
        EXPECT_NEAR(m.state.CrossTrack, s.xtdNm, 0.0005);
        EXPECT_EQ(m.state.OffTrackRaised, s.raised) << s.xtdNm;
        EXPECT_EQ(alerts.IsAlertActive(261), s.raised) << s.xtdNm;
    }
    // Two rises in the table, at 0.103 and -0.104, give two alerts; the steps in between that keep
    // it raised add none.
    EXPECT_EQ(alerts.CountRaised(261), 2);
    EXPECT_EQ(alerts.raised[0].text, "Vessel OFF TRACK");
    EXPECT_EQ(alerts.raised[0].source, 1261);
}

TEST_F(RouteMonitorTest, NoOffTrackAlertInTheFirstFiveCallsAfterActivation) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.rt_activate = true;
    // Placed before the activation, because that chooses the active waypoint from position and
    // heading. 0.2 NM is well over the off-track limit, so the hold-off is all that keeps the
    // alert back.
    At(Along(Along(Route1().wp[0].pos, 0.0, 2.0), 90.0, 0.2), 0.0);
    SetEditedRoute(&Route1());
    m.ActivateRoute();
    ASSERT_TRUE(m.shared.RouteActivated);
    m.shared.OverlayRedrawRequest = false;
    for (int call = 1; call <= 5; ++call) {
        Call();
        EXPECT_FALSE(alerts.IsAlertActive(261)) << call;
    }
    Call();
    EXPECT_TRUE(alerts.IsAlertActive(261));
}

TEST_F(RouteMonitorTest, CourseDifferenceAlertWithHysteresis) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.shared.IntegratedNavigation = true;
    m.shared.AutopilotMode = 'T';
    m.settings.tc_ap_type = 2;
    m.settings.off_course_alarm_enabled = true;
    m.settings.off_course_alarm_limit = 5.0;
    Monitoring(1);
    const GeoPoint p = Along(Route1().wp[0].pos, 0.0, 1.0);
    const struct {
        double course;
        bool raised;
    } steps[] = {{4.0, false}, {5.05, false}, {5.2, true}, {5.0, true}, {-4.8, false}, {-5.3, true}};
    for (const auto& s : steps) {
        At(p, s.course < 0 ? 360 + s.course : s.course);
        Call();
        EXPECT_EQ(m.state.CourseDiffRaised, s.raised) << s.course;
        EXPECT_EQ(alerts.IsAlertActive(563), s.raised) << s.course;
    }
    // The autopilot leaves track mode: the leg is no longer steered.
    m.shared.AutopilotMode = 'H';
    Call();
    EXPECT_FALSE(alerts.IsAlertActive(563));
}

TEST_F(RouteMonitorTest, ActivationOfAShipHeadingAgainstEveryLegStartsAtWaypointOne) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.rt_activate = true;
    // Heading 200 differs from the leg courses 000, 047 and 000 by 160, 153 and 160 degrees. None
    // is within 90, so nearness doesn't count and waypoint 1 is taken, although the ship is half a
    // mile from waypoint 2.
    At(Along(Route1().wp[2].pos, 0.0, 0.5), 200.0);
    SetEditedRoute(&Route1());
    m.ActivateRoute();
    EXPECT_EQ(m.state.ActiveWp, 1);
    EXPECT_EQ(m.state.ActivationCycles, 3);
    EXPECT_EQ(m.state.AlertHoldOff, 5);
    // Heading north near waypoint 2: its incoming leg runs within 90 degrees, and it is the nearest.
    At(Along(Route1().wp[2].pos, 180.0, 0.5), 10.0);
    m.ActivateRoute();
    EXPECT_EQ(m.state.ActiveWp, 2);
}

// Activation fills in a rate of turn, in tenths of a degree per minute, for the waypoints of the
// route. A waypoint radius of zero falls back to the route's default, and as that is zero too,
// 0.10 NM is used. On 1 NM the rate is a tenth of that: 11.459 degrees per minute, stored as 115.
TEST_F(RouteMonitorTest, ActivationRatesOfTurnStayInsideTheRouteAndTakeTheDefaultRadiusForZero) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    R_typ& r = Route1();
    r.def_turn = 0;
    r.wp[1].turn_radius = 0;
    r.wp[2].turn_radius = 100;   // 1 NM
    r.wp[4].rot = 12345;         // the slot after the last waypoint is not touched
    r.def_speed = 120;
    m.settings.rt_activate = true;
    SetEditedRoute(&Route1());
    m.ActivateRoute();
    // 12 kn on 0.10 NM: 12 x 57.2957795 / 0.1 / 60 = 114.59 deg/min.
    EXPECT_EQ(r.wp[1].rot, 1146);
    EXPECT_EQ(r.wp[2].rot, 115);
    EXPECT_EQ(r.wp[4].rot, 12345);
    EXPECT_EQ(host.turnWarnings, 0);
    // A waypoint marked with a turn warning makes the activation warn the host and clear
    // RouteTurnsOk.
    r.wp[2].turn_warn = 1;
    m.shared.RouteActivated = false;
    m.ActivateRoute();
    EXPECT_EQ(host.turnWarnings, 1);
    EXPECT_FALSE(m.state.RouteTurnsOk);
}

TEST_F(RouteMonitorTest, WithoutActivationSettingAPickedRouteIsSelectedButNotMonitored) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    SetEditedRoute(&Route1());
    m.ActivateRoute();
    EXPECT_FALSE(m.shared.RouteActivated);
    EXPECT_EQ(Route1().state, 1);
    // The request acts once: the activation consumes it. The panel count of one below shows that
    // the first call, which merely selected the route, did not open the panel.
    m.shared.ActivationRequested = true;
    m.ActivateRoute();
    EXPECT_TRUE(m.shared.RouteActivated);
    EXPECT_FALSE(m.shared.ActivationRequested);
    EXPECT_EQ(host.waypointPanelShown, 1);
}

// A refusal must leave the route loaded and just release the button. After consent the buffer is
// emptied and both route alerts are cleared, 563 even though it was not raised here. With
// monitoring off the release goes through without a question, so the count stays at two.
TEST_F(RouteMonitorTest, ReleaseAsksOnlyWhileMonitoringAndClearsTheRouteAlerts) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.off_course_alarm_enabled = true;
    host.releaseAnswer = false;
    m.shared.RouteActivated = true;
    EXPECT_FALSE(m.DeselectMonitoredRoute());
    EXPECT_EQ(host.releaseQuestions, 1);
    EXPECT_EQ(host.buttonsReleased, 1);
    EXPECT_NE(Route1().id, 0u);
    host.releaseAnswer = true;
    alerts.RaiseAlert(1261, 261, "Vessel OFF TRACK");
    EXPECT_TRUE(m.DeselectMonitoredRoute());
    EXPECT_EQ(Route1().id, 0u);
    EXPECT_EQ(m.shared.RouteChangeCountdown, 3);
    EXPECT_FALSE(alerts.IsAlertActive(261));
    EXPECT_EQ(alerts.CountCleared(563), 1);
    m.shared.RouteActivated = false;
    EXPECT_TRUE(m.DeselectMonitoredRoute());
    EXPECT_EQ(host.releaseQuestions, 2);
}

TEST_F(RouteMonitorTest, NextStopIsTheFirstDelayedWaypointElseTheLastAndLongRoutesAreCut) {
    R_typ& r = Route1();
    r.count = 10;
    m.state.ActiveWp = 2;
    EXPECT_EQ(m.FindNextMonitoredWaypoint(), 9);
    r.wp[6].delay = 30;
    // Waypoint 1 lies before the active waypoint 2, so its delay is ignored and waypoint 6 is the
    // next stop.
    r.wp[1].delay = 30;
    EXPECT_EQ(m.FindNextMonitoredWaypoint(), 6);
    r.count = 500;
    m.state.ActiveWp = 700;
    r.wp[6].delay = 0;
    r.wp[1].delay = 0;
    // The search also corrects the stored state: a count of 500 is cut to 499, which makes 498 the
    // last index, and the active waypoint 700 is brought down to 499.
    EXPECT_EQ(m.FindNextMonitoredWaypoint(), 498);
    EXPECT_EQ(r.count, 499);
    EXPECT_EQ(m.state.ActiveWp, 499);
}

TEST_F(RouteMonitorTest, FewerThanTwoWaypointsAndAnActiveWaypointOfZeroReadNothingOutside) {
    R_typ& r = Route1();
    r.count = 1;
    Monitoring(0);
    Call();   // no leg: nothing happens
    EXPECT_EQ(m.state.ActiveWp, 0);
    BuildRoute(r, TestRoute(), 10, 50);
    // The leg into a waypoint starts at the slot before it, so 0 would lead to slot -1. The
    // monitor raises it to 1 before using it.
    m.state.ActiveWp = 0;
    At(Route1().wp[0].pos, 0.0);
    Call();
    EXPECT_EQ(m.state.ActiveWp, 1);
    m.state.ActiveWp = 900;
    Call();
    // Just the upper bound is checked: the route has four waypoints, so 3 is the highest valid
    // index.
    EXPECT_LE(m.state.ActiveWp, 3);
}

TEST_F(RouteMonitorTest, PanelTexts) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    std::snprintf(Route1().name, sizeof Route1().name, "%s", "Harbour approach");
    m.settings.wol_dist = 50;
    Monitoring(1);
    m.state.SelectedWaypoint = 2;
    At(Along(Along(Route1().wp[0].pos, 0.0, 1.0), 90.0, 0.3), 0.0);
    Call();
    const WpPanelTexts& p = m.state.panel;
    // Labels count from 1 while indexes count from 0: the selected index 2 is shown as 3, and the
    // active index 1 as WOP 2.
    EXPECT_EQ(p.btnWpEta, "wp 3");
    EXPECT_EQ(p.routeName, "Harbour approach");
    EXPECT_EQ(p.txXTE, "556");   // 0.3 NM in metres
    EXPECT_EQ(p.txXTEXnm, "m");
    EXPECT_EQ(p.ctsCaption, "To WOP 2 ");
    // The active leg runs on 000, so 047 is the course of the leg after the turn. The two bytes
    // are the degree sign in UTF-8.
    EXPECT_EQ(p.txCTS2X, "047\xC2\xB0");
    At(Along(Along(Route1().wp[0].pos, 0.0, 1.0), 90.0, 0.75), 0.0);
    Call();
    EXPECT_EQ(p.txXTE, "0.750");
    EXPECT_EQ(p.txXTEXnm, "NM");
    m.state.SelectedWaypoint = 3;
    Call();
    EXPECT_EQ(p.btnWpEta, "Last waypoint");
    // A temporary route shows its kind; a remark of the active waypoint replaces the name, without its
    // scale note.
    Route1().id = kTemporaryRouteId;
    // The name is tied to the waypoint it was last shown for. That waypoint stays the same here,
    // so the stored index is reset to have the text built again.
    m.state.ShownNameWp = -1;
    Call();
    EXPECT_EQ(p.routeName, "Temporary route");
    Route1().wp[1].remark = "Pilot  Scale 1:25000";
    Route1().wp[1].chart_scale = 25000;
    m.state.ShownNameWp = -1;
    Call();
    EXPECT_EQ(p.routeName, "Pilot");
    EXPECT_TRUE(p.routeNameHighlighted);
}

// With no speed there is no time to divide out, so both times are -1 and the arrival field shows
// dots.
TEST_F(RouteMonitorTest, SpeedZeroGivesNoTimeToGoAndNoWheelOverTime) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wp_eta_curr = true;
    Monitoring(1);
    At(Along(Route1().wp[0].pos, 0.0, 1.0), 0.0, 0.0);
    Call();
    EXPECT_EQ(m.state.SteeringData.timeToWol, -1);
    EXPECT_EQ(m.state.WheelOverTime, -1);
    EXPECT_EQ(m.state.panel.txETA, ".............. ");
}

// Inside the smoothing distance the course to steer is the bearing to the wheel-over point plus a
// share of the coming course change, and that share is the remaining distance over the smoothing
// distance. For 47 degrees and 1 NM: nearly all of it at 0.999 NM, about 23.5 at 0.5 NM and about
// 0.5 at 0.01 NM, which the last tolerance allows for.
TEST_F(RouteMonitorTest, CourseSmoothingSwingsToTheNextCourseOnBothSides) {
    // Turn to starboard at waypoint 1 (000 -> 047) and to port at waypoint 2 (047 -> 000).
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.tc_ap_type = 1;
    m.settings.emri_cts_smooth_distance = 1.0;
    m.settings.wol_dist = 0;
    for (int active : {1, 2}) {
        Monitoring(active);
        const WP_typ& from = Route1().wp[active - 1];
        const WP_typ& to = Route1().wp[active];
        double len = 0, brg = 0;
        RhumbLineDistanceBearing(len, brg, from.turn_end, to.turn_start);
        // Just inside the smoothing distance: about the next course.
        At(Along(from.turn_end, from.leg_course, len - 0.999), from.leg_course);
        Call();
        EXPECT_NEAR(AngleDifference(m.state.CourseToSteer, to.leg_course), 0.0, 0.2) << active;
        // Half way: half way between the bearing and the next course.
        At(Along(from.turn_end, from.leg_course, len - 0.5), from.leg_course);
        Call();
        const double half = AngleDifference(to.leg_course, m.state.BearingToWop) / 2;
        EXPECT_NEAR(AngleDifference(m.state.CourseToSteer, m.state.BearingToWop), half, 0.2) << active;
        // Very close to the wheel-over point: the bearing to it.
        At(Along(from.turn_end, from.leg_course, len - 0.01), from.leg_course);
        Call();
        EXPECT_NEAR(AngleDifference(m.state.CourseToSteer, m.state.BearingToWop), 0.0, 1.0) << active;
    }
}

TEST_F(RouteMonitorTest, CriticalPoints) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    R_typ& r = Route1();
    r.cp_count = 1;
    // Critical points that are not waypoints are kept in the same array from slot 501 on, so this
    // one is shown as CP 1. Type 2 gives its value in miles, type 1 in minutes.
    r.wp[501].pos = Along(r.wp[0].pos, 0.0, 3.0);
    r.wp[501].cp_type = 2;
    r.wp[501].cp_value = 1;     // 1 NM
    r.wp[2].cp_type = 1;
    r.wp[2].cp_value = 6;       // 6 minutes before waypoint 3
    Monitoring(1);
    At(Along(r.wp[0].pos, 0.0, 1.5), 0.0, 10.0);
    m.CheckAllCriticalPoints();
    EXPECT_TRUE(alerts.raised.empty());
    // 0.9 NM before the critical point, inside its 1 NM; the first position, 1.5 NM away, was
    // outside.
    At(Along(r.wp[0].pos, 0.0, 2.1), 0.0, 10.0);
    m.CheckAllCriticalPoints();
    ASSERT_EQ(alerts.CountRaised(260), 1);
    EXPECT_EQ(alerts.raised[0].source, 501);
    EXPECT_EQ(alerts.raised[0].text, "Critical point CP 1");
    EXPECT_EQ(host.criticalInfo, 501);
    m.CheckAllCriticalPoints();   // once per load
    EXPECT_EQ(alerts.CountRaised(260), 1);
    // The waypoint before the active one alerts at once.
    m.state.ActiveWp = 3;
    m.CheckAllCriticalPoints();
    ASSERT_EQ(alerts.CountRaised(260), 2);
    EXPECT_EQ(alerts.raised[1].text, "Critical point at WP 3");
    // Out-of-range slots do nothing.
    m.CheckCriticalPoints(-1, true);
    m.CheckCriticalPoints(600, false);
    // Slot 502 exists, but with a cp_count of 1 the last one in use is 501.
    m.CheckCriticalPoints(502, false);
    EXPECT_EQ(alerts.CountRaised(260), 2);
}

// Letters, digits, hyphen and underscore make a plain ticket; an empty one, or one with a dot,
// slash, backslash, colon or space, is refused. A refused ticket in the remark must not lead to a
// load.
TEST_F(RouteMonitorTest, RoutingTicketMustBeAPlainName) {
    const struct {
        const char* ticket;
        bool plain;
    } cases[] = {{"abc-123_X", true}, {"", false}, {"..", false}, {"../x", false}, {"a/b", false},
                 {"a\\b", false},   {"c:x", false}, {"a.b", false}, {"x y", false}};
    for (const auto& c : cases) EXPECT_EQ(PlainRoutingTicket(c.ticket), c.plain) << c.ticket;
    EXPECT_EQ(RemarkTagValue("{FR}A\r\n{SW}T-1\r\n{TO}B\r\n", "{SW}"), "T-1");
    EXPECT_EQ(RemarkTagValue("{FR}A\r\n", "{SW}"), "");

    BuildRoute(Route1(), TestRoute(), 10, 50);
    host.routingManager = true;
    host.remark = "{FR}Here\r\n{SW}..\\..\\secret\r\n";
    m.SyncRoutingData();
    EXPECT_TRUE(host.loaded.empty());
    host.remark = "{FR}Here\r\n{SW}T20261214\r\n";
    m.SyncRoutingData();
    ASSERT_EQ(host.loaded.size(), 1u);
    // The fake notes each load as slot, colon, ticket. An empty ticket after the colon, as at the
    // end of this case, stands for dropping the slot's data.
    EXPECT_EQ(host.loaded[0], "1:T20261214");
    host.loadOk = false;
    host.hasData[1] = false;
    m.SyncRoutingData();
    EXPECT_EQ(host.messageTitle, "Failed to load routing data. Reason:");
    // An empty buffer whose slot has data drops it.
    Route1().id = 0;
    host.hasData[1] = true;
    m.SyncRoutingData();
    EXPECT_EQ(host.loaded.back(), "1:");
    EXPECT_EQ(host.routingWindowHidden, 1);
}

TEST_F(RouteMonitorTest, OutputSnapshotCarriesTheMonitoringValues) {
    BuildRoute(Route1(), TestRoute(), 10, 50);
    m.settings.wol_dist = 50;
    Monitoring(1);
    At(Along(Along(Route1().wp[0].pos, 0.0, 1.0), 270.0, 0.04), 5.0);
    Call();
    OutputSnapshot s;
    s.routeSendCountdown = 44;
    FillOutputRouteFields(s, m, Route1());
    EXPECT_EQ(s.route.id, 1u);
    ASSERT_EQ(s.route.wp.size(), 4u);
    EXPECT_NEAR(s.route.wp[1].lat, -32.50, 1e-6);
    EXPECT_TRUE(s.routeActive);
    EXPECT_EQ(s.toIndex, 1);
    // 0.04 NM to port of the track, hence negative.
    EXPECT_NEAR(s.xtd, -0.04, 0.0005);
    EXPECT_DOUBLE_EQ(s.courseToSteer, m.state.CourseToSteer);
    EXPECT_DOUBLE_EQ(s.distanceTo, m.state.DistToWol);
    EXPECT_NEAR(s.courseDeviation, 5.0, 0.01);
    EXPECT_EQ(s.routeSendCountdown, 44);   // the composer's own countdown stays
    m.state.WptSendRequested = true;
    FillOutputRouteFields(s, m, Route1());
    // A send request sets the countdown to zero and is used up by doing so; without one the value
    // already in the snapshot is kept.
    EXPECT_EQ(s.routeSendCountdown, 0);
    EXPECT_FALSE(m.state.WptSendRequested);
}

// For types 0 and 1 the last warning time grows with the setting, from 30 to 60 seconds; for types
// 2 and 3 it stays at 30. Settings outside 1 to 4 still give usable times, such as 60 and 30 for
// setting 0 with type 0.
TEST(RouteMonitorTables, WarningTimesAndCrossTrackFactors) {
    const struct {
        int warning, type, first, last;
    } rows[] = {{1, 0, 120, 30}, {2, 1, 180, 40}, {3, 0, 240, 50}, {4, 1, 300, 60}, {0, 0, 60, 30},
                {1, 2, 240, 30}, {2, 3, 300, 30}, {3, 2, 360, 30}, {4, 2, 180, 30}, {9, 3, 180, 30}};
    for (const auto& r : rows) {
        int first = 0, last = 0;
        WheelOverWarningTimes(r.warning, r.type, &first, &last);
        EXPECT_EQ(first, r.first) << r.warning << "/" << r.type;
        EXPECT_EQ(last, r.last) << r.warning << "/" << r.type;
    }
    const int factors[] = {100, 66, 50, 33, 25, 20};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(CrossTrackFactor(k), factors[k]);
    // Indexes outside the table give 100, the same as index 0.
    EXPECT_EQ(CrossTrackFactor(-1), 100);
    EXPECT_EQ(CrossTrackFactor(6), 100);
}

}  // namespace
}  // namespace orveld
