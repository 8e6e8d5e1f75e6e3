// A data file with one damaged page in the middle: refused at open and by a rebuild, moved aside (not
// refused as sound) by a create, and salvaged record by record.
#include "IsamTestSupport.h"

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
