/*
 * Checks the text logs and the ENC usage image by running the writers on small made-up inputs and
 * comparing the files they leave in a temporary home. The fixture fixes the ship, the log date and
 * the output path; a test then writes replay days, a route or a chart legend, calls one writer and
 * reads Log/out.txt back as lines. The replay logs take their data from day files, whereas the
 * usage log is built up by repeated updates under a clock the test sets, so there the order of
 * setTime and update calls matters.
 */
#include "UserDataTestSupport.h"

#include "chartprogram/common/Crc32.h"
#include "chartprogram/userobjects/BackupSet.h"
#include "chartprogram/userobjects/Logs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orveld {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Splits at line feeds and drops a carriage return before them. A final line feed adds no empty
// last element, so the exact line counts in the tests hold whether or not a file ends with one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class LogsTest : public UserDataFixture {
protected:
    // SystemTime takes the weekday before the day of the month: {2026, 1, 5, 2, ...} is Friday
    // (5), 2 January. The replay file path must name the same day as logDate.
    void SetUp() override {
        UserDataFixture::SetUp();
        settingsImage().set(SettingsFields::name, "NORDKAPP");
        settingsImage().set(SettingsFields::mmsi, std::int32_t{257123456});
        userDataState().page.logDate = os::toDateValue(os::SystemTime{2026, 1, 5, 2, 0, 0, 0, 0});
        userDataState().paths.logFilePath = ReplayDayFile(2026, 1, 2).string();
        userDataState().paths.targetPath = (home.path() / "Log" / "out.txt").string();
    }
    // Takes the longitude before the latitude. The minute counts from midnight, and speed, course
    // and heading are in tenths: the defaults 100, 450 and 460 are printed as 10.0 kt, 045.0 and
    // 046.0 degrees.
    static ReplayRecord own(int minute, double lon, double lat, int speed10 = 100, int course10 = 450, int heading10 = 460) {
        return {std::uint16_t(minute), kReplayOwnShip, deg2nrm(lon), deg2nrm(lat), std::uint16_t(speed10),
                std::uint16_t(course10), std::uint16_t(heading10)};
    }
    // Replaces the whole day file, since the stream truncates it; a second call in one test starts
    // that day afresh.
    void writeDay(int day, const std::vector<ReplayRecord>& records) {
        std::string bytes;
        for (const ReplayRecord& r : records) {
            const auto b = EncodeReplayRecord(r);
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        const fs::path file = ReplayDayFile(2026, 1, day);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::vector<std::string> output() { return linesOf(home.readFile("Log/out.txt")); }
    // Moves only the time of day; the date stays Friday, 2 January 2026, which the archive's file
    // name depends on.
    void setTime(int hour, int minute) { clock.setUtc(os::SystemTime{2026, 1, 5, 2, std::uint16_t(hour), std::uint16_t(minute), 0, 0}); }
};

TEST_F(LogsTest, RouteListingByteForByte) {
    R_typ& r = Route1();
    SetEditedRoute(&r);
    r.id = 501;
    r.state = 1;
    r.def_speed = 100;
    std::snprintf(r.name, sizeof r.name, "Harbour");
    r.count = 2;
    r.wp[0].pos = at(10.0, 59.0);
    r.wp[1].pos = at(10.5, 59.2);
    // The leg values are set by hand and don't match the positions, which lie about 19.5 NM apart,
    // so the listing has to print the stored leg. Its time is 12.3 NM / 10.0 kt = 1.23 h, cut to 1
    // hr 13 min.
    r.wp[0].leg_course = 45.0f;
    r.wp[0].leg_straight = 12.3f;
    // The remark of the second waypoint is expected on a line of its own before that waypoint's
    // row.
    r.wp[1].remark = "Pilot";
    ASSERT_TRUE(WriteRouteListing());
    // The literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows; joined to "00.000" it would no longer be the single degree byte.
    const std::string expected = std::string("Thursday, 01 January 2026  12:00\r\n\r\nHarbour\r\n\r\n") +
                                 "WP    Lat.          Lon.          Dist.   Brg.    Spd.   Lane   Turn  Delay  Leg time\r\n" +
                                 "001:  59\xB0" "00.000'N  010\xB0" "00.000'E    12.3   045.0\xB0  10.0   0.10   0.10     0   1hr13min\r\n" +
                                 "Pilot\r\n" + "002:  59\xB0" "12.000'N  010\xB0" "30.000'E" + "\r\n\r\nTotal:" + std::string(29, ' ') +
                                 "12.3 Nm" + std::string(35, ' ') + "1 hr 13 min\r\n";
    EXPECT_EQ(home.readFile("Log/out.txt"), expected);
    EXPECT_EQ(r.def_lane, 10) << "zero defaults were set first";
    EXPECT_EQ(r.def_turn, 10);
    r.state = 3;
    EXPECT_FALSE(WriteRouteListing()) << "only a selected route";
}

TEST_F(LogsTest, TwentyMinuteLogFollowsTheMarksAndGaps) {
    std::vector<ReplayRecord> records;
    for (int m = 0; m <= 60; ++m) {
        records.push_back(own(m, 10.0, 59.0 + m * 0.001));
        records.push_back({std::uint16_t(m), 235000001u, 0, 0, 0, 0, 0});   // a target, passed over
    }
    writeDay(2, records);
    ASSERT_TRUE(Write20MinLog());
    std::vector<std::string> lines = output();
    EXPECT_EQ(lines[0], "20 min. log NORDKAPP  mmsi:257123456  Friday, 02 January 2026");
    EXPECT_EQ(lines[2], "time    Lat.          Lon.           Crs.     Hdg.     Spd.");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "00:00   59\xB0" "00.000'N   010\xB0" "00.000'E   045.0\xB0   046.0\xB0   10.0 kt");
    EXPECT_EQ(lines[4].substr(0, 5), "00:20");
    EXPECT_EQ(lines[5].substr(0, 5), "00:40");
    EXPECT_EQ(lines[6].substr(0, 5), "01:00");

    // The marks stay on the 20-minute grid and don't restart from the last row. After 00:00 the
    // mark at 20 is met only by the record of minute 47; the next mark is 60, so 50 is skipped and
    // 61 is written. Counted from 47, the next row would be due at 67 and 61 would be missing.
    writeDay(2, {own(0, 10, 59), own(5, 10, 59), own(47, 10, 59), own(50, 10, 59), own(61, 10, 59)});
    ASSERT_TRUE(Write20MinLog());
    lines = output();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(0, 5), "00:47") << "the first record after the gap";
    EXPECT_EQ(lines[5].substr(0, 5), "01:01");

    fs::remove(ReplayDayFile(2026, 1, 2));
    fs::remove(home.path() / "Log" / "out.txt");
    EXPECT_FALSE(Write20MinLog()) << "no replay file, no log";
    EXPECT_FALSE(fs::exists(home.path() / "Log" / "out.txt"));
}

// Each day gets a record every 30 minutes, moving north by one degree in 24 hours, so the second
// day carries on at 59.0 where the first ends. The report should hold hourly rows only, from 12:00
// on 1 January to 11:00 on 2 January.
TEST_F(LogsTest, NoonReportRunsFromNoonToNoon) {
    userDataState().paths.logFilePath = ReplayDayFile(2026, 1, 2).string();
    userDataState().page.logDate = os::toDateValue(os::SystemTime{2026, 1, 5, 2, 0, 0, 0, 0});
    std::vector<ReplayRecord> before, day;
    for (int m = 0; m < 1440; m += 30) {
        before.push_back(own(m, 10.0, 58.0 + m / 1440.0));
        day.push_back(own(m, 10.0, 59.0 + m / 1440.0));
    }
    writeDay(1, before);
    writeDay(2, day);
    ASSERT_TRUE(WriteNoonReport());
    const std::vector<std::string> lines = output();
    EXPECT_EQ(lines[0], "Noon report NORDKAPP  mmsi:257123456  Friday, 02 January 2026  (0h)");
    std::vector<std::string> times;
    int watches = 0;
    for (const std::string& l : lines) {
        // Picks out the time rows by their shape, "hh:mm" followed by a space, so headings and
        // distance lines are not counted.
        if (l.size() > 5 && l[2] == ':' && l[5] == ' ') times.push_back(l.substr(0, 5));
        if (l.rfind("Distance watch:", 0) == 0) ++watches;
    }
    ASSERT_EQ(times.size(), 24u);
    EXPECT_EQ(times.front(), "12:00");
    EXPECT_EQ(times.back(), "11:00");
    EXPECT_EQ(watches, 6) << "after 16, 20, 0, 4 and 8, and the open watch";
    // 12:00 the day before to 12:00: 0.5 + 0.5 degree of latitude with the noon record counted, about 60 NM.
    EXPECT_EQ(lines.back().rfind("Distance total: ", 0), 0u);
    // The prefix "Distance total: " is 16 characters long, and stod stops at whatever follows the
    // number.
    EXPECT_NEAR(std::stod(lines.back().substr(16)), 60.0, 0.2);

    fs::remove(ReplayDayFile(2026, 1, 1));
    EXPECT_TRUE(WriteNoonReport()) << "one of the two files is enough";
    fs::remove(ReplayDayFile(2026, 1, 2));
    EXPECT_FALSE(WriteNoonReport());
}

TEST_F(LogsTest, DetailsLogOfOneHour) {
    userDataState().page.logHour = 13;
    // The records at 12:59 and 14:00 lie just outside hour 13 and must leave no line. In the chart
    // records the speed field selects the scale and the course field holds the flags: 2 | 8 | 32
    // and 4 | 16 share no bit, so together they mark each of the five columns exactly once.
    writeDay(2, {own(12 * 60 + 59, 10, 59),
                 own(13 * 60 + 5, 10, 59.5),
                 {std::uint16_t(13 * 60 + 5), kReplayChart, deg2nrm(10.1), deg2nrm(59.4), 5, 2 | 8 | 32, 0},
                 {std::uint16_t(13 * 60 + 5), kReplayOffset, deg2nrm(0.01), deg2nrm(0.02), 0, 0, 0},
                 {std::uint16_t(13 * 60 + 6), kReplayChart, deg2nrm(10.1), deg2nrm(59.4), 15, 4 | 16, 0},
                 {std::uint16_t(13 * 60 + 7), kReplayChart, deg2nrm(10.1), deg2nrm(59.4), 17, 0, 0},
                 own(14 * 60, 10, 59.6)});
    ASSERT_TRUE(WriteEcdisLog());
    const std::vector<std::string> lines = output();
    EXPECT_EQ(lines[0].substr(0, 10), "Ecdis log ");
    EXPECT_EQ(lines[3], "center  Lat.          Lon.         Scale   Auto ENC S52 Pri GPS");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[5].substr(0, 5), "13:05");
    EXPECT_EQ(lines[6], "chart   59\xB0" "24.000'N   010\xB0" "06.000'E  1:15000  X   X   -   X   -");
    EXPECT_EQ(lines[7], "offset  00\xB0" "01.200'N   000\xB0" "00.600'E");
    EXPECT_EQ(lines[8].substr(lines[8].size() - 28), "     1:3M  -   -   X   -   X");
    EXPECT_EQ(lines[9].substr(lines[9].size() - 28), "    1:20M  -   -   -   -   -");
}

TEST_F(LogsTest, EncUsageLogMinuteByMinute) {
    TMapLegendData notUsed, used;
    notUsed.dataSet = "XX000000";
    used.dataSet = "NO5F1612EXTRA";
    used.inUse = 1;
    used.agencyCode = 578;
    used.official = 1;
    used.editionNumber = 3;
    used.editionDate = os::toDateValue(os::SystemTime{2025, 6, 0, 1, 0, 0, 0, 0});
    used.updateNumber = 12;
    used.updateDate = os::toDateValue(os::SystemTime{2025, 12, 0, 15, 0, 0, 0, 0});
    std::vector<TMapLegendData> legend{notUsed, used};
    // The source reads the local vector by reference, so clearing it below is what the next update
    // sees as no chart in use.
    SetEncLegendSource([&legend] { return legend; });
    setTime(13, 5);
    UpdateEncUsageLog();
    legend.clear();
    setTime(13, 7);
    UpdateEncUsageLog();
    const std::string image = home.readFile("Log/ENCused.dat");
    ASSERT_EQ(image.size(), kEncUsageImageSize);
    // The image has one record per minute of a half day: 13:05 is (13 - 12) * 60 + 5 = 65. 01:05
    // falls on the same index, which is why the afternoon flag is checked.
    const EncUsageRecord r = DecodeEncUsageRecord(reinterpret_cast<const std::uint8_t*>(image.data()) + 65 * kEncUsageRecordSize);
    EXPECT_EQ(r.afternoon, 1);
    EXPECT_EQ(r.agency, 578);
    EXPECT_EQ(std::string(r.cell.data(), 8), "NO5F1612");

    ASSERT_TRUE(WriteEncUsageLog());
    const std::vector<std::string> lines = output();
    // Three heading lines, then a row for each of the 720 minutes, so the row of record n is
    // lines[3 + n].
    ASSERT_EQ(lines.size(), 3u + 720u);
    EXPECT_EQ(lines[2], "time  Agency  Cell     ENC ed. date       upd  date");
    EXPECT_EQ(lines[3 + 65], "13:05    578  NO5F1612  X   3  01/06/2025  12  15/12/2025");
    EXPECT_EQ(lines[3 + 66], std::string(57, '-')) << "13:06 was never recorded: the marker of 13:05 stays";
    EXPECT_EQ(lines[3 + 67], "---") << "13:07 had no chart in use";
    EXPECT_EQ(lines[3 + 64], "---") << "a minute never recorded";
    EXPECT_EQ(lines[3 + 68], std::string(57, '-')) << "the minute after the newest record";

    // 23:59 is 11 * 60 + 59 = 719, the last record, so the marker for the following minute has to
    // wrap round to the start.
    setTime(23, 59);
    UpdateEncUsageLog();
    const std::string again = home.readFile("Log/ENCused.dat");
    EXPECT_EQ(DecodeEncUsageRecord(reinterpret_cast<const std::uint8_t*>(again.data())).agency, kEncUsageMarker)
        << "record 719 puts the marker into record 0";
}

TEST_F(LogsTest, ArchiveIsSealedWithItsCheckValue) {
    ArchiveEncUsageLog();
    EXPECT_FALSE(fs::exists(home.path() / "Log")) << "nothing without an image";
    setTime(9, 30);
    UpdateEncUsageLog();
    ArchiveEncUsageLog();
    // The name is built from the date and the hour, 26-01-02 and 09, so 9:30 and 9:45 lead to the
    // same archive.
    const fs::path archive = home.path() / "Log" / "26010209.enc";
    ASSERT_TRUE(fs::exists(archive));
    const std::string bytes = home.readFile("Log/26010209.enc");
    ASSERT_EQ(bytes.size(), 15844u);
    // The last 4 of the 15844 bytes are the check value over the 15840 before them; memcpy reads
    // them without relying on alignment.
    std::uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 15840, 4);
    EXPECT_EQ(stored, crc32Over(bytes.data(), 15840, kUserDataCrcStart));
    struct stat info {};
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u) << "read-only";
    // The update changes the image first, so an overwritten archive would differ from the bytes
    // read earlier.
    setTime(9, 45);
    UpdateEncUsageLog();
    ArchiveEncUsageLog();
    EXPECT_EQ(home.readFile("Log/26010209.enc"), bytes) << "an archive is not overwritten";
}

}  // namespace
}  // namespace orveld
