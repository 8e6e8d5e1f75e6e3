// The own-ship step, the GNSS and depth panels, own-ship following and the position and course sources,
// on the program-wide state with fake chart-view hooks.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/common/ChartDisplayValues.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include "testing/WholeMinutePositions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace orveld {
namespace {

// Takes degrees with the longitude first, as GeoPoint does, and converts both to engine units.
// South and west are negative.
GeoPoint at(double lon, double lat) { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }

// Distance in nautical miles. The last output of the computation is not needed here, so null is
// passed for it.
double distanceNm(GeoPoint a, GeoPoint b) {
    double d = 0;
    RL_InvPosComputation(a, b, &d, nullptr);
    return d;
}

// The step works on program-wide state, so the fixture resets it on both sides of a test: before,
// to start from known values, and after, so that nothing leaks into other tests of the same
// program.
class OwnShipStepTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Static and callable in the middle of a test: the table-driven tests run it between cases.
    // The line-of-position slots are not reset here, so the test that uses them does that itself.
    static void reset() {
        resetOwnShipStateForTesting();
        resetMainWindowStateForTesting();
        resetRequestFlagsForTesting();
        resetDataPanelsForTesting();
        resetSensorTimeoutsForTesting();
        resetSettingsImageForTesting();
        resetRoutePanelsForTesting();
        resetUserDataStateForTesting();
        targetTable().InitSlots();
    }
    // A fix of position sensor 1 (and its course and speed), with its sensors current.
    static void fixOnSensor1(GeoPoint p, double cog, double sog) {
        // Sensor 1 is slot 0 of the position slots. Its position time-out is entry 0 and its
        // course and speed time-out entry 2; both must be current, or the source choice passes
        // over the sensor.
        PositionSourceSlot& s = ownShipState().positionSlot[0];
        s.position = p;
        s.fixQuality = 1;
        s.talkerIndex = 1;
        s.satellites = 8;
        s.cog = cog;
        s.sog = sog;
        s.cogReference = s.sogReference = 'P';
        sensorTimeouts().store(0, 10);
        sensorTimeouts().store(2, 10);
        requestFlags().PositionReceived = true;
    }
    // Hooks that record what the step asks of the chart views: the screen is 1 pixel per 0.001 degree
    // around (61, -32.5) at the box centre (500, 400).
    OwnShipHooks recordingHooks() {
        // The recording hooks write into this fixture through the captured this, so a step that
        // holds them must not outlive it. The tests keep the step as a local of the test body.
        OwnShipHooks h;
        h.GeoToScreenPoint = [](GeoPoint g, PixelPoint* out) {
            out->x = 500 + static_cast<int>(std::lround((nrm2deg(g.x) - 61.0) * 1000));
            // Screen y grows downwards, so latitude is subtracted: (61.09, -32.49) lands on (590,
            // 390). Rounding, not truncating, keeps a tiny conversion error from costing a pixel.
            out->y = 400 - static_cast<int>(std::lround((nrm2deg(g.y) + 32.5) * 1000));
            return true;
        };
        h.CenterOnScreenPoint = [this](PixelPoint p) {
            centred.push_back(p);
            return true;
        };
        h.SetOwnShip = [this](GeoPoint p, double course, double sog, bool following, double turn) {
            fed = Feed{p, course, sog, following, turn};
        };
        h.ShowDangerObjects = [this](int mode, int) { dangerModes.push_back(mode); };
        return h;
    }
    struct Feed {
        GeoPoint position;
        double course, sog;
        bool following;
        double turn;
    };
    std::vector<PixelPoint> centred;
    // Empty until the step first calls SetOwnShip, which tells "never fed" from a feed of zeros.
    // It holds the latest feed only.
    std::optional<Feed> fed;
    std::vector<int> dangerModes;
};

TEST_F(OwnShipStepTest, SourceChoiceByModeAndTimeOuts) {
    // s0 and s1 are the time-outs of position sensors 1 and 2, s2 and s3 those of their course and
    // speed. In the expected values 0 and 1 are the sensor slots, 2 is the dead-reckoning slot and
    // -1 means none.
    struct Case {
        const char* what;
        int mode, s0, s1, s2, s3;
        SourceChoice expected;
    };
    // Position and course are chosen apart. With position 1 lost in mode 0, position comes from
    // slot 1 while course stays on slot 0, neither has a secondary, and dead reckoning starts from
    // slot 1. Mode 0 wants a time-out above 0, but mode 2 still accepts 0; mode 2 keeps the
    // dead-reckoning slot as primary and offers a sensor as secondary only, with no start slot.
    const Case cases[] = {
        {"mode 0, both delivering", 0, 5, 5, 5, 5, {0, 1, 0, 1, 0}},
        {"mode 0, position 1 lost", 0, -1, 5, 5, -1, {0, -1, 1, -1, 1}},
        {"mode 0, both lost", 0, -1, -1, -1, -1, {2, -1, 2, -1, -1}},
        {"mode 0 needs above 0", 0, 0, 0, 0, 0, {2, -1, 2, -1, -1}},
        {"mode 1, both delivering", 1, 5, 5, 5, 5, {1, 0, 1, 0, 1}},
        {"mode 1, position 2 lost", 1, 5, -1, -1, 5, {1, -1, 0, -1, 0}},
        {"mode 2 counts 0", 2, 0, -1, 0, -1, {2, 0, 2, 0, -1}},
        {"mode 2, only sensor 2", 2, -1, 3, -1, 3, {2, 1, 2, 1, -1}},
    };
    for (const Case& c : cases) {
        const SourceChoice r = ChooseSources(c.mode, c.s0, c.s1, c.s2, c.s3);
        EXPECT_EQ(r.cogPrimary, c.expected.cogPrimary) << c.what;
        EXPECT_EQ(r.cogSecondary, c.expected.cogSecondary) << c.what;
        EXPECT_EQ(r.posPrimary, c.expected.posPrimary) << c.what;
        EXPECT_EQ(r.posSecondary, c.expected.posSecondary) << c.what;
        EXPECT_EQ(r.drStartSlot, c.expected.drStartSlot) << c.what;
    }
}

TEST_F(OwnShipStepTest, GnssPanelTextsHintsAndColours) {
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    struct Case {
        const char* what;
        bool received;
        int fix, sats;
        double hdop;
        char status;
        int s0;
        const char* sats_text;
        const char* hint;
        const char* gpsHint;
        bool warning;
        std::uint32_t bits;
    };
    // The rows also show precedence: a lost position 1 puts "sens 2" in place of the 6 satellites,
    // and with nothing received the text is "missing" although the fix quality is 0 as well. HDOP
    // is shown with one decimal, so 1.24 reads 1.2.
    const Case cases[] = {
        {"7 satellites, safe", true, 1, 7, 1.24, 'S', 10, "7 sats", "hdop: 1.2", "Nav.status: Safe", false, 0},
        {"unsafe, no satellites", true, 1, 0, 0.0, 'U', 10, "", "", "Nav.status: Unsafe", true, 0},
        {"position 1 lost", true, 1, 6, 0.9, ' ', -1, "sens 2", "hdop: 0.9", "", false, 0x400},
        {"fix quality 0", true, 0, 0, 0.0, 'V', 10, "error", "", "Nav.status not valid", true, 0x800},
        {"nothing received", false, 0, 0, 0.0, ' ', 10, "missing", "", "", false, 0x800},
    };
    for (const Case& c : cases) {
        reset();
        requestFlags().PositionReceived = c.received;
        s.ownFixQuality = c.fix;
        s.ownSatellites = c.sats;
        s.ownHdop = c.hdop;
        s.ownNavStatus = c.status;
        sensorTimeouts().store(0, c.s0);
        step.GnssPanel();
        EXPECT_EQ(p.txSats.text, c.sats_text) << c.what;
        EXPECT_EQ(p.txSats.hint, c.hint) << c.what;
        EXPECT_EQ(p.txGPS.hint, c.gpsHint) << c.what;
        EXPECT_EQ(p.txGPS.warningColours, c.warning) << c.what;
        // The mask keeps only bits 0x400 and 0x800, so other status bits do not matter to this
        // check.
        EXPECT_EQ(mainWindowState().own.PositionStatusBits & 0xC00u, c.bits) << c.what;
    }
    // An unchanged key writes nothing.
    p.txSats.text = "left alone";
    step.GnssPanel();
    EXPECT_EQ(p.txSats.text, "left alone");
}

TEST_F(OwnShipStepTest, GateRunsOnNewDataEvery8TicksAndWithoutItEvery11) {
    OwnShipStep step;
    fixOnSensor1(at(61.0, -32.5), 90, 10);
    RequestFlags& f = requestFlags();
    // From the start value 20 without new data: the step runs when the countdown reaches -3.
    int ticks = 0;
    while (!step.Tick()) ++ticks;
    // ticks counts the calls that returned false, so the step ran on call 23, and 20 - 23 = -3.
    EXPECT_EQ(ticks, 22);
    // New data: at most every 8 ticks.
    f.NewPositionData = true;
    ticks = 0;
    while (!step.Tick()) ++ticks;
    // Seven refusals and then the run make 8 ticks. The step clears NewPositionData, so the next
    // loop counts without new data: ten refusals and the run make 11.
    EXPECT_EQ(ticks, 7);
    EXPECT_FALSE(f.NewPositionData);
    // Without new data: every 11 ticks.
    ticks = 0;
    while (!step.Tick()) ++ticks;
    EXPECT_EQ(ticks, 10);
}

TEST_F(OwnShipStepTest, NoPositionNoStep) {
    OwnShipStep step;
    ownShipState().ownLatitude = 91.0;   // no stored position, nothing received
    requestFlags().NewPositionData = true;
    // 50 ticks are well past the 23 that the countdown from 20 needs, so a gate that ignored the
    // missing position would show itself here.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(step.Tick());
    EXPECT_FALSE(mainWindowState().PositionValid);
}

TEST_F(OwnShipStepTest, TheStepFillsThePanelsAndFeedsTheDangerSearch) {
    OwnShipStep step(recordingHooks());
    OwnShipState& s = ownShipState();
    // The course is out of range on purpose. The position is 32 degrees 29.4 minutes south and 61
    // degrees 5.4 minutes east, which gives the panel texts below.
    fixOnSensor1(at(61.09, -32.49), 360.5, 10.0);
    s.heading = 87.0;
    s.headingFresh = 10;
    s.waterSpeed = 9.6;
    s.waterSpeedFresh = 10;
    mainWindowState().AutoBtnDown = true;
    mainWindowState().LookAheadSeconds = 360;
    step.Step();
    const DataPanels& p = dataPanels();
    MainWindowState& w = mainWindowState();
    EXPECT_TRUE(w.PositionValid);
    EXPECT_EQ(w.supervision.LastClockMinute, -1);   // the first step runs the minute step next
    EXPECT_EQ(w.own.PrimaryPosSource, 0);
    EXPECT_EQ(s.courseInUse, 0.0);                  // a course above 360 is taken as 0
    // The texts hold the degree sign as the single byte 0xB0. In the longer literals the space
    // after it also ends the hex escape, which would otherwise take in the digits of the minutes.
    EXPECT_EQ(p.txCOG.text, "000.0 \xB0");
    EXPECT_EQ(p.txSOG.text, "10.0");
    EXPECT_EQ(p.txCOGref.text, "");                 // 'P': position sensor, first COG/SOG slot
    EXPECT_EQ(p.txGPS.text, "GPS");
    EXPECT_EQ(p.txHDT.text, "087.0 \xB0");
    EXPECT_EQ(p.txSTW.text, "9.6");
    // Only the first 8 characters are compared, up to the decimal point, because the decimals
    // depend on the conversion and on the advance of the position at 10 knots.
    EXPECT_EQ(p.txLat.text.substr(0, 8), " 32\xB0 29.");
    EXPECT_EQ(p.txLat.text.back(), 'S');
    EXPECT_EQ(p.txLon.text.substr(0, 8), "061\xB0 05.");
    EXPECT_EQ(p.txLon.text.back(), 'E');
    EXPECT_EQ(p.txLon.offsetX, 0);
    EXPECT_TRUE(p.EventMarkBtn.enabled);
    // The danger search's input: position, COG (no curved vector), speed, following, no turn.
    ASSERT_TRUE(fed.has_value());
    // The feed must carry the position the step stored for own ship, so the check compares with
    // that state and not with the sensor's fix.
    EXPECT_EQ(fed->position, w.own.OwnShipPos);
    EXPECT_EQ(fed->course, 0.0);
    EXPECT_EQ(fed->sog, 10.0);
    EXPECT_TRUE(fed->following);
    EXPECT_EQ(fed->turn, 0.0);
    // Under way from the start: the highlight stays in its under-way mode.
    EXPECT_TRUE(dangerModes.empty());
    // Dropping from 10 to 0.5 knots is the change that makes the step call ShowDangerObjects, once
    // and with mode 0.
    s.positionSlot[0].sog = 0.5;
    requestFlags().NewPositionData = true;
    step.Step();
    EXPECT_EQ(dangerModes, std::vector<int>{0});
}

TEST_F(OwnShipStepTest, APositionOnAWholeMinuteIsShownOnThatMinute) {
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        reset();
        OwnShipStep step;
        // Speed 0 keeps the latency advance from moving the ship off the minute. Cases that are
        // longitudes only are run on latitude 0.
        fixOnSensor1(GeoPoint{c.engineUnits(), c.latitude ? c.engineUnits() : 0}, 90, 0);
        step.Step();
        char lat[kLatLonTextSize];
        char lon[kLatLonTextSize];
        // The panel's text went through engine units, while the expected one is formatted straight
        // from the record units. A loss in the conversion would drop the text just below the whole
        // minute.
        EXPECT_EQ(dataPanels().txLat.text, FormatLatLon(c.latitude ? c.recordUnits() : 0, lat, false)) << c.name;
        EXPECT_EQ(dataPanels().txLon.text, FormatLatLon(c.recordUnits(), lon, true)) << c.name;
    }
}

TEST_F(OwnShipStepTest, WesternLongitudeMovesItsTextAndCurvedVectorTurns) {
    OwnShipStep step(recordingHooks());
    OwnShipState& s = ownShipState();
    fixOnSensor1(at(-5.5, 50.1), 10, 8);
    s.rateOfTurn = 30;   // degrees per minute
    // The heading differs from the course of 10, so the fed course shows which of the two was
    // taken.
    s.heading = 12;
    s.headingFresh = 5;
    mainWindowState().CurvedVectorActive = true;
    // At 30 degrees per minute the ship turns 30 degrees in the 60 s allowed, and half of that is
    // fed. The full 360 s would give 90 instead of 15.
    mainWindowState().LookAheadSeconds = 360;   // held to 60 s for the turn
    step.Step();
    EXPECT_EQ(dataPanels().txLon.offsetX, 7);
    ASSERT_TRUE(fed.has_value());
    EXPECT_DOUBLE_EQ(fed->turn, 15.0);   // 30 x 60 / 120
    EXPECT_DOUBLE_EQ(fed->course, 12.0); // OwnCourse: the heading
}

TEST_F(OwnShipStepTest, PositionOffsetsShiftTheSensorPositionWhileTheirPanelShows) {
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    PositionOffsets& o = positionOffsets();
    // Both texts go through the same handler; the closing letter decides the axis and the sign.
    // 1.5 minutes south is -0.025 degrees of latitude and 0.6 minutes east is 0.01 degrees of
    // longitude.
    o.mePosOffsNChange("1.500' S");
    o.mePosOffsNChange("0.600' E");
    fixOnSensor1(at(61.0, -32.5), 90, 0);
    // Hidden panel: the sensor position as it is.
    step.Step();
    // The expected value makes the same round trip through engine units as the fix, so their
    // rounding cancels out.
    EXPECT_DOUBLE_EQ(s.ownLatitude, nrm2deg(deg2nrm(-32.5)));
    EXPECT_FALSE(userDataState().area.offsetPanelShown);
    // Shown: 1.5' south and 0.6' east, once per step however many steps run.
    dataPanels().setVisible(dataPanels().OffsetPanel, true);
    // Each step must start again from the sensor's position. If the offset were added to the last
    // result, the third pass would stand at -32.575.
    for (int k = 0; k < 3; ++k) {
        requestFlags().NewPositionData = true;
        step.Step();
        EXPECT_NEAR(s.ownLatitude, -32.525, 1e-6);
        EXPECT_NEAR(s.ownLongitude, 61.01, 1e-6);
    }
    EXPECT_NEAR(distanceNm(at(61.01, -32.525), mainWindowState().own.OwnShipPos), 0.0, 1e-4);
    EXPECT_EQ(dataPanels().txLat.text.substr(0, 8), " 32\xB0 31.");   // 31.5 minutes south, truncated
    EXPECT_TRUE(userDataState().area.offsetPanelShown);
    EXPECT_NEAR(userDataState().area.offsetLatitudeDeg, -0.025, 1e-9);
    // In replay the replayed position runs on from the last step's: no offset is added on top.
    mainWindowState().ReplayActive = true;
    s.ownLatitude = -32.5;
    s.ownLongitude = 61.0;
    step.Step();
    EXPECT_DOUBLE_EQ(s.ownLatitude, -32.5);
    EXPECT_DOUBLE_EQ(s.ownLongitude, 61.0);
}

TEST_F(OwnShipStepTest, LatencyAdvanceOnlyAboveOneKnot) {
    OwnShipStep step;
    // 1.0 is the limit itself and must not be advanced.
    for (const double sog : {1.0, 10.0}) {
        reset();
        fixOnSensor1(at(61.0, -32.5), 90, sog);
        step.Step();
        const double d = distanceNm(at(61.0, -32.5), mainWindowState().own.ShipRefPos);
        if (sog <= 1.0) EXPECT_LT(d, 1e-6);
        else EXPECT_NEAR(d, 10.0 * 0.5 / 3600.0, 1e-5);
    }
}

TEST_F(OwnShipStepTest, DepthPanel) {
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    // Below 100 the depth has one decimal, so 99.96 rounds to "100.0", while 100 itself is shown
    // without decimals. A depth that is no longer fresh gives dashes whatever its value.
    const struct {
        double depth;
        int fresh;
        const char* text;
    } cases[] = {{99.96, 10, "100.0"}, {100.0, 10, "100"}, {12.34, 10, "12.3"}, {8.0, 0, "---"}};
    for (const auto& c : cases) {
        s.depthBelowSurface = c.depth;
        s.depthFresh = c.fresh;
        step.DepthPanel();
        EXPECT_EQ(dataPanels().txDpt.text, c.text) << c.depth;
    }
    // Unchanged depth: not written again.
    dataPanels().txDpt.text = "x";
    step.DepthPanel();
    EXPECT_EQ(dataPanels().txDpt.text, "x");
}

TEST_F(OwnShipStepTest, SetAndDriftFromHeadingCourseAndSpeeds) {
    double v = 0, set = 0;
    // With both speeds 10 and 10 degrees between heading 0 and course 10, the current is the
    // difference of the two vectors: 2 x 10 x sin(5) = 1.743, at right angles to their middle
    // direction, 5 + 90 = 95.
    ComputeCurrent(0.0, 10.0, 10.0, 10.0, v, set);
    EXPECT_NEAR(v, 1.743, 0.001);
    EXPECT_NEAR(set, 95.0, 0.01);
    ComputeCurrent(10.0, 0.0, 10.0, 10.0, v, set);   // the other side
    EXPECT_NEAR(set, 275.0, 0.01);
    ComputeCurrent(10.0, 10.0, 10.0, 10.0, v, set);   // no current
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(set, 0.0);

    // The panel shows the mean of the last 15 values.
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    fixOnSensor1(at(61.0, -32.5), 10, 10);
    s.heading = 0;
    s.headingFresh = 10;
    s.waterSpeed = 10;
    s.waterSpeedFresh = 10;
    // Fifteen steps fill the whole averaging window with the same value, so the mean equals the
    // single result from above.
    for (int i = 0; i < 15; ++i) step.Step();
    EXPECT_EQ(dataPanels().txDriftSpd.text, "1.7");
    EXPECT_EQ(dataPanels().txDriftDir.text, "095\xB0");
    EXPECT_NEAR(dataPanels().sDrift.centre, 1.743, 0.001);
    EXPECT_NEAR(dataPanels().sDrift.pointer2, 95.0, 0.01);
    // A set-and-drift sentence that is current wins: nothing is computed.
    sensorTimeouts().store(22, 5);
    s.currentSet = 200;
    s.currentDrift = 0.4;
    step.Step();
    EXPECT_EQ(dataPanels().txDriftDir.text, "200\xB0");
    EXPECT_EQ(dataPanels().txDriftSpd.text, "0.4");
}

TEST_F(OwnShipStepTest, TargetsAreExtrapolatedFromTheirLastFixFor12Seconds) {
    OwnShipStep step(recordingHooks());
    fixOnSensor1(at(61.0, -32.5), 0, 0);
    TargetTable& t = targetTable();
    // Both targets are alike except for their age, 10 s and 13 s, on either side of the limit.
    for (int slot : {0, 1}) {
        Arpa_typ& a = t[slot];
        a.id = 1001 + slot;
        a.prev_pos = a.pos = at(61.01, -32.5);
        a.course = 0;
        a.speed = 36;
        a.age = slot == 0 ? 10 : 13;
    }
    step.Step();
    // Course 0 at 36 knots makes 0.01 nautical miles a second due north, so 10 s give 0.1.
    EXPECT_NEAR(distanceNm(at(61.01, -32.5), t[0].pos), 36.0 * 10 / 3600, 1e-4);
    EXPECT_EQ(t[1].pos, at(61.01, -32.5));   // aged 13 s: kept
    EXPECT_EQ(t[1].screen_pos.x, 510);       // still converted
}

TEST_F(OwnShipStepTest, LinesOfPositionAgeOnceAStep) {
    OwnShipStep step;
    fixOnSensor1(at(61.0, -32.5), 90, 0);
    // Reset here and again at the end, because the fixture leaves these slots alone and a line
    // left behind would age in later tests.
    resetLopSlotsForTesting();
    LopSlot& line = lopSlots().slot(0);
    line.anchor = at(61.0, -32.4);
    line.second = at(61.1, -32.4);
    line.age = 75;
    step.Step();
    EXPECT_EQ(line.age, 76);
    EXPECT_LT(distanceNm(line.transferredAnchor, line.anchor), 1e-6);   // not moving: the transfer lies on it
    resetLopSlotsForTesting();
}

TEST_F(OwnShipStepTest, DeadReckoningTakesOverWhenThePositionSensorsAreLost) {
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    fixOnSensor1(at(61.0, -32.5), 90, 12);
    step.Step();
    // While a sensor delivers, the dead-reckoning slot follows it, so there is a current start
    // point the moment the sensors drop out.
    EXPECT_EQ(s.positionSlot[2].position, s.positionSlot[0].position);   // restarted from slot 0
    // Both sensors lost: primary 2, the dead-reckoning slot runs on COG and SOG without a new start.
    sensorTimeouts().store(0, -1);
    sensorTimeouts().store(2, -1);
    step.ShowDeadReckoningPanel();
    EXPECT_EQ(s.ownTalkerIndex, 11);
    EXPECT_EQ(dataPanels().txDRcrs.text, "COG");
    EXPECT_EQ(dataPanels().txDRspd.text, "SOG");
    EXPECT_TRUE(dataPanels().pnDR.visible);
    // Taken after the panel call, so the distance below covers one step only: 12 knots for one
    // second, 12 / 3600 nautical miles.
    const GeoPoint before = s.positionSlot[2].position;
    step.Step();
    EXPECT_EQ(mainWindowState().own.PrimaryPosSource, 2);
    EXPECT_EQ(dataPanels().txGPS.text, "D.R.");
    EXPECT_NEAR(distanceNm(before, s.positionSlot[2].position), 12.0 / 3600.0, 1e-5);
}

TEST_F(OwnShipStepTest, SecondarySourcesAndCourseReference) {
    OwnShipStep step;
    OwnShipState& s = ownShipState();
    // A course above 360 and one below 0 are both taken as 0 and not wrapped: 400 does not become
    // 40.
    s.positionSlot[1].cog = 400;   // beyond 360
    s.positionSlot[1].sog = 3;
    s.positionSlot[0].cog = -5;
    step.SelectCogSogSources(0, 1);
    EXPECT_EQ(s.courseInUse, 0.0);
    EXPECT_EQ(mainWindowState().own.SecondCog, 0.0);
    EXPECT_EQ(mainWindowState().own.SecondSog, 3.0);
    // -1 means no secondary source; the second speed must then go to 0 and not keep the 3.0 from
    // the call before.
    step.SelectCogSogSources(0, -1);
    EXPECT_EQ(mainWindowState().own.SecondSog, 0.0);
    // Once the heading is fresh, OwnCourse takes it in place of the course over ground.
    s.headingFresh = 3;
    s.heading = 45;
    step.SelectCogSogSources(0, -1);
    EXPECT_EQ(mainWindowState().own.OwnCourse, 45.0);
}

TEST_F(OwnShipStepTest, FollowingKeepsOwnShipInTheInnerArea) {
    OwnShipStep step(recordingHooks());
    MainWindowState& w = mainWindowState();
    OwnShipState& s = ownShipState();
    w.ChartWidth = 1000;
    w.ChartHeight = 800;
    w.BoatSens = 5;
    w.BoatOff = 5;
    chartDisplayValues().ScaleIndex = 10;
    w.AutoBtnDown = true;
    struct Case {
        const char* what;
        double sog;
        PixelPoint ship;
        bool force;
        std::optional<PixelPoint> centre;
    };
    // The box is 1000 by 800 with its centre at (500, 400). In the slow rows 130 pixels aside is
    // beyond 12 % of the width, 120. In the fast rows 45 % of the height is 360: y = 60 is 340
    // from the centre and stays, y = 20 is 380 away and moves. The new centre then lies 192 pixels
    // above the ship, ahead of it on course 0.
    const Case cases[] = {
        // Slow: the inner area is 2 % per step of the sensitivity below 11: 12 % of the box here.
        {"slow, inside", 0.5, {560, 440}, false, std::nullopt},
        {"slow, outside", 0.5, {630, 400}, false, PixelPoint{630, 400}},
        {"slow, forced", 0.5, {500, 400}, true, PixelPoint{500, 400}},
        // Fast at a large scale (heading north): kept behind the centre in its direction of travel.
        {"fast, inside 45 %", 12.0, {500, 60}, false, std::nullopt},
        {"fast, outside", 12.0, {500, 20}, false, PixelPoint{500, 20 - 192}},
        {"fast, forced", 12.0, {500, 400}, true, PixelPoint{500, 400 - 192}},
    };
    s.courseInUse = 0;
    for (const Case& c : cases) {
        centred.clear();
        // A move sets Recentring, and a set flag refuses the next one, so it is cleared before
        // each case.
        w.own.Recentring = false;
        s.speedInUse = c.sog;
        w.own.OwnShipScreenPoint = c.ship;
        const bool moved = step.FollowOwnShip(c.force);
        EXPECT_EQ(moved, c.centre.has_value()) << c.what;
        if (c.centre) {
            // An ASSERT, because the next line reads the first entry, which would not exist if no
            // hook call was made.
            ASSERT_EQ(centred.size(), 1u) << c.what;
            EXPECT_EQ(centred[0], *c.centre) << c.what;
            EXPECT_TRUE(w.own.Recentring) << c.what;
        }
    }
    EXPECT_EQ(w.own.FollowMargin, 80);
    // While a re-centre waits for the view's picture, at scale index 19 and with Auto up: nothing.
    w.own.Recentring = true;
    EXPECT_FALSE(step.FollowOwnShip(true));
    w.own.Recentring = false;
    chartDisplayValues().ScaleIndex = 19;
    EXPECT_FALSE(step.FollowOwnShip(true));
    chartDisplayValues().ScaleIndex = 10;
    w.AutoBtnDown = false;
    EXPECT_FALSE(step.FollowOwnShip(true));
}

}  // namespace
}  // namespace orveld
