// The services on the main window itself: the alert panel's controls showing an alarm in the scheme's colours,
// a click on Notice and a key acknowledging, btnAlert with the alert list, and the Ctrl+Print hot key.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScreenshotHotKey.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "platform/os/MessageBox.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace orveld {
namespace {

class MainWindowServicesUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        m_palette = QApplication::palette();
        mainwindowtest::resetProgramState();
        resetAlertPanelForTesting();
        resetUiColoursForTesting();
        manager.SetOnChanged([](int code, int defer, int a, int b, const std::string& t) { OnAlertsChanged(code, defer, a, b, t); });
        SetAlarmManagerInstance(&manager);
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        SetAlarmManagerInstance(nullptr);
        resetAlertPanelForTesting();
        resetUiColoursForTesting();
        mainwindowtest::resetProgramState();
        QApplication::setPalette(m_palette);
        std::filesystem::current_path(m_cwd);   // the window made the program folder the current one
    }
    static QColor background(QWidget* w) { return w->palette().color(QPalette::Window); }
    static QColor colour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

    testing::TempProgramFolder home;
    AlarmManager manager{true};
    std::vector<os::MessageBoxRequest> boxes;

private:
    QPalette m_palette;
    std::filesystem::path m_cwd;
};

TEST_F(MainWindowServicesUiTest, TheAlertPanelShowsAnAlarmInTheSchemesColoursAndAClickAcknowledges) {
    TForm1 form;
    BuildUiColourScheme(2);
    manager.RaiseAlert(1263, 263, "");
    EXPECT_EQ(form.Notice->text(), "Lost Sensor\nPosition 1");
    EXPECT_EQ(form.txAlarms->text(), "1");
    EXPECT_EQ(form.txCautions->text(), "0");
    EXPECT_TRUE(form.btnAlert->isEnabled());
    const UiColourSet& s = UiColourScheme();
    EXPECT_EQ(background(form.Notice), colour(s.AlertPairs[0].Background));
    EXPECT_EQ(background(form.txAlarms), colour(s.AlertPairs[4].Background));
    form.SetNoticePair(1);   // the blink's second phase
    EXPECT_EQ(background(form.Notice), colour(s.AlertPairs[1].Background));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Notice, &press);
    int a = 0, w = 0, c = 0, u = 0;
    manager.CountAlerts(&a, &w, &c, &u);
    EXPECT_EQ(u, 0);

    // A key of the main window acknowledges first and is used up.
    manager.RaiseAlert(1264, 264, "");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(form.MapPanel, &key);
    manager.CountAlerts(&a, &w, &c, &u);
    EXPECT_EQ(u, 0);
    EXPECT_TRUE(key.isAccepted());

    // A modifier alone (the Ctrl of Ctrl+Print) acknowledges nothing.
    manager.RaiseAlert(1265, 265, "");
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(form.MapPanel, &control);
    manager.CountAlerts(&a, &w, &c, &u);
    EXPECT_EQ(u, 1);
}

// A change of scheme paints the notice box in the new scheme's colours at once: it does not wait for its
// blink (by day it stayed black on black until then).
TEST_F(MainWindowServicesUiTest, TheNoticeTakesANewSchemesColoursWithoutWaitingForItsBlink) {
    TForm1 form;
    form.show();
    BuildUiColourScheme(2);
    manager.RaiseAlert(1263, 263, "");
    for (int scheme : {0, 1, 2, 0}) {
        BuildUiColourScheme(scheme);
        QApplication::processEvents();
        const UiColourPair& pair = UiColourScheme().AlertPairs[static_cast<std::size_t>(alertPanelState().NoticePair)];
        EXPECT_EQ(background(form.Notice), colour(pair.Background)) << "scheme " << scheme;
        EXPECT_EQ(form.Notice->palette().color(QPalette::WindowText), colour(pair.Text)) << "scheme " << scheme;
    }
}

TEST_F(MainWindowServicesUiTest, NoticeBlinksPairAThenPairBWhileAnAlarmWaits) {
    TForm1 form;
    BuildUiColourScheme(0);
    manager.RaiseAlert(1263, 263, "");
    const UiColourSet& s = UiColourScheme();
    const QColor a = colour(s.AlertPairs[0].Background), b = colour(s.AlertPairs[1].Background);
    ASSERT_NE(a, b);
    // The 200 ms thread timer blinks it: pair A for steps 0 to 4 (1 s), pair B for steps 5 to 11 (1.4 s), then
    // a new cycle.
    FormsCreated = true;
    std::vector<QColor> seen;
    for (int step = 0; step < 13; ++step) {
        form.iThreadTimers1Timer2();
        seen.push_back(background(form.Notice));
    }
    for (int step : {0, 4, 12}) EXPECT_EQ(seen[static_cast<std::size_t>(step)], a) << "step " << step;
    for (int step : {5, 11}) EXPECT_EQ(seen[static_cast<std::size_t>(step)], b) << "step " << step;

    // Acknowledged: the next cycle does not start, the notice keeps the colours of its new state.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Notice, &press);
    const QColor acknowledged = background(form.Notice);
    for (int step = 0; step < 24; ++step) form.iThreadTimers1Timer2();
    EXPECT_EQ(background(form.Notice), acknowledged);
}

TEST_F(MainWindowServicesUiTest, TheServicesSitOnTheOneMainPanel) {
    TForm1 form;
    // One MainPanel: the data panels' panel carries the pages, the alert area and the message field.
    EXPECT_EQ(form.findChildren<QWidget*>("MainPanel").size(), 1);
    EXPECT_EQ(form.findChildren<QWidget*>("cklDataSet").size(), 1);
    for (QWidget* w : std::initializer_list<QWidget*>{form.PageControl, form.Notice, form.txAlarms, form.btnAlert, form.ckHideX})
        EXPECT_TRUE(form.MainPanel->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_TRUE(form.PageControl->isAncestorOf(form.ckNoAlarm));
    EXPECT_TRUE(form.PageControl->isAncestorOf(form.cmbLanguage));
    // The standby box is the main window's standby state.
    form.ckNoAlarm->setChecked(true);
    EXPECT_TRUE(mainWindowState().NoAlarmChecked);
    form.ckNoAlarm->setChecked(false);
    EXPECT_FALSE(mainWindowState().NoAlarmChecked);
}

TEST_F(MainWindowServicesUiTest, TheMainTickServesTheDeferredUpdateTheColoursAndTheRelayGap) {
    TForm1 form;
    FormsCreated = true;
    BuildUiColourScheme(0);
    // A deferred change shows on the next tick.
    manager.RaiseAlert(1263, 263, "");
    manager.SetOnChanged([](int, int, int, int, const std::string&) {});
    manager.ClearAlert(1263, 263);
    manager.AcknowledgeAll(1.0e9);
    manager.SetOnChanged([](int code, int defer, int a, int b, const std::string& t) { OnAlertsChanged(code, defer, a, b, t); });
    OnAlertsChanged(0, 1, 0, 0, "");
    EXPECT_EQ(form.txAlarms->text(), "1");
    form.iTimers1Timer1();
    EXPECT_FALSE(requestFlags().AlertPanelDirty);
    EXPECT_EQ(form.txAlarms->text(), "0");

    // New colours: the tick refreshes the indicators and recolours the glyphs.
    BuildUiColourScheme(2);
    EXPECT_TRUE(requestFlags().AlertPanelDirty);
    EXPECT_TRUE(requestFlags().ToolbarRecolourPending);
    form.iTimers1Timer1();
    EXPECT_FALSE(requestFlags().AlertPanelDirty);
    EXPECT_FALSE(requestFlags().ToolbarRecolourPending);

    // A new alarm while the relay is on: the relay's gap is the main tick's one countdown.
    manager.RaiseAlert(1263, 263, "");
    ASSERT_TRUE(alertPanelState().RelayOn);
    manager.RaiseAlert(1264, 264, "");
    EXPECT_EQ(requestFlags().RelayBreakCountdown, kRelayHoldOffTicks);
    for (int tick = 0; tick < kRelayHoldOffTicks; ++tick) form.iTimers1Timer1();
    EXPECT_EQ(requestFlags().RelayBreakCountdown, 0);
}

TEST_F(MainWindowServicesUiTest, AtNightTheStyledPanelsGoDarkAndTheCountersKeepTheirColours) {
    TForm1 form;
    BuildUiColourScheme(2);
    const UiColourSet& s = UiColourScheme();
    const QString face = colour(s.sys(SysColour::BtnFace)).name();
    // The tool bars, the main panel and the data panels are styled: the night face replaces their day grey.
    for (QWidget* w : {form.ToolBar1, form.ToolBar2, form.MainPanel, static_cast<QWidget*>(form.dataPanelWidget)})
        EXPECT_TRUE(w->styleSheet().contains(face)) << w->objectName().toStdString();
    EXPECT_FALSE(form.MainPanel->styleSheet().contains(QStringLiteral("#d4d0c8")));
    // Restyling the panel polishes its children again: the counters are painted after it.
    EXPECT_EQ(background(form.txAlarms), colour(s.AlertPairs[4].Background));
    EXPECT_EQ(background(form.txMessages), colour(s.AlertPairs[6].Background));
}

TEST_F(MainWindowServicesUiTest, AlertButtonShowsAndHidesTheList) {
    TForm1 form;
    TAlarmList list(&manager, form.alertWindowHost(), 0);
    form.setAlarmListWindow(&list);
    manager.RaiseAlert(1552, 552, "");
    form.btnAlertClick();
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(form.btnAlert->isChecked());
    form.btnAlertClick();
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(form.btnAlert->isChecked());
}

TEST_F(MainWindowServicesUiTest, CtrlPrintScreenSavesAScreenshotAndReportsAFailure) {
    namespace fs = std::filesystem;
    testing::FakeClock clock(os::SystemTime{2024, 5, 3, 7, 9, 30, 15, 0});
    TForm1 form;
    ASSERT_TRUE(RegisterScreenshotHotKey(&form));
    EXPECT_TRUE(ScreenshotHotKeyRegistered());
    auto* shortcut = form.findChild<QShortcut*>("ScreenshotHotKey");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_Print));
    EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
    EXPECT_TRUE(RegisterScreenshotHotKey(&form));   // one hot key, never a second
    EXPECT_EQ(form.findChildren<QShortcut*>("ScreenshotHotKey").size(), 1);

    // No Screens folder: the message says why and nothing is written.
    emit shortcut->activated();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().text.find("Screenshot not saved"), std::string::npos);
    fs::create_directory(home.path() / "Screens");
    emit shortcut->activated();
    EXPECT_TRUE(fs::exists(home.path() / "Screens" / "240507093015.jpg"));
    EXPECT_EQ(boxes.size(), 1u);
    UnregisterScreenshotHotKey();
    EXPECT_FALSE(ScreenshotHotKeyRegistered());
}

}  // namespace
// With a monitored route the waypoint panel, the autopilot row and the notice join the data column: on a
// 1080-line screen no panel may be drawn over another (the position and course values were hidden under
// the waypoint panel); the overview gives way first and keeps a strip.
TEST_F(MainWindowServicesUiTest, TheDataColumnStacksItsPanelsWithoutOverlapWhenARouteIsMonitored) {
    TForm1 form;
    form.resize(1920, 1080);
    form.show();
    for (const char* name : {"WpPanel", "ApPanel", "Notice"}) {
        auto* w = form.MainPanel->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        w->show();
    }
    mainwindowtest::ExpectShownChildrenApart(form.MainPanel);
    EXPECT_GE(form.MiniPanel->height(), 48);
}

// The dialogs say where the console keypad's keys go through the main window; the keypad reads that one
// mode (before, the main window answered with a stand-in and the keys kept driving the chart).
TEST_F(MainWindowServicesUiTest, DialogsSetTheConsoleKeypadsModeThroughTheMainWindow) {
    TForm1 form;
    ASSERT_TRUE(routeEditingHost().MainWindowExists());
    routeEditingHost().SetConsoleKeyMode(kConsoleKeysText);
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysText);
    EXPECT_EQ(routeEditingHost().ConsoleKeyMode(), kConsoleKeysText);
    routeEditingHost().SetConsoleKeyMode(9);   // no such mode: the chart keeps the keys
    EXPECT_EQ(ConsoleKeyMode, kConsoleKeysChart);
}

}  // namespace orveld
