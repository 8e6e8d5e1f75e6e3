/*
 * Checks the docking figures: bow, stern and longitudinal speeds, rate of turn, conning bits and
 * wind values. The plain functions are called directly, while the fixture runs DockingComputation
 * one step at a time on the shared own-ship state. A step reads the heading and the speeds that
 * are fresh, works out the others from the turn and writes the rate of turn back into that state.
 * Its result depends on the histories of earlier steps, so the order and number of Update calls
 * matter.
 */
#include "chartprogram/tools/DockingComputation.h"

#include "chartprogram/sensors/OwnShipState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

class DockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetOwnShipStateForTesting();
        OwnShipState& s = ownShipState();
        // A positive count marks a source as fresh and -1 as missing. Only the heading is there at
        // first, so Update has to work out the three speeds itself.
        s.headingFresh = 10;
        s.groundSpeedLongFresh = -1;
        s.groundSpeedTransFresh = -1;
        s.sternGroundSpeedTransFresh = -1;
    }
    void TearDown() override { resetOwnShipStateForTesting(); }
    DockingComputation dc;
    DockingStepInputs in{185.2, false, 5, 5};
};

TEST(TransverseSpeeds, StandingShipTurningGivesEqualAndOppositeBowAndStern)
{
    double bow = 0, stern = 0, lon = 0;
    // 185.2 m is 0.1 NM, and 1 degree per second is 0.01745 radians: 0.1 x 0.01745 x 3600 = 6.28
    // kn, to starboard at the bow and to port at the stern.
    ComputeTransverseSpeeds(10, 0, 0, 1, 185.2, bow, stern, lon);
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(bow, 0.1 * M_PI / 180.0 * 3600.0, 1e-9);
    EXPECT_DOUBLE_EQ(stern, -bow);
}

TEST(TransverseSpeeds, CourseAcrossTheHeadingGivesSidewaysSpeed)
{
    double bow = 0, stern = 0, lon = 0;
    // Course 90 on heading 0 at 2 kn: the part ahead is 2 x cos 90 = 0 and the part across 2 x sin
    // 90 = 2. The tolerance is there because the cosine is not exactly zero in floating point.
    ComputeTransverseSpeeds(90, 2, 0, 0, 100, bow, stern, lon);
    EXPECT_NEAR(lon, 0.0, 1e-12);
    EXPECT_NEAR(bow, 2.0, 1e-12);
    EXPECT_NEAR(stern, 2.0, 1e-12);
    ComputeTransverseSpeeds(180, 3, 0, 0, 100, bow, stern, lon);
    EXPECT_NEAR(lon, -3.0, 1e-12) << "astern";
}

TEST_F(DockingTest, HeadingThroughNorthCountsTheShortWayInAllThreeUses)
{
    OwnShipState& s = ownShipState();
    s.heading = 359;
    for (int i = 0; i < 9; ++i) (void)dc.Update(s, in);   // the histories fill with 359
    s.heading = 1;
    const DockingStepResult r = dc.Update(s, in);
    EXPECT_DOUBLE_EQ(dc.headingChanges.back(), 2.0) << "rate of turn history";
    // 2 degrees over ten steps of one second are 2 / 10 x 60 = 12 degrees per minute. The long way
    // round would count as -358.
    EXPECT_NEAR(s.rateOfTurn, 12.0, 1e-9);
    // Transverse: the turn of +2 degrees at 185.2 m in one second.
    EXPECT_NEAR(r.bow, 0.1 * 2.0 * M_PI / 180.0 * 3600.0, 1e-9);
    EXPECT_NEAR(r.stern, -r.bow, 1e-12);
    // Heading mean: the five headings of 359 count as -1 beside the new 1: a mean near north, not near 180.
    EXPECT_NEAR(dc.meanChanges.back(), (1.0 + 5 * -1.0) / 6.0 + 1.0, 1e-9);
}

TEST_F(DockingTest, TheFirstStepStartsTheHistoriesAtTheHeading)
{
    OwnShipState& s = ownShipState();
    s.heading = 173;
    // If the histories started at 0, this first step would count as a turn of 173 degrees and show
    // up in all four values.
    const DockingStepResult r = dc.Update(s, in);
    EXPECT_EQ(s.rateOfTurn, 0.0) << "no turn from 0 to the first heading";
    EXPECT_EQ(r.bow, 0.0);
    EXPECT_EQ(dc.meanChanges.back(), 0.0);
    EXPECT_EQ(r.smoothedRateOfTurn, 0.0);
}

TEST_F(DockingTest, FreshSourcesAreKeptAndAFreshRateOfTurnStopsTheHistory)
{
    OwnShipState& s = ownShipState();
    s.groundSpeedLong = 4.5;
    s.groundSpeedTrans = 0.7;
    s.sternGroundSpeedTrans = -0.3;
    s.groundSpeedLongFresh = s.groundSpeedTransFresh = s.sternGroundSpeedTransFresh = 10;
    s.rateOfTurn = 33;
    s.rateOfTurnFresh = 20;
    s.heading = 100;
    const DockingStepResult r = dc.Update(s, in);
    EXPECT_EQ(r.longitudinal, 4.5);
    EXPECT_EQ(r.bow, 0.7);
    EXPECT_EQ(r.stern, -0.3);
    EXPECT_EQ(s.rateOfTurn, 33.0);
    EXPECT_EQ(dc.headingChanges.back(), 0.0) << "the history does not advance";
    EXPECT_EQ(dc.previousHeading, 100.0) << "the previous heading is still kept";
    EXPECT_EQ(r.conningBits, kConningAhead | kConningBowStarboard | kConningSternPort);
}

TEST_F(DockingTest, ConningBits)
{
    OwnShipState& s = ownShipState();
    s.groundSpeedLongFresh = s.groundSpeedTransFresh = s.sternGroundSpeedTransFresh = 10;
    struct Case {
        double lon, bow, stern;
        bool waypoint;
        int age1, age2;
        std::int32_t bits;
    };
    // The limit of 0.1 kn is included: -0.1 sets the astern bit, 0.05 sets none. The heading bit
    // appears for the ages -1 and 0, but not for 5 and 5 or for -1 and -1.
    const Case cases[] = {
        {0.05, 0.0, 0.0, false, 5, 5, 0},                       // below 0.1 kn: both clear
        {-0.1, -0.2, 0.15, false, 5, 5, kConningAstern | kConningBowPort | kConningSternStarboard},
        {0.0, 0.0, 0.0, true, -1, 0, kConningWaypointPassed | kConningHeadingSwitched},
        {0.0, 0.0, 0.0, false, -1, -1, 0},
    };
    for (const Case& c : cases) {
        s.groundSpeedLong = c.lon;
        s.groundSpeedTrans = c.bow;
        s.sternGroundSpeedTrans = c.stern;
        const DockingStepResult r = dc.Update(s, DockingStepInputs{100, c.waypoint, c.age1, c.age2});
        EXPECT_EQ(r.conningBits, c.bits) << c.lon << " " << c.bow;
    }
}

TEST(SmoothedRateOfTurn, SmallAveragesAndSmallResultsAreZero)
{
    std::array<double, 21> changes{};
    // The weights 0 to 20 add up to 210. Equal changes of 0.1 would give 6 degrees per minute, but
    // their average is below the limit; 0.2 gives 60 x 0.2 = 12.
    changes.fill(0.1);
    EXPECT_EQ(SmoothedRate(changes), 0.0) << "average 0.1";
    changes.fill(0.2);
    EXPECT_NEAR(SmoothedRate(changes), 12.0, 1e-9);
    // An average of 0.15 (not below the limit) whose weighted result is 0.4 degrees per minute: zero.
    changes.fill(0.0);
    // Its weight of 0 adds nothing to the result, but it lifts the plain average to (1.75 + 1.4) /
    // 21 = 0.15, so that only the second limit can make the result zero.
    changes[0] = 1.75;   // weight 0
    changes[1] = 1.4;    // weight 1: 60 x 1.4 / 210 = 0.4
    EXPECT_EQ(SmoothedRate(changes), 0.0);
}

TEST(Wind, ClassBeaufortAndText)
{
    EXPECT_EQ(WindClass(4.9), 0);
    EXPECT_EQ(WindClass(9.4), 1);
    EXPECT_EQ(WindClass(9.5), 2);
    EXPECT_EQ(WindClass(14.5), 3);
    EXPECT_EQ(Beaufort(0.2), 0);
    EXPECT_EQ(Beaufort(0.21), 1);
    EXPECT_EQ(Beaufort(32.6), 11);
    EXPECT_EQ(Beaufort(32.61), 12);
    EXPECT_EQ(Beaufort(60), 12);
    EXPECT_NEAR(WindInUnit(10, 1), 19.43846, 1e-9);
    // Unit 2 gives the Beaufort number: 8 m/s is force 5.
    EXPECT_EQ(WindInUnit(8, 2), 5.0);
    EXPECT_EQ(WindInUnit(-1, 0), 0.0) << "no wind data";
    EXPECT_EQ(WindText(9.94), "9.9");
    // The number of decimals is chosen before rounding, so 9.96 keeps its decimal although it
    // rounds to 10.
    EXPECT_EQ(WindText(9.96), "10.0") << "below 10: one decimal";
    EXPECT_EQ(WindText(10.0), "10");
    EXPECT_EQ(WindArrowAngle(true, 30, 0, 0), 330.0);
    // 10 - 40 = -30, brought into the circle as 330.
    EXPECT_EQ(WindArrowAngle(false, 0, 10, 40), 330.0);
}

}  // namespace
}  // namespace orveld
