#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "testing/WholeMinutePositions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

TEST(RouteBuffers, EditedRoutePointsAtOneOfTheTwoBuffersAndSwitchesBack) {
    resetRouteBuffersForTesting();
    EXPECT_EQ(EditedRoute(), &Route1());
    R_typ stranger;
    SetEditedRoute(&stranger);   // not a route buffer: ignored
    EXPECT_EQ(EditedRoute(), &Route1());
    {
        EditedRouteSwitch use(Route2());
        EXPECT_EQ(EditedRoute(), &Route2());
    }
    EXPECT_EQ(EditedRoute(), &Route1());
    Route2().count = 3;
    Route2().def_turn = 25;
    SetRouteInStoredOrder(false);
    resetRouteBuffersForTesting();
    EXPECT_EQ(Route2().count, 0);
    EXPECT_EQ(Route2().def_turn, 0);
    EXPECT_TRUE(RouteInStoredOrder());
}

TEST(UserObjectRecords, FieldsSitAtTheirOffsets) {
    UserObjectRecord o;
    o.setKind(2);
    o.setId(0x01020304);
    o.setFirstLatitude(-1);
    o.setLength(300);
    o.setName("A route with a name longer than thirty characters");
    EXPECT_EQ(o.bytes[2], 2);
    EXPECT_EQ(o.bytes[4], 0x04);
    EXPECT_EQ(o.bytes[8], 0xFF);
    EXPECT_EQ(o.bytes[30] | o.bytes[31] << 8, 300);
    EXPECT_EQ(o.name(), "A route with a name longer tha");   // 30 bytes, no zero needed
    o.setName("short");
    EXPECT_EQ(o.name(), "short");
    EXPECT_EQ(o.bytes[34 + 5], 0);   // the rest of the field is cleared

    UserPointRecord p;
    p.setSequence(501);
    p.setLane(250);
    p.setDefaultSpeed(-2);
    EXPECT_EQ(p.bytes[6] | p.bytes[7] << 8, 501);
    EXPECT_EQ(p.speedOverGround10(), 250);   // the same field, read as a track point
    EXPECT_EQ(p.criticalValue(), -2);
}

TEST(UserObjectRecords, InfoTextIsCutTo4800BytesWithItsZero) {
    UserInfoRecord info;
    info.setInfoText(std::string(5000, 'x'));
    EXPECT_EQ(info.length, 8u + 4800u);
    EXPECT_EQ(info.infoText().size(), 4799u);
    info.setInfoText("abc");
    EXPECT_EQ(info.length, 12u);
    EXPECT_EQ(info.infoText(), "abc");
    info.length = 9999;   // a damaged length never reads past the buffer
    EXPECT_LE(info.infoText().size(), 4800u);
    EXPECT_EQ(degreesToRecordUnits(59.5), 35700000);
    EXPECT_EQ(degreesToRecordUnits(-0.0000017), -1);
    EXPECT_EQ(degreesToRecordUnits(59.4999999), 35699999);   // a true fraction is truncated
    // 59.5 degrees through the chart engine's units is 35699999.98 record units: still 59.5.
    EXPECT_EQ(degreesToRecordUnits(59.5 - 0.02 / 600000), 35700000);
}

TEST(UserObjectRecords, AChartPositionOnAWholeMinuteIsThatMinuteInRecordUnits) {
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        // The table holds what it says: the engine unit of most cases lies toward zero from the minute.
        const double engine = nrm2deg(c.engineUnits()) * kRecordUnitsPerDegree;
        EXPECT_EQ(std::abs(engine) < std::abs(c.recordUnits()), c.hairBelow) << c.name;
        EXPECT_EQ(engineToRecordUnits(c.engineUnits()), c.recordUnits()) << c.name;
    }
    // A true fraction of the unit between whole engine units is still truncated, toward zero.
    const std::int32_t pastTwenty = deg2nrm(20.0) + 11;   // 0.55 units past 20 00.0000'
    EXPECT_EQ(engineToRecordUnits(pastTwenty), 12000000);
    EXPECT_EQ(engineToRecordUnits(-pastTwenty), -12000000);
}

TEST(UserObjects, StandInStoresAndFindsNothingUntilInstalled) {
    UserObjectRecord r;
    EXPECT_FALSE(userObjects().ReadObjectRecord(kObjectRoute, 1, r));
    EXPECT_EQ(userObjects().AllocateObjectId(kObjectRoute), 0u);
    struct Fake : UserObjects {
        std::uint32_t AllocateObjectId(int) override { return 42; }
    } fake;
    setUserObjects(&fake);
    EXPECT_EQ(userObjects().AllocateObjectId(kObjectRoute), 42u);
    setUserObjects(nullptr);
    EXPECT_EQ(userObjects().AllocateObjectId(kObjectRoute), 0u);
}

}  // namespace
}  // namespace orveld
