// Fuzz target of the chart database's row readers: a charts.sqlite as an earlier run, a damaged disk or
// another program may have left it. A small database (two cells with coverage, objects of every
// primitive with attributes, the R*Tree index, feature relations, a supplementary set, data-set
// parameters and a display category) is made once; each input changes rows of a copy of it - any value
// of any storage type in any column, rows removed - and every reader of ChartDatabase (and the
// queries, the display category and the coverage reader over what it returns) then runs over it.
// Whatever the rows hold gives values or refusals, never a crash or a read outside a buffer.
//
// Input: a list of changes, each "op table column row type value": op bit 0 removes the row instead of
// changing it; type 0 NULL, 1 integer (8 bytes), 2 real (8 bytes), 3 text, 4 blob (text and blob: a
// length prefix as BlobLength.h reads it, then the bytes).
#include "BlobLength.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Geometry.h"
#include "platform/geodesy/Geodesy.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace ce = orveld::chartengine;
namespace com = orveld::com;
namespace fs = std::filesystem;

// Names are pasted into SQL text as they stand, because SQLite cannot bind identifiers. They must
// therefore match the schema that ChartDatabase creates; a name it lacks makes the prepare fail,
// and that change is skipped.
struct Table {
    const char* name;
    const char* key;                  // the column rows are chosen by
    std::vector<const char*> columns;
};

// An input byte picks an entry by its remainder, so the order and number of tables and columns are
// part of the input format. With nine tables, table byte 10 gives 1, "objects"; column byte 12
// then gives 12 % 7 = 5, "geometry". Adding or moving an entry changes what saved inputs do.
const std::vector<Table>& tables() {
    static const std::vector<Table> t = {
        {"cells", "id", {"id", "name", "file_name", "edition", "update_number", "issue_date", "update_date", "scale",
                         "intended_usage", "agency", "kind", "lon1", "lat1", "lon2", "lat2", "coverage", "object_count"}},
        {"objects", "id", {"id", "cell_id", "class", "rcid", "primitive", "geometry", "attributes"}},
        {"object_index", "id", {"id", "lon1", "lon2", "lat1", "lat2"}},
        {"object_links", "rowid", {"parent_id", "child_id", "relation"}},
        {"supplementary_sets", "number", {"number", "title", "description", "shown"}},
        {"supplementary_cells", "cell_id", {"cell_id", "number"}},
        {"cell_parameters", "cell_id", {"cell_id", "sounding_datum", "vertical_datum", "depth_units", "height_units"}},
        {"display_categories", "rowid", {"name", "mode", "text", "classes", "read_only"}},
        {"meta", "rowid", {"key", "value"}},
    };
    return t;
}

// Seeded positions and the query rectangles both go through this conversion, so they share the
// integer scale of the stored rows.
std::int32_t units(double degrees) { return orveld::deg2nrm(degrees); }
orveld::GeoPoint at(double lon, double lat) { return orveld::GeoPoint{units(lon), units(lat)}; }

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The database every input starts from, made once through the database's own schema.
fs::path& baseFolder() {
    // Handed out by reference so that makeBaseDatabase can set it. The parent of this path is the
    // temporary folder, which also holds the "work" copy made for each input.
    static fs::path folder;
    return folder;
}

// Writes an object and its index row under the same id, the index row taking its box from the
// geometry's own extent. Step results are not looked at here; an object row that fails to go in
// shows up in the empty-input check, which expects six objects.
void insertObject(sqlite3* db, std::int64_t id, std::int64_t cell, std::int32_t cls, const ce::ObjectGeometry& g,
                  const std::vector<ce::ObjectAttribute>& attrs) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO objects(id, cell_id, class, rcid, primitive, geometry, attributes) VALUES(?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    const auto geometry = ce::encodeGeometry(g);
    const auto attributes = ce::encodeAttributes(attrs);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, cell);
    sqlite3_bind_int(s, 3, cls);
    sqlite3_bind_int(s, 4, static_cast<int>(id * 10));
    sqlite3_bind_int(s, 5, static_cast<int>(g.primitive));
    sqlite3_bind_blob(s, 6, geometry.data(), static_cast<int>(geometry.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 7, attributes.data(), static_cast<int>(attributes.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
    const ce::GeoRect e = g.extent();
    // The index takes its bounds in pairs, lon1 and lon2 before lat1 and lat2, unlike the cells
    // table, where lat1 follows lon1.
    sqlite3_prepare_v2(db, "INSERT INTO object_index(id, lon1, lon2, lat1, lat2) VALUES(?,?,?,?,?)", -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int(s, 2, e.lon1);
    sqlite3_bind_int(s, 3, e.lon2);
    sqlite3_bind_int(s, 4, e.lat1);
    sqlite3_bind_int(s, 5, e.lat2);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// The caller gives the object count by hand, so it has to agree with the insertObject calls made
// for that cell.
void insertCell(sqlite3* db, std::int64_t id, const char* name, double lon1, double lat1, double lon2, double lat2,
                int objects) {
    const auto coverage = ce::encodeCoverage(
        {ce::CoveragePolygon{{at(lon1, lat1), at(lon2, lat1), at(lon2, lat2), at(lon1, lat2)}, {}}});
    sqlite3_stmt* s = nullptr;
    // Literals fill several columns, so parameter numbers do not follow column numbers: 4 is the
    // scale, 5 to 8 the corners, 9 the coverage and 10 the object count.
    sqlite3_prepare_v2(db,
                       "INSERT INTO cells(id, name, file_name, edition, update_number, issue_date, update_date, scale, "
                       "intended_usage, agency, kind, lon1, lat1, lon2, lat2, coverage, object_count) "
                       "VALUES(?,?,?,2,1,'20240115','20240201',?,5,550,0,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_text(s, 2, name, -1, SQLITE_TRANSIENT);
    // The joined name is a temporary that is gone after this statement, long before the step, so
    // SQLite has to take its own copy through SQLITE_TRANSIENT.
    sqlite3_bind_text(s, 3, (std::string(name) + ".000").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 4, id == 1 ? 22000 : 90000);
    sqlite3_bind_int(s, 5, units(lon1));
    sqlite3_bind_int(s, 6, units(lat1));
    sqlite3_bind_int(s, 7, units(lon2));
    sqlite3_bind_int(s, 8, units(lat2));
    sqlite3_bind_blob(s, 9, coverage.data(), static_cast<int>(coverage.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 10, objects);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// Removes the parent folder, and with it both the base and the last work copy. The error code
// keeps a failed removal from throwing during exit.
void removeFolders() {
    std::error_code ec;
    fs::remove_all(baseFolder().parent_path(), ec);
}

// Builds the starting file in two stages: ChartDatabase creates the schema and closes, then a
// plain SQLite connection fills in the rows. Failure to make the folder, create the schema or open
// the file aborts, since no input could run without them.
void makeBaseDatabase() {
    // In memory where the system offers it: the database syncs every commit, a disk would set the pace.
    std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/orveld-fuzz-chartdb-XXXXXX" : "/tmp/orveld-fuzz-chartdb-XXXXXX";
    // mkdtemp writes the final name into the pattern's own buffer and returns a pointer to it, so
    // the string must outlive the use of the result.
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    baseFolder() = fs::path(made) / "base";
    // Registered after the static path was constructed, so at exit it runs before that path is
    // destroyed.
    std::atexit(removeFolders);
    {
        auto schema = com::makeComObject<ce::ChartDatabase>();
        if (schema->Open(baseFolder(), "Base") != com::S_OK) std::abort();
        schema->Close();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open((baseFolder() / ce::ChartDatabase::kFileName).c_str(), &db) != SQLITE_OK) std::abort();
    exec(db, "BEGIN");
    // Five objects for cell 1 and one for cell 2 match the ids 1 to 5 and 6 inserted below. Cell 1
    // lies wholly inside cell 2, so a position such as 10.2, 59.2 falls in both coverages.
    insertCell(db, 1, "GB5X01NW", 10.0, 59.0, 10.5, 59.5, 5);
    insertCell(db, 2, "GB4X0000", 9.0, 58.0, 11.0, 60.0, 1);
    using ce::Primitive;
    const std::vector<ce::ObjectAttribute> depthRange = {{87, com::Variant::fromDouble(5.0)},
                                                         {88, com::Variant::fromDouble(10.0)}};
    const std::vector<ce::ObjectAttribute> named = {{116, com::Variant::fromString("NORTH CARDINAL")},
                                                    {75, com::Variant::fromString("1,3")},
                                                    {4, com::Variant::fromInt32(2)}};
    // Two rings with one flag each, true for the large one and false for the small one, so the
    // decoders meet an area of more than one ring.
    insertObject(db, 1, 1, 42,
                 {Primitive::Area, {{at(10.0, 59.0), at(10.5, 59.0), at(10.5, 59.5)}, {at(10.1, 59.1), at(10.2, 59.1), at(10.2, 59.2)}},
                  {true, false}, {}},
                 depthRange);
    insertObject(db, 2, 1, 17, {Primitive::Point, {{at(10.2, 59.2)}}, {}, {}}, named);
    insertObject(db, 3, 1, 75, {Primitive::Point, {{at(10.2, 59.2)}}, {}, {}}, named);
    insertObject(db, 4, 1, 43, {Primitive::Line, {{at(10.0, 59.0), at(10.3, 59.3), at(10.4, 59.2)}}, {}, {}}, depthRange);
    // A point set carries one float per position, here 3.5 and 12.0 for its two points.
    insertObject(db, 5, 1, 129, {Primitive::PointSet, {{at(10.1, 59.1), at(10.2, 59.3)}}, {}, {3.5f, 12.0f}}, {});
    insertObject(db, 6, 2, 42, {Primitive::Area, {{at(9.0, 58.0), at(11.0, 58.0), at(11.0, 60.0)}}, {true}, {}}, depthRange);
    // The first link joins two points at the same position in cell 1; the second runs from object
    // 6 in cell 2 to object 1 in cell 1, so relations across cells are followed too.
    exec(db, "INSERT INTO object_links(parent_id, child_id, relation) VALUES(2, 3, 2), (6, 1, 1)");
    exec(db, "INSERT INTO supplementary_sets(number, title, description, shown) VALUES(7, 'Tides', 'Tidal streams', 1)");
    exec(db, "INSERT INTO supplementary_cells(cell_id, number) VALUES(2, 7)");
    exec(db, "INSERT INTO cell_parameters(cell_id, sounding_datum, vertical_datum, depth_units, height_units) "
             "VALUES(1, 12, 24, 1, 1)");
    // The name must stay "Mine", because readEverything asks for the category by that name.
    exec(db, "INSERT INTO display_categories(name, mode, text, classes, read_only) "
             "VALUES('Mine', 2, 'My classes', x'2a000000010000001100000000000000', 0)");
    exec(db, "COMMIT");
    // Moves what is still in the write-ahead log into the main file. Each input copies the main
    // file alone, so rows left in the log would be missing from the copy.
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
}

// Reads a little-endian value of n bytes; missing bytes read 0.
std::uint64_t take(const std::uint8_t*& p, const std::uint8_t* end, int n) {
    std::uint64_t v = 0;
    // The cast to 64 bits comes before the shift, as a plain int could not be shifted by up to 56.
    // The bytes 0x10 0x27 read with n = 2 give 0x2710, which is 10000.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p < end ? *p++ : 0) << (8 * i);
    return v;
}

// Decodes changes one after another and runs each as its own statement. For example, the bytes 0 1
// 5 1 1 and eight more set the geometry of object 1 to an integer, where the readers expect a
// blob.
void applyChanges(sqlite3* db, const std::uint8_t* p, const std::uint8_t* end) {
    int changes = 0;
    // Each round consumes at least the op byte, so the loop ends with the input; the cap of 64
    // bounds the work for long ones. A change cut short is completed with zeros: a lone byte 1
    // becomes a delete from "cells" where id is 0, which matches no seeded row.
    while (p < end && changes++ < 64) {
        const std::uint8_t op = static_cast<std::uint8_t>(take(p, end, 1));
        const Table& t = tables()[take(p, end, 1) % tables().size()];
        const char* column = t.columns[take(p, end, 1) % t.columns.size()];
        const std::int64_t row = static_cast<std::int64_t>(take(p, end, 1));
        sqlite3_stmt* s = nullptr;
        // A delete has already consumed its column byte without using it, so both kinds of change
        // start with the same four bytes.
        if (op & 1) {
            const std::string sql = std::string("DELETE FROM ") + t.name + " WHERE " + t.key + " = ?1";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
            sqlite3_bind_int64(s, 1, row);
        } else {
            const std::string sql = std::string("UPDATE ") + t.name + " SET " + column + " = ?2 WHERE " + t.key + " = ?1";
            // On failure there is no statement to finalize. The type and value have not been read
            // yet, so their bytes are taken as the start of the next change.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
            sqlite3_bind_int64(s, 1, row);
            switch (take(p, end, 1) % 5) {
                case 0: sqlite3_bind_null(s, 2); break;
                case 1: sqlite3_bind_int64(s, 2, static_cast<std::int64_t>(take(p, end, 8))); break;
                case 2: {
                    const std::uint64_t bits = take(p, end, 8);
                    double d = 0;
                    // Copying the bits lets through infinities, denormals and negative zero as
                    // well as ordinary numbers. SQLite stores a NaN as NULL.
                    std::memcpy(&d, &bits, sizeof d);
                    sqlite3_bind_double(s, 2, d);
                    break;
                }
                default: {
                    // Remainders 3 and 4 both arrive here, and bit 1 of op decides the storage
                    // type: clear binds text, set binds a blob. An op of 2 with type 3 therefore
                    // stores a blob.
                    const bool text = (op & 2) == 0;
                    // The length is capped at the bytes left, so neither the bind nor the advance
                    // of p passes the end. The prefix 255, 0x2C, 0x01 asks for 300 bytes; with 40
                    // left, n is 40.
                    const std::size_t n = orveld::fuzz::takeBlobLength(p, end);
                    if (text) sqlite3_bind_text(s, 2, reinterpret_cast<const char*>(p), static_cast<int>(n), SQLITE_TRANSIENT);
                    else sqlite3_bind_blob(s, 2, p, static_cast<int>(n), SQLITE_TRANSIENT);
                    p += n;
                    break;
                }
            }
        }
        // The result is ignored on purpose: a change that SQLite refuses, for instance over a
        // constraint, leaves the row as it was and the next change still runs.
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
}

// The stored rows of a selection are the objects the decoded walk gives, in its order, and their bytes decode.
void checkStoredRows(const ce::ChartDatabasePtr& db, const ce::ObjectSelection& sel)
{
    std::vector<std::int64_t> walked, stored;
    db->ForEachObject(sel, [&](ce::GeoObject&& o) {
        walked.push_back(o.id);
        return true;
    });
    const auto list = db->SelectStoredObjects(sel);
    for (const auto& r : list->rows()) {
        // A row whose bytes do not decode may not be handed out as a stored row, and since both
        // lists must agree, the decoded walk has to leave it out as well.
        if (!ce::decodeGeometry(r.geometry, r.geometrySize) || !ce::decodeAttributes(r.attributes, r.attributesSize)) std::abort();
        stored.push_back(r.id);
    }
    // Comparing the vectors checks order and number as well as ids, so a row skipped, repeated or
    // moved by one of the two paths aborts.
    if (walked != stored) std::abort();
}

// Follows an object back into the database by its id. Changed rows can leave links to objects that
// are gone, so the results are dropped; what counts is that each call returns.
void readObject(const ce::ChartDatabasePtr& db, const ce::GeoObject& o) {
    (void)db->GetObject(o.id);
    (void)db->GetParent(o.id);
    (void)db->GetChildren(o.id);
    (void)o.geometry.extent();
    (void)o.geometry.empty();
    for (const ce::ObjectAttribute& a : o.attributes) (void)o.attributeText(a.code);
    (void)ce::geometryNear(o.geometry, at(10.2, 59.2), 1000.0);
    (void)ce::pointInArea(o.geometry, at(10.2, 59.2));
}

// Takes ids, names and numbers from what the database itself returns and feeds them to the other
// readers, so damaged values travel on as they would in the program. Most results are dropped; the
// aborts guard the few properties that must hold whatever the rows contain.
void readEverything(const ce::ChartDatabasePtr& db) {
    const std::vector<ce::CellRecord> cells = db->Cells();
    for (const ce::CellRecord& c : cells) {
        (void)db->Cell(c.id);
        (void)db->CellByName(c.name);
        (void)db->CellByGuid(c.guid());
        (void)db->GetDataSetParameters(c.id);
        // The block is either absent or exactly kInfoBlockSize bytes long; a partial one would
        // mislead a caller that reads it at fixed offsets.
        const com::ByteArray info = db->GetDataSetInfo(c.id);
        if (!info.empty() && info.size() != ce::kInfoBlockSize) std::abort();
        com::Variant v;
        (void)db->GetDataSetProperty(c.id, ce::kPropertyKind, v);
        // The variant still holds whatever the previous property call left, so success is tested
        // first and the array pointer second, before either use of it.
        if (db->GetDataSetProperty(c.id, ce::kPropertyCoverage, v) == com::S_OK && v.array() != nullptr) {
            (void)ce::decodeCoverage(*v.array());
            (void)ce::coverageContains(*v.array(), at(10.2, 59.2));
        }
        (void)db->ObjectCount(c.id);
    }
    (void)db->CellsCovering(ce::GeoRect::whole(), 0, 0);
    (void)db->CellsCovering({units(10.1), units(59.1), units(10.3), units(59.3)}, 20000, 50000);
    (void)db->ObjectCount();

    int visited = 0;
    db->ForEachObject({}, [&](ce::GeoObject&& o) {
        readObject(db, o);
        // Returning false ends the walk, which happens at the 200th object.
        return ++visited < 200;
    });
    ce::ObjectSelection area;
    area.area = ce::GeoRect{units(10.1), units(59.1), units(10.3), units(59.3)};
    // Class 43 is left out although the line of object 4 crosses this rectangle, so in the
    // unchanged database the class filter has something to reject.
    area.classes = std::set<std::int32_t>{42, 17, 75, 129};
    db->ForEachObject(area, [&](ce::GeoObject&& o) {
        readObject(db, o);
        return true;
    });
    checkStoredRows(db, {});
    checkStoredRows(db, area);
    // The input may have removed every cell row, and front() on an empty vector is undefined.
    if (!cells.empty()) {
        ce::ObjectSelection oneCell;
        oneCell.cells = std::set<std::int64_t>{cells.front().id};
        oneCell.area = ce::GeoRect::whole();
        db->ForEachObject(oneCell, [](ce::GeoObject&&) { return true; });
        checkStoredRows(db, oneCell);
    }

    ce::GeoQuery query(db, {{42, ce::kMaskArea, 1, 0}, {17, ce::kMaskPoint, 5, 0}, {129, ce::kMask3DPoints, 6, 0}});
    query.SetArea(ce::GeoRect{units(9.5), units(58.5), units(10.7), units(59.7)}, 0, 0);
    (void)query.Objects();
    (void)query.Cells();
    // Made without a class list, unlike the query above, so picking also runs over an unrestricted
    // query.
    ce::GeoQuery all(db);
    (void)ce::PickObjects(all, at(10.2, 59.2), 5000);

    std::vector<std::int32_t> numbers;
    if (db->GetSupplementaryList(numbers) == com::S_OK) {
        // However the set rows were changed, the list may not grow beyond the limit the chart
        // engine declares.
        if (numbers.size() > static_cast<std::size_t>(ce::kSupplementaryMaxSets)) std::abort();
        for (std::int32_t n : numbers) {
            std::string text;
            std::int32_t flags = 0;
            (void)db->GetSupplementaryTitle(n, text);
            (void)db->GetSupplementaryDescription(n, text);
            (void)db->GetSupplementaryFlags(n, flags);
        }
    }
    (void)db->HiddenSupplementaryCells();

    (void)db->LoadCategory("Mine");
    ce::DisplayCategoryLibrary library;
    com::ComPtr<ce::DisplayCategory> category;
    // The row may have been deleted or renamed, so both the count and the pointer are tested
    // before the category is used.
    if (library.Get("Mine", db, category) > 0 && category) {
        (void)category->GetClassList();
        (void)category->IsClassDrawn(42);
        std::int32_t mode = 0;
        std::string text;
        category->GetModeAndText(mode, text);
    }
    std::string message;
    (void)db->CheckIntegrity(&message);
}

}  // namespace

// libFuzzer calls this once before the first input, so the cost of creating the schema is not paid
// again for each one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeBaseDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path work = baseFolder().parent_path() / "work";
    std::error_code ec;
    // The whole folder goes, not just the database file: a write-ahead log left by the previous
    // input could otherwise be applied to the fresh copy.
    fs::remove_all(work, ec);
    fs::create_directories(work);
    fs::copy_file(baseFolder() / ce::ChartDatabase::kFileName, work / ce::ChartDatabase::kFileName);

    // Changes go through a plain connection, past ChartDatabase, so that columns can receive
    // values its own writing code need not ever produce.
    sqlite3* raw = nullptr;
    if (sqlite3_open((work / ce::ChartDatabase::kFileName).c_str(), &raw) != SQLITE_OK) std::abort();
    exec(raw, "BEGIN");
    applyChanges(raw, data, data + size);
    exec(raw, "COMMIT");
    // Has to follow the COMMIT, as SQLite cannot checkpoint inside an open write transaction. The
    // raw connection is then closed, so ChartDatabase opens the file with no other connection on
    // it.
    exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(raw);

    auto db = com::makeComObject<ce::ChartDatabase>();
    // A refusal to open is an accepted outcome for changed rows; only the empty input requires
    // success.
    const bool opened = db->Open(work, "Fuzz") == com::S_OK;
    // Unchanged, the database is the one made above: the harness itself reads what it should.
    if (size == 0 && (!opened || db->Cells().size() != 2 || db->ObjectCount() != 6)) std::abort();
    if (opened) readEverything(db);
    db->Close();
    return 0;
}
