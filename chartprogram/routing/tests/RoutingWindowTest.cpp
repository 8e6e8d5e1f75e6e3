// The routing window: folders and demo mode, showing and hiding route results, and the tables page.
#include "chartprogram/routing/RoutingTableView.h"
#include "chartprogram/routing/tests/RoutingWindowTestSupport.h"
#include "chartprogram/userobjects/EditorWidgets.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <cstdio>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using namespace routingtest;

// Uses no fixture, so it makes its own temporary program folder; the demo and the standard folder
// are both looked for below it. The steps build on each other: the first needs the standard folder
// to be absent, the later ones run with it in place.
TEST(ResolveVoduduFolder, ConfiguredStandardAndDemoFolders)
{
    testing::TempProgramFolder home;
    // Nothing configured and no standard folder: the demo folder, made on the spot.
    VoduduResolution r = ResolveVoduduFolder("");
    EXPECT_TRUE(r.demo);
    EXPECT_EQ(r.folder, home.path() / kVoduduDemoFolder);
    EXPECT_TRUE(fs::is_directory(home.path() / kVoduduDemoFolder));

    // The standard folder, once it exists, wins and demo mode is off.
    fs::create_directories(home.path() / "Vodudu" / "Routing");
    r = ResolveVoduduFolder("");
    EXPECT_FALSE(r.demo);
    EXPECT_EQ(r.folder, home.path() / "Vodudu" / "Routing");

    struct Case {
        const char* configured;
        bool demo;
    };
    // The standard folder exists by now, so a configured name goes before it. "Exchange" is
    // relative and was never created, yet it is accepted and comes back absolute. The demo name is
    // recognised in capitals and in the middle of a path.
    for (const Case c : {Case{"Exchange", false}, Case{"routing vodudu directory", true},
                         Case{"D:\\ROUTING VODUDU DIRECTORY\\x", true}}) {
        r = ResolveVoduduFolder(c.configured);
        EXPECT_EQ(r.demo, c.demo) << c.configured;
        EXPECT_TRUE(r.folder.is_absolute()) << c.configured;
    }
}

TEST_F(RoutingWindowFixture, ConstructionMakesTheManagerAndTheArchive)
{
    home.writeFile("SWRouting.ini", "[Settings]\nEnabled=1\n");
    TSWRoutingDlg& w = window();
    EXPECT_EQ(SWRoutingDlg(), &w);
    EXPECT_NE(routingManager(), nullptr);
    EXPECT_TRUE(fs::is_directory(home.path() / "Routing"));
    // The fresh program folder has no standard exchange folder, so the window falls back to demo
    // mode.
    EXPECT_TRUE(w.DemoMode());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SeaWare Routing"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.ShownRouteNumber(), 1);
    // Destroying the window also takes down the manager and clears the global window pointer, so a
    // reference such as w must not be used from here on.
    dlg.reset();
    EXPECT_EQ(routingManager(), nullptr);
    EXPECT_EQ(SWRoutingDlg(), nullptr);
}

TEST_F(RoutingWindowFixture, ShowRouteResultShowsHidesAndSaves)
{
    home.writeFile("SWRouting.ini", "[Settings]\nEnabled=1\n");
    load(1, fourWaypoints());
    TSWRoutingDlg& w = window();

    // Slot 2 while hidden: current, still hidden.
    w.ShowRouteResult(2);
    // Choosing a result changes the current slot but does not open a hidden window; ShowTablePage
    // below does that.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.ShownRouteNumber(), 2);
    EXPECT_EQ(routingManager()->GetCurrentRouteNumber(), 2);

    // Showing closes the weather window and presses the tool button.
    host.weatherVisible = true;
    w.ShowRouteResult(1);
    w.ShowTablePage();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(host.weatherClosed, 1);
    EXPECT_TRUE(host.buttonDown);

    // Slot 2 holds nothing: the window hides, raises the button, clears the markers and saves.
    w.edtReqDraught->setText(QStringLiteral("7.5"));
    // Set by hand: no route is marked as loaded in the host, so the window would not have shown a
    // marker itself, and there would be nothing to clear.
    host.marks[1].shown = true;
    w.ShowRouteResult(2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(host.buttonDown);
    EXPECT_FALSE(host.marks[1].shown);
    // The draught was typed into the request page while the tables were showing; hiding saves it
    // all the same.
    EXPECT_NE(home.readFile("SWRouting.ini").find("7.5"), std::string::npos);
}

// The results change places while the shown slot number stays 1, so the window now presents what
// was loaded into slot 2.
TEST_F(RoutingWindowFixture, SwapKeepsTheShownNumber)
{
    load(1, fourWaypoints(30));
    load(2, fourWaypoints(10), "Other");
    TSWRoutingDlg& w = window();
    w.ShowTablePage();
    w.SwapRouteResults();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ShownRouteNumber(), 1);
    EXPECT_EQ(routingManager()->GetRouteName(), "Other");
}

TEST_F(RoutingWindowFixture, TablePageSizeAndPlace)
{
    load(1, fourWaypoints());
    TSWRoutingDlg& w = window();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height: a
    // screen 1080 high that starts at 0 gives 1079, and the edge is 1080.
    const int screenBottom = w.screen()->geometry().bottom() + 1;
    struct Case {
        int height;
        bool requestActive;
        int expected;
    };
    // A height of 300 is raised to 332 and 500 is kept. Coming from the request page the height is
    // set to 332 even if the window was taller.
    for (const Case c : {Case{300, false, 332}, Case{500, false, 500}, Case{500, true, 332}}) {
        // Each case starts hidden, so that btnTablesClick has to open, size and place the window
        // again.
        w.hide();
        w.PageControlMain->setCurrentWidget(c.requestActive ? w.TabSheetRequest : w.TabSheetGraph);
        w.resize(400, c.height);
        w.btnTablesClick();
        EXPECT_TRUE(w.IsTablePageActive());
        EXPECT_EQ(w.height(), c.expected) << c.height;
        EXPECT_EQ(w.y() + w.height(), screenBottom) << c.height;
    }
    EXPECT_GT(host.layouts, 0);
    EXPECT_GT(host.redraws, 0);
}

// Four waypoints burning fuel at a rate (t/24h).
std::vector<Wp> burning(double rate)
{
    std::vector<Wp> wps = fourWaypoints(30);
    for (Wp& w : wps) w.foRate = rate;
    return wps;
}

// Loads a second route that burns less and checks how the summary colours the column of the route
// not shown. The grid is rebuilt by ShowTablePage, which is why it is called again after the
// second load.
TEST_F(RoutingWindowFixture, SummaryColumnsAndColours)
{
    load(1, burning(30));
    TSWRoutingDlg& w = window();
    w.ShowTablePage();
    // The label column and one route; a second result adds a third column.
    EXPECT_EQ(w.SummaryGrid().ColCount(), 2);

    load(2, burning(20), "Other");
    w.ShowTablePage();
    const RoutingGrid& g = w.SummaryGrid();
    ASSERT_EQ(g.ColCount(), 3);
    const QColor black(0, 0, 0);
    const RoutingCellDelegate& d = w.SummaryDelegate();
    // The colour checks sit inside conditions and would pass unnoticed if no row had the mark;
    // these flags prove that both kinds of row turned up.
    bool heading = false, better = false;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (g.Mark(1, r) == 5) {
            heading = true;
            EXPECT_EQ(d.Colours(g, 2, r, false, black).first, kRoutingFixedColour) << "heading not darkened";
        }
        if (g.Mark(2, r) == 2) {
            better = true;
            // Route 1 shown: column 2 belongs to the other route.
            EXPECT_EQ(d.Colours(g, 2, r, false, black).first, QColor(157, 232, 157)) << g.Cell(0, r);
        }
        if (g.Mark(2, r) == 0) EXPECT_EQ(d.Colours(g, 2, r, false, black).first, QColor(232, 232, 232));
    }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(better) << "the second route burns less";
    // The text of the other route is greyed as well: black becomes 100, 100, 100, while the shown
    // route in column 1 keeps its black.
    EXPECT_EQ(d.Colours(g, 2, 1, false, black).second, QColor(100, 100, 100));
    EXPECT_EQ(d.Colours(g, 1, 1, false, black).second, black);
    EXPECT_EQ(d.Colours(g, 1, 0, false, black).first, kRoutingFixedColour);
}

TEST(RoutingCellColours, MarksFixedSelectedAndHiddenColumn)
{
    // The arguments are the shown route and the number of columns. With two columns, route 1 still
    // gives 2, a column that isn't there and so matches no cell; route 2 gives -1.
    EXPECT_EQ(HiddenRouteColumn(1, 3), 2);
    EXPECT_EQ(HiddenRouteColumn(1, 2), 2);
    EXPECT_EQ(HiddenRouteColumn(2, 3), 1);
    EXPECT_EQ(HiddenRouteColumn(2, 2), -1);
    EXPECT_EQ(RouteTableCellBackground(0, true, false), QColor(210, 220, 240));
    EXPECT_EQ(RouteTableCellBackground(0, false, true), QColor(255, 235, 180));
    // The limit mark goes before both the selected and the fixed colour, so a value beyond its
    // limit stays red wherever it stands.
    EXPECT_EQ(RouteTableCellBackground(1, false, true), QColor(255, 180, 180));
    EXPECT_EQ(RouteTableCellBackground(1, true, false), QColor(255, 180, 180));
    EXPECT_EQ(SummaryCellBackground(5, false, true), QColor(210, 220, 240));
    EXPECT_EQ(SummaryCellBackground(0, false, true), QColor(232, 232, 232));
    // Each channel grows by 100 and wraps at 256: 200 + 100 = 300, which leaves 44, and 0 becomes
    // 100.
    EXPECT_EQ(SummaryTextColour(QColor(200, 0, 0), true), QColor(44, 100, 100));
}

TEST_F(RoutingWindowFixture, LimitMarksAndUpDowns)
{
    load(1, fourWaypoints(40, 20, 20, 20));
    TSWRoutingDlg& w = window();
    w.ShowTablePage();
    const RoutingGrid& t = w.RouteTableGrid();
    // Counts afresh from the live grid at every call, so it can be used again after a limit
    // changes.
    const auto redCells = [&t] {
        int n = 0;
        for (int r = 1; r < t.RowCount(); ++r)
            for (int c = 1; c < t.ColCount(); ++c) n += t.Mark(c, r) == 1;
        return n;
    };
    // The limit itself counts as beyond: the first waypoint has exactly 40 kn.
    ASSERT_GT(redCells(), 0) << "40.0 kn at a 40 kn limit is beyond it";
    const RoutingCellDelegate& d = w.RouteTableDelegate();
    for (int r = 1; r < t.RowCount(); ++r)
        for (int c = 1; c < t.ColCount(); ++c)
            if (t.Mark(c, r) == 1) {
                EXPECT_EQ(d.Colours(t, c, r, true, Qt::black).first, QColor(255, 180, 180));
                // A single red cell is enough to turn the title of its column red.
                EXPECT_EQ(d.Colours(t, c, 0, false, Qt::black).first, QColor(255, 180, 180)) << "its title";
            }

    // "Limits" presses both buttons and opens both bars.
    w.sbTableLimits->click();
    EXPECT_TRUE(w.sbGraphLimits->isChecked());
    // An open bar is 66 high and a closed one 33, as the last check shows.
    EXPECT_EQ(w.PanelRtSumBottom->maximumHeight(), 66);
    EXPECT_EQ(w.PanelGraphLeftBottom->maximumHeight(), 66);
    EXPECT_EQ(w.udWindAlarm->position(), 40);
    EXPECT_EQ(w.edGWaveAlarm->text(), QStringLiteral("8.0 m"));

    // Down to 0: the alarm is off in effect.
    w.udWindAlarm->setPosition(1);
    w.udWindAlarm->step(-1);
    EXPECT_EQ(w.edWindAlarm->text(), QStringLiteral("0 kn"));
    EXPECT_EQ(w.edGWindAlarm->text(), QStringLiteral("0 kn"));
    EXPECT_EQ(w.udGWindAlarm->position(), 0);
    // An alarm of 0 is handed to the manager as a limit of 99, above the winds loaded here, so no
    // cell stays marked. Both wind fields follow, whichever up-down was used.
    EXPECT_DOUBLE_EQ(routingManager()->GetWindLimit(), 99);
    EXPECT_EQ(redCells(), 0);
    // One step below 0 wraps to the top.
    w.udWindAlarm->step(-1);
    EXPECT_EQ(w.edWindAlarm->text(), QStringLiteral("80 kn"));
    w.udGWaveAlarm->setPosition(40);
    // Wraps the other way: one step above the top, 40, lands on 0, which turns the wave limit into
    // 99 too. The up-downs of the request page stop at their ends instead.
    w.udGWaveAlarm->step(1);
    EXPECT_EQ(w.edWaveAlarm->text(), QStringLiteral("0.0 m"));
    EXPECT_DOUBLE_EQ(routingManager()->GetWaveLimit(), 99);

    // Either button releases both and closes the bars.
    w.sbGraphLimits->click();
    EXPECT_FALSE(w.sbTableLimits->isChecked());
    EXPECT_EQ(w.PanelRtSumBottom->maximumHeight(), 33);
}

TEST_F(RoutingWindowFixture, SelectedRowPlacesTheMarkers)
{
    load(1, fourWaypoints());
    TSWRoutingDlg& w = window();
    // No route loaded: nothing is shown or refreshed.
    w.ShowTablePage();
    EXPECT_FALSE(host.marks[1].shown);
    EXPECT_EQ(host.refreshes, 0);

    host.loaded[1] = true;
    // The arguments are column and row. Row 0 holds the titles, so row 1 is waypoint 0.
    w.sgRouteTabSelectCell(0, 1);
    ASSERT_TRUE(host.marks[1].shown);
    EXPECT_FALSE(host.marks[2].shown);
    GeoPoint first;
    // The expected place comes from the manager, asked for the time of waypoint 0, so the marker
    // is held to the same calculation.
    ASSERT_TRUE(routingManager()->GetPositionAtTime(1, &first, routingManager()->GetWaypointTime(0)));
    EXPECT_EQ(host.marks[1].pos, first);
    EXPECT_EQ(host.refreshes, 1);

    // A row past the waypoints leaves the markers where they are.
    const int sets = host.marks[1].sets;
    // There are four waypoints. The number of settings is compared, since a marker set again at
    // the same place would not show in its position.
    w.sgRouteTabSelectCell(0, 40);
    EXPECT_EQ(host.marks[1].sets, sets);

    // Hiding clears both markers.
    w.hide();
    EXPECT_FALSE(host.marks[1].shown);
}

TEST_F(RoutingWindowFixture, MovedColumnsMoveInTheGridAndSurviveARebuild)
{
    load(1, fourWaypoints());
    TSWRoutingDlg& w = window();
    w.ShowTablePage();
    const int cols = w.RouteTableGrid().ColCount();
    ASSERT_GE(cols, 3);
    // moveSection works with positions: column 1 goes to the third place and column 2 slides into
    // the second.
    w.sgRouteTab->horizontalHeader()->moveSection(1, 2);
    EXPECT_EQ(w.RouteTableGrid().VisualColumn(2), 1);
    w.RefreshRouteTable();
    EXPECT_EQ(w.sgRouteTab->horizontalHeader()->logicalIndex(2), 1);
    // A rebuild that left updates switched off would stop the table from repainting.
    EXPECT_TRUE(w.sgRouteTab->updatesEnabled());
}

TEST_F(RoutingWindowFixture, RouteTableKeepsItsFirstColumnInPlace)
{
    // Twenty waypoints, so the table scrolls both ways in a small window.
    std::vector<Wp> wps;
    for (int h = 0; h < 20; ++h) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-05-01T%02d:00:00", h);
        // The text is copied into the waypoint, so the buffer can serve the next round.
        wps.push_back({time, 57.0 + 0.1 * h, 10.0});
    }
    load(1, wps);
    host.loaded[1] = true;
    TSWRoutingDlg& w = window();
    w.ShowTablePage();
    // The table takes what the summary leaves: 250 px, narrower than its columns.
    w.resize(w.PanelRouteSummary->width() + 250, 300);
    // Lets the pending layout run, so that the sizes read below are those of the small window.
    QCoreApplication::processEvents();
    FixedColumnTableView& table = *w.sgRouteTab;
    ASSERT_GT(table.width(), 200);
    // The first column is drawn by a second table view laid over the left edge, with its other
    // columns hidden. The rest of the test checks that the two views act as one.
    QTableView& fixed = *table.FixedColumn();
    const int cols = w.RouteTableGrid().ColCount();
    ASSERT_GE(cols, 4);
    const auto fixedShowsColumnZeroAlone = [&] {
        EXPECT_TRUE(fixed.isVisible());
        EXPECT_FALSE(fixed.isColumnHidden(0));
        for (int c = 1; c < cols; ++c) EXPECT_TRUE(fixed.isColumnHidden(c)) << "column " << c;
        EXPECT_EQ(fixed.columnWidth(0), table.columnWidth(0));
        // The overlay starts inside the frame, is as wide as column 0 and covers the titles as
        // well as the rows.
        EXPECT_EQ(fixed.geometry(), QRect(table.frameWidth(), table.frameWidth(), table.columnWidth(0),
                                          table.viewport()->height() + table.horizontalHeader()->height()));
    };
    fixedShowsColumnZeroAlone();

    // Scrolled all the way across, the table's left edge still shows the first column's fixed colour
    // (a scrolled-in cell would be white or marked).
    QScrollBar* across = table.horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the table is wider than its window";
    across->setValue(across->maximum());
    QCoreApplication::processEvents();
    const QImage shot = table.grab().toImage();
    // rowViewportPosition counts from below the titles, so their height is added to get a point in
    // the grabbed picture; 13 more pixels lead into the row.
    const int y = table.horizontalHeader()->height() + table.rowViewportPosition(1) + 13;
    ASSERT_LT(y, shot.height()) << "the second row is in view";
    EXPECT_EQ(QColor(shot.pixel(table.frameWidth() + 2, y)), kRoutingFixedColour);
    EXPECT_EQ(fixed.x(), table.frameWidth());

    // The first column follows vertical scrolling both ways.
    QScrollBar* down = table.verticalScrollBar();
    ASSERT_GT(down->maximum(), 0) << "the table is taller than its window";
    down->setValue(down->maximum());
    EXPECT_EQ(fixed.verticalScrollBar()->value(), down->value());
    EXPECT_EQ(fixed.rowAt(0), table.rowAt(0));
    // Scrolling the overlay must move the table too, so the link runs both ways.
    fixed.verticalScrollBar()->setValue(0);
    EXPECT_EQ(down->value(), 0);

    // Choosing a row in the first column selects it in the table and places the markers.
    const int sets = host.marks[1].sets;
    // The index comes from the overlay's own model, and the selection has to carry over to the
    // table by row.
    fixed.setCurrentIndex(fixed.model()->index(5, 0));
    EXPECT_EQ(table.currentIndex().row(), 5);
    EXPECT_GT(host.marks[1].sets, sets);
    EXPECT_EQ(across->value(), across->maximum()) << "selecting in the first column keeps the scroll across";

    // A rebuild (new limits, new result) keeps it as it was.
    w.RefreshRouteTable();
    QCoreApplication::processEvents();
    // Checked again because a rebuild could bring back hidden columns or change the width of
    // column 0.
    fixedShowsColumnZeroAlone();

    // The first column is never moved, and a column dropped on it lands right of it, in the grid too.
    QHeaderView* header = table.horizontalHeader();
    header->moveSection(0, 2);
    EXPECT_EQ(header->logicalIndex(0), 0);
    EXPECT_EQ(w.RouteTableGrid().VisualColumn(0), 0);
    // Column 3 is dropped on position 0 but ends up at position 1, giving the order 0, 3, 1, 2.
    // VisualColumn takes a position and returns the column shown there, so the grid must agree
    // with the header.
    header->moveSection(3, 0);
    EXPECT_EQ(header->logicalIndex(0), 0);
    EXPECT_EQ(header->logicalIndex(1), 3);
    EXPECT_EQ(w.RouteTableGrid().VisualColumn(0), 0);
    EXPECT_EQ(w.RouteTableGrid().VisualColumn(1), 3);
}

}  // namespace
}  // namespace orveld
