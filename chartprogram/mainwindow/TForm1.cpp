#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/ChartLoaderWiring.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/mainwindow/ManualUpdateWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/ConsoleKeys.h"
#include "chartprogram/overlays/ToolClicks.h"

#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/RemoteCommandServer.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/alerts/VolumeManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartSetList.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/ChartCursors.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/WindowClosing.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/StartupPreparation.h"
#include "chartprogram/mainwindow/RouteHandOver.h"
#include "chartprogram/mainwindow/WindowMessages.h"
#include "chartprogram/mainwindow/ViewChangeStep.h"
#include "chartprogram/sensors/MonitorLink.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/NavInputPanels.h"
#include "chartprogram/mainwindow/ExitSequence.h"
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/mainwindow/MainWindowLinks.h"
#include "chartprogram/mainwindow/MainWindowPresentation.h"
#include "chartprogram/mainwindow/MainWindowServices.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavtexWiring.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/ScreenshotHotKey.h"
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/mainwindow/StartupRules.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/overlays/SymbolBitmap.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayComposer.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/mainwindow/TForm1Parts.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/mainwindow/UserObjectsWiring.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/presentation/ObjectClassDescriptions.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QWindow>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace orveld {

namespace {
// Time a window manager gets to maximise the window before it is sized by hand.
constexpr int kMaximiseCheckMs = 500;
constexpr int kLightRecords = 750;
constexpr std::array<int, 6> kLostTargetRanges = {0, 1, 2, 3, 5, 10};
constexpr std::array<int, 2> kThreadTimerIntervalsMs = {20, 200};
constexpr int kMonitorLinkStartS = 300;

template <class F>
void guarded(F&& f) {
    // No exception leaves a timer handler: the application decides (settings recovery or report).
    try {
        f();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}
}  // namespace

MainTimers::MainTimers(QObject* parent, std::vector<int> intervalsMs) : QObject(parent) {
    if (intervalsMs.empty()) intervalsMs.assign(kIntervalsMs.begin(), kIntervalsMs.end());
    for (std::size_t i = 0; i < intervalsMs.size(); ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
        t->setInterval(intervalsMs[i]);
        m_timers.push_back(t);
    }
}

QTimer* MainTimers::timer(int n) const {
    if (n < 1 || n > count()) return nullptr;
    return m_timers[static_cast<std::size_t>(n - 1)];
}

void MainTimers::setEnabled(int n, bool on) {
    if (QTimer* t = timer(n)) {
        if (on && !t->isActive()) t->start();
        if (!on) t->stop();
    }
}

bool MainTimers::enabled(int n) const {
    const QTimer* t = timer(n);
    return t && t->isActive();
}

// --- lifetime ------------------------------------------------------------------------------------------------

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    // 1. Fields; the program-wide state of the window's lifetime starts afresh with it.
    setObjectName("Form1");
    setWindowTitle("Orveld");
    resetMainWindowStateForTesting();
    resetRequestFlagsForTesting();
    resetDataPanelsForTesting();
    MainWindowState& w = mainWindowState();
    // 2. The program folder is the working folder of every relative path.
    std::error_code ec;
    std::filesystem::current_path(os::programFolder(), ec);
    // 3.
    SplashShowInfo("Main form");
    if (frmSplash) resize(frmSplash->size());
    else resize(1024, 700);
    // 4, 5, 6. Hints in "Haettenschweiler" 14.
    QFont hintFont(QStringLiteral("Haettenschweiler"));
    hintFont.setPointSize(14);
    QToolTip::setFont(hintFont);
    PanelTextLines.clear();

    iTimers1 = new MainTimers(this);
    iTimers1->setObjectName("iTimers1");
    connect(iTimers1->timer(1), &QTimer::timeout, this, &TForm1::iTimers1Timer1);
    connect(iTimers1->timer(2), &QTimer::timeout, this, &TForm1::iTimers1Timer2);
    connect(iTimers1->timer(3), &QTimer::timeout, this, &TForm1::iTimers1Timer3);
    connect(iTimers1->timer(4), &QTimer::timeout, this, &TForm1::iTimers1Timer4);
    connect(iTimers1->timer(5), &QTimer::timeout, this, &TForm1::iTimers1Timer5);
    iThreadTimers1 = new MainTimers(this, {kThreadTimerIntervalsMs.begin(), kThreadTimerIntervalsMs.end()});
    iThreadTimers1->setObjectName("iThreadTimers1");
    connect(iThreadTimers1->timer(1), &QTimer::timeout, this, &TForm1::iThreadTimers1Timer1);
    connect(iThreadTimers1->timer(2), &QTimer::timeout, this, &TForm1::iThreadTimers1Timer2);

    m_routeEditing = std::make_unique<RouteEditingWiring>(*this);
    buildMenu();
    buildToolBars();
    buildMainPanel();
    buildServiceControls();
    wireChartInput(MapPanel);
    pnCursor = new QLabel(this);
    pnCursor->setObjectName("pnCursor");
    pnCursor->setStyleSheet("QLabel { padding: 1px 6px; font-family: monospace; }");
    statusBar()->addPermanentWidget(pnCursor);
    m_settingsStatus = new QLabel(this);
    m_settingsStatus->setObjectName("SettingsStatus");
    m_settingsStatus->setStyleSheet(SchemeStyleSheet(QStringLiteral("QLabel { color: {noticetext}; background: {notice}; padding: 1px 6px; font-weight: bold; }")));
    m_settingsStatus->hide();
    statusBar()->addPermanentWidget(m_settingsStatus);
    m_radar = std::make_unique<RadarWiring>(statusBar(), this);
    statusBar()->addWidget(m_radar->MessagePanel());
    m_radar->serviceMode = [] { return mainWindowState().ServiceMode; };
    m_radar->mainWindowHeight = [this] { return height(); };
    m_radar->ownShip = [] {
        RadarWiring::OwnShip own;
        const OwnShipState& s = ownShipState();
        const MainWindowState& w = mainWindowState();
        own.known = w.PositionValid;
        own.lon = w.own.OwnShipPos.x;
        own.lat = w.own.OwnShipPos.y;
        own.headingDeg = s.heading;
        own.courseDeg = s.courseInUse;
        own.speedKnots = s.speedInUse;
        return own;
    };
    m_radar->targets = &targetTable();

    m_services = std::make_unique<MainWindowServices>(*this);
    m_services->install();
    m_links = std::make_unique<MainWindowLinks>(*this);
    m_links->install();
    m_presentation = std::make_unique<MainWindowPresentation>(*this);
    setPresentationHost(m_presentation.get());
    InstallObjectClassDescriptions();
    // Every chart view makes its chart catalogue (object code 15) through this factory; the chart library fills the
    // main view's.
    catalogue::InstallChartCatalogue();
    m_antigrounding = std::make_unique<AntigroundingWiring>(*this);
    m_userObjects = std::make_unique<UserObjectsWiring>();
    m_userData = std::make_unique<UserDataWiring>(*this);
    m_userData->install();
    m_objectLayer = std::make_unique<ObjectLayerWiring>(*this);
    m_objectLayer->buildMenu(*menuBar());
    m_symbolBars = std::make_unique<SymbolLineBarWidgets>(*this);
    m_routeBar = std::make_unique<RouteBarWiring>(*this, m_body);
    m_targets = std::make_unique<Targets>(m_links.get());
    // The AIS vessel watch tests a target's leg against the mariner's danger lines and areas.
    m_targets->env.view.crossesWatchArea = [](GeoPoint from, GeoPoint to) {
        return userObjects().CrossesUserLinesOrAreas(ShipLegs{from, to, to, to}, false) == 1;
    };
    m_targets->env.aisInfo = m_userObjects->aisInfo();
    m_userData->setTargetStore(&m_targets->store, &m_targets->env);
    {
        // The log date starts as today (ship's time); the day logs read its replay file.
        userDataState().page.logDate = std::floor(ShipNow());
    }
    m_targetWindows = std::make_unique<TargetWindowsWiring>(*this, m_targets->env, m_targets->dispatcher);
    // The target buttons of the tool bars (and their twins) are the target windows' actions; their own
    // bar is not needed beside the window's tool bars.
    m_targetWindows->ToolBar1->hide();
    const std::pair<const char*, QAction*> targetButtons[] = {
        {"AisBtn", m_targetWindows->AisBtn}, {"Arpa1Btn", m_targetWindows->Arpa1Btn}, {"Arpa2Btn", m_targetWindows->Arpa2Btn}};
    for (const auto& [name, action] : targetButtons)
        for (const std::string& b : {std::string(name), std::string(name) + "2"})
            if (QToolButton* t = toolButton(b)) {
                t->setDefaultAction(action);
                t->installEventFilter(this);
            }
    // The ageing's chart-box test and lost-target range come from this window.
    m_targets->env.view.insideChartWindow = [this](ScreenPoint p) {
        return p.x >= 0 && p.y >= 0 && p.x < MapPanel->width() && p.y < MapPanel->height();
    };
    m_targets->env.view.toScreen = [this](GeoPoint g) {
        QPoint p;
        return (m_map && m_map->GeoToScreenPoint(g, &p)) ? ScreenPoint{p.x(), p.y()} : ScreenPoint{};
    };
    m_targets->env.view.requestRedraw = [](int) { requestFlags().OverlayRedrawRequest = true; };
    // An AIS target that became lost: its notice in the program's message text, unless "Standby Mode" is on.
    m_targets->env.view.lostTargetNotice = [](int index) {
        if (mainWindowState().NoAlarmChecked || index < 0 || index >= kTargetSlotCount) return;
        std::snprintf(ScratchText, kScratchTextSize, "%s", LostNearAisText(targetTable()[index]).c_str());
    };
    // 7. The master volume.
    m_volume = std::make_unique<VolumeManager>();
    // 8, 9. The own MMSI stays the "never configured" preset until the settings are read.
    SplashShowInfo("Aux. forms");
    settingsImage().set(SettingsFields::mmsi, kPresetMmsi);
    // 10. The state fields of the table.
    w.ScreenWidth = 0;
    buildLoop();
    installServiceHooks();
    buildControls();
    buildMessageHandling();
    connect(cklDataSet, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { cklDataSetClickCheck(cklDataSet->row(item)); });
    buildConsoleKeys();
    buildBearingPanels();
    buildRoutePanels();
    buildCheckWpPanel();
    buildHelpPanel();
    buildCameraControl();
    buildScreenTest();
    buildDataColumn();
    InstallNavTools(*this);
    InstallInfoWindows(*this);
    InstallManualUpdateWindow(*this);
    InstallChartLoaderWindow(*this);

    auto& hooks = m_startup.hooks();
    hooks.initSystem = [this] {
        InitSystem();
        m_userObjects->afterSystemInit(ownAddress);
        MainWindowState& st = mainWindowState();
        st.ScreenWidth = m_services->screenWidth();
        st.ScreenHeight = m_services->screenHeight();
        st.VerticalToolBar =
            VerticalToolBarFor(settingsImage().get(SettingsFields::menu_toolbar), st.ScreenWidth, st.ScreenHeight);
        st.IntegratedNavigation = mainSettings().trackControlAvailable;
        st.ServiceMode = ReadServiceModeSetting(os::mapPath("Mirrow.ini"));
        if (cmbAux) cmbAux->setVisible(st.ServiceMode);
        const auto& libs = keyboard::optionalLibraries();
        st.StationLinkLoaded = libs.stationLink;
        m_heartbeatPublished = libs.keyMailbox;
    };
    hooks.systemInitialised = [] { return SystemInitialised(); };
    hooks.loadNavtexMessages = [] {
        if (settingsImage().get(SettingsFields::show_navtex)) LoadNavtexMessages();
    };
    hooks.initChartSystem = [this] { InitChartSystem(); };
    hooks.afterChartSystem = [this] {
        // Held until the window is maximised: the views draw once in their final size.
        if (m_map && m_mini) {
            m_map->BeginUpdate();
            m_mini->BeginUpdate();
            m_startupBracketsOpen = true;
        }
    };
    hooks.initSessionState = [this] { InitSessionState(); };
    hooks.loadCursors = [] { LoadChartCursors(); };
    // The language list filled, the stored language selected and its texts switched in.
    hooks.loadLanguages = [this] { FillLanguageList(); };
    hooks.applyColourScheme = [this] { ViewColourScheme(paletteColours().ColourScheme); };
    hooks.prepareViews = [this] { prepareViews(); };
    hooks.placeChart = [this] { placeChart(); };
    hooks.restoreRoutes = [] { RestoreStoredRoutes(); };
    hooks.showInfo = [](std::string_view text) { SplashShowInfo(text); };
    hooks.finishStartup = [this] { finishStartup(); };
    hooks.supervise = [this] {
        if (mainWindowState().ShutdownInProgress) return;
        m_supervision->Tick();
        m_targetWindows->supervisionTick();
        presentationTick();
        m_objectLayer->supervisionTick();
        symbolLineBars().EventMarkSecond();
        m_symbolBars->sync();
        m_routeBar->supervisionTick();
        if (m_radar && m_radar->TickSecond() && RadarBtn) RadarBtn->setChecked(false);
        RefreshSettingsStatus();
        refreshPanels();
    };
    hooks.fatalStop = [] { return FatalStop(); };
    // The planning links: created with the window (the synchronizer's with the chart start-up).
    m_planningLinks = std::make_unique<PlanningLinksWiring>(*this);
    m_planningLinks->install();
    // Every other window of the program closes with Escape and has a close button of its own (a child of
    // the window: it goes with it).
    new WindowClosing(this);
    // Every other window opens where the layout keeps it.
    PlaceWindowsAsTheyOpen();
    // 10, 11.
    ToolBar1->raise();
    ToolBar2->raise();
    pnLogo->raise();
}

TForm1::~TForm1() {
    StopAllTimers();
    teardownMessageHandling();
    UnregisterScreenshotHotKey();
    mainWindowState().HotKeyRegistered = false;
    uninstallServiceHooks();
    // The output threads write to the ports and drain the manager's queues: they end first.
    m_alertOutput.reset();
    // The sockets go before the views the remote server sets up.
    m_remote.reset();
    m_network.reset();
    // 2. The newest track point without a position takes the main view's centre.
    if (!FatalStop() && m_map) {
        SettingsImage& s = settingsImage();
        const int index = s.get(SettingsFields::past_track_index);
        if (index >= 1 && index <= 719) {
            const std::size_t at = SettingsFields::kPastTrackOffset + static_cast<std::size_t>(index - 1) * SettingsFields::kPastTrackRecordSize;
            if (s.read<std::int32_t>(at + 4) == 0) {
                double scale = 0, rotation = 0;
                std::int32_t lon = 0, lat = 0;
                std::uint32_t dataScale = 0;
                m_map->GetViewState(&scale, &lon, &lat, &rotation, &dataScale);
                s.write<std::int32_t>(at, lon);
                s.write<std::int32_t>(at + 4, lat);
            }
        }
    }
    // 3 to 6.
    StopDangerSearch(*this);
    DestroySplash();
    PanelTextLines.clear();
    // 9 to 14: the views are taken down under the manager lock. The radar overlay's threads use the main
    // chart view: they end before the views are taken apart, the manager goes after them (step 11).
    if (m_radar) m_radar->EndThreads();
    // The overlays draw nothing more: the views and pictures they use go now.
    {
        OverlayContext& ctx = overlayContext();
        ctx.g_mini = nullptr;
        ctx.ChartBitmap = ctx.OverlayBitmap = ctx.OverviewChartBitmap = ctx.OverviewBitmap = nullptr;
        ctx.SymbolBitmap = nullptr;
        ctx.OverlayLock = nullptr;
        ctx.hooks = {};
        ctx.weather = nullptr;
    }
    // The weather overlay leaves the views' reach first; it goes once their drawing threads have ended.
    UninstallWeatherOverlay(m_weather.get());
    shutdownCharts();
    // The manager joins its loading thread; a load's notice still queued is dropped with it.
    m_weather.reset();
    UninstallWeatherDownload(m_weatherDownload.get());
    m_weatherDownload.reset();
    if (&weatherRouteWindow() == m_weatherWiring.get()) setWeatherRouteWindow(nullptr);
    m_weatherWiring.reset();
    if (m_radar) m_radar->Destroy();
    // The synchronizer's link (unregistered first) and the planning application's go after the chart manager.
    m_planningLinks.reset();
    // 15.
    if (auto* list = qobject_cast<TAlarmList*>(m_alarmList)) list->SetManager(nullptr);
    if (GetAlarmManager() == m_alarms.get()) SetAlarmManagerInstance(nullptr);
    m_volume.reset();
    m_alarms.reset();
    // 16.
    SymbolBitmap = QImage();
    ServerBitmap = QImage();
    OverviewChartBitmap = QImage();
    OverviewBitmap = QImage();
    OverlayBitmap = QImage();
    ChartBitmap = QImage();
    // 17.
    if (!m_systemShutDown) {
        m_systemShutDown = true;
        ShutdownSystem();
    }
    if (GetOtherSentenceHandler() == &m_targets->dispatcher) SetOtherSentenceHandler(nullptr);
    m_targetWindows.reset();
    m_targets->env.aisInfo = nullptr;
    m_userData->uninstall();
    m_links->uninstall();
    m_services->uninstall();
    if (&presentationHost() == m_presentation.get()) setPresentationHost(nullptr);
}

void TForm1::shutdownCharts() {
    for (ChartPanel* panel : {MapPanel, MiniPanel, ServPanel})
        if (panel) panel->setView(nullptr);
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_managerLock) lock = std::unique_lock(*m_managerLock);
        if (m_mapManager)
            for (std::int32_t id : {27, 28}) (void)m_mapManager->RemoveView(id);
        for (MapView* v : {m_map.get(), m_mini.get(), m_serv.get()})
            if (v) v->UnInit();
        if (m_mapManager) m_mapManager->UnInit();
    }
    if (MainChartView() == m_map.get()) SetMainChartView(nullptr);
    m_serv.reset();
    m_mini.reset();
    m_map.reset();
    m_mapManager.reset();
    m_managerLock.reset();
}

bool TForm1::shuttingDown() const { return mainWindowState().ShutdownInProgress; }

void TForm1::StopAllTimers() {
    for (int n = 1; n <= iTimers1->count(); ++n) iTimers1->setEnabled(n, false);
    for (int n = 1; n <= iThreadTimers1->count(); ++n) iThreadTimers1->setEnabled(n, false);
    if (m_alertOutput) m_alertOutput->keyboard.Stop();
}

void TForm1::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName("ExitAction");
    connect(exit, &QAction::triggered, this, [this] { ExitExecute(toolButton("ExitBtn")); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    btnNmeaData = view->addAction(QStringLiteral("Nmea input status"));
    btnNmeaData->setObjectName("btnNmeaData");
    btnNmeaData->setCheckable(true);
    connect(btnNmeaData, &QAction::triggered, this, [this] { btnNmeaDataClick(); });
    btnPosOffset = view->addAction(QStringLiteral("Nav. position offset"));
    btnPosOffset->setObjectName("btnPosOffset");
    btnPosOffset->setCheckable(true);
    connect(btnPosOffset, &QAction::triggered, this, [this] { btnPosOffsetClick(); });
    actAlarmList = view->addAction(QStringLiteral("Alert list"));
    actAlarmList->setObjectName("actAlarmList");
    connect(actAlarmList, &QAction::triggered, this, [this] { ShowAlarmList(); });
    view->addSeparator();
    auto* schemes = new QActionGroup(this);
    const char* const names[] = {"Day", "Dusk", "Night"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = view->addAction(QString::fromLatin1(names[i]));
        a->setObjectName(QStringLiteral("act%1").arg(QString::fromLatin1(names[i])));
        a->setCheckable(true);
        a->setChecked(i == 0);
        schemes->addAction(a);
        actColourScheme[static_cast<std::size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { ViewColourScheme(i); });
    }
    buildPresentationMenu(view);
    view->addSeparator();
    RadarBtn = view->addAction(QStringLiteral("Radar overlay"));
    RadarBtn->setObjectName("RadarBtn");
    RadarBtn->setCheckable(true);
    connect(RadarBtn, &QAction::triggered, this, [this](bool down) { RadarBtn->setChecked(RadarExecute(down)); });
    actRadarCorrection = view->addAction(QStringLiteral("Radar overlay correction"));
    actRadarCorrection->setObjectName("actRadarCorrection");
    connect(actRadarCorrection, &QAction::triggered, this, [this] {
        if (m_radar) m_radar->ShowCorrectionDialog();
    });

    QMenu* route = menuBar()->addMenu(QStringLiteral("&Route"));
    btnRtPrint = route->addAction(QStringLiteral("Print route"));
    btnRtPrint->setObjectName("btnRtPrint");
    btnRtPrint->setCheckable(true);
    connect(btnRtPrint, &QAction::triggered, this, [this] { reportButtonClick(ReportKind::RouteListing, btnRtPrint); });
    btnRtUndo = route->addAction(QStringLiteral("Undo route operation"));
    btnRtUndo->setObjectName("btnRtUndo");
    connect(btnRtUndo, &QAction::triggered, this, [this] { btnRtUndoClick(); });
    m_routeEditing->buildMenu(route);

    QMenu* log = menuBar()->addMenu(QStringLiteral("&Log"));
    struct LogButton {
        const char* caption;
        const char* name;
        ReportKind kind;
    } const logs[] = {{"20 min.", "btnLog20", ReportKind::Log20Min},
                      {"Noon", "btnLogNoon", ReportKind::LogNoon},
                      {"Details", "btnLogDetail", ReportKind::LogDetails},
                      {"12 hr ENC", "btnLogEnc", ReportKind::EncLog}};
    for (const LogButton& b : logs) {
        QAction* a = log->addAction(QString::fromLatin1(b.caption));
        a->setObjectName(b.name);
        a->setCheckable(true);
        const ReportKind kind = b.kind;
        connect(a, &QAction::triggered, this, [this, kind, a] { reportButtonClick(kind, a); });
    }
    log->addSeparator();
    btnReplay = log->addAction(QStringLiteral("Replay situation"));
    btnReplay->setObjectName("btnReplay");
    btnReplay->setCheckable(true);
    connect(btnReplay, &QAction::triggered, this, [this](bool down) { btnReplayClick(down); });

    // The Data menu: the data tab's functions (the tab holds the choices of kinds and selection).
    QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
    QAction* out = data->addAction(QStringLiteral("Copy OUT to file"));
    out->setObjectName("btnDataOut");
    connect(out, &QAction::triggered, this, [this] { btnDataExecuteClick(0); });
    QAction* in = data->addAction(QStringLiteral("Copy IN from file"));
    in->setObjectName("btnDataIn");
    connect(in, &QAction::triggered, this, [this] { btnDataExecuteClick(1); });
    QAction* second = data->addAction(QStringLiteral("to second Orveld"));
    second->setObjectName("btnDataStation");
    connect(second, &QAction::triggered, this, [this] { btnDataExecuteClick(2); });
    QAction* info = data->addAction(QStringLiteral("File Info"));
    info->setObjectName("btnFileInfo");
    info->setCheckable(true);
    connect(info, &QAction::triggered, this, [this, info] { reportButtonClick(ReportKind::FileInfo, info); });
}

void TForm1::showTargets() {
    // The tool buttons drive the target code's flags.
    if (m_targetWindows) m_targetWindows->ShowTargetButtons();
    m_targets->env.view.aisButtonDown = true;
    m_targets->env.view.arpa1ButtonDown = true;
    m_targets->env.view.arpa2ButtonDown = true;
}

int TForm1::replayDisplayFlags() const { return 4 | (mainWindowState().PositionValid ? 16 : 0); }

void TForm1::btnReplayClick(bool down) {
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        if (table[i].alert_state > 0 && m_alarms) m_alarms->ClearAlert(3000 + i, 281);
        table[i].id = -1;
        table[i].ais_mmsi = 0;
        table[i].alert_state = 0;
        table[i].repeat = 3;
    }
    // The recent own-ship track starts again.
    SettingsImage& s = settingsImage();
    std::fill_n(s.data() + SettingsFields::kPastTrackOffset, kPastTrackPoints * SettingsFields::kPastTrackRecordSize, 0);
    s.set(SettingsFields::past_track_index, std::int32_t{0});
    UserDataState& ud = userDataState();
    ud.replay.replayMode = down;
    ud.replay.replayTicks = 0;
    if (btnReplay) btnReplay->setChecked(down);
    MainWindowState& w = mainWindowState();
    // Replay mode is entered and left here only: the alert processing is suspended while it lasts and
    // resumes on every way out (the button, the replay window closing, the AIS database window).
    w.ReplayActive = down;
    if (m_alarms) m_alarms->SetSuspended(down);
    if (down) {
        if (pnDR && pnDR->isVisible()) {
            pnDR->hide();
            LayoutPanels();
        }
    } else {
        userObjects().CloseReplayFile();
        scaleControlState().ChartUsageMode = 0;
    }
    if (m_replayDlg) {
        if (down && !m_replayDlg->isVisible()) m_replayDlg->show();
        if (!down && m_replayDlg->isVisible()) m_replayDlg->hide();
    }
    if (m_settingsTabs) m_settingsTabs->Refresh();
    w.supervision.TrackHoldSeconds = 5;
    requestFlags().OverlayRedrawRequest = true;
    MapPanel->update();
}

void TForm1::reportButtonClick(ReportKind kind, QAction* button) {
    auto* edit = qobject_cast<TDlgFileEdit*>(m_fileEdit);
    if (edit == nullptr) {
        if (button) button->setChecked(false);
        return;
    }
    UserDataState& ud = userDataState();
    const os::SystemTime d = os::fromDateValue(ud.page.logDate);
    char name[48];
    std::snprintf(name, sizeof name, "Replay\%02d%02d%02d.rpl", d.year % 100, d.month, d.day);
    ud.paths.logFilePath = os::mapPath(name).string();
    const bool shown = edit->ToggleReport(kind);
    if (button) button->setChecked(shown);
}

void TForm1::btnDataExecuteClick(int function) {
    if (!m_settingsTabs) return;
    // The function's entry of the data tab's group (a station entry for 2), then the tab's execute.
    const DataTabState& d = dataTabState();
    int item = -1;
    for (int i = 0; i < static_cast<int>(d.functionItems.size()) && item < 0; ++i)
        if (DataFunctionOfItem(i, static_cast<int>(d.functionItems.size())) == function) item = i;
    if (item < 0) return;
    m_settingsTabs->data().rgDataDataClick(item);
    m_settingsTabs->data().btnDataExecuteClick(true);
    m_settingsTabs->Refresh();
}

void TForm1::btnRtUndoClick() {
    routeBar().btnRtUndoClick();
    if (m_routeBar) m_routeBar->refresh();
    MapPanel->update();
}

void TForm1::ViewColourScheme(int scheme) {
    if (scheme < 0 || scheme > 2) return;
    if (QAction* a = actColourScheme[static_cast<std::size_t>(scheme)]) a->setChecked(true);
    for (QComboBox* c : {Daylight, Daylight2})
        if (c) {
            const QSignalBlocker quiet(c);
            c->setCurrentIndex(scheme);
        }
    // The day/dusk/night selector's change: views, monitor, keyboard, and the drawing colours next tick.
    if (mainWindowState().SystemReady && m_colours) {
        m_colours->DaylightChange(scheme);
        return;
    }
    // Before the system is ready (start-up): the views and the interface take the scheme at once.
    paletteColours().ColourScheme = scheme;
    if (m_map) (void)m_map->SetColourScheme(scheme);
    // The overlays draw in the scheme's standard colours.
    LoadStandardPaletteColours(scheme);
    ApplyColourScheme(scheme);
}

bool TForm1::RadarExecute(bool down) { return m_radar ? m_radar->RadarExecute(down) : false; }

AlertWindowHost* TForm1::alertWindowHost() const { return m_antigrounding.get(); }

void TForm1::setAlarmListWindow(QWidget* window)
{
    m_alarmList = window;
    m_antigrounding->setAlertList(window);
}

void TForm1::MovePointerForMessage() {
    const QPoint centre = m_panelLayout ? m_panelLayout->state().WindowCentre : rect().center();
    QCursor::setPos(mapToGlobal(centre + QPoint(-25, 60)));
}

void TForm1::setAlarmRelay(bool on) {
    if (m_alertOutput) m_alertOutput->outputs.SetPortBreak(settingsImage().get(SettingsFields::port_alarm), on);
}

void TForm1::alarmPortPulse() {
    if (m_alertOutput) m_alertOutput->outputs.SetAlarmPortDtr(true);
}

void TForm1::clearLostTarget(int slot) { DisplayFilter(targetTable(), m_targets->env, m_targets->connector).ClearLostTarget(slot); }

void TForm1::wakeAlarmOutput() {
    if (m_alertOutput) m_alertOutput->threads.WakeAlarmComOutThread();
}

void TForm1::wakeAutopilotOutput() {
    if (m_alertOutput) m_alertOutput->threads.WakeNP5000ComOutThread();
}

bool TForm1::targetDispatcherInstalled() const { return GetOtherSentenceHandler() == &m_targets->dispatcher; }

OutputProgramState TForm1::outputProgramState() const {
    OutputProgramState p{&ownShipState(), &sensorTimeouts(), &settingsImage(), &mainSettings(), m_links->PositionSourceChoice()};
    p.conningClientConnected = m_network && m_network->HeadingClientsPresent();
    return p;
}

OutputWiring* TForm1::outputWiring() const { return m_alertOutput ? &m_alertOutput->wiring : nullptr; }

void TForm1::setMonitorAlarmState(bool alarm, bool warning) {
    if (m_alertOutput) m_alertOutput->wiring.SetMonitorAlarmState(alarm, warning);
}

void TForm1::retriggerMonitorWarning() {
    if (m_alertOutput) m_alertOutput->wiring.RetriggerMonitorWarning();
}

void TForm1::parseMonitorReply(int index, std::string_view bytes, bool forwarded) {
    if (m_alertOutput) m_alertOutput->wiring.monitor().ParseMonitorReply(index, bytes, forwarded);
}

bool TForm1::alarmOutputRunning() const {
    return m_alertOutput && m_alertOutput->threads.AlarmComOut() && m_alertOutput->threads.AlarmComOut()->Running();
}

void TForm1::btnNmeaDataClick() {
    if (!m_setupPort) {
        if (btnNmeaData) btnNmeaData->setChecked(false);
        return;
    }
    const bool show = !m_setupPort->isVisible();
    m_setupPort->setVisible(show);
    if (show) m_setupPort->raise();
    if (btnNmeaData) btnNmeaData->setChecked(show);
}

void TForm1::btnPosOffsetClick() {
    const bool shown = orveld::btnPosOffsetClick();
    if (btnPosOffset) btnPosOffset->setChecked(shown);
    refreshPanels();
}

void TForm1::ShowAlarmList() {
    auto* list = qobject_cast<TAlarmList*>(m_alarmList);
    if (!list) return;
    list->SetManager(m_alarms.get());
    list->UpdateGrid();
    list->show();
    list->raise();
}

void TForm1::refreshAlarmListIfVisible() {
    if (auto* list = qobject_cast<TAlarmList*>(m_alarmList); list && list->isVisible()) list->UpdateGrid();
}

// --- start-up: the chart system --------------------------------------------------------------------------------

void TForm1::InitChartSystem() {
    if (m_alarms) return;
    MainWindowState& w = mainWindowState();
    // 1.
    m_managerLock = std::make_unique<std::recursive_mutex>();
    // 2.
    const MainSettings& m = mainSettings();
    AlarmSettings a;
    a.alarm_set_number_to_type = m.alarm_set_number_to_type;
    a.alarm_send_remove_alr = m.alarm_send_remove_alr;
    a.alarm_send_warnings = m.alarm_send_warnings;
    a.alarm_send_cautions = m.alarm_send_cautions;
    a.alarm_std_alf_ids = m.alarm_std_alf_ids;
    a.alarm_receive_ack_silence = m.alarm_receive_ack_silence;
    a.alarm_receive_ack_cat_a_silence = m.alarm_receive_ack_cat_a_silence;
    a.alarm_ignore_alf_mnemonic = m.alarm_ignore_alf_mnemonic;
    a.monitor_alarm = m.monitor_alarm;
    const SettingsImage& s = settingsImage();
    a.remote_silence = s.get(SettingsFields::remote_silence);
    a.tc_ap_type = s.get(SettingsFields::tc_ap_type);
    a.TrackControlOption = m.trackControlAvailable;
    a.TimeZoneSetting = s.get(SettingsFields::time_zone);
    a.SetPortsFromSettings(s.get(SettingsFields::port_alarm), m.vdr_port, s.sensorSlot(29).port);
    m_alarms = std::make_unique<AlarmManager>(m.alarm_legacy_mode, a);
    m_alarms->SetHost(m_links.get());
    m_alarms->SetAlertMode(settingsImage().get(SettingsFields::alarm_com_type));
    m_alarms->SetSpecialAreaAsWarning(m.warning_special);
    m_alarms->SetOnChanged([](int code, int defer, int a, int b, const std::string& text) {
        (void)OnAlertsChanged(code, defer, a, b, text);
    });
    SetAlarmManagerInstance(m_alarms.get());
    if (auto* list = qobject_cast<TAlarmList*>(m_alarmList)) list->SetManager(m_alarms.get());
    UpdateAlertIndicators();

    // 4. The synchronizer's link is registered before the chart manager exists.
    if (m_planningLinks) m_planningLinks->InitChartSystem();
    if (m_mapManager) return;
    m_mapManager = std::make_unique<MapManager>();
    const int status = CheckChartEngineInstall(m_mapManager.get());
    if (status != 0) {
        ShowLanguageMessage(ChartEngineMessageSection, 100 + status, kMessageFatal);
        return;
    }
    m_mapManager->SetOwnerCallback(&OnChartManagerMessage);
    // 5. Each view waits in an update bracket until it is set up.
    m_map = std::make_unique<MapView>(&OnMainViewEvent);
    m_map->BeginUpdate();
    m_mini = std::make_unique<MapView>(&OnOverviewViewEvent);
    m_mini->BeginUpdate();
    m_serv = std::make_unique<MapView>(&OnThirdViewEvent);
    m_serv->BeginUpdate();
    SetMainChartView(m_map.get());

    const auto info = [this](std::string_view text) {
        if (m_startup.hooks().showInfo) m_startup.hooks().showInfo(text);
    };
    // 6.
    info("C-Map manager init");
    if (m_mapManager->Init(std::string()) == 0) {
        ShowLanguageMessage(ChartEngineMessageSection, 104, kMessageFatal);
        return;
    }
    // 7 to 11.
    {
        os::IniFile mirrow(os::mapPath("Mirrow.ini"));
        m_chartDatabases = OpenSelectedChartDatabases(*m_mapManager, mirrow, info);
    }
    fillChartSetList();

    // 14, 15.
    const TMapViewInitialValues values =
        MainWindowInitialValues(settingsImage(), m_services->screenWidth(), m_services->screenHeight());
    struct ViewStep {
        MapView* view;
        ChartPanel* panel;
        std::int32_t id;
        const char* initText;
        const char* addText;
        const char* section;
        int message;
    };
    const ViewStep steps[] = {
        {m_map.get(), MapPanel, 27, "C-Map init g_map", "C-Map add g_map", ChartEngineMessageSection, 105},
        {m_mini.get(), MiniPanel, 28, "C-Map init g_mini", "C-Map add g_mini", ChartEngineMessageSection, 106},
        {m_serv.get(), ServPanel, 29, "C-Map init g_serv", "C-Map add g_serv", "Server", 106},
    };
    for (const ViewStep& step : steps) {
        info(step.initText);
        if (step.view->Init(step.panel, step.id) == 0) {
            ShowLanguageMessage(step.section, step.message, kMessageFatal);
            return;
        }
        info(step.addText);
        (void)m_mapManager->AddView(step.view, &values);
        step.panel->setView(step.view);
    }
    // 17, 18.
    m_mapManager->UseProductPalette(true);
    ArrangeChartSetButtons();
    // Until own ship places them, the main view and the overview show the current database's first cell.
    for (MapView* v : {m_map.get(), m_mini.get()}) (void)CentreOnFirstCell(*m_mapManager, *v);
    // 20. Track control's waypoint index default.
    if (w.IntegratedNavigation && settingsImage().get(SettingsFields::wp_index_std) <= 0)
        settingsImage().set(SettingsFields::wp_index_std, std::int16_t{10});
    // 21. The creation brackets of the main view and the overview close on the supervision's countdown;
    // the third view's closes now.
    w.supervision.ViewReleaseCountdown.Arm(2);
    for (MapView* v : {m_map.get(), m_mini.get()}) {
        v->BeginUpdate();
        v->EndUpdate(false);
    }
    m_serv->EndUpdate(false);
    // The stored override set of the display selection reaches the main view with the first chart settings.
    ClassOverridesPending = true;
    ChartSettingsDelay = 2;
    // Radar overlay: the manager on the simulated radar, with the stored corrections and channels.
    if (m_radar) m_radar->Create(m_map.get());
    // Weather overlay.
    m_weather = InstallWeatherOverlay(m_map.get(), info);
    m_weatherDownload = InstallWeatherDownload([] { return dcam::CreateDCAMControl(); }, [this] { return m_weather.get(); }, m_weatherWiring.get());
    if (m_weatherWiring) {
        overlayContext().weather = m_weatherWiring.get();
        setWeatherRouteWindow(m_weatherWiring.get());
    }
}

void TForm1::fillChartSetList() {
    cklDataSet->clear();
    std::vector<std::pair<std::string, bool>> entries;
    for (const ChartDatabaseEntry& e : m_chartDatabases) {
        auto* item = new QListWidgetItem(os::toQString(e.displayName), cklDataSet);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.selected ? Qt::Checked : Qt::Unchecked);
        entries.emplace_back(e.displayName, e.selected);
    }
    if (WorldCheckForced(entries)) {
        ckWorldCheck->setChecked(true);
        ckWorldCheck->setEnabled(false);
    }
    const int height = ChartSetListHeight(static_cast<int>(entries.size()), settingsImage().get(SettingsFields::alarm_sound_pc));
    cklDataSet->setVisible(height > 0);
    if (height > 0) cklDataSet->setFixedHeight(height);
}

void TForm1::ArrangeChartSetButtons() {
    if (cklDataSet->count() == 0 || !m_mapManager) return;
    bool hasSupplementary = false;
    for (const ChartDatabaseEntry& e : m_chartDatabases)
        if (e.selected) {
            std::vector<TMapSupplementaryData> sets;
            m_mapManager->GetSupplementaryData(e.name, &sets);
            hasSupplementary = hasSupplementary || !sets.empty();
        }
    bool fullSet = false;
    for (const QAction* a : {rbFull1, rbFull2, rbFull3}) fullSet = fullSet || (a && a->isChecked());
    const ChartSetButtonsLayout l = orveld::ArrangeChartSetButtons(fullSet, hasSupplementary, ChartEngineVersion);
    btnSupData->setVisible(l.supDataVisible);
    btnSupData->setGeometry(l.supLeft, 0, l.supWidth, 22);
    chartMoreButton->setVisible(l.moreVisible);
    chartMoreButton->setGeometry(l.moreLeft, 0, l.moreWidth, 22);
    chartMoreButton->setEnabled(l.moreEnabled);
    if (!l.moreHint.empty()) chartMoreButton->setToolTip(QString::fromStdString(l.moreHint));
}

std::vector<std::pair<std::string, bool>> TForm1::chartDatabaseEntries() const {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& e : m_chartDatabases) out.emplace_back(e.displayName, e.selected);
    return out;
}

// --- start-up: the session state --------------------------------------------------------------------------------

void TForm1::loadOwnPositionFromTrack() {
    SettingsImage& s = settingsImage();
    OwnShipState& own = ownShipState();
    MainWindowState& w = mainWindowState();
    int index = s.get(SettingsFields::past_track_index);
    if (index < 0 || index > kPastTrackPoints) {
        index = 0;
        s.set(SettingsFields::past_track_index, 0);
    }
    const auto slot = [&s](int i) {
        const std::size_t at = SettingsFields::kPastTrackOffset + static_cast<std::size_t>(i) * SettingsFields::kPastTrackRecordSize;
        return GeoPoint{s.read<std::int32_t>(at), s.read<std::int32_t>(at + 4)};
    };
    // The index is the next slot to write: at 0 the newest point is the ring's last slot once the ring has
    // gone round (a written slot has a latitude), else there is none yet. Slot 0 would be the oldest point,
    // a position from 720 points before.
    constexpr int kLastSlot = kPastTrackPoints - 1;
    const int newest = index > 0 ? index - 1 : slot(kLastSlot).y != 0 ? kLastSlot : 0;
    const GeoPoint p = slot(newest);
    if (p == GeoPoint{}) {
        // No stored position: the own-ship step waits for the first fix.
        own.ownLatitude = 91.0;
        own.ownLongitude = 0;
        return;
    }
    own.ownLatitude = nrm2deg(p.y);
    own.ownLongitude = nrm2deg(p.x);
    w.own.OwnShipPos = w.own.ShipRefPos = w.own.SecondShipPos = p;
}

void TForm1::InitSessionState() {
    namespace F = SettingsFields;
    MainWindowState& w = mainWindowState();
    SettingsImage& s = settingsImage();
    // 1.
    SettingsStatus = kSettingsBeingApplied;
    // 2, 3.
    w.TrackControlWarningTimes = TrackControlWarningTimes(s.get(F::tc_warning), s.get(F::tc_ap_type));
    w.ConsoleKeyboardPresent = s.sensorSlot(28).port != 0;
    // 4: udDraught takes draught_max as the draught; 5: the corrections, before the other controls take
    // their values, so that they show the corrected ones.
    s.set(F::draught, static_cast<std::int32_t>(s.get(F::draught_max)));
    std::optional<int> bias;
    if (os::allowSystemChanges()) bias = os::clock().biasMinutes();
    CorrectSessionSettings(s, bias);
    // 4.
    w.LookAheadSeconds = LookAheadSecondsOf(s.get(F::safe_fwd));
    w.DangerSectorHalfAngle = DangerSectorHalfAngleOf(s.get(F::safe_sector));
    const int lost = s.get(F::ais_lost);
    w.supervision.LostTargetRangeNm = (lost >= 0 && lost < 6) ? kLostTargetRanges[static_cast<std::size_t>(lost)] : 0;
    m_targets->env.view.lostTargetRangeNm = w.supervision.LostTargetRangeNm;
    w.CurvedVectorActive = s.get(F::curved_vector);
    w.BoatOff = s.get(F::boat_off);
    w.BoatSens = s.get(F::boat_sens);
    ckWorldCheck->setChecked(s.get(F::ag_world));
    w.SafetyIndex = SafetyIndexOf(s.get(F::safety));
    // The contour boxes start on the settings the chart is drawn with, not on their built-in items.
    PresentationState& presentation = presentationState();
    presentation.SafetyItem = w.SafetyIndex;
    presentation.ShallowItem = std::clamp<int>(s.get(F::shallow_cont), 0, static_cast<int>(kShallowContours.size()) - 1);
    presentation.DeepItem = std::clamp<int>(s.get(F::deep_cont), 0, static_cast<int>(kDeepContours.size()) - 1);
    if (cbSafety) {
        const QSignalBlocker quiet(cbSafety);
        cbSafety->setCurrentIndex(presentation.SafetyItem);
    }
    if (applyStoredSettingsForTesting) applyStoredSettingsForTesting();
    m_settingsTabs->LoadFromSettings();
    // 7, 8.
    ApplyRouteDefaults(s, w.IntegratedNavigation, Route1(), Route2());
    loadOwnPositionFromTrack();
    // 10.
    SettingsStatus = -1;
    if (FatalStop()) return;
    // 11.
    m_ownShip->ClearPositionSourceSlots();
    if (s.get(F::ship_pos_swap)) w.PosSourceMode = 1;
    if (!(w.own.OwnShipPos == GeoPoint{})) m_ownShip->StartDeadReckoning(w.own.OwnShipPos, 0);
    m_ownShip->ComputeOffsets();
    // 12.
    int n = 29;
    const auto hideTwins = [&](const char* name) {
        for (const std::string& b : {std::string(name), std::string(name) + "2"})
            if (QToolButton* t = toolButton(b)) t->setVisible(false);
        --n;
    };
    if (s.sensorSlot(8).port == 0 && s.sensorSlot(10).port == 0) hideTwins("Arpa1Btn");
    if (s.sensorSlot(9).port == 0 && s.sensorSlot(11).port == 0) hideTwins("Arpa2Btn");
    if (!s.get(F::show_navtex)) hideTwins("NavtexBtn");
    w.VisibleToolButtons = n;
    // The window is shown maximised only when the start-up finishes: the buttons a small screen drops are
    // chosen then, on the window's real size.
    AdaptToolbarsToScreen(false);
    // 13.
    w.PathsFile = os::mapPath("temp\\paths.txt").string();
    // 14. Pictures and buffers.
    ServerBitmap = QImage(ServPanel->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (!LoadSymbolBitmap("symbols4.bmp", &SymbolBitmap)) {
        ShowLanguageMessage("Load bmp", 1, kMessageFatal);
        return;
    }
    // ChartBitmap, OverlayBitmap and the overview's two at the boxes' sizes, and the overlay context on them.
    BindOverlayContext();
    m_lightRecords.assign(kLightRecords, {});
    // 15.
    StartDangerSearchAtStartup(*this);
    // 16.
    chartDisplayValues().ScaleIndex = 16;
    SetChartScale(false);
    ckHideClick(this);
    ckHideXClick(this);
    // 17.
    sensorTimeouts().setStartValues();
    sensorTimeouts().store(20, -1);
    // 18. The output threads run before the ports are opened (the autopilot port's only with tc_ap_type 2).
    if (m_alarms && !m_alertOutput) {
        m_alertOutput = std::make_unique<AlertOutput>(*m_alarms);
        AlarmOutputSettings o;
        o.port_alarm = s.get(F::port_alarm);
        o.vdr_port = mainSettings().vdr_port;
        o.alarm_com_type = s.get(F::alarm_com_type);
        o.autopilotPort = s.sensorSlot(29).port;
        m_alertOutput->outputs.SetSettings(o);
        m_alertOutput->wiring.StartThreads(m_alertOutput->threads, s, mainSettings());
        m_alertOutput->keyboard.refreshDisplay = [this] {
            RefreshBearingPanels();
            RefreshDisplay(false);
        };
        wireKeypadControls();
        // The relay as the alert panel wants it, now that the alarm port's writer exists.
        if (alertPanelState().RelayOn) setAlarmRelay(true);
    }
    m_userObjects->sessionStart();
    m_targets->readSettings();
    m_targets->dispatcher.alertSentences = m_links.get();
    installNavtexReception(m_targets->dispatcher);
    SetOtherSentenceHandler(&m_targets->dispatcher);
    // 19.
    PortOptions& options = portTable().options();
    options.fitness_alarm_mode = mainSettings().fitness_alarm_mode;
    options.vdr_port = mainSettings().vdr_port;
    options.monitor_forward_port = mainSettings().monitor_forward_port;
    portTable().OpenComPortsAtStartup();
    // 20.
    const auto& libs = keyboard::optionalLibraries();
    if (w.ConsoleKeyboardPresent) w.ConsoleKeyboardPresent = libs.consoleKeyboardPresent();
    if (libs.RAVBGetStat != nullptr) w.KeypadKind3Present = (libs.RAVBGetStat() & 0xFF) == 4;
    // 21. The wave output at the middle of its range.
    {
        VolumeWaveManager wave;
        if (wave.Usable()) wave.SetVolume(static_cast<std::uint32_t>((wave.GetMinimum() + wave.GetMaximum()) / 2));
    }
    // The one screenshot hot key (Ctrl+Print Screen) of the program.
    w.HotKeyRegistered = RegisterScreenshotHotKey(this);
    // 24.
    for (int t : {1, 2, 4, 5}) iTimers1->setEnabled(t, true);
    iThreadTimers1->setEnabled(1, w.ConsoleKeyboardPresent || w.KeypadKind3Present);
    iThreadTimers1->setEnabled(2, true);
    // 25.
    paletteColours().ColourScheme = std::clamp<int>(s.get(F::colour_mode), 0, 2);
    w.DispModeIndex = s.get(F::display_mode_index);
    const std::pair<const char*, bool> downs[] = {{"TrackBtn", s.get(F::past_track_button_down)},
                                                  {"SymbolBtn", s.get(F::symbol_button_down)},
                                                  {"AisBtn", s.get(F::ais_button_down)},
                                                  {"Arpa1Btn", s.get(F::radar_target1_button_down)},
                                                  {"Arpa2Btn", s.get(F::radar_target2_button_down)}};
    for (const auto& [name, down] : downs) {
        QToolButton* t = toolButton(name);
        if (t && t->defaultAction()) t->defaultAction()->setChecked(down);
        for (const std::string& b : {std::string(name), std::string(name) + "2"})
            if (QToolButton* twin = toolButton(b)) twin->setChecked(down);
    }
    // 26.
    w.RouteUndoAvailable = false;
    const auto snapshotId = os::mapPath("Data\\RouteSnapshot.id");
    std::error_code ec;
    if (std::filesystem::exists(snapshotId, ec) && std::filesystem::exists(os::mapPath("Data\\RouteSnapshot.lst"), ec))
        w.RouteUndoAvailable = !os::IniFile(snapshotId).readBool("RouteSnapshot", "route_restored", false);
    chartViewSignals().systemStarted = true;
}

void TForm1::prepareViews() {
    const SettingsImage& s = settingsImage();
    const MainWindowState& w = mainWindowState();
    for (MapView* v : {m_map.get(), m_mini.get()})
        if (v)
            (void)v->SetScreenGeometry(s.get(SettingsFields::ScreenSize) - 0.2, s.get(SettingsFields::aspect_across),
                                       s.get(SettingsFields::aspect_height), w.ScreenWidth, w.ScreenHeight);
    if (m_mini) (void)m_mini->SetDisplayCategory(0);
}

void TForm1::placeChart() {
    MainWindowState& w = mainWindowState();
    if (!m_map || !m_mini) return;
    if (ownShipState().ownLatitude >= 90.0) {
        // No position yet: the first fix places the chart.
        w.ChartPlacementPending = true;
        return;
    }
    w.ChartPlacementPending = false;
    ChartPlacementWait& wait = chartPlacementWait();
    wait = {};
    // A stored position that no chart covers (the last voyage ended off the charts, or a log from
    // elsewhere was played) would open on an empty view: as on a first start, the first fix places the
    // chart. Dead reckoning from the stored position does not count as that fix.
    if (!PlaceChartAt(*this, w.own.OwnShipPos)) {
        w.ChartPlacementPending = true;
        wait = {true, w.own.OwnShipPos};
    } else {
        wait = {false, w.own.OwnShipPos, true, chartDisplayValues().ScaleIndex};
    }
}

void TForm1::SetChartScale(bool keepBand) {
    if (m_scale) m_scale->SetChartScale(keepBand);
}

void TForm1::SetAutoButtons(bool down) {
    mainWindowState().AutoBtnDown = down;
    for (const char* name : {"AutoBtn", "AutoBtn2"})
        if (QToolButton* b = toolButton(name)) b->setChecked(down);
}

void TForm1::AutoExecute() {
    MainWindowState& w = mainWindowState();
    w.AutoBtnDown = true;
    requestFlags().AutoRangeRequest = true;
    // Following that did not move the chart leaves the picture: own ship is composed again over it.
    if (w.PositionValid && !FollowOwnShip(true)) RefreshDisplay(true);
}

bool TForm1::FollowOwnShip(bool force) { return m_ownShip->FollowOwnShip(force); }

void TForm1::restoreStoredOverlaySwitch() {
    if (m_mapManager && m_mapManager->HasBase("(S63-GB)")) (void)m_mapManager->RestoreSupplementaryData("(S63-GB)", 80);
}

void TForm1::finishStartup() {
    MainWindowState& w = mainWindowState();
    SettingsImage& s = settingsImage();
    (void)SaveSettings(false);
    RefreshSettingsStatus();
    showMaximized();
    SlavePanel->raise();
    MainPanel->raise();
    ToolBar1->raise();
    layoutBody();
    AdaptToolbarsToScreen(true);
    if (m_map && m_mini && m_map->initialised && m_mini->initialised) {
        // 5.1 The text size (applied by the supervision two seconds later).
        const int res = CorrectedTextSize(s.get(SettingsFields::user_res));
        s.set(SettingsFields::user_res, static_cast<std::uint8_t>(res));
        w.supervision.SettingsApplyDelay.Arm(2);
        // The start shows the S 52 presentation, which restores nothing by itself: without this the overlay
        // the operator left on came back off after every start, while INT 1 and the User button restore it.
        // The databases were opened before the main view existed, so their own restore could not reach it.
        restoreStoredOverlaySwitch();
        // 5.3
        RestartSensorTimeout(18, kMonitorLinkStartS);
    }
    CloseSplash();
    ArrangeDataPanels(0);
    if (pnLogo->isVisible()) pnLogo->raise();
    // The views draw first once the window's layout has settled at its final size: the data panels just
    // arranged narrow the chart box, and a pass begun before would draw at the passing size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (m_startupBracketsOpen) {
        m_startupBracketsOpen = false;
        if (m_map) m_map->EndUpdate(false);
        if (m_mini) m_mini->EndUpdate(false);
    }
    // Without a window manager (a bare X server) nobody honours the maximised state: when the window
    // still does not fill the screen a little later, it takes the screen's room itself.
    QTimer::singleShot(kMaximiseCheckMs, this, [this] {
        QScreen* sc = screen();
        if (!sc) return;
        const QRect avail = sc->availableGeometry();
        if (frameGeometry().width() < avail.width() * 9 / 10 || frameGeometry().height() < avail.height() * 9 / 10)
            setGeometry(avail);
    });
}

// --- exit -------------------------------------------------------------------------------------------------------

void TForm1::ExitExecute(QObject* sender) {
    m_exit->Execute(sender != nullptr);
}

bool TForm1::FormCloseQuery() {
    if (mainWindowState().HeartbeatStopped) ExitExecute(nullptr);
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program (never the computer). When the exit declines (the station link
    // is active), the window stays open.
    (void)FormCloseQuery();
    if (!shuttingDown() && FormsCreated) ExitExecute(nullptr);
    if (FormsCreated && !shuttingDown()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    event->accept();
}

void TForm1::FormShow() {
    if (m_shownOnce) return;
    m_shownOnce = true;
    for (int n = 1; n <= iTimers1->count(); ++n) iTimers1->setEnabled(n, n == 3);
    if (programStart) {
        m_preparation = std::make_unique<StartupPreparation>(StartupPreparation::ProgramTasks());
        // The first tick once the window system has shown the window (at its maximised size, its frame
        // taken off): the start-up lays the window out and draws the chart in that size.
        if (windowHandle() && !windowHandle()->isExposed()) {
            windowHandle()->installEventFilter(this);
            m_firstTickOnExpose = true;
        } else {
            QTimer::singleShot(0, this, [this] { iTimers1Timer3(); });
        }
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

QString TForm1::settingsStatusText() const {
    QStringList parts;
    if (SettingsLostAtStartup()) parts << QStringLiteral("Settings lost: default settings in use, no sensor assigned");
    const SettingsSaveState save = settingsSaveState();
    if (save.recordFailing && save.mainSettingsFailing) parts << QStringLiteral("Settings not saved: dta4.res and Mirrow.ini");
    else if (save.recordFailing) parts << QStringLiteral("Settings not saved: dta4.res");
    else if (save.mainSettingsFailing) parts << QStringLiteral("Settings not saved: Mirrow.ini");
    return parts.join(QStringLiteral("  |  "));
}

void TForm1::RefreshSettingsStatus() {
    const QString text = settingsStatusText();
    if (m_settingsStatus->text() == text) return;
    m_settingsStatus->setText(text);
    m_settingsStatus->setVisible(!text.isEmpty());
}

// --- timers -----------------------------------------------------------------------------------------------------

void TForm1::iTimers1Timer1() {
    if (!FormsCreated || shuttingDown()) return;
    guarded([this] {
        // A route buffer waiting for its stored route is loaded before the tick serves RouteReloadRequest.
        m_objectLayer->fastTick();
        m_mainTick->Tick();
        serveChartViewSignals();
        MainWindowState& w = mainWindowState();
        // After a stored position without a chart, own ship must stand at a received fix (the own-ship step
        // takes it over on a later tick than the one the sentence arrives on).
        ChartPlacementWait& wait = chartPlacementWait();
        const bool fixTaken = !wait.awaitsFix || (requestFlags().PositionReceived && !(w.own.OwnShipPos == wait.storedPosition));
        if (w.ChartPlacementPending && w.PositionValid && fixTaken) {
            // No position (or none with a chart) at start-up: the first fix places the chart at its best
            // scale around own ship.
            w.ChartPlacementPending = false;
            wait = {};
            PlaceChartAt(*this, w.own.OwnShipPos);
        }
        // The first received fix, once the own-ship step has taken it over (the step clears NewPositionData,
        // which the fix set): the chart placed at the stored position is placed again when the ship is
        // elsewhere. Only that fix: a later change of cell leaves the scale to the operator.
        if (wait.checksFirstFix && w.PositionValid && requestFlags().PositionReceived && !requestFlags().NewPositionData) {
            const ChartPlacementWait placed = wait;
            wait = {};
            if (!(w.own.OwnShipPos == placed.storedPosition))
                (void)PlaceChartAgainAtFirstFix(*this, w.own.OwnShipPos, placed.placedScaleIndex);
        }
        if (m_alertOutput) m_alertOutput->wiring.Tick(m_alertOutput->threads, outputProgramState());
        // Radar targets are placed from the antenna of their radar; the own-ship step chose the selected
        // radar's antenna (Radar1Pos) by the same setting.
        const bool ownPositionKnown = OwnPositionKnown(w, userDataState().replay.replayMode);
        SetOwnShipView(m_targets->env.view, ownPositionKnown, w.own.OwnShipPos, w.own.Radar1Pos, w.own.Radar2Pos,
                       !settingsImage().get(SettingsFields::radar_cursor2));
        refreshPanels();
    });
}

void TForm1::iTimers1Timer2() {
    if (!FormsCreated || shuttingDown()) return;
    guarded([this] { m_secondary->Timer200ms(); });
}

void TForm1::iTimers1Timer3() {
    guarded([this] {
        const StartupPhase before = m_startup.phase();
        if (!shuttingDown()) m_startup.tick();
        if (programStart && before != StartupPhase::SessionReady && m_startup.phase() == StartupPhase::SessionReady)
            QTimer::singleShot(0, this, [this] { iTimers1Timer3(); });
        if (!shuttingDown() && startupComplete()) settingsTabsTick();
    });
}

void TForm1::iTimers1Timer4() {
    if (!FormsCreated || shuttingDown()) return;
    guarded([this] {
        m_secondary->Timer10s();
        // Saved every 10 s as well, so that a crash loses little of the settings and the past track.
        (void)SaveSettings(false);
        RefreshSettingsStatus();
        if (settingsImage().get(SettingsFields::show_navtex)) (void)SaveNavtexMessages();
    });
}

void TForm1::iTimers1Timer5() {
    if (!FormsCreated || shuttingDown()) return;
    guarded([this] {
        m_secondary->Timer5s();
    });
}

void TForm1::iThreadTimers1Timer1() {
    if (shuttingDown()) return;
    guarded([this] { m_secondary->ThreadTimer20ms(); });
}

void TForm1::iThreadTimers1Timer2() {
    if (!FormsCreated || shuttingDown()) return;
    guarded([this] { m_secondary->ThreadTimer200ms(); });
}

void TForm1::refreshPanels() {
    const DataPanels& p = dataPanels();
    const MainWindowState& w = mainWindowState();
    if (QToolButton* a = toolButton("AutoBtn")) {
        for (const char* name : {"AutoBtn", "AutoBtn2"})
            if (QToolButton* b = toolButton(name)) {
                b->setEnabled(w.AutoBtnEnabled);
                b->setChecked(w.AutoBtnDown);
            }
        (void)a;
    }
    if (p.version == m_shownPanelVersion) return;
    m_shownPanelVersion = p.version;
    dataPanelWidget->refresh(p);
    // The offset and dead-reckoning panels come to the front when they show; the stack is laid out again.
    bool relayout = false;
    const auto showPanel = [&relayout](QWidget* panel, bool visible) {
        if (!panel || panel->isVisibleTo(panel->parentWidget()) == visible) return;
        panel->setVisible(visible);
        if (visible) panel->raise();
        relayout = true;
    };
    if (pnDR) pnDR->refresh();
    if (OffsetPanel) OffsetPanel->refresh();
    showPanel(pnDR, p.pnDR.visible);
    showPanel(OffsetPanel, p.OffsetPanel.visible);
    if (relayout) LayoutPanels();
}

}  // namespace orveld
