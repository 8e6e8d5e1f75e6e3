// The callbacks that the subsystems leave to the program, as the started program answers them: the lost-target
// notice of the target ageing, the tide window's local-time caption from the language file, the refused empty
// name of the manual updates' "Modified By", the screenshots window's "Show", the NAVTEX station selection of
// the reception, and the turn geometry's view of the main window (the monitored route's wheel-over distance,
// the point under the pointer while a route is drawn, the turn warning's waypoint-error panel).
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace mainwindowtest;

class ProgramCallbacksTest : public ProgramWindowsTest {
protected:
    template <class W>
    W* window(const char* name) {
        return qobject_cast<W*>(windows[name].get());
    }
};

TEST_F(ProgramCallbacksTest, AnAisTargetThatBecomesLostGivesTheLostTargetNotice) {
    startUp(*form);
    Arpa_typ& t = targetTable()[7];
    t.id = 257000001;
    t.kind = kTargetAisVessel;
    t.state = 'A';
    t.activated = 1;
    t.age = 120;   // one more second and an AIS vessel under way is lost
    CopyText(t.name, "GONE");
    std::snprintf(ScratchText, kScratchTextSize, "%s", "");
    form->iTimers1Timer3();
    ASSERT_EQ(t.state, 'L');
    EXPECT_STREQ(ScratchText, "Lost near Ais: GONE");

    // A target that sent no name is named by its MMSI.
    Arpa_typ& unnamed = targetTable()[9];
    unnamed = t;
    unnamed.state = 'A';
    unnamed.age = 120;
    unnamed.id = 257000009;
    unnamed.ais_mmsi = 257000009;
    CopyText(unnamed.name, "");
    std::snprintf(ScratchText, kScratchTextSize, "%s", "");
    form->iTimers1Timer3();
    ASSERT_EQ(unnamed.state, 'L');
    EXPECT_STREQ(ScratchText, "Lost near Ais: 257000009");

    // "Standby Mode" keeps it quiet.
    Arpa_typ& other = targetTable()[8];
    other = t;
    other.state = 'A';
    other.age = 120;
    CopyText(other.name, "QUIET");
    mainWindowState().NoAlarmChecked = true;
    form->ckNoAlarm->setChecked(true);
    std::snprintf(ScratchText, kScratchTextSize, "%s", "");
    form->iTimers1Timer3();
    ASSERT_EQ(other.state, 'L');
    EXPECT_STREQ(ScratchText, "");
}

TEST_F(ProgramCallbacksTest, TheTideCaptionInLocalTimeEndsInTheLanguageFilesLabel) {
    home.writeFile("english.lng", "[AuxText]\r\n10=(zone time)\r\n");
    startUp(*form);
    auto* tide = window<TTideWin>("TTideWin");
    ASSERT_NE(tide, nullptr);
    chartengine::GeoObject station;
    station.classCode = chartengine::kClassTideTimeSeries;
    station.attributes = {{chartengine::kAttrHighLowWater, com::Variant::fromString("20240310T2000,1.0,20240311T0200,3.0")},
                          {chartengine::kAttrObjectName, com::Variant::fromString("Fixture")},
                          {chartengine::kAttrStationTimeDifference, com::Variant::fromDouble(-1.0)}};
    tide->m_rbTimeLocal->setChecked(true);
    ASSERT_TRUE(tide->ShowTideObject(station));
    EXPECT_EQ(tide->windowTitle(), " Fixture  (zone time)");
    tide->m_rbTimeGMT->click();
    EXPECT_EQ(tide->windowTitle(), " Fixture  (GMT)");
    tide->hide();
}

TEST_F(ProgramCallbacksTest, AnEmptyNameInModifiedByIsRefusedWithItsMessage) {
    startUp(*form);
    auto* updates = qobject_cast<catalogue::TFormMU*>(QtLanguageTargets::window("TFormMU"));
    ASSERT_NE(updates, nullptr);
    std::vector<std::string> messages;
    updates->MessageHookForTesting = [&](const QString& text, int) {
        messages.push_back(text.toStdString());
        return 1;
    };
    auto* modifiedBy = updates->findChild<catalogue::TFormMUModifiedBy*>();
    ASSERT_NE(modifiedBy, nullptr);
    modifiedBy->Combo()->setEditText(QString());
    modifiedBy->Combo()->setCurrentIndex(-1);
    EXPECT_FALSE(modifiedBy->Accept());
    EXPECT_EQ(messages, std::vector<std::string>{"Name is Mandatory Attribute"});
    EXPECT_TRUE(modifiedBy->RespondentName.empty());
}

TEST_F(ProgramCallbacksTest, ShowScreenShowsTheScreenshotInThePictureViewer) {
    startUp(*form);
    const std::string name = "260105021000.jpg", newer = "260105021500.jpg";
    QImage shot(320, 200, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    std::filesystem::create_directories(home.path() / "Screens");
    ASSERT_TRUE(shot.save(QString::fromStdString((home.path() / "Screens" / name).string()), "JPG"));
    ASSERT_TRUE(shot.scaled(160, 100).save(QString::fromStdString((home.path() / "Screens" / newer).string()), "JPG"));
    auto* screens = window<TScreenDlg>("TScreenDlg");
    ASSERT_NE(screens, nullptr);
    screens->show();
    screens->ButtonList->click();
    ASSERT_TRUE(screens->ListShown());
    ASSERT_EQ(screens->ListBoxScreens->count(), 2);
    screens->ListBoxScreens->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(screens->ButtonShowScreen->isEnabled());
    screens->ButtonShowScreen->click();
    auto* viewer = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle().toStdString(), name);
    EXPECT_EQ(viewer->pictureSize(), shot.size());
    EXPECT_TRUE(viewer->ButtonRemovePic->isHidden()) << "a screenshot has no picture link to remove";
    // The shown viewer follows the chosen row.
    screens->ListBoxScreens->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(viewer->windowTitle().toStdString(), newer);
    EXPECT_EQ(viewer->pictureSize(), QSize(160, 100));
    // The viewer goes with the window.
    screens->close();
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ProgramCallbacksTest, NavtexMessagesComeInOnlyFromTheSelectedStationsTransmitters) {
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[Setup]\r\nshow_navtex=1\r\n");
    home.writeFile("NavtexStations.txt", "");
    startUp(*form);
    ASSERT_TRUE(settingsImage().get(SettingsFields::show_navtex));
    const auto send = [](const std::string& code, int frequency) {
        const std::string bytes = sentence("$CRNRX,001,001,00," + code + "," + std::to_string(frequency) +
                                           ",093000.00,04,01,2026,,,A,ZCZC_" + code + "^0D^0AGALE_WARNING_");
        (void)inputParser().Parse(2, bytes.data(), bytes.size());
    };
    const auto stored = [](const std::string& code) {
        const auto& records = navtexRing().records;
        return std::any_of(records.begin(), records.end(), [&](const navtexmsgtyp& m) { return m.code == code; });
    };
    // Before any station is selected a warning is kept, whichever transmitter sent it.
    send("XA11", 2);
    EXPECT_TRUE(stored("XA11"));
    // One station selected: "N" on 490 kHz, "B" on 518 kHz.
    NavtexStation& station = navtexStations()[0];
    station.name = "ROGALAND";
    station.ident1 = 'B';
    station.ident2 = 'N';
    station.selected = true;
    send("NA12", 1);
    send("BA13", 2);
    send("XA14", 1);   // a transmitter no selected station has
    send("NA15", 2);   // "N" is the station's letter on 490 kHz only
    send("XA16", 3);   // 4209 kHz is not filtered
    EXPECT_TRUE(stored("NA12"));
    EXPECT_TRUE(stored("BA13"));
    EXPECT_FALSE(stored("XA14"));
    EXPECT_FALSE(stored("NA15"));
    EXPECT_TRUE(stored("XA16"));
}

TEST_F(ProgramCallbacksTest, TheMonitoredRoutesActiveWaypointGivesTheAutopilotItsWheelOverDistance) {
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[Setup]\r\ntc_ap_type=2\r\n");
    startUp(*form);
    R_typ* route = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01030.000,E", "5940.000,N,01050.000,E"});
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route, &Route1());
    route->def_turn = 50;   // 0.5 NM
    settingsImage().set(SettingsFields::wol_dist, std::int16_t{20});
    mainWindowState().RouteActivated = true;
    routeMonitor().state.ActiveWp = 1;
    RecomputeRouteGeometry();
    double distanceNm = 0, bearing = 0;
    RhumbLineDistanceBearing(distanceNm, bearing, route->wp[1].pos, route->wp[1].turn_start);
    ASSERT_GT(distanceNm, 0.4);
    ASSERT_NE(sensorLinks().autopilot, nullptr);
    EXPECT_EQ(sensorLinks().autopilot->WheelOverDistanceMetres(), static_cast<int>(distanceNm * 1851.8518f));

    // Without a monitored route the distance stays where it was.
    const int before = sensorLinks().autopilot->WheelOverDistanceMetres();
    mainWindowState().RouteActivated = false;
    route->def_turn = 100;
    RecomputeRouteGeometry();
    EXPECT_EQ(sensorLinks().autopilot->WheelOverDistanceMetres(), before);
}

// Route drawing on the chart of the real main window.
class RouteDrawingCallbacksTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        resetObjectEditStateForTesting();
    }
    void TearDown() override {
        resetObjectEditStateForTesting();
        ChartWindowTest::TearDown();
    }
    static void press(QWidget* w, int x, int y) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    bool ready(TForm1& form) {
        if (!start(form)) return false;
        const bool shown = waitFor([&] {
            form.iTimers1Timer1();
            return chartDisplayValues().DisplayScale != 0;
        });
        for (int i = 0; i < 5 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        return shown;
    }
    // The route tool's "Draw" and one waypoint placed at each point.
    static void drawRoute(TForm1& form, const std::vector<QPoint>& points) {
        form.toolButton("RouteBtn")->click();
        form.routeBarWiring()->button("btnDrawRt")->click();
        for (const QPoint& p : points) {
            form.chartInput().MapBoxMouseMove(p.x(), p.y());
            press(form.MapPanel, p.x(), p.y());
        }
    }
};

TEST_F(RouteDrawingCallbacksTest, TheLegBeingDrawnEndsAtThePointUnderThePointer) {
    TForm1 form;
    ASSERT_TRUE(ready(form));
    drawRoute(form, {{300, 200}, {420, 220}});
    R_typ& route = *EditedRoute();
    ASSERT_EQ(route.state, 2);
    ASSERT_EQ(route.count, 2);
    form.chartInput().MapBoxMouseMove(520, 330);
    form.RefreshDisplay(false);
    const GeoPoint pointer = chartInputState().CursorPos;
    ASSERT_NE(pointer, GeoPoint{});
    EXPECT_EQ(route.wp[2].turn_start, pointer) << "the rubber-band leg runs to the pointer, not to 0 N 0 E";
}

TEST_F(RouteDrawingCallbacksTest, ATurnThatCannotBeSailedShowsTheWaypointErrorPanelWhileDrawing) {
    TForm1 form;
    ASSERT_TRUE(startOnCell(form));   // the harbour band: legs of a few cables
    drawRoute(form, {{300, 200}, {420, 200}});
    R_typ& route = *EditedRoute();
    ASSERT_EQ(route.count, 2);
    ASSERT_NE(form.WpErrPanel, nullptr);
    ASSERT_EQ(route.wp[1].turn_radius, 0) << "the waypoint turns with the route's radius";
    double legNm = 0, course = 0;
    RhumbLineDistanceBearing(legNm, course, route.wp[0].pos, route.wp[1].pos);
    // A radius of a twentieth of the first leg turns inside the legs: no warning.
    const auto small = static_cast<std::int16_t>(std::max(1.0, legNm * 100 / 20));
    route.def_turn = small;
    form.chartInput().MapBoxMouseMove(420, 320);
    form.RefreshDisplay(false);
    EXPECT_FALSE(form.WpErrPanel->isVisible());
    // Three times the first leg: the turn at the second waypoint starts before the first.
    ASSERT_LT(legNm * 300, 32000.0);
    route.def_turn = static_cast<std::int16_t>(legNm * 300);
    form.chartInput().MapBoxMouseMove(421, 321);
    form.RefreshDisplay(false);
    EXPECT_TRUE(form.WpErrPanel->isVisible());
    // Back to a turn that can be sailed: the panel goes again.
    route.def_turn = small;
    form.chartInput().MapBoxMouseMove(420, 320);
    form.RefreshDisplay(false);
    EXPECT_FALSE(form.WpErrPanel->isVisible());
}

}  // namespace
}  // namespace orveld
