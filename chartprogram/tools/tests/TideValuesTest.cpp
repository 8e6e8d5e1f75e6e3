/*
 * Checks the texts of the tide and stream panels and the time they are worked out for. Tide
 * heights come from a series of high and low waters given as an attribute text, which a station
 * object hands to the calculator before any panel is computed. Streams take their station the same
 * way, and need reference tide events as well before flood or ebb can be told. Where no value
 * exists, the panels show three dashes.
 */
#include "chartprogram/tools/TideValues.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using chartengine::TideDate;
using chartengine::TideEvent;

// The T_HWLW text of the test cell AA400002's T_TIMS stations.
constexpr const char* kCellSeries = "19950428T1020,1.2,19950428T1455,4.8";

// The returned calculator already holds its port, because the panels are computed from the series
// read in SetPort.
chartengine::TidalHlw station(const char* series)
{
    chartengine::GeoObject o;
    o.classCode = chartengine::kClassTideTimeSeries;
    o.attributes = {{chartengine::kAttrHighLowWater, com::Variant::fromString(series)}};
    chartengine::TidalHlw hlw;
    EXPECT_EQ(hlw.SetPort(o), com::S_OK);
    return hlw;
}

TEST(TideValues, NextHighAndLowWaterPanels)
{
    struct Case {
        const char* what;
        const char* series;
        double hours;   // on 28 April 1995
        const char* curTide;
        const char* maxTide;
        const char* minTide;
    };
    // At 12:00, 100 of the 275 minutes from low to high have passed. A half cosine gives 3.0 - 1.8
    // * cos(65.5 degrees) = 2.25 m, where a straight line would give 2.51. At 23:00 in the last
    // case the curve runs across midnight: 260 of 380 minutes from 3.1 down to 0.3 give 0.93 m.
    const Case cases[] = {
        {"at the low water: distance 0 counts", kCellSeries, 10 + 20 / 60.0, "1.20 m.", "14:55 4.80 m.", "10:20 1.20 m."},
        {"after the low water: no later low", kCellSeries, 12.0, "2.25 m.", "14:55 4.80 m.", "---"},
        {"23:00, no later event on both dates", kCellSeries, 23.0, "---", "---", "---"},
        {"06:10 high today and 18:40 high: 06:10 at 06:10",
         "19950428T0010,0.5,19950428T0610,3.0,19950428T1230,0.4,19950428T1840,3.1", 6 + 10 / 60.0, "3.00 m.", "06:10 3.00 m.",
         "12:30 0.40 m."},
        {"23:00: the first high water of the next date",
         "19950428T1840,3.1,19950429T0100,0.3,19950429T0720,3.2,19950429T1300,0.2", 23.0, "0.93 m.", "07:20 3.20 m.",
         "01:00 0.30 m."},
    };
    for (const Case& c : cases) {
        chartengine::TidalHlw hlw = station(c.series);
        const TidePanels p = ComputeTidePanels(hlw, {1995, 4, 28, c.hours});
        ASSERT_TRUE(p.ok) << c.what;
        EXPECT_EQ(p.curTide, c.curTide) << c.what;
        EXPECT_EQ(p.maxTide, c.maxTide) << c.what;
        EXPECT_EQ(p.minTide, c.minTide) << c.what;
    }
    chartengine::TidalHlw hlw = station(kCellSeries);
    EXPECT_FALSE(ComputeTidePanels(hlw, {1995, 2, 30, 1}).ok) << "an impossible date stops the refresh";
    // 55 / 60 has no exact binary form, so this also shows that the minute doesn't slip to 54.
    EXPECT_EQ(ComputeTidePanels(hlw, {1995, 4, 28, 14 + 55 / 60.0}).curTime, "14:55");
}

TEST(TideValues, MoreThanSixteenEventsADateAreKept)
{
    std::string series;
    // Events stand at ten past each hour, low in even hours and high in odd ones. Keeping only
    // sixteen would end the series at 15:10 and leave no high water after 19:00.
    for (int i = 0; i < 20; ++i) {
        char field[40];
        std::snprintf(field, sizeof field, "%s19950428T%02d%02d,%d", i ? "," : "", i, 10, i % 2 ? 3 : 1);
        series += field;
    }
    chartengine::TidalHlw hlw = station(series.c_str());
    const TidePanels p = ComputeTidePanels(hlw, {1995, 4, 28, 19.0});
    EXPECT_EQ(p.maxTide, "19:10 3.00 m.") << "the twentieth event";
}

TEST(TideValues, ChosenTimeInGmtAndLocalTime)
{
    struct Case {
        const char* what;
        double display;
        double difference;
        bool gmt;
        ChosenTideTime expected;
    };
    const double d2350 = *TideDate(2024, 3, 10, 23 + 50 / 60.0);
    // Local time is GMT minus the difference: 23:50 with -1 becomes 00:50 on the next day, and
    // with +2 it becomes 21:50. With GMT chosen the difference has no effect. The 59.4 seconds are
    // cut, not rounded up to midnight.
    const Case cases[] = {
        {"GMT", d2350, -1, true, {2024, 3, 10, 23 + 50 / 60.0}},
        {"local, difference -1: 00:50 of the next day", d2350, -1, false, {2024, 3, 11, 50 / 60.0}},
        {"local, difference +2", d2350, 2, false, {2024, 3, 10, 21 + 50 / 60.0}},
        {"seconds dropped", d2350 + 59.4 / 86400.0, 0, true, {2024, 3, 10, 23 + 50 / 60.0}},
    };
    for (const Case& c : cases) {
        const ChosenTideTime t = ChooseTideTime(c.display, c.difference, c.gmt);
        EXPECT_EQ(t.year, c.expected.year) << c.what;
        EXPECT_EQ(t.month, c.expected.month) << c.what;
        EXPECT_EQ(t.day, c.expected.day) << c.what;
        EXPECT_NEAR(t.hours, c.expected.hours, 1e-9) << c.what;
    }
    // The last argument names the target, true for GMT, so the two calls undo each other across
    // midnight.
    const ChosenTideTime toLocal = ConvertTideDate({2024, 3, 10, 23 + 50 / 60.0}, -1, false);
    EXPECT_EQ(toLocal.day, 11) << "23:50 GMT is the next day in local time at difference -1";
    const ChosenTideTime toGmt = ConvertTideDate({2024, 3, 11, 50 / 60.0}, -1, true);
    EXPECT_EQ(toGmt.day, 10);
    EXPECT_EQ(TideCaption("Station A", true, "(Local)"), " Station A  (GMT)");
    EXPECT_EQ(TideCaption("Station A", false, "(Local)"), " Station A  (Local)");
}

TEST(TideValues, StreamPanelsHideTheStateWithoutFloodOrEbb)
{
    chartengine::GeoObject feb;
    feb.classCode = chartengine::kClassStreamFloodEbb;
    feb.attributes = {{chartengine::kAttrOrientation, com::Variant::fromString("045")},
                      {chartengine::kAttrCurrentVelocity, com::Variant::fromString("2.5")}};
    // The holder owns the calculator and calc only refers to it, so the holder has to live as long
    // as calc is used.
    const auto holder = com::makeComObject<chartengine::StreamCalculator>();
    chartengine::StreamCalculator& calc = *holder;
    ASSERT_EQ(calc.SetStation(feb), com::S_OK);
    StreamPanels p = ComputeStreamPanels(calc, {1995, 4, 28, 12.0});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.speed, "2.50 kn");
    EXPECT_EQ(p.direction, "45 \xC2\xB0");
    EXPECT_EQ(p.state, "---");
    EXPECT_FALSE(p.stateShown) << "state 255 hides type and flood/ebb";
    // The reference tide turns 12:00 into a moment between the low water at 10:20 and the high
    // water at 14:55, so the water is rising and the state is Flood.
    calc.SetReferenceTide(chartengine::ParseTideSeries(kCellSeries)->events);
    p = ComputeStreamPanels(calc, {1995, 4, 28, 12.0});
    EXPECT_EQ(p.state, "Flood");
    EXPECT_TRUE(p.stateShown);

    chartengine::GeoObject tis;
    tis.classCode = chartengine::kClassStreamTimeSeries;
    // Start and end are the same moment, so the series has a single value, and a time one day
    // later finds none. The reference tide is still set, yet the state stays hidden.
    tis.attributes = {{chartengine::kAttrStreamValues, com::Variant::fromString("045,1.5")},
                      {chartengine::kAttrTimeStart, com::Variant::fromString("20240301T0000")},
                      {chartengine::kAttrTimeEnd, com::Variant::fromString("20240301T0000")}};
    ASSERT_EQ(calc.SetStation(tis), com::S_OK);
    p = ComputeStreamPanels(calc, {2024, 3, 2, 0});
    EXPECT_EQ(p.speed, "---") << "no values: direction, speed and type show ---";
    EXPECT_EQ(p.direction, "---");
    EXPECT_FALSE(p.stateShown);
}

}  // namespace
}  // namespace orveld
