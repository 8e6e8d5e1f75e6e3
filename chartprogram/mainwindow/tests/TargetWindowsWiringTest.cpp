// The target windows in the main window: created by the entry's table, opened from the tool buttons
// and menu, refreshed by the timers, and the settings the main window keeps for them.
#include "MainWindowTestSupport.h"

#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/targets/TAisDbDlg.h"
#include "chartprogram/targets/TAisListDlg.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TSimDlg.h"
#include "chartprogram/userobjects/AisInfoStore.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"

#include <QtWidgets/QToolButton>
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTableWidget>

#include <array>
#include <string>
#include <filesystem>

namespace orveld {
namespace {

using namespace mainwindowtest;

class TargetWindowsWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        // The palette as a fresh program has it: not read yet when the windows are built.
        resetUiColoursForTesting();
        targetTable().InitSlots();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[Setup]\r\nRadar1Name=X-BAND\r\n");
        createWindows(true);
    }
    // The program's windows started; with buttonsDown the target buttons are stored down, else as the
    // settings record in the program folder has them.
    void createWindows(bool buttonsDown) {
        FormRegistry forms;
        RegisterProgramForms(forms);
        for (auto name : forms.creationOrder()) windows.push_back(forms.factory(name)());
        form = qobject_cast<TForm1*>(windows[0].get());
        ASSERT_NE(form, nullptr);
        form->show();
        if (buttonsDown)
            form->applyStoredSettingsForTesting = [] {
                SettingsImage& s = settingsImage();
                for (const Field<bool> f : {SettingsFields::ais_button_down, SettingsFields::radar_target1_button_down,
                                            SettingsFields::radar_target2_button_down})
                    s.set(f, true);
            };
        startUp(*form);
        wiring = form->targetWindows();
        ASSERT_NE(wiring, nullptr);
    }
    void TearDown() override {
        while (!windows.empty()) windows.pop_back();
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        DestroySplash();
        targetTable().InitSlots();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    Arpa_typ& vessel(int slot, std::int32_t mmsi, float distance) {
        Arpa_typ& r = targetTable()[slot];
        r = Arpa_typ{};
        r.id = r.ais_mmsi = mmsi;
        r.kind = kTargetAisVessel;
        r.distance = distance;
        r.activated = 1;
        r.speed = r.course = r.cpa = r.tcpa = kNotAvailable;
        r.heading10 = 4095;
        r.state = 'T';
        return r;
    }

    testing::TempProgramFolder home;
    std::vector<std::unique_ptr<QWidget>> windows;
    TForm1* form = nullptr;
    TargetWindowsWiring* wiring = nullptr;

private:
    std::filesystem::path m_cwd;
};

TEST_F(TargetWindowsWiringTest, TheListOpensFromTheAisButtonAndShowsATargetInTheTargetWindow) {
    EXPECT_EQ(&targetWindowHost(), static_cast<TargetWindowHost*>(wiring));
    ASSERT_NE(wiring->targetList(), nullptr);
    ASSERT_NE(wiring->targetWindow(), nullptr);
    vessel(4, 257000004, 2.0f);
    vessel(5, 257000005, 1.0f);

    wiring->AisBtnMouseDown(Qt::RightButton);
    TAisListDlg* list = wiring->targetList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->Grid->rowCount(), 2);
    EXPECT_EQ(list->Grid->item(0, 0)->text(), "(MMSI: 257000005)");

    list->GridMouseDown(2, 0, Qt::LeftButton);
    TArpaDlg* target = wiring->targetWindow();
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(target->ShownIndex(), 4);
    EXPECT_EQ(target->windowTitle(), "AIS target");
    // It opens at the chart's top-left corner: below the menu bar, the target buttons' bar and the tool bar,
    // covering none of them.
    const QPoint chartCorner = form->MapPanel->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(target->frameGeometry().topLeft(), chartCorner);
    for (const QWidget* bar : {static_cast<QWidget*>(form->menuBar()), form->ToolBar1,
                               static_cast<QWidget*>(form->findChild<QToolBar*>("ToolBar1"))}) {
        ASSERT_NE(bar, nullptr);
        const QRect onScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        EXPECT_FALSE(bar->isVisible() && onScreen.intersects(target->frameGeometry())) << bar->objectName().toStdString();
    }

    // The 10-second timer keeps the visible list current.
    vessel(6, 257000006, 0.5f);
    form->iTimers1Timer4();
    EXPECT_EQ(list->Grid->rowCount(), 3);

    // The supervision hides the target window once the target it shows is gone.
    targetTable().Release(4);
    form->iTimers1Timer3();
    EXPECT_FALSE(target->isVisible());
    // ... or once its slot went to a new target, which clears the selection.
    list->GridMouseDown(1, 0, Qt::LeftButton);
    ASSERT_TRUE(target->isVisible());
    targetTable().SelectedTarget = -1;
    form->iTimers1Timer3();
    EXPECT_FALSE(target->isVisible());

    wiring->AisBtnMouseDown(Qt::RightButton);
    EXPECT_FALSE(list->isVisible());
}

// The colour-mark panels show the palette's mark colours: in the first window of the program (built before the
// palette is read) as in any later one, and they follow a change of the colour scheme while the window is open.
TEST_F(TargetWindowsWiringTest, TheColourPanelsShowTheMarkColoursOfThePalette) {
    if (!wiring->MainViewExists()) GTEST_SKIP() << "no main chart view";
    vessel(4, 257000004, 1.0f);
    targetTable().SelectedTarget = 4;
    TArpaDlg* target = wiring->targetWindow();
    using Colours = std::array<std::string, 6>;   // "#rrggbb" each: a failure shows which panel is off
    const auto panelColours = [&] {
        Colours out;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = target->colourPanels[i]->palette().color(QPalette::Window).name().toStdString();
        return out;
    };
    const auto markColours = [&] {
        Colours out;
        const auto marks = wiring->MarkColours();
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = QColor::fromRgb((marks[i] >> 16) & 0xFF, (marks[i] >> 8) & 0xFF, marks[i] & 0xFF).name().toStdString();
        return out;
    };
    const auto paletteRead = [&] {
        form->iTimers1Timer1();
        return !requestFlags().PaletteChangePending && paletteColours().TargetMarkColours[1] != 0;
    };
    ASSERT_TRUE(testing::waitUntil(paletteRead, testing::kWaitMs, "the day palette read by the tick"));
    target->ShowTarget();
    ASSERT_TRUE(target->isVisible());
    const Colours day = markColours();
    // Red is a red, not the black of a palette not read.
    const QColor red(QString::fromStdString(day[0]));
    ASSERT_GT(red.red(), red.green()) << day[0];
    EXPECT_EQ(panelColours(), day);

    form->ViewColourScheme(2);
    ASSERT_TRUE(testing::waitUntil(paletteRead, testing::kWaitMs, "the night palette read by the tick"));
    const Colours night = markColours();
    ASSERT_NE(night, day);
    EXPECT_EQ(panelColours(), night);

    // A window closed during the change takes the colours when it is shown again.
    target->Hide();
    form->ViewColourScheme(0);
    ASSERT_TRUE(testing::waitUntil(paletteRead, testing::kWaitMs, "the day palette read again"));
    target->ShowTarget();
    EXPECT_EQ(panelColours(), day);
}

// A click on a target out of the chart centres the chart on it, which ends own-ship following.
TEST_F(TargetWindowsWiringTest, ListClickOnATargetOutOfTheChartReleasesOwnShipFollowing) {
    if (!wiring->MainViewExists()) GTEST_SKIP() << "no main chart view";
    Arpa_typ& far = vessel(4, 257000004, 200.0f);
    far.pos = far.ais_pos = GeoPoint{deg2nrm(-40.0), deg2nrm(-50.0)};
    for (const char* name : {"AutoBtn", "AutoBtn2"}) form->toolButton(name)->setChecked(true);
    mainWindowState().AutoBtnDown = true;
    wiring->AisBtnMouseDown(Qt::RightButton);
    TAisListDlg* list = wiring->targetList();
    ASSERT_EQ(list->Grid->rowCount(), 1);
    list->GridMouseDown(1, 0, Qt::LeftButton);
    EXPECT_FALSE(mainWindowState().AutoBtnDown);
    EXPECT_FALSE(form->toolButton("AutoBtn")->isChecked());
    EXPECT_FALSE(form->toolButton("AutoBtn2")->isChecked());
}

// The target buttons reach the chart's overlays: the composition draws a kind of target only while its
// button is down, and the buttons come back at the next start as they were saved.
TEST_F(TargetWindowsWiringTest, TargetButtonsGateTheOverlaysAndSurviveARestart) {
    const auto overlayButtons = [] {
        const OverlayControls& ui = overlayContext().in.ui;
        return std::array<bool, 3>{ui.AisBtn, ui.Arpa1Btn, ui.Arpa2Btn};
    };
    overlayContext().in.ui.AisBtn = overlayContext().in.ui.Arpa1Btn = overlayContext().in.ui.Arpa2Btn = false;
    form->RefreshDisplay(true);
    EXPECT_EQ(overlayButtons(), (std::array<bool, 3>{true, true, true}));
    wiring->AisBtn->setChecked(false);
    wiring->Arpa2Btn->setChecked(false);
    form->RefreshDisplay(true);
    EXPECT_EQ(overlayButtons(), (std::array<bool, 3>{false, true, false}));
    form->RefreshChartView();   // the chart layer's target tracks read them as well
    EXPECT_EQ(overlayButtons(), (std::array<bool, 3>{false, true, false}));

    ASSERT_TRUE(SaveSettings(false).recordWritten);
    while (!windows.empty()) windows.pop_back();
    DestroySplash();
    resetProgramState();
    createWindows(false);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(wiring->AisBtn->isChecked());
    EXPECT_TRUE(wiring->Arpa1Btn->isChecked());
    EXPECT_FALSE(wiring->Arpa2Btn->isChecked());
    form->RefreshDisplay(true);
    EXPECT_EQ(overlayButtons(), (std::array<bool, 3>{false, true, false}));
    // Pressed again: the targets are back on the chart.
    wiring->AisBtn->setChecked(true);
    form->RefreshDisplay(true);
    EXPECT_EQ(overlayButtons(), (std::array<bool, 3>{true, true, false}));
}

TEST_F(TargetWindowsWiringTest, ToolButtonsFilterTheListAndOpenTheDatabaseSearch) {
    vessel(1, 257000001, 1.0f);
    wiring->AisBtn->setChecked(false);
    EXPECT_FALSE(targetWindowHost().AisButtonDown());
    wiring->actAisList->trigger();
    EXPECT_EQ(wiring->targetList()->Grid->rowCount(), 0);
    wiring->AisBtn->setChecked(true);
    wiring->targetList()->RebuildList();
    EXPECT_EQ(wiring->targetList()->Grid->rowCount(), 1);

    wiring->btnAisDb->trigger();
    TAisDbDlg* found = nullptr;
    for (auto& w : windows)
        if (auto* s = qobject_cast<TAisDbDlg*>(w.get())) found = s;
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->isVisible());
    found->hide();
    EXPECT_FALSE(wiring->btnAisDb->isChecked());
}

TEST_F(TargetWindowsWiringTest, SettingsKeptForTheTargetWindow) {
    EXPECT_EQ(wiring->RadarName(1), "X-BAND");
    EXPECT_EQ(wiring->RadarName(2), "Radar 2");
    EXPECT_EQ(wiring->ColourMarkSwitch(), 1);
    wiring->SetPersonsOnBoard(23);
    EXPECT_EQ(settingsImage().get(SettingsFields::ais_persons), 23);
    std::array<std::string, kRememberedDestinations> list{"OSLO", "BERGEN"};
    wiring->SetDestinations(list);
    EXPECT_EQ(wiring->Destinations(), list);
    EXPECT_NE(home.readFile("Mirrow.ini").find("ais_destination_2=BERGEN"), std::string::npos);
}

TEST_F(TargetWindowsWiringTest, DatabaseSearchShowReplaysTheTrafficAtTheLastReport) {
    // A ship last heard on 30 December 2025 at 12:00 (ship's time), and that minute's recording.
    const double heard = 46021.5;
    AisInfoStore store(objectDatabase());
    AisInfoRecord r;
    r.mmsi = r.static_block.sd_mmsi = 244000002;
    CopyText(r.static_block.ship_name, "NORD STAR");
    r.static_block.seen_time = static_cast<std::int32_t>(UnixSecondsOfShipDate(heard));
    store.WriteAisInfo(r);
    std::string file;
    const std::int32_t lon = deg2nrm(4.0), lat = deg2nrm(52.0);
    for (const ReplayRecord& rec : {ReplayRecord{720, kReplayOwnShip, lon, lat, 100, 900, 900},
                                    ReplayRecord{720, 244000002, lon + 20000, lat + 20000, 80, 450, 45},
                                    ReplayRecord{721, kReplayOwnShip, lon, lat, 100, 900, 900}}) {
        const auto bytes = EncodeReplayRecord(rec);
        file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    home.writeFile("Replay/251230.rpl", file);

    TAisDbDlg* search = nullptr;
    for (auto& w : windows)
        if (auto* s = qobject_cast<TAisDbDlg*>(w.get())) search = s;
    ASSERT_NE(search, nullptr);
    wiring->btnAisDb->trigger();
    search->edName->setText("NORD");
    search->model().FieldKeyDown(AisSearchField::Name);
    search->udSeekChangingEx(true);
    ASSERT_EQ(search->edMmsi->text(), "244000002");
    EXPECT_EQ(form->followedTargetId, 244000002);

    mainWindowState().PositionValid = true;   // the main window has an own position (the replay's fast ticks keep it)
    wiring->AisBtn->setChecked(false);   // the replay window shows every target again
    search->btnShowClick();
    EXPECT_TRUE(wiring->AisBtn->isChecked());
    EXPECT_FALSE(search->isVisible());
    EXPECT_TRUE(form->btnReplay->isChecked());
    ASSERT_NE(form->replayWindow(), nullptr);
    EXPECT_TRUE(form->replayWindow()->isVisible());
    EXPECT_TRUE(ReplayFileOpen());
    // The first replayed minute met the ship: it is in the table and no longer followed.
    bool replayed = false;
    for (int i = 0; i < kTargetSlotCount; ++i) replayed |= targetTable()[i].id == 244000002;
    EXPECT_TRUE(replayed);
    EXPECT_EQ(form->followedTargetId, -1);
    form->btnReplayClick(false);
}

TEST_F(TargetWindowsWiringTest, NewSimulatedTargetFromTheMenu) {
    wiring->actSimTarget->trigger();
    TSimDlg* sim = nullptr;
    for (auto& w : windows)
        if (auto* s = qobject_cast<TSimDlg*>(w.get())) sim = s;
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(sim->isVisible());
    sim->OKBtnClick();
    int slot = -1;
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (targetTable()[i].id != -1 && targetTable()[i].kind == kTargetSimulated) slot = i;
    ASSERT_GE(slot, 0);
    // The target window shows it and the simulated-target dialog with it.
    targetTable().SelectedTarget = slot;
    wiring->targetWindow()->ShowTarget();
    EXPECT_TRUE(sim->isVisible());
    EXPECT_EQ(wiring->targetWindow()->windowTitle(), "Simulated target");
    wiring->targetWindow()->btnOKClick();
    EXPECT_FALSE(sim->isVisible());
}

}  // namespace
}  // namespace orveld
