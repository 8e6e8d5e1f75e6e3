// TForm1, the main window of quarn3: its frame (title "Orveld", menu), the two tool bars with their twin
// buttons (ToolBar1 horizontal, ToolBar2 vertical; VerticalToolBar chooses), the chart panel MapPanel, the
// data panel MainPanel at the right with the overview MiniPanel, the panel-hide boxes, and the timers that
// are the program's main loop:
//   iTimers1 timer 1 (100 ms)  MainTick: request flags, sensor input, own ship, panels
//   iTimers1 timer 2 (200 ms), 4 (10 s), 5 (5 s), iThreadTimers1 1 (20 ms) and 2 (200 ms): SecondaryTimers
//   iTimers1 timer 3 (1 s)     StartupSequence, then Supervision
// When the window is shown only timer 3 runs; InitSessionState starts the others. Every timer does nothing
// while FormsCreated is clear. The logic lives in Qt-free classes (MainTick, Supervision, SecondaryTimers,
// OwnShipStep, ExitSequence, StartupRules); this class owns them, builds their hooks from the window's
// objects and shows DataPanels.
//
// Owned objects (created by the start-up, freed by the destructor in a fixed order): the alert manager,
// the chart manager and the views g_map (27), g_mini (28), g_serv (29), the pictures ChartBitmap,
// OverlayBitmap, OverviewChartBitmap, OverviewBitmap, ServerBitmap and SymbolBitmap, OverlayLock and
// ManagerLock (held while the views are taken down).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto form = std::make_unique<orveld::TForm1>();
//   form->show();   // the start-up runs on timer 3
#pragma once

#include "chartprogram/mainwindow/StartupSequence.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/os/WindowDirectory.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QFrame;
class QGroupBox;
class QSlider;
class QTimer;
class QToolButton;

namespace orveld {

struct UiColourPair;
class AlarmManager;
class AlertWindowHost;
class AntigroundingWiring;
class ChartPanel;
class ChartInput;
struct OverlayInputs;
class DataPanelWidget;
class RoutePanelWidget;
class CrossPanelWidget;
class DrPanelWidget;
class OffsetPanelWidget;
class ExitSequence;
class MainTick;
class MapManager;
class MapView;
class StartupPreparation;
class NetworkEndpoints;
class RemoteCommandServer;
class RemoteViewControl;
class RoutingWiring;
struct ChartDatabaseEntry;
class MainWindowLinks;
class MainWindowServices;
class OutputWiring;
class ChartLights;
class ScaleControl;
class ColourSchemeControls;
class PresentationControls;
class MonitorControl;
class OverlayButtons;
class MessagePanel;
class PanelLayout;
class IToolWindow;
class PlanningLinksWiring;
class ViewChangeStep;
struct MonitorValues;
class OwnShipStep;
class OverlayComposer;
class SecondaryTimers;
class Supervision;
class UserDataWiring;
class UserObjectsWiring;
class TargetWindowsWiring;
class VolumeManager;
class ObjectLayerWiring;
enum class ReportKind;
struct OutputProgramState;
class PresentationHost;
class RadarWiring;
class WeatherManager2;
class WeatherDLManager;
class WeatherWiring;
class RouteEditingWiring;
class RouteHandOver;
class SettingsTabWidgets;
class DriveWatcher;
class ApplicationMessageFilter;
class SymbolLineBarWidgets;
class ConsoleKeys;
class ToolClicks;
class ToolClickHost;
class BearingPanelWidget;
class CheckWpPanel;
class EblVrmPanel;
class RouteBarWiring;

// A set of timers numbered from 1, as the handlers are (iTimers1: 5, iThreadTimers1: 2).
class MainTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 5;
    static constexpr std::array<int, kCount> kIntervalsMs = {100, 200, 1000, 10000, 5000};

    explicit MainTimers(QObject* parent = nullptr, std::vector<int> intervalsMs = {});
    // Timer n (1..count); nullptr outside that range.
    [[nodiscard]] QTimer* timer(int n) const;
    void setEnabled(int n, bool enabled);
    [[nodiscard]] bool enabled(int n) const;
    [[nodiscard]] int count() const { return static_cast<int>(m_timers.size()); }

private:
    std::vector<QTimer*> m_timers;
};

// A key that acknowledges alerts when pressed on the main window: not a repeat and not a modifier alone.
[[nodiscard]] bool IsOrdinaryKey(const QKeyEvent* event);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MainTimers* iTimers1 = nullptr;
    MainTimers* iThreadTimers1 = nullptr;    // 20 ms and 200 ms, delivered on the main thread
    ChartPanel* MapPanel = nullptr;          // the chart box: the main chart view's window
    ChartPanel* MiniPanel = nullptr;         // the overview's window, at the bottom of MainPanel
    ChartPanel* ServPanel = nullptr;         // the third view's window (hidden)
    QWidget* ToolBar1 = nullptr;             // horizontal tool bar
    QWidget* ToolBar2 = nullptr;             // vertical tool bar
    QWidget* MainPanel = nullptr;            // the data panels at the right
    QWidget* SlavePanel = nullptr;           // the narrow panel shown instead of MainPanel
    QLabel* pnLogo = nullptr;
    QCheckBox* ckHide = nullptr;             // hides ToolBar1 (horizontal bar)
    QCheckBox* ckHideX = nullptr;            // hides MainPanel
    QCheckBox* ckHide2 = nullptr;            // hides ToolBar2 (vertical bar)
    QListWidget* cklDataSet = nullptr;       // chart sets (databases)
    QCheckBox* ckWorldCheck = nullptr;       // "Non - ENC dangers"
    QPushButton* btnSupData = nullptr;       // "Layers"
    QToolButton* chartMoreButton = nullptr;  // "More": btnChartMore's button above the chart list
    QWidget* tbSeparator = nullptr;
    DataPanelWidget* dataPanelWidget = nullptr;
    // The right-hand stack left of MainPanel: position offsets and dead reckoning (laid out by LayoutPanels).
    OffsetPanelWidget* OffsetPanel = nullptr;
    DrPanelWidget* pnDR = nullptr;

    // A tool-bar button by name ("AutoBtn") or its twin ("AutoBtn2"); nullptr when there is none.
    [[nodiscard]] QToolButton* toolButton(std::string_view name) const;
    // The buttons of ToolBar1 in order (their twins on ToolBar2 carry the suffix 2).
    static const std::vector<std::string>& ToolButtonNames();

    // Where the start-up steps of other parts plug in (InitSystem, FatalStop, SystemInitialised ...).
    StartupHooks& startupHooks() { return m_startup.hooks(); }
    [[nodiscard]] const StartupSequence& startup() const { return m_startup; }
    // SystemReady (SaveSettings writes nothing while it is false).
    [[nodiscard]] bool startupComplete() const { return m_startup.startupComplete(); }

    // Runs where the session step applies the stored settings to the main window's controls: tests change
    // the settings there (or raise, as settings that cannot be applied do). Empty in the program.
    std::function<void()> applyStoredSettingsForTesting;

    // The first-use preparation started at the program's first show; nullptr before and without it.
    [[nodiscard]] const StartupPreparation* startupPreparation() const { return m_preparation.get(); }

    // Start-up steps (the 1 s timer): managers and chart system, then the session state.
    void InitChartSystem();
    void InitSessionState();
    void ArrangeChartSetButtons();
    // On show: only timer 3 runs.
    void FormShow();
    // Tool bars fitted to the screen; the two panel-hide boxes (sender: the box, or the window). The buttons
    // and the hide box a small screen drops are dropped only by the session's start (decide), when the window
    // has its size; a resize only places the buttons.
    void AdaptToolbarsToScreen(bool decide = true);
    void ckHideClick(QObject* sender);
    void ckHideXClick(QObject* sender);
    // The exit: sender is the Exit button (two questions; switch-off after both answers Yes) or null
    // (closing the window, a fatal message: the program ends, the computer stays on).
    void ExitExecute(QObject* sender = nullptr);
    [[nodiscard]] bool shuttingDown() const;
    // Every form timer and the 200 ms thread timer stop (fatal messages and the exit).
    void StopAllTimers();
    // The mouse pointer 25 left of and 60 below the window's centre, where a message box opens.
    void MovePointerForMessage();

    // Scale and following (completed by the display controls).
    void SetChartScale(bool keepBand);
    void AutoExecute();
    // The Auto pair (own-ship following) pressed or released, without running AutoExecute.
    void SetAutoButtons(bool down);
    bool FollowOwnShip(bool force);

    // The chart window's overlays (TForm1Overlays.cpp). RefreshChartView: the display cycle after a new
    // chart picture; RefreshDisplay: the composition of the chart box (full: a display cycle of the main
    // loop); PaintOverview: the overview's picture into OverviewChartBitmap; DrawOverviewFrame: the
    // overview box's picture with own ship and the main view's frame.
    void RefreshChartView();
    void RefreshDisplay(bool fullCycle);
    void PaintOverview();
    void DrawOverviewFrame();
    // Points the overlay context at this window's pictures, views and hooks (start-up).
    void BindOverlayContext();
    // The four pictures take the chart and overview boxes' sizes (start-up and every resize).
    void ResizeChartBitmaps();
    // Set by the chart update when the chart database changed: the next display cycle picks the scale
    // index again.
    bool ChartDatabaseChanged = false;

    [[nodiscard]] AlarmManager* alarmManager() const { return m_alarms.get(); }
    [[nodiscard]] MapManager* mapManager() const { return m_mapManager.get(); }
    [[nodiscard]] MapView* g_map() const { return m_map.get(); }
    [[nodiscard]] MapView* g_mini() const { return m_mini.get(); }
    [[nodiscard]] MapView* g_serv() const { return m_serv.get(); }
    [[nodiscard]] OwnShipStep& ownShipStep() const { return *m_ownShip; }
    [[nodiscard]] MainTick& mainTick() const { return *m_mainTick; }
    [[nodiscard]] Supervision& supervision() const { return *m_supervision; }
    [[nodiscard]] SecondaryTimers& secondaryTimers() const { return *m_secondary; }
    [[nodiscard]] ExitSequence& exitSequence() const { return *m_exit; }
    // The network endpoints and the remote command server (null until the servers start).
    [[nodiscard]] NetworkEndpoints* networkEndpoints() const { return m_network.get(); }
    [[nodiscard]] RemoteCommandServer* remoteCommandServer() const { return m_remote.get(); }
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
    void setReplayWindow(QWidget* window) { m_replayDlg = window; }
    [[nodiscard]] QWidget* replayWindow() const { return m_replayDlg; }
    void setFileEditWindow(QWidget* window) { m_fileEdit = window; }
    [[nodiscard]] QWidget* fileEditWindow() const { return m_fileEdit; }
    // The mariner's objects on the chart: the chart layer, the object windows' host and their menu.
    [[nodiscard]] ObjectLayerWiring* objectLayer() const { return m_objectLayer.get(); }
    // The symbol and line bars, the EventMark pair and the editing steps of chart clicks.
    [[nodiscard]] SymbolLineBarWidgets* symbolBars() const { return m_symbolBars.get(); }
    // btnNmeaData ("Nmea input status"): toggles the sensor-input status window.
    void btnNmeaDataClick();
    // btnPosOffset ("Nav. position offset"): shows the position offset panel in front, or hides it.
    void btnPosOffsetClick();
    // Shows the alert list window and refreshes it.
    void ShowAlarmList();
    // Refills the alert list while it is visible (TAlarmList::UpdateGrid).
    void refreshAlarmListIfVisible();
    // The target windows' side of this window (tool buttons, contexts, timers).
    [[nodiscard]] TargetWindowsWiring* targetWindows() const { return m_targetWindows.get(); }
    QAction* btnNmeaData = nullptr;
    QAction* btnPosOffset = nullptr;
    QAction* actAlarmList = nullptr;
    // The radar overlay's switch (View menu until the tool-bar buttons exist) and the correction dialog's entry.
    QAction* RadarBtn = nullptr;
    QAction* actRadarCorrection = nullptr;
    // The radar overlay: manager, simulated radar, correction dialog and message panel (null before the
    // chart system's start-up step).
    [[nodiscard]] RadarWiring* radarWiring() const { return m_radar.get(); }
    [[nodiscard]] WeatherManager2* weatherManager() const { return m_weather.get(); }
    [[nodiscard]] WeatherWiring* weatherWiring() const { return m_weatherWiring.get(); }
    // The overlay switch: true when the overlay runs afterwards.
    bool RadarExecute(bool down);
    // View -> Day, Dusk, Night.
    std::array<QAction*, 3> actColourScheme{};

    // The colour scheme (0 day, 1 dusk, 2 night) recolours every view.
    void ViewColourScheme(int scheme);
    // The chart's mouse, keys and wheel and the pointer shape (TForm1Input.cpp). FormKeyDown: a key of the
    // main window or forwarded by another window; true when it was used.
    [[nodiscard]] ChartInput& chartInput() const { return *m_input; }
    bool FormKeyDown(QKeyEvent* event);
    // The cursor read-out: the position under the pointer, and its bearing, distance, CPA and time from own ship.
    void ShowCursorReadout();
    QLabel* pnCursor = nullptr;
    // Draws the wind rose of the enlarged wind panel from own ship's wind (relative or true) and heading.
    void DrawWindRose(bool relative);
    // The data column (TForm1DataColumn.cpp). ArrangeDataPanels: type 0 arranges only; 1, 2, 3 first show
    // the enlarged depth, wind or drift panel. The wind and drift panels show only while their sensors
    // deliver; the column's layout stacks what is shown, so no two panels overlap.
    void ArrangeDataPanels(int type);
    // The cursor panels: a click shows the next one (CursPanel -> B -> X -> Y -> CursPanel).
    void CursPanelXClick();
    // The own-ship panel: shows the enlarged GpsPanelX in front when hidden, hides it otherwise.
    void GpsPanelClick();
    // The form's own mouse move (x, y in the form's pixels), passed on to the chart box's.
    void FormMouseMove(int x, int y);

    // ---- user data: the "Log" and "Data" pages and the route tool bar's buttons ------------------------------
    // "Replay situation": down frees every target, empties the recent track, shows the replay window and
    // enters replay mode; up hides it, closes the replay file and leaves replay mode.
    void btnReplayClick(bool down);
    // A report button: writes the report and shows it in the report editor (a second press hides it).
    void reportButtonClick(ReportKind kind, QAction* button);
    // The Data menu: the data tab's function 0 copy out to a zip, 1 copy in from a zip or LST file, 2 to the
    // other station, 3 delete, run with the tab's choices.
    void btnDataExecuteClick(int function);
    void btnRtUndoClick();
    // The radar-target and AIS-target buttons are shown and pressed (the target display is on).
    void showTargets();
    // The display state the replay records: 4 the S52 presentation, 16 a position sensor in use.
    [[nodiscard]] int replayDisplayFlags() const;
    QAction* btnReplay = nullptr;
    QAction* btnRtPrint = nullptr;
    QAction* btnRtUndo = nullptr;
    std::int32_t followedTargetId = -1; // the target the chart follows, -1 none
    [[nodiscard]] UserDataWiring* userData() const { return m_userData.get(); }
    // The route editing windows and their buttons in the Route menu.
    [[nodiscard]] RouteEditingWiring* routeEditing() const { return m_routeEditing.get(); }
    // The route tool bar beside the chart (RouteBtn opens it).
    [[nodiscard]] RouteBarWiring* routeBarWiring() const { return m_routeBar.get(); }
    // The outside planning links (RidEzevuzu, the chart synchronizer, C-Routes).
    [[nodiscard]] PlanningLinksWiring* planningWiring() const { return m_planningLinks.get(); }

    // The settings warning of the status bar: settings lost at start-up, saves failing; empty when all
    // is well. Refreshed after the start-up and after every save.
    [[nodiscard]] QString settingsStatusText() const;
    void RefreshSettingsStatus();

    // --- chart display selection and the presentation-settings windows (TForm1Presentation.cpp) ---
    // Until the chart display controls are built, View -> Display stands in for the display-category radio
    // buttons (rbBase "B", rbStd "S", rbFull1..3 "1".."3"), View -> "Chart viewing groups" for the "More"
    // button (btnChartMore), View -> "Chart legend" for the legend button "?" (btnLegend) and View ->
    // "INT-1 Dictionary" for the Setup tab's selection list.
    std::int32_t ChartDisplayCategory = 2;   // 0 base, 1 standard, 2 other (the user display sets)
    QAction* rbBase = nullptr;
    QAction* rbStd = nullptr;
    QAction* rbFull1 = nullptr;
    QAction* rbFull2 = nullptr;
    QAction* rbFull3 = nullptr;
    QAction* btnChartMore = nullptr;
    QAction* btnLegend = nullptr;
    QAction* actInt1Dic = nullptr;
    // The next ApplyChartSettings hands the stored override set of the display selection to the main view.
    bool ClassOverridesPending = false;
    // Supervision ticks until ApplyChartSettings runs; 0 idle.
    std::int32_t ChartSettingsDelay = 0;
    // The display monitor shows another video input (not switched away in this build).
    bool MonitorVideoSwitched = false;
    void rbBaseClick();
    void rbStdClick();
    void rbFull1Click();   // the three user display set buttons
    void btnChartMoreClick();
    void btnLegendClick();
    void ShowInt1Dictionary();
    // Applies the display category and, when ClassOverridesPending, the stored override set to the main view.
    void ApplyChartSettings();
    void RestoreMonitorVideoInput();
    // Hides the chart information windows (the legend).
    void HideChartInfoWindows();

    // --- window messages, the planning-station hand-over, the chart loader's services and the operator's
    // setting tabs (TForm1Messages.cpp) ---
    // Copy data from another program of this user (the window directory checked the sender).
    void WMCopyData(std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from);
    // A look at the mounted volumes (every 2 s): a new one rebases the load paths for the chart loader.
    void PollNewDrives();
    // The planning application's button and its route import.
    void sbRidEzevuzuClick();
    void CloseRouteEditing(const std::string& primaryCaption, const std::string& secondaryCaption, GeoPoint legFrom,
                           GeoPoint legTo);
    [[nodiscard]] RouteHandOver& routeHandOver() const { return *m_handOver; }
    // The chart loader's services: a database released before it changes it and attached again after;
    // the chart information windows hidden (with the loader itself when hideLoader is not 0).
    bool ReleaseChartDatabase(const std::string& name);
    void RestoreChartDatabase(const std::string& name);
    void HideChartInfoWindows(std::int32_t& hideLoader);
    // A tick of a chart database in cklDataSet ("World" and "Professional+" exclude each other).
    void cklDataSetClickCheck(int row);
    // The operator's tabs on MainPanel (Setup, Boat, AIS, Log, Data).
    [[nodiscard]] SettingsTabWidgets* settingsTabs() const { return m_settingsTabs.get(); }
    // cbSafety set to an item and its change handling run (the draught raised the safety contour).
    void SelectSafetyContourItem(int item);
    // The application shows control hints only while the operator wants them.
    void ShowApplicationHints(bool on);
    [[nodiscard]] bool applicationHintsShown() const { return m_hintsShown; }
    // The caution of lost AIS targets (1030) raised with an empty text or cleared.
    void LostTargetCaution(bool raise);
    // The AIS tab's effects: the notices of hidden sleeping targets (1028) and class B targets (1029); every
    // target the operator did not (de)activate by hand marked active within the activation range (NM).
    void SleepingTargetsNotice();
    void SleepingClassBNotice();
    void MarkTargetsActive(int activeRangeNm);
    // The setup tab's alarm volume: the computer's output volume (with a beep) and the console buzzer level.
    void AlarmVolumeChanged(int volume, int buzzerLevel);
    QCheckBox* ckSpesAreWarn = nullptr;   // "Special cond. areas" (Safe tab)
    QWidget* Panel1 = nullptr;            // the hidden diagnostic panel
    void Panel1Click();
    void Memo1Click();
    bool Button1Click();
    // The one-second work of the tabs: the typed fields' display forms, the display settings' re-apply and
    // the data tab's choices.
    void settingsTabsTick();
    // The data tab's choices from the tools in use (nothing before the start-up has finished).
    void UpdateDataCopyOptions();
    // The chart click handling took the second corner of the data area: the data tab's execute goes on.
    void DataAreaSelected();
    [[nodiscard]] bool dataAreaSelectActive() const;
    // The data tab's area selection starts or ends: the chart's click handling takes its two corners (a
    // running weather area pick ends first) or stops taking them.
    void SetDataAreaPicking(bool on);
    // Escape on the chart: ends a running data-tab area selection (false when none ran).
    bool CancelDataAreaSelection();
    // A right click during the delete function's area selection: the function group back to item 1.
    void SetDataTransferFunction(int function);
    // After a finished drawing of the main view: the legend's data sets at the view's centre (an empty list
    // when the view gives none), and its tabs while it is shown.
    void RefreshLegendData();

    // --- main-window services (TForm1Services.cpp): the alert panel, the language switch, the interface
    // colours, the chart-set list and the screenshot hot key ---
    // On MainPanel: the pages (Safe, Setup) and the alert area at its foot.
    QTabWidget* PageControl = nullptr;
    QWidget* TabSafety = nullptr;
    QWidget* TabSetup = nullptr;
    QCheckBox* ckNoAlarm = nullptr;       // "Standby Mode": no alarm relay
    QComboBox* cmbLanguage = nullptr;     // the language list
    QComboBox* cmbSetup = nullptr;        // the window menu of the Setup page
    // The monitor's service list (re-read the monitor file, station state bits, "Export DB Status"): shown on
    // the Setup page only in service mode, hidden from the ordinary watch.
    QComboBox* cmbAux = nullptr;
    QLabel* txAlert = nullptr;            // "Alerts"
    QLabel* txAlarms = nullptr;           // the alarm, warning and caution counts
    QLabel* txCautions = nullptr;
    QLabel* txMessages = nullptr;
    QPushButton* btnAlert = nullptr;      // "Show": the alert list, down while it shows
    QLabel* Notice = nullptr;             // "Help / message area": the alert shown
    // The chart database the chart loader holds released for a change; empty when none.
    std::string ReleasedDatabaseName;
    // The language switch (the list's change handler; with no sender at start-up and from the track window).
    void cmbLanguageChange();
    // The window menu: runs the chosen item, then shows the menu's title again.
    void cmbSetupChange();
    // Fills the language list from the *.lng files, selects the stored language and runs the switch.
    void FillLanguageList();
    // A click on Notice acknowledges as the panel's rules say.
    void NoticeClick();
    void btnAlertClick();
    // The 200 ms blink: Notice in the first (0) or second (1) colour pair of its blink state.
    void SetNoticePair(int phase);
    // The 200 ms standby blink: the standby panel in the highlight pair (10) or the standby-moving pair (11).
    void SetStandbyColours(int entry);
    // Reads the palette of the scheme from the main view and builds the interface colours of the scheme.
    void ApplyColourScheme(int scheme);

    // Text of the draught label and the own network address (set by InitSystem).
    std::string draughtLabel;
    std::string ownAddress;

    // The pictures of the session step.
    QImage ChartBitmap;
    QImage OverlayBitmap;
    QImage OverviewChartBitmap;
    QImage OverviewBitmap;
    QImage ServerBitmap;
    QImage SymbolBitmap;
    QImage SymbolPicture;   // SymbolBitmap in 32 bits, as the overlays combine it
    std::recursive_mutex OverlayLock;
    std::vector<std::string> PanelTextLines;
    // The charted-light tables (filled by the light search of the chart views).
    struct LightSlot {
        std::int32_t x = 0, y = 0;
        std::string text;
    };
    std::vector<LightSlot> m_lightRecords;

    void iTimers1Timer1();
    void iTimers1Timer2();
    void iTimers1Timer3();
    void iTimers1Timer4();
    void iTimers1Timer5();
    void iThreadTimers1Timer1();
    void iThreadTimers1Timer2();

    // ---- scale ladder, presentation, colour scheme, charted lights, monitor and overlay buttons
    // (TForm1Controls.cpp) ---
    QToolButton* ZoomPanel = nullptr;     // "1:n": the displayed scale; a click sets the best scale
    QToolButton* ZoomPanel2 = nullptr;
    QComboBox* Daylight = nullptr;        // Day, Dusk, Night
    QComboBox* Daylight2 = nullptr;
    QComboBox* DispMode = nullptr;        // north up, course up, head up, radar 1, radar 2
    QComboBox* DispMode2 = nullptr;
    QListWidget* cklChart = nullptr;      // the 21 chart items
    QToolButton* btnS52 = nullptr;
    QToolButton* btnInt1 = nullptr;
    QComboBox* cbSafety = nullptr;
    QWidget* pnBrill = nullptr;           // the brightness panel
    QFrame* PanelMessage = nullptr;       // the message panel in the upper middle of the chart
    QLabel* PanelMessageLine1 = nullptr;
    QLabel* PanelMessageLine2 = nullptr;
    QPushButton* PanelMessageButton1 = nullptr;
    QPushButton* PanelMessageButton2 = nullptr;
    // Puts every floating panel and window of the main window at its place (after one was shown or hidden).
    void LayoutPanels();
    // Moves a window off the status line, and one that opened over the menu bar or a tool bar beside it: the
    // chart's status line and the bars' buttons stay in sight and in reach.
    void KeepBarsClear();
    // Every other window is placed by LayoutPanels as it opens (see TForm1Controls.cpp).
    void PlaceWindowsAsTheyOpen();
    QSlider* sBrillVal = nullptr;
    [[nodiscard]] ScaleControl& scaleControl() const { return *m_scale; }
    [[nodiscard]] PresentationControls& presentationControls() const { return *m_presentationControls; }
    [[nodiscard]] ColourSchemeControls& colourSchemeControls() const { return *m_colours; }
    [[nodiscard]] ChartLights& chartLights() const { return *m_lights; }
    [[nodiscard]] MonitorControl& monitorControl() const { return *m_monitor; }
    [[nodiscard]] OverlayButtons& overlayButtons() const { return *m_overlayButtons; }
    [[nodiscard]] MessagePanel& messagePanel() const { return *m_messagePanel; }
    [[nodiscard]] PanelLayout& panelLayout() const { return *m_panelLayout; }

    // ---- console keyboards and the bearing tools (TForm1Console.cpp) ------------------------------------------
    // The console keyboard's key commands (codes 10 to 37), the third kind's bit codes (true when a key was
    // taken) and the console function keys' functions 0 to 20. Synthesized keys are key events posted to the
    // widget with the keyboard focus (this window when none has it).
    void HandleConsoleKey(int code, int value);
    bool PollConsoleKeyboard();
    void ExecuteConsoleFunction(int number);
    [[nodiscard]] ConsoleKeys& consoleKeys() const { return *m_consoleKeys; }
    // The chart-click steps of the navigation tools (rows of the click dispatch) over this window.
    [[nodiscard]] ToolClicks& toolClicks() const { return *m_toolClicks; }
    // The Bearing button pair: down switches the bearing tool on (sender: the button, or null from code).
    void BearingExecute(QObject* sender);
    // The bearing panel (in the data column, below the cursor panel) and the keypad's EBL and VRM panels
    // follow bearingToolState().
    void RefreshBearingPanels();
    BearingPanelWidget* BrgPanel = nullptr;
    QFrame* EblBevel = nullptr;   // below the bearing panel, shown with it
    std::array<EblVrmPanel*, 2> pnEBL{};
    std::array<EblVrmPanel*, 2> pnVRM{};
    // The route panel of the data column and the cross-bearing panel on the chart box (TForm1RoutePanels.cpp).
    // ShowRoutePanel shows or hides the route panel with its bevel and a fresh read-out; UpdateRouteReadout
    // writes range and bearing from the route panel's origin to the cursor while it shows; btnRouteNmClick
    // switches its distance between nautical miles and metres.
    void ShowRoutePanel(bool shown);
    void UpdateRouteReadout();
    // The bearing panel's read-out while the bearing tool is on: bearing and range from the tool's origin (a
    // fixed point or own ship) to its end (own ship or the fixed end, else the cursor).
    void UpdateBearingReadout();
    void btnRouteNmClick();
    // The cross panel at `at` (its top left in chart-box pixels), emptied, in front with its edit focused;
    // anchor: the chart position it belongs to; right: placed to the right (the vertical tool bar's placing).
    void ShowCrossPanelAt(QPoint at, GeoPoint anchor, bool right);
    // The same beside the chart-box point of its origin, placed by the tool bar in use.
    void PlaceCrossPanel(QPoint origin, GeoPoint anchor);
    void HideCrossPanel();
    [[nodiscard]] bool CrossPanelShown() const;
    // After a change of the view the cross panel follows its origin.
    void MoveCrossPanel();
    // The cross panel follows bearingToolState(): hidden with CrossPanelVisible off, the edit showing edCross.
    void SyncCrossPanel();
    RoutePanelWidget* RoutePanel = nullptr;
    QFrame* RouteBevel = nullptr;
    CrossPanelWidget* CrossPanel = nullptr;
    // The check-waypoint panel (TForm1Tools.cpp): refilled for its range at speed10 (0.1 kn; -1 the panel's
    // own up-down); shown only with both ends of the range set.
    void UpdateCheckWpPanel(int speed10);
    // The waypoint panel's buttons. txWpEtaClick: with a sender the ETA list's time base steps 0 -> 1 -> 2 -> 0
    // (a shown list and check-waypoint panel refreshed); always relabels txWpEta; nothing without the list.
    void txWpEtaClick(bool withSender);
    // Shows the ETA list window when hidden, hides it otherwise.
    void btnWpEtaClick();
    // With a sender "wp_eta_curr" is inverted and a shown ETA list refreshed; the button shows the choice.
    void btnWpSpdClick(bool withSender);
    // Shows or hides the position entry dialog; the position buttons follow it.
    void btnPositionClick();
    // Switches the waypoint panel between its normal and its enlarged content.
    void WpPanelClick();
    void ShowCheckWpPanel(bool shown);
    // The monitored route was released or is drawn on: the panel goes with its range.
    void HideCheckWpPanel();
    CheckWpPanel* pnChkWp = nullptr;
    // The help panel F1Panel (TForm1Tools.cpp): the group box gbF1 with the key list F1Text, both filled by
    // the language switch. F1 shows it in front or hides it; Esc and the reset to the standard display hide
    // it. The panel layout places it at the left column.
    void ShowHelpPanel(bool shown);
    void HelpToggle();
    [[nodiscard]] bool HelpPanelShown() const;
    QFrame* F1Panel = nullptr;
    QGroupBox* gbF1 = nullptr;
    QListWidget* F1Text = nullptr;
    // The reset to the standard display (a right press on Std): the tool windows and panels are hidden, a
    // hidden data panel or tool bar comes back, the target and overlay buttons go up, the open bars end and
    // the chart goes north up.
    void ResetToStandardDisplay();
    // "Camera control" on the Safe tab: the camera controller follows it, the camera layers draw while on.
    void ckCameraClick(bool on);
    // The supervision's exchange with a present camera controller.
    void CameraControllerTick();
    QCheckBox* ckCamera = nullptr;
    // The "S" key: starts dead reckoning from the main view's centre (unless a position sensor delivers) and
    // shows its panel; pressed again it ends the dead reckoning it started.
    void DeadReckoningKey();
    // The NAVTEX button pair: the chart shows the NAVTEX positions while it is down; released, the new-message
    // caution goes.
    void NavtexBtnClick(bool down);
    // The tool pages show while the Tools pair is down.
    void ToolsExecute(bool down);
    // F7 / F8: with the symbol (line) bar shown, its OK twice (ends a placing, then closes the bar); else
    // the symbol dialog's symbol (line) editing opens the bar and drawing starts.
    void SymbolKey(bool lines);
    // The screen test (Ctrl+Alt+Shift+T, left with Esc): the test panel over the whole window with its paint
    // box, the test chart database instead of "World", a fixed test view.
    void ScreenTestPaint(int letter);          // 'A' .. 'E': black box, the rectangle black or in a scheme colour
    void ScreenTestEnterLeave(bool enter);
    void ScreenTestApply();
    QFrame* pnScrTst = nullptr;
    // The waypoint-error panel: shown while a route being drawn or edited has a turn that cannot be sailed.
    QLabel* WpErrPanel = nullptr;
    QLabel* pbScrTst = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend struct TForm1LoopAccess;
    friend class PlanningLinksWiring;
    friend struct RouteMonitorWiringAccess;
    friend struct NetworkWiringAccess;
    friend struct NavToolsWiringAccess;
    void buildMenu();
    void buildToolBars();
    void buildMainPanel();
    void buildLoop();
    void layoutBody();
    void finishStartup();
    // The operator's stored choice for the information overlay (set 80 of "(S63-GB)") applied to the main view.
    void restoreStoredOverlaySwitch();
    void shutdownCharts();
    void placeChart();
    void prepareViews();
    void fillChartSetList();
    void loadOwnPositionFromTrack();
    void refreshPanels();
    void twinClicked(QToolButton* button);
    bool FormCloseQuery();
    void buildPresentationMenu(QMenu* view);
    // One supervision tick of the chart settings delay; the floating presentation windows kept in the chart area.
    void presentationTick();
    void keepPresentationWindowsInside();
    void buildControls();
    void buildChartInput();
    void wireChartInput(ChartPanel* mapPanel);
    void executeInputCommand(std::string_view command);
    // The keys' Std: both Std buttons down, the standard display applied without a sender (which resets it).
    void StdFromCode();
    void fillInputState(OverlayInputs& in) const;
    void wireKeypadControls();
    void buildConsoleKeys();
    void buildBearingPanels();
    void buildDataColumn();
    void showCursorPanels();
    void buildCheckWpPanel();
    void buildHelpPanel();
    void buildCameraControl();
    bool m_drKeyStarted = false;   // dead reckoning was started by the "S" key
    void buildScreenTest();
    bool m_worldRemovedForTest = false;   // the screen test took "World" away (it comes back on leaving)
    void postConsoleKey(int key, bool down);
    void runConsoleHandler(std::string_view name);
    // A window or panel of the console keys' names ("TWpDlg", "pnScroll" ...); null when there is none.
    [[nodiscard]] QWidget* consoleWindow(std::string_view name) const;
    std::unique_ptr<ConsoleKeys> m_consoleKeys;
    std::unique_ptr<ToolClickHost> m_toolClickHost;
    std::unique_ptr<ToolClicks> m_toolClicks;
    bool m_displayCycleRan = false;   // the chart box shows OverlayBitmap from the first display cycle on
    bool controlsEventFilter(QObject* watched, QEvent* event);
    void sendMonitorCommand(int command);
    void showScalePanels(int look);
    void showBandButtons();
    void showPresentation();
    void buildRoutePanels();
    std::unique_ptr<ChartLights> m_lights;
    std::unique_ptr<ScaleControl> m_scale;
    std::unique_ptr<ColourSchemeControls> m_colours;
    std::unique_ptr<PresentationControls> m_presentationControls;
    std::unique_ptr<MonitorControl> m_monitor;
    std::unique_ptr<OverlayButtons> m_overlayButtons;
    std::unique_ptr<MessagePanel> m_messagePanel;
    std::unique_ptr<PanelLayout> m_panelLayout;
    std::unique_ptr<RouteHandOver> m_handOver;
    std::unique_ptr<SettingsTabWidgets> m_settingsTabs;
    std::unique_ptr<DriveWatcher> m_drives;
    ApplicationMessageFilter* m_messageFilter = nullptr;
    QTimer* m_driveTimer = nullptr;
    bool m_hintsShown = true;
    void buildMessageHandling();
    void buildPanelButtons();
    void teardownMessageHandling();
    std::unique_ptr<ViewChangeStep> m_viewChange;
    std::unique_ptr<ChartInput> m_input;
    std::unique_ptr<MonitorValues> m_monitorValues;
    bool m_showingChecks = false;
    std::vector<std::unique_ptr<IToolWindow>> m_toolWindows;
    bool m_layingOut = false;
    // The data column's panels by name, for ArrangeDataPanels.
    std::unique_ptr<PanelLayout> m_dataColumn;
    std::vector<std::unique_ptr<IToolWindow>> m_dataColumnPanels;
    // The services' controls on MainPanel and their hooks.
    void buildServiceControls();
    void installServiceHooks();
    void uninstallServiceHooks();
    // What the chart views and the chart manager left that the main tick's steps do not serve: the chart-set
    // list follows a change of the databases.
    void serveChartViewSignals();
    // A glyph list's bar is shown (2 symbol bar, 3 line bar, 5 route editor, 6 logo).
    [[nodiscard]] bool imageListShown(int list) const;
    void showAlertPanel();
    void paintNotice(const UiColourPair* pair);
    void setAlarmRelay(bool on);
    void alarmPortPulse();
    void clearLostTarget(int slot);
    void colourMainWindow();

    StartupSequence m_startup;
    bool m_shownOnce = false;
    bool m_systemShutDown = false;
    bool m_heartbeatPublished = false;
    std::unique_ptr<MainWindowServices> m_services;
    std::unique_ptr<VolumeManager> m_volume;
    std::unique_ptr<MainWindowLinks> m_links;
    std::unique_ptr<PresentationHost> m_presentation;
    std::unique_ptr<AntigroundingWiring> m_antigrounding;
    std::unique_ptr<UserObjectsWiring> m_userObjects;   // before the targets: they use its AIS data set
    std::unique_ptr<UserDataWiring> m_userData;
    std::unique_ptr<RouteEditingWiring> m_routeEditing;
    std::unique_ptr<ObjectLayerWiring> m_objectLayer;
    std::unique_ptr<SymbolLineBarWidgets> m_symbolBars;
    std::unique_ptr<RouteBarWiring> m_routeBar;   // after the object layer: it uses its object list
    std::unique_ptr<PlanningLinksWiring> m_planningLinks;
    std::unique_ptr<AlarmManager> m_alarms;
    struct Targets;
    std::unique_ptr<Targets> m_targets;
    std::unique_ptr<OverlayComposer> m_overlayComposer;
    std::unique_ptr<TargetWindowsWiring> m_targetWindows;   // after m_targets: refers to its environment
    struct AlertOutput;
    std::unique_ptr<AlertOutput> m_alertOutput;   // after m_alarms: stopped before the manager goes
    std::unique_ptr<std::recursive_mutex> m_managerLock;
    std::unique_ptr<MapManager> m_mapManager;
    std::unique_ptr<MapView> m_map;
    std::unique_ptr<MapView> m_mini;
    std::unique_ptr<MapView> m_serv;
    std::vector<ChartDatabaseEntry> m_chartDatabases;
    std::unique_ptr<RadarWiring> m_radar;
    // The weather overlay manager (made after the chart views).
    std::unique_ptr<WeatherManager2> m_weather;
    std::unique_ptr<WeatherDLManager> m_weatherDownload;   // made after m_weather, freed after it
    // The weather buttons' work and the overlay composition's weather questions (made with the buttons).
    std::unique_ptr<WeatherWiring> m_weatherWiring;
    // The weather-routing part: the routing manager, its settings and the receive poll.
    std::unique_ptr<RoutingWiring> m_routing;
    std::unique_ptr<OwnShipStep> m_ownShip;
    std::unique_ptr<MainTick> m_mainTick;
    std::unique_ptr<Supervision> m_supervision;
    std::unique_ptr<SecondaryTimers> m_secondary;
    std::unique_ptr<ExitSequence> m_exit;
    std::unique_ptr<NetworkEndpoints> m_network;
    std::unique_ptr<RemoteCommandServer> m_remote;
    std::unique_ptr<RemoteViewControl> m_remoteView;
    std::map<std::string, QToolButton*, std::less<>> m_buttons;
    QWidget* m_body = nullptr;
    bool m_startupBracketsOpen = false;
    bool m_monitorQueried = false;
    std::uint64_t m_shownPanelVersion = ~0ull;
    // Windows owned by the entry; they may be destroyed before this window.
    QPointer<QWidget> m_setupPort;
    QPointer<QWidget> m_alarmList;
    QPointer<QWidget> m_replayDlg;
    QPointer<QWidget> m_fileEdit;
    QLabel* m_settingsStatus = nullptr;   // in the status bar
    // The program's start (programStart): the first-use preparation, and the first start-up tick waiting for
    // the window system to show the window.
    std::unique_ptr<StartupPreparation> m_preparation;
    bool m_firstTickOnExpose = false;

public:
    // The program's own start (the program sets it; a window made for a test keeps its ticks to the test):
    // the start-up's ticks follow one another at once instead of a second apart, the first at the first show
    // and the "Maximize" tick right after the phases (the chart is on the screen about two seconds earlier),
    // and what a first use would wait for is prepared on a worker thread meanwhile (StartupPreparation).
    bool programStart = false;
};

}  // namespace orveld
