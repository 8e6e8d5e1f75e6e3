// The routing window's graph page over the recording graph: the set-up, the parameter rows and their
// ticks, the time axis, the units, the series hand-over and the read-out.
#include "chartprogram/routing/tests/RoutingWindowTestSupport.h"
#include "chartprogram/userobjects/EditorWidgets.h"
#include "chartprogram/weather/WeatherParamGrid.h"
#include "platform/weather/FakeWeatherGraph.h"
#include "platform/weather/TimeSeriesProviders.h"
#include "platform/weather/WeatherInterfaces.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace orveld {
namespace {

using namespace routingtest;
using weather::FakeWeatherGraph;

// Wind, swell (height, direction, period) and total waves at every waypoint.
std::vector<Wp> swellWaypoints()
{
    std::vector<Wp> wps = fourWaypoints(30, 20, 20, 20);
    // Each value is set together with its Has flag.
    for (Wp& w : wps)
        w.more = [](SWRouting::Weather& x) {
            x.SwellHeight = 1.5;
            x.HasSwellHeight = 1;
            x.SwellDir = 190;
            x.HasSwellDir = 1;
            x.SwellMeanPeriod = 8;
            x.HasSwellMeanPeriod = 1;
        };
    return wps;
}

// Leaves out wind and waves at every waypoint by setting them to -1, so that Pressure is the only
// parameter row.
std::vector<Wp> pressureOnly()
{
    std::vector<Wp> wps = fourWaypoints(-1, -1, -1, -1);
    for (Wp& w : wps) {
        w.wave = -1;
        w.more = [](SWRouting::Weather& x) {
            x.AirPressure = 1012;
            x.HasAirPressure = 1;
        };
    }
    return wps;
}

// Runs the routing window over a recording graph. The window is handed the address of the graph
// member, which is destroyed before the members of the base fixture, so nothing may use the graph
// after that.
class GraphPageTest : public RoutingWindowFixture {
protected:
    void TearDown() override
    {
        RoutingWindowFixture::TearDown();
        // Undoes a replaced provider factory, which would otherwise stay in force for the tests
        // that follow.
        weather::resetWeatherFactoryForTesting();
    }
    TSWRoutingDlg& graphWindow()
    {
        TSWRoutingDlg& w = window();
        w.SetGraphForTest(&graph);
        w.resize(1200, 600);
        return w;
    }
    // Gives each row as its name and tick state, so one comparison covers names, order and ticks.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const TWGraphParam& p : dlg->GraphParams()) names.push_back(p.name + (p.checked ? " +" : " -"));
        return names;
    }
    // Calls the handler directly with the centre of the row's first cell. No mouse event is sent,
    // so the row must already be laid out in the grid.
    void clickRow(int row)
    {
        const QRect r = dlg->sgParams->visualRect(dlg->sgParams->model()->index(row, 0));
        dlg->sgParamsMouseDown(r.center().x(), r.center().y());
    }
    FakeWeatherGraph graph;
};

TEST_F(GraphPageTest, SetUpRunsOnceInItsOrder)
{
    load(1, swellWaypoints());
    TSWRoutingDlg& w = graphWindow();
    w.ShowGraphPage();
    EXPECT_TRUE(w.IsGraphPageActive());
    // Take returns the calls recorded since the previous Take, so the second showing can be looked
    // at by itself further down.
    const std::vector<std::string> calls = graph.Take();
    // Shown, the window first puts the graph on its face colour of the moment; then the set-up.
    const QColor face = w.palette().color(QPalette::Button);
    // The graph wants blue in the high byte and red in the low one, the reverse of Qt's order. Red
    // F0, green 80 and blue 10 would give FF1080F0.
    const std::uint32_t faceValue = 0xFF000000u | (std::uint32_t(face.blue()) << 16) | (std::uint32_t(face.green()) << 8) | std::uint32_t(face.red());
    std::vector<std::string> expected = {"set_GraphProperty(19, " + std::to_string(faceValue) + ")", "SetFont(Haettenschweiler, 14, 400)"};
    for (const auto& [c, a] : std::vector<std::pair<int, int>>{{1, 5}, {5, 15}, {5, 14}, {6, 18}, {13, 11}, {8, 25}, {8, 24},
                                                               {8, 28}, {10, 25}, {10, 24}, {10, 28}, {4, 15}, {4, 14}, {15, 38}})
        expected.push_back("set_TimeSeriesEnabled(" + std::to_string(c) + ", " + std::to_string(a) + ", 1)");
    for (const auto& [p, v] : std::vector<std::pair<int, std::string>>{{0, "3"}, {10, "2"}, {4, "1"}, {5, "1"}, {6, "2"}, {7, "2"},
                                                                       {9, "2"}, {8, "3"}, {1, "1"}, {2, "6"}, {3, "5"}, {12, "2"},
                                                                       {13, "3"}, {14, "3"}, {16, "4286611584"}, {21, "\"%a %d/%m\""}})
        expected.push_back("set_GraphProperty(" + std::to_string(p) + ", " + v + ")");
    // The range built below takes expected.size() calls from the start, so a shorter recording has
    // to stop the test first. Calls beyond that stretch are checked only by their relative order.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::ptrdiff_t(expected.size())), expected);
    // Gives the position of the first matching call, or calls.size() if there is none. The check
    // on set_DataProvider compares with that size for this reason.
    const auto at = [&calls](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
    EXPECT_LT(at("set_GraphProperty(29, false)"), at("set_TimeSeriesProperty(1, 5, 4, 2)"));
    EXPECT_LT(at("set_TimeSeriesProperty(5, 14, 3, 4284468319)"), at("set_TimeSeriesProperty(4, 14, 8, 2)"));
    EXPECT_LT(at("set_TimeSeriesProperty(10, 24, 8, 2)"), at("set_TimeSeriesProperty(4, 14, 7, 4)"));
    EXPECT_LT(at("set_TimeSeriesProperty(10, 24, 9, 10)"), at("set_TimeSeriesProperty(4, 14, 10, 20)"));
    EXPECT_NE(at("set_DataProvider"), std::ptrdiff_t(calls.size()));

    // The second showing only refreshes.
    w.ShowGraphPage();
    const std::vector<std::string> again = graph.Take();
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& s) { return s.rfind("SetFont", 0) == 0 || s.rfind("set_TimeSeriesEnabled", 0) == 0; }),
              0);
    // The provider is handed over again on each showing, while the font and the enabled series are
    // set up once.
    EXPECT_NE(std::find(again.begin(), again.end(), "set_DataProvider"), again.end());
}

TEST_F(GraphPageTest, RowsTicksAndSwitches)
{
    load(1, swellWaypoints());
    load(2, swellWaypoints(), "Other");
    TSWRoutingDlg& w = graphWindow();
    w.ShowGraphPage();
    // Total Waves, Wind and the relative direction start ticked; swell and periods do not. The
    // clicks below address rows by their place in this list.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Swell Waves -", "Total Waves +", "Wind +", "(Rel.Dir) +", "(Periods) -"}));
    EXPECT_EQ(w.GraphParams()[0].unitText, "m");
    EXPECT_EQ(w.GraphParams()[2].unitText, "kn");
    EXPECT_EQ(w.sgParams->rowCount(), 5);
    EXPECT_EQ(w.sgParams->columnWidth(0), 97) << "all rows fit";
    EXPECT_EQ(w.sgParams->columnWidth(2), 108);

    // Swell ticked, periods not: height and direction drawn, period not.
    clickRow(0);
    graph.Take();
    w.ApplySeriesVisibility();
    // A series counts as shown only if the query succeeds and gives a number other than 0, so a
    // failed query reads as hidden.
    const auto shown = [this](int c, int a) {
        com::Variant v;
        return com::succeeded(graph.get_TimeSeriesProperty(c, a, weather::kSeriesVisible, &v)) && v.integer().value_or(0) != 0;
    };
    EXPECT_TRUE(shown(8, 25));
    EXPECT_TRUE(shown(8, 24));
    EXPECT_FALSE(shown(8, 28));
    EXPECT_TRUE(shown(15, 38)) << "the alarm zone is always drawn";
    EXPECT_FALSE(shown(13, 11)) << "sea temperature has no row and stays hidden";

    // Periods on (mouse): panel and value column widen; then Rel.Dir off and on again.
    clickRow(4);
    EXPECT_TRUE(w.ShowPeriods());
    EXPECT_TRUE(shown(8, 28));
    // Switching periods on widens both the panel and the value column by 25, from 257 to 282 and
    // from 108 to 133.
    EXPECT_EQ(w.PanelGraphLegend->width(), 282);
    EXPECT_EQ(w.sgParams->columnWidth(2), 133);
    clickRow(3);
    EXPECT_FALSE(w.ShowRelativeDirection());
    // Switching the relative direction off takes the 25 away again even though periods are still
    // on, and switching it on brings them back.
    EXPECT_EQ(w.PanelGraphLegend->width(), 257);
    EXPECT_EQ(w.sgParams->columnWidth(2), 108);
    clickRow(3);
    EXPECT_EQ(w.PanelGraphLegend->width(), 282);
    EXPECT_EQ(w.sgParams->columnWidth(2), 133);
    w.FillParamGrid();
    // Refilling the grid sets the column width afresh, to 128 and not to the 133 left by the
    // click.
    EXPECT_EQ(w.sgParams->columnWidth(2), 128);

    // Wind unticked, then the other slot: Wind comes back ticked, swell keeps its tick.
    clickRow(2);
    EXPECT_EQ(rowNames()[2], "Wind -");
    w.ShowRouteResult(2);
    // Changing the slot ticks Wind again whatever its state was, while the ticks for swell and
    // periods carry over.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Swell Waves +", "Total Waves +", "Wind +", "(Rel.Dir) +", "(Periods) +"}));

    // The space key toggles like a click but leaves the switches and widths alone.
    w.sgParams->setCurrentCell(4, 0);
    w.sgParamsKeyPress(' ');
    EXPECT_FALSE(w.GraphParams()[4].checked);
    EXPECT_TRUE(w.ShowPeriods());
    EXPECT_EQ(w.PanelGraphLegend->width(), 282);
    // While a monitor shows another video input, space only restores it.
    host.videoSwitched = true;
    w.sgParamsKeyPress(' ');
    EXPECT_EQ(host.videoRestored, 1);
    // The tick is still off from the key press before. A second toggle would have switched it on
    // again.
    EXPECT_FALSE(w.GraphParams()[4].checked);
}

TEST_F(GraphPageTest, LastParameterRowIsDrawnAndNoDataShowsOneRow)
{
    TSWRoutingDlg& w = graphWindow();
    // No route is loaded yet, so the grid is filled from an empty parameter list.
    w.FillParamGrid();
    EXPECT_EQ(w.sgParams->rowCount(), 1);
    EXPECT_EQ(w.sgParams->item(0, 0)->text(), QStringLiteral("No Data!"));
    EXPECT_FALSE(GridCellHasCheckBox(*w.sgParams, 0, 0));

    load(1, pressureOnly());
    w.ShowGraphPage();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Pressure -"}));
    // Pressure is the first and the last row at once, so a loop that stopped one row short would
    // leave its series hidden.
    clickRow(0);
    com::Variant v;
    ASSERT_TRUE(com::succeeded(graph.get_TimeSeriesProperty(1, 5, weather::kSeriesVisible, &v)));
    EXPECT_NE(v.integer().value_or(0), 0) << "a ticked last row is drawn";
}

TEST(RoutingGraphTimeWindow, WidthClassesStepsAndFormats)
{
    struct Case {
        int days, width;
        int step;
        const char* format;
        int shownDays;
    };
    // The cases come in pairs around the width borders: 3 days go from step 3 to step 2 between
    // 709 and 710, and 4 days between 959 and 960. More days shorten the date format, and 8 days
    // keep the weekday only at the greater width. No days count as 1, and 20 are cut to 15.
    for (const Case c : {Case{3, 709, 3, "%a %d/%m", 3}, Case{3, 710, 2, "%a %d/%m", 3}, Case{4, 959, 3, "%a %d/%m", 4},
                         Case{4, 960, 2, "%a %d/%m", 4}, Case{13, 600, 12, "%d.", 13}, Case{11, 1200, 6, "%d/%m", 11},
                         Case{8, 600, 6, "%d/%m", 8}, Case{8, 800, 6, "%a %d/%m", 8}, Case{1, 600, 1, "%a %d/%m", 1},
                         Case{1, 1200, 1, "%a %d/%m", 1}, Case{0, 1200, 1, "%a %d/%m", 1}, Case{20, 1200, 8, "%d/%m", 15}}) {
        const GraphTimeWindow t = RoutingGraphTimeWindow(c.days, c.width);
        EXPECT_EQ(t.step, c.step) << c.days << " days at " << c.width;
        EXPECT_EQ(t.format, c.format) << c.days << " days at " << c.width;
        EXPECT_EQ(t.days, c.shownDays);
    }
    // Part days round up, so 2.2 gives 3 while 3.0 stays 3. The result is kept within 1 to 15, and
    // a negative or undefined extent gives 1.
    for (const auto& [extent, days] : std::vector<std::pair<double, int>>{{2.2, 3}, {0, 1}, {40, 15}, {3.0, 3}, {-1, 1}, {NAN, 1}})
        EXPECT_EQ(DaysFromExtent(extent), days) << extent;
}

TEST_F(GraphPageTest, TimeWindowUnitsAndDays)
{
    load(1, swellWaypoints());
    TSWRoutingDlg& w = graphWindow();
    // A set width keeps the result independent of the real layout. 13 days at 600 then give step
    // 12 and the day-only format, as in the table of the test above.
    w.SetGraphWidthForTest(600);
    w.ShowGraphPage();
    // The series span half a day: one day shown.
    EXPECT_EQ(w.WGudDays->position(), 1);
    EXPECT_EQ(w.WGedtDays->text(), QStringLiteral("1"));
    graph.Take();
    w.SetGraphTimeWindow(13);
    // The order is date format, number of days, step and then a single redraw, so the graph is not
    // redrawn with only part of the new values.
    EXPECT_EQ(graph.Take(), (std::vector<std::string>{"set_GraphProperty(21, \"%d.\")", "set_GraphProperty(0, 13)",
                                                      "set_GraphProperty(10, 12)", "InvalidateGraph"}));
    std::shared_ptr<weather::IUnitConvertor> units;
    ASSERT_TRUE(com::succeeded(graph.get_UnitConvertor(&units)));
    std::vector<std::string> names;
    for (int attribute : {5, 11, 15, 18, 25, 35}) names.push_back(units->AttributeUnit(attribute));
    EXPECT_EQ(names, (std::vector<std::string>{"hPa", "celsius", "kt", "mm", "m", "m"}));
    // The graph's time starts at the departure.
    double start = 0;
    ASSERT_TRUE(routingManager()->GetStartTime(&start));
    com::Variant programCursor;
    (void)graph.get_GraphProperty(weather::kGraphProgramCursor, &programCursor);
    // Falling back to 1 makes a missing value fail the comparison with 0.
    EXPECT_EQ(programCursor.integer().value_or(1), 0);
}

// A provider that refuses the third series handed to it.
class RefusingProvider : public weather::TimeSeriesProvider_Array {
public:
    com::HRESULT SetSeries(std::int32_t c, std::int32_t a, std::vector<TimeSeriesPoint> samples) override
    {
        // The call is counted before it is refused, and a refused series is not stored. GetSeries
        // therefore finds only what was accepted.
        if (++calls == 3) return com::E_FAIL;
        return TimeSeriesProvider_Array::SetSeries(c, a, std::move(samples));
    }
    int calls = 0;
};

TEST_F(GraphPageTest, SeriesStopAtTheFirstRefusal)
{
    auto provider = std::make_shared<RefusingProvider>();
    // The factory has to be replaced before the window asks for a provider. The test keeps its own
    // shared pointer to look into the same object afterwards.
    weather::weatherFactory().createArrayProvider = [provider] { return provider; };
    load(1, swellWaypoints());
    TSWRoutingDlg& w = graphWindow();
    w.ShowGraphPage();
    std::vector<TWAttribute> keys;
    std::vector<std::vector<TimeSeriesPoint>> series;
    // Builds the series a second time, in the same order, to learn what the window had to hand
    // over.
    ASSERT_TRUE(routingManager()->BuildWeatherSeries(keys, series, true));
    int handed = 0, kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Empty series are left out of the count of those to be handed over.
        if (series[i].empty()) continue;
        std::vector<TimeSeriesPoint> out;
        kept += provider->GetSeries(keys[i].type, keys[i].attribute, &out) == com::S_OK;
        ++handed;
    }
    // With more than three series to hand over, a count of three calls shows a real stop and not
    // the end of the list.
    EXPECT_GT(handed, 3);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(provider->calls, 3) << "nothing after the refusal";
}

TEST(RoutingDirectionText, ModesAndClasses)
{
    struct Case {
        double d;
        int cls, mode;
        const char* text;
    };
    // Class 4 is turned by half a circle, so 350 reads 170, while classes 8 and 10 keep their
    // direction. Mode 1 gives a signed angle, 190 - 360 = -170, and mode 2 the angle to one side,
    // 360 - 190 = 170 P. Exactly 180 counts as S, and -30 is brought up to 330. The value 1e10
    // gives no text.
    for (const Case c : {Case{350, 4, 0, "170\xB0"}, Case{190, 8, 2, "170\xB0 P"}, Case{190, 8, 1, "-170\xB0"},
                         Case{180, 10, 2, "180\xB0 S"}, Case{-30, 8, 0, "330\xB0"}, Case{1e10, 8, 0, ""}})
        EXPECT_EQ(RoutingDirectionText(c.d, c.cls, c.mode), c.text) << c.d;
}

TEST_F(GraphPageTest, ReadOutMarksTitleAndFormats)
{
    load(1, swellWaypoints());
    TSWRoutingDlg& w = graphWindow();
    w.ShowGraphPage();
    host.loaded[1] = true;
    // These series ask for two decimals, yet the cells below show one, so the read-out does not
    // take over the number of decimals from the graph.
    for (const auto& [c, a] : std::vector<std::pair<int, int>>{{4, 15}, {8, 25}, {10, 25}})
        (void)graph.set_TimeSeriesProperty(c, a, weather::kSeriesFormat, com::Variant::fromString("%.2f"));
    graph.underCursor[{4, 15}] = 40;
    graph.underCursor[{4, 14}] = 350;
    graph.underCursor[{8, 25}] = 1.5;
    graph.underCursor[{8, 24}] = 1e10;
    graph.underCursor[{10, 25}] = 2;
    graph.underCursor[{10, 24}] = 190;
    double start = 0;
    ASSERT_TRUE(routingManager()->GetStartTime(&start));
    w.CMapWeatherGraphMouseAction(start);
    // 40 kn at the limit of 40 already raises the mark, while total waves of 2 m stay under the
    // limit of 8.
    EXPECT_TRUE(w.WindAlarmMark());
    EXPECT_FALSE(w.WaveAlarmMark());
    EXPECT_EQ(w.sgParams->item(2, 2)->text().toLatin1().toStdString(), "40.0 kn  170\xB0");
    EXPECT_EQ(w.sgParams->item(0, 2)->text(), QString()) << "a direction of 1e10 empties the read-out";
    EXPECT_EQ(w.sgParams->item(1, 2)->text().toLatin1().toStdString(), "2.0 m  190\xB0");
    EXPECT_FALSE(w.lblGraphTitle->text().isEmpty());
    EXPECT_TRUE(host.marks[1].shown);
    EXPECT_EQ(host.refreshes, 1);

    graph.underCursor[{4, 15}] = 39.9;
    w.CMapWeatherGraphMouseAction(start);
    // 39.9 lies below the stored limit of 39.99, so the mark is taken back at the next reading.
    EXPECT_FALSE(w.WindAlarmMark());

    // A format that is no single number conversion fails the query: the cell keeps its text.
    (void)graph.set_TimeSeriesProperty(4, 15, weather::kSeriesFormat, com::Variant::fromString("%s"));
    // If the query succeeded, the cell would change to 12.0 kn. Keeping 39.9 shows that a failed
    // query leaves the old text alone.
    graph.underCursor[{4, 15}] = 12;
    w.CMapWeatherGraphMouseAction(start);
    EXPECT_EQ(w.sgParams->item(2, 2)->text().toLatin1().toStdString(), "39.9 kn  170\xB0");

    // Off the data: the values empty, title and marks stay.
    const QString title = w.lblGraphTitle->text();
    // A time far outside the series empties the value cells but must not touch the title taken
    // just before.
    w.CMapWeatherGraphMouseAction(1.8e300);
    EXPECT_EQ(w.sgParams->item(2, 2)->text(), QString());
    EXPECT_EQ(w.lblGraphTitle->text(), title);
}

TEST_F(GraphPageTest, SaveProposesTheRouteAndDateAndCancels)
{
    load(1, swellWaypoints(), "North");
    TSWRoutingDlg& w = graphWindow();
    // The dialog is offered only on the visible graph page.
    w.btnGraphSaveClick();
    EXPECT_TRUE(host.dialogs.empty());
    w.ShowGraphPage();
    // The date in the proposed file name comes from the host's clock, so it is set to a known day
    // before the click.
    host.now = 45356.5;   // 5 March 2024
    w.btnGraphSaveClick();
    // Stops the test if no dialog was recorded, since the checks below read the first entry. The
    // host has no chosen path yet, which counts as a cancelled dialog.
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].fileName, "North weather graph 5.Mar.jpg");
    EXPECT_EQ(host.dialogs[0].initialFolder, home.path() / "Screens");
    EXPECT_EQ(host.dialogs[0].title, "Save weather graph image");
    EXPECT_TRUE(host.infos.empty()) << "cancelled: no message";

    host.chosen = home.path() / "Screens" / "graph.jpg";
    std::filesystem::create_directories(home.path() / "Screens");
    w.btnGraphSaveClick();
    // Exactly one message after two dialogs: the cancelled one added nothing, and the finished
    // save reported once.
    ASSERT_EQ(host.infos.size(), 1u);
    EXPECT_EQ(host.infos[0].line1, "Weather graph image has been saved successfully.");
    EXPECT_TRUE(std::filesystem::exists(*host.chosen));
}

}  // namespace
}  // namespace orveld
