/*
 * Drives the dead reckoning and position offset handlers with typed texts and up-down positions,
 * checks the cursor readouts, then follows a monitored route as far as the sentences on the ports.
 * Panels, command holds, route and monitor are shared state, so the tests that use them reset it
 * before setting values. In the fixture SetUp builds the route, Monitor places own ship and runs
 * the monitoring, and Snapshot copies the resulting route values for a button or the composer.
 * What reaches the ports is then read back and split by Lines and Fields.
 */
#include "chartprogram/overlays/RoutePanels.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "RouteTestSupport.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/OutputSentences.h"
#include "chartprogram/sensors/TrackControl.h"
#include "chartprogram/sensors/tests/OutputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace orveld {
namespace {

using namespace routetest;

// Splits at line feeds and drops the carriage return and empty lines, so "a\r\n\r\nb\r\n" gives
// "a" and "b".
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> Fields(const std::string& sentence) {
    // Cuts off the checksum; without a '*', find returns npos and the whole sentence is kept.
    const std::string body = sentence.substr(0, sentence.find('*'));
    std::vector<std::string> out;
    std::stringstream in(body);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    // getline reports no empty field after a final comma. Adding it keeps the field count right:
    // "A,B," gives "A", "B" and "".
    if (!body.empty() && body.back() == ',') out.push_back("");
    return out;
}

// A separator needs digits on both sides, and surrounding blanks are accepted. Hexadecimal,
// non-finite and overflowing numbers give no value, not 0.
TEST(DeadReckoningFields, PointOrCommaAndNothingElse) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"+3", 3.0}, {" -4 ", -4.0}, {"", std::nullopt},
                 {".5", std::nullopt}, {",5", std::nullopt}, {"5,", std::nullopt}, {"nan", std::nullopt},
                 {"inf", std::nullopt}, {"1e400", std::nullopt}, {"0x10", std::nullopt}, {"abc", std::nullopt},
                 {"1,2,3", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseDrFieldNumber(c.text), c.value) << c.text;
}

TEST(DeadReckoningPanel, CourseAndSpeedByHandAndAsCorrections) {
    resetRoutePanelsForTesting();
    DrPanel& dr = drPanel();
    dr.udDRcrsChangingEx(360, 5000);   // up from 359 wraps to 0
    EXPECT_EQ(dr.DrCourse, 0);
    EXPECT_EQ(dr.udDRcrs, 0);
    // Position -1 wraps the other way, to 359, and the edit text follows the up-down control.
    dr.udDRcrsChangingEx(-1, 5000);
    EXPECT_EQ(dr.DrCourse, 359);
    EXPECT_EQ(dr.edDRcrs, "359");
    dr.edDRcrsKeyUp("12,5", 6000);     // rounded half up; the field is left as typed
    EXPECT_EQ(dr.DrCourse, 13);
    EXPECT_EQ(dr.edDRcrs, "359");
    dr.edDRcrsKeyUp("nan", 6000);
    EXPECT_EQ(dr.DrCourse, 13);
    // 7.25 is exact in binary, yet the expected tenth is 7.2, not 7.3: the speed does not round
    // half up as the course does.
    dr.edDRspdKeyUp("7.25", 6000);
    EXPECT_DOUBLE_EQ(dr.DrSpeed, 7.2);
    // Up-down positions for the speed are tenths of a knot, so 1500 asks for 150 kn and is held at
    // the upper limit of 99.9.
    dr.udDRspdChangingEx(1500, 9000);
    EXPECT_DOUBLE_EQ(dr.DrSpeed, 99.9);
    // Corrections to the heading and the water speed.
    dr.DrCourseLetter = 'D';
    // With the letter 'D' the position is a signed correction to OwnHdt or OwnStw, and the edit
    // field shows the correction, not the sum.
    dr.DrSpeedLetter = 'D';
    dr.OwnHdt = 100;
    dr.OwnStw = 10;
    // The course correction is limited to 30 degrees: 45 becomes +30, and 100 + 30 = 130.
    dr.udDRcrsChangingEx(45, 20000);
    EXPECT_EQ(dr.DrCourse, 130);
    EXPECT_EQ(dr.edDRcrs, "+30");
    dr.udDRcrsChangingEx(-5, 20000);
    EXPECT_EQ(dr.DrCourse, 95);
    EXPECT_EQ(dr.edDRcrs, "-5");
    // -20 tenths is -2.0 kn, and 10 - 2.0 = 8.0.
    dr.udDRspdChangingEx(-20, 20000);
    EXPECT_DOUBLE_EQ(dr.DrSpeed, 8.0);
    EXPECT_EQ(dr.edDRspd, "-2.0");
    // With a blank letter the move is ignored; otherwise the course would change from 95 to 10 or
    // 110.
    dr.DrCourseLetter = ' ';
    dr.udDRcrsChangingEx(10, 20000);
    EXPECT_EQ(dr.DrCourse, 95);
}

TEST(PositionOffsetPanel, MinutesAndHemisphere) {
    resetRoutePanelsForTesting();
    PositionOffsets& o = positionOffsets();
    ConsoleKeyMode = kConsoleKeysNumeric;
    // Offsets are kept in degrees with south and west negative: 1.500 / 60 = 0.025, stored as
    // -0.025. The change also hands the console keys back to the chart.
    o.mePosOffsNChange("1.500' S");
    EXPECT_DOUBLE_EQ(o.PosOffsetLat, -0.025);
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysChart);
    // The hemisphere letter picks the axis, not the handler: a W typed through the latitude
    // handler sets the longitude, 0.600 / 60 = 0.01 west.
    o.mePosOffsNChange("0.600' W");
    EXPECT_DOUBLE_EQ(o.PosOffsetLon, -0.01);
    o.mePosOffsNChange("2.000' X");   // another letter stores nothing
    o.mePosOffsNChange("nan'   N");   // not a number: 0
    EXPECT_DOUBLE_EQ(o.PosOffsetLat, 0.0);
    EXPECT_DOUBLE_EQ(o.PosOffsetLon, -0.01);
    // Argument 1 steps up and 2 steps down, by 0.001 minute.
    o.udLatOffsChangingEx(1);
    EXPECT_EQ(o.mePosOffsN, "0.001' N");
    EXPECT_NEAR(o.PosOffsetLat, 0.001 / 60, 1e-12);
    // Two steps down from 0.001' N pass through zero, so the letter turns to S while the shown
    // number stays positive.
    o.udLatOffsChangingEx(2);
    o.udLatOffsChangingEx(2);
    EXPECT_EQ(o.mePosOffsN, "0.001' S");
    // A step up is a step east: -0.600 + 0.001 = -0.599, shown as 0.599' W.
    o.udLonOffsChangingEx(1);
    EXPECT_EQ(o.mePosOffsE, "0.599' W");
}

TEST(CursorReadouts, CpaOfACursorAheadAndTexts) {
    const GeoPoint own = Deg(60.85, -32.60);
    // Dead ahead the closest distance is zero and is shown as dashes, while the time remains: 2 NM
    // at 10 kn is 12 minutes.
    const CursorCpaText ahead = CursorCpa(own, 0.0, 10.0, Along(own, 0.0, 2.0));
    EXPECT_EQ(ahead.cpa, "-.-- NM");
    EXPECT_EQ(ahead.tcpa, "12.0 min");
    const CursorCpaText abeam = CursorCpa(own, 0.0, 10.0, Along(Along(own, 0.0, 2.0), 90.0, 0.5));
    EXPECT_EQ(abeam.cpa, "0.50 NM");
    const DistanceBearingText t = ShowDistanceBearing(own, Along(own, 45.0, 3.0), false, 0, false);
    EXPECT_EQ(t.bearing, "045.0\xC2\xB0");
    EXPECT_EQ(t.distance, "3.00");
    EXPECT_EQ(t.unit, "NM");
    // With the relative flag set, the heading is taken off and the result wrapped: 45 - 90 = -45,
    // shown as 315.
    EXPECT_EQ(ShowDistanceBearing(own, Along(own, 45.0, 3.0), true, 90, false).bearing, "315.0\xC2\xB0");
    EXPECT_EQ(ShowDistanceBearing(own, Along(own, 45.0, 0.05), false, 0, false).unit, "m");
    // At 0.5 kn no time is shown. The next two cases are 3 / 6 = 0.5 h, given in minutes, and 12 /
    // 6 = 2 h, given in hours.
    EXPECT_EQ(CursorTimeText(3.0, 0.5, false, 10, 30), "");
    EXPECT_EQ(CursorTimeText(3.0, 6.0, true, 0, 0), "30 min.");
    EXPECT_EQ(CursorTimeText(12.0, 6.0, true, 0, 0), "2.0  h.");
    EXPECT_EQ(CursorTimeText(12.0, 6.0, false, 9, 5), "ETA: 09:05");
}

// Five waypoints with a 0.10 NM lane and 0.50 NM turn radius; the first leg runs due north, so
// offsets east and west are cross-track distances.
class AutopilotAndSentences : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRouteWorld();
        resetRoutePanelsForTesting();
        BuildRoute(Route1(), {Deg(60.85, -32.60), Deg(60.85, -32.50), Deg(60.95, -32.42), Deg(60.95, -32.35),
                              Deg(61.00, -32.30)},
                   10, 50);
        m.shared.SystemReady = true;
        m.shared.PositionValid = true;
        m.shared.RouteActivated = true;
        m.shared.IntegratedNavigation = true;
        m.settings.wol_dist = 50;
        m.state.SelectedWaypoint = 4;
        ports.Attach(1);
        ports.Attach(3);
    }
    void TearDown() override { ResetRouteWorld(); }
    // ActiveWp is the zero-based index of the waypoint ahead, so 1 means the leg from wp[0] to
    // wp[1]. Call this before Snapshot when a test depends on the monitored position.
    void Monitor(int active, GeoPoint own, double cog) {
        m.state.ActiveWp = active;
        m.shared.OwnShipPos = own;
        m.shared.OwnCog = cog;
        m.shared.OwnCourse = cog;
        m.shared.OwnSog = 12;
        m.shared.OverlayRedrawRequest = false;
        m.MonitorRoute();
    }
    OutputSnapshot Snapshot() {
        OutputSnapshot s;
        s.tc_ap_type = 2;
        s.autopilotPort = 3;
        s.port_xmit[0] = 1 | 2;
        s.ownFixQuality = 1;
        s.speedInUse = 12;
        FillOutputRouteFields(s, m, Route1());
        return s;
    }
    // Bound before SetUp runs, so resetting the monitor has to keep the same object or this
    // reference would dangle.
    RouteMonitor& m = routeMonitor();
    outputtest::PtyPorts ports;
    TrackControlHost host;
};

TEST_F(AutopilotAndSentences, TrackCommandAtTheLastWaypointButOneSendsABCButNotD) {
    // 1 NM past the turn at wp[2], heading for wp[3], the last but one of five.
    const GeoPoint own = Along(Route1().wp[2].turn_end, Route1().wp[2].leg_course, 1.0);
    Monitor(3, own, Route1().wp[2].leg_course);
    TrackControl control(&ports, nullptr, &host);
    TrackButtonInputs in;
    in.tc_ap_type = 2;
    in.ownSog = 12;
    in.tc_speed_min = 3;
    in.tc_crs_delta = 20;
    in.ownShipPos = own;
    const TrackButtonResult r = btnApTrackClick(in, control, Snapshot());
    ASSERT_TRUE(r.accepted) << (r.warnings.empty() ? 0 : r.warnings[0]);
    EXPECT_EQ(autopilotHolds().TrackCommandHold, 30);
    std::string letters, kinds;
    for (const std::string& line : Lines(ports.Read(3))) {
        const std::vector<std::string> f = Fields(line);
        kinds += f[0] + " ";
        if (f[0] == "$PANZWPT") letters += f[6];
    }
    // Letter D has no waypoint left to describe here, so three $PANZWPT sentences go out instead
    // of four.
    EXPECT_EQ(letters, "ABC");
    EXPECT_EQ(kinds, "$PANZXTD $EIHTD $PANZSAE $PANZSAR $PANZWPT $PANZWPT $PANZWPT $PANZCRQ ");
}

TEST_F(AutopilotAndSentences, TrackButtonChecks) {
    const GeoPoint own = Along(Route1().wp[0].pos, 0.0, 2.0);
    Monitor(1, Along(own, 90.0, 0.3), 0.0);
    TrackControl control(&ports, nullptr, &host);
    TrackButtonInputs in;
    in.tc_speed_min = 13;        // too slow
    in.tc_crs_delta = 20;
    in.ownSog = 12;
    in.ownShipPos = Along(own, 90.0, 0.3);   // 3 x the lane off the leg
    Route1().wp[2].turn_warn = 1;
    TrackButtonResult r = btnApTrackClick(in, control, Snapshot());
    EXPECT_FALSE(r.accepted);
    // The three failed checks are reported together instead of stopping at the first, and the
    // refusal starts no command hold.
    EXPECT_EQ(r.warnings, (std::vector<int>{23, 25, 16}));
    EXPECT_EQ(autopilotHolds().TrackCommandHold, 0);
    in.sensorTimeouts[5] = -1;   // heading 2 lost with class AW
    r = btnApTrackClick(in, control, Snapshot());
    // The lost heading ends the checks early: the speed, distance and turn conditions still hold,
    // but 26 is the single warning.
    EXPECT_EQ(r.warnings, (std::vector<int>{26}));
    // Read after both clicks, so it shows that neither refusal sent anything to the autopilot.
    EXPECT_EQ(ports.Read(3), "");
}

// Found 2026-12: the program's own switch to heading mode (no sender) also opened the operator's 5 s window,
// so the autopilot leaving track mode was taken as the operator's request.
TEST_F(AutopilotAndSentences, HeadingButtonAndTheProgramsOwnSwitchToHeadingMode) {
    for (const bool withSender : {true, false}) {
        resetRoutePanelsForTesting();
        // A running track hold is set up first, so that the 0 expected below proves the heading
        // command cancels it.
        autopilotHolds().TrackCommandHold = 30;
        TrackControl control(&ports, nullptr, &host);
        btnApHdgClick(control, Snapshot(), withSender);
        EXPECT_EQ(autopilotHolds().HeadingRequestSeconds, withSender ? 5 : -1) << withSender;
        EXPECT_EQ(autopilotHolds().HeadingCommandHold, 20) << withSender;
        EXPECT_EQ(autopilotHolds().TrackCommandHold, 0) << withSender;
        EXPECT_NE(ports.Read(3).find("$PANZCRQ,C,"), std::string::npos) << withSender;
    }
}

TEST_F(AutopilotAndSentences, RouteSentencesCarryTheMonitoringValues) {
    const GeoPoint own = Along(Along(Route1().wp[0].pos, 0.0, 2.0), 270.0, 0.06);
    Monitor(1, own, 2.0);
    m.state.ActivationCycles = 0;
    OutputStateStore store;
    // The composer reads the route values from the store, so it has to be filled after Monitor and
    // before composing.
    store.Update([&](OutputSnapshot& s) { s = Snapshot(); });
    OutputContext ctx{&ports, nullptr, nullptr, &store, nullptr};
    ComposeOutputSentences(ctx);
    // The values computed here, independently of the monitor.
    double dWop = 0, bWop = 0;
    // The reference point is where the turn at wp[1] begins, not the waypoint itself.
    RhumbLineDistanceBearing(dWop, bWop, own, Route1().wp[1].turn_start);
    std::string rmb, apb;
    for (const std::string& line : Lines(ports.Read(1))) {
        if (line.rfind("$EIRMB", 0) == 0) rmb = line;
        if (line.rfind("$EIAPB", 0) == 0) apb = line;
    }
    ASSERT_FALSE(rmb.empty());
    ASSERT_FALSE(apb.empty());
    const std::vector<std::string> r = Fields(rmb);
    EXPECT_EQ(r[2], "0.060");
    EXPECT_EQ(r[3], "L");
    EXPECT_EQ(r[4], "1");
    EXPECT_EQ(r[5], "2");
    // The tolerances cover rounding in the text: up to 0.005 for two decimals, and up to 0.05 for
    // one decimal in the bearing.
    EXPECT_NEAR(std::stod(r[10]), dWop - 0.5, 0.006);
    EXPECT_NEAR(std::stod(r[11]), bWop, 0.06);
    EXPECT_EQ(r[12], "10.0");
    const std::vector<std::string> a = Fields(apb);
    EXPECT_EQ(a[3], "0.060");
    EXPECT_EQ(a[4], "L");
    // The course of the leg, due north, not the 2.0 degrees own ship is making good.
    EXPECT_EQ(a[8], "000.0");
    EXPECT_EQ(a[10], "2");
    EXPECT_NEAR(std::stod(a[11]), bWop, 0.06);
}

}  // namespace
}  // namespace orveld
