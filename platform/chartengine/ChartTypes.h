// Plain value types of the chart engine: rectangles in engine units, object primitives, chart objects
// with their geometry and attributes, the cell (data set) record, and objects as stored (undecoded rows).
//
// Units: positions are orveld::GeoPoint engine units (2^30 per 90 degrees, x = longitude); scales are
// denominators; depths are metres.
//
// Thread safety: plain values; a GeoObject or a StoredObjects list is immutable once built and may be shared
// between threads.
//
// Example:
//   const orveld::chartengine::GeoObject& o = ...;
//   if (o.classCode == 129 && o.primitive == Primitive::PointSet) use(o.geometry.depths);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/geodesy/GeoRect.h"

namespace orveld::chartengine {

// The geographic rectangle of the geodesy layer (platform/geodesy/GeoRect.h), under the engine's name.
using GeoRect = orveld::GeoRect;

// S-57 geometric primitive as the engine reports it.
enum class Primitive : std::int32_t { None = 0, Point = 1, Line = 2, Area = 3, PointSet = 6 };

// Geometry in engine units. Point: one part with one point. PointSet (soundings): one part with every
// point and a depth per point. Line: one part per line string. Area: rings, each outer ring followed by
// its holes; ringIsOuter tells which.
struct ObjectGeometry {
    Primitive primitive = Primitive::None;
    std::vector<std::vector<GeoPoint>> parts;
    std::vector<bool> ringIsOuter;   // areas only, one per part
    std::vector<float> depths;       // point sets only, one per point

    // Consecutive points are joined the short way round the earth, so a ring from 177°E to 177°W has
    // the extent 177°E..177°W (lon1 > lon2, across the antimeridian), not 177°W..177°E.
    [[nodiscard]] GeoRect extent() const;
    [[nodiscard]] bool empty() const;
};

struct ObjectAttribute {
    std::int32_t code = 0;   // S-57 attribute code
    com::Variant value;      // VT_I4, VT_R8 or VT_BSTR (lists as S-57 text "1,3")
};

// One chart object. Ids are the database's own (stable until the cell is re-imported or removed).
struct GeoObject {
    std::int64_t id = 0;
    std::int32_t classCode = 0;   // S-57 object class code
    std::int64_t cellId = 0;      // the data set (cell) it belongs to
    std::int32_t recordId = 0;    // S-57 RCID within the cell
    std::int32_t priority = 0;    // display priority of the query condition that selected it (0 otherwise)
    Primitive primitive = Primitive::None;
    ObjectGeometry geometry;
    std::vector<ObjectAttribute> attributes;
    // Manual-update marks (ManualUpdateStore.h: kUpdateAdded ...); 0 for an object no manual update changed.
    std::uint32_t updateFlags = 0;

    // nullopt when the object lacks the attribute.
    [[nodiscard]] std::optional<com::Variant> attribute(std::int32_t code) const;
    // The attribute as text ("" when absent).
    [[nodiscard]] std::string attributeText(std::int32_t code) const;
    // The first point (point objects), else the first vertex; nullopt without geometry.
    [[nodiscard]] std::optional<GeoPoint> pointGeometry() const;
};

// Objects as the database stores them, for readers that want a field or two of many objects: each row's
// keys, and its geometry and attribute bytes undecoded (Geometry.h's forms, decoded there on demand). The
// bytes go into large blocks that never move, so a list of thousands costs a few allocations and no copies
// when it grows; a list is moved, never copied (its rows point into its blocks).
class StoredObjects {
public:
    struct Row {
        std::int64_t id = 0;
        std::int64_t cellId = 0;
        std::int32_t classCode = 0;
        const std::uint8_t* geometry = nullptr;
        std::size_t geometrySize = 0;
        const std::uint8_t* attributes = nullptr;
        std::size_t attributesSize = 0;
    };

    StoredObjects() = default;
    StoredObjects(StoredObjects&&) noexcept = default;
    StoredObjects& operator=(StoredObjects&&) noexcept = default;
    StoredObjects(const StoredObjects&) = delete;
    StoredObjects& operator=(const StoredObjects&) = delete;

    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    // A new last row with copies of its bytes (either may be empty).
    Row& append(std::int64_t id, std::int64_t cellId, std::int32_t classCode, const std::uint8_t* geometry, std::size_t geometrySize,
                const std::uint8_t* attributes, std::size_t attributesSize);
    void removeLast() { m_rows.pop_back(); }   // its bytes stay unused in their block
    // Rows from index first on, put in id order.
    void sortById(std::size_t first);

private:
    std::uint8_t* space(std::size_t n);

    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_blocks;
    std::uint8_t* m_free = nullptr;   // the unused end of the last block
    std::size_t m_left = 0;
};

// Kinds of data set: 0 an ENC cell.
inline constexpr std::int32_t kDataSetKindCell = 0;

// One imported cell as the database keeps it.
struct CellRecord {
    std::int64_t id = 0;
    std::string name;              // "AA500003"
    std::string fileName;          // "AA500003.000"
    std::int32_t edition = 0;
    std::int32_t updateNumber = 0;  // last update applied
    // Update number of the base cell file that was loaded (a re-issue may carry one above 0); unknown for
    // cells imported before it was kept.
    std::optional<std::int32_t> baseUpdateNumber;
    std::string issueDate;         // YYYYMMDD of the last applied record set
    std::string updateDate;        // YYYYMMDD
    std::int32_t compilationScale = 0;
    std::int32_t intendedUsage = 0;  // S-57 navigational purpose 1..6
    std::int32_t agency = 0;
    std::int32_t kind = kDataSetKindCell;
    GeoRect extent;                // lon1 > lon2 for a cell across the antimeridian
    std::int64_t objectCount = 0;

    [[nodiscard]] com::Guid guid() const;   // data1 = id, data2 = edition, data3 = update, data4 = name
};

// The cell's coverage (M_COVR with CATCOV 1, else the cell extent): polygons with holes.
struct CoveragePolygon {
    std::vector<GeoPoint> outer;
    std::vector<std::vector<GeoPoint>> holes;
};

}  // namespace orveld::chartengine
