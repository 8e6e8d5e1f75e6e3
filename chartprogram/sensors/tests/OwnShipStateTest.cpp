/*
 * Feeds NMEA sentences through the sensor input and checks what they leave in the global own ship
 * state, the sensor countdowns, the alerts and the PC clock. A test first assigns sensors with
 * sensor(number, COM port, type), then calls feed with a zero-based port index, so COM1 is 0, and
 * compares the returned mask of kParse flags. Countdowns are indexed by sensor number less one,
 * with -1 standing for a lost sensor. Because the state is shared, the table-driven tests that
 * need a clean start reset it before each row; the sensor assignment has to come before the feed.
 */
#include "chartprogram/sensors/OwnShipState.h"

#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "SensorTestSupport.h"
#include "platform/os/Clock.h"

#include <optional>

namespace orveld {
namespace {

using sensorinput::nmea;

// A clock that records what the position handling would write to the PC clock.
class RecordingClock final : public os::Clock {
public:
    // UTC and local time are the same and the bias is 0, so no time zone enters the expected
    // values.
    os::SystemTime nowUtc() const override { return now; }
    os::SystemTime nowLocal() const override { return now; }
    int biasMinutes() const override { return 0; }
    std::uint32_t tickCountMs() const override { return 0; }
    // The value is recorded but `now` does not move, so the code keeps seeing the PC time the test
    // chose, even after a write.
    bool trySetUtc(const os::SystemTime& t) override {
        written = t;
        ++writes;
        return true;
    }
    bool trySetBiasMinutes(int) override { return false; }

    os::SystemTime now{2024, 5, 3, 17, 12, 0, 0, 250};   // Friday 17 May 2024 12:00:00.250
    std::optional<os::SystemTime> written;
    int writes = 0;
};

class OwnShipStateTest : public sensorinput::SensorFixture {
protected:
    void SetUp() override {
        SensorFixture::SetUp();
        // The global clock pointer refers to a member of this fixture, so TearDown must take it
        // out before the fixture is destroyed.
        os::setClockForTesting(&clock);
    }
    void TearDown() override {
        os::setClockForTesting(nullptr);
        SensorFixture::TearDown();
    }
    RecordingClock clock;
    // A reference, not a copy, so the effect of each feed shows here at once. It is const; a test
    // that has to preset a field goes through ownShipState().
    const OwnShipState& s = ownShipState();
};

TEST_F(OwnShipStateTest, GgaFixBecomesTheOwnShipPosition) {
    sensor(1, 1, 1);   // position 1: GGA on COM1
    EXPECT_EQ(feed(0, nmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")), kParseNewPosition);
    const PositionSourceSlot& p = s.positionSlot[0];
    // The sentence packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes,
    // about 48.1173 degrees. Latitude goes to y and longitude to x.
    EXPECT_EQ(p.position.y, DegreesToNrm(48.0 + 7.038 / 60.0));
    EXPECT_EQ(p.position.x, DegreesToNrm(11.0 + 31.0 / 60.0));
    EXPECT_EQ(p.fixQuality, 1);
    EXPECT_EQ(p.satellites, 8);
    EXPECT_NEAR(p.hdop, 0.9, 1e-6);
    EXPECT_EQ(p.talkerIndex, 1);
    EXPECT_EQ(s.positionText, "4807.038,N,01131.000,E");
    // An accepted fix restarts the countdown of sensor 1 at 10.
    EXPECT_EQ(sensorTimeouts().value(0), 10);
    EXPECT_EQ(s.utcHour, 12);
    EXPECT_EQ(s.utcMinute, 35);
    EXPECT_EQ(s.utcSecond, 19);
}

TEST_F(OwnShipStateTest, FixesThatAreRefusedChangeNothing) {
    sensor(1, 1, 1);
    sensor(2, 2, 2);   // position 2: GLL on COM2
    struct Case {
        int port;
        const char* sentence;
        const char* why;
    };
    const Case cases[] = {
        {0, "$GPGGA,120000,4807.038,N,01131.000,E,6,08,0.9,0,M,0,M,,", "quality 6 (estimated)"},
        {0, "$GPGGA,120000,4807.038,N,01131.000,E,0,08,0.9,0,M,0,M,,", "quality 0"},
        {0, "$GPGGA,120000,8600.000,N,01131.000,E,1,08,0.9,0,M,0,M,,", "latitude 86 degrees"},
        {0, "$GPGGA,120000,4800.000,N,01100.000,E,1,08,0.9,0,M,0,M,,", "both minutes 0"},
        {0, "$GPGGA,120000,4807.038,X,01131.000,E,1,08,0.9,0,M,0,M,,", "bad hemisphere"},
        {0, "$GPGGA,120000,4807.038,N,01131.000,,1,08,0.9,0,M,0,M,,", "missing longitude letter"},
        {0, "$GPGGA,120000,48nan,N,01131.000,E,1,08,0.9,0,M,0,M,,", "minutes not a number"},
        {1, "$GPGLL,4807.038,N,01100.000,E,120000,A,A", "GLL on the meridian minute"},
        {1, "$GPGLL,4807.038,N,01131.000,E,120000,A,N", "GLL mode N"},
        {2, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", "port without a sensor"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty state, so a value left by an earlier row cannot hide or
        // fake a result. The reset leaves the sensor assignment in place, which is why the two
        // sensor calls stand before the loop.
        resetOwnShipStateForTesting();
        EXPECT_EQ(feed(c.port, nmea(c.sentence)), 0) << c.why;
        EXPECT_EQ(s.positionSlot[0].position, GeoPoint{}) << c.why;
        EXPECT_EQ(s.positionSlot[1].position, GeoPoint{}) << c.why;
        EXPECT_EQ(s.positionSlot[0].fixQuality, 0) << c.why;
    }
    // GGA takes the meridian-minute fix that GLL drops (GGA drops only when both minutes are 0).
    EXPECT_EQ(feed(0, nmea("$GPGGA,120000,4807.038,N,01100.000,E,1,08,0.9,0,M,0,M,,")), kParseNewPosition);
}

// The quality comes from the mode letters: NN gives 0 and DA gives 2. The two sentences differ
// only in those letters, so the mode alone decides whether the fix is accepted. The talker index
// is stored even for the refused one.
TEST_F(OwnShipStateTest, GnsModeNnStoresQualityZeroWithoutCountdown) {
    sensor(1, 1, 0);
    EXPECT_EQ(feed(0, nmea("$GNGNS,122310.2,3722.425671,N,12258.856215,W,NN,12,0.9,1005.543,6.5,,,S")), 0);
    EXPECT_EQ(s.positionSlot[0].fixQuality, 0);
    EXPECT_EQ(s.positionSlot[0].talkerIndex, 6);
    EXPECT_EQ(sensorTimeouts().value(0), -1);   // not restarted
    EXPECT_EQ(feed(0, nmea("$GNGNS,122310.2,3722.425671,N,12258.856215,W,DA,12,0.9,1005.543,6.5,,,S")), kParseNewPosition);
    EXPECT_EQ(s.positionSlot[0].fixQuality, 2);
    EXPECT_EQ(s.positionSlot[0].navStatus, 'S');
    // West is negative: 12258.856215 W is -(122 + 58.856215 / 60), about -122.98 degrees. The
    // tolerance of 2 is in the integer-like map units, not in degrees.
    EXPECT_NEAR(s.positionSlot[0].position.x, DegreesToNrm(-(122.0 + 58.856215 / 60.0)), 2);
}

TEST_F(OwnShipStateTest, SecondSensorStoresButIsNotTheOwnShipFixUnlessChosen) {
    sensor(1, 1, 1);
    sensor(2, 2, 1);
    // The fix is parsed and stored in slot 1, yet the mask is 0 and the position text stays empty,
    // because the main window has not chosen this sensor.
    EXPECT_EQ(feed(1, nmea("$GPGGA,120001,5000.500,S,00100.500,W,2,05,1.2,0,M,0,M,,")), 0);
    EXPECT_EQ(s.positionSlot[1].fixQuality, 2);
    EXPECT_EQ(s.positionSlot[1].position.y, DegreesToNrm(-(50.0 + 0.5 / 60.0)));
    EXPECT_TRUE(s.positionText.empty());
    // The choice is zero-based, so 1 selects position sensor 2.
    mainWindow.choice = 1;
    EXPECT_EQ(feed(1, nmea("$GPGGA,120002,5000.500,S,00100.500,W,2,05,1.2,0,M,0,M,,")), kParseNewPosition);
    // Only the time differs between the two sentences, 120001 and 120002, so the second fix
    // repeats the stored position.
    EXPECT_TRUE(s.positionSlot[1].positionUnchanged);
    EXPECT_EQ(s.positionText, "5000.500,S,00100.500,W");
}

TEST_F(OwnShipStateTest, RmcWithStatusVoidSetsNeitherPositionNorDateNorClock) {
    sensor(1, 1, 3);
    // Sensor 3 takes course and speed from the same COM1, so a single RMC sentence serves both it
    // and position sensor 1.
    sensor(3, 1, 11);
    EXPECT_EQ(feed(0, nmea("$GPRMC,120000,V,4807.038,N,01131.000,E,5.5,84.4,010180,,,N")), 0);
    EXPECT_EQ(s.utcDay, 0);
    EXPECT_EQ(s.utcYear, 0);
    EXPECT_EQ(s.positionSlot[0].position, GeoPoint{});
    EXPECT_EQ(clock.writes, 0);
    // A later valid GGA fix on another sensor must not carry the void date to the PC clock.
    sensor(2, 2, 1);
    // Makes sensor 2 the own ship source; without it the GGA below would be stored only and could
    // not reach the clock.
    mainWindow.choice = 1;
    EXPECT_EQ(feed(1, nmea("$GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,0,M,0,M,,")), kParseNewPosition);
    EXPECT_EQ(clock.writes, 1);   // the full hour only: 10:00:00 differs from the PC's 12:00
    EXPECT_EQ(clock.written->year, 2024);
    EXPECT_EQ(clock.written->day, 17);   // the PC's own date kept
}

TEST_F(OwnShipStateTest, RmcSetsPositionCourseSpeedAndThePcDateOnce) {
    sensor(1, 1, 3);
    sensor(3, 1, 11);
    // The date field is day, month, year: 230324 is 23 March 2024. It differs from the PC's 17
    // May, so the clock is written although 12:35:19 is not a full hour.
    EXPECT_EQ(feed(0, nmea("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W,A")), kParseNewPosition);
    EXPECT_EQ(s.utcYear, 2024);
    EXPECT_EQ(s.utcMonth, 3);
    EXPECT_EQ(s.utcDay, 23);
    EXPECT_NEAR(s.positionSlot[0].cog, 84.4, 1e-4);
    EXPECT_NEAR(s.positionSlot[0].sog, 22.4, 1e-4);
    EXPECT_EQ(s.positionSlot[0].cogReference, 'P');
    EXPECT_EQ(sensorTimeouts().value(2), 10);
    ASSERT_EQ(clock.writes, 1);
    EXPECT_EQ(clock.written->year, 2024);
    EXPECT_EQ(clock.written->month, 3);
    EXPECT_EQ(clock.written->day, 23);
    EXPECT_EQ(clock.written->hour, 12);
    EXPECT_EQ(clock.written->second, 19);
    // The sentence carries whole seconds only, so the 250 comes from the PC time.
    EXPECT_EQ(clock.written->milliseconds, 250);   // milliseconds kept
    EXPECT_TRUE(s.clockDateApplied);
    // Not a full hour and the date already applied: nothing more is written.
    feed(0, nmea("$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W,A"));
    // The recording clock still says 17 May, so the dates still differ here; it is
    // `clockDateApplied` that holds back a second write.
    EXPECT_EQ(clock.writes, 1);
}

// GGA carries no date, so only the time can cause a write in these rows. At a checked full hour a
// different minute is enough by itself, as 11:59:57 against 12:00:00 shows; the seconds count when
// hour and minute agree.
TEST_F(OwnShipStateTest, PcClockAtFullHoursOnlyWhenItDiffersByMoreThanFiveSeconds) {
    sensor(1, 1, 1);
    struct Case {
        const char* time;
        os::SystemTime pc;
        bool written;
    };
    const Case cases[] = {
        {"120000", {2024, 5, 3, 17, 11, 59, 52, 0}, true},    // 8 s behind
        {"120000", {2024, 5, 3, 17, 11, 59, 57, 0}, true},    // minute differs: written although 3 s
        {"120000", {2024, 5, 3, 17, 12, 0, 3, 0}, false},     // 3 s ahead, same minute
        {"230000", {2024, 5, 3, 17, 22, 0, 0, 0}, false},     // 23:00 is never checked
        {"010000", {2024, 5, 3, 17, 0, 0, 0, 0}, false},      // nor 01:00
        {"120001", {2024, 5, 3, 17, 11, 0, 0, 0}, false},     // not a full hour
    };
    for (const Case& c : cases) {
        resetOwnShipStateForTesting();
        clock.now = c.pc;
        // The clock belongs to the fixture and is not touched by the state reset, so its counter
        // has to be cleared by hand for each row.
        clock.writes = 0;
        ASSERT_EQ(feed(0, nmea(std::string("$GPGGA,") + c.time + ",4807.038,N,01131.000,E,1,08,0.9,0,M,0,M,,")), kParseNewPosition);
        EXPECT_EQ(clock.writes, c.written ? 1 : 0) << c.time << " pc " << c.pc.hour << ":" << c.pc.minute << ":" << c.pc.second;
    }
}

// Course and speed are kept in the slot of the position sensor and are dropped while that slot has
// no fix. The same VTG sentence is therefore fed twice, before and after a GGA, and only the
// second one counts.
TEST_F(OwnShipStateTest, VtgNeedsAFixOfTheSameSensor) {
    sensor(1, 1, 1);
    sensor(3, 1, 10);
    feed(0, nmea("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"));
    EXPECT_EQ(s.positionSlot[0].sog, 0.0);
    feed(0, nmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    feed(0, nmea("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"));
    EXPECT_NEAR(s.positionSlot[0].cog, 54.7, 1e-4);
    // The speed is taken from the knots field, 5.5 N, not from 10.2 K.
    EXPECT_NEAR(s.positionSlot[0].sog, 5.5, 1e-4);
    feed(0, nmea("$GPVTG,100.0,T,034.4,M,006.5,N,010.2,K,N"));   // mode N: dropped
    EXPECT_NEAR(s.positionSlot[0].cog, 54.7, 1e-4);
}

// With `tc_ap_type` 0 the HE talker is taken and GP refused; with 3 GP is taken as well. HC is
// refused under both settings.
TEST_F(OwnShipStateTest, HeadingTalkerFilterAndBackwardMounting) {
    struct Case {
        std::uint8_t tcApType;
        const char* talker;
        bool taken;
    };
    const Case cases[] = {
        {0, "GP", false}, {3, "GP", true}, {0, "HE", true}, {3, "HC", false}, {0, "HC", false},
    };
    for (const Case& c : cases) {
        resetOwnShipStateForTesting();
        settingsImage().set(SettingsFields::tc_ap_type, c.tcApType);
        sensor(5, 1, 20);
        const int mask = feed(0, nmea(std::string("$") + c.talker + "HDT,123.4,T"));
        EXPECT_EQ(mask, c.taken ? kParseNewHeading : 0) << c.talker << " tc " << int(c.tcApType);
        // The reset leaves the heading at 0, so any other value shows that 123.4 was stored.
        EXPECT_EQ(s.heading != 0.0, c.taken) << c.talker;
    }
    settingsImage().set(SettingsFields::backward, true);
    // The last row left `tc_ap_type` at 0, so HE passes the filter. Backward mounting turns the
    // value by half a circle: 270 + 180 = 450, which wraps to 90.
    feed(0, nmea("$HEHDT,270.0,T"));
    EXPECT_DOUBLE_EQ(s.heading, 90.0);
    EXPECT_DOUBLE_EQ(s.windHeading, 90.0);
    EXPECT_EQ(s.headingFresh, 10);
    EXPECT_EQ(feed(0, nmea("$HEHDT,nan,T")), 0);
    EXPECT_EQ(feed(0, nmea("$HEHDT,361,T")), 0);
    // Neither the unreadable number nor 361, which is beyond the range, disturbs the last good
    // heading.
    EXPECT_DOUBLE_EQ(s.heading, 90.0);
}

// Sensors 5 and 6 are the first and second heading sensor, on COM1 and COM2. The second one's
// value always reaches `heading2` here, but becomes `heading` only when the countdown at index 4,
// that of sensor 5, reads -1.
TEST_F(OwnShipStateTest, SecondHeadingSensorTakesOverOnlyWhileTheFirstIsLost) {
    sensor(5, 1, 20);
    sensor(6, 2, 20);
    sensorTimeouts().store(4, 5);   // heading 1 alive
    EXPECT_EQ(feed(1, nmea("$HEHDT,50.0,T")), 0);
    EXPECT_DOUBLE_EQ(s.heading2, 50.0);
    EXPECT_DOUBLE_EQ(s.heading, 0.0);
    sensorTimeouts().store(4, -1);   // heading 1 lost
    EXPECT_EQ(feed(1, nmea("$HEHDT,60.0,T")), kParseNewHeading);
    EXPECT_DOUBLE_EQ(s.heading, 60.0);
}

TEST_F(OwnShipStateTest, DepthFromDptAndDbtWithTransducerAndDraught) {
    // Both settings are whole tenths of a metre.
    settingsImage().set(SettingsFields::boat_transducer, std::int32_t{20});   // 2.0 m
    settingsImage().set(SettingsFields::draught, std::int32_t{45});           // 4.5 m
    sensor(13, 1, 30);
    feed(0, nmea("$SDDPT,10.0,0.5"));
    // A positive DPT offset does not replace the transducer setting, so 2.0 is subtracted: 10.0 -
    // 2.0 + 4.5 = 12.5.
    EXPECT_NEAR(s.depthBelowSurface, 10.0 - 2.0 + 4.5, 1e-6);
    EXPECT_FALSE(alerts.has({'R', 1552, 552, "Sounder position mismatch in Setup/Sounder"}));
    feed(0, nmea("$SDDPT,10.0,-1.5"));
    // A negative offset is used in place of the setting: 10.0 - 1.5 + 4.5 = 13.0. As 1.5 disagrees
    // with the configured 2.0, the mismatch alert is raised too.
    EXPECT_NEAR(s.depthBelowSurface, 10.0 - 1.5 + 4.5, 1e-6);
    EXPECT_TRUE(alerts.has({'R', 1552, 552, "Sounder position mismatch in Setup/Sounder"}));
    EXPECT_EQ(sensorTimeouts().value(12), 30);

    // The same sensor is switched from DPT to DBT, whose metres field gives 2.3 - 2.0 + 4.5 = 4.8.
    sensor(13, 1, 31);
    feed(0, nmea("$SDDBT,7.7,f,2.3,M,1.3,F"));
    EXPECT_NEAR(s.depthBelowSurface, 2.3 - 2.0 + 4.5, 1e-6);
    feed(0, nmea("$SDDBT,10.0,f,,M,,F"));
    // With the metres field empty the feet are converted: 10 feet are 3.048 m.
    EXPECT_NEAR(s.depthBelowSurface, 3.048 - 2.0 + 4.5, 1e-5);
}

TEST_F(OwnShipStateTest, ZdaOnlyFromTheLivePositionSensorsPort) {
    sensor(1, 1, 1);
    sensor(2, 2, 1);
    // Marks position sensor 1 as alive, so its port is the one whose ZDA is accepted; the same
    // sentence on COM2 leaves the date at 0.
    sensorTimeouts().store(0, 5);
    feed(1, nmea("$GPZDA,201530.00,04,07,2002,00,00"));
    EXPECT_EQ(s.utcYear, 0);
    feed(0, nmea("$GPZDA,201530.00,04,07,2002,00,00"));
    EXPECT_EQ(s.utcHour, 20);
    EXPECT_EQ(s.utcMinute, 15);
    EXPECT_EQ(s.utcSecond, 30);
    EXPECT_EQ(s.utcDay, 4);
    EXPECT_EQ(s.utcMonth, 7);
    EXPECT_EQ(s.utcYear, 2002);
    // The time sentence has a countdown of its own at index 15, although no sensor was assigned
    // for it.
    EXPECT_EQ(sensorTimeouts().value(15), 10);
}

// The first field decides: 999 against W84, while the last field is W84 in all three sentences. In
// the alert records 'R' marks a raised alert and 'C' a cleared one.
TEST_F(OwnShipStateTest, DatumOtherThanWgs84RaisesItsAlertOnceAndW84ClearsIt) {
    sensor(1, 1, 1);
    sensorTimeouts().store(0, 8);
    feed(0, nmea("$GPDTM,999,,0.08,N,0.07,E,-47.7,W84"));
    EXPECT_FALSE(s.datumOk[0]);
    feed(0, nmea("$GPDTM,999,,0.08,N,0.07,E,-47.7,W84"));
    // Still one after two identical sentences: the alert is raised on the change, not on every
    // DTM.
    EXPECT_EQ(alerts.count('R'), 1);
    EXPECT_TRUE(alerts.has({'R', 1265, 265, ""}));
    feed(0, nmea("$GPDTM,W84,,0.0,N,0.0,E,0.0,W84"));
    EXPECT_TRUE(s.datumOk[0]);
    EXPECT_TRUE(alerts.has({'C', 1265, 265, {}}));
}

TEST_F(OwnShipStateTest, SpeedLogRateOfTurnTemperatureAndWind) {
    sensor(7, 1, 40);
    // The speed log starts as lost, so the first good sentence also has to clear its alert.
    sensorTimeouts().store(6, -1);
    feed(0, nmea("$VWVHW,,T,,M,6.5,N,12.0,K"));
    EXPECT_DOUBLE_EQ(s.waterSpeed, 6.5);
    EXPECT_EQ(s.waterSpeedFresh, 10);
    EXPECT_TRUE(alerts.has({'C', 1276, 276, {}}));

    sensor(7, 1, 42);
    feed(0, nmea("$VDVBW,1.2,0.0,A,0.0,0.3,A,,V,,V"));
    // The parsed speed has passed through a float, so the exact comparison needs the float
    // literal; 1.2 as a double is a slightly different number.
    EXPECT_DOUBLE_EQ(s.waterSpeed, 1.2f);
    EXPECT_EQ(s.groundSpeedLongFresh, -1);   // zero before any non-zero value: ignored
    // The zero in the lengthwise ground speed does not stop the sideways value in the same
    // sentence from being stored.
    EXPECT_DOUBLE_EQ(s.groundSpeedTrans, 0.3f);

    feed(0, nmea("$HEROT,-12.5,A"));
    EXPECT_DOUBLE_EQ(s.rateOfTurn, -12.5);
    EXPECT_EQ(s.rateOfTurnFresh, 20);

    // Port index 3 is COM4, which has no sensor assigned in this test; the water temperature is
    // taken all the same.
    feed(3, nmea("$INMTW,17.5,C"));
    EXPECT_DOUBLE_EQ(s.waterTemperature, 17.5);

    sensor(14, 1);
    // Set by hand to give an easy sum: relative wind 90 plus heading 10 makes 100.
    ownShipState().windHeading = 10.0;
    feed(0, nmea("$WIMWV,90.0,R,10.0,M,A"));
    EXPECT_TRUE(s.relativeWindGiven);
    EXPECT_DOUBLE_EQ(s.relativeWindAngle, 90.0);
    EXPECT_DOUBLE_EQ(s.windAngle, 100.0);
    EXPECT_NEAR(s.trueWindDirection, 100.0, 1e-9);   // ship stopped: true = relative + heading
    EXPECT_NEAR(s.trueWindSpeed, 10.0, 1e-9);
    EXPECT_EQ(sensorTimeouts().value(13), 30);
    feed(0, nmea("$WIMWV,45.0,T,10.0,N,A"));
    // Wind speed is kept in metres per second, so 10 knots become 5.144, whereas the 10.0 with
    // unit M above needed no conversion.
    EXPECT_NEAR(s.windSpeed, 5.144, 1e-9);
    EXPECT_FALSE(s.relativeWindGiven);
}

// One OSD sentence serves three sensors on COM1: 3 for course and speed, 5 for heading and 7 for
// water speed. The GGA comes first so that the position slot has a fix to attach the course to.
TEST_F(OwnShipStateTest, OsdGivesCourseSpeedReferencesHeadingAndWaterSpeed) {
    sensor(1, 1, 1);
    sensor(3, 1, 12);
    sensor(5, 1, 21);
    sensor(7, 1, 41);
    feed(0, nmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(feed(0, nmea("$RAOSD,35.1,A,36.0,B,10.2,W,,,N")), kParseNewHeading);
    EXPECT_NEAR(s.heading, 35.1, 1e-4);
    EXPECT_NEAR(s.positionSlot[0].cog, 36.0, 1e-4);
    EXPECT_EQ(s.positionSlot[0].cogReference, 'B');
    EXPECT_EQ(s.positionSlot[0].sogReference, 'W');
    // The speed reference W marks 10.2 as speed through water, so it is also stored as the water
    // speed.
    EXPECT_NEAR(s.waterSpeed, 10.2, 1e-4);
    EXPECT_EQ(feed(0, nmea("$RAOSD,35.1,V,400.0,B,10.2,W,,,N")), 0);   // course out of range: dropped
    EXPECT_NEAR(s.positionSlot[0].cog, 36.0, 1e-4);
}

// The inputs run latitude then longitude, but the output arguments are longitude first. Minutes
// are divided by 60 and S or W makes the result negative: 59 degrees 30 S is -59.5, and 10 degrees
// 15 W is -10.25.
TEST(ConvertFixToDegrees, LimitsAndHemispheres) {
    double lon = 0, lat = 0;
    EXPECT_TRUE(ConvertFixToDegrees(59, 30.0, 'S', 10, 15.0, 'W', lon, lat));
    EXPECT_DOUBLE_EQ(lat, -59.5);
    EXPECT_DOUBLE_EQ(lon, -10.25);
    EXPECT_FALSE(ConvertFixToDegrees(85, 30.0, 'N', 10, 0.0, 'E', lon, lat));   // above 85
    EXPECT_FALSE(ConvertFixToDegrees(0, 0.0, 'N', 0, 0.0, 'E', lon, lat));
    // The longitude has minutes of 1.0 here, so the refusal is due to the 361 minutes and not to
    // the rule that both minutes must not be 0.
    EXPECT_FALSE(ConvertFixToDegrees(10, 361.0, 'N', 0, 1.0, 'E', lon, lat));
    EXPECT_FALSE(ConvertFixToDegrees(10, 1.0, 'N', 181, 1.0, 'E', lon, lat));
    // Exactly 180 degrees is still accepted, while 181 above is not.
    EXPECT_TRUE(ConvertFixToDegrees(10, 1.0, 'N', 180, 0.0, 'W', lon, lat));
    EXPECT_EQ(DegreesToNrm(-180.0), DegreesToNrm(180.0));   // the same meridian
    EXPECT_TRUE(IsOutsideDegreeRange(-0.1));
    EXPECT_TRUE(IsOutsideDegreeRange(360.1));
    // The upper limit belongs to the range, so 360.0 passes as a direction.
    EXPECT_FALSE(IsOutsideDegreeRange(360.0));
}

}  // namespace
}  // namespace orveld
