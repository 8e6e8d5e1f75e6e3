// Shared helpers of the main-window tests: the program-wide state reset between tests, the start-up
// ticks, a configured ship for Mirrow.ini, and sentences closed with their checksum.
#pragma once

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/ViewChangeStep.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/SystemInit.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/overlays/SymbolBitmap.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TrackRecorder.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>
#include <vector>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace orveld::mainwindowtest {

// A ship with an MMSI other than the preset, so that the settings are saved.
inline constexpr const char* kConfiguredShip = "[ShipData]\r\nname=ORVELD DEMO\r\nmmsi=999000001\r\n";
// The separate start program that the watchdog check looks for does not run in tests: its alert off.
inline constexpr const char* kNoWatchdog = "[Setup]\r\nmonitor_alarm=0\r\n";

// body + "*hh\r\n" (IEC 61162-1 checksum).
inline std::string sentence(std::string body) {
    AppendNmeaChecksum(body);
    return body;
}

// The chart engine and one empty chart database installed in the program folder, so that the chart system
// starts (without them the start-up ends with the fatal chart-engine message).
// Own ship's stored position: the newest point of the past track in the settings image.
inline void storeOwnPosition(GeoPoint p) {
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::past_track_index, 1);
    s.write<std::int32_t>(SettingsFields::kPastTrackOffset, p.x);
    s.write<std::int32_t>(SettingsFields::kPastTrackOffset + 4, p.y);
}

inline void installTestCharts() {
    auto& registry = os::Registry::machine();
    (void)chartengine::RegisterChartEngine(registry);
    (void)chartengine::RegisterChartDatabase(registry, "TestENC", "Charts\\TestENC", "Empty test database");
    // The mark pictures the session step loads (without them the start-up ends with "Load bmp" 1).
    const std::string bmp = MakeSymbolBitmap();
    std::ofstream(os::programFolder() / "symbols4.bmp", std::ios::binary).write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
}

inline void resetProgramState() {
    resetChartViewSignalsForTesting();
    FormsCreated = false;
    SettingsStatus = -1;
    resetSettingsImageForTesting();
    resetMainSettingsForTesting();
    resetNavtexForTesting();
    resetSystemInitialisedForTesting();
    resetSettingsSaveStateForTesting();
    resetFatalStopForTesting();
    resetSensorTimeoutsForTesting();
    resetOwnShipStateForTesting();
    inputParser().reset();
    resetObjectDatabaseForTesting();
    resetTrackRecorderForTesting();
    resetChartInputStateForTesting();
    resetRouteBuffersForTesting();
    resetRequestFlagsForTesting();
    resetMainWindowStateForTesting();
    resetChartDisplayValuesForTesting();
    resetOverlayContextForTesting();
    resetDataPanelsForTesting();
    resetScaleControlStateForTesting();
    resetPresentationStateForTesting();
    resetChartLightTablesForTesting();
    resetOverlayButtonsStateForTesting();
    resetMonitorControlStateForTesting();
    resetMessagePanelStateForTesting();
    resetViewChangeValuesForTesting();
    resetBearingToolStateForTesting();
    resetToolClickStateForTesting();
    resetChartInputStateForTesting();
    targetTable().InitSlots();
    targetTable().SelectedTarget = -1;
}

// Runs the start-up ticks of the once-a-second timer until the start-up has finished.
inline void startUp(TForm1& form) {
    FormsCreated = true;
    for (int i = 0; i < 4 && form.startup().phase() != StartupPhase::Running; ++i) form.iTimers1Timer3();
    ASSERT_EQ(form.startup().phase(), StartupPhase::Running);
}

// The shown widgets among the direct children of a parent, after the layout settled, lie apart.
inline void ExpectShownChildrenApart(QWidget* parent) {
    QApplication::processEvents();
    if (parent->layout()) parent->layout()->activate();
    std::vector<QWidget*> shown;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow()) shown.push_back(w);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << parent->objectName().toStdString() << ": " << shown[i]->objectName().toStdString() << " over "
                << shown[j]->objectName().toStdString();
}

// Opens a registered window as its user does: the target window shows a target and the alert list comes
// through the main window; any other window is shown.
inline void showAsItsUserDoes(TForm1& form, const std::string& name, QWidget* w)
{
    if (name == "TArpaDlg") {
        if (auto* t = qobject_cast<TArpaDlg*>(w)) t->ShowTarget();
    } else if (name == "TAlarmList") {
        form.ShowAlarmList();
    } else {
        w->show();
    }
}

}  // namespace orveld::mainwindowtest
