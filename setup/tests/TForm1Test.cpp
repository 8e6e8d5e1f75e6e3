// The main window over a temporary program folder and fake ports: reading on show, the first tick, a
// refused port choice, writing on a page change, installing a chart database from a "drive" of the
// settings' drive table with the wait window's progress, and the sequence on close (settings, User.ini,
// the backup on the marked drive, the ports, the keyboard port handed back).
#include "setup/TForm1.h"

#include "SetupTestSupport.h"
#include "chartprogram/chartloader/SetupManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/IniFile.h"
#include "platform/os/OptionalLibrary.h"
#include "platform/os/Registry.h"
#include "setup/SetupWidgets.h"
#include "setup/TWaitWin.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orveld::setup {
namespace {

namespace fs = std::filesystem;
namespace F = SettingsFields;
using testsupport::FakeMonitorPorts;
using testsupport::MessageRecorder;

class WindowTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder drives;
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    FakeMonitorPorts ports;

    void SetUp() override {
        ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK);
        fs::create_directories(drives.path() / "D");
        fs::create_directories(drives.path() / "E");
        home.writeFile("Mirrow.ini", "[Drives]\r\nC=" + (drives.path() / "C-none").string() + "\r\nD=" + (drives.path() / "D").string() +
                                         "\r\nD_type=5\r\nE=" + (drives.path() / "E").string() + "\r\nE_type=2\r\n"
                                         "[NmeaPort]\r\nsensor_port_1=1\r\nsensor_id_1=1\r\nsensor_port_28=4\r\nport_alarm=255\r\n"
                                         "[Setup]\r\nvdr_port=3\r\nrelease_ver=31\r\n");
        SettingsImage record;
        record.set(F::mmsi, std::int32_t{257123450});
        ASSERT_TRUE(writeSettingsRecord(record, home.path() / "dta4.res"));
    }
    std::unique_ptr<TForm1> makeWindow() {
        auto form = std::make_unique<TForm1>(TForm1::Options{&ports, false});
        form->show();
        return form;
    }
};

TEST_F(WindowTest, ShowsTheSettingsAndTheFirstTickOpensThePages) {
    auto form = makeWindow();
    EXPECT_TRUE(messages.boxes.empty()) << "a valid record with its marker: no warning";
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabTrack)));
    EXPECT_EQ(form->sgInput->item(0, 2)->text(), "Com1");
    EXPECT_EQ(form->sgInput->item(0, 1)->text(), "GGA");
    for (int r = 0; r < form->sgInput->rowCount(); ++r) {
        const QString name = form->sgInput->item(r, 0)->text();
        EXPECT_LT(form->sgInput->fontMetrics().horizontalAdvance(name), form->sgInput->columnWidth(0))
            << name.toStdString() << " is cut into the sentence column";
    }
    EXPECT_TRUE(form->windowTitle().startsWith("Orveld / Mirrow ECS Setup,     local Ip:"));

    form->monitor->Timer1Timer();
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabTrack)));
    EXPECT_FALSE(form->switches["ckHDTalarm"]->isEnabled());
    EXPECT_FALSE(form->switches["ckCTSTrackCourse"]->isEnabled());
    EXPECT_TRUE(form->switches["ckCTSTrackCourse"]->isChecked());
    EXPECT_EQ(form->ports.currentRow(), 1);
    EXPECT_FALSE(ports.p[3].open) << "COM4 belongs to the keyboard bridge";

    // A valid sentence on COM1 turns row 1 green on the next tick.
    ports.p[0].in = testsupport::withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    form->monitor->Timer1Timer();
    EXPECT_TRUE(form->monitor->rowActive(1));
    EXPECT_EQ(form->sgInput->item(0, 0)->background().color(), QColor(0x00, 0xFF, 0x00));
    form->FormClose();
}

TEST_F(WindowTest, RefusedPortChoiceIsWarnedAndNotStored) {
    auto form = makeWindow();
    form->SelectGridRow(17);   // Alarm ctrl.
    form->cbPort->setCurrentIndex(3);
    emit form->cbPort->activated(3);
    ASSERT_EQ(messages.boxes.size(), 1U);
    EXPECT_EQ(messages.boxes[0].text, "Port is set for alarm VDR use.");
    EXPECT_EQ(messages.boxes[0].caption, "Not allowed selection !");
    EXPECT_EQ(form->settings.slotPort(kSlotAlarm), 0);
    EXPECT_EQ(form->cbPort->currentIndex(), 0);
    form->FormClose();
}

TEST_F(WindowTest, PageChangeWritesModifiedSettings) {
    auto form = makeWindow();
    form->SelectGridRow(2);
    form->cbPort->setCurrentIndex(5);
    emit form->cbPort->activated(5);
    EXPECT_TRUE(form->settings.modified);
    form->PageControl1->setCurrentWidget(form->TabSpec);
    EXPECT_FALSE(form->settings.modified);
    os::IniFile ini(home.path() / "Mirrow.ini");
    EXPECT_EQ(ini.readInteger("NmeaPort", "sensor_port_2", -1), 5);
    EXPECT_EQ(ini.readString("Drives", "D", ""), (drives.path() / "D").string()) << "the drive table is kept";
    form->FormClose();
}

TEST_F(WindowTest, InstallFromADriveShowsProgressInTheWaitWindow) {
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(drives.path() / "D" / "ENC", "TestENC"), com::S_OK);
        ASSERT_EQ(db->ImportCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA500012/ENC_ROOT/AA500012.000").result, com::S_OK);
    }
    ASSERT_EQ(chartengine::WriteMediumIdentity(drives.path() / "D" / "ENC", "TestENC", 3), com::S_OK);
    auto form = makeWindow();
    form->PageControl1->setCurrentWidget(form->TabDB);
    EXPECT_EQ(form->lbInstallStatus->text(), "At least one chart database must be installed to harddisk before Orveld can be used.");
    form->btnInstallMaps->click();
    EXPECT_EQ(form->DriveSelect->currentText(), " D:  CD/DVD");
    EXPECT_EQ(form->lbFoundHeader->text(), "Found: TestENC(3)");
    ASSERT_TRUE(form->dbOperations[DbOperation::Install]->isChecked());

    std::vector<int> seen;
    bool waitVisibleDuringProgress = true;
    QObject::connect(form->WaitWin->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
        seen.push_back(v);
        // Exposed, not only visible: an unmapped wait window over the hidden main window is a black screen.
        const QWindow* shown = form->WaitWin->windowHandle();
        waitVisibleDuringProgress = waitVisibleDuringProgress && form->WaitWin->isVisible() && !form->isVisible() &&
                                    shown != nullptr && shown->isExposed();
    });
    form->btnDBExecute->click();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(waitVisibleDuringProgress);
    EXPECT_EQ(form->WaitWin->WaitHeader->text(), "Installing TestENC(3)");
    EXPECT_FALSE(form->WaitWin->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.boxes.back().text, "The chart database has been successfully installed.");
    EXPECT_EQ(form->ListInstalledDBs->item(0)->text(), "TestENC (3,Default)");
    os::IniFile user(home.path() / "User.ini");
    EXPECT_EQ(user.readString("Cmap DB", "DEFAULT", ""), "TestENC(3)");
    // The wait window takes no progress while hidden or outside 0..100.
    UpdateWaitProgress(50);
    EXPECT_EQ(form->WaitWin->ProgressBar->value(), 100);
    form->FormClose();
}

TEST_F(WindowTest, CloseWritesEverythingBacksUpAndHandsTheKeyboardPortBack) {
    fs::copy_file(ORVELD_SETUP_FAKE_RAVK, home.path() / "libravk.so");
    os::OptionalLibrary lib("ravk");   // held for the whole test, so that the stand-in keeps its state
    *lib.symbol<int*>("fake_stat") = 1;   // the bridge runs, no keyboard answers yet
    std::ofstream(drives.path() / "E" / "pradu.xxx") << "marked";
    auto form = makeWindow();
    form->monitor->Timer1Timer();
    ASSERT_TRUE(form->keyboardLibrary.loaded());
    EXPECT_TRUE(ports.p[0].open);
    form->close();
    EXPECT_FALSE(ports.p[0].open) << "the ports are closed";
    EXPECT_EQ(form->manager, nullptr);
    os::IniFile ini(home.path() / "Mirrow.ini");
    EXPECT_EQ(ini.readString("Info", "Setup", ""), "ver. 1.7.31") << "the settings were written";
    const fs::path package = drives.path() / "E" / ("T-setup-" + std::string("93V3") + ".tsz");
    EXPECT_TRUE(fs::exists(package)) << package;
    EXPECT_STREQ(lib.symbol<const char*>("fake_log"), "PutSPort(4)");
    *lib.symbol<int*>("fake_stat") = 0;
}

TEST_F(WindowTest, WheelMovesTheGridRowOrTheFocusedList) {
    auto form = makeWindow();
    form->activateWindow();
    form->sgInput->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != form->sgInput) GTEST_SKIP() << "no keyboard focus offscreen";
    EXPECT_TRUE(form->WheelStep(1));
    EXPECT_EQ(form->ports.currentRow(), 2);
    EXPECT_TRUE(form->WheelStep(-1));
    EXPECT_EQ(form->ports.currentRow(), 1);
    EXPECT_TRUE(form->WheelStep(-1));
    EXPECT_EQ(form->ports.currentRow(), 1);
    form->FormClose();
}

}  // namespace
}  // namespace orveld::setup
