// The geometry byte array and the attribute records that the manual-update code and the engine exchange
// (little-endian, no padding, counts unsigned 32-bit):
//   metrics:   format word (0), geometry type (1 point, 2 line, 3 area; other types carry no payload), payload
//   node:      id (16), longitude (4), latitude (4), attribute list
//   edge list: count, edges; edge: id (16), flags (4), rectangle (16: west, south, east, north), point count n
//              (at least 1), n points (longitude, latitude), attribute list
//   face list: count, faces; face: id (16), ring list; ring: id (16), flags (4), rectangle (16), edge list
//   attribute list: count, records; record: code (int32), VARTYPE (uint16), value:
//     VT_EMPTY none; VT_I1/UI1 1; VT_I2/BOOL/UI2 2; VT_I4/R4/UI4/INT 4; VT_R8/DATE 8;
//     VT_BSTR: character count (int32) and UTF-16 text without terminator;
//     VT_ARRAY|t: element count (int32) and the elements.
// The writer writes an empty string, an array without elements and any other type as VT_EMPTY.
//
// BlobReader checks every value, count and text length against the bytes left and throws
// com::HResultError(E_FAIL) instead of reading past the end; the callers (the manual-update entries) catch it.
//
// Thread safety: plain objects and pure functions.
//
// Example:
//   com::ByteArray blob = encodeMetricsBlob(object.geometry);
//   BlobReader r(blob.data(), blob.size());
//   if (r.u32() == 0 && r.u32() == kMetricsLine) ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/chartengine/ChartTypes.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

inline constexpr std::int32_t kMetricsNone = 0;
inline constexpr std::int32_t kMetricsPoint = 1;
inline constexpr std::int32_t kMetricsLine = 2;
inline constexpr std::int32_t kMetricsArea = 3;

using BlobId = std::array<std::uint8_t, 16>;

// Writes into out, or only counts the bytes when out is null (the "size first" call).
class BlobWriter {
public:
    explicit BlobWriter(std::uint8_t* out = nullptr) : m_out(out) {}
    void bytes(const void* data, std::size_t n);
    void u32(std::uint32_t v) { bytes(&v, 4); }
    void i32(std::int32_t v) { bytes(&v, 4); }
    void u16(std::uint16_t v) { bytes(&v, 2); }
    void id(const BlobId& v) { bytes(v.data(), v.size()); }
    void rect(const GeoRect& r);
    void point(GeoPoint p);
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    std::uint8_t* m_out;
    std::size_t m_size = 0;
};

class BlobReader {
public:
    BlobReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    void bytes(void* out, std::size_t n);
    std::uint32_t u32();
    std::int32_t i32();
    std::uint16_t u16();
    BlobId id();
    GeoRect rect();
    GeoPoint point();
    // A record count whose records take at least minRecordBytes each: E_FAIL when they cannot fit.
    std::uint32_t count(std::size_t minRecordBytes);
    // The start of the next n bytes, which must be there (E_FAIL otherwise); the reader moves past them.
    const std::uint8_t* take(std::size_t n);
    [[nodiscard]] std::size_t consumed() const { return m_pos; }
    [[nodiscard]] std::size_t left() const { return m_size - m_pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The bytes of one attribute record (written when the writer has a buffer); returns them.
std::size_t writeAttributeRecord(BlobWriter& w, std::int32_t code, const com::Variant& value);
// Reads one attribute record. A code of 0 or less reads no value; a string of no characters, an array of an
// element type outside I1, UI1, I2, BOOL, UI2, I4, R4, UI4, INT and R8, and any other type read as VT_EMPTY
// (their value bytes cannot be told apart, so only the code and type are taken).
void readAttributeRecord(BlobReader& r, std::int32_t& code, com::Variant& value);

// The metrics byte array of a stored geometry: a point as a node, a line as one edge per part, an area as
// one face with one ring (of one edge) per part in stored order (outer rings first); identifiers zero, every
// edge with edgeFlags, ring flags 0, rectangles the parts' extents. Point sets and empty geometries give the 8
// bytes of type 0. The manual-update editor marks a new line's edge 8 and a new area's edge 24.
[[nodiscard]] com::ByteArray encodeMetricsBlob(const ObjectGeometry& geometry, std::uint32_t edgeFlags = 0);

}  // namespace orveld::chartengine
