// The object database over real files in a temporary program folder.
#include "UserObjectsTestSupport.h"

#include "testing/FullDiskVfs.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <sys/wait.h>

namespace orveld {
namespace {

using namespace testsupport;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ObjectDatabaseTest : public UserObjectsFixture {};

TEST_F(ObjectDatabaseTest, OpeningAnEmptyProgramFolderCreatesEverySet) {
    for (const char* file : {"Data_A/id.dat", "Data_A/id.idx", "Data_A/point.dat", "Data_A/point.idx", "Data_A/info.dat",
                             "Data_A/info.idx", "Replay/aisinfo.dat", "Replay/aisinfo.idx"})
        EXPECT_TRUE(home.exists(file)) << file;
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(FatalStop());
    EXPECT_TRUE(db().IsOpen());
}

TEST_F(ObjectDatabaseTest, DamagedIndexFileIsRebuiltWithoutAMessage) {
    ASSERT_EQ(addObject(kObjectRoute, 5), 0);
    addPoint(5, 1);
    db().CloseUserDatabase();
    writeFile(home.path() / "Data_A/id.idx", std::string(3000, '\x7f'));
    isam::RemoveSetFile(home.path() / "Data_A/point.idx");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(FatalStop());
    EXPECT_TRUE(objectExists(kObjectRoute, 5));
    EXPECT_EQ(countPoints(5), 1);
}

TEST_F(ObjectDatabaseTest, DamagedDataFileIsKeptAsideAndANewSetCreated) {
    ASSERT_EQ(addObject(kObjectRoute, 5), 0);
    db().CloseUserDatabase();
    writeFile(home.path() / "Data_A/id.dat", "damaged");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_FALSE(FatalStop());
    ASSERT_EQ(boxes.size(), 1u) << "the operator is told";
    EXPECT_NE(boxes[0].text.find("the routes, tracks, lines and symbols"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(objectExists(kObjectRoute, 5));
    EXPECT_EQ(readFile(home.path() / "Data_A/id.dat.damaged"), "damaged");
    EXPECT_EQ(addObject(kObjectRoute, 6), 0);
}

// Found 2026-12: a point file cut in half (a full disk, a pulled stick) was moved aside at start and an empty
// one made without a word; every stored track lost its points and nothing said so.
TEST_F(ObjectDatabaseTest, APointFileCutInHalfIsKeptAsideAndTheOperatorToldAndTheLogWritten) {
    ASSERT_EQ(addObject(kObjectTrack, 1001), 0);
    for (int i = 1; i <= 400; ++i) addPoint(1001, std::uint16_t(i), 36000000 + i * 100);
    ASSERT_EQ(countPoints(1001), 400);
    db().CloseUserDatabase();
    const std::filesystem::path point = home.path() / "Data_A/point.dat";
    const std::string whole = readFile(point);
    ASSERT_GT(whole.size(), 4096u);
    const std::string half = whole.substr(0, whole.size() / 2);
    writeFile(point, half);
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_FALSE(FatalStop()) << "the program goes on with the rest";
    ASSERT_EQ(boxes.size(), 1u);
    const std::filesystem::path kept = home.path() / "Data_A/point.dat.damaged";
    EXPECT_EQ(boxes[0].caption, "Object database damaged");
    EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
    EXPECT_EQ(boxes[0].text, DamagedDatabaseFileText(point, kept, kPointsFile));
    for (const std::string& part : {"'" + point.string() + "' is damaged", "kept unchanged as '" + kept.string() + "'",
                                   std::string("the points of the routes, tracks and lines"), std::string("Skylde")})
        EXPECT_NE(boxes[0].text.find(part), std::string::npos) << part << "\n" << boxes[0].text;
    EXPECT_EQ(readFile(kept), half) << "kept byte for byte for the repair";
    EXPECT_TRUE(objectExists(kObjectTrack, 1001)) << "the object file was sound";
    EXPECT_EQ(countPoints(1001), 0);
    const std::string log = readFile(home.path() / "Log" / kUserDatabaseLogName);
    EXPECT_NE(log.find("'" + kept.string() + "'"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    // The next start finds a sound set: no second message, the kept file stays.
    boxes.clear();
    db().CloseUserDatabase();
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readFile(kept), half);
}

// 300 random bytes from byte 12 of the third page on, as a bad sector would leave them.
void damageThirdPage(const std::filesystem::path& file) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes(300, '\0');
    unsigned seed = 12345;
    for (char& c : bytes) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    f.seekp(8204);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Found 2026-12: one bad page in id.dat ended the program at start ("db CreateId ERROR", error 19): the file
// opened and its header was sound, so it was refused as a sound file in the way, and nothing was kept aside.
// A bad page met by the rebuild after a failed write ended it the same way ("db RebuildPoint").
TEST_F(ObjectDatabaseTest, ABadPageInAnObjectOrPointFileIsKeptAsideAtStartAndAtARebuild) {
    struct Case {
        const char* file;
        int dataFile;
        bool atRebuild;   // found by the rebuild after a failed write instead of at start
    } cases[] = {
        {"Data_A/id.dat", kObjectsFile, false},
        {"Data_A/point.dat", kPointsFile, false},
        {"Data_A/id.dat", kObjectsFile, true},
        {"Data_A/point.dat", kPointsFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.atRebuild ? " at a rebuild" : " at start"));
        ASSERT_EQ(isam::IsamBeginTransaction(), 0);   // one commit: the files' content is what matters here
        for (std::uint32_t id = 1001; id <= 1300; ++id) ASSERT_EQ(addObject(kObjectTrack, id), 0);
        for (int i = 1; i <= 400; ++i) addPoint(1001, std::uint16_t(i), 36000000 + i * 100);
        ASSERT_EQ(isam::IsamCommitTransaction(), 0);
        const std::filesystem::path file = home.path() / c.file;
        std::filesystem::path kept = file;
        kept += ".damaged";
        boxes.clear();
        if (c.atRebuild) {
            // Reopened first: the writes are then in the file itself, not in its log still to be copied in.
            db().CloseUserDatabase();
            db().OpenUserDatabase(userDatabaseNames(home.path()));
            damageThirdPage(file);
            db().RebuildUserDatabase();
        } else {
            db().CloseUserDatabase();
            damageThirdPage(file);
            db().OpenUserDatabase(userDatabaseNames(home.path()));
        }
        const std::string damaged = readFile(kept);
        EXPECT_FALSE(FatalStop()) << "the program goes on";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Object database damaged");
        EXPECT_EQ(boxes[0].text, DamagedDatabaseFileText(file, kept, c.dataFile));
        EXPECT_GT(damaged.size(), 8192u) << "kept aside whole";
        // The other file is untouched and the new empty one takes writes.
        if (c.dataFile == kObjectsFile) EXPECT_EQ(countPoints(1001), 400);
        else EXPECT_TRUE(objectExists(kObjectTrack, 1300));
        EXPECT_EQ(addObject(kObjectRoute, 7), 0);
        addPoint(7, 1);
        EXPECT_EQ(countPoints(7), 1);
        // The next case starts from empty sets.
        db().CloseUserDatabase();
        for (const char* f : {"Data_A/id", "Data_A/point", "Data_A/info"})
            for (const char* ext : {".dat", ".idx", ".dat.damaged"}) isam::RemoveSetFile(home.path() / (std::string(f) + ext));
        db().OpenUserDatabase(userDatabaseNames(home.path()));
    }
}

TEST_F(ObjectDatabaseTest, SetThatCannotBeCreatedIsFatalAndTheOtherSetsStillOpen) {
    db().CloseUserDatabase();
    std::filesystem::remove_all(home.path() / "Data_A");
    writeFile(home.path() / "Data_A", "a file where the folder belongs");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_TRUE(FatalStop());
    std::vector<std::string> captions;
    for (const auto& b : boxes) captions.push_back(b.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"db CreateId ERROR", "db CreatePoint ERROR", "db CreateInfo ERROR"}));
    // The engine's number alone told a user nothing: the folder and the system's reason follow it.
    const std::string folderText = "The database files in " + (home.path() / "Data_A").string() +
                                   " cannot be created or opened: Not a directory.";
    for (const auto& b : boxes) EXPECT_NE(b.text.find("\n" + folderText), std::string::npos) << b.text;
    EXPECT_TRUE(home.exists("Replay/aisinfo.dat"));   // the remaining steps still ran
}

TEST_F(ObjectDatabaseTest, IdsAreFreeOverAllKindsAndStableUntilUsed) {
    ASSERT_EQ(addObject(kObjectTrack, 1001), 0);
    ASSERT_EQ(addObject(kObjectRoute, 1002, 1), 0);   // another kind holding the next track id
    ASSERT_EQ(addObject(kObjectSymbol, 20001, 2), 0);
    struct Case {
        int code;
        std::uint32_t expected;
    } cases[] = {
        {kObjectTrack, 1003}, {kObjectRoute, 1}, {kObjectLineOrArea, 10001}, {kTargetTrackCode, 9001},
        {kObjectSymbol, 20002}, {kObjectCircle, 30001}, {kObjectRectangle, 40001}, {kObjectMeasuredLine, 50001},
        {kObjectIndexLine, 200001}, {0, 0}, {11, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db().AllocateObjectId(c.code), c.expected) << "code " << c.code;
        EXPECT_EQ(db().AllocateObjectId(c.code), c.expected) << "code " << c.code << ", asked again";
    }
    const std::uint32_t line = db().AllocateObjectId(kObjectLine);
    EXPECT_GT(line, 100000u);
    EXPECT_LE(line, 100100u);

    db().unit3 = [] { return true; };
    db().StationRouteIdBase = StationRouteIdBaseFor(StationNumberFromAddress("192.168.1.20"));
    EXPECT_EQ(db().StationRouteIdBase, 500200000u);
    EXPECT_EQ(db().AllocateObjectId(kObjectRoute), 500200001u);
    db().unit3 = [] { return false; };
    db().RouteReplicationActive = true;
    EXPECT_EQ(db().AllocateObjectId(kObjectRoute), 500200001u);
}

TEST_F(ObjectDatabaseTest, StationRouteIdBaseComesFromTheStationNumber) {
    EXPECT_EQ(StationRouteIdBaseFor(0), 500000000u);
    EXPECT_EQ(StationRouteIdBaseFor(49999), 999990000u);
    EXPECT_EQ(StationRouteIdBaseFor(50000), 500000000u);
    EXPECT_EQ(StationNumberFromAddress("10.0.0.7"), 7u);
    EXPECT_EQ(StationNumberFromAddress(""), 0u);
    EXPECT_EQ(StationNumberFromAddress("300.1.1.1"), 0u);
    EXPECT_EQ(StationNumberFromAddress("1.2.3.4x"), 0u);
}

TEST_F(ObjectDatabaseTest, NewIdLosesWhatWasLeftUnderIt) {
    addPoint(1001, 1);
    ASSERT_TRUE(db().WriteInfo(1001, 0, "old text"));
    EXPECT_EQ(db().AllocateObjectId(kObjectTrack), 1001u);
    EXPECT_EQ(countPoints(1001), 0);
    std::string text;
    EXPECT_FALSE(db().ReadInfo(1001, 0, text));
}

// While a damaged object file waits beside the new one for Skylde's salvage, the points and texts without an
// object are its objects': a new id passes over them and the start-up check of the running track leaves them
// (found 2026-12: the first new track or route took a lost object's id and deleted its points).
TEST_F(ObjectDatabaseTest, WhileADamagedObjectFileWaitsThePointsOfItsObjectsStay) {
    ASSERT_EQ(isam::IsamBeginTransaction(), 0);
    for (std::uint32_t id = 1001; id <= 1300; ++id) ASSERT_EQ(addObject(kObjectTrack, id), 0);
    for (std::uint16_t i = 1; i <= 20; ++i) {
        addPoint(1001, i);
        addPoint(1002, i);
    }
    ASSERT_EQ(isam::IsamCommitTransaction(), 0);
    ASSERT_TRUE(db().WriteInfo(1003, 0, "a lost track's text"));
    db().CloseUserDatabase();
    damageThirdPage(home.path() / "Data_A/id.dat");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    ASSERT_TRUE(db().ObjectFileKeptAside());

    EXPECT_EQ(db().AllocateObjectId(kObjectTrack), 1004u) << "1001 to 1003 hold points or a text";
    settingsImage().set(TrackRecordingFields::running_track_id, std::int32_t{1002});
    trackRecorder().CheckRunningTrackAtStartup();
    EXPECT_EQ(countPoints(1001), 20);
    EXPECT_EQ(countPoints(1002), 20);
    std::string text;
    EXPECT_TRUE(db().ReadInfo(1003, 0, text));

    // Once the kept file is salvaged (renamed), leftovers under a new id are cleared as before.
    db().CloseUserDatabase();
    std::filesystem::rename(home.path() / "Data_A/id.dat.damaged", home.path() / "Data_A/id.dat.damaged.salvaged");
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_FALSE(db().ObjectFileKeptAside());
    EXPECT_EQ(db().AllocateObjectId(kObjectTrack), 1001u);
    EXPECT_EQ(countPoints(1001), 0);
}

TEST_F(ObjectDatabaseTest, ExtraPointNumbersRunFrom501To549) {
    for (int n = 501; n <= 510; ++n) addPoint(77, std::uint16_t(n));
    EXPECT_EQ(db().AllocateExtraPointNumber(77), 511);
    EXPECT_EQ(db().AllocateExtraPointNumber(78), 501);
    for (int n = 511; n <= 549; ++n) addPoint(77, std::uint16_t(n));
    EXPECT_EQ(db().AllocateExtraPointNumber(77), -1);
}

TEST_F(ObjectDatabaseTest, SavePointAddsOrRewrites) {
    UserPointRecord& p = db().records().point;
    p.clear();
    p.setOwner(9);
    p.setSequence(1);
    p.setLatitude(100);
    EXPECT_TRUE(db().SavePointRecord());
    p.setLatitude(200);
    EXPECT_FALSE(db().SavePointRecord());
    UserPointRecord back;
    ASSERT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(9, 1), back.bytes), 0);
    EXPECT_EQ(back.latitude(), 200);
    EXPECT_EQ(countPoints(9), 1);
}

TEST_F(ObjectDatabaseTest, FailedPointAddWarnsAndRebuilds) {
    isam::setCommitHookForTesting([](const char* stage) { return std::string_view(stage) != "before-commit"; });
    UserPointRecord& p = db().records().point;
    p.clear();
    p.setOwner(9);
    p.setSequence(1);
    EXPECT_TRUE(db().SavePointRecord());
    isam::setCommitHookForTesting(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "SavePoint ERROR, Database will be rebuilt!");
    EXPECT_EQ(boxes[0].text, "Error:37");   // the engine status as the message number
    EXPECT_FALSE(FatalStop());
    EXPECT_TRUE(db().IsOpen());
    EXPECT_TRUE(db().SavePointRecord());   // the rebuilt database works
}

// Deleting a past track: recent, long, own tracks are kept; the notice comes once per command.
TEST_F(ObjectDatabaseTest, RecentPastTracksAreKeptWithOneNoticePerCommand) {
    home.writeFile("english.lng", "[AuxText]\r\n22=Tracks of the last 93 days are kept\r\n");
    const std::uint32_t day = 86400;
    struct Case {
        const char* what;
        std::uint16_t type;
        std::uint32_t age;
        std::uint16_t length;   // 0.1 NM
        bool kept;
    } cases[] = {
        {"10 days, 5 NM", 1, 10 * day, 50, true},
        {"just under 93 days", 1, 8035199, 50, true},
        {"93 days", 1, 8035200, 50, false},
        {"older than 93 days", 1, 94 * day, 50, false},
        {"type 3", 3, 10 * day, 50, false},
        {"0.1 NM", 1, 10 * day, 1, false},
        {"colour type 101", 101, 10 * day, 50, true},
    };
    std::uint32_t id = 1001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        ASSERT_EQ(addObject(kObjectTrack, id, 36000000 + std::int32_t(id), 6000000, c.type, c.length, 5,
                            std::uint32_t(kNow) - c.age), 0);
        addPoint(id, 1);
        addPoint(id, 2);
        ASSERT_TRUE(db().WriteInfo(id, 0, "track info"));
        boxes.clear();
        db().KeptTrackNoticePending = true;
        db().DeletedTrackCount = 3;
        db().DeleteUserObject(kObjectTrack, id);
        EXPECT_EQ(objectExists(kObjectTrack, id), c.kept);
        EXPECT_EQ(countPoints(id), c.kept ? 2 : 0);
        std::string text;
        EXPECT_EQ(db().ReadInfo(id, 0, text), c.kept);
        if (c.kept) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Info !");
            EXPECT_EQ(boxes[0].text, "Tracks of the last 93 days are kept");
            EXPECT_FALSE(db().KeptTrackNoticePending);
            EXPECT_EQ(db().DeletedTrackCount, 2);
            db().DeleteUserObject(kObjectTrack, id);   // the same command again: no second notice
            EXPECT_EQ(boxes.size(), 1u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(ObjectDatabaseTest, TheRunningTrackIsNeverDeletedButOtherObjectsAre) {
    ASSERT_EQ(addObject(kObjectTrack, 1001, 1, 1, 3), 0);   // type 3 would otherwise go
    addPoint(1001, 1);
    settingsImage().set(TrackRecordingFields::running_track_id, std::int32_t{1001});
    db().DeleteUserObject(kObjectTrack, 1001);
    EXPECT_TRUE(objectExists(kObjectTrack, 1001));
    EXPECT_EQ(countPoints(1001), 1);
    // The shared record holding the running track does not stop the deletion of another object.
    ASSERT_TRUE(db().ReadObject(kObjectTrack, 1001, db().records().object));
    ASSERT_EQ(addObject(kObjectRoute, 7, 2, 2), 0);
    addPoint(7, 1);
    db().DeleteUserObject(kObjectRoute, 7);
    EXPECT_FALSE(objectExists(kObjectRoute, 7));
    EXPECT_EQ(countPoints(7), 0);
}

TEST_F(ObjectDatabaseTest, DeletingARouteRemovesItsIndexLineObjectsButNotTheirPoints) {
    ASSERT_EQ(addObject(kObjectRoute, 40, 10, 10), 0);
    for (std::uint32_t line : {200001u, 200002u, 200003u}) {
        UserObjectRecord r;
        r.setKind(kObjectIndexLine);
        r.setId(line);
        r.setFirstLatitude(std::int32_t(line));
        r.setOwningRouteId(line == 200003u ? 41 : 40);
        ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
        addPoint(line, 1);
    }
    addPoint(40, 1);
    addPoint(40, 2);
    db().DeleteUserObject(kObjectRoute, 40);
    EXPECT_FALSE(objectExists(kObjectRoute, 40));
    EXPECT_EQ(countPoints(40), 0);
    EXPECT_FALSE(objectExists(kObjectIndexLine, 200001));
    EXPECT_FALSE(objectExists(kObjectIndexLine, 200002));
    EXPECT_TRUE(objectExists(kObjectIndexLine, 200003));   // another route's
    EXPECT_EQ(countPoints(200001), 1);
    EXPECT_EQ(countPoints(200002), 1);
}

TEST_F(ObjectDatabaseTest, InfoTextsAreReadAtMost4800BytesAtATime) {
    const std::string longest(4799, 'a');
    ASSERT_TRUE(db().WriteInfo(12, 1, longest));
    std::string text;
    ASSERT_TRUE(db().ReadInfo(12, 1, text));
    EXPECT_EQ(text, std::string(4792, 'a'));
    ASSERT_TRUE(db().WriteInfo(12, 1, std::string(6000, 'b')));   // cut by the writer
    EXPECT_EQ(isam::IsamVarLength(kInfoFile), 8 + 4800);
    ASSERT_TRUE(db().WriteInfo(12, 2, "short"));
    ASSERT_TRUE(db().ReadInfo(12, 2, text));
    EXPECT_EQ(text, "short");
}

TEST_F(ObjectDatabaseTest, ObjectInfoTagsAreSplitFromTheRoutesInfoText) {
    ASSERT_TRUE(db().WriteInfo(33, 1, "{FR}Bergen\r\n{TO}Oslo\r\n{SW}ticket-9\r\n{IM}C:\\pic.jpg\r\nfree text"));
    ObjectInfoTags tags;
    tags.owner = "unchanged?";
    ASSERT_TRUE(db().ReadObjectInfo(33, tags));
    EXPECT_EQ(tags.from, "Bergen");
    EXPECT_EQ(tags.to, "Oslo");
    EXPECT_EQ(tags.owner, "");
    EXPECT_EQ(tags.tag, "");
    EXPECT_EQ(tags.serviceRouteId, "ticket-9");
    ObjectInfoTags untouched;
    untouched.from = "kept";
    EXPECT_FALSE(db().ReadObjectInfo(34, untouched));
    EXPECT_EQ(untouched.from, "kept");
}

TEST_F(ObjectDatabaseTest, ShownTracksKeepAHundredAndTheRunningTrack) {
    EXPECT_FALSE(db().IsShownTrack(5));
    for (std::uint32_t id = 1; id <= 100; ++id) db().AddShownTrack(id + 1000);
    EXPECT_TRUE(db().IsShownTrack(1100));
    db().AddShownTrack(5000);   // full: replaces the last
    EXPECT_TRUE(db().IsShownTrack(5000));
    EXPECT_FALSE(db().IsShownTrack(1100));
    EXPECT_TRUE(db().IsShownTrack(1001));
    settingsImage().set(TrackRecordingFields::running_track_id, std::int32_t{7777});
    EXPECT_TRUE(db().IsShownTrack(7777));
    EXPECT_FALSE(db().IsShownTrack(0));
    db().OpenUserDatabase(userDatabaseNames(home.path()));   // not kept across a start
    EXPECT_FALSE(db().IsShownTrack(1001));
}

TEST_F(ObjectDatabaseTest, LineListingWritesEveryPointOfTheSelectedLine) {
    db().WriteLineListing();
    EXPECT_FALSE(home.exists("log/line.txt"));   // no line selected
    addPoint(10001, 1, 35943210, 6321000);
    addPoint(10001, 2, -600000, -600000);
    addPoint(10002, 1);
    objectPickState().SelectedLineId = 10001;
    db().WriteLineListing();
    const std::string text = home.readFile("log/line.txt");
    const std::size_t header = text.find("\n\nWP    Lat.          Lon.\n");
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(text.substr(header + 27),
              "001:  59\xB0" "54.321'N  010\xB0" "32.100'E\n"
              "002:  01\xB0" "00.000'S  001\xB0" "00.000'W\n");
}

TEST_F(ObjectDatabaseTest, RebuildKeepsEveryRecord) {
    ASSERT_EQ(addObject(kObjectRoute, 5), 0);
    addPoint(5, 1);
    ASSERT_TRUE(db().WriteInfo(5, 1, "remark"));
    db().RebuildUserDatabase();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(objectExists(kObjectRoute, 5));
    EXPECT_EQ(countPoints(5), 1);
    std::string text;
    EXPECT_TRUE(db().ReadInfo(5, 1, text));
}

TEST_F(ObjectDatabaseTest, SecondObjectAtTheSamePlaceIsSteppedEast) {
    ASSERT_EQ(addObject(kObjectRoute, 1, 100, 200), 0);
    UserObjectRecord r;
    r.setKind(kObjectRoute);
    r.setId(2);
    r.setFirstLatitude(100);
    r.setFirstLongitude(200);
    ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
    EXPECT_EQ(r.firstLongitude(), 201);
    ASSERT_EQ(addObject(kObjectTrack, 3, 100, 200), 0);   // another kind may share it
    r.setId(1);
    EXPECT_EQ(db().AddObjectRecordStepping(r), isam::status::kDuplicateKey);   // the id itself: no stepping helps
}

bool killBetweenCommitAndIndex(const char* stage) {
    if (std::string_view(stage) == "before-commit") ::kill(::getpid(), SIGKILL);
    return true;
}

TEST_F(ObjectDatabaseTest, ProgramKilledWhileSavingAPointLosesOnlyThatPoint) {
    for (int n = 1; n <= 5; ++n) addPoint(88, std::uint16_t(n));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        isam::setCommitHookForTesting(&killBetweenCommitAndIndex);
        addPoint(88, 6);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    db().CloseUserDatabase();
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(countPoints(88), 5);
    addPoint(88, 6);
    EXPECT_EQ(countPoints(88), 6);
}

// The object database on a disk that fills up: the database's files go through the full-disk shim from the
// first open on (it is made before the fixture opens them).
class ObjectDatabaseFullDiskTest : public ObjectDatabaseTest {
protected:
    bool setFilesInPlace() {
        bool all = true;
        for (const char* file : {"Data_A/id.dat", "Data_A/id.idx", "Data_A/point.dat", "Data_A/point.idx", "Data_A/info.dat",
                                 "Data_A/info.idx"})
            all = home.exists(file) && all;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "Data_A"))
            if (entry.path().string().find(".damaged") != std::string::npos) all = false;
        return all;
    }
    int boxesCaptioned(std::string_view caption) const {
        return int(std::count_if(boxes.begin(), boxes.end(), [&](const os::MessageBoxRequest& b) { return b.caption == caption; }));
    }
    testing::FullDiskVfs disk;
};

// Found 2026-12: placing a symbol on a full disk showed "SavePoint ERROR, Database will be rebuilt!"; the
// rebuild removed id.idx, point.idx and info.idx, could not write them again, and the program ended with
// status 1 and no word. A full disk is now told as such once, nothing is rebuilt or removed, and saving works
// again as soon as there is room.
TEST_F(ObjectDatabaseFullDiskTest, APointSavedOnAFullDiskIsToldOnceAndNothingIsRebuiltOrLost) {
    ASSERT_EQ(addObject(kObjectSymbol, 20001), 0);
    addPoint(20001, 1);
    std::set<std::uint16_t> saved{1};
    std::uint16_t seq = 2;
    // The disk fills after every count of writes from none on, so that each step of a save meets it.
    for (int writes = 0; writes <= 16; ++writes, seq = std::uint16_t(seq + 3)) {
        SCOPED_TRACE("room for " + std::to_string(writes) + " writes");
        boxes.clear();
        const int refusedBefore = disk.refused();
        disk.fillAfter(writes);
        addPoint(20001, seq);
        if (disk.refused() == refusedBefore) {
            saved.insert(seq);   // it fitted
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, kFullDiskCaption);
            EXPECT_EQ(boxes[0].icon, os::MessageIcon::Warning);
            EXPECT_EQ(boxes[0].text, FullDiskText(home.path() / "Data_A", "the new point"));
            // Told once while the disk stays full: a recording track saves a point every minute.
            addPoint(20001, std::uint16_t(seq + 1));
            EXPECT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(boxesCaptioned("SavePoint ERROR, Database will be rebuilt!"), 0);
        EXPECT_FALSE(FatalStop());
        EXPECT_TRUE(db().IsOpen());
        EXPECT_TRUE(setFilesInPlace());
        disk.free();
        addPoint(20001, std::uint16_t(seq + 2));
        saved.insert(std::uint16_t(seq + 2));
        EXPECT_FALSE(db().FullDiskTold()) << "the next full disk is told again";
        UserPointRecord back;
        for (std::uint16_t n : saved)
            EXPECT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(20001, n), back.bytes), 0) << "point " << n;
        EXPECT_TRUE(objectExists(kObjectSymbol, 20001));
    }
    // The next start finds the same.
    boxes.clear();
    db().CloseUserDatabase();
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    EXPECT_TRUE(boxes.empty());
    UserPointRecord back;
    for (std::uint16_t n : saved) EXPECT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(20001, n), back.bytes), 0) << n;
}

TEST_F(ObjectDatabaseFullDiskTest, ARebuildOnAFullDiskKeepsEveryIndexFileAndTheProgramGoesOn) {
    ASSERT_EQ(addObject(kObjectRoute, 5), 0);
    addPoint(5, 1);
    ASSERT_TRUE(db().WriteInfo(5, 1, "{FR}Bergen"));
    disk.fillAfter(0);
    db().RebuildUserDatabase();
    EXPECT_FALSE(FatalStop());
    EXPECT_TRUE(setFilesInPlace());
    EXPECT_EQ(boxesCaptioned(kFullDiskCaption), 1);
    disk.free();
    EXPECT_TRUE(db().IsOpen());
    EXPECT_TRUE(objectExists(kObjectRoute, 5));
    EXPECT_EQ(countPoints(5), 1);
    std::string text;
    EXPECT_TRUE(db().ReadInfo(5, 1, text));
    addPoint(5, 2);
    EXPECT_EQ(countPoints(5), 2);
}

}  // namespace
}  // namespace orveld
