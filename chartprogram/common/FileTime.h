// FileTimeToDateTime: a FILETIME (100-nanosecond intervals since 1601-01-01 UTC, as two 32-bit halves) as a
// local OLE date (days since 1899-12-30), as the chart catalogue converts cell dates.
//
// Thread safety: pure function (reads the process's time zone).
//
// Example:
//   double date = 0;
//   if (FileTimeToDateTime(low, high, &date)) use(date);
#pragma once

#include <cstdint>

namespace orveld {

// False for a zero time or a time the calendar functions cannot convert; otherwise true with *oleDate (may be
// null) the local date and time.
bool FileTimeToDateTime(std::uint32_t lowDateTime, std::uint32_t highDateTime, double* oleDate);

}  // namespace orveld
