#include "chartprogram/mainwindow/Supervision.h"

#include "chartprogram/sensors/OwnShipState.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(Supervision, FreshCountersRunDownToZeroAndNeverSeenStaysNeverSeen) {
    struct Case {
        int start;
        int afterOneTick;
        int afterThreeTicks;
    };
    for (const Case c : {Case{10, 9, 7}, Case{2, 1, 0}, Case{1, 0, 0}, Case{0, 0, 0}, Case{-1, -1, -1}}) {
        SCOPED_TRACE(c.start);
        OwnShipState s;
        int* counters[] = {&s.headingFresh, &s.waterSpeedFresh, &s.groundSpeedLongFresh, &s.groundSpeedTransFresh,
                           &s.sternGroundSpeedTransFresh, &s.rateOfTurnFresh, &s.depthFresh,
                           &s.observedBearingFresh, &s.radarCursorFresh};
        for (int* counter : counters) *counter = c.start;
        CountDownFreshCounters(s);
        for (int* counter : counters) EXPECT_EQ(*counter, c.afterOneTick);
        CountDownFreshCounters(s);
        CountDownFreshCounters(s);
        for (int* counter : counters) EXPECT_EQ(*counter, c.afterThreeTicks);
    }
}

}  // namespace
}  // namespace orveld
