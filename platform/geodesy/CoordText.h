// CoordText: the geodesy layer's coordinate formatter, for windows that show an area's limits.
//
// Thread safety: plain functions.
//
// Example:
//   orveld::_crd2str(orveld::deg2nrm(59.9054), false);   // "59°54.32'N"
#pragma once

#include <cstdint>
#include <string>

namespace orveld {

// A coordinate (engine units) as text. Format 0, the only one: whole degrees, minutes to two decimals and
// the hemisphere letter (N/S, or E/W for a longitude, whose degrees take three digits), UTF-8. Minutes
// that round up to 60 carry into the degrees.
[[nodiscard]] std::string _crd2str(std::int32_t units, bool longitude, int format = 0);

}  // namespace orveld
