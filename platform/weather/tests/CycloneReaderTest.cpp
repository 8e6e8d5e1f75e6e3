/*
 * Checks how cyclone XML becomes cyclones with points in time order, and how a position between
 * two points is worked out. The reader is run on text in memory and on files, and the result code
 * tells an empty document, a malformed one and a bad value apart. The time parser and the check
 * that tells XML from other data are tested directly as well.
 */
#include "platform/weather/CycloneReader.h"

#include <gtest/gtest.h>

#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"

namespace orveld::weather {
namespace {

// The points stand latest first, only one has a gust, and an unknown element follows them, so
// sorting, optional values and skipping are all exercised. The text starts right after the
// parenthesis because an XML declaration may only stand at the very beginning.
const char* const kKatia = R"(<?xml version="1.0" encoding="UTF-8"?>
<Cyclones>
  <Cyclone name="KATIA" stormKind="3" wmoHeader="WTNT32 KNHC 061500">
    <Point time="2011-09-06T18:00:00Z" observation="2" lat="26.0" lon="-63.5" course="320" speed="4.6" maxWind="49.0"/>
    <Point time="2011-09-06T12:00:00Z" observation="3" lat="25.1" lon="-62.3" course="315" speed="5.1" maxWind="51.4" maxGust="61.7"/>
    <Note>passed over</Note>
  </Cyclone>
  <Cyclone name="EMPTY"/>
</Cyclones>)";

TEST(CycloneReader, ReadsCyclonesWithTheirPointsInTimeOrder)
{
    std::vector<Cyclone> cyclones;
    ASSERT_EQ(readCycloneBytes(kKatia, cyclones), com::S_OK);
    ASSERT_EQ(cyclones.size(), 1u);   // a cyclone without points is left out
    const Cyclone& c = cyclones[0];
    EXPECT_EQ(c.name, "KATIA");
    EXPECT_EQ(c.stormKind, 3);
    EXPECT_EQ(c.wmoHeader, "WTNT32 KNHC 061500");
    ASSERT_EQ(c.points.size(), 2u);
    // The 12:00 point is written second but comes first once sorted.
    EXPECT_DOUBLE_EQ(c.points[0].time, oleDateFromCivil(2011, 9, 6, 12, 0, 0));
    EXPECT_EQ(c.points[0].observation, 3);
    EXPECT_DOUBLE_EQ(c.points[0].latitude, 25.1);
    EXPECT_DOUBLE_EQ(*c.points[0].maxGust, 61.7);
    // An attribute left out stays without a value; it does not become 0.
    EXPECT_FALSE(c.points[1].maxGust);
    // Half way: position and values in between, "interpolated".
    const auto fix = cycloneAt(c, oleDateFromCivil(2011, 9, 6, 15, 0, 0));
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->point.observation, 4);
    // 15:00 is midway between 12:00 and 18:00, so each value is the mean: (25.1 + 26.0) / 2 =
    // 25.55, and for the course (315 + 320) / 2 = 317.5.
    EXPECT_NEAR(fix->point.latitude, 25.55, 1e-9);
    EXPECT_NEAR(fix->point.longitude, -62.9, 1e-9);
    EXPECT_NEAR(*fix->point.course, 317.5, 1e-9);
    // Only the 12:00 point has a gust, so there is nothing to interpolate towards and the value
    // stays empty.
    EXPECT_FALSE(fix->point.maxGust);
    // Past the last point there is no position; the track is not carried on.
    EXPECT_FALSE(cycloneAt(c, oleDateFromCivil(2011, 9, 7, 0, 0, 0)));
}

TEST(CycloneReader, RefusesBadDocumentsAndValues)
{
    const auto point = [](const std::string& attributes) {
        return "<Cyclones><Cyclone name=\"X\"><Point " + attributes + "/></Cyclone></Cyclones>";
    };
    // Time, latitude and longitude are all a point needs; the cases below add one bad attribute to
    // these, or spoil or drop one of them.
    const std::string good = "time=\"2011-09-06T12:00Z\" lat=\"10\" lon=\"20\"";
    struct Case {
        std::string text;
        com::HRESULT expected;
    };
    // S_FALSE means a sound document that holds no points. kCycloneFormat covers text that is not
    // acceptable XML or has another root element, the empty text too. kCycloneValues covers a
    // point whose attribute is missing, unreadable or out of range, such as 30 February.
    const Case cases[] = {
        {point(good), com::S_OK},
        {"<Cyclones/>", com::S_FALSE},
        {"<Cyclones><Cyclone name=\"X\"/></Cyclones>", com::S_FALSE},
        {"", kCycloneFormat},
        {"<Cyclones><Cyclone>", kCycloneFormat},
        {"<Storms/>", kCycloneFormat},
        {"not xml at all", kCycloneFormat},
        // No DTD, no entities (an expansion bomb or an outside file never gets read).
        {"<!DOCTYPE Cyclones [<!ENTITY a \"aaaa\">]><Cyclones><Cyclone name=\"&a;\"/></Cyclones>", kCycloneFormat},
        {"<!DOCTYPE Cyclones SYSTEM \"http://example.invalid/c.dtd\"><Cyclones/>", kCycloneFormat},
        {"<Cyclones><Cyclone name=\"&x;\"/></Cyclones>", kCycloneFormat},
        {point("time=\"2011-09-06T12:00Z\" lat=\"90.5\" lon=\"20\""), kCycloneValues},
        {point("time=\"2011-09-06T12:00Z\" lat=\"10\" lon=\"-180.1\""), kCycloneValues},
        {point(good + " speed=\"-1\""), kCycloneValues},
        {point(good + " maxWind=\"-0.5\""), kCycloneValues},
        {point(good + " course=\"361\""), kCycloneValues},
        {point(good + " speed=\"fast\""), kCycloneValues},
        {point("time=\"2011-02-30T12:00Z\" lat=\"10\" lon=\"20\""), kCycloneValues},
        {point("time=\"yesterday\" lat=\"10\" lon=\"20\""), kCycloneValues},
        {point("lat=\"10\" lon=\"20\""), kCycloneValues},
        {point("time=\"2011-09-06T12:00Z\" lon=\"20\""), kCycloneValues},
    };
    for (const Case& c : cases) {
        std::vector<Cyclone> cyclones;
        EXPECT_EQ(readCycloneBytes(c.text, cyclones), c.expected) << c.text;
    }
}

TEST(CycloneReader, FilesAndTheirErrors)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("storm.xml", kKatia);
    std::vector<Cyclone> cyclones;
    EXPECT_EQ(readCycloneFile(home.path() / "storm.xml", cyclones), com::S_OK);
    EXPECT_EQ(readCycloneFile(home.path() / "none.xml", cyclones), kFileNotFound);
    // A folder exists but cannot be read as a file, so its error differs from that of a missing
    // path.
    EXPECT_EQ(readCycloneFile(home.path(), cyclones), kFileNotAccessible);
}

TEST(CycloneReader, IsoTimesAndTheXmlSniff)
{
    EXPECT_EQ(parseIsoUtc("2011-09-06T12:00:30Z"), oleDateFromCivil(2011, 9, 6, 12, 0, 30));
    // The seconds, the Z and the T may be left out, a space standing for the T. 29 February is
    // taken in 2012, a leap year, and refused for 2011 below.
    EXPECT_EQ(parseIsoUtc("2012-02-29 00:00"), oleDateFromCivil(2012, 2, 29, 0, 0, 0));
    EXPECT_FALSE(parseIsoUtc("2011-02-29T00:00"));
    EXPECT_FALSE(parseIsoUtc("2011-09-06T24:00"));
    // An offset is refused, not ignored: dropping +01 would shift the time by an hour.
    EXPECT_FALSE(parseIsoUtc("2011-09-06T12:00+01"));
    // A byte order mark and white space may come before the first "<".
    EXPECT_TRUE(looksLikeXml("\xEF\xBB\xBF  \r\n<Cyclones/>"));
    EXPECT_FALSE(looksLikeXml("GRIB"));
    EXPECT_FALSE(looksLikeXml(""));
}

}  // namespace
}  // namespace orveld::weather
