// The anti-grounding alerts dialog: the model in its three modes on plain route buffers (rows, legs, waypoint
// flags, the failure-marker text and its colours, legs out of range), the route walk and ZoomToLeg, the grid's
// events, show and hide; and the widget over it.
#include "chartprogram/alerts/TAlarmDlg.h"

#include "chartprogram/common/AlarmDlgHost.h"
#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orveld {
namespace {

struct FakeDlgHost : AlarmDlgHost {
    bool mainView = true;
    std::unique_ptr<R_typ> slot1 = std::make_unique<R_typ>(), slot2 = std::make_unique<R_typ>();
    std::vector<TDangerObject> checkDangers, checkCautions;
    GeoPoint centre;
    bool autoDown = false, alertDown = false, inspector = false, alertList = false, direction = true, editor = false, throwOnZoom = false;
    int editorSlot = 1, editorRows = 0, autoReleases = 0, alertReleases = 0, rtDngReleases = 0, overlayRedraws = 0, inspectorClicks = 0;
    int inspectorBottom = -1, inspectorHides = 0, layouts = 0, activity = 0, begins = 0, ends = 0, clearHighlights = 0;
    double scale = 22000, scaleNotBelow = -1;
    std::vector<std::pair<ChartObjectId, bool>> highlights;
    std::vector<std::pair<int, int>> showDanger;
    std::vector<std::pair<int, int>> editorRowsSelected;
    std::vector<std::tuple<double, double, double, double, bool>> zooms;
    std::vector<bool> infoFromSearchView;
    std::vector<com::Variant> infos;

    bool HasMainView() const override { return mainView; }
    bool TakeRouteCheckResults(std::vector<TDangerObject>* d, std::vector<TDangerObject>* c) override
    {
        *d = std::move(checkDangers);
        *c = std::move(checkCautions);
        return true;
    }
    bool GetDangerObjectInfo(const TDangerObject&, bool fromSearchView, com::Variant* out) override
    {
        infoFromSearchView.push_back(fromSearchView);
        *out = com::Variant::fromBytes(com::ByteArray(20));
        return true;
    }
    void HighlightObjectById(const ChartObjectId& id, bool c) override { highlights.emplace_back(id, c); }
    void ClearHighlight() override { ++clearHighlights; }
    void ShowDangerObjects(std::uint8_t show, std::uint8_t always) override { showDanger.emplace_back(show, always); }
    bool MainViewCentre(GeoPoint* c) const override
    {
        *c = centre;
        return true;
    }
    void MainViewBeginUpdate() override { ++begins; }
    void MainViewEndUpdate() override { ++ends; }
    com::HRESULT MainViewZoomToGeoRect(double a, double b, double c, double d, bool fit) override
    {
        if (throwOnZoom) throw std::runtime_error("engine");
        zooms.emplace_back(a, b, c, d, fit);
        return com::S_OK;
    }
    double MainViewScale() const override { return scale; }
    void SetChartScaleNotBelow(double s) override { scaleNotBelow = s; }
    bool AutoButtonDown() const override { return autoDown; }
    void ReleaseAutoButton() override
    {
        autoDown = false;
        ++autoReleases;
    }
    bool AlertButtonDown() const override { return alertDown; }
    void ReleaseAlertButton() override
    {
        alertDown = false;
        ++alertReleases;
    }
    void ReleaseRouteDangerButton() override { ++rtDngReleases; }
    void RequestOverlayRedraw() override { ++overlayRedraws; }
    void RequestInspectorClick() override { ++inspectorClicks; }
    int MainWindowHeight() const override { return 1000; }
    void LayoutPanels() override { ++layouts; }
    void ReportOperatorActivity(int) override { ++activity; }
    bool InspectorVisible() const override { return inspector; }
    void ShowInspector(int bottom) override
    {
        inspector = true;
        inspectorBottom = bottom;
    }
    void HideInspector() override
    {
        inspector = false;
        ++inspectorHides;
    }
    void SetInspectorInfo(const com::Variant& info) override { infos.push_back(info); }
    bool AlertListVisible() const override { return alertList; }
    void HideAlertList() override { alertList = false; }
    int AlertListBottom() const override { return 777; }
    R_typ* RouteSlot(int slot) override { return slot == 1 ? slot1.get() : slot == 2 ? slot2.get() : nullptr; }
    bool RouteDirectionFlag() const override { return direction; }
    bool RouteEditorVisible() const override { return editor; }
    int RouteEditorSlot() const override { return editorSlot; }
    int RouteEditorHeight() const override { return 150; }
    int RouteEditorRowCount() const override { return editorRows; }
    void SelectRouteEditorRow(int row, int top) override { editorRowsSelected.emplace_back(row, top); }
    std::string LanguageText(const std::string& section, const std::string& key, const std::string& fallback) const override
    {
        if (section == "AuxText" && key == "14") return "Anti-grounding alert";
        if (section == "AuxText" && key == "15") return "Dangers along the route";
        if (section == "AlarmDlg" && key == "4") return "First leg";
        return fallback;
    }
    std::string ObjectClassDescription(int code) const override
    {
        if (code == AntigroundingFailureClass) return "Antigrounding failure";
        return "Class " + std::to_string(code);
    }
};

ChartObjectId idOf(std::uint8_t n)
{
    ChartObjectId id{};
    id[0] = n;
    return id;
}

TDangerObject object(std::uint8_t id, std::int32_t cls, std::int32_t leg = -1, std::uint8_t turn = 0, std::string value = "", std::string db = "TestBase")
{
    TDangerObject o;
    o.ObjectId = idOf(id);
    o.ObjectClass = cls;
    o.LegIndex = leg;
    o.TurnArea = turn;
    o.ValueText = std::move(value);
    o.DatabaseName = std::move(db);
    return o;
}

TDangerObject marker(std::int32_t leg, std::uint8_t turn = 0)
{
    TDangerObject m = object(0, AntigroundingFailureClass, leg, turn, "", "");
    m.ObjectId = {};
    return m;
}

// A route of n waypoints along the equator, one minute of longitude apart.
void route(R_typ& r, int n)
{
    r.count = n;
    for (int i = 0; i < n; ++i) {
        r.wp[static_cast<std::size_t>(i)].pos = {deg2nrm(i / 60.0), 0};
        r.wp[static_cast<std::size_t>(i)].check_flags = 0xC0;   // stale flags of an earlier check
        r.wp[static_cast<std::size_t>(i)].cp_pending = 1;
    }
}

std::vector<std::string> column(const AlarmDlgModel& m, int c)
{
    std::vector<std::string> out;
    for (int r = 1; r < m.RowCount(); ++r) out.push_back(m.Rows[static_cast<std::size_t>(r)].cells[static_cast<std::size_t>(c)]);
    return out;
}

TEST(AlarmDlgModel, LookAheadRowsDangersThenSpecialAreas)
{
    FakeDlgHost host;
    AlarmDlgModel m(&host);
    m.lookAheadDangers = {object(1, 153, -1, 0, "", "TestBase"), object(2, 42, -1, 0, "-2 to 0")};
    m.specialAreas = {object(3, 112, -1, 0, "", "World")};
    host.autoDown = true;
    ASSERT_TRUE(m.FormShow());
    EXPECT_EQ(m.Caption, "Anti-grounding alert");
    EXPECT_EQ(m.RowCount(), 4);
    EXPECT_EQ(m.FirstSecondListRow, 3);
    EXPECT_EQ(column(m, 0), (std::vector<std::string>{"Class 153", "Class 42", "Class 112"}));
    EXPECT_EQ(column(m, 1), (std::vector<std::string>{"", "-2 to 0", ""}));
    EXPECT_EQ(column(m, 2), (std::vector<std::string>{"TestBase", "TestBase", "World"}));
    EXPECT_EQ(m.CurrentLeg, -1);
    EXPECT_FALSE(m.RouteWalkVisible);
    // Showing stops the main view's own danger marks and highlights row 1 with the chart centred on it.
    EXPECT_EQ(host.showDanger, (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_EQ(host.highlights.size(), 1u);
    EXPECT_EQ(host.highlights[0], std::make_pair(idOf(1), true));
    EXPECT_EQ(host.autoReleases, 1);
    EXPECT_EQ(m.DialogTop, 1000 - kAlarmDlgHeight);
    EXPECT_EQ(host.layouts, 1);

    // A special area goes to the inspector, placed on the dialog's bottom edge (the alert list's when shown),
    // with the search view's reference.
    m.GridMouseDown(3, false);
    EXPECT_TRUE(host.inspector);
    EXPECT_EQ(host.inspectorBottom, m.DialogTop + m.DialogHeight);
    EXPECT_EQ(host.infoFromSearchView, std::vector<bool>{true});
    EXPECT_EQ(host.infos.size(), 1u);
    EXPECT_EQ(host.inspectorClicks, 1);
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(3), false));
    // A danger row hides it again.
    m.GridMouseDown(2, true);
    EXPECT_FALSE(host.inspector);
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(2), true));
    EXPECT_EQ(m.SelectedRow, 2);
    EXPECT_EQ(m.ClickedRow, 2);
    EXPECT_EQ(host.activity, 2);

    // Colours: the selected row, dangers, special areas.
    EXPECT_EQ(m.CellColours(2, 0).Background, m.Colours.Highlight.Background);
    EXPECT_EQ(m.CellColours(1, 0).Background, m.Colours.Danger.Background);
    EXPECT_EQ(m.CellColours(3, 0).Background, m.Colours.Caution.Background);
}

TEST(AlarmDlgModel, WithoutResultsOneEmptyRowThatHighlightsNothing)
{
    FakeDlgHost host;
    AlarmDlgModel m(&host);
    ASSERT_TRUE(m.FormShow());
    EXPECT_EQ(m.RowCount(), 2);
    EXPECT_EQ(column(m, 0), std::vector<std::string>{""});
    m.GridMouseDown(1, true);
    m.GridDblClick();
    EXPECT_TRUE(host.highlights.empty());
    // A click on the header: the clicked row is -1 and a double click does nothing.
    m.GridMouseDown(0, false);
    EXPECT_EQ(m.ClickedRow, -1);
    FakeDlgHost noView;
    noView.mainView = false;
    AlarmDlgModel none(&noView);
    EXPECT_FALSE(none.FormShow());
    EXPECT_TRUE(noView.showDanger.empty());
}

TEST(AlarmDlgModel, RouteSlotOneLegsFlagsAndTheInvalidCheck)
{
    FakeDlgHost host;
    route(*host.slot1, 6);   // legs 0..4
    host.checkDangers = {object(1, 153, 0), object(2, 42, 4, 1, "0 to 2"), object(9, 86, 5)};   // leg 5 is beyond the route
    host.checkCautions = {object(3, 112, 2), marker(3), object(4, 46, 1, 1)};
    AlarmDlgModel m(&host);
    m.Mode = 1;
    m.FormLoad(true);
    EXPECT_EQ(column(m, 0), (std::vector<std::string>{"1 =  Class 153", "5 +  Class 42", "3 =  Class 112", "4 =  ! Invalid check! ( leg too long ) !",
                                                      "2 +  Class 46"}));
    EXPECT_EQ(m.FirstSecondListRow, 3);
    EXPECT_EQ(m.Route1ResultCount, 5);
    EXPECT_TRUE(m.RouteWalkVisible);
    EXPECT_EQ(m.LegOfRow(2), 4);
    // The stale flags are gone; each row marks its waypoint.
    const auto flags = [&](int i) { return host.slot1->wp[static_cast<std::size_t>(i)].check_flags; };
    EXPECT_EQ(flags(0), 1);    // danger on the leg
    EXPECT_EQ(flags(4), 2);    // danger in the turn area
    EXPECT_EQ(flags(2), 16);   // caution on the leg
    EXPECT_EQ(flags(3), 4);    // failed check on the leg
    EXPECT_EQ(flags(1), 32);   // caution in the turn area
    EXPECT_EQ(flags(5), 0);
    EXPECT_EQ(host.slot1->wp[0].cp_pending, 0);
    // The failure text is drawn in button-face colours: its sixth character is "!".
    EXPECT_EQ(m.CellColours(4, 0).Background, m.Colours.ButtonFace.Background);
    EXPECT_EQ(m.CellColours(4, 1).Background, m.Colours.Caution.Background);

    // With a two-digit leg number the sixth character is a space: caution colours.
    route(*host.slot1, 14);
    host.checkDangers.clear();
    host.checkCautions = {marker(11)};
    m.FormLoad(true);
    ASSERT_EQ(column(m, 0), std::vector<std::string>{"12 =  ! Invalid check! ( leg too long ) !"});
    m.SelectedRow = 0;
    EXPECT_EQ(m.CellColours(1, 0).Background, m.Colours.Caution.Background);
    EXPECT_EQ(host.slot1->wp[11].check_flags, 4);
}

TEST(AlarmDlgModel, ATurnAreaBooksOnThePreviousWaypointAgainstTheRouteDirection)
{
    for (const bool stored : {true, false}) {
        FakeDlgHost host;
        host.direction = stored;
        route(*host.slot1, 8);
        host.checkDangers = {object(1, 153, 5, 1)};
        AlarmDlgModel m(&host);
        m.Mode = 1;
        m.FormLoad(true);
        const int waypoint = stored ? 5 : 4;
        EXPECT_EQ(host.slot1->wp[static_cast<std::size_t>(waypoint)].check_flags, 2) << stored;
        EXPECT_EQ(m.LegOfRow(1), waypoint);
        EXPECT_EQ(column(m, 0), std::vector<std::string>{"6 +  Class 153"});
    }
    // Leg 0's turn area against the route direction has no waypoint before it: nothing is written.
    FakeDlgHost host;
    host.direction = false;
    route(*host.slot1, 3);
    host.checkDangers = {object(1, 153, 0, 1)};
    AlarmDlgModel m(&host);
    m.Mode = 1;
    m.FormLoad(true);
    EXPECT_EQ(m.RowCount(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.slot1->wp[static_cast<std::size_t>(i)].check_flags, 0);
}

TEST(AlarmDlgModel, RouteSlotTwoListsEveryDangerAndWritesOnlyInsideTheRoute)
{
    FakeDlgHost host;
    route(*host.slot2, 3);   // legs 0 and 1
    host.checkDangers = {object(1, 153, 7), object(2, 42, 1)};
    host.checkCautions = {marker(1, 1), object(3, 112, 9)};
    AlarmDlgModel m(&host);
    m.Mode = 2;
    m.FormLoad(true);
    // The danger of leg 7 is listed; its waypoint does not exist and is left alone.
    EXPECT_EQ(column(m, 0), (std::vector<std::string>{"8 =  Class 153", "2 =  Class 42", "2 +  Antigrounding failure"}));
    EXPECT_EQ(m.Route2ResultCount, 3);
    EXPECT_EQ(host.slot2->wp[1].check_flags, 1 | 32);   // the failure marker counts as a caution here
    EXPECT_TRUE(m.RouteWalkVisible);                     // more than two waypoints
    EXPECT_EQ(host.slot1->wp[1].check_flags, 0);
}

TEST(AlarmDlgModel, RouteWalkAndZoomToLeg)
{
    FakeDlgHost host;
    route(*host.slot1, 5);
    host.checkDangers = {object(1, 153, 0), object(2, 42, 2), object(3, 43, 3)};
    host.checkCautions = {object(4, 112, 1)};
    AlarmDlgModel m(&host);
    m.Mode = 1;
    m.FormLoad(true);
    // Prev on the first leg does nothing.
    m.CurrentLeg = 0;
    m.ButtonPrevLegMouseDown(false);
    EXPECT_EQ(m.CurrentLeg, 0);
    EXPECT_TRUE(host.zooms.empty());
    // Next: leg 1, zoomed (corners sorted), the scale follows and the first row of leg 1 or later is selected:
    // the caution of leg 1 comes before the danger of leg 2.
    m.ButtonNextLegMouseDown(false);
    EXPECT_EQ(m.CurrentLeg, 1);
    ASSERT_EQ(host.zooms.size(), 1u);
    const auto [lat1, lon1, lat2, lon2, fit] = host.zooms[0];
    EXPECT_EQ(lat1, 0.0);
    EXPECT_NEAR(lon1, 1 / 60.0, 1e-7);   // through engine units
    EXPECT_EQ(lat2, 0.0);
    EXPECT_NEAR(lon2, 2 / 60.0, 1e-7);
    EXPECT_TRUE(fit);
    EXPECT_EQ(host.scaleNotBelow, 22000.0);
    EXPECT_EQ(m.SelectedRow, 4);
    EXPECT_EQ(m.TopRow, 4);
    EXPECT_EQ(host.begins, host.ends);
    // The right button only centres.
    m.ButtonLastLegMouseDown(true);
    EXPECT_EQ(m.CurrentLeg, 3);
    EXPECT_FALSE(std::get<4>(host.zooms.back()));
    EXPECT_EQ(m.SelectedRow, 3);
    // Next on the last leg does nothing.
    m.ButtonNextLegMouseDown(false);
    EXPECT_EQ(m.CurrentLeg, 3);
    EXPECT_EQ(host.zooms.size(), 2u);
    // "Zoom to route leg" keeps the selection; First goes back to leg 0.
    m.SelectedRow = 2;
    m.ButtonCurrentLegMouseDown(false);
    EXPECT_EQ(m.SelectedRow, 2);
    m.ButtonFirstLegMouseDown(false);
    EXPECT_EQ(m.CurrentLeg, 0);
    EXPECT_EQ(m.SelectedRow, 1);
    // Following the ship stops before the chart moves; a failing view still closes the bracket.
    host.autoDown = true;
    host.throwOnZoom = true;
    m.ZoomToLeg(1, 2, true, false);
    EXPECT_FALSE(host.autoDown);
    EXPECT_EQ(host.begins, host.ends);
    // Waypoints outside the route are not read.
    host.throwOnZoom = false;
    const auto zooms = host.zooms.size();
    m.ZoomToLeg(4, 5, true, false);
    m.ZoomToLeg(-1, 0, true, false);
    EXPECT_EQ(host.zooms.size(), zooms);
}

TEST(AlarmDlgModel, ShowingARouteModeStandsOnTheLegNearestTheChartCentre)
{
    FakeDlgHost host;
    route(*host.slot1, 5);
    host.centre = {deg2nrm(2.4 / 60.0), 0};   // nearest the middle of leg 2 (2.5')
    host.checkDangers = {object(1, 153, 0), object(2, 42, 2), object(3, 43, 3)};
    host.editor = true;
    host.editorRows = 6;
    AlarmDlgModel m(&host);
    m.Mode = 1;
    m.FormLoad(true);
    ASSERT_TRUE(m.FormShow());
    EXPECT_EQ(m.Caption, "Dangers along the route");
    EXPECT_EQ(m.CurrentLeg, 2);
    EXPECT_EQ(m.SelectedRow, 2);
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(2), false));
    // The route editor shows the same slot: its row of the leg is selected.
    EXPECT_EQ(host.editorRowsSelected, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(m.DialogTop, 1000 - kAlarmDlgHeight - 150);
}

TEST(AlarmDlgModel, WheelAndKeys)
{
    FakeDlgHost host;
    AlarmDlgModel m(&host);
    m.lookAheadDangers = {object(1, 153), object(2, 42), object(3, 43)};
    m.FormLoad(false);
    host.highlights.clear();
    m.SelectedRow = 2;
    m.GridMouseWheelDown();   // from the second-to-last row onto the last: moves, highlights nothing
    EXPECT_EQ(m.SelectedRow, 3);
    EXPECT_TRUE(host.highlights.empty());
    m.SelectedRow = 1;
    m.GridMouseWheelDown();
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(2), false));
    m.SelectedRow = 2;
    m.GridMouseWheelUp();     // from row 2 onto row 1: nothing highlighted
    EXPECT_EQ(m.SelectedRow, 1);
    EXPECT_EQ(host.highlights.size(), 1u);
    m.SelectedRow = 3;
    m.GridKeyUp(true);
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(3), true));
    m.GridMouseDown(1, false);
    m.GridDblClick();
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(1), true));
}

TEST(AlarmDlgModel, HidingReturnsTheChartToItsDangerMarks)
{
    FakeDlgHost host;
    host.inspector = true;
    host.alertDown = true;
    AlarmDlgModel m(&host);
    m.FormHide();
    EXPECT_FALSE(host.inspector);
    EXPECT_EQ(host.clearHighlights, 1);
    EXPECT_EQ(host.alertReleases, 1);
    EXPECT_EQ(host.showDanger, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(host.rtDngReleases, 1);
    EXPECT_EQ(host.overlayRedraws, 1);
    m.FormHide();   // the alert button up: the danger marks come back all the same
    EXPECT_EQ(host.alertReleases, 1);
    EXPECT_EQ(host.showDanger.size(), 2u);
}

TEST(TAlarmDlg, TheWidgetShowsTheModelAndTurnsClicksIntoItsHandlers)
{
    FakeDlgHost host;
    route(*host.slot1, 5);
    host.checkDangers = {object(1, 153, 0)};
    host.checkCautions = {marker(3)};
    TAlarmDlg dialog(&host);
    dialog.Model().Mode = 1;
    dialog.LoadCaptions();
    dialog.FormLoad(true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Dangers along the route");
    EXPECT_EQ(dialog.y(), 1000 - kAlarmDlgHeight);
    QTableWidget* g = dialog.Grid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(1, 0)->text(), "4 =  ! Invalid check! ( leg too long ) !");
    EXPECT_TRUE(dialog.PanelRouteWalk()->isVisible());
    EXPECT_EQ(dialog.Button(0)->text(), "First leg");
    EXPECT_EQ(dialog.Button(2)->objectName(), "ButtonCurrentLeg");

    // A right click on the first row: selected, chart centred on it.
    const QPoint cell = g->visualRect(g->model()->index(0, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, cell, g->viewport()->mapToGlobal(cell), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &press);
    EXPECT_EQ(dialog.Model().SelectedRow, 1);
    EXPECT_EQ(host.highlights.back(), std::make_pair(idOf(1), true));
    EXPECT_EQ(g->currentRow(), 0);
    // The marker row is drawn in button-face colours (its column 0).
    const QRect marker = g->visualRect(g->model()->index(1, 0));
    const QImage img = g->viewport()->grab().toImage();
    EXPECT_EQ(img.pixel(marker.left() + 1, marker.center().y()) & 0xFFFFFF, dialog.Model().Colours.ButtonFace.Background);
    // A button acts on mouse-down.
    const QPoint inButton = dialog.Button(4)->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, inButton, dialog.Button(4)->mapToGlobal(inButton), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.Button(4), &down);
    EXPECT_EQ(dialog.Model().CurrentLeg, 3);
    EXPECT_EQ(dialog.Model().SelectedRow, 2);
    dialog.hide();
    EXPECT_EQ(host.showDanger.back(), std::make_pair(1, 1));
}

TEST(TAlarmDlg, TheGridKeepsTheSelectedRowInSightAndPutsAChosenLegOnTop)
{
    FakeDlgHost host;
    route(*host.slot1, 40);
    for (std::uint8_t i = 0; i < 30; ++i) host.checkDangers.push_back(object(static_cast<std::uint8_t>(i + 1), 153, i));
    TAlarmDlg dialog(&host);
    dialog.Model().Mode = 1;
    dialog.FormLoad(true);
    dialog.show();
    QTableWidget* g = dialog.Grid();
    ASSERT_EQ(g->rowCount(), 30);
    const auto inSight = [g](int row) { return g->viewport()->rect().contains(g->visualRect(g->model()->index(row, 0))); };
    ASSERT_FALSE(inSight(29));   // more rows than the dialog shows

    // The wheel moves the selection down past the bottom of the grid: the grid follows it.
    dialog.Model().SelectedRow = 1;
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(QPointF(10, 10), g->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &wheel);
    }
    EXPECT_EQ(dialog.Model().SelectedRow, 21);
    EXPECT_TRUE(inSight(20));
    // A refresh with the selection unchanged does not move the grid back to the model's top row.
    const int scrolled = g->verticalScrollBar()->value();
    dialog.Refresh();
    EXPECT_EQ(g->verticalScrollBar()->value(), scrolled);
    // Choosing a leg puts its first row at the top of the grid.
    dialog.Model().CurrentLeg = 5;
    dialog.ZoomToLeg(5, 6, true, true);
    EXPECT_EQ(dialog.Model().TopRow, 6);
    EXPECT_EQ(g->rowAt(0), 5);
}

}  // namespace
}  // namespace orveld
