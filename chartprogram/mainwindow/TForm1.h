// TForm1, the main window of quarn3: its frame (title "Orveld", menu, the chart area), its five
// timers iTimers1 1..5 and the start-up carried by timer 3: InitSystem, the saved NAVTEX messages,
// InitSessionState (stored settings, sensor ports), then the once-a-second supervision (data ages,
// targets, alert manager). Timer intervals: 1 = 100 ms (ports and alerts), 2 = 200 ms, 3 = 1 s
// (start-up and supervision), 4 = 10 s (saving), 5 = 5 s. When the window is shown only timer 3 runs;
// InitSessionState starts the others. Every timer does nothing while FormsCreated is clear.
// The window installs the settings, message and initialisation hosts (MainWindowServices) and the
// sensor and alert links (MainWindowLinks) for its lifetime; the destructor calls ShutdownSystem.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto form = std::make_unique<orveld::TForm1>();
//   form->startupHooks().initSystem = [] { orveld::InitSystem(); };
//   form->show();
#pragma once

#include "chartprogram/mainwindow/StartupSequence.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QTimer;

namespace orveld {

class AlarmManager;
class AlertWindowHost;
class AntigroundingWiring;
class ChartPanel;
class MapManager;
class MapView;
struct ChartDatabaseEntry;
class MainWindowLinks;
class MainWindowServices;
class OutputWiring;
class UserObjectsWiring;
struct OutputProgramState;

// The main window's five form timers, numbered 1..5 as the handlers are.
class MainTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 5;
    static constexpr std::array<int, kCount> kIntervalsMs = {100, 200, 1000, 10000, 5000};

    explicit MainTimers(QObject* parent = nullptr);
    // Timer n (1..5); nullptr outside that range.
    [[nodiscard]] QTimer* timer(int n) const;
    void setEnabled(int n, bool enabled);
    [[nodiscard]] bool enabled(int n) const;

private:
    std::array<QTimer*, kCount> m_timers{};
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MainTimers* iTimers1 = nullptr;
    ChartPanel* MapPanel = nullptr;   // chart area: the main chart view's window
    ChartPanel* MiniPanel = nullptr;   // the overview's window (a small panel in the chart area)
    ChartPanel* ServPanel = nullptr;   // the third view's window (hidden)

    // Where the start-up steps of other parts plug in (InitSystem, FatalStop, SystemInitialised ...).
    StartupHooks& startupHooks() { return m_startup.hooks(); }
    [[nodiscard]] const StartupSequence& startup() const { return m_startup; }
    // The start-up-complete flag (SaveSettings writes nothing while it is false).
    [[nodiscard]] bool startupComplete() const { return m_startup.startupComplete(); }

    // Applies the stored settings to the main window's controls; it raises when they cannot be
    // applied. Set by the settings code; empty: nothing to apply.
    std::function<void()> applyStoredSettings;

    // Start-up step: applies the stored settings (SettingsStatus 99 meanwhile), starts the timers.
    void InitSessionState();
    // On show: only timer 3 runs.
    void FormShow();
    // The exit command. withConfirmation is false after a fatal localised message (no sender).
    // Saves the settings and the NAVTEX messages, shuts the system down, stops the timers, powers
    // the computer off only where the platform allows it, and ends the program. Runs once.
    void ExitExecute(bool withConfirmation = true);
    [[nodiscard]] bool shuttingDown() const { return m_shuttingDown; }
    // Chart-system start-up step (first start-up tick): creates the alert manager, the chart manager
    // (installation check: a fatal "C-Map" message 100 + status), the chart views 27, 28 and 29 on MapPanel,
    // MiniPanel and ServPanel, opens the chart databases chosen in Mirrow.ini and registers the views.
    void InitChartSystem();
    [[nodiscard]] AlarmManager* alarmManager() const { return m_alarms.get(); }
    [[nodiscard]] MapManager* mapManager() const { return m_mapManager.get(); }
    [[nodiscard]] MapView* g_map() const { return m_map.get(); }
    [[nodiscard]] MapView* g_mini() const { return m_mini.get(); }
    [[nodiscard]] MapView* g_serv() const { return m_serv.get(); }
    // The chart database list (display name, chosen) as Mirrow.ini's [SelectedChartDBs] keeps it.
    [[nodiscard]] std::vector<std::pair<std::string, bool>> chartDatabaseEntries() const;
    // The serial output threads that write the alert manager's queues (alarm ports, autopilot port).
    void wakeAlarmOutput();
    void wakeAutopilotOutput();
    [[nodiscard]] bool alarmOutputRunning() const;
    // The sentence output and display-monitor link (null until the session step created them).
    [[nodiscard]] OutputWiring* outputWiring() const;
    [[nodiscard]] OutputProgramState outputProgramState() const;
    // The alert manager's monitor sounds and the display monitor's replies (PortTable polling).
    void setMonitorAlarmState(bool alarm, bool warning);
    void retriggerMonitorWarning();
    void parseMonitorReply(int index, std::string_view bytes, bool forwarded);
    // The target sentences' dispatcher is the parser's handler of the other sentences.
    [[nodiscard]] bool targetDispatcherInstalled() const;
    // What the alert list window asks of this window.
    [[nodiscard]] AlertWindowHost* alertWindowHost() const;
    // The danger search, its results and the anti-grounding alerts dialog (the dialog's host).
    [[nodiscard]] AntigroundingWiring* antigrounding() const { return m_antigrounding.get(); }

    // Other windows of the program, created by the entry and shown from this window's menu.
    void setSetupPortWindow(QWidget* window) { m_setupPort = window; }
    void setAlarmListWindow(QWidget* window);
    // btnNmeaData ("Nmea input status"): toggles the sensor-input status window.
    void btnNmeaDataClick();
    // Shows the alert list window and refreshes it.
    void ShowAlarmList();
    QAction* btnNmeaData = nullptr;
    QAction* actAlarmList = nullptr;
    // View -> Day, Dusk, Night.
    std::array<QAction*, 3> actColourScheme{};

    // The chart box's interim controls until the scale and scroll controls exist: the wheel steps the scale
    // ladder (forward: one step closer), an arrow key moves the chart by half the box, and the colour scheme
    // (0 day, 1 dusk, 2 night) recolours every view.
    void ChartWheel(int angleDelta);
    // True for an arrow key (handled).
    bool ChartArrowKey(int qtKey);
    void ViewColourScheme(int scheme);
    // The 100 ms tick's part for the chart: repaints the panels whose views reported a new picture.
    void ServeChartPictures();

    // The settings warning of the status bar: settings lost at start-up, saves failing; empty when all
    // is well. Refreshed after the start-up and after every save.
    [[nodiscard]] QString settingsStatusText() const;
    void RefreshSettingsStatus();

    // Text of the draught label and the own network address (set by InitSystem).
    std::string draughtLabel;
    std::string ownAddress;
    // Mask bits of the port polling: new own-ship fix seen, display update asked.
    bool newPositionFlag = false;
    bool positionSeen = false;
    bool displayUpdateRequested = false;

    void iTimers1Timer1();
    void iTimers1Timer2();
    void iTimers1Timer3();
    void iTimers1Timer4();
    void iTimers1Timer5();

protected:
    void showEvent(QShowEvent* event) override;

    void closeEvent(QCloseEvent* event) override;

private:
    void finishStartup();
    void initCharts();
    void shutdownCharts();
    void superviseOnce();
    void buildMenu();

    StartupSequence m_startup;
    bool m_shownOnce = false;
    bool m_shuttingDown = false;
    bool m_systemShutDown = false;
    std::unique_ptr<MainWindowServices> m_services;
    std::unique_ptr<MainWindowLinks> m_links;
    std::unique_ptr<AntigroundingWiring> m_antigrounding;
    std::unique_ptr<UserObjectsWiring> m_userObjects;   // before the targets: they use its AIS data set
    std::unique_ptr<AlarmManager> m_alarms;
    struct Targets;
    std::unique_ptr<Targets> m_targets;
    struct AlertOutput;
    std::unique_ptr<AlertOutput> m_alertOutput;   // after m_alarms: stopped before the manager goes
    std::unique_ptr<MapManager> m_mapManager;
    std::unique_ptr<MapView> m_map;
    std::unique_ptr<MapView> m_mini;
    std::unique_ptr<MapView> m_serv;
    std::vector<ChartDatabaseEntry> m_chartDatabases;
    // Ticks until the views' creation brackets close; -1 when nothing is pending.
    int m_viewReleaseCountdown = -1;
    bool m_startupBracketsOpen = false;
    bool m_mainPictureShown = false;
    // Windows owned by the entry; they may be destroyed before this window.
    QPointer<QWidget> m_setupPort;
    QPointer<QWidget> m_alarmList;
    QLabel* m_settingsStatus = nullptr;   // in the status bar
};

}  // namespace orveld
