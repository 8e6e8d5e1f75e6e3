// The routing window in the main window, end to end: the routing tool button opens the request page at the
// top of the chart area for a stored route; "Send Request" writes the request, the stand-in service answers,
// the poll offers the route and "Yes" makes it the monitored route; the button then shows the result tables
// on the bottom edge with cells beyond the wind limit marked, the graph page shows the series, and the
// chart draws the legs beyond the limit and the route time marker.
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/routing/FakeRoutingService.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QStatusBar>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orveld::mainwindowtest {
namespace {

std::string lstPosition(double lat, double lon)
{
    char buf[64];
    const double alat = std::fabs(lat), alon = std::fabs(lon);
    std::snprintf(buf, sizeof buf, "%02d%06.3f,%c,%03d%06.3f,%c", int(alat), (alat - int(alat)) * 60, lat < 0 ? 'S' : 'N', int(alon),
                  (alon - int(alon)) * 60, lon < 0 ? 'W' : 'E');
    return buf;
}

class RoutingWindowOnTheChartTest : public ChartWindowTest {};

TEST_F(RoutingWindowOnTheChartTest, RequestReplyTablesGraphAndLegs)
{
    home.writeFile("SWRouting.ini", "[Settings]\r\nEnabled=1\r\nVoduduDir=vodudu\r\n");
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    RoutingWiring* wiring = routingWiring();
    ASSERT_NE(wiring, nullptr);
    TSWRoutingDlg* dlg = wiring->window();
    ASSERT_NE(dlg, nullptr);

    // A stored route of four waypoints across the view, loaded as the 100 ms tick does.
    MapView& map = *form.g_map();
    const double lat = nrm2deg(map.centreLat), lon = nrm2deg(map.centreLon);
    std::string lst = "$PZQNR,0,0,Crossing\r\n";
    for (int i = 0; i < 4; ++i) lst += "$PZQNP,9," + lstPosition(lat + 0.004 * (i - 1.5), lon + 0.01 * (i - 1.5)) + ",0,0,0,0,L,N,0\r\n";
    home.writeFile("Data/crossing.lst", lst);
    userDataState().paths.targetPath = (home.path() / "Data" / "crossing.lst").string();
    ASSERT_TRUE(userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    R_typ& route = *EditedRoute();
    ASSERT_NE(route.id, 0u);
    route.reload = 1;
    route.state = 1;
    form.iTimers1Timer1();
    ASSERT_EQ(route.count, 4);

    // The routing tool button: no result yet, so the request page, at the top of the chart area.
    routeBar().btnSWRoutingClick();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->IsRequestPageActive());
    EXPECT_EQ(dlg->edtReqRtName->text(), QStringLiteral("Crossing"));
    const auto shots = std::getenv("ORVELD_SHOTS");
    const auto shot = [&](const char* name) {
        if (shots == nullptr) return;
        form.RefreshDisplay(true);
        QCoreApplication::processEvents();
        const QImage main = form.grab().toImage();
        QImage whole = main.convertToFormat(QImage::Format_RGB32);
        QPainter p(&whole);
        const QPoint at = dlg->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0));
        p.drawPixmap(at, dlg->grab());
        p.end();
        EXPECT_TRUE(whole.save(QString::fromLocal8Bit(shots) + "/" + QString::fromLatin1(name)));
    };
    shot("i64-request.png");

    // Send, the service answers, the next poll asks, "Yes" makes the reply the alternative route beside the
    // monitored one it was computed for. The exchange
    // folder is the service's side: it is there before the first request.
    std::filesystem::create_directories(home.path() / "vodudu");
    FakeRoutingService service(home.path() / "vodudu");
    dlg->btnReqSend->click();
    EXPECT_FALSE(dlg->isVisible());
    // Gale over the first half of the crossing, a breeze after it.
    service.SetWind([lon](double x, double, double) { return FakeWind{x < lon ? 50.0 : 10.0, 270.0}; });
    ASSERT_EQ(service.AnswerAll(), 1);
    resetMessagePanelStateForTesting();
    wiring->PollRoutingFolder();
    ASSERT_TRUE(messagePanelState().Visible);
    EXPECT_EQ(messagePanelState().Kind, 2);
    EXPECT_EQ(messagePanelState().Line2, "received from SeaWare. Select this route as secondary now?");
    const std::uint32_t crossing = Route1().id;
    form.messagePanel().Button1Click();
    EXPECT_EQ(Route1().id, crossing);
    ASSERT_NE(Route2().id, 0u);
    form.iTimers1Timer1();
    routeMonitor().SyncRoutingData();
    ASSERT_TRUE(routingManager()->HasRouteData(2)) << routingManager()->GetLastError();

    // The button again: the result tables on the bottom edge (on the status line, which the main window keeps
    // clear, as it opens), wind cells beyond 40 kn marked.
    routeBar().btnSWRoutingClick();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->IsTablePageActive());
    const QStatusBar* status = form.statusBar();
    const int dockBottom = status != nullptr && status->isVisible() ? status->mapToGlobal(QPoint(0, 0)).y() : dlg->screen()->geometry().bottom() + 1;
    EXPECT_EQ(dlg->frameGeometry().bottom() + 1, dockBottom);
    EXPECT_GT(dlg->SummaryGrid().RowCount(), 3);
    int red = 0;
    const RoutingGrid& table = dlg->RouteTableGrid();
    for (int r = 1; r < table.RowCount(); ++r)
        for (int c = 1; c < table.ColCount(); ++c) red += table.Mark(c, r) == 1;
    EXPECT_GT(red, 0);
    dlg->sgRouteTabSelectCell(0, 2);
    EXPECT_TRUE(overlayContext().in.edit.routingMarks[1].shown);
    // The chart draws the routing legs while the window shows.
    ASSERT_NE(overlayContext().weather, nullptr);
    EXPECT_TRUE(overlayContext().weather->RoutingResultShown());
    const std::vector<WeatherLegPoint> legs = overlayContext().weather->RoutingSlot(2);
    ASSERT_FALSE(legs.empty());
    EXPECT_EQ(legs.front().state, 2) << "the first leg is in the gale";
    shot("i64-tables.png");

    // The graph page: the parameter rows of the reply.
    dlg->btnGraph->click();
    EXPECT_TRUE(dlg->IsGraphPageActive());
    EXPECT_FALSE(dlg->GraphParams().empty());
    dlg->CMapWeatherGraphMouseAction(routingManager()->GetWaypointTime(1));
    shot("i64-graph.png");

    // The routing tool button hides the window; the legs go with it.
    routeBar().btnSWRoutingClick();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(overlayContext().weather->RoutingResultShown());
    EXPECT_FALSE(overlayContext().in.edit.routingMarks[1].shown);
}

}  // namespace
}  // namespace orveld::mainwindowtest
