/*
 * Checks a calculator that works from text fields: two positions, distance and course by rhumb
 * line and great circle, datum shifts and travel times. Positions are written into the fields, and
 * a calculation reads them back, refuses incomplete or impossible text with a reason in LastError,
 * and otherwise writes results into other fields. Distance and Bearing are then read back from the
 * rounded texts, so later steps work with what the user sees. Expected values come mostly from the
 * geodesy functions, fed with the positions the model itself read.
 */
#include "chartprogram/tools/MarCalcModel.h"

#include "chartprogram/userobjects/EditorText.h"

#include "platform/geodesy/GeodeticDatum.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

// Takes longitude first, as GeoPoint does with x before y. Swapped arguments would still compile.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

// Only fills the fields; nothing is computed until a test calls a calculation. The points pass
// through text with three decimals of a minute, so tests compare with m.FromPosition and
// m.ToPosition rather than with the points given here.
MarCalcModel between(GeoPoint from, GeoPoint to)
{
    MarCalcModel m;
    m.SetFromFields(from);
    m.SetToFields(to);
    return m;
}

TEST(MarCalcFields, PositionFieldsFollowTheMaskLayoutAndSurviveARoundTrip)
{
    // 59 deg 07.123 min N, 010 deg 30.000 min E.
    const std::int32_t lat = deg2nrm(59.0 + 7.123 / 60.0), lon = deg2nrm(10.5);
    const std::string latText = FormatPositionField(lat, false);
    const std::string lonText = FormatPositionField(lon, true);
    // The literal is split after the degree sign because a hex escape takes every hex digit that
    // follows it; in one piece, \xB0 would swallow the minutes. The same split is needed
    // throughout these tests.
    EXPECT_EQ(latText, " 59\xB0" "07.123' N");
    EXPECT_EQ(lonText, "010\xB0" "30.000' E");
    // Thirteen bytes for both kinds: three for the degrees, padded with a blank or zeros, one for
    // the sign, six for the minutes, then the quote, a blank and the letter.
    EXPECT_EQ(latText.size(), 13u);
    EXPECT_EQ(lonText.size(), 13u);
    EXPECT_NEAR(nrm2deg(ReadPositionField(latText, false)), 59.0 + 7.123 / 60.0, 1e-6);
    EXPECT_NEAR(nrm2deg(ReadPositionField(lonText, true)), 10.5, 1e-6);
    // Written, read and written again: the same text (found 2026: truncation crept 0.001' a round trip).
    std::string text = lonText;
    // Repeated because a loss in one conversion can be too small to show; five passes let it add
    // up to a changed digit.
    for (int i = 0; i < 5; ++i) text = FormatPositionField(ReadPositionField(text, true), true);
    EXPECT_EQ(text, lonText);
}

TEST(MarCalcFields, HemisphereLettersSAndWAreNegativeAnyOtherPositive)
{
    struct Case {
        const char* text;
        bool longitude;
        double degrees;
    };
    // The reader is lenient and reports no error: 33 degrees 30 minutes S becomes -(33 + 30 / 60)
    // = -33.5, and unreadable text becomes 0. As 0 is also a real position, the reader alone can't
    // tell bad input from good; that is the task of PositionFieldProblem.
    const Case cases[] = {
        {" 33\xB0" "30.000' S", false, -33.5}, {" 33\xB0" "30.000' N", false, 33.5}, {" 33\xB0" "30.000' X", false, 33.5},
        {"070\xB0" "15.000' W", true, -70.25},  {"070\xB0" "15.000' E", true, 70.25},  {"070\xB0" "15.000' Q", true, 70.25},
        // A field that does not parse reads 0; a short field too.
        {" ab\xB0" "cd.efg' S", false, 0.0},     {"", true, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(nrm2deg(ReadPositionField(c.text, c.longitude)), c.degrees, 1e-6) << c.text;
}

// Found 2026-12: " 33\xB0__.___' S" (the minutes left blank) was read as 33 deg S and a distance of 3914.4 NM
// computed from it. A masked edit hands its text back without the blanks, so both forms are refused.
TEST(MarCalcFields, APositionThatIsNotCompleteOrOutOfRangeIsRefused)
{
    struct Case {
        const char* text;
        bool longitude;
        const char* why;   // empty: a position
    };
    // The limits themselves are allowed, so 90 and 180 degrees pass with zero minutes, but one
    // thousandth of a minute more is refused. Minutes must stay below 60, as 33 degrees 60 minutes
    // would be another way to write 34. Degrees are checked before minutes, so an empty field is
    // reported for its degrees.
    const Case cases[] = {
        {" 33\xB0" "30.000' S", false, ""},
        {" 90\xB0" "00.000' N", false, ""},
        {"180\xB0" "00.000' W", true, ""},
        {"000\xB0" "00.000' E", true, ""},
        {" 33\xB0" "__.___' S", false, "the minutes are not complete"},
        {" 33\xB0" ".' S", false, "the minutes are not complete"},               // the masked edit's text of it
        {" 33\xB0" "3_.000' S", false, "the minutes are not complete"},
        {" __\xB0" "30.000' S", false, "the degrees are not complete"},
        {"01_\xB0" "30.000' E", true, "the degrees are not complete"},
        {"", true, "the degrees are not complete"},
        {" 33\xB0" "60.000' S", false, "the minutes are 60 or more"},
        {" 91\xB0" "00.000' N", false, "the latitude is beyond 90\xB0"},
        {" 90\xB0" "00.001' N", false, "the latitude is beyond 90\xB0"},
        {"181\xB0" "00.000' E", true, "the longitude is beyond 180\xB0"},
        {" 33\xB0" "30.000' X", false, "the hemisphere is not N or S"},
        {" 33\xB0" "30.000' ", false, "the hemisphere is not N or S"},
        {"070\xB0" "15.000' N", true, "the hemisphere is not E or W"},
    };
    // An empty answer means the text is a position, so callers test for the empty string rather
    // than for a flag.
    for (const Case& c : cases) EXPECT_EQ(PositionFieldProblem(c.text, c.longitude), c.why) << c.text;
}

TEST(MarCalcDistance, AnIncompletePositionComputesNothing)
{
    MarCalcModel m = between(deg(10, 59), deg(11, 59.5));
    ASSERT_TRUE(m.CalculateDistance());
    // A copy of a good result, to show that a refused calculation leaves the earlier results in
    // place instead of clearing or half replacing them.
    const MarCalcFields before = m.f;
    const double distance = m.Distance;
    m.f.edToLat = " 33\xB0" "__.___' S";
    EXPECT_FALSE(m.CalculateDistance());
    EXPECT_EQ(m.LastError, "The To latitude is no position: the minutes are not complete.");
    EXPECT_EQ(m.f.edLoxDst, before.edLoxDst);
    EXPECT_EQ(m.f.edGcBrg, before.edGcBrg);
    EXPECT_EQ(m.Distance, distance);
    // The To calculation needs only the From position; an incomplete From refuses it.
    EXPECT_TRUE(m.CalculateTo());
    // CalculateTo has just written a complete To position, so the only bad field from here on is
    // the From longitude, and the message must name it.
    m.f.edFromLon = "0__\xB0" "00.000' E";
    EXPECT_FALSE(m.CalculateTo());
    EXPECT_EQ(m.LastError, "The From longitude is no position: the degrees are not complete.");
}

TEST(MarCalcDistance, EqualPositionsGiveZeroInBothFields)
{
    MarCalcModel m = between(deg(10, 59), deg(10, 59));
    m.CalculateDistance();
    EXPECT_EQ(m.f.edLoxDst, "0.000");
    EXPECT_EQ(m.f.edGcDst, "0.000");
    EXPECT_EQ(m.Distance, 0.0);
}

TEST(MarCalcDistance, DecimalsFollowTheRhumbLineDistance)
{
    // Longer distances get fewer decimals: three at 30 NM, two at 120, one at 1200 and none at
    // 10200. "%0.f" is a precision of zero, so it prints no decimal point.
    struct Case {
        GeoPoint to;
        const char* format;
    };
    // About 60 NM per degree: 30, 120, 1200 and 10200 NM.
    const Case cases[] = {{deg(0, 0.5), "%.3f"}, {deg(0, 2.0), "%.2f"}, {deg(0, 20.0), "%.1f"}, {deg(170, 0), "%0.f"}};
    for (const Case& c : cases) {
        MarCalcModel m = between(deg(0, 0), c.to);
        m.CalculateDistance();
        double d = 0;
        RL_InvPosComputation(m.FromPosition, m.ToPosition, &d, nullptr);
        char expected[32];
        std::snprintf(expected, sizeof expected, c.format, d);
        EXPECT_EQ(m.f.edLoxDst, expected) << c.format;
    }
}

TEST(MarCalcDistance, CoursesAndTheReturnCourse)
{
    MarCalcModel m = between(deg(10, 59), deg(11, 59.5));
    m.CalculateDistance();
    double rl = 0, rlRad = 0, gc = 0, gcRad = 0;
    RL_InvPosComputation(m.FromPosition, m.ToPosition, &rl, &rlRad);
    InvPosComputation(m.FromPosition, m.ToPosition, &gc, &gcRad);
    char text[16];
    // Courses are five characters wide with leading zeros, so 45.6 is shown as 045.6.
    std::snprintf(text, sizeof text, "%05.1f", rad2deg(rlRad));
    EXPECT_EQ(m.f.edLoxBrg, text);
    std::snprintf(text, sizeof text, "%05.1f", rad2deg(gcRad));
    EXPECT_EQ(m.f.edGcBrg, text);
    // The leg runs north-east, so its course is below 180 and the return course is simply 180
    // more.
    std::snprintf(text, sizeof text, "%05.1f", rad2deg(rlRad) + 180.0);
    EXPECT_EQ(m.f.edRetBrg, text);
    // Westward: a course above 180, the return course wraps below 360.
    MarCalcModel w = between(deg(10, 59), deg(9, 59.1));
    w.CalculateDistance();
    // About 6 NM north and 31 NM west, a course near 281. Adding 180 would pass 360, so the return
    // course is found by subtracting and comes out near 101.
    const double course = LeadingNumber(w.f.edLoxBrg);
    EXPECT_GT(course, 270.0);
    std::snprintf(text, sizeof text, "%05.1f", course - 180.0);
    EXPECT_EQ(w.f.edRetBrg, text);
    EXPECT_EQ(w.Bearing, course) << "the rounded text is read back";
}

TEST(MarCalcDistance, MetreSwitchWritesMetresAndAboveOneHundredKilometresKilometres)
{
    // 150 km due north (measured on the same rhumb line): "150." in both fields, read back as 81.0 NM.
    MarCalcModel m = between(deg(5, 0), deg(5, 0));
    GeoPoint to;
    // The direct computation takes the course in radians and the distance in NM, and returns 0 on
    // success. Without this check a failed call would leave the To point unset and the later
    // comparisons without meaning.
    ASSERT_EQ(RL_DirPosComputation(deg(5, 0), &to, 0.0, 150000.0 / 1851.8518), 0);
    m.SetToFields(to);
    m.f.ckMeter = true;
    m.CalculateDistance();
    // The point at the end is part of the value: it marks kilometres. Read as plain metres, 150
    // would be about 0.08 NM instead of 81.
    EXPECT_EQ(m.f.edLoxDst, "150.");
    EXPECT_EQ(m.f.edGcDst, "150.");
    EXPECT_NEAR(m.Distance, 81.0, 0.001);
    // 99 km: whole metres.
    MarCalcModel n = between(deg(5, 0), deg(5, 0));
    ASSERT_EQ(RL_DirPosComputation(deg(5, 0), &to, 0.0, 99000.0 / 1851.8518), 0);
    n.SetToFields(to);
    n.f.ckMeter = true;
    n.CalculateDistance();
    // The tolerance leaves room for the position fields, whose last digit, 0.001 minute of
    // latitude, is about 1.85 metres.
    EXPECT_NEAR(LeadingNumber(n.f.edLoxDst), 99000.0, 2.0);
    EXPECT_EQ(n.f.edLoxDst.find('.'), std::string::npos);
    EXPECT_NEAR(n.Distance, 99000.0 / 1851.8518, 0.002);
}

TEST(MarCalcDistance, ReadingADistanceField)
{
    EXPECT_DOUBLE_EQ(ReadDistanceField("12.5", false), 12.5);
    // A point inside the number still means metres; only one at the very end switches to
    // kilometres, as "150." does: 150000 / 1851.8518 = 81 NM.
    EXPECT_NEAR(ReadDistanceField("1851.8518", true), 1.0, 1e-6);
    EXPECT_NEAR(ReadDistanceField("150.", true), 81.0, 1e-5) << "the kilometre display";
    EXPECT_EQ(ReadDistanceField("", true), 0.0);
    EXPECT_EQ(ReadDistanceField("abc", false), 0.0);
}

TEST(MarCalcTo, ToPositionAlongTheChosenLine)
{
    // Runs once for each kind of line and fills only the distance and course fields of that kind,
    // so reading the other pair would give a different To position.
    for (const bool gc : {false, true}) {
        MarCalcModel m = between(deg(10, 59), deg(0, 0));
        m.f.rbGC = gc;
        (gc ? m.f.edGcDst : m.f.edLoxDst) = "30.000";
        (gc ? m.f.edGcBrg : m.f.edLoxBrg) = "045.0";
        m.CalculateTo();
        GeoPoint expected;
        if (gc) DirPosComputation(deg(10, 59), &expected, deg2rad(45.0), 30.0);
        else RL_DirPosComputation(deg(10, 59), &expected, deg2rad(45.0), 30.0);
        EXPECT_EQ(m.f.edToLat, FormatPositionField(expected.y, false)) << gc;
        EXPECT_EQ(m.f.edToLon, FormatPositionField(expected.x, true)) << gc;
    }
    // With empty distance and course fields the To position is the From position.
    MarCalcModel z = between(deg(10, 59), deg(0, 0));
    // The To fields start at 0, 0, so matching the From fields shows that they were really
    // rewritten. Empty distance and course count as 0.
    z.CalculateTo();
    EXPECT_EQ(z.f.edToLat, z.f.edFromLat);
    EXPECT_EQ(z.f.edToLon, z.f.edFromLon);
}

// Found 2026-12: "1O.5nm" with the course "north" gave a point 1.0 NM at 000 deg, and "abc" / "xyz" gave the
// From position back, without a word.
TEST(MarCalcTo, ADistanceOrCourseThatIsNoNumberIsRefused)
{
    struct Case {
        const char* distance;
        const char* course;
        const char* error;   // start of LastError, empty: taken
    };
    // The distance is checked first, so with both wrong only the distance is named. Blanks around
    // a number, a trailing point and a course of exactly 360 are accepted; a sign, a second point
    // and letters are not.
    const Case cases[] = {
        {"1O.5nm", "045.0", "The distance is no number: \"1O.5nm\" is not a number."},
        {"10.5", "north", "The course is no number: \"north\" is not a number."},
        {"abc", "xyz", "The distance is no number: \"abc\" is not a number."},
        {"-3", "045", "The distance is no number: \"-3\" is not a number."},
        {"10", "361", "The course is no number: \"361\" is above 360."},
        {"1.2.3", "0", "The distance is no number: \"1.2.3\" is not a number."},
        {".", "0", "The distance is no number: \".\" is not a number."},
        {" 10.5 ", " 045.0 ", ""},
        {"10.", "360", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        for (const bool gc : {false, true}) {
            MarCalcModel m = between(deg(10, 59), deg(0, 0));
            m.f.rbGC = gc;
            (gc ? m.f.edGcDst : m.f.edLoxDst) = c.distance;
            (gc ? m.f.edGcBrg : m.f.edLoxBrg) = c.course;
            const MarCalcFields before = m.f;
            const bool taken = m.CalculateTo();
            EXPECT_EQ(taken, *c.error == '\0') << c.distance << " / " << c.course;
            // rfind with position 0 tests for a prefix. An empty prefix matches any text, so for
            // accepted cases this line says nothing about LastError.
            EXPECT_EQ(m.LastError.rfind(c.error, 0), 0u) << m.LastError;
            if (!taken) {
                EXPECT_EQ(m.f.edToLat, before.edToLat);
                EXPECT_EQ(m.f.edToLon, before.edToLon);
            }
        }
    }
}

TEST(MarCalcTime, ASpeedThatIsNoNumberIsNamed)
{
    MarCalcModel m;
    for (const char* speed : {"", "0", "12.5", " 8 "}) {
        m.f.edSpeed = speed;
        EXPECT_EQ(m.SpeedProblem(), "") << speed;
    }
    // A decimal comma is refused, not cut off at the 1, which would give a wrong speed unnoticed.
    for (const char* speed : {"fast", "12kn", "-3", "1,5"}) {
        m.f.edSpeed = speed;
        EXPECT_EQ(m.SpeedProblem().rfind("The speed is no number: ", 0), 0u) << speed << ": " << m.SpeedProblem();
    }
}

TEST(MarCalcDatum, ItemZeroShiftsTheFromPositionByWgs72)
{
    MarCalcModel m = between(deg(10, 59), deg(10, 59));
    m.f.cbFromDatum = 0;   // type 1, WGS 72
    m.ReadPositions();
    // From and To start on the same point, so the datum is the only source of a difference. The
    // factor 3600 turns degrees into seconds of arc.
    EXPECT_NEAR((nrm2deg(m.FromPosition.x) - nrm2deg(m.FromEntered.x)) * 3600.0, 0.554, 0.002);
    EXPECT_GT(m.FromPosition.y, m.FromEntered.y);
    EXPECT_EQ(m.ToPosition, m.ToEntered) << "the To list's default item shifts nothing";
    // Back again: the To position converted into the To datum's item 0 loses the shift.
    const GeoPoint back = m.ConvertDatum(m.FromPosition, false, true);
    EXPECT_NEAR(back.x, m.FromEntered.x, 2);
    EXPECT_NEAR(back.y, m.FromEntered.y, 2);
}

TEST(MarCalcTime, SpeedZeroOrEmptyShowsTheDotsAndNoDivisionByZero)
{
    for (const char* speed : {"0", "", "-3", "x"}) {
        MarCalcModel m;
        m.Distance = 10;
        m.f.edSpeed = speed;
        m.f.departure = 45000.5;
        m.RefreshTime();
        EXPECT_EQ(m.f.edDistTime.find_first_not_of(". "), std::string::npos) << speed << ": " << m.f.edDistTime;
        EXPECT_TRUE(std::isfinite(m.f.arrival));
        // A speed that can't be used is replaced by 0.0001 knots to keep the division finite: 10 /
        // 0.0001 is 100000 hours, or about 4167 days after departure.
        EXPECT_NEAR(m.f.arrival - m.f.departure, 10 / 0.0001 / 24, 1e-6) << "0.0001 kn";
    }
}

TEST(MarCalcTime, DepartureAndArrivalMoveEachOther)
{
    MarCalcModel m;
    // Distance is set directly, so no position is needed. Times are days with fractions: 24 NM at
    // 12 knots takes 2 hours, which is 2 / 24 of a day.
    m.Distance = 24;
    m.f.edSpeed = "12";
    m.f.departure = 45000.25;
    m.RefreshTime();
    EXPECT_EQ(m.f.edDistTime, "2 hr 00 min");
    EXPECT_NEAR(m.f.arrival, 45000.25 + 2.0 / 24.0, 1e-9);
    m.f.departure += 0.5;
    m.ArrivalFromDeparture();
    EXPECT_NEAR(m.f.arrival, 45000.75 + 2.0 / 24.0, 1e-9);
    m.f.arrival = 45010.0;
    m.DepartureFromArrival();
    EXPECT_NEAR(m.f.departure, 45010.0 - 2.0 / 24.0, 1e-9);
}

}  // namespace
}  // namespace orveld
