// Track recording through the object database in a temporary program folder.
#include "UserObjectsTestSupport.h"

#include "chartprogram/sensors/TargetTable.h"
#include "testing/FullDiskVfs.h"

namespace orveld {
namespace {

using namespace testsupport;
namespace F = TrackRecordingFields;

// Drives the recorder by calling its methods directly. Tests set the ship, clock and day in the
// members below, call the recorder, then read the outcome back from the settings block and the
// database, so the checks bear mainly on what was stored, not on what the recorder holds in
// memory.
class TrackRecorderTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        installInputs();
        own.latitudeDeg = 59.5;
        own.longitudeDeg = 10.25;
        own.speedKnots = 12.3;
        own.courseDeg = 45.6;
        own.depthMetres = 23.45;
        own.waterTemperatureC = -1.25;
        own.windSpeedMs = 7.5;
        own.windDirectionDeg = 270.4;
    }
    // The callbacks capture this fixture and read its members at the moment they are called, so a
    // test changes the recorder's input just by assigning to own, now, day or minute. They must be
    // installed again after resetTrackRecorderForTesting().
    void installInputs() {
        rec().ownShip = [this] { return own; };
        rec().now = [this] { return now; };
        rec().dayOfYear = [this] { return day; };
        rec().minuteOfHour = [this] { return minute; };
        rec().targets = [this]() -> TargetTable& { return *table; };
    }
    static TrackRecorder& rec() { return trackRecorder(); }
    // Read from the settings block, which outlives a recorder reset. 0 means that no track is
    // running.
    static std::int32_t running() { return settingsImage().get(F::running_track_id); }
    static float length() { return settingsImage().get(F::running_track_length); }
    UserPointRecord point(std::uint32_t owner, std::uint16_t seq) {
        UserPointRecord p;
        // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that
        // returns a value. After a failed read the test goes on with the record as it stands.
        EXPECT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(owner, seq), p.bytes), 0) << owner << "/" << seq;
        return p;
    }
    // One minute later at the given speed, the position moved north by `nm`.
    void sail(double nm) {
        ++minute;
        now += 60;
        // One nautical mile is one minute of latitude, so 0.2 NM adds 0.2 / 60 degree.
        // own.speedKnots is left alone; a test that needs a slow ship sets it separately.
        own.latitudeDeg += nm / 60.0;
    }

    TrackOwnShip own;
    int day = 10;
    int minute = 0;
    std::unique_ptr<TargetTable> table = std::make_unique<TargetTable>();
};

TEST_F(TrackRecorderTest, NewDayStartsATrackWithItsFirstPoint) {
    rec().DayChangeTick();
    const std::uint32_t id = std::uint32_t(running());
    EXPECT_EQ(id, 1001u);
    EXPECT_EQ(settingsImage().get(F::recorded_track_day), 10);
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectTrack, id, r));
    // Stored positions are in 1/600000 degree: 59.5 * 600000 = 35700000 and 10.25 * 600000 =
    // 6150000. At the start the first and last position coincide.
    EXPECT_EQ(r.firstLatitude(), 35700000);
    EXPECT_EQ(r.firstLongitude(), 6150000);
    EXPECT_EQ(r.lastLatitude(), 35700000);
    EXPECT_EQ(r.type(), 1);
    EXPECT_EQ(r.creationTime(), std::uint32_t(kNow));
    const UserPointRecord p = point(id, 1);
    // The point holds scaled integers: 12.3 kn becomes 123 tenths, -1.25 degrees becomes -125
    // hundredths. The depth of 23.45 m is expected as 234 tenths, so the half tenth is not rounded
    // up.
    EXPECT_EQ(p.speedOverGround10(), 123);
    EXPECT_EQ(p.courseOverGround10(), 456);
    EXPECT_EQ(p.waterTemperature100(), -125);
    EXPECT_EQ(p.depth10(), 234);
    EXPECT_EQ(p.depthAgain10(), 234);
    EXPECT_EQ(p.windSpeed100(), 750);
    EXPECT_EQ(p.windDirection10(), 2704);
    EXPECT_EQ(p.eventMark(), 0);
    EXPECT_EQ(p.time(), std::uint32_t(kNow));
    rec().DayChangeTick();   // the same day: nothing more
    EXPECT_EQ(running(), std::int32_t(id));
}

TEST_F(TrackRecorderTest, RecordingRulesAsATable) {
    rec().DayChangeTick();
    const std::uint32_t id = std::uint32_t(running());
    // The steps build on each other and must stay in this order. Distance skipped by an unrecorded
    // step is not lost but counted by the next recorded one: 0.005 + 0.008 + 0.2 = 0.213 NM when
    // underway again, and 0.01 + 0.01 = 0.02 NM at the event mark.
    struct Step {
        const char* what;
        double knots;
        double nm;          // moved north since the last step
        bool nextMinute;
        bool eventMark;
        bool recorded;
        double lengthAdded;
    } steps[] = {
        {"first step after the start: measured from the start point", 12, 0.2, true, false, true, 0.2},
        {"0.3 kn: nothing", 0.3, 0.005, true, false, false, 0},
        {"0.5 kn: nothing", 0.5, 0.008, true, false, false, 0},
        {"underway", 12, 0.2, true, false, true, 0.213},
        {"same minute: nothing", 12, 0.01, false, false, false, 0},
        {"event mark in the same minute", 12, 0.01, false, true, true, 0.02},
        {"a jump of 10 NM: a point, no distance", 12, 10.0, true, false, true, 0},
        {"after the jump", 12, 0.2, true, false, true, 0.2},
    };
    int points = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        own.speedKnots = s.knots;
        // Moved by hand instead of with sail(), because two of the steps have to stay in the same
        // minute.
        own.latitudeDeg += s.nm / 60.0;
        if (s.nextMinute) {
            ++minute;
            now += 60;
        }
        rec().EventMarkRequest = s.eventMark;
        const float before = length();
        rec().RecordOwnTrack();
        if (s.recorded) ++points;
        EXPECT_EQ(countPoints(id), points);
        // 0.002 NM leaves room for float rounding but is less than the smallest move in the table,
        // 0.005 NM, so a distance added by mistake would still show.
        EXPECT_NEAR(length() - before, s.lengthAdded, 0.002);
        if (s.recorded) {
            EXPECT_EQ(point(id, std::uint16_t(points)).eventMark(), s.eventMark ? 1 : 0);
            // Recording a point consumes the request, so one press marks one point.
            EXPECT_FALSE(rec().EventMarkRequest);
        }
    }
}

TEST_F(TrackRecorderTest, SlowShipRecordsNothingButTheNewDayStillStartsATrack) {
    own.speedKnots = 0.3;
    rec().DayChangeTick();
    const std::uint32_t first = std::uint32_t(running());
    for (int i = 0; i < 5; ++i) {
        sail(0.005);
        rec().RecordOwnTrack();
    }
    EXPECT_EQ(countPoints(first), 1);
    // The day change is not subject to the speed limit: at 0.3 kn it still closes the old track
    // and opens a new one.
    day = 11;
    rec().DayChangeTick();
    EXPECT_NE(std::uint32_t(running()), first);
    EXPECT_EQ(settingsImage().get(F::previous_track_id), std::int32_t(first));
    EXPECT_EQ(countPoints(first), 2);   // closed with the position of the day change
}

TEST_F(TrackRecorderTest, NoFixStartsNoTrackUntilTheFirstFix) {
    own.latitudeDeg = 0;
    own.longitudeDeg = 0;
    rec().DayChangeTick();
    EXPECT_EQ(running(), 0);
    EXPECT_FALSE(rec().AddTrackPoint());
    own.latitudeDeg = 59.5;
    // A coordinate of exactly 0 counts as no fix even when the other one is valid, so the tick
    // must leave the day open and try again later.
    rec().DayChangeTick();   // one coordinate still 0
    EXPECT_EQ(running(), 0);
    own.longitudeDeg = 10.25;
    rec().DayChangeTick();
    EXPECT_EQ(running(), 1001);
}

TEST_F(TrackRecorderTest, RestartOnTheSameDayContinuesTheSequence) {
    rec().DayChangeTick();
    for (int i = 0; i < 3; ++i) {
        sail(0.2);
        rec().RecordOwnTrack();
    }
    // The track now has four points, the start and three recorded ones, so the first point after
    // the restart must get sequence number 5. Starting again at 1 would collide with the stored
    // points.
    const std::int32_t id = running();
    // Program restart: the settings block survives, the recorder and the database are new.
    db().CloseUserDatabase();
    resetTrackRecorderForTesting();
    installInputs();
    db().OpenUserDatabase(userDatabaseNames(home.path()));
    // Must run after the database is open, since it looks up the running track there, and before
    // the first tick, which relies on the recorded day it leaves in the settings.
    rec().CheckRunningTrackAtStartup();
    EXPECT_EQ(settingsImage().get(F::recorded_track_day), 10);
    rec().DayChangeTick();
    EXPECT_EQ(running(), id);
    sail(0.2);
    rec().RecordOwnTrack();
    EXPECT_EQ(point(std::uint32_t(id), 5).sequence(), 5);
}

TEST_F(TrackRecorderTest, StartupWithoutTheRunningTracksRecordCleansUpAndForcesANewTrack) {
    // The settings name track 1005 as running today, but the database holds just a point of it and
    // no object record.
    settingsImage().set(F::running_track_id, std::int32_t{1005});
    settingsImage().set(F::recorded_track_day, std::int16_t{10});
    addPoint(1005, 1);
    rec().CheckRunningTrackAtStartup();
    EXPECT_EQ(countPoints(1005), 0);
    // -1 matches no day, so the next tick starts a track although day 10 had already been entered
    // as recorded.
    EXPECT_EQ(settingsImage().get(F::recorded_track_day), -1);
    rec().DayChangeTick();
    EXPECT_EQ(running(), 1001);
}

TEST_F(TrackRecorderTest, TrackStartingWhereAnotherTrackStartedIsSteppedEast) {
    ASSERT_EQ(addObject(kObjectTrack, 1001, 35700000, 6150000), 0);
    rec().DayChangeTick();
    const std::int32_t id = running();
    EXPECT_EQ(id, 1002);
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectTrack, std::uint32_t(id), r));
    // One unit of 1/600000 degree east of the existing start, which keeps the two start positions
    // distinct.
    EXPECT_EQ(r.firstLongitude(), 6150001);
    EXPECT_EQ(countPoints(std::uint32_t(id)), 1);   // it records from the start
}

TEST_F(TrackRecorderTest, SaveTrackPositionUpdatesTheLastPointAndKeepsItWithoutAFix) {
    rec().DayChangeTick();
    const std::uint32_t id = std::uint32_t(running());
    sail(1.0);
    rec().SaveTrackPosition();
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectTrack, id, r));
    EXPECT_EQ(r.lastLatitude(), degreesToRecordUnits(own.latitudeDeg));
    // While the track runs, the object record keeps length and point count at 0; the point records
    // themselves have to be counted, and there are two.
    EXPECT_EQ(r.length(), 0);
    EXPECT_EQ(r.pointCount(), 0);
    EXPECT_EQ(countPoints(id), 2);
    own.latitudeDeg = 0;
    own.longitudeDeg = 0;
    rec().SaveTrackPosition();
    ASSERT_TRUE(db().ReadObject(kObjectTrack, id, r));
    // The position from before the fix was lost. It is worked out again here because
    // own.latitudeDeg is now 0.
    EXPECT_EQ(r.lastLatitude(), degreesToRecordUnits(59.5 + 1.0 / 60.0));
}

// Fills the history oldest first: entry 0 has the earliest time and each further entry is a minute
// later and 0.01 degree further east. GeoPoint takes longitude before latitude.
void giveHistory(Arpa_typ& t, int n) {
    t.track_count = std::int16_t(n);
    for (int k = 0; k < n; ++k) {
        t.track_pos[std::size_t(k)] = GeoPoint{deg2nrm(10.0 + k * 0.01), deg2nrm(59.0)};
        t.track_sog[std::size_t(k)] = std::uint16_t(100 + k);
        t.track_cog[std::size_t(k)] = std::uint16_t(900 + k);
        t.track_time[std::size_t(k)] = 1700000000 + k * 60;
    }
}

TEST_F(TrackRecorderTest, TargetTrackIsSavedFromFivePositionsOn) {
    Arpa_typ& t = (*table)[3];
    t.id = 1003;
    t.mark_colour = 2;
    giveHistory(t, 4);
    EXPECT_FALSE(rec().SaveTargetTrack(3));
    EXPECT_EQ(isam::IsamActiveRecords(kObjectsFile), 0);
    giveHistory(t, 5);
    ASSERT_TRUE(rec().SaveTargetTrack(3));
    UserObjectRecord r;
    ASSERT_TRUE(db().ReadObject(kObjectTrack, 9001, r));
    EXPECT_EQ(r.name(), "ARPA");
    EXPECT_EQ(r.pointCount(), 5);
    EXPECT_EQ(r.type(), 2);
    // The object record runs from newest to oldest, while the point records below are numbered
    // from the oldest. The expected value takes the same round trip through deg2nrm and nrm2deg,
    // so its rounding matches.
    EXPECT_EQ(r.firstLongitude(), degreesToRecordUnits(nrm2deg(deg2nrm(10.04))));   // entry n, the newest
    EXPECT_EQ(r.lastLongitude(), degreesToRecordUnits(nrm2deg(deg2nrm(10.0))));     // entry 1, the oldest
    EXPECT_EQ(countPoints(9001), 5);
    // Sequence numbers start at 1 and history entries at 0, so point 2 is entry 1: speed 101,
    // course 901, 60 seconds after the first.
    const UserPointRecord p = point(9001, 2);
    EXPECT_EQ(p.speedOverGround10(), 101);
    EXPECT_EQ(p.courseOverGround10(), 901);
    EXPECT_EQ(p.time(), 1700000060u);
    // After saving, the newest position stays behind as the only entry, so the next saved track
    // continues where this one ended.
    EXPECT_EQ(t.track_count, 1);
    EXPECT_EQ(t.track_pos[0], (GeoPoint{deg2nrm(10.04), deg2nrm(59.0)}));

    giveHistory(t, 6);
    CopyText(t.name, "A VERY LONG NAME THAT IS MORE THAN THIRTY LONG");
    ASSERT_TRUE(rec().SaveTargetTrack(3));
    ASSERT_TRUE(db().ReadObject(kObjectTrack, 9002, r));
    // Cut to 30 characters, the last of them the space after MORE.
    EXPECT_EQ(r.name(), "A VERY LONG NAME THAT IS MORE ");
    t.id = -1;
    giveHistory(t, 6);
    EXPECT_FALSE(rec().SaveTargetTrack(3));
    EXPECT_FALSE(rec().SaveTargetTrack(2000));   // the own AIS slot is no target
}

class TrackRecorderFullDiskTest : public TrackRecorderTest {
protected:
    // A member is enough for this, because the test framework calls SetUp only after the whole
    // fixture object has been constructed.
    testing::FullDiskVfs disk;   // made before the fixture opens the database
};

// Found 2026-12: a track started on a full disk showed "StartTrack ERROR, Database will be rebuilt!" and the
// rebuild, finding no room either, ended the program. The full disk is told, nothing is rebuilt, and the
// track starts once there is room.
TEST_F(TrackRecorderFullDiskTest, ATrackStartedOnAFullDiskIsToldAndStartsOnceThereIsRoom) {
    disk.fillAfter(0);
    rec().StartTrack();
    EXPECT_EQ(running(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kFullDiskCaption);
    EXPECT_NE(boxes[0].text.find("the new track could not be saved"), std::string::npos) << boxes[0].text;
    // No fatal stop was raised, and the index file is still in place.
    EXPECT_FALSE(FatalStop());
    EXPECT_TRUE(home.exists("Data_A/id.idx"));
    disk.free();
    rec().StartTrack();
    // The failed attempt used up no id: the track still gets 1001.
    EXPECT_EQ(running(), 1001);
    UserObjectRecord r;
    EXPECT_TRUE(db().ReadObject(kObjectTrack, 1001, r));
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace orveld
