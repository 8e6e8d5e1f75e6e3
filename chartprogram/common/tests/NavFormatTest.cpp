/*
 * Checks the functions that turn positions, durations, dates, distances and bearings into text or
 * numbers, mostly by comparing whole strings. Most tests run a table of inputs and expected
 * results through one loop and print the input of a row that fails. Several formatters write into
 * a buffer the caller sizes with the matching constant, while FormatDepthOrDistance leaves its
 * text in the shared ScratchText, which must be read before the next call. The date test runs with
 * the process time zone held at UTC, and the zero-padding test takes its expected text from
 * snprintf itself.
 */
#include "chartprogram/common/NavFormat.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orveld {
namespace {

// The coordinate counts ten-thousandths of a minute: 35943210 is 3594.321 minutes, or 59 degrees
// and 54.321 minutes. Latitudes get a blank where longitudes have their third degree digit, so
// both are 14 bytes long, with the degree sign as the single byte B0. The hemisphere follows the
// sign of the value even when the digits are all zero, as the rows with -1 show.
TEST(FormatLatLon, ByteForByte)
{
    struct Case {
        std::int32_t coordinate;
        bool longitude;
        const char* text;
    };
    const Case cases[] = {
        {35943210, false, " 59\xB0 54.321' N"},
        {-35943210, false, " 59\xB0 54.321' S"},
        {35943219, false, " 59\xB0 54.321' N"},    // the last digit is dropped, not rounded
        {0, false, " 00\xB0 00.000' N"},
        {0, true, "000\xB0 00.000' E"},
        {-1, false, " 00\xB0 00.000' S"},
        {-1, true, "000\xB0 00.000' W"},
        {108000000, true, "180\xB0 00.000' E"},
        {-108000000, true, "180\xB0 00.000' W"},
        {6234000, true, "010\xB0 23.400' E"},
        {54000000, false, " 90\xB0 00.000' N"},
        {599999, false, " 00\xB0 59.999' N"},      // never 60 minutes
    };
    for (const Case& c : cases) {
        char text[kLatLonTextSize];
        EXPECT_EQ(std::string(FormatLatLon(c.coordinate, text, c.longitude)), c.text) << c.coordinate;
        EXPECT_EQ(std::string(text).size(), 14u) << c.coordinate;
    }
    // Values beyond the globe (up to the full 32-bit range) stay inside the buffer.
    char text[kLatLonTextSize];
    // The smallest value is the hardest one: its magnitude does not fit in 32 bits, and it would
    // come to more than 3579 degrees, one digit more than the text has room for.
    FormatLatLon(std::numeric_limits<std::int32_t>::min(), text, true);
    EXPECT_EQ(std::string(text).size(), 14u);
}

// The longitude is passed first but the latitude is written first. Minutes that reach 60 on the
// way to three decimals carry into the degrees: 10 degrees 59.99999 minutes west becomes
// 01100.000,W.
TEST(FormatNmeaLatLon, ByteForByte)
{
    auto units = [](double deg) { return deg2nrm(deg); };
    struct Case {
        double lonDeg, latDeg;
        const char* text;
    };
    const Case cases[] = {
        {10.5, 59 + 54.321 / 60, "5954.321,N,01030.000,E"},
        {-(144 + 55.5 / 60), -(37 + 45.0 / 60), "3745.000,S,14455.500,W"},
        {0, 0, "0000.000,N,00000.000,E"},
        {179.9999999, 1.0, "0100.000,N,18000.000,E"},   // carried: never "17960.000"
        {-(10 + 59.99999 / 60), 59.9999999, "6000.000,N,01100.000,W"},
        {-180, -90, "9000.000,S,18000.000,W"},
    };
    for (const Case& c : cases) {
        char text[kNmeaLatLonTextSize];
        EXPECT_EQ(std::string(FormatNmeaLatLon(units(c.lonDeg), units(c.latDeg), text)), c.text) << c.text;
    }
    char text[kNmeaLatLonTextSize];
    FormatNmeaLatLon(0, std::numeric_limits<std::int32_t>::max(), text);   // beyond the pole: the pole
    EXPECT_EQ(std::string(text), "9000.000,N,00000.000,E");
}

// The time is distance divided by speed, in hours. Below one hour the text has minutes and
// seconds, so 0.1 NM at 12 kn gives 30 s. Up to 24 hours and some minutes it has hours and
// minutes, and at 25 hours the days begin. Hours beside a day count run from 1 to 24, not from 0
// to 23: 48.5 hours is "1 d 24 hr 30 mi", and 241 hours is "10 d 1 hr 00 mi". A speed of zero or
// less gives the dots, even for no distance.
TEST(FormatDuration, ByteForByte)
{
    struct Case {
        float distance, speed;
        bool daysWithoutMinutes;
        const char* text;
    };
    const Case cases[] = {
        {10, 10, false, "1 hr 00 min"},
        {5, 10, false, "30 min 00 s"},
        {250, 10, false, "1 d 1 hr 00 mi"},
        {250, 10, true, "1 d 1 hr"},
        {485, 10, false, "1 d 24 hr 30 mi"},
        {240, 10, false, "24 hr 00 min"},
        {241, 10, false, "24 hr 06 min"},
        {1, 3, false, "20 min 00 s"},
        {0.1f, 12, false, "0 min 30 s"},
        {0, 12, false, "0 min 00 s"},
        {100, 0, false, ".............. "},
        {100, -5, false, ".............. "},
        {0, 0, true, ".............. "},
        {1e30f, 1e-30f, false, ".............. "},   // beyond counting
        {2400, 10, false, "9 d 24 hr 00 mi"},
        {2410, 10, false, "10 d 1 hr 00 mi"},
    };
    for (const Case& c : cases) {
        char text[kDurationTextSize];
        EXPECT_EQ(std::string(FormatDuration(c.distance, c.speed, text, c.daysWithoutMinutes)), c.text)
            << c.distance << " NM at " << c.speed << " kn";
    }
    char text[kDurationTextSize];
    // 34,000,000 hours are 1,416,666 days of 24 hours with 16 hours left over.
    FormatDuration(3.4e7f, 1.0f, text, false);   // the longest countable time fits the buffer
    EXPECT_EQ(std::string(text), "1416666 d 16 hr 00 mi");
}

// Holds the process time zone at UTC during a test, so that the expected seconds do not depend on
// the machine, and puts the former zone back afterwards.
class UtcZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // once setenv has run.
        if (const char* tz = std::getenv("TZ")) m_saved = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ; the same call is needed after restoring it.
        tzset();
    }
    void TearDown() override
    {
        if (m_saved) setenv("TZ", m_saved->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which TearDown must tell apart from a TZ set to an empty
    // text.
    std::optional<std::string> m_saved;
};

// Day 25569 is 1 January 1970, and the result is one second past midnight of the given day: 45000
// gives 19431 * 86400 + 1 = 1678838401. Days before 1970 give -1. Dates below 0, above 100000 or
// not a number also give -1 and set the caller's variable to 0. The limit of 100000 itself is
// still accepted, and its seconds need more than 32 bits.
TEST_F(UtcZone, DateToTimeT)
{
    struct Case {
        double date;
        std::int64_t seconds;
        double dateAfter;
    };
    const Case cases[] = {
        {25569.0, 1, 25569.0},              // 1970-01-01 00:00:01
        {25569.75, 1, 25569.75},            // the time of day is ignored
        {45000.0, (45000LL - 25569) * 86400 + 1, 45000.0},
        {0.0, -1, 0.0},                     // 1899-12-30 lies before 1970
        {-3.0, -1, 0.0},                    // negative: the caller's date becomes 0
        {100001.0, -1, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), -1, 0.0},
        {100000.0, (100000LL - 25569) * 86400 + 1, 100000.0},   // 2173-10-14
    };
    for (const Case& c : cases) {
        // The function may change its argument, so it gets a copy and the table row stays as it
        // is.
        double date = c.date;
        EXPECT_EQ(DateToTimeT(date), c.seconds) << c.date;
        EXPECT_EQ(date, c.dateAfter) << c.date;
    }
}

// The answer is true when the text is in metres or kilometres and false when it is in nautical
// miles. Without metric units, values below 0.1 NM are shown in metres, so 0.05 NM gives 93, and
// so does a negative value. From there on the decimals shrink from two to one to none as the
// number grows. With metric units, metres change to kilometres above 2400 m.
TEST(FormatDepthOrDistance, UnitsAndThresholds)
{
    const double nmPerMetre = 1.0 / double(1851.8518f);
    struct Case {
        bool metric;
        double distanceNm;
        bool result;
        std::optional<bool> kilometres;   // empty: left as it was
        const char* text;
    };
    const Case cases[] = {
        {false, 0.05, true, false, "93"},
        {false, 0.1, false, std::nullopt, "0.10"},
        {false, 12.345, false, std::nullopt, "12.35"},   // "%0.2f"
        {false, 24.05, false, std::nullopt, "24.1"},
        {false, 239.44, false, std::nullopt, "239.4"},
        {false, 240.4, false, std::nullopt, "240"},
        {false, 250.4, false, std::nullopt, "250"},
        {false, -1, true, false, "-1852"},
        {true, 1.0, true, false, "1852"},
        {true, 2399.0 * nmPerMetre, true, false, "2399"},
        {true, 2401.0 * nmPerMetre, true, true, "2.40"},
        {true, 30000.0 * nmPerMetre, true, true, "30.0"},
        {true, 300000.0 * nmPerMetre, true, true, "300"},
    };
    for (const Case& c : cases) {
        // Starting with true shows both cases: a text in metres has to set it to false, while one
        // in nautical miles leaves it true.
        bool km = true;
        EXPECT_EQ(FormatDepthOrDistance(c.metric, km, c.distanceNm), c.result) << c.distanceNm;
        EXPECT_EQ(std::string(ScratchText), c.text) << c.distanceNm;
        EXPECT_EQ(km, c.kilometres.value_or(true)) << c.distanceNm;
    }
    // Exactly 2400 m stays in metres.
    double exact = 2400.0 * nmPerMetre;
    while (exact * double(1851.8518f) > 2400.0) exact = std::nextafter(exact, 0.0);
    // Converting 2400 m to miles and back can land just above 2400, so the loop has stepped the
    // value down until it no longer does. This tests the limit itself and not a rounding error.
    bool km = true;
    EXPECT_TRUE(FormatDepthOrDistance(true, km, exact));
    EXPECT_EQ(std::string(ScratchText), "2400");
    EXPECT_FALSE(km);
}

// The text is cut one character before the bracket, so "Base [2]" loses its blank too. A bracket
// at index 0 or 1 would leave no name, and the text is then returned unchanged.
TEST(StripBracketSuffix, Cases)
{
    EXPECT_EQ(StripBracketSuffix("Base [2]"), "Base");
    EXPECT_EQ(StripBracketSuffix("World charts [12]"), "World charts");
    EXPECT_EQ(StripBracketSuffix("A[1]"), "A[1]");
    EXPECT_EQ(StripBracketSuffix("[1]"), "[1]");
    EXPECT_EQ(StripBracketSuffix("No suffix"), "No suffix");
    EXPECT_EQ(StripBracketSuffix(""), "");
    EXPECT_EQ(StripBracketSuffix("AB[1]"), "A");   // the character before "[" is taken as the blank
}

// The same characters as printf for bearings of every size, halves that round either way, negative values,
// widths the digits exceed, and values printf writes without digits.
TEST(FormatZeroPadded, SameAsPrintf)
{
    struct Case {
        double value;
        int width, precision;
    };
    // With no decimals, 2.5 and 3.5 are exact ties and go to the even digits 2 and 4. The negative
    // zero and -1e-9 check that the minus sign stays although every digit is zero.
    std::vector<Case> cases = {{0.0, 5, 1},     {-0.0, 5, 1},    {-0.05, 5, 1},  {0.05, 5, 1},     {0.25, 5, 1},   {0.35, 5, 1},
                               {359.95, 5, 1},  {359.94, 5, 1},  {5.3, 5, 1},    {-12.34, 7, 2},   {123456.7, 5, 1}, {1e20, 5, 1},
                               {2.5, 3, 0},     {3.5, 3, 0},     {-1e-9, 5, 1},  {42.0, 0, 3},     {7.0, 1, 0}};
    // The fixed seed repeats the same random sequence on each run, so a failure can be reproduced.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> bearing(-0.05, 360.0);
    for (int i = 0; i < 2000; ++i) cases.push_back({bearing(random), 5, 1});
    // Other precisions, and values that end in a half at them (ties go to the even digit).
    std::uniform_real_distribution<double> any(-1000.0, 1000.0);
    for (int i = 0; i < 2000; ++i) cases.push_back({any(random), 9, i % 7});
    // Steps of one eighth are exact in binary, so at two decimals the odd ones are true ties:
    // 0.125 goes to 0.12 and 0.375 to 0.38.
    for (int i = -200; i <= 200; ++i) cases.push_back({i / 8.0, 6, 2});
    for (const Case& c : cases) {
        char expected[512], ours[512];
        std::snprintf(expected, sizeof expected, "%0*.*f", c.width, c.precision, c.value);
        const std::size_t n = FormatZeroPadded(c.value, c.width, c.precision, ours, sizeof ours);
        EXPECT_EQ(std::string(ours), std::string(expected)) << c.value;
        EXPECT_EQ(n, std::strlen(expected));
    }
    for (double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        char expected[64], ours[64];
        std::snprintf(expected, sizeof expected, "%05.1f", odd);
        (void)FormatZeroPadded(odd, 5, 1, ours, sizeof ours);
        EXPECT_EQ(std::string(ours), std::string(expected));
    }
    // A short buffer gets what fits, terminated.
    char small[4];
    // Four bytes hold three characters and the terminator. The result counts what was written,
    // here 3, whereas snprintf would return the full length of 5.
    EXPECT_EQ(FormatZeroPadded(123.4, 5, 1, small, sizeof small), 3u);
    EXPECT_EQ(std::string(small), "123");
}

}  // namespace
}  // namespace orveld
