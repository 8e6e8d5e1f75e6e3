// The demonstration voyage: the checked-in file is the generator's output, every sentence is closed with
// a valid checksum, own ship makes 10 kn round the loop, and the sentences scripts/run needs are there
// (own-ship sensors, AIS messages 1, 5 and 18, radar targets with their labels, NAVTEX, the route).
#include "testing/demo/DemoVoyage.h"

#include "chartprogram/common/NmeaChecksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orveld::demo {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(DemoVoyage, TheCheckedInFileIsTheGeneratorsOutput) {
    std::ifstream in(std::string(ORVELD_SOURCE_DIR) + "/data/default/demo/voyage.nmea", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == MakeDemoVoyage()) << "run make_demo_voyage to write data/default/demo/voyage.nmea again";
}

TEST(DemoVoyage, EverySentenceCarriesItsChecksumAndTheNeededKindsAreThere) {
    const std::string text = MakeDemoVoyage();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    std::set<std::string> kinds;
    std::set<int> aisTypes;
    for (const std::string& line : lines(text)) {
        ASSERT_GE(line.size(), 10u) << line;
        // A receiver takes at most 82 characters a sentence, the line end included.
        EXPECT_LE(line.size() + 2, 82u) << line;
        ASSERT_TRUE(line[0] == '$' || line[0] == '!') << line;
        const std::size_t star = line.rfind('*');
        ASSERT_EQ(star, line.size() - 3) << line;
        EXPECT_EQ(std::strtoul(line.substr(star + 1).c_str(), nullptr, 16), NmeaChecksumOf(line.substr(0, star)))
            << line;
        kinds.insert(line.substr(3, 3));
        if (line.compare(3, 3, "VDM") == 0) {
            // The first fragment's payload starts with the message type (six-bit armoured).
            std::istringstream fields(line);
            std::string f;
            std::vector<std::string> v;
            while (std::getline(fields, f, ',')) v.push_back(f);
            ASSERT_GE(v.size(), 6u) << line;
            if (v[2] != "1") continue;
            int c = v[5][0] - 48;
            if (c > 40) c -= 8;
            aisTypes.insert(c);
        }
    }
    for (const char* kind : {"GGA", "VTG", "HDT", "VHW", "DPT", "MWV", "VDM", "TTM", "TTD", "TLB", "WPL", "RTE", "NRX"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_EQ(aisTypes, (std::set<int>{1, 5, 18}));
}

TEST(DemoVoyage, OwnShipMakesTenKnotsRoundTheLoopInsideTheTestCells) {
    const int lap = VoyageSeconds();
    ASSERT_GT(lap, 0);
    double lon0 = 0, lat0 = 0, cog = 0;
    OwnShipAt(0, lon0, lat0, cog);
    EXPECT_NEAR(lon0, kLoop[0].lon, 1e-9);
    EXPECT_NEAR(lat0, kLoop[0].lat, 1e-9);
    EXPECT_NEAR(cog, 90.0, 0.5);   // east along the north side first
    // Distance in 60 s along a side: 10 kn is 1/6 nautical mile.
    double lon1 = 0, lat1 = 0;
    OwnShipAt(60, lon1, lat1, cog);
    const double dx = (lon1 - lon0) * 60.0 * std::cos(lat0 * M_PI / 180.0);
    const double dy = (lat1 - lat0) * 60.0;
    EXPECT_NEAR(std::hypot(dx, dy), 10.0 / 60.0, 0.005);
    // Every point of the lap stays on the loop's box, and the lap closes.
    for (int t = 0; t <= lap; t += 30) {
        double lon = 0, lat = 0;
        OwnShipAt(t, lon, lat, cog);
        EXPECT_GE(lon, kLoop[0].lon - 1e-6);
        EXPECT_LE(lon, kLoop[1].lon + 1e-6);
        EXPECT_GE(lat, kLoop[2].lat - 1e-6);
        EXPECT_LE(lat, kLoop[0].lat + 1e-6);
    }
    double lonEnd = 0, latEnd = 0;
    OwnShipAt(lap, lonEnd, latEnd, cog);
    EXPECT_NEAR(lonEnd, lon0, 1e-4);
    EXPECT_NEAR(latEnd, lat0, 1e-4);
}

// The crossing vessel as its radar reports it: acquiring first, then tracked, in CPA alarm within the first
// three minutes, tracked again once it has passed ahead (about 3.5 minutes in) and for the rest of the lap.
TEST(DemoVoyage, TheCrossingVesselIsAcquiredThenInCpaAlarmThenTrackedOnceItHasPassed) {
    EXPECT_EQ(CrossingTargetStatus(0), kTtdAcquiring);
    int alarmFrom = -1, alarmUntil = -1;
    for (int t = 0; t < VoyageSeconds(); ++t) {
        const int status = CrossingTargetStatus(t);
        if (status == kTtdCpaAlarm && alarmFrom < 0) alarmFrom = t;
        if (status != kTtdCpaAlarm && alarmFrom >= 0 && alarmUntil < 0) alarmUntil = t;
        if (alarmUntil >= 0) EXPECT_EQ(status, kTtdTracking) << t;
    }
    ASSERT_GE(alarmFrom, 0);
    EXPECT_LE(alarmFrom, 180);
    EXPECT_GT(alarmUntil, alarmFrom + 60);
    EXPECT_LE(alarmUntil, 240);
}

}  // namespace
}  // namespace orveld::demo
