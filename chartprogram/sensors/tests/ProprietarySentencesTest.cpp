/*
 * Feeds complete sentences into a port of the sensor input and checks what the
 * proprietary-sentence handlers leave behind. Effects are read from four places: the parser's own
 * state through `st`, the own-ship state, the timeout counters, and two recording fakes that stand
 * in for the autopilot panel and the chart objects. The fixture links the fakes and puts the
 * autopilot on COM3 before each test body runs. A test then sets the autopilot kind and adds
 * further sensors first, because port and kind decide whether a sentence is accepted at all. Ports
 * passed to feed count from 0, those passed to sensor from 1.
 */
#include "chartprogram/sensors/ProprietarySentences.h"

#include "SensorTestSupport.h"
#include "chartprogram/sensors/OwnShipStateHandlers.h"

#include <cmath>

namespace orveld {
namespace {

using sensorinput::nmea;

// Answers the parser's questions from public fields that a test sets beforehand, and records the
// parser's calls in the fields the test reads afterwards.
class FakeAutopilot : public SensorAutopilotUi {
public:
    void btnApHdgClick() override { ++headingClicks; }
    int TrackRequestCountdown() const override { return trackRequest; }
    void SetTrackRequestCountdown(int s) override { trackRequest = s; }
    int HeadingRequestCountdown() const override { return headingRequest; }
    bool RouteTurning() const override { return turning; }
    int TrackControlState() const override { return trackState; }
    int WheelOverDistanceMetres() const override { return wheelOver; }
    void RequestRouteRedraw() override { ++routeRedraws; }
    // PANZSTA carries a code in its eighth field. Under kind 2 it has to equal this text, so
    // 0A1B2C3D is accepted and FFFFFFFF is not.
    std::string_view EstablishmentCode() const override { return "0A1B2C3D"; }
    void ShowApMode(std::string_view text, int c) override {
        // Takes a copy, since the view need not stay valid once the call returns and the tests
        // read the panel later.
        panel = std::string(text);
        colours = c;
        ++panelUpdates;
    }
    void SetApButtons(bool t, bool h) override {
        trackEnabled = t;
        headingEnabled = h;
    }
    void SetApTrackEnabled(bool e) override { trackEnabled = e; }
    void SetApHeadingEnabled(bool e) override { headingEnabled = e; }

    int headingClicks = 0, trackRequest = 0, headingRequest = 0, trackState = 0, wheelOver = 0, routeRedraws = 0;
    // The colour starts at -1, which no test expects, so a matching 1 or 2 proves that ShowApMode
    // was called.
    int colours = -1, panelUpdates = 0;
    // The two button flags start as the reverse of what the track heading test expects. That test
    // can therefore pass only if the parser really switches both.
    bool turning = false, trackEnabled = true, headingEnabled = false;
    std::string panel;
};

// Records what the parser hands to the chart. Insertion reports success each time, so the parser's
// path after a failed insertion is not exercised here.
class FakeObjects : public SensorObjects {
public:
    void ReceiveObjectSentence(std::string_view token) override { sentences.emplace_back(token); }
    bool InsertUserObject(const GeoPoint& p, int kind, bool start, int state, int colour) override {
        inserted.push_back({p, kind, start, state, colour});
        return true;
    }
    // InsertUserObject fills this by position from a braced list, so the member order must match
    // that list. Swapping the ints kind, state and colour would still compile and mix up the
    // values.
    struct Insert {
        GeoPoint p;
        int kind;
        bool start;
        int state;
        int colour;
    };
    std::vector<std::string> sentences;
    std::vector<Insert> inserted;
};

class ProprietarySentencesTest : public sensorinput::SensorFixture {
protected:
    void SetUp() override {
        SensorFixture::SetUp();
        // The links hold addresses of fixture members, which live as long as the test body that
        // feeds sentences through them.
        sensorLinks().autopilot = &autopilot;
        sensorLinks().objects = &objects;
        sensor(29, 3);   // track-control autopilot on COM3 (index 2)
    }
    FakeAutopilot autopilot;
    FakeObjects objects;
    // A reference, so each feed shows up without fetching the state again. Tests also read it
    // after resetProprietaryStateForTesting, which therefore has to reset this object in place.
    const ProprietaryState& st = proprietaryState();
};

// The second argument tells whether the sentence came from the autopilot port, the third is the
// autopilot kind. $PANZS needs that port and kind 2, so losing either one gives 0, while $PRTNS
// and $PZQN names get their codes without the port.
TEST(ProprietaryCodes, AutopilotNamesOnlyOnTheAutopilotPortAndKind) {
    EXPECT_EQ(ProprietaryCodeOf("$PANZS", true, 2), 99);
    EXPECT_EQ(ProprietaryCodeOf("$PANZS", false, 2), 0);
    EXPECT_EQ(ProprietaryCodeOf("$PANZS", true, 1), 0);
    EXPECT_EQ(ProprietaryCodeOf("$PESSD", true, 1), 88);
    EXPECT_EQ(ProprietaryCodeOf("$IICTS", true, 0), 97);
    EXPECT_EQ(ProprietaryCodeOf("$PRTNS", false, 3), 94);
    EXPECT_EQ(ProprietaryCodeOf("$PZQNS", false, 3), 90);
    EXPECT_EQ(ProprietaryCodeOf("$PZQNC", false, 3), 91);
}

TEST_F(ProprietarySentencesTest, PessdTrackHeadingEnablesHeadingButton) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{1});
    feed(2, nmea("$PESSD,1.0,a,2.0,b,3.0,c,4.0,d,A,R,G,I,T,1F,2F,3F"));
    EXPECT_EQ(st.autopilotMode, 'T');
    EXPECT_EQ(autopilot.panel, "TRACK HEADING");
    EXPECT_EQ(autopilot.colours, 1);
    EXPECT_EQ(st.trackIndicator, 1);
    EXPECT_TRUE(autopilot.headingEnabled);
    EXPECT_FALSE(autopilot.trackEnabled);
    EXPECT_EQ(sensorTimeouts().value(16), 20);
    // The same sentence now gives another panel text, so the wording depends on the route state as
    // well as on the mode letter.
    autopilot.turning = true;
    feed(2, nmea("$PESSD,1.0,a,2.0,b,3.0,c,4.0,d,A,R,G,I,T,1F,2F,3F"));
    EXPECT_EQ(autopilot.panel, "TRACK TURN");
    // From another port the sentence is not the autopilot's.
    feed(1, nmea("$PESSD,1.0,a,2.0,b,3.0,c,4.0,d,H,R,G,I,T,1F,2F,3F"));
    // The sentence from index 1 carried H, so a mode still at T shows that it was not applied.
    EXPECT_EQ(st.autopilotMode, 'T');
}

TEST_F(ProprietarySentencesTest, WrongEstablishmentUnderKindTwoShowsNotEstablishedOnce) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{2});
    feed(2, nmea("$PANZSTA,A,C,x,x,x,A,x,FFFFFFFF,0"));
    EXPECT_EQ(st.autopilotMode, 'X');
    EXPECT_EQ(autopilot.panel, "AP not IECed2");
    EXPECT_EQ(autopilot.colours, 2);
    // The repeated sentence must not repaint the panel, so the count is taken after the first one
    // and compared after the second.
    const int updates = autopilot.panelUpdates;
    feed(2, nmea("$PANZSTA,A,C,x,x,x,A,x,FFFFFFFF,0"));
    EXPECT_EQ(autopilot.panelUpdates, updates);
    // Kind 0 does not compare the text.
    resetProprietaryStateForTesting();
    // The reset before this line clears the X left by kind 2, so the C below can come only from
    // the new sentence.
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{0});
    feed(2, nmea("$PANZSTA,A,C,x,x,x,A,x,FFFFFFFF,0"));
    EXPECT_EQ(st.autopilotMode, 'C');
    EXPECT_EQ(autopilot.panel, "Heading ctrl");
}

TEST_F(ProprietarySentencesTest, KindTwoTrackToNotReadyRaisesTrackControlStopped) {
    settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{2});
    autopilot.wheelOver = 300;
    // Track mode has to be reached first: the alerts below belong to the change from T to not
    // ready.
    feed(2, nmea("$PANZSTA,A,T,x,x,x,A,x,0A1B2C3D,500"));
    EXPECT_EQ(st.autopilotMode, 'T');
    // 200 m is about 0.108 NM, or 10.8 hundredths, so the expected 11 also shows that the value is
    // rounded and not cut off.
    EXPECT_EQ(settingsImage().get(SettingsFields::wol_dist), 11);   // (500 - 300) m in 0.01 NM
    // The mode field still says T. The V in the first field overrides it.
    feed(2, nmea("$PANZSTA,V,T,x,x,x,A,x,0A1B2C3D,500"));
    EXPECT_EQ(st.autopilotMode, 'V');
    EXPECT_EQ(autopilot.panel, "Not ready");
    EXPECT_TRUE(alerts.has({'C', 1562, 562, {}}));
    EXPECT_TRUE(alerts.has({'R', 1560, 560, ""}));
}

TEST_F(ProprietarySentencesTest, BearingQueryOnlyRecordsThePort) {
    // The question mark stands where an observed bearing sentence has another letter, such as the
    // P in the refusal cases below. The recorded port is the index 4, not the COM number 5.
    feed(4, nmea("$POLOP,7,x,?,LIGHT,0,0,0,x,123.0,T,0,12,30,00.0,A"));
    EXPECT_EQ(st.bearingQueryPort, 4);
}

TEST_F(ProprietarySentencesTest, PlotContourAndPointListEntries) {
    std::string pairs;
    for (int i = 0; i < 9; ++i) pairs += ",300,400";
    // Nine pairs starting at number 112 fill entries 111 to 119, one below the sentence's
    // numbering. Each pair is in metres: 300 and 400 give a distance of 500 m, or 0.27 NM, and an
    // angle of about 36.87 degrees.
    feed(0, nmea("$PRTNS,C,112,0" + pairs + ",0,0"));
    for (int e = 111; e <= 119; ++e) {
        EXPECT_TRUE(st.plotValid[static_cast<std::size_t>(e)]) << e;
        EXPECT_NEAR(st.plotA[static_cast<std::size_t>(e)], 500 * 0.00054, 1e-9);
        EXPECT_NEAR(st.plotB[static_cast<std::size_t>(e)], std::atan2(300.0, 400.0) * 180.0 / 3.14159265358979323846, 1e-9);
    }
    EXPECT_FALSE(st.plotValid[110]);
    resetProprietaryStateForTesting();
    // Starting one higher, the nine pairs would end at entry 120, past the contour's last entry
    // 119. The whole sentence is refused, not just the pair that does not fit.
    feed(0, nmea("$PRTNS,C,113,0" + pairs + ",0,0"));
    for (bool v : st.plotValid) EXPECT_FALSE(v);

    std::string fixes;
    for (int k = 0; k < 5; ++k) fixes += ",5930.000,N,01015.000,E";
    // Group 24 with five positions lands on entries 115 to 119, as (24 - 1) * 5 = 115. Here plotA
    // holds the longitude, 10 degrees 15 minutes being 10.25, and plotB the latitude 59.5.
    feed(0, nmea("$DNCN,24" + fixes + ",1"));
    for (int e = 115; e <= 119; ++e) {
        EXPECT_TRUE(st.plotValid[static_cast<std::size_t>(e)]);
        EXPECT_DOUBLE_EQ(st.plotA[static_cast<std::size_t>(e)], 10.25);
        EXPECT_DOUBLE_EQ(st.plotB[static_cast<std::size_t>(e)], 59.5);
    }
    feed(0, nmea("$DNPSR,1,5930.000,N,01015.000,E"));
    EXPECT_TRUE(st.plotValid[120]);
    feed(0, nmea("$DNPET,1,9930.000,N,01015.000,E"));   // refused position: not drawn
    EXPECT_FALSE(st.plotValid[122]);
    EXPECT_EQ(sensorTimeouts().value(19), 60);
}

TEST_F(ProprietarySentencesTest, ObjectSentencesOnlyFromTheGatewayOrRoutePort) {
    feed(0, nmea("$PZQNS,100"));   // would delete every external symbol
    EXPECT_TRUE(objects.sentences.empty());
    EXPECT_EQ(st.objectSentencesRefused, 1u);
    feed(0, nmea("$PRTNS,L,1,59.0,10.0,59.1,10.1"));
    EXPECT_TRUE(objects.inserted.empty());

    // The same sentence from the same port is accepted once this sensor is configured, and it
    // reaches the objects with its comma turned into a space.
    sensor(13, 1, 32);   // depth from the "2000" gateway on COM1
    feed(0, nmea("$PZQNS,100"));
    ASSERT_EQ(objects.sentences.size(), 1u);
    EXPECT_EQ(objects.sentences[0], "$PZQNS 100");
    sensor(15, 5);       // route sensor on COM5
    feed(4, nmea("$PRTNS,L,1,59.0,10.0,59.1,10.1"));
    ASSERT_EQ(objects.inserted.size(), 2u);
    EXPECT_TRUE(objects.inserted[0].start);
    EXPECT_EQ(objects.inserted[0].kind, 3);
    EXPECT_EQ(objects.inserted[0].colour, 4);
    EXPECT_EQ(objects.inserted[1].state, 2);
    EXPECT_EQ(objects.inserted[1].p.y, DegreesToNrm(59.1f));   // the field is read as a float
}

TEST_F(ProprietarySentencesTest, ConningSentenceFeedsSpeedLogDepthAndWind) {
    sensor(7, 1, 43);
    sensor(13, 1, 32);
    sensor(14, 1);
    // One sentence serves three sensors: field 3 is the water speed, 4 the depth, 6 and 7 the
    // wind. The three sensors are set to COM1 beforehand.
    feed(0, nmea("$PZQNC,1,2,6.5,12.5,0,270.0,8.0"));
    EXPECT_DOUBLE_EQ(ownShipState().waterSpeed, 6.5);
    EXPECT_DOUBLE_EQ(ownShipState().depthBelowSurface, 12.5);
    EXPECT_DOUBLE_EQ(ownShipState().trueWindDirection, 270.0);
    EXPECT_DOUBLE_EQ(ownShipState().trueWindSpeed, 8.0);
    EXPECT_EQ(sensorTimeouts().value(6), 10);
    EXPECT_EQ(sensorTimeouts().value(12), 30);
    EXPECT_EQ(sensorTimeouts().value(13), 30);
}

// Courses, bearings, orientations and rudder angles no instrument can send (fuzzing found an observed
// bearing of 124304.5 degrees taken as it came) are dropped and counted; the state keeps its values.
TEST_F(ProprietarySentencesTest, ImpossibleCoursesBearingsAndAnglesAreRefused) {
    struct Case {
        int port;
        int apType;
        const char* sentence;
    };
    // Each sentence holds exactly one impossible number, because the loop expects a refusal count
    // of 1. Kind 2 goes with the PANZ sentences and kind 0 with IICTS, since otherwise the name
    // would not be recognised and nothing would be counted.
    const Case cases[] = {
        {0, 0, "$POBLN,E,A,1,0,124304.5"},
        {0, 0, "$POBLN,E,A,1,0,0,x,1e30"},
        {0, 0, "$POBLN,E,A,1,0,-10.0"},
        {0, 0, "$POLOP,7,x,P,LIGHT,0,0,0,x,1e30,T,0,12,30,00.0,A"},
        {0, 0, "$PRTNS,P,59.0,10.0,1e30"},
        {0, 0, "$PZQNC,1,2,6.5,12.5,0,1e30,8.0"},
        {2, 2, "$PANZSRR,1.0,a,2.0,b,1e30,5.0"},
        {2, 2, "$PANZSRR,1.0,a,2.0,b,30.0,-1e30"},
        {2, 2, "$PANZRSA,1e30,A,3.0,A,0,0"},
        {2, 0, "$IICTS,1e30"},
        {2, 0, "$IICTS,-5"},
    };
    sensor(7, 1, 43);
    sensor(13, 1, 32);
    sensor(14, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        settingsImage().set(SettingsFields::tc_ap_type, static_cast<std::uint8_t>(c.apType));
        // Without this reset the refusal count would add up over the cases.
        resetProprietaryStateForTesting();
        // The seeds are not zero, so a handler that cleared a value instead of keeping it would
        // fail too.
        ownShipState().observedBearing = 12.0;
        ownShipState().rudderStarboard = 3.0;
        ownShipState().trueWindDirection = 90.0;
        feed(c.port, nmea(c.sentence));
        EXPECT_EQ(st.numbersRefused, 1u);
        EXPECT_EQ(st.autopilotCourseToSteer, 0.0);
        EXPECT_EQ(st.plotReferenceOrientation, 0.0);
        EXPECT_EQ(ownShipState().observedBearing, 12.0);
        EXPECT_EQ(ownShipState().rudderStarboard, 3.0);
        EXPECT_EQ(ownShipState().trueWindDirection, 90.0);
    }
}

}  // namespace
}  // namespace orveld
