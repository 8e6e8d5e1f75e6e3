// The ISAM engine over SQLite: open sets, current records, keyed reads, writes over both files.
//
// One SQLite connection per set: the data file is its main database, the index file is attached as
// "ix", so an ordered read is one statement joining an index table with the records. A write is one
// transaction of that connection; in WAL mode SQLite commits the two files one after the other, which
// the generation stamp (one more in both files with every transaction) lets the next open detect.
#include "platform/isam/Isam.h"

#include "platform/isam/detail/KeyCodec.h"
#include "platform/isam/detail/PageSalvage.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace orveld::isam {
namespace {

// The file formats. The schema is compared with sqlite_schema text for text: anything else in a file
// (another table, a trigger, a view) makes it "not ours" and it is treated as damaged.
constexpr std::int32_t kApplicationId = 0x4F49534D;   // "OISM"
// The value column has no declared type, so a number stays an integer and a text stays text;
// metaInt depends on that. These texts are part of the file format: schemaIs compares them with
// what SQLite stored, so changing even one space makes existing files fail the check.
constexpr const char* kMetaTableSql = "CREATE TABLE isam_meta(name TEXT PRIMARY KEY, value) WITHOUT ROWID";
// pos is SQLite's row id under another name. An insert without a position therefore gets the
// highest existing one plus one, sqlite3_last_insert_rowid returns it, and VACUUM keeps it. The
// number of a deleted last record can be given out again.
constexpr const char* kRecordsTableSql = "CREATE TABLE records(pos INTEGER PRIMARY KEY, data BLOB NOT NULL)";
// Records that no index could take, moved here by buildIndexFile under their old position together
// with the reason.
constexpr const char* kPurgedTableSql = "CREATE TABLE purged(pos INTEGER PRIMARY KEY, data BLOB NOT NULL, reason TEXT)";

// Index 7 gives "ix7". The name carries no schema: statements on a set's own connection put "ix."
// before it, while those on the separate connection of a rebuild use it bare.
std::string indexTableName(int number) { return "ix" + std::to_string(number); }
// The key is the table's own b-tree (WITHOUT ROWID), so reading in key order needs no sort. As a
// primary key it cannot occur twice, in a duplicates index either; records with equal segments fit
// in only because recordKey is given the position as well.
std::string indexTableSql(int number) {
    return "CREATE TABLE " + indexTableName(number) + "(key BLOB PRIMARY KEY, pos INTEGER NOT NULL) WITHOUT ROWID";
}

// The index part of a definition, stored in the index file so a changed definition rebuilds it.
std::string indexSignature(const SetDefinition& d) {
    // Index 3 with duplicates and one segment at offset 4, length 10, mode 0 gives "3d:4/10/0;"
    // and a line end. The order of indexes and segments counts, so swapping two of them also makes
    // attachCurrentIndex refuse the file and leads to a rebuild.
    std::string out;
    for (const IndexDefinition& ix : d.indexes) {
        out += std::to_string(ix.number) + (ix.duplicates ? "d" : "u") + ":";
        for (const KeySegment& s : ix.segments)
            out += std::to_string(s.offset) + "/" + std::to_string(s.length) + "/" + std::to_string(int(s.mode)) + ";";
        out += "\n";
    }
    return out;
}

// Asked at the stages "begin", "before-commit" and "after-commit". False at one of the first two
// refuses the write; the answer to the last is ignored, since the commit has already happened.
// Null allows everything.
CommitHook g_commitHook = nullptr;

bool hookAllows(const char* stage) { return g_commitHook == nullptr || g_commitHook(stage); }

// ---- SQLite handles ----------------------------------------------------------------------------------

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Owns one connection and closes it when destroyed; copying is off so that a handle has one owner.
// Statements made by prepare belong to the caller and should be finalized before close:
// sqlite3_close_v2 otherwise keeps the connection, and with it the file and its locks, alive until
// the last statement is gone.
class Db {
public:
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() { close(); }

    // Returns a plain SQLite result code. After a failure the handle is null again, so sqliteText
    // then answers "no database" and the code is all the caller has. Without `create` a missing
    // file is an error and is not made.
    int open(const std::filesystem::path& file, bool create) {
        close();
        // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use
        // it at the same time.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (create) flags |= SQLITE_OPEN_CREATE;
        const int rc = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening failed, and that handle has to
            // be closed too.
            close();
            return rc;
        }
        // Files are outside input: no triggers, views or schema tricks ever run from them.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // With extended codes off, calls return primary codes. Tests such as rc == SQLITE_BUSY in
        // openDataFile and rc == SQLITE_CONSTRAINT in addRecord rely on it: an extended constraint
        // code would not be equal.
        sqlite3_extended_result_codes(m_db, 0);
        return SQLITE_OK;
    }

    void close() {
        if (!m_db) return;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    [[nodiscard]] sqlite3* handle() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }

    // Rows that the statement returns are dropped; only the result code comes back. The error text
    // stays on the connection until its next call, to be fetched with sqliteText.
    int exec(const char* sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    int exec(const std::string& sql) const { return exec(sql.c_str()); }

    // Null when the text does not compile, for example because a table is missing. PERSISTENT
    // tells SQLite that the statement will be kept for long, which fits the ones held in OpenSet.
    StmtPtr prepare(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        return StmtPtr(s);
    }

    // One value of a schema's isam_meta, nullopt when missing.
    std::optional<std::string> metaText(const char* schema, const char* name) const {
        // A schema name cannot be a bound parameter, so it is joined into the text; it must come
        // from the code ("main" or "ix"), not from input.
        StmtPtr s = prepare(std::string("SELECT value FROM ") + schema + ".isam_meta WHERE name=?1");
        if (!s) return std::nullopt;
        sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
        // The text is asked for before its length: sqlite3_column_bytes then counts the bytes of
        // that text form, and the string keeps any zero byte inside it. A stored NULL gives an
        // empty string, unlike a missing row, which gives nullopt.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const int n = sqlite3_column_bytes(s.get(), 0);
        return text ? std::string(text, std::size_t(n)) : std::string();
    }
    std::optional<std::int64_t> metaInt(const char* schema, const char* name) const {
        StmtPtr s = prepare(std::string("SELECT value FROM ") + schema + ".isam_meta WHERE name=?1");
        if (!s) return std::nullopt;
        sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
        // The storage class must be integer. SQLite would otherwise convert a text or a NULL
        // silently, and a broken generation stamp would read as a number such as 0 instead of as
        // missing.
        if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER) return std::nullopt;
        return sqlite3_column_int64(s.get(), 0);
    }
    // `table` includes the schema when one is needed. nullopt means that the count failed and is
    // different from 0, the answer for an empty table. SQLite walks the whole b-tree for it, so
    // the cost grows with the file.
    std::optional<std::int64_t> count(const std::string& table) const {
        StmtPtr s = prepare("SELECT count(*) FROM " + table);
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
        return sqlite3_column_int64(s.get(), 0);
    }

private:
    sqlite3* m_db = nullptr;
};

// The text belongs to the connection's latest call, so it has to be taken before a ROLLBACK or
// close; callers copy it first for that reason.
std::string sqliteText(const Db& db) { return db ? sqlite3_errmsg(db.handle()) : "no database"; }

// True when the failed step `rc` of a connection could not write for want of room: SQLite's "full", or an
// I/O error whose system error is "no space" or "over quota". Asked before anything else runs on the
// connection (its last error is part of the answer).
bool noRoom(const Db& db, int rc) {
    // The low byte is the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10,
    // SQLITE_IOERR. The mask makes the test work whether or not a code is extended.
    if ((rc & 0xff) == SQLITE_FULL) return true;
    if (!db) return false;
    // Some callers pass a general SQLITE_ERROR that they set themselves after a failed step, as
    // insertMetaText does. The connection's own last error then still names the real cause.
    const int last = sqlite3_errcode(db.handle()) & 0xff;
    if (last == SQLITE_FULL) return true;
    if ((rc & 0xff) != SQLITE_IOERR && last != SQLITE_IOERR) return false;
    // The system error is meaningful only after an I/O error, so other failures have been answered
    // with false before this point.
    const int e = sqlite3_system_errno(db.handle());
    return e == ENOSPC || e == EDQUOT;
}

// Settings of every set file: exclusive to this process (no shared-memory index, no second writer),
// write-ahead log. The data file syncs every commit; the index file, which is rebuilt whenever it
// falls behind, syncs at checkpoints.
int configureMain(const Db& db, bool dataFile) {
    // This comes before the switch to WAL: SQLite does without the shared-memory file only when
    // exclusive mode is set before the log is first used. Without a schema name the setting also
    // covers databases attached later, so the index file attached as "ix" gets it too.
    int rc = db.exec("PRAGMA locking_mode=EXCLUSIVE");
    if (rc == SQLITE_OK) rc = db.exec("PRAGMA main.journal_mode=WAL");
    if (rc == SQLITE_OK) rc = db.exec(dataFile ? "PRAGMA main.synchronous=FULL" : "PRAGMA main.synchronous=NORMAL");
    // Makes SQLite check the cell sizes of each b-tree page as it reads it, so that a damaged page
    // is noticed earlier.
    if (rc == SQLITE_OK) rc = db.exec("PRAGMA cell_size_check=ON");
    return rc;
}

// True when a schema of the connection is exactly `expected` (sql texts) and carries our id.
bool schemaIs(const Db& db, const char* schema, std::vector<std::string> expected) {
    // `expected` is taken by value because it is sorted below. Sorting both lists makes the order
    // in which the tables were created irrelevant, while a missing, extra or altered table still
    // makes them differ.
    StmtPtr id = db.prepare(std::string("PRAGMA ") + schema + ".application_id");
    if (!id || sqlite3_step(id.get()) != SQLITE_ROW || sqlite3_column_int(id.get(), 0) != kApplicationId) return false;
    StmtPtr s = db.prepare(std::string("SELECT type, sql FROM ") + schema + ".sqlite_schema");
    if (!s) return false;
    std::vector<std::string> found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        // An index, view or trigger row ends the check at once. The files' own primary keys add no
        // such row: one is the row id and the others are WITHOUT ROWID tables.
        if (!type || std::strcmp(type, "table") != 0 || !sql) return false;
        found.emplace_back(sql);
    }
    // A read error also ends the loop, with a list that may be too short; only SQLITE_DONE shows
    // that the whole schema was seen.
    if (rc != SQLITE_DONE) return false;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    return found == expected;
}

// True when SQLite's structural check of a schema's pages passes (every page of every tree read once).
bool pagesSound(const Db& db, const char* schema) {
    // The argument 1 stops the check at the first problem. Opening a set runs it on both files, so
    // opening takes time in proportion to their size. It looks at page structure and does not
    // compare an index with the records.
    StmtPtr s = db.prepare(std::string("PRAGMA ") + schema + ".quick_check(1)");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return text && std::strcmp(text, "ok") == 0;
}

std::vector<std::string> dataSchema() { return {kMetaTableSql, kRecordsTableSql, kPurgedTableSql}; }
std::vector<std::string> indexSchema(const SetDefinition& d) {
    std::vector<std::string> out{kMetaTableSql};
    for (const IndexDefinition& ix : d.indexes) out.push_back(indexTableSql(ix.number));
    return out;
}

bool syncFile(const std::filesystem::path& file) {
    // fsync on a second, read-only descriptor flushes what other descriptors of the file wrote.
    // Use this on a set file only after its SQLite connection is closed: closing any descriptor of
    // a file drops the POSIX locks that the process holds on it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const std::filesystem::path& file) {
    // A new or renamed name survives a power loss only once its folder is flushed too. A bare name
    // such as "a.dat" has no parent path, so the current folder is used. A failure is ignored
    // because the file itself is already in place.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    (void)syncFile(folder);
}

bool recordLengthFits(const SetDefinition& d, std::size_t n) {
    // For variable-length sets recordLength is the fixed part and so the minimum. With
    // recordLength 100 a variable set takes 100 up to kMaxVariableLength bytes, a fixed set
    // exactly 100.
    return d.variableLength ? (n >= d.recordLength && n <= kMaxVariableLength) : n == d.recordLength;
}

// ---- one open set -------------------------------------------------------------------------------------

struct IndexStatements {
    // These carry no LIMIT: one that has delivered a row stays open so that the next step in the
    // same direction goes on from there without a new seek.
    StmtPtr ge, gt, le, lt;   // cursors with the records: key >= / > (ascending), <= / < (descending)
    StmtPtr probe;            // a single key at or above
    // range is separate from the four cursors, so a batch read and a record walk on the same index
    // do not disturb each other.
    StmtPtr insert, remove, rangeCount, range;
};

// The record that next, previous, rewrite and delete refer to. `bytes` is the whole record even
// when the caller's buffer took only the fixed part. After a delete the position and bytes stay,
// so that a walk can go on, while `deleted` refuses rewriting, deleting and rereading.
struct Current {
    bool valid = false;
    bool deleted = false;
    std::int64_t position = 0;
    std::vector<std::uint8_t> bytes;
};

constexpr int kDataOrder = -1;   // Cursor::index of a walk in record positions

struct Cursor {
    sqlite3_stmt* stmt = nullptr;
    // -2 equals neither kDataOrder nor an index number, which is 0 or more, so a cleared cursor
    // matches no order.
    int index = -2;
    int direction = 0;           // +1 ascending, -1 descending
    // Compared with OpenSet::serial. Once the current record has changed by any other way the two
    // differ, and the next step seeks anew instead of stepping from a stale place.
    std::uint64_t serial = 0;    // the current record it left
};

// The one batch a set can have running. `matches` is counted at the start and `delivered` grows
// with each chunk; their difference is what the caller is told remains.
struct Batch {
    bool active = false;
    bool exhausted = false;      // every item was delivered
    int index = -1;
    std::int32_t delivered = 0;
    std::int32_t matches = 0;
};

// One open set with its connection, statements and reading state. The statements are declared
// after `db` and thus destroyed before it, so the connection really closes and releases the files.
struct OpenSet {
    SetDefinition def;
    bool dataOnly = false;       // opened by IsamOpenFile: no index file
    Db db;                       // main: the data file; "ix": the index file
    bool indexAttached = false;
    // The stamp last known to be committed. A transaction writes this value plus one into both
    // files, and the member follows only after the commit, so a rollback leaves it right.
    std::int64_t generation = 0;
    bool inTransaction = false;  // a bracket's transaction is open
    bool transactionBroken = false;   // a write of the bracket failed half-way: the bracket is undone
    // While this is set, lookup refuses every access by file number, because keyed reads would
    // answer from old keys.
    bool indexStale = false;
    bool staleForRoom = false;   // the index fell behind on a full disk: a write tries to make it again
    Current current;
    // Goes up whenever the current record is replaced, changed or dropped; see Cursor::serial.
    std::uint64_t serial = 1;
    Cursor cursor;
    Batch batch;
    StmtPtr fetch, insert, update, remove, genDat, genIdx, posNext, posPrev;
    std::map<int, IndexStatements> ix;

    // Null when the set has no such index. The pointer leads into `def` and is kept in the
    // engine's lookup cache, so `def.indexes` must not change while the set is registered.
    const IndexDefinition* index(int number) const {
        for (const IndexDefinition& i : def.indexes)
            if (i.number == number) return &i;
        return nullptr;
    }
    // Ends the walk and the batch, but keeps the current record. Needed before a write or a
    // rollback, as an open statement would go on reading tables that change under it. Afterwards a
    // next or previous seeks from the current record's key, and a batch has to be started again.
    void resetCursors() {
        if (cursor.stmt) sqlite3_reset(cursor.stmt);
        cursor = {};
        for (auto& [n, st] : ix)
            if (st.range) sqlite3_reset(st.range.get());
        batch = {};
    }
    void dropStatements() {
        // First, because it resets statements that the following lines destroy, and it clears the
        // raw pointer in `cursor` that would otherwise dangle.
        resetCursors();
        ix.clear();
        fetch.reset(); insert.reset(); update.reset(); remove.reset(); genDat.reset(); genIdx.reset();
        posNext.reset(); posPrev.reset();
    }
    ~OpenSet() { dropStatements(); }
};

struct FileSlot {
    OpenSet* set = nullptr;
    int index = -1;   // -1: the data file
};

// Borrowed pointers into the engine's sets, valid until the set is closed.
struct Target {
    OpenSet* set = nullptr;
    const IndexDefinition* index = nullptr;   // null: the data file
};

// Moves with every write, open and close of a set in this process: readers keep copies of records while it
// stands. No other process writes an open set (its files are held in exclusive locking mode).
std::uint64_t g_changeCount = 1;
void noteChange() { ++g_changeCount; }

// The state behind all calls. `sets` owns the open sets, `numbers` maps each file number in use to
// its set, and `files` bounds the numbers to 0 up to files - 1. The bracket depth is shared by the
// sets: one bracket spans them all.
struct Engine {
    bool initialised = false;
    int files = 0;
    std::vector<std::unique_ptr<OpenSet>> sets;
    std::map<int, FileSlot> numbers;
    int bracketDepth = 0;
    IsamError last;
    RebuildCallback rebuildCallback;
    int rebuildStep = 0;
    int lastNumber = -1;          // the last number looked up and what it named (cleared on open and close)
    Target lastTarget;
};

Engine& engine() {
    // Made at the first call. The engine's state has no lock around it, so calls must not overlap.
    static Engine e;
    return e;
}

// Records the error and returns `code`, so that a caller can write "return fail(...)". It clears
// diskFull, which is why the variants below set that flag after calling it. A success does not
// clear the last error.
Status fail(Status code, int fileNumber, int lowLevel, std::string text) {
    IsamError& e = engine().last;
    e.isamCode = code;
    e.fileNumber = fileNumber;
    e.lowLevel = lowLevel;
    e.text = std::move(text);
    e.diskFull = false;
    return code;
}

// A failure of a step of `db`: also tells whether it was for want of room.
Status failDb(Status code, int fileNumber, const Db& db, int rc, std::string text) {
    // Asked first, while the connection's last error is still the one of the failed step. `rc`
    // becomes the low-level code of the error.
    const bool full = noRoom(db, rc);
    fail(code, fileNumber, rc, std::move(text));
    engine().last.diskFull = full;
    return code;
}

// For callers that asked noRoom earlier because they had to roll back or close the connection
// before reporting.
Status failNoRoom(Status code, int fileNumber, int lowLevel, std::string text) {
    fail(code, fileNumber, lowLevel, std::move(text));
    engine().last.diskFull = true;
    return code;
}

constexpr Status ok() { return status::kOk; }

// ---- files ------------------------------------------------------------------------------------------

// Opens and checks a data file: ours, with records of this definition's layout. Fills the stored
// definition when asked.
Status openDataFile(Db& db, const SetDefinition& d, bool requireLayout, SetDefinition* stored) {
    const auto path = DataFilePath(d);
    std::error_code ec;
    // Checked beforehand so that a missing file is reported as ENOENT with its path; SQLite's own
    // failure would leave no text, since Db::open has closed the handle by then.
    if (!std::filesystem::is_regular_file(path, ec))
        return fail(status::kCannotOpen, d.dataFileNumber, ENOENT, "no data file " + path.string());
    int rc = db.open(path, false);
    if (rc == SQLITE_OK) rc = configureMain(db, true);
    if (rc == SQLITE_OK) {
        // The first read takes the file's lock; another process holding the set answers "busy".
        StmtPtr probe = db.prepare("SELECT count(*) FROM main.sqlite_schema");
        // When even the prepare fails there is no step result, so the connection's error code
        // stands in for it. A lock held elsewhere can show up in either place.
        rc = probe ? sqlite3_step(probe.get()) : sqlite3_errcode(db.handle());
        if (rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        const std::string text = sqliteText(db);
        db.close();
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return fail(status::kFileLocked, d.dataFileNumber, rc, "data file in use by another program: " + path.string());
        return fail(status::kCannotOpen, d.dataFileNumber, rc, text);
    }
    // The checks run from cheap to costly: role, schema and definition first, then every page. The
    // two texts are read before the schema is checked, which works because metaText gives nullopt
    // when the table is missing.
    SetDefinition found;
    const auto role = db.metaText("main", "role");
    const auto text = db.metaText("main", "definition");
    if (!schemaIs(db, "main", dataSchema()) || !role || *role != "data" || !text || !ParseDefinition(*text, found) ||
        !db.metaInt("main", "generation")) {
        db.close();
        return fail(status::kCannotOpen, d.dataFileNumber, SQLITE_CORRUPT, "not a data file of a set: " + path.string());
    }
    // Every page is read once here: a damaged page is found when the set is opened, not later in the middle of
    // a walk, and a rebuild never takes records from a damaged tree.
    if (!pagesSound(db, "main")) {
        db.close();
        return fail(status::kCannotOpen, d.dataFileNumber, SQLITE_CORRUPT, "damaged page in the data file: " + path.string());
    }
    // IsamOpenFile passes false, as it has no definition to compare with. Only the record layout
    // matters here: a changed list of indexes is found through the signature in the index file and
    // cured by a rebuild.
    if (requireLayout && (found.recordLength != d.recordLength || found.variableLength != d.variableLength)) {
        db.close();
        return fail(status::kCannotOpen, d.dataFileNumber, SQLITE_MISMATCH, "record layout differs: " + path.string());
    }
    if (stored) *stored = found;
    return ok();
}

// For a connection whose main database is the file being made. A name that already has a row fails
// on the primary key instead of replacing the old value.
int insertMetaText(const Db& db, const char* name, const std::string& value) {
    StmtPtr s = db.prepare("INSERT INTO isam_meta VALUES(?1, ?2)");
    if (!s) return SQLITE_ERROR;
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    return sqlite3_step(s.get()) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
}

// A new, empty set file (data or index) with its own connection; the caller closes it.
Status createFile(Db& db, const std::filesystem::path& file, bool dataFile, const SetDefinition& d) {
    // Removes whatever stands at that path first, side files included, so the caller must already
    // have moved away anything worth keeping. The steps below form a chain: the first failure
    // stays in `rc` and skips the rest.
    RemoveSetFile(file);
    int rc = db.open(file, true);
    if (rc == SQLITE_OK) rc = db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    if (rc == SQLITE_OK) rc = configureMain(db, dataFile);
    // One transaction covers the tables and their meta rows, so a crash leaves no half-filled file
    // that could pass for a set file. Data and index files both start with generation 0 and
    // therefore match when a new set is attached.
    if (rc == SQLITE_OK) rc = db.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = db.exec(kMetaTableSql);
    if (rc == SQLITE_OK)
        rc = db.exec(std::string("INSERT INTO isam_meta VALUES('format','orveld-isam'),('version',1),('generation',0),"
                                 "('role','") + (dataFile ? "data" : "index") + "')");
    if (dataFile) {
        if (rc == SQLITE_OK) rc = db.exec(kRecordsTableSql);
        if (rc == SQLITE_OK) rc = db.exec(kPurgedTableSql);
        if (rc == SQLITE_OK) rc = insertMetaText(db, "definition", SerialiseDefinition(d));
    } else {
        for (const IndexDefinition& ix : d.indexes)
            if (rc == SQLITE_OK) rc = db.exec(indexTableSql(ix.number));
        if (rc == SQLITE_OK) rc = insertMetaText(db, "indexes", indexSignature(d));
    }
    if (rc == SQLITE_OK) rc = db.exec("COMMIT");
    if (rc != SQLITE_OK) {
        // The text and the cause are taken before close, which ends access to them.
        const std::string text = sqliteText(db);
        const bool full = noRoom(db, rc);
        db.close();
        RemoveSetFile(file);
        if (full) return failNoRoom(status::kCannotCreate, d.dataFileNumber, rc, text + ": " + file.string());
        return fail(status::kCannotCreate, d.dataFileNumber, rc, text + ": " + file.string());
    }
    return ok();
}

// The number a failure of the index file is reported under: its first index (the data file's number
// tells the caller that the data file failed).
int indexFileNumber(const SetDefinition& d) { return d.indexes.empty() ? d.dataFileNumber : d.indexes.front().number; }

// Builds the index file of a set from its data file, opened as `dat`'s main database with no index
// attached (rebuild, compact, an index found stale on open or after a failed commit). Records that
// cannot be indexed are moved to "purged".
Status buildIndexFile(Db& dat, const SetDefinition& d) {
    Engine& e = engine();
    const auto target = IndexFilePath(d);
    // Beside the target and so on the same file system, where the final rename replaces the name
    // in one step. A leftover of an interrupted rebuild is removed first.
    std::filesystem::path temp = target;
    temp += ".rebuild";
    RemoveSetFile(temp);

    Db idx;
    int rc = idx.open(temp, true);
    if (rc == SQLITE_OK) rc = idx.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    if (rc == SQLITE_OK) rc = idx.exec("PRAGMA locking_mode=EXCLUSIVE");
    if (rc == SQLITE_OK) rc = idx.exec("PRAGMA journal_mode=OFF");   // a torn temp file is simply made again
    if (rc == SQLITE_OK) rc = idx.exec("PRAGMA synchronous=OFF");
    // One transaction for the whole build spares a commit for each key.
    if (rc == SQLITE_OK) rc = idx.exec("BEGIN");
    if (rc == SQLITE_OK) rc = idx.exec(kMetaTableSql);
    for (const IndexDefinition& ix : d.indexes)
        if (rc == SQLITE_OK) rc = idx.exec(indexTableSql(ix.number));
    if (rc != SQLITE_OK) {
        const std::string text = sqliteText(idx);
        const bool full = noRoom(idx, rc);
        idx.close();
        RemoveSetFile(temp);
        if (full) return failNoRoom(status::kCannotOpen, indexFileNumber(d), rc, text + ": " + temp.string());
        return fail(status::kCannotOpen, indexFileNumber(d), rc, text + ": " + temp.string());
    }

    std::map<int, StmtPtr> inserts, probes;
    for (const IndexDefinition& ix : d.indexes) {
        inserts[ix.number] = idx.prepare("INSERT INTO " + indexTableName(ix.number) + "(key,pos) VALUES(?1,?2)");
        probes[ix.number] = idx.prepare("SELECT 1 FROM " + indexTableName(ix.number) + " WHERE key=?1");
    }
    // Used for the progress percentage only; when the count fails, 0 switches the reports in
    // between off and the rebuild goes on.
    const std::int64_t total = dat.count("main.records").value_or(0);
    // Position order decides who keeps a unique key: if positions 3 and 8 share one, 3 is indexed
    // and 8 is set aside. Another order would make the choice change from one rebuild to the next.
    StmtPtr scan = dat.prepare("SELECT pos, data FROM main.records ORDER BY pos");
    std::vector<std::pair<std::int64_t, const char*>> purge;
    std::int64_t done = 0;
    // Progress: once at the start, then every `step` percent but at most once a second, so a small file
    // gives two reports and a long rebuild still shows that it goes on.
    int lastReported = 0;
    auto lastReportTime = std::chrono::steady_clock::now();
    if (e.rebuildCallback) e.rebuildCallback(0, 'm', "Rebuilding " + target.filename().string());
    rc = scan ? SQLITE_ROW : SQLITE_ERROR;
    std::vector<std::vector<std::uint8_t>> keys(d.indexes.size());
    int writeRc = SQLITE_OK;   // the first failed write into the new index file
    while (scan && (rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
        const std::int64_t pos = sqlite3_column_int64(scan.get(), 0);
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(scan.get(), 1));
        const std::size_t n = std::size_t(sqlite3_column_bytes(scan.get(), 1));
        // SQLite gives a null pointer for an empty blob; the span is then empty and the length
        // test below deals with it.
        const std::span<const std::uint8_t> record(data, data ? n : 0);
        ++done;
        // Positions must fit in 32 bits and be above zero: IsamBatchRead hands them out as four
        // bytes, and 0 means "no record" to callers of IsamKeyPosition.
        if (!recordLengthFits(d, record.size()) || pos <= 0 || pos > 0xFFFFFFFFLL) {
            purge.emplace_back(pos, "length");
            continue;
        }
        bool duplicate = false;
        // All keys are worked out and probed before any is stored. A record that clashes in its
        // second unique index has thus left no entry in the first one.
        for (std::size_t k = 0; k < d.indexes.size(); ++k) {
            const IndexDefinition& ix = d.indexes[k];
            keys[k] = detail::recordKey(ix, record, pos);
            if (ix.duplicates) continue;
            sqlite3_stmt* p = probes[ix.number].get();
            sqlite3_bind_blob(p, 1, keys[k].data(), int(keys[k].size()), SQLITE_STATIC);
            if (sqlite3_step(p) == SQLITE_ROW) duplicate = true;
            sqlite3_reset(p);
        }
        if (duplicate) {
            purge.emplace_back(pos, "duplicate key");
            continue;
        }
        // The test of rc stops the remaining indexes after a failed insert; the break below then
        // ends the scan as well.
        for (std::size_t k = 0; k < d.indexes.size() && rc == SQLITE_ROW; ++k) {
            sqlite3_stmt* s = inserts[d.indexes[k].number].get();
            sqlite3_bind_blob(s, 1, keys[k].data(), int(keys[k].size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, pos);
            if (const int stepped = sqlite3_step(s); stepped != SQLITE_DONE) {
                // Taken before the reset and any further call on this connection, since noRoom
                // needs the error of this step.
                writeRc = sqlite3_errcode(idx.handle());
                rc = SQLITE_ERROR;
            }
            sqlite3_reset(s);
        }
        if (rc != SQLITE_ROW) break;
        if (e.rebuildCallback && total > 0) {
            const int percent = int(done * 100 / total);
            const auto now = std::chrono::steady_clock::now();
            // A step of 0 or less counts as 1 percent. With a step of 5 the report after 10
            // percent comes at 15 or later, and not within the same second.
            if (percent - lastReported >= std::max(1, e.rebuildStep) && now - lastReportTime >= std::chrono::seconds(1)) {
                lastReported = percent;
                lastReportTime = now;
                e.rebuildCallback(percent, 'm', "Rebuilding " + target.filename().string());
            }
        }
    }
    if (writeRc != SQLITE_OK) {
        const std::string text = sqliteText(idx);
        const bool full = noRoom(idx, writeRc);
        // The statements are finalized before close so that the connection lets go of the
        // temporary file before it is removed.
        scan.reset();
        inserts.clear();
        probes.clear();
        idx.close();
        RemoveSetFile(temp);
        if (full) return failNoRoom(status::kWriteError, indexFileNumber(d), writeRc, "rebuild write failed: " + text);
        return fail(status::kWriteError, indexFileNumber(d), writeRc, "rebuild write failed: " + text);
    }
    scan.reset();
    inserts.clear();
    probes.clear();
    // Only SQLITE_DONE means that every record was read. An index built from a scan that broke off
    // would hide the remaining records, so it is thrown away.
    if (rc != SQLITE_DONE) {
        const std::string text = sqliteText(dat);
        idx.close();
        RemoveSetFile(temp);
        return fail(status::kReadError, d.dataFileNumber, rc, "rebuild read failed: " + text);
    }

    // The new index file is whole on disk before the data file moves one generation further: when either finds
    // no room, the old index still belongs to the data file and the set opens as it was.
    const std::int64_t generation = dat.metaInt("main", "generation").value_or(0) + 1;
    rc = idx.exec("INSERT INTO isam_meta VALUES('format','orveld-isam'),('version',1),('role','index'),('generation'," +
                  std::to_string(generation) + ")");
    if (rc == SQLITE_OK) rc = insertMetaText(idx, "indexes", indexSignature(d));
    if (rc == SQLITE_OK) rc = idx.exec("COMMIT");
    // The journal mode cannot change inside a transaction, hence after the COMMIT.
    if (rc == SQLITE_OK) rc = idx.exec("PRAGMA journal_mode=WAL");
    bool full = rc != SQLITE_OK && noRoom(idx, rc);
    // Closing the last connection folds the log back into the file, so a single file is left to be
    // synced and renamed.
    idx.close();
    if (rc == SQLITE_OK && !syncFile(temp)) {
        full = errno == ENOSPC || errno == EDQUOT;
        rc = SQLITE_IOERR;
    }
    if (rc != SQLITE_OK) {
        RemoveSetFile(temp);
        if (full) return failNoRoom(status::kWriteError, d.dataFileNumber, rc, "rebuild of " + target.string() + " failed: disk full");
        return fail(status::kWriteError, d.dataFileNumber, rc, "rebuild of " + target.string() + " failed");
    }

    // The data file: set the unindexable records aside, one generation further.
    rc = dat.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        // Freed positions can be used again, so "purged" may already have a row at this one; OR
        // REPLACE lets the new record take its place instead of failing the rebuild.
        StmtPtr move = dat.prepare(
            "INSERT OR REPLACE INTO main.purged(pos,data,reason) SELECT pos, data, ?2 FROM main.records WHERE pos=?1");
        StmtPtr drop = dat.prepare("DELETE FROM main.records WHERE pos=?1");
        if (!move || !drop) rc = SQLITE_ERROR;
        for (const auto& [pos, reason] : purge) {
            if (rc != SQLITE_OK) break;
            sqlite3_bind_int64(move.get(), 1, pos);
            sqlite3_bind_text(move.get(), 2, reason, -1, SQLITE_STATIC);
            sqlite3_bind_int64(drop.get(), 1, pos);
            // The copy comes first, and && skips the delete when it failed, so a record is not
            // dropped without being set aside.
            if (sqlite3_step(move.get()) != SQLITE_DONE || sqlite3_step(drop.get()) != SQLITE_DONE) rc = SQLITE_ERROR;
            sqlite3_reset(move.get());
            sqlite3_reset(drop.get());
        }
    }
    // In the same transaction as the moves: a data file that carries the new stamp has also lost
    // the records that the new index does not name. The stamp moves on even when nothing was set
    // aside.
    if (rc == SQLITE_OK)
        rc = dat.exec("UPDATE main.isam_meta SET value=" + std::to_string(generation) + " WHERE name='generation'");
    if (rc == SQLITE_OK) rc = dat.exec("COMMIT");
    if (rc != SQLITE_OK) {
        const std::string text = sqliteText(dat);
        full = noRoom(dat, rc);
        dat.exec("ROLLBACK");
        RemoveSetFile(temp);
        if (full) return failNoRoom(status::kWriteError, d.dataFileNumber, rc, "rebuild write failed: " + text);
        return fail(status::kWriteError, d.dataFileNumber, rc, "rebuild write failed: " + text);
    }

    // The old index's side files go first: a leftover log beside the new file would be replayed into it.
    RemoveSetFile(target);
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    // The data file is already one generation further and the old index is gone. Nothing is lost:
    // the next open finds no index file and builds it again.
    if (ec) {
        RemoveSetFile(temp);
        return fail(status::kCannotOpen, indexFileNumber(d), ec.value(), "cannot place " + target.string());
    }
    syncFolder(target);
    if (e.rebuildCallback) e.rebuildCallback(100, 'm', "Rebuilt " + target.filename().string());
    // Tells callers that the index is complete but some records now lie in "purged";
    // attachIndexFile takes this as success.
    return purge.empty() ? ok() : status::kDuplicatesPurged;
}

void detachIndex(OpenSet& s) {
    // SQLite will not detach a database that a statement is still reading, so the statements go
    // first. The set then needs prepareStatements before its next use.
    s.dropStatements();
    if (s.indexAttached) s.db.exec("DETACH DATABASE ix");
    s.indexAttached = false;
}

// Attaches the index file and checks that it belongs to the data file as it stands now.
bool attachCurrentIndex(OpenSet& s) {
    const auto path = IndexFilePath(s.def);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    {
        // The inner block finalizes the ATTACH statement before the new database is used. The path
        // is bound, so quotes in it do no harm.
        StmtPtr attach = s.db.prepare("ATTACH DATABASE ?1 AS ix");
        if (!attach) return false;
        sqlite3_bind_text(attach.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.get()) != SQLITE_DONE) return false;
    }
    // Set as soon as the attach worked, so that the detach at the end runs for every check that
    // fails from here on.
    s.indexAttached = true;
    bool current = s.db.exec("PRAGMA ix.journal_mode=WAL") == SQLITE_OK &&
                   s.db.exec("PRAGMA ix.synchronous=NORMAL") == SQLITE_OK;
    if (current) {
        const auto role = s.db.metaText("ix", "role");
        const auto sig = s.db.metaText("ix", "indexes");
        const auto gen = s.db.metaInt("ix", "generation");
        // A different signature means that the definition changed, a different generation that a
        // commit reached one file only. The page check stands last because it reads the whole
        // file, and the && skips it when a cheaper test has failed already.
        current = schemaIs(s.db, "ix", indexSchema(s.def)) && role && *role == "index" && sig &&
                  *sig == indexSignature(s.def) && gen && *gen == s.generation &&
                  pagesSound(s.db, "ix");
    }
    if (current) {
        // A cheap consistency test: each index holds one key per record.
        const auto records = s.db.count("main.records");
        // With 100 records an index of 99 keys is refused. A count that failed is nullopt and
        // differs from any number, so it refuses the index too.
        for (const IndexDefinition& ix : s.def.indexes)
            if (!records || s.db.count("ix." + indexTableName(ix.number)) != records) current = false;
    }
    if (!current) detachIndex(s);
    return current;
}

// Attaches the index, rebuilding it when it does not belong to the data file.
Status attachIndexFile(OpenSet& s) {
    // The usual path: the index fits and nothing is written. Otherwise a rebuild follows and a
    // second attach checks its result; if that fails too, the set cannot be opened.
    if (attachCurrentIndex(s)) return ok();
    const Status built = buildIndexFile(s.db, s.def);
    // Records set aside during the rebuild do not stop the opening, and this function then returns
    // kOk.
    if (built != status::kOk && built != status::kDuplicatesPurged) return built;
    // The rebuild moved the data file one generation on, so the stamp is read again before the new
    // index is compared with it.
    s.generation = s.db.metaInt("main", "generation").value_or(0);
    if (!attachCurrentIndex(s)) return fail(status::kCannotOpen, s.def.dataFileNumber, 0, "index file unusable after rebuild");
    return ok();
}

bool prepareStatements(OpenSet& s) {
    // Compiled once for as long as the index stays attached; detachIndex drops them and
    // repairIndex calls this again. A single failure makes the whole set unusable, so the result
    // must be checked.
    s.fetch = s.db.prepare("SELECT data FROM main.records WHERE pos=?1");
    s.insert = s.db.prepare("INSERT INTO main.records(data) VALUES(?1)");
    s.update = s.db.prepare("UPDATE main.records SET data=?2 WHERE pos=?1");
    s.remove = s.db.prepare("DELETE FROM main.records WHERE pos=?1");
    s.genDat = s.db.prepare("UPDATE main.isam_meta SET value=?1 WHERE name='generation'");
    s.posNext = s.db.prepare("SELECT pos, data FROM main.records WHERE pos>?1 ORDER BY pos");
    s.posPrev = s.db.prepare("SELECT pos, data FROM main.records WHERE pos<?1 ORDER BY pos DESC");
    if (!s.fetch || !s.insert || !s.update || !s.remove || !s.genDat || !s.posNext || !s.posPrev) return false;
    // A data file opened alone has no "ix" schema. genIdx stays null and the index map empty,
    // which is fine because beginWrite refuses such a set.
    if (s.dataOnly) return true;
    s.genIdx = s.db.prepare("UPDATE ix.isam_meta SET value=?1 WHERE name='generation'");
    if (!s.genIdx) return false;
    for (const IndexDefinition& ix : s.def.indexes) {
        const std::string t = "ix." + indexTableName(ix.number);
        // The index drives each read; LEFT JOIN shows an entry whose record is missing as NULL.
        const std::string join = "SELECT k.key, k.pos, r.data FROM " + t + " AS k LEFT JOIN main.records AS r ON r.pos=k.pos ";
        IndexStatements st;
        // SQLite compares blobs byte by byte, and when one is the beginning of the other the
        // shorter sorts first. The seeks with partial, empty or overlong keys in the read
        // functions rest on this order.
        st.ge = s.db.prepare(join + "WHERE k.key>=?1 ORDER BY k.key");
        st.gt = s.db.prepare(join + "WHERE k.key>?1 ORDER BY k.key");
        st.le = s.db.prepare(join + "WHERE k.key<=?1 ORDER BY k.key DESC");
        st.lt = s.db.prepare(join + "WHERE k.key<?1 ORDER BY k.key DESC");
        st.range = s.db.prepare(join + "WHERE k.key>=?1 AND k.key<=?2 ORDER BY k.key");
        st.probe = s.db.prepare("SELECT key, pos FROM " + t + " WHERE key>=?1 ORDER BY key LIMIT 1");
        st.insert = s.db.prepare("INSERT INTO " + t + "(key,pos) VALUES(?1,?2)");
        st.remove = s.db.prepare("DELETE FROM " + t + " WHERE key=?1");
        st.rangeCount = s.db.prepare("SELECT count(*) FROM " + t + " WHERE key>=?1 AND key<=?2");
        if (!st.ge || !st.gt || !st.le || !st.lt || !st.probe || !st.insert || !st.remove || !st.rangeCount || !st.range)
            return false;
        // at() finds an entry for each index of the definition because this loop makes one for
        // each.
        s.ix.emplace(ix.number, std::move(st));
    }
    return true;
}

Status checkNumbersFree(const SetDefinition& d) {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, d.dataFileNumber, 0, "engine not started");
    // Runs over all numbers of the definition before any file is touched, so a clash leaves
    // nothing to undo.
    auto check = [&](int n) -> Status {
        if (n < 0 || n >= e.files) return fail(status::kBadFileNumber, n, 0, "file number out of range");
        if (e.numbers.count(n)) return fail(status::kFileNumberInUse, n, 0, "file number in use");
        return status::kOk;
    };
    if (Status st = check(d.dataFileNumber); st != status::kOk) return st;
    for (const IndexDefinition& ix : d.indexes)
        if (Status st = check(ix.number); st != status::kOk) return st;
    return ok();
}

// The last step of opening. The slots hold plain pointers to the set; they stay right when the
// vector grows, since only the unique_ptr moves and not the set itself.
void registerSet(std::unique_ptr<OpenSet> s) {
    noteChange();
    Engine& e = engine();
    // The cached lookup could still answer for a number that now belongs to another set.
    e.lastNumber = -1;
    e.lastTarget = {};
    OpenSet* raw = s.get();
    e.numbers[raw->def.dataFileNumber] = {raw, -1};
    for (const IndexDefinition& ix : raw->def.indexes) e.numbers[ix.number] = {raw, ix.number};
    e.sets.push_back(std::move(s));
}

OpenSet* setOfName(const SetDefinition& d) {
    // Name and data file number must both match; a set open under the same name with another
    // number is not found here.
    for (auto& s : engine().sets)
        if (s->def.name == d.name && s->def.dataFileNumber == d.dataFileNumber) return s.get();
    return nullptr;
}

// Closes the files too: erasing the set from `sets` destroys it and its connection. Its numbers
// are removed first so that no slot points to a set that is gone, and `s` is invalid after the
// return.
void unregisterSet(OpenSet* s) {
    noteChange();
    Engine& e = engine();
    e.lastNumber = -1;
    e.lastTarget = {};
    for (auto it = e.numbers.begin(); it != e.numbers.end();)
        it = it->second.set == s ? e.numbers.erase(it) : std::next(it);
    e.sets.erase(std::remove_if(e.sets.begin(), e.sets.end(), [s](const auto& p) { return p.get() == s; }), e.sets.end());
}

// ---- lookups -------------------------------------------------------------------------------------------

Status lookup(int number, Target& t) {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, number, 0, "engine not started");
    // Walks ask for the same number again and again.
    if (number != e.lastNumber || !e.lastTarget.set) {
        auto it = e.numbers.find(number);
        if (it == e.numbers.end()) return fail(status::kFileNotOpen, number, 0, "file not open");
        e.lastNumber = number;
        e.lastTarget.set = it->second.set;
        // The cache keeps the definition of the index, or null for the data file; lookupIndex and
        // lookupData tell the two kinds apart by that.
        e.lastTarget.index = it->second.index >= 0 ? it->second.set->index(it->second.index) : nullptr;
    }
    t = e.lastTarget;
    // Checked for cached answers as well, because a set can fall behind between two calls with the
    // same number.
    if (t.set->indexStale) {
        if (t.set->staleForRoom) return failNoRoom(status::kIndexStale, number, SQLITE_FULL, "index file behind: disk full");
        return fail(status::kIndexStale, number, 0, "index file behind; reopen the set");
    }
    return ok();
}

// On success t.index is not null, so callers use it without a test.
Status lookupIndex(int number, Target& t) {
    if (Status st = lookup(number, t); st != status::kOk) return st;
    if (!t.index) return fail(status::kBadParameter, number, 0, "not an index");
    return ok();
}

Status lookupData(int number, Target& t) {
    if (Status st = lookup(number, t); st != status::kOk) return st;
    if (t.index) return fail(status::kBadParameter, number, 0, "not a data file");
    return ok();
}

void repairIndex(OpenSet& s);

// A write's look-up: an index that fell behind on a full disk is made again first, so that writing works
// again as soon as there is room, without reopening the set.
Status lookupForWrite(int number, Target& t) {
    Engine& e = engine();
    if (e.initialised) {
        // Looked up directly in the map, because lookup refuses the very sets that are to be
        // repaired here.
        const auto it = e.numbers.find(number);
        if (it != e.numbers.end() && it->second.index < 0) {
            OpenSet& s = *it->second.set;
            // Not inside a transaction, since the repair detaches the index and starts a
            // transaction of its own. If the repair fails, nothing is returned here: the set is
            // still stale and lookupData below reports it.
            if (s.indexStale && s.staleForRoom && !s.inTransaction && !s.dataOnly) repairIndex(s);
        }
    }
    return lookupData(number, t);
}

// Reads the record at a position into `out`; kIndexMismatch when there is none, kBadRecord for one
// of the wrong length.
Status fetchRecord(OpenSet& s, std::int64_t position, std::vector<std::uint8_t>& out) {
    // The statement is reset on each way out. The data pointer is valid only until that reset, so
    // the bytes are copied before it.
    sqlite3_stmt* st = s.fetch.get();
    sqlite3_bind_int64(st, 1, position);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return fail(status::kIndexMismatch, s.def.dataFileNumber, rc, "no record at that position");
        return fail(status::kReadError, s.def.dataFileNumber, rc, sqliteText(s.db));
    }
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
    const std::size_t n = std::size_t(sqlite3_column_bytes(st, 0));
    if (!recordLengthFits(s.def, n) || !data) {
        sqlite3_reset(st);
        return fail(status::kBadRecord, s.def.dataFileNumber, 0, "stored record of wrong length");
    }
    out.assign(data, data + n);
    sqlite3_reset(st);
    return ok();
}

// Makes a row's record current and copies its fixed part to the caller.
void deliver(OpenSet& s, std::int64_t position, const std::uint8_t* data, std::size_t n, std::span<std::uint8_t> buffer) {
    // Callers have checked that the buffer and the record both hold at least recordLength bytes.
    // For a variable-length record the rest is kept in s.current.bytes, from where IsamRereadVar
    // serves it.
    std::copy_n(data, s.def.recordLength, buffer.begin());
    s.current.valid = true;
    s.current.deleted = false;
    s.current.position = position;
    s.current.bytes.assign(data, data + n);
    // Raised before the caller stores its cursor, which takes the new value; any older cursor
    // stops matching.
    ++s.serial;
}

// Steps a cursor statement (key, pos, data) once: the record of the next row. A row reached by a seek is
// checked against its key, so a keyed read never answers with another key's record; the rows a walk then
// steps through come from the same index scan.
Status stepIndex(OpenSet& s, const IndexDefinition& ix, sqlite3_stmt* stmt, int direction,
                 std::span<std::uint8_t> buffer, const std::vector<std::uint8_t>* mustMatchSegments = nullptr,
                 bool verify = true) {
    // Each failure ends here: the statement is released and the cursor cleared, but the current
    // record stays as it was. A next after the end of the index therefore seeks again from the
    // last record and answers "no key" once more.
    auto stop = [&](Status code, int rc, const char* text) {
        sqlite3_reset(stmt);
        s.cursor = {};
        return fail(code, ix.number, rc, text);
    };
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? stop(status::kNotFound, rc, "no key") : stop(status::kReadError, rc, "read failed");
    const auto* key = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 0));
    const std::size_t keyLength = std::size_t(sqlite3_column_bytes(stmt, 0));
    const std::int64_t pos = sqlite3_column_int64(stmt, 1);
    if (mustMatchSegments) {
        // The seek was "at or above", so its first row is the only candidate. Looking for segments
        // "AB", a first row whose key begins with "AC" proves that there is no "AB".
        const std::size_t n = mustMatchSegments->size();
        if (keyLength < n || !key || std::memcmp(key, mustMatchSegments->data(), n) != 0)
            return stop(status::kNotFound, 0, "no such key");
    }
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 2));
    const std::size_t n = std::size_t(sqlite3_column_bytes(stmt, 2));
    // No data: the index names a record that is missing (the LEFT JOIN gives NULL) or empty.
    if (!data) return stop(status::kIndexMismatch, 0, "index names a missing record");
    if (!recordLengthFits(s.def, n)) return stop(status::kBadRecord, 0, "stored record of wrong length");
    if (verify) {
        // The key is made again from the record's own bytes and position and must be the same in
        // length and content; otherwise the entry belongs to another or an older state of the
        // record.
        std::uint8_t expected[kMaxKeyLength];
        const std::size_t expectedLength = detail::recordKeyInto(ix, {data, n}, pos, expected);
        if (expectedLength != keyLength || !key || std::memcmp(expected, key, keyLength) != 0)
            return stop(status::kIndexMismatch, 0, "index entry does not match its record");
    }
    deliver(s, pos, data, n, buffer);
    // Takes the serial that deliver has just raised, which marks this statement as the one that
    // delivered the current record.
    s.cursor = {stmt, ix.number, direction, s.serial};
    return ok();
}

// Steps a record-order statement (pos, data) once.
Status stepData(OpenSet& s, sqlite3_stmt* stmt, int direction, std::span<std::uint8_t> buffer) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        // The current record is kept, so a caller can still turn round at the end of the file.
        s.cursor = {};
        return fail(rc == SQLITE_DONE ? status::kNotFound : status::kReadError, s.def.dataFileNumber, rc, "end of file");
    }
    const std::int64_t pos = sqlite3_column_int64(stmt, 0);
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 1));
    const std::size_t n = std::size_t(sqlite3_column_bytes(stmt, 1));
    if (!data || !recordLengthFits(s.def, n)) {
        sqlite3_reset(stmt);
        s.cursor = {};
        return fail(status::kBadRecord, s.def.dataFileNumber, 0, "stored record of wrong length");
    }
    deliver(s, pos, data, n, buffer);
    s.cursor = {stmt, kDataOrder, direction, s.serial};
    return ok();
}

void startCursor(OpenSet& s, sqlite3_stmt* stmt) {
    // SQLite refuses to bind to a statement that is still on a row, so the new one is reset before
    // the caller binds its key. The old cursor is released as well, even when it is a different
    // statement.
    if (s.cursor.stmt) sqlite3_reset(s.cursor.stmt);
    s.cursor = {};
    sqlite3_reset(stmt);
}

Status keyedRead(int number, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer, char op) {
    Target t;
    if (Status st = lookupIndex(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    const IndexDefinition& ix = *t.index;
    if (buffer.size() < s.def.recordLength) return fail(status::kBufferTooSmall, number, 0, "buffer too small");
    // The key must cover at least the index's segments. A longer one, up to kMaxKeyLength, may
    // include the part after them and then tells apart records with equal segments; the exact read
    // cuts it off.
    if (key.size() < std::size_t(ix.segmentLength()) || key.size() > std::size_t(kMaxKeyLength))
        return fail(status::kBadParameter, number, 0, "key length");
    IndexStatements& st = s.ix.at(ix.number);
    sqlite3_stmt* stmt = nullptr;
    int direction = 1;
    std::span<const std::uint8_t> bindKey = key;
    std::vector<std::uint8_t> segments;
    switch (op) {
    case 'e':   // exact: the first key with these segments
        // Only the segments are bound. Being shorter than or equal to any stored key that begins
        // with them, they sort before the whole group, so the seek lands on its first record.
        segments.assign(key.begin(), key.begin() + ix.segmentLength());
        bindKey = segments;
        stmt = st.ge.get();
        break;
    case 'G': stmt = st.ge.get(); break;
    case 'g': stmt = st.gt.get(); break;
    case 'L': stmt = st.le.get(); direction = -1; break;
    case 'l': stmt = st.lt.get(); direction = -1; break;
    default: return fail(status::kBadParameter, number, 0, "bad read");
    }
    startCursor(s, stmt);
    // SQLite must take its own copy: the statement stays open for later next calls, when this key
    // no longer exists.
    sqlite3_bind_blob(stmt, 1, bindKey.data(), int(bindKey.size()), SQLITE_TRANSIENT);
    return stepIndex(s, ix, stmt, direction, buffer, segments.empty() ? nullptr : &segments);
}

// Next or previous record in the order of the index `number` (or of positions), from the current one.
Status stepFromCurrent(int number, std::span<std::uint8_t> buffer, int direction) {
    Target t;
    if (Status st = lookup(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    if (buffer.size() < s.def.recordLength) return fail(status::kBufferTooSmall, number, 0, "buffer too small");
    if (!s.current.valid) return fail(status::kNoCurrentRecord, number, 0, "no current record");
    const int order = t.index ? t.index->number : kDataOrder;
    // The open statement is used again only for the same order and direction, and while its record
    // is still the current one. A next on index 5 after a next on index 5 just steps; a next on
    // index 6 seeks from the key that the current record has in index 6.
    const bool continues = s.cursor.stmt && s.cursor.index == order && s.cursor.direction == direction &&
                           s.cursor.serial == s.serial;
    if (!t.index) {
        if (continues) return stepData(s, s.cursor.stmt, direction, buffer);
        sqlite3_stmt* stmt = direction > 0 ? s.posNext.get() : s.posPrev.get();
        startCursor(s, stmt);
        // The comparison in the statement is strict, so the current record is not delivered twice.
        sqlite3_bind_int64(stmt, 1, s.current.position);
        return stepData(s, stmt, direction, buffer);
    }
    const IndexDefinition& ix = *t.index;
    if (continues) return stepIndex(s, ix, s.cursor.stmt, direction, buffer, nullptr, /*verify=*/false);
    // The key is cut out of the record's fixed part, which must therefore be there in full.
    if (s.current.bytes.size() < s.def.recordLength) return fail(status::kNoCurrentRecord, number, 0, "no current record");
    std::uint8_t from[kMaxKeyLength];
    // Made from the kept bytes and not from the file. This lets a walk go on after the record was
    // deleted or after a write has ended the cursors.
    const std::size_t fromLength = detail::recordKeyInto(ix, s.current.bytes, s.current.position, from);
    IndexStatements& st = s.ix.at(ix.number);
    sqlite3_stmt* stmt = direction > 0 ? st.gt.get() : st.lt.get();
    startCursor(s, stmt);
    sqlite3_bind_blob(stmt, 1, from, int(fromLength), SQLITE_TRANSIENT);
    return stepIndex(s, ix, stmt, direction, buffer);
}

Status endRead(int number, std::span<std::uint8_t> buffer, int direction) {
    Target t;
    if (Status st = lookup(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    if (buffer.size() < s.def.recordLength) return fail(status::kBufferTooSmall, number, 0, "buffer too small");
    if (!t.index) {
        sqlite3_stmt* stmt = direction > 0 ? s.posNext.get() : s.posPrev.get();
        startCursor(s, stmt);
        // Both bounds are exclusive: positions start at 1 and stay within 32 bits, so 0 lies below
        // and INT64_MAX above all of them.
        sqlite3_bind_int64(stmt, 1, direction > 0 ? 0 : INT64_MAX);
        return stepData(s, stmt, direction, buffer);
    }
    IndexStatements& st = s.ix.at(t.index->number);
    sqlite3_stmt* stmt = direction > 0 ? st.ge.get() : st.le.get();
    startCursor(s, stmt);
    if (direction > 0) {
        // An empty blob sorts before every key, so "at or above" starts at the first entry.
        sqlite3_bind_zeroblob(stmt, 1, 0);
    } else {
        // One byte longer than the longest key and all 0xFF: even a key of kMaxKeyLength bytes of
        // 0xFF sorts before it, so "at or below" starts at the last entry.
        const std::vector<std::uint8_t> top(std::size_t(kMaxKeyLength + 1), 0xFF);
        sqlite3_bind_blob(stmt, 1, top.data(), int(top.size()), SQLITE_TRANSIENT);
    }
    return stepIndex(s, *t.index, stmt, direction, buffer);
}

// ---- writes --------------------------------------------------------------------------------------------

bool stepDone(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    // Reset at once, so that no write statement is left open when the transaction ends. Callers
    // ask the connection for the error afterwards, before running anything else on it.
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

// Opens the set's transaction (a bracket's, or this write's) with the next generation in both files.
// A write checks everything it can before it changes anything (unique keys, lengths), so what can still
// fail half-way is the file itself: the write's own transaction is then rolled back, a bracket's is marked
// and rolled back at its end.
Status beginWrite(OpenSet& s) {
    noteChange();
    // Cursors end even if the write is then refused; the current record stays, and reading goes on
    // from its key.
    s.resetCursors();
    if (s.dataOnly) return fail(status::kBadParameter, s.def.dataFileNumber, 0, "data file opened alone: read only");
    // Further writes of a bracket join the transaction that its first write opened, so the
    // generation goes up once per transaction and not once per record.
    if (s.inTransaction) return ok();
    if (!hookAllows("begin")) return fail(status::kWriteError, s.def.dataFileNumber, 0, "write refused");
    if (s.db.exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return failDb(status::kWriteError, s.def.dataFileNumber, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db));
    // With generation 7 both files get 8 inside the transaction. s.generation stays 7 until
    // commitSet has succeeded.
    const std::int64_t next = s.generation + 1;
    sqlite3_bind_int64(s.genDat.get(), 1, next);
    sqlite3_bind_int64(s.genIdx.get(), 1, next);
    if (!stepDone(s.genDat.get()) || !stepDone(s.genIdx.get())) {
        const int rc = sqlite3_errcode(s.db.handle());
        const bool full = noRoom(s.db, rc);
        s.db.exec("ROLLBACK");
        if (full) return failNoRoom(status::kWriteError, s.def.dataFileNumber, rc, "generation stamp failed: disk full");
        return fail(status::kWriteError, s.def.dataFileNumber, rc, "generation stamp failed");
    }
    s.inTransaction = true;
    s.transactionBroken = false;
    return ok();
}

// Makes the index file again from the records of an open set whose index fell behind. When there was no
// room for it, the next write tries again.
void repairIndex(OpenSet& s) {
    // Must run outside a transaction. Detaching drops all statements, so until the end of this
    // function the set can neither read nor write.
    detachIndex(s);
    s.indexStale = true;
    // The rebuild adds one to what the data file holds now, so that value is read from the file.
    s.generation = s.db.metaInt("main", "generation").value_or(s.generation);
    const Status built = attachIndexFile(s);
    // The last error tells about room only when the rebuild really failed, hence both conditions.
    s.staleForRoom = built != status::kOk && engine().last.diskFull;
    // Usable again only when the index is attached and the statements exist; otherwise the set
    // stays marked as stale.
    if (built == status::kOk && prepareStatements(s)) s.indexStale = false;
}

Status commitSet(OpenSet& s) {
    // In a bracket this is called for every open set; the ones without a write have nothing to
    // commit.
    if (!s.inTransaction) return ok();
    noteChange();
    // Cleared before anything can fail, since on each path below the transaction is over when the
    // function returns.
    s.inTransaction = false;
    s.resetCursors();
    // Committing would store a write whose record and keys do not agree, so the whole bracket of
    // this set is undone, its good writes included.
    if (s.transactionBroken) {
        s.transactionBroken = false;
        s.db.exec("ROLLBACK");
        return fail(status::kWriteError, s.def.dataFileNumber, 0, "a write of the bracket failed: nothing stored");
    }
    const std::int64_t next = s.generation + 1;
    if (!hookAllows("before-commit")) {
        s.db.exec("ROLLBACK");
        return fail(status::kWriteError, s.def.dataFileNumber, 0, "commit refused");
    }
    if (s.db.exec("COMMIT") == SQLITE_OK) {
        s.generation = next;
        (void)hookAllows("after-commit");
        return ok();
    }
    // The two files commit one after the other: find out what was stored.
    const int rc = sqlite3_errcode(s.db.handle());
    // Copied before the ROLLBACK below, which replaces the connection's last error.
    const std::string text = sqliteText(s.db);
    const bool full = noRoom(s.db, rc);
    s.db.exec("ROLLBACK");
    const auto dataGeneration = s.db.metaInt("main", "generation");
    // The data file decides. Going from 7 to 8: if it still says 7, nothing was stored and the
    // write has failed. If it says 8 and the index 7, the records are stored and the index is made
    // again. If both say 8, the commit went through after all.
    if (!dataGeneration || *dataGeneration != next) {
        if (full) return failNoRoom(status::kWriteError, s.def.dataFileNumber, rc, "commit failed: " + text);
        return fail(status::kWriteError, s.def.dataFileNumber, rc, "commit failed: " + text);
    }
    s.generation = next;
    if (s.db.metaInt("ix", "generation") != next) {
        // The records are stored; their index is behind. It is made again from them.
        repairIndex(s);
        if (s.indexStale) {
            if (full || s.staleForRoom)
                return failNoRoom(status::kIndexStale, s.def.dataFileNumber, rc, "index file could not be written: disk full");
            return fail(status::kIndexStale, s.def.dataFileNumber, rc, "index file could not be written");
        }
    }
    return ok();
}

// Gives up what has not been committed. s.generation needs no correction, as it had not moved yet.
void rollbackSet(OpenSet& s) {
    if (!s.inTransaction) return;
    noteChange();
    s.inTransaction = false;
    s.resetCursors();
    s.db.exec("ROLLBACK");
}

// Ends the write begun by beginWrite: outside a bracket it commits (or rolls back a failed write); inside
// one a write that failed half-way marks the bracket.
Status endWrite(OpenSet& s, Status result, bool changedSomething) {
    // Inside a bracket nothing is committed here: kOk means that the write is part of the open
    // transaction. A failure that changed nothing, or undid its changes, leaves the bracket
    // usable; a duplicate key in addRecord is such a case.
    if (engine().bracketDepth > 0) {
        if (result != status::kOk && changedSomething) s.transactionBroken = true;
        return result;
    }
    if (result != status::kOk) {
        rollbackSet(s);
        return result;
    }
    return commitSet(s);
}

// True when some other record holds the key of `record` in unique index ix.
bool keyTaken(OpenSet& s, const IndexDefinition& ix, std::span<const std::uint8_t> record, std::int64_t except) {
    // Meant for unique indexes: position 0 is passed for the key, which would be wrong where the
    // position belongs to the key. `except` is the record being rewritten, which may keep its own
    // key.
    std::uint8_t key[kMaxKeyLength];
    const std::size_t n = detail::recordKeyInto(ix, record, 0, key);
    sqlite3_stmt* p = s.ix.at(ix.number).probe.get();
    sqlite3_bind_blob(p, 1, key, int(n), SQLITE_STATIC);
    bool taken = false;
    if (sqlite3_step(p) == SQLITE_ROW) {
        const auto* k = static_cast<const std::uint8_t*>(sqlite3_column_blob(p, 0));
        const std::size_t found = std::size_t(sqlite3_column_bytes(p, 0));
        // The probe gives the first key at or above, so it has to be compared in full; its being
        // there does not yet mean that the key is taken.
        taken = k && found == n && std::memcmp(k, key, n) == 0 && sqlite3_column_int64(p, 1) != except;
    }
    sqlite3_reset(p);
    return taken;
}

Status insertKey(OpenSet& s, const IndexDefinition& ix, std::span<const std::uint8_t> record, std::int64_t pos) {
    std::uint8_t key[kMaxKeyLength];
    const std::size_t n = detail::recordKeyInto(ix, record, pos, key);
    sqlite3_stmt* st = s.ix.at(ix.number).insert.get();
    // STATIC passes the local array without a copy, which holds because the step runs before this
    // function returns. The statement must be bound anew before each later step.
    sqlite3_bind_blob(st, 1, key, int(n), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, pos);
    if (!stepDone(st)) return failDb(status::kWriteError, ix.number, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db));
    return ok();
}

// `record` must be the bytes as stored, or the key will not be the one in the index. Deleting a
// key that is not there also counts as done, so kOk does not prove that an entry existed.
Status removeKey(OpenSet& s, const IndexDefinition& ix, std::span<const std::uint8_t> record, std::int64_t pos) {
    std::uint8_t key[kMaxKeyLength];
    const std::size_t n = detail::recordKeyInto(ix, record, pos, key);
    sqlite3_stmt* st = s.ix.at(ix.number).remove.get();
    sqlite3_bind_blob(st, 1, key, int(n), SQLITE_STATIC);
    if (!stepDone(st)) return failDb(status::kWriteError, ix.number, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db));
    return ok();
}

Status checkWriteLength(const OpenSet& s, std::size_t n, bool variable, int number) {
    // Each kind of file has its own calls. A fixed call may bring more bytes than recordLength:
    // 120 bytes for a 100-byte record are accepted, and the callers store the first 100.
    if (variable != s.def.variableLength)
        return fail(status::kBadParameter, number, 0, "fixed/variable call on the other kind of file");
    if (variable ? (n < s.def.recordLength || n > kMaxVariableLength) : n < s.def.recordLength)
        return fail(status::kBadParameter, number, 0, "record length");
    return ok();
}

Status addRecord(int number, std::span<const std::uint8_t> record, bool variable) {
    Target t;
    if (Status st = lookupForWrite(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    if (s.dataOnly) return fail(status::kBadParameter, number, 0, "data file opened alone: read only");
    if (Status st = checkWriteLength(s, record.size(), variable, number); st != status::kOk) return st;
    // Only the fixed part is stored for a fixed set, whatever the caller's buffer holds beyond it.
    const std::span<const std::uint8_t> bytes = record.first(variable ? record.size() : s.def.recordLength);
    if (Status st = beginWrite(s); st != status::kOk) return st;
    // No check for taken keys comes first, unlike in rewriteRecord: the position is known only
    // after the insert, and a taken key shows up as a constraint failure that is then undone.
    sqlite3_bind_blob(s.insert.get(), 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    if (!stepDone(s.insert.get()))
        return endWrite(s, failDb(status::kWriteError, number, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db)), false);
    const std::int64_t pos = sqlite3_last_insert_rowid(s.db.handle());
    Status result = status::kOk;
    std::size_t done = 0;
    // The same 32-bit range that buildIndexFile accepts. The record has already been inserted and
    // is taken back below.
    if (pos <= 0 || pos > 0xFFFFFFFFLL) result = fail(status::kWriteError, number, 0, "record positions exhausted");
    for (; result == status::kOk && done < s.def.indexes.size(); ++done) {
        const IndexDefinition& ix = s.def.indexes[done];
        std::uint8_t key[kMaxKeyLength];
        const std::size_t n = detail::recordKeyInto(ix, bytes, pos, key);
        sqlite3_stmt* st = s.ix.at(ix.number).insert.get();
        sqlite3_bind_blob(st, 1, key, int(n), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, pos);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        // In a duplicates index a constraint failure is no normal clash, since the position makes
        // each key different; it is reported as a write error instead.
        if (rc == SQLITE_CONSTRAINT && !ix.duplicates)
            result = fail(status::kDuplicateKey, ix.number, rc, "unique key exists");
        else if (rc != SQLITE_DONE)
            result = failDb(status::kWriteError, ix.number, s.db, rc, sqliteText(s.db));
        // Leaving by break skips the ++done, so `done` counts the keys that were really stored. If
        // the second of three indexes fails it is 1, and only the first key is removed again.
        if (result != status::kOk) break;
    }
    // Stays true only if each removal worked. In the loop the removal stands left of the &&, so
    // the remaining keys are removed even after one has failed.
    bool undone = true;
    if (result != status::kOk) {
        // Take back what this add stored: its keys so far and its record.
        for (std::size_t k = 0; k < done; ++k)
            undone = removeKey(s, s.def.indexes[k], bytes, pos) == status::kOk && undone;
        sqlite3_bind_int64(s.remove.get(), 1, pos);
        undone = stepDone(s.remove.get()) && undone;
    }
    // The clean-up and the rollback can set errors of their own, so the cause is kept and put
    // back.
    const IsamError error = engine().last;
    const Status ended = endWrite(s, result, !undone);
    if (result != status::kOk) {
        engine().last = error;   // the cause, not the clean-up
        return result;
    }
    // kIndexStale also means that the record is stored; only its index is behind. The new record
    // becomes current in both cases.
    if (ended == status::kOk || ended == status::kIndexStale) {
        s.current.valid = true;
        s.current.deleted = false;
        s.current.position = pos;
        s.current.bytes.assign(bytes.begin(), bytes.end());
        ++s.serial;
    }
    return ended;
}

Status rewriteRecord(int number, std::span<const std::uint8_t> record, bool variable) {
    Target t;
    if (Status st = lookupForWrite(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    if (s.dataOnly) return fail(status::kBadParameter, number, 0, "data file opened alone: read only");
    if (Status st = checkWriteLength(s, record.size(), variable, number); st != status::kOk) return st;
    if (!s.current.valid || s.current.deleted) return fail(status::kNoCurrentRecord, number, 0, "no current record");
    // A copy of exactly the bytes to store: it is bound, used for the keys and in the end becomes
    // the current record.
    const std::vector<std::uint8_t> bytes(record.begin(), record.begin() + (variable ? record.size() : s.def.recordLength));
    const std::int64_t pos = s.current.position;
    std::vector<std::uint8_t> stored;
    s.resetCursors();
    // The old keys must be made from what the file holds now, so the record is read again and
    // s.current.bytes is not relied on.
    if (Status st = fetchRecord(s, pos, stored); st != status::kOk) return st;
    // Done before the transaction starts: a taken key then costs no undo, and an open bracket
    // stays intact.
    for (const IndexDefinition& ix : s.def.indexes)
        if (!ix.duplicates && keyTaken(s, ix, bytes, pos))
            return fail(status::kDuplicateKey, ix.number, 0, "unique key exists");
    if (Status st = beginWrite(s); st != status::kOk) return st;
    Status result = status::kOk;
    // Tells endWrite whether the file was touched. If the record was updated but a key step failed
    // inside a bracket, the bracket is marked as broken.
    bool changed = false;
    sqlite3_bind_int64(s.update.get(), 1, pos);
    sqlite3_bind_blob(s.update.get(), 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    if (!stepDone(s.update.get()))
        result = failDb(status::kWriteError, number, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db));
    else changed = true;
    for (const IndexDefinition& ix : s.def.indexes) {
        if (result != status::kOk) break;
        // Equal keys need no change; with an unchanged position this also holds for a duplicates
        // index. Writing them all the same would only make the transaction bigger.
        if (detail::recordKey(ix, bytes, pos) == detail::recordKey(ix, stored, pos)) continue;
        result = removeKey(s, ix, stored, pos);
        if (result == status::kOk) result = insertKey(s, ix, bytes, pos);
    }
    result = endWrite(s, result, changed);
    if (result == status::kOk || result == status::kIndexStale) {
        // A later next starts from the new bytes. If the key went from 10 to 50, it delivers the
        // first record after 50, not the one after 10.
        s.current.bytes = bytes;
        ++s.serial;
    }
    return result;
}

Status deleteRecord(int number, bool variable) {
    Target t;
    if (Status st = lookupForWrite(number, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    if (s.dataOnly) return fail(status::kBadParameter, number, 0, "data file opened alone: read only");
    if (variable != s.def.variableLength)
        return fail(status::kBadParameter, number, 0, "fixed/variable call on the other kind of file");
    if (!s.current.valid || s.current.deleted) return fail(status::kNoCurrentRecord, number, 0, "no current record");
    const std::int64_t pos = s.current.position;
    std::vector<std::uint8_t> stored;
    s.resetCursors();
    // Read from the file because the index entries are found by the keys of the stored bytes.
    if (Status st = fetchRecord(s, pos, stored); st != status::kOk) return st;
    if (Status st = beginWrite(s); st != status::kOk) return st;
    Status result = status::kOk;
    sqlite3_bind_int64(s.remove.get(), 1, pos);
    // If the record went but one of its keys could not be removed, `removed` marks an open bracket
    // as broken; outside a bracket endWrite rolls back.
    const bool removed = stepDone(s.remove.get());
    if (!removed) result = failDb(status::kWriteError, number, s.db, sqlite3_errcode(s.db.handle()), sqliteText(s.db));
    for (const IndexDefinition& ix : s.def.indexes)
        if (result == status::kOk) result = removeKey(s, ix, stored, pos);
    result = endWrite(s, result, removed);
    if (result == status::kOk || result == status::kIndexStale) {
        s.current.deleted = true;   // next and previous still step from its keys
        ++s.serial;
    }
    return result;
}

Status closeSet(OpenSet* s) {
    Status result = status::kOk;
    // A transaction still open from a bracket is committed by closing, not undone. The set is
    // closed even if that fails, and the result then tells of the failed commit. `s` is invalid
    // afterwards.
    if (s->inTransaction) result = commitSet(*s);
    unregisterSet(s);
    return result;
}

// Moves a damaged data file with its side files to "<name>.dat.damaged" (numbered when that exists).
Status keepDamagedAside(const SetDefinition& d, std::filesystem::path& aside) {
    const auto datPath = DataFilePath(d);
    std::error_code ec;
    aside = datPath;
    aside += ".damaged";
    // Takes the first free name: "a.dat.damaged", then "a.dat.damaged-1", "a.dat.damaged-2" and so
    // on, so that earlier kept files are not overwritten.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = datPath;
        aside += ".damaged-" + std::to_string(n);
    }
    // SQLite finds a log by the name of its database. It may hold committed pages that are not in
    // the file yet, so it has to move along under the matching name.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path from = datPath, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
        if (ec) return fail(status::kCannotCreate, d.dataFileNumber, ec.value(), "cannot move aside " + from.string());
    }
    return ok();
}

bool readFileBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    std::uint8_t chunk[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
    ::close(fd);
    // read returns 0 at the end of the file and -1 on an error, so a partial read is not taken for
    // the whole file.
    return n == 0;
}

// The damaged data file's pages as they stand with the committed writes of its write-ahead log: a copy of
// the pair is checkpointed (the damaged file itself is never written). Without a log, the file's own bytes.
bool committedImage(const std::filesystem::path& dat, std::vector<std::uint8_t>& image) {
    std::filesystem::path wal = dat;
    wal += "-wal";
    std::error_code ec;
    // A missing log sets `ec`, an empty one has size 0; in both cases the file itself already
    // holds all that was committed.
    if (std::filesystem::file_size(wal, ec) == 0 || ec) return readFileBytes(dat, image);
    std::filesystem::path copy = dat;
    copy += ".salvage-read";
    std::filesystem::path copyWal = copy;
    copyWal += "-wal";
    RemoveSetFile(copy);
    bool ok = std::filesystem::copy_file(dat, copy, ec) && std::filesystem::copy_file(wal, copyWal, ec);
    if (ok) {
        Db db;
        // Opening the copy lets SQLite read the copied log, and the checkpoint writes its
        // committed pages into the copied file.
        ok = db.open(copy, false) == SQLITE_OK && db.exec("PRAGMA wal_checkpoint(TRUNCATE)") == SQLITE_OK;
        db.close();
    }
    ok = ok && readFileBytes(copy, image);
    RemoveSetFile(copy);
    // If the copy or the checkpoint failed, for instance on a full disk, the file's own bytes are
    // still used, without the writes in the log.
    return ok || readFileBytes(dat, image);
}

// Opens a file of a damaged set to read only, as unchanging: no lock, no write-ahead log or shared-memory
// file is made beside it (the damaged file is kept as it was found).
sqlite3* openUnchanging(const std::filesystem::path& file) {
    std::string uri = "file:";
    // Each byte outside the plain set is written as a percent code: a space becomes %20 and a
    // question mark %3F, which would otherwise start the parameters. `unsigned char` is needed
    // because isalnum is not defined for negative values.
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += char(c);
        } else {
            // A percent sign, two hex digits and the ending zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The root page of the records table as the file's schema gives it; the page a new file puts it on when
// the schema cannot be read.
std::uint32_t recordsRootPage(const std::filesystem::path& dat) {
    sqlite3* db = openUnchanging(dat);
    // In a file made by createFile page 1 holds the schema, page 2 isam_meta and page 3 records,
    // following the order of the CREATE statements. Changing that order would make this fallback
    // wrong.
    std::uint32_t root = 3;
    if (db) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type='table' AND name='records'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) > 0)
            root = std::uint32_t(std::min<std::int64_t>(sqlite3_column_int64(s, 0), UINT32_MAX));
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return root;
}

// A stored generation stamp of a set file, nullopt when it cannot be read.
std::optional<std::int64_t> storedGeneration(sqlite3* db) {
    // Takes an integer only, like Db::metaInt. A null `db` must not be passed; lostRecords tests
    // for it.
    std::optional<std::int64_t> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM isam_meta WHERE name='generation'", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER)
        out = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return out;
}

// The records of the damaged data file `dat` lost to its salvage, counted from an index file; nullopt when
// that index cannot tell: it cannot be read, or it is not the damaged file's own. An index file is made anew
// when a damaged data file is found (then it names the new set's records, or none), so it counts only when it
// names each record that survived under that record's key, and carries the damaged file's generation stamp;
// when the damaged file's stamp cannot be read, at least one surviving record must bear it out.
std::optional<std::int64_t> lostRecords(const std::filesystem::path& idx, const std::filesystem::path& dat,
                                        const SetDefinition& d, const std::map<std::int64_t, std::vector<std::uint8_t>>& found) {
    std::error_code ec;
    if (d.indexes.empty() || !std::filesystem::is_regular_file(idx, ec)) return std::nullopt;
    std::optional<std::int64_t> dataGeneration;
    if (sqlite3* db = openUnchanging(dat)) {
        dataGeneration = storedGeneration(db);
        sqlite3_close_v2(db);
    }
    sqlite3* db = openUnchanging(idx);
    if (!db) return std::nullopt;
    std::optional<std::int64_t> out;
    // One index is enough, because each index names each record once.
    const IndexDefinition& ix = d.indexes.front();
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT key, pos FROM " + indexTableName(ix.number);
    // When the index file has no readable stamp, an empty value differs from the data file's, and
    // the index does not count.
    const bool sameGeneration = dataGeneration && storedGeneration(db) == dataGeneration;
    const bool generationUnknown = !dataGeneration;
    if ((sameGeneration || generationUnknown) && sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        std::int64_t lost = 0, matched = 0;
        bool own = true;
        int rc = SQLITE_ROW;
        while (own && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            const std::int64_t pos = sqlite3_column_int64(s, 1);
            const auto it = found.find(pos);
            // A record found with an impossible length counts as lost too, as the callers do not
            // keep it either.
            if (it == found.end() || !recordLengthFits(d, it->second.size())) {
                ++lost;
                continue;
            }
            const auto* key = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 0));
            const std::vector<std::uint8_t> stored(key, key + sqlite3_column_bytes(s, 0));
            // A single key that does not fit its record ends the loop and rules the index out, as
            // it then describes other data.
            own = detail::recordKey(ix, it->second, pos) == stored;
            ++matched;
        }
        // Example: the index names positions 1 to 4 and the salvage found 1, 2 and 4, so one is
        // lost. If the stamp is unknown and nothing was found, the answer is nullopt and not 4,
        // since no record ties the index to this file.
        if (own && rc == SQLITE_DONE && (sameGeneration || matched > 0)) out = lost;
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return out;
}

}  // namespace

// ---- engine ------------------------------------------------------------------------------------------

Status InitISAM(int buffers, int files, int sectors) {
    (void)buffers;
    (void)sectors;
    Engine& e = engine();
    if (e.initialised) return fail(status::kAlreadyInitialised, -1, 0, "engine already started");
    // `files` is a count, so the valid file numbers run from 0 to files - 1.
    if (files <= 0 || files > 32767) return fail(status::kBadParameter, -1, 0, "file count");
    e.initialised = true;
    e.files = files;
    e.bracketDepth = 0;
    e.last = {};
    return ok();
}

Status CloseISAM() {
    Engine& e = engine();
    while (!e.sets.empty()) closeSet(e.sets.back().get());
    e.numbers.clear();
    e.lastNumber = -1;
    e.lastTarget = {};
    e.initialised = false;
    e.files = 0;
    e.bracketDepth = 0;
    return ok();
}

bool IsamInitialised() { return engine().initialised; }

Status IsamOpenSet(const SetDefinition& d) {
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    if (Status st = checkNumbersFree(d); st != status::kOk) return st;
    auto s = std::make_unique<OpenSet>();
    // s->def is needed by attachIndexFile, which works from it and from the generation. Until
    // registerSet the unique_ptr is the only owner, so each early return closes the files and
    // leaves the numbers free.
    s->def = d;
    if (Status st = openDataFile(s->db, d, true, nullptr); st != status::kOk) return st;
    s->generation = s->db.metaInt("main", "generation").value_or(0);
    if (Status st = attachIndexFile(*s); st != status::kOk) return st;
    if (!prepareStatements(*s)) return fail(status::kCannotOpen, d.dataFileNumber, 0, "cannot prepare statements");
    registerSet(std::move(s));
    return ok();
}

Status IsamCreateSet(const SetDefinition& d, std::filesystem::path* setAside) {
    if (setAside) setAside->clear();
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    if (Status st = checkNumbersFree(d); st != status::kOk) return st;
    const auto datPath = DataFilePath(d);
    std::error_code ec;
    if (std::filesystem::exists(datPath, ec)) {
        {
            // In a block of its own so that the probe lets go of the file before it is renamed.
            Db probe;
            const Status found = openDataFile(probe, d, true, nullptr);
            if (found == status::kOk)
                return fail(status::kFileExists, d.dataFileNumber, 0, "a sound data file exists: " + datPath.string());
            // A file in use by another program is left alone. Any other failure leads to moving it
            // aside, including a file whose record layout differs from `d`.
            if (found == status::kFileLocked) return found;
        }
        // Damaged or foreign: kept aside for the repair tools, never overwritten. Its index goes with it: it
        // is what tells a later salvage how many records the damaged file held.
        std::filesystem::path aside;
        if (Status st = keepDamagedAside(d, aside); st != status::kOk) return st;
        if (setAside) *setAside = aside;
        const std::filesystem::path index = IndexFilePath(d);
        if (std::filesystem::exists(index, ec)) {
            const std::filesystem::path keptIndex = KeptIndexFilePath(aside);
            // An older kept index under this name would otherwise lend its side files to the new
            // one.
            RemoveSetFile(keptIndex);
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                std::filesystem::path from = index, to = keptIndex;
                from += suffix;
                to += suffix;
                if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
            }
        }
    }
    {
        // Made first and closed at the end of the block, because the set's own connection attaches
        // it below and the file is held in exclusive mode.
        Db idx;
        if (Status st = createFile(idx, IndexFilePath(d), false, d); st != status::kOk) return st;
    }
    auto s = std::make_unique<OpenSet>();
    s->def = d;
    if (Status st = createFile(s->db, datPath, true, d); st != status::kOk) {
        // Without its data file the new index is of no use, so it does not stay behind.
        RemoveSetFile(IndexFilePath(d));
        return st;
    }
    syncFolder(datPath);
    // The set's generation is still 0 here, as createFile stamped both files. The fresh pair goes
    // through the same checks as any other.
    if (!attachCurrentIndex(*s) || !prepareStatements(*s))
        return fail(status::kCannotCreate, d.dataFileNumber, 0, "new set unusable");
    registerSet(std::move(s));
    return ok();
}

Status IsamCloseSet(const SetDefinition& d) {
    if (!engine().initialised) return fail(status::kNotInitialised, d.dataFileNumber, 0, "engine not started");
    OpenSet* s = setOfName(d);
    if (!s) return fail(status::kFileNotOpen, d.dataFileNumber, 0, "set not open");
    return closeSet(s);
}

Status RebuildIFile(const SetDefinition& d) {
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    if (!engine().initialised) return fail(status::kNotInitialised, d.dataFileNumber, 0, "engine not started");
    // The set must be closed: its files are held in exclusive mode, and the index file is about to
    // be replaced.
    if (setOfName(d)) return fail(status::kSetInUse, d.dataFileNumber, 0, "set is open");
    Db dat;
    if (Status st = openDataFile(dat, d, true, nullptr); st != status::kOk) return st;
    return buildIndexFile(dat, d);
}

std::filesystem::path KeptIndexFilePath(const std::filesystem::path& keptDataFile) {
    std::string name = keptDataFile.filename().string();
    const std::size_t at = name.rfind(".dat.damaged");
    if (at == std::string::npos) return {};
    // 4 is the length of ".dat": "a.dat.damaged-2" becomes "a.idx.damaged-2". A name of another
    // form gives an empty path, which lostRecords answers with "cannot tell".
    name.replace(at, 4, ".idx");
    return keptDataFile.parent_path() / name;
}

std::vector<std::filesystem::path> KeptDamagedFiles(const std::filesystem::path& dataFile) {
    std::vector<std::filesystem::path> out;
    const std::string prefix = dataFile.filename().string() + ".damaged";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dataFile.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        // Accepts "-1" or "-12" but not "-wal" or "-shm", which are the side files of a kept data
        // file. The result is sorted as text, so "-10" comes before "-2".
        const bool numbered = rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos;
        std::error_code typeError;
        if ((rest.empty() || numbered) && it->is_regular_file(typeError)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

Status ReadDamagedDataFile(const SetDefinition& d, const std::filesystem::path& file, SalvagedData& out) {
    out = {};
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    std::vector<std::uint8_t> image;
    if (!committedImage(file, image)) return fail(status::kCannotOpen, d.dataFileNumber, errno, "cannot read " + file.string());
    detail::SalvagedRecords found = detail::SalvageRecords(image, recordsRootPage(file));
    image.clear();
    // Must come before the loop below, which moves the record bytes out of `found`; the keys could
    // not be compared afterwards. -1 stands for "not known".
    out.lost = lostRecords(KeptIndexFilePath(file), file, d, found.records).value_or(-1);
    out.damagedPages = found.damagedPages;
    // The same range and length rules as in SalvageDataFile. The map goes by position, so the
    // records come out in that order.
    for (auto& [pos, data] : found.records)
        if (pos > 0 && pos <= 0xFFFFFFFFLL && recordLengthFits(d, data.size())) out.records.push_back(std::move(data));
    return ok();
}

Status SalvageDataFile(const SetDefinition& d, SalvageReport& report, const std::filesystem::path& oldIndex) {
    report = {};
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    if (!engine().initialised) return fail(status::kNotInitialised, d.dataFileNumber, 0, "engine not started");
    if (setOfName(d)) return fail(status::kSetInUse, d.dataFileNumber, 0, "set is open");
    const auto datPath = DataFilePath(d);
    std::vector<std::uint8_t> image;
    if (!committedImage(datPath, image))
        return fail(status::kCannotOpen, d.dataFileNumber, errno, "cannot read " + datPath.string());
    const detail::SalvagedRecords found = detail::SalvageRecords(image, recordsRootPage(datPath));
    image.clear();

    // The new data file beside the damaged one, whole before anything is moved.
    std::filesystem::path temp = datPath;
    temp += ".salvage";
    std::int64_t kept = 0;
    {
        Db db;
        if (Status st = createFile(db, temp, true, d); st != status::kOk) return st;
        int rc = db.exec("BEGIN IMMEDIATE");
        StmtPtr insert = db.prepare("INSERT INTO records(pos, data) VALUES(?1, ?2)");
        if (!insert) rc = SQLITE_ERROR;
        for (const auto& [pos, data] : found.records) {
            if (rc != SQLITE_OK) break;
            // Records keep their old positions. One with an impossible position or length is left
            // out and not counted as kept.
            if (pos <= 0 || pos > 0xFFFFFFFFLL || !recordLengthFits(d, data.size())) continue;
            sqlite3_bind_int64(insert.get(), 1, pos);
            sqlite3_bind_blob(insert.get(), 2, data.data(), int(data.size()), SQLITE_STATIC);
            if (!stepDone(insert.get())) rc = SQLITE_ERROR;
            ++kept;
        }
        insert.reset();
        // createFile stamped 0. With 1 here an index file still fresh at 0 does not match this
        // data file.
        if (rc == SQLITE_OK) rc = db.exec("UPDATE isam_meta SET value=1 WHERE name='generation'");
        if (rc == SQLITE_OK) rc = db.exec("COMMIT");
        if (rc != SQLITE_OK) {
            const std::string text = sqliteText(db);
            db.close();
            RemoveSetFile(temp);
            return fail(status::kCannotCreate, d.dataFileNumber, rc, text + ": " + temp.string());
        }
    }
    // On disk before the damaged file is moved, so that the rename below does not put a
    // half-written file in its place.
    if (!syncFile(temp)) {
        RemoveSetFile(temp);
        return fail(status::kCannotCreate, d.dataFileNumber, errno, "cannot write " + temp.string());
    }

    // Counted now, while the damaged file and its index are still at their usual paths: the steps
    // below move the one and remove the other.
    const std::int64_t lost = lostRecords(oldIndex.empty() ? IndexFilePath(d) : oldIndex, datPath, d, found.records).value_or(-1);

    std::filesystem::path aside;
    if (Status st = keepDamagedAside(d, aside); st != status::kOk) {
        RemoveSetFile(temp);
        return st;
    }
    std::error_code ec;
    std::filesystem::rename(temp, datPath, ec);
    if (ec) {
        // Back as it was: the damaged file in its place.
        std::filesystem::rename(aside, datPath, ec);
        RemoveSetFile(temp);
        return fail(status::kCannotCreate, d.dataFileNumber, ec.value(), "cannot place " + datPath.string());
    }
    // The set's own index described the damaged file; without it the next open builds a new one.
    // An index that the caller named is left where it is.
    if (oldIndex.empty()) RemoveSetFile(IndexFilePath(d));
    syncFolder(datPath);
    report.kept = kept;
    report.lost = lost;
    report.damagedPages = found.damagedPages;
    report.keptAs = aside;
    return ok();
}

Status CompactIFile(const SetDefinition& d) {
    if (Status st = ValidateDefinition(d); st != status::kOk) return fail(st, d.dataFileNumber, 0, "bad definition");
    if (!engine().initialised) return fail(status::kNotInitialised, d.dataFileNumber, 0, "engine not started");
    if (setOfName(d)) return fail(status::kSetInUse, d.dataFileNumber, 0, "set is open");
    Db dat;
    if (Status st = openDataFile(dat, d, true, nullptr); st != status::kOk) return st;
    // VACUUM rewrites the data file without its free pages and keeps the positions. The index is
    // then built anew, which leaves out its free space as well.
    if (dat.exec("VACUUM") != SQLITE_OK)
        return failDb(status::kWriteError, d.dataFileNumber, dat, sqlite3_errcode(dat.handle()), sqliteText(dat));
    return buildIndexFile(dat, d);
}

void SetCallbackOnRebuild(RebuildCallback callback, int step) {
    // The callback is called from inside the rebuild, so the rebuild waits until it returns. It
    // stays set until it is replaced; an empty one turns the reports off.
    engine().rebuildCallback = std::move(callback);
    engine().rebuildStep = step;
}

Status IsamFileInfo(int dataFile, int selector, std::int64_t& value) {
    Target t;
    if (Status st = lookupData(dataFile, t); st != status::kOk) return st;
    switch (selector) {
    // For a variable-length set this is the fixed part, not the length of a particular record.
    case 1: value = t.set->def.recordLength; return ok();
    case 3: value = t.set->def.fileMode; return ok();
    default: return fail(status::kBadParameter, dataFile, 0, "selector");
    }
}

Status IsamMakeKey(int index, std::span<std::uint8_t> key) {
    Target t;
    if (Status st = lookupIndex(index, t); st != status::kOk) return st;
    // The key is changed in place. The keyed reads compare the caller's bytes as they are with the
    // stored keys, so a key has to have the stored form before it is passed to them.
    if (key.size() < std::size_t(t.index->segmentLength())) return fail(status::kBadParameter, index, 0, "key too short");
    detail::transformKey(*t.index, key);
    return ok();
}

std::int64_t IsamKeyPosition(int index, std::span<const std::uint8_t> key) {
    Target t;
    if (lookupIndex(index, t) != status::kOk) return 0;
    const std::size_t segments = std::size_t(t.index->segmentLength());
    // In a duplicates index the segments are compared and the first record of the group is found;
    // in a unique index the whole key counts.
    const std::size_t compare = t.index->duplicates ? segments : std::size_t(t.index->keyLength());
    if (key.size() < compare || key.size() > std::size_t(kMaxKeyLength)) return 0;
    sqlite3_stmt* p = t.set->ix.at(index).probe.get();
    sqlite3_bind_blob(p, 1, key.data(), int(compare), SQLITE_TRANSIENT);
    // 0 is no valid position, so it can stand for "not found" and for errors. The look-up uses the
    // probe statement and therefore leaves the current record and any walk as they are.
    std::int64_t pos = 0;
    if (sqlite3_step(p) == SQLITE_ROW) {
        const auto* k = static_cast<const std::uint8_t*>(sqlite3_column_blob(p, 0));
        const std::size_t n = std::size_t(sqlite3_column_bytes(p, 0));
        if (k && n >= compare && std::memcmp(k, key.data(), compare) == 0) pos = sqlite3_column_int64(p, 1);
    }
    sqlite3_reset(p);
    return pos;
}

Status IsamReadByKey(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer) {
    return keyedRead(index, key, buffer, 'e');
}
Status IsamFirstAtOrAfter(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer) {
    return keyedRead(index, key, buffer, 'G');
}
Status IsamFirstAfter(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer) {
    return keyedRead(index, key, buffer, 'g');
}
Status IsamLastAtOrBefore(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer) {
    return keyedRead(index, key, buffer, 'L');
}
Status IsamLastBefore(int index, std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer) {
    return keyedRead(index, key, buffer, 'l');
}

Status FirstRecord(int file, std::span<std::uint8_t> buffer) { return endRead(file, buffer, 1); }
Status IsamLastRecord(int file, std::span<std::uint8_t> buffer) { return endRead(file, buffer, -1); }
Status IsamNextRecord(int file, std::span<std::uint8_t> buffer) { return stepFromCurrent(file, buffer, 1); }
Status IsamPreviousRecord(int file, std::span<std::uint8_t> buffer) { return stepFromCurrent(file, buffer, -1); }

std::int32_t IsamVarLength(int dataFile) {
    Target t;
    if (lookupData(dataFile, t) != status::kOk) return 0;
    const Current& c = t.set->current;
    if (!c.valid || c.deleted) {
        fail(status::kNoCurrentRecord, dataFile, 0, "no current record");
        return 0;
    }
    return static_cast<std::int32_t>(c.bytes.size());
}

Status IsamRereadVar(int dataFile, std::span<std::uint8_t> buffer, std::size_t* copied) {
    Target t;
    if (Status st = lookupData(dataFile, t); st != status::kOk) return st;
    const Current& c = t.set->current;
    if (!c.valid || c.deleted) return fail(status::kNoCurrentRecord, dataFile, 0, "no current record");
    // Served from the kept bytes without reading the file. With a record of 300 bytes and a buffer
    // of 200, 200 are copied and `copied` says so; IsamVarLength gives the full length beforehand.
    const std::size_t n = std::min(buffer.size(), c.bytes.size());
    std::copy_n(c.bytes.begin(), n, buffer.begin());
    if (copied) *copied = n;
    return ok();
}

Status IsamAddRecord(int dataFile, std::span<const std::uint8_t> record) { return addRecord(dataFile, record, false); }
Status IsamAddVarRecord(int dataFile, std::span<const std::uint8_t> record) { return addRecord(dataFile, record, true); }
Status IsamRewriteRecord(int dataFile, std::span<const std::uint8_t> record) { return rewriteRecord(dataFile, record, false); }
Status IsamRewriteVarRecord(int dataFile, std::span<const std::uint8_t> record) {
    return rewriteRecord(dataFile, record, true);
}
Status IsamDeleteRecord(int dataFile) { return deleteRecord(dataFile, false); }
Status IsamDeleteVarRecord(int dataFile) { return deleteRecord(dataFile, true); }

std::int64_t IsamCurrentPosition(int dataFile) {
    Target t;
    if (lookupData(dataFile, t) != status::kOk) return 0;
    const Current& c = t.set->current;
    return c.valid && !c.deleted ? c.position : 0;
}

Status IsamBatchRead(int index, BatchRequest& request, std::span<std::uint8_t> buffer, int mode) {
    Target t;
    if (Status st = lookupIndex(index, t); st != status::kOk) return st;
    OpenSet& s = *t.set;
    IndexStatements& st = s.ix.at(index);
    if (mode == kBatchEnd) {
        // Only the batch of this index is ended; one that runs on another index goes on.
        if (s.batch.index == index) {
            sqlite3_reset(st.range.get());
            s.batch = {};
        }
        request.inChunk = 0;
        request.remaining = 0;
        return ok();
    }
    if (s.def.variableLength) return fail(status::kBadParameter, index, 0, "batch read of variable-length records");
    // An item is the position in four bytes followed by the record. With 100-byte records an item
    // takes 104 bytes, so a buffer of 1000 holds 9 items.
    const std::size_t itemSize = 4 + s.def.recordLength;
    if (buffer.size() < itemSize) return fail(status::kBufferTooSmall, index, 0, "batch buffer too small");
    if (mode == kBatchStart) {
        // The batch before may have run on another index, so its own statement is reset and not
        // the one of this call.
        if (s.batch.active) sqlite3_reset(s.ix.at(s.batch.index).range.get());
        s.batch = {};
        const std::size_t keyLength = std::size_t(t.index->keyLength());
        // Capped at the key length; request.target must hold at least that many bytes.
        const std::size_t significant = std::min<std::size_t>(request.significantLength, keyLength);
        std::vector<std::uint8_t> low(request.target.begin(), request.target.begin() + std::ptrdiff_t(significant));
        std::vector<std::uint8_t> high = low;
        // With significant bytes 41 42 and a key length of 4 the range runs from 41 42 to 41 42 FF
        // FF, which covers all keys that begin with 41 42. With significant length 0 it covers the
        // whole index.
        high.resize(keyLength, 0xFF);
        sqlite3_stmt* c = st.rangeCount.get();
        sqlite3_bind_blob(c, 1, low.data(), int(low.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(c, 2, high.data(), int(high.size()), SQLITE_TRANSIENT);
        std::int64_t matches = 0;
        if (sqlite3_step(c) == SQLITE_ROW) matches = sqlite3_column_int64(c, 0);
        sqlite3_reset(c);
        // After a write or the end of a batch the statement may already be reset, but a running
        // one could not be bound again.
        sqlite3_reset(st.range.get());
        sqlite3_bind_blob(st.range.get(), 1, low.data(), int(low.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st.range.get(), 2, high.data(), int(high.size()), SQLITE_TRANSIENT);
        s.batch = {true, false, index, 0, static_cast<std::int32_t>(std::min<std::int64_t>(matches, INT32_MAX))};
        request.matches = s.batch.matches;
    } else if (mode != kBatchNext) {
        return fail(status::kBadParameter, index, 0, "batch mode");
    } else if (!s.batch.active || s.batch.index != index) {
        return fail(status::kNoCurrentRecord, index, 0, "no batch");
    } else if (s.batch.exhausted) {
        request.inChunk = 0;
        request.remaining = 0;
        return fail(status::kNotFound, index, 0, "no more batch items");
    }
    std::int32_t items = 0;
    std::size_t at = 0;
    sqlite3_stmt* range = st.range.get();
    // Stops when no further item fits. The statement keeps its place, so the next chunk goes on
    // with the following row.
    while (at + itemSize <= buffer.size()) {
        const int rc = sqlite3_step(range);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(range);
            s.batch.exhausted = true;
            break;
        }
        const std::int64_t pos = sqlite3_column_int64(range, 1);
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(range, 2));
        const std::size_t n = std::size_t(sqlite3_column_bytes(range, 2));
        // Such a row is counted in `matches` but not delivered, so `remaining` can be too high
        // until the end of the range is reached and sets it to 0.
        if (!data || n != s.def.recordLength) continue;   // a damaged entry is left out
        // Fits because addRecord and buildIndexFile keep positions within 32 bits. The bytes are
        // written lowest first, whatever the machine's own order.
        const auto p = static_cast<std::uint32_t>(pos);
        buffer[at] = std::uint8_t(p);
        buffer[at + 1] = std::uint8_t(p >> 8);
        buffer[at + 2] = std::uint8_t(p >> 16);
        buffer[at + 3] = std::uint8_t(p >> 24);
        std::memcpy(buffer.data() + at + 4, data, n);
        at += itemSize;
        ++items;
    }
    s.batch.delivered += items;
    request.inChunk = items;
    request.remaining = s.batch.exhausted ? 0 : std::max<std::int32_t>(0, s.batch.matches - s.batch.delivered);
    // If the last item just filled the buffer, the end has not been seen yet; the following call
    // then delivers nothing and ends here.
    if (items == 0) return fail(status::kNotFound, index, 0, "no more batch items");
    return ok();
}

std::uint64_t IsamChangeCount() { return g_changeCount; }

Status IsamBeginTransaction() {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, -1, 0, "engine not started");
    // Only counts. A set's transaction starts with its first write inside the bracket, so sets
    // that are merely read have none.
    ++e.bracketDepth;
    return ok();
}

Status IsamCommitTransaction() {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, -1, 0, "engine not started");
    if (e.bracketDepth == 0) return fail(status::kBadParameter, -1, 0, "no bracket");
    // An inner commit stores nothing; the outermost one does.
    if (--e.bracketDepth > 0) return ok();
    Status result = status::kOk;
    for (auto& s : e.sets) {
        // Each set commits on its own connection. If one fails, the others are still committed,
        // and the first failure is returned: a bracket is atomic within a set, not across sets.
        const Status st = commitSet(*s);
        if (result == status::kOk) result = st;
    }
    return result;
}

Status IsamAbortTransaction() {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, -1, 0, "engine not started");
    if (e.bracketDepth == 0) return fail(status::kBadParameter, -1, 0, "no bracket");
    // Ends all levels at once; a commit that follows from an outer level is answered with "no
    // bracket".
    e.bracketDepth = 0;
    for (auto& s : e.sets) {
        if (s->inTransaction) {
            rollbackSet(*s);
            // The current record may be one that the rollback has undone, so it is dropped and the
            // caller has to read again. Sets without a write keep theirs.
            s->current = {};
            ++s->serial;
        }
    }
    return ok();
}

int IsamFreeFileNumber(int count) {
    Engine& e = engine();
    if (!e.initialised || count <= 0) return -1;
    // The first run that is wholly free: with numbers 0 to 2 in use and a count of 3 the answer is
    // 3, provided that files is at least 6. Nothing is reserved until a set is opened with the
    // numbers.
    for (int first = 0; first + count <= e.files; ++first) {
        bool free = true;
        for (int n = first; n < first + count && free; ++n) free = e.numbers.count(n) == 0;
        if (free) return first;
    }
    return -1;
}

Status IsamOpenFile(int number, const std::filesystem::path& dataFile) {
    Engine& e = engine();
    if (!e.initialised) return fail(status::kNotInitialised, number, 0, "engine not started");
    if (number < 0 || number >= e.files) return fail(status::kBadFileNumber, number, 0, "file number out of range");
    if (e.numbers.count(number)) return fail(status::kFileNumberInUse, number, 0, "file number in use");
    if (dataFile.extension() != ".dat") return fail(status::kCannotOpen, number, 0, "not a .dat file");
    auto s = std::make_unique<OpenSet>();
    s->dataOnly = true;
    SetDefinition probe;
    // The name without its extension, from which DataFilePath forms the path again; that is why
    // only ".dat" files are accepted above.
    probe.name = dataFile;
    probe.name.replace_extension();
    probe.dataFileNumber = number;
    SetDefinition stored;
    if (Status st = openDataFile(s->db, probe, false, &stored); st != status::kOk) return st;
    stored.name = probe.name;
    stored.dataFileNumber = number;
    // The stored indexes are dropped because no index file is attached: the set then has one
    // number and can be read in position order only.
    stored.indexes.clear();
    s->def = stored;
    s->generation = s->db.metaInt("main", "generation").value_or(0);
    if (!prepareStatements(*s)) return fail(status::kCannotOpen, number, 0, "cannot prepare statements");
    OpenSet* raw = s.get();
    e.lastNumber = -1;
    e.lastTarget = {};
    e.numbers[number] = {raw, -1};
    e.sets.push_back(std::move(s));
    return ok();
}

Status IsamCloseFile(int number) {
    Target t;
    if (Status st = lookupData(number, t); st != status::kOk) return st;
    return closeSet(t.set);
}

std::int32_t IsamStoredDefinition(int number, std::size_t size, std::uint8_t* buffer) {
    Target t;
    if (lookupData(number, t) != status::kOk) return 0;
    const auto text = t.set->db.metaText("main", "definition");
    if (!text) {
        fail(status::kNoStoredDefinition, number, 0, "no stored definition");
        return 0;
    }
    // Size 0 or no buffer asks for the full length. Otherwise as much as fits is copied, without
    // an ending zero, and the number of bytes copied is returned.
    if (size == 0 || buffer == nullptr) return static_cast<std::int32_t>(text->size());
    const std::size_t n = std::min(size, text->size());
    std::memcpy(buffer, text->data(), n);
    return static_cast<std::int32_t>(n);
}

int IsamFileType(int number) {
    Target t;
    if (lookupData(number, t) != status::kOk) return -1;
    return t.set->def.variableLength ? 2 : 1;
}

std::int64_t IsamActiveRecords(int number) {
    Target t;
    if (lookupData(number, t) != status::kOk) return -1;
    // Counted by SQLite at each call; inside a bracket the set's own uncommitted writes are
    // included.
    const auto n = t.set->db.count("main.records");
    if (!n) {
        fail(status::kReadError, number, 0, "count failed");
        return -1;
    }
    return *n;
}

// Refers to the engine's own object, which the next failure overwrites; copy it to keep it. It
// does not change on success, so it means something only after a call that failed.
const IsamError& IsamLastError() { return engine().last; }

void setCommitHookForTesting(CommitHook hook) { g_commitHook = hook; }

}  // namespace orveld::isam
