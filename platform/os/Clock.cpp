/*
 * Converts between calendar time, milliseconds since 30 December 1899 and fractional day values,
 * and reads or sets the POSIX clocks. Both directions meet in one 64-bit millisecond count:
 * toEpochMs() builds it from the fields and fromEpochMs() splits it again, using day arithmetic
 * that needs no time zone data. SystemClock moves its Unix-based reading onto that epoch before
 * splitting it. clock() chooses between the system clock object and an installed test clock, and
 * the permission flag is shared state that SystemClock consults before it changes anything.
 */
#include "platform/os/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace orveld::os {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 1970-01-01 back to the date epoch 1899-12-30.
constexpr std::int64_t kUnixEpochDays = 25569;
// Years 1..9999 bound every date value handled (SYSTEMTIME itself stops at 30827).
constexpr std::int64_t kMinDays = -693593;   // 0001-01-01
constexpr std::int64_t kMaxDays = 2958465;   // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4
    // * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of doe before dividing by 365; otherwise the last days of a cycle
    // would count into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Milliseconds since the date epoch -> calendar time.
SystemTime fromEpochMs(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // Division truncates toward zero, so a time before the epoch needs a borrow: -21600000 ms
    // gives day 0 and rest -21600000, then day -1 and 64800000 ms, which is 18:00.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days - kUnixEpochDays, y, m, d);
    SystemTime t;
    t.year = static_cast<std::uint16_t>(y);
    t.month = static_cast<std::uint16_t>(m);
    t.day = static_cast<std::uint16_t>(d);
    // 1899-12-30 was a Saturday.
    t.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 7 + 6) % 7);
    t.hour = static_cast<std::uint16_t>(rest / 3600000);
    t.minute = static_cast<std::uint16_t>(rest / 60000 % 60);
    t.second = static_cast<std::uint16_t>(rest / 1000 % 60);
    t.milliseconds = static_cast<std::uint16_t>(rest % 1000);
    return t;
}

std::int64_t toEpochMs(const SystemTime& t) {
    // Out-of-range months carry into the year, so a sloppy caller still gets a real date.
    std::int64_t y = t.year;
    // Month 0 gives m0 = -1 and ends as December of the year before; month 14 gives 13 and ends as
    // February of the next year.
    std::int64_t m0 = static_cast<std::int64_t>(t.month) - 1;
    y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 = ((m0 % 12) + 12) % 12;
    // Counting from the first of the month lets a day past its end run on into the next month.
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + kUnixEpochDays +
                              static_cast<std::int64_t>(t.day) - 1;
    return days * kMsPerDay + static_cast<std::int64_t>(t.hour) * 3600000 +
           static_cast<std::int64_t>(t.minute) * 60000 + static_cast<std::int64_t>(t.second) * 1000 +
           t.milliseconds;
}

class SystemClock final : public Clock {
public:
    SystemTime nowUtc() const override { return fromEpochMs(realtimeMs() + kUnixEpochDays * kMsPerDay); }

    SystemTime nowLocal() const override {
        // One reading serves both the time and the bias, so the bias belongs to the very instant
        // returned, also around a daylight saving change.
        const std::int64_t ms = realtimeMs();
        return fromEpochMs(ms + kUnixEpochDays * kMsPerDay - static_cast<std::int64_t>(biasAt(ms / 1000)) * 60000);
    }

    int biasMinutes() const override { return biasAt(realtimeMs() / 1000); }

    std::uint32_t tickCountMs() const override {
        // Setting the system time does not move the monotonic clock, so measured intervals stay
        // right.
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<std::uint32_t>(ms);   // wraps at 2^32 as GetTickCount did
    }

    bool trySetUtc(const SystemTime& t) override {
        if (!allowSystemChanges()) return false;
        if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
            t.second > 59 || t.milliseconds > 999 || t.year < 1970)
            return false;
        // The 1970 limit above keeps ms from going negative, which could make tv_nsec negative and
        // invalid.
        const std::int64_t ms = toEpochMs(t) - kUnixEpochDays * kMsPerDay;
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        return ::clock_settime(CLOCK_REALTIME, &ts) == 0;   // EPERM without CAP_SYS_TIME
    }

    bool trySetBiasMinutes(int bias) override {
        // The machine's zone is never rewritten (ship time is UTC plus the time_zone setting);
        // asking for the bias it already has succeeds, as the Windows call did without writing.
        if (!allowSystemChanges()) return false;
        return bias == biasMinutes();
    }

private:
    static std::int64_t realtimeMs() {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    // tm_gmtoff counts seconds east of UTC, the opposite sign of the bias: 7200 gives -120. A
    // failed conversion counts as UTC.
    static int biasAt(std::int64_t unixSeconds) {
        const time_t t = static_cast<time_t>(unixSeconds);
        tm local{};
        if (::localtime_r(&t, &local) == nullptr) return 0;
        return static_cast<int>(-local.tm_gmtoff / 60);
    }
};

SystemClock g_systemClock;
// Not owned: whoever installs a clock must keep it alive until it is removed again.
std::atomic<Clock*> g_testClock{nullptr};
std::atomic<bool> g_allowSystemChanges{false};

}  // namespace

double toDateValue(const SystemTime& t) {
    return static_cast<double>(toEpochMs(t)) / static_cast<double>(kMsPerDay);
}

SystemTime fromDateValue(double days) {
    if (!std::isfinite(days)) return SystemTime{};
    // Clamping comes before the multiplication so that llround and the 16-bit year stay in range.
    // The added fraction is 0.864 ms short of a day, so the largest value rounds to 23:59:59.999
    // and not into year 10000.
    const double clamped = std::fmin(std::fmax(days, static_cast<double>(kMinDays)), static_cast<double>(kMaxDays) + 0.99999999);
    return fromEpochMs(std::llround(clamped * static_cast<double>(kMsPerDay)));
}

Clock& clock() {
    // Loaded once, so the pointer tested is also the one returned.
    Clock* c = g_testClock.load();
    return c ? *c : g_systemClock;
}

void setClockForTesting(Clock* c) { g_testClock.store(c); }

void setAllowSystemChanges(bool allow) { g_allowSystemChanges.store(allow); }
bool allowSystemChanges() { return g_allowSystemChanges.load(); }

}  // namespace orveld::os
