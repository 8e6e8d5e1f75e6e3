#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartSetList.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/mainwindow/MainWindowLinks.h"
#include "chartprogram/mainwindow/MainWindowPresentation.h"
#include "chartprogram/mainwindow/MainWindowServices.h"
#include "chartprogram/mainwindow/NavtexWiring.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/ScreenshotHotKey.h"
#include "chartprogram/mainwindow/Supervision.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/UserDataWiring.h"
#include "chartprogram/mainwindow/UserObjectsWiring.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/ReportEditor.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/presentation/ObjectClassDescriptions.h"
#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/startup/Splash.h"
#include "chartprogram/startup/SystemInit.h"
#include "platform/keyboard/OptionalLibraries.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Power.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include <cmath>
#include <cstdio>
#include <exception>

namespace orveld {

namespace {
// Time a window manager gets to maximise the window before it is sized by hand.
constexpr int kMaximiseCheckMs = 500;
// The overview panel in the chart area's lower right corner.
constexpr int kOverviewWidth = 280;
constexpr int kOverviewHeight = 210;
constexpr int kOverviewMargin = 8;
// The third view's window is hidden; its pictures are made at this size.
constexpr int kServerPanelWidth = 1024;
constexpr int kServerPanelHeight = 768;
}  // namespace

// The serial output threads (sentences, alarm ports, autopilot port, display monitor) with what they
// write through. The sentence thread composes from the snapshot the wiring publishes every 100 ms;
// the threads stop (in reverse order of the members) before the wiring's store goes.
struct TForm1::AlertOutput {
    explicit AlertOutput(AlarmManager& manager)
        : queues(manager),
          outputs(&ports, &queues, &consoleKeyboard()),
          wiring(&ports, &queues),
          threads(OutputContext{&ports, nullptr, &queues, &wiring.store(), nullptr}, &outputs) {
        keyboard.sendMonitorCommand = [this](int command) { wiring.monitor().SendMonitorCommand(command); };
    }
    ~AlertOutput() {
        keyboard.Stop();
        threads.StopAll();
        wiring.Stop();
    }
    TablePorts ports;
    AlertQueuesOf<AlarmManager> queues;
    AlarmOutputs outputs;
    OutputWiring wiring;
    ComOutThreads threads;
    KeyboardWiring keyboard;   // the console keyboard's texts and keypad
};

// The target side of the input: the AIS and radar target sentences enter the program's target table
// through the dispatcher; the supervision ages the table once a second.
struct TForm1::Targets {
    explicit Targets(AlertSink* alerts)
        : connector(targetTable(), &env.view),
          store(targetTable(), env, radarOwnShipData()),
          decoder(targetTable(), env, store),
          radar(targetTable(), env, store, radarOwnShipData(), connector),
          dispatcher(targetTable(), env, decoder, radar, connector),
          ageing(targetTable(), env) {
        env.alerts = alerts;
        env.connector = &connector;
        env.view.mainWindowExists = true;
    }
    // The settings the target code reads, after the stored settings were applied.
    void readSettings() {
        const SettingsImage& s = settingsImage();
        namespace F = SettingsFields;
        TargetSettings& t = env.settings;
        t.mmsi = s.get(F::mmsi);
        t.ais_active = s.get(F::ais_active);
        t.ais_range = s.get(F::ais_range);
        t.ais_track_del = s.get(F::ais_track_del);
        t.conning_radar = s.get(F::conning_radar);
        t.ais_lost_alarm = s.get(F::ais_lost_alarm);
        t.tc_ap_type = s.get(F::tc_ap_type);
        t.true_radar = s.get(F::true_radar);
        t.show_navtex = s.get(F::show_navtex);
        t.alarm_com_type = s.get(F::alarm_com_type);
        // The record holds the alarm port as an index (255 none); the target code wants its number.
        const int alarmIndex = s.get(F::port_alarm);
        t.port_alarm = (alarmIndex >= 0 && alarmIndex < kSerialPortCount) ? alarmIndex + 1 : 0;
        t.force_rsd_relative_cursor = mainSettings().force_rsd_relative_cursor;
        t.alarm_receive_ack_silence = mainSettings().alarm_receive_ack_silence;
    }
    TargetEnvironment env;   // first: the members below refer to it
    target_connector connector;
    AisTargetStore store;
    AisDecoder decoder;
    RadarTargetSentences radar;
    OtherSentenceDispatcher dispatcher;
    TargetAgeing ageing;
};

MainTimers::MainTimers(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kCount; ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(QStringLiteral("iTimers1Timer%1").arg(i + 1));
        t->setInterval(kIntervalsMs[static_cast<std::size_t>(i)]);
        m_timers[static_cast<std::size_t>(i)] = t;
    }
}

QTimer* MainTimers::timer(int n) const {
    if (n < 1 || n > kCount) return nullptr;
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

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle("Orveld");
    resize(1024, 700);

    auto* mapPanel = new ChartPanel(this);
    mapPanel->setObjectName("MapPanel");
    MapPanel = mapPanel;
    setCentralWidget(MapPanel);
    mapPanel->setFocusPolicy(Qt::StrongFocus);
    mapPanel->onWheel = [this](QWheelEvent* e) { ChartWheel(e->angleDelta().y()); };
    mapPanel->onKey = [this](QKeyEvent* e) {
        // An ordinary key first acknowledges; a key used up for that does nothing else.
        if ((IsOrdinaryKey(e) && AcknowledgeAlerts(true, false, 0)) || ChartArrowKey(e->key())) e->accept();
        else e->ignore();
    };
    // A click on the chart first acknowledges as the alert panel's rules say.
    mapPanel->onMousePress = [](QMouseEvent*) { return AcknowledgeAlerts(true, false, 0); };
    MiniPanel = new ChartPanel(mapPanel);
    MiniPanel->setObjectName("MiniPanel");
    MiniPanel->setFramed(true);
    MiniPanel->resize(kOverviewWidth, kOverviewHeight);
    mapPanel->onResize = [this](QSize size) {
        MiniPanel->move(std::max(0, size.width() - kOverviewWidth - kOverviewMargin),
                        std::max(0, size.height() - kOverviewHeight - kOverviewMargin));
    };
    ServPanel = new ChartPanel(this);
    ServPanel->setObjectName("ServPanel");
    ServPanel->resize(kServerPanelWidth, kServerPanelHeight);
    ServPanel->hide();

    iTimers1 = new MainTimers(this);
    connect(iTimers1->timer(1), &QTimer::timeout, this, &TForm1::iTimers1Timer1);
    connect(iTimers1->timer(2), &QTimer::timeout, this, &TForm1::iTimers1Timer2);
    connect(iTimers1->timer(3), &QTimer::timeout, this, &TForm1::iTimers1Timer3);
    connect(iTimers1->timer(4), &QTimer::timeout, this, &TForm1::iTimers1Timer4);
    connect(iTimers1->timer(5), &QTimer::timeout, this, &TForm1::iTimers1Timer5);

    buildMenu();
    buildServiceControls();
    m_settingsStatus = new QLabel(this);
    m_settingsStatus->setObjectName("SettingsStatus");
    m_settingsStatus->setStyleSheet("QLabel { color: black; background: #ffd24d; padding: 1px 6px; font-weight: bold; }");
    m_settingsStatus->hide();
    statusBar()->addPermanentWidget(m_settingsStatus);
    m_radar = std::make_unique<RadarWiring>(statusBar(), this);
    statusBar()->addWidget(m_radar->MessagePanel());
    m_radar->serviceMode = [this] { return ServiceMode; };
    m_radar->mainWindowHeight = [this] { return height(); };
    m_radar->ownShip = [this] {
        RadarWiring::OwnShip own;
        const OwnShipState& s = ownShipState();
        own.known = positionSeen;
        own.lon = s.positionSlot[0].position.x;
        own.lat = s.positionSlot[0].position.y;
        own.headingDeg = s.heading;
        own.courseDeg = s.positionSlot[0].cog;
        own.speedKnots = s.positionSlot[0].sog;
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
    m_userObjects = std::make_unique<UserObjectsWiring>();
    m_userData = std::make_unique<UserDataWiring>(*this);
    m_userData->install();
    m_targets = std::make_unique<Targets>(m_links.get());
    m_targets->env.aisInfo = m_userObjects->aisInfo();
    m_userData->setTargetStore(&m_targets->store, &m_targets->env);
    {
        // The log date starts as today (ship's time); the day logs read its replay file.
        userDataState().page.logDate = std::floor(ShipNow());
    }
    m_targetWindows = std::make_unique<TargetWindowsWiring>(*this, m_targets->env, m_targets->dispatcher);
    installServiceHooks();

    auto& hooks = m_startup.hooks();
    hooks.initSystem = [this] {
        InitSystem();
        m_userObjects->afterSystemInit(ownAddress);
        if (!FatalStop()) InitChartSystem();
        // Held until the window is maximised: the views draw once in their final size.
        if (!FatalStop() && m_map && m_mini) {
            m_map->BeginUpdate();
            m_mini->BeginUpdate();
            m_startupBracketsOpen = true;
        }
    };
    hooks.systemInitialised = [] { return SystemInitialised(); };
    hooks.loadNavtexMessages = [] {
        if (settingsImage().get(SettingsFields::show_navtex)) LoadNavtexMessages();
    };
    hooks.initSessionState = [this] { InitSessionState(); };
    hooks.showInfo = [](std::string_view text) { SplashShowInfo(text); };
    hooks.finishStartup = [this] { finishStartup(); };
    hooks.fatalStop = [] { return FatalStop(); };
}

TForm1::~TForm1() {
    for (int n = 1; n <= MainTimers::kCount; ++n) iTimers1->setEnabled(n, false);
    UnregisterScreenshotHotKey();
    uninstallServiceHooks();
    // The output threads write to the ports and drain the manager's queues: they end first.
    m_alertOutput.reset();
    // The radar overlay's threads use the main chart view: they end before the views are taken apart, the
    // manager goes after them.
    if (m_radar) m_radar->EndThreads();
    shutdownCharts();
    if (m_radar) m_radar->Destroy();
    if (!m_systemShutDown) {
        m_systemShutDown = true;
        ShutdownSystem();
    }
    // The alert list window may outlive this window: it must not reach a freed manager.
    if (auto* list = qobject_cast<TAlarmList*>(m_alarmList)) list->SetManager(nullptr);
    if (GetAlarmManager() == m_alarms.get()) SetAlarmManagerInstance(nullptr);
    if (GetOtherSentenceHandler() == &m_targets->dispatcher) SetOtherSentenceHandler(nullptr);
    m_targetWindows.reset();
    m_targets->env.aisInfo = nullptr;
    m_userData->uninstall();
    m_links->uninstall();
    m_services->uninstall();
    if (&presentationHost() == m_presentation.get()) setPresentationHost(nullptr);
}

void TForm1::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName("ExitAction");
    connect(exit, &QAction::triggered, this, [this] { ExitExecute(true); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    btnNmeaData = view->addAction(QStringLiteral("Nmea input status"));
    btnNmeaData->setObjectName("btnNmeaData");
    btnNmeaData->setCheckable(true);
    connect(btnNmeaData, &QAction::triggered, this, [this] { btnNmeaDataClick(); });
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
    data->addSeparator();
    auto choice = [this, data](const char* caption, const char* name, bool on) {
        QAction* a = data->addAction(QString::fromLatin1(caption));
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    ckRoutes = choice("Routes", "ckRoutes", true);
    ckTracks = choice("Tracks", "ckTracks", true);
    ckSymbols = choice("Symbols", "ckSymbols", true);
    ckLines = choice("Line/areas", "ckLines", true);
    ckDisplaySelection = choice("Display selection", "ckDisplaySelection", false);
    ckOldFormat = choice("Old format", "ckOldFormat", false);
}

void TForm1::showTargets() {
    // The tool buttons drive the target code's flags.
    if (m_targetWindows) m_targetWindows->ShowTargetButtons();
    m_targets->env.view.aisButtonDown = true;
    m_targets->env.view.arpa1ButtonDown = true;
    m_targets->env.view.arpa2ButtonDown = true;
}

int TForm1::replayDisplayFlags() const { return 4 | (positionSeen ? 16 : 0); }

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
    if (!down) userObjects().CloseReplayFile();
    if (m_alarms) m_alarms->SetSuspended(down);
    if (m_replayDlg) {
        if (down && !m_replayDlg->isVisible()) m_replayDlg->show();
        if (!down && m_replayDlg->isVisible()) m_replayDlg->hide();
    }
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
    UserDataState& ud = userDataState();
    const bool routes = ckRoutes->isChecked(), tracks = ckTracks->isChecked(), symbols = ckSymbols->isChecked(),
               lines = ckLines->isChecked(), selection = ckDisplaySelection->isChecked();
    ud.page.oldFormat = ckOldFormat->isChecked();
    userObjects().SetKeptTrackNoticePending(true);
    switch (function) {
    case 0: {
        const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Mirrow data (*.zip)"));
        if (file.isEmpty()) return;
        ud.paths.targetPath = file.toStdString();
        (void)userObjects().BackupUserData(false, true, selection, false, true, false, tracks, routes, symbols, lines,
                                           false, false);
        break;
    }
    case 1: {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Mirrow data (*.zip);;VOZEz text data (*.lst)"));
        if (file.isEmpty()) return;
        ud.paths.targetPath = file.toStdString();
        (void)userObjects().BackupUserData(false, false, selection, false, false, false, tracks, routes, symbols, lines,
                                           false, false);
        break;
    }
    case 2:
        userObjects().SendTransferData(selection);
        break;
    default: break;
    }
    ckOldFormat->setChecked(ud.page.oldFormat);
    MapPanel->update();
}

void TForm1::btnRtUndoClick() {
    if (userObjects().UndoRouteOperation()) MapPanel->update();
}

void TForm1::ViewColourScheme(int scheme) {
    if (scheme < 0 || scheme > 2) return;
    if (QAction* a = actColourScheme[static_cast<std::size_t>(scheme)]) a->setChecked(true);
    // The chart manager gives every view the palette of the scheme; the interface follows.
    if (m_map) (void)m_map->SetColourScheme(scheme);
    ApplyColourScheme(scheme);
}

void TForm1::ChartWheel(int angleDelta) {
    if (!m_map || angleDelta == 0 || !m_map->Usable()) return;
    const int index = StepScaleIndex(m_map->GetScale(), angleDelta > 0 ? -1 : 1);
    (void)m_map->SetScale(ScaleLadder[static_cast<std::size_t>(index)], 0);
}

bool TForm1::ChartArrowKey(int key) {
    if (!m_map || !m_map->Usable()) return false;
    const QSize size = MapPanel->ClientSize();
    QPoint edge;
    switch (key) {
    case Qt::Key_Left: edge = QPoint(0, size.height() / 2); break;
    case Qt::Key_Right: edge = QPoint(size.width(), size.height() / 2); break;
    case Qt::Key_Up: edge = QPoint(size.width() / 2, 0); break;
    case Qt::Key_Down: edge = QPoint(size.width() / 2, size.height()); break;
    default: return false;
    }
    (void)m_map->CenterOnScreenPoint(edge);
    return true;
}

void TForm1::ServeChartPictures() {
    auto& s = chartViewSignals();
    const bool first = s.mainViewFirstPicture && !m_mainPictureShown;
    const bool drawn = first || s.newMainPicture.exchange(false);
    if (drawn || s.chartRedrawRequested.exchange(false)) {
        m_mainPictureShown = m_mainPictureShown || s.mainViewFirstPicture;
        MapPanel->update();
    }
    if (drawn) RefreshLegendData();
    if (s.newOverviewPicture.exchange(false)) MiniPanel->update();
    (void)s.newThirdViewPicture.exchange(false);
}

bool TForm1::RadarExecute(bool down) { return m_radar ? m_radar->RadarExecute(down) : false; }

AlertWindowHost* TForm1::alertWindowHost() const { return m_links.get(); }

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
    return {&ownShipState(), &sensorTimeouts(), &settingsImage(), &mainSettings(), m_links->PositionSourceChoice()};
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

void TForm1::InitChartSystem() {
    if (m_alarms) return;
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
    m_alarms->SetOnChanged([](int code, int defer, int a, int b, const std::string& text) {
        (void)OnAlertsChanged(code, defer, a, b, text);
    });
    SetAlarmManagerInstance(m_alarms.get());
    if (auto* list = qobject_cast<TAlarmList*>(m_alarmList)) list->SetManager(m_alarms.get());
    UpdateAlertIndicators();
    initCharts();
}

void TForm1::initCharts() {
    if (m_mapManager) return;
    m_mapManager = std::make_unique<MapManager>();
    const int status = CheckChartEngineInstall(m_mapManager.get());
    if (status != 0) {
        ShowLanguageMessage(ChartEngineMessageSection, 100 + status, kMessageFatal);
        return;
    }
    m_mapManager->SetOwnerCallback(&OnChartManagerMessage);
    // Each view waits in an update bracket until it is set up.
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
    info("C-Map manager init");
    if (m_mapManager->Init(std::string()) == 0) {
        ShowLanguageMessage(ChartEngineMessageSection, 104, kMessageFatal);
        return;
    }
    {
        os::IniFile mirrow(os::mapPath("Mirrow.ini"));
        m_chartDatabases = OpenSelectedChartDatabases(*m_mapManager, mirrow, info);
    }
    {
        std::vector<ChartSetEntry> sets;
        for (const ChartDatabaseEntry& d : m_chartDatabases) sets.push_back({d.displayName, d.selected});
        if (chartSetListHooks().Apply) chartSetListHooks().Apply(sets, ChartSetListSize(static_cast<int>(sets.size())));
    }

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
    m_mapManager->UseProductPalette(true);
    // Until the scale controls place them, the main view and the overview start on the current database's
    // first cell.
    for (MapView* v : {m_map.get(), m_mini.get()}) (void)CentreOnFirstCell(*m_mapManager, *v);
    // The creation brackets of the main view and the overview close on the supervision's countdown; the
    // third view's closes now.
    m_viewReleaseCountdown = 2;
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
}

void TForm1::shutdownCharts() {
    for (ChartPanel* panel : {MapPanel, MiniPanel, ServPanel})
        if (panel) panel->setView(nullptr);
    if (m_mapManager)
        for (std::int32_t id : {27, 28, 29}) (void)m_mapManager->RemoveView(id);
    for (MapView* v : {m_map.get(), m_mini.get(), m_serv.get()})
        if (v) v->UnInit();
    if (m_mapManager) m_mapManager->UnInit();
    if (MainChartView() == m_map.get()) SetMainChartView(nullptr);
    m_serv.reset();
    m_mini.reset();
    m_map.reset();
    m_mapManager.reset();
}

std::vector<std::pair<std::string, bool>> TForm1::chartDatabaseEntries() const {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& e : m_chartDatabases) out.emplace_back(e.displayName, e.selected);
    return out;
}

void TForm1::InitSessionState() {
    SettingsStatus = kSettingsBeingApplied;
    if (applyStoredSettings) applyStoredSettings();
    SettingsStatus = -1;
    if (FatalStop()) return;
    // Past-track index outside the ring starts again at the first point.
    const auto index = settingsImage().get(SettingsFields::past_track_index);
    if (index < 0 || index > kPastTrackPoints) settingsImage().set(SettingsFields::past_track_index, decltype(index){0});
    sensorTimeouts().setStartValues();
    // The output threads run before the ports are opened (the autopilot port's only with tc_ap_type 2).
    if (m_alarms && !m_alertOutput) {
        const SettingsImage& s = settingsImage();
        m_alertOutput = std::make_unique<AlertOutput>(*m_alarms);
        AlarmOutputSettings o;
        o.port_alarm = s.get(SettingsFields::port_alarm);
        o.vdr_port = mainSettings().vdr_port;
        o.alarm_com_type = s.get(SettingsFields::alarm_com_type);
        o.autopilotPort = s.sensorSlot(29).port;
        m_alertOutput->outputs.SetSettings(o);
        m_alertOutput->wiring.StartThreads(m_alertOutput->threads, s, mainSettings());
        m_alertOutput->keyboard.refreshDisplay = [this] { MapPanel->update(); };
        m_alertOutput->keyboard.Start();
        // The relay as the alert panel wants it, now that the alarm port's writer exists.
        if (alertPanelState().RelayOn) setAlarmRelay(true);
    }
    m_userObjects->sessionStart();
    m_targets->readSettings();
    m_targets->dispatcher.alertSentences = m_links.get();
    installNavtexReception(m_targets->dispatcher);
    SetOtherSentenceHandler(&m_targets->dispatcher);
    PortOptions& options = portTable().options();
    options.fitness_alarm_mode = mainSettings().fitness_alarm_mode;
    options.vdr_port = mainSettings().vdr_port;
    options.monitor_forward_port = mainSettings().monitor_forward_port;
    portTable().OpenComPortsAtStartup();
    (void)RegisterScreenshotHotKey(this);
    FillLanguageList();
    ApplyColourScheme(0);
    for (int n : {1, 2, 4, 5}) iTimers1->setEnabled(n, true);
    chartViewSignals().systemStarted = true;
}

void TForm1::ExitExecute(bool withConfirmation) {
    (void)withConfirmation;   // no confirmation box in this build: the menu command is the confirmation
    if (m_shuttingDown) return;
    const auto& libs = keyboard::optionalLibraries();
    if (libs.stationLink && libs.TGetActive != nullptr) {
        const int active = libs.TGetActive();
        if (active == 1 || active == 2) return;
    }
    m_shuttingDown = true;
    if (m_alertOutput) {
        m_alertOutput->wiring.Exit(m_alertOutput->threads);
        m_alertOutput->keyboard.Stop();
    }
    KeyboardWiring().ExitTexts();
    m_userObjects->exit();   // the running track's record with the last position, before the settings
    (void)SaveSettings(true);
    if (settingsImage().get(SettingsFields::show_navtex)) (void)SaveNavtexMessages();
    if (libs.keyMailbox && libs.S4UB != nullptr) libs.S4UB(0);
    if (libs.camera && libs.RAVNPutCmd != nullptr) libs.RAVNPutCmd(2);
    if (!m_systemShutDown) {
        m_systemShutDown = true;
        ShutdownSystem();
    }
    for (int n = 1; n <= MainTimers::kCount; ++n) iTimers1->setEnabled(n, false);
    // Only where the platform allows it (off unless enabled): never after a fatal message.
    if (os::shutdownEnabled()) (void)os::requestShutdown();
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window is the exit command: the settings are saved before the program ends. When
    // the exit command declines (the station link is active), the window stays open.
    if (!m_shuttingDown && FormsCreated) ExitExecute(true);
    if (FormsCreated && !m_shuttingDown) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    event->accept();
}

void TForm1::FormShow() {
    if (m_shownOnce) return;
    m_shownOnce = true;
    for (int n = 1; n <= MainTimers::kCount; ++n) iTimers1->setEnabled(n, n == 3);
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

void TForm1::finishStartup() {
    (void)SaveSettings(false);
    RefreshSettingsStatus();
    showMaximized();
    CloseSplash();
    if (m_startupBracketsOpen) {
        m_startupBracketsOpen = false;
        if (m_map) m_map->EndUpdate(false);
        if (m_mini) m_mini->EndUpdate(false);
    }
    // Without a window manager (a bare X server) nobody honours the maximised state: when the window
    // still does not fill the screen a little later, it takes the screen's room itself.
    QTimer::singleShot(kMaximiseCheckMs, this, [this] {
        QScreen* s = screen();
        if (!s) return;
        const QRect avail = s->availableGeometry();
        if (frameGeometry().width() < avail.width() * 9 / 10 || frameGeometry().height() < avail.height() * 9 / 10)
            setGeometry(avail);
    });
}

void TForm1::iTimers1Timer1() {
    if (!FormsCreated || m_shuttingDown) return;
    try {
        m_userData->fastTick();
        portTable().PollAll();
        if (positionSeen) TakeOwnPositionFromSource(ownShipState(), m_links->PositionSourceChoice());
        m_targets->env.view.ownPositionSeen = positionSeen;
        if (positionSeen) m_targets->env.view.ownPosition = ownShipState().positionSlot[0].position;
        ServeChartPictures();
        serveServiceFlags();
        if (m_alertOutput) {
            m_alertOutput->outputs.TickDtrPulse();
            m_alertOutput->wiring.Tick(m_alertOutput->threads, outputProgramState());
        }
        if (m_radar) m_radar->Tick100ms();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::iTimers1Timer2() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
}

void TForm1::iTimers1Timer3() {
    // No exception leaves a timer handler: the application decides (settings recovery or report).
    try {
        if (m_startup.phase() == StartupPhase::Running) {
            if (FormsCreated && !m_shuttingDown) superviseOnce();
        } else {
            m_startup.tick();
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::superviseOnce() {
    if (m_viewReleaseCountdown > 0 && --m_viewReleaseCountdown == 0) {
        if (m_map) m_map->EndUpdate(false);
        if (m_mini) m_mini->EndUpdate(false);
    }
    RefreshShipTime();
    CountDownSensorTimeouts();
    CountDownFreshCounters(ownShipState());
    TickOperatorActivity();
    m_targets->ageing.Tick();
    m_targetWindows->supervisionTick();
    CountDownRadarOwnShipData(radarOwnShipData());
    presentationTick();
    if (m_alarms) m_alarms->PeriodicTick();
    m_userObjects->supervisionTick();
    m_userData->supervisionTick(startupComplete());
    if (m_alertOutput) m_alertOutput->wiring.StartupMonitorQuery();
    if (auto* port = qobject_cast<TSetupPort*>(m_setupPort); port && port->isVisible()) port->Update();
    if (m_radar && m_radar->TickSecond() && RadarBtn) RadarBtn->setChecked(false);
}

void TForm1::iTimers1Timer4() {
    if (!FormsCreated || m_shuttingDown) return;
    try {
        m_userObjects->tenSecondTick();
        m_userData->tenSecondTick();
        (void)SaveSettings(false);
        RefreshSettingsStatus();
        if (settingsImage().get(SettingsFields::show_navtex)) (void)SaveNavtexMessages();
        if (m_alertOutput) m_alertOutput->wiring.TenSecondTick();
        if (m_alertOutput) m_alertOutput->keyboard.TenSecondTick();
        m_targetWindows->tenSecondTick();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::iTimers1Timer5() {
    // Filled by the subsystems; like every timer of this window it must do nothing while
    // FormsCreated is clear.
    if (!FormsCreated || m_shuttingDown) return;
    try {
        keepPresentationWindowsInside();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

}  // namespace orveld
