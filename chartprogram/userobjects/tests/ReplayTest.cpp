// Position recording and replay: a day recorded with a fake clock from a real NMEA log (own ship,
// through the program's input parser) and the public AIS sample (targets, through the AIS decoder and
// the target store), then played back into a fresh own-ship state and target table.
#include "UserDataTestSupport.h"

#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/TReplayDlg.h"
#include "platform/os/Paths.h"
#include "testing/TestData.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace orveld {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The target side of the program around the program's target table.
struct TargetWorld {
    // The members are built in the order of their declaration below, whatever the order in this
    // list. That order matters, because the later ones are given the earlier ones, such as the
    // store for the decoder and the dispatcher.
    TargetWorld()
        : connector(targetTable(), &env.view),
          store(targetTable(), env, radarOwnShipData()),
          decoder(targetTable(), env, store),
          radar(targetTable(), env, store, radarOwnShipData(), connector),
          dispatcher(targetTable(), env, decoder, radar, connector),
          sink(store, env) {
        // The connector is built from the environment's view, so the way back from the environment
        // to the connector can be set only after both exist.
        env.connector = &connector;
        env.settings.ais_active = 7;   // no activation limit: the sample's targets lie all over the world
        env.settings.mmsi = 257000000;
        // These two calls hand out pointers to members of this object. The destructor has to take
        // them back, or the parser and the replay would go on calling into a destroyed object.
        SetOtherSentenceHandler(&dispatcher);
        SetReplayTargetSink(&sink);
    }
    ~TargetWorld() {
        SetOtherSentenceHandler(nullptr);
        SetReplayTargetSink(nullptr);
    }
    TargetEnvironment env;
    target_connector connector;
    AisTargetStore store;
    AisDecoder decoder;
    RadarTargetSentences radar;
    OtherSentenceDispatcher dispatcher;
    AisTargetStoreSink sink;
};

// Returns the lines that begin with the prefix. The file is read in binary, so the CR of a CR LF
// line end has to be removed here. A file that cannot be opened gives an empty list, which the
// caller's size checks catch.
std::vector<std::string> logLines(const fs::path& file, const char* prefix) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Provides a fake clock, the real input parser and a target side that is built once per test.
// Recording reads the global own-ship state and target table, and playback writes the same two, so
// a test can compare before and after.
class ReplayTest : public UserDataFixture {
protected:
    void SetUp() override {
        UserDataFixture::SetUp();
        SetReplayTargetSink(&world.sink);   // the fixture's reset cleared it
        // The fourth and following fields are day, hour, minute and second: 2 January 2026,
        // 10:00:30. The tests therefore find their records in the day file 260102, beginning with
        // minute 600.
        clock.setUtc(os::SystemTime{2026, 1, 5, 2, 10, 0, 30, 0});
        inputParser().reset();
        resetSensorTimeoutsForTesting();
        // Position (GGA), course and speed (VTG), heading (HDT) and AIS, all on COM1.
        auto sensor = [](int slot, int id) { settingsImage().setSensorSlot(slot, SensorSlot{1, std::uint8_t(id), {}}); };
        sensor(1, 1);
        sensor(3, 10);
        sensor(5, 20);
        sensor(12, 0);
    }
    void TearDown() override {
        inputParser().reset();
        UserDataFixture::TearDown();
    }
    // Puts back the line end that logLines removed, so that the parser gets complete sentences.
    // Input 0 is the port to which SetUp assigned the sensors.
    static void feed(const std::string& line) {
        const std::string text = line + "\r\n";
        (void)inputParser().Parse(0, text.data(), text.size());
    }
    // What the main window does with a new fix: the position in use.
    void takeOwnPosition() {
        OwnShipState& s = ownShipState();
        const PositionSourceSlot& slot = s.positionSlot[0];
        // Without a fix the state stays as it is. After a reset the latitude is then 0, which
        // AppendReplayRecord takes as no position, and it writes nothing.
        if (slot.fixQuality <= 0) return;
        s.ownLatitude = nrm2deg(slot.position.y);
        s.ownLongitude = nrm2deg(slot.position.x);
        s.courseInUse = slot.cog;
        s.speedInUse = slot.sog;
        // The target side has its own copy of the position. It is needed for radar targets, which
        // are handled by range and bearing from the own ship.
        world.env.view.ownPositionSeen = true;
        world.env.view.ownPosition = slot.position;
    }
    // Steps exactly one minute, so the clock stays at second 30 and each step leads to a new
    // minute to record.
    void nextMinute() { clock.advanceMs(60000); }

    // Constructed with the fixture, before SetUp runs, and destroyed after TearDown.
    TargetWorld world;
};

// Runs in three stages over one day file: record twelve minutes while noting the live values, play
// the file back into an emptied state and compare, then write the three logs from the same file.
TEST_F(ReplayTest, RecordedDayPlaysBackTheRecordedPositions) {
    const std::vector<std::string> nmea = logLines(testing::testDataFolder() / "nmea" / "hemi.log", "$GP");
    const std::vector<std::string> ais = logLines(testing::testDataFolder() / "ais" / "sample.aivdm", "!AIVDM");
    ASSERT_GT(nmea.size(), 300u);
    ASSERT_GT(ais.size(), 50u);
    // A radar target of the first radar beside the AIS targets.
    struct Minute {
        int minute;
        double lat, lon, speed, course, heading;
        std::map<std::int32_t, GeoPoint> targets;
    };
    std::vector<Minute> recorded;
    // The receiver has its first fix near the end of the log: from there one GGA, VTG and HDT a minute.
    std::size_t n = 0, a = 0;
    while (n < nmea.size() && nmea[n].rfind("$GPGGA,1", 0) != 0) ++n;
    // Starts three lines before the first sentence with a fix, so that the sentences around it are
    // fed as well.
    if (n >= 3) n -= 3;
    for (int m = 0; m < 12; ++m) {
        // Six own-ship sentences and eight AIS sentences go into each minute. The bounds let the
        // loop run on quietly when one of the logs is used up.
        for (std::size_t k = 0; k < 6 && n < nmea.size(); ++k) feed(nmea[n++]);
        for (std::size_t k = 0; k < 8 && a < ais.size(); ++k) feed(ais[a++]);
        // Must follow the feeding and come before the recording, or the record would hold the
        // position of the minute before.
        takeOwnPosition();
        if (m == 3) {
            // From the fourth minute on a radar target lies 2 miles north-east of the ship. It is
            // placed in slot 1999, away from the start of the table, so recording has to search
            // that far.
            Arpa_typ& t = targetTable()[1999];
            t.id = 1005;
            t.kind = kTargetRadar;
            t.speed = 7.5f;
            t.course = 90.0f;
            t.heading10 = 4095;
            GeoPoint p;
            ASSERT_EQ(RL_DirPosComputation(world.env.view.ownPosition, &p, deg2rad(45.0), 2.0), 0);
            t.pos = p;
        }
        const int minuteBefore = replayState().lastRecordedMinute;
        AppendReplayRecord();
        AppendReplayRecord();   // a second tick within the minute adds nothing
        const OwnShipState& s = ownShipState();
        // The same rule as in the recorder: a minute without own latitude leaves no record, so it
        // must not be expected later either.
        if (s.ownLatitude != 0) {
            ASSERT_NE(replayState().lastRecordedMinute, minuteBefore);
            Minute rec{replayState().lastRecordedMinute, s.ownLatitude, s.ownLongitude, s.speedInUse, s.courseInUse, s.heading, {}};
            // A slot with id -1 is free. The positions are stored by id, because playback may put
            // a target into a different slot.
            for (int i = 0; i < kTargetSlotCount; ++i)
                if (targetTable()[i].id != -1) rec.targets[targetTable()[i].id] = targetTable()[i].pos;
            recorded.push_back(rec);
        }
        nextMinute();
    }
    ASSERT_GE(recorded.size(), 10u);
    std::size_t withTargets = 0;
    // Counts the minutes with more than three targets. Without this check the comparison of
    // targets could pass simply because there were none.
    for (const Minute& m : recorded) withTargets += m.targets.size() > 3;
    ASSERT_GT(withTargets, 3u);
    const fs::path day = ReplayDayFile(2026, 1, 2);
    ASSERT_TRUE(fs::exists(day));
    std::string bytes;
    ASSERT_TRUE(os::readWholeFile(day, bytes));
    std::size_t expectedRecords = 0;
    // A minute with five targets takes seven records: own ship, chart and five targets.
    for (const Minute& m : recorded) expectedRecords += 2 + m.targets.size();
    EXPECT_EQ(bytes.size(), expectedRecords * kReplayRecordSize) << "own ship, chart and one record per target";

    // Play it back into an empty world.
    resetOwnShipStateForTesting();
    // Own ship and targets are both emptied, so whatever is found during playback must have come
    // from the file.
    targetTable().InitSlots();
    world.env.view.ownPositionSeen = false;
    // The date is set beside the file name because the records hold just the minute of the day.
    // The clock checked below gets its day, month and year from here.
    replayState().fileName = day.string();
    replayState().year = 2026;
    replayState().month = 1;
    replayState().day = 2;
    ASSERT_TRUE(OpenReplayAt(recorded.front().minute));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const Minute& m = recorded[i];
        const bool more = ReplayReadNextRecord();
        // The return value says whether more follows, not whether something was read. The last
        // minute gives false, and its values are still applied and checked.
        EXPECT_EQ(more, i + 1 < recorded.size()) << i;
        const OwnShipState& s = ownShipState();
        EXPECT_NEAR(s.ownLatitude, m.lat, 1e-7) << i;
        EXPECT_NEAR(s.ownLongitude, m.lon, 1e-7) << i;
        // Speed and course are recorded in tenths with the rest cut off, so up to 0.1 may be lost.
        // Positions are compared far more strictly.
        EXPECT_NEAR(s.speedInUse, m.speed, 0.1) << i;
        EXPECT_NEAR(s.courseInUse, m.course, 0.1) << i;
        // Day, month, two-digit year, hour and minute. Minute 601 has to show as 10:01.
        EXPECT_EQ(host.clock, (std::array<int, 5>{2, 1, 26, m.minute / 60, m.minute % 60})) << i;
        for (const auto& [id, pos] : m.targets) {
            int slot = -1;
            for (int k = 0; k < kTargetSlotCount; ++k)
                if (targetTable()[k].id == id) slot = k;
            ASSERT_GE(slot, 0) << "target " << id << " minute " << i;
            const Arpa_typ& t = targetTable()[slot];
            // Ids from 100000000 up have the nine digits of an MMSI and belong to AIS targets;
            // smaller ones are radar targets.
            if (id >= 100000000) {
                EXPECT_EQ(t.kind, kTargetAisVessel);
                EXPECT_NEAR(nrm2deg(t.pos.y), nrm2deg(pos.y), 1e-5) << id;
                EXPECT_NEAR(nrm2deg(t.pos.x), nrm2deg(pos.x), 1e-5) << id;
            } else {
                EXPECT_EQ(t.kind, kTargetRadar);
                double d = 0;
                // Gives the distance in nautical miles, and times 1852 it is in metres. A radar
                // position is worked out again from range and bearing, so it may be off by a
                // metre, or by 25 metres for ids from 5000 up.
                InvPosComputation(t.pos, pos, &d, nullptr);
                EXPECT_LT(d * 1852.0, id < 5000 ? 1.0 : 25.0) << "radar target " << id << " from range and bearing";
            }
        }
    }
    EXPECT_GT(host.fastTicks, int(recorded.size()));
    EXPECT_FALSE(ReplayReadNextRecord()) << "the end of the file";

    // The day logs read the same file: the 20-minute log its first minute, the details log every minute
    // of the hour with its chart line, the noon report (the log date's morning) every hour's first record.
    UserDataState& ud = userDataState();
    ud.paths.logFilePath = day.string();
    ud.page.logDate = os::toDateValue(os::SystemTime{2026, 1, 5, 2, 0, 0, 0, 0});
    // The recording runs from 10:00 to 10:11 at the latest, so this one hour covers all the
    // recorded minutes.
    ud.page.logHour = recorded.front().minute / 60;
    ud.paths.targetPath = (home.path() / "Log" / "day.txt").string();
    auto lines = [&] {
        std::vector<std::string> out;
        std::string text = home.readFile("Log/day.txt");
        std::size_t at = 0;
        // Splits at CR LF. Text after the last line end would be left out, so a log line counts
        // only when it has been ended properly.
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) out.push_back(text.substr(at, end - at));
        return out;
    };
    auto timeOf = [](int minute) {
        char t[8];
        std::snprintf(t, sizeof t, "%02d:%02d", minute / 60, minute % 60);
        return std::string(t);
    };
    ASSERT_TRUE(Write20MinLog());
    std::vector<std::string> log = lines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3].substr(0, 5), timeOf(recorded.front().minute));
    char latitude[32];
    const double lat = std::fabs(recorded.front().lat);
    std::snprintf(latitude, sizeof latitude, " %02d\xB0%02d.", int(lat), int((lat - int(lat)) * 60));
    // The expected text is a blank, two digits of degrees, the degree sign, two digits of minutes
    // and the point, seven characters in all. The minutes are cut, not rounded, so that 59 59.9
    // does not become 60.
    EXPECT_EQ(log[3].substr(7, 7), latitude) << log[3];
    ASSERT_TRUE(WriteEcdisLog());
    log = lines();
    int own = 0, chart = 0;
    for (const std::string& l : log) {
        // An own-ship line begins with a time such as 10:00 and so has a colon at index 2. The
        // comparison adds 1 or 0 to the count.
        own += l.size() > 5 && l[2] == ':';
        chart += l.rfind("chart  ", 0) == 0;
    }
    EXPECT_EQ(own, int(recorded.size()));
    EXPECT_EQ(chart, int(recorded.size()));
    ASSERT_TRUE(WriteNoonReport());
    log = lines();
    EXPECT_EQ(log[0].rfind("Noon report ", 0), 0u);
    EXPECT_EQ(log.back().rfind("Distance total: ", 0), 0u);
}

TEST_F(ReplayTest, RecordValuesTable) {
    OwnShipState& s = ownShipState();
    s.ownLatitude = 59.5;
    s.ownLongitude = 10.25;
    s.speedInUse = 12.34;
    s.courseInUse = 181.25;
    s.heading = 359.99;
    host.scaleIndex = 7;
    // The expected chart flags are 1 | 2 | 8 | 16. From here come 2 and 16, while 8 is there
    // because chart information is on.
    host.displayFlags = 2 | 16 | 1;   // 1 is the main window's offset panel, not taken from the flags
    host.chartInfo = true;
    host.centre = at(10.3, 59.6);
    // A shown offset panel adds a record of its own, with the longitude offset before the latitude
    // offset.
    userDataState().area.offsetPanelShown = true;
    userDataState().area.offsetLatitudeDeg = 0.002;
    userDataState().area.offsetLongitudeDeg = -0.001;
    struct Target {
        std::int32_t id;
        float speed, course;
        std::uint16_t heading10;
        std::uint16_t a, b, c;
    } targets[] = {
        {235000001, 1023.0f, 1023.0f, 3600, 0, 0, 511},   // not available
        {235000002, 12.5f, 270.0f, 2705, 125, 2700, 270},
        {1003, 3.0f, 10.0f, 4095, 30, 100, 511},
    };
    for (int i = 0; i < 3; ++i) {
        // The targets go into slots 0, 7 and 14. The gaps must leave no records, and the order of
        // the slots must be kept.
        Arpa_typ& t = targetTable()[i * 7];
        t.id = targets[i].id;
        t.speed = targets[i].speed;
        t.course = targets[i].course;
        t.heading10 = targets[i].heading10;
        t.pos = at(10.0 + i, 59.0);
    }
    AppendReplayRecord();
    std::string bytes;
    ASSERT_TRUE(os::readWholeFile(ReplayDayFile(2026, 1, 2), bytes));
    const std::vector<ReplayRecord> r = DecodeReplayRecords(bytes);
    ASSERT_EQ(r.size(), 6u);
    // Tenths are cut: 12.34 gives 123, 181.25 gives 1812, and 359.99 gives 3599. Rounding would
    // turn the last one into 3600.
    EXPECT_EQ(r[0], (ReplayRecord{600, kReplayOwnShip, deg2nrm(10.25), deg2nrm(59.5), 123, 1812, 3599}));
    EXPECT_EQ(r[1], (ReplayRecord{600, kReplayChart, host.centre.x, host.centre.y, 7, 1 | 2 | 8 | 16, 0}));
    EXPECT_EQ(r[2], (ReplayRecord{600, kReplayOffset, deg2nrm(-0.001), deg2nrm(0.002), 0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[std::size_t(3 + i)].tag, std::uint32_t(targets[i].id));
        EXPECT_EQ(r[std::size_t(3 + i)].a, targets[i].a) << i;
        EXPECT_EQ(r[std::size_t(3 + i)].b, targets[i].b) << i;
        EXPECT_EQ(r[std::size_t(3 + i)].c, targets[i].c) << i;
    }
    s.ownLatitude = 0;
    // The minute has to move on first. Otherwise the rule of one record per minute would already
    // prevent writing, and the missing latitude would not be tested.
    nextMinute();
    AppendReplayRecord();
    ASSERT_TRUE(os::readWholeFile(ReplayDayFile(2026, 1, 2), bytes));
    EXPECT_EQ(bytes.size(), 6u * kReplayRecordSize) << "no own latitude, no record";
}

TEST_F(ReplayTest, DisplayedHeadingFallsBackOnTheCourse) {
    struct Case {
        std::uint16_t course10, heading10;
        // A recorded heading of 0 means that the course is shown instead, so 450 gives 45.0. A
        // course of 0.5 degrees is shown as 0.0, and a recorded heading of 10 degrees wins over
        // the course.
        double shown;
    } cases[] = {{450, 0, 45.0}, {5, 0, 0.0}, {450, 100, 10.0}};
    for (const Case& c : cases) {
        std::string bytes;
        // Two minutes are needed: with one record the first read would reach the end of the file
        // and return false.
        for (std::uint16_t m : {600, 601}) {
            const auto b = EncodeReplayRecord({m, kReplayOwnShip, deg2nrm(10.0), deg2nrm(59.0), 100, c.course10, c.heading10});
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        home.writeFile("Replay/260102.rpl", bytes);
        replayState().fileName = "Replay\\260102.rpl";
        ASSERT_TRUE(OpenReplayAt(0));
        ASSERT_TRUE(ReplayReadNextRecord());
        EXPECT_DOUBLE_EQ(replayState().displayedHeading, c.shown) << c.course10 << " " << c.heading10;
        // The next case writes the same file again, so it must not be left open.
        CloseReplayFile();
    }
}

TEST_F(ReplayTest, OpenAtAMinuteAndTheEnds) {
    replayState().fileName = "Replay\\missing.rpl";
    EXPECT_FALSE(OpenReplayAt(0));
    EXPECT_FALSE(ReplayReadNextRecord()) << "no file open";
    std::string bytes;
    for (std::uint16_t m : {10, 11, 12}) {
        // The latitude tells the minutes apart: minute 11 is at 59.11 and minute 12 at 59.12.
        const auto b = EncodeReplayRecord({m, kReplayOwnShip, deg2nrm(10.0), deg2nrm(59.0 + m * 0.01), 0, 0, 0});
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    bytes += "short";   // a cut record at the end
    home.writeFile("Replay/260102.rpl", bytes);
    replayState().fileName = "Replay\\260102.rpl";
    EXPECT_FALSE(OpenReplayAt(13)) << "a time after the last record";
    // Opening at 11 skips the record of minute 10, so the first read has to give 59.11.
    ASSERT_TRUE(OpenReplayAt(11));
    EXPECT_TRUE(ReplayReadNextRecord());
    EXPECT_NEAR(ownShipState().ownLatitude, 59.11, 1e-6);
    // The full record of minute 12 is still applied, as the next check shows. The five bytes after
    // it are too few for a record and count as the end.
    EXPECT_FALSE(ReplayReadNextRecord()) << "the short read at the end ends play";
    EXPECT_NEAR(ownShipState().ownLatitude, 59.12, 1e-6);
}

TEST_F(ReplayTest, SpeedsAndTicks) {
    std::string bytes;
    for (std::uint16_t m = 600; m < 605; ++m) {
        // Speed, course and heading are in tenths: 12 knots, due east. The recorded longitude is
        // the same in each minute, so a change of longitude can come only from dead reckoning.
        const auto b = EncodeReplayRecord({m, kReplayOwnShip, deg2nrm(10.0), deg2nrm(59.0 + (m - 600) * 0.01), 120, 900, 900});
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    home.writeFile("Replay/260102.rpl", bytes);
    replayState().year = 2026;
    replayState().month = 1;
    replayState().day = 2;
    replayState().timeMinutes = 600;
    // No file name is set in this test. ReplayShowPositions has to find 260102.rpl from year,
    // month and day.
    ReplayShowPositions();
    ASSERT_TRUE(replayState().startEnabled);
    EXPECT_EQ(host.headingText, "090.0");
    ReplaySetSpeed(10);
    // The step is the number of ticks from one recorded minute to the next, 60 divided by the
    // multiplier: 1 at x60 and 60 at x1.
    EXPECT_EQ(replayState().step, 1);
    EXPECT_EQ(replayState().multiplier, 60);
    ReplaySetPlaying(true);
    ReplayTick();
    EXPECT_EQ(replayState().timeMinutes, 601) << "x60 plays one recorded minute per tick";
    ReplayTick();
    EXPECT_EQ(replayState().timeMinutes, 602);
    ReplaySetSpeed(0);
    EXPECT_EQ(replayState().step, 60);
    const double before = ownShipState().ownLongitude;
    // At x1 a tick is one second, so 59 ticks stay within minute 602. At 12 knots the ship moves
    // about 0.2 nautical miles east in that time; the next tick reads minute 603.
    for (int i = 0; i < 59; ++i) ReplayTick();
    EXPECT_EQ(replayState().timeMinutes, 602);
    EXPECT_GT(ownShipState().ownLongitude, before) << "dead reckoning east at 12 kn between minutes";
    ReplayTick();
    EXPECT_EQ(replayState().timeMinutes, 603);
    ReplaySetSpeed(10);
    // The first tick leads to minute 604, the last in the file, and no more than one further tick
    // may be needed to notice the end.
    ReplayTick();
    ReplayTick();
    EXPECT_FALSE(ReplayFileOpen()) << "the end of the file closes it";
    EXPECT_FALSE(replayState().playing);
    // After the end "Start" stays disabled until positions are shown again, since there is no open
    // file to play.
    EXPECT_FALSE(replayState().startEnabled);
}

TEST_F(ReplayTest, ReplayWindowControls) {
    TReplayDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Replay");
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.edSpd->text(), " x 1");
    EXPECT_TRUE(dlg.ckDR->isChecked());
    dlg.show();
    EXPECT_EQ(host.targetButtonsPressed, 1);
    // There is nothing to play before positions have been shown, so "Start" is not available when
    // the window opens.
    EXPECT_FALSE(dlg.btnSpd->isEnabled());
    dlg.tbSpd->setValue(10);
    EXPECT_EQ(dlg.edSpd->text(), " x 60");
    EXPECT_FALSE(dlg.ckDR->isEnabled()) << "\"Use DR\" only at x1";
    dlg.tbSpd->setValue(0);
    EXPECT_TRUE(dlg.ckDR->isEnabled());

    std::string bytes;
    // Minute 720 is 12:00. The second record, for 12:01, makes sure that the file does not end
    // with the first one, which would disable "Start".
    const auto b = EncodeReplayRecord({720, kReplayOwnShip, deg2nrm(10.0), deg2nrm(59.0), 0, 0, 0});
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    bytes.append(reinterpret_cast<const char*>(EncodeReplayRecord({721, kReplayOwnShip, 0, deg2nrm(59.0), 0, 0, 0}).data()), 20);
    home.writeFile("Replay/260102.rpl", bytes);
    dlg.dtDate->setDate(QDate(2026, 1, 2));
    // A minute before the first record. Showing the positions must move the time field on to
    // 12:00, where the recording begins.
    dlg.dtTime->setTime(QTime(11, 59));
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.btnSpd->isEnabled()) << "Enter ran \"Show positions\"";
    EXPECT_EQ(dlg.dtTime->time(), QTime(12, 0));
    // The keys go to the window itself, not to a button: Space starts and stops play whichever
    // control has the focus.
    QTest::keyClick(&dlg, Qt::Key_Space);
    EXPECT_TRUE(dlg.btnSpd->isChecked());
    EXPECT_TRUE(replayState().playing);
    EXPECT_EQ(dlg.btnSpd->text(), "Stop");
    // Showing positions opens the file anew, so that button is locked while the replay is running.
    EXPECT_FALSE(dlg.btnStart->isEnabled());
    QTest::keyClick(&dlg, Qt::Key_Space);
    EXPECT_EQ(dlg.btnSpd->text(), "Start");
    dlg.dtTime->setTime(QTime(13, 0));
    // The open file still stands at the old time. Positions have to be shown for the new time
    // before play can go on.
    EXPECT_FALSE(dlg.btnSpd->isEnabled()) << "a new time disables \"Start\"";
    dlg.hide();
    // Hiding the window has to release the replay button in the main window exactly once, or it
    // would stay pressed with no window open.
    EXPECT_EQ(host.replayButtonReleased, 1);
}

}  // namespace
}  // namespace orveld
