// The number and date texts of the routing window.
//
// RoutingFormat fills a printf-style format: %d, %i, %u, %x, %f, %e, %g and %s with flags, width and
// precision, "%%" a percent sign. A percent sign followed by a character that is no conversion copies the
// rest of the format unchanged, so "%.1f t  (%.1f %)" ends in "%)". A conversion without its argument,
// or with an argument of another kind, prints nothing. Numbers always use the point.
//
// Date-times are days since 30 December 1899: "dddddd t" is the long date, a blank and the short time
// (the user-data formats); "d/mmm t" and "d.mmm" give the day without a leading zero, "/" or ".", the
// English month abbreviation, and for the first the short time.
//
// Thread safety: pure functions.
//
//     std::string s = orveld::RoutingFormat("%.1f t  (%.1f %)", {12.34, 5.67});   // "12.3 t  (5.7 %)"
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace orveld {

using RoutingFormatArg = std::variant<long long, double, std::string>;

[[nodiscard]] std::string RoutingFormat(std::string_view format, std::initializer_list<RoutingFormatArg> args);

[[nodiscard]] std::string RouteDateTimeText(double dateValue);   // "dddddd t"
[[nodiscard]] std::string RouteEtaText(double dateValue);        // "d/mmm t"
[[nodiscard]] std::string RouteDayMonthText(double dateValue);   // "d.mmm"

// Text read from an exchange file made fit for a message line: its first line only, each byte that is no
// printable character or part of a valid UTF-8 sequence shown as '?', and at most maxChars characters
// (then "...").
[[nodiscard]] std::string PrintableLine(std::string_view text, std::size_t maxChars = 120);

}  // namespace orveld
