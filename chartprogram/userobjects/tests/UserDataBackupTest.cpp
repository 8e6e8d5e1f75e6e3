/*
 * Checks that user objects survive being written to a zip, imported again, passed between stations
 * and restored from a route snapshot. The usual path is to store objects, run BackupUserData,
 * empty the database and import the file, then compare records, counters and message boxes. An
 * import can return true and still have failed, so the outcome is read from TransferErrorCode as
 * well. The target path, the recorded boxes and the error code are shared state that outlives one
 * run, so tests with several runs reset what they compare. Further tests feed hand-built bytes to
 * ParseBackupSet, import route text files, and damage the two snapshot files before an undo.
 */
#include "UserDataTestSupport.h"

#include "chartprogram/common/Crc32.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/BackupSet.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <filesystem>
#include <map>

namespace orveld {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Adds to the base fixture a scripted answer to the copy question and helpers that write, unpack
// and forge backup archives. The archives lie directly under the home folder, outside Data_A, so
// they outlast freshDatabase.
class UserDataBackupTest : public UserDataFixture {
protected:
    void SetUp() override {
        UserDataFixture::SetUp();
        // The handler reads answer at the moment a question comes, not when it is installed, so a
        // test can change its reply between two imports. It is set after the base SetUp has run.
        SetCopyQuestionHandler([this](const CopyQuestion& q) {
            questions.push_back(q);
            return answer;
        });
    }
    // Stores an object header and then its points, numbered from 1 and stepping 0.01 degrees
    // north: a track at latitude 58.0 with 5 points gets 58.01 to 58.05. For a symbol the points
    // argument is what symbolCode() returns later, so the 48 given here is a symbol code. The
    // returned id is the one asked for, not one read back, and so holds only while that id is
    // free.
    std::uint32_t addObject2(std::uint16_t kind, std::uint32_t id, double lat, double lon, std::uint16_t type,
                             std::uint32_t time, std::uint16_t points = 0, const char* name = "") {
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setFirstLatitude(units(lat));
        r.setFirstLongitude(units(lon));
        r.setType(type);
        r.setCreationTime(time);
        r.setPointCount(points);
        r.setName(name);
        // A value-returning function cannot use ASSERT_EQ, so a failed insert is recorded here and
        // the helper runs on.
        EXPECT_EQ(db().AddObjectRecordStepping(r), 0);
        for (std::uint16_t i = 1; i <= points; ++i) addPoint(id, i, units(lat + 0.01 * i), units(lon));
        return id;
    }
    // A world of each kind: a route with info, index line and remark, a track, a symbol, a line.
    void makeWorld() {
        // The creation time 1000 lies far below kCheckedRouteTime, which lets the round trip show
        // that the backup raises it.
        storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.0}}, "Harbour", 20, 20, 30, 100, 1000);
        db().WriteInfo(501, 1, "{FR}Oslo\r\nStart");
        db().WriteInfo(501, 2, "Mid point");
        // This point is stored so that the round trip can show it staying out of the backup: after
        // the import 501 has its 3 waypoints and nothing more.
        storeCriticalPoint(501, 501, 1, 100);
        UserObjectRecord ix;
        ix.setKind(kObjectIndexLine);
        ix.setId(200001);
        ix.setFirstLatitude(units(59.1));
        ix.setFirstLongitude(units(10.2));
        ix.setOwningRouteId(501);
        ix.setWaypointNumber(1);
        // ASSERT_EQ leaves makeWorld, not the test that called it; after a failure here the
        // tracks, the symbol and the line are missing and the caller still goes on.
        ASSERT_EQ(db().AddObjectRecordStepping(ix), 0);
        // Both tracks are 200 days old, given in seconds. That age makes 1001 eligible for the
        // move to the deleted store, in contrast to the one-hour-old track added there.
        addObject2(kObjectTrack, 1001, 58.0, 9.0, 1, kNow - 200 * 86400, 5, "Old track");
        db().WriteInfo(1001, 0, "track note");
        addObject2(kObjectTrack, 1002, 58.5, 9.0, 1, kNow - 200 * 86400, 1, "One point");
        addObject2(kObjectSymbol, 20001, 57.0, 8.0, 2, kNow - 100, 48, "Buoy");
        addObject2(kObjectLineOrArea, 10001, 56.0, 7.0, 3, kNow - 100, 3, "Fence");
    }
    // The flags of BackupUserData are positional. As the tests use them, the first moves objects
    // to the deleted store, the second is true to write and false to read, the third and fourth
    // are the two selection flags, the fifth goes with the question about an existing target, and
    // the sixth applies the limited area. The seventh chooses tracks, the eighth routes, the ninth
    // and tenth the other kinds, and the twelfth imports a single object.
    bool backupTo(const std::string& name, bool displaySelection = false, bool marked = false) {
        userDataState().paths.targetPath = (home.path() / name).string();
        return BackupUserData(false, true, displaySelection, marked, false, false, true, true, true, true, false, false);
    }
    // A true result does not mean that anything was imported: a file that is no zip gives true as
    // well, with TransferErrorCode at 1. Callers that care must read the code.
    bool importFrom(const std::string& name) {
        userDataState().paths.targetPath = (home.path() / name).string();
        return BackupUserData(false, false, false, false, false, false, true, true, true, true, false, false);
    }
    // Gives the test an empty database in the same home folder, standing for a second installation
    // that receives the archive. It leaves boxes, questions and the transfer error code alone, so
    // tests clear those themselves.
    void freshDatabase() {
        resetObjectDatabaseForTesting();
        fs::remove_all(home.path() / "Data_A");
        db().OpenUserDatabase(userDatabaseNames(home.path()));
        // The clock and the unit3 hook are set again once the database has been reopened, so that
        // an import after the reset runs under the fixture's fixed time.
        db().now = [this] { return now; };
        db().unit3 = [] { return false; };
    }
    // Returns the raw bytes of the backup set. It unpacks entry 0, so it suits archives whose
    // first entry is the set, not those made by writeSetZip with an extra name.
    std::string setOf(const std::string& zipName) {
        zip::ZipReader z;
        EXPECT_EQ(z.open((home.path() / zipName).string()), zip::ZipResult::kOk);
        const fs::path out = home.path() / "unpacked";
        fs::create_directories(out);
        std::string written;
        EXPECT_EQ(z.extractToFolder(0, out.string(), &written), zip::ZipResult::kOk);
        return home.readFile("unpacked/quarnv.dat");
    }
    void writeSetZip(const std::string& name, const std::string& set, const std::string& extraName = "") {
        zip::ZipWriter w;
        ASSERT_EQ(w.open((home.path() / name).string()), zip::ZipResult::kOk);
        // The extra entry goes in first, which puts the set at index 1. An import that simply took
        // the first entry would get the wrong file.
        if (!extraName.empty()) ASSERT_EQ(w.addBytes(extraName, "extra"), zip::ZipResult::kOk);
        ASSERT_EQ(w.addBytes("quarnv.dat", set), zip::ZipResult::kOk);
        ASSERT_EQ(w.commit(), zip::ZipResult::kOk);
    }
    // Returns copies in the order shown, so the result stays usable after boxes is cleared.
    std::vector<os::MessageBoxRequest> boxesCaptioned(const std::string& caption) {
        std::vector<os::MessageBoxRequest> out;
        for (const auto& b : boxes)
            if (b.caption == caption) out.push_back(b);
        return out;
    }

    std::vector<CopyQuestion> questions;
    // No is the default, so a newer object in the database is kept unless a test chooses
    // otherwise.
    CopyAnswer answer = CopyAnswer::No;
};

// Takes makeWorld through a zip into an empty database. The route and its index line must keep
// their ids; the other objects are found by kind, since their ids after the import are not part of
// the promise.
TEST_F(UserDataBackupTest, BackupAndImportRoundTripEveryKind) {
    makeWorld();
    ASSERT_TRUE(backupTo("backup.zip"));
    const auto transferred = boxesCaptioned("Transferred");
    ASSERT_EQ(transferred.size(), 1u);
    // The two lines are the fence and the index line, which is counted under lines although it
    // belongs to route 501.
    EXPECT_EQ(transferred[0].text, "routes:1 tracks:1 symbols:1 lines:2 error:0") << "the one-point track is not written";
    EXPECT_TRUE(home.exists("backup.txt"));
    const std::string summary = home.readFile("backup.txt");
    // rfind with position 0 can match only at the start of the text, so a result of 0 means the
    // summary begins with these words.
    EXPECT_EQ(summary.rfind("Orveld backup ", 0), 0u);
    EXPECT_NE(summary.find(": \r\n--> " + (home.path() / "backup.txt").string() + "\r\n"), std::string::npos);
    EXPECT_NE(summary.find("\r\nAll after "), std::string::npos);
    EXPECT_NE(summary.find("1 routes\r\n"), std::string::npos);
    EXPECT_NE(summary.find("1 tracks, \r\n"), std::string::npos);
    // The summary file ends with a zero byte, so code that compares or appends to its whole
    // content must allow for it.
    EXPECT_EQ(summary.back(), '\0');

    freshDatabase();
    boxes.clear();
    ASSERT_TRUE(importFrom("backup.zip"));
    EXPECT_EQ(TransferErrorCode(), 0);
    // The index line came with its route: its own entry meets it at the same place and time.
    EXPECT_EQ(boxesCaptioned("Transferred").at(0).text, "routes:1 tracks:1 symbols:1 lines:1 error:0");
    UserObjectRecord route;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 501, route)) << "a checked route keeps its id";
    // The stored 1000 is replaced by kCheckedRouteTime + 1 when the backup is written. A time
    // above that limit marks the route as carrying a check value.
    EXPECT_EQ(route.creationTime(), kCheckedRouteTime + 1) << "time 1000 became 1328800001";
    EXPECT_EQ(route.pointCount(), 3);
    EXPECT_EQ(countPoints(501), 3) << "critical points are not in the backup";
    std::string info;
    ASSERT_TRUE(db().ReadInfo(501, 1, info));
    EXPECT_EQ(info, "{FR}Oslo\r\nStart");
    ASSERT_TRUE(db().ReadInfo(501, 2, info));
    EXPECT_EQ(info, "Mid point");
    UserObjectRecord ix;
    ASSERT_TRUE(db().ReadObject(kObjectIndexLine, 200001, ix));
    EXPECT_EQ(ix.owningRouteId(), 501u);
    const R_typ& loaded = load(501);
    EXPECT_EQ(loaded.count, 3);
    EXPECT_EQ(loaded.wp[1].remark, "Mid point");
    int tracks = 0, symbols = 0, lines = 0;
    UserObjectRecord r;
    // Walks the objects by kind and id until the index returns a non-zero status. The record r is
    // also the cursor for the next step, so the body must not overwrite it.
    for (auto s = isam::FirstRecord(kObjectKindIdIndex, r.bytes); s == 0; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes)) {
        if (r.kind() == kObjectTrack) {
            ++tracks;
            EXPECT_EQ(r.name(), "Old track");
            EXPECT_EQ(countPoints(r.id()), 5);
            ASSERT_TRUE(db().ReadInfo(r.id(), 0, info));
            EXPECT_EQ(info, "track note");
        }
        if (r.kind() == kObjectSymbol) {
            ++symbols;
            EXPECT_EQ(r.symbolCode(), 48);
        }
        if (r.kind() == kObjectLineOrArea) {
            ++lines;
            EXPECT_EQ(countPoints(r.id()), 3);
        }
    }
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(symbols, 1);
    EXPECT_EQ(lines, 1);
}

// Recomputes the check value of a route by hand and so pins the byte layout: a 64-byte header,
// then for each point 38 bytes, a two-byte text length and the text, then two index-line counts of
// two bytes and the four-byte check value. With two points and no texts the offset runs 64, 104,
// 144, then 148 after the counts, and the set has 152 bytes.
TEST_F(UserDataBackupTest, CheckedRouteTimeAndCheckValueInTheSet) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}}, "R", 0, 20, 30, 100, 1000);
    ASSERT_TRUE(backupTo("b.zip"));
    const std::string set = setOf("b.zip");
    UserObjectRecord written;
    std::memcpy(written.bytes.data(), set.data(), 64);
    EXPECT_EQ(written.creationTime(), 1328800001u);
    std::uint32_t crc = kUserDataCrcStart;
    crc = crc32Over(set.data(), 64, crc);
    std::size_t at = 64;
    for (int i = 0; i < 2; ++i) {
        // The sum covers the header and the 38-byte point records. The length and the text are
        // stepped over, so a changed remark does not alter the check value.
        crc = crc32Over(set.data() + at, 38, crc);
        at += 38;
        // The length is stored low byte first. The casts to an unsigned byte matter where char is
        // signed: without them a byte of 0x80 or more would be sign-extended and spoil the result.
        // The bytes 05 01 give 261.
        const std::uint16_t length = std::uint16_t(std::uint8_t(set[at]) | std::uint8_t(set[at + 1]) << 8);
        at += 2 + length;
    }
    at += 4;   // the two index-line counts, 0 and 0
    // The set must end exactly behind the check value; this also keeps the copy below from reading
    // past the end.
    ASSERT_EQ(set.size(), at + 4);
    std::uint32_t stored = 0;
    std::memcpy(&stored, set.data() + at, 4);
    EXPECT_EQ(stored, crc);
}

// Shows that an import recognises an object by its place and not by its id: 20012 and 20013 stand
// where 20002 and 20003 stood. An equal object is passed over silently, while a newer one in the
// database raises the copy question.
TEST_F(UserDataBackupTest, ReplaceRulesAndYesToAllLastOneRun) {
    addObject2(kObjectSymbol, 20001, 57.0, 8.0, 2, kNow - 100, 48, "Equal");
    addObject2(kObjectSymbol, 20002, 57.1, 8.0, 2, kNow - 100, 48, "Older1");
    addObject2(kObjectSymbol, 20003, 57.2, 8.0, 2, kNow - 100, 48, "Older2");
    ASSERT_TRUE(backupTo("b.zip"));
    // In the database: the same first symbol, newer copies of the other two.
    db().DeleteUserObject(kObjectSymbol, 20002);
    db().DeleteUserObject(kObjectSymbol, 20003);
    addObject2(kObjectSymbol, 20012, 57.1, 8.0, 2, kNow, 48, "Newer1");
    addObject2(kObjectSymbol, 20013, 57.2, 8.0, 2, kNow, 48, "Newer2");

    answer = CopyAnswer::YesToAll;
    ASSERT_TRUE(importFrom("b.zip"));
    ASSERT_EQ(questions.size(), 1u) << "no question for the equal one, one for the older ones";
    EXPECT_EQ(questions[0].caption, "Replace symbol 20012");
    EXPECT_EQ(questions[0].name, "Newer1");
    // Two, not three: the equal symbol is neither asked about nor counted. The set's older copies
    // have replaced both newer ones, which is why their ids are gone.
    EXPECT_EQ(LastBackupCounts().symbols, 2);
    EXPECT_FALSE(objectExists(kObjectSymbol, 20012));
    EXPECT_FALSE(objectExists(kObjectSymbol, 20013));
    EXPECT_TRUE(objectExists(kObjectSymbol, 20001));

    // The next run asks again.
    questions.clear();
    answer = CopyAnswer::No;
    UserObjectRecord r;
    // Starts at the first symbol, since no id is below 0, and stops at the first record of another
    // kind. Rewriting during the walk works because the creation time is not part of the kind and
    // id key, and the change is made in a copy so that r stays the cursor.
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectSymbol, 0), r.bytes);
         s == 0 && r.kind() == kObjectSymbol; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes)) {
        if (r.name() == "Equal") continue;
        UserObjectRecord newer = r;
        newer.setCreationTime(kNow + 10);
        (void)isam::IsamRewriteRecord(kObjectsFile, newer.bytes);
    }
    ASSERT_TRUE(importFrom("b.zip"));
    EXPECT_EQ(questions.size(), 2u) << "\"No\" holds for one object only";
    EXPECT_EQ(LastBackupCounts().symbols, 0);
}

// With the display selection the route in the editor, here 501, is the one written. The marking
// flag then sets its type to 27 in the database, the same type a route received from the partner
// station gets.
TEST_F(UserDataBackupTest, DisplaySelectionWritesTheEditedRouteAndMarksOnlyIt) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}}, "Chosen");
    storeRoute(502, {{11.0, 59.0}, {11.5, 59.2}}, "Other");
    load(501);
    ASSERT_TRUE(backupTo("sel.zip", true, true));
    EXPECT_TRUE(boxesCaptioned("Transferred").empty()) << "no count box with marked routes";
    const std::string summary = home.readFile("sel.txt");
    EXPECT_NE(summary.find("1 route Chosen\r\n"), std::string::npos);
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 501, r));
    EXPECT_EQ(r.type(), 27);
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 502, r));
    EXPECT_EQ(r.type(), 2) << "the route not written stays unmarked";
    int entries = 0;
    EXPECT_EQ(ParseBackupSet(setOf("sel.zip"), false, [&](BackupEntry&) { return ++entries, true; }), 0);
    EXPECT_EQ(entries, 1);
}

// Kind 4 is put in through the isam layer directly, past the stepping insert used elsewhere. The
// backup still succeeds, counts the record as an error and leaves it where it was.
TEST_F(UserDataBackupTest, UnusedKindsAreCountedNotDeleted) {
    UserObjectRecord r;
    r.setKind(4);
    r.setId(4444);
    r.setType(1);
    ASSERT_EQ(isam::IsamAddRecord(kObjectsFile, r.bytes), 0);
    ASSERT_TRUE(backupTo("b.zip"));
    EXPECT_EQ(LastBackupCounts().errors, 1);
    EXPECT_TRUE(objectExists(4, 4444));
}

// Moves tracks to the deleted store; the other kinds are not chosen, so route 501 stays. Of the
// three tracks the summary counts one: 1001 is old and has 5 points, 1002 has a single point, and
// 1003 is an hour old.
TEST_F(UserDataBackupTest, MoveToDeletedStoreDeletesOnlyWhatWasStoredAndKeepsRecentTracks) {
    makeWorld();
    addObject2(kObjectTrack, 1003, 58.7, 9.0, 1, kNow - 3600, 4, "Recent");
    UserObjectRecord recent;
    ASSERT_TRUE(db().ReadObject(kObjectTrack, 1003, recent));
    recent.setLength(50);
    (void)isam::IsamRewriteRecord(kObjectsFile, recent.bytes);
    // The empty path shows that a move does not use the chosen target: the archive appears as
    // data/deleted.zip with its summary beside it.
    userDataState().paths.targetPath = "";
    ASSERT_TRUE(BackupUserData(true, true, false, false, false, false, true, false, false, false, false, false));
    EXPECT_TRUE(home.exists("data/deleted.zip"));
    const std::string summary = home.readFile("data/deleted.txt");
    EXPECT_NE(summary.find("1 tracks, "), std::string::npos) << "the kept track is not counted";
    EXPECT_FALSE(objectExists(kObjectTrack, 1001));
    EXPECT_TRUE(objectExists(kObjectTrack, 1003)) << "a recent track is kept";
    EXPECT_TRUE(objectExists(kObjectRoute, 501));
}

// Objects may leave the database only after their archive has been written. If deletion ran first
// or ignored the zip result, this failure would lose every chosen object.
TEST_F(UserDataBackupTest, ZipFailureIsReportedAndNothingIsDeleted) {
    makeWorld();
    userDataState().paths.targetPath = (home.path() / "no" / "folder" / "x.zip").string();
    fs::create_directories(home.path() / "data");
    // The store of deleted objects cannot be written: a folder stands under its name.
    fs::create_directories(home.path() / "data" / "deleted.zip");
    EXPECT_FALSE(BackupUserData(true, true, false, false, false, false, true, true, true, true, false, false));
    EXPECT_TRUE(objectExists(kObjectTrack, 1001)) << "nothing leaves the database";
    EXPECT_TRUE(boxesCaptioned("Transferred").empty());
    // Stops the test before back() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Error zip !");
}

// Covers three cases where BackupUserData returns false: no kind chosen, a target that does not
// end in zip, and an existing file whose replacement is declined.
TEST_F(UserDataBackupTest, EarlyReturns) {
    makeWorld();
    userDataState().paths.targetPath = (home.path() / "b.zip").string();
    EXPECT_FALSE(BackupUserData(false, true, false, false, false, false, false, false, false, false, false, false))
        << "nothing chosen";
    userDataState().paths.targetPath = (home.path() / "b.dat").string();
    EXPECT_FALSE(BackupUserData(false, true, false, false, false, false, true, true, true, true, false, false))
        << "not a zip";
    home.writeFile("exists.zip", "old");
    userDataState().paths.targetPath = (home.path() / "exists.zip").string();
    std::vector<std::string> asked;
    // This handler holds a reference to the local vector asked, so it must not be called once the
    // test body has ended.
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return os::MessageResult::No;
    });
    EXPECT_FALSE(BackupUserData(false, true, false, false, true, false, true, true, true, true, false, false));
    ASSERT_EQ(asked.size(), 1u);
    // The old content must still be there, so the target may not be opened for writing before the
    // answer is known.
    EXPECT_EQ(home.readFile("exists.zip"), "old");
}

// The same damaged set gets two treatments, depending on where it came from. From a local file the
// route is stored and the mismatch is shown to the operator; from the partner station the route is
// refused with code 6.
TEST_F(UserDataBackupTest, CheckValueFromALocalFileIsImportedAndToldFromTheStationRefused) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}}, "Crc", 0, 20, 30, 100, kNow);
    ASSERT_TRUE(backupTo("good.zip"));
    std::string set = setOf("good.zip");
    // Offset 74 lies inside the first point's 38 bytes, which run from 64 to 101 and are covered
    // by the check value. One flipped bit there leaves the lengths intact, so the set still parses
    // and the check alone fails.
    set[64 + 10] ^= 0x01;   // a latitude byte of point 1
    writeSetZip("bad.zip", set);
    freshDatabase();
    boxes.clear();
    ASSERT_TRUE(importFrom("bad.zip"));
    EXPECT_TRUE(objectExists(kObjectRoute, 501)) << "a local file's route is imported";
    EXPECT_EQ(LastLocalCheckMismatch(), "Crc");
    EXPECT_FALSE(boxesCaptioned("quarnv.dat").empty()) << "and the operator is told";
    EXPECT_EQ(TransferErrorCode(), 0);

    freshDatabase();
    host.partner = "192.168.10.2";
    // The call returns true although the route is refused: the sender was accepted, and the fault
    // is in the content. The error code tells the two apart.
    ASSERT_TRUE(ImportReceivedTransfer((home.path() / "bad.zip").string(), "192.168.10.2"));
    EXPECT_FALSE(objectExists(kObjectRoute, 501)) << "from the other station it is refused";
    EXPECT_EQ(TransferErrorCode(), 6);
    ShowTransferError();
    EXPECT_EQ(boxes.back().text, "CRC checksum error !");
    EXPECT_EQ(boxes.back().icon, os::MessageIcon::Error);
    EXPECT_EQ(TransferErrorCode(), 0) << "shown once";
}

// A transfer from a sender other than the partner returns false and stores nothing. The refused
// call comes first, so the route found later must stem from the second one.
TEST_F(UserDataBackupTest, StationTransferIsTakenOnlyFromThePartnerAndAnswered) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}}, "Rep", 0, 20, 30, 100, kNow);
    ASSERT_TRUE(backupTo("t.zip"));
    freshDatabase();
    host.partner = "192.168.10.2";
    host.stationConnected = true;
    EXPECT_FALSE(ImportReceivedTransfer((home.path() / "t.zip").string(), "192.168.10.99"));
    EXPECT_FALSE(objectExists(kObjectRoute, 501));
    // Makes 501 the monitored route before the transfer arrives. The import still stores the
    // route, but leaves code 7 behind, which ShowTransferError turns into a warning and not an
    // error.
    Route1().id = 501;
    ASSERT_TRUE(ImportReceivedTransfer((home.path() / "t.zip").string(), "192.168.10.2"));
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 501, r));
    EXPECT_EQ(r.type(), 27) << "sent by the partner station";
    // The reply to the partner carries the id of the stored route as its last field.
    EXPECT_EQ(host.stationSent, (std::vector<std::string>{"$PZQNZ,8,501\r\n"}));
    EXPECT_EQ(TransferErrorCode(), 7) << "the monitored route's id";
    EXPECT_EQ(userDataState().routes.replicationCountdown, 6);
    ShowTransferError();
    EXPECT_EQ(boxes.back().caption, "Warning Primary Route!");
    EXPECT_EQ(boxes.back().icon, os::MessageIcon::Warning);
}

// The set is picked out of the archive by name, and other entries must not reach the Temp folder.
// A file that is no zip at all ends with code 1, though the import itself returns true.
TEST_F(UserDataBackupTest, OnlyTheSetIsTakenOutOfAnArchive) {
    std::string set;
    writeSetZip("two.zip", set, "evil.sh");
    ASSERT_TRUE(importFrom("two.zip"));
    EXPECT_FALSE(home.exists("Temp/evil.sh"));
    EXPECT_EQ(TransferErrorCode(), 0);
    home.writeFile("notzip.zip", "not a zip at all");
    ASSERT_TRUE(importFrom("notzip.zip"));
    EXPECT_EQ(TransferErrorCode(), 1);
    ShowTransferError();
    EXPECT_EQ(boxes.back().text, "Error un-zip !");
}

TEST_F(UserDataBackupTest, BrokenSetsEndTheImportWithTheirCode) {
    makeWorld();
    ASSERT_TRUE(backupTo("w.zip"));
    const std::string good = setOf("w.zip");
    // Each case names the damage, the bytes and the expected code. A cut or an unknown kind gives
    // 2, a point text that is too long 3, and an object text that is too long 5. The first cut
    // falls inside the 64-byte header, the second at byte 84, inside the first point record.
    struct Case {
        const char* what;
        std::string set;
        int code;
    } cases[] = {
        {"cut inside the first record", good.substr(0, 30), 2},
        {"cut inside the points", good.substr(0, 64 + 20), 2},
        {"kind 0", std::string(64, '\0'), 2},
        {"kind 11", [] { UserObjectRecord r; r.setKind(11); return std::string(r.bytes.begin(), r.bytes.end()); }(), 2},
        {"point info too long", [] {
             UserObjectRecord r;
             r.setKind(kObjectRoute);
             r.setType(2);
             r.setCreationTime(kCheckedRouteTime + 5);
             r.setPointCount(1);
             std::string s(r.bytes.begin(), r.bytes.end());
             s += std::string(38, '\0');
             // The low byte comes first: 0xC1 is 193 and 0x12 times 256 is 4608, together 4801. No
             // text follows, so getting 3 instead of the code for a cut set shows that the length
             // is judged before the text is looked for.
             s += std::string("\xC1\x12", 2);   // 4801
             return s;
         }(), 3},
        {"object info too long", [] {
             UserObjectRecord r;
             r.setKind(kObjectSymbol);
             r.setType(1);
             std::string s(r.bytes.begin(), r.bytes.end());
             // The same length as above, placed directly behind the header because a symbol has no
             // point records in the set.
             s += std::string("\xC1\x12", 2);
             return s;
         }(), 5},
    };
    for (const Case& c : cases) {
        freshDatabase();
        // Without this reset, a case that set no code could pass on the code left by the case
        // before it.
        SetTransferErrorCode(0);
        writeSetZip("broken.zip", c.set);
        ASSERT_TRUE(importFrom("broken.zip")) << c.what;
        EXPECT_EQ(TransferErrorCode(), c.code) << c.what;
    }
}

// The three symbols share latitude 57, inside the band from 56 to 58, so longitude alone decides.
// With limits of 6 and 10 degrees east, the symbol at 8 is taken, while 12 lies beyond the east
// limit and 4 beyond the west one.
TEST_F(UserDataBackupTest, ImportTestsTheLimitedAreaLongitudesAsTheBackupDoes) {
    addObject2(kObjectSymbol, 20001, 57.0, 8.0, 2, kNow, 48, "Inside");
    addObject2(kObjectSymbol, 20002, 57.0, 12.0, 2, kNow, 48, "East");
    addObject2(kObjectSymbol, 20003, 57.0, 4.0, 2, kNow, 48, "West");
    ASSERT_TRUE(backupTo("a.zip"));
    freshDatabase();
    LimitedArea& a = userDataState().area;
    a.south = units(56.0);
    a.north = units(58.0);
    a.west = units(6.0);
    a.east = units(10.0);
    userDataState().paths.targetPath = (home.path() / "a.zip").string();
    ASSERT_TRUE(BackupUserData(false, false, false, false, false, true, true, true, true, true, false, false));
    EXPECT_EQ(LastBackupCounts().symbols, 1);
}

// The transfer file goes out only if the partner address has at least 10 characters. The first
// address has 8 and sends nothing; the second has 12 and sends one archive.
TEST_F(UserDataBackupTest, SendTransferDataNeedsAPartnerAddress) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}}, "Rep");
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 501, r));
    // Type 27 marks the route for the transfer, as the backup does for a selected route; the set
    // sent must hold exactly this one entry.
    r.setType(27);
    (void)isam::IsamRewriteRecord(kObjectsFile, r.bytes);
    host.partner = "10.0.0.1";
    SendTransferData(false);
    EXPECT_TRUE(host.ftpFiles.empty()) << "an address shorter than 10 characters";
    host.partner = "192.168.10.2";
    SendTransferData(false);
    ASSERT_EQ(host.ftpFiles.size(), 1u);
    EXPECT_EQ(fs::path(host.ftpFiles[0]).filename(), "TransferData.zip");
    int entries = 0;
    std::string set;
    {
        zip::ZipReader z;
        ASSERT_EQ(z.open(host.ftpFiles[0]), zip::ZipResult::kOk);
        std::string written;
        ASSERT_EQ(z.extractToFolder(0, home.path().string(), &written), zip::ZipResult::kOk);
        set = home.readFile("quarnv.dat");
    }
    EXPECT_EQ(ParseBackupSet(set, false, [&](BackupEntry&) { return ++entries, true; }), 0);
    EXPECT_EQ(entries, 1);
}

// Follows a snapshot from saving to undo. The route file holds the waypoints, and the id file
// holds the number, the name, the operation and whether the route has been restored.
TEST_F(UserDataBackupTest, RouteSnapshotAndUndo) {
    storeRoute(501, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.0}}, "Harbour");
    R_typ& r = load(501);
    SaveRouteSnapshot(0, "delete");
    EXPECT_TRUE(userDataState().replay.snapshotExists);
    ASSERT_TRUE(home.exists("Data/RouteSnapshot.lst"));
    const std::string ini = home.readFile("Data/RouteSnapshot.id");
    EXPECT_NE(ini.find("route_num=501"), std::string::npos);
    EXPECT_NE(ini.find("route_name=Harbour"), std::string::npos);
    EXPECT_NE(ini.find("route_operation=delete"), std::string::npos);
    EXPECT_NE(ini.find("route_restored=0"), std::string::npos);
    db().DeleteUserObject(kObjectRoute, 501);
    // Spoils the loaded route in memory after its stored copy has been deleted. The 3 waypoints
    // counted at the end can then come only from the snapshot file.
    r.count = 1;

    std::vector<std::string> asked;
    os::setMessageBoxHandler([&](const os::MessageBoxRequest& q) {
        asked.push_back(q.caption + "|" + q.text);
        return os::MessageResult::Yes;
    });
    ASSERT_TRUE(UndoRouteOperation());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "Undo route operation?|Undo delete operation on the route 'Harbour'?\nThe restored route will be selected.");
    // The id is taken from the edited route, because a restored route need not get its old number
    // back.
    const std::uint32_t restored = EditedRoute()->id;
    EXPECT_NE(restored, 0u);
    UserObjectRecord o;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, restored, o));
    EXPECT_EQ(o.name(), "Harbour");
    EXPECT_EQ(countPoints(restored), 3);
    EXPECT_NE(home.readFile("Data/RouteSnapshot.id").find("route_restored=1"), std::string::npos);
    for (const std::string& a : asked) EXPECT_EQ(a.find("Import|"), std::string::npos) << "no import box for a snapshot";
}

// Without a snapshot the undo returns false and explains itself in one box, without asking
// anything first.
TEST_F(UserDataBackupTest, UndoWithoutSnapshot) {
    EXPECT_FALSE(UndoRouteOperation());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No route snapshots have been made yet, there is nothing to undo.");
    EXPECT_EQ(boxes[0].caption, "Orveld");
}

// A route file without a route still returns true, so the box is the sign that nothing came in.
// The second file is complete and its route has one waypoint, which is enough here; the refusal of
// a single waypoint further down concerns a file that was cut.
TEST_F(UserDataBackupTest, LstImportMessages) {
    home.writeFile("empty.lst", "$PZQNS,15,1,5930.000,N,01030.000,E,x\r\n");
    userDataState().paths.targetPath = (home.path() / "empty.lst").string();
    ASSERT_TRUE(BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    ASSERT_EQ(boxesCaptioned("Import").size(), 1u);
    EXPECT_EQ(boxesCaptioned("Import")[0].text, "No valid routes were found to import in  '" +
                                                     userDataState().paths.targetPath + "'")
        << "the built-in text ends with a blank";
    home.writeFile("one.lst", "$PZQNR,0,0,Ferry\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n");
    userDataState().paths.targetPath = (home.path() / "one.lst").string();
    ASSERT_TRUE(BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    EXPECT_EQ(boxesCaptioned("Import").back().text, "The route has been imported as 'Ferry'");
}

// Found 2026-12: the demonstration route cut in the middle of a waypoint line was reported only as
// "The route has been imported as ..."; the box now says the file was cut and how many waypoints came in.
TEST_F(UserDataBackupTest, ACutRouteFileIsImportedWithAWarningThatSaysWhatWasTaken) {
    // The line with field 8 opens the route's points but is not counted as a waypoint. Two lines
    // with field 9 are whole and the third breaks off in its longitude, hence the 2 waypoints in
    // the box.
    home.writeFile("TRUNC.lst", "$PZQNR,0,0,DEMO PASSAGE\r\n"
                                "$PZQNP,8,3229.100,S,06104.500,E,20,30,120\r\n"
                                "$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0,L,N,0\r\n"
                                "$PZQNP,9,2800.000,S,06000.000,E,20,30,120,0,L,N,0\r\n"
                                "$PZQNP,9,2300.000,S,058");
    userDataState().paths.targetPath = (home.path() / "TRUNC.lst").string();
    ASSERT_TRUE(BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    const auto found = boxesCaptioned("Import");
    ASSERT_EQ(found.size(), 1u);
    const auto& b = found[0];
    EXPECT_EQ(b.icon, os::MessageIcon::Warning);
    EXPECT_EQ(b.text.rfind("The route has been imported as 'DEMO PASSAGE'\n\nThe file '" + userDataState().paths.targetPath +
                               "' ended inside a waypoint",
                           0),
              0u)
        << b.text;
    EXPECT_NE(b.text.find("2 waypoints were taken"), std::string::npos) << b.text;
}

// Found 2026-12: a route file cut inside its second waypoint still imported as a route of one waypoint.
// Nothing is imported then, and the box says why, whether the import is of one route or of the whole file.
TEST_F(UserDataBackupTest, ARouteFileCutToOneWaypointImportsNothingAndSaysSo) {
    home.writeFile("TRUNC.lst", "$PZQNR,0,0,DEMO PASSAGE\r\n"
                                "$PZQNP,8,3229.100,S,06104.500,E,20,30,120\r\n"
                                "$PZQNP,9,3229.100,S,06104.500,E,20,30,120,0,L,N,0\r\n"
                                "$PZQNP,9,2800.000,S,060");
    // The same file is read in both import modes. With a single object the account of the cut
    // follows the general message and the path; for a whole file it stands alone.
    const struct {
        const char* what;
        bool singleObject;
        const char* before;   // the box's text ahead of the cut's account
    } cases[] = {
        {"one route (route bar, object selection)", true, "No valid routes were found to import in  '"},
        {"the whole file (data page)", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        userDataState().paths.targetPath = (home.path() / "TRUNC.lst").string();
        const std::string path = userDataState().paths.targetPath;
        (void)BackupUserData(false, false, false, false, false, false, false, true, false, false, false, c.singleObject);
        UserObjectRecord r;
        // The database is not emptied between the two cases, so a route stored by either one makes
        // this loop fail.
        for (auto st = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectRoute, 0), r.bytes);
             st == 0 && r.kind() == kObjectRoute; st = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
            ADD_FAILURE() << "route " << r.name() << " was stored";
        const auto found = boxesCaptioned("Import");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].icon, os::MessageIcon::Warning);
        // Builds the whole box text, so a change to the wording of the import message has to be
        // made here too.
        const std::string told = std::string(c.before) + (c.singleObject ? path + "'\n\n" : std::string()) +
                                 "The file '" + path +
                                 "' ended inside a waypoint of the route 'DEMO PASSAGE' (it was cut short): that "
                                 "waypoint was left out, and with 1 waypoint left the route was not imported: a route "
                                 "needs at least two waypoints.";
        EXPECT_EQ(found[0].text, told);
    }
}

// Found 2026-12: a route file of 1500 waypoints was imported as a route of 500, and a name of 45 characters
// stored as its first 30, both without a word. The box now says what was left out and what was cut.
TEST_F(UserDataBackupTest, WhatARouteCannotHoldIsToldOnImport) {
    const auto routeFile = [](const std::string& name, int waypoints) {
        std::string text = "$PZQNR,0,0," + name + "\r\n$PZQNP,8,3000.000,S,06000.000,E,20,30,120\r\n";
        for (int i = 0; i < waypoints; ++i) {
            char line[96];
            // Gives each waypoint its own latitude, one minute further than the last: i of 61
            // gives 31 degrees 01 minute, and the largest, 1499, gives 54 degrees 59 minutes,
            // still a valid latitude.
            std::snprintf(line, sizeof line, "$PZQNP,9,%02d%02d.000,S,06000.000,E,20,30,120,0,L,N,0\r\n", 30 + i / 60, i % 60);
            text += line;
        }
        return text;
    };
    const std::string name45 = "THE VERY LONG PASSAGE FROM DURBAN TO PORT LOU";   // 45 characters
    // The cases lie at the limits: a name of 30 characters with 500 waypoints passes without
    // remark, 501 waypoints lose one, and 1500 lose 1000. In the third case the message about the
    // name comes first, and the one about waypoints already uses the shortened name.
    const struct {
        const char* what;
        std::string name;
        int waypoints;
        int stored;           // waypoints of the stored route
        std::string told;     // the box's text after "The route has been imported as '<stored name>'"
    } cases[] = {
        {"what a route holds", std::string(30, 'R'), 500, 500, ""},
        {"1500 waypoints", "LONG", 1500, 500,
         "\n\nThe route 'LONG' has 1500 waypoints in the file; a route holds at most 500: 500 were taken, the last "
         "1000 were left out. Split the route into parts of at most 500 waypoints to import the rest."},
        {"501 waypoints and a long name", name45, 501, 500,
         "\n\nThe route name '" + name45 + "' has 45 characters; a route name holds at most 30: the route is stored as '" +
             name45.substr(0, 30) + "'.\nThe route '" + name45.substr(0, 30) +
             "' has 501 waypoints in the file; a route holds at most 500: 500 were taken, the last one was left out. "
             "Split the route into parts of at most 500 waypoints to import the rest."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The check below takes the first route in the index, so a route from the previous case
        // must not be left in the database.
        freshDatabase();
        boxes.clear();
        home.writeFile("big.lst", routeFile(c.name, c.waypoints));
        userDataState().paths.targetPath = (home.path() / "big.lst").string();
        ASSERT_TRUE(BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
        const auto found = boxesCaptioned("Import");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, "The route has been imported as '" + c.name.substr(0, 30) + "'" + c.told);
        // An empty told means that nothing was lost, and then the box is plain information; any
        // loss makes it a warning.
        EXPECT_EQ(found[0].icon, c.told.empty() ? os::MessageIcon::Information : os::MessageIcon::Warning);
        UserObjectRecord r;
        ASSERT_EQ(isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectRoute, 0), r.bytes), 0);
        ASSERT_EQ(r.kind(), kObjectRoute);
        EXPECT_EQ(r.name(), c.name.substr(0, 30));
        EXPECT_EQ(countPoints(r.id()), c.stored);
    }
}

// Runs the parser without a database on sets built by hand. Where the two index-line counts behind
// a checked route differ, they are read as the halves of a check value.
TEST(BackupSet, DifferingCountsCarryTheCheckValueOfAnOlderWriter) {
    UserObjectRecord r;
    r.setKind(kObjectRoute);
    r.setType(2);
    r.setCreationTime(kCheckedRouteTime + 7);
    std::string set(r.bytes.begin(), r.bytes.end());
    // Read low byte first, these are the counts 0x1234 and 0x5678. They differ, so the first
    // becomes the upper half and the second the lower half, giving 0x12345678.
    set += std::string("\x34\x12\x78\x56", 4);
    std::uint32_t seen = 0;
    EXPECT_EQ(ParseBackupSet(set, false, [&](BackupEntry& e) {
                  seen = e.storedCheck;
                  return true;
              }),
              0);
    EXPECT_EQ(seen, 0x1234u * 65536u + 0x5678u);
    // The old format: colour 27 is checked, the check value follows the points directly.
    r.setType(27);
    // The time 5 is far below kCheckedRouteTime, so in the old format it must be type 27 that
    // makes the route a checked one. The record has no points, and the sum therefore covers just
    // the 64 header bytes.
    r.setCreationTime(5);
    std::string old(r.bytes.begin(), r.bytes.end());
    const std::uint32_t crc = crc32Over(r.bytes.data(), 64, kUserDataCrcStart);
    old.append(reinterpret_cast<const char*>(&crc), 4);
    bool match = false;
    EXPECT_EQ(ParseBackupSet(old, true, [&](BackupEntry& e) {
                  match = e.checked && e.storedCheck == e.computedCheck;
                  return true;
              }),
              0);
    EXPECT_TRUE(match);
}

}  // namespace
}  // namespace orveld

namespace orveld::testsupport {
namespace {

// Answers Yes to every message box and keeps its caption and text, joined by a bar, in the order
// shown. The tests can thus prove both what was asked and that nothing was asked.
class RouteSnapshotTest : public UserDataFixture {
protected:
    void SetUp() override {
        UserDataFixture::SetUp();
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            asked.push_back(r.caption + "|" + r.text);
            return os::MessageResult::Yes;
        });
    }
    std::vector<std::string> asked;
};

// The id file vouches for the route file beside it, so a failed save must remove the old id file
// as well. Otherwise an undo would offer route 601 with no route file behind it.
TEST_F(RouteSnapshotTest, TheIdFileIsWrittenLastAndAFailedRouteFileLeavesNoPair) {
    storeRoute(601, {{10.0, 59.0}, {10.5, 59.2}}, "Old");
    load(601);
    SaveRouteSnapshot(0, "edit");
    ASSERT_TRUE(ReadRouteSnapshot().present);
    EXPECT_EQ(ReadRouteSnapshot().id, 601u);
    // The route file cannot be written now (a folder stands in its place): the old .id must not stay
    // beside it as if it described the file.
    std::filesystem::remove(home.path() / "Data" / "RouteSnapshot.lst");
    // The inner folder x keeps the blocking folder from being empty, so a plain remove cannot
    // clear it away and the write must fail.
    std::filesystem::create_directories(home.path() / "Data" / "RouteSnapshot.lst" / "x");
    SaveRouteSnapshot(0, "delete");
    EXPECT_FALSE(home.exists("Data/RouteSnapshot.id"));
    EXPECT_FALSE(ReadRouteSnapshot().present);
    EXPECT_FALSE(userDataState().replay.snapshotExists);
}

// The number must be read as a whole: 12x may not count as 12, and -5 may not wrap to a large
// unsigned id. Each of the four values yields 0, which stands for no route, and the undo then
// returns false without a question.
TEST_F(RouteSnapshotTest, AGarbledIdFileIsNothingToUndo) {
    for (const char* number : {"abc", "12x", "", "-5"}) {
        SCOPED_TRACE(number);
        home.writeFile("Data/RouteSnapshot.lst", "$PZQNR,0,0,A\r\n");
        home.writeFile("Data/RouteSnapshot.id", std::string("[RouteSnapshot]\r\nroute_num=") + number + "\r\n");
        EXPECT_EQ(ReadRouteSnapshot().id, 0u);
        asked.clear();
        EXPECT_FALSE(UndoRouteOperation());
        EXPECT_TRUE(asked.empty()) << "no question for a snapshot that names no route";
    }
}

// The restore must take the whole snapshot or nothing. With one of three waypoints unreadable it
// returns 0 and fills the error text, and route 602 keeps its 3 points.
TEST_F(RouteSnapshotTest, AFailingImportKeepsTheStoredRouteAndSaysSo) {
    storeRoute(602, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.4}}, "Keep me");
    load(602);
    SaveRouteSnapshot(0, "edit");
    // One waypoint of the file no longer reads: the import would store a shorter route.
    std::string lst = home.readFile("Data/RouteSnapshot.lst");
    const std::size_t second = lst.find("$PZQNP,9,", lst.find("$PZQNP,9,") + 1);
    ASSERT_NE(second, std::string::npos);
    // The search text is 9 characters long, so this offset is the start of the latitude, whose
    // first two digits are the degrees. The second waypoint is hit, leaving valid ones on both
    // sides.
    lst.replace(second + 9, 2, "99");   // latitude above 90 degrees
    home.writeFile("Data/RouteSnapshot.lst", lst);
    std::string error;
    EXPECT_EQ(RestoreRouteSnapshot(602, error), 0u);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(objectExists(kObjectRoute, 602));
    EXPECT_EQ(countPoints(602), 3);
    // Nothing half imported is left beside it.
    int routes = 0;
    UserObjectRecord r;
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectRoute, 0), r.bytes);
         s == 0 && r.kind() == kObjectRoute; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
        ++routes;
    EXPECT_EQ(routes, 1);
    asked.clear();
    EXPECT_FALSE(UndoRouteOperation());
    // The question, the import's word on the damaged snapshot file, then the refusal.
    ASSERT_EQ(asked.size(), 3u) << [&] {
        std::string all;
        for (const std::string& a : asked) all += a + "\n";
        return all;
    }();
    EXPECT_NE(asked[1].find("RouteSnapshot.lst' is damaged: 1 line could not be read"), std::string::npos) << asked[1];
    EXPECT_EQ(asked[2], "Orveld|" + error);
    EXPECT_TRUE(objectExists(kObjectRoute, 602));
}

// The new route is stored while 603 still exists, so it must get another id. Deleting first would
// leave neither route if the import then failed, the case tested above. At the end the editor
// holds the new id.
TEST_F(RouteSnapshotTest, UndoImportsFirstThenDeletesTheOldRoute) {
    storeRoute(603, {{10.0, 59.0}, {10.5, 59.2}, {11.0, 59.4}}, "Edited");
    load(603);
    SaveRouteSnapshot(0, "edit");
    std::string error;
    const std::uint32_t id = RestoreRouteSnapshot(603, error);
    ASSERT_NE(id, 0u) << error;
    EXPECT_NE(id, 603u);
    EXPECT_FALSE(objectExists(kObjectRoute, 603));
    EXPECT_EQ(countPoints(id), 3);
    EXPECT_EQ(EditedRoute()->id, id);
}

}  // namespace
}  // namespace orveld::testsupport
