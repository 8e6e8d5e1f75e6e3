#include "platform/chartengine/ChartDatabase.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <list>
#include <map>
#include <numeric>
#include <memory>
#include <mutex>

#include <sqlite3.h>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/detail/S57Reader.h"
#include "platform/chartengine/detail/SqliteStatement.h"

namespace orveld::chartengine {

namespace {

using detail::Statement;

// 2: extents of shapes across the antimeridian run east from lon1 (lon1 > lon2); version 1 files are
// brought up to it when opened.
// 3: cells keep the update number of their base cell file (base_update_number, NULL for cells stored
// before); version 2 files gain the column when opened.
// 4: manual updates are kept in manual_updates (record, data set, target, before-image ...) and objects carry
// their update marks (update_flags); version 3 files gain the columns when opened.
constexpr int kSchemaVersion = 4;

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS cells(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    file_name TEXT NOT NULL,
    edition INTEGER NOT NULL,
    update_number INTEGER NOT NULL,
    issue_date TEXT NOT NULL,
    update_date TEXT NOT NULL,
    scale INTEGER NOT NULL,
    intended_usage INTEGER NOT NULL,
    agency INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    lon1 INTEGER NOT NULL, lat1 INTEGER NOT NULL, lon2 INTEGER NOT NULL, lat2 INTEGER NOT NULL,
    coverage BLOB NOT NULL,
    object_count INTEGER NOT NULL,
    base_update_number INTEGER);
CREATE TABLE IF NOT EXISTS objects(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cell_id INTEGER NOT NULL REFERENCES cells(id) ON DELETE CASCADE,
    class INTEGER NOT NULL,
    rcid INTEGER NOT NULL,
    primitive INTEGER NOT NULL,
    geometry BLOB NOT NULL,
    attributes BLOB NOT NULL,
    update_flags INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS objects_cell ON objects(cell_id);
CREATE INDEX IF NOT EXISTS objects_class ON objects(class);
CREATE VIRTUAL TABLE IF NOT EXISTS object_index USING rtree_i32(id, lon1, lon2, lat1, lat2);
CREATE TABLE IF NOT EXISTS object_links(
    parent_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    child_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
    relation INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS object_links_parent ON object_links(parent_id);
CREATE INDEX IF NOT EXISTS object_links_child ON object_links(child_id);
CREATE TABLE IF NOT EXISTS manual_updates(
    id INTEGER PRIMARY KEY,
    cell_id INTEGER REFERENCES cells(id) ON DELETE CASCADE,
    object_id INTEGER,
    action INTEGER NOT NULL,
    class INTEGER,
    geometry BLOB,
    attributes BLOB,
    created_utc TEXT NOT NULL,
    record_id BLOB, cell_name TEXT, target BLOB, flags INTEGER, primitive INTEGER, date REAL, master BLOB,
    before_image BLOB, orphan INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS supplementary_sets(
    number INTEGER PRIMARY KEY CHECK(number BETWEEN 1 AND 255),
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    shown INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS supplementary_cells(
    cell_id INTEGER PRIMARY KEY REFERENCES cells(id) ON DELETE CASCADE,
    number INTEGER NOT NULL REFERENCES supplementary_sets(number) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS cell_parameters(
    cell_id INTEGER PRIMARY KEY REFERENCES cells(id) ON DELETE CASCADE,
    sounding_datum INTEGER,
    vertical_datum INTEGER,
    depth_units INTEGER,
    height_units INTEGER);
CREATE TABLE IF NOT EXISTS object_identities(
    object_id INTEGER PRIMARY KEY REFERENCES objects(id) ON DELETE CASCADE,
    identifier BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS object_identities_identifier ON object_identities(identifier);
CREATE TABLE IF NOT EXISTS display_categories(
    name TEXT PRIMARY KEY,
    mode INTEGER NOT NULL,
    text TEXT NOT NULL,
    classes BLOB NOT NULL,
    read_only INTEGER NOT NULL);
)sql";

const char* const kCellColumns =
    "id, name, file_name, edition, update_number, issue_date, update_date, scale, intended_usage, agency, kind, "
    "lon1, lat1, lon2, lat2, object_count, base_update_number";

CellRecord readCell(Statement& s)
{
    CellRecord r;
    r.id = s.i64(0);
    r.name = s.text(1);
    r.fileName = s.text(2);
    r.edition = s.i32(3);
    r.updateNumber = s.i32(4);
    r.issueDate = s.text(5);
    r.updateDate = s.text(6);
    r.compilationScale = s.i32(7);
    r.intendedUsage = s.i32(8);
    r.agency = s.i32(9);
    r.kind = s.i32(10);
    r.extent = {s.i32(11), s.i32(12), s.i32(13), s.i32(14)};
    r.objectCount = s.i64(15);
    r.baseUpdateNumber = s.optionalI32(16);
    return r;
}

// The stored primitive column is not read: the geometry blob carries the primitive.
const char* const kObjectColumns = "o.id, o.class, o.cell_id, o.rcid, o.geometry, o.attributes, o.update_flags";

// A row whose blobs do not decode (a damaged file) is skipped rather than handed out half read: false, and o
// is to be dropped.
bool readObjectInto(Statement& s, GeoObject& o)
{
    o.id = s.i64(0);
    o.classCode = s.i32(1);
    o.cellId = s.i64(2);
    o.recordId = s.i32(3);
    const auto* g = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.get(), 4));
    auto geom = decodeGeometry(g, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 4)));
    const auto* a = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.get(), 5));
    auto attrs = decodeAttributes(a, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 5)));
    if (!geom || !attrs) return false;
    o.geometry = std::move(*geom);
    o.primitive = o.geometry.primitive;
    o.attributes = std::move(*attrs);
    o.updateFlags = static_cast<std::uint32_t>(s.i64(6));
    return true;
}

// The columns of a stored row: id, class and cell (where meetsObjectConditions reads them), then the bytes.
const char* const kStoredColumns = "o.id, o.class, o.cell_id, o.geometry, o.attributes";

// The row of kStoredColumns appended to out; false (nothing appended) when its bytes do not decode, as
// readObjectInto drops such a row.
bool appendStoredRow(Statement& s, StoredObjects& out)
{
    const auto* g = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.get(), 3));
    const auto gn = static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 3));
    const auto* a = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.get(), 4));
    const auto an = static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 4));
    if (!geometryBytesValid(g, gn) || !attributeBytesValid(a, an)) return false;
    out.append(s.i64(0), s.i64(2), s.i32(1), g, gn, a, an);
    return true;
}

std::optional<GeoObject> readObject(Statement& s)
{
    GeoObject o;
    if (!readObjectInto(s, o)) return std::nullopt;
    return o;
}

// The R*Tree holds ordinary boxes only: an object across the antimeridian is indexed over every
// longitude, and a query checks its own extent (kWholeLongitudes marks such rows).
constexpr std::int32_t kWholeLongitudes[2] = {INT32_MIN, INT32_MAX};
GeoRect indexBox(const GeoRect& e)
{
    return e.crossesAntimeridian() ? GeoRect{kWholeLongitudes[0], e.lat1, kWholeLongitudes[1], e.lat2} : e;
}

// True when the last failed step of the connection could not write for want of room: SQLite's "full", or an
// I/O error whose system error is "no space" or "over quota" (a write-ahead log's shared-memory file that
// cannot grow on a full disk is told that way).
bool noRoom(sqlite3* db)
{
    if (!db) return false;
    const int primary = sqlite3_errcode(db) & 0xff;
    if (primary == SQLITE_FULL) return true;
    if (primary != SQLITE_IOERR) return false;
    const int e = sqlite3_system_errno(db);
    return e == ENOSPC || e == EDQUOT;
}

// SQLite's structural check of every page (each page read once; no index is compared with its table): empty
// when the file is sound, else why not (the engine's error, or the first damaged page found). A bad page in the
// middle of the file otherwise opened without a word and showed as missing or wrong charts only where a draw or
// a search happened to read it. It runs before anything is written, so a damaged file is refused exactly as it is.
//
// A check that could not run because the disk is full (the write-ahead log's shared-memory file cannot grow)
// or for another passing I/O failure says nothing about the file: `passing` is set, and the caller does not
// take it for damage.
std::string damagedPages(sqlite3* db, bool* passing = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    std::string found;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) {
        found = sqlite3_errmsg(db);
        const int primary = sqlite3_errcode(db) & 0xff;
        if (passing) *passing = primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_BUSY;
    } else {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        std::string fault = text ? reinterpret_cast<const char*>(text) : "no answer";
        // The check names the schema on a line of its own before the first fault.
        if (const auto at = fault.find("***\n"); at != std::string::npos) fault.erase(0, at + 4);
        std::replace(fault.begin(), fault.end(), '\n', ' ');
        if (fault != "ok") found = "a page of the file is damaged (" + fault + ")";
    }
    sqlite3_finalize(raw);
    return found;
}

// The check reads the whole file (some milliseconds a megabyte), and a database is opened again by the loader,
// the catalogue and a store that retries a failed open at each draw: its answer is kept for the file as it
// stands (the database's and its write-ahead log's size and time), so one settled state of a file is read once.
struct FileState {
    std::uintmax_t size = 0, logSize = 0;
    std::filesystem::file_time_type time{}, logTime{};
    bool operator==(const FileState&) const = default;
};

FileState fileState(const std::filesystem::path& file)
{
    std::error_code ec;
    FileState s;
    s.size = std::filesystem::file_size(file, ec);
    s.time = std::filesystem::last_write_time(file, ec);
    const std::filesystem::path log = file.string() + "-wal";
    s.logSize = std::filesystem::file_size(log, ec);
    if (ec) s.logSize = 0;
    s.logTime = std::filesystem::last_write_time(log, ec);
    return s;
}

std::string damagedPagesOnce(sqlite3* db, const std::filesystem::path& file, bool* passing)
{
    static std::mutex lock;
    static std::map<std::string, std::pair<FileState, std::string>> checked;
    const FileState now = fileState(file);
    {
        std::lock_guard guard(lock);
        if (const auto it = checked.find(file.string()); it != checked.end() && it->second.first == now) return it->second.second;
    }
    bool failedToRun = false;
    std::string found = damagedPages(db, &failedToRun);
    if (passing) *passing = failedToRun;
    // A file written within the last moments may be written again within the same tick of the file times
    // (they are coarse): its answer is not kept, as a later change could not be told from this state. Nor is
    // the answer of a check that could not run: the file has not changed when the disk has room again.
    const auto settled = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    if (!failedToRun && now.time < settled && now.logTime < settled) {
        std::lock_guard guard(lock);
        checked[file.string()] = {now, found};
    }
    return found;
}

// Rows of a version 1 database whose extents were taken as plain minimum and maximum, so that a
// shape across the antimeridian spans the whole world the wrong way round (more than 180° wide):
// their extents are computed again from the stored geometry, and a cell coverage made from such an
// extent is made again too.
bool upgradeFromVersion1(sqlite3* db)
{
    auto wide = [](std::int64_t lon1, std::int64_t lon2) { return lon2 - lon1 > (std::int64_t(1) << 31); };
    std::vector<std::pair<std::int64_t, GeoRect>> objects;
    {
        Statement s(db, "SELECT r.id, r.lon1, r.lon2, o.geometry FROM object_index r JOIN objects o ON o.id = r.id");
        while (s.step() == SQLITE_ROW) {
            if (!wide(s.i64(1), s.i64(2))) continue;
            const auto bytes = s.blob(3);
            if (const auto g = decodeGeometry(bytes.data(), bytes.size()); g && !g->empty()) objects.emplace_back(s.i64(0), g->extent());
        }
    }
    Statement setIndex(db, "UPDATE object_index SET lon1 = ?, lon2 = ?, lat1 = ?, lat2 = ? WHERE id = ?");
    for (const auto& [id, e] : objects) {
        const GeoRect box = indexBox(e);
        setIndex.reset();
        if (setIndex.bind(1, box.lon1).bind(2, box.lon2).bind(3, box.lat1).bind(4, box.lat2).bind(5, id).step() != SQLITE_DONE) return false;
    }
    std::vector<std::pair<std::int64_t, GeoRect>> cells;
    {
        Statement s(db, "SELECT id, lon1, lat1, lon2, lat2 FROM cells");
        while (s.step() == SQLITE_ROW)
            if (wide(s.i64(1), s.i64(3))) cells.emplace_back(s.i64(0), GeoRect{s.i32(1), s.i32(2), s.i32(3), s.i32(4)});
    }
    for (const auto& [cellId, old] : cells) {
        std::optional<GeoRect> extent;
        Statement s(db, "SELECT geometry FROM objects WHERE cell_id = ?");
        s.bind(1, cellId);
        while (s.step() == SQLITE_ROW) {
            const auto bytes = s.blob(0);
            if (const auto g = decodeGeometry(bytes.data(), bytes.size()); g && !g->empty())
                extent = extent ? unionOf(*extent, g->extent()) : g->extent();
        }
        if (!extent) continue;
        const auto oldBox = encodeCoverage({{{{old.lon1, old.lat1}, {old.lon2, old.lat1}, {old.lon2, old.lat2}, {old.lon1, old.lat2}, {old.lon1, old.lat1}}, {}}});
        Statement set(db, "UPDATE cells SET lon1 = ?, lat1 = ?, lon2 = ?, lat2 = ?, "
                          "coverage = CASE WHEN coverage = ? THEN ? ELSE coverage END WHERE id = ?");
        set.bind(1, extent->lon1).bind(2, extent->lat1).bind(3, extent->lon2).bind(4, extent->lat2).bindBlob(5, oldBox.bytes())
            .bindBlob(6, encodeCoverage({{rectangleRing(*extent), {}}}).bytes()).bind(7, cellId);
        if (set.step() != SQLITE_DONE) return false;
    }
    Statement version(db, "UPDATE meta SET value = '2' WHERE key = 'schema'");
    return version.step() == SQLITE_DONE;
}

bool upgradeFromVersion3(sqlite3* db);

// Version 2 cells gain the base cell's update number, unknown (NULL) for the cells already stored.
bool upgradeFromVersion2(sqlite3* db)
{
    bool haveColumn = false;
    {
        Statement columns(db, "PRAGMA table_info(cells)");
        while (columns.step() == SQLITE_ROW) haveColumn = haveColumn || columns.text(1) == "base_update_number";
    }
    if (!haveColumn && sqlite3_exec(db, "ALTER TABLE cells ADD COLUMN base_update_number INTEGER", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return upgradeFromVersion3(db);
}

// Version 3 files gain the manual-update columns (their manual_updates table was never written by the program).
bool upgradeFromVersion3(sqlite3* db)
{
    const auto columns = [db](const char* table) {
        std::set<std::string> names;
        Statement s(db, (std::string("PRAGMA table_info(") + table + ")").c_str());
        while (s.step() == SQLITE_ROW) names.insert(s.text(1));
        return names;
    };
    const auto objects = columns("objects");
    if (!objects.count("update_flags") &&
        sqlite3_exec(db, "ALTER TABLE objects ADD COLUMN update_flags INTEGER NOT NULL DEFAULT 0", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto updates = columns("manual_updates");
    for (const char* column : {"record_id BLOB", "cell_name TEXT", "target BLOB", "flags INTEGER", "primitive INTEGER", "date REAL",
                               "master BLOB", "before_image BLOB", "orphan INTEGER NOT NULL DEFAULT 0"}) {
        const std::string name(column, std::string_view(column).find(' '));
        if (updates.count(name)) continue;
        if (sqlite3_exec(db, ("ALTER TABLE manual_updates ADD COLUMN " + std::string(column)).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    Statement version(db, "UPDATE meta SET value = ? WHERE key = 'schema'");
    return version.bind(1, std::to_string(kSchemaVersion)).step() == SQLITE_DONE;
}

// Navigational band 0..7: S-57 intended usage 1..6 (overview .. berthing), else the navigational
// purpose digit of the ENC cell name (third character, S-57 Appendix B.1); 0 when unknown.
std::int32_t bandOf(std::int32_t intendedUsage, const std::string& cellName)
{
    if (intendedUsage >= 1 && intendedUsage <= 6) return intendedUsage;
    if (cellName.size() >= 3 && cellName[2] >= '1' && cellName[2] <= '6') return cellName[2] - '0';
    return 0;
}

}  // namespace

std::int32_t cellBand(const CellRecord& cell) { return bandOf(cell.intendedUsage, cell.name); }

com::Guid defaultTopicId()
{
    return *com::Guid::parse("{4C0D7C80-BE95-11D2-8D71-008048C219D3}");
}

std::int64_t s57DateToFileTime(std::string_view s)
{
    if (s.size() != 8) return 0;
    int v[3] = {0, 0, 0};
    const int len[3] = {4, 2, 2};
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < len[k]; ++i, ++pos) {
            if (s[pos] < '0' || s[pos] > '9') return 0;
            v[k] = v[k] * 10 + (s[pos] - '0');
        }
    }
    const int y = v[0], m = v[1], d = v[2];
    if (y < 1601 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
    // Days from civil (Howard Hinnant's algorithm), relative to 1970-01-01.
    const int yy = y - (m <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(yy - era * 400);
    const unsigned doy = (153u * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2u) / 5u + static_cast<unsigned>(d) - 1u;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t(era) * 146097 + std::int64_t(doe) - 719468;
    return (days * 86400 + 11644473600LL) * 10000000LL;
}

struct ChartDatabase::Impl {
    // Recursive: a query filter called during a walk may ask the database for data-set info or objects.
    mutable std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    std::string name;
    std::filesystem::path folder;
    mutable std::string lastError;
    bool lastErrorNoRoom = false;   // the last open failed for want of room on the disk, not for the file

    // Decoded objects of the last few selections with an area: a view redrawing the same area reads and
    // decodes its objects once. An entry holds for one state of the database file (this connection's
    // change count and SQLite's data_version, which moves when another connection commits).
    // Decoded lists and stored rows are kept apart, each for its own readers.
    template <class List>
    struct SelectionCache {
        struct Entry {
            GeoRect area;
            std::optional<std::set<std::int32_t>> classes;
            std::optional<std::set<std::int64_t>> cells;
            std::pair<std::int64_t, std::int64_t> version;
            std::shared_ptr<const List> objects;
        };
        std::list<Entry> entries;   // most recent first

        std::shared_ptr<const List> find(const ObjectSelection& sel, const std::pair<std::int64_t, std::int64_t>& version)
        {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->version != version || it->area != *sel.area || it->classes != sel.classes || it->cells != sel.cells) continue;
                entries.splice(entries.begin(), entries, it);
                return entries.front().objects;
            }
            return nullptr;
        }
        void keep(const ObjectSelection& sel, const std::pair<std::int64_t, std::int64_t>& version, std::shared_ptr<const List> objects,
                  std::size_t count)
        {
            std::erase_if(entries, [&](const Entry& e) { return e.version != version; });
            if (count > kMaxCachedObjects) return;
            entries.push_front({*sel.area, sel.classes, sel.cells, version, std::move(objects)});
            if (entries.size() > kCachedSelections) entries.pop_back();
        }
    };
    static constexpr std::size_t kCachedSelections = 4;
    static constexpr std::size_t kMaxCachedObjects = 50000;   // larger selections are read each time
    mutable SelectionCache<std::vector<GeoObject>> cache;
    mutable SelectionCache<StoredObjects> storedCache;

    // Statements run again and again (the area walks, the file's data version, the manual-update saves).
    mutable detail::KeptStatements kept;

    std::pair<std::int64_t, std::int64_t> version() const
    {
        static const std::string kDataVersion = "PRAGMA data_version";
        detail::KeptQuery q(db, kept, kDataVersion);
        const std::int64_t dataVersion = q->step() == SQLITE_ROW ? q->i64(0) : 0;
        return {sqlite3_total_changes64(db), dataVersion};
    }

    bool exec(const char* sql) const
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            lastError = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            return false;
        }
        return true;
    }
    void close()
    {
        cache.entries.clear();
        storedCache.entries.clear();
        kept.finalize();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    std::optional<CellRecord> cellWhere(const char* where, const std::function<void(Statement&)>& bind) const
    {
        if (!db) return std::nullopt;
        detail::KeptQuery q(db, kept, std::string("SELECT ") + kCellColumns + " FROM cells WHERE " + where);
        Statement& s = *q;
        bind(s);
        if (s.step() != SQLITE_ROW) return std::nullopt;
        return readCell(s);
    }
};

ChartDatabase::ChartDatabase() : d(std::make_unique<Impl>()) {}

ChartDatabase::~ChartDatabase()
{
    d->close();
}

com::HRESULT ChartDatabase::Open(const std::filesystem::path& folder, std::string_view name)
{
    std::lock_guard lock(d->mutex);
    d->close();
    d->lastErrorNoRoom = false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / kFileName;
    // No room on the disk is told as such: the file is not the cause, and nothing about it is concluded.
    const auto noRoomToOpen = [&]() {
        if (!noRoom(d->db)) return false;
        const std::string text = "cannot open chart database \"" + file.string() + "\": the disk holding it is full (" +
                                 sqlite3_errmsg(d->db) + ")";
        if (!sqlite3_get_autocommit(d->db)) (void)d->exec("ROLLBACK");
        d->close();
        d->lastErrorNoRoom = true;
        d->lastError = text;
        return true;
    };
    if (sqlite3_open_v2(file.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        if (noRoomToOpen()) return com::E_FAIL;
        d->lastError = "cannot open chart database \"" + file.string() + "\": " + (d->db ? sqlite3_errmsg(d->db) : "out of memory");
        d->close();
        return com::E_FAIL;
    }
    sqlite3_busy_timeout(d->db, 5000);
    bool checkFailedToRun = false;
    if (const std::string damage = damagedPagesOnce(d->db, file, &checkFailedToRun); !damage.empty()) {
        if (checkFailedToRun && noRoomToOpen()) return com::E_FAIL;
        d->lastError = "cannot open chart database \"" + file.string() + "\": " + damage;
        d->close();
        return com::E_FAIL;
    }
    if (!d->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") || !d->exec("BEGIN IMMEDIATE") ) {
        if (noRoomToOpen()) return com::E_FAIL;
        d->lastError = "cannot open chart database \"" + file.string() + "\": " + d->lastError;
        d->close();
        return com::E_FAIL;
    }
    if (!d->exec(kSchema)) {
        if (noRoomToOpen()) return com::E_FAIL;
        d->lastError = "\"" + file.string() + "\" is not a chart database: " + d->lastError;
        d->exec("ROLLBACK");
        d->close();
        return com::E_FAIL;
    }
    {
        Statement s(d->db, "SELECT value FROM meta WHERE key='schema'");
        const std::string version = s.step() == SQLITE_ROW ? s.text(0) : std::string();
        s.reset();
        const bool upgraded = (version != "1" || upgradeFromVersion1(d->db)) &&
                              (version != "1" && version != "2" ? true : upgradeFromVersion2(d->db)) &&
                              (version != "3" || upgradeFromVersion3(d->db));
        if (!upgraded) {
            if (noRoomToOpen()) return com::E_FAIL;
            d->lastError = "\"" + file.string() + "\" cannot be brought up to chart database schema " + std::to_string(kSchemaVersion) +
                           ": " + sqlite3_errmsg(d->db);
            d->exec("ROLLBACK");
            d->close();
            return com::E_FAIL;
        }
        if (!version.empty() && version != "1" && version != "2" && version != "3" && version != std::to_string(kSchemaVersion)) {
            d->lastError = "\"" + file.string() + "\" has chart database schema " + version + ", expected " + std::to_string(kSchemaVersion);
            d->exec("ROLLBACK");
            d->close();
            return com::E_FAIL;
        }
    }
    Statement put(d->db, "INSERT OR IGNORE INTO meta(key, value) VALUES('schema', ?)");
    put.bind(1, std::to_string(kSchemaVersion)).step();
    if (!d->exec("COMMIT")) {
        if (noRoomToOpen()) return com::E_FAIL;
        d->lastError = "cannot open chart database \"" + file.string() + "\": " + d->lastError;
        d->exec("ROLLBACK");
        d->close();
        return com::E_FAIL;
    }
    d->name = std::string(name);
    d->folder = folder;
    return com::S_OK;
}

com::HRESULT ChartDatabase::OpenReadOnly(const std::filesystem::path& folder, std::string_view name)
{
    std::lock_guard lock(d->mutex);
    d->close();
    d->lastErrorNoRoom = false;
    const auto file = folder / kFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        d->lastError = "no chart database \"" + file.string() + "\"";
        return com::E_FAIL;
    }
    if (sqlite3_open_v2(file.c_str(), &d->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        d->lastError = "cannot open chart database \"" + file.string() + "\": " + (d->db ? sqlite3_errmsg(d->db) : "out of memory");
        d->close();
        return com::E_FAIL;
    }
    sqlite3_busy_timeout(d->db, 5000);
    bool checkFailedToRun = false;
    if (const std::string damage = damagedPagesOnce(d->db, file, &checkFailedToRun); !damage.empty()) {
        d->lastErrorNoRoom = checkFailedToRun && noRoom(d->db);
        d->lastError = "cannot open chart database \"" + file.string() + "\": " +
                       (d->lastErrorNoRoom ? "the disk holding it is full (" + damage + ")" : damage);
        d->close();
        return com::E_FAIL;
    }
    std::string version;
    bool versionNoRoom = false;
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(d->db, "SELECT value FROM meta WHERE key='schema'", -1, &raw, nullptr) == SQLITE_OK &&
            sqlite3_step(raw) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            version = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            versionNoRoom = noRoom(d->db);
        }
        sqlite3_finalize(raw);
    }
    if (versionNoRoom) {
        d->lastErrorNoRoom = true;
        d->lastError = "cannot open chart database \"" + file.string() + "\": the disk holding it is full";
        d->close();
        return com::E_FAIL;
    }
    if (version != std::to_string(kSchemaVersion)) {
        d->lastError = "\"" + file.string() + "\" is not a chart database of schema " + std::to_string(kSchemaVersion);
        d->close();
        return com::E_FAIL;
    }
    d->name = std::string(name);
    d->folder = folder;
    return com::S_OK;
}

void ChartDatabase::Close()
{
    std::lock_guard lock(d->mutex);
    d->close();
}

bool ChartDatabase::IsOpen() const
{
    std::lock_guard lock(d->mutex);
    return d->db != nullptr;
}

std::string ChartDatabase::Name() const
{
    std::lock_guard lock(d->mutex);
    return d->name;
}

std::filesystem::path ChartDatabase::Folder() const
{
    std::lock_guard lock(d->mutex);
    return d->folder;
}

std::string ChartDatabase::LastError() const
{
    std::lock_guard lock(d->mutex);
    return d->lastError;
}

bool ChartDatabase::LastOpenFoundDiskFull() const
{
    std::lock_guard lock(d->mutex);
    return d->lastErrorNoRoom;
}

ImportResult ChartDatabase::ImportCell(const std::filesystem::path& baseFile, const ImportOptions& options)
{
    // Read the whole cell first: nothing is written unless it reads completely.
    detail::ImportedCell cell;
    std::string error;
    if (!detail::readS57Cell(baseFile, cell, &error)) {
        ImportResult result;
        result.result = com::E_FAIL;
        result.message = error;
        std::lock_guard lock(d->mutex);
        d->lastError = error;
        return result;
    }
    return StoreImportedCell(cell, options);
}

ImportResult ChartDatabase::StoreImportedCell(detail::ImportedCell& cell, const ImportOptions& options)
{
    ImportResult result;
    std::lock_guard lock(d->mutex);
    auto fail = [&](const std::string& why) {
        result.result = com::E_FAIL;
        result.message = "Cell " + cell.record.fileName + " not stored: " + why;
        d->lastError = result.message;
        if (d->db) d->exec("ROLLBACK");
        return result;
    };
    if (!d->db) return fail("the database is not open");
    if (options.supplementaryNumber < 0 || options.supplementaryNumber > 255) {
        result.result = com::E_INVALIDARG;
        result.message = "Cell " + cell.record.fileName + " not stored: supplementary data set number " +
                         std::to_string(options.supplementaryNumber) + " is not in 1..255";
        d->lastError = result.message;
        return result;
    }
    if (!d->exec("BEGIN IMMEDIATE")) return fail(d->lastError);
    {
        Statement old(d->db, "SELECT id FROM cells WHERE name = ?");
        old.bind(1, cell.record.name);
        if (old.step() == SQLITE_ROW) {
            const std::int64_t oldId = old.i64(0);
            result.replaced = true;
            Statement delIndex(d->db, "DELETE FROM object_index WHERE id IN (SELECT id FROM objects WHERE cell_id = ?)");
            Statement delCell(d->db, "DELETE FROM cells WHERE id = ?");
            if (delIndex.bind(1, oldId).step() != SQLITE_DONE || delCell.bind(1, oldId).step() != SQLITE_DONE)
                return fail(sqlite3_errmsg(d->db));
        }
    }
    const auto& r = cell.record;
    Statement ins(d->db,
                  "INSERT INTO cells(name, file_name, edition, update_number, issue_date, update_date, scale, intended_usage, "
                  "agency, kind, lon1, lat1, lon2, lat2, coverage, object_count, base_update_number) "
                  "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const auto coverage = encodeCoverage(cell.coverage);
    ins.bind(1, r.name).bind(2, r.fileName).bind(3, r.edition).bind(4, r.updateNumber).bind(5, r.issueDate)
        .bind(6, r.updateDate).bind(7, r.compilationScale).bind(8, r.intendedUsage).bind(9, r.agency).bind(10, r.kind)
        .bind(11, r.extent.lon1).bind(12, r.extent.lat1).bind(13, r.extent.lon2).bind(14, r.extent.lat2)
        .bindBlob(15, coverage.bytes()).bind(16, static_cast<std::int64_t>(cell.objects.size()))
        .bindOptional(17, r.baseUpdateNumber);
    if (ins.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
    result.cellId = sqlite3_last_insert_rowid(d->db);
    {
        const auto& p = cell.parameters;
        Statement par(d->db, "INSERT INTO cell_parameters(cell_id, sounding_datum, vertical_datum, depth_units, height_units) VALUES(?,?,?,?,?)");
        par.bind(1, result.cellId).bindOptional(2, p.soundingDatum).bindOptional(3, p.verticalDatum).bindOptional(4, p.depthUnits)
            .bindOptional(5, p.heightUnits);
        if (par.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
    }
    Statement obj(d->db, "INSERT INTO objects(cell_id, class, rcid, primitive, geometry, attributes) VALUES(?,?,?,?,?,?)");
    Statement idx(d->db, "INSERT INTO object_index(id, lon1, lon2, lat1, lat2) VALUES(?,?,?,?,?)");
    Statement ident(d->db, "INSERT INTO object_identities(object_id, identifier) VALUES(?,?)");
    if (!obj.ok() || !idx.ok() || !ident.ok()) return fail(sqlite3_errmsg(d->db));
    std::int64_t written = 0;
    std::vector<std::int64_t> ids;
    ids.reserve(cell.objects.size());
    for (const auto& o : cell.objects) {
        if (options.shouldAbort && options.shouldAbort->load(std::memory_order_relaxed)) {
            d->exec("ROLLBACK");
            result.result = com::E_CANCELLED;
            result.message = "Cell " + cell.record.fileName + " not stored: the import was cancelled";
            d->lastError = result.message;
            return result;
        }
        obj.reset();
        obj.bind(1, result.cellId).bind(2, o.classCode).bind(3, o.recordId).bind(4, static_cast<std::int64_t>(o.primitive))
            .bindBlob(5, encodeGeometry(o.geometry)).bindBlob(6, encodeAttributes(o.attributes));
        if (obj.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
        const std::int64_t id = sqlite3_last_insert_rowid(d->db);
        if (ids.size() < cell.identities.size()) {
            const auto& f = cell.identities[ids.size()];
            const ObjectIdentifier identifier = MakeObjectIdentifier(r.name, f.agency, f.number, f.subdivision);
            ident.reset();
            ident.bind(1, id).bindBlob(2, std::vector<std::uint8_t>(identifier.begin(), identifier.end()));
            if (ident.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
        }
        ids.push_back(id);
        if (!o.geometry.empty()) {
            const GeoRect e = indexBox(o.geometry.extent());
            idx.reset();
            idx.bind(1, id).bind(2, e.lon1).bind(3, e.lon2).bind(4, e.lat1).bind(5, e.lat2);
            if (idx.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
        }
        ++written;
        if (options.onObjectWrittenForTesting) options.onObjectWrittenForTesting(written);
    }
    {
        // Feature relations by long name; references to objects the cell lacks are dropped.
        std::map<std::string, std::int64_t> byName;
        for (std::size_t i = 0; i < ids.size() && i < cell.longNames.size(); ++i)
            if (!cell.longNames[i].empty()) byName.emplace(cell.longNames[i], ids[i]);
        Statement link(d->db, "INSERT INTO object_links(parent_id, child_id, relation) VALUES(?,?,?)");
        for (std::size_t i = 0; i < ids.size() && i < cell.references.size(); ++i)
            for (const auto& [name, rind] : cell.references[i]) {
                const auto it = byName.find(name);
                if (it == byName.end()) continue;
                link.reset();
                link.bind(1, ids[i]).bind(2, it->second).bind(3, rind);
                if (link.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
            }
    }
    if (options.supplementaryNumber != 0) {
        Statement put(d->db, "INSERT INTO supplementary_sets(number, title, description, shown) VALUES(?1, ?2, ?3, 1) "
                             "ON CONFLICT(number) DO UPDATE SET title = CASE WHEN ?2 = '' THEN title ELSE ?2 END, "
                             "description = CASE WHEN ?3 = '' THEN description ELSE ?3 END");
        put.bind(1, options.supplementaryNumber).bind(2, options.supplementaryTitle).bind(3, options.supplementaryDescription);
        Statement member(d->db, "INSERT INTO supplementary_cells(cell_id, number) VALUES(?, ?)");
        member.bind(1, result.cellId).bind(2, options.supplementaryNumber);
        if (put.step() != SQLITE_DONE || member.step() != SQLITE_DONE) return fail(sqlite3_errmsg(d->db));
    }
    // The manual updates of the cell are applied again to its new objects (an object gone is listed).
    detail::Connection connection{d->db, d->kept};
    if (!detail::reapplyManualUpdates(connection, cell.record.name, cell.warnings)) return fail(sqlite3_errmsg(d->db));
    // A set whose last cell was replaced by an ordinary chart is gone.
    if (!d->exec("DELETE FROM supplementary_sets WHERE number NOT IN (SELECT number FROM supplementary_cells)"))
        return fail(d->lastError);
    if (!d->exec("COMMIT")) return fail(d->lastError);
    result.result = com::S_OK;
    result.objectCount = written;
    result.warnings = std::move(cell.warnings);
    return result;
}

com::HRESULT ChartDatabase::RemoveCell(std::string_view cellName)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return com::E_UNEXPECTED;
    if (!d->exec("BEGIN IMMEDIATE")) return com::E_FAIL;
    Statement find(d->db, "SELECT id FROM cells WHERE name = ?");
    find.bind(1, cellName);
    if (find.step() != SQLITE_ROW) {
        d->exec("ROLLBACK");
        return com::S_FALSE;
    }
    const std::int64_t id = find.i64(0);
    Statement delIndex(d->db, "DELETE FROM object_index WHERE id IN (SELECT id FROM objects WHERE cell_id = ?)");
    Statement delCell(d->db, "DELETE FROM cells WHERE id = ?");
    if (delIndex.bind(1, id).step() != SQLITE_DONE || delCell.bind(1, id).step() != SQLITE_DONE ||
        !d->exec("DELETE FROM supplementary_sets WHERE number NOT IN (SELECT number FROM supplementary_cells)") || !d->exec("COMMIT")) {
        d->lastError = sqlite3_errmsg(d->db);
        d->exec("ROLLBACK");
        return com::E_FAIL;
    }
    return com::S_OK;
}

com::HRESULT ChartDatabase::RemoveCellManualUpdates(std::string_view cellName)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return com::E_UNEXPECTED;
    const auto cell = d->cellWhere("name = ?", [&](Statement& s) { s.bind(1, cellName); });
    if (!cell) return com::S_FALSE;
    Statement del(d->db, "DELETE FROM manual_updates WHERE cell_id = ?1 OR cell_name = ?2");
    if (del.bind(1, cell->id).bind(2, cellName).step() != SQLITE_DONE) {
        d->lastError = sqlite3_errmsg(d->db);
        return com::E_FAIL;
    }
    return com::S_OK;
}

com::ByteArray CellInformation(const CellRecord& c)
{
    com::ByteArray b(kInfoBlockSize);
    b.setUint16(info::kEdition16, static_cast<std::uint16_t>(c.edition));
    b.setUint16(info::kUpdate16, static_cast<std::uint16_t>(c.baseUpdateNumber.value_or(c.updateNumber)));
    b.setInt64(info::kUpdateDate, s57DateToFileTime(c.updateDate));
    b.setInt64(info::kIssueDate, s57DateToFileTime(c.issueDate));
    b.setText(info::kName, c.fileName, 256);
    return b;
}

com::Variant CellUpdateProperty(const CellRecord& c)
{
    return c.baseUpdateNumber ? com::Variant::fromUInt32(static_cast<std::uint32_t>(c.updateNumber)) : com::Variant();
}

com::ByteArray ChartDatabase::GetCellInformation(std::int64_t cellId) const
{
    const auto c = Cell(cellId);
    return c ? CellInformation(*c) : com::ByteArray();
}

com::HRESULT ChartDatabase::GetCellProperty(std::int64_t cellId, std::int32_t property, com::Variant& out) const
{
    const auto c = Cell(cellId);
    if (!c) return com::E_INVALIDARG;
    if (property != kCellPropertyUpdate) return com::DISP_E_MEMBERNOTFOUND;
    out = CellUpdateProperty(*c);
    return com::S_OK;
}

std::vector<CellRecord> ChartDatabase::Cells() const
{
    std::lock_guard lock(d->mutex);
    std::vector<CellRecord> out;
    if (!d->db) return out;
    // Read in the table's order and sorted here: walking the name index looks every row up in the table
    // again, which took most of the reading of a large library. Names are unique; byte order, as SQLite's.
    Statement s(d->db, (std::string("SELECT ") + kCellColumns + " FROM cells").c_str());
    std::vector<CellRecord> rows;
    while (s.step() == SQLITE_ROW) rows.push_back(readCell(s));
    // The order is found on the names alone; each record is then moved once.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) { return rows[a].name < rows[b].name; });
    out.reserve(rows.size());
    for (const std::size_t i : order) out.push_back(std::move(rows[i]));
    return out;
}

std::optional<CellRecord> ChartDatabase::Cell(std::int64_t cellId) const
{
    std::lock_guard lock(d->mutex);
    return d->cellWhere("id = ?", [&](Statement& s) { s.bind(1, cellId); });
}

std::optional<CellRecord> ChartDatabase::CellByName(std::string_view cellName) const
{
    std::lock_guard lock(d->mutex);
    return d->cellWhere("name = ?", [&](Statement& s) { s.bind(1, cellName); });
}

std::optional<CellRecord> ChartDatabase::CellByGuid(const com::Guid& id) const
{
    if (const auto bytes = id.bytes(); IsDataSetKey(bytes)) return CellByName(DataSetKeyName(bytes));
    auto c = Cell(static_cast<std::int64_t>(id.data1));
    if (!c || c->guid() != id) return std::nullopt;
    return c;
}

std::optional<DataSetParameters> ChartDatabase::GetDataSetParameters(std::int64_t cellId) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    Statement s(d->db, "SELECT p.sounding_datum, p.vertical_datum, p.depth_units, p.height_units "
                       "FROM cells c LEFT JOIN cell_parameters p ON p.cell_id = c.id WHERE c.id = ?");
    s.bind(1, cellId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return DataSetParameters{s.optionalI32(0), s.optionalI32(1), s.optionalI32(2), s.optionalI32(3)};
}

std::vector<CellRecord> ChartDatabase::CellsCovering(const GeoRect& area, std::int32_t minScale, std::int32_t maxScale) const
{
    std::lock_guard lock(d->mutex);
    std::vector<CellRecord> out;
    if (!d->db) return out;
    const GeoRect halves[2] = {area.lon1 <= area.lon2 ? area : GeoRect{area.lon1, area.lat1, INT32_MAX, area.lat2},
                               GeoRect{INT32_MIN, area.lat1, area.lon2, area.lat2}};
    std::set<std::int64_t> seen;
    for (int h = 0; h < (area.lon1 <= area.lon2 ? 1 : 2); ++h) {
        const GeoRect& a = halves[h];
        // A cell across the antimeridian (lon1 > lon2) reaches from lon1 east to 180° and on to lon2.
        // Kept prepared: every drawing pass asks.
        static const std::string kCovering = std::string("SELECT ") + kCellColumns +
                                             " FROM cells WHERE ((lon1 <= lon2 AND lon2 >= ?1 AND lon1 <= ?2) OR (lon1 > lon2 AND (lon1 <= ?2 OR lon2 >= ?1)))"
                                             " AND lat2 >= ?3 AND lat1 <= ?4 AND (((?5 = 0 OR scale >= ?5) AND (?6 = 0 OR scale <= ?6)) OR name = ?7)";
        detail::KeptQuery q(d->db, d->kept, kCovering);
        Statement& s = *q;
        s.bind(1, a.lon1).bind(2, a.lon2).bind(3, a.lat1).bind(4, a.lat2).bind(5, minScale).bind(6, maxScale);
        // The scale-independent data set of local manual updates is drawn at every scale.
        s.bind(7, std::string_view(kScaleIndependentDataSet));
        while (s.step() == SQLITE_ROW)
            if (seen.insert(s.i64(0)).second) out.push_back(readCell(s));
    }
    std::sort(out.begin(), out.end(), [](const CellRecord& x, const CellRecord& y) {
        return x.compilationScale != y.compilationScale ? x.compilationScale < y.compilationScale : x.name < y.name;
    });
    return out;
}

com::ByteArray ChartDatabase::GetDataSetInfo(std::int64_t cellId) const
{
    const auto c = Cell(cellId);
    if (!c) return {};
    com::ByteArray b(kInfoBlockSize);
    const auto id = c->guid().bytes();
    std::copy(id.begin(), id.end(), b.data() + info::kId);
    b.setInt32(info::kScale, c->compilationScale);
    b.setInt32(info::kBand, cellBand(*c));
    b.setUint16(info::kEdition16, static_cast<std::uint16_t>(c->edition));
    b.setUint16(info::kUpdate16, static_cast<std::uint16_t>(c->updateNumber));
    b.setInt64(info::kUpdateDate, s57DateToFileTime(c->updateDate));
    b.setInt64(info::kIssueDate, s57DateToFileTime(c->issueDate));
    b.setInt32(info::kOfficial, 0);
    b.setInt32(info::kAgency, c->agency);
    b.setUint32(info::kEdition, c->edition > 0 ? static_cast<std::uint32_t>(c->edition) : 0xFFFFFFFFu);
    b.setInt32(info::kKind, c->kind);
    b.setText(info::kName, c->name, 256);
    b.setText(info::kFileName, c->fileName, 256);
    b.setInt32(info::kIntendedUsage, c->intendedUsage);
    return b;
}

com::HRESULT ChartDatabase::GetDataSetProperty(std::int64_t cellId, std::int32_t property, com::Variant& out) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return com::E_UNEXPECTED;
    Statement s(d->db, "SELECT kind, coverage FROM cells WHERE id = ?");
    s.bind(1, cellId);
    if (s.step() != SQLITE_ROW) return com::E_INVALIDARG;
    if (property == kPropertyKind) {
        out = com::Variant::fromInt32(s.i32(0));
        return com::S_OK;
    }
    if (property == kPropertyCoverage) {
        out = com::Variant::fromBytes(com::ByteArray(s.blob(1)));
        return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

std::optional<GeoObject> ChartDatabase::GetObject(std::int64_t objectId) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    Statement s(d->db, (std::string("SELECT ") + kObjectColumns + " FROM objects o WHERE o.id = ?").c_str());
    s.bind(1, objectId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readObject(s);
}

std::optional<ObjectIdentifier> ChartDatabase::GetObjectIdentifier(std::int64_t objectId) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    Statement s(d->db, "SELECT i.identifier, c.name, o.rcid FROM objects o JOIN cells c ON c.id = o.cell_id "
                       "LEFT JOIN object_identities i ON i.object_id = o.id WHERE o.id = ?");
    s.bind(1, objectId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    const auto stored = s.blob(0);
    if (stored.size() == 16) {
        ObjectIdentifier id{};
        std::copy(stored.begin(), stored.end(), id.begin());
        return id;
    }
    // Imported before identities were kept: the cell name and the record identifier.
    return MakeObjectIdentifier(s.text(1), 0, static_cast<std::uint32_t>(s.i32(2)), 0);
}

std::optional<GeoObject> ChartDatabase::GetObjectByIdentifier(const ObjectIdentifier& identifier) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    detail::Connection c{d->db, d->kept};
    const auto found = detail::findObjectRow(c, identifier);
    if (!found) return std::nullopt;
    return GetObject(*found);
}

bool ChartDatabase::HasObjectIdentifier(const ObjectIdentifier& identifier) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return false;
    detail::Connection c{d->db, d->kept};
    return detail::findObjectRow(c, identifier).has_value();
}

com::HRESULT ChartDatabase::GetSetting(std::int32_t code, com::Variant& out) const
{
    if (code != kSettingCellOrder) return com::DISP_E_MEMBERNOTFOUND;
    // The views interleave the cells of several databases of this kind by scale.
    out = com::Variant::fromInt32(0);
    return com::S_OK;
}

std::int64_t ChartDatabase::ObjectCount(std::optional<std::int64_t> cellId) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return 0;
    Statement s(d->db, cellId ? "SELECT count(*) FROM objects WHERE cell_id = ?" : "SELECT count(*) FROM objects");
    if (cellId) s.bind(1, *cellId);
    return s.step() == SQLITE_ROW ? s.i64(0) : 0;
}

namespace {
// A rectangle across the antimeridian (lon1 > lon2) is searched as its two halves.
std::vector<GeoRect> longitudeHalves(const GeoRect& a)
{
    if (a.lon1 <= a.lon2) return {a};
    return {{a.lon1, a.lat1, INT32_MAX, a.lat2}, {INT32_MIN, a.lat1, a.lon2, a.lat2}};
}
}  // namespace

void ChartDatabase::ForEachObject(const ObjectSelection& sel, const std::function<bool(GeoObject&&)>& visit) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return;
    if (!sel.area) {
        readObjects(sel, visit);
        return;
    }
    // The list may be the cache's: each visit gets its own copy to keep or change.
    const auto objects = areaObjects(sel);
    for (const GeoObject& o : *objects) {
        GeoObject copy = o;
        if (!visit(std::move(copy))) return;
    }
}

std::shared_ptr<const std::vector<GeoObject>> ChartDatabase::SelectObjects(const ObjectSelection& sel) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::make_shared<const std::vector<GeoObject>>();
    if (sel.area) return areaObjects(sel);
    auto read = std::make_shared<std::vector<GeoObject>>();
    readObjects(sel, [&](GeoObject&& o) {
        read->push_back(std::move(o));
        return true;
    });
    return read;
}

std::shared_ptr<const std::vector<GeoObject>> ChartDatabase::areaObjects(const ObjectSelection& sel) const
{
    const auto version = d->version();
    if (auto kept = d->cache.find(sel, version)) return kept;
    auto objects = std::make_shared<const std::vector<GeoObject>>(readArea(sel));
    d->cache.keep(sel, version, objects, objects->size());
    return objects;
}

// The classes and cells of a selection with one member each are chosen by SQLite, larger sets here.
namespace {
std::string objectConditions(const ObjectSelection& sel)
{
    std::string sql;
    if (sel.classes && sel.classes->size() == 1) sql += " AND o.class = ?5";
    if (sel.cells && sel.cells->size() == 1) sql += " AND o.cell_id = ?6";
    return sql;
}
void bindObjectConditions(Statement& s, const ObjectSelection& sel)
{
    if (sel.classes && sel.classes->size() == 1) s.bind(5, *sel.classes->begin());
    if (sel.cells && sel.cells->size() == 1) s.bind(6, *sel.cells->begin());
}
bool meetsObjectConditions(Statement& s, const ObjectSelection& sel)
{
    return (!sel.classes || sel.classes->count(s.i32(1))) && (!sel.cells || sel.cells->count(s.i64(2)));
}
// The connection's own SQLite lock held over a walk of rows (the database's mutex is held anyway): each of the
// dozen column reads of a row then re-enters a lock this thread owns instead of taking it afresh, a tenth of
// an area query's time. The walk only reads and decodes rows: it takes no other lock and calls no one back.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex;   // null (a no-op) when SQLite runs without locks
};
// Ids are unique in one search: the ids are sorted with their places, then the objects moved in place along
// each cycle of the permutation (no second list of objects).
void sortById(std::vector<GeoObject>& objects)
{
    const auto byId = [](const GeoObject& a, const GeoObject& b) { return a.id < b.id; };
    if (std::is_sorted(objects.begin(), objects.end(), byId)) return;
    std::vector<std::pair<std::int64_t, std::size_t>> order;   // (id, where the object is now), wanted order
    order.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) order.emplace_back(objects[i].id, i);
    std::sort(order.begin(), order.end());
    for (std::size_t start = 0; start < objects.size(); ++start) {
        if (order[start].second == start) continue;   // in place, or placed by an earlier cycle
        GeoObject held = std::move(objects[start]);
        std::size_t to = start;
        for (;;) {
            const std::size_t from = order[to].second;
            order[to].second = to;
            if (from == start) {
                objects[to] = std::move(held);
                break;
            }
            objects[to] = std::move(objects[from]);
            to = from;
        }
    }
}
}  // namespace

void ChartDatabase::readObjects(const ObjectSelection& sel, const std::function<bool(GeoObject&&)>& visit) const
{
    // In id order: the primary key, or the class or cell index with one value, gives it without sorting. The
    // callback runs while the statement steps (and may walk again), so the statement is this walk's own.
    const std::string sql = std::string("SELECT ") + kObjectColumns + " FROM objects o WHERE 1" + objectConditions(sel) + " ORDER BY o.id";
    Statement s(d->db, sql.c_str());
    bindObjectConditions(s, sel);
    while (s.step() == SQLITE_ROW) {
        if (!meetsObjectConditions(s, sel)) continue;
        auto o = readObject(s);
        if (o && !visit(std::move(*o))) return;
    }
}

namespace {

// The area walk both object lists share: the query over each longitude half of the selection's area (two
// around the antimeridian), each matching row given to row() once, the first half's; halfDone() after each half.
template <class Row, class HalfDone>
void walkAreaRows(sqlite3* db, detail::KeptStatements& kept, const std::string& sql, const ObjectSelection& sel, Row&& row,
                  HalfDone&& halfDone)
{
    const auto ranges = longitudeHalves(*sel.area);
    std::set<std::int64_t> seen;   // objects spanning both halves come once, with the first
    for (const auto& area : ranges) {
        {
            detail::KeptQuery s(db, kept, sql);
            s->bind(1, area.lon1).bind(2, area.lon2).bind(3, area.lat1).bind(4, area.lat2);
            bindObjectConditions(*s, sel);
            const ConnectionLock rows(db);
            while (s->step() == SQLITE_ROW) {
                if (!meetsObjectConditions(*s, sel)) continue;
                if (ranges.size() > 1 && !seen.insert(s->i64(0)).second) continue;
                row(*s);
            }
        }
        halfDone();
    }
}

}  // namespace

std::vector<GeoObject> ChartDatabase::readArea(const ObjectSelection& sel) const
{
    // No ORDER BY: SQLite would sort the whole rows, blobs and all, in a temporary B-tree. Each search's
    // objects are put in id order here instead, as the walks have always given them.
    const std::string sql = std::string("SELECT ") + kObjectColumns +
                            ", r.lon1, r.lon2 FROM object_index r JOIN objects o ON o.id = r.id "
                            "WHERE r.lon2 >= ?1 AND r.lon1 <= ?2 AND r.lat2 >= ?3 AND r.lat1 <= ?4" +
                            objectConditions(sel);
    std::vector<GeoObject> out;
    std::vector<GeoObject> found;
    walkAreaRows(
        d->db, d->kept, sql, sel,
        [&](Statement& s) {
            GeoObject& o = found.emplace_back();
            // An object across the antimeridian is indexed over every longitude: its own extent decides.
            if (!readObjectInto(s, o) ||
                (s.i32(7) == kWholeLongitudes[0] && s.i32(8) == kWholeLongitudes[1] && !o.geometry.extent().intersects(*sel.area)))
                found.pop_back();
        },
        [&] {
            sortById(found);
            if (out.empty()) out = std::move(found);
            else std::move(found.begin(), found.end(), std::back_inserter(out));
            found.clear();
        });
    return out;
}

std::shared_ptr<const StoredObjects> ChartDatabase::SelectStoredObjects(const ObjectSelection& sel) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::make_shared<const StoredObjects>();
    if (sel.area) {
        const auto version = d->version();
        if (auto kept = d->storedCache.find(sel, version)) return kept;
        auto objects = std::make_shared<const StoredObjects>(readStoredArea(sel));
        d->storedCache.keep(sel, version, objects, objects->rows().size());
        return objects;
    }
    auto read = std::make_shared<StoredObjects>();
    Statement s(d->db, (std::string("SELECT ") + kStoredColumns + " FROM objects o WHERE 1" + objectConditions(sel) + " ORDER BY o.id").c_str());
    bindObjectConditions(s, sel);
    while (s.step() == SQLITE_ROW)
        if (meetsObjectConditions(s, sel)) (void)appendStoredRow(s, *read);
    return read;
}

StoredObjects ChartDatabase::readStoredArea(const ObjectSelection& sel) const
{
    // As readArea, keeping the rows' bytes undecoded.
    const std::string sql = std::string("SELECT ") + kStoredColumns +
                            ", r.lon1, r.lon2 FROM object_index r JOIN objects o ON o.id = r.id "
                            "WHERE r.lon2 >= ?1 AND r.lon1 <= ?2 AND r.lat2 >= ?3 AND r.lat1 <= ?4" +
                            objectConditions(sel);
    StoredObjects out;
    std::size_t first = 0;
    walkAreaRows(
        d->db, d->kept, sql, sel,
        [&](Statement& s) {
            if (!appendStoredRow(s, out)) return;
            // An object across the antimeridian is indexed over every longitude: its own extent decides.
            if (s.i32(5) != kWholeLongitudes[0] || s.i32(6) != kWholeLongitudes[1]) return;
            const StoredObjects::Row& row = out.rows().back();
            const auto g = decodeGeometry(row.geometry, row.geometrySize);
            if (!g || !g->extent().intersects(*sel.area)) out.removeLast();
        },
        [&] {
            out.sortById(first);
            first = out.rows().size();
        });
    return out;
}

std::optional<std::int64_t> ChartDatabase::GetParent(std::int64_t objectId) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    // A master (relation 2 = the child is its slave) first, then an aggregation or association.
    Statement s(d->db, "SELECT parent_id FROM object_links WHERE child_id = ? ORDER BY relation != 2, parent_id LIMIT 1");
    s.bind(1, objectId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return s.i64(0);
}

std::vector<std::int64_t> ChartDatabase::GetChildren(std::int64_t objectId) const
{
    std::lock_guard lock(d->mutex);
    std::vector<std::int64_t> out;
    if (!d->db) return out;
    Statement s(d->db, "SELECT child_id FROM object_links WHERE parent_id = ? ORDER BY child_id");
    s.bind(1, objectId);
    while (s.step() == SQLITE_ROW) out.push_back(s.i64(0));
    return out;
}

com::HRESULT ChartDatabase::GetSupplementaryList(std::vector<std::int32_t>& numbers) const
{
    std::lock_guard lock(d->mutex);
    numbers.clear();
    if (!d->db) return com::E_UNEXPECTED;
    Statement s(d->db, "SELECT number FROM supplementary_sets ORDER BY number LIMIT ?");
    s.bind(1, kSupplementaryMaxSets);
    while (s.step() == SQLITE_ROW) numbers.push_back(s.i32(0));
    return com::S_OK;
}

namespace {

// One column of a supplementary set's row.
com::HRESULT supplementaryColumn(sqlite3* db, std::int32_t number, const char* sql, const std::function<void(Statement&)>& read)
{
    if (!db) return com::E_UNEXPECTED;
    Statement s(db, sql);
    s.bind(1, number);
    if (s.step() != SQLITE_ROW) return com::E_INVALIDARG;
    read(s);
    return com::S_OK;
}

}  // namespace

com::HRESULT ChartDatabase::GetSupplementaryTitle(std::int32_t number, std::string& out) const
{
    std::lock_guard lock(d->mutex);
    return supplementaryColumn(d->db, number, "SELECT title FROM supplementary_sets WHERE number = ?", [&](Statement& s) { out = s.text(0); });
}

com::HRESULT ChartDatabase::GetSupplementaryDescription(std::int32_t number, std::string& out) const
{
    std::lock_guard lock(d->mutex);
    return supplementaryColumn(d->db, number, "SELECT description FROM supplementary_sets WHERE number = ?", [&](Statement& s) { out = s.text(0); });
}

com::HRESULT ChartDatabase::GetSupplementaryFlags(std::int32_t number, std::int32_t& flags) const
{
    std::lock_guard lock(d->mutex);
    return supplementaryColumn(d->db, number, "SELECT shown FROM supplementary_sets WHERE number = ?",
                               [&](Statement& s) { flags = s.i32(0) ? kSupplementaryFlagShown : 0; });
}

com::HRESULT ChartDatabase::SetSupplementaryState(std::int32_t number, std::int32_t state, std::int32_t)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return com::E_UNEXPECTED;
    if (state != 0 && state != 1) return com::E_INVALIDARG;
    Statement s(d->db, "UPDATE supplementary_sets SET shown = ? WHERE number = ?");
    s.bind(1, state).bind(2, number);
    if (s.step() != SQLITE_DONE) {
        d->lastError = sqlite3_errmsg(d->db);
        return com::E_FAIL;
    }
    return sqlite3_changes(d->db) > 0 ? com::S_OK : com::E_INVALIDARG;
}

std::set<std::int64_t> ChartDatabase::HiddenSupplementaryCells() const
{
    std::lock_guard lock(d->mutex);
    std::set<std::int64_t> out;
    if (!d->db) return out;
    detail::KeptQuery s(d->db, d->kept, "SELECT c.cell_id FROM supplementary_cells c JOIN supplementary_sets s ON s.number = c.number WHERE s.shown = 0");
    while (s->step() == SQLITE_ROW) out.insert(s->i64(0));
    return out;
}

std::vector<std::int64_t> ChartDatabase::GetSupplementaryCells(std::int32_t number) const
{
    std::lock_guard lock(d->mutex);
    std::vector<std::int64_t> out;
    if (!d->db) return out;
    Statement s(d->db, "SELECT cell_id FROM supplementary_cells WHERE number = ? ORDER BY cell_id");
    s.bind(1, number);
    while (s.step() == SQLITE_ROW) out.push_back(s.i64(0));
    return out;
}

std::optional<ChartDatabase::StoredCategory> ChartDatabase::LoadCategory(std::string_view name) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return std::nullopt;
    Statement s(d->db, "SELECT mode, text, classes, read_only FROM display_categories WHERE name = ?");
    s.bind(1, name);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return StoredCategory{s.i32(0), s.text(1), s.blob(2), s.i32(3) != 0};
}

bool ChartDatabase::SaveCategory(std::string_view name, const StoredCategory& c)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return false;
    Statement s(d->db, "INSERT OR REPLACE INTO display_categories(name, mode, text, classes, read_only) VALUES(?,?,?,?,?)");
    s.bind(1, name).bind(2, c.mode).bind(3, c.text).bindBlob(4, c.classList).bind(5, c.readOnly ? 1 : 0);
    return s.step() == SQLITE_DONE;
}

bool ChartDatabase::DeleteCategory(std::string_view name)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return false;
    Statement s(d->db, "DELETE FROM display_categories WHERE name = ?");
    s.bind(1, name);
    return s.step() == SQLITE_DONE && sqlite3_changes(d->db) > 0;
}

bool ChartDatabase::CheckIntegrity(std::string* message) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) {
        if (message) *message = "not open";
        return false;
    }
    std::string problems;
    {
        Statement s(d->db, "PRAGMA integrity_check");
        while (s.step() == SQLITE_ROW)
            if (s.text(0) != "ok") problems += s.text(0) + "\n";
    }
    {
        Statement s(d->db, "SELECT rtreecheck('object_index')");
        if (s.step() == SQLITE_ROW && s.text(0) != "ok") problems += s.text(0) + "\n";
    }
    {
        // Every indexed object exists and every cell's object count matches its objects.
        Statement s(d->db, "SELECT (SELECT count(*) FROM object_index WHERE id NOT IN (SELECT id FROM objects)) + "
                           "(SELECT count(*) FROM cells c WHERE c.object_count != (SELECT count(*) FROM objects o WHERE o.cell_id = c.id))");
        if (s.step() == SQLITE_ROW && s.i64(0) != 0) problems += "index or cell counts do not match the objects\n";
    }
    {
        Statement s(d->db, "PRAGMA foreign_key_check");
        if (s.step() == SQLITE_ROW) problems += "dangling references in table " + s.text(0) + "\n";
    }
    if (message) *message = problems;
    return problems.empty();
}

com::HRESULT ChartDatabase::RunTransaction(const std::function<bool(sqlite3*)>& work)
{
    return RunKeptTransaction([&](detail::Connection& c) { return work(c.db); });
}

com::HRESULT ChartDatabase::RunKeptTransaction(const std::function<bool(detail::Connection&)>& work)
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return com::E_UNEXPECTED;
    if (!d->exec("BEGIN IMMEDIATE")) return com::E_FAIL;
    bool ok = false;
    try {
        detail::Connection c{d->db, d->kept};
        ok = work(c);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        d->lastError = sqlite3_errmsg(d->db);
        d->exec("ROLLBACK");
        return com::E_FAIL;
    }
    if (!d->exec("COMMIT")) {
        d->exec("ROLLBACK");
        return com::E_FAIL;
    }
    return com::S_OK;
}

bool ChartDatabase::ReadConnection(const std::function<void(sqlite3*)>& read) const
{
    std::lock_guard lock(d->mutex);
    if (!d->db) return false;
    read(d->db);
    return true;
}

}  // namespace orveld::chartengine
