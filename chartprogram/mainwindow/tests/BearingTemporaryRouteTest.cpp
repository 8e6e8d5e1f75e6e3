// The bearing tool's temporary route on the real main window over GB5X01NW: a left click sets the bearing
// origin, a right click elsewhere asks and, on Yes, builds a route from own ship over the origin to the
// click, which the next tick takes up as the monitored route.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/BearingPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/startup/SettingsImage.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <string>
#include <vector>

namespace orveld::mainwindowtest {
namespace {

class BearingTemporaryRouteTest : public ChartWindowTest {
protected:
    static void click(QWidget* w, Qt::MouseButton b, QPoint p) {
        QTest::mouseMove(w, p);
        QTest::mouseClick(w, b, {}, p);
    }
    std::vector<std::string> questions, texts;
    os::MessageResult answer = os::MessageResult::Yes;
    void answerQuestions() {
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            questions.push_back(r.caption);
            texts.push_back(r.text);
            return answer;
        });
    }
};

TEST_F(BearingTemporaryRouteTest, RightClickAfterAnOriginBuildsTheRouteFromOwnShipOnYesOnly) {
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));
    MapView& map = *form.g_map();
    MainWindowState& w = mainWindowState();
    w.own.OwnShipScreenPoint = {150, 400};
    ASSERT_TRUE(map.ScreenToGeoPoint(QPoint(150, 400), &w.own.OwnShipPos));
    settingsImage().set(SettingsFields::wp_index_std, std::int16_t{25});
    answerQuestions();

    form.toolButton("BearingBtn")->click();
    ASSERT_TRUE(bearingToolState().BearingBtn);
    click(form.MapPanel, Qt::LeftButton, QPoint(300, 300));
    ASSERT_TRUE(bearingToolState().BearingFromPoint);
    const GeoPoint origin = bearingToolState().FromPoint;

    // No: nothing is built.
    answer = os::MessageResult::No;
    click(form.MapPanel, Qt::RightButton, QPoint(450, 250));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "???");
    // Found 2026-12: the question read "No object at this position", so an operator who meant to take a
    // bearing answered it not knowing that Yes replaces the monitored route. It asks for the route.
    EXPECT_NE(texts[0].find("route"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].back(), '?') << texts[0];
    EXPECT_EQ(Route1().id, 0u);
    EXPECT_FALSE(requestFlags().RouteReloadRequest);

    answer = os::MessageResult::Yes;
    GeoPoint end;
    ASSERT_TRUE(map.ScreenToGeoPoint(QPoint(450, 250), &end));
    click(form.MapPanel, Qt::RightButton, QPoint(450, 250));
    ASSERT_EQ(questions.size(), 2u);
    const R_typ& r = Route1();
    ASSERT_EQ(r.id, kTemporaryRouteId);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.wp[0].pos, w.own.OwnShipPos);
    EXPECT_EQ(r.wp[1].pos, origin);
    EXPECT_EQ(r.wp[2].pos, end);
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, origin, end);
    EXPECT_NEAR(r.wp[1].leg_dist, d, 1e-4);
    EXPECT_NEAR(r.wp[1].leg_course, b, 1e-3);
    EXPECT_EQ(r.wp[0].lane, 25);
    EXPECT_EQ(r.wp[1].lane, 25);
    EXPECT_TRUE(requestFlags().RouteReloadRequest);
    EXPECT_TRUE(form.toolButton("RouteBtn")->isChecked());
    EXPECT_FALSE(form.toolButton("BearingBtn")->isChecked());
    EXPECT_FALSE(bearingToolState().BearingBtn);

    // The next tick takes the reload up: the temporary route is the one the waypoint panel names.
    for (int i = 0; i < 5 && requestFlags().RouteReloadRequest; ++i) form.iTimers1Timer1();
    EXPECT_FALSE(requestFlags().RouteReloadRequest);
    EXPECT_EQ(r.state, 1);
    form.ExitExecute();
}

TEST(TemporaryRoute, TwoWaypointsWhenTheClickRepeatsTheOriginAndTheOldBufferIsCleared) {
    R_typ r;
    r.count = 7;
    r.wp[5].pos = {1, 1};
    r.cp_count = 3;
    const GeoPoint own{100, 200}, from{300, 400};
    FillTemporaryRoute(r, own, {1, 2}, from, {3, 4}, from, {3, 4}, 2, 10);
    EXPECT_EQ(r.id, kTemporaryRouteId);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.cp_count, 0);
    EXPECT_EQ(r.wp[5].pos, GeoPoint{});
    EXPECT_EQ(r.wp[1].pos, from);
    EXPECT_EQ(r.wp[1].screen_x, 3);
    EXPECT_EQ(r.wp[0].lane, 10);
    EXPECT_EQ(r.wp[1].lane, 0);   // the last waypoint has no leg
}

}  // namespace
}  // namespace orveld::mainwindowtest
