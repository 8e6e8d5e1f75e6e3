// Date-time values as the windows of the target subsystem keep them: days since 30 December 1899 in
// the computer's local time (the class library's date-time), with the texts the windows show.
//
// Thread safety: pure functions (the local time zone of the C library).
//
// Example:
//   double t = orveld::DateTimeOfSeconds(std::time(nullptr));
//   std::string s = orveld::ShortTimeText(t);        // "14:05"
#pragma once

#include <cstdint>
#include <string>

namespace orveld {

inline constexpr double kUnixEpochDateTime = 25569.0;   // 1 January 1970 as a date-time

// Local date-time of a time in seconds since 1970 (UTC).
[[nodiscard]] double DateTimeOfSeconds(std::int64_t seconds);
// The broken-down parts of a date-time value (local): year, month 1..12, day, hour, minute, second.
struct DateTimeParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
[[nodiscard]] DateTimeParts PartsOfDateTime(double dateTime);
// "hh:mm" (the short time format).
[[nodiscard]] std::string ShortTimeText(double dateTime);
// "Weekday, d Month yyyy" two blanks "hh:mm" (long date and short time).
[[nodiscard]] std::string LongDateTimeText(double dateTime);

}  // namespace orveld
