// Writes on a disk that fills up: told as a full disk, nothing stored lost, writing again once there is room.
#include "IsamTestSupport.h"

#include "testing/FullDiskVfs.h"

namespace orveld::isam {
namespace {

using namespace testsupport;

class IsamFullDisk : public IsamFixture {
protected:
    void SetUp() override {
        IsamFixture::SetUp();
        def = testSet(folder.path());
        ASSERT_EQ(IsamCreateSet(def), status::kOk);
        for (int i = 1; i <= 30; ++i) ASSERT_EQ(IsamAddRecord(0, makeRecord(i, 1, "n", std::uint8_t(i))), status::kOk);
    }
    void expectRecords(int records) { expectRecordsThroughEveryIndex(records); }
    testing::FullDiskVfs disk;   // made before the set opens: every file of the set goes through it
    SetDefinition def;
};

// Found 2026-12: a write on a full disk failed with error 37 like a damaged file, and when the data file took
// the write but its index file found no room the set answered "index behind" to every call until it was
// reopened. The failure now says the disk is full, and writing works again as soon as there is room.
TEST_F(IsamFullDisk, AWriteThatFindsNoRoomSaysSoLosesNothingAndWorksOnceThereIsRoom) {
    enum class Op { Add, Rewrite, Delete };
    struct Case {
        const char* what;
        Op op;
    } cases[] = {{"add", Op::Add}, {"rewrite", Op::Rewrite}, {"delete", Op::Delete}};
    int records = 30;
    std::int32_t nextOwner = 100;
    for (const Case& c : cases) {
        // The disk fills after every count of writes from none on: the data file's log, then the index
        // file's, runs out of room at each step of a write.
        for (int writes = 0; writes <= 16; ++writes) {
            SCOPED_TRACE(std::string(c.what) + ", room for " + std::to_string(writes) + " writes");
            Record r{};
            ASSERT_EQ(IsamReadByKey(1, key1(1, 1), r), status::kOk);
            const std::int32_t owner = nextOwner++;
            if (c.op == Op::Delete) {
                ASSERT_EQ(IsamAddRecord(0, makeRecord(owner, 1, "to delete")), status::kOk);
                ++records;
            }
            disk.fillAfter(writes);
            Status st = status::kOk;
            switch (c.op) {
            case Op::Add: st = IsamAddRecord(0, makeRecord(owner, 1, "added")); break;
            case Op::Rewrite: st = IsamRewriteRecord(0, makeRecord(1, 1, "rewritten", std::uint8_t(writes))); break;
            case Op::Delete: st = IsamDeleteRecord(0); break;
            }
            const bool stored = st == status::kOk || st == status::kIndexStale;
            if (st != status::kOk) {
                EXPECT_TRUE(st == status::kWriteError || st == status::kIndexStale) << st;
                EXPECT_TRUE(IsamLastError().diskFull) << IsamLastError().text;
            }
            disk.free();
            // Room again: the next write goes through without reopening the set.
            ASSERT_EQ(IsamAddRecord(0, makeRecord(owner, 2, "after")), status::kOk) << IsamLastError().text;
            ++records;
            if (c.op == Op::Add && stored) ++records;
            if (c.op == Op::Delete && stored) --records;
            expectRecords(records);
            EXPECT_EQ(IsamReadByKey(1, key1(owner, 1), r) == status::kOk, (c.op == Op::Add && stored) || (c.op == Op::Delete && !stored));
        }
    }
    // And the files as the next start finds them.
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    expectRecords(records);
}

TEST_F(IsamFullDisk, ARebuildThatFindsNoRoomSaysSoAndLeavesTheIndexFileInPlace) {
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    disk.fillAfter(0);
    EXPECT_NE(RebuildIFile(def), status::kOk);
    EXPECT_TRUE(IsamLastError().diskFull) << IsamLastError().text;
    EXPECT_TRUE(std::filesystem::exists(IndexFilePath(def)));
    disk.free();
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    expectRecords(30);
}

TEST_F(IsamFullDisk, FailuresThatAreNotForRoomAreNotToldAsAFullDisk) {
    disk.fillAfter(0);
    Record r{};
    EXPECT_EQ(IsamAddRecord(0, makeRecord(1, 1, "twin")), status::kDuplicateKey);
    EXPECT_FALSE(IsamLastError().diskFull);
    EXPECT_EQ(IsamReadByKey(1, key1(999, 1), r), status::kNotFound);
    EXPECT_FALSE(IsamLastError().diskFull);
    disk.free();
    setCommitHookForTesting([](const char* stage) { return std::string_view(stage) != "before-commit"; });
    EXPECT_EQ(IsamAddRecord(0, makeRecord(500, 1)), status::kWriteError);
    EXPECT_FALSE(IsamLastError().diskFull);
}

}  // namespace
}  // namespace orveld::isam
