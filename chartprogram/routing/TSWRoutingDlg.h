// The "SeaWare Routing" window: a stay-on-top tool window with three pages switched only by code - the
// weather graph along the route, the result tables (comparison summary and per-waypoint table, with the
// wind and wave limits) and the request page. It owns the program's one routing manager, reads and saves
// SWRouting.ini, resolves the exchange (VodUdu) folder and demo mode, and reaches the main window only
// through RoutingWindowHost. It never shows a message box: outcomes go to the main window's message panel.
//
// Thread safety: main thread only. Ownership: the main window's routing wiring owns the one window;
// SWRoutingDlg() finds it.
//
//     TSWRoutingDlg dlg(host);
//     dlg.ShowRouteResult(1);
#pragma once

#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routing/RoutingWindowHost.h"
#include "chartprogram/routing/SWRoutingSettings.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "platform/weather/WeatherGraphInterfaces.h"

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace orveld {

class FixedColumnTableView;
class RoutingCellDelegate;
class RoutingGridModel;
class SWRoutingManager;
class UpDown;
namespace weather {
class TCMapWeatherGraph;
}

inline constexpr const char* kVoduduDefaultFolder = "C:\\Vodudu\\Routing";
inline constexpr const char* kVoduduDemoFolder = "Routing Vodudu Directory";
inline constexpr const char* kRoutingDemoAnswers = "Routing Demo";
inline constexpr int kRoutingPageHeight = 332;

// The exchange folder resolved from the configured value (below the program folder when relative), and
// whether demo mode is on. Creates the demo folder when it is the one chosen.
struct VoduduResolution {
    std::filesystem::path folder;
    bool demo = false;
};
[[nodiscard]] VoduduResolution ResolveVoduduFolder(const std::string& configured);

// The graph's time window for a number of days and the graph's width in pixels.
struct GraphTimeWindow {
    int days = 1;
    int step = 1;
    std::string format;
};
[[nodiscard]] GraphTimeWindow RoutingGraphTimeWindow(int days, int width);
// The days selector's position from the provider's extent (its second value).
[[nodiscard]] int DaysFromExtent(double extent);
// The read-out's direction text for a display mode (0 true, 1 signed, 2 port/starboard).
[[nodiscard]] std::string RoutingDirectionText(double direction, int classCode, int mode);

class TSWRoutingDlg : public QWidget {
    Q_OBJECT
public:
    explicit TSWRoutingDlg(RoutingWindowHost* host, QWidget* parent = nullptr);
    ~TSWRoutingDlg() override;
    TSWRoutingDlg(const TSWRoutingDlg&) = delete;
    TSWRoutingDlg& operator=(const TSWRoutingDlg&) = delete;

    // Window.
    void ShowRouteResult(int number);
    void SwapRouteResults();
    [[nodiscard]] bool IsRequestPageActive() const;
    [[nodiscard]] bool IsRoutingEnabled() const { return m_routingEnabled; }
    void ShowInfoMessage(const std::string& line1, const std::string& line2, int seconds);
    [[nodiscard]] int ShownRouteNumber() const { return m_shownRoute; }
    [[nodiscard]] const std::filesystem::path& VoduduFolder() const { return m_voduduFolder; }
    [[nodiscard]] bool DemoMode() const { return m_demoMode; }
    [[nodiscard]] std::filesystem::path DemoAnswersFolder() const;
    [[nodiscard]] bool IsGraphPageActive() const;
    [[nodiscard]] bool IsTablePageActive() const;
    // The page values as SWRouting.ini keeps them.
    [[nodiscard]] SWRoutingSettings PageSettings() const;
    void ApplySettings(const SWRoutingSettings& settings);

    // Tables page.
    void ShowTablePage();
    void FillSummaryGrid();
    void RefreshRouteTable();
    void btnTablesClick();
    void btnGraphClick();
    void sgRouteTabSelectCell(int col, int row);
    void sbLimitsClick(bool down);
    void udWindAlarmClick();
    void udWaveAlarmClick();
    void udGWindAlarmClick();
    void udGWaveAlarmClick();
    void btnTabSaveClick();

    // Request page.
    void ShowRequestPage();
    void cmbReqPriorityChange();
    void udReqMaxWavesClick();
    void udReqSpeedMinClick();
    void udReqSpeedMaxClick();
    void btnReqSendClick();
    void btnReqCancelClick();
    // The line over the page's buttons: the requests sent and still waiting for an answer, with their age.
    void RefreshPendingRequests();
    [[nodiscard]] int AnswerWaitMinutes() const { return m_settings.AnswerWaitMinutes; }
    [[nodiscard]] RoutingRequestPage RequestPage() const;

    // Graph page.
    void ShowGraphPage();
    void BuildParamList();
    void ApplySeriesVisibility();
    void SetGraphTimeToDeparture();
    void LoadGraphSeries();
    void btnGraphSaveClick();
    void SetGraphTimeWindow(int days);
    void FitGraphDaysToData();
    void SetGraphUnits();
    void FillParamGrid();
    void sgParamsMouseDown(int x, int y);
    void sgParamsKeyPress(char key);
    void CMapWeatherGraphMouseAction(double time);
    [[nodiscard]] const std::vector<TWGraphParam>& GraphParams() const { return m_params; }
    [[nodiscard]] bool ShowRelativeDirection() const { return m_showRelativeDirection; }
    [[nodiscard]] bool ShowPeriods() const { return m_showPeriods; }
    [[nodiscard]] bool WindAlarmMark() const { return m_windAlarmMark; }
    [[nodiscard]] bool WaveAlarmMark() const { return m_waveAlarmMark; }
    [[nodiscard]] double CursorTime() const { return m_cursorTime; }
    // The graph the page drives: its own widget unless a test put another in its place.
    [[nodiscard]] weather::IWeatherGraph* GraphInterface() const;
    void SetGraphForTest(weather::IWeatherGraph* graph) { m_graphOverride = graph; }
    [[nodiscard]] const std::shared_ptr<weather::ITimeSeriesProvider_Array>& SeriesProvider() const { return m_provider; }
    // The graph's width used for the time axis (the control's, unless set for a test).
    [[nodiscard]] int GraphWidth() const;
    void SetGraphWidthForTest(int width) { m_graphWidthOverride = width; }

    // Controls, by their names on the form.
    QStackedWidget* PageControlMain = nullptr;
    QWidget* TabSheetGraph = nullptr;
    QWidget* TabSheetTable = nullptr;
    QWidget* TabSheetRequest = nullptr;
    // Tables page.
    QFrame* PanelRouteSummary = nullptr;
    QTableView* sgRouteSum = nullptr;
    QFrame* PanelRtSumBottom = nullptr;
    QPushButton* btnGraph = nullptr;
    QToolButton* sbTableLimits = nullptr;
    QPushButton* btnTabSave = nullptr;
    QLabel* lblWindAlarm = nullptr;
    QLineEdit* edWindAlarm = nullptr;
    UpDown* udWindAlarm = nullptr;
    QLabel* lblWaveAlarm = nullptr;
    QLineEdit* edWaveAlarm = nullptr;
    UpDown* udWaveAlarm = nullptr;
    QSplitter* SplitterTable = nullptr;
    QFrame* PanelRouteTable = nullptr;
    FixedColumnTableView* sgRouteTab = nullptr;
    // Graph page.
    QFrame* PanelGraphLegend = nullptr;
    QLabel* lblGraphTitle = nullptr;
    QLineEdit* WGedtDays = nullptr;
    UpDown* WGudDays = nullptr;
    QTableWidget* sgParams = nullptr;
    QFrame* PanelGraphLeftBottom = nullptr;
    QPushButton* btnTables = nullptr;
    QToolButton* sbGraphLimits = nullptr;
    QPushButton* btnGraphSave = nullptr;
    QLabel* lblGWindAlarm = nullptr;
    QLineEdit* edGWindAlarm = nullptr;
    UpDown* udGWindAlarm = nullptr;
    QLabel* lblGWaveAlarm = nullptr;
    QLineEdit* edGWaveAlarm = nullptr;
    UpDown* udGWaveAlarm = nullptr;
    weather::TCMapWeatherGraph* CMapWeatherGraph = nullptr;
    // Request page.
    QLineEdit* edtReqRtName = nullptr;
    QDateEdit* dtpReqDepartDate = nullptr;
    QTimeEdit* dtpReqDepartTime = nullptr;
    QComboBox* cmbReqPriority = nullptr;
    QTabWidget* PageControlReqSet = nullptr;
    QWidget* TabReqLoadCond = nullptr;
    QWidget* TabReqOptSettings = nullptr;
    QWidget* TabReqCosts = nullptr;
    QLineEdit* edtReqDraught = nullptr;
    QLineEdit* edtReqTrim = nullptr;
    QLineEdit* edtReqDispl = nullptr;
    QLineEdit* edtReqLCG = nullptr;
    QLineEdit* edtReqTPI = nullptr;
    QLabel* lblReqContainers = nullptr;
    QLineEdit* edtReqContainers = nullptr;
    QLabel* lblReqArrive = nullptr;
    QLabel* lblReqPending = nullptr;
    QDateEdit* dtpReqArriveDate = nullptr;
    QTimeEdit* dtpReqArriveTime = nullptr;
    QCheckBox* chbReqMaxWaves = nullptr;
    QLineEdit* edtReqMaxWaves = nullptr;
    UpDown* udReqMaxWaves = nullptr;
    QLineEdit* edtReqSpeedMin = nullptr;
    UpDown* udReqSpeedMin = nullptr;
    QLineEdit* edtReqSpeedMax = nullptr;
    UpDown* udReqSpeedMax = nullptr;
    QComboBox* cmbReqAccuracy = nullptr;
    QComboBox* cmbReqGeoSpread = nullptr;
    QLineEdit* edtReqFuelCosts = nullptr;
    QLineEdit* edtReqDayCosts = nullptr;
    QLineEdit* edtReqEarlyCosts = nullptr;
    QLineEdit* edtReqLateCosts = nullptr;
    QPushButton* btnReqSend = nullptr;
    QPushButton* btnReqCancel = nullptr;

    // The grids behind the two tables.
    [[nodiscard]] const RoutingGrid& SummaryGrid() const { return m_sumGrid; }
    [[nodiscard]] const RoutingGrid& RouteTableGrid() const { return m_tabGrid; }
    [[nodiscard]] const RoutingCellDelegate& SummaryDelegate() const { return *m_sumDelegate; }
    [[nodiscard]] const RoutingCellDelegate& RouteTableDelegate() const { return *m_tabDelegate; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void buildTablePage();
    void buildGraphPage();
    void buildRequestPage();
    QFrame* buildLimitsBar(QWidget* parent, bool graph);
    void placeBar(QFrame* bar);
    void sizeForResultPage();
    void refreshActivePage();
    // Places the markers of slots 1 and 2 at a time; true when either is shown.
    bool placeMarkers(double time);
    void windClicked(bool fromGraph);
    void waveClicked(bool fromGraph);
    void paramsChanged(int row);
    void drawParamCell(QPainter& painter, const QRect& rect, int col, int row, bool focused);
    void setupGraph(weather::IWeatherGraph& graph);

    RoutingWindowHost* m_host = nullptr;
    // Graph page state.
    bool m_graphSetUp = false;
    bool m_showRelativeDirection = true;
    bool m_showPeriods = false;
    std::shared_ptr<weather::ITimeSeriesProvider_Array> m_provider;
    std::vector<TWGraphParam> m_params;
    bool m_windAlarmMark = false;
    bool m_waveAlarmMark = false;
    double m_cursorTime = 0.0;
    weather::IWeatherGraph* m_graphOverride = nullptr;
    int m_graphWidthOverride = -1;
    // Window state.
    int m_shownRoute = 1;
    std::filesystem::path m_voduduFolder;
    bool m_demoMode = false;
    bool m_routingEnabled = false;
    SWRoutingSettings m_settings;
    bool m_destroying = false;

    RoutingGrid m_sumGrid;
    RoutingGrid m_tabGrid;
    RoutingGridModel* m_sumModel = nullptr;
    RoutingGridModel* m_tabModel = nullptr;
    RoutingCellDelegate* m_sumDelegate = nullptr;
    RoutingCellDelegate* m_tabDelegate = nullptr;
};

// The program's routing window; null while there is none.
[[nodiscard]] TSWRoutingDlg* SWRoutingDlg();

}  // namespace orveld
