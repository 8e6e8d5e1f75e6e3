// The main window's start-up, saving and exit against a temporary program folder: the real
// InitSystem, SaveSettings and ShutdownSystem run; message boxes and the power-off are faked.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/LanguageMessageHost.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Power.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace orveld {
namespace {

using namespace std::chrono_literals;
using namespace mainwindowtest;

class MainWindowStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        mainwindowtest::installTestCharts();
        serial::clearDevicePaths();
        // No test may reach a real serial device.
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        os::setShutdownRunnerForTesting([this](const std::string&, const std::vector<std::string>&) {
            ++powerOffs;
            return true;
        });
    }
    void TearDown() override {
        os::setShutdownEnabled(false);
        os::setShutdownRunnerForTesting(nullptr);
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        DestroySplash();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }

    void removeSavedFiles() const {
        std::filesystem::remove(home.path() / "dta4.res");
        std::filesystem::remove(home.path() / "Mirrow.ini");
    }

    testing::TempProgramFolder home;
    std::vector<os::MessageBoxRequest> boxes;
    int powerOffs = 0;

private:
    std::filesystem::path m_cwd;
};

// The record the configuration program reads back: block, marker 1234 at 20024, CRC.
void expectSettingsRecord(const testing::TempProgramFolder& home) {
    ASSERT_TRUE(home.exists("dta4.res"));
    const std::string bytes = home.readFile("dta4.res");
    ASSERT_EQ(bytes.size(), 20032u);
    std::int32_t marker = 0;
    std::memcpy(&marker, bytes.data() + 20024, sizeof marker);
    EXPECT_EQ(marker, 1234);
    SettingsImage read;
    EXPECT_EQ(readSettingsRecordBytes(read, bytes, true), SettingsRecordStatus::Valid);
    EXPECT_EQ(read.get(SettingsFields::mmsi), 999000001);
}

TEST_F(MainWindowStartupTest, StartUpCreatesTheFoldersAndSavesWhenTheShipIsConfigured) {
    home.writeFile("Mirrow.ini", kConfiguredShip);
    TForm1 form;
    form.show();
    startUp(form);

    EXPECT_TRUE(SystemInitialised());
    for (const char* folder : {"Log", "Temp", "Data", "Info", "Screens", "Replay", "Data_A"})
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / folder)) << folder;
    EXPECT_EQ(settingsImage().get(SettingsFields::mmsi), 999000001);
    // The start-up saves once when it finishes.
    expectSettingsRecord(home);

    // The 10 s timer saves both files again.
    removeSavedFiles();
    form.iTimers1Timer4();
    expectSettingsRecord(home);
    ASSERT_TRUE(home.exists("Mirrow.ini"));
    EXPECT_FALSE(home.readFile("Mirrow.ini").empty());

    // So does the exit command, which also shuts the system down and stops every timer.
    removeSavedFiles();
    form.ExitExecute();
    expectSettingsRecord(home);
    EXPECT_TRUE(home.exists("Mirrow.ini"));
    for (int n = 1; n <= MainTimers::kCount; ++n) EXPECT_FALSE(form.iTimers1->enabled(n)) << n;
    EXPECT_EQ(powerOffs, 0);   // the platform's power-off is not enabled

    // A second exit does nothing.
    removeSavedFiles();
    form.ExitExecute();
    EXPECT_FALSE(home.exists("dta4.res"));
}

TEST_F(MainWindowStartupTest, NothingIsSavedWhileTheMmsiIsThePreset) {
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_EQ(settingsImage().get(SettingsFields::mmsi), kPresetMmsi);
    form.iTimers1Timer4();
    form.ExitExecute();
    EXPECT_FALSE(home.exists("dta4.res"));
    EXPECT_FALSE(home.exists("Mirrow.ini"));
}

TEST_F(MainWindowStartupTest, ClosingTheWindowRunsTheExitCommandUnlessTheStationLinkDeclines) {
    // The station link reports itself active: the exit command declines and the window stays open.
    std::filesystem::copy_file(ORVELD_FAKE_STATION_LINK_LIBRARY, home.path() / "libVESLO.so");
    ASSERT_TRUE(keyboard::BindOptionalLibraries(1).stationLink);
    TForm1 form;
    FormsCreated = true;
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.shuttingDown());

    std::filesystem::remove(home.path() / "libVESLO.so");
    ASSERT_FALSE(keyboard::BindOptionalLibraries(1).stationLink);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(form.shuttingDown());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowStartupTest, NothingIsSavedBeforeTheStartUpIsComplete) {
    home.writeFile("Mirrow.ini", kConfiguredShip);
    TForm1 form;
    FormsCreated = true;
    form.iTimers1Timer4();
    form.ExitExecute();
    EXPECT_FALSE(home.exists("dta4.res"));
}

// Found 2026-12 by a newcomer's run: with both settings files damaged the program started silently on
// defaults, and saves into a folder that could not be written were only logged, every 10 s.
TEST_F(MainWindowStartupTest, LostSettingsAreShownOnceAndStayInTheStatusBar) {
    home.writeFile("dta4.res", std::string(5000, '\x33'));
    home.writeFile("Mirrow.ini", std::string("\x00\x01\x02 not settings", 17));
    TForm1 form;
    form.show();
    startUp(form);
    // Beside the screen-size note of the offscreen test screen, one box says the settings are lost.
    const auto lost = std::count_if(boxes.begin(), boxes.end(), [](const auto& b) { return b.caption == "Settings lost"; });
    EXPECT_EQ(lost, 1);
    boxes.clear();
    EXPECT_TRUE(form.settingsStatusText().startsWith("Settings lost: default settings in use"));
    auto* label = form.findChild<QLabel*>("SettingsStatus");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), form.settingsStatusText());
    form.iTimers1Timer4();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowStartupTest, FailingSavesAreShownOncePerChangeOfState) {
    home.writeFile("Mirrow.ini", kConfiguredShip);
    TForm1 form;
    form.show();
    startUp(form);
    boxes.clear();   // the screen-size note of the offscreen test screen
    EXPECT_TRUE(form.settingsStatusText().isEmpty());
    // The record can no longer be written (a folder in its way: this test runs as any user).
    std::filesystem::remove(home.path() / "dta4.res");
    std::filesystem::create_directory(home.path() / "dta4.res");
    std::filesystem::create_directory(home.path() / "dta4.res" / "keep");
    for (int i = 0; i < 3; ++i) form.iTimers1Timer4();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Settings not saved");
    EXPECT_NE(boxes[0].text.find("dta4.res"), std::string::npos);
    EXPECT_EQ(form.settingsStatusText(), "Settings not saved: dta4.res");
    EXPECT_TRUE(form.findChild<QLabel*>("SettingsStatus")->isVisible());
    // Writable again: the warning goes, without a box.
    std::filesystem::remove_all(home.path() / "dta4.res");
    form.iTimers1Timer4();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(form.settingsStatusText().isEmpty());
    EXPECT_FALSE(form.findChild<QLabel*>("SettingsStatus")->isVisible());
    expectSettingsRecord(home);
}

TEST_F(MainWindowStartupTest, NavtexMessagesAreLoadedAndSavedWhenShown) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        resetProgramState();
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[Setup]\r\nshow_navtex=" + (shown ? "1" : "0") + "\r\n");
        home.writeFile("NavtexStations.txt", "");
        home.writeFile("Navtex.txt", "## 1 0 AA01 46000.500000 0 0 0 0 0 12\r\nGALE WARNING\r\n");
        TForm1 form;
        form.show();
        startUp(form);
        ASSERT_EQ(settingsImage().get(SettingsFields::show_navtex), shown);
        const auto& records = navtexRing().records;
        const bool loaded = std::any_of(records.begin(), records.end(),
                                        [](const navtexmsgtyp& m) { return m.text.find("GALE") != std::string::npos; });
        EXPECT_EQ(loaded, shown);
        std::filesystem::remove(home.path() / "Navtex.txt");
        form.iTimers1Timer4();
        EXPECT_EQ(home.exists("Navtex.txt"), shown);
        if (shown) {
            EXPECT_NE(home.readFile("Navtex.txt").find("GALE"), std::string::npos);
        }
    }
}

TEST_F(MainWindowStartupTest, OnlyExitWithBothAnswersYesSwitchesTheComputerOff) {
    struct Case {
        const char* what;
        bool shutdownEnabled;
        bool fromButton;
        std::vector<os::MessageResult> answers;
        bool ended;
        int powerOffs;
        bool serviceMode = false;   // the installation's Mirrow.ini says service_mode=1
    };
    const Case cases[] = {
        {"gate off, both Yes", false, true, {os::MessageResult::Yes, os::MessageResult::Yes}, true, 0},
        {"gate on, both Yes", true, true, {os::MessageResult::Yes, os::MessageResult::Yes}, true, 1},
        {"gate on, first No", true, true, {os::MessageResult::No}, false, 0},
        {"gate on, second No", true, true, {os::MessageResult::Yes, os::MessageResult::No}, false, 0},
        {"gate on, window closed", true, false, {}, true, 0},
        {"gate on, service mode, Yes", true, true, {os::MessageResult::Yes}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        powerOffs = 0;
        if (c.serviceMode) home.writeFile("Mirrow.ini", "[Setup]\r\nservice_mode=1\r\n");
        TForm1 form;
        form.show();
        startUp(form);
        std::vector<os::MessageResult> answers = c.answers;
        std::vector<std::string> asked;
        os::setMessageBoxHandler([&](const os::MessageBoxRequest& r) {
            asked.push_back(r.text);
            if (answers.empty()) return os::MessageResult::No;
            const auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        os::setShutdownEnabled(c.shutdownEnabled);
        form.ExitExecute(c.fromButton ? form.toolButton("ExitBtn") : nullptr);
        EXPECT_EQ(form.shuttingDown(), c.ended);
        EXPECT_EQ(powerOffs, c.powerOffs);
        EXPECT_EQ(asked.size(), c.fromButton ? std::max<std::size_t>(1, c.answers.size()) : 0u);
        // A declined exit leaves the program running: timers on, ports and sockets as they were.
        EXPECT_EQ(form.iTimers1->enabled(1), !c.ended);
        if (c.fromButton && c.answers.size() == 2) {
            EXPECT_EQ(asked[1], "Do you really want to switch off Orveld computer ?");
        }
        os::setShutdownEnabled(false);
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
}

TEST_F(MainWindowStartupTest, AFatalMessageEndsTheProgramButNeverSwitchesTheComputerOff) {
    TForm1 form;
    form.show();
    startUp(form);
    os::setShutdownEnabled(true);
    // The localised-message service's fatal path.
    languageMessageHost().stopAllTimers();
    for (int n = 1; n <= MainTimers::kCount; ++n) EXPECT_FALSE(form.iTimers1->enabled(n)) << n;
    EXPECT_FALSE(form.iThreadTimers1->enabled(2));
    languageMessageHost().exitAfterFatalMessage();
    EXPECT_TRUE(form.shuttingDown());
    EXPECT_EQ(powerOffs, 0);
    os::setShutdownEnabled(false);
}

TEST_F(MainWindowStartupTest, WindowsOfTheMenuAndTheAlertManagerAreReached) {
    FormRegistry forms;
    RegisterProgramForms(forms);
    const auto order = forms.creationOrder();
    ASSERT_EQ(order, (std::vector<std::string_view>{"TForm1", "TSymbDlg", "TArpaDlg", "TTrackDlg", "TDbObj",
                                                    "TQueryDlg", "TPositionDlg", "TSimDlg", "TSarDlg", "TWpDlg", "TTideWin",
                                                    "TCM93Inspector",
                                                    "TAisDbDlg", "TReplayDlg", "TDlgFileEdit", "TSetupPort",
                                                    "TAlarmDlg", "TDockingForm", "TLegend", "TMarCalc", "TListDlg",
                                                    "TInt1Dic", "TAlarmList", "TAPForm",
                                                    "TSupplementaryDlg", "TdlgDBexport",
                                                    "TCRoutesDlg",
                                                    "TObjPic",
                                                    "TWeatherDlg2", "TDlgCopy",
                                                    "TNavtexDlg", "TAisListDlg", "TPiracyInfo", "TBrgList", "TFormMU", "TUpdateMsgDlg",
                                                    "TFormCCNewDBName", "TFormCCErrorReport", "TFormCC",
                                                    "TZocDlg",
                                                    "TScreenDlg", "TEtaList", "TCIMainWin", "TViewGroupsDlg"}));
    // Created in that order, as the entry does; destroyed in reverse order.
    std::vector<std::unique_ptr<QWidget>> all;
    for (auto name : order) all.push_back(forms.factory(name)());
    const auto windowOf = [&](std::string_view name) {
        return all[std::size_t(std::find(order.begin(), order.end(), name) - order.begin())].get();
    };
    // Switching the piracy set in the supplementary-data window shows and hides the piracy window, from engine 403 on.
    {
        auto* supplementary = qobject_cast<TSupplementaryDlg*>(windowOf("TSupplementaryDlg"));
        ASSERT_NE(supplementary, nullptr);
        ASSERT_TRUE(supplementary->piracyWindow);
        QWidget* piracy = windowOf("TPiracyInfo");
        const std::int32_t engine = ChartEngineVersion;
        ChartEngineVersion = 402;
        supplementary->piracyWindow(true);
        EXPECT_FALSE(piracy->isVisible());
        ChartEngineVersion = 403;
        supplementary->piracyWindow(true);
        EXPECT_TRUE(piracy->isVisible());
        supplementary->piracyWindow(false);
        EXPECT_FALSE(piracy->isVisible());
        ChartEngineVersion = engine;
    }
    // The windows this test looks at: the main window, the sensor-input status window, the alert list.
    std::vector<QWidget*> windows{all[0].get(), windowOf("TSetupPort"), windowOf("TAlarmList")};
    auto* form = qobject_cast<TForm1*>(windows[0]);
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_EQ(form->alarmManager(), nullptr);
    startUp(*form);

    // The alert manager exists from the first start-up tick and is the program's instance.
    ASSERT_NE(form->alarmManager(), nullptr);
    EXPECT_EQ(GetAlarmManager(), form->alarmManager());

    // "Nmea input status" toggles the sensor-input status window.
    form->btnNmeaData->trigger();
    EXPECT_TRUE(windows[1]->isVisible());
    EXPECT_TRUE(form->btnNmeaData->isChecked());
    form->iTimers1Timer3();   // supervision refreshes the visible window
    form->btnNmeaData->trigger();
    EXPECT_FALSE(windows[1]->isVisible());
    EXPECT_FALSE(form->btnNmeaData->isChecked());

    // Sensor alerts reach the manager; the alert list shows them.
    ASSERT_NE(sensorLinks().alerts, nullptr);
    sensorLinks().alerts->RaiseAlert(1552, 552, "Sounder position mismatch in Setup/Sounder");
    EXPECT_FALSE(form->alarmManager()->GetAlerts().empty());
    form->actAlarmList->trigger();
    auto* list = qobject_cast<TAlarmList*>(windows[2]);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->AlertCopy().empty());

    windows.clear();
    while (!all.empty()) all.pop_back();
    EXPECT_EQ(GetAlarmManager(), nullptr);
    EXPECT_EQ(sensorLinks().alerts, nullptr);
}

TEST_F(MainWindowStartupTest, ObjectDatabaseOpensAtStartUpAndRecordsTheOwnTrack) {
    home.writeFile("Mirrow.ini", kConfiguredShip);
    TForm1 form;
    form.show();
    startUp(form);
    EXPECT_TRUE(home.exists("Data_A/id.dat"));
    EXPECT_TRUE(home.exists("Replay/aisinfo.dat"));
    EXPECT_TRUE(objectDatabase().IsOpen());
    EXPECT_GE(objectDatabase().StationRouteIdBase, 500000000u);
    EXPECT_EQ(userObjects().AllocateObjectId(kObjectTrack), 1001u);   // the interface is installed

    // A fix of position sensor 1 becomes the position in use on the 100 ms tick; the 10 s tick then
    // starts the day's track, and the supervision records it once a minute while the ship makes way.
    PositionSourceSlot& gps = ownShipState().positionSlot[0];
    gps.position = GeoPoint{deg2nrm(10.5), deg2nrm(59.5)};
    gps.fixQuality = 1;
    gps.sog = 11.0;
    RestartSensorTimeout(0, 10);
    RestartSensorTimeout(2, 10);
    requestFlags().PositionReceived = true;
    requestFlags().NewPositionData = true;
    for (int i = 0; i < 30 && !mainWindowState().PositionValid; ++i) form.iTimers1Timer1();
    EXPECT_TRUE(mainWindowState().PositionValid);
    EXPECT_DOUBLE_EQ(ownShipState().speedInUse, 11.0);
    form.iTimers1Timer4();
    const std::int32_t track = settingsImage().get(TrackRecordingFields::running_track_id);
    ASSERT_EQ(track, 1001);
    UserObjectRecord r;
    ASSERT_TRUE(userObjects().ReadObjectRecord(kObjectTrack, 1001, r));
    EXPECT_EQ(r.firstLatitude(), 35700000);

    form.ExitExecute();   // the running track's record is brought up to date, then the database closes
    EXPECT_FALSE(objectDatabase().IsOpen());
    objectDatabase().OpenUserDatabase(userDatabaseNames(home.path()));
    ASSERT_TRUE(objectDatabase().ReadObject(kObjectTrack, 1001, r));
    EXPECT_EQ(r.lastLatitude(), 35700000);
    UserPointRecord p;
    EXPECT_TRUE(userObjects().ReadPointRecord(1001, 2, p));   // the start's point and the exit's
    objectDatabase().CloseUserDatabase();
}

TEST_F(MainWindowStartupTest, SupervisionCountsTheDataAgesDownAndTellsTheAlertManager) {
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_NE(form.alarmManager(), nullptr);
    RestartSensorTimeout(12, 2);   // a depth just arrived
    EXPECT_EQ(form.alarmManager()->GetSensorState(12), 1);
    form.iTimers1Timer3();
    EXPECT_EQ(sensorTimeouts().value(12), 1);
    form.iTimers1Timer3();
    EXPECT_EQ(sensorTimeouts().value(12), 0);
    EXPECT_EQ(form.alarmManager()->GetSensorState(12), 0);
}

TEST_F(MainWindowStartupTest, SentencesOnAnActivePortReachTheOwnShipStateThroughThe100MsTimer) {
    testing::PtyPair pty;
    serial::setDevicePath(1, pty.slavePath());
    // The sensor table: position 1 = GGA on COM1; COM1 in use.
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                     "[NmeaPort]\r\nport_alarm=255\r\nsensor_port_1=1\r\nsensor_id_1=1\r\nport_active_1=1\r\n"
                                     "sensor_port_12=1\r\nsensor_id_12=1\r\n");
    TForm1 form;
    form.show();
    FormsCreated = true;
    form.iTimers1Timer3();   // InitSystem and the session step in one tick: the ports are opened there
    ASSERT_TRUE(portTable().IsOpen(0));
    EXPECT_FALSE(portTable().IsOpen(1));

    pty.write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_TRUE(tickUntil(form, [] { return requestFlags().PositionReceived; }));
    EXPECT_NEAR(ownShipState().positionSlot[0].position.y / kNrmPerDegree, 48.1173, 1e-4);
    EXPECT_NEAR(ownShipState().positionSlot[0].position.x / kNrmPerDegree, 11.51667, 1e-4);

    // AIS sentences on the AIS sensor's port go through the target dispatcher: the AIS data age restarts.
    EXPECT_TRUE(form.targetDispatcherInstalled());
    std::ifstream ais(testing::testDataFolder() / "ais" / "sample.aivdm");
    std::string vdm;
    while (std::getline(ais, vdm) && vdm.rfind("!AIVDM,1,1", 0) != 0) {}
    ASSERT_FALSE(vdm.empty());
    if (vdm.back() == '\r') vdm.pop_back();
    ASSERT_LE(sensorTimeouts().value(11), 0);
    pty.write(vdm + "\r\n");
    EXPECT_TRUE(tickUntil(form, [] { return sensorTimeouts().value(11) > 0; }));

    // The exit closes the ports.
    form.ExitExecute();
    EXPECT_FALSE(portTable().IsOpen(0));
}

TEST_F(MainWindowStartupTest, AnAlertRaisedBySensorCodeGoesOutOnTheAlarmPort) {
    // COM2 is the alarm port (index 1) in ALR mode.
    testing::PtyPair pty;
    serial::setDevicePath(2, pty.slavePath());
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) +
                                     "alarm_com_type=1\r\n[NmeaPort]\r\nport_active_2=1\r\nport_alarm=1\r\n");
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(1));
    ASSERT_TRUE(form.alarmOutputRunning());

    sensorLinks().alerts->RaiseAlert(1265, 265, "");   // wrong datum of position sensor 1: an alarm
    std::string written;
    // In ALR mode the alert list goes out on the alert manager's once-a-second step.
    for (int i = 0; i < 50 && written.find("ALR") == std::string::npos; ++i) {
        if (i % 10 == 0) form.iTimers1Timer3();
        written += pty.read(4096, 20ms);
    }
    EXPECT_NE(written.find("ALR,"), std::string::npos) << written;

    // The bridge alert system's heartbeat on the alarm port reaches the alert manager, which restarts
    // the heartbeat's data age with the interval plus 10 s.
    pty.write(sentence("$IIHBT,30,A,3"));
    EXPECT_TRUE(tickUntil(form, [] { return sensorTimeouts().value(20) > 0; }));
    EXPECT_EQ(sensorTimeouts().value(20), 40);

    // A remote autopilot alert (ALF) on the alarm port reaches the alert manager with its port and
    // is taken into the alert list.
    int alarmsBefore = 0, warningsBefore = 0, cautionsBefore = 0;
    GetAlarmManager()->CountAlerts(&alarmsBefore, &warningsBefore, &cautionsBefore, nullptr);
    pty.write(sentence("$APALF,1,1,0,124304.50,B,W,V,ANZ,18001,1,1,0,OFF HEADING"));
    int alarms = 0, warnings = 0, cautions = 0;
    EXPECT_TRUE(tickUntil(form, [&] {
        GetAlarmManager()->CountAlerts(&alarms, &warnings, &cautions, nullptr);
        return warnings > warningsBefore;
    }));
    EXPECT_EQ(warnings, warningsBefore + 1);
    EXPECT_TRUE(GetAlarmManager()->GetRemoteLinkActive());
    EXPECT_EQ(GetAlarmManager()->RejectedCommandCount(), 0);
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
