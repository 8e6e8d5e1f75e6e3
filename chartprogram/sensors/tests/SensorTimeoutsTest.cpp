/*
 * Checks the per-slot countdowns that decide whether a sensor counts as present, and the counter
 * that notices operator activity after a quiet spell. A restart stores the seconds and reports
 * presence, each countdown call takes one second off, and reaching 0 reports the loss and calls
 * the expiry callback. Both mechanisms live in program-wide state, which the shared fixture resets
 * before each test. No real time passes: the tests call the one-second steps themselves.
 */
#include "chartprogram/sensors/SensorTimeouts.h"

#include "SensorTestSupport.h"

namespace orveld {
namespace {

using SensorTimeoutsTest = sensorinput::SensorFixture;

TEST_F(SensorTimeoutsTest, CountdownReportsLostAtZeroThenStaysAtMinusOne) {
    RestartSensorTimeout(0, 10);
    EXPECT_TRUE(alerts.has({'S', 0, 1, {}}));
    std::vector<int> values;
    std::vector<int> expired;
    // Twelve steps from 10: the tenth reaches 0, the eleventh goes to -1 and the twelfth changes
    // nothing, which shows that -1 is the resting value.
    for (int second = 0; second < 12; ++second) {
        CountDownSensorTimeouts([&](int slot) { expired.push_back(slot); });
        values.push_back(sensorTimeouts().value(0));
    }
    const std::vector<int> expected = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -1};
    EXPECT_EQ(values, expected);
    // Only entries for slot 0 are counted, because the start values let slots 17 and 19 expire in
    // the same loop.
    EXPECT_EQ(std::count(expired.begin(), expired.end(), 0), 1);
    // Lost is reported at 0 and once more at -1 (the alert manager ignores an unchanged state).
    EXPECT_TRUE(alerts.has({'S', 0, 0, {}}));
}

TEST_F(SensorTimeoutsTest, RestartWithZeroOrMinusOneStoresWithoutPresence) {
    RestartSensorTimeout(12, 0);
    EXPECT_EQ(sensorTimeouts().value(12), 0);
    RestartSensorTimeout(12, -1);
    EXPECT_EQ(sensorTimeouts().value(12), -1);
    EXPECT_EQ(alerts.count('S'), 0);
    RestartSensorTimeout(24, 10);   // no such slot
    EXPECT_EQ(sensorTimeouts().value(24), -1);
}

TEST_F(SensorTimeoutsTest, StartValuesExpireThePlotLinksOnce) {
    sensorTimeouts().setStartValues();
    EXPECT_EQ(sensorTimeouts().value(0), -1);
    EXPECT_EQ(sensorTimeouts().value(17), 1);
    EXPECT_EQ(sensorTimeouts().value(19), 1);
    EXPECT_EQ(sensorTimeouts().value(20), -1);
    EXPECT_EQ(sensorTimeouts().value(21), 0);
    // Slots 17 and 19 step from 1 to 0 and are reported. Slot 21 already stands at 0 and is not,
    // so the callback follows the step to 0 and not the value itself.
    std::vector<int> expired;
    CountDownSensorTimeouts([&](int slot) { expired.push_back(slot); });
    EXPECT_EQ(expired, (std::vector<int>{17, 19}));
}

TEST_F(SensorTimeoutsTest, OperatorActivityRaisesTheFlagAfterTenQuietSeconds) {
    // Clears the flag first, so the result shows what this one call did and not what an earlier
    // report left behind.
    auto report = [](int v) {
        operatorActivity().flag = false;
        ReportOperatorActivity(v);
        return operatorActivity().flag.load();
    };
    auto tick = [](int n) { for (int i = 0; i < n; ++i) TickOperatorActivity(); };
    EXPECT_TRUE(report(0));    // first activity after a quiet period
    tick(3);
    EXPECT_FALSE(report(0));   // counter was 3
    EXPECT_EQ(operatorActivity().counter, 0);
    tick(11);
    EXPECT_TRUE(report(0));    // counter had reached 11
    tick(30);
    EXPECT_EQ(operatorActivity().counter, -1);   // idle after 30 s
    EXPECT_FALSE(report(42));  // a value outside 0..9 is stored without the flag
    EXPECT_EQ(operatorActivity().counter, 42);
}

}  // namespace
}  // namespace orveld
