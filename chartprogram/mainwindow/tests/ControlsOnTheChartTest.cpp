// The scale, presentation and light controls on the real main window over the test cells AA500003 and
// GB5X01NW: the options the chart views read back after the controls, the band buttons, and the lights of
// GB5X01NW as the view-change step fetches them.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/ChartWindowFixture.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace orveld {
namespace {

using namespace mainwindowtest;

std::int32_t option(const MapView& v, std::int32_t code)
{
    com::Variant value;
    if (v.GetViewProperty(code, &value) != com::S_OK) return -999;
    if (const auto i = value.toInt32()) return *i;
    if (const auto d = value.toDouble()) return static_cast<std::int32_t>(*d);
    return -998;
}

class ControlsOnTheChartTest : public ChartWindowTest {};

TEST_F(ControlsOnTheChartTest, StdBaseSafetyAndInt1ReachTheViews)
{
    TForm1 form;
    ASSERT_TRUE(start(form));
    MapView& map = *form.g_map();
    PresentationControls& p = form.presentationControls();
    // Std: item 6 only, category 1, S 52 and text scale 1.0.
    p.StdExecute(true);
    EXPECT_EQ(map.displayCategory, 1);
    EXPECT_EQ(option(map, 10), 1);
    EXPECT_EQ(option(map, 14), 1);   // item 6
    EXPECT_EQ(option(map, 11), 0);   // item 10
    EXPECT_EQ(option(map, 77), 0);   // S 52
    EXPECT_EQ(presentationState().TextScaleCaption, "x1.0");
    EXPECT_EQ(form.cklChart->item(6)->checkState(), Qt::Checked);
    EXPECT_EQ(form.cklChart->item(0)->checkState(), Qt::Unchecked);
    // Base: whatever its stored set holds, items 2, 3, 4, 7, 8, 9, 14, 16, 17, 18 stay off.
    for (int i = 1; i <= kChartItems; ++i) settingsImage().set(SettingsFields::show_1, i, true);
    p.BaseClick();
    EXPECT_EQ(map.displayCategory, 0);
    EXPECT_EQ(option(map, 17), 1);   // item 4 off
    EXPECT_EQ(option(map, 74), 1);   // item 8 off
    EXPECT_EQ(option(map, 21), 1);   // item 16 off
    EXPECT_EQ(option(map, 6), 0);    // item 17 off
    EXPECT_EQ(option(map, 60), 0);   // item 18 off
    EXPECT_EQ(option(map, 11), 1);   // item 10 from the stored set
    // Draught 95 dm with safe_depth 10: safety 5 becomes 10 on the overview at once.
    settingsImage().set(SettingsFields::draught, 95);
    settingsImage().set(SettingsFields::safe_depth, static_cast<std::int16_t>(10));
    // Chosen in the box as the operator does: the box then shows the safer contour taken.
    form.cbSafety->setCurrentIndex(0);
    emit form.cbSafety->activated(0);
    EXPECT_EQ(option(*form.g_mini(), 1), 10);
    EXPECT_EQ(form.cbSafety->currentIndex(), 5);
    // INT 1 disables item 17 in the list.
    p.Int1Click(true);
    EXPECT_EQ(option(map, 77), 1);
    EXPECT_FALSE(form.cklChart->item(17)->flags() & Qt::ItemIsEnabled);
    // Item 20 raises the time-limited caution, unchecking clears it.
    AlarmManager* alarms = GetAlarmManager();
    ASSERT_NE(alarms, nullptr);
    const auto cautions = [alarms] {
        int a = 0, w = 0, c = 0;
        alarms->CountAlerts(&a, &w, &c);
        return c;
    };
    // The Base set above held item 20: the caution is up.
    const int shown = cautions();
    ASSERT_GE(shown, 1);
    p.ChartItemToggled(20, false);
    p.ApplyChartPresentation();
    EXPECT_EQ(cautions(), shown - 1);
    p.ChartItemToggled(20, true);
    p.ApplyChartPresentation();
    EXPECT_EQ(cautions(), shown);
    form.ExitExecute();
}

TEST_F(ControlsOnTheChartTest, LightsOfGB5X01NWThroughTheViewChange)
{
    TForm1 form;
    ASSERT_TRUE(start(form));
    MapView& map = *form.g_map();
    const auto gb = map.databases[0].drawDatabase->CellByName("GB5X01NW");
    ASSERT_TRUE(gb);
    auto& checks = presentationState().Checks;
    for (int i : {10, 11, 12, 13}) checks[static_cast<std::size_t>(i)] = true;
    GeoPoint centre{gb->extent.centreLon(), (gb->extent.lat1 + gb->extent.lat2) / 2};
    map.BeginUpdate();
    ASSERT_TRUE(map.SetCenter(&centre));
    chartDisplayValues().ScaleIndex = 8;   // 1:50000
    form.SetChartScale(false);
    map.EndUpdate(false);
    ASSERT_TRUE(settled(map));
    requestFlags().ViewAreaChanged = true;
    form.iTimers1Timer1();
    EXPECT_EQ(chartDisplayValues().DisplayScale, 50000);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 8);
    EXPECT_EQ(form.ZoomPanel->text(), "1:50000");
    const ChartLightTables& t = chartLightTables();
    ASSERT_GT(t.LightCount, 0);
    ChartLights& lights = form.chartLights();
    for (int i = 0; i < t.LightCount; ++i) EXPECT_EQ(lights.LightCharacterText(i), LightCharacterTextOf(t.LightRecords[static_cast<std::size_t>(i)]));
    // A sector test and a flash step over the lights in view.
    lights.UpdateLightSectorVisibility();
    // Picks: the nearest light is selected; a second pick with the same button releases it.
    const TChartLightEntry first = t.LightRecords[0];
    ASSERT_TRUE(lights.PickLight(0, QPoint(first.screenX, first.screenY)));
    EXPECT_TRUE(t.SelectedLights[2].inUse);
    EXPECT_EQ(t.SelectedLights[2].position, (GeoPoint{first.x, first.y}));
    ASSERT_TRUE(lights.PickLight(0, QPoint(first.screenX, first.screenY)));
    EXPECT_FALSE(t.SelectedLights[2].inUse);
    form.ExitExecute();
}

TEST_F(ControlsOnTheChartTest, BandButtonsFollowTheCellsAtTheCentre)
{
    TForm1 form;
    ASSERT_TRUE(start(form));
    const auto gb = form.g_map()->databases[0].drawDatabase->CellByName("GB5X01NW");
    ASSERT_TRUE(gb);
    GeoPoint centre{gb->extent.centreLon(), (gb->extent.lat1 + gb->extent.lat2) / 2};
    form.g_map()->BeginUpdate();
    ASSERT_TRUE(form.g_map()->SetCenter(&centre));
    form.scaleControl().SelectBand(5);
    form.g_map()->EndUpdate(false);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, 7);
    EXPECT_EQ(form.g_map()->scale, 30000u);
    ASSERT_TRUE(settled(*form.g_map()));
    ASSERT_EQ(form.g_map()->centreLon, centre.x);
    requestFlags().ViewAreaChanged = true;
    form.iTimers1Timer1();
    // The test cells are official ENC cells: their band's button carries "ENC 1:" and their scale.
    bool enc = false;
    for (const std::string& hint : scaleControlState().BandHints) enc = enc || hint.rfind("ENC 1:", 0) == 0;
    EXPECT_TRUE(enc) << scaleControlState().BandHints[4] << " | " << scaleControlState().BandHints[5] << " | " << scaleControlState().BandHints[6];
    EXPECT_EQ(form.toolButton("Wbtn")->isEnabled(), true);
    form.ExitExecute();
}

TEST_F(ControlsOnTheChartTest, MessagePanelStandsOnTheChartsFootAndAnswers)
{
    TForm1 form;
    ASSERT_TRUE(start(form));
    form.iTimers1->setEnabled(1, true);   // the layout runs once the main tick does
    form.messagePanel().ShowMessagePanel("Charts found", "", 3, -1, true, 0, "", "Load");
    ASSERT_TRUE(form.PanelMessage->isVisible());
    EXPECT_EQ(form.PanelMessage->height(), 41);
    EXPECT_FALSE(form.PanelMessageButton2->isVisible());
    EXPECT_EQ(form.PanelMessageButton1->text(), "Load");
    // Nothing stands at the bottom of the chart: the panel sits on the window's foot, centred over the chart.
    EXPECT_EQ(form.PanelMessage->y() + form.PanelMessage->height(), form.PanelMessage->parentWidget()->height());
    EXPECT_EQ(form.PanelMessage->x(), (form.MainPanel->x() - (form.ToolBar2->isVisible() ? form.ToolBar2->width() : 0)) / 2 - 250);
    form.PanelMessageButton1->click();
    EXPECT_FALSE(form.PanelMessage->isVisible());
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
