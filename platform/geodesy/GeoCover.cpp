/*
 * Keeps a set of latitude-longitude rectangles and reduces it to one bounding box with flags.
 * Longitudes are treated as positions on a circle of 2^32 units and compared by their eastward
 * distance, so spans across the antimeridian need no special case. Adding a rectangle merges it
 * with held ones of the same latitudes, and calc then folds the held pieces into the box. The
 * containment tests rest on the same distance arithmetic.
 */
#include "platform/geodesy/GeoCover.h"

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

constexpr std::uint64_t kCircle = std::uint64_t(1) << 32;

// Eastward distance from one longitude to the other. Unsigned subtraction wraps modulo 2^32 where
// signed would overflow: from INT32_MAX to INT32_MIN is 1.
std::uint64_t offsetFrom(std::int32_t from, std::int32_t to)
{
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

GeoRect wholeLongitudes(std::int32_t lat1, std::int32_t lat2) { return {INT32_MIN, lat1, INT32_MAX, lat2}; }

// The union of two longitude spans when they overlap or touch: true with the union in out.
bool joinSpans(const GeoRect& a, const GeoRect& b, GeoRect& out)
{
    const std::uint64_t spanA = longitudeSpan(a), spanB = longitudeSpan(b);
    const auto extend = [&](const GeoRect& first, std::uint64_t firstSpan, const GeoRect& second, std::uint64_t secondSpan) {
        // Tests whether second starts inside first or on its east edge. With first 0..100 and
        // second 50..200, the offset is 50 and the reach max(100, 50 + 150) = 200, giving 0..200.
        // The sum can pass 2^32, hence 64 bits.
        const std::uint64_t offset = offsetFrom(first.lon1, second.lon1);
        if (offset > firstSpan) return false;
        const std::uint64_t reach = std::max(firstSpan, offset + secondSpan);
        if (reach >= kCircle - 1) {
            out = wholeLongitudes(first.lat1, first.lat2);
        } else {
            out = first;
            out.lon2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(first.lon1) + static_cast<std::uint32_t>(reach));
        }
        return true;
    };
    // Either span may hold the other's west edge, so both orders are tried; out is left alone when
    // neither fits.
    return extend(a, spanA, b, spanB) || extend(b, spanB, a, spanA);
}

}  // namespace

std::uint64_t longitudeSpan(const GeoRect& r)
{
    if (spansWholeCircle(r)) return kCircle - 1;
    // Equal edges give 0, a single meridian and not a full turn.
    return offsetFrom(r.lon1, r.lon2);
}

bool spansWholeCircle(const GeoRect& r) { return r.lon1 == INT32_MIN && r.lon2 == INT32_MAX; }

void GeoCover::asn(const GeoRect& r) { m_rects.assign(1, r); }

void GeoCover::add(const GeoRect& r)
{
    // Inverted latitudes mean an empty rectangle, which adds nothing.
    if (r.lat1 > r.lat2) return;
    GeoRect piece = r;
    // Each merge may let the grown piece reach another one: repeat until nothing joins.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < m_rects.size(); ++i) {
            const GeoRect& held = m_rects[i];
            GeoRect u;
            if (held.lat1 != piece.lat1 || held.lat2 != piece.lat2 || !joinSpans(held, piece, u)) continue;
            piece = u;
            // This invalidates held, so the scan restarts. With 0..10 and 20..30 held, adding
            // 10..20 first makes 0..20, then 0..30 on the next pass.
            m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
            break;
        }
    }
    m_rects.push_back(piece);
}

std::uint8_t GeoCover::calc(GeoRect& out) const
{
    // Nothing held: out stays untouched.
    if (m_rects.empty()) return 0;
    std::uint8_t result = kNotEmpty | (m_rects.size() == 1 ? kSingle : kSeveral);
    GeoRect box = m_rects.front();
    for (const GeoRect& r : m_rects) {
        if (r.crossesAntimeridian()) result |= kAcrossAntimeridian;
        box.lat1 = std::min(box.lat1, r.lat1);
        box.lat2 = std::max(box.lat2, r.lat2);
        if (&r == &m_rects.front()) continue;
        // Longitudes are joined on their own with dummy latitudes, since the pieces may lie in
        // different bands.
        GeoRect lon{box.lon1, 0, box.lon2, 0};
        const GeoRect other{r.lon1, 0, r.lon2, 0};
        GeoRect u;
        if (joinSpans(lon, other, u)) {
            lon = u;
        } else {
            // Separate spans: the box reaches over the shorter gap between them.
            const std::uint64_t gapEast = offsetFrom(lon.lon2, other.lon1);   // from the box's east to r's west
            const std::uint64_t gapWest = offsetFrom(other.lon2, lon.lon1);   // from r's east to the box's west
            // Box 0..10 and piece 100..110: the gap east is 90, the gap west nearly the whole
            // circle, so the box becomes 0..110. A tie extends east.
            if (gapEast <= gapWest) lon.lon2 = other.lon2;
            else lon.lon1 = other.lon1;
            if (offsetFrom(lon.lon1, lon.lon2) == 0) lon = wholeLongitudes(0, 0);
        }
        box.lon1 = lon.lon1;
        box.lon2 = lon.lon2;
    }
    out = box;
    return result;
}

bool cross__GeoPoint_GeoRect(GeoPoint p, const GeoRect& r)
{
    if (r.lat1 > r.lat2) return false;
    return r.contains(p);
}

bool include__GeoRect_GeoRect(const GeoRect& inner, const GeoRect& outer)
{
    if (inner.lat1 > inner.lat2 || outer.lat1 > outer.lat2) return false;
    if (inner.lat1 < outer.lat1 || inner.lat2 > outer.lat2) return false;
    // The sum below would refuse an inner span that crosses the antimeridian, as its offset plus
    // span exceeds 2^32 - 1.
    if (spansWholeCircle(outer)) return true;
    const std::uint64_t offset = offsetFrom(outer.lon1, inner.lon1);
    // Inner 40..90 in outer 0..100: 40 + 50 <= 100. Shared edges count as inside.
    return offset + longitudeSpan(inner) <= longitudeSpan(outer);
}

double round(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    const double scale = std::pow(10.0, decimals);
    // Halves go away from zero, and negative decimals round left of the point: 1234 with -2 gives
    // 1200.
    return std::round(value * scale) / scale;
}

}  // namespace orveld
