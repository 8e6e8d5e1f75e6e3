// GeoRect: a geographic rectangle in the chart engine's integer units, as the geodesy layer and the chart
// engine take it: lon1/lat1 the south-west corner, lon2/lat2 the north-east corner. A rectangle with
// lon1 > lon2 crosses the antimeridian (from lon1 east to +180, then from -180 to lon2).
//
// Thread safety: a plain value.
//
// Example:
//   orveld::GeoRect r{orveld::deg2nrm(10.0), orveld::deg2nrm(59.0), orveld::deg2nrm(11.0), orveld::deg2nrm(60.0)};
//   if (orveld::cross__GeoRect_GeoRect(r, visible)) { ... }      // see Geodesy.h
#pragma once

#include <cstdint>

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

struct GeoRect {
    std::int32_t lon1 = 0;
    std::int32_t lat1 = 0;
    std::int32_t lon2 = 0;
    std::int32_t lat2 = 0;
    friend bool operator==(const GeoRect&, const GeoRect&) = default;

    [[nodiscard]] bool crossesAntimeridian() const { return lon1 > lon2; }
    [[nodiscard]] bool contains(GeoPoint p) const
    {
        const bool lonIn = crossesAntimeridian() ? (p.x >= lon1 || p.x <= lon2) : (p.x >= lon1 && p.x <= lon2);
        return lonIn && p.y >= lat1 && p.y <= lat2;
    }
    // Either rectangle may cross the antimeridian.
    [[nodiscard]] bool intersects(const GeoRect& o) const
    {
        if (lat1 > o.lat2 || o.lat1 > lat2) return false;
        if (crossesAntimeridian() && o.crossesAntimeridian()) return true;   // both hold the 180th meridian
        if (crossesAntimeridian()) return o.lon2 >= lon1 || o.lon1 <= lon2;
        if (o.crossesAntimeridian()) return lon2 >= o.lon1 || lon1 <= o.lon2;
        return lon1 <= o.lon2 && o.lon1 <= lon2;
    }
    // Width in engine units, eastwards from lon1 to lon2 (2^32 - 1 for the whole world).
    [[nodiscard]] std::int64_t lonSpan() const
    {
        const std::int64_t d = std::int64_t(lon2) - lon1;
        return d >= 0 ? d : d + (std::int64_t(1) << 32);
    }
    // The middle longitude, on the rectangle's side of the antimeridian.
    [[nodiscard]] std::int32_t centreLon() const
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(lon1) + static_cast<std::uint32_t>(lonSpan() / 2));
    }
    [[nodiscard]] static GeoRect whole() { return {INT32_MIN, -(1 << 30), INT32_MAX, 1 << 30}; }
};

}  // namespace orveld
