// The rebuild program's work over real sets: which objects the wash keeps and how it copies them, the
// moves that never lose a set, the folder removal, and the whole run with its log lines and exit codes.
#include "RepairTestSupport.h"

#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/TrackRecordingState.h"

#include <algorithm>
#include <fstream>

namespace orveld::repair {
namespace {

using namespace testsupport;

class DataWash : public RepairFixture {
protected:
    // Washes Data_A into Data_Temp and stops the engine, so the result can be read afterwards. The
    // DatabaseBuilder must be out of scope by now, because the engine it uses would make
    // StartIsamEngine fail. Data_Temp must hold no sets yet. A failed ASSERT here ends only this
    // helper, not the calling test.
    void wash(std::vector<std::string>& lines, WashCounts* counts = nullptr) {
        fs::create_directories(folder() / "Data_Temp");
        std::string error;
        ASSERT_TRUE(StartIsamEngine(error)) << error;
        ASSERT_TRUE(WashDatabase(folder(), &lines, error, counts)) << error;
        ASSERT_TRUE(StopIsamEngine(error));
    }
    // The block of counts that closes a wash. A kind without objects still has its line, as "0
    // valid lines".
    std::vector<std::string> countLines(int tracks, int routes, int lines, int symbols, int circles, int rectangles) {
        return {"-----",
                "Database now contains:",
                std::to_string(tracks) + " valid tracks",
                std::to_string(routes) + " valid routes",
                std::to_string(lines) + " valid lines",
                std::to_string(symbols) + " valid symbols",
                std::to_string(circles) + " valid circles",
                std::to_string(rectangles) + " valid rectangles",
                "-----"};
    }
};

// One database holds the cases side by side, told apart by their ids, so the log, the counts and
// the order of the kept objects are checked over the mixture as well.
TEST_F(DataWash, KeepsValidObjectsWithRenumberedPointsAndTheirTexts) {
    // Outlives the builder's block, since the washed symbol is compared with these bytes at the
    // end.
    UserObjectRecord symbol;
    {
        DatabaseBuilder db(folder());
        db.object(kObjectTrack, 1001, 1);                        // one point: dropped with its texts
        db.points(1001, {1});
        db.text(1001, 0, "track 1001");
        db.text(1001, 1, "point of 1001");
        db.object(kObjectTrack, 1002, 2, kBaseLatitude + 1);     // 0.0001 NM: dropped
        db.points(1002, {1, 2}, 1);
        db.object(kObjectTrack, 1003, 3, kBaseLatitude + 2);     // numbered 0, 1, 2
        db.points(1003, {0, 1, 2});
        db.text(1003, 1, "second point");
        db.text(1003, 2, "third point");
        // The stored count is 9 but three points exist, numbered 1, 2, 4; the wash must give 1, 2,
        // 3 and a count of 3.
        db.object(kObjectTrack, 1004, 9, kBaseLatitude + 3);     // a gap, a wrong count
        db.points(1004, {1, 2, 4});
        db.object(kObjectRoute, 5, 4);
        db.points(5, {1, 2, 3, 4});
        db.text(5, 0, "route five");
        db.text(5, 2, "waypoint 2 of 5");
        // The replica of 10005 is 10005 - 10000 = 5. The route has two points of its own and the
        // replica has four, so the four are taken.
        db.object(kObjectRoute, 10005, 2, kBaseLatitude + 4);    // its replica 5 is longer
        db.points(10005, {1, 2});
        db.text(10005, 1, "own waypoint 1");
        db.object(kObjectRoute, 6, 4, kBaseLatitude + 5);        // three waypoints and a critical point
        db.points(6, {1, 2, 3, 501});
        db.text(6, 501, "critical point");
        db.indexLine(200001, 5, 1);
        db.indexLine(200002, 77, 2);                             // no route 77: dropped
        db.points(200002, {1});
        db.text(200002, 0, "index line text");
        symbol = db.object(kObjectSymbol, 20001, 54, 123, 456, 789, 1011, 4);
        // Spans 19 by 39 units, just under the limit of 20 by 40. Circle 30002 spans 19 by 40 and
        // is kept, since one span at the limit is enough.
        db.object(kObjectCircle, 30001, 0, 100, 200, 100 + 19, 200 + 39);   // invisible
        db.object(kObjectCircle, 30002, 0, 101, 200, 101 + 19, 200 + 40);
        db.object(kObjectRectangle, 40001, 0, 100, 200, 100, 200);          // invisible
    }
    std::vector<std::string> lines{"from Skylde"};
    int steps = 0;
    SetStepProgressTarget([&] { ++steps; });
    WashCounts counts;
    wash(lines, &counts);
    // Each dropped object is named with the reason (found 2026-12: the log gave counts only).
    std::vector<std::string> expected{"from Skylde", helper("Rebuilding database - wait!"),
                                      "Dropped track id#1-1001: 1 point, 0.00 NM long",
                                      "Dropped track id#1-1002: 2 points, 0.00 NM long",
                                      "Dropped circle id#6-30001: too small to be visible",
                                      "Dropped rectangle id#7-40001: too small to be visible",
                                      "Dropped index line id#10-200002: its route 77 is missing"};
    // Kept are tracks 1003 and 1004, routes 5, 6 and 10005, symbol 20001 and circle 30002. The
    // kept index line has no count line of its own.
    for (const std::string& l : countLines(2, 3, 0, 1, 1, 0)) expected.push_back(l);
    expected.push_back("5 objects dropped (named above)");
    EXPECT_EQ(lines, expected);
    // The file also holds the line that was in the list before the wash, so the log is carried on
    // and not begun anew.
    EXPECT_EQ(logFile(), expected);
    EXPECT_EQ(steps, 8);   // one step for each kept object
    EXPECT_EQ(counts.routes, 3);

    const DatabaseContents washed = readDatabase(folder() / "Data_Temp");
    std::vector<std::string> kept;
    for (const UserObjectRecord& o : washed.objects) kept.push_back(std::to_string(o.kind()) + "/" + std::to_string(o.id()));
    // Ordered by kind and then by the number of the id, so 10005 follows 6.
    EXPECT_EQ(kept, (std::vector<std::string>{"1/1003", "1/1004", "2/5", "2/6", "2/10005", "5/20001", "6/30002",
                                              "10/200001"}));

    // Points and texts go with their dropped object; left behind, they would be orphans in the new
    // sets.
    EXPECT_TRUE(washed.sequencesOf(1001).empty());
    EXPECT_TRUE(washed.infoOf(1001).empty());
    EXPECT_TRUE(washed.sequencesOf(200002).empty());
    EXPECT_TRUE(washed.infoOf(200002).empty());

    // Points from 0 become points from 1, their texts follow them.
    EXPECT_EQ(washed.sequencesOf(1003), (std::vector<std::uint16_t>{1, 2, 3}));
    // The old numbers 1 and 2 become 2 and 3, as the points' numbers did. A text that kept its old
    // number would sit on the neighbouring point.
    EXPECT_EQ(washed.infoOf(1003), (std::vector<std::string>{"2:second point", "3:third point"}));
    // A gap closes, the count and the length (0.1 NM) are those measured.
    EXPECT_EQ(washed.sequencesOf(1004), (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(washed.find(kObjectTrack, 1004)->pointCount(), 3);
    // Lengths are stored in tenths of a nautical mile, cut and not rounded: two legs of 0.601 NM
    // give 1.202, stored as 12.
    EXPECT_EQ(washed.find(kObjectTrack, 1004)->length(), 12);   // 1.202 NM

    // The replica's points under the route's own id, numbered from 1; texts found under either id.
    EXPECT_EQ(washed.sequencesOf(10005), (std::vector<std::uint16_t>{1, 2, 3, 4}));
    // Text 1 is stored under 10005 itself, text 2 only under 5. Text 0 of route 5 is not taken
    // over.
    EXPECT_EQ(washed.infoOf(10005), (std::vector<std::string>{"1:own waypoint 1", "2:waypoint 2 of 5"}));
    EXPECT_EQ(washed.find(kObjectRoute, 10005)->pointCount(), 4);
    // Lending its points to 10005 leaves route 5 itself whole.
    EXPECT_EQ(washed.sequencesOf(5), (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(washed.infoOf(5), (std::vector<std::string>{"0:route five", "2:waypoint 2 of 5"}));
    for (const UserPointRecord& p : washed.points)
        if (p.owner() == 10005) EXPECT_EQ(p.legSpeed(), 100 + p.sequence()) << "copied from route 5's points";

    // A critical point keeps its number and its text stays with it.
    EXPECT_EQ(washed.sequencesOf(6), (std::vector<std::uint16_t>{1, 2, 3, 501}));
    EXPECT_EQ(washed.infoOf(6), (std::vector<std::string>{"501:critical point"}));

    // Every other kind is copied as it was.
    EXPECT_EQ(washed.find(kObjectSymbol, 20001)->bytes, symbol.bytes);
}

// Found 2026-12: after a damaged object file lost its objects, the wash deleted their 504 points for good.
// Points and texts whose object is missing are kept aside in Data_Kept (and said so), a second wash keeps
// them once; without any, no keeping set is made.
TEST_F(DataWash, PointsAndTextsOfMissingObjectsAreKeptAsideNotWashedAway) {
    // The second row is the control: with nothing orphaned, Data_Kept must not even be created.
    const struct {
        const char* what;
        bool orphans;
    } cases[] = {{"points and texts of missing objects", true}, {"every point and text with its object", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // A Data_Kept left from the first row would fail the second row's check that there is
        // none.
        for (const char* f : {"Data_A", "Data_Temp", "Data_Kept"}) fs::remove_all(folder() / f, ec);
        {
            DatabaseBuilder db(folder());
            db.polyline(kObjectTrack, 1003, 3);
            db.text(1003, 0, "kept track");
            if (c.orphans) {
                db.points(777, {1, 2});
                db.text(777, 1, "waypoint of a lost route");
                db.text(888, 0, "a lost symbol's text");
            }
        }
        // Two points of 777, one text of 777 and one of 888: records are counted, not missing
        // objects.
        const std::string keptLine = "2 points and 2 texts whose object is missing are kept in '" +
                                     (folder() / "Data_Kept").string() + "'";
        // The wash leaves Data_A as it was, so the second run meets the same orphans. It reports
        // them again, but the kept sets must not hold them twice.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            std::vector<std::string> lines;
            // The wash creates its sets anew and fails with create error 19 if they are there
            // already, so those of the run before have to go.
            fs::remove_all(folder() / "Data_Temp", ec);
            wash(lines);
            // The list is new in each run, so one such line is expected each time, not two after
            // the second run.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), keptLine), c.orphans ? 1 : 0) << ::testing::PrintToString(lines);
        }
        const DatabaseContents washed = readDatabase(folder() / "Data_Temp");
        EXPECT_EQ(washed.sequencesOf(1003), (std::vector<std::uint16_t>{1, 2, 3}));
        EXPECT_TRUE(washed.sequencesOf(777).empty());
        EXPECT_TRUE(washed.infoOf(888).empty());
        const KeptRecords kept = readKeptRecords(folder());
        if (c.orphans) {
            EXPECT_EQ(kept.points, (std::vector<std::string>{"777/1", "777/2"}));
            // The text of 888 is kept although no point was stored for that object.
            EXPECT_EQ(kept.texts, (std::vector<std::string>{"777/1:waypoint of a lost route", "888/0:a lost symbol's text"}));
        } else {
            EXPECT_FALSE(fs::exists(folder() / "Data_Kept"));
        }
    }
}

TEST_F(DataWash, StoredLengthKeepsTheChartProgramsForms) {
    // nm is the measured length; length and storedType are what the object record must hold for
    // it.
    struct Case {
        std::uint16_t kind, type;
        float nm;
        std::uint16_t length, storedType;
    };
    // The 16-bit field holds tenths of a nautical mile, so 1.29 gives 12. Above 6500 NM a route
    // changes to type 30 and whole miles: 6500.5 gives 6500. Its 65005 tenths would still fit, so
    // the change comes at 6500 NM and not at the limit of the field. For a line, type 30 has no
    // such meaning: 7000 NM are 70000 tenths and stop at 65535. Negative and NaN lengths give 0.
    const Case cases[] = {
        {kObjectTrack, 1, 1.29f, 12, 1},
        {kObjectRoute, 1, 6500.0f, 65000, 1},
        {kObjectRoute, 1, 6500.5f, 6500, 30},      // longer routes in whole NM
        {kObjectRoute, 27, 9000.9f, 9000, 30},
        {kObjectRoute, 30, 12.7f, 12, 30},         // a route in whole NM stays so
        {kObjectRoute, 1, 70000.0f, 65535, 30},
        {kObjectTrack, 1, 6553.6f, 65535, 1},      // tracks and lines saturate
        {kObjectLineOrArea, 30, 7000.0f, 65535, 30},
        {kObjectTrack, 1, -1.0f, 0, 1},
        {kObjectTrack, 1, std::nanf(""), 0, 1},
    };
    for (const Case& c : cases) {
        const StoredLength s = StoredLengthOf(c.kind, c.type, c.nm);
        EXPECT_EQ(s.length, c.length) << c.kind << "/" << c.nm;
        EXPECT_EQ(s.type, c.storedType) << c.kind << "/" << c.nm;
    }
}

TEST_F(DataWash, LongRouteIsStoredInWholeNauticalMiles) {
    {
        DatabaseBuilder db(folder());
        // Stored with a count of 5 but given two points, so the wash must also correct the count
        // to 2.
        db.object(kObjectRoute, 9, 5);
        db.point(9, 1, 0, 0);
        db.point(9, 2, 0, 72000000);   // 120 degrees along the equator
        db.object(kObjectTrack, 1009, 2, 10);
        db.point(1009, 1, 0, 0);
        db.point(1009, 2, 0, 72000000);
    }
    std::vector<std::string> lines;
    wash(lines);
    const DatabaseContents washed = readDatabase(folder() / "Data_Temp");
    const UserObjectRecord* route = washed.find(kObjectRoute, 9);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->type(), 30);
    // A degree of the equator is about 60.11 NM, so 120 degrees give about 7213 NM. In tenths that
    // is 72130, more than 16 bits hold; hence type 30 and whole miles.
    EXPECT_NEAR(route->length(), 7213, 2);
    EXPECT_EQ(route->pointCount(), 2);
    // The same leg on a track has no whole-mile form and stops at 65535.
    EXPECT_EQ(washed.find(kObjectTrack, 1009)->length(), 65535);
}

TEST_F(DataWash, EmptyObjectFileFailsAndMissingSetsAreNamed) {
    { DatabaseBuilder db(folder()); }
    std::vector<std::string> lines;
    fs::create_directories(folder() / "Data_Temp");
    std::string error;
    ASSERT_TRUE(StartIsamEngine(error));
    // Reading the first record of an empty object file fails with 101, and the wash gives up
    // instead of delivering an empty database. The message goes both to the caller and into the
    // log lines.
    EXPECT_FALSE(WashDatabase(folder(), &lines, error));
    EXPECT_EQ(error, "FirstRecord error 101");
    EXPECT_EQ(lines, (std::vector<std::string>{helper("Rebuilding database - wait!"), "FirstRecord error 101"}));
    EXPECT_FALSE(WashDatabase("", &lines, error));
    EXPECT_EQ(error, "No path specified.");
    // WashDatabase leaves the engine running after a failure. It must be closed before the next
    // builder and the next start.
    isam::CloseISAM();

    // The new sets must not be there already (the failed wash left them).
    fs::remove_all(folder() / "Data_A");
    {
        DatabaseBuilder db(folder());
        db.object(kObjectSymbol, 20001);
    }
    ASSERT_TRUE(StartIsamEngine(error));
    // The source is good this time; what stops the wash is the sets left in Data_Temp, at the
    // first one it tries to create.
    EXPECT_FALSE(WashDatabase(folder(), &lines, error));
    EXPECT_EQ(error, "Create ID datafile error 19");
    isam::CloseISAM();
    // Data_Temp still holds the old sets, yet the answer is now about point.dat: the sources are
    // opened before the new sets are created.
    isam::RemoveSetFile(folder() / "Data_A" / "point.dat");
    ASSERT_TRUE(StartIsamEngine(error));
    EXPECT_FALSE(WashDatabase(folder(), &lines, error));
    EXPECT_EQ(error, "'" + (folder() / "Data_A" / "point.dat").string() + "' does not exist (Open POINT datafile error 12).");
}

// Found 2026-12: a missing, read-only or damaged Data_A all read "Open ID datafile error 12".
TEST_F(DataWash, EachReasonASourceSetDidNotOpenHasItsOwnWords) {
    const fs::path dataA = folder() / "Data_A";
    const std::string id = (dataA / "id.dat").string();
    // damage is a plain function pointer, so the lambdas below can capture nothing and get the
    // folder as their argument.
    struct Case {
        const char* what;
        void (*damage)(const fs::path& dataA);
        std::string error;
    } cases[] = {
        {"no Data_A", [](const fs::path& d) { fs::remove_all(d); },
         "The folder '" + dataA.string() + "' does not exist (Open ID datafile error 12)."},
        {"a read-only Data_A", [](const fs::path& d) { fs::permissions(d, fs::perms::owner_write, fs::perm_options::remove); },
         "'" + id + "' cannot be written: Permission denied (Open ID datafile error 12)."},
        {"a damaged id.dat", [](const fs::path& d) { std::ofstream(d / "id.dat", std::ios::binary) << std::string(9000, 'x'); },
         "'" + id + "' is damaged; Skylde salvages its readable records (Open ID datafile error 12)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The read-only row can leave the loop body early, before the permission is given back at
        // its end. Without it the files could not be removed for the next row.
        if (fs::exists(dataA)) fs::permissions(dataA, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dataA, ec);
        fs::remove_all(folder() / "Data_Temp", ec);
        {
            DatabaseBuilder db(folder());
            db.object(kObjectSymbol, 20001);
        }
        // The damage is done after the builder's block, when the sets are complete and closed.
        c.damage(dataA);
        // The skip comes before the engine is started, so there is nothing to close.
        if (::geteuid() == 0 && std::string(c.what) == "a read-only Data_A") continue;   // root writes anyway
        fs::create_directories(folder() / "Data_Temp");
        std::string error;
        ASSERT_TRUE(StartIsamEngine(error));
        std::vector<std::string> lines;
        EXPECT_FALSE(WashDatabase(folder(), &lines, error));
        EXPECT_EQ(error, c.error);
        isam::CloseISAM();
        // A folder left read-only could not be emptied when the test's files are cleared away.
        fs::permissions(dataA, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

// Found 2026-12: a healthy demonstration folder lost its running track (1005) to the wash, which judged it
// empty while the consistency check rightly passed it: it has only begun.
TEST_F(DataWash, TheRunningTrackIsKeptHoweverFewItsPoints) {
    {
        DatabaseBuilder db(folder());
        db.object(kObjectTrack, 1005, 1);
        db.points(1005, {1});
        db.object(kObjectTrack, 1006, 1, kBaseLatitude + 1);
        db.points(1006, {1});
    }
    // Tracks 1005 and 1006 both have a single point. Being named as the running track in dta4.res
    // is what saves 1005; 1006 is dropped as usual.
    SettingsImage record;
    record.set(TrackRecordingFields::running_track_id, 1005);
    ASSERT_TRUE(writeSettingsRecord(record, folder() / "dta4.res"));
    std::vector<std::string> lines;
    wash(lines);
    const DatabaseContents washed = readDatabase(folder() / "Data_Temp");
    // ASSERT and not EXPECT, because the next line reads objects[0].
    ASSERT_EQ(washed.objects.size(), 1u);
    EXPECT_EQ(washed.objects[0].id(), 1005u);
    EXPECT_EQ(washed.sequencesOf(1005), (std::vector<std::uint16_t>{1}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Dropped track id#1-1006: 1 point, 0.00 NM long"), lines.end());
}

// Fails the rename whose target ends in the given text.
std::string g_failRenameTo;
// Returns true to let the rename go on and false to refuse it. The size test comes before compare,
// because t.size() - g_failRenameTo.size() would wrap around for a shorter target. Only the end of
// the path is compared, so "Data_A/point.dat" does not stop a rename to point.dat.old.
bool failChosenRename(const fs::path&, const fs::path& to) {
    const std::string t = to.string();
    return g_failRenameTo.empty() || t.size() < g_failRenameTo.size() ||
           t.compare(t.size() - g_failRenameTo.size(), g_failRenameTo.size(), g_failRenameTo) != 0;
}

// Each test starts with a new pair in Data_Temp and an old pair in Data_A. The files have
// different texts, so their contents show which file ended up where.
class MoveFiles : public RepairFixture {
protected:
    void SetUp() override {
        RepairFixture::SetUp();
        // The text is a global and would carry over from an earlier test; empty, it lets renames
        // through.
        g_failRenameTo.clear();
        SetMoveHookForTesting(&failChosenRename);
        home.writeFile("Data_Temp/point.dat", "new dat");
        home.writeFile("Data_Temp/point.idx", "new idx");
        home.writeFile("Data_A/point.dat", "old dat");
        home.writeFile("Data_A/point.dat-wal", "old log");
        home.writeFile("Data_A/point.idx", "old idx");
    }
    fs::path source() const { return folder() / "Data_Temp" / "point"; }
    fs::path target() const { return folder() / "Data_A" / "point"; }
    // A rollback is complete when the old pair and its log are back, the new pair is still in
    // Data_Temp, and nothing is left under an .old name.
    void expectOldPairUntouched() {
        EXPECT_EQ(home.readFile("Data_A/point.dat"), "old dat");
        EXPECT_EQ(home.readFile("Data_A/point.dat-wal"), "old log");
        EXPECT_EQ(home.readFile("Data_A/point.idx"), "old idx");
        EXPECT_EQ(home.readFile("Data_Temp/point.dat"), "new dat");
        EXPECT_EQ(home.readFile("Data_Temp/point.idx"), "new idx");
        EXPECT_FALSE(home.exists("Data_A/point.dat.old"));
        EXPECT_FALSE(home.exists("Data_A/point.idx.old"));
    }
};

TEST_F(MoveFiles, NewPairReplacesTheOldOneWithItsSideFiles) {
    std::string error;
    ASSERT_TRUE(MoveFilePair(source(), target(), error)) << error;
    EXPECT_EQ(home.readFile("Data_A/point.dat"), "new dat");
    EXPECT_EQ(home.readFile("Data_A/point.idx"), "new idx");
    // The old log must not be replayed into the new data file.
    EXPECT_FALSE(home.exists("Data_A/point.dat-wal"));
    // The old file is first renamed to .old so that it can be put back; after a successful move
    // that name must be gone.
    EXPECT_FALSE(home.exists("Data_A/point.dat.old"));
    EXPECT_FALSE(home.exists("Data_Temp/point.dat"));

    // Without a source data file nothing happens.
    EXPECT_TRUE(MoveFilePair(source(), target(), error));
    EXPECT_EQ(home.readFile("Data_A/point.dat"), "new dat");
}

TEST_F(MoveFiles, AFailedStepPutsTheOldPairBack) {
    struct Case {
        const char* failingTarget;
        const char* error;
    };
    // One row for each of the four renames. In the last two, the refused name is also the one an
    // old file returns to, and it must get back there all the same.
    const Case cases[] = {
        {"point.dat.old", "Could not delete old .dat file."},
        {"point.idx.old", "Could not delete old .idx file."},
        {"Data_A/point.dat", "Could not move .dat file."},
        {"Data_A/point.idx", "Could not move .idx file."},
    };
    // The files are written once, in SetUp, so each row also relies on the row before it having
    // put everything back.
    for (const Case& c : cases) {
        g_failRenameTo = c.failingTarget;
        std::string error;
        EXPECT_FALSE(MoveFilePair(source(), target(), error)) << c.failingTarget;
        EXPECT_EQ(error, c.error);
        expectOldPairUntouched();
    }
}

TEST_F(MoveFiles, MoveDataFilesNamesTheSetThatFailed) {
    // The id set has a data file but no index here, and the move accepts that.
    home.writeFile("Data_Temp/id.dat", "new id");
    home.writeFile("Data_A/id.dat", "old id");
    g_failRenameTo = "Data_A/id.dat";
    std::string error;
    // The message is that of MoveFilePair with the name of the set added in brackets.
    EXPECT_FALSE(MoveDataFiles(folder() / "Data_Temp", folder() / "Data_A", error));
    EXPECT_EQ(error, "Could not move .dat file. (id)");
    // The point pair that went first is put back too: the sets stay one database.
    expectOldPairUntouched();
    EXPECT_EQ(home.readFile("Data_A/id.dat"), "old id");
    EXPECT_EQ(home.readFile("Data_Temp/id.dat"), "new id");
    // The same folders move without trouble now, which shows that the failed try left the source
    // complete.
    g_failRenameTo.clear();
    ASSERT_TRUE(MoveDataFiles(folder() / "Data_Temp", folder() / "Data_A", error)) << error;
    EXPECT_EQ(home.readFile("Data_A/point.dat"), "new dat");
    EXPECT_EQ(home.readFile("Data_A/id.dat"), "new id");
    EXPECT_FALSE(home.exists("Data_A/id.dat.old"));
    EXPECT_FALSE(MoveDataFiles("", folder(), error));
    EXPECT_EQ(error, "No source path specified.");
    EXPECT_FALSE(MoveDataFiles(folder(), "", error));
    EXPECT_EQ(error, "No destination path specified.");
    EXPECT_FALSE(MoveFilePair("", target(), error));
    EXPECT_EQ(error, "No source path specified.");
    EXPECT_FALSE(MoveFilePair(source(), "", error));
    EXPECT_EQ(error, "No destination path specified.");
}

TEST_F(DataWash, RemoveDirectoryFilesDeletesFilesThenTheFolder) {
    home.writeFile("Data_Temp/id.dat", "x");
    home.writeFile("Data_Temp/id.idx", "x");
    std::string error;
    EXPECT_TRUE(RemoveDirectoryFiles(folder() / "Data_Temp", error)) << error;
    EXPECT_FALSE(home.exists("Data_Temp"));
    // The messages name the folder with a slash at its end, although it is passed without one.
    const std::string text = folder().string() + "/Data_Temp/";
    EXPECT_FALSE(RemoveDirectoryFiles(folder() / "Data_Temp", error));
    EXPECT_EQ(error, "Directory '" + text + "' not found.");
    EXPECT_FALSE(RemoveDirectoryFiles("", error));
    EXPECT_EQ(error, "No path specified.");
    // A folder inside is not a file: it stays, and so does the folder; the last failure is told.
    home.writeFile("Data_Temp/inner/x", "x");
    home.writeFile("Data_Temp/id.dat", "x");
    EXPECT_FALSE(RemoveDirectoryFiles(folder() / "Data_Temp", error));
    EXPECT_EQ(error, "Error when removing '" + text + "'.");
    // The failure at the inner folder does not spare the files beside it.
    EXPECT_FALSE(home.exists("Data_Temp/id.dat"));
    EXPECT_TRUE(home.exists("Data_Temp/inner/x"));
}

// Calls RunWash as the helper's window does, with a flag in place of the window's hide().
class WashRun : public DataWash {
protected:
    // Track 1001 and the symbol survive a wash and the one-point track 1002 does not, so a washed
    // Data_A can be told from an unwashed one.
    void buildSmallDatabase() {
        DatabaseBuilder db(folder());
        db.polyline(kObjectTrack, 1001, 3);
        db.object(kObjectTrack, 1002, 1, kBaseLatitude + 1);
        db.points(1002, {1});
        db.object(kObjectSymbol, 20001);
    }
    std::string snapshot(const char* file) { return home.readFile(std::string("Data_A/") + file); }
    int run(const std::vector<std::string>& arguments) {
        hidden = false;
        return RunWash(arguments, folder(), lines, [this] { hidden = true; });
    }
    // A line from before the run; it must still head the log afterwards.
    std::vector<std::string> lines{"Skylde's line"};
    bool hidden = false;
};

TEST_F(WashRun, StartedWronglyOnlyShowsItsBox) {
    buildSmallDatabase();
    const std::string before = snapshot("id.dat");
    // No argument, the word twice, and the word in other letter case: the comparison is exact.
    const std::vector<std::vector<std::string>> wrong = {{}, {"DoRebuild", "DoRebuild"}, {"dorebuild"}, {"DOREBUILD"}};
    for (const auto& arguments : wrong) {
        // The boxes add up over the starts, so the list is emptied to see one box for each start.
        boxes.clear();
        // Not 0, which says that washed files are in place (found 2026-12).
        EXPECT_EQ(run(arguments), kNotStartedExitCode);
        EXPECT_TRUE(hidden);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "This application is an assistant to the Skylde utility and will not work separately.");
        EXPECT_EQ(boxes[0].caption, "SkyldeHelper");
        EXPECT_EQ(boxes[0].buttons, os::MessageButtons::Ok);
    }
    // A wrong start leaves nothing behind: no log line, no log file, no temporary folder and an
    // unchanged id.dat.
    EXPECT_EQ(lines, (std::vector<std::string>{"Skylde's line"}));
    EXPECT_FALSE(home.exists("data_repair.log"));
    EXPECT_FALSE(home.exists("Data_Temp"));
    EXPECT_EQ(snapshot("id.dat"), before);
}

TEST_F(WashRun, WashesMovesAndRemovesTheTemporaryFolder) {
    buildSmallDatabase();
    // Makes the run report the removal of the old folder. Without such a folder that line is not
    // logged, as the failed wash in the next test shows.
    home.writeFile("Data_Temp/left.over", "from an earlier run");
    EXPECT_EQ(run({"DoRebuild"}), 0);
    std::vector<std::string> expected{"Skylde's line", helper("Washing data..."),
                                      helper("Old temporary data directory removed."),
                                      helper("Rebuilding database - wait!")};
    // The lines about dropped objects and the counts stand bare; the run's own sentences have the
    // form that helper() gives.
    expected.push_back("Dropped track id#1-1002: 1 point, 0.00 NM long");
    for (const std::string& l : countLines(1, 0, 0, 1, 0, 0)) expected.push_back(l);
    expected.push_back("1 objects dropped (named above)");
    expected.push_back(helper("Data successfully washed."));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(logFile(), expected);
    EXPECT_FALSE(home.exists("Data_Temp"));
    // Data_A now holds the washed sets: track 1001 and the symbol.
    const DatabaseContents washed = readDatabase(folder() / "Data_A");
    ASSERT_EQ(washed.objects.size(), 2u);
    EXPECT_EQ(washed.sequencesOf(1001), (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_TRUE(washed.sequencesOf(1002).empty());
    EXPECT_FALSE(isam::IsamInitialised());
}

TEST_F(WashRun, FailedWashLeavesTheDataAndExitsNonZero) {
    { DatabaseBuilder db(folder()); }   // no objects at all
    const std::string before = snapshot("id.dat");
    EXPECT_EQ(run({"DoRebuild"}), 1);
    // The error stands there twice, once bare from WashDatabase and once inside the run's own
    // sentence.
    EXPECT_EQ(lines, (std::vector<std::string>{"Skylde's line", helper("Washing data..."),
                                               helper("Rebuilding database - wait!"), "FirstRecord error 101",
                                               helper("Error while washing data (FirstRecord error 101).")}));
    EXPECT_EQ(snapshot("id.dat"), before);
    EXPECT_TRUE(home.exists("Data_Temp/id.dat"));   // left for the next run to remove
    EXPECT_FALSE(isam::IsamInitialised());
}

TEST_F(WashRun, FailedMoveIsLoggedAndExitsNonZero) {
    buildSmallDatabase();
    const std::string before = snapshot("point.dat");
    // The wash itself succeeds here; what is refused is the rename of the new point.dat into
    // Data_A.
    g_failRenameTo = "Data_A/point.dat";
    // MoveFiles installs the hook in its SetUp; this fixture has none, so the test does it.
    SetMoveHookForTesting(&failChosenRename);
    EXPECT_EQ(run({"DoRebuild"}), 1);
    EXPECT_EQ(lines.back(),
              helper("Failed to move new data files from temporary data directory (Could not move .dat file. (point))."));
    EXPECT_EQ(snapshot("point.dat"), before);
    // Emptied so that the hook, should it still be installed, refuses nothing in later tests.
    g_failRenameTo.clear();
}

TEST_F(WashRun, RefusesWhileTheChartProgramRuns) {
    buildSmallDatabase();
    // Stands for the running chart program, which is recognised by this window class and title.
    // The object must live until the run is over.
    os::WindowRegistration quarn3(kApplicationWindowClass, kApplicationTitle);
    ASSERT_TRUE(quarn3.registered());
    EXPECT_EQ(run({"DoRebuild"}), 1);
    EXPECT_EQ(lines.back(), helper("Orveld is running: the user data cannot be washed while it uses them."));
    // The refusal comes before the temporary folder is made.
    EXPECT_FALSE(home.exists("Data_Temp"));
}

TEST_F(WashRun, EngineThatWillNotStartAbortsTheRun) {
    buildSmallDatabase();
    ASSERT_EQ(isam::InitISAM(18, 20, 8), 0);   // another engine holds the process
    // The engine is started before "Washing data..." is logged, so that line is missing from the
    // log.
    EXPECT_EQ(run({"DoRebuild"}), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Skylde's line",
                                               helper("Failed to initialze database engine (InitISAM ERROR 60)."),
                                               helper("User data repair aborted.")}));
    EXPECT_TRUE(isam::IsamInitialised());   // not the run's to stop
}

}  // namespace
}  // namespace orveld::repair
