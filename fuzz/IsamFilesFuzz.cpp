// Opens and walks object-database sets made from mutated .dat and .idx bytes, the way the chart
// program opens them at start-up (open, else rebuild and open, else create), then reads every index
// both ways, reads by key, batch-reads, reads variable-length records and writes a little.
//
// Input: byte 0 chooses the set (objects, points, info, AIS data); bytes 1-4 (little-endian) the length
// of the .dat part; then the .dat bytes, then the .idx bytes (an empty part: no such file).
//
// Seeds: with ORVELD_WRITE_ISAM_SEEDS=<folder> the program writes its seed inputs there, made from sets
// the engine itself creates (repacked in 512-byte pages to keep them small), and exits.
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orveld;
using namespace orveld::isam;

// Turns each input into one database set in a private temporary folder, gets it open by the first
// route that works, and runs the same pass of reads and writes over it, then closes, reopens and
// runs the pass again. The folder is shared by the whole process and emptied before each set is
// built, so files of one input do not reach the next. The seed writer and the input reader depend
// on the same set numbering and byte layout, so a change to one needs the same change in the
// other.
struct Workspace {
    fs::path dir;
    Workspace() {
        // Memory-backed when the system has it: the set files sync on every commit.
        std::error_code ec;
        std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/orveld-isamfuzz-XXXXXX";
        const char* p = ::mkdtemp(tmpl.data());
        if (!p) std::abort();
        dir = p;
    }
    ~Workspace() {
        // The engine closes first, so that the set files are no longer in use when their folder is
        // deleted.
        CloseISAM();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& workFolder() {
    // Created on first use and destroyed at normal exit, which includes the std::exit after seed
    // writing.
    static Workspace w;
    return w.dir;
}

SetDefinition chosenSet(int which) {
    const UserDatabaseSets sets = userDatabaseSets(userDatabaseNames(workFolder()));
    // The mask gives any byte a set: 6 & 3 is 2, the info set. The names array in writeSeeds
    // follows this order.
    switch (which & 3) {
    case 0: return sets.objects;
    case 1: return sets.points;
    case 2: return sets.info;
    default: return sets.ais;
    }
}

void clearFolder() {
    std::error_code ec;
    for (const char* sub : {"Data_A", "Replay"}) {
        // Removing the whole subfolder also takes away side files, such as a write-ahead log, that
        // would otherwise be applied to the next input's set.
        fs::remove_all(workFolder() / sub, ec);
        fs::create_directories(workFolder() / sub, ec);
    }
}

void writeFile(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void exercise(const SetDefinition& set) {
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(set.recordLength, 64) + 16);
    const std::span<std::uint8_t> record(buffer.data(), set.recordLength);
    for (const IndexDefinition& ix : set.indexes) {
        int steps = 0;
        // The step limit ends the walk even when a damaged index leads round in a circle.
        for (Status s = FirstRecord(ix.number, record); s == 0 && steps < 3000; s = IsamNextRecord(ix.number, record))
            ++steps;
        steps = 0;
        for (Status s = IsamLastRecord(ix.number, record); s == 0 && steps < 3000;
             s = IsamPreviousRecord(ix.number, record))
            ++steps;
        std::array<std::uint8_t, kMaxKeyLength> key{};
        // The key starts from the bytes the walks left in the record buffer, so the key reads tend
        // to look for something near a stored record.
        std::memcpy(key.data(), buffer.data(), std::min<std::size_t>(key.size(), buffer.size()));
        if (IsamMakeKey(ix.number, std::span<std::uint8_t>(key.data(), std::size_t(ix.keyLength()))) == 0) {
            const std::span<const std::uint8_t> k(key.data(), std::size_t(ix.keyLength()));
            (void)IsamReadByKey(ix.number, k, record);
            (void)IsamFirstAtOrAfter(ix.number, k, record);
            (void)IsamLastBefore(ix.number, k, record);
            (void)IsamKeyPosition(ix.number, k);
        }
        if (!set.variableLength) {
            BatchRequest request;
            request.significantLength = 2;
            std::vector<std::uint8_t> batch(4096);
            int chunks = 0;
            // The first call starts the batch and later ones continue it, until a non-zero status
            // or 50 chunks; the end call after the loop is made in either case.
            for (Status s = IsamBatchRead(ix.number, request, batch, kBatchStart); s == 0 && chunks < 50;
                 s = IsamBatchRead(ix.number, request, batch, kBatchNext))
                ++chunks;
            (void)IsamBatchRead(ix.number, request, batch, kBatchEnd);
        }
    }
    // Rewrite and delete take no key or position, only the file number, so this read has to supply
    // the current record they work on.
    if (FirstRecord(set.dataFileNumber, record) == 0) {
        if (set.variableLength) {
            std::vector<std::uint8_t> whole(4800);
            (void)IsamVarLength(set.dataFileNumber);
            (void)IsamRereadVar(set.dataFileNumber, whole);
            (void)IsamRewriteVarRecord(set.dataFileNumber, std::span<const std::uint8_t>(whole.data(), 20));
        } else {
            // XOR with a non-zero value makes the rewritten record differ from the one read, for
            // example 0x11 becomes 0x44.
            buffer[set.recordLength - 1] ^= 0x55;
            (void)IsamRewriteRecord(set.dataFileNumber, record);
        }
        (void)(set.variableLength ? IsamDeleteVarRecord(set.dataFileNumber) : IsamDeleteRecord(set.dataFileNumber));
    }
    // The second pass adds these same bytes again, so the engine can also meet keys that are
    // already present.
    std::fill(buffer.begin(), buffer.end(), 0x11);
    (void)(set.variableLength ? IsamAddVarRecord(set.dataFileNumber, record) : IsamAddRecord(set.dataFileNumber, record));
}

void writeSeeds(const fs::path& out) {
    fs::create_directories(out);
    for (int which = 0; which < 4; ++which) {
        clearFolder();
        const SetDefinition set = chosenSet(which);
        InitISAM(18, 20, 8);
        if (IsamCreateSet(set) != 0) std::abort();
        // Variable-length records get 24 bytes beyond the fixed part, so that the seeds hold a
        // variable tail too.
        std::vector<std::uint8_t> rec(set.recordLength + (set.variableLength ? 24 : 0), 0);
        for (int i = 1; i <= 5; ++i) {
            // Bytes 0 and 1 are left out of the pattern. Elsewhere record 1 has 9 at byte 2 and
            // record 2 has 16, wrapping at 256.
            for (std::size_t b = 2; b < rec.size(); ++b) rec[b] = std::uint8_t(i * 7 + b);
            if (set.variableLength) (void)IsamAddVarRecord(set.dataFileNumber, rec);
            else (void)IsamAddRecord(set.dataFileNumber, rec);
        }
        // The engine must let go of the files before SQLite opens them directly below.
        CloseISAM();
        for (const char* ext : {".dat", ".idx"}) {
            fs::path file = set.name;
            file += ext;
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            // SQLite cannot change the page size in WAL mode, so the journal mode is switched
            // first; VACUUM then rebuilds the file with the new size, and WAL is restored last.
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM; PRAGMA journal_mode=WAL;",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        fs::path datFile = set.name, idxFile = set.name;
        datFile += ".dat";
        idxFile += ".idx";
        const std::string dat = readFile(datFile), idx = readFile(idxFile);
        auto seed = [&](const std::string& name, const std::string& d, const std::string& i) {
            std::string bytes(1, char(which));
            const std::uint32_t n = std::uint32_t(d.size());
            // Copied in the machine's own byte order, as the input reader does. A .dat part of
            // 1536 bytes gives 00 06 00 00 on a little-endian machine.
            bytes.append(reinterpret_cast<const char*>(&n), 4);
            bytes += d + i;
            std::ofstream(out / name, std::ios::binary) << bytes;
        };
        const std::string names[] = {"objects", "points", "info", "ais"};
        seed(names[which] + "-sound", dat, idx);
        // With no .idx part the reader writes no index file, which leads towards the rebuild
        // route.
        seed(names[which] + "-no-index", dat, "");
        if (which == 1) seed("points-index-only", "", idx);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* out = std::getenv("ORVELD_WRITE_ISAM_SEEDS")) {
        writeSeeds(out);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    clearFolder();
    const SetDefinition set = chosenSet(data[0]);
    std::uint32_t datLength = 0;
    std::memcpy(&datLength, data + 1, 4);
    const std::size_t rest = size - 5;
    // A length beyond the input is cut to what is there. With 105 bytes in all, a length of 60
    // gives 60 and 40 bytes, while 4000 gives 100 and no .idx file.
    const std::size_t datSize = std::min<std::size_t>(datLength, rest);
    fs::path datFile = set.name, idxFile = set.name;
    datFile += ".dat";
    idxFile += ".idx";
    if (datSize > 0) writeFile(datFile, data + 5, datSize);
    if (rest > datSize) writeFile(idxFile, data + 5 + datSize, rest - datSize);

    InitISAM(18, 20, 8);
    Status s = IsamOpenSet(set);
    if (s != 0) {
        s = RebuildIFile(set);
        // A rebuild that dropped duplicates still counts as done, so the set is opened; any other
        // failure falls back to creating it.
        s = (s == 0 || s == status::kDuplicatesPurged) ? IsamOpenSet(set) : IsamCreateSet(set);
    }
    if (s == 0) exercise(set);
    CloseISAM();
    // The data file reopened after the writes must still be sound with its index.
    InitISAM(18, 20, 8);
    if (IsamOpenSet(set) == 0) exercise(set);
    CloseISAM();
    return 0;
}
