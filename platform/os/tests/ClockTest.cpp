#include "platform/os/Clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace orveld::os {
namespace {

TEST(Clock, DateValuesOfKnownDates) {
    struct Case {
        SystemTime t;
        double days;
        std::uint16_t dayOfWeek;
    };
    const Case cases[] = {
        {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0, 6},
        {{1900, 1, 0, 1, 0, 0, 0, 0}, 2.0, 1},
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 25569.0, 4},
        {{2000, 1, 0, 1, 12, 0, 0, 0}, 36526.5, 6},
        {{2000, 2, 0, 29, 6, 0, 0, 0}, 36585.25, 2},    // leap day of a century leap year
        {{2100, 3, 0, 1, 0, 0, 0, 0}, 73110.0, 1},      // 2100 is no leap year
        {{2026, 1, 0, 4, 18, 0, 0, 0}, 46026.75, 0},
        {{1899, 12, 0, 29, 18, 0, 0, 0}, -0.25, 5},      // before the epoch: continuous, not Delphi's sign trick
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toDateValue(c.t), c.days) << c.days;
        SystemTime expected = c.t;
        expected.dayOfWeek = c.dayOfWeek;
        EXPECT_EQ(fromDateValue(c.days), expected) << c.days;
    }
}

TEST(Clock, DateValueRoundTripKeepsMilliseconds) {
    const SystemTime t{2026, 12, 1, 14, 23, 59, 59, 999};
    EXPECT_EQ(fromDateValue(toDateValue(t)), t);
    // Ten minutes as the time_zone step: 10/1440 of a day.
    const SystemTime later = fromDateValue(toDateValue(SystemTime{2026, 12, 1, 14, 23, 55, 0, 0}) + 10.0 / 1440.0);
    EXPECT_EQ(later, (SystemTime{2026, 12, 2, 15, 0, 5, 0, 0}));
}

TEST(Clock, FromDateValueOfNonsenseGivesAValidDate) {
    EXPECT_EQ(fromDateValue(std::nan("")), SystemTime{});
    EXPECT_EQ(fromDateValue(INFINITY), SystemTime{});
    EXPECT_EQ(fromDateValue(1e300).year, 9999);
    EXPECT_EQ(fromDateValue(-1e300).year, 1);
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (m_had) ::setenv("TZ", m_old.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(Clock, BiasHasTheWindowsSign) {
    setClockForTesting(nullptr);
    for (auto [tz, bias] : {std::pair{"UTC0", 0}, std::pair{"EST5", 300}, std::pair{"JST-9", -540},
                            std::pair{"NPT-5:45", -345}}) {
        ZoneGuard zone(tz);
        EXPECT_EQ(clock().biasMinutes(), bias) << tz;
        // UTC = local + bias (tolerating a second boundary between the two reads).
        const double utc = toDateValue(clock().nowUtc());
        const double local = toDateValue(clock().nowLocal());
        EXPECT_NEAR(local + bias / 1440.0, utc, 2.0 / 86400.0) << tz;
    }
}

TEST(Clock, SystemClockAgreesWithTime) {
    setClockForTesting(nullptr);
    const double fromTime = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
    EXPECT_NEAR(toDateValue(clock().nowUtc()), fromTime, 2.0 / 86400.0);
    const std::uint32_t t0 = clock().tickCountMs();
    const std::uint32_t t1 = clock().tickCountMs();
    EXPECT_LT(static_cast<std::uint32_t>(t1 - t0), 1000u);
}

TEST(Clock, NoSystemChangeUnlessAllowed) {
    setClockForTesting(nullptr);
    setAllowSystemChanges(false);
    EXPECT_FALSE(clock().trySetUtc(clock().nowUtc()));
    EXPECT_FALSE(clock().trySetBiasMinutes(clock().biasMinutes()));
    setAllowSystemChanges(true);
    // Even when allowed a nonsense time is refused before reaching the system; a valid time is
    // never tried here because a test run as root would really set the clock.
    EXPECT_FALSE(clock().trySetUtc(SystemTime{2026, 13, 0, 1, 0, 0, 0, 0}));
    // The zone is never rewritten: only the bias it already has counts as set.
    EXPECT_TRUE(clock().trySetBiasMinutes(clock().biasMinutes()));
    EXPECT_FALSE(clock().trySetBiasMinutes(clock().biasMinutes() + 60));
    setAllowSystemChanges(false);
}

class FixedClock final : public Clock {
public:
    SystemTime nowUtc() const override { return SystemTime{2030, 1, 2, 1, 0, 0, 0, 0}; }
    SystemTime nowLocal() const override { return nowUtc(); }
    int biasMinutes() const override { return 0; }
    std::uint32_t tickCountMs() const override { return 7; }
    bool trySetUtc(const SystemTime&) override { return false; }
    bool trySetBiasMinutes(int) override { return false; }
};

TEST(Clock, TestClockReplacesTheSystemClock) {
    FixedClock fixed;
    setClockForTesting(&fixed);
    EXPECT_EQ(clock().tickCountMs(), 7u);
    setClockForTesting(nullptr);
    EXPECT_NE(&clock(), &fixed);
}

}  // namespace
}  // namespace orveld::os
