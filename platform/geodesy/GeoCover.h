// GeoCover: a list of geographic rectangles describing one area (the visible part of a chart, the
// longitudes a polyline passes), with the rectangle tests the chart catalogue and the manual-update geometry
// use. Rectangles may cross the antimeridian (lon1 > lon2, GeoRect.h).
//
// add() merges: a rectangle with the same latitudes as one already held joins it when their longitude
// spans overlap or touch, so that the cover stays a list of separate pieces. A union that reaches round the
// whole circle becomes the whole-longitude rectangle {INT32_MIN, lat1, INT32_MAX, lat2}.
//
// calc() gives the bounding rectangle and a result byte:
//   bit 0 (1)  the cover holds at least one rectangle
//   bit 1 (2)  it holds exactly one rectangle
//   bit 3 (8)  it holds more than one rectangle
//   bit 4 (16) one of its rectangles crosses the antimeridian
// so "bit 1 set, bits 3 and 4 clear" tells one plain rectangle.
//
// Thread safety: a plain value.
//
// Example:
//   orveld::GeoCover view;
//   view.asn(visible);
//   orveld::GeoRect box;
//   if ((view.calc(box) & 0x1A) == 2) clipOnce(box);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geodesy/GeoRect.h"

namespace orveld {

class GeoCover {
public:
    static constexpr std::uint8_t kNotEmpty = 1;
    static constexpr std::uint8_t kSingle = 2;
    static constexpr std::uint8_t kSeveral = 8;
    static constexpr std::uint8_t kAcrossAntimeridian = 16;

    // The cover becomes the one rectangle.
    void asn(const GeoRect& r);
    // Adds the rectangle, merging it with the pieces it extends (see above). A rectangle whose south lies
    // north of its north is empty and ignored.
    void add(const GeoRect& r);
    // The bounding rectangle of all pieces into out (unchanged for an empty cover) and the result byte.
    std::uint8_t calc(GeoRect& out) const;
    void clear() { m_rects.clear(); }

    [[nodiscard]] const std::vector<GeoRect>& rects() const { return m_rects; }
    [[nodiscard]] bool empty() const { return m_rects.empty(); }

private:
    std::vector<GeoRect> m_rects;
};

// The longitude span eastwards from lon1 to lon2 as an unsigned count of units (2^32 - 1 for the whole circle
// as INT32_MIN..INT32_MAX).
[[nodiscard]] std::uint64_t longitudeSpan(const GeoRect& r);
// Whether the whole-longitude marker (lon1 INT32_MIN, lon2 INT32_MAX).
[[nodiscard]] bool spansWholeCircle(const GeoRect& r);

// True when the point lies in the rectangle, its border included.
[[nodiscard]] bool cross__GeoPoint_GeoRect(GeoPoint p, const GeoRect& r);
// True when `outer` contains `inner` (borders included); either may cross the antimeridian. An empty
// rectangle (south north of north) is contained in nothing and contains nothing.
[[nodiscard]] bool include__GeoRect_GeoRect(const GeoRect& inner, const GeoRect& outer);

// value rounded half away from zero to the given number of decimals (0: a whole number).
[[nodiscard]] double round(double value, int decimals);

}  // namespace orveld
