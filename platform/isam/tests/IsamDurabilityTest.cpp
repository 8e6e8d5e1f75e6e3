// Damaged, stale, missing and foreign set files; writes cut short by a killed process; a set held by
// another program.
#include "IsamTestSupport.h"

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace orveld::isam {
namespace {

using namespace testsupport;

// Truncation matters: a shorter replacement must not leave the tail of the old file behind it.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes then
// fails rather than the read.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs SQL on a set file from outside the engine (as damage or another tool would).
void tamper(const std::filesystem::path& file, const char* sql) {
    // A plain SQLite connection, used while the engine has the set closed. The ASSERT leaves this
    // helper only, not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Each test starts with a closed set of thirty records, owners 1 to 30, whose files can then be
// damaged from outside. Tests open the set themselves.
class IsamFiles : public IsamFixture {
protected:
    void SetUp() override {
        IsamFixture::SetUp();
        def = testSet(folder.path());
        ASSERT_EQ(IsamCreateSet(def), status::kOk);
        for (int i = 1; i <= 30; ++i) ASSERT_EQ(IsamAddRecord(0, makeRecord(i, 1, "n", std::uint8_t(i))), status::kOk);
        ASSERT_EQ(IsamCloseSet(def), status::kOk);
    }
    // Opens the set and checks every record can be found through every index.
    void expectSound(int records) {
        // Opening is part of what is tested: a bad index file is rebuilt here, before the records
        // are counted. The set is closed again at the end, so the caller can go on to damage or
        // reopen it.
        ASSERT_EQ(IsamOpenSet(def), status::kOk);
        expectRecordsThroughEveryIndex(records);
        Record r{};
        for (int i = 1; i <= records && i <= 30; ++i) EXPECT_EQ(IsamReadByKey(1, key1(i, 1), r), status::kOk) << i;
        ASSERT_EQ(IsamCloseSet(def), status::kOk);
    }
    SetDefinition def;
};

TEST_F(IsamFiles, IndexFileMissingDamagedOrStaleIsRebuiltOnOpen) {
    struct Case {
        const char* what;
        void (*damage)(const SetDefinition&);
    } cases[] = {
        {"missing", [](const SetDefinition& d) { RemoveSetFile(IndexFilePath(d)); }},
        {"garbage", [](const SetDefinition& d) { writeBytes(IndexFilePath(d), std::string(5000, '\x5a')); }},
        {"truncated", [](const SetDefinition& d) {
             const std::string bytes = readBytes(IndexFilePath(d));
             writeBytes(IndexFilePath(d), bytes.substr(0, bytes.size() / 2));
         }},
        {"behind the data file", [](const SetDefinition& d) {
             // Raises the generation of the data file alone, so the index file's stamp is one
             // behind.
             tamper(DataFilePath(d), "UPDATE isam_meta SET value=value+1 WHERE name='generation'");
         }},
        {"an entry lost", [](const SetDefinition& d) {
             // Both generations still agree here; what gives the loss away is that ix2 has one
             // entry fewer than there are records.
             tamper(IndexFilePath(d), "DELETE FROM ix2 WHERE key=(SELECT min(key) FROM ix2)");
         }},
    };
    // The cases share one set: each damages the files that the previous expectSound left repaired
    // and closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage(def);
        expectSound(30);
    }
}

TEST_F(IsamFiles, DamagedDataFileIsRefusedThenMovedAsideByCreate) {
    const std::string garbage(8192, '\x11');
    writeBytes(DataFilePath(def), garbage);
    EXPECT_EQ(IsamOpenSet(def), status::kCannotOpen);
    EXPECT_EQ(RebuildIFile(def), status::kCannotOpen);
    ASSERT_EQ(IsamCreateSet(def), status::kOk);
    EXPECT_EQ(IsamActiveRecords(0), 0);
    std::filesystem::path aside = DataFilePath(def);
    // On a path, += joins the text without a separator, giving a sibling file; /= would have made
    // a name inside a folder.
    aside += ".damaged";
    EXPECT_EQ(readBytes(aside), garbage);   // kept for the repair tools
    ASSERT_EQ(IsamCloseSet(def), status::kOk);

    writeBytes(DataFilePath(def), "not a set");
    ASSERT_EQ(IsamCreateSet(def), status::kOk);
    std::filesystem::path second = DataFilePath(def);
    // The first name is still taken by the garbage kept above, so the second file gets a number
    // and neither replaces the other.
    second += ".damaged-1";
    EXPECT_EQ(readBytes(second), "not a set");
}

TEST_F(IsamFiles, SoundDataFileIsNeverOverwrittenByCreate) {
    EXPECT_EQ(IsamCreateSet(def), status::kFileExists);
    // The refused create must also have left the files as they were, so all thirty records are
    // looked up again.
    expectSound(30);
}

TEST_F(IsamFiles, ForeignOrTamperedSchemaCountsAsDamaged) {
    // A trigger would run SQL of the file's choosing on our writes: such a file is not opened.
    tamper(DataFilePath(def), "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END");
    EXPECT_EQ(IsamOpenSet(def), status::kCannotOpen);
    ASSERT_EQ(IsamCreateSet(def), status::kOk);
    ASSERT_EQ(IsamAddRecord(0, makeRecord(1, 1)), status::kOk);
    // Had the trigger come along into the new file, it would have deleted the record just added
    // and the count would be 0.
    EXPECT_EQ(IsamActiveRecords(0), 1);
}

TEST_F(IsamFiles, KeyedReadNeverAnswersWithAnotherKeysRecord) {
    // An index entry turned to another record, with counts and stamps left as they were.
    tamper(IndexFilePath(def), "UPDATE ix1 SET pos=(SELECT max(pos) FROM ix1) WHERE pos=5");
    // The open succeeds because the number of entries and the generations still match; the wrong
    // entry shows up when it is read.
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    // Filled with a record that is not in the set, so that the check below can tell whether a
    // failed read wrote into the caller's buffer.
    Record r = makeRecord(99, 99);
    EXPECT_EQ(IsamReadByKey(1, key1(5, 1), r), status::kIndexMismatch);
    EXPECT_EQ(r, makeRecord(99, 99));
    EXPECT_EQ(IsamReadByKey(1, key1(6, 1), r), status::kOk);   // the others still read
    EXPECT_EQ(ownerOf(r), 6);
}

TEST_F(IsamFiles, OtherRecordLayoutIsRefused) {
    SetDefinition other = def;
    // The stored records are 32 bytes, so the segments still fit in 40 and it is the comparison
    // with the file that fails.
    other.recordLength = 40;
    EXPECT_EQ(IsamOpenSet(other), status::kCannotOpen);
    EXPECT_EQ(IsamLastError().isamCode, status::kCannotOpen);
    EXPECT_EQ(IsamLastError().fileNumber, 0);
}

TEST_F(IsamFiles, RebuildSetsAsideDuplicatesAndBadLengths) {
    // Two records with one unique key and one of the wrong length, as only damage makes them.
    tamper(DataFilePath(def),
           "INSERT INTO records(data) SELECT data FROM records WHERE pos=3;"
           "INSERT INTO records(data) VALUES(x'0102');");
    // Of 32 rows, 30 stay and two go to the purged table. The rebuild has finished when it returns
    // this status, which is why the set can be opened right after.
    EXPECT_EQ(RebuildIFile(def), status::kDuplicatesPurged);
    expectSound(30);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DataFilePath(def).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The order by position makes the list predictable: the duplicate was inserted before the
    // two-byte record.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT reason FROM purged ORDER BY pos", -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> reasons;
    while (sqlite3_step(st) == SQLITE_ROW) reasons.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement goes first, because sqlite3_close refuses a connection that still has
    // unfinalised statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(reasons, (std::vector<std::string>{"duplicate key", "length"}));
}

TEST_F(IsamFiles, RebuildOfAnOpenSetIsRefused) {
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    EXPECT_EQ(RebuildIFile(def), status::kSetInUse);
}

TEST_F(IsamFiles, SetHeldByAnotherConnectionIsLockedNotDamaged) {
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    // A second definition over the same folder, hence the same files, while the first one still
    // holds them open.
    SetDefinition again = testSet(folder.path(), 20);
    EXPECT_EQ(IsamOpenSet(again), status::kFileLocked);
    // A create moves damaged files aside, so it must tell a lock from damage; otherwise it would
    // take the files away from the program using them.
    EXPECT_EQ(IsamCreateSet(again), status::kFileLocked);
    std::filesystem::path aside = DataFilePath(def);
    aside += ".damaged";
    EXPECT_FALSE(std::filesystem::exists(aside));
    Record r{};
    EXPECT_EQ(IsamReadByKey(1, key1(5, 1), r), status::kOk);
}

TEST_F(IsamFiles, CommitRefusedStoresNothing) {
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    // Returning false at a stage refuses the commit there, and true lets it go on. The string_view
    // makes this a comparison of text, not of pointers.
    setCommitHookForTesting([](const char* stage) { return std::string_view(stage) != "before-commit"; });
    EXPECT_EQ(IsamAddRecord(0, makeRecord(31, 1)), status::kWriteError);
    // The hook stays set until replaced, so it is removed before anything else commits. The check
    // above is an EXPECT, so this line is reached even when it fails.
    setCommitHookForTesting(nullptr);
    Record r{};
    // Looked for twice: here in the set still open, and below after a reopen, when only what
    // reached the files counts.
    EXPECT_EQ(IsamReadByKey(1, key1(31, 1), r), status::kNotFound);
    ASSERT_EQ(IsamCloseSet(def), status::kOk);
    expectSound(30);
}

// The two files of a set commit one after the other; a crash between them leaves one a generation
// ahead. Both orders are made here by hand and repaired on open.
TEST_F(IsamFiles, DataFileCommittedAloneKeepsItsRecord) {
    const Record extra = makeRecord(31, 1, "n", 31);
    std::string sql = "INSERT INTO records(data) VALUES(x'";
    for (std::uint8_t b : extra) {
        // Two hex digits and the terminating zero: byte 31 becomes "1f" inside the x'...' literal.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        sql += hex;
    }
    // Raising the generation with the insert leaves the data file as a finished commit would, one
    // ahead of the index file.
    sql += "'); UPDATE isam_meta SET value=value+1 WHERE name='generation';";
    tamper(DataFilePath(def), sql.c_str());
    expectSound(31);
}

TEST_F(IsamFiles, IndexFileCommittedAloneIsDropped) {
    // The entry points at position 999, where no record exists, and the index file is now the one
    // ahead. The data file decides, so the entry has to go.
    tamper(IndexFilePath(def), "INSERT INTO ix1 VALUES(x'0102030405', 999);"
                               "UPDATE isam_meta SET value=value+1 WHERE name='generation';");
    expectSound(30);
    ASSERT_EQ(IsamOpenSet(def), status::kOk);
    Record r{};
    int n = 0;
    // An entry left over would make the walk count 31 or stop early with an error; either way n
    // would not be 30.
    for (Status s = FirstRecord(1, r); s == status::kOk; s = IsamNextRecord(1, r)) ++n;
    EXPECT_EQ(n, 30);
}

// A child process writes and is killed at one step of its last write; the parent reopens the set.
struct KillCase {
    // Must match the text the engine passes to the hook, as killAtStage compares against it.
    const char* stage;
    int expectedRecords;   // 30 stored before, the killed write's record 31 present or not
};

// How many passes through the stage are let by before the kill; 0 kills at the first one.
int g_writesBeforeKill = 0;
// Has to be set before the hook is installed, since a string_view cannot be compared with a null
// pointer. The child sets its own copy, so the parent's stays null.
const char* g_killStage = nullptr;

bool killAtStage(const char* stage) {
    // The counter drops only when the stage matches, because && stops at the first false. With 0
    // the first match makes it -1 and kills; with 2 the third would. SIGKILL cannot be caught, so
    // no destructor or close tidies the files.
    if (std::string_view(stage) == g_killStage && --g_writesBeforeKill < 0) ::kill(::getpid(), SIGKILL);
    return true;
}

TEST_F(IsamFiles, ProcessKilledDuringAWriteLosesAtMostThatWrite) {
    const KillCase cases[] = {
        {"begin", 30},
        {"before-commit", 30},
        {"after-commit", 31},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.stage);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The engine is started afresh in the child, because SQLite connections must not be
            // carried across a fork. The parent has the set closed at this point.
            CloseISAM();
            InitISAM(18, 40, 8);
            // _exit ends the child without running the exit handlers and test code inherited from
            // the parent. The code 3 then appears in the parent's message.
            if (IsamOpenSet(def) != status::kOk) ::_exit(3);
            g_killStage = c.stage;
            g_writesBeforeKill = 0;
            // Installed after the open, so that the kill falls in the write of record 31 and not
            // in anything the open commits.
            setCommitHookForTesting(&killAtStage);
            (void)IsamAddRecord(0, makeRecord(31, 1));
            ::_exit(4);   // not reached: the hook kills the process
        }
        int wstatus = 0;
        // The parent waits for the child's end before it opens the set, as a living child would
        // still hold the files.
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(wstatus)) << "exit " << WEXITSTATUS(wstatus);
        expectSound(c.expectedRecords);
        // Put the files back for the next case.
        ASSERT_EQ(IsamOpenSet(def), status::kOk);
        Record r{};
        // Record 31 is there after the "after-commit" case alone. The read makes it the current
        // record, which is the one the delete removes.
        if (IsamReadByKey(1, key1(31, 1), r) == status::kOk) {
            ASSERT_EQ(IsamDeleteRecord(0), status::kOk);
        }
        ASSERT_EQ(IsamCloseSet(def), status::kOk);
    }
}

TEST_F(IsamFiles, ProcessKilledAtAnyMomentLeavesConsistentFiles) {
    // Children write a stream of records and are killed after a growing delay; each time the set
    // reopens with every index agreeing with the records.
    for (int round = 0; round < 8; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CloseISAM();
            InitISAM(18, 40, 8);
            if (IsamOpenSet(def) != status::kOk) ::_exit(3);
            // The loop has no end of its own; the parent's kill stops it. Each turn adds a record,
            // deletes it and adds another under the same owner, so a kill can fall in either kind
            // of write. Round 2 starts at owner 201000, clear of the owners of earlier rounds.
            for (int i = 0;; ++i) {
                (void)IsamAddRecord(0, makeRecord(1000 + round * 100000 + i, 1, "stream"));
                Record r{};
                if (IsamReadByKey(1, key1(1000 + round * 100000 + i, 1), r) == status::kOk) (void)IsamDeleteRecord(0);
                (void)IsamAddRecord(0, makeRecord(1000 + round * 100000 + i, 2, "stream"));
            }
        }
        ::usleep(useconds_t(20000 + round * 15000));
        ::kill(pid, SIGKILL);
        // The delay before the kill grows from 20 ms in round 0 to 125 ms in round 7, so the
        // rounds are cut off at different points.
        int wstatus = 0;
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        ASSERT_EQ(IsamOpenSet(def), status::kOk);
        const std::int64_t records = IsamActiveRecords(0);
        // How many stream records were stored depends on timing, so only the thirty that no child
        // touches can be required.
        EXPECT_GE(records, 30);
        for (int index : {1, 2, 3}) {
            std::int64_t n = 0;
            Record r{};
            // Kept outside the loop so that its last value can be checked: kNotFound is the normal
            // end of a walk, anything else a failure partway.
            Status s = FirstRecord(index, r);
            for (; s == status::kOk; s = IsamNextRecord(index, r)) ++n;
            EXPECT_EQ(s, status::kNotFound) << "walk of index " << index << " ended in an error";
            EXPECT_EQ(n, records) << "index " << index;
        }
        ASSERT_EQ(IsamCloseSet(def), status::kOk);
    }
}

TEST_F(IsamFiles, ProcessKilledInTheMiddleOfABracketLosesTheWholeBracket) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CloseISAM();
        InitISAM(18, 40, 8);
        if (IsamOpenSet(def) != status::kOk) ::_exit(3);
        IsamBeginTransaction();
        // None of these fifty adds is committed, so not one may be found after the kill.
        for (int i = 100; i < 150; ++i) (void)IsamAddRecord(0, makeRecord(i, 1));
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    // A child that failed to open the set would also leave thirty records; the signal shows that
    // it got as far as the bracket.
    ASSERT_TRUE(WIFSIGNALED(wstatus));
    expectSound(30);
}

}  // namespace
}  // namespace orveld::isam
