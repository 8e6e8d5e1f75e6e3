// A data file with one damaged page in the middle: refused at open and by a rebuild, moved aside (not
// refused as sound) by a create, and salvaged record by record.
#include "IsamTestSupport.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

namespace orveld::isam {
namespace {

using namespace testsupport;

constexpr int kRecords = 3000;          // about thirty pages of records
constexpr std::size_t kPageSize = 4096;

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 300 random bytes from byte 12 of a page on: the cell pointers of a leaf, or of an interior page.
void damagePage(const std::filesystem::path& file, std::size_t page) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    std::mt19937 random(page);
    std::string bytes(300, '\0');
    for (char& c : bytes) c = char(random());
    f.seekp(std::streamoff((page - 1) * kPageSize + 12));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::uint8_t pageType(const std::string& bytes, std::size_t page) { return std::uint8_t(bytes[(page - 1) * kPageSize]); }

class IsamDamagedPage : public IsamFixture {
protected:
    void SetUp() override {
        IsamFixture::SetUp();
        makeSet(folder.path());
    }
    void makeSet(const std::filesystem::path& where) {
        std::filesystem::create_directories(where);
        def = testSet(where);
        ASSERT_EQ(IsamCreateSet(def), status::kOk);
        ASSERT_EQ(IsamBeginTransaction(), status::kOk);
        for (int i = 1; i <= kRecords; ++i)
            ASSERT_EQ(IsamAddRecord(0, makeRecord(i, 1, "n", std::uint8_t(i))), status::kOk);
        ASSERT_EQ(IsamCommitTransaction(), status::kOk);
        ASSERT_EQ(IsamCloseSet(def), status::kOk);
    }
    // The owners readable through index 1 after a rebuild, each record checked byte for byte.
    std::vector<int> readableOwners() {
        EXPECT_EQ(RebuildIFile(def), status::kOk);
        EXPECT_EQ(IsamOpenSet(def), status::kOk);
        std::vector<int> owners;
        Record r{};
        for (Status s = FirstRecord(1, r); s == status::kOk; s = IsamNextRecord(1, r)) {
            EXPECT_EQ(r, makeRecord(ownerOf(r), 1, "n", std::uint8_t(ownerOf(r))));
            owners.push_back(ownerOf(r));
        }
        EXPECT_EQ(IsamCloseSet(def), status::kOk);
        return owners;
    }
    SetDefinition def;
};

TEST_F(IsamDamagedPage, DamagedPageIsRefusedAtOpenAndRebuildAndMovedAsideByCreate) {
    const std::string sound = readBytes(DataFilePath(def));
    const std::size_t middle = sound.size() / kPageSize / 2;
    ASSERT_EQ(pageType(sound, middle), 0x0D) << "a page of records";
    damagePage(DataFilePath(def), middle);
    const std::string damaged = readBytes(DataFilePath(def));

    // The index still matches the record count: only a read of every page finds the damage.
    EXPECT_EQ(IsamOpenSet(def), status::kCannotOpen);
    EXPECT_EQ(RebuildIFile(def), status::kCannotOpen);
    EXPECT_EQ(IsamLastError().fileNumber, def.dataFileNumber);

    std::filesystem::path aside;
    ASSERT_EQ(IsamCreateSet(def, &aside), status::kOk);
    EXPECT_EQ(aside.filename(), "set.dat.damaged");
    EXPECT_EQ(readBytes(aside), damaged);
}

TEST_F(IsamDamagedPage, SalvageKeepsTheRecordsBeforeAndAfterTheDamagedPage) {
    const std::size_t pages = readBytes(DataFilePath(def)).size() / kPageSize;
    struct Case {
        const char* what;
        std::size_t page;
        bool loses;   // the page's own records are lost
    } cases[] = {
        {"a page of records in the middle", pages / 2, true},
        {"the root page of the records' tree", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSet(folder.path() / std::to_string(c.page));
        if (c.page != 3) ASSERT_EQ(pageType(readBytes(DataFilePath(def)), c.page), 0x0D);
        else ASSERT_EQ(pageType(readBytes(DataFilePath(def)), c.page), 0x05);
        damagePage(DataFilePath(def), c.page);
        const std::string damaged = readBytes(DataFilePath(def));
        ASSERT_EQ(IsamOpenSet(def), status::kCannotOpen);

        SalvageReport report;
        ASSERT_EQ(SalvageDataFile(def, report), status::kOk);
        EXPECT_EQ(readBytes(report.keptAs), damaged);
        // Nothing made beside the kept file (a reader of it in its write-ahead mode would leave -shm and -wal).
        std::set<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(def.name.parent_path())) files.insert(e.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"set.dat", "set.dat.damaged"}));
        EXPECT_EQ(report.kept + report.lost, kRecords);
        EXPECT_GE(report.damagedPages, 1);
        EXPECT_EQ(report.lost > 0, c.loses) << report.lost;

        const std::vector<int> owners = readableOwners();
        EXPECT_EQ(std::int64_t(owners.size()), report.kept);
        ASSERT_FALSE(owners.empty());
        EXPECT_EQ(owners.front(), 1);
        EXPECT_EQ(owners.back(), kRecords);
    }
}

TEST_F(IsamDamagedPage, SalvageNeverBringsBackDeletedRecords) {
    // Whole pages of records deleted go to the file's free list with their old bytes still in them.
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    ASSERT_EQ(IsamBeginTransaction(), status::kOk);
    Record r{};
    for (int i = 1000; i < 2000; ++i) {
        ASSERT_EQ(IsamReadByKey(1, key1(i, 1), r), status::kOk);
        ASSERT_EQ(IsamDeleteRecord(0), status::kOk);
    }
    ASSERT_EQ(IsamCommitTransaction(), status::kOk);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    damagePage(DataFilePath(def), 3);   // the root: every record is looked for page by page

    SalvageReport report;
    ASSERT_EQ(SalvageDataFile(def, report), status::kOk);
    EXPECT_EQ(report.kept, kRecords - 1000);
    EXPECT_EQ(report.lost, 0);
    const std::vector<int> owners = readableOwners();
    EXPECT_EQ(std::count_if(owners.begin(), owners.end(), [](int o) { return o >= 1000 && o < 2000; }), 0);
}

// A set of a few records, all on the records' root page (a leaf), closed.
SetDefinition smallSet(const std::filesystem::path& where, int records) {
    std::filesystem::create_directories(where);
    const SetDefinition d = testSet(where);
    EXPECT_EQ(IsamCreateSet(d), status::kOk);
    for (int i = 1; i <= records; ++i) EXPECT_EQ(IsamAddRecord(0, makeRecord(i, 1, "n", std::uint8_t(i))), status::kOk);
    EXPECT_EQ(IsamCloseSet(d), status::kOk);
    return d;
}

void overwrite(const std::filesystem::path& file, std::size_t at, const std::string& bytes) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(at));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Damage to a leaf's header or cell pointers leaves its cells whole: each is salvaged (found 2026-12: of
// seven records on a page whose pointers a bad sector hit, two were kept).
TEST_F(IsamDamagedPage, SalvageTakesTheWholeCellsOfALeafWhosePointersAreDamaged) {
    std::mt19937 random(8204);
    std::string noise(300, '\0');
    for (char& c : noise) c = char(random());
    const struct {
        const char* what;
        std::size_t at;   // in the page
        std::string bytes;
    } cases[] = {
        {"300 random bytes over the cell pointers", 12, noise},
        {"a cell count far beyond the page", 3, std::string("\xFF\xFF", 2)},
        {"no cell counted", 3, std::string("\0\0", 2)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SetDefinition d = smallSet(folder.path() / "small" / std::to_string(++n), 7);
        ASSERT_EQ(pageType(readBytes(DataFilePath(d)), 3), 0x0D) << "the records' only page";
        overwrite(DataFilePath(d), 2 * kPageSize + c.at, c.bytes);
        ASSERT_EQ(IsamOpenSet(d), status::kCannotOpen);

        SalvageReport report;
        ASSERT_EQ(SalvageDataFile(d, report), status::kOk);
        EXPECT_EQ(report.kept, 7);
        EXPECT_EQ(report.lost, 0);
        EXPECT_EQ(report.damagedPages, 1);
        def = d;
        EXPECT_EQ(readableOwners(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    }
}

// Found 2026-12: the chart program set a damaged file aside and made a new set, with a new index; that
// index, put beside the damaged file again, "counted" it as "0 lost". Only the damaged file's own index
// counts its records: IsamCreateSet keeps it with the damaged file, and any other makes the number unknown.
TEST_F(IsamDamagedPage, OnlyTheDamagedFilesOwnIndexCountsTheRecordsLost) {
    const SetDefinition d = smallSet(folder.path() / "kept", 7);
    const std::string sound = readBytes(DataFilePath(d));
    // Record 3's cell (from its header on) scrambled with the cell pointers: one record is lost.
    const std::size_t record3 = sound.find(std::string(reinterpret_cast<const char*>(makeRecord(3, 1, "n", 3).data()), 32));
    ASSERT_NE(record3, std::string::npos);
    overwrite(DataFilePath(d), 2 * kPageSize + 12, std::string(300, '\x5A'));
    overwrite(DataFilePath(d), record3 - 5, std::string(37, '\x5A'));

    // The chart program's start: the damaged file is kept aside with its index, a new set takes writes.
    std::filesystem::path aside;
    ASSERT_EQ(IsamCreateSet(d, &aside), status::kOk);
    ASSERT_EQ(IsamAddRecord(0, makeRecord(100, 1, "new")), status::kOk);
    ASSERT_EQ(IsamAddRecord(0, makeRecord(101, 1, "new")), status::kOk);
    ASSERT_EQ(IsamCloseSet(d), status::kOk);
    EXPECT_EQ(KeptIndexFilePath(aside), d.name.parent_path() / "set.idx.damaged");
    EXPECT_TRUE(std::filesystem::exists(KeptIndexFilePath(aside)));
    EXPECT_EQ(KeptDamagedFiles(DataFilePath(d)), std::vector<std::filesystem::path>{aside});

    SalvagedData data;
    ASSERT_EQ(ReadDamagedDataFile(d, aside, data), status::kOk);
    std::vector<int> owners;
    for (const auto& r : data.records) {
        ASSERT_EQ(r.size(), 32u);
        Record record;
        std::copy(r.begin(), r.end(), record.begin());
        owners.push_back(ownerOf(record));
    }
    EXPECT_EQ(owners, (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(data.lost, 1);
    EXPECT_EQ(data.damagedPages, 1);

    // The damaged file put back by hand beside the new index: what it lost cannot be told.
    std::filesystem::rename(aside, DataFilePath(d));
    SalvageReport report;
    ASSERT_EQ(SalvageDataFile(d, report), status::kOk);
    EXPECT_EQ(report.kept, 6);
    EXPECT_EQ(report.lost, -1);
}

TEST_F(IsamDamagedPage, SalvageOfAnOpenSetOrUnstartedEngineIsRefused) {
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    SalvageReport report;
    EXPECT_EQ(SalvageDataFile(def, report), status::kSetInUse);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    CloseISAM();
    EXPECT_EQ(SalvageDataFile(def, report), status::kNotInitialised);
    ASSERT_EQ(InitISAM(18, 40, 8), status::kOk);
}

}  // namespace
}  // namespace orveld::isam
