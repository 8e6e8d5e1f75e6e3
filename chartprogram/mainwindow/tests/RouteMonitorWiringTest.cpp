/*
 * Checks the wiring between the main window and the route monitor. One test drives the real chain,
 * from MainTick through OwnShipStep and its MonitorRoute hook to MonitorRouteStep, until the
 * monitor asks its host a question and the host ticks again from inside it. The other follows
 * settings and state into the monitor and its results back out. Both work on program-wide state,
 * which is reset before and after each test.
 */
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/overlays/tests/BufferTurnHost.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Longitude comes first, in degrees with east and north positive: at(61.0, -32.6) is 61 E, 32.6 S.
GeoPoint at(double lon, double lat) { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }


// The question box runs a nested message loop: the 100 ms timer fires inside it.
class NestedLoopHost final : public RouteMonitorHost {
public:
    // The question is counted before the nested tick, so one asked again from within that tick
    // would bring the count to 2.
    bool AskFarOffTrack() override {
        ++questions;
        if (tick) tick->Tick();
        return true;
    }
    // Not owned, and null until the test has built its MainTick; while null, the question is
    // answered without a nested tick.
    MainTick* tick = nullptr;
    int questions = 0;
};

class RouteMonitorWiringTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        FormsCreated = false;
        resetRequestFlagsForTesting();
        resetMainWindowStateForTesting();
        resetDataPanelsForTesting();
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        resetRouteBuffersForTesting();
        resetRouteMonitorForTesting();
        resetSettingsImageForTesting();
        // The turn host is a member of the fixture, so the global pointer to it must not outlive
        // the test.
        setWaypointTurnHost(nullptr);
    }
    BufferTurnHost turns;
};

TEST_F(RouteMonitorWiringTest, TheFarOffTrackQuestionDoesNotReEnterTheTick) {
    setWaypointTurnHost(&turns);
    R_typ& r = Route1();
    r.id = 5;
    r.state = 1;
    r.count = 2;
    r.def_lane = 10;
    r.def_turn = 50;
    r.def_speed = 100;
    r.wp[0].pos = at(61.0, -32.6);
    r.wp[1].pos = at(61.0, -32.4);
    double d = 0, b = 0;
    // The leg runs due north along 61 E from 32.6 S to 32.4 S, 0.2 degrees or about 12 NM. Its
    // length and course are stored at the waypoint where it starts.
    RhumbLineDistanceBearing(d, b, r.wp[0].pos, r.wp[1].pos);
    r.wp[0].leg_dist = static_cast<float>(d);
    r.wp[0].leg_course = static_cast<float>(b);
    SetEditedRoute(&r);
    ComputeWaypointTurn(0);
    ComputeWaypointTurn(1);

    // Own ship 1 NM east of the leg: far off a 0.1 NM limit.
    PositionSourceSlot& s = ownShipState().positionSlot[0];
    // Halfway along the leg in latitude. 0.02 degrees of longitude is 1.2 minutes, times cos 32.5
    // (0.843) about 1.01 NM.
    s.position = at(61.02, -32.5);
    s.fixQuality = 1;
    s.satellites = 8;
    s.cog = 0;
    s.sog = 10;
    s.cogReference = s.sogReference = 'P';
    sensorTimeouts().store(0, 10);
    sensorTimeouts().store(2, 10);
    requestFlags().PositionReceived = true;
    settingsImage().set(SettingsFields::select_wp_access, true);

    NestedLoopHost host;
    RouteMonitor& m = routeMonitor();
    m.host = &host;
    m.state.ActiveWp = 1;
    m.state.ActivationCycles = 1;
    m.state.SelectedWaypoint = 1;
    int monitorCalls = 0, nestedCalls = 0;
    bool inside = false;
    OwnShipHooks ownHooks;
    // inside is true only while a monitoring step runs, so a call that finds it already set came
    // from the tick nested in the question.
    ownHooks.MonitorRoute = [&] {
        ++monitorCalls;
        if (inside) ++nestedCalls;
        inside = true;
        m.settings = RouteMonitorSettingsFromProgram();
        MonitorRouteStep(m);
        inside = false;
    };
    OwnShipStep own(ownHooks);
    MainTick tick(MainTickHooks{}, own);
    // The host has to exist before the tick, so the pointer that closes the loop is filled in
    // afterwards.
    host.tick = &tick;
    FormsCreated = true;
    MainWindowState& w = mainWindowState();
    w.SystemReady = true;
    w.RouteActivated = true;
    // The question need not come on the first tick, so up to 40 are tried, each with the
    // new-position flag raised again. The loop stops at the first question, which keeps the counts
    // below to that one event.
    for (int i = 0; i < 40 && host.questions == 0; ++i) {
        requestFlags().NewPositionData = true;
        requestFlags().OverlayRedrawRequest = false;
        tick.Tick();
    }
    ASSERT_EQ(host.questions, 1);
    EXPECT_EQ(nestedCalls, 0);
    EXPECT_EQ(monitorCalls, 1);
    EXPECT_TRUE(m.state.ReactivationRequested);
    EXPECT_EQ(w.supervision.RouteChangeCountdown, 3);   // monitoring ends unless reactivated
}

TEST_F(RouteMonitorWiringTest, SettingsAndStateCrossIntoTheMonitorAndBack) {
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::wol_dist, std::int16_t{-5});
    s.set(SettingsFields::alarm_wp, true);
    s.set(SettingsFields::tc_ap_type, std::uint8_t{7});   // read as 0
    // The zone is stored as an unsigned byte: -3 becomes 253, and must be read back as signed (253
    // - 256 = -3).
    s.set(SettingsFields::wp_t_eta, static_cast<std::uint8_t>(-3));   // a western zone
    const RouteMonitorSettings set = RouteMonitorSettingsFromProgram();
    EXPECT_EQ(set.wp_t_eta, -3);
    EXPECT_EQ(set.wol_dist, -5);
    EXPECT_TRUE(set.alarm_wp);
    EXPECT_EQ(set.tc_ap_type, 0);
    MainWindowState& w = mainWindowState();
    w.SystemReady = true;
    w.RouteActivated = true;
    w.supervision.AutopilotMode = 'T';
    w.supervision.ShipClock = 1234;
    ownShipState().speedInUse = 11.5;
    RouteMonitor& m = routeMonitor();
    // The monitor's shared block is gathered from several places: the ready and activated flags
    // from the window state, mode and clock from its supervision part, and OwnSog from the own
    // ship's speedInUse.
    CopyIntoRouteMonitor(m);
    EXPECT_TRUE(m.shared.SystemReady);
    EXPECT_EQ(m.shared.AutopilotMode, 'T');
    EXPECT_EQ(m.shared.ShipClock, 1234);
    EXPECT_DOUBLE_EQ(m.shared.OwnSog, 11.5);
    // These are set on the monitor's side only, so finding them in the program afterwards proves
    // the copy out. The redraw request goes to requestFlags(), the other two to supervision.
    m.shared.RouteChangeCountdown = 3;
    m.shared.TrackModeRequest = 1;
    m.shared.OverlayRedrawRequest = true;
    CopyOutOfRouteMonitor(m);
    EXPECT_EQ(w.supervision.RouteChangeCountdown, 3);
    EXPECT_EQ(w.supervision.TrackModeRequest, 1);
    EXPECT_TRUE(requestFlags().OverlayRedrawRequest);
}

}  // namespace
}  // namespace orveld
