// The engine over real files in a temporary folder: keyed reads, ordered walks, writes, batches,
// variable-length records, brackets and the repair-tool calls.
#include "IsamTestSupport.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <set>

namespace orveld::isam {
namespace {

using namespace testsupport;

// Runs against a fresh fixed-length set per test: data file 0 and indexes 1 to 3, already created
// and open when the test body starts. Tests that close the set reopen it through def.
class IsamEngine : public IsamFixture {
protected:
    void SetUp() override {
        // The base class starts the engine, which has to happen before a set can be created.
        IsamFixture::SetUp();
        def = testSet(folder.path());
        ASSERT_EQ(IsamCreateSet(def), status::kOk);
    }
    // A fatal failure in here ends only this helper and not the calling test, which runs on. A
    // successful add also makes the new record the current one.
    void add(std::int32_t owner, std::int16_t seq, const char* name = "", std::uint8_t payload = 0) {
        const Record r = makeRecord(owner, seq, name, payload);
        ASSERT_EQ(IsamAddRecord(0, r), status::kOk);
    }
    // Every record in the order of an index.
    std::vector<Record> walk(int index, bool backwards = false) {
        // The walk steps through the engine's own current record, so it moves that position and
        // leaves it on the last record visited. Any status but kOk ends it, a real error included,
        // so callers compare contents or size.
        std::vector<Record> out;
        Record r{};
        for (Status s = backwards ? IsamLastRecord(index, r) : FirstRecord(index, r); s == status::kOk;
             s = backwards ? IsamPreviousRecord(index, r) : IsamNextRecord(index, r))
            out.push_back(r);
        return out;
    }
    SetDefinition def;
};

// Records go in out of key order and with a negative owner. Stored low byte first, -3 is FD FF FF
// FF and would sort after 7 as plain bytes, so the expected order holds only if the key form
// respects the sign.
TEST_F(IsamEngine, ReadsByKeyAndWalksInKeyOrder) {
    add(7, 2, "bravo");
    add(-3, 1, "Alpha");
    add(7, 1, "charlie");
    add(100000, 0, "alpha");

    Record r{};
    ASSERT_EQ(IsamReadByKey(1, key1(7, 1), r), status::kOk);
    EXPECT_EQ(sequenceOf(r), 1);
    EXPECT_EQ(IsamNextRecord(1, r), status::kOk);
    EXPECT_EQ(ownerOf(r), 7);
    EXPECT_EQ(sequenceOf(r), 2);
    EXPECT_EQ(IsamNextRecord(1, r), status::kOk);
    EXPECT_EQ(ownerOf(r), 100000);
    EXPECT_EQ(IsamNextRecord(1, r), status::kNotFound);

    std::vector<std::pair<int, int>> order;
    for (const Record& x : walk(1)) order.emplace_back(ownerOf(x), sequenceOf(x));
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{-3, 1}, {7, 1}, {7, 2}, {100000, 0}}));
    std::vector<std::pair<int, int>> reverse;
    for (const Record& x : walk(1, true)) reverse.emplace_back(ownerOf(x), sequenceOf(x));
    EXPECT_EQ(reverse, (std::vector<std::pair<int, int>>{{100000, 0}, {7, 2}, {7, 1}, {-3, 1}}));

    // owner and seq form the key asked for; foundOwner and foundSeq count only where kOk is
    // expected and are plain zeros elsewhere. With keys (-3,1), (7,1), (7,2), (100000,0), "at or
    // before" (8,0) falls back to (7,2).
    struct Case {
        const char* what;
        Status (*read)(int, std::span<const std::uint8_t>, std::span<std::uint8_t>);
        std::int32_t owner;
        std::int16_t seq;
        Status expected;
        std::int32_t foundOwner;
        std::int16_t foundSeq;
    } cases[] = {
        {"at or after an absent key", IsamFirstAtOrAfter, 7, 0, status::kOk, 7, 1},
        {"at or after a present key", IsamFirstAtOrAfter, 7, 2, status::kOk, 7, 2},
        {"after a present key", IsamFirstAfter, 7, 2, status::kOk, 100000, 0},
        {"at or before an absent key", IsamLastAtOrBefore, 8, 0, status::kOk, 7, 2},
        {"before a present key", IsamLastBefore, 7, 1, status::kOk, -3, 1},
        {"before the first key", IsamLastBefore, -3, 1, status::kNotFound, 0, 0},
        {"after the last key", IsamFirstAfter, 100000, 0, status::kNotFound, 0, 0},
        {"exact of an absent key", IsamReadByKey, 7, 3, status::kNotFound, 0, 0},
    };
    for (const Case& c : cases) {
        // No stored record has the key (55, 55), so the buffer shows whether a failed read wrote
        // into it.
        Record out = makeRecord(55, 55);
        EXPECT_EQ(c.read(1, key1(c.owner, c.seq), out), c.expected) << c.what;
        if (c.expected == status::kOk) {
            EXPECT_EQ(ownerOf(out), c.foundOwner) << c.what;
            EXPECT_EQ(sequenceOf(out), c.foundSeq) << c.what;
        } else {
            EXPECT_EQ(out, makeRecord(55, 55)) << c.what << ": a failed read leaves the buffer as it was";
        }
    }
    // A present key has a position above 0, which leaves 0 free to say that the key is absent.
    EXPECT_GT(IsamKeyPosition(1, key1(7, 2)), 0);
    EXPECT_EQ(IsamKeyPosition(1, key1(7, 3)), 0);
}

TEST_F(IsamEngine, DuplicateUniqueKeyIsRefusedAndWritesNothing) {
    add(1, 1, "one");
    // Only the key of index 1 clashes. The name differs and index 3 admits duplicates, so a key
    // left behind by the refused add would show as a second entry in the walks below.
    const Record again = makeRecord(1, 1, "other");
    EXPECT_EQ(IsamAddRecord(0, again), status::kDuplicateKey);
    EXPECT_EQ(IsamActiveRecords(0), 1);
    EXPECT_EQ(walk(2).size(), 1u);   // no key of the refused record in any index
    EXPECT_EQ(walk(3).size(), 1u);
}

// Index 2 ignores case and puts equal names in order of record position, which here is the order
// of adding.
TEST_F(IsamEngine, DuplicatesIndexKeepsEveryRecordComparedWithoutCase) {
    add(1, 1, "Nordic");
    add(2, 1, "NORDIC");
    add(3, 1, "nordic");
    add(4, 1, "Baltic");
    Record r{};
    // nameKey fills in the 12 name bytes and no record position, yet the exact read has to find a
    // record by the name alone.
    ASSERT_EQ(IsamReadByKey(2, nameKey("nOrDiC"), r), status::kOk);
    EXPECT_EQ(ownerOf(r), 1);   // the first of the equal names: lowest position
    // Starts with the record just read, because stepping on begins behind it. The loop ends at the
    // end of the index and not at the end of the equal names; nordic sorts last, so both fall
    // together here.
    std::vector<int> owners{ownerOf(r)};
    while (IsamNextRecord(2, r) == status::kOk) owners.push_back(ownerOf(r));
    EXPECT_EQ(owners, (std::vector<int>{1, 2, 3}));
    std::vector<int> all;
    for (const Record& x : walk(2)) all.push_back(ownerOf(x));
    EXPECT_EQ(all, (std::vector<int>{4, 1, 2, 3}));
}

// A step looks up the current record's place in the index named by the call, whichever index found
// the record. By owner the order is 1, 2, 3, 4; by name it is 2 (alpha), 4 (bravo), 3 (charlie), 1
// (delta).
TEST_F(IsamEngine, StepsFromTheCurrentRecordInAnyIndex) {
    add(1, 1, "delta");
    add(2, 1, "alpha");
    add(3, 1, "charlie");
    add(4, 1, "bravo");
    Record r{};
    ASSERT_EQ(IsamReadByKey(1, key1(3, 1), r), status::kOk);   // charlie, found through index 1
    ASSERT_EQ(IsamNextRecord(2, r), status::kOk);               // the name after charlie
    EXPECT_EQ(ownerOf(r), 1);                                    // delta
    EXPECT_EQ(IsamPreviousRecord(1, r), status::kNotFound);     // no owner below 1
    EXPECT_EQ(ownerOf(r), 1);                                    // buffer and current record kept
    ASSERT_EQ(IsamNextRecord(1, r), status::kOk);
    EXPECT_EQ(ownerOf(r), 2);                                    // alpha
    EXPECT_EQ(IsamPreviousRecord(2, r), status::kNotFound);     // nothing sorts before alpha
    ASSERT_EQ(IsamNextRecord(2, r), status::kOk);
    EXPECT_EQ(ownerOf(r), 4);                                    // bravo
}

TEST_F(IsamEngine, NextWithoutCurrentRecordIsRefused) {
    add(1, 1);
    Record r{};
    EXPECT_EQ(IsamNextRecord(1, r), status::kNotFound);   // the add made its record current: nothing after it
    // Restarting the engine drops the current record while the stored one stays in the file. The
    // refusals below therefore come from the missing position and not from an empty set.
    CloseISAM();
    ASSERT_EQ(InitISAM(18, 40, 8), status::kOk);
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    EXPECT_EQ(IsamNextRecord(1, r), status::kNoCurrentRecord);
    EXPECT_EQ(IsamRewriteRecord(0, r), status::kNoCurrentRecord);
    EXPECT_EQ(IsamDeleteRecord(0), status::kNoCurrentRecord);
}

TEST_F(IsamEngine, RewriteMovesKeysAndGuardsUniqueness) {
    add(1, 1, "old");
    add(2, 1, "keep");
    Record r{};
    ASSERT_EQ(IsamReadByKey(1, key1(1, 1), r), status::kOk);
    // The sequence and the name change but the owner does not: the keys in indexes 1 and 2 have to
    // move, while the key in index 3 stays equal.
    const Record moved = makeRecord(1, 5, "new", 9);
    ASSERT_EQ(IsamRewriteRecord(0, moved), status::kOk);
    EXPECT_EQ(IsamReadByKey(1, key1(1, 1), r), status::kNotFound);
    ASSERT_EQ(IsamReadByKey(1, key1(1, 5), r), status::kOk);
    EXPECT_EQ(r[20], 9);
    EXPECT_EQ(IsamReadByKey(2, nameKey("old"), r), status::kNotFound);
    EXPECT_EQ(IsamReadByKey(2, nameKey("NEW"), r), status::kOk);

    // Onto another record's unique key: refused, nothing changes.
    ASSERT_EQ(IsamReadByKey(1, key1(1, 5), r), status::kOk);
    // The key (2, 1) belongs to the record named "keep", so the rewrite must fail before any byte
    // or key of the current record changes.
    EXPECT_EQ(IsamRewriteRecord(0, makeRecord(2, 1, "clash")), status::kDuplicateKey);
    ASSERT_EQ(IsamReadByKey(1, key1(1, 5), r), status::kOk);
    // Compares the whole record, so a half-done rewrite would show in the name or payload as well
    // as in the key.
    EXPECT_EQ(r, moved);
    // Rewriting a record with its own key is no clash.
    EXPECT_EQ(IsamRewriteRecord(0, makeRecord(1, 5, "new", 10)), status::kOk);
}

TEST_F(IsamEngine, DeletingWhileWalkingVisitsEveryRecordOnce) {
    // Owners 41 and 43 enclose the 20 records of owner 42, so a loop that deletes too much or runs
    // past its owner is noticed.
    for (std::int16_t seq = 1; seq <= 20; ++seq) add(42, seq);
    add(41, 1);
    add(43, 1);
    Record r{};
    int deleted = 0;
    // No record has sequence 0, so (42, 0) lands on the first record of the owner. The loop relies
    // on a step still working after its current record was deleted.
    for (Status s = IsamFirstAtOrAfter(1, key1(42, 0), r); s == status::kOk && ownerOf(r) == 42;
         s = IsamNextRecord(1, r)) {
        ASSERT_EQ(IsamDeleteRecord(0), status::kOk);
        ++deleted;
    }
    EXPECT_EQ(deleted, 20);
    std::vector<int> left;
    // The records were found through index 1; walking index 3 shows that the deletes took their
    // keys out of another index too.
    for (const Record& x : walk(3)) left.push_back(ownerOf(x));
    EXPECT_EQ(left, (std::vector<int>{41, 43}));
    ASSERT_EQ(IsamReadByKey(1, key1(41, 1), r), status::kOk);
    ASSERT_EQ(IsamDeleteRecord(0), status::kOk);
    EXPECT_EQ(IsamDeleteRecord(0), status::kNoCurrentRecord);   // already deleted
    EXPECT_EQ(IsamRewriteRecord(0, r), status::kNoCurrentRecord);
    ASSERT_EQ(IsamNextRecord(1, r), status::kOk);               // steps on from the deleted record's key
    EXPECT_EQ(ownerOf(r), 43);
}

TEST_F(IsamEngine, BatchReadDeliversAnOwnersRecordsInChunks) {
    // One bracket around the 1211 adds makes them a single commit.
    ASSERT_EQ(IsamBeginTransaction(), status::kOk);
    for (int seq = 1; seq <= 1200; ++seq) add(77, std::int16_t(seq), "", std::uint8_t(seq));
    for (int seq = 1; seq <= 10; ++seq) add(78, std::int16_t(seq));
    add(76, 1);
    ASSERT_EQ(IsamCommitTransaction(), status::kOk);

    BatchRequest request;
    // Only the first 4 key bytes, the owner, have to match. The sequence 0 in the target is thus
    // ignored and the request covers the 1200 records of owner 77, but none of 76 or 78.
    request.significantLength = 4;
    const auto k = key1(77, 0);
    std::copy(k.begin(), k.end(), request.target.begin());
    std::vector<std::uint8_t> buffer(21000);
    // An item is a 4-byte record position, low byte first, followed by the 32-byte record.
    const std::size_t item = 4 + 32;
    std::vector<int> sequences;
    std::set<std::uint32_t> positions;
    Status s = IsamBatchRead(1, request, buffer, kBatchStart);
    std::vector<int> chunks;
    while (s == status::kOk) {
        chunks.push_back(request.inChunk);
        for (int i = 0; i < request.inChunk; ++i) {
            const std::uint8_t* p = buffer.data() + std::size_t(i) * item;
            positions.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                             std::uint32_t(p[3]) << 24);
            Record r{};
            std::memcpy(r.data(), p + 4, 32);
            EXPECT_EQ(ownerOf(r), 77);
            sequences.push_back(sequenceOf(r));
        }
        // Leaves as soon as nothing remains, so the loop itself does not ask for a chunk past the
        // end; that call is checked separately below.
        if (request.remaining == 0) break;
        s = IsamBatchRead(1, request, buffer, kBatchNext);
    }
    EXPECT_EQ(request.matches, 1200);
    // 21000 / 36 is 583 whole items with 12 bytes left over. Two full chunks deliver 1166 records,
    // and 1200 - 1166 leaves 34 for the third.
    EXPECT_EQ(chunks, (std::vector<int>{583, 583, 34}));   // 21000 / 36 items a chunk
    ASSERT_EQ(sequences.size(), 1200u);
    EXPECT_TRUE(std::is_sorted(sequences.begin(), sequences.end()));
    // The set drops repeated positions, so 1200 entries mean that no record was delivered twice
    // across the chunk borders.
    EXPECT_EQ(positions.size(), 1200u);
    EXPECT_EQ(IsamBatchRead(1, request, buffer, kBatchNext), status::kNotFound);
    EXPECT_EQ(IsamBatchRead(1, request, buffer, kBatchEnd), status::kOk);

    BatchRequest none;
    none.significantLength = 4;
    const auto absent = key1(5, 0);
    std::copy(absent.begin(), absent.end(), none.target.begin());
    EXPECT_EQ(IsamBatchRead(1, none, buffer, kBatchStart), status::kNotFound);
    EXPECT_EQ(none.matches, 0);
    // 20 bytes cannot hold even one item of 36, so the batch is refused at its start.
    std::vector<std::uint8_t> tiny(20);
    EXPECT_EQ(IsamBatchRead(1, request, tiny, kBatchStart), status::kBufferTooSmall);
}

TEST_F(IsamEngine, VariableLengthRecordsReadOnlyWhatTheCallerTakes) {
    // This second set takes numbers 10 and 11, clear of the fixture's set on 0 to 3, which stays
    // open beside it.
    const SetDefinition info = varSet(folder.path());
    ASSERT_EQ(IsamCreateSet(info), status::kOk);
    std::vector<std::uint8_t> rec(8 + 4800, 'x');
    std::int32_t owner = 5;
    std::int16_t seq = 1;
    std::memset(rec.data(), 0, 8);
    std::memcpy(rec.data() + 2, &owner, 4);
    std::memcpy(rec.data() + 6, &seq, 2);
    // Marks the last byte, at offset 4807, so that the check on the reread below can tell where
    // the copy began.
    rec.back() = 0;
    ASSERT_EQ(IsamAddVarRecord(10, rec), status::kOk);
    EXPECT_EQ(IsamAddRecord(10, rec), status::kBadParameter);   // fixed-length call on a variable file

    std::array<std::uint8_t, 8> fixed{};
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &owner, 4);
    std::memcpy(k.data() + 4, &seq, 2);
    ASSERT_EQ(IsamMakeKey(11, k), status::kOk);
    // The buffer takes only the 8 fixed bytes, yet the read makes the record current, and its full
    // length and contents can then be asked for.
    ASSERT_EQ(IsamReadByKey(11, k, fixed), status::kOk);
    EXPECT_EQ(IsamVarLength(10), 4808);
    std::vector<std::uint8_t> part(4800, 0);
    std::size_t copied = 0;
    ASSERT_EQ(IsamRereadVar(10, part, &copied), status::kOk);
    EXPECT_EQ(copied, 4800u);
    // Byte 4799 is 'x' only if the copy starts at the record's first byte, fixed part included. A
    // copy starting behind the 8 fixed bytes would end on the zero at offset 4807.
    EXPECT_EQ(part[4799], 'x');

    // Keeps the 8 fixed bytes and 12 of the variable ones. The key fields lie in the fixed part,
    // so the rewrite changes the length but not the key.
    std::vector<std::uint8_t> shorter(rec.begin(), rec.begin() + 20);
    ASSERT_EQ(IsamRewriteVarRecord(10, shorter), status::kOk);
    EXPECT_EQ(IsamVarLength(10), 20);
    std::vector<std::uint8_t> tooShort(4);
    EXPECT_EQ(IsamAddVarRecord(10, tooShort), status::kBadParameter);   // less than the fixed part
    ASSERT_EQ(IsamDeleteVarRecord(10), status::kOk);
    // The delete leaves no record to measure, and the length is told as 0.
    EXPECT_EQ(IsamVarLength(10), 0);
}

TEST_F(IsamEngine, BracketCommitsOnceAndAbortUndoes) {
    ASSERT_EQ(IsamBeginTransaction(), status::kOk);
    add(1, 1);
    EXPECT_EQ(IsamAddRecord(0, makeRecord(1, 1)), status::kDuplicateKey);   // a failed write inside keeps the others
    add(1, 2);
    ASSERT_EQ(IsamCommitTransaction(), status::kOk);
    EXPECT_EQ(IsamActiveRecords(0), 2);

    ASSERT_EQ(IsamBeginTransaction(), status::kOk);
    add(2, 1);
    ASSERT_EQ(IsamBeginTransaction(), status::kOk);   // nested: only the outermost commits
    add(2, 2);
    // The inner commit reports success, but its record still hangs on the outer bracket: the abort
    // that follows takes back (2, 1) and (2, 2) alike, and the count stays at 2.
    ASSERT_EQ(IsamCommitTransaction(), status::kOk);
    ASSERT_EQ(IsamAbortTransaction(), status::kOk);
    EXPECT_EQ(IsamActiveRecords(0), 2);
    Record r{};
    EXPECT_EQ(IsamReadByKey(1, key1(2, 1), r), status::kNotFound);
    // The abort closed the outermost bracket, so this commit has none to end.
    EXPECT_EQ(IsamCommitTransaction(), status::kBadParameter);
}

// The change count moves with every write (a refused one too), open and close, and stands for reads; no
// other connection can write the set while it is open, so its copies stay true.
TEST_F(IsamEngine, ChangeCountMovesWithEveryChange) {
    add(1, 1);
    Record r{};
    struct Step {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    // The steps build on each other and must keep their order: "add" stores (1, 2), "refused add"
    // collides with it, "rewrite" changes it and "delete" removes it.
    const Step steps[] = {
        {"reads", [&] { (void)IsamReadByKey(1, key1(1, 1), r); (void)FirstRecord(1, r); }, false},
        {"batch read", [&] {
             BatchRequest q;
             q.significantLength = 4;
             const auto k = key1(1, 0);
             std::copy(k.begin(), k.end(), q.target.begin());
             std::vector<std::uint8_t> buffer(4096);
             (void)IsamBatchRead(1, q, buffer, kBatchStart);
             (void)IsamBatchRead(1, q, buffer, kBatchEnd);
         }, false},
        {"add", [&] { add(1, 2); }, true},
        {"refused add", [] { EXPECT_EQ(IsamAddRecord(0, makeRecord(1, 2)), status::kDuplicateKey); }, true},
        {"rewrite", [&] {
             ASSERT_EQ(IsamReadByKey(1, key1(1, 2), r), status::kOk);
             // Byte 20 is payload and belongs to no key, so the count has to move even when the
             // keys stay the same.
             r[20] = 7;
             ASSERT_EQ(IsamRewriteRecord(0, r), status::kOk);
         }, true},
        {"delete", [&] {
             ASSERT_EQ(IsamReadByKey(1, key1(1, 2), r), status::kOk);
             ASSERT_EQ(IsamDeleteRecord(0), status::kOk);
         }, true},
        {"close and open", [&] {
             ASSERT_EQ(IsamCloseSet(def), status::kOk);
             ASSERT_EQ(IsamOpenSet(def), status::kOk);
         }, true},
        {"another connection cannot write an open set", [&] {
             sqlite3* other = nullptr;
             // SQLite opens a file lazily, so opening succeeds even on a locked database; the
             // refusal appears with the first statement that needs to write.
             ASSERT_EQ(sqlite3_open(DataFilePath(def).c_str(), &other), SQLITE_OK);
             EXPECT_NE(sqlite3_exec(other, "CREATE TABLE outside_note(x)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(other);
         }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t before = IsamChangeCount();
        step.run();
        // Only whether the count differs is compared, not by how much, so a step may move it more
        // than once.
        EXPECT_EQ(IsamChangeCount() != before, step.moves);
    }
}

TEST_F(IsamEngine, RecordsSurviveCloseAndReopen) {
    add(9, 1, "kept", 33);
    // Made while the set is still open, so that the closed set is asked for nothing but the read.
    const auto key = key1(9, 1);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    Record r{};
    EXPECT_EQ(IsamReadByKey(1, key, r), status::kFileNotOpen);
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    ASSERT_EQ(IsamReadByKey(1, key1(9, 1), r), status::kOk);
    EXPECT_EQ(r[20], 33);
    std::int64_t mode = 0;
    ASSERT_EQ(IsamFileInfo(0, 3, mode), status::kOk);
    EXPECT_EQ(mode, 0x42);
}

TEST_F(IsamEngine, FileNumbersAreCheckedAndHandedOut) {
    SetDefinition other = testSet(folder.path() / "..", 0);
    // The new name rules out a clash of files; the refusal comes from numbers 0 to 3 alone, which
    // the fixture's set holds.
    other.name = folder.path() / "other";
    EXPECT_EQ(IsamCreateSet(other), status::kFileNumberInUse);
    other = testSet(folder.path(), 38);
    other.name = folder.path() / "other";
    EXPECT_EQ(IsamCreateSet(other), status::kBadFileNumber);   // 39..41 beyond 40 files
    // The search starts at 3 itself, which the open set uses as its last index, so the first free
    // number is 4.
    EXPECT_EQ(IsamFreeFileNumber(3), 4);
    Record r{};
    EXPECT_EQ(FirstRecord(17, r), status::kFileNotOpen);
}

TEST_F(IsamEngine, RepairToolCallsReadTheDataFileAlone) {
    for (int i = 1; i <= 5; ++i) add(i, 1);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);

    std::vector<std::string> messages;
    // The callback refers to a local of this test. The fixture's TearDown takes it off again, and
    // nothing after the compaction here rebuilds.
    SetCallbackOnRebuild([&](int n, char event, std::string_view text) {
        EXPECT_EQ(event, 'm');
        messages.emplace_back(std::to_string(n) + " " + std::string(text));
    }, 16);
    ASSERT_EQ(CompactIFile(def), status::kOk);
    EXPECT_FALSE(messages.empty());
    // Each entry begins with the number passed to the callback, so the last call must have passed
    // one that starts with 100.
    EXPECT_EQ(messages.back().substr(0, 3), "100");

    const int n = IsamFreeFileNumber(1);
    // Opens the data file without its index file. Its own number then stands where an index number
    // would, and the walk below returns the records in the order they were added.
    ASSERT_EQ(IsamOpenFile(n, DataFilePath(def)), status::kOk);
    EXPECT_EQ(IsamFileType(n), 1);
    EXPECT_EQ(IsamActiveRecords(n), 5);
    // With no buffer the call returns just the length needed; the second call fills a string of
    // exactly that size.
    const std::int32_t length = IsamStoredDefinition(n, 0, nullptr);
    ASSERT_GT(length, 0);
    std::string text(std::size_t(length), '\0');
    EXPECT_EQ(IsamStoredDefinition(n, text.size(), reinterpret_cast<std::uint8_t*>(text.data())), length);
    SetDefinition stored;
    ASSERT_TRUE(ParseDefinition(text, stored));
    // The index layout comes back from the data file itself, so it can be known without the index
    // file.
    EXPECT_EQ(stored.indexes, def.indexes);
    Record r{};
    std::vector<int> owners;
    for (Status s = FirstRecord(n, r); s == status::kOk; s = IsamNextRecord(n, r)) owners.push_back(ownerOf(r));
    EXPECT_EQ(owners, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(IsamAddRecord(n, makeRecord(9, 9)), status::kBadParameter);   // read only
    EXPECT_EQ(IsamCloseFile(n), status::kOk);
}

TEST_F(IsamEngine, RebuildTellsWhichFileWouldNotOpen) {
    add(1, 1);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    // The index file cannot be made: a folder stands where its work file goes.
    std::filesystem::path blocker = IndexFilePath(def);
    blocker += ".rebuild";
    // The inner folder keeps the blocker from being empty, so a plain remove of the work file's
    // path cannot clear it away.
    std::filesystem::create_directories(blocker / "keep");
    EXPECT_EQ(RebuildIFile(def), status::kCannotOpen);
    // Both halves of this test return the same status, and the file number tells them apart: 1,
    // the first index, for the index file and 0 for the data file.
    EXPECT_EQ(IsamLastError().fileNumber, 1);
    EXPECT_EQ(CompactIFile(def), status::kCannotOpen);
    EXPECT_EQ(IsamLastError().fileNumber, 1);
    // The blocker goes before the second half, so that the missing data file is the only cause
    // left for a failure.
    std::filesystem::remove_all(blocker);

    // The data file missing: the data file's number.
    ASSERT_TRUE(RemoveSetFile(DataFilePath(def)));
    EXPECT_EQ(RebuildIFile(def), status::kCannotOpen);
    EXPECT_EQ(IsamLastError().fileNumber, 0);
}

}  // namespace
}  // namespace orveld::isam
