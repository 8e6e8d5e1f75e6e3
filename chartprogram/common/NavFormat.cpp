/*
 * Turns integer positions, distances, durations and numbers into fixed text shapes, and calendar
 * days into time_t values. The header's templates check the array size and pass it to the
 * functions in detail, which write into the caller's buffer and return it. Angles are split into
 * whole degrees and minutes, either by integer division or, for NMEA, through a rounded text whose
 * carry is repaired. FormatDepthOrDistance writes to the shared ScratchText instead, so its result
 * lasts only until the next use of that buffer.
 */
#include "chartprogram/common/NavFormat.h"

#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace orveld {

char ScratchText[kScratchTextSize] = {};

namespace {

constexpr std::int64_t kUnitsPerDegree = 600000;   // 1/10000 minute
constexpr std::int64_t kUnitsPerMinute = 10000;
constexpr float kMetresPerNm = 1851.8518f;
const char kDurationUnknown[] = ".............. ";

// Whole degrees and minutes text ("%06.3f") of an absolute angle, with 60.000 minutes carried.
void degreesAndMinutes(double absDegrees, int& whole, char (&minutes)[16])
{
    double d = std::floor(absDegrees);
    std::snprintf(minutes, sizeof minutes, "%06.3f", (absDegrees - d) * 60.0);
    // The check is on the text because the rounding happens in snprintf. For 12.999999 the minutes
    // are 59.99994, which print as 60.000 and become 13 degrees 00.000.
    if (std::strcmp(minutes, "60.000") == 0) {
        d += 1;
        std::strcpy(minutes, "00.000");
    }
    whole = static_cast<int>(d);
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // Moves day 0 to 1 March of year 0, so that the leap day is the last day of a counted year and
    // month lengths follow one formula. Day 0 (1970-01-01) becomes 719468: era 4, year of era 369,
    // day of year 306, month index 10, which gives 1 January; January and February then add 1 to
    // the year.
    z += 719468;
    // Integer division truncates toward zero, so negative days are shifted first to round down to
    // the right 400-year era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

namespace detail {

char* formatLatLon(std::int32_t coordinate, char* buffer, std::size_t size, bool longitude)
{
    const bool negative = coordinate < 0;
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::int64_t value = negative ? -std::int64_t(coordinate) : std::int64_t(coordinate);
    const char letter = longitude ? (negative ? 'W' : 'E') : (negative ? 'S' : 'N');
    const long long degrees = value / kUnitsPerDegree;
    const long long minutes = (value % kUnitsPerDegree) / kUnitsPerMinute;
    const long long thousandths = (value % kUnitsPerMinute) / 10;
    // The leading blank of the latitude stands in for the third degree digit, so both shapes have
    // the same length and line up.
    std::snprintf(buffer, size, longitude ? "%03lld\xB0 %02lld.%03lld' %c" : " %02lld\xB0 %02lld.%03lld' %c",
                  degrees, minutes, thousandths, letter);
    return buffer;
}

char* formatNmeaLatLon(std::int32_t longitude, std::int32_t latitude, char* buffer, std::size_t size)
{
    double lat = nrm2deg(latitude);
    // Keeps the degrees at two digits, as the fixed latitude field needs.
    if (lat > 90.0) lat = 90.0;
    if (lat < -90.0) lat = -90.0;
    const double lon = nrm2deg(longitude);
    int latWhole = 0, lonWhole = 0;
    char latMinutes[16], lonMinutes[16];
    degreesAndMinutes(std::fabs(lat), latWhole, latMinutes);
    degreesAndMinutes(std::fabs(lon), lonWhole, lonMinutes);
    std::snprintf(buffer, size, "%02d%s,%c,%03d%s,%c", latWhole, latMinutes, lat < 0 ? 'S' : 'N', lonWhole,
                  lonMinutes, lon < 0 ? 'W' : 'E');
    return buffer;
}

char* formatDuration(float distanceNm, float speedKnots, char* buffer, std::size_t size, bool daysWithoutMinutes)
{
    const float t = speedKnots > 0 ? distanceNm / speedKnots : 0.0f;   // hours
    // Beyond this the minutes no longer fit a 32-bit count (a speed close to 0): no time to show.
    constexpr float kLongestHours = 35791394.0f;
    // Both tests are written negated so that NaN, which fails every comparison, also ends here. It
    // must come before the casts to int below, which are undefined for values out of range.
    if (!(speedKnots > 0) || !(std::fabs(t) < kLongestHours)) {
        std::snprintf(buffer, size, "%s", kDurationUnknown);
        return buffer;
    }
    int hours = static_cast<int>(t);
    const int minutes = static_cast<int>(t * 60.0f) - 60 * hours;
    int days = 0;
    // 25.5 hours become 1 d 1 hr 30 mi and 49 hours 2 d 1 hr, but 48 hours stay 1 d 24 hr, because
    // the division uses hours - 1.
    if (hours > 24) {   // hours of a duration with days run from 1 to 24
        days = (hours - 1) / 24;
        hours -= 24 * days;
    }
    if (t >= 1.0f) {
        if (days > 0 && daysWithoutMinutes)
            std::snprintf(buffer, size, "%d d %d hr", days, hours);
        else if (days > 0)
            std::snprintf(buffer, size, "%d d %d hr %02d mi", days, hours, minutes);
        else
            std::snprintf(buffer, size, "%d hr %02d min", hours, minutes);
    } else {
        // Whole minutes were cut, not rounded, so the rest is below a minute. 1 NM at 8 knots is
        // 0.125 hours: 7 minutes, and 450 - 420 = 30 seconds.
        const int seconds = static_cast<int>(t * 3600.0f - 3600.0f * hours - 60.0f * minutes);
        std::snprintf(buffer, size, "%d min %02d s", minutes, seconds);
    }
    return buffer;
}

}  // namespace detail

std::int64_t DateToTimeT(double& date)
{
    if (!(date >= 0 && date <= 100000)) date = 0;
    // Day 0 is 1899-12-30, which is 25569 days before 1970-01-01.
    const std::int64_t daysSince1970 = static_cast<std::int64_t>(std::floor(date)) - 25569;
    int year = 0, month = 0, day = 0;
    civilFromDays(daysSince1970, year, month, day);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 1;
    // Zero makes mktime read the fields as standard time even on a summer day. With the clock on
    // UTC, day 25569 gives 1; in a zone east of it the same day starts before 1970 and gives -1.
    tm.tm_isdst = 0;
    const std::time_t t = std::mktime(&tm);
    return t < 0 ? -1 : static_cast<std::int64_t>(t);
}

bool FormatDepthOrDistance(bool metric, bool& kilometres, double distanceNm)
{
    // A short distance falls through to metres even without metric: 0.05 NM is written as 93. In
    // metric, 10 NM is 18518.5 m and is written as 18.52 with kilometres set.
    if (!metric && distanceNm >= 0.1) {
        const char* format = distanceNm > 240 ? "%0.f" : (distanceNm > 24 ? "%0.1f" : "%0.2f");
        std::snprintf(ScratchText, sizeof ScratchText, format, distanceNm);
        return false;
    }
    const double metres = distanceNm * double(kMetresPerNm);
    if (metres > 2400) {
        const char* format = metres > 240000 ? "%.f" : (metres > 24000 ? "%.1f" : "%.2f");
        std::snprintf(ScratchText, sizeof ScratchText, format, metres * 0.001);
        kilometres = true;
    } else {
        std::snprintf(ScratchText, sizeof ScratchText, "%.f", metres);
        kilometres = false;
    }
    return true;
}

std::string StripBracketSuffix(const std::string& text)
{
    const std::size_t bracket = text.find('[');
    // With the bracket at index 0 or 1 nothing would be left ahead of the blank, and at 0 the
    // subtraction below would wrap around.
    if (bracket == std::string::npos || bracket < 2) return text;
    return text.substr(0, bracket - 1);
}

std::size_t FormatZeroPadded(double value, int width, int precision, char* buffer, std::size_t size)
{
    if (size == 0) return 0;
    // Large enough for the limits checked below: a sign, 300 digits, the point and 40 decimals.
    char digits[400];
    std::size_t length = 0;
    bool finite = std::isfinite(value) && std::fabs(value) < 1e300 && precision >= 0 && precision <= 40 && width <= 100;
    static constexpr long double kScales[] = {1, 10, 100, 1000, 10000};
    // The bound keeps the scaled value below 10^18, which fits a long long.
    if (finite && precision <= 4 && std::fabs(value) < 1e14) {
        // value x 10^precision rounded to the nearest whole number, halves to the even one, as printf rounds
        // the exact binary value. In the 64-bit mantissa of a long double the product of a double and 10^4 at
        // most is exact (and no library call is made).
        const long double x = static_cast<long double>(value) * kScales[precision];
        auto k = static_cast<long long>(x);   // toward zero
        // Turns the truncation into rounding down, so the fraction lies in 0 to 1 for negative
        // values too. For -2.5 without decimals k goes from -2 to -3, the fraction is 0.5 and k is
        // odd, so the result is the even -2.
        if (static_cast<long double>(k) > x) --k;
        const long double fraction = x - static_cast<long double>(k);
        const long long rounded = k + (fraction > 0.5L || (fraction == 0.5L && (k & 1) != 0) ? 1 : 0);
        auto whole = static_cast<std::uint64_t>(rounded < 0 ? -rounded : rounded);
        char reversed[32];
        std::size_t n = 0;
        for (int i = 0; i < precision; ++i) {
            reversed[n++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        }
        if (precision > 0) reversed[n++] = '.';
        // Runs at least once, so a value below 1 still gets its 0 before the point.
        do {
            reversed[n++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        // The sign comes from the value, not from the rounded number: -0.001 with two decimals
        // gives -0.00, as printf does.
        if (std::signbit(value)) reversed[n++] = '-';
        for (std::size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
        length = n;
    } else if (finite) {
        const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
        finite = r.ec == std::errc();
        length = static_cast<std::size_t>(r.ptr - digits);
    }
    if (!finite) {
        // Infinities and NaN: as printf writes them (space-padded).
        const int n = std::snprintf(buffer, size, "%0*.*f", width, precision, value);
        // snprintf returns the length the full text would have, so it is limited to what the
        // buffer holds.
        return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
    }
    // Zeros go between the sign and the digits.
    const std::size_t sign = digits[0] == '-' ? 1 : 0;
    // The width counts the sign: -5.25 with width 7 and precision 1 has the digits -5.2, gets
    // three zeros and becomes -0005.2.
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    std::size_t n = 0;
    const auto put = [&](char c) {
        // Characters that do not fit are dropped, and one place stays free for the terminator.
        if (n + 1 < size) buffer[n++] = c;
    };
    if (sign != 0) put('-');
    for (std::size_t i = 0; i < pad; ++i) put('0');
    for (std::size_t i = sign; i < length; ++i) put(digits[i]);
    buffer[n] = '\0';
    return n;
}

}  // namespace orveld
