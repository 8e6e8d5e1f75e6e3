// The ISAM layer against plain SQLite on the same records: add (one commit per record, and 500 records
// per commit), exact read, batch read of one owner's 500 points, and a walk over a whole index.
// Both sides use the same journal (WAL), sync setting (FULL on the record file), locking mode
// (exclusive) and transaction grouping. Plain SQLite keeps the records in one table with a unique
// SQLite index on (owner, sequence). At the end the ratio plain time / layer time is printed for each
// operation (goal: at least 0.5).
#include "platform/isam/Isam.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace orveld::isam;
using Point = std::array<std::uint8_t, 38>;

constexpr int kOwners = 40;
constexpr int kPointsPerOwner = 500;   // 20,000 records

// mkdtemp writes the chosen name over the X characters, so the template has to be a writable
// array. The fresh folder lets a fixture start without records and delete the whole folder
// afterwards.
std::filesystem::path makeFolder() {
    char tmpl[] = "/tmp/orveld-isambench-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    if (!p) std::abort();
    return p;
}

// Builds one 38-byte record: owner at offset 2 (4 bytes), sequence at 6 (2 bytes), latitude at 8,
// longitude at 12, the rest zero. The offsets of owner and sequence are repeated in pointSet() and
// Plain::add(), so the three must change together.
Point point(std::int32_t owner, std::int16_t seq) {
    Point p{};
    std::memcpy(p.data() + 2, &owner, 4);
    std::memcpy(p.data() + 6, &seq, 2);
    const std::int32_t lat = 36000000 + seq, lon = 6000000 + owner;
    std::memcpy(p.data() + 8, &lat, 4);
    std::memcpy(p.data() + 12, &lon, 4);
    return p;
}

// The numbers here are the handles used in the calls below: data file 4 for adding, index 5 for
// reading. The two key segments point at the owner and sequence bytes that point() writes, and the
// record length must equal the size of Point.
SetDefinition pointSet(const std::filesystem::path& folder) {
    SetDefinition d;
    d.name = folder / "point";
    d.dataFileNumber = 4;
    d.recordLength = 38;
    d.indexes = {{5, false, {{2, 4, SegmentMode::SignedInteger}, {6, 2, SegmentMode::SignedInteger}}}};
    return d;
}

// Packs owner and sequence in the order of the index segments, without the record's two leading
// bytes, then lets IsamMakeKey turn the raw values into a key for index 5.
std::array<std::uint8_t, 6> key(std::int32_t owner, std::int16_t seq) {
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &owner, 4);
    std::memcpy(k.data() + 4, &seq, 2);
    IsamMakeKey(5, k);
    return k;
}

// ---- our layer ------------------------------------------------------------------------------------------

struct Layer {
    // Must stay declared before def, whose initializer uses it; members are initialized in the
    // order of declaration.
    std::filesystem::path folder = makeFolder();
    SetDefinition def = pointSet(folder);
    Layer(bool fill) {
        // The ISAM calls take no handle, so their state belongs to the process. Anything left open
        // is closed first, and two Layer objects must not exist at the same time.
        CloseISAM();
        InitISAM(18, 20, 8);
        if (IsamCreateSet(def) != 0) std::abort();
        if (fill) {
            // One transaction around the fill, so the setup doesn't pay for 20,000 commits. Owners
            // are stored as 1000, 2000 up to 40000, and the read benchmarks multiply by 1000 to
            // match.
            IsamBeginTransaction();
            for (int o = 1; o <= kOwners; ++o)
                for (int s = 1; s <= kPointsPerOwner; ++s) IsamAddRecord(4, point(o * 1000, std::int16_t(s)));
            IsamCommitTransaction();
        }
    }
    ~Layer() {
        // The set is closed before its folder is deleted, so no open file is removed beneath the
        // layer.
        CloseISAM();
        std::filesystem::remove_all(folder);
    }
};

// ---- plain SQLite ------------------------------------------------------------------------------------------

struct Plain {
    std::filesystem::path folder = makeFolder();
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* exact = nullptr;
    sqlite3_stmt* owner = nullptr;
    sqlite3_stmt* all = nullptr;
    Plain(bool fill) {
        sqlite3_open((folder / "point.sqlite").c_str(), &db);
        // Set before WAL is switched on: SQLite then keeps the WAL index in its own memory instead
        // of a shared-memory file, which suits a database with a single user.
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("CREATE TABLE points(pos INTEGER PRIMARY KEY, owner INTEGER NOT NULL, seq INTEGER NOT NULL, data BLOB NOT NULL)");
        exec("CREATE UNIQUE INDEX points_key ON points(owner, seq)");
        // The statements are compiled once, after the table exists, so the loops time their
        // execution and not the parsing of SQL.
        sqlite3_prepare_v2(db, "INSERT INTO points(owner, seq, data) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT data FROM points WHERE owner=?1 AND seq=?2", -1, &exact, nullptr);
        sqlite3_prepare_v2(db, "SELECT pos, data FROM points WHERE owner=?1 ORDER BY seq", -1, &owner, nullptr);
        sqlite3_prepare_v2(db, "SELECT data FROM points ORDER BY owner, seq", -1, &all, nullptr);
        if (fill) {
            exec("BEGIN");
            for (int o = 1; o <= kOwners; ++o)
                for (int s = 1; s <= kPointsPerOwner; ++s) add(point(o * 1000, std::int16_t(s)));
            exec("COMMIT");
        }
    }
    ~Plain() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt* s : {insert, exact, owner, all}) sqlite3_finalize(s);
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Takes owner and sequence back out of the record bytes, so both sides start from the same 38
    // bytes. A repeated pair breaks the unique index and aborts the run.
    void add(const Point& p) {
        std::int32_t o;
        std::int16_t s;
        std::memcpy(&o, p.data() + 2, 4);
        std::memcpy(&s, p.data() + 6, 2);
        sqlite3_bind_int(insert, 1, o);
        sqlite3_bind_int(insert, 2, s);
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. That works because the
        // step runs before this method returns, and the next call binds new bytes before stepping
        // again.
        sqlite3_bind_blob(insert, 3, p.data(), int(p.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
};

// ---- operations ------------------------------------------------------------------------------------------

void Isam_AddEachCommitted(benchmark::State& state) {
    Layer layer(false);
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Sequence is a 16-bit number, so the owner goes up after 30,000 records: n = 29999 gives
        // owner 1, sequence 29999, and n = 30000 gives owner 2, sequence 0. No pair repeats. There
        // is no explicit transaction, unlike the SQLite twin, which brackets its insert with BEGIN
        // and COMMIT.
        if (IsamAddRecord(4, point(n / 30000 + 1, std::int16_t(n % 30000))) != 0) std::abort();
    }
}

void Sqlite_AddEachCommitted(benchmark::State& state) {
    Plain plain(false);
    int n = 0;
    for (auto _ : state) {
        plain.exec("BEGIN");
        ++n;
        plain.add(point(n / 30000 + 1, std::int16_t(n % 30000)));
        plain.exec("COMMIT");
    }
}

void Isam_Add500PerCommit(benchmark::State& state) {
    Layer layer(false);
    int owner = 0;
    for (auto _ : state) {
        // A new owner per iteration keeps the 500 keys from clashing with those already added. The
        // set therefore grows while it is measured.
        ++owner;
        IsamBeginTransaction();
        for (int s = 1; s <= 500; ++s) IsamAddRecord(4, point(owner, std::int16_t(s)));
        IsamCommitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

void Sqlite_Add500PerCommit(benchmark::State& state) {
    Plain plain(false);
    int owner = 0;
    for (auto _ : state) {
        ++owner;
        plain.exec("BEGIN");
        for (int s = 1; s <= 500; ++s) plain.add(point(owner, std::int16_t(s)));
        plain.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

void Isam_ExactRead(benchmark::State& state) {
    Layer layer(true);
    std::mt19937 rng(7);
    Point buffer{};
    for (auto _ : state) {
        // The remainders give owners 1000 to 40000 and sequences 1 to 500, precisely the range the
        // fill wrote, so a failed read means an error and not a missing key. The fixed seed makes
        // runs repeatable.
        const auto k = key(int(rng() % kOwners + 1) * 1000, std::int16_t(rng() % kPointsPerOwner + 1));
        if (IsamReadByKey(5, k, buffer) != 0) std::abort();
        benchmark::DoNotOptimize(buffer);
    }
}

void Sqlite_ExactRead(benchmark::State& state) {
    Plain plain(true);
    std::mt19937 rng(7);
    Point buffer{};
    for (auto _ : state) {
        sqlite3_bind_int(plain.exact, 1, int(rng() % kOwners + 1) * 1000);
        sqlite3_bind_int(plain.exact, 2, int(rng() % kPointsPerOwner + 1));
        if (sqlite3_step(plain.exact) != SQLITE_ROW) std::abort();
        // The blob pointer is valid only until the statement is stepped or reset, so the copy
        // comes before the reset. It also matches the ISAM read, which delivers into a caller's
        // buffer.
        std::memcpy(buffer.data(), sqlite3_column_blob(plain.exact, 0), buffer.size());
        sqlite3_reset(plain.exact);
        benchmark::DoNotOptimize(buffer);
    }
}

void Isam_BatchRead500(benchmark::State& state) {
    Layer layer(true);
    // Room for 500 entries of 42 bytes, the size the SQLite twin uses: a 4-byte position and the
    // 38-byte record.
    std::vector<std::uint8_t> buffer(21000);
    std::mt19937 rng(7);
    for (auto _ : state) {
        BatchRequest r;
        // The owner fills the first 4 bytes of the 6-byte key. Limiting the comparison to them
        // selects one owner whatever the sequence, so the 0 passed to key() needs no matching
        // record.
        r.significantLength = 4;
        const auto k = key(int(rng() % kOwners + 1) * 1000, 0);
        std::copy(k.begin(), k.end(), r.target.begin());
        int items = 0;
        // The first call starts the batch and later ones continue it through the same request
        // object, until a non-zero status. A chunk may hold many records, so inChunk is added up,
        // and the total must come to 500.
        for (Status s = IsamBatchRead(5, r, buffer, kBatchStart); s == 0; s = IsamBatchRead(5, r, buffer, kBatchNext)) {
            items += r.inChunk;
            benchmark::DoNotOptimize(buffer.data());
        }
        // Ends the batch before the next iteration starts another with a new request.
        IsamBatchRead(5, r, buffer, kBatchEnd);
        if (items != kPointsPerOwner) std::abort();
    }
}

void Sqlite_BatchRead500(benchmark::State& state) {
    Plain plain(true);
    std::vector<std::uint8_t> buffer(21000);
    std::mt19937 rng(7);
    for (auto _ : state) {
        sqlite3_bind_int(plain.owner, 1, int(rng() % kOwners + 1) * 1000);
        int items = 0;
        std::size_t at = 0;
        while (sqlite3_step(plain.owner) == SQLITE_ROW) {
            const auto pos = std::uint32_t(sqlite3_column_int64(plain.owner, 0));
            // Starts over at the front when another 42 bytes wouldn't fit. With 500 rows the last
            // entry ends exactly at 21,000, so this acts only if the row count or buffer size
            // changes.
            if (at + 42 > buffer.size()) at = 0;
            std::memcpy(buffer.data() + at, &pos, 4);
            std::memcpy(buffer.data() + at + 4, sqlite3_column_blob(plain.owner, 1), 38);
            at += 42;
            ++items;
        }
        sqlite3_reset(plain.owner);
        if (items != kPointsPerOwner) std::abort();
        benchmark::DoNotOptimize(buffer.data());
    }
}

void Isam_IndexWalk(benchmark::State& state) {
    Layer layer(true);
    Point buffer{};
    for (auto _ : state) {
        int n = 0;
        // The walk stops at the first non-zero status, whatever its cause. The count check after
        // it tells a complete walk of 20,000 records from one that broke off early.
        for (Status s = FirstRecord(5, buffer); s == 0; s = IsamNextRecord(5, buffer)) ++n;
        if (n != kOwners * kPointsPerOwner) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kOwners * kPointsPerOwner);
}

void Sqlite_IndexWalk(benchmark::State& state) {
    Plain plain(true);
    Point buffer{};
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(plain.all) == SQLITE_ROW) {
            // Copies each record out so that this side does the same delivery work as the ISAM
            // walk.
            std::memcpy(buffer.data(), sqlite3_column_blob(plain.all, 0), buffer.size());
            ++n;
        }
        // Rewinds the statement; the next iteration then starts from the first row again.
        sqlite3_reset(plain.all);
        if (n != kOwners * kPointsPerOwner) std::abort();
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kOwners * kPointsPerOwner);
}

// The two names of a pair must match after the prefix, and the options must too: a minimum time
// becomes part of the reported name, which RatioReporter uses to find the peer.
BENCHMARK(Isam_AddEachCommitted)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Sqlite_AddEachCommitted)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Isam_Add500PerCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Add500PerCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(Isam_ExactRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_ExactRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(Isam_BatchRead500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_BatchRead500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Isam_IndexWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_IndexWalk)->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual through the base class, then stores time per iteration. Aggregates such as
    // means are passed over, and with repetitions the last one wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                times[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
                cpu[r.benchmark_name()] = r.cpu_accumulated_time / double(r.iterations);
            }
    }
    // Runs after the last benchmark, when both sides of each pair are known. The plain time is
    // divided by the layer's, so 10 us against 5 us prints 2.00 and a figure above 1 means the
    // layer is faster.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nplain SQLite time / ISAM layer time (goal >= 0.5):   wall    cpu\n");
        for (const auto& [name, t] : times) {
            if (name.rfind("Isam_", 0) != 0) continue;
            const std::string op = name.substr(5);   // includes any "/min_time:..." suffix on both sides
            const auto plain = times.find("Sqlite_" + op);
            // A filter on the command line can leave one side of a pair out; such an operation
            // gets no line.
            if (plain == times.end() || t <= 0 || cpu[name] <= 0) continue;
            std::printf("  %-48s %5.2f  %5.2f\n", op.substr(0, op.find('/')).c_str(), plain->second / t,
                        cpu["Sqlite_" + op] / cpu[name]);
        }
    }
    // Seconds per iteration under the full benchmark name. The unit a benchmark is displayed in
    // doesn't matter, as it is not applied here.
    std::map<std::string, double> times;
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter has to be passed in, otherwise the default one is used and no ratios appear.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
