/*
 * Tests the manager's state apart from the picture: its defaults, the adjustments file, the
 * storing of sweeps, the detection of turns, the corrections and the source names. Angles count
 * 8192 steps a turn, and StoreEchoSweep files each accepted sweep under half its angle, in one of
 * 4096 slots. A falling angle marks a new turn, which is timed by the clock and wakes the drawing
 * thread. The fixture therefore puts in a clock that moves only when a test advances it, and a
 * temporary program folder for radar_adj.ini.
 */
#include "chartprogram/targets/RadarManager3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RadarTestSupport.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "chartprogram/targets/RadarThread.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

using test::PictureView;

class RadarManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetRadarState();
        // The clock is handed over as a pointer to a member, so TearDown has to take it out again
        // before the fixture is destroyed.
        os::setClockForTesting(&clock);
    }
    void TearDown() override
    {
        test::resetRadarState();
        os::setClockForTesting(nullptr);
    }
    testing::TempProgramFolder home;
    testing::FakeClock clock;
};

TEST_F(RadarManagerTest, ConstructionDefaults)
{
    RadarManager3 m;
    EXPECT_EQ(m.SourceName(0), "RADAR");
    EXPECT_EQ(m.EchoColour(), 0x0000EB00u);
    EXPECT_EQ(m.CompositionColour(), 0x0000EB00u);
    EXPECT_EQ(m.OpacityFactor(), 1.0f);
    EXPECT_EQ(m.LowThreshold(), 134);
    EXPECT_EQ(m.HighThreshold(), 246);
    // Starts far above the default limit of 40000 geodesic echoes, so it cannot be mistaken for a
    // real count within that limit.
    EXPECT_EQ(m.previousGeodesicCount, 1000000);
    EXPECT_EQ(m.currentRange, 1.0);
    EXPECT_EQ(m.lastRangeCode, 255);
    EXPECT_FALSE(m.stopped);
    EXPECT_FALSE(m.radarShown);
    EXPECT_EQ(m.Slot(4095).sampleCount, 0);
    EXPECT_EQ(m.HeadingCorrectionSteps(), 0);
    // The tables take whole angle steps, not slots: 2048 of 8192 is 90 degrees and 4096 is 180.
    EXPECT_NEAR(m.SinTable(2048), 1.0, 1e-15);
    EXPECT_NEAR(m.CosTable(4096), -1.0, 1e-15);
    EXPECT_EQ(m.AttachedView(), nullptr);
}

TEST_F(RadarManagerTest, AdjustmentsFileWithDefaultsAndHeldValues)
{
    {
        RadarManager3 m;   // no radar_adj.ini
        EXPECT_EQ(m.Adjustments().gp_threshold_nm, 10.0);
        EXPECT_EQ(m.Adjustments().max_gp_echoes_count, 40000);
        EXPECT_EQ(m.Adjustments().map_first_drawtime_limit, 1000);
        EXPECT_EQ(m.Adjustments().const_width_threshold, -1);
    }
    struct Case {
        const char* text;
        double gp;
        int maxCount;
        int limit;
        int width;
    };
    // Section and key names match in any case. Text that is no number, nan and a number too large
    // for an int fall back to the default. Numbers out of range are held at the nearest bound
    // instead: a threshold of -3 becomes 0, a count of -5 becomes 0, and widths of -40 and 250
    // become -1 and 100. The draw time limit keeps its -1.
    const Case cases[] = {
        {"[Radar Adjustments]\r\ngp_threshold_nm=4.5\r\nmax_gp_echoes_count=100\r\nmap_first_drawtime_limit=250\r\n"
         "const_width_threshold=80\r\n",
         4.5, 100, 250, 80},
        {"[radar adjustments]\r\nGP_THRESHOLD_NM=2\r\n", 2.0, 40000, 1000, -1},
        {"[Radar Adjustments]\r\ngp_threshold_nm=nan\r\nmax_gp_echoes_count=-5\r\nconst_width_threshold=-40\r\n", 10.0, 0, 1000, -1},
        {"[Radar Adjustments]\r\ngp_threshold_nm=-3\r\nconst_width_threshold=250\r\nmap_first_drawtime_limit=-1\r\n", 0.0, 40000, -1, 100},
        {"[Radar Adjustments]\r\ngp_threshold_nm=ten\r\nmax_gp_echoes_count=99999999999999999999\r\n", 10.0, 40000, 1000, -1},
        {"[Other]\r\ngp_threshold_nm=1\r\n", 10.0, 40000, 1000, -1},
    };
    for (const Case& c : cases) {
        home.writeFile("radar_adj.ini", c.text);
        // The constructor reads the file, so each case needs a new manager after the file is
        // written.
        RadarManager3 m;
        EXPECT_EQ(m.Adjustments().gp_threshold_nm, c.gp) << c.text;
        EXPECT_EQ(m.Adjustments().max_gp_echoes_count, c.maxCount) << c.text;
        EXPECT_EQ(m.Adjustments().map_first_drawtime_limit, c.limit) << c.text;
        EXPECT_EQ(m.Adjustments().const_width_threshold, c.width) << c.text;
    }
}

TEST_F(RadarManagerTest, SweepsLandInTheSlotOfHalfTheirAngle)
{
    RadarManager3 m;
    const auto a = test::flatSweep(10, 11);
    const auto b = test::flatSweep(12, 22);
    m.StoreEchoSweep(8191, 100, 7, 992, 10, a.data());
    // 8191 / 2 = 4095, the last slot. The slot keeps the full angle, so the halving loses nothing
    // for a single sweep.
    EXPECT_EQ(m.Slot(4095).angle, 8191);
    EXPECT_EQ(m.Slot(4095).angleOffset, 100);
    EXPECT_EQ(m.Slot(4095).rangeCode, 7);
    EXPECT_EQ(m.Slot(4095).rangeSamples, 992);
    EXPECT_EQ(m.Slot(4095).sampleCount, 10);
    EXPECT_EQ(m.Slot(4095).samples[9], 11);
    // 2k and 2k + 1 share slot k; the later stays.
    m.StoreEchoSweep(40, 0, 7, 992, 10, a.data());
    m.StoreEchoSweep(41, 0, 7, 992, 12, b.data());
    EXPECT_EQ(m.Slot(20).angle, 41);
    EXPECT_EQ(m.Slot(20).sampleCount, 12);
    EXPECT_EQ(m.Slot(20).samples[11], 22);
    // Arrival decides, not the angle: 40 replaces 41 again.
    m.StoreEchoSweep(40, 0, 7, 992, 10, a.data());
    EXPECT_EQ(m.Slot(20).angle, 40);
}

TEST_F(RadarManagerTest, SweepsOutsideTheSlotBoundsAreDroppedOrClipped)
{
    RadarManager3 m;
    const auto big = test::flatSweep(1500, 77);
    m.StoreEchoSweep(10, 0, 7, 992, 1500, big.data());
    EXPECT_EQ(m.Slot(5).sampleCount, 1024) << "clipped to the slot";
    EXPECT_EQ(m.Slot(5).samples[1023], 77);
    const auto s = test::flatSweep(10, 5);
    struct Case {
        const char* name;
        std::uint16_t angle;
        std::uint16_t offset;
        std::uint16_t count;
        const std::uint8_t* samples;
    };
    // Angle 8192 would be slot 4096, one past the end. The dropped sweeps with angle 100 would
    // have landed in slot 50, which is why that slot is looked at.
    const Case dropped[] = {
        {"angle 8192", 8192, 0, 10, s.data()},
        {"angle 65535", 65535, 0, 10, s.data()},
        {"offset 8192", 100, 8192, 10, s.data()},
        {"no samples", 100, 0, 10, nullptr},
        {"zero count", 100, 0, 0, s.data()},
    };
    for (const Case& c : dropped) {
        m.StoreEchoSweep(c.angle, c.offset, 7, 992, c.count, c.samples);
        for (int slot : {0, 50, 4095}) EXPECT_EQ(m.Slot(slot).sampleCount, 0) << c.name;
    }
    // The sweep that follows is valid in every field, so only the stop can be the reason for its
    // loss.
    m.Stop();
    m.StoreEchoSweep(100, 0, 7, 992, 10, s.data());
    EXPECT_EQ(m.Slot(50).sampleCount, 0) << "dropped while stopped";
}

TEST_F(RadarManagerTest, TurnDetectionSkipsTheFirstWrapAndTheFlaggedTurn)
{
    RadarManager3 m;
    PictureView pv;
    m.Start(&pv.view, "");   // no radar library: the connection fails at once; the drawing thread runs
    ASSERT_NE(m.DrawThread(), nullptr);
    const auto s = test::flatSweep(4, 1);
    const auto sweep = [&](std::uint16_t angle) { m.StoreEchoSweep(angle, 0, 7, 992, 4, s.data()); };
    sweep(4000);
    sweep(8000);
    sweep(10);   // first wrap: no turn
    EXPECT_TRUE(m.FirstWrapSeen());
    // Since 8000 is kept, the next sweep at 20 is again below the last angle and is taken for the
    // wrap that counts.
    EXPECT_EQ(m.LastSweepAngle(), 8000u) << "the last angle keeps its value";
    EXPECT_EQ(m.LastTurnTime(), 0.0);
    clock.advanceMs(1000);
    sweep(20);   // the turn is noted now
    const double firstTurn = m.LastTurnTime();
    EXPECT_GT(firstTurn, 0.0);
    EXPECT_EQ(m.LastSweepAngle(), 20u);
    // Waiting for the pass before the next turn ties each pass to one known turn.
    ASSERT_TRUE(test::waitUntil([&] { return m.DrawThread()->Passes() == 1; }));
    sweep(8000);
    // Without this step both turns would carry the same time and the strict comparison below would
    // fail.
    clock.advanceMs(1000);
    sweep(0);    // every later wrap counts at once
    EXPECT_GT(m.LastTurnTime(), firstTurn);
    ASSERT_TRUE(test::waitUntil([&] { return m.DrawThread()->Passes() == 2; }));
    // A turn while skip-next-turn is set clears the flag and wakes nothing; the next one wakes.
    m.skipNextTurn = true;
    sweep(8000);
    sweep(0);
    EXPECT_FALSE(m.skipNextTurn);
    // That nothing happens can only be shown by waiting out a limit, kept short here; false is the
    // good result.
    EXPECT_FALSE(test::waitUntil([&] { return m.DrawThread()->Passes() > 2; }, 100)) << "the skipped turn woke the drawing";
    sweep(8000);
    sweep(0);
    ASSERT_TRUE(test::waitUntil([&] { return m.DrawThread()->Passes() == 3; }));
    EXPECT_EQ(m.DrawThread()->Passes(), 3u);
}

TEST_F(RadarManagerTest, CorrectionsInRadiansStepsAndNauticalMiles)
{
    RadarManager3 m;
    m.SetCorrection(0, -200.0, 10.0);
    EXPECT_NEAR(m.HeadingCorrectionRad(), 0.174533, 1e-6);
    // 10 / 360 * 8192 = 227.56. The floor goes downwards for negative values too, so -10 degrees
    // gives -228 and not -227.
    EXPECT_EQ(m.HeadingCorrectionSteps(), 227);   // floor(227.56)
    // The offset is given in metres: -200 / 1852 = -0.107991.
    EXPECT_NEAR(m.RangeCorrectionNm(), -0.107991, 1e-6);
    EXPECT_TRUE(m.rebuildDistances);
    m.SetCorrection(0, 0.0, -10.0);
    EXPECT_EQ(m.HeadingCorrectionSteps(), -228);
    m.SetCorrection(1, 500.0, 20.0);
    EXPECT_EQ(m.HeadingCorrectionSteps(), -228) << "radar 1 does not reach the picture";
    // Stored settings of any size never overflow the 16-bit steps: whole turns drop out.
    m.SetCorrection(0, 0.0, 360.0 * 1000 + 10.0);
    EXPECT_EQ(m.HeadingCorrectionSteps(), 227);
    // Values that are not finite count as no correction, for the distance and the heading alike.
    m.SetCorrection(0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(m.HeadingCorrectionSteps(), 0);
    EXPECT_EQ(m.RangeCorrectionNm(), 0.0);
}

TEST_F(RadarManagerTest, SourceChannelsNameTheSensorHosts)
{
    RadarManager3 m;
    struct Case {
        int radar;
        int channel;
        const char* name;
    };
    // The order matters, as all cases run on one manager. Channel 1 is the plain name and channel
    // n up to 8 has the number n - 1. After channel 8 the refused channels 0 and 9 and the refused
    // radars 1 and -1 must leave RADAR7 standing; the last case shows that a valid choice still
    // works.
    const Case cases[] = {{0, 1, "RADAR"}, {0, 3, "RADAR2"}, {0, 8, "RADAR7"}, {0, 0, "RADAR7"},
                          {0, 9, "RADAR7"}, {1, 2, "RADAR7"}, {-1, 2, "RADAR7"}, {0, 2, "RADAR1"}};
    for (const Case& c : cases) {
        m.SelectSource(c.radar, c.channel);
        EXPECT_EQ(m.SourceName(0), c.name) << c.radar << "/" << c.channel;
    }
}

}  // namespace
}  // namespace orveld::targets
