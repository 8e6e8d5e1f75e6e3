/*
 * Checks how ComputeAntennaOffsets turns a ship's dimensions and sensor positions, given in
 * metres, into distances in nautical miles and angles in radians. The tests start from one 100 m
 * ship whose two antennas stand 30 m apart along the hull, so choosing another source visibly
 * moves the hull distances. The form without arguments is checked through a host object, which
 * supplies the inputs and receives the result.
 */
#include "chartprogram/common/ReferencePointOffsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orveld {
namespace {

constexpr double kPi = std::numbers::pi;
// Nautical miles per metre, rounded. The outline is compared to 1e-9, so 1 / 1852 would not do
// here: 30 m would give 0.016199 instead of 0.0162.
constexpr double k = 0.00054;

double degOf(double rad)
{
    return rad * 180.0 / kPi;
}

// The _bow values are metres aft of the bow and the _stbd values metres to starboard, negative to
// port. Antenna 1 is therefore 30 m from the bow on the centreline, and antenna 2 is 60 m from it
// and 4 m to port.
AntennaOffsetInputs hundredMetreShip()
{
    AntennaOffsetInputs in;
    in.ship.boat_length = 100;
    in.ship.boat_width = 20;
    in.ship.conn_bow = 40;
    in.ship.conn_stbd = 0;
    in.ship.gps_bow1 = 30;
    in.ship.gps_stbd1 = 0;
    in.ship.gps_bow2 = 60;
    in.ship.gps_stbd2 = -4;
    in.ship.dpt_bow = 10;
    in.ship.radar_bow1 = 35;
    in.ship.radar_stbd1 = 2;
    in.ship.radar_bow2 = 45;
    in.ship.radar_stbd2 = -3;
    // Sources count from 0: 0 is antenna 1, 1 is antenna 2, and 2 is dead reckoning, which borrows
    // the antenna of its base sensor.
    in.primarySource = 0;
    in.secondarySource = 1;
    return in;
}

TEST(ComputeAntennaOffsets, OutlineAndMidshipOfAHundredMetreShip)
{
    AntennaOffsets o;
    ComputeAntennaOffsets(hundredMetreShip(), o);
    struct Case {
        OutlineCorner corner;
        double metres, angleDeg;
    };
    // Seen from antenna 1, with angles from dead ahead and starboard positive. The shoulders lie
    // 10 m ahead of the antenna, so 20 m aft of the bow, and 10 m out, which gives 45 degrees. The
    // quarters lie 70 m aft and 10 m out: 180 - 8.13 = 171.87 degrees.
    const Case cases[] = {
        {OutlineCorner::Bow, 30, 0},
        {OutlineCorner::StarboardShoulder, std::hypot(10, 10), 45},
        {OutlineCorner::PortShoulder, std::hypot(10, 10), -45},
        {OutlineCorner::StarboardQuarter, std::hypot(10, 70), 171.87},
        {OutlineCorner::PortQuarter, std::hypot(10, 70), -171.87},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(o.corner(c.corner).distanceNm, c.metres * k, 1e-9) << int(c.corner);
        EXPECT_NEAR(degOf(o.corner(c.corner).angleRad), c.angleDeg, 0.01) << int(c.corner);
    }
    EXPECT_NEAR(o.corner(OutlineCorner::Bow).distanceNm, 0.0162, 1e-9);
    // Midship is 50 m from the bow, 20 m aft of the antenna: 20 x 0.00054 = 0.0108.
    EXPECT_NEAR(o.midship.distanceNm, 0.0108, 1e-7);
    EXPECT_NEAR(o.midship.angleRad, kPi, 1e-6);
    // The pairs add up to the ship's size: 30 + 70 is the length of 100 and 10 + 10 the width of
    // 20.
    EXPECT_FLOAT_EQ(o.hullToBowMetres, 30);
    EXPECT_FLOAT_EQ(o.hullToSternMetres, 70);
    EXPECT_FLOAT_EQ(o.hullToStarboardMetres, 10);
    EXPECT_FLOAT_EQ(o.hullToPortMetres, 10);
}

TEST(ComputeAntennaOffsets, AntennasTransducerAndRadars)
{
    AntennaOffsetInputs in = hundredMetreShip();
    AntennaOffsets o;
    ComputeAntennaOffsets(in, o);
    // Antenna 1 is 10 m ahead of the conning position; antenna 2 20 m aft and 4 m to port.
    EXPECT_NEAR(o.sourceAntenna[0].distanceNm, 10 * k, 1e-7);
    // Aft counts as positive for the source antennas, the reverse of the outline and radar angles:
    // 30 m less the conning position's 40 m gives -10, so an antenna ahead has the angle pi.
    EXPECT_NEAR(o.sourceAntenna[0].angleRad, kPi, 1e-6);   // atan2(0, -10)
    EXPECT_NEAR(o.sourceAntenna[1].distanceNm, std::hypot(20, 4) * k, 1e-7);
    EXPECT_NEAR(o.sourceAntenna[1].angleRad, std::atan2(-4, 20), 1e-6);
    EXPECT_EQ(o.sourceAntenna[2].distanceNm, o.sourceAntenna[0].distanceNm);   // dead reckoning on sensor 1
    EXPECT_EQ(o.primary.distanceNm, o.sourceAntenna[0].distanceNm);
    EXPECT_EQ(o.secondary.angleRad, o.sourceAntenna[1].angleRad);
    // From antenna 1 (30, 0): transducer 20 m ahead of it; radar 1 (35, 2) and radar 2 (45, -3).
    EXPECT_NEAR(o.transducer.distanceNm, 20 * k, 1e-7);
    EXPECT_NEAR(o.transducer.angleRad, 0.0, 1e-9);
    // Radar 1 is 35 - 30 = 5 m aft of antenna 1 and 2 m to starboard; ahead is positive again,
    // hence the -5 below.
    EXPECT_NEAR(o.selectedRadar.distanceNm, std::hypot(5, 2) * k, 1e-7);
    EXPECT_NEAR(o.selectedRadar.angleRad, std::atan2(2, -5), 1e-6);
    EXPECT_NEAR(o.otherRadar.angleRad, std::atan2(-3, -15), 1e-6);

    // The radar 2 button swaps the selected and the other radar.
    in.radarOneSelected = false;
    AntennaOffsets swapped;
    ComputeAntennaOffsets(in, swapped);
    EXPECT_EQ(swapped.selectedRadar.distanceNm, o.otherRadar.distanceNm);
    EXPECT_EQ(swapped.selectedRadar.angleRad, o.otherRadar.angleRad);
    EXPECT_EQ(swapped.otherRadar.angleRad, o.selectedRadar.angleRad);
}

TEST(ComputeAntennaOffsets, ReferenceAntennaBySource)
{
    struct Case {
        std::int32_t primary, base;
        double expectedHullToBow;
    };
    // The expected 30 and 60 are the two antennas. The 40 is the conning position, which serves as
    // the reference when the source is out of range or dead reckoning has no valid base sensor, as
    // in {2, 5}.
    const Case cases[] = {
        {0, 0, 30}, {1, 0, 60}, {2, 0, 30}, {2, 1, 60}, {-1, 0, 40}, {2, 5, 40}, {7, 0, 40},
    };
    for (const Case& c : cases) {
        AntennaOffsetInputs in = hundredMetreShip();
        in.primarySource = c.primary;
        // No secondary source, so its offset has to be zero in every case.
        in.secondarySource = -1;
        in.deadReckoningBaseSensor = c.base;
        AntennaOffsets o;
        ComputeAntennaOffsets(in, o);
        EXPECT_FLOAT_EQ(o.hullToBowMetres, c.expectedHullToBow) << c.primary << "/" << c.base;
        EXPECT_EQ(o.secondary.distanceNm, 0.0f);
        if (c.primary < 0 || c.primary > 2) {
            EXPECT_EQ(o.primary.distanceNm, 0.0f) << c.primary;
            EXPECT_EQ(o.primary.angleRad, 0.0f) << c.primary;
        }
        if (c.base != 0 && c.base != 1) {
            EXPECT_EQ(o.sourceAntenna[2].distanceNm, 0.0f);
        }
    }
}

TEST(ComputeAntennaOffsets, AntennaAtTheConningPositionHasNoDirection)
{
    AntennaOffsetInputs in = hundredMetreShip();
    in.ship.gps_bow1 = in.ship.conn_bow;
    in.ship.gps_stbd1 = in.ship.conn_stbd;
    in.ship.dpt_bow = in.ship.conn_bow;
    AntennaOffsets o;
    ComputeAntennaOffsets(in, o);
    EXPECT_EQ(o.sourceAntenna[0].distanceNm, 0.0f);
    EXPECT_EQ(o.sourceAntenna[0].angleRad, 0.0f);
    // A zero-size ship: every corner at the antenna, no angle.
    in.ship = ShipData{};
    // The result object is used again, so the outline left from the first run has to be
    // overwritten with zeros.
    ComputeAntennaOffsets(in, o);
    for (const OutlinePoint& p : o.outline) {
        EXPECT_EQ(p.distanceNm, 0.0);
        EXPECT_EQ(p.angleRad, 0.0);
    }
}

// Serves the hundred metre ship as input, keeps the last result and counts how often one was
// stored.
class RecordingHost : public AntennaOffsetHost {
public:
    AntennaOffsetInputs antennaOffsetInputs() override { return inputs; }
    void storeAntennaOffsets(const AntennaOffsets& o) override
    {
        stored = o;
        ++stores;
    }
    AntennaOffsetInputs inputs = hundredMetreShip();
    AntennaOffsets stored;
    int stores = 0;
};

TEST(ComputeAntennaOffsets, ProgramWideFormUsesTheHost)
{
    ComputeAntennaOffsets();   // no host: nothing happens
    RecordingHost host;
    setAntennaOffsetHost(&host);
    ComputeAntennaOffsets();
    // The program-wide pointer refers to a local object, so it is cleared before the host goes out
    // of scope.
    setAntennaOffsetHost(nullptr);
    EXPECT_EQ(host.stores, 1);
    EXPECT_NEAR(host.stored.midship.distanceNm, 0.0108, 1e-7);
}

}  // namespace
}  // namespace orveld
