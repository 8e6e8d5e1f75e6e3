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
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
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
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace orveld {
namespace {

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

class RouteEditingWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        resetUserDataStateForTesting();
        resetReplayForTesting();
        resetRouteEditingModels();
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        targetTable().InitSlots();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        home.writeFile("Mirrow.ini", kConfiguredShip);
        FormRegistry forms;
        RegisterProgramForms(forms);
        for (std::string_view name : forms.creationOrder()) windows[std::string(name)] = forms.factory(name)();
        form = static_cast<TForm1*>(windows["TForm1"].get());
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        for (auto& [name, w] : windows)
            if (name != "TForm1") w.reset();
        windows.clear();
        serial::clearDevicePaths();
        DestroySplash();
        resetProgramState();
        resetUserDataStateForTesting();
        resetReplayForTesting();
        resetRouteEditingModels();
        std::filesystem::current_path(m_cwd);
    }

    testing::TempProgramFolder home;
    testing::FakeClock clock{os::SystemTime{2026, 1, 5, 2, 10, 0, 0, 0}};
    std::vector<os::MessageBoxRequest> boxes;
    std::map<std::string, std::unique_ptr<QWidget>> windows;
    TForm1* form = nullptr;

private:
    std::filesystem::path m_cwd;
};

TEST_F(RouteEditingWiringTest, WindowsAreCreatedAndShownFromTheRouteMenu) {
    EXPECT_TRUE(qobject_cast<TWpDlg*>(windows["TWpDlg"].get()));
    EXPECT_TRUE(qobject_cast<TQueryDlg*>(windows["TQueryDlg"].get()));
    EXPECT_TRUE(qobject_cast<TPositionDlg*>(windows["TPositionDlg"].get()));
    EXPECT_TRUE(qobject_cast<TSarDlg*>(windows["TSarDlg"].get()));
    EXPECT_TRUE(qobject_cast<TEtaList*>(windows["TEtaList"].get()));
    form->show();
    startUp(*form);
    RouteEditingWiring& wiring = *form->routeEditing();
    EXPECT_EQ(&routeEditingHost(), &wiring);
    EXPECT_EQ(wiring.window("TWpDlg"), windows["TWpDlg"].get());

    wiring.btnPosition->trigger();
    EXPECT_TRUE(windows["TPositionDlg"]->isVisible());
    EXPECT_TRUE(positionDlgModel().visible);
    EXPECT_EQ(ReadPositionEntry(positionDlgModel().edLat, false, false).has_value(), true);
    wiring.TogglePositionDialog();   // Escape in the dialog
    EXPECT_FALSE(windows["TPositionDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnPosition->isChecked());

    wiring.btnSar->trigger();
    EXPECT_TRUE(sarDlgModel().visible);
    std::vector<TPoint> preview;
    EXPECT_TRUE(userObjects().SearchPatternPreview(preview, 0, 0));
    sarDlgModel().btnCancelClick();
    EXPECT_FALSE(windows["TSarDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnSar->isChecked());

    wiring.btnEta->trigger();
    EXPECT_TRUE(etaListModel().visible);
    EXPECT_TRUE(wiring.btnEta->isChecked());
    windows["TEtaList"]->hide();
    EXPECT_FALSE(wiring.btnEta->isChecked());

    // Without a route the editor stays hidden.
    wiring.btnRouteCalc->trigger();
    EXPECT_FALSE(windows["TWpDlg"]->isVisible());
    EXPECT_FALSE(wiring.btnRouteCalc->isChecked());
}

TEST_F(RouteEditingWiringTest, RouteEditorEditsAStoredRouteAndAsksForTheRouteFile) {
    form->show();
    startUp(*form);
    const std::string lst = "$PZQNR,0,0,Fjord\r\n$PZQNP,9,5930.000,N,01030.000,E,0,0,0,0,L,N,0\r\n"
                            "$PZQNP,9,5940.000,N,01040.000,E,0,0,0,0,L,N,0\r\n"
                            "$PZQNP,9,5950.000,N,01050.000,E,0,0,0,0,L,N,0\r\n";
    home.writeFile("Data/fjord.lst", lst);
    userDataState().paths.targetPath = (home.path() / "Data" / "fjord.lst").string();
    ASSERT_TRUE(userObjects().BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true));
    R_typ& route = *EditedRoute();
    ASSERT_NE(route.id, 0u);
    route.reload = 1;
    route.state = 1;
    form->iTimers1Timer1();
    ASSERT_EQ(route.count, 3);

    RouteEditingWiring& wiring = *form->routeEditing();
    wiring.btnRouteCalc->trigger();
    ASSERT_TRUE(windows["TWpDlg"]->isVisible());
    WpDlgModel& ed = wpDlgModel();
    EXPECT_EQ(ed.RowCount(), 4);
    EXPECT_EQ(ed.Cell(0, 3), "3");

    userDataState().replay.routeSavedCountdown = 0;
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
    EXPECT_TRUE(ed.GridKeyDown(45));
    EXPECT_EQ(route.count, 4);
    UserPointRecord p;
    ASSERT_TRUE(userObjects().ReadPointRecord(route.id, 3, p));
    EXPECT_NEAR(recordUnitsToDegrees(p.latitude()), 59 + 45 / 60.0, 1e-4);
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
    EXPECT_EQ(&catalogueWindows(), static_cast<CatalogueWindows*>(&wiring));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string good = (home.path() / "buoy.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(good)));
    home.writeFile("broken.png", "not a picture");
    const std::string broken = (home.path() / "broken.png").string();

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
