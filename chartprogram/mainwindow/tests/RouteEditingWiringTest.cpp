// The main window's side of the route editing windows: the five windows in the creation table, the Route
// menu's buttons that show them, and the host they ask (route file countdown, the chart centre, the
// renumbering of a stored route's points on Insert).
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/WpPanel.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/TEtaList.h"
#include "chartprogram/userobjects/TPositionDlg.h"
#include "chartprogram/userobjects/TQueryDlg.h"
#include "chartprogram/userobjects/TReplayDlg.h"
#include "chartprogram/userobjects/TSarDlg.h"
#include "chartprogram/userobjects/TWpDlg.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace orveld {
namespace {

// The dialog models are reached through global accessors such as wpDlgModel(), so what one test
// leaves in them (a visible flag, the ETA time base, the cell being edited) would still be there
// for the next. A new route editing dialog model needs its reset added here.
void resetRouteEditingModels() {
    resetWpDlgModelForTesting();
    resetQueryDlgModelForTesting();
    resetPositionDlgModelForTesting();
    resetSarDlgModelForTesting();
    resetEtaListModelForTesting();
}

}  // namespace
}  // namespace orveld

namespace orveld {
namespace {

using namespace mainwindowtest;

class RouteEditingWiringTest : public ProgramWindowsTest {
protected:
    // Replay, imported objects and backup are cleared together with the dialog models, because a
    // route left over from another test would spoil the check that the editor stays hidden without
    // one.
    void resetSubsystemState() override {
        resetReplayForTesting();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetRouteEditingModels();
    }
};

TEST_F(RouteEditingWiringTest, WindowsAreCreatedAndShownFromTheRouteMenu) {
    // qobject_cast gives null for an empty entry as well as for a window of another class, so each
    // of these lines checks that the window was created and that its table name leads to the right
    // type.
    EXPECT_TRUE(qobject_cast<TWpDlg*>(windows["TWpDlg"].get()));
    EXPECT_TRUE(qobject_cast<TQueryDlg*>(windows["TQueryDlg"].get()));
    EXPECT_TRUE(qobject_cast<TPositionDlg*>(windows["TPositionDlg"].get()));
    EXPECT_TRUE(qobject_cast<TSarDlg*>(windows["TSarDlg"].get()));
    EXPECT_TRUE(qobject_cast<TEtaList*>(windows["TEtaList"].get()));
    form->show();
    startUp(*form);
    RouteEditingWiring& wiring = *form->routeEditing();
    // The dialogs' global host has to be this form's own wiring object, so the addresses are
    // compared and not just the answers.
    EXPECT_EQ(&routeEditingHost(), &wiring);
    EXPECT_EQ(wiring.window("TWpDlg"), windows["TWpDlg"].get());

    wiring.btnPosition->trigger();
    EXPECT_TRUE(windows["TPositionDlg"]->isVisible());
    EXPECT_TRUE(positionDlgModel().visible);
    // The latitude box must hold text that parses as soon as the dialog opens. Only the parsing is
    // checked, not the value.
    EXPECT_EQ(ReadPositionEntry(positionDlgModel().edLat, false, false).has_value(), true);
    // The dialog is closed here without touching the menu button, so the button's check has to be
    // taken back by the wiring.
    wiring.TogglePositionDialog();   // Escape in the dialog
    EXPECT_FALSE(windows["TPositionDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnPosition->isChecked());

    wiring.btnSar->trigger();
    EXPECT_TRUE(sarDlgModel().visible);
    std::vector<TPoint> preview;
    // With the SAR dialog open the object store has to report a search pattern to preview. The
    // answer alone is tested, not the points put into the vector.
    EXPECT_TRUE(userObjects().SearchPatternPreview(preview, 0, 0));
    sarDlgModel().btnCancelClick();
    EXPECT_FALSE(windows["TSarDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnSar->isChecked());

    wiring.btnEta->trigger();
    EXPECT_TRUE(etaListModel().visible);
    EXPECT_TRUE(wiring.btnEta->isChecked());
    // The window is hidden directly, past both the model and the wiring, so the button can only
    // come up by following the window itself.
    windows["TEtaList"]->hide();
    EXPECT_FALSE(wiring.btnEta->isChecked());

    // Without a route the editor stays hidden.
    wiring.btnRouteCalc->trigger();
    // The trigger asked for the editor and was refused. The button must not stay down, or the menu
    // would show an editor as open that is not.
    EXPECT_FALSE(windows["TWpDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnRouteCalc->isChecked());
}

TEST_F(RouteEditingWiringTest, WaypointPanelButtonsStepTheEtaTimeBaseSpeedListAndPositionDialog) {
    form->show();
    startUp(*form);
    WpPanel* panel = MainWindowWpPanel();
    ASSERT_NE(panel, nullptr);
    panel->show();
    EXPECT_EQ(panel->txWpEta->text().toStdString(), "ETA:");

    // A click on the ETA caption steps the list's time base 0 -> 1 -> 2 -> 0 and names it (wp_t_eta the zone).
    settingsImage().set(SettingsFields::wp_t_eta, static_cast<std::uint8_t>(std::int8_t{-3}));
    // The zone is kept in an unsigned byte, so -3 is stored as 253 and has to be read back as
    // signed to give "(-3)". The steps begin at 1 because the base is 0 after the reset, and the
    // last one proves the wrap from 2 to 0.
    const struct {
        int base;
        const char* label;
    } steps[] = {{1, "ETA (UTC):"}, {2, "ETA (-3):"}, {0, "ETA:"}};
    for (const auto& step : steps) {
        QTest::mouseClick(panel->txWpEta, Qt::LeftButton);
        EXPECT_EQ(etaListModel().timeBase, step.base);
        EXPECT_EQ(panel->txWpEta->text().toStdString(), step.label);
    }
    settingsImage().set(SettingsFields::wp_t_eta, std::uint8_t{2});
    // Zone and base are changed behind the panel's back while the caption still reads "ETA:" from
    // the last step. The text "ETA (+2):" therefore proves that the relabel reads both again, and
    // that a positive zone gets its plus sign.
    etaListModel().timeBase = 2;
    form->txWpEtaClick(false);   // the route editor's relabel: no step
    EXPECT_EQ(etaListModel().timeBase, 2);
    EXPECT_EQ(panel->txWpEta->text().toStdString(), "ETA (+2):");

    // The speed button inverts wp_eta_curr and shows the choice; a relabel alone changes nothing.
    // (Current speed: the highlight colours of the scheme; planned speed: the button face.)
    const bool before = settingsImage().get(SettingsFields::wp_eta_curr);
    // The starting value is read and not assumed, so the test holds for either default. The filled
    // background stands for the current speed and must agree with the setting before the first
    // click.
    EXPECT_EQ(panel->btnWpSpd->autoFillBackground(), before);
    panel->btnWpSpd->click();
    EXPECT_NE(settingsImage().get(SettingsFields::wp_eta_curr), before);
    EXPECT_EQ(panel->btnWpSpd->autoFillBackground(), !before);
    // After one click the setting is the opposite of before. Had the relabel inverted it too, it
    // would be back at its old value and the next check would fail.
    form->btnWpSpdClick(false);
    EXPECT_NE(settingsImage().get(SettingsFields::wp_eta_curr), before);
    panel->btnWpSpd->click();
    EXPECT_EQ(settingsImage().get(SettingsFields::wp_eta_curr), before);
    EXPECT_EQ(panel->btnWpSpd->autoFillBackground(), before);

    // The ETA list button shows the list when hidden and hides it otherwise; the Route menu's button follows.
    RouteEditingWiring& wiring = *form->routeEditing();
    panel->etaButton()->click();
    EXPECT_TRUE(windows["TEtaList"]->isVisible());
    EXPECT_TRUE(wiring.btnEta->isChecked());
    panel->etaButton()->click();
    EXPECT_FALSE(windows["TEtaList"]->isVisible());
    EXPECT_FALSE(wiring.btnEta->isChecked());

    // "Pos." shows and hides the position dialog; both position buttons follow it, also when the dialog
    // is closed from elsewhere.
    panel->btnPosition2->click();
    EXPECT_TRUE(windows["TPositionDlg"]->isVisible());
    EXPECT_TRUE(panel->btnPosition2->isChecked());
    EXPECT_TRUE(wiring.btnPosition->isChecked());
    panel->btnPosition2->click();
    EXPECT_FALSE(windows["TPositionDlg"]->isVisible());
    EXPECT_FALSE(panel->btnPosition2->isChecked());
    EXPECT_FALSE(wiring.btnPosition->isChecked());
    // This time the dialog is opened from the menu, so the panel's button has to follow an opening
    // it did not cause.
    wiring.btnPosition->trigger();
    EXPECT_TRUE(panel->btnPosition2->isChecked());
    wiring.TogglePositionDialog();
    EXPECT_FALSE(panel->btnPosition2->isChecked());
    EXPECT_FALSE(windows["TPositionDlg"]->isVisible());

    // A click on the panel's course shows the enlarged content in its place, with its own "Pos." button that
    // works and follows the dialog as the other; a click on a label of the enlarged content goes back.
    ASSERT_FALSE(panel->Enlarged());
    // The course label is taken by position, the second QLabel found under pnWpCts, so adding or
    // reordering labels there changes which one is clicked. value() returns null when there is no
    // second label, which the assertion catches.
    QLabel* cts = panel->pnWpCts->findChildren<QLabel*>().value(1);
    ASSERT_NE(cts, nullptr);
    QTest::mouseClick(cts, Qt::LeftButton);
    EXPECT_TRUE(bearingToolState().WpPanelEnlarged);
    EXPECT_TRUE(panel->pnWpCtsX->isVisible());
    EXPECT_FALSE(panel->pnWpCts->isVisible());
    EXPECT_TRUE(panel->btnPositionX->isVisible());
    EXPECT_FALSE(panel->btnPosition2->isVisible());
    panel->btnPositionX->click();
    EXPECT_TRUE(windows["TPositionDlg"]->isVisible());
    EXPECT_TRUE(panel->btnPositionX->isChecked());
    // btnPosition2 is hidden at this point but must still follow the dialog, so that it is right
    // when the normal content comes back.
    EXPECT_TRUE(panel->btnPosition2->isChecked());
    wiring.TogglePositionDialog();
    EXPECT_FALSE(panel->btnPositionX->isChecked());
    // This label is found by its object name, so renaming it in the panel breaks the lookup.
    QTest::mouseClick(panel->findChild<QLabel*>("txCTSX"), Qt::LeftButton);
    EXPECT_FALSE(bearingToolState().WpPanelEnlarged);
    EXPECT_TRUE(panel->pnWpCts->isVisible());
    EXPECT_FALSE(panel->pnWpCtsX->isVisible());
    // The ETA caption keeps its own click.
    QTest::mouseClick(panel->txWpEta, Qt::LeftButton);
    EXPECT_FALSE(panel->Enlarged());
}

TEST_F(RouteEditingWiringTest, RouteEditorEditsAStoredRouteAndAsksForTheRouteFile) {
    form->show();
    startUp(*form);
    R_typ* imported = importRoute({"5930.000,N,01030.000,E", "5940.000,N,01040.000,E", "5950.000,N,01050.000,E"});
    ASSERT_NE(imported, nullptr);
    R_typ& route = *imported;

    RouteEditingWiring& wiring = *form->routeEditing();
    wiring.btnRouteCalc->trigger();
    ASSERT_TRUE(windows["TWpDlg"]->isVisible());
    WpDlgModel& ed = wpDlgModel();
    // Three waypoints and a heading row make 4, so a grid row equals the waypoint's number and the
    // route index is one less: row 3 shows "3" and is wp[2]. Cells are addressed column first.
    EXPECT_EQ(ed.RowCount(), 4);
    EXPECT_EQ(ed.Cell(0, 3), "3");

    // Cleared first, so that the 6 found afterwards can only come from the edit.
    userDataState().replay.routeSavedCountdown = 0;
    // The calls follow a user's edit of one cell: select it, fetch its text, change it, press a
    // key, then Enter. Row 2 is wp[1], and speeds are held in tenths of a knot, so "9.5" becomes
    // 95.
    ASSERT_TRUE(ed.GridSelectCell(6, 2));
    (void)ed.GridGetEditText(6, 2);
    ed.GridSetEditText(6, 2, "9.5");
    (void)ed.GridKeyPress('5');
    ed.GridKeyPress('\r');
    EXPECT_EQ(route.wp[1].speed, 95);
    EXPECT_EQ(userDataState().replay.routeSavedCountdown, 6) << "the route file is written a minute later";

    // Insert before waypoint 3 with position editing on: a stored point between 2 and 3.
    ed.ckEditWpClick(true);
    ed.editCol = 2;
    ed.editRow = 3;
    // Key 45 is Insert. The new waypoint takes number 3, and the old third one moves up to 4.
    EXPECT_TRUE(ed.GridKeyDown(45));
    EXPECT_EQ(route.count, 4);
    UserPointRecord p;
    // Stored points are numbered from 1. The inserted one lies halfway between 59°40' and 59°50',
    // at 59°45' or 59.75 degrees.
    ASSERT_TRUE(userObjects().ReadPointRecord(route.id, 3, p));
    EXPECT_NEAR(recordUnitsToDegrees(p.latitude()), 59 + 45 / 60.0, 1e-4);
    // The old third point must be found under number 4 with its latitude unchanged; had the insert
    // overwritten it instead of renumbering, 59°50' would be lost.
    ASSERT_TRUE(userObjects().ReadPointRecord(route.id, 4, p));
    EXPECT_NEAR(recordUnitsToDegrees(p.latitude()), 59 + 50 / 60.0, 1e-4);

    wiring.btnRouteCalc->trigger();
    EXPECT_FALSE(windows["TWpDlg"]->isVisible());
    EXPECT_FALSE(ed.visible);
}

TEST_F(RouteEditingWiringTest, PictureWindowShowsOnlyPicturesThatDecode) {
    form->show();
    startUp(*form);
    RouteEditingWiring& wiring = *form->routeEditing();
    // The cast selects the CatalogueWindows part of the wiring, whose address may differ from that
    // of the whole object when a class has several bases.
    EXPECT_EQ(&catalogueWindows(), static_cast<CatalogueWindows*>(&wiring));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string good = (home.path() / "buoy.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(good)));
    // The file exists and has a picture's extension but no image data, so a check of the name or
    // of its presence alone would wrongly accept it.
    home.writeFile("broken.png", "not a picture");
    const std::string broken = (home.path() / "broken.png").string();

    // Both failures come before the good picture, while nothing has been shown yet, so a window
    // opened too early would be noticed.
    EXPECT_FALSE(wiring.ShowPicture(broken));
    EXPECT_FALSE(wiring.PictureVisible());
    EXPECT_FALSE(wiring.ShowPicture((home.path() / "missing.png").string()));
    ASSERT_TRUE(wiring.ShowPicture(good));
    EXPECT_TRUE(wiring.PictureVisible());
    EXPECT_EQ(wiring.pictureWindow()->windowTitle().toStdString(), good);
    wiring.SetPictureRemoveCaption("Remove picture");
    EXPECT_EQ(wiring.pictureRemoveButton()->text(), QStringLiteral("Remove picture"));
    wiring.HidePicture();
    EXPECT_FALSE(wiring.PictureVisible());
}

}  // namespace
}  // namespace orveld
