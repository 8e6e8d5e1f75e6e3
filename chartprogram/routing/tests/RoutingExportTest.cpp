/*
 * Checks how the routing tables become CSV text and files, and how a shown graph is saved as a
 * picture. The text tests build small grids by hand and compare the exact output. The save tests
 * write into a temporary folder, with callbacks standing in for the dialog and the message line,
 * so no window is needed. They share a fixture that creates the global routing manager and loads a
 * route before each test and destroys the manager afterwards.
 */
#include "chartprogram/routing/RoutingExport.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;
namespace fs = std::filesystem;

// Builds a grid from a list of rows. The list must not be empty and no row may be shorter than the
// first, which sets the column count. The sizes come first because a grid ignores cells outside
// them.
RoutingGrid gridOf(const std::vector<std::vector<std::string>>& rows)
{
    RoutingGrid g;
    g.SetColCount(static_cast<int>(rows[0].size()));
    g.SetRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, r, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    return g;
}

const std::vector<std::vector<std::string>> kTable = {{"WP", "ETA", "Prop. (rpm)", "Speed (kn)"},
                                                      {"1", "5.Mar 12:00", "96.3", "12.5"}};

TEST(TablesCsvText, BlocksPointsAndDateLines)
{
    // Points become commas for decimals, in the headings too, but the second shown column keeps
    // its point, so 5.Mar survives. Departure and target eta lines go the other way: their commas
    // become points and the line ends with an extra semicolon.
    const RoutingGrid table = gridOf(kTable);
    const RoutingGrid summary = gridOf({{"", "Route 1 (Evaluated)", "Route 2 (Optimized)"},
                                        {"Departure", "Tuesday, 05 March 2024 12:00", "Wed, 6.3"},
                                        {"Distance", "12.50 NM", "13.25 NM"},
                                        {"target eta", "a, b", "c.d"}});
    EXPECT_EQ(TablesCsvText(table, summary, 1),
              "WP;ETA;Prop, (rpm);Speed (kn);\r\n"
              "1;5.Mar 12:00;96,3;12,5;\r\n"
              "\r\n\r\n"
              ";Route 1 (Evaluated);\r\n"
              "Departure;Tuesday. 05 March 2024 12:00;;\r\n"
              "Distance;12,50 NM;\r\n"
              "target eta;a. b;;\r\n");
    // Route 2 shown: its column.
    const std::string second = TablesCsvText(table, summary, 2);
    EXPECT_NE(second.find("Distance;13,25 NM;\r\n"), std::string::npos);
    EXPECT_NE(second.find("target eta;c.d;;\r\n"), std::string::npos);
}

TEST(TablesCsvText, MovedColumnsAndUnsafeNames)
{
    RoutingGrid table = gridOf(kTable);
    table.MoveColumn(1, 3);   // ETA dragged to position 3
    const RoutingGrid summary = gridOf({{"Route name", "=HYPERLINK(x);\r\nA"}, {"Arrival", "x"}});
    // The spared column goes by shown position, not by content: Prop. now stands second and keeps
    // 96.3, while the moved ETA turns into 5,Mar. A cell starting with an equals sign gets an
    // apostrophe in front, and the semicolon, CR and LF each become a space. The summary has a
    // single route column, which is used although route 2 is asked for.
    EXPECT_EQ(TablesCsvText(table, summary, 2),
              "WP;Prop. (rpm);Speed (kn);ETA;\r\n"
              "1;96.3;12,5;5,Mar 12:00;\r\n"
              "\r\n\r\n"
              "Route name;'=HYPERLINK(x)   A;\r\n"
              "Arrival;x;;\r\n");
}

// The save button receives no route name as an argument, so the tests need a manager with a route
// loaded. A failed assertion in SetUp skips the test body, but TearDown still runs.
class ExportFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    void SetUp() override
    {
        CreateRoutingManager();
        ASSERT_TRUE(routingManager()->LoadResponseFile(
            writePair(home.path() / "Routing", *response(fourWaypoints()), request().get()), 1));
    }
    void TearDown() override { DestroyRoutingManager(); }
};

TEST_F(ExportFixture, SaveTablesCsvPreconditionsAndReplacement)
{
    const RoutingGrid table = gridOf(kTable);
    const RoutingGrid summary = gridOf({{"Distance", "1.5 NM"}});
    const fs::path file = home.path() / "t.csv";
    EXPECT_FALSE(SaveTablesCsv(file, table, summary, 1, false));
    // A table with only its heading row has nothing to save and is refused.
    EXPECT_FALSE(SaveTablesCsv(file, gridOf({{"WP", "ETA"}}), summary, 1, true));
    EXPECT_FALSE(fs::exists(file));   // a refused save creates nothing
    writeBytes(file, "old");
    ASSERT_TRUE(SaveTablesCsv(file, table, summary, 1, true));
    EXPECT_NE(home.readFile("t.csv").find("Distance;1,5 NM;"), std::string::npos);
    // A folder that cannot be written keeps nothing half written.
    EXPECT_FALSE(SaveTablesCsv(home.path() / "t.csv" / "x.csv", table, summary, 1, true));
    // The path above ran through t.csv as if it were a folder. That save fails and must leave the
    // earlier file whole.
    EXPECT_EQ(home.readFile("t.csv").substr(0, 3), "WP;");
}

TEST_F(ExportFixture, SaveButtonProposesNameAndReports)
{
    const RoutingGrid table = gridOf(kTable);
    const RoutingGrid summary = gridOf({{"Distance", "1.5 NM"}});
    RoutingSaveDialog seen;
    std::vector<std::string> messages;
    const RoutingInfoMessage message = [&](const std::string& a, const std::string& b, int s) {
        messages.push_back(a + "|" + b + "|" + std::to_string(s));
    };
    // A day count whose fraction is the time of day: .5 is noon on 5 March 2024.
    const double march5 = 45356.5;
    btnTabSaveClick(true, table, summary, 1, [&](const RoutingSaveDialog& d) -> std::optional<fs::path> {
        seen = d;
        return home.path() / "Screens" / "mine.csv";
    }, message, march5);
    EXPECT_EQ(seen.fileName, "Test route routing data 5.Mar.csv");
    EXPECT_EQ(seen.initialFolder, home.path() / "Screens");
    EXPECT_EQ(seen.title, "Save routing table data");
    EXPECT_EQ(seen.filter, "CSV File (*.csv)|*.csv");
    EXPECT_TRUE(home.exists("Screens/mine.csv"));
    btnTabSaveClick(true, table, summary, 1, [&](const RoutingSaveDialog&) { return std::optional<fs::path>(); },
                    message, march5);   // cancelled: nothing
    btnTabSaveClick(true, table, summary, 1, [&](const RoutingSaveDialog&) {
        return std::optional<fs::path>(home.path() / "Screens" / "mine.csv" / "y");
    }, message, march5);
    // Three clicks give two messages: one for the save, none for the cancelled dialog and one for
    // the path that runs through the file mine.csv.
    EXPECT_EQ(messages, (std::vector<std::string>{"Routing data has been saved successfully.||60",
                                                  "Failed to save routing data!||60"}));
    EXPECT_EQ(ProposedTablesFileName("Unnamed", march5), "Unnamed routing data 5.Mar.csv");
    // The slash and the backslash are dropped from the proposed name, not replaced.
    EXPECT_EQ(ProposedTablesFileName("a/b\\c", march5), "abc routing data 5.Mar.csv");
}

TEST(SaveGraphImage, WritesAJpegOfTheShownGraph)
{
    testing::TempProgramFolder home;
    QImage graph(64, 32, QImage::Format_RGB32);
    graph.fill(Qt::white);
    EXPECT_FALSE(SaveGraphImage(home.path() / "g.jpg", graph, false));
    // An empty image is refused even when the graph counts as shown.
    EXPECT_FALSE(SaveGraphImage(home.path() / "e.jpg", QImage(), true));
    ASSERT_TRUE(SaveGraphImage(home.path() / "g.jpg", graph, true));
    // A JPEG file starts with these two bytes, so the content is checked and not just the file
    // extension.
    EXPECT_EQ(home.readFile("g.jpg").substr(0, 2), "\xFF\xD8");
}

}  // namespace
}  // namespace orveld
