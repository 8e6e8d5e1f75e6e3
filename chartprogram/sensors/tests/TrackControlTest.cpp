/*
 * Checks what is sent to the autopilot port: the text of single command sentences, the commands a
 * track or heading request triggers, and the sentences of the periodic cycle. The fixture fills
 * one snapshot with a three-waypoint route, and the tests vary tc_ap_type, which decides whether
 * output goes directly to the port, into the command queue, to the operator as a message, or
 * nowhere. Port and queue fakes collect the output for exact comparison, so order counts as well
 * as content. A separate test covers the rebuilding of the active route from a received list of
 * waypoint numbers.
 */
#include "chartprogram/sensors/TrackControl.h"

#include "chartprogram/sensors/OutputSentences.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orveld {
namespace {

using outputtest::FakeQueues;
using outputtest::nmea;
using outputtest::PtyPorts;

class RecordingHost final : public TrackControlHost {
public:
    std::vector<std::string> messages;
    // The start value -99 tells a countdown that was never set from one that was set to 0.
    int trackRequest = -99, headingRequest = -99, nextWaypointCleared = 0;
    void ShowTrackMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(caption + ": " + text);
    }
    void SetTrackRequestCountdown(int v) override { trackRequest = v; }
    void SetHeadingRequestCountdown(int v) override { headingRequest = v; }
    void ClearNextWaypointRequest() override { ++nextWaypointCleared; }
};

class TrackControlTest : public ::testing::Test {
protected:
    // The port attached here and s.autopilotPort must be the same number, or the commands find no
    // open port and the expected output stays empty.
    void SetUp() override {
        ports.Attach(5);
        s.autopilotPort = 5;
        s.route.id = 7;
        s.route.state = 1;
        s.route.def_speed = 100;
        s.route.def_lane = 15;
        s.route.def_turn_radius = 50;
        s.route.wp.resize(3);
        // The sixth value, 20, is the lane that appears as 0.20 in HTD. The last value is the turn
        // radius: 0 falls back on def_turn_radius 50 and is sent as 0.50, while the 75 of the next
        // record is sent as 0.75.
        s.route.wp[0] = {59.5, 10.5, 15.2f, 90.0f, 0, 20, 0};
        s.route.wp[1] = {59.5, 11.0, 45.0f, 0.0f, 0, 0, 75};
        s.route.wp[2] = {60.25, -11.0, 0.0f, 0.0f, 0, 0, 0};
        s.toIndex = 1;
        s.xtd = 0.125;
        s.earlyWarningSeconds = 240;
        s.tc_turn_std = 35;
        s.positionText = "5930.000,N,01045.000,E";
        s.utcHour = 12, s.utcMinute = 34, s.utcSecond = 56;
        s.ownFixQuality = 1;
        s.ownSatellites = 9;
        s.speedInUse = 10.0;
        s.courseToSteer = 91.0;
    }

    PtyPorts ports;
    FakeQueues queues;
    RecordingHost host;
    OutputSnapshot s;
};

TEST(TrackControlFormats, KindsAndRolledOverPositions) {
    const struct {
        int in, out;
    } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 0}, {-1, 0}};
    for (const auto& k : kinds) EXPECT_EQ(NormaliseAutopilotKind(k.in), k.out) << k.in;

    // At three decimals 59.9997 minutes rounds to 60.000, which has to carry into the degrees:
    // 6000.000, not 5960.000. The next case, 59.9990, stays just below the carry.
    EXPECT_EQ(AutopilotLatText(59.0 + 59.9997 / 60.0), "6000.000,N");
    EXPECT_EQ(AutopilotLatText(-(59.0 + 59.9990 / 60.0)), "5959.999,S");
    EXPECT_EQ(AutopilotLonText(-(10.0 + 30.5 / 60.0)), "01030.500,W");
}

TEST_F(TrackControlTest, CommandSentencesOfEveryType) {
    // This differs from positionText on purpose of the GGA case: type 10 must give 6000.000 from
    // ownLat, not the 5930.000 of the text.
    s.ownLat = 59.0 + 59.9997 / 60.0;
    s.ownLon = 10.75;
    const struct {
        int type;
        char letter;
        double value;
        std::string expected;
    } cases[] = {
        {1, 'T', 0, "$PANZCRQ,T,,,"},
        {2, 0, 5.25, "$IIHSC,005.2,T"},
        {3, 0, 12.34, "$IIHTR,12.3"},
        {4, 0, -8.0, "$PANZPSR,0.0,V,-8.0,A"},
        {5, 0, 0, "$EIHTD,,,,,,,,,,,0.25,,,,,,"},
        {6, 0, 0, "$PANZEST,A,7E3A91C4,,"},
        {7, 'A', 0.125, "$PANZXTD,A,0.125,R,N"},
        {7, 'A', 0.0, "$PANZXTD,A,0.000,L,N"},   // exactly on track reads "L"
        {7, 'V', -0.5, "$PANZXTD,V,0.500,L,N"},
        {8, 0, 3.5, "$PANZSAR,3.5,N"},
        {9, 0, 400, "$PANZSAE,000400.00,,N"},
        {10, 0, 0, "$INGGA,,6000.000,N,01045.000,E,2,,,,,,,,"},
        {11, 'B', 1, "$PANZWPT,5930.000,N,01100.000,E,S,B,L,0.75,N,S"},
        {11, 'C', 2, "$PANZWPT,6015.000,N,01100.000,W,L,C,L,0.50,N,S"},
        {11, 'D', 0, "$PANZWPT,5930.000,N,01030.000,E,L,D,L,0.50,N,S"},
    };
    // The last argument, 0.25, shows up only in the type 5 sentence. In the cross-track cases the
    // sign of the value becomes R or L and the number is sent without it, so -0.5 reads 0.500,L.
    for (const auto& c : cases)
        EXPECT_EQ(ComposeTrackControlSentence(c.type, c.letter, c.value, s, 0.25), nmea(c.expected)) << c.type;
    EXPECT_EQ(ComposeTrackControlSentence(11, 'A', 3, s, 0), "");   // no such record
    EXPECT_EQ(ComposeTrackControlSentence(12, 'A', 0, s, 0), "");
}

// The countdowns are exclusive: a track command starts its own at 30 and sets the heading one to
// 0, and a heading command does the reverse with 20.
TEST_F(TrackControlTest, KindTwoTrackCommandQueuesTheFullSequence) {
    s.tc_ap_type = 2;
    TrackControl tc(&ports, &queues, &host);
    tc.TrackCommand(s);
    // The whole vector is compared, so the route data must come first and the CRQ request last.
    // The early warning of 240 seconds appears as 000400.00, four minutes.
    const std::vector<std::string> expected = {
        nmea("$PANZXTD,V,0.125,R,N"),
        nmea("$EIHTD,,,,,,,,,,,0.20,,,,,,"),   // the leg's lane from the from-waypoint record
        nmea("$PANZSAE,000400.00,,N"),
        nmea("$PANZSAR,3.5,N"),
        nmea("$PANZWPT,5930.000,N,01030.000,E,S,A,L,0.50,N,S"),
        nmea("$PANZWPT,5930.000,N,01100.000,E,S,B,L,0.75,N,S"),
        nmea("$PANZWPT,6015.000,N,01100.000,W,L,C,L,0.50,N,S"),
        nmea("$PANZCRQ,T,,,"),
    };
    EXPECT_EQ(queues.command, expected);
    // One wake is recorded for each queued sentence, not one for the whole batch.
    EXPECT_EQ(queues.commandWakes.size(), expected.size());
    EXPECT_EQ(host.trackRequest, 30);
    EXPECT_EQ(host.headingRequest, 0);
    EXPECT_EQ(host.nextWaypointCleared, 1);
    EXPECT_EQ(ports.Read(5), "");   // queued, not written directly

    // Without an alert manager the commands go straight to the port.
    TrackControl direct(&ports, nullptr, &host);
    direct.HeadingCommand(s);
    EXPECT_EQ(ports.Read(5), nmea("$PANZCRQ,C,,,"));
    EXPECT_EQ(host.headingRequest, 20);
    EXPECT_EQ(host.trackRequest, 0);
}

// Kind 0 would write directly, so both paths are checked: the queue stays empty and nothing is
// diverted to port 5, which is attached but not selected.
TEST_F(TrackControlTest, CommandsNeedAnOpenAutopilotPort) {
    s.tc_ap_type = 0;
    s.autopilotPort = 6;   // nothing attached
    TrackControl tc(&ports, &queues, &host);
    tc.TrackCommand(s);
    tc.RouteLegChanged(s);
    EXPECT_TRUE(queues.command.empty());
    EXPECT_EQ(ports.Writes(5), 0);
}

// A queue is supplied here too, which shows that kind 0 bypasses it by kind and not for lack of
// one.
TEST_F(TrackControlTest, KindZeroWritesCommandsAndCycleSentencesDirectly) {
    s.tc_ap_type = 0;
    TrackControl tc(&ports, &queues, &host);
    tc.TrackCommand(s);
    tc.RouteLegChanged(s);
    // One read collects the output of both calls: CRQ from the track command, then HTD from the
    // leg change.
    EXPECT_EQ(ports.Read(5), nmea("$PANZCRQ,T,,,") + nmea("$EIHTD,,,,,,,,,,,0.20,,,,,,"));
    EXPECT_TRUE(queues.command.empty());

    s.turning = true;
    s.route.wp[0].turn_radius = 100;   // 1 NM at 10 kn: 10 * 180 / pi / 60 = 9.5 degrees per minute
    const std::string apb = ComposeApb(s);
    ComposeTrackControlCycle(s, apb, ports, &queues);
    EXPECT_EQ(ports.Read(5), apb + nmea("$PANZXTD,A,0.125,R,N") + nmea("$PANZPSR,0.0,V,9.5,A") +
                                 nmea("$EIGGA,123456,5930.000,N,01045.000,E,1,9"));

    // With the turn over and two sensor failures counted, both the rate sentence and the GGA drop
    // out, leaving the APB text and the cross-track sentence.
    s.turning = false;
    s.trackSensorFailures = 2;
    ComposeTrackControlCycle(s, apb, ports, &queues);
    EXPECT_EQ(ports.Read(5), apb + nmea("$PANZXTD,A,0.125,R,N"));
}

TEST_F(TrackControlTest, KindOneAsksTheOperatorAndSendsPessWhileATrackRequestIsPending) {
    s.tc_ap_type = 1;
    TrackControl tc(&ports, &queues, &host);
    tc.TrackCommand(s);
    tc.HeadingCommand(s);
    EXPECT_EQ(ports.Read(5), "");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Track Control: Press 'GO TO TRACK'!",
                                                        "Track Control: Press 'HEADING CONTROL'!"}));
    // The heading command ran last, so it has set the track countdown back to 0 and its letter C
    // is the one remembered.
    EXPECT_EQ(host.trackRequest, 0);
    EXPECT_EQ(tc.lastKindOneLetter(), 'C');

    // RecordingHost does not write countdowns back into the snapshot, so the pending request has
    // to be set by hand.
    s.trackRequestCountdown = 12;
    s.apMode = 'R';
    s.route.wp[0].turn_radius = 80;
    ComposeTrackControlCycle(s, "", ports, &queues);
    // PESSX carries the cross-track distance in metres: 0.125 NM times 1852 is 231.5, to the R
    // side. The later -0.01 NM gives 18.5 and L.
    EXPECT_EQ(ports.Read(5), nmea("$PESSA,,091.0,,,,,,,,,") + nmea("$PESSD,,,0.80,N,,,,,,R,G,I,T,2000,,0000") +
                                 nmea("$PESSX,231.5,R,000.0,"));

    s.emri_send_pessd_sog = true;
    s.turning = true;
    s.headingRequestCountdown = 3;
    s.xtd = -0.01;
    ComposeTrackControlCycle(s, "", ports, &queues);
    EXPECT_EQ(ports.Read(5), nmea("$PESSA,,091.0,,,,,,,,,") +
                                 nmea("$PESSD,,,0.80,N,,,10.00,N,,R,G,I,C,2000,,4000") +
                                 nmea("$PESSX,18.5,L,090.0,"));

    // The heading countdown is still 3 here, so the silence shows that only the track countdown
    // keeps these sentences going.
    s.trackRequestCountdown = 0;
    ComposeTrackControlCycle(s, "", ports, &queues);
    EXPECT_EQ(ports.Read(5), "");
}

TEST_F(TrackControlTest, KindTwoCycleQueuesEstablishmentAndCrossTrackKindThreeSendsNothing) {
    s.tc_ap_type = 2;
    ComposeTrackControlCycle(s, "", ports, &queues);
    EXPECT_EQ(queues.command, (std::vector<std::string>{nmea("$PANZEST,A,7E3A91C4,,"), nmea("$PANZXTD,A,0.125,R,N")}));

    // The queue fake accumulates, so the kind 2 sentences must be removed before kind 3 can be
    // shown to add nothing.
    queues.command.clear();
    s.tc_ap_type = 3;
    TrackControl tc(&ports, &queues, &host);
    tc.TrackCommand(s);
    ComposeTrackControlCycle(s, "", ports, &queues);
    EXPECT_TRUE(queues.command.empty());
    EXPECT_EQ(ports.Read(5), "");
}

TEST_F(TrackControlTest, KindThreeGetsTheRmbWhileATrackRequestIsPending) {
    OutputStateStore store;
    s.tc_ap_type = 3;
    s.routeActive = true;
    s.trackRequestCountdown = 5;
    // The store receives a copy of s, and only that copy has its routeSendCountdown changed. The
    // port must then hold exactly the RMB text composed from s, so any further sentence would fail
    // the test.
    store.Update([&](OutputSnapshot& st) { st = s; st.routeSendCountdown = -1; });
    OutputContext ctx{&ports, nullptr, &queues, &store, nullptr};
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(5), ComposeRmb(s));
    // toIndex 1 counts from zero, so the leg reads as waypoints 1 to 2 in the sentence.
    EXPECT_NE(ComposeRmb(s).find("$EIRMB,A,0.125,R,1,2,"), std::string::npos);
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

TEST(RefreshActiveRouteLegs, ReceivedListBecomesTheRouteInItsOrder) {
    auto route = std::make_unique<R_typ>();
    route->count = 7;
    route->cp_count = 3;
    // GeoPoint takes the longitude first, although the helper's own parameters start with the
    // latitude.
    const auto at = [](double lat, double lon) {
        return GeoPoint{static_cast<std::int32_t>(lon * kNrmPerDegree), static_cast<std::int32_t>(lat * kNrmPerDegree)};
    };
    for (int n = 1; n <= 12; ++n) {
        route->wp[static_cast<std::size_t>(n)].pos = at(60.0 + n / 60.0, 5.0);
        route->wp[static_cast<std::size_t>(n)].wp_number = static_cast<std::uint16_t>(n);
        // A value other than 0 is needed here, so that the later check for 0 proves the radius was
        // cleared.
        route->wp[static_cast<std::size_t>(n)].turn_radius = 99;
    }
    // Twelve entries give ten waypoints; entries refer to records that earlier entries overwrite.
    RefreshActiveRouteLegs(*route, {3, 4, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12}, 120, 10, 50);
    EXPECT_EQ(route->count, 10);
    EXPECT_EQ(route->cp_count, 0);
    // The third entry shows why the records must be copied before any is replaced: position 1
    // receives record 4 first, so reading record 1 afterwards in place would give 4 instead of 1.
    const int expected[] = {3, 4, 1, 2, 5, 6, 7, 8, 9, 10};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(route->wp[static_cast<std::size_t>(k)].wp_number, expected[k]) << k;
        EXPECT_EQ(route->wp[static_cast<std::size_t>(k)].turn_radius, 0) << k;
    }
    EXPECT_NEAR(route->wp[0].leg_dist, 1.0, 0.01);     // 3 -> 4: one minute north
    EXPECT_NEAR(route->wp[0].leg_course, 0.0, 0.01);
    EXPECT_NEAR(route->wp[1].leg_dist, 3.0, 0.02);     // 4 -> 1: three minutes south
    EXPECT_NEAR(route->wp[1].leg_course, 180.0, 0.01);
    EXPECT_EQ(route->id, kTemporaryRouteId);
    EXPECT_EQ(route->def_speed, 120);
    EXPECT_EQ(route->reload, 1);

    // A number outside 1..499 ends the list; an empty list gives no waypoints.
    RefreshActiveRouteLegs(*route, {5, 500, 6}, 120, 10, 50);
    // Number 5 is taken, 500 stops the list, and the valid 6 behind it is no longer reached.
    EXPECT_EQ(route->count, 1);
    RefreshActiveRouteLegs(*route, {}, 120, 10, 50);
    EXPECT_EQ(route->count, 0);
}

}  // namespace
}  // namespace orveld
