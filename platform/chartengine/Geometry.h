// Geometry helpers of the chart engine: the byte forms stored in the database (object geometry and
// attribute blobs), the coverage int32 layout handed to the views, point-in-ring and distance tests.
// The readers take bytes from the database file or from callers and never read past their input:
// malformed bytes give nullopt.
//
// Coverage layout (int32 little-endian): a lead value (0), the polygon count; per polygon its hole
// count, the outer ring's point count and its (x, y) points; then each hole as a point count plus points.
//
// Thread safety: pure functions.
//
// Example:
//   com::ByteArray cov = encodeCoverage(polygons);
//   bool inside = coverageContains(cov, p);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/chartengine/ChartTypes.h"

namespace orveld::chartengine {

[[nodiscard]] std::vector<std::uint8_t> encodeGeometry(const ObjectGeometry& g);
[[nodiscard]] std::optional<ObjectGeometry> decodeGeometry(const std::uint8_t* data, std::size_t size);
// Whether decodeGeometry accepts the bytes, found without building the geometry.
[[nodiscard]] bool geometryBytesValid(const std::uint8_t* data, std::size_t size);

[[nodiscard]] std::vector<std::uint8_t> encodeAttributes(const std::vector<ObjectAttribute>& attributes);
[[nodiscard]] std::optional<std::vector<ObjectAttribute>> decodeAttributes(const std::uint8_t* data, std::size_t size);
// Whether decodeAttributes accepts the bytes, found without building the list.
[[nodiscard]] bool attributeBytesValid(const std::uint8_t* data, std::size_t size);
// The value of the first attribute with the code, decoding only that one; nullopt when the object lacks it
// or the bytes are malformed.
[[nodiscard]] std::optional<com::Variant> findAttribute(const std::uint8_t* data, std::size_t size, std::int32_t code);

[[nodiscard]] com::ByteArray encodeCoverage(const std::vector<CoveragePolygon>& polygons);
[[nodiscard]] std::optional<std::vector<CoveragePolygon>> decodeCoverage(const com::ByteArray& bytes);
// Odd number of rings containing p (border counts as inside); false for malformed bytes.
[[nodiscard]] bool coverageContains(const com::ByteArray& bytes, GeoPoint p);

// Longitudes: two consecutive points of a line or ring are joined the short way round the earth, so
// shapes across the 180th meridian (177°E, 177°W ...) are understood by every test below. Rectangles
// with lon1 > lon2 cross the antimeridian (GeoRect).

// The longitude difference to - from, the short way round (engine units, -2^31 .. 2^31 - 1).
[[nodiscard]] inline std::int64_t longitudeDelta(std::int32_t from, std::int32_t to)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}
// The smallest rectangle holding both (either may cross the antimeridian).
[[nodiscard]] GeoRect unionOf(const GeoRect& a, const GeoRect& b);
// The rectangle as a closed ring whose edges are all shorter than 180° of longitude.
[[nodiscard]] std::vector<GeoPoint> rectangleRing(const GeoRect& r);

// Winding-number test; a point on the ring's border is inside. The ring closes itself.
[[nodiscard]] bool pointInRing(const std::vector<GeoPoint>& ring, GeoPoint p);
// Area geometry: inside an outer ring and not inside one of its holes.
[[nodiscard]] bool pointInArea(const ObjectGeometry& g, GeoPoint p);
// Squared distance in engine units from p to the segment a-b (flat, good for small distances).
[[nodiscard]] double distanceSquaredToSegment(GeoPoint p, GeoPoint a, GeoPoint b);
// True when the geometry comes within tolerance (engine units) of p (areas: inside or near the border).
[[nodiscard]] bool geometryNear(const ObjectGeometry& g, GeoPoint p, double tolerance);
// True when the geometry touches the polygon (a closed ring): a vertex inside, an edge crossing, or the
// polygon inside an area.
[[nodiscard]] bool geometryTouchesPolygon(const ObjectGeometry& g, const std::vector<GeoPoint>& polygon);

}  // namespace orveld::chartengine
