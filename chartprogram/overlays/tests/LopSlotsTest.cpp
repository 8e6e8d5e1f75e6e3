#include "chartprogram/overlays/LopSlots.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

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

// Found 2026-12: a bearing taken from a light 2.1 NM north-east of own ship read 180.0 deg and its range 0.0 NM
// while the cursor stood on the light, a typed bearing gave a line of no length, and a second click there left
// a line from the light to itself.
TEST_F(LopSlotsTest, TheObserverIsOwnShipWhileTheCursorStaysOnTheClickedObject)
{
    const GeoPoint own = deg(60.90, -32.50);
    GeoPoint light;
    ASSERT_EQ(RL_DirPosComputation(own, &light, 45.0 * M_PI / 180.0, 2.1), 0);
    const GeoPoint elsewhere = deg(60.80, -32.60);
    struct Case {
        const char* what;
        GeoPoint cursor;
        int index;
        const char* typed;
        double bearingToAnchor;   // from the end to the light, degrees
        double range;             // NM from the light
    };
    double elsewhereRange = 0, elsewhereBearing = 0;
    RL_InvPosComputation(elsewhere, light, &elsewhereRange, &elsewhereBearing);
    const double elsewhereDegrees = elsewhereBearing * 180 / M_PI;
    const Case cases[] = {
        {"cursor on the light: own ship", light, 0, "", 45.0, 2.1},
        {"a range, cursor on the light: own ship", light, 3, "", 45.0, 2.1},
        {"cursor moved away: the cursor", elsewhere, 0, "", elsewhereDegrees, elsewhereRange},
        {"typed bearing, cursor on the light: own ship's range", light, 1, "90", 90.0, 2.1},
        {"typed bearing 360", light, 2, "360", 0.0, 2.1},
        {"typed range, cursor on the light: own ship's direction", light, 4, "1.5", 45.0, 1.5},
        {"typed range, cursor away", elsewhere, 5, "3", elsewhereDegrees, 3.0},
    };
    for (const Case& c : cases) {
        const GeoPoint observer = LopObserverEnd(c.cursor, light, own);
        std::string typed = c.typed;
        const GeoPoint end = LopDrawingEnd(c.index, light, observer, typed);
        double range = 0, brg = 0;
        RL_InvPosComputation(end, light, &range, &brg);
        EXPECT_NEAR(range, c.range, 0.01) << c.what;
        double degrees = brg * 180 / M_PI;
        if (degrees < 0) degrees += 360;
        EXPECT_NEAR(std::fmod(degrees + 0.05, 360.0), c.bearingToAnchor, 0.1) << c.what;
    }
    // Without own ship's position the cursor stays the observer.
    EXPECT_EQ(LopObserverEnd(light, light, GeoPoint{}), light);
}

}  // namespace
}  // namespace orveld
