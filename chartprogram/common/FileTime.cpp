/*
 * Joins the two halves into one tick count, moves it to the 1970 epoch, lets the C library apply
 * the time zone, and counts the resulting calendar time in days.
 */
#include "chartprogram/common/FileTime.h"

#include <ctime>

namespace orveld {

bool FileTimeToDateTime(std::uint32_t low, std::uint32_t high, double* oleDate)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(high) << 32) | low;
    if (ticks == 0) return false;
    constexpr std::int64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kSeconds1601To1970 = 11644473600LL;
    if (ticks / kTicksPerSecond > static_cast<std::uint64_t>(INT64_MAX)) return false;
    const std::int64_t unixSeconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSeconds1601To1970;
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    // The local calendar time as an OLE date: days from 1899-12-30 of the local date, plus the day's fraction.
    std::tm asUtc = local;
    asUtc.tm_isdst = 0;
    // Reading the local fields as UTC gives a second count with the zone offset already in it.
    const std::time_t localAsUtc = timegm(&asUtc);
    if (localAsUtc == static_cast<std::time_t>(-1) && unixSeconds != -1) return false;
    const double fraction = static_cast<double>(ticks % kTicksPerSecond) / kTicksPerSecond;
    // Local noon on 1970-01-02 is 1.5 + 25569 = 25570.5.
    if (oleDate) *oleDate = (static_cast<double>(localAsUtc) + fraction) / 86400.0 + 25569.0;
    return true;
}

}  // namespace orveld
