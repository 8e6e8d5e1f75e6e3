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
#include "setup/StoreOnLeave.h"
#include "setup/TWaitWin.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

// Found in use: closing Setup did not say that the backup failed, on a stick that could not take the
// package or a stick folder that was not there.
TEST_F(WindowTest, CloseTellsABackupThatWasNotWritten) {
    std::ofstream(drives.path() / "E" / "pradu.xxx") << "marked";
    // The package's place is taken by a folder: the stick cannot take the package (root ignores modes).
    const fs::path package = drives.path() / "E" / "T-setup-93V3.tsz";
    fs::create_directories(package / "in-the-way");
    {
        auto form = makeWindow();
        form->close();
        ASSERT_FALSE(messages.boxes.empty());
        EXPECT_EQ(messages.boxes.back().caption, "Backup not written !");
        EXPECT_NE(messages.boxes.back().text.find(package.string()), std::string::npos) << messages.boxes.back().text;
    }
    // No marked drive, and the table's C: folder is not there: told, with the folder.
    fs::remove(drives.path() / "E" / "pradu.xxx");
    messages.boxes.clear();
    {
        auto form = makeWindow();
        form->close();
        ASSERT_EQ(messages.boxes.size(), 1U);
        EXPECT_EQ(messages.boxes[0].text, "The settings backup was not written: drive C: (" + (drives.path() / "C-none").string() + ") is not present.");
    }
    // A good backup says nothing.
    fs::remove_all(package);
    std::ofstream(drives.path() / "E" / "pradu.xxx") << "marked";
    messages.boxes.clear();
    {
        auto form = makeWindow();
        form->close();
        EXPECT_TRUE(messages.boxes.empty());
        EXPECT_TRUE(fs::is_regular_file(package));
    }
}

// Found in use: a sensor on COM3 whose device was missing looked like an unused port (empty port and
// Info columns, a grey lamp). Its row says so and its lamp is red; an unused port that does not open
// stays grey.
TEST_F(WindowTest, AnInputPortThatCannotBeOpenedIsShownAsSuch) {
    ports.p[2].refuse = true;   // COM3: Position 1's port below
    ports.p[5].refuse = true;   // COM6: no input uses it
    auto form = makeWindow();
    form->settings.setSlotPort(0, 3);
    form->monitor->Timer1Timer();
    form->ShowGrid();
    EXPECT_EQ(form->sgInput->item(0, 4)->text(), "failed");
    EXPECT_FALSE(form->sgInput->item(0, 4)->toolTip().isEmpty());
    EXPECT_EQ(form->sgInput->item(0, 0)->background().color(), QColor(0xFF, 0x40, 0x40));
    EXPECT_EQ(form->pn[2]->palette().color(QPalette::Window), kRed);
    EXPECT_EQ(form->pn[5]->palette().color(QPalette::Window), kGrey);
    EXPECT_TRUE(messages.boxes.empty()) << "shown on the page, not in a box";
    form->FormClose();
}

// Found in use: an unplugged adapter's rows stopped being green without a "failed", and its data was not
// read when it was back until the baud was chosen again.
TEST_F(WindowTest, AVanishedInputPortIsShownFailedUntilItsDeviceIsBack) {
    auto form = makeWindow();
    form->monitor->Timer1Timer();
    const std::string gga = testsupport::withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    ports.p[0].in = gga;
    form->monitor->Timer1Timer();
    ASSERT_TRUE(form->monitor->rowActive(1));

    ports.p[0].gone = true;   // COM1, Position 1's port, unplugged
    form->monitor->Timer1Timer();
    form->showPortLamps();
    EXPECT_EQ(form->sgInput->item(0, 4)->text(), "failed");
    EXPECT_TRUE(form->sgInput->item(0, 4)->toolTip().contains("vanished")) << form->sgInput->item(0, 4)->toolTip().toStdString();
    EXPECT_EQ(form->sgInput->item(0, 0)->background().color(), QColor(0xFF, 0x40, 0x40));
    EXPECT_EQ(form->pn[0]->palette().color(QPalette::Window), kRed);
    EXPECT_FALSE(form->pn[0]->toolTip().isEmpty());
    EXPECT_TRUE(messages.boxes.empty()) << "shown on the page, not in a box";

    ports.p[0].gone = false;   // back
    for (int i = 0; i < serial::kReopenTicks && form->monitor->portGone(0); ++i) form->monitor->Timer1Timer();
    form->showPortLamps();
    EXPECT_EQ(form->sgInput->item(0, 4)->text(), "");
    EXPECT_EQ(form->pn[0]->palette().color(QPalette::Window), kButtonFace);
    EXPECT_TRUE(form->pn[0]->toolTip().isEmpty());
    ports.p[0].in = gga;
    form->monitor->Timer1Timer();
    EXPECT_EQ(form->sgInput->item(0, 0)->background().color(), QColor(0x00, 0xFF, 0x00)) << "read again";
    form->FormClose();
}

// Found in use: a sensor's USB adapter plugged in after Setup started stayed "failed" with a red lamp for
// good. Its port is opened on the monitor's retry and the row and lamp follow.
TEST_F(WindowTest, AnInputPortWhoseDeviceAppearsLaterIsOpenedAndRead) {
    ports.p[0].refuse = true;   // COM1, Position 1's port: no device yet
    auto form = makeWindow();
    form->monitor->Timer1Timer();
    form->showPortLamps();
    ASSERT_EQ(form->sgInput->item(0, 4)->text(), "failed");
    EXPECT_EQ(form->pn[0]->palette().color(QPalette::Window), kRed);
    EXPECT_TRUE(form->pn[0]->toolTip().contains("could not be opened")) << form->pn[0]->toolTip().toStdString();

    ports.p[0].refuse = false;   // plugged in
    for (int i = 0; i < serial::kReopenTicks && form->monitor->portFailed(0); ++i) form->monitor->Timer1Timer();
    form->showPortLamps();
    EXPECT_EQ(form->sgInput->item(0, 4)->text(), "");
    EXPECT_EQ(form->pn[0]->palette().color(QPalette::Window), kButtonFace);
    EXPECT_TRUE(form->pn[0]->toolTip().isEmpty());
    ports.p[0].in = testsupport::withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    form->monitor->Timer1Timer();
    EXPECT_EQ(form->sgInput->item(0, 0)->background().color(), QColor(0x00, 0xFF, 0x00)) << "read";
    form->FormClose();
}

// Found in use: with TTD chosen for radar targets 1 by keyboard, one wheel step over the table set both
// radar rows back to TTM. The wheel steps a focused list only with the pointer over it, and a list
// without the focus ignores it.
TEST_F(WindowTest, WheelOverTheTableLeavesTheFocusedListsChoice) {
    auto form = makeWindow();
    form->activateWindow();
    form->SelectGridRow(8);   // Radar targets 1
    const int ttd = form->cbSentence->findData(50);
    ASSERT_GE(ttd, 0);
    form->cbSentence->setCurrentIndex(ttd);
    emit form->cbSentence->activated(ttd);
    form->cbSentence->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != form->cbSentence) GTEST_SKIP() << "no keyboard focus offscreen";
    ASSERT_EQ(form->settings.slotId(kSlotRadarTargets1), 50);
    ASSERT_EQ(form->settings.slotId(kSlotRadarTargets2), 50) << "both radar rows carry one sentence";
    const int port = form->settings.slotPort(kSlotRadarTargets1);
    auto wheelOver = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    };
    wheelOver(form->sgInput->viewport());
    EXPECT_EQ(form->settings.slotId(kSlotRadarTargets1), 50);
    EXPECT_EQ(form->settings.slotId(kSlotRadarTargets2), 50);
    wheelOver(form->cbPort);   // a closed list without the focus
    EXPECT_EQ(form->settings.slotPort(kSlotRadarTargets1), port);
    EXPECT_EQ(form->settings.slotId(kSlotRadarTargets1), 50);
    // Over the focused list itself the wheel steps it.
    wheelOver(form->cbSentence);
    EXPECT_EQ(form->settings.slotId(kSlotRadarTargets1), 9);
    form->FormClose();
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

// Opening and closing Setup without touching anything leaves every key of Mirrow.ini as it was.
class NoChangeTest : public ::testing::Test {
protected:
    orveld::testing::TempProgramFolder home;
    MessageRecorder messages;
    FakeMonitorPorts ports;

    void SetUp() override { ASSERT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK); }

    // Opens the window as the program does (shown, first tick) and closes it; returns the keys of the file
    // before whose value changed, as "[section] key: before -> after".
    // look, when given, sees the window before it closes (without changing anything).
    std::vector<std::string> openAndClose(const std::string& text, const std::function<void(TForm1&)>& look = {}) {
        home.writeFile("Mirrow.ini", text);
        const auto before = os::IniFile::fromText(text);
        {
            auto form = std::make_unique<TForm1>(TForm1::Options{&ports, false});
            form->show();
            form->monitor->Timer1Timer();
            QApplication::processEvents();
            if (look) look(*form);
            form->close();
        }
        return changedKeys(text);
    }

    // The keys of text whose value in the program folder's Mirrow.ini differs, as openAndClose gives them.
    std::vector<std::string> changedKeys(const std::string& text) const {
        const auto before = os::IniFile::fromText(text);
        const os::IniFile after(home.path() / "Mirrow.ini");
        std::vector<std::string> changed;
        for (const auto& section : before->readSections())
            for (const auto& key : before->readSection(section)) {
                const std::string was = before->readString(section, key, "");
                const std::string now = after.readString(section, key, "<missing>");
                if (was != now) changed.push_back("[" + section + "] " + key + ": " + was + " -> " + now);
            }
        return changed;
    }
};

// Found in use: on the demonstration's file a session without a change turned radar targets 1 from TTD
// to TTM (sensor_id_8=50 -> 9), unassigned the NAVTEX receiver (sensor_port_26=1 -> 0), and would have
// slowed the shared COM1 feed to 4800.
TEST_F(NoChangeTest, TheDemonstrationsSettingsSurviveASession) {
    std::ifstream in(fs::path(ORVELD_DEFAULT_DATA) / "Mirrow.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(openAndClose(text.str()), std::vector<std::string>{});
    const os::IniFile after(home.path() / "Mirrow.ini");
    EXPECT_FALSE(after.valueExists("NmeaPort", "sensor_id_4")) << "no id COG/SOG 2 does not offer";
    EXPECT_FALSE(after.valueExists("NmeaPort", "sensor_id_6")) << "no id Heading 2 does not offer";
}

// Every slot with a port and a sentence its row offers, every port kind, and the keys of every section
// that Setup writes, in a consistent set: all of it comes back unchanged.
TEST_F(NoChangeTest, AFullSetOfSlotsAndSentencesSurvivesASession) {
    struct Slot {
        int key;    // sensor_*_N
        int port;
        int id;
    };
    const Slot layout[] = {
        {1, 1, 1},   {2, 13, 3},  {3, 1, 10},  {4, 1, 14},  {5, 1, 20},  {6, 1, 25},  {7, 1, 42},  {8, 1, 50},
        {9, 1, 50},  {10, 1, 19}, {11, 1, 19}, {12, 1, 29}, {13, 1, 31}, {14, 1, 39}, {15, 1, 8},  {16, 0, 49},
        {17, 0, 49}, {18, 0, 49}, {19, 0, 49}, {20, 11, 49}, {21, 3, 18}, {22, 7, 7},  {23, 8, 16}, {24, 9, 27},
        {25, 10, 36}, {26, 1, 37}, {27, 6, 35}, {28, 4, 47}, {29, 5, 38}, {30, 2, 48},
    };
    std::string t = "; every slot\r\n[NmeaPort]\r\n";
    for (const auto& s : layout) {
        t += "sensor_port_" + std::to_string(s.key) + "=" + std::to_string(s.port) + "\r\n";
        t += "sensor_id_" + std::to_string(s.key) + "=" + std::to_string(s.id) + "\r\n";
        t += "sensor_txt_" + std::to_string(s.key) + "=Input " + std::to_string(s.key) + "\r\n";
    }
    // Ports in use: 1..11 by inputs and the GGA output, 12 by output sentences, IP 1.
    for (int p = 1; p <= 16; ++p) t += "port_active_" + std::to_string(p) + "=" + (p <= 13 ? "1" : "0") + "\r\n";
    const int baud[] = {0, 3, 2, 1, 4, 1, 1, 2, 2, 2, 2, 1, 1};   // COM1 38400 feed, COM2 monitor 9600, ...
    for (int p = 1; p <= 12; ++p) t += "port_baud_" + std::to_string(p) + "=" + std::to_string(baud[p]) + "\r\n";
    for (int p = 1; p <= 12; ++p) t += "port_xmit_" + std::to_string(p) + "=" + (p == 12 ? "7" : "0") + "\r\n";
    t += "tcp_adr_1=10.0.0.1\r\ntcp_port_1=10110\r\n";
    for (int k = 2; k <= 4; ++k) t += "tcp_adr_" + std::to_string(k) + "=0.0.0.0\r\ntcp_port_" + std::to_string(k) + "=0\r\n";
    t += "tcp_adr_5=10.0.0.5\r\ntcp_port_5=0\r\ntcp_adr_6=10.0.0.6\r\ntcp_port_6=0\r\n"
         "export_id=Bridge 2\r\nexport_id2=Bridge 3\r\nconning_ip=1\r\nport_alarm=2\r\n"
         "[ShipData]\r\nboat_length=120\r\nboat_width=20\r\nboat_height=30\r\nconn_bow=40\r\nconn_stbd=0\r\n"
         "conn_height=25\r\ngps_bow1=35\r\ngps_stbd1=2\r\ngps_bow2=36\r\ngps_stbd2=-2\r\ndpt_bow=60\r\n"
         "radar_bow1=38\r\nradar_stbd1=1\r\nradar_bow2=39\r\nradar_stbd2=-1\r\nscreen_size=26\r\n"
         "boat_transducer=15\r\nmenu_toolbar=1\r\nalarm_com_type=1\r\nname=EXAMPLE\r\nmmsi=257123450\r\n"
         "sounder_set_to_desi=1\r\n"
         "[MenuSetup]\r\nalarm_lane=1\r\n[Dialogs]\r\ntrue_radar=1\r\n"
         "[Setup]\r\ndraught_min=50\r\ndraught_max=70\r\nsafe_depth=5\r\nconning_radar=1\r\nbackward=0\r\n"
         "HDTalarm=1\r\nremote_silence=1\r\nalr_ack_alarm=1\r\nvdr_port=0\r\nfitness_alarm_port=0\r\n"
         "fitness_alarm_mode=1\r\nmonitor_forward_port=0\r\nshow_navtex=1\r\ntc_ap_type=0\r\ntc_crs_delta=10\r\n"
         "tc_lane_delta=2\r\ntc_speed_min=3\r\ntc_spd_std=12\r\ntc_index_std=1\r\ntc_turn_std=5\r\n"
         "tc_radius_min=2\r\ntc_max_wol=9\r\ntc_rot_max=30\r\ntc_warning=1\r\ntc_heading_diff=15\r\n"
         "tc_position_diff=8\r\ntc_class_AW=1\r\nselect_wp_access=1\r\nunit_3=1\r\ndraught_set_to_desi=1\r\n"
         "off_course_alarm_limit=450\r\noff_course_alarm_enabled=1\r\ntrack_course_as_cts=1\r\nrelease_ver=31\r\n"
         "use_davodo_sdk=1\r\nfuruno_net_own_ip=10.0.0.9\r\n"
         "[Info]\r\nSetup=ver. 1.7.31\r\nreplication_active=0\r\n"
         "[Options]\r\nother_video_source=3\r\nvideo_source_alt_protocol=1\r\nInhibitMCaT=0\r\n"
         "[Custom]\r\nkept=yes\r\n";
    EXPECT_EQ(openAndClose(t), std::vector<std::string>{});
}

// Found in use: Mirrow.ini held tc_speed_min=0 and the Track Control page showed "min. speed 2". A stored
// value outside its control's range is shown as it stands and said so beside the control; closing keeps
// it, and a change by the operator brings it into the range.
TEST_F(NoChangeTest, TrackControlShowsStoredValuesOutsideTheirRanges) {
    const std::string text =
        "[Setup]\r\ntc_ap_type=2\r\ntc_crs_delta=20\r\ntc_lane_delta=7\r\ntc_speed_min=0\r\ntc_turn_std=1\r\n"
        "tc_radius_min=30\r\ntc_max_wol=120\r\ntc_warning=4\r\nrelease_ver=31\r\n";
    struct Case {
        ShipControl control;
        int shown;          // spin edits: the value shown; lists: the entry selected (-1 none)
        const char* note;   // "" no note
    } const cases[] = {
        {ShipControl::SpeedMin, 0, "Stored 0 is outside 2..12; kept until changed."},
        {ShipControl::MaxWol, 120, "Stored 120 is outside 10..100; kept until changed."},
        {ShipControl::TurnStd, 1, "Stored 1 is outside 3..10; kept until changed."},   // bound from radius 30
        {ShipControl::CrsDelta, 20, ""},
        {ShipControl::LaneDelta, -1, "Stored 7 is outside 0..5; kept until changed."},
        {ShipControl::WpWarning, -1, "Stored 4 is outside 0..3; kept until changed."},   // NP5500: four entries
    };
    const auto changed = openAndClose(text, [&](TForm1& form) {
        form.PageControl1->setCurrentWidget(form.TabTrack);
        for (const auto& c : cases) {
            const QLabel* note = form.rangeNotes.at(c.control);
            const int shown = c.control == ShipControl::LaneDelta ? form.cbLaneDelta->currentIndex()
                              : c.control == ShipControl::WpWarning ? form.cbWpWarning->currentIndex()
                                                                    : form.spins.at(c.control)->value();
            EXPECT_EQ(shown, c.shown) << ShipControlRange(c.control).name;
            EXPECT_EQ(note->text().toStdString(), c.note) << ShipControlRange(c.control).name;
            EXPECT_EQ(note->isVisibleTo(form.TabTrack), *c.note != '\0') << ShipControlRange(c.control).name;
        }
        EXPECT_EQ(form.spins.at(ShipControl::SpeedMin)->text(), "0");
    });
    EXPECT_EQ(changed, std::vector<std::string>{});

    auto form = std::make_unique<TForm1>(TForm1::Options{&ports, false});
    form->show();
    form->monitor->Timer1Timer();
    form->PageControl1->setCurrentWidget(form->TabTrack);
    QSpinBox* speed = form->spins.at(ShipControl::SpeedMin);
    speed->stepBy(1);   // the operator's step from 0 lands on the lowest allowed speed
    EXPECT_EQ(form->settings.image.get(F::tc_speed_min), 2);
    EXPECT_EQ(speed->value(), 2);
    EXPECT_EQ(speed->minimum(), 2);
    EXPECT_FALSE(form->rangeNotes.at(ShipControl::SpeedMin)->isVisibleTo(form->TabTrack));
    form->cbLaneDelta->setCurrentIndex(2);
    emit form->cbLaneDelta->activated(2);
    EXPECT_EQ(form->settings.image.get(F::tc_lane_delta), 2);
    EXPECT_FALSE(form->rangeNotes.at(ShipControl::LaneDelta)->isVisibleTo(form->TabTrack));
    form->FormClose();
}

// Found in use: the first station's export address box took "999.1.1.1abc" and it was saved. The box says
// that it holds no address and the stored address stays; an address typed is stored.
TEST_F(NoChangeTest, AnExportAddressBoxStoresOnlyAnAddress) {
    const std::string text = "[NmeaPort]\r\ntcp_adr_5=10.0.0.5\r\ntcp_adr_6=10.0.0.6\r\n[Setup]\r\nrelease_ver=31\r\n";
    auto type = [](QLineEdit* box, const char* typed) {
        box->clear();   // as the program does, not typed
        QTest::keyClicks(box, typed);
    };
    EXPECT_EQ(openAndClose(text, [&](TForm1& form) {
                  type(form.edExportAdr1, "999.1.1.1abc");
                  EXPECT_EQ(form.settings.exportAddress1, "10.0.0.6");
                  EXPECT_TRUE(form.edExportAdr1->toolTip().contains("10.0.0.6 stays stored"))
                      << form.edExportAdr1->toolTip().toStdString();
                  EXPECT_FALSE(form.edExportAdr1->styleSheet().isEmpty());
                  form.PageControl1->setCurrentWidget(form.TabSpec);   // a page change writes the settings too
              }),
              std::vector<std::string>{});
    EXPECT_EQ(openAndClose(text, [&](TForm1& form) {
                  type(form.edExportAdr1, "192,168,1,20");
                  EXPECT_TRUE(form.edExportAdr1->toolTip().isEmpty());
                  form.edExportAdr2->selectAll();
                  QTest::keyClick(form.edExportAdr2, Qt::Key_Backspace);
                  QTest::keyClick(form.edExportAdr2, Qt::Key_Return);
                  EXPECT_EQ(form.settings.exportAddress2, "");
                  EXPECT_TRUE(form.edExportAdr2->styleSheet().isEmpty()) << "no address is no station";
              }),
              (std::vector<std::string>{"[NmeaPort] tcp_adr_5: 10.0.0.5 -> ", "[NmeaPort] tcp_adr_6: 10.0.0.6 -> 192.168.1.20"}));
}

// Found in use: "10.0.0.300" typed one key at a time into "Export address" left tcp_adr_6=10.0.0.30 in
// Mirrow.ini, an address nobody entered. A box stores its value only when the operator is done with it
// (Enter, another page, closing), and only a whole valid value; otherwise the stored value stays, and the
// box keeps the text, pink, with a tip that says so.
TEST_F(NoChangeTest, ABoxStoresOnlyAWholeValidValueWhenTheOperatorIsDone) {
    const std::string text =
        "[NmeaPort]\r\nsensor_port_1=13\r\nsensor_id_1=1\r\ntcp_adr_1=10.0.0.1\r\ntcp_port_1=10110\r\n"
        "tcp_adr_6=10.0.0.6\r\n"
        "[ShipData]\r\nboat_length=120\r\nconn_stbd=0\r\nmmsi=257123450\r\n"
        "[Setup]\r\ndraught_min=50\r\ndraught_max=70\r\nsafe_depth=5\r\ndraught_set_to_desi=1\r\nrelease_ver=31\r\n";
    enum class Done { Enter, PageChange, Close };
    struct Case {
        const char* box;
        const char* typed;   // one key at a time, over the box's whole text
        Done done;
        std::vector<std::string> changed;
        const char* stays;   // a refused text: what the tip says stays stored
    } const cases[] = {
        {"edExportAdr1", "10.0.0.300", Done::Enter, {}, "10.0.0.6 stays stored"},
        {"edExportAdr1", "10.0.0.30", Done::PageChange, {"[NmeaPort] tcp_adr_6: 10.0.0.6 -> 10.0.0.30"}, nullptr},
        {"edTcpIp", "10.0.0.300", Done::PageChange, {}, "10.0.0.1 stays stored"},
        {"edTcpIp", "gps-bridge", Done::Close, {"[NmeaPort] tcp_adr_1: 10.0.0.1 -> gps-bridge"}, nullptr},
        {"edTcpPort", "655350", Done::Enter, {}, "10110 stays stored"},
        {"edTcpPort", "2000", Done::Enter, {"[NmeaPort] tcp_port_1: 10110 -> 2000"}, nullptr},
        {"edLength", "5000", Done::PageChange, {}, "120 stays stored"},
        {"edLength", "150", Done::Close, {"[ShipData] boat_length: 120 -> 150"}, nullptr},
        {"edConningStbd", "12x", Done::Enter, {}, "0 stays stored"},
        {"edDepthMin", "6.5.", Done::Enter, {}, "5.0 stays stored"},
        {"edDepthMin", "7,5", Done::Enter, {}, "maximum draught (7.0 m); 5.0 stays stored"},
        {"edDepthMin", "6,5", Done::PageChange, {"[Setup] draught_min: 50 -> 65", "[Setup] safe_depth: 5 -> 7"}, nullptr},
        {"edMmsi", "25712345", Done::Enter, {}, "257123450 stays stored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        const auto changed = openAndClose(text, [&](TForm1& form) {
            auto* box = form.findChild<QLineEdit*>(c.box);
            ASSERT_NE(box, nullptr);
            QWidget* page = form.TabSpec->isAncestorOf(box) ? form.TabSpec : form.TabSheet1;
            form.PageControl1->setCurrentWidget(page);
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            switch (c.done) {
            case Done::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            case Done::PageChange:
                form.PageControl1->setCurrentWidget(page == form.TabSpec ? form.TabSheet1 : form.TabSpec);
                EXPECT_EQ(changedKeys(text), c.changed) << "written with the page change";
                break;
            case Done::Close: break;
            }
            if (c.stays) {
                EXPECT_TRUE(box->toolTip().contains(c.stays)) << box->toolTip().toStdString();
                EXPECT_EQ(box->styleSheet(), kRefusedBoxStyle);
                EXPECT_EQ(box->text().remove(' '), QString(c.typed).remove(' ')) << "the text stays to be mended";
            }
        });
        EXPECT_EQ(changed, c.changed);
    }
}

// A track-control number is taken when the operator is done with it, not at each digit on the way: "15"
// typed and taken back to "1" (below the box's range) leaves the stored 50.
TEST_F(NoChangeTest, ASpinEditTakesItsNumberWhenTheOperatorIsDone) {
    const std::string text = "[Setup]\r\ntc_max_wol=50\r\nrelease_ver=31\r\n";
    EXPECT_EQ(openAndClose(text, [&](TForm1& form) {
                  form.PageControl1->setCurrentWidget(form.TabTrack);
                  QSpinBox* wol = form.spins.at(ShipControl::MaxWol);
                  wol->selectAll();
                  QTest::keyClicks(wol, "15");
                  QTest::keyClick(wol, Qt::Key_Backspace);
                  QTest::keyClick(wol, Qt::Key_Return);
                  EXPECT_EQ(form.settings.image.get(F::tc_max_wol), 50);
              }),
              std::vector<std::string>{});
    EXPECT_EQ(openAndClose(text, [&](TForm1& form) {
                  form.PageControl1->setCurrentWidget(form.TabTrack);
                  QSpinBox* wol = form.spins.at(ShipControl::MaxWol);
                  wol->selectAll();
                  QTest::keyClicks(wol, "75");   // closing takes it
              }),
              std::vector<std::string>{"[Setup] tc_max_wol: 50 -> 75"});
}

// Found in use: COM6 chosen for "COG/SOG 2", which had no sentence yet, was saved with no sentence and no
// rate (port_baud_6=0, no sensor_id_4). The row shows and keeps its first sentence and the port a rate.
TEST_F(NoChangeTest, APortGivenToARowWithoutASentenceIsSavedWithOne) {
    const std::string text = "[NmeaPort]\r\nsensor_port_4=0\r\nport_baud_6=0\r\n[Setup]\r\nrelease_ver=31\r\n";
    const auto changed = openAndClose(text, [&](TForm1& form) {
        form.SelectGridRow(4);
        form.cbPort->setCurrentIndex(6);
        emit form.cbPort->activated(6);
        EXPECT_EQ(form.cbSentence->currentText(), "VTG");
        EXPECT_EQ(form.cbBaud->currentText(), "4800");
        EXPECT_EQ(form.sgInput->item(3, 1)->text(), "VTG");
        EXPECT_EQ(form.sgInput->item(3, 3)->text(), "4800");
        EXPECT_TRUE(ports.p[5].open);
        EXPECT_EQ(ports.p[5].baud, 4800);
    });
    EXPECT_EQ(changed, (std::vector<std::string>{"[NmeaPort] sensor_port_4: 0 -> 6", "[NmeaPort] port_baud_6: 0 -> 1"}));
    const os::IniFile after(home.path() / "Mirrow.ini");
    EXPECT_EQ(after.readInteger("NmeaPort", "sensor_id_4", -1), 10);
}

}  // namespace
}  // namespace orveld::setup
