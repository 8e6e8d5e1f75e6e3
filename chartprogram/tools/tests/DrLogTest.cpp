/*
 * Checks the text that records the start or the end of dead reckoning. An entry is composed as
 * text with a seal at its end and appended to the file of its day. The tests look at the file in a
 * temporary folder, work the seal out again from its parts, and compare the two kinds of event.
 */
#include "chartprogram/tools/DrLog.h"

#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orveld {
namespace {

DrLogEntry entry()
{
    DrLogEntry e;
    e.event = 3;
    e.position = GeoPoint{deg2nrm(10.5), deg2nrm(59.25)};
    // Printed with one decimal, 123.45 becomes 123.5 because its binary value lies just above the
    // half, while 8.25 is an exact half and goes to the even digit, 8.2.
    e.cog = 123.45;
    e.sog = 8.25;
    e.lines.push_back({"EBL 1", GeoPoint{deg2nrm(10.6), deg2nrm(59.3)}, " 045.0 \xB0", "2:05"});
    e.lines.push_back({"VRM 2", GeoPoint{deg2nrm(10.4), deg2nrm(59.2)}, " 1.5 NM", "0:30"});
    e.time.year = 16;
    e.time.month = 2;   // March
    e.time.dayOfMonth = 3;
    e.time.hour = 14;
    e.time.minute = 5;
    return e;
}

TEST(DrLog, AnEntryGoesToItsDaysFileInTheLogFolder)
{
    testing::TempProgramFolder home;
    ASSERT_TRUE(AppendDrLogEntry(entry()));
    // The name is year, month and day with two digits each; the month counts from 0 in the entry
    // and from 1 in the name.
    ASSERT_TRUE(home.exists("Log/DR160303.txt"));
    const std::string text = home.readFile("Log/DR160303.txt");
    EXPECT_EQ(text.rfind("Auto DR start from LOP's 03.03.16  14:05\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("EP       59\xB0 15.000' N   010\xB0 30.000' E   COG:123.5\xB0   SOG:8.2kn\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("EBL 1    59\xB0 18.000' N   010\xB0 36.000' E    045.0 \xB0   age: 2:05 min.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VRM 2    59\xB0 12.000' N   010\xB0 24.000' E    1.5 NM   age: 0:30 min.\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << "the seal and an empty line";
    // Append-only: a second entry follows the first.
    ASSERT_TRUE(AppendDrLogEntry(entry()));
    EXPECT_EQ(home.readFile("Log/DR160303.txt"), text + text);
}

TEST(DrLog, TheSealFollowsTheTexts)
{
    const std::string a = ComposeDrLogEntry(entry());
    EXPECT_EQ(a, ComposeDrLogEntry(entry())) << "equal texts give equal seals";
    DrLogEntry moved = entry();
    // 0.001 degree is 0.06 minutes, enough to change the printed 12.000 to 12.060. A shift too
    // small to be printed would leave the seal as it is.
    moved.lines[1].anchor.y += deg2nrm(0.001);
    const std::string b = ComposeDrLogEntry(moved);
    // The text ends with the seal, a line feed and an empty line. end is the line feed behind the
    // seal, and the search back from there finds the one before it.
    const auto seal = [](const std::string& t) {
        const std::size_t end = t.size() - 2;
        return t.substr(t.rfind('\n', end - 1) + 1, end - t.rfind('\n', end - 1) - 1);
    };
    EXPECT_NE(seal(a), seal(b)) << "a changed latitude changes the seal";
    // The seal is the reflected CRC-32 of event line, position texts, course and speed, line positions.
    const std::string sealText = std::string("Auto DR start from LOP's 03.03.16  14:05\n") + " 59\xB0 15.000' N" +
                                 "010\xB0 30.000' E" + "123.45" + "8.25" + " 59\xB0 18.000' N" + "010\xB0 36.000' E" +
                                 " 59\xB0 12.000' N" + "010\xB0 24.000' E";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", DrLogSeal(sealText));
    EXPECT_EQ(seal(a), hex);
}

TEST(DrLog, CancelledDeadReckoningWritesTheGpsLineAndNoLinesOfPosition)
{
    DrLogEntry e = entry();
    // The entry still holds its two lines; the event alone keeps them out of the text and turns
    // the label EP into DR.
    e.event = 4;
    e.gps = GeoPoint{deg2nrm(-3.5), deg2nrm(-5.5)};
    const std::string text = ComposeDrLogEntry(e);
    EXPECT_EQ(text.rfind("DR cancelled 03.03.16  14:05\nDR       59", 0), 0u) << text;
    EXPECT_EQ(text.find("EBL"), std::string::npos);
    EXPECT_NE(text.find("GPS      05\xB0 30.000' S   003\xB0 30.000' W\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace orveld
