// The maintenance operations over real sets in a temporary program folder: index removal, engine start,
// file inspection, rebuild and compact with their messages, measuring, orphan counts and the
// consistency check with its exact log lines.
#include "RepairTestSupport.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/TrackRecordingState.h"

#include <sqlite3.h>

#include <cmath>

namespace orveld::repair {
namespace {

using namespace testsupport;
namespace st = isam::status;

// The engine is started in the tests and not in a SetUp, because StartIsamEngine fails while a
// DatabaseBuilder is using it.
class Datarepairutils : public RepairFixture {
protected:
    // To be called after the builder's block. A failed ASSERT leaves only this helper, and the
    // test goes on.
    void startEngine() {
        std::string error;
        ASSERT_TRUE(StartIsamEngine(error)) << error;
    }
    // MeasureRouteLength and the orphan counts take no path: they read the sets that are open.
    // Their tests call this after startEngine(). CheckUserDataConsistency needs no such call,
    // since it opens and closes the sets itself.
    void openObjectSets() {
        ASSERT_EQ(isam::IsamOpenSet(ObjectSetAt(folder() / "Data_A" / "id")), 0);
        ASSERT_EQ(isam::IsamOpenSet(PointSetAt(folder() / "Data_A" / "point")), 0);
        ASSERT_EQ(isam::IsamOpenSet(InfoSetAt(folder() / "Data_A" / "info")), 0);
    }
    // Runs SQL on a set file as another program would (the engine must have it closed).
    static void rawSql(const fs::path& file, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        // message stays null when the SQL succeeds, hence the test before it is printed;
        // sqlite3_free accepts null.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
};

TEST_F(Datarepairutils, RemoveIndexFilesRemovesEachPresentIndexWithItsSideFiles) {
    home.writeFile("Data_A/point.idx", "x");
    home.writeFile("Data_A/point.idx-wal", "x");
    home.writeFile("Data_A/id.idx", "x");
    home.writeFile("Replay/aisinfo.idx", "x");
    home.writeFile("Data_A/point.dat", "kept");
    // Starts with text in it to show that success clears it.
    std::string error = "old text";
    EXPECT_TRUE(RemoveIndexFiles(folder(), error));
    EXPECT_EQ(error, "");
    for (const char* gone : {"Data_A/point.idx", "Data_A/point.idx-wal", "Data_A/id.idx", "Replay/aisinfo.idx"})
        EXPECT_FALSE(home.exists(gone)) << gone;
    EXPECT_TRUE(home.exists("Data_A/point.dat"));

    // One that cannot be deleted stops the removal with its name.
    fs::create_directories(folder() / "Data_A" / "info.idx" / "inside");
    // info.idx is now a folder with something in it, so it cannot be deleted as a file.
    // aisinfo.idx is written again because the first call removed it; that it survives this time
    // shows that the removal stops at the first failure.
    home.writeFile("Replay/aisinfo.idx", "x");
    EXPECT_FALSE(RemoveIndexFiles(folder(), error));
    EXPECT_EQ(error, "Failed to delete info.idx");
    EXPECT_TRUE(home.exists("Replay/aisinfo.idx"));
}

// Points and texts a wash kept aside go back into Data_A once their object is there again; those whose key
// Data_A holds already, and those whose object is still missing, stay kept.
TEST_F(Datarepairutils, KeptPointsAndTextsGoBackWhenTheirObjectIsThere) {
    {
        DatabaseBuilder db(folder());
        // The stored count is 2, but only point 2 is in Data_A; point 1 is among the kept ones.
        db.object(kObjectRoute, 777, 2);
        db.points(777, {2});   // stored again since: the kept one stays kept
        // The builder's engine serves the calls below too, so they stand inside its block. A newly
        // created set is open at once, and records can be added to it.
        const isam::SetDefinition keptPoints = KeptPointSet(folder()), keptInfo = KeptInfoSet(folder());
        fs::create_directories(keptPoints.name.parent_path());
        ASSERT_EQ(isam::IsamCreateSet(keptPoints), 0);
        ASSERT_EQ(isam::IsamCreateSet(keptInfo), 0);
        // One point for each outcome: 777/1 can go back, 777/2 has a key that Data_A holds
        // already, and 999/1 has no object.
        for (const auto& [owner, sequence] : {std::pair{777u, 1}, {777u, 2}, {999u, 1}}) {
            UserPointRecord p;
            p.setOwner(owner);
            p.setSequence(std::uint16_t(sequence));
            p.setLatitude(kBaseLatitude + sequence);
            ASSERT_EQ(isam::IsamAddRecord(kKeptPointsFile, p.bytes), 0);
        }
        UserInfoRecord r;
        r.setOwner(777);
        r.setSequence(1);
        r.setInfoText("waypoint 1");
        // Texts are records of variable length and are added by a call of their own.
        ASSERT_EQ(isam::IsamAddVarRecord(kKeptInfoFile, r.stored()), 0);
    }
    startEngine();
    // Both begin at -1, so a count that is not written shows up.
    int points = -1, texts = -1;
    std::string error;
    ASSERT_TRUE(PutBackKeptRecords(folder(), points, texts, error)) << error;
    EXPECT_EQ(points, 1);
    EXPECT_EQ(texts, 1);
    const DatabaseContents live = readDatabase(folder() / "Data_A");
    // The route is complete again: point 1 from the kept set beside the point 2 it had.
    EXPECT_EQ(live.sequencesOf(777), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(live.infoOf(777), (std::vector<std::string>{"1:waypoint 1"}));
    const KeptRecords kept = readKeptRecords(folder());
    // A record that was put back leaves the kept set, so another call does not offer it again.
    EXPECT_EQ(kept.points, (std::vector<std::string>{"777/2", "999/1"}));
    EXPECT_TRUE(kept.texts.empty());

    // Nothing kept: nothing to do.
    fs::remove_all(folder() / "Data_Kept");
    EXPECT_TRUE(PutBackKeptRecords(folder(), points, texts, error)) << error;
    // Both counts stood at 1 after the first call, so they must be set back to 0 even when there
    // is no Data_Kept.
    EXPECT_EQ(points + texts, 0);
}

TEST_F(Datarepairutils, EngineStartsOnceAndStops) {
    std::string error;
    EXPECT_TRUE(StartIsamEngine(error));
    EXPECT_EQ(isam::IsamFreeFileNumber(40), 0);   // 40 files
    // The second start is refused with 60 and leaves the running engine alone, which can still be
    // stopped below.
    EXPECT_FALSE(StartIsamEngine(error));
    EXPECT_EQ(error, "InitISAM ERROR 60");
    EXPECT_TRUE(StopIsamEngine(error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(isam::IsamInitialised());
}

TEST_F(Datarepairutils, GetDataFileInfoCountsFixedFilesAndReportsFilesItCannotRead) {
    {
        DatabaseBuilder db(folder());
        // Two objects with 4 + 3 points: id.dat must count 2 and point.dat 7.
        db.polyline(kObjectTrack, 1001, 4);
        db.polyline(kObjectRoute, 5, 3);
        db.text(5, 0, "route text");
    }
    home.writeFile("Data_A/seadpt.dat", "this is not a database file at all, only text ............................");
    startEngine();
    std::int64_t count = -1;
    std::string error;
    EXPECT_TRUE(GetDataFileInfo(folder() / "Data_A" / "id.dat", count, error)) << error;
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(GetDataFileInfo(folder() / "Data_A" / "point.dat", count, error));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(GetDataFileInfo(folder() / "Data_A" / "info.dat", count, error));
    // The file holds one text. For this kind of file 0 means that no count was taken, not that the
    // file is empty.
    EXPECT_EQ(count, 0);   // variable length: not counted
    EXPECT_EQ(isam::IsamFreeFileNumber(1), 0);   // closed again

    const fs::path garbage = folder() / "Data_A" / "seadpt.dat";
    EXPECT_FALSE(GetDataFileInfo(garbage, count, error));
    EXPECT_EQ(error, "Could not open " + garbage.string() + ". Error 26");   // SQLite: not a database
    const fs::path missing = folder() / "Replay" / "aisinfo.dat";
    EXPECT_FALSE(GetDataFileInfo(missing, count, error));
    // A missing file gets the same sentence as an unreadable one; only the number tells them
    // apart.
    EXPECT_EQ(error, "Could not open " + missing.string() + ". Error 2");
    // A file that could not be read must not stay open either.
    EXPECT_EQ(isam::IsamFreeFileNumber(1), 0);
}

TEST_F(Datarepairutils, RebuildChoosesTheSetByFileNameAndReportsEachFailure) {
    {
        DatabaseBuilder db(folder(), true);
        db.polyline(kObjectTrack, 1001, 3);
        // The AIS set lies in Replay and not in Data_A. It is created here while the builder's
        // engine is running.
        fs::create_directories(folder() / "Replay");
        EXPECT_EQ(isam::IsamCreateSet(AisSetAt(folder() / "Replay" / "aisinfo")), 0);
    }
    startEngine();
    std::vector<std::string> events;
    // Each event is stored with its letter in front, so the letters can be checked after the loop.
    const isam::RebuildCallback callback = [&](int, char event, std::string_view text) {
        events.push_back(std::string(1, event) + " " + std::string(text));
    };
    std::string error;
    // The AIS file's name also holds "info.dat": it must still get the AIS layout, else the rebuild fails.
    for (const char* file : {"Data_A/point.dat", "Data_A/id.dat", "Data_A/info.dat", "Data_A/seadpt.dat",
                             "Replay/aisinfo.dat"}) {
        EXPECT_TRUE(RebuildIsamFile(folder() / file, callback, 16, error)) << file << ": " << error;
        EXPECT_EQ(error, "");
        EXPECT_TRUE(CompactIsamFile(folder() / file, callback, 16, error)) << file << ": " << error;
        // replace_extension turns the name of the data file into that of its index, which must be
        // there after both operations.
        EXPECT_TRUE(home.exists(fs::path(file).replace_extension(".idx").string())) << file;
    }
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(events.empty());
    for (const std::string& e : events) EXPECT_EQ(e[0], 'm') << e;

    struct Case {
        fs::path path;
        bool withCallback;
        const char* rebuildError;
        const char* compactError;
    };
    // Each row spoils one thing. other.dat does not exist either, yet the message is about its
    // name: the set is chosen by name before a file is opened. In the last row the name is a known
    // one, but there is no Data_B.
    const Case cases[] = {
        {"", true, "No path specified.", "No path specified."},
        {folder() / "Data_A/point.dat", false, "No callback method specified.", "No callback method specified."},
        {folder() / "Data_A/other.dat", true, "Repair support for 'other.dat' not yet implemented.",
         "Repair support for 'other.dat' not yet implemented."},
        {folder() / "Data_B/point.dat", true, "RebuildIFile could not open 'point.dat' (12).",
         "CompactIFile could not open 'point.dat' (12)."},
    };
    for (const Case& c : cases) {
        // A default-made callback is empty and counts as none.
        const isam::RebuildCallback cb = c.withCallback ? callback : isam::RebuildCallback();
        EXPECT_FALSE(RebuildIsamFile(c.path, cb, 16, error)) << c.path;
        EXPECT_EQ(error, c.rebuildError);
        EXPECT_FALSE(CompactIsamFile(c.path, cb, 16, error)) << c.path;
        EXPECT_EQ(error, c.compactError);
    }

    // The index file cannot be written: the message names it.
    fs::create_directories(folder() / "Data_A" / "id.idx.rebuild" / "inside");
    // The folder created above has the name id.idx.rebuild and something in it, so no file can be
    // written there. The message gives the index its final name, id.idx.
    EXPECT_FALSE(RebuildIsamFile(folder() / "Data_A" / "id.dat", callback, 16, error));
    EXPECT_EQ(error, "RebuildIFile could not open 'id.idx' (12).");
}

TEST_F(Datarepairutils, RebuildThatPurgesDuplicatesSucceedsWithItsNote) {
    {
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 2);
    }
    // A second record with the key of point (1001, 1), and one shorter than the layout.
    rawSql(folder() / "Data_A" / "point.dat",
           "INSERT INTO records(data) SELECT data FROM records ORDER BY pos LIMIT 1;"
           "INSERT INTO records(data) VALUES(x'0000');");
    // point.dat now holds four records: points 1 and 2, a copy of the first, and one of two bytes.
    startEngine();
    std::string error;
    // The call returns true and still puts a text into error: a purge is a success with a note. A
    // caller must judge by the return value and not by whether error is empty.
    EXPECT_TRUE(RebuildIsamFile(folder() / "Data_A" / "point.dat", [](int, char, std::string_view) {}, 16, error));
    EXPECT_EQ(error, "Duplicate records successfully purged.");
    // The second rebuild has nothing to report, so the first one took the surplus out of the data
    // file for good.
    EXPECT_TRUE(RebuildIsamFile(folder() / "Data_A" / "point.dat", [](int, char, std::string_view) {}, 16, error));
    EXPECT_EQ(error, "");
}

TEST_F(Datarepairutils, MeasureRouteLengthJudgesTheNumberingAndAddsTheLegs) {
    struct Case {
        std::vector<std::uint16_t> sequences;
        bool route;
        bool sequenceError;
    };
    // Numbers may begin at 0 or 1 and must then rise by one: 2, 3, 4 is an error although it has
    // no gap.
    const Case cases[] = {
        {{0, 1, 2}, false, false},
        {{1, 2, 3}, false, false},
        {{0, 1, 3}, false, true},
        {{1, 2, 4}, false, true},
        {{2, 3, 4}, false, true},
        {{1, 2, 3, 501, 502}, true, false},    // a route's critical points follow its waypoints
        {{1, 2, 3, 501}, false, true},         // the same numbers on a track are a gap
        {{1, 2, 4, 501}, true, true},
    };
    {
        DatabaseBuilder db(folder());
        // The points of a row are stored under its place in the table, 1 for the first; the
        // measuring loop below counts in the same way.
        std::uint32_t owner = 1;
        for (const Case& c : cases) db.points(owner++, c.sequences);
    }
    startEngine();
    openObjectSets();
    std::uint32_t owner = 1;
    for (const Case& c : cases) {
        float length = -1;
        // Set to the opposite of the expected answer, so the function has to write it.
        bool sequenceError = !c.sequenceError;
        // The result counts critical points too, and so do the legs: 1, 2, 3, 501, 502 gives 5
        // points and four legs, about 2.40 NM. An error in the numbering does not stop the
        // measuring.
        EXPECT_EQ(MeasureRouteLength(owner, length, sequenceError, c.route), int(c.sequences.size())) << owner;
        EXPECT_EQ(sequenceError, c.sequenceError) << owner;
        // Legs of 0.01 degree of latitude near 59 N: 0.601 NM each.
        EXPECT_NEAR(length, 0.601 * double(c.sequences.size() - 1), 0.003) << owner;
        ++owner;
    }
    float length = -1;
    bool sequenceError = true;
    // An owner without points is no error: the values -1 and true set above are replaced by 0 and
    // false.
    EXPECT_EQ(MeasureRouteLength(4242, length, sequenceError), 0);
    EXPECT_EQ(length, 0.0f);
    EXPECT_FALSE(sequenceError);
}

TEST_F(Datarepairutils, GreatCircleLegsWhereThePointSaysSo) {
    {
        DatabaseBuilder db(folder());
        // Across the North Atlantic: the great circle is clearly shorter than the rhumb line.
        db.point(1, 1, 30600000, -3000000, 0);      // 51 N 5 W
        // Positions are in units of 1/600000 degree: 24600000 / 600000 = 41. The last argument
        // gives the form of the leg.
        db.point(1, 2, 24600000, -42000000, 0);     // 41 N 70 W, rhumb line
        db.point(2, 1, 30600000, -3000000, 0);
        // Point 1 of this route has 0 and only point 2 has 1, so a leg takes its form from the
        // point it leads to.
        db.point(2, 2, 24600000, -42000000, 1);     // great circle
    }
    startEngine();
    openObjectSets();
    float rhumb = 0, great = 0;
    bool error = false;
    MeasureRouteLength(1, rhumb, error);
    MeasureRouteLength(2, great, error);
    double distance = 0, course = 0;
    RhumbLineLeg(RecordPosition(30600000, -3000000), RecordPosition(24600000, -42000000), distance, course);
    // The rhumb line is compared with RhumbLineLeg itself. The great circle only has to be more
    // than 50 NM shorter, a margin that rounding cannot produce.
    EXPECT_NEAR(rhumb, distance, 0.01);
    EXPECT_LT(great, rhumb - 50);
}

TEST_F(Datarepairutils, RhumbLineLegGivesCoursesFrom0To360) {
    // Not 0, so the zeros expected for a leg without length must come from the function.
    double distance = 1, course = 1;
    const GeoPoint a = RecordPosition(kBaseLatitude, kBaseLongitude);
    // Two equal positions have no direction between them; the course is given as 0.
    RhumbLineLeg(a, a, distance, course);
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(course, 0.0);
    // 60000 units are 0.1 degree, here due west, and the course must come out as 270 and not as
    // -90. The distance is 6 minutes of longitude shortened by the cosine of 59 degrees, about
    // 3.09 NM.
    RhumbLineLeg(a, RecordPosition(kBaseLatitude, kBaseLongitude - 60000), distance, course);
    EXPECT_NEAR(course, 270.0, 1e-6);
    EXPECT_NEAR(distance, 60 * 0.1 * std::cos(59 * M_PI / 180), 0.02);
    // The same step in degrees to the south and to the west. At 59 N the step west is only about
    // half as long as the step south, so the course is near 207 degrees.
    RhumbLineLeg(a, RecordPosition(kBaseLatitude - 6000, kBaseLongitude - 6000), distance, course);
    EXPECT_GT(course, 180.0);
    EXPECT_LT(course, 270.0);
}

TEST_F(Datarepairutils, OrphansAreRecordsWhoseOwnerHasNoObject) {
    {
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 2);
        db.points(7, {1, 2});      // no object 7
        db.point(0, 1, kBaseLatitude, kBaseLongitude);   // owner 0 is never looked up
        db.text(1001, 0, "kept");
        db.text(8, 0, "orphan");
    }
    startEngine();
    openObjectSets();
    // The two points of owner 7 count and the point of owner 0 does not. Records are counted, not
    // owners.
    EXPECT_EQ(CountPointOrphans(), 2);
    EXPECT_EQ(CountInfoOrphans(), 1);
}

TEST_F(Datarepairutils, EmptyFilesHaveNoOrphansAndUnreadableOnesCountMinusOne) {
    { DatabaseBuilder db(folder()); }
    startEngine();
    openObjectSets();
    EXPECT_EQ(CountPointOrphans(), 0);
    EXPECT_EQ(CountInfoOrphans(), 0);
    // The next builder needs the engine, so this one is closed first.
    isam::CloseISAM();

    {
        // A second database in a folder of its own, beside the empty one.
        DatabaseBuilder db(folder() / "second");
        db.points(7, {1, 2});
    }
    // The first point's record no longer matches its index entry: no record can be read.
    rawSql(folder() / "second" / "Data_A" / "point.dat",
           "UPDATE records SET data = x'0000' || x'09000000' || substr(data, 7) WHERE pos = 1;"
           "UPDATE records SET data = x'0000' || x'09000000' || substr(data, 7) WHERE pos = 2;");
    // The SQL replaced the first six bytes of each record and kept the rest from byte 7 on. The
    // index is a file of its own and was not touched, so it still leads to the records by their
    // old keys.
    startEngine();
    // openObjectSets() opens the sets of the first folder, so the two needed here are opened one
    // by one.
    ASSERT_EQ(isam::IsamOpenSet(ObjectSetAt(folder() / "second" / "Data_A" / "id")), 0);
    ASSERT_EQ(isam::IsamOpenSet(PointSetAt(folder() / "second" / "Data_A" / "point")), 0);
    // -1 keeps a file that cannot be read apart from one without orphans.
    EXPECT_EQ(CountPointOrphans(), -1);
}

TEST_F(Datarepairutils, TooSmallToSeeBelow40By20Units) {
    struct Case {
        std::int32_t dLon, dLat;
        bool invisible;
    };
    // The limit is 40 units of longitude by 20 of latitude, and both spans must be below it: 39 by
    // 19 is too small, 40 by 19 and 39 by 20 are not. Negative spans count by their size. Starting
    // at -1000000000, a span of 2000000000 ends at 1000000000, so both ends and their difference
    // fit in 32 bits.
    for (const Case& c : {Case{39, 19, true}, Case{40, 19, false}, Case{39, 20, false}, Case{-39, -19, true},
                          Case{0, 0, true}, Case{2000000000, 0, false}}) {
        // Case gives the longitude first, while the function takes the latitude first.
        EXPECT_EQ(TooSmallToSee(100, -1000000000, 100 + c.dLat, -1000000000 + c.dLon), c.invisible)
            << c.dLon << "/" << c.dLat;
    }
}

class ConsistencyCheck : public Datarepairutils {
protected:
    // One object of each finding (see the expected lines below).
    void buildMixedDatabase() {
        // Of the three tracks one is sound, one wrongly numbered and one empty, so each goes into
        // a different count. Both routes are faulty, which leaves 0 valid ones.
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 3);                    // sound
        db.object(kObjectTrack, 1002, 3, kBaseLatitude + 1);   // numbered 0, 1, 3
        // Beginning at 0 is allowed; the finding is the gap between 1 and 3.
        db.points(1002, {0, 1, 3});
        db.object(kObjectTrack, 1003, 1, kBaseLatitude + 2);   // one point: empty
        db.points(1003, {1});
        db.object(kObjectRoute, 5, 2);                         // three points, two stored
        db.points(5, {1, 2, 3});
        // Its own two points agree with the stored count. The finding comes from replica 5, whose
        // three points are measured instead.
        db.object(kObjectRoute, 10005, 2, kBaseLatitude + 3);  // its replica 5 is longer
        db.points(10005, {1, 2});
        // One object with two findings: its numbering does not begin at 0 or 1, and a single point
        // has no length.
        db.object(kObjectLineOrArea, 10001, 1);                // one point numbered 5: empty and fixable
        db.points(10001, {5});
        db.polyline(kObjectLineOrArea, 10002, 2);
        db.object(kObjectSymbol, 20001, 54);
        db.object(kObjectCircle, 30001, 0, 100, 200, 100 + 19, 200 + 39);
        db.object(kObjectCircle, 30002, 0, 101, 200, 101 + 19, 200 + 40);
        db.object(kObjectRectangle, 40001, 0, 100, 200, 100, 200);
        db.indexLine(200001, 5, 1);
        db.indexLine(200002, 77, 2);                           // route 77 does not exist
        db.points(999, {1});                                   // no object 999
        db.text(1001, 0, "track text");
        db.text(998, 0, "nobody's text");
    }
    // A valid count is the total less the faulty ones: of three tracks, one empty and one
    // serviceable leave 1. This first block shows zeros too, as for the routes and rectangles.
    std::vector<std::string> summary() const {
        return {"-----",
                "Database contains:",
                "1 valid tracks",
                "0 valid routes",
                "1 valid lines",
                "1 valid symbols",
                "1 valid circles",
                "0 valid rectangles",
                "",
                "1 empty tracks",
                "1 serviceable tracks",
                "2 serviceable routes",
                "1 empty lines",
                "1 servceable lines",
                "1 invisible circles",
                "1 invisible rectangles",
                "1 point orphans found",
                "1 info orphans found",
                "1 indexline orphans found",
                "-----"};
    }
};

TEST_F(ConsistencyCheck, DetailedLogNamesEveryFindingAndTheCounts) {
    buildMixedDatabase();
    startEngine();
    std::vector<std::string> lines{"earlier line"};
    bool wash = false;
    std::string error;
    ConsistencyCounts counts;
    // The third argument asks for the detailed log, which has the findings between two rows of
    // hyphens.
    ASSERT_TRUE(CheckUserDataConsistency(folder(), &lines, true, wash, error, &counts)) << error;
    EXPECT_TRUE(wash);
    std::vector<std::string> expected{"earlier line",
                                      stamped("Checking parent/children - wait !"),
                                      "-----",
                                      "id#1-1002  point sequence error ",
                                      "id#1-1003  actual points:1 actual lengt:0.0 ",
                                      "id#2-5  db points:2, actual points:3 ",
                                      "id#2-10005  db points:2, actual points:3 (+replication error)",
                                      "id#3-10001  point sequence error ",
                                      "id#3-10001  actual points:1 actual lengt:0.0 ",
                                      "id#6-30001  is too small to be visible",
                                      "id#7-40001  is too small to be visible",
                                      "-----",
                                      stamped("Checking for orphans - wait !")};
    for (const std::string& line : summary()) expected.push_back(line);
    EXPECT_EQ(lines, expected);
    // The earlier line is in the file too, so the file holds the whole list and not only what the
    // check added.
    EXPECT_EQ(logFile(), expected);
    // The line both empty and fixable is taken off the valid lines once.
    EXPECT_EQ(counts.lines, 2);
    EXPECT_EQ(counts.badLines, 1);
    // The sets are closed again.
    EXPECT_EQ(isam::IsamFreeFileNumber(8), 0);
}

TEST_F(ConsistencyCheck, PlainLogGivesOnlyTheCounts) {
    buildMixedDatabase();
    startEngine();
    std::vector<std::string> lines;
    bool wash = false;
    std::string error;
    ASSERT_TRUE(CheckUserDataConsistency(folder(), &lines, false, wash, error)) << error;
    // Without details the findings and the two rows of hyphens around them are left out. The
    // counts and the request for a wash stay the same.
    std::vector<std::string> expected{stamped("Checking parent/children - wait !"), stamped("Checking for orphans - wait !")};
    for (const std::string& line : summary()) expected.push_back(line);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(wash);
}

TEST_F(ConsistencyCheck, SoundDatabaseNeedsNoWashAndIndexLineOrphansAloneNeverAskForIt) {
    {
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 3);
        db.polyline(kObjectRoute, 7, 4);
        // Route 7 now has five points, while the object that polyline() stored counts 4.
        db.points(7, {501});   // a critical point after the waypoints
        db.object(kObjectSymbol, 20001);
        db.indexLine(200001, 8, 1);   // route 8 does not exist
    }
    startEngine();
    // The stored count of route 7 counts its critical point as the chart program does.
    {
        ASSERT_EQ(isam::IsamOpenSet(ObjectSetAt(folder() / "Data_A" / "id")), 0);
        UserObjectRecord r;
        // The whole record is read, one field changed and the whole written back, so the other
        // fields stay as the builder made them.
        ASSERT_EQ(isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(kObjectRoute, 7), r.bytes), 0);
        r.setPointCount(5);
        ASSERT_EQ(isam::IsamRewriteRecord(kObjectsFile, r.bytes), 0);
        // Closed again, because the check opens the sets itself.
        ASSERT_EQ(isam::IsamCloseSet(ObjectSetAt(folder() / "Data_A" / "id")), 0);
    }
    std::vector<std::string> lines;
    // Begins as true, so the check has to write false.
    bool wash = true;
    std::string error;
    ASSERT_TRUE(CheckUserDataConsistency(folder(), &lines, true, wash, error)) << error;
    EXPECT_FALSE(wash);
    // With nothing found, the two rows of hyphens follow each other. Below the blank line only
    // problems that occur have a line, here the index line orphan, and that one alone does not set
    // the wash flag.
    const std::vector<std::string> expected{stamped("Checking parent/children - wait !"),
                                            "-----",
                                            "-----",
                                            stamped("Checking for orphans - wait !"),
                                            "-----",
                                            "Database contains:",
                                            "1 valid tracks",
                                            "1 valid routes",
                                            "0 valid lines",
                                            "1 valid symbols",
                                            "0 valid circles",
                                            "0 valid rectangles",
                                            "",
                                            "1 indexline orphans found",
                                            "-----"};
    EXPECT_EQ(lines, expected);
}

// Found 2026-12: Skylde called a fresh, healthy database faulty ("1 empty tracks": the chart program's
// running track, one point old) and washed it. The running track named by the settings record is no
// finding; the same one-point track without that record still is.
TEST_F(ConsistencyCheck, TheRunningTrackOfAFreshDatabaseIsNoEmptyTrack) {
    struct Case {
        const char* name;
        std::int32_t runningTrack;   // -1: no settings record
        bool wash;
    };
    // The one-point track is the same in the three rows; what differs is the settings record.
    const Case cases[] = {
        {"the one-point track is the running track", 1001, false},
        {"another track is running", 1002, true},
        {"no settings record", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(folder() / "Data_A", ec);
        // The record of the row before must go, or the last row would not be one without settings.
        fs::remove(folder() / "dta4.res", ec);
        {
            DatabaseBuilder db(folder());
            db.object(kObjectTrack, 1001, 1);
            db.points(1001, {1});
        }
        if (c.runningTrack >= 0) {
            SettingsImage record;
            record.set(TrackRecordingFields::running_track_id, c.runningTrack);
            ASSERT_TRUE(writeSettingsRecord(record, folder() / "dta4.res"));
        }
        startEngine();
        std::vector<std::string> lines;
        // Set to the opposite of the expected answer, so the check has to write it.
        bool wash = !c.wash;
        std::string error;
        ConsistencyCounts counts;
        ASSERT_TRUE(CheckUserDataConsistency(folder(), &lines, false, wash, error, &counts)) << error;
        EXPECT_EQ(wash, c.wash);
        EXPECT_EQ(counts.emptyTracks, c.wash ? 1 : 0);
        // The total includes an empty track, so it is 1 in each row; emptiness is counted besides.
        EXPECT_EQ(counts.tracks, 1);
        // Frees the engine for the builder of the next row.
        isam::CloseISAM();
    }
}

TEST_F(ConsistencyCheck, EmptyObjectFileFailsWithFirstRecordError) {
    { DatabaseBuilder db(folder()); }
    startEngine();
    std::vector<std::string> lines;
    bool wash = true;
    std::string error;
    EXPECT_FALSE(CheckUserDataConsistency(folder(), &lines, false, wash, error));
    EXPECT_EQ(error, "FirstRecord error 101");
    // A check that could not be carried out does not ask for a wash: the flag goes from true to
    // false.
    EXPECT_FALSE(wash);
    // The check logs its error in the form of stamped(), while the wash logs the same text bare.
    EXPECT_EQ(lines, (std::vector<std::string>{stamped("Checking parent/children - wait !"),
                                               stamped("FirstRecord error 101")}));
    EXPECT_EQ(isam::IsamFreeFileNumber(8), 0);   // closed
}

TEST_F(ConsistencyCheck, UnreadablePointFileAsksForTheWashWithoutALine) {
    {
        DatabaseBuilder db(folder());
        // An object must be there, because an empty object file would end the check with
        // FirstRecord error 101.
        db.object(kObjectSymbol, 20001);
        db.points(7, {1});
    }
    rawSql(folder() / "Data_A" / "point.dat",
           "UPDATE records SET data = x'0000' || x'09000000' || substr(data, 7);");
    startEngine();
    std::vector<std::string> lines;
    bool wash = false;
    std::string error;
    ConsistencyCounts counts;
    ASSERT_TRUE(CheckUserDataConsistency(folder(), &lines, false, wash, error, &counts)) << error;
    // The count of -1 asks for the wash as orphans would, but it is no number to print, so the log
    // says nothing about it.
    EXPECT_EQ(counts.pointOrphans, -1);
    EXPECT_TRUE(wash);
    // The last line is the closing row of hyphens; the one before it is the blank line that
    // follows the valid counts.
    EXPECT_EQ(lines[lines.size() - 2], "");   // no problem line before the closing hyphens
}

TEST_F(ConsistencyCheck, MissingFilesAndFolderStopTheCheck) {
    startEngine();
    std::vector<std::string> lines;
    bool wash = false;
    std::string error;
    EXPECT_FALSE(CheckUserDataConsistency("", &lines, false, wash, error));
    EXPECT_EQ(error, "No path specified.");
    EXPECT_FALSE(CheckUserDataConsistency(folder(), &lines, false, wash, error));
    // The check gives the bare text with the code; WashDatabase puts the reason in words before
    // it.
    EXPECT_EQ(error, "Open ID datafile error 12");
    // The first line is logged only after the sets are open, so a check that cannot open them
    // leaves the list empty.
    EXPECT_TRUE(lines.empty());
    isam::CloseISAM();
    {
        DatabaseBuilder db(folder());
        db.object(kObjectSymbol, 20001);
    }
    // The object and point sets still open; the failure must be found at the third set and name
    // it.
    isam::RemoveSetFile(folder() / "Data_A" / "info.dat");
    startEngine();
    EXPECT_FALSE(CheckUserDataConsistency(folder(), &lines, false, wash, error));
    EXPECT_EQ(error, "Open INFO datafile error 12");
}

}  // namespace
}  // namespace orveld::repair
