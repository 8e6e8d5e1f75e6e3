#include "chartprogram/mainwindow/PanelLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orveld {
namespace {

class PanelLayoutTest : public ::testing::Test {
protected:
    PanelBox& box(const std::string& name, int w, int h, bool visible = true)
    {
        PanelBox& b = boxes[name];
        b = PanelBox(0, 0, w, h, visible);
        layout.Register(name, &b);
        return b;
    }
    void SetUp() override
    {
        auto& s = layout.state();
        s.TimerEnabled = true;
        s.ScreenWidth = 1920;
        s.ScreenHeight = 1080;
        s.MainWindowWidth = 1920;
        s.MainWindowHeight = 1080;
        box("MapPanel", 1920, 1080);
        box("MainPanel", 280, 1080).rect.moveLeft(1640);
        box("ToolBar1", 1920, 40, false);
    }
    std::map<std::string, PanelBox> boxes;
    PanelLayout layout;
};

TEST_F(PanelLayoutTest, NothingMovesBeforeTheMainTickRuns)
{
    PanelBox& route = box("RouteBar", 60, 400);
    route.rect.moveTo(33, 44);
    layout.state().TimerEnabled = false;
    layout.LayoutPanels();
    EXPECT_EQ(route.rect.topLeft(), QPoint(33, 44));
}

TEST_F(PanelLayoutTest, VerticalToolBarRouteBarAndDockingWindowPlaceTheColumns)
{
    layout.state().VerticalToolBar = true;
    box("ToolBar2", 40, 1080);
    PanelBox& route = box("RouteBar", 60, 400);
    PanelBox& position = box("PositionDlg", 200, 100);
    PanelBox& dock = box("DockingForm", 300, 500);
    dock.rect.moveTop(560);   // under the route bar
    PanelBox& editor = box("WpDlg", 500, 200);
    layout.LayoutPanels();
    EXPECT_EQ(route.rect.left(), 40);
    EXPECT_EQ(position.rect.left(), 100);
    EXPECT_EQ(dock.rect.left(), 40);
    EXPECT_EQ(editor.rect.left(), 40 + 290);
    EXPECT_EQ(editor.rect.width(), 1640 - 40 - 290);
    EXPECT_EQ(boxes["MainPanel"].rect.height(), 1080);
    // The route editor is the bottom window: the message panel stands on it.
    PanelBox& message = box("PanelMessage", 500, 41);
    layout.LayoutPanels();
    EXPECT_EQ(message.rect.top(), 1080 - 200 - 41);
}

// The heading window at the bottom of the left edge reached up beside the route bar and covered its last
// buttons (C-Routes, Routing, OK on a screen of 1080 lines): it stands beside the bar then, and the bottom
// windows beside it, as wide as the room left.
TEST_F(PanelLayoutTest, TheHeadingWindowStandsBesideTheBarsItWouldCover)
{
    layout.state().VerticalToolBar = true;
    box("ToolBar2", 40, 1080);
    PanelBox& route = box("RouteBar", 60, 800);
    PanelBox& dock = box("DockingForm", 300, 500);
    dock.rect.moveTop(1080 - 500);
    PanelBox& editor = box("WpDlg", 500, 200);
    layout.LayoutPanels();
    EXPECT_EQ(route.rect.left(), 40);
    EXPECT_EQ(dock.rect.left(), 40 + 60);
    EXPECT_FALSE(dock.rect.intersects(route.rect));
    EXPECT_EQ(editor.rect.left(), 40 + 60 + 290);
    EXPECT_EQ(editor.rect.right() + 1, 1640);
    // Without the bar it goes back to the edge.
    route.visible = false;
    layout.LayoutPanels();
    EXPECT_EQ(dock.rect.left(), 40);
    EXPECT_EQ(editor.rect.left(), 40 + 290);
    EXPECT_EQ(editor.rect.right() + 1, 1640);
}

TEST_F(PanelLayoutTest, AlertDialogAndListStackAtTheBottomRight)
{
    PanelBox& dlg = box("AlarmDlg", 300, 120);
    PanelBox& list = box("AlarmList", 300, 200, false);
    PanelBox& vrm = box("pnVRM1", 150, 30);
    layout.LayoutPanels();
    EXPECT_EQ(dlg.rect.top(), 1080 - 120);
    EXPECT_EQ(dlg.rect.left(), 1640 - 300);
    EXPECT_EQ(vrm.rect.top(), 1080 - 120 - 30);
    list.visible = true;
    layout.LayoutPanels();
    EXPECT_EQ(list.rect.top(), 1080 - 200);
    EXPECT_EQ(dlg.rect.top(), 1080 - 200 - 120);
}

// The bearing list and the other right-column windows share the column with the alert list: one that
// reaches into the bottom stack stands on it, one above it keeps its place.
TEST_F(PanelLayoutTest, RightColumnWindowsStandOnTheAlertList)
{
    PanelBox& list = box("AlarmList", 300, 200);
    PanelBox& dlg = box("AlarmDlg", 300, 120, false);
    PanelBox& bearings = box("BrgList", 350, 250);
    PanelBox& ais = box("AisListDlg", 400, 300);
    bearings.rect.moveTop(1080 - 250);
    ais.rect.moveTop(1080 - 300);
    layout.LayoutPanels();
    EXPECT_EQ(list.rect.top(), 1080 - 200);
    EXPECT_EQ(bearings.rect.left(), 1640 - 350);
    EXPECT_EQ(bearings.rect.top(), 1080 - 200 - 250);
    EXPECT_EQ(ais.rect.top(), 1080 - 200 - 250 - 300);
    EXPECT_FALSE(bearings.rect.intersects(list.rect));

    dlg.visible = true;   // the dialog stands on the list, the bearing list on the dialog
    layout.LayoutPanels();
    EXPECT_EQ(bearings.rect.top(), 1080 - 200 - 120 - 250);

    list.visible = dlg.visible = false;   // nothing at the bottom: the windows keep their places
    bearings.rect.moveTop(500);
    layout.LayoutPanels();
    EXPECT_EQ(bearings.rect.top(), 500);

    list.visible = true;   // a window taller than the room left stops under the top band
    PanelBox& tall = box("Legend", 300, 1000);
    tall.rect.moveTop(100);
    layout.LayoutPanels();
    EXPECT_EQ(tall.rect.top(), 0);
}

TEST_F(PanelLayoutTest, GnssPanelHeightDependsOnScreenHeightAndOpenPanels)
{
    PanelBox& gps = box("GpsPanel", 280, 179);
    box("WpPanel", 280, 100);
    box("ToolDlg", 280, 100);
    for (const auto& [height, expected] : {std::pair{1024, 149}, std::pair{1050, 179}}) {
        layout.state().ScreenHeight = height;
        layout.ArrangeDataPanels(0, {});
        EXPECT_EQ(gps.rect.height(), expected) << height;
    }
}

TEST_F(PanelLayoutTest, HiddenDepthPanelsMoveTheBevelUp)
{
    box("GpsPanel", 280, 179);
    box("BearingBevel", 280, 4);
    box("CursPanelY", 280, 50, false);
    box("CursorBevel", 280, 4);
    box("DepthPanel", 280, 28, false);
    box("DepthPanelX", 280, 166, false);
    PanelBox& depthBevel = box("DepthBevel", 280, 4);
    PanelBox& windBevel = box("WindBevel", 280, 4);
    box("DriftBevel", 280, 4);
    box("RidEzevuzuBevel", 280, 4);
    box("WindPanel", 280, 28, false);
    box("WindPanelX", 280, 166, false);
    // The small depth panel shows (the large one is hidden): its bevel 28 below its top.
    layout.ArrangeDataPanels(0, {});
    const int y = 179 + 4 + 50 + 4;
    EXPECT_TRUE(boxes["DepthPanel"].visible);
    EXPECT_EQ(depthBevel.rect.top(), y + 28);
    // No wind sensor: both wind panels hidden, the wind bevel moves 4 up instead of down and lies on the depth
    // bevel.
    EXPECT_FALSE(boxes["WindPanel"].visible);
    EXPECT_EQ(windBevel.rect.top(), depthBevel.rect.top());
    // With wind the small wind panel follows the depth bevel.
    layout.ArrangeDataPanels(0, {.wind = true});
    EXPECT_EQ(boxes["WindPanel"].rect.top(), depthBevel.rect.top() + 4);
    EXPECT_EQ(windBevel.rect.top(), depthBevel.rect.top() + 4 + 28);
    // Type 1: the large depth panel.
    layout.ArrangeDataPanels(1, {});
    EXPECT_TRUE(boxes["DepthPanelX"].visible);
    EXPECT_EQ(depthBevel.rect.top(), y + 166);
}

TEST_F(PanelLayoutTest, WideWindowIsNarrowedNotMovedOffScreen)
{
    PanelBox& wide = box("CRoutesDlg", 1800, 300);
    wide.rect.moveLeft(100);
    boxes["MainPanel"].rect.moveLeft(1640);
    layout.KeepFormInChartArea("CRoutesDlg");
    EXPECT_EQ(wide.rect.left(), 100);
    EXPECT_EQ(wide.rect.width(), 1640);
    PanelBox& small = box("QueryDlg", 400, 300);
    small.rect.moveLeft(1500);
    layout.KeepFormInChartArea("QueryDlg");
    EXPECT_EQ(small.rect.left(), 1240);
}

}  // namespace
}  // namespace orveld
