// Runs the repair tools over object databases made from mutated bytes: the file inspection, the rebuild,
// the consistency check and the wash with the move of the new files, then checks the washed database
// again. A wash that succeeded must leave nothing for the check to wash.
//
// Input: byte 0 flags (1: mutate records behind the index's back, 2: rebuild before the check, 4: detailed
// log, 8: the rest of the input after the records is the raw point.dat). Then records, each
//   [selector][length][bytes]   selector & 3: 0 object (64 bytes), 1 point (38 bytes), 2 info (8 bytes
//                               and more), all zero-padded; 3: a mutation [set][position][length][bytes]
//                               that overwrites a stored record of set 0/1/2 with any bytes.
// A selector of 0xFF ends the records.
//
// Seeds: with ORVELD_WRITE_REPAIR_SEEDS=<folder> the program writes its seed inputs there and exits.
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"
#include "repair/DataWash.h"
#include "repair/Datarepairutils.h"
#include "repair/RepairFileSets.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orveld;
using namespace orveld::repair;

// The destructor closes the ISAM layer before it deletes the folder, so the layer holds no file
// there when the tree goes. Memory-backed /dev/shm is preferred because each input creates and
// rewrites whole databases.
struct Workspace {
    fs::path dir;
    Workspace() {
        std::error_code ec;
        const std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/orveld-repairfuzz-XXXXXX";
        const char* p = ::mkdtemp(tmpl.data());
        if (!p) std::abort();
        dir = p;
    }
    ~Workspace() {
        isam::CloseISAM();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The workspace is made on the first call and lives until the process exits, so every input shares
// one folder and run has to empty it itself.
const fs::path& folder() {
    static Workspace w;
    return w.dir;
}

isam::SetDefinition setOf(int which) {
    switch (which) {
    case 0: return ObjectSetAt(folder() / "Data_A" / "id");
    case 1: return PointSetAt(folder() / "Data_A" / "point");
    default: return InfoSetAt(folder() / "Data_A" / "info");
    }
}

// An overwrite waits here until all records are stored and the layer is closed, so it may stand in
// the input before the record it hits.
struct Mutation {
    int set;
    // Counts from 1, as the pos column does: the input byte plus one, so 0 to 255 becomes 1 to
    // 256.
    int position;
    std::vector<std::uint8_t> bytes;
};

// Writes past the ISAM layer, straight into the SQLite table behind a .dat file, so neither the
// record length nor the index is checked or updated. A position without a row changes nothing.
void overwrite(const Mutation& m) {
    fs::path file = setOf(m.set).name;
    file += ".dat";
    sqlite3* db = nullptr;
    // Without the create flag a missing file stays missing. The handle is closed below even when
    // the open fails, as SQLite requires, and finalizing or closing a null pointer does nothing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "UPDATE records SET data=?1 WHERE pos=?2", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_blob(s, 1, m.bytes.data(), int(m.bytes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, m.position);
            sqlite3_step(s);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

void run(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    const std::uint8_t flags = data[0];
    std::error_code ec;
    // Files left by the previous input would make a finding depend on the order of inputs, so each
    // run starts without databases, wash output and log.
    fs::remove_all(folder() / "Data_A", ec);
    fs::remove_all(folder() / "Data_Temp", ec);
    fs::remove(folder() / "data_repair.log", ec);
    fs::create_directories(folder() / "Data_A");

    // The database, written through the layer (refused records are simply not there).
    isam::InitISAM(18, 40, 8);
    for (int i = 0; i < 3; ++i) (void)isam::IsamCreateSet(setOf(i));
    std::vector<Mutation> mutations;
    std::size_t at = 1;
    // The end marker is tested before the selector is masked, because 0xFF & 3 is 3 and would
    // otherwise be read as a mutation.
    while (at + 2 <= size && data[at] != 0xFF) {
        const int selector = data[at] & 3;
        if (selector == 3) {
            if (at + 4 > size) break;
            Mutation m{data[at + 1] % 3, data[at + 2] + 1, {}};
            // The length byte is cut to what the input still holds: with 20 bytes in all, a header
            // at 10 and a length of 50, n becomes 6. The record branch below clips in the same
            // way.
            const std::size_t n = std::min<std::size_t>(data[at + 3], size - at - 4);
            m.bytes.assign(data + at + 4, data + at + 4 + n);
            mutations.push_back(std::move(m));
            at += 4 + n;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(data[at + 1], size - at - 2);
        std::vector<std::uint8_t> record(data + at + 2, data + at + 2 + n);
        at += 2 + n;
        if (selector == 0) {
            // Resizing works both ways: a short record is filled with zeros and a long one, up to
            // 255 bytes, is cut to the fixed size.
            record.resize(UserObjectRecord::kSize);
            (void)isam::IsamAddRecord(kObjectsFile, record);
        } else if (selector == 1) {
            record.resize(UserPointRecord::kSize);
            (void)isam::IsamAddRecord(kPointsFile, record);
        } else {
            // Info records vary in length, so they are padded up to the fixed part but never cut.
            if (record.size() < std::size_t(kInfoFixedPart)) record.resize(kInfoFixedPart);
            (void)isam::IsamAddVarRecord(kInfoFile, record);
        }
    }
    // The layer must let go of the files before they are changed from outside, by overwrite or by
    // the raw bytes below.
    isam::CloseISAM();
    if (flags & 1)
        for (const Mutation& m : mutations) overwrite(m);
    // The tail starts where the record loop stopped. A marker there is skipped; if nothing follows
    // it, point.dat becomes an empty file.
    if ((flags & 8) && at < size) {
        if (data[at] == 0xFF) ++at;
        std::ofstream(folder() / "Data_A" / "point.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + at), std::streamsize(size - at));
        // The old index describes the records just replaced, so it goes with them.
        fs::remove(folder() / "Data_A" / "point.idx", ec);
    }

    std::vector<std::string> lines;
    std::string error;
    (void)StartIsamEngine(error);
    for (const char* file : {"id.dat", "point.dat", "info.dat"}) {
        std::int64_t count = 0;
        (void)GetDataFileInfo(folder() / "Data_A" / file, count, error);
    }
    if (flags & 2)
        for (const char* file : {"id.dat", "point.dat", "info.dat"})
            (void)RebuildIsamFile(folder() / "Data_A" / file, [](int, char, std::string_view) {}, 16, error);
    // This first verdict is not used: the wash below runs whatever the check said, and the same
    // variable is filled again by the second check.
    bool wash = false;
    (void)CheckUserDataConsistency(folder(), &lines, (flags & 4) != 0, wash, error);
    (void)StopIsamEngine(error);

    // The wash and the move, as the rebuild program makes them.
    (void)StartIsamEngine(error);
    fs::create_directory(folder() / "Data_Temp", ec);
    bool washed = WashDatabase(folder(), &lines, error);
    // The washed files replace the originals only after a successful wash; a failed move also
    // clears washed and ends the run.
    if (washed) washed = MoveDataFiles(folder() / "Data_Temp", folder() / "Data_A", error);
    (void)StopIsamEngine(error);
    if (!washed) return;

    // What a wash leaves needs no second wash.
    (void)StartIsamEngine(error);
    ConsistencyCounts counts;
    const bool checked = CheckUserDataConsistency(folder(), &lines, false, wash, error, &counts);
    (void)StopIsamEngine(error);
    // A check that could not run proves nothing, so the run fails only when the check finished and
    // still asks for a wash. The counts show which kind of leftover caused it.
    if (checked && wash) {
        std::fprintf(stderr, "washed database still needs a wash: %d %d %d %d %d %d %d %d %d %d\n", counts.emptyTracks,
                     counts.fixableTracks, counts.emptyRoutes, counts.fixableRoutes, counts.emptyLines,
                     counts.fixableLines, counts.invisibleCircles, counts.invisibleRectangles, counts.pointOrphans,
                     counts.infoOrphans);
        std::abort();
    }
}

// Seed helpers.
void addRecord(std::string& out, int selector, const std::vector<std::uint8_t>& bytes) {
    out += char(selector);
    out += char(bytes.size());
    out.append(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> object(std::uint16_t kind, std::uint32_t id, std::int32_t lat, std::int32_t lon,
                                 std::int32_t endLat = 0, std::int32_t endLon = 0, std::uint16_t count = 0,
                                 std::uint32_t time = 0) {
    UserObjectRecord r;
    r.setKind(kind);
    r.setId(id);
    r.setFirstLatitude(lat);
    r.setFirstLongitude(lon);
    r.setLastLatitude(endLat);
    r.setLastLongitude(endLon);
    r.setPointCount(count);
    r.setCreationTime(time);
    r.setName("seed");
    return {r.bytes.begin(), r.bytes.end()};
}

std::vector<std::uint8_t> point(std::uint32_t owner, std::uint16_t seq, std::int32_t lat, std::int32_t lon,
                                std::uint16_t legKind = 0) {
    UserPointRecord p;
    p.setOwner(owner);
    p.setSequence(seq);
    p.setLatitude(lat);
    p.setLongitude(lon);
    p.setLegKind(legKind);
    return {p.bytes.begin(), p.bytes.end()};
}

std::vector<std::uint8_t> info(std::uint32_t owner, std::uint16_t seq, const std::string& text) {
    UserInfoRecord r;
    r.setOwner(owner);
    r.setSequence(seq);
    r.setInfoText(text);
    const auto s = r.stored();
    return {s.begin(), s.end()};
}

// No end marker is written, so callers can append mutations, or 0xFF and a raw file, to the
// returned string.
std::string mixedDatabase(std::uint8_t flags) {
    std::string out(1, char(flags));
    const std::int32_t lat = 35400000, lon = 6000000;
    addRecord(out, 0, object(1, 1001, lat, lon, 0, 0, 3));
    // The sequence skips 2, while the object's count of 3 matches the number of points.
    for (std::uint16_t s : {0, 1, 3}) addRecord(out, 1, point(1001, s, lat + s * 6000, lon));
    addRecord(out, 0, object(1, 1002, lat + 1, lon, 0, 0, 1));
    addRecord(out, 1, point(1002, 1, lat, lon + 5));
    addRecord(out, 0, object(2, 5, lat + 2, lon, 0, 0, 2));
    // Four points stand against a stored count of 2, with a jump from 3 to 501. The leg kinds come
    // out as 1, 0, 1, 1.
    for (std::uint16_t s : {1, 2, 3, 501}) addRecord(out, 1, point(5, s, lat + s * 60, lon + 7, std::uint16_t(s & 1)));
    addRecord(out, 0, object(2, 10005, lat + 3, lon, 0, 0, 2));
    for (std::uint16_t s : {1, 2}) addRecord(out, 1, point(10005, s, lat + s * 60, lon + 9));
    addRecord(out, 0, object(3, 10001, lat + 4, lon, 0, 0, 1));
    addRecord(out, 1, point(10001, 5, lat, lon));
    addRecord(out, 0, object(5, 20001, lat + 5, lon));
    addRecord(out, 0, object(6, 30001, 100, 200, 119, 239));
    addRecord(out, 0, object(7, 40001, 100, 200, 300, 900));
    addRecord(out, 0, object(10, 200001, lat + 6, lon, 0, 0, 0, 5));
    addRecord(out, 0, object(10, 200002, lat + 7, lon, 0, 0, 0, 77));
    // No object has id 999, so this point has no owner; the info record of 998 below is the same
    // case.
    addRecord(out, 1, point(999, 1, lat, lon));
    addRecord(out, 2, info(1001, 0, "track"));
    addRecord(out, 2, info(1001, 1, "point 1"));
    addRecord(out, 2, info(5, 501, "critical"));
    addRecord(out, 2, info(998, 0, "orphan"));
    return out;
}

void writeSeeds(const fs::path& out) {
    fs::create_directories(out);
    auto write = [&](const char* name, const std::string& bytes) { std::ofstream(out / name, std::ios::binary) << bytes; };
    write("mixed", mixedDatabase(0));
    write("mixed-detailed-rebuilt", mixedDatabase(2 | 4));
    std::string mutated = mixedDatabase(1);
    mutated += char(3);   // point 2 of the file gets another owner; the symbol's record becomes too short
    // Set 1 and position byte 1 select the second stored point, which is sequence 1 of object
    // 1001.
    mutated += char(1);
    mutated += char(1);
    const std::vector<std::uint8_t> moved = point(4242, 1, 0, 0);
    mutated += char(moved.size());
    mutated.append(moved.begin(), moved.end());
    mutated += char(3);
    mutated += char(0);
    // Position byte 5 means record 6 of the objects, which is 20001 in the order mixedDatabase
    // adds them.
    mutated += char(5);
    mutated += char(5);
    // The explicit length keeps the zero bytes; without it the string would end at the first one
    // and be empty.
    mutated += std::string("\0\0\1\0\0", 5);
    write("mutated", mutated);
    std::string raw = mixedDatabase(8);
    raw += char(0xFF);
    // A real SQLite header has a zero byte after this text. Here 0x5a follows, so the file begins
    // like a database but is none.
    raw += "SQLite format 3";
    raw.append(200, '\x5a');
    write("garbage-point-file", raw);
    // One zero flag byte gets past the size test in run, so the tools work on three sets without
    // records.
    write("empty", std::string(1, '\0'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Seed writing ends the process before any fuzzing and never calls folder, so no scratch
    // folder is made.
    if (const char* out = std::getenv("ORVELD_WRITE_REPAIR_SEEDS")) {
        writeSeeds(out);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    run(data, size);
    return 0;
}
