/*
 * Checks the sentences the program sends out, first through the text helpers and then through
 * whole runs of ComposeOutputSentences. The fixture fills an OutputStateStore with a base
 * snapshot; a test changes it with Update, runs a cycle and compares the exact bytes read from the
 * pseudo-terminals and the fake network. A cycle also writes back: it changes countdowns, flags
 * and queries in the store and leaves feedback that can be taken once. The store lasts through a
 * test, so later steps build on earlier ones, and reading a port gives only what was sent since
 * the last read.
 */
#include "chartprogram/sensors/OutputSentences.h"

#include "OutputTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using outputtest::FakeNetwork;
using outputtest::FakeQueues;
using outputtest::nmea;
using outputtest::PtyPorts;

// A reserved character becomes a caret and two upper-case hex digits, so a comma turns into ^2C.
// The caret itself is escaped too, as ^5E, or a reader could not tell an escape from plain text.
// Bytes outside ASCII are treated alike.
TEST(EscapeSentenceText, ReservedAndControlCharactersBecomeCaretHex) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"NORDIC STAR", "NORDIC STAR"},
        {"A,B", "A^2CB"},
        {"$!*\\^~", "^24^21^2A^5C^5E^7E"},
        {"line\r\nbreak", "line^0D^0Abreak"},
        {std::string("caf\xE9", 4), "caf^E9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeSentenceText(c.in), c.out) << c.in;
}

TEST(OutputFormats, WaypointPositionsDraughtAndRecordDefaults) {
    // The text is whole degrees followed by minutes with three decimals, so 59.5 gives 5930.000.
    // The second argument decides which side a value of exactly 0 falls on.
    EXPECT_EQ(WaypointLatText(59.5, false), "5930.000,N");
    EXPECT_EQ(WaypointLatText(-33.25, false), "3315.000,S");
    EXPECT_EQ(WaypointLonText(-0.5, true), "00030.000,W");
    EXPECT_EQ(WaypointLatText(0.0, false), "0000.000,N");   // RMB: not negative is north
    EXPECT_EQ(WaypointLatText(0.0, true), "0000.000,S");    // WPL: only above 0 is north
    // 59.9997 minutes round to 60.000 at three decimals. That has to carry into the degrees, since
    // 5960.000 would not be a valid position.
    EXPECT_EQ(WaypointLatText(59.0 + 59.9997 / 60.0, false), "6000.000,N");

    // The draught is in tenths of a metre. One tenth above a whole metre is dropped, but two
    // tenths round up: 71 gives 7 and 72 gives 8.
    const struct {
        int draught, metres;
    } draughts[] = {{71, 7}, {72, 8}, {70, 7}, {0, 0}, {79, 8}};
    for (const auto& d : draughts) EXPECT_EQ(DraughtMetres(d.draught), d.metres) << d.draught;

    // Speeds are stored in tenths and lane and radius in hundredths, so 120 means 12.0 and 75
    // means 0.75. Waypoint 0 sets none of them and falls back to the route's values.
    OutputRoute r;
    r.def_speed = 120;
    r.def_lane = 10;
    r.def_turn_radius = 50;
    r.wp.resize(2);
    r.wp[1].speed = 85;
    r.wp[1].lane = 25;
    r.wp[1].turn_radius = 75;
    EXPECT_DOUBLE_EQ(RecordSpeedKn(r, 0), 12.0);
    EXPECT_DOUBLE_EQ(RecordSpeedKn(r, 1), 8.5);
    EXPECT_DOUBLE_EQ(RecordLaneNm(r, -1), 0.10);   // no record before the first: route default
    EXPECT_DOUBLE_EQ(RecordTurnRadiusNm(r, 1), 0.75);
}

// Holds the ports, network, queues and store that one cycle works on. The context only points to
// them and is declared last, so it is destroyed before the things it refers to.
class OutputCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fault status is shared by the program, so a count left by an earlier test would
        // upset the checks on it.
        ResetOutputFaults();
        store.Update([](OutputSnapshot& s) {
            s.positionText = "5930.000,N,01045.000,E";
            s.ownLat = 59.5;
            s.ownLon = 10.75;
            s.ownFixQuality = 1;
            s.utcHour = 12;
            s.utcMinute = 34;
            s.utcSecond = 56;
            // The UTC date is the 14th and the ship date below is the 13th, so the date in a
            // sentence shows which of the two was used.
            s.utcDay = 14;
            s.utcMonth = 12;
            s.utcYear = 2026;
            s.timeoutTime = 5;
            s.shipDay = 13;
            s.shipMonth = 12;
            s.shipYear2 = 26;
            s.speedInUse = 12.3;
            s.courseInUse = 45.6;
            s.routeSendCountdown = -1;   // no route set unless a test asks for one
        });
        ctx.ports = &ports;
        ctx.network = &network;
        ctx.queues = &queues;
        ctx.state = &store;
        ctx.outputSection = &section;
    }

    // A monitored route of three waypoints, steering to the second.
    void MonitorThreeWaypointRoute() {
        store.Update([](OutputSnapshot& s) {
            s.route.id = 7;
            s.route.state = 1;
            s.route.def_speed = 120;
            s.route.def_lane = 10;
            s.route.def_turn_radius = 50;
            s.route.wp.resize(3);
            // Zeros at the end of a record mean the route's defaults. The 75 on the second
            // waypoint is its turn radius and comes out as 0.75 in $PAESW.
            s.route.wp[0] = {59.5, 10.5, 15.2f, 90.0f, 0, 0, 0};
            s.route.wp[1] = {59.5, 11.0, 45.0f, 0.0f, 0, 0, 75};
            s.route.wp[2] = {60.25, 11.0, 0.0f, 0.0f, 0, 0, 0};
            s.routeActive = true;
            // The index counts from zero while the sentences count from one, so this leg reads as
            // 1 to 2 in $EIRMB.
            s.toIndex = 1;
            // A negative distance lies to the left and is sent as an unsigned value with the
            // letter L.
            s.xtd = -0.0456;
            s.distanceTo = 12.34;
            s.bearingTo = 89.5;
            s.courseToSteer = 88.0;
            s.courseDeviation = -1.5;
            s.timeToGo = 1.003252;
            s.distToGoLast = 57.3;
        });
    }

    PtyPorts ports;
    FakeNetwork network;
    FakeQueues queues;
    OutputStateStore store;
    std::mutex section;
    OutputContext ctx;
};

TEST_F(OutputCycleTest, MonitoredRouteBroadcastsRmcRmbApbAndTheRouteSetByRoutingBits) {
    ports.Attach(1);
    ports.Attach(2);
    MonitorThreeWaypointRoute();
    store.Update([](OutputSnapshot& s) {
        // Entry 0 belongs to COM1. Bit 4 selects RMC and bit 8 the route set; with all four low
        // bits the port also gets RMB and APB.
        s.port_xmit[0] = 15;
        s.port_xmit[1] = 4;   // RMC only
        // A countdown of 0 makes the route set due in this cycle.
        s.routeSendCountdown = 0;
    });
    ComposeOutputSentences(ctx);

    const std::string rmc = nmea("$EIRMC,123456,A,5930.000,N,01045.000,E,12.3,45.6,141226,,,A");
    // The $PAESW block has six places: the last real waypoint is marked L and the unused places
    // are sent as V, so a shorter route overwrites what a longer one left.
    const std::string paesw = nmea("$PAESW,5930.000,N,01030.000,E,1,1,0.50,0.10,A") +
                              nmea("$PAESW,5930.000,N,01100.000,E,2,2,0.75,0.10,A") +
                              nmea("$PAESW,6015.000,N,01100.000,E,3,3,0.50,0.10,L") + nmea("$PAESW,,,,,,4,,,V") +
                              nmea("$PAESW,,,,,,5,,,V") + nmea("$PAESW,,,,,,6,,,V");
    // The distance 0.0456 is rounded to 0.046. $EIAPB carries two bearings: 090.0 is the leg's own
    // course from waypoint 1, and 089.5 is the present bearing to waypoint 2.
    EXPECT_EQ(ports.Read(1), rmc + nmea("$EIRMB,A,0.046,L,1,2,5930.000,N,01100.000,E,12.34,89.5,12.0,V,A") +
                                 nmea("$EIAPB,A,A,0.046,L,N,V,V,090.0,T,2,089.5,T,,") +
                                 nmea("$EIWPL,5930.000,N,01030.000,E,1") + nmea("$EIWPL,5930.000,N,01100.000,E,2") +
                                 nmea("$EIWPL,6015.000,N,01100.000,E,3") + nmea("$EIRTE,1,1,w,Rt,1,2,3,") + paesw);
    EXPECT_EQ(ports.Read(2), rmc);
    EXPECT_EQ(network.radar, paesw);   // port 15003: plain text

    // The route set restarts its countdown; the next cycle sends no set. The main thread learns of
    // the change and of the Track button state once.
    EXPECT_EQ(store.TakeOutputSnapshot().routeSendCountdown, 60);
    const OutputFeedback f = store.TakePendingFeedback();
    EXPECT_TRUE(f.setRouteSendCountdown);
    EXPECT_EQ(f.routeSendCountdown, 60);
    EXPECT_TRUE(f.setTrackButton);
    EXPECT_FALSE(f.trackButtonEnabled);   // kind 0 with no autopilot mode yet ("-")
    // Taking the feedback clears it, so a second call in the same cycle finds nothing to apply.
    EXPECT_FALSE(store.TakePendingFeedback().setRouteSendCountdown);
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(1).find("$EIWPL"), std::string::npos);
}

TEST_F(OutputCycleTest, TrackButtonAndSettleValueFollowTheAutopilot) {
    MonitorThreeWaypointRoute();
    // While trackSettle is above 0 the button is left alone whatever the mode; a value of 2 is
    // lowered to 1, and 3 stays as it is.
    const struct {
        int kind;
        bool turning;
        char mode;
        int settle;
        bool set, enabled;
        int settleAfter;   // -1: unchanged
    } cases[] = {
        {0, false, 'A', 0, true, true, -1},
        {2, false, 'T', 0, true, false, -1},
        {3, false, 'H', 0, true, true, -1},
        {3, false, 'N', 0, true, false, -1},
        {1, false, 'A', 0, false, false, -1},   // kind 1 not turning: left as it is
        {0, true, 'A', 0, true, false, -1},     // turning: disabled
        {0, false, 'A', 2, false, false, 1},
        {0, false, 'A', 3, false, false, -1},
    };
    for (const auto& c : cases) {
        // The store keeps its state between cases, so all four inputs are set each time. Old
        // feedback is then taken out, so that what is read after the cycle comes from this case
        // alone.
        store.Update([&](OutputSnapshot& s) {
            s.tc_ap_type = c.kind;
            s.turning = c.turning;
            s.apMode = c.mode;
            s.trackSettle = c.settle;
        });
        (void)store.TakePendingFeedback();
        ComposeOutputSentences(ctx);
        const OutputFeedback f = store.TakePendingFeedback();
        EXPECT_EQ(f.setTrackButton, c.set) << c.kind << c.mode << c.settle;
        // The button's value means something only when the feedback says it was set, so it is
        // compared only then.
        if (c.set) EXPECT_EQ(f.trackButtonEnabled, c.enabled) << c.kind << c.mode;
        EXPECT_EQ(f.setTrackSettle, c.settleAfter >= 0);
        if (c.settleAfter >= 0) EXPECT_EQ(f.trackSettle, c.settleAfter);
    }
}

TEST_F(OutputCycleTest, RouteSetOfALongRouteHoldsTenWaypointsFromTheLegsOrigin) {
    ports.Attach(1);
    MonitorThreeWaypointRoute();
    store.Update([](OutputSnapshot& s) {
        s.port_xmit[0] = 8;
        s.routeSendCountdown = 0;
        s.route.wp.resize(25);
        // Each waypoint lies one minute north of the one before, so its latitude text identifies
        // it.
        for (int k = 0; k < 25; ++k) s.route.wp[k].lat = 10.0 + k / 60.0, s.route.wp[k].lon = 5.0;
        // Index 4 is waypoint number 5, so the leg starts at number 4 and the ten waypoints sent
        // are 4 to 13.
        s.toIndex = 4;
    });
    ComposeOutputSentences(ctx);
    const std::string out = ports.Read(1);
    std::string expected;
    // Number n has index n - 1 and that many minutes: number 4 gives 1003.000. A single digit
    // needs the extra zero to keep the minutes two digits wide.
    for (int n = 4; n <= 13; ++n)
        expected += nmea("$EIWPL,10" + std::string(n - 1 < 10 ? "0" : "") + std::to_string(n - 1) + ".000,N,00500.000,E," +
                         std::to_string(n));
    expected += nmea("$EIRTE,1,1,w,Rt,4,5,6,7,8,9,10,11,12,13,");
    // Only the start of the output is compared, because the $PAESW block follows on the same port.
    EXPECT_EQ(out.substr(0, expected.size()), expected);
}

TEST_F(OutputCycleTest, CrossTrackTextAtTheFirstLegAndOnTrack) {
    MonitorThreeWaypointRoute();
    OutputSnapshot s = store.TakeOutputSnapshot();
    s.xtd = 0.0;
    EXPECT_EQ(CrossTrackText(s), "0.000,R");
    s.xtd = -0.25;
    EXPECT_EQ(CrossTrackText(s), "0.250,L");
    // When steering to the first waypoint there is no leg to be off, so the distance of -0.25
    // still set in the snapshot is not sent.
    s.toIndex = 0;
    EXPECT_EQ(CrossTrackText(s), "0.000,R");
}

TEST_F(OutputCycleTest, RmcDateFallsBackToTheShipDate) {
    const struct {
        int year, timeout;
        const char* date;
    } cases[] = {{2026, 5, "141226"}, {1999, 5, "131226"}, {2026, 0, "131226"}};
    // UTC supplies the date only if its year is plausible and its timeout has not run down to 0;
    // either failure alone brings in the ship date.
    for (const auto& c : cases) {
        OutputSnapshot s = store.TakeOutputSnapshot();
        s.utcYear = c.year;
        s.timeoutTime = c.timeout;
        EXPECT_EQ(ComposeRmc(s, false),
                  nmea(std::string("$EIRMC,123456,A,5930.000,N,01045.000,E,12.3,45.6,") + c.date + ",,,A"))
            << c.year << " " << c.timeout;
    }
}

// The conning sentences go to both the serial port and the network clients, but only the clients
// get an RMC in front of them.
TEST_F(OutputCycleTest, ConningOutputGoesToTheSerialPortAndTheClients) {
    ports.Attach(2);
    MonitorThreeWaypointRoute();
    store.Update([](OutputSnapshot& s) {
        s.serial_PZQN_port = 2;
        s.conningClientConnected = true;
        s.dayDuskNight = 2;
        s.conningStatus = 5;
        s.waterSpeed = 11.5;
        s.depthBelowSurface = 20.0;
        s.draught = 72;
        s.installationId = 4711;
        s.trueWindDirection = 270.0;
        s.trueWindSpeed = 7.5;
        s.rateOfTurn = -3.2;
        s.relativeWindAngle = 30.0;
        s.relativeWindSpeed = 8.1;
        s.groundSpeedTrans = 0.1;
        s.sternGroundSpeedTrans = -0.2;
        s.groundSpeedLong = 11.9;
        s.rudderStarboard = 2.5;
        s.apCourseToSteer = 89.0;
        s.apRateOfTurn = 20.0;
        s.apMode = 'T';
        s.noticeColour = 2;
        s.noticeFontSize = 12;
        s.noticeText = "ANCHOR, WATCH*";   // an alert text must not break the sentence
    });
    ComposeOutputSentences(ctx);
    // The depth field fits the rounded draught sent beside it: 20.0 - 7.2 + 8 = 20.8. With draught
    // 71 further down it is 20.0 - 7.1 + 7 = 19.9.
    const std::string conning = nmea("$PZQNC,2,5,11.5,20.8,4711,270.0,7.5,-3.2,8,30.0,8.1,0.1,-0.2,11.9,2.5") +
                                nmea("$PZQNW,88.0,0.0,12.34,1.003252,-0.046,N,0.10,-1.5,45.0,57.3,2") +
                                nmea("$VOZEZ,1,89.0,20.0,12.0,0.75,T,2,12,ANCHOR^2C WATCH^2A");
    EXPECT_EQ(ports.Read(2), conning);
    EXPECT_EQ(network.clients, nmea("$EIRMC,123456,A,5930.000,N,01045.000,E,12.3,45.6,141226,,,A") + conning);

    // No route monitoring, autopilot kind 3: only $PZQNC; while turning the next leg is the one turned onto.
    OutputSnapshot s = store.TakeOutputSnapshot();
    // During a turn toIndex already points past the turning waypoint. The next leg is then read
    // from the record before it, record 1, which is the one used above, so 45.0 stays; the second
    // value becomes -1.0.
    s.turning = true;
    s.toIndex = 2;
    EXPECT_EQ(ComposePzqnw(s), nmea("$PZQNW,88.0,-1.0,12.34,1.003252,-0.046,N,0.10,-1.5,45.0,57.3,2"));
    store.Update([](OutputSnapshot& st) {
        st.routeActive = false;
        st.tc_ap_type = 3;
        st.conningClientConnected = false;
        st.draught = 71;
    });
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(2), nmea("$PZQNC,2,5,11.5,19.9,4711,270.0,7.5,-3.2,7,30.0,8.1,0.1,-0.2,11.9,2.5"));
}

TEST_F(OutputCycleTest, WatchAlarmSignalsActivityAndBackupNavigatorChanges) {
    ports.Attach(3);
    store.Update([](OutputSnapshot& s) {
        s.fitness_alarm_port = 3;
        s.fitness_alarm_mode = 1;
        s.bnwas_tag_in_eve = true;
        s.operatorActivityFlag = true;
        s.operatorActivityCounter = 4;
        s.replayMode = true;   // the watch alarm is served even in replay
    });
    // backupNow is the present state of the backup navigator. It is compared with the state last
    // signalled, and a difference leads to the $TCALR sentence.
    queues.backupNow = true;
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(3), nmea("$EIEVE,,BNWAS,Operator activity") + nmea("$TCALR,,260,A,V,Emergency Call"));
    // Both sentences must leave in a single write.
    EXPECT_EQ(ports.Writes(3), 1);
    // The cycle uses up the activity flag, so each later step that needs it sets it again.
    EXPECT_FALSE(store.TakeOutputSnapshot().operatorActivityFlag);

    // Counter 10 or more: no $EIEVE, but the ended alarm is still signalled.
    queues.backupNow = false;
    store.Update([](OutputSnapshot& s) {
        s.operatorActivityFlag = true;
        s.operatorActivityCounter = 10;
        s.bnwas_tag_in_eve = false;
    });
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(3), nmea("$TCALR,,260,A,A,Emergency Call"));

    // Without the activity flag nothing is compared or sent.
    queues.backupNow = true;
    // The change stays unsignalled, so it is still there to be found by the next cycle that has
    // the flag set.
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(3), "");
    EXPECT_FALSE(queues.backupSent);

    // Mode 0: the change raises DTR instead.
    store.Update([](OutputSnapshot& s) {
        s.fitness_alarm_mode = 0;
        s.operatorActivityFlag = true;
    });
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(3), "");
    ASSERT_EQ(ports.dtrCalls.size(), 1u);
    // The call names the port by index, so COM3 is 2.
    EXPECT_EQ(ports.dtrCalls[0], std::make_pair(2, true));
}

TEST_F(OutputCycleTest, NavigationDataPortGetsGgaVtgZdaOnlyForKindTwo) {
    ports.Attach(4);
    store.Update([](OutputSnapshot& s) {
        s.tc_ap_type = 2;
        s.navDataPort = 4;
        s.nowHour = 1, s.nowMinute = 2, s.nowSecond = 3, s.nowMs = 45;
        s.nowDay = 14, s.nowMonth = 12, s.nowYear = 2026;
        s.ownFixQuality = 2;
        // Position and course age separately. A course timeout of 9 still gives $IIVTG, while 8 in
        // the first case below leaves it out.
        s.timeoutPos1 = 5;
        s.timeoutCs1 = 9;
    });
    // Milliseconds are padded to three digits, so 45 is written as .045 and not as .45.
    const std::string zda = nmea("$EIZDA,010203.045,14,12,2026,,");
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(4), nmea("$EIGGA,010203,5930.000,N,01045.000,E,2,,,,,,,,") +
                                 nmea("$IIVTG,45.6,T,,,12.3,N,,,D") + zda);

    // Quality 3 still gives a $EIGGA, but 0, 8 and 6 do not. The $EIZDA goes out in every case, as
    // time does not depend on a fix.
    const struct {
        int quality, talker, cs;
        bool dr;
        std::string expected;
    } cases[] = {
        {3, 0, 8, false, nmea("$EIGGA,010203,5930.000,N,01045.000,E,3,,,,,,,,") + zda},   // stale course: no VTG
        {0, 0, 9, false, zda},
        {1, 0, 9, true, zda},     // dead reckoning reads quality 8
        {1, 11, 9, false, zda},   // dead-reckoned talker reads 6
    };
    for (const auto& c : cases) {
        store.Update([&](OutputSnapshot& s) {
            s.ownFixQuality = c.quality;
            s.ownTalkerIndex = c.talker;
            s.timeoutCs1 = c.cs;
            s.deadReckoningMode = c.dr;
        });
        ComposeOutputSentences(ctx);
        EXPECT_EQ(ports.Read(4), c.expected) << c.quality << " " << c.talker << " " << c.dr;
    }

    store.Update([](OutputSnapshot& s) { s.tc_ap_type = 0; });
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(4), "");
}

TEST_F(OutputCycleTest, EmptyRouteSetOnceWithTheEightByteRadarPrefix) {
    ports.Attach(1);
    store.Update([](OutputSnapshot& s) {
        s.port_xmit[0] = 8;
        // With no route active, a countdown that has reached 0 sends an empty set, which clears
        // the old route at the receivers.
        s.routeSendCountdown = 0;
        s.route_to_radar_port = 15004;
    });
    ComposeOutputSentences(ctx);
    std::string expected = nmea("$EIRTE,1,1,w,,");
    std::vector<std::string> radar;
    for (int k = 1; k <= 6; ++k) radar.push_back(nmea("$PAESW,,,,,," + std::to_string(k) + ",,,V"));
    radar.push_back(nmea("$PAESC,,,,,,,,,N"));
    for (const auto& r : radar) expected += r;
    EXPECT_EQ(ports.Read(1), expected);
    ASSERT_EQ(network.radarSends.size(), radar.size());
    // On port 15004 each sentence is a send of its own behind eight zero bytes, unlike the plain
    // text on port 15003.
    for (std::size_t k = 0; k < radar.size(); ++k) EXPECT_EQ(network.radarSends[k], std::string(8, '\0') + radar[k]);
    // Back at -1 the countdown is off, not restarted at 60 as it is for a real route, so the empty
    // set goes out once.
    EXPECT_EQ(store.TakeOutputSnapshot().routeSendCountdown, -1);

    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(1), "");
}

TEST_F(OutputCycleTest, NavtexCameraAndBearingReply) {
    ports.Attach(5);
    ports.Attach(6);
    ports.Attach(7);
    store.Update([](OutputSnapshot& s) {
        s.navtexPort = 5;
        s.time_zone = 12;
        s.cameraPort = 7;
        s.cameraSentenceIsTtm = true;
        s.cameraChecked = true;
        s.ownLat = 59.5, s.ownLon = 10.5;
        // The target lies one minute of latitude north, which is 1.00 nautical mile. Its true
        // bearing 0 less the heading 90 gives the relative bearing 270.0.
        s.cameraTargetLat = 59.5 + 1.0 / 60.0, s.cameraTargetLon = 10.5;
        s.windHeading = 90.0;
        s.bearingQueryPort = 6;
        s.bearingQueryNumber = 3;
        s.bearingQueryBearing = 100.0;
        // Against a bearing of 100, the target at 106 is 6 degrees off and too far. Those at 97
        // and 103 are both 3 off, and the first in the list wins.
        s.targets = {{106.0f, 1.0f, 111, "", "FAR", ""},
                     {97.0f, 4.3f, 257000001, "LA,BC", "NORD*STAR", "ROTTERDAM EUROPOORT"},
                     {103.0f, 2.0f, 222, "", "LATER TIE", ""}};
    });
    ComposeOutputSentences(ctx);
    // The navtex port gets the ship date, the 13th, even though the UTC date is usable here.
    EXPECT_EQ(ports.Read(5), nmea("$EIZDA,123456.00,13,12,2026,2") +
                                 nmea("$EIRMC,123456,A,5930.000,N,01045.000,E,12.3,45.6,131226,,,A"));
    EXPECT_EQ(ports.Read(7), nmea("$EITTM,00,1.00,270.0,R,,,,,,,FLIR,T,,,"));
    // The query number is padded to two places and the destination is cut to 15 characters. Commas
    // and stars in names are escaped so that they cannot shift the fields or end the sentence
    // early.
    EXPECT_EQ(ports.Read(6), nmea("$POAIS, 3,M,257000001,LA^2CBC,NORD^2ASTAR,ROTTERDAM EUROP,4.3"));
    EXPECT_EQ(store.TakeOutputSnapshot().bearingQueryPort, 0);

    // Every target 5 degrees or more off (also across north): no reply, the query is dropped.
    store.Update([](OutputSnapshot& s) {
        s.bearingQueryPort = 6;
        s.bearingQueryBearing = 2.0;
        // Both targets are exactly 5 degrees from bearing 2, one of them across north, so this
        // also fixes the limit as exclusive.
        s.targets = {{7.0f, 1.0f, 1, "", "", ""}, {357.0f, 1.0f, 2, "", "", ""}};
    });
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(6), "");
    EXPECT_EQ(store.TakeOutputSnapshot().bearingQueryPort, 0);
}

TEST_F(OutputCycleTest, MissingOrFailingPortIsReportedNotSilentlyDropped) {
    store.Update([](OutputSnapshot& s) { s.serial_PZQN_port = 9; });
    ComposeOutputSentences(ctx);
    const OutputFaultStatus f = OutputFaults();
    // The count may be higher than one, because a single cycle can fail to write more than once to
    // the same port.
    EXPECT_GE(f.count, 1u);
    EXPECT_NE(f.last.find("COM9"), std::string::npos);

    ResetOutputFaults();
    store.Update([](OutputSnapshot& s) {
        s.serial_PZQN_port = 0;
        s.replayMode = true;   // replay: nothing but the watch alarm
        s.port_xmit[0] = 15;
    });
    // The port is attached and has all routing bits set, so the silence below comes from replay
    // mode alone and does not count as a fault.
    ports.Attach(1);
    ComposeOutputSentences(ctx);
    EXPECT_EQ(ports.Read(1), "");
    EXPECT_EQ(OutputFaults().count, 0u);
}

}  // namespace
}  // namespace orveld
