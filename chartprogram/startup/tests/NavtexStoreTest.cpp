/*
 * Checks how the NAVTEX ring is turned into the bytes of Navtex.txt and back, and how the list of
 * stations is read from fixed columns. Writing starts at the newest entry and goes back in time;
 * reading fills the ring from entry 199 downwards, so the order survives although the entry
 * numbers change. Ring, stations and settings image also exist as program-wide objects, and the
 * tests that use them reset them so that nothing is carried into the next test.
 */
#include "chartprogram/startup/NavtexStore.h"

#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace orveld {
namespace {

// Gives the header fields values other than zero, so that a field lost or swapped on the way
// through the file shows up when whole records are compared.
navtexmsgtyp message(int number, const std::string& code, const std::string& text) {
    navtexmsgtyp m;
    m.number = number;
    m.badCharacters = 3;
    m.code = code;
    m.received = 46370.123456;
    m.frequency = 2;
    m.kept = true;
    m.text = text;
    return m;
}

TEST(NavtexStore, RingIsWrittenNewestFirstAndReadBackFromTheTop) {
    NavtexRing ring;
    ring.records[197] = message(1, "LA01", "first");
    ring.records[198] = message(2, "LA02", "second\nline");
    ring.records[199] = message(3, "LB03", "third");
    ring.records[0] = message(4, "LA04", "fourth");
    // Entry 0 is the newest; going back from it the ring wraps to 199, 198 and 197.
    ring.index = 0;
    const std::string bytes = navtexFileBytes(ring);
    // After number, bad characters, code and time come the flags kept and read, then the
    // frequency, two more fields and the text length, 6 for "fourth". The next header follows the
    // text directly, so the length is the only thing that tells where a text ends.
    EXPECT_EQ(bytes.rfind("##  4 3 LA04 46370.123456 1 0 2 0 0 6\r\r\nfourth##  3 ", 0), 0U) << bytes;
    EXPECT_NE(bytes.find("second\r\nline"), std::string::npos) << "a line feed of a text takes two bytes";
    // "second\nline" is 6 + 1 + 4 = 11 characters in memory but takes 12 bytes in the file. A
    // reader that took the length for a byte count would stop one character early.
    EXPECT_NE(bytes.find(" 11\r\r\n"), std::string::npos) << "the length counts the line feed once";

    NavtexRing back;
    EXPECT_EQ(readNavtexFileBytes(bytes, back), 4);
    // The newest message now sits in the top entry, which is also where the index points, so the
    // next reception wraps to entry 0.
    EXPECT_EQ(back.index, 199);
    EXPECT_EQ(back.records[199], ring.records[0]);
    EXPECT_EQ(back.records[198], ring.records[199]);
    EXPECT_EQ(back.records[197], ring.records[198]);
    EXPECT_EQ(back.records[196], ring.records[197]);
    EXPECT_TRUE(back.records[195].text.empty());
}

// Reading stops at the first header it cannot use and keeps the records read before it. A length
// of zero only skips that header, and the next message gets the entry instead. A length beyond the
// end of the file, even 2147483647, yields whatever text is left.
TEST(NavtexStore, HeadersThatEndOrSkip) {
    struct Case {
        const char* name;
        std::string bytes;
        int expectedCount;
        const char* textOf199;
        const char* textOf198;
    } const cases[] = {
        {"zero length takes no record", "## 1 0 LA01 1.0 0 0 0 0 0 0\r\r\n## 2 0 LA02 1.0 0 0 0 0 0 2\r\r\nok", 1, "ok", ""},
        {"damaged marker ends reading", "## 1 0 LA01 1.0 0 0 0 0 0 1\r\r\nA#! 2 0 LA02 1.0 0 0 0 0 0 1\r\r\nB", 1, "A", ""},
        {"missing fields end reading", "## 1 0 LA01\r\r\nA", 0, "", ""},
        {"text longer than the file", "## 1 0 LA01 1.0 0 0 0 0 0 999\r\r\nshort", 1, "short", ""},
        {"huge length", "## 1 0 LA01 1.0 0 0 0 0 0 2147483647\r\r\nx", 1, "x", ""},
        {"negative length", "## 1 0 LA01 1.0 0 0 0 0 0 -4\r\r\n", 0, "", ""},
        {"not a number", "## 1 0 LA01 nan 0 0 0 0 0 1\r\r\nx", 0, "", ""},
        {"empty file", "", 0, "", ""},
        {"over-long header line", "## " + std::string(200, '1') + "\r\r\nx", 0, "", ""},
        {"flags only 1 is true", "## 1 0 LA01 1.5 2 1 0 0 0 1\r\r\nx", 1, "x", ""},
    };
    for (const auto& c : cases) {
        NavtexRing ring;
        EXPECT_EQ(readNavtexFileBytes(c.bytes, ring), c.expectedCount) << c.name;
        EXPECT_EQ(ring.records[199].text, c.textOf199) << c.name;
        EXPECT_EQ(ring.records[198].text, c.textOf198) << c.name;
    }
    // The kept flag is written as 2 and the read flag as 1: a flag is true just for the value 1,
    // not for other non-zero numbers.
    NavtexRing ring;
    readNavtexFileBytes("## 1 0 LA01 1.5 2 1 0 0 0 1\r\r\nx", ring);
    EXPECT_FALSE(ring.records[199].kept);
    EXPECT_TRUE(ring.records[199].read);
}

// The file has no field for the list; it is worked out again from the text on reading. One
// position sets the position field and leaves the list empty, two or more fill the list and the
// field takes the first.
TEST(NavtexStore, PositionsInTheTextGiveThePositionAndTheList) {
    NavtexRing ring;
    ring.records[199] = message(1, "LA01", "WRECK IN 58-12.5N 010-23.4E");
    ring.records[198] = message(2, "LA02", "AREA 58-12.5N 010-23.4E 58-20.0N 010-30.0E");
    ring.index = 199;
    NavtexRing back;
    readNavtexFileBytes(navtexFileBytes(ring), back);
    EXPECT_NE(back.records[199].position, GeoPoint{});
    EXPECT_TRUE(back.records[199].positions.empty());
    ASSERT_EQ(back.records[198].positions.size(), 2U);
    EXPECT_EQ(back.records[198].position, back.records[198].positions[0]);
    // The y coordinate is the latitude: 58-20.0N means 58 degrees and 20 minutes, 58.3333 degrees.
    EXPECT_NEAR(nrm2deg(back.records[198].positions[1].y), 58 + 20.0 / 60, 1e-6);
}

// Header fields are separated by blanks, so an empty code or one containing a blank would move the
// fields behind it. A blank is written as an underscore, and "A B" therefore comes back as "A_B".
TEST(NavtexStore, CodesWithBlanksAndLocalesDoNotShiftFields) {
    NavtexRing ring;
    ring.records[199] = message(7, "", "no code");
    ring.records[198] = message(8, "A B", "blank code");
    ring.index = 199;
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name has to be copied, because the next setlocale call may overwrite the buffer the
    // pointer refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");   // a comma locale where installed
    const std::string bytes = navtexFileBytes(ring);
    // The locale is restored before the reading, so a decimal comma in the written time could not
    // be read back unnoticed.
    std::setlocale(LC_NUMERIC, saved.c_str());
    NavtexRing back;
    EXPECT_EQ(readNavtexFileBytes(bytes, back), 2) << bytes;
    EXPECT_EQ(back.records[199].text, "no code");
    EXPECT_DOUBLE_EQ(back.records[199].received, 46370.123456);
    EXPECT_EQ(back.records[198].code, "A_B");
    EXPECT_EQ(back.records[198].text, "blank code");
}

TEST(NavtexStore, SaveAndLoadThroughTheProgramFolder) {
    testing::TempProgramFolder home;
    resetNavtexForTesting();
    LoadNavtexMessages();   // missing file: ring unchanged
    EXPECT_TRUE(navtexRing().records[199].text.empty());
    navtexRing().records[199] = message(5, "LA05", "kept message");
    ASSERT_TRUE(SaveNavtexMessages());
    const std::string before = home.readFile("Navtex.txt");
    // Refusing the rename step stops the save after the new contents have been written but before
    // they take the place of the old file, which therefore has to be unchanged below.
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) { return std::string_view(step) != "rename"; });
    navtexRing().records[199].text = "changed";
    EXPECT_FALSE(SaveNavtexMessages()) << "a failed write is reported";
    // The hook applies to the whole process and would make later saves fail as well.
    os::setWriteHookForTesting(nullptr);
    EXPECT_EQ(home.readFile("Navtex.txt"), before);
    // The ring still holds "changed"; clearing it makes sure the text checked below was loaded
    // from the file.
    resetNavtexForTesting();
    LoadNavtexMessages();
    EXPECT_EQ(navtexRing().records[199].text, "kept message");
    resetNavtexForTesting();
}

// Puts each text at its 1-based column of a blank line.
std::string stationLine(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string line(63, ' ');
    // Replaces as many blanks as the text has characters, so the later columns keep their places.
    // The text has to end within the 63 columns, or the line grows.
    for (const auto& [column, text] : fields) line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return line + "\r\n";
}

TEST(NavtexStations, ColumnsOfAStationLine) {
    const std::string heading = "NR NAME         TEXT              LAT    H  LON    H  I  I  NO\r\n";
    const std::string lines =
        stationLine({{1, " 1"}, {4, "ROGALAND"}, {17, "NORWAY"}, {35, "58"}, {38, "39"}, {41, "N"}, {44, "005"},
                     {48, "36"}, {51, "E"}, {54, "L"}, {57, "A"}, {60, "123"}}) +
        stationLine({{1, " 2"}, {4, "SOUTH ST"}, {17, "SOMEWHERE"}, {35, "33"}, {38, "55"}, {41, "S"}, {44, "018"},
                     {48, "25"}, {51, "W"}, {54, "C"}, {57, "B"}, {60, "7"}}) +
        " 3 TOO SHORT\r\n";
    resetSettingsImageForTesting();
    // The stored selection counts stations from 1: flag 2 selects the second station, stations[1].
    settingsImage().set(SettingsFields::navtex_stations, 2, true);
    std::array<NavtexStation, kNavtexStationCount> stations{};
    stations[2].name = "unchanged";
    readNavtexStationBytes(heading + lines, stations);
    EXPECT_EQ(stations[0].number, 1);
    EXPECT_EQ(stations[0].name, "ROGALAND");
    EXPECT_EQ(stations[0].text, "NORWAY");
    // The longitude comes first in a position. Minutes are sixtieths, so 5 degrees 36 gives 5.6
    // and 58 degrees 39 gives 58.65; W and S make the value negative, as the second station shows.
    EXPECT_EQ(stations[0].position, (GeoPoint{deg2nrm(5 + 36 / 60.0), deg2nrm(58 + 39 / 60.0)}));
    EXPECT_EQ(stations[0].ident1, 'L');
    EXPECT_EQ(stations[0].ident2, 'A');
    EXPECT_EQ(stations[0].further, 123);
    EXPECT_FALSE(stations[0].selected);
    EXPECT_EQ(stations[1].position, (GeoPoint{deg2nrm(-(18 + 25 / 60.0)), deg2nrm(-(33 + 55 / 60.0))}));
    EXPECT_TRUE(stations[1].selected);
    // The third line ends before its columns do and is skipped, which leaves the entry as it was
    // instead of clearing it.
    EXPECT_EQ(stations[2].name, "unchanged");
    resetSettingsImageForTesting();
}

TEST(NavtexStations, MissingListIsReportedAndSelectionKeptUnlessLoaded) {
    testing::TempProgramFolder home;
    resetNavtexForTesting();
    EXPECT_FALSE(ReadNavtexStations());
    EXPECT_FALSE(navtexStationsLoaded());
    // A heading with no station lines is enough for the list to count as loaded; what matters is
    // that the file could be read.
    home.writeFile("NavtexStations.txt", "heading\r\n");
    EXPECT_TRUE(ReadNavtexStations());
    EXPECT_TRUE(navtexStationsLoaded());
    navtexStations()[4].selected = true;
    SettingsImage s;
    storeNavtexStationSelection(s);
    // Element 4 is the fifth station, so the fifth character of the flag text is the one that is
    // set.
    EXPECT_EQ(s.flagsText(SettingsFields::navtex_stations).substr(0, 6), "000010");
    resetNavtexForTesting();
}

}  // namespace
}  // namespace orveld
