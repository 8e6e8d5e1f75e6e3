/*
 * Stores a route built from whole-minute positions through a fake store and checks that every
 * point record holds exactly the expected record units, without a conversion error.
 */
#include "chartprogram/overlays/RouteStore.h"

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/overlays/tests/FakeUserObjectStore.h"
#include "testing/WholeMinutePositions.h"

#include <gtest/gtest.h>

#include <memory>

namespace orveld {
namespace {

TEST(RouteStore, WaypointsOnWholeMinutesAreStoredOnThoseMinutes) {
    test::FakeUserObjectStore store;
    auto route = std::make_unique<R_typ>();
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        WP_typ& w = route->wp[std::size_t(route->count++)];
        // The value serves as latitude just where c.latitude is set; elsewhere latitude is 0 and
        // is expected back as 0.
        w.pos = GeoPoint{c.engineUnits(), c.latitude ? c.engineUnits() : 0};
    }
    const std::uint32_t id = StoreRouteCopy(*route, true, false, 1000);
    ASSERT_NE(id, 0u);

    UserObjectRecord header;
    ASSERT_TRUE(store.ReadObjectRecord(kObjectRoute, id, header));
    EXPECT_EQ(header.firstLatitude(), 0);
    EXPECT_EQ(header.firstLongitude(), 0);
    int sequence = 0;
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        // Point records are keyed by route id and a sequence starting at 1, hence the increment
        // before the lookup.
        const auto it = store.points.find({id, ++sequence});
        ASSERT_NE(it, store.points.end()) << c.name;
        EXPECT_EQ(it->second.latitude(), c.latitude ? c.recordUnits() : 0) << c.name;
        EXPECT_EQ(it->second.longitude(), c.recordUnits()) << c.name;
    }
}

}  // namespace
}  // namespace orveld
