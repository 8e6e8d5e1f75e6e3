#include "chartprogram/overlays/LopSlots.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

class LopSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { resetLopSlotsForTesting(); }
    void TearDown() override { resetLopSlotsForTesting(); }
    LopSlot& line(int index, double lat)
    {
        LopSlot& s = lopSlots().slot(index);
        s.anchor = deg(10.0, lat);
        s.second = deg(10.1, lat);
        return s;
    }
};

TEST_F(LopSlotsTest, AgesAndTransfersAlongTheCourseByTheRunSinceItsTime)
{
    LopSlot& s = line(0, 59.0);
    s.age = 3599;
    const unsigned aged = AgeLopSlots(0.0, 6.0);
    EXPECT_EQ(aged, 1u);
    EXPECT_EQ(s.age, 3600);
    // One hour at 6 kn due north: 6 NM.
    double dist = 0, brg = 0;
    RL_InvPosComputation(s.anchor, s.transferredAnchor, &dist, &brg);
    EXPECT_NEAR(dist, 6.0, 1e-3);
    EXPECT_NEAR(brg, 0.0, 1e-6);
    RL_InvPosComputation(s.second, s.transferredSecond, &dist, &brg);
    EXPECT_NEAR(dist, 6.0, 1e-3);
}

TEST_F(LopSlotsTest, EmptyAndDrawnSlotsDoNotAge)
{
    LopSlot& drawn = line(1, 59.0);
    drawn.age = 5;
    lopSlots().LopEntryState = 8;   // slot 2 being drawn
    LopSlot& half = lopSlots().slot(2);
    half.anchor = deg(1, 1);        // second point latitude 0: empty
    EXPECT_EQ(AgeLopSlots(90.0, 10.0), 0u);
    EXPECT_EQ(drawn.age, 5);
    EXPECT_EQ(half.age, 0);
}

TEST_F(LopSlotsTest, ALineIsDroppedOnceOlderThanADay)
{
    LopSlot& s = line(4, 58.0);
    s.age = kLopMaxAgeSeconds - 1;
    EXPECT_EQ(AgeLopSlots(0.0, 0.0), 1u << 4);
    EXPECT_FALSE(s.empty()) << "86400 s is still a day";
    EXPECT_EQ(AgeLopSlots(0.0, 0.0), 0u);
    EXPECT_TRUE(s.empty()) << "86401 s: gone";
    EXPECT_EQ(s.anchor.y, 0);
    EXPECT_EQ(s.second.y, 0);
}

}  // namespace
}  // namespace orveld
