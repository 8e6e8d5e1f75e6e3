// TWeatherDlg2, "Weather": the weather window. A stay-on-top tool window on the bottom edge of the screen:
// its left part holds the time control, the visibility views (easy and custom) and a bar of options; a
// message page can take the left part's place. Its right part shows one of five pages, opened by the page
// buttons: legend, units, alarm conditions, graph (time series at a point or along a route, with the
// parameter grid) and data (the forecast list, its details and the pages that order, follow and receive
// new forecasts, the subscription and the connection settings). Showing the
// window switches the weather overlay on when data is loaded; hiding it switches the overlay off. The rules
// live in the Qt-free models (WeatherDlgModel, WeatherVisibility, WeatherTimeControl, WeatherAlarmEditor,
// RouteDepartures, WeatherGraphPage, WeatherFileList, WeatherRequestSetup, WeatherDownloadArea,
// WeatherRequestProgress, WeatherConnectionPage); this class holds the widgets and talks to the weather
// manager, the download manager and, through WeatherWindowHost, to the main window and the route editor.
//
// Thread safety: GUI thread only. The end of a load on the loading thread reaches the window as a queued
// call of RefreshGraphAfterLoad.
//
// Example:
//   TWeatherDlg2 dlg(&host);
//   dlg.show();                                  // FormShow: RefreshWindow, overlay on
//   dlg.sbtUnits->click();                       // units page, 847 x 255
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/weather/WeatherDlgModel.h"
#include "chartprogram/weather/WeatherDownloadArea.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "chartprogram/weather/WeatherVisibility.h"
#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "platform/com/HResult.h"
#include "platform/geodesy/GeoRect.h"

#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class QSpinBox;
class QTableWidget;
class QPainter;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QTreeView;

namespace orveld {
class WeatherDLManager;
namespace weather {
class IWeatherGraph;
class ITimeSeriesProvider_FixedPoint;
class ITimeSeriesProvider_Array;
class TCMapWeatherGraph;
}  // namespace weather

class WeatherManager2;

// What the weather window needs of the main window and the route editor. The defaults stand for a
// program without a main window.
class WeatherWindowHost {
public:
    virtual ~WeatherWindowHost() = default;
    [[nodiscard]] virtual WeatherManager2* Manager() const { return nullptr; }
    [[nodiscard]] virtual bool MainWindowExists() const { return false; }
    [[nodiscard]] virtual WeatherWindowLayout Layout() const { return {}; }
    // The ship's time (days since 1899-12-30), the frame of the manager's times.
    [[nodiscard]] virtual double Now() const { return 0; }
    // `time_zone`, 10-minute steps.
    [[nodiscard]] virtual int ZoneSteps() const { return 0; }
    virtual void RequestOverlayRedraw() {}
    // Both main-window weather buttons go up (their handlers do not run).
    virtual void ReleaseWeatherButtons() {}
    // The weather-routing window is visible: its button goes up and it hides.
    virtual void HideRoutingWindow() {}
    // The download manager (data pages) exists and is initialised; its last error, read and emptied.
    [[nodiscard]] virtual bool DownloadManagerReady() const { return false; }
    [[nodiscard]] virtual std::string TakeDownloadError() { return {}; }
    // The route button is down.
    [[nodiscard]] virtual bool RouteButtonDown() const { return false; }
    // Route marks at a time (mask 1 route 1, 2 route 2, 3 both; 0 removes them).
    virtual void PositionRoutesAt(int mask, double time) {}
    // The route editor: route present (id, waypoints and state all set), departures (0 or 1.0 not set),
    // the departure link, the grid refill and the timed points.
    [[nodiscard]] virtual bool RoutePresent(int route) const { return false; }
    [[nodiscard]] virtual double Departure(int route) const { return 0; }
    virtual void SetDeparture(int route, double departure) {}
    virtual void ClearDepartureLink() {}
    virtual void SetDepartureLink() {}
    virtual void RefreshRouteGrid() {}
    virtual int BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double start, double end) { return 0; }
    // The folder of the legend pictures ("Weatherlegend" in the program folder).
    [[nodiscard]] virtual std::filesystem::path LegendFolder() const { return {}; }
    // The chart pick position (chart units), where the chart draws its cross for the "Map Center" graph.
    virtual void SetChartPickPosition(GeoPoint position) {}
    // The display monitor shows another video input: a key only switches it back.
    [[nodiscard]] virtual bool MonitorVideoSwitched() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    // The program folder ("Screens" under it holds the saved graph images).
    [[nodiscard]] virtual std::filesystem::path ProgramFolder() const { return {}; }
    // The download manager (null while there is none).
    [[nodiscard]] virtual WeatherDLManager* DownloadManager() const { return nullptr; }
    // The chart's download-area frame (degrees), shown or hidden; the model coverage frame hidden.
    virtual void ShowDownloadAreaFrame(double west, double south, double east, double north) {}
    virtual void HideChartFrames() {}
    // The request pages' view of the chart: its visible area as last computed, its centre and scale
    // (nullopt without a chart view); the two frames (0 model coverage, 1 download area, engine units);
    // the chart's picking of a download area (on with the coverage and the area limit, or off).
    [[nodiscard]] virtual std::optional<GeoRect> LastViewArea() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<GeoPoint> ViewCentre() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<double> ChartScale() const { return std::nullopt; }
    virtual void SetAreaFrame(int frame, const GeoRect& area, bool shown) {}
    virtual void SetChartAreaPicking(bool on, const GeoRect& coverage, double limit) {}
};

class TWeatherDlg2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString easyViewCaption MEMBER easyViewCaption)
    Q_PROPERTY(QString customViewCaption MEMBER customViewCaption)
public:
    explicit TWeatherDlg2(WeatherWindowHost* host = nullptr, QWidget* parent = nullptr);
    ~TWeatherDlg2() override;

    void SetHost(WeatherWindowHost* host);

    // --- frame -------------------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    void RefreshWindow();
    void ShowStatusPage(const std::string& text);
    void ShowMessagePage(const std::string& text);
    void ShowMainPage();
    void btnMessageOkClick();
    // The load-finished message: refreshes when visible, then the route weather.
    void RefreshGraphAfterLoad();
    [[nodiscard]] WeatherPage OpenPage() const;

    // --- visibility -------------------------------------------------------------------------------------------
    void RefreshVisibilityControls(bool refreshEasy, bool rebuildCustom);
    void ApplyEasyView();
    com::HRESULT ApplyCustomView();
    void btnViewModeClick();
    void EasyClick(EasyButton button);
    void CustomChange();
    void cmbCustomValuesChange();

    // --- time control ----------------------------------------------------------------------------------------
    void RefreshTimeControl();
    void MoveDisplayTime(bool fromTrackBar, double t);
    void WbtnTimeStepPrevDayClick();
    void WbtnTimeStepPrevClick();
    void WbtnTimeStepNextClick();
    void WbtnTimeStepNextDayClick();
    void WbtnTimeNowClick();
    void WdtpDateChange();
    void WdtpTimeChange();
    void WtbTimeChange();

    // --- pages -------------------------------------------------------------------------------------------------
    void sbtLegendClick();
    void sbtUnitsClick();
    void sbtAlarmsClick();
    void sbtTimelineClick();
    void sbtDataClick();
    void OpenLegendPage();
    void CloseLegendPage();
    void cmbLegendChange();
    void ShowLegendImage(std::int32_t type, std::int32_t unitCode);
    void OpenUnitsPage();
    void CloseUnitsPage();
    void UnitChange(int row);
    void WUchbWindKnotsClick();

    // --- alarm editor ----------------------------------------------------------------------------------------
    void OpenAlarmsPage();
    void CloseAlarmsPage();
    void FillAlarmSetList();
    void FillAlarmTermList();
    void FillConditionEditor(int termIndex);   // -1 a new term
    void UpdateConditionOkButton();
    void WAsbtAddSetClick();
    void WAsbtEditSetClick();
    void WAbtnDeleteSetClick();
    void WAclbSetsClick();
    void WAclbSetsClickCheck();
    void WAsbtAddTermClick();
    void WAsbtEditTermClick();
    void WAbtnDeleteTermClick();
    void WAlstTermsClick();
    void WAchbCondAllParamsClick();
    void WAcmbCondParamChange();
    void WAbtnCondOkClick();

    // --- graph page --------------------------------------------------------------------------------------------
    void ShowGraphPage();
    void HideGraphPage();
    void sbtFullGraphClick();
    void WGedtDaysChange();
    void SetGraphDays(int days);
    void BuildGraphParams();
    void ApplyGraphUnits();
    void ApplyGraphSeriesVisibility();
    void SyncGraphCursorTime();
    // Point graph at a chart position (chart units).
    void ShowGraphAt(GeoPoint position, bool withAlarmText);
    void cmbGraphTypeChange();
    // Ctrl+S on the graph page.
    void SaveGraphImage();
    // The graph the window talks to (CMWGraph unless a test gave another).
    [[nodiscard]] weather::IWeatherGraph* graphInterface() const;
    void SetGraphForTesting(weather::IWeatherGraph* graph) { m_testGraph = graph; }
    // Tests answer the graph image's save dialog: (proposed name, folder) -> the chosen path, empty when
    // cancelled. Unset: the file dialog asks.
    std::function<std::string(const std::string&, const std::string&)> SaveGraphDialogForTesting;

    // --- parameter grid -----------------------------------------------------------------------------------
    void FillParamGrid();
    void sgParamsDrawCell(QPainter& painter, const QRect& rect, int row, int col, bool focused);
    void sgParamsMouseDown(int x, int y);
    void sgParamsKeyPress(int key);
    void CMWGraphMouseAction(double argument);
    void UpdateParamValuesAt(GeoPoint position);

    // --- data page: the forecast list -------------------------------------------------------------------
    void ShowDataPage();
    void HideDataPage();
    void FillWeatherFileList();
    void WDLsgrFilesSelectCell(int row);
    void WDLbtnLoadClick();
    void WDLbtnImportClick();
    void WDLbtnDeleteClick();
    void WDLbtnDelOldClick();
    // Tests answer the dialogs: a Yes/No question (text, caption) and the weather file to import (start
    // folder). Unset: the message box and the file dialog ask.
    std::function<bool(const std::string&, const std::string&)> ConfirmDialogForTesting;
    std::function<std::string(const std::string&)> OpenWeatherFileDialogForTesting;

    // --- data page: the details of a forecast ---------------------------------------------------------------
    void WDLbtnSelInfoClick();
    void WDLbtnCurInfoClick();
    void WDDbtnBackClick();
    void ShowForecastDetails(bool current);

    // --- data page: ordering forecasts ---------------------------------------------------------------------
    void WDLbtnDownloadClick();
    void InitRequestSetupPage();
    void WDScmbModelClick();
    void WDSclbParamsClickCheck();
    void WDScmbPeriodChange();
    void WDScmbTimeStepChange();
    void WDSchbCyclonesClick();
    void UpdateStartButton();
    void UpdateEstimatedSize();
    void WDSbtnStartClick();
    void WDSbtnBackClick();
    void WDSbtnShowSubClick();
    void WDSbtnConfigClick();
    void PrepareSaveRequestPage();
    void WDSVbtnSelectClick();
    void WDSVbtnCancelClick();
    // The download area (engine units).
    void SetDownloadAreaFromView(const GeoRect& screenArea);
    void WDSbtnMapCoverageClick();
    void SetPickedDownloadArea(const GeoRect& area);
    void SetMapAreaPicking(bool picked);
    // A request under way, its replies and its end.
    void ShowRequestState(bool newRequest);
    void WDAbtnLoadContinueClick();
    void WDAbtnCancelClick();
    void DLTimerTimer();
    void PrepareLoadReplyPage();
    void WDLRaxdDirectoryChange();
    void WDLRbtnSelectClick();
    void WDLRbtnCancelClick();
    void ShowRequestComplete();
    void WDRCbtnLoadReturnClick();
    void WDRCbtnReturnClick();
    // The subscription and the connection settings.
    void ShowSubscriptionDetails();
    void ShowConnectionConfig();
    void WDCrgpProtocolClick();
    void WDCrgpProxyTypeClick();
    void WDCchbProxyManualClick();
    void WDCbtnSaveClick();
    void WDCbtnBackClick();
    // The folder of a folder chooser (ends with '/'; empty when none is chosen), and choosing one.
    [[nodiscard]] static std::string ChosenFolder(QTreeView* chooser);
    static void ChooseFolder(QTreeView* chooser, const std::filesystem::path& folder);

    // --- route departures and route weather -------------------------------------------------------------
    void UpdateRouteDepartureTimes(bool writeBack);
    void dtpRouteChange(QObject* sender);
    void EvaluateRouteAlarms();

    // State other windows read.
    int cursorReadoutMode = 1;
    bool graphPageOpen = false;
    bool graphCreated = false;
    int graphType = 0;
    bool relativeDirections = false;
    std::vector<TWGraphParam> graphParams;
    std::shared_ptr<weather::ITimeSeriesProvider_FixedPoint> pointProvider;
    std::shared_ptr<weather::ITimeSeriesProvider_Array> routeProvider;
    bool valuesAtChartCursor = false;
    // The chart pick position of the "Map Center" graph.
    GeoPoint graphPickPosition;
    std::vector<TWParam> loadedParams;
    bool visibilityUpdating = false;
    bool timeControlUpdating = false;
    QString easyViewCaption, customViewCaption;
    std::vector<TWRoutePoint> route1Points, route2Points;
    // The request file of the by-hand transport: the folder it is saved in (ends with '/') and its name.
    std::string requestFolder, requestFileName;
    double route1PickerTime = 1.0, route2PickerTime = 1.0;
    // The request set-up page: the download area, the parameters last checked, a subscription request
    // under way, the request kept for the save-request page.
    DownloadAreaState downloadArea;
    std::vector<std::int32_t> selectedParameterIds;
    bool subscriptionRequest = false;
    WeatherRequest storedRequest;
    // The chart is picking a download area for the set-up page.
    bool chartAreaPicking = false;
    int timerIndicator = 0;
    std::string toldRequestError;   // the request's error text shown already: each is told once per attempt

    // Left part.
    QStackedWidget* PageControlLeft = nullptr;
    QWidget* TabSheetLeftMain = nullptr;
    QWidget* TabSheetMessage = nullptr;
    QWidget* PanelTimeControl = nullptr;
    QToolButton* WbtnTimeStepPrevDay = nullptr;
    QToolButton* WbtnTimeStepPrev = nullptr;
    QDateEdit* WdtpDate = nullptr;
    QTimeEdit* WdtpTime = nullptr;
    QPushButton* WbtnTimeNow = nullptr;
    QToolButton* WbtnTimeStepNext = nullptr;
    QToolButton* WbtnTimeStepNextDay = nullptr;
    QSlider* WtbTime = nullptr;
    QLabel* WlblStartTime = nullptr;
    QLabel* WlblEndTime = nullptr;
    QStackedWidget* PageControlVisibility = nullptr;
    QWidget* TabSheetVisEasy = nullptr;
    QWidget* TabSheetVisCustom = nullptr;
    std::array<QToolButton*, kEasyCount> easyButtons{};
    QComboBox* cmbCustomArea = nullptr;
    QComboBox* cmbCustomLines1 = nullptr;
    QComboBox* cmbCustomLines2 = nullptr;
    QComboBox* cmbCustomValues = nullptr;
    QCheckBox* chbCustomAlarms = nullptr;
    QCheckBox* chbCustomCyclones = nullptr;
    QCheckBox* chbCustomWind = nullptr;
    QCheckBox* chbCustomTotalWaves = nullptr;
    QCheckBox* chbCustomSwell = nullptr;
    QWidget* pnlRouteTime = nullptr;
    QLabel* lblRoute1Time = nullptr;
    QDateEdit* dtpRoute1Date = nullptr;
    QTimeEdit* dtpRoute1Time = nullptr;
    QLabel* lblRoute2Time = nullptr;
    QDateEdit* dtpRoute2Date = nullptr;
    QTimeEdit* dtpRoute2Time = nullptr;
    QWidget* PanelOptions = nullptr;
    QPushButton* btnViewMode = nullptr;
    QLabel* lblCursorInfo = nullptr;
    QComboBox* cmbCursorInfo = nullptr;
    QToolButton* sbtLegend = nullptr;
    QToolButton* sbtData = nullptr;
    QToolButton* sbtUnits = nullptr;
    QToolButton* sbtTimeline = nullptr;
    QToolButton* sbtAlarms = nullptr;
    QWidget* PanelMessage = nullptr;
    QLabel* StaticTextMessage = nullptr;
    QWidget* PanelMessageButtons = nullptr;
    QPushButton* btnMessageOk = nullptr;

    // Right part.
    QStackedWidget* PageControlClient = nullptr;
    QWidget* TabSheetLegend = nullptr;
    QWidget* TabSheetUnits = nullptr;
    QWidget* TabSheetAlarms = nullptr;
    QWidget* TabSheetGraph = nullptr;
    QWidget* TabSheetData = nullptr;
    QComboBox* cmbGraphType = nullptr;
    QSpinBox* WGudDays = nullptr;
    QToolButton* sbtFullGraph = nullptr;
    QTableWidget* sgParams = nullptr;
    weather::TCMapWeatherGraph* CMWGraph = nullptr;
    QStackedWidget* PageControlData = nullptr;
    QWidget* TabDataLoad = nullptr;
    QTableWidget* WDLsgrFiles = nullptr;
    QLabel* WDLlblNoFiles = nullptr;
    QWidget* WDLgbSelected = nullptr;
    QPushButton* WDLbtnLoad = nullptr;
    QPushButton* WDLbtnDelete = nullptr;
    QPushButton* WDLbtnSelInfo = nullptr;
    QPushButton* WDLbtnImport = nullptr;
    QPushButton* WDLbtnDelOld = nullptr;
    QPushButton* WDLbtnCurInfo = nullptr;
    QPushButton* WDLbtnDownload = nullptr;
    // Details page.
    QWidget* TabDataDetails = nullptr;
    QGroupBox* WDDgbDetails = nullptr;
    QLabel *WDDlblModelCap = nullptr, *WDDlblModel = nullptr, *WDDlblDescription = nullptr, *WDDlblPeriodCap = nullptr, *WDDlblPeriod = nullptr;
    QLabel *WDDlblParamsCap = nullptr, *WDDlblParams = nullptr, *WDDlblCycloneCap = nullptr, *WDDlblCyclone = nullptr;
    QLabel *WDDlblAreaCap = nullptr, *WDDlblNorth = nullptr, *WDDlblSouth = nullptr, *WDDlblWest = nullptr, *WDDlblEast = nullptr;
    QPushButton* WDDbtnBack = nullptr;
    // Request set-up page.
    QWidget* TabDataSetupReq = nullptr;
    QComboBox* WDScmbModel = nullptr;
    QLabel* WDSlblDescription = nullptr;
    QLabel* WDSlblParams = nullptr;
    QListWidget* WDSclbParams = nullptr;
    QLabel* WDSlblPeriod = nullptr;
    QComboBox* WDScmbPeriod = nullptr;
    QLabel* WDSlblTimeStep = nullptr;
    QComboBox* WDScmbTimeStep = nullptr;
    QCheckBox* WDSchbCyclones = nullptr;
    QGroupBox* WDSpnlArea = nullptr;
    QLabel *WDSlblAreaDegrees = nullptr, *WDSlblCovNorth = nullptr, *WDSlblCovSouth = nullptr, *WDSlblCovWest = nullptr, *WDSlblCovEast = nullptr;
    QPushButton* WDSbtnMapCoverage = nullptr;
    QLabel* WDSlblEstSize = nullptr;
    QPushButton *WDSbtnStart = nullptr, *WDSbtnBack = nullptr, *WDSbtnShowSub = nullptr, *WDSbtnConfig = nullptr;
    // Save-request page.
    QWidget* TabDataSaveReq = nullptr;
    QTreeView* WDSVaxdDirectory = nullptr;
    QPushButton *WDSVbtnSelect = nullptr, *WDSVbtnCancel = nullptr;
    // Request page, reply page, completion page.
    QWidget* TabDataReqActive = nullptr;
    QLabel* WDAlblCaption = nullptr;
    QProgressBar* WDAprbProgress = nullptr;
    QLabel* WDAldsTimerActive = nullptr;
    QLabel *WDAlblReqFileInfo = nullptr, *WDAlblInstructions = nullptr;
    QPushButton *WDAbtnLoadContinue = nullptr, *WDAbtnCancel = nullptr;
    QTimer* DLTimer = nullptr;
    QWidget* TabDataLoadResponse = nullptr;
    QTreeView* WDLRaxdDirectory = nullptr;
    QListWidget* WDLRlsbFiles = nullptr;
    QPushButton *WDLRbtnSelect = nullptr, *WDLRbtnCancel = nullptr;
    QWidget* TabDataReqComplete = nullptr;
    QLabel *WDRClblCaption = nullptr, *WDRClblFilesCaption = nullptr, *WDRClblFile1 = nullptr, *WDRClblFile2 = nullptr;
    QPushButton *WDRCbtnLoadReturn = nullptr, *WDRCbtnReturn = nullptr;
    // Subscription and connection pages.
    QWidget* TabDataSubscription = nullptr;
    QPlainTextEdit* WDSSmemSub = nullptr;
    QPushButton* WDSSbtnBack = nullptr;
    QWidget* TabDataConfig = nullptr;
    QWidget *WDCpnlCommon = nullptr, *WDCpnlHTTP = nullptr, *WDCpnlHTTPManual = nullptr, *WDCpnlHTTPManualBasic = nullptr;
    std::array<QRadioButton*, 2> WDCrgpProtocol{};    // Internet, E-Mail
    std::array<QRadioButton*, 3> WDCrgpHost{};        // Europe, Americas, Asia
    std::array<QRadioButton*, 3> WDCrgpProxyType{};   // Auto, Direct, Manual
    QLineEdit *WDCledTimeout = nullptr, *WDCledAttSize = nullptr, *WDCledProxyServer = nullptr, *WDCledProxyPort = nullptr;
    QLineEdit *WDCledProxyUser = nullptr, *WDCledProxyPassword = nullptr;
    QCheckBox* WDCchbProxyManual = nullptr;
    QLabel* WDClblUnsupported = nullptr;
    QPushButton *WDCbtnSave = nullptr, *WDCbtnBack = nullptr;
    QComboBox* cmbLegend = nullptr;
    QLabel* ImageLegend = nullptr;
    std::vector<QComboBox*> unitCombos;   // in WeatherUnitRows order
    std::vector<QLabel*> unitLabels;
    QCheckBox* WUchbWindKnots = nullptr;
    QListWidget* WAclbSets = nullptr;
    QToolButton* WAsbtAddSet = nullptr;
    QToolButton* WAsbtEditSet = nullptr;
    QPushButton* WAbtnDeleteSet = nullptr;
    QWidget* WApnlRight = nullptr;
    QListWidget* WAlstTerms = nullptr;
    QToolButton* WAsbtAddTerm = nullptr;
    QToolButton* WAsbtEditTerm = nullptr;
    QPushButton* WAbtnDeleteTerm = nullptr;
    QWidget* WApnlBottom = nullptr;
    QCheckBox* WAchbCondAllParams = nullptr;
    QComboBox* WAcmbCondParam = nullptr;
    QRadioButton* WArbtCondAbove = nullptr;
    QRadioButton* WArbtCondBelow = nullptr;
    QLineEdit* WAedtCondValue = nullptr;
    QComboBox* WAcmbCondUnit = nullptr;
    QLabel* WAlblCondUnit = nullptr;
    QPushButton* WAbtnCondOk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<std::pair<std::int32_t, std::int32_t>> m_legendShown;   // the legend picture's type and unit
    // The download page's size and area read-outs painted again in the scheme's text or warning colour.
    void colourWarningLabels();
    WeatherManager2* manager() const;
    bool managerReady() const;
    bool dataLoaded() const;
    void setWindowSize(WeatherSize size);
    void placeOnBottomEdge();
    void commonPageSteps();
    void openPage(WeatherPage page, QToolButton* button);
    void closePage();
    void releasePageButtonsExcept(QToolButton* keep);
    void focusTrackBar();
    bool readWindow(double& start, double& end, double& display) const;
    void setPickers(double t);
    void setEasyEnabled(bool enabled);
    void fillCustomCombo(QComboBox* combo, const CustomList& list);
    CustomView customViewFromControls() const;
    void reevaluateAlarms();
    void applyOrPrefixesToList();
    void closeConditionEditor();
    void leaveSetMode(bool editing);
    void setRightPanelWidth();
    std::vector<TWAttribute> conditionParameterList() const;
    const TWAttribute* chosenParameter() const;
    void fillConditionParams(bool all, std::int32_t keepType, std::int32_t keepAttribute);
    void updateUnitControls(const TWAttribute* parameter, std::int32_t selectCode);

    void buildGraphPage();
    void buildFileListPage();
    void buildDetailsPage();
    void buildDownloadPages();
    void showDataSubPage(QWidget* page);
    void hideChartFramesAndRedraw();
    void endMapPicking();
    bool downloadReady() const;
    void showDownloadError();
    void startRequestTimer();
    void setAreaLabels(const GeoRect& area, bool shown);
    void areaProblem(const char* text);
    void hideIndicatorIfShown();
    void startRequest(bool subscription, const WeatherRequest* request);
    void loadWeatherFile(const std::string& fileName, int kind);
    bool showRouteGraph(int route);
    void toggleParamCell(int row, int col);

    weather::IWeatherGraph* m_testGraph = nullptr;
    WeatherWindowHost m_noHost;
    WeatherWindowHost* m_host = nullptr;
    bool m_customView = false;
    bool m_pageUpdating = false;
    // The condition editor's parameters and units as listed (a load may rebuild the present list meanwhile).
    std::vector<TWAttribute> m_condParams;
    std::vector<std::int32_t> m_condUnitCodes;
};

}  // namespace orveld
