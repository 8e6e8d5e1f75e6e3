// A database written by the chart program's object database goes through the whole repair: Skylde's
// sequence runs the real SkyldeHelper program, and the chart program's layer then opens the repaired
// database and finds the same valid objects; a second run finds nothing left to repair. Also the two
// programs as processes: SkyldeHelper started wrongly touches nothing.
#include "RepairTestSupport.h"

#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "repair/RepairTool.h"
#include "testing/WaitUntil.h"

#include <QtCore/QProcess>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

namespace orveld::repair {
namespace {

using namespace testsupport;

class NullView : public RepairView {
public:
    void ShowPage(RepairPage p) override { page = p; }
    void SetFinalText(const std::string& text) override { finalText = text; }
    void SetLabelProgress(const std::string&) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void Repaint() override {}
    void LogChanged(const std::vector<std::string>&) override {}
    std::optional<fs::path> BrowseForFolder() override { return std::nullopt; }
    RepairPage page = RepairPage::Welcome;
    std::string finalText;
};

struct StoredObject {
    std::uint16_t kind;
    std::uint32_t id;
    std::string name;
    std::vector<std::uint16_t> points;
    std::vector<std::string> texts;
    friend bool operator==(const StoredObject&, const StoredObject&) = default;
};

void PrintTo(const StoredObject& o, std::ostream* os) {
    *os << o.kind << "/" << o.id << " '" << o.name << "' " << o.points.size() << " points, " << o.texts.size() << " texts";
}

class RepairEndToEnd : public RepairFixture {
protected:
    void SetUp() override {
        RepairFixture::SetUp();
        resetObjectDatabaseForTesting();
    }
    void TearDown() override {
        resetObjectDatabaseForTesting();
        resetTrackRecorderForTesting();
        RepairFixture::TearDown();
    }
    static ObjectDatabase& db() { return objectDatabase(); }

    void addObject(std::uint16_t kind, std::uint32_t id, std::uint16_t pointCount, const std::string& name,
                   std::int32_t latitude = kBaseLatitude, std::int32_t endLatitude = 0, std::int32_t endLongitude = 0) {
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setFirstLatitude(latitude);
        r.setFirstLongitude(kBaseLongitude);
        r.setLastLatitude(endLatitude);
        r.setLastLongitude(endLongitude);
        r.setType(1);
        r.setPointCount(pointCount);
        r.setName(name);
        ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
    }
    void addPoints(std::uint32_t owner, int count, int first = 1) {
        for (int i = 0; i < count; ++i) {
            UserPointRecord& p = db().records().point;
            p.clear();
            p.setOwner(owner);
            p.setSequence(std::uint16_t(first + i));
            p.setLatitude(kBaseLatitude + i * kStep);
            p.setLongitude(kBaseLongitude + std::int32_t(owner % 100) * 100);
            p.setLegSpeed(120);
            db().SavePointRecord();
        }
    }

    // The chart program's view of one object.
    StoredObject stored(std::uint16_t kind, std::uint32_t id) {
        StoredObject o{kind, id, {}, {}, {}};
        UserObjectRecord r;
        if (!db().ReadObject(kind, id, r)) return o;
        o.name = r.name();
        UserPointRecord p;
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), p.bytes); s == 0 && p.owner() == id;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            o.points.push_back(p.sequence());
        std::string text;
        for (std::uint16_t seq = 0; seq <= 501; ++seq)
            if (db().ReadInfo(id, seq, text)) o.texts.push_back(std::to_string(seq) + ":" + text);
        return o;
    }

    // Writes the database through the chart program's layer and returns what a repair must keep.
    std::vector<StoredObject> writeDatabase() {
        db().OpenUserDatabase(userDatabaseNames(folder()));
        EXPECT_TRUE(db().IsOpen());
        // Sound objects.
        addObject(kObjectRoute, 3, 5, "Oslo - Kiel");
        addPoints(3, 4);
        UserPointRecord& critical = db().records().point;
        critical.clear();
        critical.setOwner(3);
        critical.setSequence(std::uint16_t(db().AllocateExtraPointNumber(3)));
        critical.setLatitude(kBaseLatitude + kStep / 2);
        critical.setLongitude(kBaseLongitude + 300);
        db().SavePointRecord();
        db().WriteInfo(3, 0, "route remark");
        db().WriteInfo(3, 2, "waypoint 2 remark");
        db().WriteInfo(3, 501, "critical point: shallow patch");
        addObject(kObjectTrack, 1001, 5, "Track 2026-03-14", kBaseLatitude + 1);
        addPoints(1001, 5);
        db().WriteInfo(1001, 0, "track remark");
        addObject(kObjectSymbol, 20001, 54, "EP");
        addObject(kObjectSymbol, 20002, 12, "Buoy", kBaseLatitude + 7);
        // Damaged objects: a route whose point count is wrong (kept, mended), a one-point track and an
        // invisible circle (dropped), points of no object (dropped).
        addObject(kObjectRoute, 4, 9, "wrong count", kBaseLatitude + 2);
        addPoints(4, 3);
        addObject(kObjectTrack, 1002, 1, "one point", kBaseLatitude + 3);
        addPoints(1002, 1);
        db().WriteInfo(1002, 1, "lost with its track");
        addObject(kObjectCircle, 30001, 0, "tiny", kBaseLatitude + 4, kBaseLatitude + 14, kBaseLongitude + 30);
        addPoints(777, 2);
        std::vector<StoredObject> keep{stored(kObjectRoute, 3), stored(kObjectRoute, 4), stored(kObjectTrack, 1001),
                                       stored(kObjectSymbol, 20001), stored(kObjectSymbol, 20002)};
        db().CloseUserDatabase();

        // And a record shorter than its layout, as a damaged disk might leave it.
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open((folder() / "Data_A" / "id.dat").c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO records(data) VALUES(x'0000010002')", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        return keep;
    }

    std::vector<std::string> runSkylde() {
        NullView view;
        RepairTool tool(folder(), fs::path(SKYLDE_HELPER_PATH).parent_path(), &view);
        tool.ButtonStartClick();
        EXPECT_EQ(view.page, RepairPage::Backup);
        answers = {os::MessageResult::Yes, os::MessageResult::Ok};
        tool.ButtonSkipBackupClick();
        // What was salvaged or kept aside follows on lines of its own.
        lastFinalText = view.finalText;
        EXPECT_EQ(view.finalText.substr(0, view.finalText.find('\n')), "Repair process complete.");
        EXPECT_FALSE(tool.RepairFailed());
        EXPECT_FALSE(isam::IsamInitialised());
        return tool.lines();
    }
    // The run as the operator starts it, whatever its outcome: the final page's text and whether it failed.
    std::vector<std::string> runSkylde(std::string& finalText, bool& failed) {
        NullView view;
        RepairTool tool(folder(), fs::path(SKYLDE_HELPER_PATH).parent_path(), &view);
        tool.ButtonStartClick();
        answers = {os::MessageResult::Yes, os::MessageResult::Ok};
        tool.ButtonSkipBackupClick();
        finalText = view.finalText;
        failed = tool.RepairFailed();
        EXPECT_EQ(view.page, RepairPage::Error);
        EXPECT_FALSE(isam::IsamInitialised());
        return tool.lines();
    }
    std::string lastFinalText;   // of runSkylde()
    // Files of Data_A by name, with their bytes.
    std::map<std::string, std::string> dataFiles() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder() / "Data_A")) files[e.path().filename().string()] = readFile(e.path());
        return files;
    }
};

TEST_F(RepairEndToEnd, ChartProgramsDatabaseIsRepairedAndReadsBackTheSame) {
    const std::vector<StoredObject> keep = writeDatabase();
    ASSERT_EQ(keep[0].points, (std::vector<std::uint16_t>{1, 2, 3, 4, 501}));

    const std::vector<std::string> lines = runSkylde();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // The helper's own lines carry its own clock's stamp.
    auto hasHelper = [&](const std::string& message) {
        const std::string tail = " <HELPER>: " + message;
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    EXPECT_TRUE(has(stamped("Duplicate records successfully purged."))) << "the short record was set aside";
    EXPECT_TRUE(has("1 empty tracks"));
    EXPECT_TRUE(has("1 serviceable routes"));
    EXPECT_TRUE(has("1 invisible circles"));
    EXPECT_TRUE(has("2 point orphans found"));
    EXPECT_TRUE(has(stamped("Consistency check uncovered problems, running data wash helper...")));
    EXPECT_TRUE(hasHelper("Washing data..."));
    EXPECT_TRUE(hasHelper("Data successfully washed."));
    const std::vector<std::string> washed{"-----", "Database now contains:", "1 valid tracks", "2 valid routes",
                                          "0 valid lines", "2 valid symbols", "0 valid circles", "0 valid rectangles",
                                          "-----"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), washed.begin(), washed.end()), lines.end());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], stamped("Data wash helper succeeded."));
    EXPECT_EQ(lines.back(), stamped("Repair process complete."));
    EXPECT_EQ(logFile(), lines);
    EXPECT_FALSE(home.exists("Data_Temp"));

    // The chart program's layer opens the repaired database and finds the valid objects as they were.
    const std::size_t boxesBefore = boxes.size();
    db().OpenUserDatabase(userDatabaseNames(folder()));
    ASSERT_TRUE(db().IsOpen());
    EXPECT_EQ(boxes.size(), boxesBefore);   // no fatal message from the open
    std::vector<StoredObject> found;
    for (const StoredObject& k : keep) found.push_back(stored(k.kind, k.id));
    EXPECT_EQ(found, keep);
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectRoute, 4, r));
    EXPECT_EQ(r.pointCount(), 3);
    EXPECT_EQ(r.length(), 12);
    EXPECT_FALSE(db().ReadObject(kObjectTrack, 1002, r));
    EXPECT_FALSE(db().ReadObject(kObjectCircle, 30001, r));
    EXPECT_TRUE(stored(kObjectTrack, 1002).points.empty());
    EXPECT_TRUE(stored(kObjectTrack, 1002).texts.empty());
    EXPECT_TRUE(stored(kObjectRoute, 777).points.empty());
    db().CloseUserDatabase();
    // The points of no object are kept aside, and the final page says where.
    EXPECT_EQ(readKeptRecords(folder()).points, (std::vector<std::string>{"777/1", "777/2"}));
    EXPECT_NE(lastFinalText.find("kept in '" + (folder() / "Data_Kept").string() + "'"), std::string::npos) << lastFinalText;

    // Nothing is left to repair.
    const std::vector<std::string> second = runSkylde();
    EXPECT_NE(std::find(second.begin(), second.end(), stamped("Consistency check found no problems.")), second.end());
}

// Found 2026-12: one bad page in a data file stopped the repair at "RebuildIFile ERROR" and the helper that
// copies the valid records was never reached; a point.dat cut in half likewise only failed the run. Now every
// record still readable is salvaged into a new file, the damaged one is kept as it was found, the log and the
// final page say how many records were kept and how many lost, and the repair goes on.
TEST_F(RepairEndToEnd, ADamagedPointFileIsSalvagedAroundTheDamage) {
    constexpr int kPoints = 600;
    struct Case {
        const char* what;
        bool cut;   // else 300 random bytes over a page of points in the middle
    } cases[] = {{"a bad page in the middle", false}, {"cut in half", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(folder() / "Data_A", ec);
        fs::remove(folder() / "data_repair.log", ec);
        db().OpenUserDatabase(userDatabaseNames(folder()));
        ASSERT_EQ(isam::IsamBeginTransaction(), 0);   // one commit: the files' content is what matters here
        addObject(kObjectTrack, 1001, kPoints, "Track 2026-12-16");
        addPoints(1001, kPoints);
        addObject(kObjectRoute, 3, 3, "Oslo - Kiel", kBaseLatitude + 1);
        addPoints(3, 3);
        ASSERT_EQ(isam::IsamCommitTransaction(), 0);
        db().CloseUserDatabase();
        const fs::path point = folder() / "Data_A" / "point.dat";
        std::string bytes = readFile(point);
        const std::size_t pages = bytes.size() / 4096;
        ASSERT_GE(pages, 6u);
        if (c.cut) {
            bytes.resize(bytes.size() / 2);
        } else {
            const std::size_t page = pages / 2;
            ASSERT_EQ(std::uint8_t(bytes[(page - 1) * 4096]), 0x0D) << "a page of points";
            unsigned seed = 7;
            for (std::size_t i = 0; i < 300; ++i) bytes[(page - 1) * 4096 + 12 + i] = char((seed = seed * 1103515245u + 12345u) >> 16);
        }
        {
            std::ofstream out(point, std::ios::binary | std::ios::trunc);
            out << bytes;
        }

        std::string finalText;
        bool failed = false;
        const std::vector<std::string> lines = runSkylde(finalText, failed);
        EXPECT_FALSE(failed) << finalText;
        const std::string kept = (folder() / "Data_A" / "point.dat.damaged").string();
        std::string salvaged;
        for (const std::string& l : lines)
            if (l.find("'point.dat' was damaged: ") != std::string::npos) salvaged = l;
        ASSERT_FALSE(salvaged.empty()) << ::testing::PrintToString(lines);
        int keptRecords = -1, lostRecords = -1;
        ASSERT_EQ(std::sscanf(salvaged.substr(salvaged.find("damaged: ")).c_str(), "damaged: %d records salvaged, %d lost",
                              &keptRecords, &lostRecords),
                  2)
            << salvaged;
        EXPECT_EQ(keptRecords + lostRecords, kPoints + 3);
        EXPECT_GT(lostRecords, 0);
        EXPECT_NE(salvaged.find("the damaged file is kept as '" + kept + "'"), std::string::npos) << salvaged;
        EXPECT_EQ(finalText.rfind("Repair process complete.\n'point.dat' was damaged: ", 0), 0u) << finalText;
        EXPECT_EQ(readFile(kept), bytes) << "kept byte for byte";
        EXPECT_EQ(logFile(), lines);
        for (const auto& [name, content] : dataFiles()) EXPECT_EQ(name.find(".$$$"), std::string::npos) << name;

        // The chart program finds the track's points before and after the damage (renumbered by the wash).
        db().OpenUserDatabase(userDatabaseNames(folder()));
        std::vector<std::int32_t> latitudes;
        UserPointRecord p;
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(1001, 0), p.bytes); s == 0 && p.owner() == 1001;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            latitudes.push_back(p.latitude());
        ASSERT_FALSE(latitudes.empty());
        EXPECT_EQ(latitudes.front(), kBaseLatitude);
        if (!c.cut) {
            EXPECT_EQ(latitudes.back(), kBaseLatitude + (kPoints - 1) * kStep);
        }
        EXPECT_LT(int(latitudes.size()), kPoints);
        UserObjectRecord r;
        EXPECT_TRUE(db().ReadObject(kObjectTrack, 1001, r));
        EXPECT_EQ(r.pointCount(), latitudes.size());
        db().CloseUserDatabase();
    }
}

// The path the program advises after a bad page in the object file, as a user meets it (found 2026-12: five
// of seven objects were gone, "0 lost" was reported, and the wash then deleted the lost routes' 504 points
// for good): quarn3 keeps the damaged file aside and goes on with an empty one; the objects made then and
// every record whose bytes survive are there after Skylde; the one whose bytes are gone is counted as lost
// and its points and text are kept aside.
TEST_F(RepairEndToEnd, TheAdvisedPathAfterABadPageInTheObjectFileLosesNothing) {
    constexpr std::uint16_t kRoutePoints = 168;
    db().OpenUserDatabase(userDatabaseNames(folder()));
    ASSERT_EQ(isam::IsamBeginTransaction(), 0);   // one commit: the files' content is what matters here
    for (std::uint32_t route = 1; route <= 3; ++route) {
        addObject(kObjectRoute, route, kRoutePoints, "Route " + std::to_string(route), kBaseLatitude + std::int32_t(route));
        addPoints(route, kRoutePoints);
    }
    addObject(kObjectSymbol, 20001, 54, "Old buoy", kBaseLatitude + 10);
    addObject(kObjectSymbol, 20002, 12, "Old wreck", kBaseLatitude + 11);
    for (std::uint32_t track = 1001; track <= 1002; ++track) {
        addObject(kObjectTrack, track, 5, "Track " + std::to_string(track), kBaseLatitude + std::int32_t(track));
        addPoints(track, 5);
    }
    ASSERT_EQ(isam::IsamCommitTransaction(), 0);
    ASSERT_TRUE(db().WriteInfo(3, 0, "route 3 remark"));
    db().CloseUserDatabase();

    // A bad sector: 300 random bytes at byte 8204, over the cell pointers of the records' page, and the
    // record of route 3 gone from its cell's first byte on.
    const fs::path id = folder() / "Data_A" / "id.dat";
    std::string bytes = readFile(id);
    ASSERT_EQ(std::uint8_t(bytes.at(2 * 4096)), 0x0D) << "the records' page";
    const std::size_t route3 = bytes.find("Route 3");
    ASSERT_GT(route3, 2 * 4096u + 512);
    ASSERT_LT(route3, 3 * 4096u);
    std::mt19937 random(8204);
    for (std::size_t i = 8204; i < 8204 + 300; ++i) bytes[i] = char(random());
    for (std::size_t i = route3 - 40; i < route3 + 30; ++i) bytes[i] = '\x5A';
    {
        std::ofstream out(id, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // quarn3 starts: the damaged file is kept aside, and the advice needs no file put back by hand.
    boxes.clear();
    db().OpenUserDatabase(userDatabaseNames(folder()));
    ASSERT_TRUE(db().IsOpen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Object database damaged");
    EXPECT_NE(boxes[0].text.find("run the repair utility Skylde"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("put the kept file back"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(db().ObjectFileKeptAside());
    // New work meanwhile; the ids of routes 1 to 3, whose points wait, are passed over.
    const std::uint32_t newRoute = db().AllocateObjectId(kObjectRoute);
    EXPECT_EQ(newRoute, 4u);
    addObject(kObjectRoute, newRoute, 4, "New route", kBaseLatitude + 20);
    addPoints(newRoute, 4);
    const std::uint32_t newSymbol = db().AllocateObjectId(kObjectSymbol);
    ASSERT_EQ(newSymbol, 20001u);
    addObject(kObjectSymbol, newSymbol, 7, "New buoy", kBaseLatitude + 21);
    db().CloseUserDatabase();

    // Skylde, as the message says: Skip backup, Yes, OK.
    std::string finalText;
    bool failed = false;
    const std::vector<std::string> lines = runSkylde(finalText, failed);
    EXPECT_FALSE(failed) << finalText;
    const fs::path keptAs = folder() / "Data_A" / "id.dat.damaged.salvaged";
    const std::string told = "The kept damaged file 'id.dat.damaged' was salvaged into 'id.dat': 6 records added, 1 lost "
                             "(1 damaged page); 1 object is stored under a new id (its id is used now); the kept file is "
                             "now '" + keptAs.string() + "'.";
    EXPECT_NE(finalText.find(told), std::string::npos) << finalText;
    EXPECT_NE(std::find(lines.begin(), lines.end(), stamped(told)), lines.end()) << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(kRoutePoints) + " point orphans found"), lines.end());
    EXPECT_NE(finalText.find("kept in '" + (folder() / "Data_Kept").string() + "'"), std::string::npos) << finalText;
    EXPECT_EQ(readFile(keptAs), bytes) << "kept byte for byte";
    EXPECT_TRUE(fs::exists(folder() / "Data_A" / "id.idx.damaged.salvaged"));

    // Every object whose record survived, and those made meanwhile; the old symbol whose id was taken under
    // the next free one.
    db().OpenUserDatabase(userDatabaseNames(folder()));
    const struct {
        std::uint16_t kind;
        std::uint32_t id;
        const char* name;
        std::size_t points;
    } expected[] = {
        {kObjectRoute, 1, "Route 1", kRoutePoints}, {kObjectRoute, 2, "Route 2", kRoutePoints},
        {kObjectRoute, 4, "New route", 4},         {kObjectTrack, 1001, "Track 1001", 5},
        {kObjectTrack, 1002, "Track 1002", 5},     {kObjectSymbol, 20001, "New buoy", 0},
        {kObjectSymbol, 20002, "Old wreck", 0},    {kObjectSymbol, 20003, "Old buoy", 0},
    };
    for (const auto& e : expected) {
        const StoredObject o = stored(e.kind, e.id);
        EXPECT_EQ(o.name, e.name) << e.kind << "/" << e.id;
        EXPECT_EQ(o.points.size(), e.points) << e.kind << "/" << e.id;
    }
    UserObjectRecord r;
    EXPECT_FALSE(db().ReadObject(kObjectRoute, 3, r));
    EXPECT_TRUE(stored(kObjectRoute, 3).points.empty());
    db().CloseUserDatabase();
    // The lost route's points and text, kept aside.
    const KeptRecords kept = readKeptRecords(folder());
    ASSERT_EQ(kept.points.size(), kRoutePoints);
    EXPECT_EQ(kept.points.front(), "3/1");
    EXPECT_EQ(kept.texts, (std::vector<std::string>{"3/0:route 3 remark"}));

    // Nothing is left to repair, and the salvaged file is not added again.
    const std::vector<std::string> second = runSkylde();
    EXPECT_NE(std::find(second.begin(), second.end(), stamped("Consistency check found no problems.")), second.end());
    EXPECT_EQ(lastFinalText, "Repair process complete.");
}

// Found 2026-12: on a set whose only object record was lost, the salvage kept none and the repair then
// stopped on the consistency check's "FirstRecord error 101", read as a failed repair. An object file
// that a salvage left empty is said plainly; the damaged file is kept as it was found.
TEST_F(RepairEndToEnd, AnObjectFileWhoseOnlyRecordIsLostIsToldPlainly) {
    const struct {
        const char* what;
        bool cut;   // else garbage over the whole page that holds the record
    } cases[] = {{"garbage over the record's page", false}, {"cut to its first page", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(folder() / "Data_A", ec);
        fs::remove(folder() / "data_repair.log", ec);
        db().OpenUserDatabase(userDatabaseNames(folder()));
        addObject(kObjectRoute, 3, 3, "Oslo - Kiel");
        addPoints(3, 3);
        db().CloseUserDatabase();
        const fs::path id = folder() / "Data_A" / "id.dat";
        std::string bytes = readFile(id);
        const std::size_t at = bytes.find("Oslo - Kiel");
        ASSERT_NE(at, std::string::npos);
        ASSERT_GE(at, 4096u) << "the record lies behind the file's first page";
        if (c.cut) {
            bytes.resize(4096);
        } else {
            unsigned seed = 11;
            for (std::size_t i = at / 4096 * 4096; i < (at / 4096 + 1) * 4096; ++i)
                bytes[i] = char((seed = seed * 1103515245u + 12345u) >> 16);
        }
        {
            std::ofstream out(id, std::ios::binary | std::ios::trunc);
            out << bytes;
        }

        std::string finalText;
        bool failed = false;
        const std::vector<std::string> lines = runSkylde(finalText, failed);
        EXPECT_FALSE(failed) << finalText;
        const std::string kept = (folder() / "Data_A" / "id.dat.damaged").string();
        // Cut short, the file no longer tells which index is its own: the number lost is not guessed.
        const std::string salvaged = std::string("'id.dat' was damaged: no record could be salvaged, ") +
                                     (c.cut ? "an unknown number lost" : "1 lost");
        const std::string noneKept = "No record of 'id.dat' could be salvaged: no route, track, symbol or line was kept.";
        EXPECT_EQ(finalText.rfind("Repair process complete.\n" + salvaged, 0), 0u) << finalText;
        EXPECT_NE(finalText.find(noneKept), std::string::npos) << finalText;
        bool toldInLog = false;
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("FirstRecord error"), std::string::npos) << l;
            toldInLog = toldInLog || l.find(noneKept) != std::string::npos;
        }
        EXPECT_TRUE(toldInLog) << ::testing::PrintToString(lines);
        EXPECT_EQ(readFile(kept), bytes) << "kept byte for byte";

        // The chart program opens the salvaged set, empty.
        db().OpenUserDatabase(userDatabaseNames(folder()));
        ASSERT_TRUE(db().IsOpen());
        UserObjectRecord r;
        EXPECT_FALSE(db().ReadObject(kObjectRoute, 3, r));
        db().CloseUserDatabase();
    }
}

// Found 2026-12: on a healthy database the check reported "0 valid tracks" and "3 serviceable tracks" and
// washed it: the chart program keeps its own tracks' point count and length at 0 until it draws them.
TEST_F(RepairEndToEnd, TracksAsTheChartProgramRecordsThemPassTheCheck) {
    db().OpenUserDatabase(userDatabaseNames(folder()));
    TrackRecorder& recorder = trackRecorder();
    TrackOwnShip own;
    own.latitudeDeg = 59.5;
    own.longitudeDeg = 10.25;
    own.speedKnots = 12;
    std::int64_t now = 1800000000;
    recorder.ownShip = [&own] { return own; };
    recorder.now = [&now] { return now; };
    for (int track = 0; track < 3; ++track) {
        recorder.StartTrack();
        for (int i = 0; i < 5; ++i) {
            own.latitudeDeg += 0.02;
            now += 60;
            ASSERT_TRUE(recorder.AddTrackPoint());
        }
        recorder.SaveTrackPosition();   // as every new day and the exit leave it: count and length 0
    }
    db().CloseUserDatabase();

    const std::vector<std::string> lines = runSkylde();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("3 valid tracks")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("serviceable") != std::string::npos; }));
    EXPECT_TRUE(has(stamped("Consistency check found no problems.")));
    EXPECT_FALSE(has(stamped("Consistency check uncovered problems, running data wash helper...")));
}

TEST_F(RepairEndToEnd, HelperProgramStartedWronglyTouchesNothing) {
    writeDatabase();
    const std::string before = readFile(folder() / "Data_A" / "id.dat");
    for (const QStringList& arguments : {QStringList{}, QStringList{"dorebuild"}, QStringList{"DoRebuild", "x"}}) {
        QProcess helperProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVELD_HOME", QString::fromStdString(folder().string()));
        helperProcess.setProcessEnvironment(env);
        helperProcess.start(SKYLDE_HELPER_PATH, arguments);
        ASSERT_TRUE(helperProcess.waitForFinished(orveld::testing::scaledMs(60000)));
        EXPECT_EQ(helperProcess.exitCode(), kNotStartedExitCode) << "nothing washed: not the 0 of a wash";
        EXPECT_TRUE(helperProcess.readAllStandardError().contains("will not work separately"));
    }
    EXPECT_EQ(readFile(folder() / "Data_A" / "id.dat"), before);
    EXPECT_FALSE(home.exists("data_repair.log"));
    EXPECT_FALSE(home.exists("Data_Temp"));
}

// Found 2026-12: "SkyldeHelper DoRebuild" started by hand in the program folder washed its own build
// folder and failed ("Open ID datafile error 12"). It works on the folder it is given or started in.
TEST_F(RepairEndToEnd, HelperProgramWorksOnTheFolderItIsGivenOrStartedIn) {
    struct Case {
        const char* name;
        bool folderArgument;
    };
    for (const Case& c : {Case{"started in the program folder", false}, Case{"given the program folder", true}}) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(folder() / "Data_A", ec);
        fs::remove(folder() / "data_repair.log", ec);
        writeDatabase();
        QProcess helperProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ORVELD_HOME");
        helperProcess.setProcessEnvironment(env);
        QStringList arguments{"DoRebuild"};
        if (c.folderArgument) arguments << QString::fromStdString(folder().string());
        else helperProcess.setWorkingDirectory(QString::fromStdString(folder().string()));
        helperProcess.start(SKYLDE_HELPER_PATH, arguments);
        ASSERT_TRUE(helperProcess.waitForFinished(orveld::testing::scaledMs(60000)));
        EXPECT_EQ(helperProcess.exitCode(), 0) << helperProcess.readAllStandardError().toStdString();
        const std::vector<std::string> log = logFile();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [](const std::string& l) { return l.find("<HELPER>: Washing data...") != std::string::npos; }))
            << "the folder's own log tells the wash";
    }
}

TEST(HelperFolder, ChosenFromArgumentHomeStartFolderOrItsOwn) {
    testing::TempProgramFolder data;
    data.writeFile("Data_A/id.dat", "x");
    const fs::path own = "/opt/orveld-build/repair/programs";
    const fs::path empty = data.path() / "Log";
    fs::create_directories(empty);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* home;
        fs::path startedIn, expected;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"folder argument with user data", {"DoRebuild", data.path().string()}, "/elsewhere", own, data.path(), {"DoRebuild"}},
        {"folder argument without user data is a wrong start", {"DoRebuild", "x"}, nullptr, own, own, {"DoRebuild", "x"}},
        {"ORVELD_HOME, as Skylde sets it", {"DoRebuild"}, "/srv/orveld-home", data.path(), "/srv/orveld-home", {"DoRebuild"}},
        {"started in a program folder", {"DoRebuild"}, nullptr, data.path(), data.path(), {"DoRebuild"}},
        {"started where there is no user data", {"DoRebuild"}, "", empty, own, {"DoRebuild"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        EXPECT_EQ(HelperProgramFolder(arguments, c.home, c.startedIn, own), c.expected) << c.name;
        EXPECT_EQ(arguments, c.left) << c.name;
    }
}

TEST_F(RepairEndToEnd, HelperProgramWashesAndExitsNonZeroOnFailure) {
    { DatabaseBuilder builder(folder()); }   // no objects: the wash fails
    QProcess helperProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVELD_HOME", QString::fromStdString(folder().string()));
    helperProcess.setProcessEnvironment(env);
    helperProcess.start(SKYLDE_HELPER_PATH, {"DoRebuild"});
    ASSERT_TRUE(helperProcess.waitForFinished(orveld::testing::scaledMs(60000)));
    EXPECT_EQ(helperProcess.exitCode(), 1);
    const std::vector<std::string> log = logFile();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(" <HELPER>: Error while washing data (FirstRecord error 101)."), std::string::npos);
}

}  // namespace
}  // namespace orveld::repair
