/*
 * Converts geometries, attributes and coverages to and from bytes, and answers spatial questions
 * about them: extent, union, containment, nearness and contact with a polygon. Decoding goes
 * through a bounds-checked reader, and for geometries and attributes one walk serves both decoding
 * and checking. Each encoder and its reading counterpart share a layout, so they have to change
 * together. Longitudes are 32-bit values that wrap at the antimeridian, so the spatial functions
 * work on continuous 64-bit chains, eastward arcs or short-way differences instead of comparing
 * raw values.
 */
#include "platform/chartengine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace orveld::chartengine {

namespace {

// Appends values in the machine's byte order, without padding or alignment. take moves the buffer
// out, so it is the last call on a writer.
class Writer {
public:
    void u8(std::uint8_t v) { m_out.push_back(v); }
    void raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    void i32(std::int32_t v) { raw(&v, 4); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    std::vector<std::uint8_t> take() { return std::move(m_out); }

private:
    std::vector<std::uint8_t> m_out;
};

// Bounds-checked cursor over bytes it does not own. The position never passes the end, and a read
// that fails leaves it where it was.
class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : m_d(d), m_n(n) {}
    bool raw(void* dst, std::size_t n)
    {
        // Compares with what is left instead of adding n to the position, since that sum could
        // overflow for a huge n.
        if (m_n - m_pos < n) return false;
        std::memcpy(dst, m_d + m_pos, n);
        m_pos += n;
        return true;
    }
    bool u8(std::uint8_t& v) { return raw(&v, 1); }
    bool i32(std::int32_t& v) { return raw(&v, 4); }
    bool u32(std::uint32_t& v) { return raw(&v, 4); }
    bool f32(float& v) { return raw(&v, 4); }
    bool f64(double& v) { return raw(&v, 8); }
    bool skip(std::size_t n)
    {
        if (m_n - m_pos < n) return false;
        m_pos += n;
        return true;
    }
    // The next n bytes, passed over; null when fewer are left.
    const std::uint8_t* take(std::size_t n)
    {
        // Points into the caller's buffer, so it is valid only as long as those bytes are.
        const std::uint8_t* at = m_d + m_pos;
        return skip(n) ? at : nullptr;
    }
    [[nodiscard]] std::size_t left() const { return m_n - m_pos; }
    [[nodiscard]] bool atEnd() const { return m_pos == m_n; }

private:
    const std::uint8_t* m_d;
    std::size_t m_n;
    std::size_t m_pos = 0;
};

constexpr std::uint8_t kGeometryVersion = 1;

// The stored values that readGeometry accepts before it casts the byte to Primitive; a new stored
// primitive has to be added here too.
bool validPrimitive(std::uint8_t p)
{
    return p == 0 || p == 1 || p == 2 || p == 3 || p == 6;
}

// Points are stored as x, y pairs of int32 in the machine's order: the layout of GeoPoint, read as one block.
static_assert(sizeof(GeoPoint) == 8 && offsetof(GeoPoint, x) == 0 && offsetof(GeoPoint, y) == 4 && std::is_trivially_copyable_v<GeoPoint>);

// Into pts, or passed over when pts is null.
bool readPoints(Reader& r, std::vector<GeoPoint>* pts)
{
    std::uint32_t n = 0;
    // The count is checked against the bytes left before anything is allocated, so a corrupt count
    // cannot cause a huge resize. With 20 bytes left, at most 2 points pass.
    if (!r.u32(n) || n > r.left() / 8) return false;
    if (!pts) return r.skip(std::size_t{n} * sizeof(GeoPoint));
    pts->resize(n);
    // For no points the read is skipped, because data() of an empty vector may be null.
    return n == 0 || r.raw(pts->data(), std::size_t{n} * sizeof(GeoPoint));
}

// One walk of the stored geometry for decoding (out given) and for checking (out null), so a check accepts
// exactly the bytes a decode accepts.
bool readGeometry(const std::uint8_t* data, std::size_t size, ObjectGeometry* out)
{
    Reader r(data, size);
    std::uint8_t version = 0, prim = 0;
    std::uint32_t parts = 0;
    // A part takes at least 5 bytes, its flag and its point count, which bounds the number of
    // parts before the vectors are sized.
    if (!r.u8(version) || version != kGeometryVersion || !r.u8(prim) || !validPrimitive(prim) || !r.u32(parts) ||
        parts > r.left() / 5)
        return false;
    if (out) {
        out->primitive = static_cast<Primitive>(prim);
        out->parts.resize(parts);
        out->ringIsOuter.resize(parts);
    }
    for (std::uint32_t i = 0; i < parts; ++i) {
        std::uint8_t outer = 0;
        if (!r.u8(outer) || outer > 1 || !readPoints(r, out ? &out->parts[i] : nullptr)) return false;
        if (out) out->ringIsOuter[i] = outer != 0;
    }
    std::uint32_t depths = 0;
    if (!r.u32(depths) || depths > r.left() / 4) return false;
    const std::size_t depthBytes = std::size_t{depths} * sizeof(float);
    // Bytes left over after the depths make the geometry invalid, in a check as in a decode.
    if (!out) return r.skip(depthBytes) && r.atEnd();
    out->depths.resize(depths);
    if (depths > 0 && !r.raw(out->depths.data(), depthBytes)) return false;
    return r.atEnd();
}

// One walk of the stored attributes: each one's code, value kind and value bytes (the text's bytes, or the
// number's) go to visit. False for malformed bytes.
template <class Visit>
bool readAttributes(const std::uint8_t* data, std::size_t size, Visit&& visit)
{
    Reader r(data, size);
    std::uint32_t n = 0;
    // The smallest possible entry is 5 bytes: a four-byte code and the type byte.
    if (!r.u32(n) || n > r.left() / 5) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int32_t code = 0;
        std::uint8_t type = 0;
        if (!r.i32(code) || !r.u8(type)) return false;
        std::uint32_t len = 0;
        // Numbers have a fixed length and only text stores its own. An unknown type has to fail,
        // since the start of the next entry could not be found.
        if (type == com::VT_I4) len = 4;
        else if (type == com::VT_R8) len = 8;
        else if (type != com::VT_BSTR || !r.u32(len) || len > r.left()) return false;
        const std::uint8_t* value = r.take(len);
        if (!value) return false;
        // Runs before the rest has been checked, so callers have to discard what they collected
        // when the walk returns false.
        visit(code, type, value, len);
    }
    return r.atEnd();
}

com::Variant attributeVariant(std::uint8_t type, const std::uint8_t* value, std::uint32_t len)
{
    if (type == com::VT_I4) {
        std::int32_t v = 0;
        // Copied because the value may lie at any offset in the buffer, not at one aligned for the
        // type. The walk has already made sure that the bytes are there.
        std::memcpy(&v, value, 4);
        return com::Variant::fromInt32(v);
    }
    if (type == com::VT_R8) {
        double v = 0;
        std::memcpy(&v, value, 8);
        return com::Variant::fromDouble(v);
    }
    return com::Variant::fromString(std::string(reinterpret_cast<const char*>(value), len));
}

}  // namespace

namespace {

constexpr std::int64_t kFullCircle = std::int64_t(1) << 32;   // 360° in engine units

// A longitude interval going east from start over length units (0 .. kFullCircle).
struct LonArc {
    std::int32_t start = 0;
    std::int64_t length = 0;
};

LonArc arcOf(const GeoRect& r)
{
    // These bounds lie 2^32 - 1 units apart, one short of a full turn, but they are the form in
    // which setLongitudes writes the whole circle.
    if (r.lon1 == INT32_MIN && r.lon2 == INT32_MAX) return {INT32_MIN, kFullCircle};
    return {r.lon1, r.lonSpan()};
}

// The shorter of the two arcs that start at one of a and b and hold both.
LonArc unionArc(const LonArc& a, const LonArc& b)
{
    if (a.length >= kFullCircle || b.length >= kFullCircle) return {INT32_MIN, kFullCircle};
    auto offset = [](std::int32_t from, std::int32_t to) {
        // Unsigned subtraction gives the distance going east, also across the antimeridian: from
        // 2147483640 to -2147483640 it is 16.
        return static_cast<std::int64_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    };
    // The length needed from a's start to reach the end of both arcs. With a at 0 for 10 units and
    // b at 100 for 20, it is 120 from a but 4294967206 from b, so a's start is taken.
    const std::int64_t fromA = std::max(a.length, offset(a.start, b.start) + b.length);
    const std::int64_t fromB = std::max(b.length, offset(b.start, a.start) + a.length);
    LonArc u = fromA <= fromB ? LonArc{a.start, fromA} : LonArc{b.start, fromB};
    if (u.length >= kFullCircle) return {INT32_MIN, kFullCircle};
    return u;
}

void setLongitudes(GeoRect& r, const LonArc& arc)
{
    // A full turn would end where it starts and read as an empty interval, and one unit less would
    // end just west of its start. Both are written as the whole range.
    if (arc.length >= kFullCircle - 1) {
        r.lon1 = INT32_MIN;
        r.lon2 = INT32_MAX;
        return;
    }
    r.lon1 = arc.start;
    // Unsigned addition wraps past the antimeridian, which leaves lon2 below lon1; that is how a
    // crossing rectangle is told from others.
    r.lon2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(arc.start) + static_cast<std::uint32_t>(arc.length));
    // An interval ending exactly on the 180th meridian stays east of it rather than crossing it.
    if (r.lon2 == INT32_MIN && r.lon1 > INT32_MIN) r.lon2 = INT32_MAX;
}

// Points with continuous longitudes (no jump at the antimeridian), relative to a reference longitude.
struct LocalPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The chain's first point is placed the short way from refLon, each further point the short way from
// the one before it.
std::vector<LocalPoint> localChain(const std::vector<GeoPoint>& chain, std::int32_t refLon)
{
    std::vector<LocalPoint> out;
    out.reserve(chain.size());
    std::int64_t x = 0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // The sum may leave the 32-bit range. With 2147483640 as the reference and as the first
        // point, a next point at -2147483640 lands at 16, not almost a full turn to the west.
        x = i == 0 ? longitudeDelta(refLon, chain[0].x) : x + longitudeDelta(chain[i - 1].x, chain[i].x);
        out.push_back({x, chain[i].y});
    }
    return out;
}

// Winding number by quadrant transitions; a vertex or an edge through p counts as inside.
bool windingContains(const std::vector<LocalPoint>& ring, LocalPoint p)
{
    if (ring.empty()) return false;
    // Clockwise from the lower left: 0 lower left, 1 upper left, 2 upper right, 3 lower right.
    // Points straight left or below count as 0, straight right or above as 2, so each position
    // other than p itself has exactly one quadrant.
    auto quadrant = [&](LocalPoint v, bool& on) {
        const std::int64_t dx = v.x - p.x, dy = v.y - p.y;
        if (dx < 0) return dy > 0 ? 1 : 0;
        if (dx > 0) return dy < 0 ? 3 : 2;
        if (dy > 0) return 2;
        if (dy < 0) return 0;
        on = true;
        return 0;
    };
    bool on = false;
    std::size_t n = ring.size();
    // A repeated closing point is dropped because the loop closes the ring itself; open and closed
    // rings therefore give the same answer.
    if (n > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) --n;
    int sum = 0;
    int q0 = quadrant(ring[0], on);
    if (on) return true;
    for (std::size_t i = 1; i <= n; ++i) {
        const LocalPoint a = ring[i - 1], b = ring[i % n];
        const int q1 = quadrant(b, on);
        if (on) return true;
        // A difference of 3 is really one step the other way round, from 0 back to 3. A difference
        // of 2 is ambiguous: the edge may pass p on either side, so the cross product has to
        // decide.
        int d = q1 - q0;
        if (d == 3) d = -1;
        else if (d == -3) d = 1;
        else if (d == 2 || d == -2) {
            // Unwrapped differences reach 2^33: the products need more than 64 bits.
            const __int128 cross = static_cast<__int128>(b.x - a.x) * (p.y - a.y) - static_cast<__int128>(b.y - a.y) * (p.x - a.x);
            // An edge through p joins opposite quadrants, so this is the one place to test for it.
            // Otherwise the sign gives the side: for p at (0, 0), the edge from (-5, -1) to (5, 3)
            // gives -10, passes above p and turns clockwise, +2.
            if (cross == 0) return true;
            // The quadrants run clockwise: an edge passing to the right of p turns by +2.
            d = cross > 0 ? -2 : 2;
        }
        sum += d;
        q0 = q1;
    }
    // Each turn around p adds 4 or -4, so the ring's direction does not matter.
    return sum != 0;
}

}  // namespace

GeoRect ObjectGeometry::extent() const
{
    // The latitudes start inverted, so the first point sets both of them; the longitudes are
    // filled in at the end from the arc.
    GeoRect r{0, INT32_MAX, 0, INT32_MIN};
    bool any = false;
    LonArc lon;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        std::int64_t x = 0, lo = 0, hi = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            // Longitudes are followed relative to the part's first point. A part going from 100 to
            // 300 and then to 50 has offsets 0, 200 and -50, which gives an arc starting at 50
            // with length 250.
            if (i > 0) x += longitudeDelta(part[i - 1].x, part[i].x);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            r.lat1 = std::min(r.lat1, part[i].y);
            r.lat2 = std::max(r.lat2, part[i].y);
        }
        const LonArc arc{static_cast<std::int32_t>(static_cast<std::uint32_t>(part[0].x) + static_cast<std::uint32_t>(lo)),
                         std::min(hi - lo, kFullCircle)};
        // Parts are joined as arcs, because a plain minimum and maximum would stretch a geometry
        // at the antimeridian around the whole earth.
        lon = any ? unionArc(lon, arc) : arc;
        any = true;
    }
    if (!any) return {};
    setLongitudes(r, lon);
    return r;
}

GeoRect unionOf(const GeoRect& a, const GeoRect& b)
{
    GeoRect r{0, std::min(a.lat1, b.lat1), 0, std::max(a.lat2, b.lat2)};
    // In degrees, 170..-170 and -175..-160 join to 170..-160, still crossing the antimeridian.
    setLongitudes(r, unionArc(arcOf(a), arcOf(b)));
    return r;
}

// A closed ring, anticlockwise from the south-west corner. localChain takes each step the short
// way, so an edge longer than half a turn would run around the wrong side of the earth.
std::vector<GeoPoint> rectangleRing(const GeoRect& r)
{
    // Midpoints on the southern and northern edges keep every edge below 180° of longitude.
    const std::int32_t mid = r.centreLon();
    return {{r.lon1, r.lat1}, {mid, r.lat1}, {r.lon2, r.lat1}, {r.lon2, r.lat2}, {mid, r.lat2}, {r.lon1, r.lat2}, {r.lon1, r.lat1}};
}

bool ObjectGeometry::empty() const
{
    return std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.empty(); });
}

// Layout: version, primitive, part count; for each part a flag, a point count and the points; then
// the depth count and the depths. An empty geometry takes 10 bytes, one with a single two-point
// part and no depths 31.
std::vector<std::uint8_t> encodeGeometry(const ObjectGeometry& g)
{
    Writer w;
    w.u8(kGeometryVersion);
    w.u8(static_cast<std::uint8_t>(g.primitive));
    w.u32(static_cast<std::uint32_t>(g.parts.size()));
    for (std::size_t i = 0; i < g.parts.size(); ++i) {
        // The flag list may be shorter than the part list; a part without a flag is written as 0.
        w.u8(i < g.ringIsOuter.size() && g.ringIsOuter[i] ? 1 : 0);
        w.u32(static_cast<std::uint32_t>(g.parts[i].size()));
        for (const auto& p : g.parts[i]) {
            w.i32(p.x);
            w.i32(p.y);
        }
    }
    w.u32(static_cast<std::uint32_t>(g.depths.size()));
    for (float d : g.depths) w.f32(d);
    return w.take();
}

std::optional<ObjectGeometry> decodeGeometry(const std::uint8_t* data, std::size_t size)
{
    ObjectGeometry g;
    if (!readGeometry(data, size, &g)) return std::nullopt;
    return g;
}

bool geometryBytesValid(const std::uint8_t* data, std::size_t size) { return readGeometry(data, size, nullptr); }

std::vector<std::uint8_t> encodeAttributes(const std::vector<ObjectAttribute>& attributes)
{
    Writer w;
    w.u32(static_cast<std::uint32_t>(attributes.size()));
    for (const auto& a : attributes) {
        w.i32(a.code);
        switch (a.value.vt()) {
        case com::VT_I4:
            w.u8(com::VT_I4);
            w.i32(*a.value.toInt32());
            break;
        // Single precision is widened, so it comes back as a double.
        case com::VT_R8:
        case com::VT_R4:
            w.u8(com::VT_R8);
            w.f64(*a.value.toDouble());
            break;
        // Any other type is stored as its text and decodes as a string, so its original type is
        // lost.
        default: {
            const std::string s = a.value.toString();
            w.u8(com::VT_BSTR);
            w.u32(static_cast<std::uint32_t>(s.size()));
            w.raw(s.data(), s.size());
        }
        }
    }
    return w.take();
}

std::optional<std::vector<ObjectAttribute>> decodeAttributes(const std::uint8_t* data, std::size_t size)
{
    std::vector<ObjectAttribute> out;
    if (std::uint32_t n = 0; size >= 4) {
        std::memcpy(&n, data, 4);
        // Only a hint: the count is not verified yet, so the reservation is limited to what the
        // bytes could hold at 5 per entry.
        out.reserve(std::min<std::size_t>(n, size / 5));
    }
    const bool ok = readAttributes(data, size, [&](std::int32_t code, std::uint8_t type, const std::uint8_t* value, std::uint32_t len) {
        out.push_back({code, attributeVariant(type, value, len)});
    });
    if (!ok) return std::nullopt;
    return out;
}

bool attributeBytesValid(const std::uint8_t* data, std::size_t size)
{
    return readAttributes(data, size, [](std::int32_t, std::uint8_t, const std::uint8_t*, std::uint32_t) {});
}

// The first entry with the code wins, and only that one is turned into a variant. The walk still
// goes to the end, so malformed bytes after a match also give nullopt.
std::optional<com::Variant> findAttribute(const std::uint8_t* data, std::size_t size, std::int32_t code)
{
    std::optional<com::Variant> found;
    const bool ok = readAttributes(data, size, [&](std::int32_t c, std::uint8_t type, const std::uint8_t* value, std::uint32_t len) {
        if (c == code && !found) found = attributeVariant(type, value, len);
    });
    return ok ? found : std::nullopt;
}

// Each polygon stores its hole count before the point count of its outer ring; every hole then
// carries its own count. One triangle of 3 points without holes takes 40 bytes.
com::ByteArray encodeCoverage(const std::vector<CoveragePolygon>& polygons)
{
    com::ByteArray out;
    out.appendInt32(0);
    out.appendInt32(static_cast<std::int32_t>(polygons.size()));
    for (const auto& poly : polygons) {
        out.appendInt32(static_cast<std::int32_t>(poly.holes.size()));
        out.appendInt32(static_cast<std::int32_t>(poly.outer.size()));
        for (const auto& p : poly.outer) {
            out.appendInt32(p.x);
            out.appendInt32(p.y);
        }
        for (const auto& hole : poly.holes) {
            out.appendInt32(static_cast<std::int32_t>(hole.size()));
            for (const auto& p : hole) {
                out.appendInt32(p.x);
                out.appendInt32(p.y);
            }
        }
    }
    return out;
}

std::optional<std::vector<CoveragePolygon>> decodeCoverage(const com::ByteArray& bytes)
{
    Reader r(bytes.data(), bytes.size());
    std::int32_t lead = 0, count = 0;
    // Negative counts are refused before the cast, which would make them huge. A polygon needs at
    // least 8 bytes for its two counts.
    if (!r.i32(lead) || !r.i32(count) || count < 0 || static_cast<std::size_t>(count) > r.left() / 8)
        return std::nullopt;
    auto readRing = [&r](std::int32_t n, std::vector<GeoPoint>& ring) {
        if (n < 0 || static_cast<std::size_t>(n) > r.left() / 8) return false;
        ring.resize(static_cast<std::size_t>(n));
        for (auto& p : ring)
            if (!r.i32(p.x) || !r.i32(p.y)) return false;
        return true;
    };
    std::vector<CoveragePolygon> out(static_cast<std::size_t>(count));
    for (auto& poly : out) {
        std::int32_t holes = 0, points = 0;
        // A hole needs at least the 4 bytes of its count, which bounds the resize below.
        if (!r.i32(holes) || !r.i32(points) || holes < 0 || static_cast<std::size_t>(holes) > r.left() / 4 ||
            !readRing(points, poly.outer))
            return std::nullopt;
        poly.holes.resize(static_cast<std::size_t>(holes));
        for (auto& hole : poly.holes) {
            std::int32_t n = 0;
            if (!r.i32(n) || !readRing(n, hole)) return std::nullopt;
        }
    }
    return out;
}

bool coverageContains(const com::ByteArray& bytes, GeoPoint p)
{
    const auto polys = decodeCoverage(bytes);
    if (!polys) return false;
    for (const auto& poly : *polys) {
        // Even-odd rule within one polygon: a point in the outer ring and in a hole counts 2 and
        // is not covered. Ring edges count as inside, so a point on the edge of a hole is not
        // covered either.
        int count = pointInRing(poly.outer, p) ? 1 : 0;
        for (const auto& h : poly.holes) count += pointInRing(h, p) ? 1 : 0;
        if (count % 2 == 1) return true;
    }
    return false;
}

bool pointInRing(const std::vector<GeoPoint>& ring, GeoPoint p)
{
    if (ring.empty()) return false;
    // With p's longitude as the reference, p itself lies at x = 0.
    const auto local = localChain(ring, p.x);
    // The ring's span tells at which turn of the earth p can meet it; if none fits, the winding
    // test is not needed.
    std::int64_t lo = local[0].x, hi = local[0].x;
    for (const auto& v : local) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
    }
    // A ring wider than 180° may hold the point one turn of the earth away from where its first vertex
    // put it.
    for (const std::int64_t px : {std::int64_t(0), kFullCircle, -kFullCircle})
        if (px >= lo && px <= hi) return windingContains(local, {px, p.y});
    return false;
}

bool pointInArea(const ObjectGeometry& g, GeoPoint p)
{
    int count = 0;
    for (std::size_t i = 0; i < g.parts.size(); ++i) {
        // The fallback matters for geometries built in memory without flags, where the first part
        // is then the outer ring; decoded ones have a flag for every part.
        const bool outer = i < g.ringIsOuter.size() ? g.ringIsOuter[i] : i == 0;
        if (pointInRing(g.parts[i], p)) count += outer ? 1 : -1;
    }
    // Outer rings add and holes subtract, so an island inside a hole gives 1 - 1 + 1 = 1 and is
    // inside again.
    return count > 0;
}

double distanceSquaredToSegment(GeoPoint p, GeoPoint a, GeoPoint b)
{
    // Relative to p, so that a segment across the antimeridian is as near as it looks.
    const double ax = static_cast<double>(longitudeDelta(p.x, a.x));
    const double ay = double(a.y) - p.y;
    const double bx = static_cast<double>(longitudeDelta(a.x, b.x)), by = double(b.y) - a.y;
    const double px = -ax, py = -ay;
    const double len2 = bx * bx + by * by;
    // Position of the nearest point along the segment, 0 at a and 1 at b. A segment of zero length
    // keeps 0, which gives the distance to a; geometryNear uses this for single points.
    double t = len2 > 0 ? (px * bx + py * by) / len2 : 0.0;
    // Beyond an end the end itself is nearest: for a (0, 0), b (10, 0) and p (13, 4), t falls from
    // 1.3 to 1 and the result is 9 + 16 = 25.
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - t * bx, dy = py - t * by;
    return dx * dx + dy * dy;
}

bool geometryNear(const ObjectGeometry& g, GeoPoint p, double tolerance)
{
    // Squared once here, so that no comparison needs a square root.
    const double tol2 = tolerance * tolerance;
    if (g.primitive == Primitive::Area && pointInArea(g, p)) return true;
    for (std::size_t i = 0; i < g.parts.size(); ++i) {
        const auto& part = g.parts[i];
        // A part with one point has no segment and would never match in the loop below, so it is
        // measured as a point whatever the primitive.
        if (g.primitive == Primitive::Point || g.primitive == Primitive::PointSet || part.size() == 1) {
            for (const auto& v : part)
                if (distanceSquaredToSegment(p, v, v) <= tol2) return true;
            continue;
        }
        // Area outlines are measured too, so a point just outside an area still matches within the
        // tolerance.
        for (std::size_t k = 1; k < part.size(); ++k)
            if (distanceSquaredToSegment(p, part[k - 1], part[k]) <= tol2) return true;
    }
    return false;
}

namespace {
// The side of the line from a to b on which c lies: 1 left, -1 right, 0 on it. Computed in double
// because the products can exceed 64 bits.
int orientation(LocalPoint a, LocalPoint b, LocalPoint c)
{
    const double v = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
bool segmentsCross(LocalPoint a, LocalPoint b, LocalPoint c, LocalPoint d)
{
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    // Each segment's ends lie on different sides of the other one, or one end lies on it, so they
    // meet.
    if (o1 != o2 && o3 != o4) return true;
    // Called only for a point already known to be on the line, where a bounding-box test is
    // enough. This catches overlapping collinear segments, whose four orientations are all 0.
    auto onSeg = [](LocalPoint p, LocalPoint q, LocalPoint r) {
        return std::min(p.x, r.x) <= q.x && q.x <= std::max(p.x, r.x) && std::min(p.y, r.y) <= q.y && q.y <= std::max(p.y, r.y);
    };
    return (o1 == 0 && onSeg(a, c, b)) || (o2 == 0 && onSeg(a, d, b)) || (o3 == 0 && onSeg(c, a, d)) ||
           (o4 == 0 && onSeg(c, b, d));
}
}  // namespace

bool geometryTouchesPolygon(const ObjectGeometry& g, const std::vector<GeoPoint>& polygon)
{
    if (polygon.empty()) return false;
    // Everything relative to the polygon's first point, longitudes continuous across the antimeridian.
    const std::int32_t ref = polygon.front().x;
    const auto poly = localChain(polygon, ref);
    std::vector<std::vector<LocalPoint>> parts;
    parts.reserve(g.parts.size());
    for (const auto& part : g.parts) parts.push_back(localChain(part, ref));
    // One vertex inside the polygon settles it; for points this is the whole test.
    for (const auto& part : parts)
        for (const auto& v : part)
            if (windingContains(poly, v)) return true;
    // Catches a polygon lying wholly inside the area, where no area vertex is in the polygon and
    // no edges meet. One corner is enough, because a polygon only partly inside is found by the
    // edge test.
    if (g.primitive == Primitive::Area && pointInArea(g, polygon.front())) return true;
    if (g.primitive != Primitive::Line && g.primitive != Primitive::Area) return false;
    const std::size_t n = poly.size();
    for (const auto& part : parts) {
        const std::size_t m = part.size();
        // Area rings get an edge from the last point back to the first, lines do not. The check
        // for m keeps the unsigned subtraction from wrapping on an empty part.
        const std::size_t edges = g.primitive == Primitive::Area ? m : (m > 0 ? m - 1 : 0);
        for (std::size_t k = 0; k < edges; ++k) {
            const LocalPoint a = part[k], b = part[(k + 1) % m];
            for (std::size_t i = 0; i < n; ++i)
                if (segmentsCross(a, b, poly[i], poly[(i + 1) % n])) return true;
        }
    }
    return false;
}

}  // namespace orveld::chartengine
