// GeoPoint: a geographic position in the chart engine's integer units, as the geodesy layer and the
// chart engine take it. x is the longitude, y the latitude; 2^30 units are 90 degrees, so +-180
// degrees of longitude span the whole signed 32-bit range (+180 wraps to -2^31).
//
// Thread safety: a plain value.
//
// Example:
//   orveld::GeoPoint p{orveld::deg2nrm(10.5), orveld::deg2nrm(59.9)};   // see Geodesy.h
#pragma once

#include <cstdint>

namespace orveld {

struct GeoPoint {
    std::int32_t x = 0;   // longitude, engine units
    std::int32_t y = 0;   // latitude, engine units
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// 2^30 engine units per 90 degrees.
inline constexpr double kNrmPerDegree = 1073741824.0 / 90.0;

}  // namespace orveld
