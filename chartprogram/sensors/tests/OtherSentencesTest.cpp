/*
 * Checks how OtherSentenceDispatcher sorts AIS, radar, route, alert and own-ship sentences by
 * identifier and by the port they came in on. A test builds a DispatchWorld, passes raw text
 * through Send and then looks at the return code, the target table, the own-ship fields, the
 * sensor timeouts or the calls recorded by the fake sinks. Sentences carry ports counted from
 * zero, while the settings hold the same ports counted from one. The sensor timeouts live outside
 * the world, so building a new world resets them. Refused input has to leave all of the checked
 * state untouched and raise a counter.
 */
#include "chartprogram/sensors/OtherSentences.h"

#include "TargetTestSupport.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testsupport::PositionReport;
using testsupport::World;

// These are port indexes counted from zero, as an InputSentence carries them; the settings below
// therefore store them plus one.
constexpr int kAisPort = 2;      // COM3
constexpr int kRadarPort = 4;    // COM5
constexpr int kRoutePort = 5;
constexpr int kAlarmPort = 6;

// Writes each call as text into one shared list, so a single comparison checks arguments, order
// and missing calls across all three kinds.
class FakeAlertSentences : public AlertSentenceSink {
public:
    void HandleAck(int n) override { calls.push_back("ACK " + std::to_string(n)); }
    void HandleHeartbeat(double interval, char status, int seq) override {
        calls.push_back("HBT " + std::to_string(static_cast<int>(interval)) + " " + status + " " + std::to_string(seq));
    }
    void HandleAlertCommand(int port, std::string_view sentence) override {
        calls.push_back(std::to_string(port) + " " + std::string(sentence));
    }
    std::vector<std::string> calls;
};

// Stands in for the route side: it records what it is given, and the monitored switch lets a test
// pretend that a route is being followed.
class FakeRoute : public RouteSentenceSink {
public:
    bool RouteMonitored() const override { return monitored; }
    void StoreReceivedWaypoint(int n, GeoPoint p) override { waypoints.emplace_back(n, p); }
    void ReceivedRoute(const std::vector<int>& numbers) override { routes.push_back(numbers); }
    bool monitored = false;
    std::vector<std::pair<int, GeoPoint>> waypoints;
    std::vector<std::vector<int>> routes;
};

// Wires a dispatcher to the test world, the settings image and the two fake sinks. The base and
// the image are constructed before the dispatcher, and the pointers to image and sinks are filled
// in by the constructor body.
struct DispatchWorld : World {
    std::unique_ptr<SettingsImage> image = std::make_unique<SettingsImage>();
    OtherSentenceDispatcher dispatcher{table, env, decoder, radar, connector};
    FakeAlertSentences alertSentences;
    FakeRoute route;

    DispatchWorld() {
        // The timeouts are shared by the whole test program, so values left by an earlier test
        // would otherwise show up in checks that expect 0.
        resetSensorTimeoutsForTesting();
        image->setSensorSlot(12, SensorSlot{kAisPort + 1, 1, "AIS"});
        image->setSensorSlot(8, SensorSlot{kRadarPort + 1, 9, "Radar 1"});
        image->setSensorSlot(15, SensorSlot{kRoutePort + 1, 1, "Route"});
        env.settings.port_alarm = kAlarmPort + 1;
        env.settings.alarm_com_type = 1;
        dispatcher.settings = image.get();
        dispatcher.alertSentences = &alertSentences;
        dispatcher.route = &route;
    }
    int Send(int port, std::string_view text) {
        // Splits the address without going through the parser, so no checksum is needed: "$RATTM"
        // gives talker "RA" and identifier "TTM". The text must hold at least the leading
        // character and must outlive the call, since the sentence only views it.
        const std::string_view address = text.substr(1, 5);
        InputSentence s{port, address.substr(0, 2), address.substr(2, 3), text};
        return dispatcher.Handle(s);
    }
};

// Builds a VDM sentence around an encoded payload. The defaults make a complete message of one
// fragment; a longer one needs the same sequence id in all its fragments.
std::string Vdm(const std::string& payload, int total = 1, int number = 1, const std::string& seq = "") {
    return "!AIVDM," + std::to_string(total) + "," + std::to_string(number) + "," + seq + ",A," + payload + ",0";
}

TEST(OtherSentences, VdmFromTheAisPortReachesTheTargetTable) {
    DispatchWorld w;
    const std::string payload = PositionReport(235000001, 10.0, 59.1);
    EXPECT_EQ(w.Send(kAisPort + 1, Vdm(payload)), 0);   // not the AIS sensor's port
    EXPECT_EQ(w.Send(kAisPort, "$AIVDM" + Vdm(payload).substr(6)), 0);   // VDM needs "!"
    EXPECT_EQ(w.Send(kAisPort, Vdm(payload)), kParseTargetsChanged);
    EXPECT_NE(w.FindId(235000001), -1);
    // An accepted sentence also restarts the AIS input's timeout.
    EXPECT_EQ(sensorTimeouts().value(11), 180);
    // With several AIS ports allowed, the port that was refused at the start of this test is
    // accepted.
    w.env.settings.ais_multiport_input = true;
    EXPECT_EQ(w.Send(kAisPort + 1, Vdm(PositionReport(235000002, 10.0, 59.1))), kParseTargetsChanged);
}

TEST(OtherSentences, MultiSentenceVdmWithALostFragmentIsNotDecoded) {
    DispatchWorld w;
    const std::string payload = PositionReport(235000003, 10.0, 59.1);
    // The three pieces are characters 0 to 9, 10 to 19 and the rest; only joined in this order do
    // they give back the payload.
    const std::string a = payload.substr(0, 10), b = payload.substr(10, 10), c = payload.substr(20);
    EXPECT_EQ(w.Send(kAisPort, Vdm(a, 3, 1, "4")), 0);
    EXPECT_EQ(w.Send(kAisPort, Vdm(c, 3, 3, "4")), 0);
    EXPECT_EQ(w.FindId(235000003), -1);
    // The same pieces under a new sequence id decode completely, which shows that the broken group
    // before them leaves nothing behind that spoils the next one.
    EXPECT_EQ(w.Send(kAisPort, Vdm(a, 3, 1, "5")), 0);
    EXPECT_EQ(w.Send(kAisPort, Vdm(b, 3, 2, "5")), 0);
    EXPECT_EQ(w.Send(kAisPort, Vdm(c, 3, 3, "5")), kParseTargetsChanged);
    EXPECT_NE(w.FindId(235000003), -1);
}

TEST(OtherSentences, VdoOnlyFromTheOwnTransponder) {
    DispatchWorld w;
    const std::string vdo = "!AIVDO,1,1,,A," + PositionReport(257000000, 10.0, 59.0, 55) + ",0";
    EXPECT_EQ(w.Send(kAisPort + 1, vdo), 0);
    EXPECT_FALSE(w.dispatcher.ownVdoSeen);
    // The own transponder's report goes into the own-ship slot of the table, and its port becomes
    // the one used for sending AIS sentences.
    w.Send(kAisPort, vdo);
    EXPECT_TRUE(w.dispatcher.ownVdoSeen);
    EXPECT_EQ(w.dispatcher.aisSendPort, kAisPort);
    EXPECT_EQ(w.table[kOwnAisSlot].sog10, 55);
}

TEST(OtherSentences, RadarSentencesByPortWithTheirBases) {
    DispatchWorld w;
    // The radar's base is added to the target number, so 07 becomes 4007 here and 1007 on the
    // radar 1 port. Two radars can thus use the same number without sharing a target.
    EXPECT_EQ(w.Send(17, "$RATTM,07,1.0,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A"), kParseTargetsChanged);
    EXPECT_NE(w.FindId(4007), -1);   // network link 6: radar 2, base 4000
    EXPECT_EQ(w.Send(kRadarPort, "$RATTM,07,1.0,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A"), kParseTargetsChanged);
    EXPECT_NE(w.FindId(1007), -1);
    EXPECT_EQ(sensorTimeouts().value(7), 10);   // sensor id 9: TTM keeps the radar 1 input alive
    EXPECT_EQ(w.Send(3, "$RATTM,08,1.0,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A"), 0);   // no radar port
    w.Send(kRadarPort, "$RAOSD,35.0,A,36.0,W,,,,,N");
    EXPECT_EQ(w.radars[0].osd_age, 5);
}

TEST(OtherSentences, AlertSentencesGoToTheAlertManager) {
    DispatchWorld w;
    // An ACK with an empty number reports no alert: the sink is not called, yet the link's timeout
    // restarts at 59.
    w.Send(kAlarmPort, "$CAACK,");
    EXPECT_TRUE(w.alertSentences.calls.empty());   // keep-alive
    EXPECT_EQ(sensorTimeouts().value(21), 59);
    w.Send(kAlarmPort, "$CAACK,123");
    w.Send(kAlarmPort + 1, "$CAACK,124");           // not the alarm port
    // Unlike ACK and HBT, these sentences are passed on from a port other than the alarm port,
    // whole and with the port number, so the receiver can judge the source. The heartbeat numbered
    // 8 comes from port 3 and is missing from the expected list.
    w.Send(3, "$IIALF,1,1,0,124304.50,A,W,A,,192,1,1,0,LOST TARGET");
    w.Send(3, "$VRACN,220516,BPMP1,A7,0,A,C");
    w.Send(kAlarmPort, "$CAHBT,60,A,7");
    w.Send(3, "$CAHBT,60,A,8");
    w.Send(3, "$IIARC,220516,TCK,002,1,A");
    const std::vector<std::string> expected = {
        "ACK 123",
        "3 $IIALF,1,1,0,124304.50,A,W,A,,192,1,1,0,LOST TARGET",
        "3 $VRACN,220516,BPMP1,A7,0,A,C",
        "HBT 60 A 7",
        "3 $IIARC,220516,TCK,002,1,A",
    };
    EXPECT_EQ(w.alertSentences.calls, expected);
    // The alert-link supervision is the alert manager's to restart, and only for a port it accepts.
    EXPECT_EQ(sensorTimeouts().value(23), 0);
}

TEST(OtherSentences, RouteSentencesFromTheRoutePort) {
    DispatchWorld w;
    // Of these five waypoints two are stored: 7, and 9 with both signs turned by S and W. 5930.000
    // is 59 + 30 / 60 = 59.5.
    w.Send(kRoutePort, "$ECWPL,5930.000,N,01030.000,E,7");
    w.Send(kRoutePort, "$ECWPL,5930.000,N,01030.000,E,500");   // number out of range
    w.Send(kRoutePort, "$ECWPL,0000.000,N,01030.000,E,8");     // latitude 0
    w.Send(kRoutePort, "$ECWPL,5930.000,S,01030.000,W,9");
    w.Send(kRoutePort + 1, "$ECWPL,5930.000,N,01030.000,E,10");
    ASSERT_EQ(w.route.waypoints.size(), 2u);
    EXPECT_EQ(w.route.waypoints[0].first, 7);
    EXPECT_EQ(w.route.waypoints[0].second, World::At(10.5, 59.5));
    EXPECT_EQ(w.route.waypoints[1].second, World::At(-10.5, -59.5));
    // The header announces two sentences, yet the numbers of the first are handed over as soon as
    // it arrives. Waypoint 11 was never received and is still listed.
    w.Send(kRoutePort, "$ECRTE,2,1,c,R1,7,9,11");
    ASSERT_EQ(w.route.routes.size(), 1u);
    EXPECT_EQ(w.route.routes[0], (std::vector<int>{7, 9, 11}));
    // While a route is monitored, a received waypoint must not be stored, so the count stays at
    // two.
    w.route.monitored = true;
    w.Send(kRoutePort, "$ECWPL,5930.000,N,01030.000,E,12");
    EXPECT_EQ(w.route.waypoints.size(), 2u);
}

TEST(OtherSentences, CurrentRudderBearingAndRadarCursor) {
    DispatchWorld w;
    // This heading is what relative bearings are added to: 300 + 100 = 400 becomes 40 for the
    // observed bearing below.
    w.own.windHeading = 100.0;
    w.Send(3, "$VWVDR,45.0,T,40.0,M,1.5,N");
    EXPECT_EQ(w.own.currentSet, 45.0);
    EXPECT_EQ(w.own.currentDrift, 1.5);
    w.Send(3, "$AGRSA,-5.0,A,,V");
    EXPECT_EQ(w.own.rudderStarboard, -5.0);
    w.Send(3, "$IIBRG,1,2,3,300,R");
    EXPECT_EQ(w.own.observedBearing, 40.0);
    EXPECT_EQ(w.own.observedBearingFresh, 10);
    // The cursor has a sensor slot of its own, here on the same port as radar 1.
    w.image->setSensorSlot(10, SensorSlot{kRadarPort + 1, 1, "Cursor"});
    w.env.settings.true_radar = false;
    w.Send(kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,2.5,30.0,6.0,N,H");
    // The relative cursor bearing 30.0 plus heading 100.0 gives 130, and the expected value
    // includes a further 0.0001. The range is held in hundredths, so 2.5 becomes 250.
    EXPECT_NEAR(w.own.radarCursorBearing, 130.0001, 1e-9);
    EXPECT_EQ(w.own.radarCursorRange, 250);
    EXPECT_EQ(w.own.radarCursorFresh, 20);
}

TEST(OtherSentences, RelativeBearingsAreBroughtIntoACircleWithoutLooping) {
    struct Case {
        const char* sentence;
        double heading;
        double bearing;
    };
    // T bearings stand alone, while the heading is added to R and M ones: -90 + 45 = -45 becomes
    // 315, and 360 + 359.5 becomes 359.5. The fraction of the sentence's bearing is dropped, so
    // 120.9 gives 120.
    for (const Case c : {Case{"$IIBRG,1,2,3,300,R", 100.0, 40.0}, Case{"$IIBRG,1,2,3,360,T", 0.0, 0.0},
                         Case{"$IIBRG,1,2,3,-360,R", 359.0, 359.0}, Case{"$IIBRG,1,2,3,360,M", 359.5, 359.5},
                         Case{"$IIBRG,1,2,3,-90,R", 45.0, 315.0}, Case{"$IIBRG,1,2,3,120.9,T", 10.0, 120.0}}) {
        SCOPED_TRACE(c.sentence);
        DispatchWorld w;
        w.own.windHeading = c.heading;
        w.Send(3, c.sentence);
        EXPECT_DOUBLE_EQ(w.own.observedBearing, c.bearing);
        EXPECT_EQ(w.own.observedBearingFresh, 10);
        EXPECT_EQ(w.dispatcher.refusedSentences, 0);
    }
}

// Numbers that are not numbers, or that no instrument can mean, drop the whole sentence: nothing is
// stored, no data age restarts, and the refusal is counted. The first rows are the reproducers of the
// fuzz corpus (corpus/othersentences): a bearing that clamped to LONG_MAX and looped for ever, cursor
// ranges the integer conversion could not hold, NaN stored as current and rudder.
TEST(OtherSentences, NonFiniteAndAbsurdNumbersAreRefused) {
    struct Case {
        int port;
        const char* sentence;
    };
    // Some rows are finite but out of range: a bearing of 361, where 360 is still accepted above,
    // and 75 minutes in a latitude.
    const Case cases[] = {
        {3, "$IIBRG,1,2,3,99999999999999999999,M"},
        {3, "$IIBRG,1,2,3,1000000000000,R"},
        {3, "$IIBRG,1,2,3,-99999999999999999999,T"},
        {3, "$IIBRG,1,2,3,361,T"},
        {kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,1e300,30.0,6.0,N,H"},
        {kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,nan,30.0,6.0,N,H"},
        {kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,2.5,30.0,nan,N,H"},
        {kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,2.5,30.0,1e300,N,H"},
        {kRadarPort, "$RARSD,0,0,inf,0,0,0,0,0,0,0,6.0,N,H"},
        {kRadarPort, "$RARSD,0,0,1.0,400,0,0,0,0,0,0,6.0,N,H"},
        {kRadarPort, "$RARSD,0,0,0,0,0,0,0,0,-2.5,30.0,6.0,N,H"},
        {3, "$VWVDR,nan,T,40.0,M,1.5,N"},
        {3, "$VWVDR,45.0,T,40.0,M,inf,N"},
        {3, "$VWVDR,45.0,T,40.0,M,-1.5,N"},
        {3, "$VWVDR,1e300,T,40.0,M,1.5,N"},
        {3, "$AGRSA,nan,A,,V"},
        {3, "$AGRSA,-inf,A,,V"},
        {3, "$AGRSA,1e40,A,,V"},
        {kRoutePort, "$ECWPL,5975.000,N,01030.000,E,7"},
        {kRoutePort, "$ECWPL,59nan,N,01030.000,E,7"},
        {kRoutePort, "$ECWPL,5930.000,N,01030.000,E,99999999999999999999"},
        {kRoutePort, "$ECRTE,2,1,c,R1,7,99999999999999999999,11"},
        {kAlarmPort, "$CAACK,99999999999999999999"},
        {kAlarmPort, "$CAHBT,nan,A,7"},
        {kAlarmPort, "$CAHBT,60,A,99999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        DispatchWorld w;
        w.own.windHeading = 100.0;
        // Without this slot the RSD rows would not come from a cursor port, and the test could not
        // tell a refused number from an ignored sentence.
        w.image->setSensorSlot(10, SensorSlot{kRadarPort + 1, 1, "Cursor"});
        // Copied before sending, so each field below is compared with its own starting value and
        // not with an assumed zero.
        const OwnShipState before = w.own;
        w.Send(c.port, c.sentence);
        EXPECT_EQ(w.dispatcher.refusedSentences, 1);
        EXPECT_EQ(w.own.observedBearingFresh, before.observedBearingFresh);
        EXPECT_EQ(w.own.radarCursorFresh, before.radarCursorFresh);
        EXPECT_EQ(w.own.currentSet, before.currentSet);
        EXPECT_EQ(w.own.currentDrift, before.currentDrift);
        EXPECT_EQ(w.own.rudderStarboard, before.rudderStarboard);
        EXPECT_EQ(w.dispatcher.radarDisplay.redrawRequests, 0);
        EXPECT_TRUE(w.route.waypoints.empty());
        EXPECT_TRUE(w.route.routes.empty());
        EXPECT_TRUE(w.alertSentences.calls.empty());
        // The world starts with timeouts of 0, so another value here would mean that a refused
        // sentence had restarted one.
        for (int slot : {9, 21, 22}) EXPECT_EQ(sensorTimeouts().value(slot), 0) << slot;
    }
}

TEST(OtherSentences, AisAlarmAndAbkWithImpossibleNumbersAreRefused) {
    DispatchWorld w;
    // The watch is switched on so that the alarm is dropped for its number and not because alarms
    // are ignored. A pendingAisAlarm of -1 means that none is waiting.
    w.env.settings.ais_alarm_watch = true;
    w.Send(kAisPort, "$AIALR,120000.00,99999999999,A,V,AIS: Tx malfunction");
    EXPECT_EQ(w.dispatcher.pendingAisAlarm, -1);
    EXPECT_TRUE(w.dialog.alarms.empty());
    w.Send(kAisPort, "$AIABK,99999999999999999999,A,12,1,1");
    EXPECT_TRUE(w.dialog.sendFailures.empty());
    EXPECT_EQ(w.dispatcher.refusedSentences, 2);
}

TEST(OtherSentences, AisAlarmAndAcknowledgement) {
    DispatchWorld w;
    w.env.settings.ais_alarm_watch = true;
    w.Send(kAisPort, "$AIALR,120000.00,006,A,V,AIS: Tx malfunction");
    // The second alarm comes while number 6 is still pending, so it neither opens a dialog nor
    // replaces the pending number.
    w.Send(kAisPort, "$AIALR,120001.00,007,A,V,AIS: second");
    ASSERT_EQ(w.dialog.alarms.size(), 1u);
    EXPECT_EQ(w.dialog.alarms[0], "AIS: Tx malfunction");
    EXPECT_EQ(w.dispatcher.pendingAisAlarm, 6);
    // Raising the alarm also selects the own-ship slot and marks it as the source of the message.
    EXPECT_EQ(w.table.SelectedTarget, kOwnAisSlot);
    EXPECT_EQ(w.table[kOwnAisSlot].kind, kTargetMessageSource);
    // Only the last field differs in kind: 0 gives no message, while 1 reports a failed
    // transmission to the station named in the sentence.
    w.Send(kAisPort, "$AIABK,211000000,A,12,1,0");
    w.Send(kAisPort, "$AIABK,211000001,A,12,1,1");
    EXPECT_EQ(w.dialog.sendFailures, (std::vector<std::int32_t>{211000001}));
}

TEST(OtherSentences, HandlesItsSentenceFamiliesOnly) {
    DispatchWorld w;
    for (const char* id : {"VDM", "VDO", "TTM", "TTD", "TLB", "OSD", "ALF", "NRX", "BRG"}) EXPECT_TRUE(w.dispatcher.Handles(id)) << id;
    for (const char* id : {"GGA", "HDT", "XYZ", ""}) EXPECT_FALSE(w.dispatcher.Handles(id)) << id;
}

TEST(OtherSentences, ProgramWideDispatcherIsRegisteredWithTheParser) {
    // The registered handler is shared by the whole program, so it is saved here and put back at
    // the end; otherwise later tests would run with this one.
    OtherSentenceHandler* before = GetOtherSentenceHandler();
    InstallOtherSentenceHandler();
    EXPECT_EQ(GetOtherSentenceHandler(), &otherSentenceDispatcher());
    SetOtherSentenceHandler(before);
}

}  // namespace
}  // namespace orveld
