// Replays the public NMEA logs of real devices through a pseudo-terminal into COM1 and checks the
// own-ship state against values read independently from the raw sentences of the log.
#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "chartprogram/sensors/PortTable.h"

#include "SensorTestSupport.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace orveld {
namespace {

using namespace std::chrono_literals;

// Cuts off the checksum and splits the rest at its commas; a line without a star is split whole.
// Field 0 keeps the "$" and the address, so the data fields start at index 1.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> f;
    const std::size_t star = line.find('*');
    const std::string body = line.substr(0, star);
    std::stringstream ss(body);
    std::string item;
    while (std::getline(ss, item, ',')) f.push_back(item);
    // getline yields nothing after a final comma, so the empty last field is added by hand:
    // "$INDPT,2.2," gives three fields, not two.
    if (!body.empty() && body.back() == ',') f.emplace_back();
    return f;
}

// XORs the characters between the leading one and the star and compares the result with the two
// hex digits after it. A line with no star, or with fewer than two characters behind it, fails.
bool checksumOk(const std::string& line) {
    const std::size_t star = line.find('*');
    if (star == std::string::npos || star + 3 > line.size()) return false;
    unsigned x = 0;
    for (std::size_t i = 1; i < star; ++i) x ^= static_cast<unsigned char>(line[i]);
    return std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) == x;
}

// "4807.038" + "N" -> 48.1173 degrees; nullopt for an empty or malformed field.
std::optional<double> angle(const std::string& value, const std::string& hemisphere, int degreeDigits) {
    // At least one character must follow the degree digits, which are two for latitude and three
    // for longitude: "00125.169" splits into 1 and 25.169 and gives 1.41948.
    if (value.size() <= static_cast<std::size_t>(degreeDigits) || hemisphere.size() != 1) return std::nullopt;
    const double deg = std::atof(value.substr(0, static_cast<std::size_t>(degreeDigits)).c_str());
    const double min = std::atof(value.substr(static_cast<std::size_t>(degreeDigits)).c_str());
    // atof returns 0 for text that holds no number, so zero minutes count as no value.
    if (min == 0.0) return std::nullopt;
    double v = deg + min / 60.0;
    if (hemisphere == "S" || hemisphere == "W") v = -v;
    return v;
}

// What the raw sentences say, read with plain string handling.
struct Expected {
    // Each value stays empty until the log has given it, then holds until a later sentence
    // replaces it.
    std::optional<double> lat, lon, heading, sog, cog, depth;
    bool positionFix = false;
};

// Applies one raw line to the running expectation. A line that fails the checks leaves e as it
// was, so the last accepted values still have to match the own-ship state.
void expectFrom(const std::string& line, const std::string& positionSentence, Expected& e) {
    if (line.empty() || (line[0] != '$') || !checksumOk(line)) return;
    const auto f = splitFields(line);
    // Six characters are the "$", two talker letters and three identifier letters, so "$GPGGA"
    // gives "GGA". An address of another length gives an empty id, which matches no branch below.
    const std::string id = f[0].size() == 6 ? f[0].substr(3) : "";
    auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    auto position = [&](std::size_t latIndex) {
        const auto lat = angle(field(latIndex), field(latIndex + 1), 2);
        const auto lon = angle(field(latIndex + 2), field(latIndex + 3), 3);
        // Latitude and longitude are taken together or not at all; beyond 85 degrees the earlier
        // position is kept.
        if (lat && lon && std::fabs(*lat) <= 85.0) {
            e.lat = lat;
            e.lon = lon;
            e.positionFix = true;
        }
    };
    // A log may carry several position sentences, but only the type configured for the sensor may
    // move the expected position.
    if ((id == "GGA" || id == "GLL" || id == "RMC") && id != positionSentence) return;
    if (id == "GGA") {
        const int q = std::atoi(field(6).c_str());
        if (q >= 1 && q <= 5) position(2);
    } else if (id == "GLL") {
        const std::string mode = field(7).empty() ? "A" : field(7);
        if (field(6) == "A" && (mode == "A" || mode == "D")) position(1);
    } else if (id == "RMC") {
        if (field(2) == "A") position(3);
    } else if (id == "HDT") {
        if (!field(1).empty() && field(2) == "T") e.heading = std::atof(field(1).c_str());
    } else if (id == "VTG") {
        const std::string mode = field(9).empty() ? "A" : field(9);
        // Course and speed count only once a position has been accepted. They are set as a pair,
        // so a filled sog means cog is filled too.
        if (e.positionFix && field(6) == "N" && (mode == "A" || mode == "D" || mode == "P")) {
            e.cog = std::atof(field(1).c_str());
            e.sog = std::atof(field(5).c_str());
        }
    } else if (id == "DBT") {
        if (!field(3).empty()) e.depth = std::atof(field(3).c_str());
    } else if (id == "DPT") {
        const double offset = std::atof(field(2).c_str());
        // Only a negative offset changes the depth: 5.0 with offset -0.5 gives 4.5, while 5.0 with
        // 0.5 stays 5.0.
        e.depth = std::atof(field(1).c_str()) - (offset < 0 ? -offset : 0.0);
    }
}

struct LogCase {
    const char* file;
    int positionId;   // 1 GGA, 2 GLL, 3 RMC
    int depthId;      // 30 DPT, 31 DBT, 0 none
    int minChecks;    // positions and headings the log must have given
};

class NmeaLogReplayTest : public sensorinput::SensorFixture, public ::testing::WithParamInterface<LogCase> {};
using NmeaLogValuesTest = sensorinput::SensorFixture;

TEST_P(NmeaLogReplayTest, OwnShipStateFollowsTheLog) {
    const LogCase& c = GetParam();
    std::ifstream in(orveld::testing::testDataFolder() / "nmea" / c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CRLF log in place; it is removed here because
        // the replay adds its own line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }

    sensor(1, 1, c.positionId);
    sensor(3, 1, 10);   // COG/SOG 1: VTG
    sensor(5, 1, 20);   // heading 1: HDT
    if (c.depthId != 0) sensor(13, 1, c.depthId);
    orveld::testing::PtyPair pty;
    // The path must be set before OpenComPortsAtStartup, which then opens the pseudo-terminal as
    // COM1. COM1 is index 0 in the port table.
    serial::setDevicePath(1, pty.slavePath());
    settingsImage().set(SettingsFields::port_active, 1, true);
    PortTable table;
    table.OpenComPortsAtStartup();
    ASSERT_TRUE(table.IsOpen(0));

    Expected e;
    int checks = 0;
    constexpr std::size_t kBatch = 8;
    for (std::size_t first = 0; first < lines.size(); first += kBatch) {
        std::string bytes;
        for (std::size_t i = first; i < std::min(lines.size(), first + kBatch); ++i) {
            bytes += lines[i] + "\r\n";
            expectFrom(lines[i], c.positionId == 1 ? "GGA" : (c.positionId == 2 ? "GLL" : "RMC"), e);
        }
        pty.write(bytes);
        // Bytes may arrive in several chunks, so polling goes on until the whole batch has been
        // read. The result of waitUntil is ignored because the comparison of byte counts below
        // catches a timeout.
        std::size_t seen = 0;
        (void)testing::waitUntil([&] {
            table.PollSerialPort(0);
            seen += table.chunk(0).length;
            return seen >= bytes.size();
        });
        ASSERT_EQ(seen, bytes.size()) << c.file << " at line " << first;

        const OwnShipState& s = ownShipState();
        const std::string where = std::string(c.file) + " after line " + std::to_string(first + kBatch);
        if (e.lat) {
            // Dividing by kNrmPerDegree turns the stored coordinates into degrees, with latitude
            // in y and longitude in x.
            EXPECT_NEAR(s.positionSlot[0].position.y / kNrmPerDegree, *e.lat, 1e-6) << where;
            EXPECT_NEAR(s.positionSlot[0].position.x / kNrmPerDegree, *e.lon, 1e-6) << where;
            ++checks;
        }
        if (e.heading) {
            EXPECT_NEAR(s.heading, *e.heading, 1e-4) << where;
            ++checks;
        }
        if (e.sog) {
            EXPECT_NEAR(s.positionSlot[0].sog, *e.sog, 1e-4) << where;
            EXPECT_NEAR(s.positionSlot[0].cog, *e.cog, 1e-4) << where;
        }
        if (e.depth) EXPECT_NEAR(s.depthBelowSurface, *e.depth, 1e-4) << where;
    }
    // Without this minimum, a log that yields no expected values at all would pass without
    // comparing anything.
    EXPECT_GE(checks, c.minChecks) << c.file;
    serial::clearDevicePaths();
}

INSTANTIATE_TEST_SUITE_P(RealDevices, NmeaLogReplayTest,
                         ::testing::Values(LogCase{"hemi.log", 1, 0, 10}, LogCase{"rst39.log", 1, 0, 10},
                                           LogCase{"saab-r4.log", 1, 0, 10}, LogCase{"sounder.log", 2, 31, 20},
                                           LogCase{"humminbird-M37.log", 1, 30, 5}, LogCase{"ait250.log", 1, 0, 0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "saab-r4.log" becomes "saab_r4_log".
                             std::string name = info.param.file;
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A few values read by eye from the raw logs, so a fault shared by the parser and the checker above
// cannot hide.
TEST_F(NmeaLogValuesTest, KnownValuesFromTheRawSentences) {
    sensor(1, 1, 2);
    sensor(13, 1, 31);
    // By hand: 51 + 19.881 / 60 = 51.33135 and 1 + 25.169 / 60 = 1.41948. The depth is the metres
    // field, 2.3, not the 7.7 feet.
    EXPECT_EQ(feed(0, "$ECGLL,5119.881,N,00125.169,E,164326,A,D*52\r\n$SDDBT,7.7,f,2.3,M,1.3,F*05\r\n"), kParseNewPosition);
    EXPECT_NEAR(ownShipState().positionSlot[0].position.y / kNrmPerDegree, 51.33135, 1e-5);
    EXPECT_NEAR(ownShipState().positionSlot[0].position.x / kNrmPerDegree, 1.41948333, 1e-5);
    EXPECT_NEAR(ownShipState().depthBelowSurface, 2.3, 1e-6);
    sensor(1, 1, 3);
    EXPECT_EQ(feed(0, "$GPRMC,204132.00,A,4205.733476,N,08802.041110,W,9.415,21.404,190214,,,D*7C\r\n"), kParseNewPosition);
    EXPECT_NEAR(ownShipState().positionSlot[0].position.y / kNrmPerDegree, 42.0955579, 1e-6);
    EXPECT_NEAR(ownShipState().positionSlot[0].position.x / kNrmPerDegree, -88.0340185, 1e-6);
    // The mode letter D at the end of the RMC sentence is what gives quality 2.
    EXPECT_EQ(ownShipState().positionSlot[0].fixQuality, 2);
    sensor(13, 1, 30);
    feed(0, "$INDPT,2.2,0.0*47\r\n");
    EXPECT_NEAR(ownShipState().depthBelowSurface, 2.2, 1e-6);
}

}  // namespace
}  // namespace orveld
