/*
 * Checks the text parsers for tide and stream series and the objects that answer from them for a
 * chosen moment. A parsed series is a list of timed events or evenly spaced samples; height, flood
 * or ebb, and speed are worked out from it on request. StreamCalculator and TidalHlw keep state
 * between calls, so a station or port and a date are set before values are asked for. Refused
 * input gives E_INVALIDARG, while a moment the series does not cover gives S_FALSE. The last test
 * takes its stations from the shared test database instead of building them by hand.
 */
#include "platform/chartengine/TideSeries.h"

#include "platform/chartengine/GeoLegend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChartTestSupport.h"

namespace orveld::chartengine {
namespace {

// Turns a calendar day and decimal hours into the time value the series use. Minutes go in as
// fractions, so 10:20 is 10 + 20 / 60.0. The value() call throws on a date that TideDate refuses.
double at(int y, int m, int d, double hours) { return TideDate(y, m, d, hours).value(); }

TEST(TideSeries, ReadsSeriesAndPairsAndRefusesBadFields)
{
    // Here events and pair are compared just for texts that read. A text of two plain numbers such
    // as "4.2,0.8" gives a pair and no events.
    struct Case {
        const char* text;
        bool reads;
        std::size_t events;
        bool pair;
    };
    // Seconds, blanks around a field and a plus sign are accepted. An odd number of fields, hour
    // 24 with minute 60, 30 February and heights such as 1e300 or nan refuse the whole text. In
    // the last case the 10:20 event comes twice with the same height and is kept once, which
    // leaves two events.
    const Case cases[] = {
        {"19950428T1020,1.2,19950428T1455,4.8", true, 2, false},
        {"19950428T102000,1.2, 19950428T1455 ,+4.8", true, 2, false},
        {"4.2,0.8", true, 0, true},
        {"", false, 0, false},
        {"19950428T1020", false, 0, false},
        {"19950428T1020,1.2,19950428T1455", false, 0, false},
        {"19950428T2460,1.2", false, 0, false},
        {"19950230T1020,1.2", false, 0, false},
        {"1995042xT1020,1.2", false, 0, false},
        {"19950428T1020,abc", false, 0, false},
        {"19950428T1020,1e300", false, 0, false},
        {"19950428T1020,nan", false, 0, false},
        {"x,0.8", false, 0, false},
        // Three heights at one time: no curve goes through them.
        {"19950428T1020,2,19950428T1020,12,19950428T1020,19.", false, 0, false},
        {"19950428T1020,1.2,19950428T1455,4.8,19950428T1020,1.2", true, 2, false},
    };
    for (const Case& c : cases) {
        const auto s = ParseTideSeries(c.text);
        ASSERT_EQ(s.has_value(), c.reads) << c.text;
        if (!s) continue;
        EXPECT_EQ(s->events.size(), c.events) << c.text;
        EXPECT_EQ(s->pair.has_value(), c.pair) << c.text;
    }
}

TEST(TideSeries, HighAndLowByNeighboursAndTheCosineCurveBetween)
{
    // The 14:55 event is given first on purpose, since high and low can be told from the
    // neighbours only once the events are in time order: 1.2, 4.8, 1.0 gives low, high, low.
    const auto s = ParseTideSeries("19950428T1455,4.8,19950428T1020,1.2,19950428T2110,1.0");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 3u);
    EXPECT_NEAR(s->events[0].time, at(1995, 4, 28, 10 + 20 / 60.0), 1e-9) << "sorted by time";
    EXPECT_FALSE(s->events[0].high);
    EXPECT_TRUE(s->events[1].high);
    EXPECT_FALSE(s->events[2].high);

    const double low = at(1995, 4, 28, 10 + 20 / 60.0), high = at(1995, 4, 28, 14 + 55 / 60.0);
    EXPECT_NEAR(*TideHeightAt(s->events, low), 1.2, 1e-9);
    EXPECT_NEAR(*TideHeightAt(s->events, high), 4.8, 1e-9);
    EXPECT_NEAR(*TideHeightAt(s->events, (low + high) / 2), 3.0, 1e-9) << "half way: the mean";
    // A quarter of the way in time is far less than a quarter of the rise: 1.2 + 3.6 * (1 -
    // 0.7071) / 2 is about 1.73, where a straight line would give 2.1.
    EXPECT_NEAR(*TideHeightAt(s->events, low + (high - low) / 4), 1.2 + 3.6 * (1 - std::cos(M_PI / 4)) / 2, 1e-9);
    EXPECT_FALSE(TideHeightAt(s->events, low - 0.01)) << "before the series";
    EXPECT_FALSE(TideHeightAt(s->events, at(1995, 4, 29, 0))) << "after the series";
    // The last event is at 21:10 on the 28th, so that day holds all three and the 29th, which
    // starts after the series ends, holds none.
    EXPECT_EQ(TideEventsOn(s->events, at(1995, 4, 28, 0)).size(), 3u);
    EXPECT_TRUE(TideEventsOn(s->events, at(1995, 4, 29, 0)).empty());
}

TEST(TideSeries, StreamSeriesSpreadTheirSamplesOverTheirTimes)
{
    // The first sample stands at the start and the last at the end, so three samples over two
    // hours leave two gaps of one hour, 1/24 of a day.
    const auto s = ParseStreamSeries("045,1.5,090,2.0,135,0.5", "20240301T0000", "20240301T0200");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->samples.size(), 3u);
    EXPECT_NEAR(s->intervalDays, 1.0 / 24, 1e-9);
    EXPECT_FALSE(ParseStreamSeries("045,1.5", "20240301T0200", "20240301T0000")) << "end before start";
    EXPECT_FALSE(ParseStreamSeries("400,1.5", "20240301T0000", "20240301T0200")) << "direction above 360";
    EXPECT_FALSE(ParseStreamSeries("045,-1", "20240301T0000", "20240301T0200")) << "negative speed";
    EXPECT_FALSE(ParseStreamSeries("045", "20240301T0000", "20240301T0200"));
    EXPECT_FALSE(ParseStreamSeries("045,1.5", "", "20240301T0200"));
}

TEST(StreamCalculator, FloodEbbFollowsTheReferenceTideAndSeriesTakeTheNearestSample)
{
    // A flood and ebb station carries one direction and one speed; which way the stream runs at a
    // moment has to come from a reference tide set separately.
    GeoObject feb;
    feb.classCode = kClassStreamFloodEbb;
    feb.attributes = {{kAttrOrientation, com::Variant::fromString("045")}, {kAttrCurrentVelocity, com::Variant::fromString("2.5")}};
    // The holder keeps the object alive; calc is only a reference into it and must not outlive it.
    const auto holder = com::makeComObject<StreamCalculator>();
    StreamCalculator& calc = *holder;
    double speed = 0, direction = 0;
    int state = 0;
    EXPECT_EQ(calc.GetValues(speed, direction, state), com::E_UNEXPECTED);
    ASSERT_EQ(calc.SetStation(feb), com::S_OK);
    ASSERT_EQ(calc.SetDateTime(1995, 4, 28, 12.0), com::S_OK);
    ASSERT_EQ(calc.GetValues(speed, direction, state), com::S_OK);
    EXPECT_EQ(state, kStreamNone) << "no reference tide";
    calc.SetReferenceTide(ParseTideSeries("19950428T1020,1.2,19950428T1455,4.8,19950428T2110,1.0")->events);
    ASSERT_EQ(calc.GetValues(speed, direction, state), com::S_OK);
    // Noon lies between the low at 10:20 and the high at 14:55, so the tide rises and the stream
    // runs in the charted direction.
    EXPECT_EQ(state, kStreamFlood);
    EXPECT_DOUBLE_EQ(direction, 45);
    EXPECT_DOUBLE_EQ(speed, 2.5);
    ASSERT_EQ(calc.SetDateTime(1995, 4, 28, 18.0), com::S_OK);
    ASSERT_EQ(calc.GetValues(speed, direction, state), com::S_OK);
    EXPECT_EQ(state, kStreamEbb);
    // At 18:00 the tide falls towards 21:10, so the direction is turned round: 45 + 180 = 225.
    EXPECT_DOUBLE_EQ(direction, 225);

    GeoObject tis;
    tis.classCode = kClassStreamTimeSeries;
    tis.attributes = {{kAttrStreamValues, com::Variant::fromString("045,1.5,090,2.0,135,0.5")},
                      {kAttrTimeStart, com::Variant::fromString("20240301T0000")},
                      {kAttrTimeEnd, com::Variant::fromString("20240301T0200")}};
    ASSERT_EQ(calc.SetStation(tis), com::S_OK);
    // Samples stand at 0, 1 and 2 hours. 1.2 hours is nearest to the second one, whose values come
    // back as they are and not blended with the third. The reference tide set earlier does not
    // affect the state.
    ASSERT_EQ(calc.SetDateTime(2024, 3, 1, 1.2), com::S_OK);
    ASSERT_EQ(calc.GetValues(speed, direction, state), com::S_OK);
    EXPECT_DOUBLE_EQ(direction, 90);
    EXPECT_DOUBLE_EQ(speed, 2.0);
    EXPECT_EQ(state, kStreamNone);
    ASSERT_EQ(calc.SetDateTime(2024, 3, 1, 5.0), com::S_OK);
    EXPECT_EQ(calc.GetValues(speed, direction, state), com::S_FALSE) << "outside the series";

    // Index 0 is the stream values because they stand first in the list above. The bad field is
    // noticed in SetStation already, not later in GetValues.
    tis.attributes[0].value = com::Variant::fromString("045,1.5,x");
    EXPECT_EQ(calc.SetStation(tis), com::E_INVALIDARG);
    GeoObject tide;
    tide.classCode = 142;
    EXPECT_EQ(calc.SetStation(tide), com::E_INVALIDARG) << "a tide station is no stream";
}

TEST(TidalHlw, TheTimeSeriesStationsOfTheTestCell)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    const auto cell = shared.db->CellByName("AA400002");
    ASSERT_TRUE(cell.has_value());
    ObjectSelection sel;
    sel.classes = std::set<std::int32_t>{kClassTideTimeSeries};
    sel.cells = std::set<std::int64_t>{cell->id};
    std::vector<GeoObject> stations;
    // The cell's T_TIMS stations that carry a T_HWLW series (the others carry only TIMSTA/TIMEND).
    int without = 0;
    // The callback is handed each object to keep, so a station is moved into the vector; returning
    // true lets the walk go on to the next object.
    shared.db->ForEachObject(sel, [&](GeoObject&& o) {
        if (o.attribute(kAttrHighLowWater)) stations.push_back(std::move(o));
        else ++without;
        return true;
    });
    ASSERT_FALSE(stations.empty());
    TidalHlw hlw;
    GeoObject bare;
    bare.classCode = kClassTideTimeSeries;
    EXPECT_EQ(hlw.SetPort(bare), com::E_INVALIDARG) << "a station without a series gives no values";
    // Each SetPort replaces the port before it, so the heights below come from the last station in
    // the list.
    for (const GeoObject& station : stations) EXPECT_EQ(hlw.SetPort(station), com::S_OK) << station.attributeText(kAttrHighLowWater);
    EXPECT_GT(without, 0);
    ASSERT_EQ(hlw.SetDateTime(1995, 4, 28, 10 + 20 / 60.0), com::S_OK);
    double height = 0;
    ASSERT_EQ(hlw.GetHeight(height), com::S_OK);
    EXPECT_NEAR(height, 1.2, 1e-9);
    std::vector<TideEvent> events;
    ASSERT_EQ(hlw.GetHighLowWaters(events), com::S_OK);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].high);
    EXPECT_TRUE(events[1].high);
    EXPECT_NEAR(events[1].height, 4.8, 1e-9);
    ASSERT_EQ(hlw.SetDateTime(1995, 4, 29, 10), com::S_OK);
    EXPECT_EQ(hlw.GetHeight(height), com::S_FALSE);
    // A day without events is a success with an empty list, unlike GetHeight, and the two events
    // left in the vector from the call before are removed.
    ASSERT_EQ(hlw.GetHighLowWaters(events), com::S_OK);
    EXPECT_TRUE(events.empty());
    // Hours stop short of 24; midnight has to be given as hour 0 of the next day.
    EXPECT_EQ(hlw.SetDateTime(1995, 4, 28, 24), com::E_INVALIDARG);
    EXPECT_EQ(TideWindowClass(kClassTideTimeSeries), 53362);
    EXPECT_EQ(TideWindowClass(kClassStreamFloodEbb), 53360);
    EXPECT_EQ(TideWindowClass(kClassStreamPanel), 53361);
    EXPECT_EQ(TideWindowClass(kClassStreamTimeSeries), 53363);
    // A class without a tide window of its own gives 0.
    EXPECT_EQ(TideWindowClass(75), 0);
}

}  // namespace
}  // namespace orveld::chartengine
