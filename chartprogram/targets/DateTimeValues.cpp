/*
 * Converts between seconds since 1970, day-count date-times and calendar parts, and formats the
 * parts as text. Both text functions go through PartsOfDateTime, so they share its rounding and
 * its fallback for unusable values. The time zone enters only in DateTimeOfSeconds; everything
 * after it is plain arithmetic on local time.
 */
#include "chartprogram/targets/DateTimeValues.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orveld {

namespace {

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// Days since 1 March of year 0 to a civil date (proleptic Gregorian; H. Hinnant's algorithm).
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // The input counts from 1 January 1970, and the shift moves it to the March-based count. For 0
    // the steps give era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const auto yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The internal year starts in March, so January and February belong to the next calendar year.
    y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

}  // namespace

double DateTimeOfSeconds(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is the zone's offset at that moment, daylight saving included. With an offset of
    // 3600, second 39600 becomes 25569.5, which is noon.
    return static_cast<double>(seconds + local.tm_gmtoff) / 86400.0 + kUnixEpochDateTime;
}

DateTimeParts PartsOfDateTime(double dateTime) {
    DateTimeParts p;
    // NaN, infinities and far-off values return the default parts, 30 December 1899 00:00, before
    // llround could meet a number it can't represent.
    if (!std::isfinite(dateTime) || dateTime < -600000.0 || dateTime > 3000000.0) return p;
    // Whole seconds, rounded so that 12:00 is never shown as 11:59.
    const auto total = static_cast<std::int64_t>(std::llround((dateTime - kUnixEpochDateTime) * 86400.0));
    // Division rounds down, also before 1970: a total of -1 gives day -1 and second 86399, that is
    // 23:59:59.
    std::int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    const std::int64_t secondOfDay = total - days * 86400;
    civilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<int>(secondOfDay / 3600);
    p.minute = static_cast<int>(secondOfDay / 60 % 60);
    p.second = static_cast<int>(secondOfDay % 60);
    return p;
}

std::string ShortTimeText(double dateTime) {
    const DateTimeParts p = PartsOfDateTime(dateTime);
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d", p.hour, p.minute);
    return s;
}

std::string LongDateTimeText(double dateTime) {
    const DateTimeParts p = PartsOfDateTime(dateTime);
    // 1 January 1970 was a Thursday (4).
    const std::int64_t days = static_cast<std::int64_t>(std::floor(dateTime - kUnixEpochDateTime + 1e-9));
    // Adding 7 keeps the remainder from going negative: day -1 gives (-1 + 11) % 7 = 3, Wednesday.
    const int weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    char s[96];
    std::snprintf(s, sizeof s, "%s, %d %s %d  %02d:%02d", kWeekdays[weekday], p.day, kMonths[p.month - 1], p.year,
                  p.hour, p.minute);
    return s;
}

}  // namespace orveld
