/*
 * Writes object geometry and attribute values as packed bytes and reads such bytes back with
 * bounds checks. encodeMetricsBlob runs writeGeometry twice, first with a BlobWriter that has no
 * buffer and just counts, then into an array of exactly that size. The BlobReader methods all draw
 * their bytes through take, which throws when too few are left. Attribute records carry a code, a
 * type and a value whose layout depends on the type, so writeAttributeRecord and
 * readAttributeRecord must change together.
 */
#include "platform/chartengine/MetricsBlob.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <QtCore/QString>

#include "platform/os/TextCodec.h"

namespace orveld::chartengine {

namespace {

// Damaged input leaves by exception, so the nested reads need no status checks, but whoever drives
// a BlobReader has to be ready for HResultError.
[[noreturn]] void refuse() { throw com::HResultError(com::E_FAIL); }

// Element types whose arrays the reader takes.
bool readableElement(com::VARTYPE t)
{
    switch (t) {
    case com::VT_I1: case com::VT_UI1: case com::VT_I2: case com::VT_BOOL: case com::VT_UI2:
    case com::VT_I4: case com::VT_R4: case com::VT_UI4: case com::VT_INT: case com::VT_R8: return true;
    default: return false;
    }
}

void writeAttributeList(BlobWriter& w) { w.u32(0); }

// The points go into a temporary line because the bounding rectangle comes from
// ObjectGeometry::extent. The order of the fields is the format.
void writeEdge(BlobWriter& w, const std::vector<GeoPoint>& points, std::uint32_t flags)
{
    ObjectGeometry one;
    one.primitive = Primitive::Line;
    one.parts.push_back(points);
    w.id({});
    w.u32(flags);
    w.rect(one.extent());
    w.u32(static_cast<std::uint32_t>(points.size()));
    for (const GeoPoint& p : points) w.point(p);
    writeAttributeList(w);
}

void writeGeometry(BlobWriter& w, const ObjectGeometry& g, std::uint32_t edgeFlags)
{
    w.u32(0);
    // One empty part turns the whole geometry into kMetricsNone. The point case below relies on
    // this when it takes the first point of the first part.
    const bool usable = !g.empty() && std::all_of(g.parts.begin(), g.parts.end(), [](const auto& p) { return !p.empty(); });
    if (!usable) {
        w.u32(kMetricsNone);
        return;
    }
    switch (g.primitive) {
    case Primitive::Point:
        w.u32(kMetricsPoint);
        w.id({});
        w.point(g.parts.front().front());
        writeAttributeList(w);
        break;
    case Primitive::Line:
        w.u32(kMetricsLine);
        w.u32(static_cast<std::uint32_t>(g.parts.size()));
        for (const auto& part : g.parts) writeEdge(w, part, edgeFlags);
        break;
    case Primitive::Area:
        w.u32(kMetricsArea);
        // All parts become rings of a single face, and each ring is written as a single edge. An
        // area with one hole gives 1 face, 2 rings and 1 edge in each ring, with the ring's
        // rectangle repeated in its edge.
        w.u32(1);
        w.id({});
        w.u32(static_cast<std::uint32_t>(g.parts.size()));
        for (const auto& ring : g.parts) {
            ObjectGeometry one;
            one.primitive = Primitive::Line;
            one.parts.push_back(ring);
            w.id({});
            w.u32(0);
            w.rect(one.extent());
            w.u32(1);
            writeEdge(w, ring, edgeFlags);
        }
        break;
    default:
        w.u32(kMetricsNone);
        break;
    }
}

}  // namespace

void BlobWriter::bytes(const void* data, std::size_t n)
{
    // Without a buffer only the size advances, which is the measuring pass. With one, nothing
    // checks its end, so it must hold at least what that pass counted.
    if (m_out && n) std::memcpy(m_out + m_size, data, n);
    m_size += n;
}

void BlobWriter::rect(const GeoRect& r)
{
    i32(r.lon1);
    i32(r.lat1);
    i32(r.lon2);
    i32(r.lat2);
}

void BlobWriter::point(GeoPoint p)
{
    i32(p.x);
    i32(p.y);
}

const std::uint8_t* BlobReader::take(std::size_t n)
{
    // Compared with the bytes left instead of adding n to the position, so a huge n cannot wrap
    // around. The returned pointer refers to the reader's own data and lives no longer than that
    // data.
    if (n > left()) refuse();
    const std::uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}

void BlobReader::bytes(void* out, std::size_t n)
{
    const std::uint8_t* p = take(n);
    if (n) std::memcpy(out, p, n);
}

std::uint32_t BlobReader::u32()
{
    // Copied bytewise because a value can start at any offset, aligned or not.
    std::uint32_t v;
    bytes(&v, 4);
    return v;
}

std::int32_t BlobReader::i32()
{
    std::int32_t v;
    bytes(&v, 4);
    return v;
}

std::uint16_t BlobReader::u16()
{
    std::uint16_t v;
    bytes(&v, 2);
    return v;
}

BlobId BlobReader::id()
{
    BlobId v;
    bytes(v.data(), v.size());
    return v;
}

GeoRect BlobReader::rect()
{
    GeoRect r;
    r.lon1 = i32();
    r.lat1 = i32();
    r.lon2 = i32();
    r.lat2 = i32();
    return r;
}

GeoPoint BlobReader::point()
{
    GeoPoint p;
    p.x = i32();
    p.y = i32();
    return p;
}

std::uint32_t BlobReader::count(std::size_t minRecordBytes)
{
    const std::uint32_t n = u32();
    // Rejects a count that the remaining bytes could not hold before a caller sizes anything by
    // it. With 100 bytes left and records of at least 24, 4 passes and 5 is refused. A minimum of
    // 0 turns the check off.
    if (minRecordBytes && n > left() / minRecordBytes) refuse();
    return n;
}

// Returns the bytes the record takes, which also holds in a measuring pass because the size
// advances there too.
std::size_t writeAttributeRecord(BlobWriter& w, std::int32_t code, const com::Variant& value)
{
    const std::size_t start = w.size();
    const com::VARTYPE vt = value.vt();
    // The form without a value is 6 bytes, code and VT_EMPTY. Empty arrays and empty texts take it
    // as well, so they read back as an empty variant and not as their former type.
    const auto empty = [&] {
        w.i32(code);
        w.u16(com::VT_EMPTY);
    };
    if (vt & com::VT_ARRAY) {
        const com::ByteArray* raw = value.array();
        const std::uint32_t n = value.elementCount();
        if (!raw || n == 0) {
            empty();
        } else {
            w.i32(code);
            w.u16(vt);
            // The count is in elements, not bytes: three VT_R8 values take 4 + 2 + 4 + 24 = 34
            // bytes.
            w.i32(static_cast<std::int32_t>(n));
            w.bytes(raw->data(), static_cast<std::size_t>(n) * com::elementSizeOf(value.elementType()));
        }
        return w.size() - start;
    }
    if (vt == com::VT_BSTR) {
        const std::string* text = value.text();
        if (!text || text->empty()) {
            empty();
        } else {
            const QString wide = os::toQString(*text);
            w.i32(code);
            w.u16(vt);
            // Counts UTF-16 units without a terminator. "abc" takes 4 + 2 + 4 + 6 = 16 bytes, and
            // a character outside the basic plane counts as two.
            w.i32(static_cast<std::int32_t>(wide.size()));
            w.bytes(wide.utf16(), static_cast<std::size_t>(wide.size()) * 2);
        }
        return w.size() - start;
    }
    const std::uint32_t size = com::elementSizeOf(vt);
    if (size == 0 || vt == com::VT_EMPTY) {
        empty();
        return w.size() - start;
    }
    w.i32(code);
    w.u16(vt);
    if (vt == com::VT_R4) {
        const float f = static_cast<float>(value.toDouble().value_or(0.0));
        w.bytes(&f, 4);
    } else if (vt == com::VT_R8 || vt == com::VT_DATE) {
        const double d = value.toDouble().value_or(0.0);
        w.bytes(&d, 8);
    } else {
        // Widened to 64 bits so that one path serves each integer width; a value that does not
        // convert is stored as 0.
        const std::int64_t i = value.integer().value_or(0);
        w.bytes(&i, size);   // little-endian: the low bytes
    }
    return w.size() - start;
}

void readAttributeRecord(BlobReader& r, std::int32_t& code, com::Variant& value)
{
    code = r.i32();
    const com::VARTYPE vt = r.u16();
    value = com::Variant();
    if (code <= 0) return;
    if (vt & com::VT_ARRAY) {
        const com::VARTYPE element = static_cast<com::VARTYPE>(vt & ~com::VT_ARRAY);
        if (!readableElement(element)) return;
        const std::int32_t n = r.i32();
        const std::uint32_t size = com::elementSizeOf(element);
        // The sign is tested before the casts, and the product is formed in 64 bits, so a large
        // count cannot wrap to a small size and pass.
        if (n < 0 || static_cast<std::uint64_t>(n) * size > r.left()) refuse();
        const std::uint8_t* p = r.take(static_cast<std::size_t>(n) * size);
        value = com::Variant::fromArray(element, com::ByteArray(std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(n) * size)));
        return;
    }
    switch (vt) {
    case com::VT_BSTR: {
        const std::int32_t n = r.i32();
        if (n < 0 || static_cast<std::uint64_t>(n) * 2 > r.left()) refuse();
        const std::uint8_t* p = r.take(static_cast<std::size_t>(n) * 2);
        if (n == 0) return;
        // Copied into a string of its own because the bytes in the blob need not be aligned for
        // 16-bit units.
        std::u16string wide(static_cast<std::size_t>(n), u'\0');
        std::memcpy(wide.data(), p, static_cast<std::size_t>(n) * 2);
        value = com::Variant::fromString(os::fromQString(QString::fromUtf16(wide.data(), n)));
        return;
    }
    case com::VT_R4: {
        float f;
        r.bytes(&f, 4);
        value = com::Variant::fromFloat(f);
        return;
    }
    case com::VT_R8:
    case com::VT_DATE: {
        double d;
        r.bytes(&d, 8);
        // Both types share the 8-byte layout; the stored type decides which variant comes back.
        value = vt == com::VT_R8 ? com::Variant::fromDouble(d) : com::Variant::fromDate(d);
        return;
    }
    default: {
        const std::uint32_t size = com::elementSizeOf(vt);
        if (size == 0) return;   // VT_EMPTY and types the format does not carry
        // Starts at zero because fewer than 8 bytes may be read. A VT_I2 of -1 arrives as 65535,
        // and fromInteger receives the type along with it.
        std::int64_t i = 0;
        r.bytes(&i, size);
        value = com::Variant::fromInteger(vt, i);
        return;
    }
    }
}

com::ByteArray encodeMetricsBlob(const ObjectGeometry& geometry, std::uint32_t edgeFlags)
{
    // Both passes need the same geometry and flags, or the measured size would not fit the bytes
    // written. The flags reach the edges of lines and areas; a point ignores them.
    BlobWriter sizer;
    writeGeometry(sizer, geometry, edgeFlags);
    com::ByteArray out(sizer.size());
    BlobWriter w(out.data());
    writeGeometry(w, geometry, edgeFlags);
    return out;
}

}  // namespace orveld::chartengine
