// TForm1: the main window of the configuration program. Its pages are thin views over the models:
// "Nmea Data" (inputs and outputs, PortConfig, with the live NmeaMonitor and the test socket),
// "Specification" and "Track Control" (ShipDataModel), "Chart Installation / Misc" (ChartDatabasePage over
// the set-up manager, the monitor calibration group). Every edit writes into SetupSettings (a typed value once
// the operator is done with its box, see StoreOnLeave); the settings are written whenever a page changes
// with the modified flag set, and on close, which also records the chart databases in User.ini, writes the
// settings backup to a marked drive, closes the ports and hands the keyboard's port back to the keyboard
// bridge.
//
// Thread safety: main thread.
//
// Example:
//   TForm1 form;
//   form.show();         // FormShow: reads dta4.res and Mirrow.ini, starts the 100 ms monitor timer
#pragma once

#include "setup/BackupRestore.h"
#include "setup/ChartDatabasePage.h"
#include "setup/NmeaMonitor.h"
#include "setup/PortConfig.h"
#include "setup/SetupSettings.h"
#include "setup/ShipDataModel.h"

#include <QtGui/QColor>
#include <QtWidgets/QMainWindow>

#include <array>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace orveld {
class SetupManager;
}

namespace orveld::setup {

class DriveComboBox;
class Lamp;
class ShipPictureWidget;
class StoreOnLeave;
class TestSocket;
class TNmeaLog;
class TWaitWin;
class UpDown;

class TForm1 : public QMainWindow, private ChartDatabasePage::WaitHost {
    Q_OBJECT
public:
    struct Options {
        MonitorPorts* ports = nullptr;   // nullptr: the serial ports of this computer
        bool startTimer = true;          // the 100 ms monitor timer starts when the window is shown
    };
    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(Options options, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- models
    SetupSettings settings;
    PortConfig ports{settings};
    ShipDataModel ship{settings};
    std::unique_ptr<SetupManager> manager;
    std::unique_ptr<ChartDatabasePage> dbPage;
    KeyboardLibrary keyboardLibrary;
    std::unique_ptr<NmeaMonitor> monitor;
    TestSocket* WSocket1 = nullptr;
    TWaitWin* WaitWin = nullptr;
    TNmeaLog* NmeaLog = nullptr;
    QTimer* Timer1 = nullptr;

    // ---- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;     // "Nmea Data"
    QTabWidget* tcNmea = nullptr;     // "Input", "Output"
    QWidget* TabSpec = nullptr;       // "Specification"
    QWidget* TabTrack = nullptr;      // "Track Control"
    QWidget* TabDB = nullptr;         // "Chart Installation / Misc"

    // ---- Nmea Data: input
    QTableWidget* sgInput = nullptr;
    QComboBox* cbInputType = nullptr;
    QLineEdit* edText = nullptr;
    QComboBox* cbSentence = nullptr;
    QComboBox* cbPort = nullptr;
    QComboBox* cbBaud = nullptr;
    QRadioButton* rbTcp = nullptr;
    QRadioButton* rbUdp = nullptr;
    QLineEdit* edTcpIp = nullptr;
    QLineEdit* edTcpPort = nullptr;
    QPushButton* btnTestIp = nullptr;
    QPushButton* btnLog = nullptr;
    QPushButton* btnClear = nullptr;
    std::array<Lamp*, 12> pn{};
    Lamp* pnIp = nullptr;
    QFrame* pnTest = nullptr;
    std::array<QLabel*, 15> Tx{};     // Tx1..Tx15 as Tx[0]..Tx[14]
    QLineEdit* edExportId = nullptr;
    QLineEdit* edExportAdr1 = nullptr;
    QLineEdit* edExportId2 = nullptr;
    QLineEdit* edExportAdr2 = nullptr;
    // ---- Nmea Data: output
    std::array<QListWidget*, 4> clOutput{};   // APB, RMB, RMC, WPL+RTE
    QComboBox* cbVdrPort = nullptr;
    QComboBox* cbBnwasPort = nullptr;
    QComboBox* cbBnwasMode = nullptr;
    QCheckBox* ckConningIp = nullptr;
    QCheckBox* ckVideoToggle = nullptr;
    QComboBox* cbVideoSource = nullptr;
    QCheckBox* ckAltDisplayComm = nullptr;

    // ---- Specification
    std::map<ShipControl, QLineEdit*> edits;
    std::map<ShipControl, UpDown*> upDowns;
    ShipPictureWidget* imgShip = nullptr;
    QLineEdit* edMmsi = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* cmbMenu = nullptr;
    std::map<std::string, QCheckBox*> switches;   // by control name (ckBackward ...)
    QPushButton* btnTrackErase = nullptr;
    QPushButton* btnReadDefaults = nullptr;
    QRadioButton* rbDavodo = nullptr;
    QRadioButton* rbCMap = nullptr;

    // ---- Track Control
    std::map<ShipControl, QSpinBox*> spins;
    QComboBox* cbLaneDelta = nullptr;
    QComboBox* cbWpWarning = nullptr;
    QLabel* edRotMax = nullptr;
    std::array<QLabel*, 4> lbAutopilot{};
    QGroupBox* gbAnschutz2025 = nullptr;
    QGroupBox* gbNP5500 = nullptr;
    QComboBox* cbGgaOutputPort = nullptr;
    QLabel* lbCourseDiff = nullptr;
    // Beside each spin edit and list: a stored value outside its range, in words (hidden otherwise).
    std::map<ShipControl, QLabel*> rangeNotes;

    // The text boxes that store their value as the operator leaves them (addresses, port numbers, the ship's
    // numbers and MMSI).
    StoreOnLeave* typedBoxes = nullptr;

    // ---- Chart Installation / Misc
    QStackedWidget* dbPages = nullptr;
    QWidget* TabDBMain = nullptr;
    QWidget* TabDBDB = nullptr;
    QLabel* imgMapsInstalled = nullptr;
    QLabel* lbInstallStatus = nullptr;
    QPushButton* btnInstallMaps = nullptr;
    QLabel* lbDbTitle = nullptr;
    QLabel* lbDbSubtitle = nullptr;
    DriveComboBox* DriveSelect = nullptr;
    QListWidget* ListInstalledDBs = nullptr;
    QLabel* lbInstalled = nullptr;
    QLabel* imgReadValid = nullptr;
    QLabel* imgReadError = nullptr;
    QLabel* lbFoundHeader = nullptr;
    QLabel* lbFoundText = nullptr;
    QFrame* divider = nullptr;
    QLabel* lbAlternatives = nullptr;
    std::map<DbOperation, QRadioButton*> dbOperations;
    std::map<DbOperation, QLabel*> dbOperationLabels;
    QPushButton* btnDBExecute = nullptr;
    QPushButton* btnDBOverride = nullptr;
    QPushButton* btnReturn = nullptr;
    QGroupBox* gbMonitor = nullptr;
    QLabel* lbCalName = nullptr;
    QLabel* lbMonType = nullptr;
    QLabel* pnCalStatus = nullptr;
    QPushButton* btnMonitorTest = nullptr;
    QPushButton* btnIdentifyMonitor = nullptr;
    QPushButton* btnLoadCalibration = nullptr;
    QPushButton* btnChartTool = nullptr;

    // ---- operations of the window
    void FormShow(bool withSender);
    // Stores what the operator typed and did not leave yet (see typedBoxes; the spin edits likewise), then
    // writes the settings.
    void WriteSettings();
    void StoreTypedValues();
    void ShowSettings();
    void ShowGrid();
    void SelectGridRow(int row);
    void ShowPortKind(int row);
    void ShowSentenceLine(const std::string& sentence);
    void UpdateMonitorButtons();
    void ShowCalibrationStatus();
    void DrawShipSensors();
    void PageControl1Change(int index);
    void TabSheet1Show();
    void TabDBMainShow();
    void TabDBDBShow();
    void ShowDatabaseOptions();
    void btnDBExecuteClick();
    void btnTestIpClick();
    void btnReadDefaultsClick();
    void btnMonitorTestClick(bool identify);
    void btnLoadCalibrationClick();
    void ShowOutputTab();
    // The twelve port lamps' colours and tooltips (after each monitor tick).
    void showPortLamps();
    // The sequence of closing (FormCloseQuery, then FormClose).
    void FormClose();
    // The mouse wheel over the window, with a step of +1 or -1.
    bool WheelStep(int step);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the monitor calls: a row's activity changed (the grid is drawn again), a sentence or display
    // line to show, the first tick, the log.
    class MonitorCalls : public MonitorHost {
    public:
        explicit MonitorCalls(TForm1& form) : m_form(form) {}
        void ShowSettings() override { m_form.ShowGrid(); }
        void ShowSentenceLine(const std::string& s) override { m_form.ShowSentenceLine(s); }
        void ShowDisplayLine(int line, const std::string& text) override { m_form.ShowDisplayLine(line, text); }
        void UpdateMonitorButtons() override { m_form.UpdateMonitorButtons(); }
        void FirstTick() override { m_form.FirstTick(); }
        void LogChanged() override { m_form.LogChanged(); }

    private:
        TForm1& m_form;
    };
    void ShowDisplayLine(int line, const std::string& text);
    void FirstTick();
    void LogChanged();
    MonitorCalls m_monitorCalls{*this};
    // WaitHost
    void ShowWaitWindow(const std::string& header, const std::string& text) override;
    void HideWaitWindow() override;

    void buildNmeaPage();
    void buildSpecificationPage();
    void buildTrackPage();
    void buildChartPage();
    void connectHandlers();
    void fillInputControls();
    void showShipControls();
    void showTrackControls();
    QLabel* makeRangeNote(ShipControl control, const char* controlName);
    void showRangeNote(ShipControl control);
    // Selects the stored waypoint warning in its list (none when the list has no such entry).
    void showWaypointWarning();
    void showOutputControls();
    void refuse(const Refusal& r);
    void reopenPort(int index);
    void clearLog();
    std::string logHeader() const;
    void showIpCaption();
    // The boxes of typedBoxes and what they store.
    void addTypedBoxes();
    // An export address box holding an address (or nothing): plain, the first station's red without a network.
    void showExportAddressPlain(QLineEdit* box);
    // What a ship data box shows of the stored value.
    [[nodiscard]] QString shipEditText(ShipControl control) const;
    // An input row's serial port (1..12) that the monitor could not open.
    [[nodiscard]] bool inputPortFailed(int port) const;
    [[nodiscard]] QColor portLampColour(int index) const;
    // Why an input row's serial port (1..12) is not read, in words; empty while it is read.
    [[nodiscard]] QString portFailureText(int port) const;

    Options m_options;
    QGridLayout* m_opsLayout = nullptr;   // the stacked operations of the database page
    QFormLayout* m_inputForm = nullptr;   // the input controls of the Nmea Data page
    std::unique_ptr<SerialMonitorPorts> m_serialPorts;
    bool m_filling = false;   // controls are being filled from the settings: their handlers do nothing
    bool m_shown = false;
    bool m_closed = false;
    bool m_noNetwork = false;   // the computer has no address but the loopback
};

}  // namespace orveld::setup
