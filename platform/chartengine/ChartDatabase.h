// ChartDatabase: one chart database, a folder holding one SQLite file ("charts.sqlite", WAL journal)
// with the imported S-57 cells, their metadata and coverage, their objects (class, record id,
// primitive, geometry in engine units, attributes), an R*Tree index of object extents, the display
// categories and a table for manual updates. Every import, re-import and removal of a cell is one
// transaction: a process killed in the middle leaves the database as it was before.
//
// Thread safety: one object may be used from several threads; calls are serialised by an internal
// recursive mutex, so a ForEachObject callback (a query filter) may call back into the database.
// Several ChartDatabase objects (also in other processes) may open the same folder.
//
// Example:
//   auto db = orveld::com::makeComObject<ChartDatabase>();
//   if (db->Open("/charts/Test", "TestBase") == S_OK) {
//       auto r = db->ImportCell("/enc/AA500003/ENC_ROOT/AA500003.000");
//       if (r.result != S_OK) log(r.message);
//   }
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/ObjectIdentifier.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"

struct sqlite3;

namespace orveld::chartengine::detail {
struct Connection;
}

namespace orveld {
class GeoCover;
}

namespace orveld::chartengine {

namespace detail {
struct ImportedCell;
}
class ChartObject;

// The default topic of every database (S-52 presentation).
[[nodiscard]] com::Guid defaultTopicId();

// Size of a data-set information block; field offsets below.
inline constexpr std::size_t kInfoBlockSize = 576;
namespace info {
inline constexpr std::size_t kId = 0;              // 16-byte data-set id
inline constexpr std::size_t kScale = 16;          // int32 compilation scale
inline constexpr std::size_t kBand = 20;           // int32 navigational band 0..7 (S-57 INTU 1..6)
inline constexpr std::size_t kEdition16 = 24;      // uint16 edition
inline constexpr std::size_t kUpdate16 = 26;       // uint16 update number
inline constexpr std::size_t kUpdateDate = 28;     // FILETIME update application date
inline constexpr std::size_t kIssueDate = 36;      // FILETIME issue date
inline constexpr std::size_t kOfficial = 44;       // int32, 0 = official
inline constexpr std::size_t kAgency = 48;         // int32 producing agency
inline constexpr std::size_t kEdition = 52;        // uint32 edition (0xFFFFFFFF = unset)
inline constexpr std::size_t kKind = 56;           // int32 kind, 0 = ENC cell
inline constexpr std::size_t kName = 60;           // 256 bytes, cell name
inline constexpr std::size_t kFileName = 316;      // 256 bytes, data-set file name
inline constexpr std::size_t kIntendedUsage = 572; // int32 S-57 intended usage
}  // namespace info

// Setting 3 of the database's settings interface: 0 when the views may interleave its cells with those of
// other databases by scale.
inline constexpr std::int32_t kSettingCellOrder = 3;

// Cell property of the installed-cell record: the cell's current update number.
inline constexpr std::int32_t kCellPropertyUpdate = 2;

// Data-set properties of the secondary interface.
inline constexpr std::int32_t kPropertyCoverage = 13;
inline constexpr std::int32_t kPropertyKind = 258;

// Which objects a low-level walk returns. Empty optionals do not restrict.
struct ObjectSelection {
    std::optional<GeoRect> area;                  // extents intersecting the rectangle
    std::optional<std::set<std::int32_t>> classes;
    std::optional<std::set<std::int64_t>> cells;
};

// The cell's data-set parameters (S-57 DSPM field) as coded values; nullopt where the cell gives none.
struct DataSetParameters {
    std::optional<std::int32_t> soundingDatum;   // SDAT, VERDAT codes (12 = mean lower low water)
    std::optional<std::int32_t> verticalDatum;   // VDAT, VERDAT codes
    std::optional<std::int32_t> depthUnits;      // DUNI, DUNITS codes (1 = metres)
    std::optional<std::int32_t> heightUnits;     // HUNI, HUNITS codes (1 = metres, 2 = feet)
};

struct ImportResult {
    com::HRESULT result = com::E_FAIL;
    std::string message;        // "Cell AA500004.000 refused: ..." on failure
    std::int64_t cellId = 0;
    std::int64_t objectCount = 0;
    bool replaced = false;      // an earlier import of the cell was replaced
    // Warnings of the reader for a cell that was stored ("Polygon assembly has failed for feature ...":
    // that object's geometry may be incomplete).
    std::vector<std::string> warnings;
};

// Supplementary data sets: cells imported as an overlay (tide information, notices, special areas) that
// the operator shows or hides as one, by its number (1..255).
inline constexpr std::int32_t kSupplementaryMaxSets = 256;
inline constexpr std::int32_t kSupplementaryFlagShown = 1;

struct ImportOptions {
    // Tests watch (or stop) the import here: called after each object written inside the transaction.
    std::function<void(std::int64_t written)> onObjectWrittenForTesting;
    // Read before each object is written: once set, the import rolls back and answers E_CANCELLED.
    const std::atomic<bool>* shouldAbort = nullptr;
    // Imports the cell as part of supplementary set supplementaryNumber (1..255; 0 = an ordinary chart).
    // Title and description are stored when not empty; an existing set keeps its state.
    std::int32_t supplementaryNumber = 0;
    std::string supplementaryTitle;         // Windows-1252
    std::string supplementaryDescription;   // Windows-1252
};

class ChartDatabase : public com::RefCounted {
public:
    static constexpr const char* kFileName = "charts.sqlite";

    ChartDatabase();
    ~ChartDatabase() override;

    // Opens (creating the folder and file when absent) the database in folder; name is what Name()
    // reports. E_FAIL with LastError() when the file cannot be opened or is not a chart database.
    [[nodiscard]] com::HRESULT Open(const std::filesystem::path& folder, std::string_view name);
    // Opens an existing database for reading only: creates nothing and changes nothing. E_FAIL with
    // LastError() when the file is absent, not a chart database, or of another schema.
    [[nodiscard]] com::HRESULT OpenReadOnly(const std::filesystem::path& folder, std::string_view name);
    void Close();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] std::string Name() const;
    [[nodiscard]] std::filesystem::path Folder() const;
    [[nodiscard]] com::Guid GetTopicId() const { return defaultTopicId(); }
    [[nodiscard]] std::string LastError() const;
    // The last Open or OpenReadOnly failed because the disk holding the file is full: the file is not known
    // to be at fault, and the same open succeeds once there is room.
    [[nodiscard]] bool LastOpenFoundDiskFull() const;

    // Imports a base cell (*.000) with the updates beside it. A cell of the same name is replaced in
    // the same transaction. Faulty cells are refused with a message and leave the database unchanged.
    [[nodiscard]] ImportResult ImportCell(const std::filesystem::path& baseFile, const ImportOptions& options = {});
    // S_OK removed, S_FALSE when no such cell.
    [[nodiscard]] com::HRESULT RemoveCell(std::string_view cellName);
    // Stores a cell the engine's reader has read (the import engine checks a cell before it stores it, and
    // does not read it twice); its record's edition, numbers and dates are stored as they stand.
    [[nodiscard]] ImportResult StoreImportedCell(detail::ImportedCell& cell, const ImportOptions& options = {});
    // The manual updates kept for a cell: S_OK removed (also when there were none), S_FALSE no such cell.
    [[nodiscard]] com::HRESULT RemoveCellManualUpdates(std::string_view cellName);
    // The installed-cell record of a cell (kInfoBlockSize bytes; empty when unknown): edition at 24 and the
    // base cell file's update number at 26 (uint16), update and issue dates as FILETIMEs at 28 and 36, the
    // cell's file name from 60 (zero-terminated).
    [[nodiscard]] com::ByteArray GetCellInformation(std::int64_t cellId) const;
    // Cell property kCellPropertyUpdate: the current update number as VT_UI4, VT_EMPTY for a cell imported
    // before base update numbers were kept. E_INVALIDARG unknown cell, DISP_E_MEMBERNOTFOUND other numbers.
    [[nodiscard]] com::HRESULT GetCellProperty(std::int64_t cellId, std::int32_t property, com::Variant& out) const;

    [[nodiscard]] std::vector<CellRecord> Cells() const;
    [[nodiscard]] std::optional<CellRecord> Cell(std::int64_t cellId) const;
    [[nodiscard]] std::optional<CellRecord> CellByName(std::string_view cellName) const;
    // By the cell's GUID (CellRecord::guid()) or by a data-set key (DataSetRecords.h) in the same 16 bytes.
    [[nodiscard]] std::optional<CellRecord> CellByGuid(const com::Guid& id) const;
    // The data-set keys of the cells whose extent meets a rectangle of the cover (every cell without one), in
    // the order of Cells() (DataSetRecords.cpp).
    [[nodiscard]] std::vector<DataSetKey> DataSetKeys(const GeoCover* cover = nullptr) const;
    // The data-set record of a key (DataSetRecords.h); E_INVALIDARG when no cell has the key's name,
    // E_UNEXPECTED when the database is not open.
    [[nodiscard]] com::HRESULT GetDataSetRecord(const DataSetKey& key, com::ByteArray& out) const;
    // The data-set parameters kept at import; nullopt for an unknown cell. A cell imported before the
    // parameters were kept answers with every value empty.
    [[nodiscard]] std::optional<DataSetParameters> GetDataSetParameters(std::int64_t cellId) const;
    // Cells whose extent meets the rectangle and whose compilation scale lies in [minScale, maxScale]
    // (0 = no limit), in ascending scale (most detailed first). The rectangle and a cell's extent may
    // cross the antimeridian (lon1 > lon2).
    [[nodiscard]] std::vector<CellRecord> CellsCovering(const GeoRect& area, std::int32_t minScale, std::int32_t maxScale) const;

    // Information block of a data set (kInfoBlockSize bytes); empty when unknown.
    [[nodiscard]] com::ByteArray GetDataSetInfo(std::int64_t cellId) const;
    // Property of a data set: kPropertyKind as VT_I4, kPropertyCoverage as a byte array in the int32
    // coverage layout (Geometry.h). DISP_E_MEMBERNOTFOUND for other properties, E_INVALIDARG for an
    // unknown data set.
    [[nodiscard]] com::HRESULT GetDataSetProperty(std::int64_t cellId, std::int32_t property, com::Variant& out) const;

    [[nodiscard]] std::optional<GeoObject> GetObject(std::int64_t objectId) const;
    // The object's 16-byte identifier (ObjectIdentifier.h): its cell name and S-57 feature identity, the same
    // after the cell is imported again. nullopt for an unknown object.
    [[nodiscard]] std::optional<ObjectIdentifier> GetObjectIdentifier(std::int64_t objectId) const;
    // The object of an identifier; nullopt when the database holds none (also for the all-zero identifier).
    [[nodiscard]] std::optional<GeoObject> GetObjectByIdentifier(const ObjectIdentifier& identifier) const;
    // Whether an object of that identifier is stored, without reading it.
    [[nodiscard]] bool HasObjectIdentifier(const ObjectIdentifier& identifier) const;
    // The engine object of an identifier (ChartObject.h, ChartObject.cpp); null when the database holds none.
    [[nodiscard]] com::ComPtr<ChartObject> GetChartObject(const ObjectIdentifier& identifier) const;
    // The database's settings interface: kSettingCellOrder reads 0 (VT_I4): several databases of this kind
    // are drawn with their cells interleaved by scale. DISP_E_MEMBERNOTFOUND for other codes.
    com::HRESULT GetSetting(std::int32_t code, com::Variant& out) const;
    [[nodiscard]] std::int64_t ObjectCount(std::optional<std::int64_t> cellId = std::nullopt) const;
    // S-57 feature relations of the cell: the object that refers to this one (its master, e.g. the
    // buoy of a light, before an aggregation or association); nullopt when none.
    [[nodiscard]] std::optional<std::int64_t> GetParent(std::int64_t objectId) const;
    [[nodiscard]] std::vector<std::int64_t> GetChildren(std::int64_t objectId) const;
    // Walks the selected objects; the callback returns false to stop. Objects without geometry are
    // returned only when no area is given. Selections with an area are kept decoded for the next same
    // selection while the database does not change.
    void ForEachObject(const ObjectSelection& selection, const std::function<bool(GeoObject&&)>& visit) const;
    // The objects ForEachObject walks, in its order, as one list to read and not to change. The list of a
    // selection with an area may be the one kept for the next same selection: holding it copies nothing, and
    // it stays as it is when the database changes. Empty when the database is not open.
    [[nodiscard]] std::shared_ptr<const std::vector<GeoObject>> SelectObjects(const ObjectSelection& selection) const;
    // The same objects in the same order, undecoded (ChartTypes.h's StoredObjects): a reader of a few fields
    // of each object does not pay for building every geometry and attribute list. Kept for the next same
    // selection like SelectObjects' lists.
    [[nodiscard]] std::shared_ptr<const StoredObjects> SelectStoredObjects(const ObjectSelection& selection) const;

    // Supplementary data sets. The list holds the numbers in rising order, at most kSupplementaryMaxSets.
    // Title, description, state and flags: E_INVALIDARG for a number the database does not hold,
    // E_UNEXPECTED when it is not open. SetSupplementaryState takes state 1 (shown) or 0 (hidden);
    // reserved is 1. The flags hold kSupplementaryFlagShown while the set is shown.
    [[nodiscard]] com::HRESULT GetSupplementaryList(std::vector<std::int32_t>& numbers) const;
    [[nodiscard]] com::HRESULT GetSupplementaryTitle(std::int32_t number, std::string& out) const;
    [[nodiscard]] com::HRESULT GetSupplementaryDescription(std::int32_t number, std::string& out) const;
    [[nodiscard]] com::HRESULT SetSupplementaryState(std::int32_t number, std::int32_t state, std::int32_t reserved = 1);
    [[nodiscard]] com::HRESULT GetSupplementaryFlags(std::int32_t number, std::int32_t& flags) const;
    // The cells of the supplementary sets switched off (not drawn).
    [[nodiscard]] std::set<std::int64_t> HiddenSupplementaryCells() const;
    // The cells of one supplementary set, in import order (the data-set iterator filtered by set number).
    [[nodiscard]] std::vector<std::int64_t> GetSupplementaryCells(std::int32_t number) const;

    // Display categories kept with the database (see DisplayCategory.h).
    struct StoredCategory {
        std::int32_t mode = 0;
        std::string text;
        std::vector<std::uint8_t> classList;   // (uint32 code, int32 value) records
        bool readOnly = false;
    };
    [[nodiscard]] std::optional<StoredCategory> LoadCategory(std::string_view name) const;
    bool SaveCategory(std::string_view name, const StoredCategory& category);
    bool DeleteCategory(std::string_view name);

    // PRAGMA integrity_check and the R*Tree check; false with a message when damaged.
    [[nodiscard]] bool CheckIntegrity(std::string* message) const;

    // The connection for the manual-update store (ManualUpdateStore.h). RunTransaction runs work inside one
    // write transaction under the database's lock: work's false (or a throw) rolls everything back (E_FAIL);
    // E_UNEXPECTED when not open. ReadConnection runs read under the lock; false when not open.
    [[nodiscard]] com::HRESULT RunTransaction(const std::function<bool(sqlite3*)>& work);
    // The same, work given the connection with its kept statements (detail/SqliteStatement.h): a save run
    // again and again prepares its statements once.
    [[nodiscard]] com::HRESULT RunKeptTransaction(const std::function<bool(detail::Connection&)>& work);
    bool ReadConnection(const std::function<void(sqlite3*)>& read) const;

private:
    // A walk without an area, object by object.
    void readObjects(const ObjectSelection& selection, const std::function<bool(GeoObject&&)>& visit) const;
    // The objects of a selection with an area: from the cache of decoded selections, else read and kept.
    [[nodiscard]] std::shared_ptr<const std::vector<GeoObject>> areaObjects(const ObjectSelection& selection) const;
    // The same read from the file.
    [[nodiscard]] std::vector<GeoObject> readArea(const ObjectSelection& selection) const;
    // The stored rows of a selection with an area, read from the file.
    [[nodiscard]] StoredObjects readStoredArea(const ObjectSelection& selection) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

using ChartDatabasePtr = com::ComPtr<ChartDatabase>;

// The navigational band 0..7 of a cell (info block offset 20): its S-57 intended usage 1..6, else the
// navigational-purpose digit of its name; 0 when unknown.
[[nodiscard]] std::int32_t cellBand(const CellRecord& cell);

// The installed-cell record and the update property of a cell record, as GetCellInformation and
// GetCellProperty(kCellPropertyUpdate) give them; for a walk over Cells() without a query per cell.
[[nodiscard]] com::ByteArray CellInformation(const CellRecord& cell);
[[nodiscard]] com::Variant CellUpdateProperty(const CellRecord& cell);

// Converts an S-57 date "YYYYMMDD" to a FILETIME (100 ns since 1601-01-01 UTC); 0 when not a date.
[[nodiscard]] std::int64_t s57DateToFileTime(std::string_view yyyymmdd);

}  // namespace orveld::chartengine
