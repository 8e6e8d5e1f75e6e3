// The main window's window messages, operator tabs and chart-loader services, wired: replay and the alert
// processing, the setting tabs on MainPanel, the one screenshot shortcut, copy data from the entry's window
// registration, the click during another video input, the chart loader's services.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/mainwindow/WindowMessages.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

// Stands in for the sync link and records what copy data gets through. Chart work is refused, and
// copy data is accepted whatever its id or size, so any filtering a test sees was done before the
// link.
struct FakeSync final : ChartSyncLink {
    bool RequestChartWork(int) override { return false; }
    void EndChartWork() override {}
    bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender&) override {
        // The view is only borrowed for the call, so the bytes are copied into an owned string
        // before they are kept.
        received.emplace_back(id, std::string(bytes));
        return true;
    }
    std::vector<std::pair<std::uint32_t, std::string>> received;
};

// Starts visible, and nothing here shows it again once hidden, so a test must check the "stays
// shown" case before the "hidden" one.
struct FakeLoader final : ChartLoaderWindow {
    bool Visible() const override { return shown; }
    void Hide() override { shown = false; }
    void StartUpdateMonitor(const std::string&, const std::string&) override {}
    bool shown = true;
};

struct PressCounter final : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
        // Counting happens on the way past: the false below lets the event go on to its receiver.
        if (e->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
    int count = 0;
};

class MainWindowMessagesTest : public ProgramWindowsTest {
protected:
    // These states are reached through free functions and shared by the whole test process, so
    // without the resets one test's replay, tab state or links would carry over into the next.
    void resetSubsystemState() override {
        resetReplayForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetSettingsTabStateForTesting();
        resetDataTabStateForTesting();
        resetPlanningLinksForTesting();
        resetWindowMessagesForTesting();
    }
};

TEST_F(MainWindowMessagesTest, EveryWayOutOfReplayResumesAlertProcessing) {
    form->show();
    startUp(*form);
    AlarmManager* alarms = form->alarmManager();
    ASSERT_NE(alarms, nullptr);
    SettingsTabWidgets* tabs = form->settingsTabs();
    ASSERT_NE(tabs, nullptr);
    // Replay mode is held in three places: the alarm manager, the main window's state and the user
    // data. Both lambdas read them afresh at each call, so a path that updates only one or two of
    // them fails.
    const auto inReplay = [&] {
        return alarms->IsSuspended() && mainWindowState().ReplayActive && userDataState().replay.replayMode;
    };
    const auto leftReplay = [&] {
        return !alarms->IsSuspended() && !mainWindowState().ReplayActive && !userDataState().replay.replayMode &&
               !form->btnReplay->isChecked() && !tabs->btnReplay->isChecked();
    };

    // 1. The log tab's button, down and up.
    tabs->btnReplay->click();
    ASSERT_TRUE(inReplay());
    EXPECT_TRUE(form->btnReplay->isChecked()) << "the Log menu's entry follows";
    // The button toggles, so the same click that entered replay now leaves it.
    tabs->btnReplay->click();
    EXPECT_TRUE(leftReplay());

    // 2. The Log menu's entry.
    form->btnReplay->trigger();
    ASSERT_TRUE(inReplay());
    EXPECT_TRUE(tabs->btnReplay->isChecked());
    form->btnReplay->trigger();
    EXPECT_TRUE(leftReplay());

    // 3. The replay window closed.
    tabs->btnReplay->click();
    ASSERT_TRUE(inReplay());
    // Hiding the window counts as closing it; no button is touched, yet both must come up.
    windows["TReplayDlg"]->hide();
    EXPECT_TRUE(leftReplay());

    // 4. Entered without the button (the AIS database window), left by closing the replay window.
    form->btnReplayClick(true);
    // setChecked emits toggled but neither clicked nor triggered, so both buttons go up as if
    // never pressed, while the assert below confirms that replay is still on.
    form->btnReplay->setChecked(false);
    tabs->btnReplay->setChecked(false);
    ASSERT_TRUE(inReplay());
    // Both buttons are already up, so the release has no button change to rely on and must still
    // resume the alerts.
    form->userData()->ReleaseReplayButton();
    EXPECT_TRUE(leftReplay());
}

TEST_F(MainWindowMessagesTest, SettingTabsOnTheMainPanelWriteTheSettings) {
    form->show();
    startUp(*form);
    QStringList names;
    for (int i = 0; i < form->PageControl->count(); ++i) names << form->PageControl->tabText(i);
    EXPECT_EQ(names, (QStringList{"Safe", "Setup", "Boat", "AIS", "Log", "Data"}));
    SettingsTabWidgets* tabs = form->settingsTabs();
    tabs->edWheelover->setText(QString());
    // setText does not emit textEdited, so the signal is sent by hand. The comma is taken as a
    // decimal sign and the setting holds hundredths: 0,5 becomes 50.
    emit tabs->edWheelover->textEdited(QStringLiteral("0,5"));
    EXPECT_EQ(settingsImage().get(SettingsFields::wol_dist), 50);
    emit tabs->edWheelover->textEdited(QStringLiteral("-"));
    // A lone dash is stored as the marker -1, not as a distance.
    EXPECT_EQ(settingsImage().get(SettingsFields::wol_dist), -1);
    // Two supervision seconds later the field shows the display form.
    form->iTimers1Timer3();
    form->iTimers1Timer3();
    // The emitted signals never changed the field's own text, which was left empty, so the dashes
    // can only come from the timer's refresh.
    EXPECT_EQ(tabs->edWheelover->text(), QStringLiteral("------"));
    // The data tab: "Delete" locks "Limited area".
    emit tabs->rgDataData->activated(tabs->rgDataData->count() - 1);
    EXPECT_TRUE(tabs->ckDataArea->isChecked());
    EXPECT_FALSE(tabs->ckDataArea->isEnabled());
    // The time zone shows what the ship uses.
    tabs->udTimeZone->setPosition(13);
    // Position 13 reads as 130 minutes, 2 h 10 min: ten minutes a step.
    EXPECT_EQ(tabs->edTimeZone->text(), QStringLiteral("+02:10"));
}

TEST_F(MainWindowMessagesTest, OneScreenshotShortcutAndCopyDataReachesTheLinks) {
    form->show();
    startUp(*form);
    int shortcuts = 0;
    // Looking only at direct children of each widget counts a shortcut once, under its parent; a
    // recursive search would count it again for every ancestor.
    for (QWidget* w : QApplication::allWidgets())
        for (QShortcut* s : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_Print)) ++shortcuts;
    // With two enabled shortcuts on one key, Qt reports the press as ambiguous and does not emit
    // activated.
    EXPECT_EQ(shortcuts, 1);

    FakeSync sync;
    planningLinks().sync = &sync;
    ASSERT_TRUE(copyDataHandler()) << "the main window takes the registration's copy data";
    copyDataHandler()(277, std::string(16, 'u'), os::CopyDataSender{});
    // Same id as the call above, so only the length differs: 16 bytes are passed on and 4 are
    // dropped before the link.
    copyDataHandler()(277, std::string(4, 'u'), os::CopyDataSender{});
    EXPECT_EQ(sync.received.size(), 1u);
    // The link is a plain pointer to a local object, so it is cleared before that object goes out
    // of scope.
    planningLinks().sync = nullptr;
}

TEST_F(MainWindowMessagesTest, ClickDuringOtherVideoRestoresTheMonitorOnly) {
    form->show();
    startUp(*form);
    MonitorControlState& m = monitorControlState();
    m.OwnVideoSource = 4;
    m.OtherVideoSources[0] = 2;
    // The monitor shows another input (the station network that switches it is not in this test).
    m.VideoSwitched = true;
    // The window keeps its own copy of the switched flag; both are set here and both must be
    // cleared by the click.
    form->MonitorVideoSwitched = true;
    PressCounter presses;
    // Qt runs the filter installed last first, so a count of zero means the press was stopped
    // before the panel's own filters.
    form->MapPanel->installEventFilter(&presses);
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, form->MapPanel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(form->MapPanel, &press);
    EXPECT_FALSE(m.VideoSwitched);
    EXPECT_FALSE(form->MonitorVideoSwitched);
    EXPECT_EQ(presses.count, 0) << "the click does not reach the chart";
    // sendEvent works synchronously and does not take ownership, so the same event object can be
    // sent again.
    QCoreApplication::sendEvent(form->MapPanel, &press);
    EXPECT_EQ(presses.count, 1) << "the next click does";
    form->MapPanel->removeEventFilter(&presses);
}

TEST_F(MainWindowMessagesTest, ChartLoaderServices) {
    // Written before start-up so that TestENC is among the selected databases; the release and
    // restore further down need it open.
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    form->show();
    startUp(*form);
    // An unknown name is refused without side effects: the chart list stays enabled and no name is
    // remembered.
    EXPECT_FALSE(form->ReleaseChartDatabase("NoSuchBase"));
    EXPECT_TRUE(form->cklDataSet->isEnabled());
    EXPECT_TRUE(form->ReleasedDatabaseName.empty());
    EXPECT_TRUE(form->ReleaseChartDatabase("AIO"));
    EXPECT_EQ(form->ReleasedDatabaseName, "AIO");
    // An empty name means the remembered database, here AIO, and the restore then forgets it.
    form->RestoreChartDatabase("");
    EXPECT_TRUE(form->ReleasedDatabaseName.empty());
    form->RestoreChartDatabase("");   // nothing remembered: nothing changes
    EXPECT_TRUE(form->ReleasedDatabaseName.empty());

    // The open test database released and attached again.
    ASSERT_FALSE(form->chartDatabaseEntries().empty());
    const std::string name = "TestENC";
    ASSERT_TRUE(form->ReleaseChartDatabase(name));
    EXPECT_EQ(form->ReleasedDatabaseName, name);
    form->RestoreChartDatabase("");
    EXPECT_TRUE(form->ReleasedDatabaseName.empty());
    EXPECT_TRUE(form->ReleaseChartDatabase(name)) << "open again after the restore";
    // This time the database is named outright instead of being taken from the remembered name.
    form->RestoreChartDatabase(name);

    FakeLoader loader;
    planningLinks().chartLoader = &loader;
    std::int32_t keepLoader = 0;
    form->HideChartInfoWindows(keepLoader);
    EXPECT_TRUE(loader.shown);
    std::int32_t hideLoader = 1;
    form->HideChartInfoWindows(hideLoader);
    EXPECT_FALSE(loader.shown);
    planningLinks().chartLoader = nullptr;
}

}  // namespace
}  // namespace orveld
