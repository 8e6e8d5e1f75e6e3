// The manual-update store of a chart database: the rows of its manual_updates table (one update record
// each: record id, data set, target object, flags, class, primitive, the metrics byte array and attribute list of
// MetricsBlob.h, date, master, and the before-image of the target), and their application to the object tables.
// A commit writes every staged call and applies it to the objects in one transaction, so the views, queries and
// danger searches see the change at once; a reject puts the before-images back; a re-import of a cell applies
// its updates again to the new objects (an object gone from the cell is marked orphan: listed, not drawn).
//
// Identifiers: a new object or record gets 8 random non-zero bytes followed by the cell name (the last 8 bytes of
// an ObjectIdentifier); an object added without a data set goes to the scale-independent data set "Extrascl",
// drawn at every scale. A data-set key is the cell name behind 8 zero bytes.
//
// Marks: an object changed by a manual update carries kUpdateManualObject and the flag of the change in
// GeoObject::updateFlags; the symbology draws CHCRID01 on added, moved and modified objects and CHCRDEL1 over
// deleted ones, which stay visible.
//
// Thread safety: the functions run under the database's lock (ChartDatabase::RunTransaction, ReadConnection).
//
// Example:
//   std::vector<ManualUpdateCall> calls{...};
//   if (CommitManualUpdateCalls(*db, calls) == com::S_OK) redraw();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ObjectIdentifier.h"
#include "platform/com/HResult.h"

struct sqlite3;

namespace orveld::chartengine {

class ChartDatabase;

// Update operations.
inline constexpr std::int32_t kManualAdd = 1;
inline constexpr std::int32_t kManualDelete = 2;
inline constexpr std::int32_t kManualModifyAttributes = 3;
inline constexpr std::int32_t kManualModifyMetrics = 4;

// Reject modes: one object (with its components), or every update of a data set.
inline constexpr std::int32_t kRejectObject = 8;
inline constexpr std::int32_t kRejectDataSet = 0;

// Update flags (object property 0).
inline constexpr std::uint32_t kUpdateAdded = 0x01000000;
inline constexpr std::uint32_t kUpdateDeleted = 0x02000000;
inline constexpr std::uint32_t kUpdateMoved = 0x04000000;
inline constexpr std::uint32_t kUpdateModified = 0x08000000;
inline constexpr std::uint32_t kUpdateManualObject = 0x00000200;
inline constexpr std::uint32_t kUpdateLocked = 0x00000001;

// Update attribute codes carried by the records.
inline constexpr std::int32_t kAttrUpdateDate = 45001;
inline constexpr std::int32_t kAttrUpdateInformation = 45002;
inline constexpr std::int32_t kAttrUpdateSource = 45003;
inline constexpr std::int32_t kAttrUpdateUser = 45004;
inline constexpr std::int32_t kAttrUpdateType = 45005;
inline constexpr std::int32_t kAttrUpdateReview = 45006;

inline constexpr const char* kScaleIndependentDataSet = "Extrascl";

// One call of the manual-update interface, staged until the commit.
struct ManualUpdateCall {
    std::int32_t operation = 0;
    std::string dataSet;                 // cell name the record belongs to
    ObjectIdentifier target{};           // the object changed (for an add: the new object's id)
    ObjectIdentifier recordId{};         // the new record's id
    std::int32_t classCode = -1;
    std::int32_t primitive = 0;
    std::vector<std::uint8_t> geometry;  // metrics byte array (empty: none)
    std::vector<ObjectAttribute> attributes;   // typed values as the window edits them
    std::optional<ObjectIdentifier> master;    // the parent object (AddRelation)
};

// One stored update record.
struct ManualUpdateRecord {
    std::int64_t sequence = 0;
    ObjectIdentifier id{};
    std::string dataSet;
    ObjectIdentifier target{};
    std::uint32_t flags = 0;
    std::int32_t operation = 0;
    std::int32_t classCode = -1;
    std::int32_t primitive = 0;
    std::vector<std::uint8_t> geometry;
    std::vector<ObjectAttribute> attributes;   // including 45001 (the date) and the caller's 4500x
    double date = 0;                           // OLE date
    std::optional<ObjectIdentifier> master;
    bool orphan = false;                       // the target is gone from a re-imported cell
};

// 8 random non-zero bytes, then the cell name.
[[nodiscard]] ObjectIdentifier NewManualUpdateId(std::string_view cellName);
// The data-set key of an id: its first 8 bytes zero.
// (DataSetRecords.h has MakeDataSetKey and IsDataSetKey.)
[[nodiscard]] ObjectIdentifier DataSetKeyOf(const ObjectIdentifier& id);

// The attribute list of MetricsBlob.h (count, records) and back; decoding answers nullopt for damaged bytes.
[[nodiscard]] std::vector<std::uint8_t> encodeUpdateAttributes(const std::vector<ObjectAttribute>& attributes);
[[nodiscard]] std::optional<std::vector<ObjectAttribute>> decodeUpdateAttributes(const std::uint8_t* data, std::size_t size);
// The stored geometry of a metrics byte array of a point, line or area; nullopt when damaged or of another type.
// An area's rings are its first face's rings, each the points of its edges in order (backward edges reversed).
[[nodiscard]] std::optional<ObjectGeometry> decodeMetricsBlob(const std::uint8_t* data, std::size_t size);
// The attributes an object keeps of an edited list: values as the object tables store them (integers VT_I4,
// floats VT_R8, texts VT_BSTR, lists as "1,3"); empty values and the update attributes 45001..45006 dropped.
[[nodiscard]] std::vector<ObjectAttribute> storedObjectAttributes(const std::vector<ObjectAttribute>& edited);

// Writes the calls and applies them in one transaction (records get the date now, attribute 45001); E_FAIL
// rolled back (nothing stored), E_INVALIDARG when a call's target does not exist or its geometry is damaged.
[[nodiscard]] com::HRESULT CommitManualUpdateCalls(ChartDatabase& db, const std::vector<ManualUpdateCall>& calls);
// Rejects the records of a data set (kRejectDataSet) or of one object and its components (kRejectObject) and
// puts the before-images back; S_OK done, S_FALSE nothing to reject, E_INVALIDARG bad mode, E_FAIL rolled back.
[[nodiscard]] com::HRESULT RejectManualUpdates(ChartDatabase& db, std::int32_t mode, std::string_view dataSet,
                                               const std::optional<ObjectIdentifier>& object);
// The cell names that hold records, in the order of their first record; the records of one, in order.
[[nodiscard]] std::vector<std::string> ManualUpdateDataSets(const ChartDatabase& db);
[[nodiscard]] std::vector<ManualUpdateRecord> ManualUpdateRecords(const ChartDatabase& db, std::string_view dataSet);

// A manual_updates row as it is stored (the fuzzer's entry): false when a blob is damaged.
struct ManualUpdateRow {
    std::vector<std::uint8_t> recordId, target, master, geometry, attributes, beforeImage;
};
[[nodiscard]] bool decodeManualUpdateRow(const ManualUpdateRow& row, ManualUpdateRecord& out);

namespace detail {
struct Connection;
// Inside the import transaction of a cell: applies the cell's records again to its new objects, marks records
// whose target is gone as orphans and lists them in warnings. False on a database error.
bool reapplyManualUpdates(Connection& connection, std::string_view cellName, std::vector<std::string>& warnings);
// The row of the object of an identifier (its stored identity, else its cell and record number); no row read.
[[nodiscard]] std::optional<std::int64_t> findObjectRow(Connection& connection, const ObjectIdentifier& id);
}  // namespace detail

}  // namespace orveld::chartengine
