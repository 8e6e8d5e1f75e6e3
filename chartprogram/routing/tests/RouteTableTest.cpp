/*
 * Checks the waypoint table that the manager writes into a grid. A response is stored with its
 * request and loaded into slot 1, after which FillRouteTable lays out titles in row 0 and waypoint
 * k in row k + 1. Columns depend on the data, so some tests look them up by title. The cases cover
 * the choice of columns, empty cells, marks at the wind limit, direction modes and a time that
 * cannot be read.
 */
#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;

class RouteTableFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    RoutingGrid grid;
    bool load(const SWRouting::Response& r)
    {
        return manager.LoadResponseFile(writePair(home.path() / "Routing", r, request().get()), 1);
    }
    // Titles are read back from row 0 in column order, so one comparison checks both which columns
    // exist and how they are arranged.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (int c = 0; c < grid.ColCount(); ++c) out.push_back(grid.Cell(c, 0));
        return out;
    }
    int column(const std::string& title) const
    {
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cell(c, 0) == title) return c;
        return -1;
    }
};

// With no route, and with no grid at all, the call has to return without touching anything.
TEST_F(RouteTableFixture, LeavesTheGridWithoutRouteData)
{
    grid.SetColCount(1);
    grid.SetRowCount(1);
    grid.SetCell(0, 0, "old");
    manager.FillRouteTable(&grid);
    manager.FillRouteTable(nullptr);
    EXPECT_EQ(grid.Cell(0, 0), "old");
}

TEST_F(RouteTableFixture, ColumnsChosenByTheFirstWaypoint)
{
    // The first wind speed equals the limit of 40 and the second is half of it, which shows that
    // reaching the limit is enough for a mark.
    auto r = response(fourWaypoints(40.0, 20, 30, 10));
    auto* w0 = r->evaluatedRoute->GetPerformanceWaypoint(0);
    w0->LegPerformance->FORate = 24;
    w0->LegWeather->SwellDir = 180;
    w0->LegWeather->HasSwellDir = 1;
    r->evaluatedRoute->GetPerformanceWaypoint(1)->LegPerformance->FORate = 48;
    r->evaluatedRoute->GetPerformanceWaypoint(1)->LegPerformance->DORate = 5;   // not at waypoint 0: no column
    r->evaluatedRoute->GetPerformanceWaypoint(2)->LegPerformance.reset();
    // The value stays in the record and only its flag is cleared; the cell must follow the flag.
    r->evaluatedRoute->GetPerformanceWaypoint(2)->LegWeather->HasTotalSignWaveHeight = 0;
    ASSERT_TRUE(load(*r));
    manager.FillRouteTable(&grid);
    EXPECT_EQ(titles(), (std::vector<std::string>{"WP", "ETA", "Speed (kn)", "HFO (t)", "HFO (t/24hr)",
                                                 "Wind speed (kn)", "Wind dir (R)", "Total waves (m)",
                                                 "Swell dir (R)"}));
    // One title row and four waypoints.
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(0, 4), "4");
    EXPECT_EQ(grid.Cell(1, 1), "1/May 00:00");
    EXPECT_EQ(grid.Cell(3, 1), "1.0");    // 24 t/24h for one hour
    // Consumption is the rate times the length of the leg: 48 / 24 * 10 = 20.0.
    EXPECT_EQ(grid.Cell(3, 2), "20.0");   // 48 t/24h for ten hours
    EXPECT_EQ(grid.Cell(2, 3), "");       // no performance at waypoint 2
    EXPECT_EQ(grid.Cell(7, 3), "");       // no wave height at waypoint 2
    EXPECT_EQ(grid.Cell(7, 4), "2.0");
    // Swell from 180 reverses to 360, against a northward leg: 360 in mode 0.
    EXPECT_EQ(grid.Cell(8, 1), "360\xB0");
    // 40.0 kn at the limit 40 is marked, and its title with it.
    EXPECT_EQ(grid.Cell(5, 1), "40.0");
    EXPECT_EQ(grid.Mark(5, 1), 1);
    EXPECT_EQ(grid.Mark(5, 2), 0);
    // One marked cell is enough to mark the title, while the waves column has none and stays
    // plain.
    EXPECT_EQ(grid.Mark(5, 0), 1);
    EXPECT_EQ(grid.Mark(7, 0), 0);
    EXPECT_EQ(grid.ColWidth(0), grid.TextWidth("456") + 8);
    EXPECT_EQ(grid.ColWidth(5), grid.TextWidth("Wind speed (kn)") + 8);
}

// Mode 0 counts from 0 to 360, mode 1 is signed, so 270 turns into -90, and mode 2 gives the size
// with a side letter, padded to three places. 180 keeps its size in all three. Unlike swell, the
// wind direction is not reversed here.
TEST_F(RouteTableFixture, RelativeDirectionModes)
{
    // Wind from 180 on a northward leg.
    auto r = response(fourWaypoints());
    r->evaluatedRoute->GetPerformanceWaypoint(0)->LegWeather->WindDir = 180;
    r->evaluatedRoute->GetPerformanceWaypoint(1)->LegWeather->WindDir = 270;
    ASSERT_TRUE(load(*r));
    const struct {
        int mode;
        const char* at180;
        const char* at270;
    } cases[] = {{0, "180\xB0", "270\xB0"}, {1, "180\xB0", "-90\xB0"}, {2, "180\xB0 S", " 90\xB0 P"}};
    for (const auto& c : cases) {
        // The mode is applied while the table is filled, so changing it needs another fill but no
        // new load.
        manager.SetRelativeDirectionMode(c.mode);
        manager.FillRouteTable(&grid);
        const int col = column("Wind dir (R)");
        EXPECT_EQ(grid.Cell(col, 1), c.at180) << c.mode;
        EXPECT_EQ(grid.Cell(col, 2), c.at270) << c.mode;
    }
}

TEST_F(RouteTableFixture, ImpossibleTimeLeavesItsEtaEmptyAndGoesOn)
{
    auto wps = fourWaypoints();
    // February 2024 has 29 days, so the text has the right form but names no date.
    wps[2].time = "2024-02-30T11:00:00";
    auto r = response(wps);
    r->evaluatedRoute->GetPerformanceWaypoint(1)->LegPerformance->FORate = 24;
    // The first waypoint needs a rate as well, since it decides whether the HFO columns exist.
    r->evaluatedRoute->GetPerformanceWaypoint(0)->LegPerformance->FORate = 24;
    // Loading colours the route and fails on that time; the table is built from what was loaded.
    EXPECT_FALSE(load(*r));
    ASSERT_TRUE(manager.BuildWeatherParameters(1));
    manager.FillRouteTable(&grid);
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(1, 3), "");
    EXPECT_EQ(grid.Cell(1, 4), "1/May 12:00");
    // This leg ends at the waypoint with the bad time, so its consumption falls to zero although
    // it has a rate. The later rows are not affected.
    EXPECT_EQ(grid.Cell(column("HFO (t)"), 2), "0.0");   // its leg has no duration
    EXPECT_EQ(grid.Cell(0, 4), "4");
}

}  // namespace
}  // namespace orveld
