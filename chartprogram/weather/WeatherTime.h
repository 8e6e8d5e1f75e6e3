// Conversions between OLE automation dates and the program's date-times (both days since 1899-12-30, the
// fraction the time of day; before 1899-12-30 the fraction still counts forwards from midnight) through a
// calendar date and time of day, so whole seconds: VariantTimeToDateTime rounds to the nearest second,
// DateTimeToVariantTime drops the milliseconds. Years 100 to 9999; anything else raises
// std::out_of_range, as does a value that is not a number.
//
// Thread safety: pure functions.
//
// Example:
//   double t = orveld::VariantTimeToDateTime(39484.5);   // 2008-02-06 12:00:00
#pragma once

namespace orveld {

[[nodiscard]] double VariantTimeToDateTime(double oleDate);
[[nodiscard]] double DateTimeToVariantTime(double dateTime);

}  // namespace orveld
