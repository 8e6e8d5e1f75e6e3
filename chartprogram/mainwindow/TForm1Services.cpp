// TForm1: the main window's side of the alert panel and acknowledgement, the language switch, the day, dusk and
// night interface colours, the chart-set list and the screenshot hot key. The logic is in AlertPanel,
// LanguageSwitch, UiColourApply, ChartSetList, ToolbarGlyphs and ScreenshotHotKey; this file builds the
// controls and installs the hooks through which that logic reaches them.
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/catalogue/TFormMU.h"

#include <QtWidgets/QTreeWidget>
#include "chartprogram/mainwindow/ChartLoaderWiring.h"
#include "chartprogram/mainwindow/RadarWiring.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"

#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/RouteBuffers.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/ChartSetList.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ChartViewSignals.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/LanguageSwitch.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"
#include "chartprogram/mainwindow/SchemeCursors.h"
#include "chartprogram/mainwindow/ToolbarGlyphs.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace orveld {

namespace {

constexpr int kNoticeHeight = 72;
constexpr int kPageControlHeight = 110;

QColor qcolour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Background and text of a control; the system colours when pair is null.
void paintControl(QWidget* w, const UiColourPair* pair) {
    if (!w) return;
    if (!pair) {
        w->setPalette(QPalette());
        w->setAutoFillBackground(false);
        return;
    }
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) p.setColor(role, qcolour(pair->Background));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, qcolour(pair->Text));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void paintText(QWidget* w, UiColour text) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, qcolour(text));
    w->setPalette(p);
}

// The alert list's colours of the current scheme: the unacknowledged alarm and warning pairs with their second
// blink phases, the acknowledged texts on the list background.
AlarmListColours alarmListColours(const UiColourSet& s) {
    const auto rgb = [](UiColour c) { return static_cast<std::uint32_t>((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c)); };
    const auto pair = [&rgb](const UiColourPair& p) { return ColourPair{rgb(p.Text), rgb(p.Background)}; };
    AlarmListColours c;
    c.UnacknowledgedAlarm[0] = pair(s.AlertPairs[0]);
    c.UnacknowledgedAlarm[1] = pair(s.AlertPairs[1]);
    c.UnacknowledgedWarning[0] = pair(s.AlertPairs[2]);
    c.UnacknowledgedWarning[1] = pair(s.AlertPairs[3]);
    c.AcknowledgedAlarmText = rgb(s.AlertPairs[9].Text);
    c.AcknowledgedWarningText = rgb(s.AlertPairs[10].Text);
    c.CautionText = rgb(s.AlertPairs[11].Text);
    c.PanelBackground = rgb(s.AlertPairs[9].Background);
    return c;
}

// The danger list's cell colours of the current scheme: the selection in the system highlight colours, the
// dangers in the unacknowledged-alarm pair, the cautions in the caution pair, the failed-check markers on the
// button face.
AlarmDlgColours alarmDlgColours(const UiColourSet& s) {
    const auto rgb = [](UiColour c) { return static_cast<std::uint32_t>((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c)); };
    const auto pair = [&rgb](UiColour text, UiColour background) { return ColourPair{rgb(text), rgb(background)}; };
    AlarmDlgColours c;
    c.Highlight = pair(s.sys(SysColour::HighlightText), s.sys(SysColour::Highlight));
    c.Danger = pair(s.AlertPairs[0].Text, s.AlertPairs[0].Background);
    c.Caution = pair(s.AlertPairs[6].Text, s.AlertPairs[6].Background);
    c.ButtonFace = pair(s.sys(SysColour::WindowText), s.sys(SysColour::BtnFace));
    return c;
}

QLabel* counter(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(34, 24);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

void TForm1::buildServiceControls() {
    // On MainPanel (built with the data panels): the alert area below the hide box, the pages above the
    // overview.
    auto* column = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    PageControl = new QTabWidget(MainPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSafety = new QWidget;
    TabSafety->setObjectName(QStringLiteral("TabSafety"));
    auto* safety = new QVBoxLayout(TabSafety);
    ckNoAlarm = new QCheckBox(QStringLiteral("Standby Mode"), TabSafety);
    ckNoAlarm->setObjectName(QStringLiteral("ckNoAlarm"));
    safety->addWidget(ckNoAlarm);
    safety->addStretch(1);
    PageControl->addTab(TabSafety, QStringLiteral("Safe"));

    TabSetup = new QWidget;
    TabSetup->setObjectName(QStringLiteral("TabSetup"));
    auto* setup = new QVBoxLayout(TabSetup);
    cmbLanguage = new QComboBox(TabSetup);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    setup->addWidget(cmbLanguage);
    cmbSetup = new QComboBox(TabSetup);
    cmbSetup->setObjectName(QStringLiteral("cmbSetup"));
    // The language file fills the menu; these are its entries when the file names none.
    for (const char* item : {"!", "!", "Load Charts", "!", "!", "!", "!", "!"}) cmbSetup->addItem(QString::fromLatin1(item));
    cmbSetup->setMaxVisibleItems(8);
    connect(cmbSetup, &QComboBox::activated, this, [this] { cmbSetupChange(); });
    setup->addWidget(cmbSetup);
    cmbAux = new QComboBox(TabSetup);
    cmbAux->setObjectName(QStringLiteral("cmbAux"));
    // The language file names the first four; the status export is always the fifth.
    for (const char* item : {"!", "!", "!", "!", "Export DB Status"}) cmbAux->addItem(QString::fromLatin1(item));
    cmbAux->setMaxVisibleItems(6);
    connect(cmbAux, &QComboBox::activated, this, [this](int item) {
        if (m_monitor) m_monitor->AuxChange(item);
    });
    setup->addWidget(cmbAux);
    cmbAux->hide();   // until the start-up finds service mode
    setup->addStretch(1);
    PageControl->addTab(TabSetup, QStringLiteral("Setup"));
    // Its own height always (ToolsExecute gives it what its pages need): the column's data panels scroll, the
    // pages' rows ("Draught") must not be squeezed.
    PageControl->setFixedHeight(kPageControlHeight);
    // Above the overview, which stays the panel's last widget.
    column->insertWidget(std::max(0, column->count() - 1), PageControl);
    // Shown while the Tools pair is down (ToolsExecute); the overview has the room otherwise.
    PageControl->hide();

    // The alert area: the counts, the list button and the message field.
    auto* alerts = new QWidget(MainPanel);
    alerts->setObjectName(QStringLiteral("AlertPanel"));
    auto* row = new QHBoxLayout(alerts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    txAlert = new QLabel(QStringLiteral("Alerts"), alerts);
    txAlert->setObjectName(QStringLiteral("txAlert"));
    row->addWidget(txAlert);
    txAlarms = counter(alerts, "txAlarms");
    txCautions = counter(alerts, "txCautions");
    txMessages = counter(alerts, "txMessages");
    row->addWidget(txAlarms);
    row->addWidget(txCautions);
    row->addWidget(txMessages);
    row->addStretch(1);
    btnAlert = new QPushButton(QStringLiteral("Show"), alerts);
    btnAlert->setObjectName(QStringLiteral("btnAlert"));
    btnAlert->setCheckable(true);
    btnAlert->setEnabled(false);
    row->addWidget(btnAlert);
    int at = column->indexOf(ckHideX) + 1;
    column->insertWidget(at++, alerts);

    Notice = new QLabel(MainPanel);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setToolTip(QStringLiteral("Help / message area"));
    Notice->setAlignment(Qt::AlignCenter);
    Notice->setWordWrap(true);
    Notice->setFixedHeight(kNoticeHeight);
    Notice->setFrameShape(QFrame::Panel);
    Notice->setFrameShadow(QFrame::Sunken);
    Notice->installEventFilter(this);
    column->insertWidget(at, Notice);

    connect(btnAlert, &QPushButton::clicked, this, [this] { btnAlertClick(); });
    connect(cmbLanguage, &QComboBox::activated, this, [this] { cmbLanguageChange(); });
    // The relay follows the standby box at once.
    connect(ckNoAlarm, &QCheckBox::toggled, this, [](bool on) {
        mainWindowState().NoAlarmChecked = on;
        UpdateAlertIndicators();
    });
}

void TForm1::installServiceHooks() {
    AlertPanelHooks& h = alertPanelHooks();
    const auto list = [this] { return qobject_cast<TAlarmList*>(m_alarmList); };
    h.AlarmListVisible = [this] { return m_alarmList && m_alarmList->isVisible(); };
    h.RefillAlarmListCopy = [list] {
        if (TAlarmList* l = list()) l->RefillAlertCopy();
    };
    h.UpdateAlarmListGrid = [list] {
        if (TAlarmList* l = list()) l->UpdateGrid();
    };
    h.ShowAlarmList = [this] { ShowAlarmList(); };
    h.HideAlarmList = [this] {
        if (m_alarmList) m_alarmList->hide();
    };
    h.ShowPanel = [this](const AlertPanelState&) { showAlertPanel(); };
    h.AlertButtonDown = [this] { return btnAlert && btnAlert->isChecked(); };
    h.StandbyMode = [this] { return ckNoAlarm && ckNoAlarm->isChecked(); };
    h.SetAlarmRelay = [this](bool on) { setAlarmRelay(on); };
    h.AcknowledgePulse = [this] { alarmPortPulse(); };
    h.HideBoxChecked = [this] { return ckHideX && ckHideX->isChecked(); };
    h.ShowMainPanel = [this] {
        // An active alert shows the panel even with the hide box checked (the layout rule knows it).
        ckHideXClick(nullptr);
        MainPanel->raise();
    };
    // The main tick counts the relay's gap down and closes the relay again (RestoreAlarmRelay).
    h.SetRelayHoldOff = [](int ticks) { requestFlags().RelayBreakCountdown = ticks; };
    h.ClearLostTarget = [this](int slot) { clearLostTarget(slot); };
    h.AcknowledgeCriticalPoint = [](int waypoint) {
        if (waypoint > 0 && waypoint < kRouteSlots) Route1().wp[static_cast<std::size_t>(waypoint)].cp_alerted = 1;
    };
    h.RequestOverlayRedraw = [](int) { requestFlags().OverlayRedrawRequest = true; };
    // The finished danger search of the overview: its lists, objects and sector through the anti-grounding wiring.
    h.TakeDangerLists = [this] { m_antigrounding->TakeDangerLists(); };
    h.CopyDangerObjectsToMainView = [this] { m_antigrounding->CopyDangerObjectsToMainView(); };
    h.SearchAreaPoints = [this] { return m_antigrounding->SearchAreaPoints(); };
    // The chart object list's entries (the presentation's check states): switched by the danger alerts; the
    // supervision applies the list to the chart on its next tick.
    h.ChartObjectChecked = [](int item) {
        return item >= 0 && item < kChartItems && presentationState().Checks[static_cast<std::size_t>(item)];
    };
    h.SetChartObjectChecked = [](int item, bool checked) {
        if (item >= 0 && item < kChartItems) presentationState().Checks[static_cast<std::size_t>(item)] = checked;
    };
    h.RepaintChartObjectList = [this] { showPresentation(); };
    h.ChartObjectListChanged = [] { mainWindowState().supervision.SettingsApplyDelay.Arm(1); };
    // The dangers found and gone change the target and danger display and the anti-grounding overlay.
    h.TargetDangerDisplayChanged = [] { requestFlags().OverlayRedrawRequest = true; };
    h.AntigroundingOverlayChanged = [] { requestFlags().OverlayRedrawRequest = true; };

    ChartSetListHooks& c = chartSetListHooks();
    c.Manager = [this] { return m_mapManager.get(); };
    c.MainWindowExists = [] { return true; };
    c.Entries = [this] {
        std::vector<ChartSetEntry> out;
        for (int i = 0; i < cklDataSet->count(); ++i) {
            const QListWidgetItem* item = cklDataSet->item(i);
            out.push_back({os::fromQString(item->text()), item->checkState() == Qt::Checked});
        }
        return out;
    };
    c.ReleasedDatabase = [this] { return ReleasedDatabaseName; };
    c.Apply = [this](const std::vector<ChartSetEntry>& entries, const ChartSetListLayout& layout) {
        // No repaint until the list is whole again.
        cklDataSet->setUpdatesEnabled(false);
        cklDataSet->clear();
        for (const ChartSetEntry& e : entries) {
            auto* item = new QListWidgetItem(os::toQString(e.text), cklDataSet);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        }
        cklDataSet->setFixedHeight(layout.height);
        cklDataSet->setVisible(layout.visible);
        cklDataSet->setUpdatesEnabled(true);
        // What the settings save as the chosen databases follows the list.
        for (ChartDatabaseEntry& d : m_chartDatabases) {
            const auto it = std::find_if(entries.begin(), entries.end(), [&d](const ChartSetEntry& e) { return e.text == d.displayName; });
            if (it != entries.end()) d.selected = it->checked;
        }
        // A database installed since start-up joins the list's databases (or a tick on it would find none);
        // coming checked it is opened as a tick opens it, so that the tick means what it shows.
        bool opened = false;
        for (const ChartDatabaseName& db : ChartDatabaseNames(m_mapManager.get())) {
            const auto it = std::find_if(entries.begin(), entries.end(), [&db](const ChartSetEntry& e) { return e.text == db.displayText; });
            const bool known = std::any_of(m_chartDatabases.begin(), m_chartDatabases.end(),
                                           [&db](const ChartDatabaseEntry& d) { return d.displayName == db.displayText; });
            if (it == entries.end() || known) continue;
            bool used = it->checked;
            if (used && !m_mapManager->HasBase(db.name))
                used = !ReadUpdatingMarker(m_mapManager.get(), db.name) && m_mapManager->AddBase(db.name) == 1;
            if (!used && it->checked) {
                const QSignalBlocker quiet(cklDataSet);
                cklDataSet->item(static_cast<int>(it - entries.begin()))->setCheckState(Qt::Unchecked);
            }
            m_chartDatabases.push_back({db.name, db.displayText, used});
            opened = opened || used;
        }
        if (opened) {
            ArrangeChartSetButtons();
            if (m_map) {
                m_map->BeginUpdate();
                m_map->EndUpdate(false);
            }
        }
    };

    UiColourHooks& u = uiColourHooks();
    u.ColourMainWindow = [this](const UiColourSet&) { colourMainWindow(); };
    u.ApplyTideColours = [](const std::array<std::uint32_t, 8>& c) { ApplyTideWindowColours(c); };
    // The user-colour swatches of the search-and-rescue and track dialogs take DrawingColours 1 to 6.
    u.ColourUserPanels = [](const UiColourSet& set) {
        static constexpr const char* kSar[] = {"pRed", "pBlue", "pGreen", "pYellow", "pMagenta", "pBlack"};
        static constexpr const char* kTrack[] = {"pnRed", "pnBlue", "pnGreen", "pnYellow", "pnMagenta", "pnBlack"};
        for (const auto& [window, names] : {std::pair{"TSarDlg", kSar}, std::pair{"TTrackDlg", kTrack}}) {
            const QWidget* dialog = QtLanguageTargets::window(window);
            if (dialog == nullptr) continue;
            for (std::size_t i = 0; i < 6; ++i)
                if (auto* swatch = dialog->findChild<QWidget*>(QString::fromLatin1(names[i])))
                    swatch->setStyleSheet(QStringLiteral("background: %1;").arg(qcolour(set.DrawingColours[i + 1]).name()));
        }
    };
    // The manual-update window's trees take the window colours.
    u.ColourManualUpdateTrees = [](UiColour background, UiColour text) {
        const catalogue::TFormMU* mu = catalogue::ManualUpdateForm();
        if (mu == nullptr) return;
        for (QTreeWidget* tree : {mu->TreeUpdateHistory, mu->TreeComplexAttributes, mu->TreeObjectTypes}) {
            QPalette p = tree->palette();
            p.setColor(QPalette::Base, qcolour(background));
            p.setColor(QPalette::Text, qcolour(text));
            tree->setPalette(p);
        }
    };
    // The main tick refreshes the alert indicators and recolours the glyph lists.
    u.ColoursChanged = [] {
        requestFlags().AlertPanelDirty = true;
        requestFlags().ToolbarRecolourPending = true;
    };

    ToolbarGlyphHooks& g = toolbarGlyphHooks();
    g.MakeCursors = [](int scheme, UiColour colour) { MakeSchemeCursors(scheme, colour); };
    // A recoloured list: the bars that show its glyphs are painted again.
    g.ListRecoloured = [this](int) {
        for (QWidget* w : {ToolBar1, ToolBar2, static_cast<QWidget*>(pnLogo)})
            if (w) w->update();
    };
}

void TForm1::uninstallServiceHooks() {
    alertPanelHooks() = AlertPanelHooks{};
    chartSetListHooks() = ChartSetListHooks{};
    uiColourHooks() = UiColourHooks{};
    toolbarGlyphHooks() = ToolbarGlyphHooks{};
}

void TForm1::serveChartViewSignals() {
    ChartViewSignals& s = chartViewSignals();
    if (s.chartSetListChanged.exchange(false)) RefreshChartSetList(true);
    // The chart-update timer display is not built yet: its stop request has nothing to stop.
    (void)s.chartTimerStopped.exchange(false);
}

bool TForm1::imageListShown(int list) const {
    const char* name = nullptr;
    switch (list) {
    case 2: name = "SymbBar"; break;
    case 3: name = "LineBar"; break;
    case 5: name = "RouteEditor"; break;
    case 6: name = "pnLogo"; break;
    default: return false;
    }
    const QWidget* bar = findChild<QWidget*>(QString::fromLatin1(name));
    if (!bar) bar = QtLanguageTargets::window(name);
    return bar && bar->isVisible();
}

void TForm1::showAlertPanel() {
    const AlertPanelState& st = alertPanelState();
    if (!Notice) return;
    Notice->setText(os::toQString(st.PanelText));
    QFont f = Notice->font();
    f.setPixelSize(std::clamp(st.FontSize > 0 ? st.FontSize : 15, 8, 40));
    f.setBold(st.NoticeBlinkState >= 2);
    Notice->setFont(f);
    const UiColourSet& set = UiColourScheme();
    paintNotice(st.NoticePair >= 0 ? &set.AlertPairs[static_cast<std::size_t>(st.NoticePair)] : nullptr);
    txAlarms->setText(QString::number(st.AlarmCount));
    txCautions->setText(QString::number(st.WarningCount));
    txMessages->setText(QString::number(st.CautionCount));
    btnAlert->setEnabled(st.AlarmCount > 0 || st.WarningCount > 0 || st.CautionCount > 0);
}

void TForm1::SetNoticePair(int phase) {
    const int pair = NoticeBlinkPair(alertPanelState().NoticeBlinkState, phase);
    if (pair < 0 || !Notice) return;
    paintNotice(&UiColourScheme().AlertPairs[static_cast<std::size_t>(pair)]);
}

void TForm1::paintNotice(const UiColourPair* pair) { paintControl(Notice, pair); }

void TForm1::SetStandbyColours(int entry) {
    // Entries 10 and 11 of the main window's colour set are the standby pairs of the interface set.
    const std::size_t pair = entry == 11 ? 13 : 12;
    const UiColourPair& p = UiColourScheme().AlertPairs[pair];
    paintControl(findChild<QWidget*>(QStringLiteral("AlarmOffPanel")), &p);
    for (const char* name : {"AlarmOffHdr", "AlarmOffTxt"}) paintText(findChild<QWidget*>(QString::fromLatin1(name)), p.Text);
}

void TForm1::colourMainWindow() {
    const UiColourSet& s = UiColourScheme();
    // The tool bars, the main panel and its data panels are styled: they take the scheme's face, text and
    // field colours (at night nothing on the bridge may stay light). First: a new style sheet polishes the
    // children again, which would drop the palettes painted below.
    const QString face = qcolour(s.sys(SysColour::BtnFace)).name();
    const QString text = qcolour(s.sys(SysColour::BtnText)).name();
    const QString checked = qcolour(s.sys(SysColour::Highlight)).name();
    const QString checkedText = qcolour(s.sys(SysColour::HighlightText)).name();
    for (QWidget* bar : {ToolBar1, ToolBar2})
        if (bar)
            bar->setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; } QToolButton { font-size: 8pt; }"
                                              "QToolButton:checked { background: %3; color: %4; }")
                                   .arg(face, text, checked, checkedText));
    if (MainPanel) MainPanel->setStyleSheet(QStringLiteral("QWidget#MainPanel { background: %1; }").arg(face));
    if (SlavePanel) SlavePanel->setStyleSheet(QStringLiteral("QWidget#SlavePanel { background: %1; }").arg(face));
    if (dataPanelWidget)
        dataPanelWidget->setColours(qcolour(s.sys(SysColour::BtnFace)), qcolour(s.sys(SysColour::WindowText)),
                                    qcolour(s.sys(SysColour::Window)), qcolour(s.sys(SysColour::GrayText)),
                                    qcolour(s.AlertPairs[12].Background), qcolour(s.AlertPairs[12].Text));
    // The wind rose is a picture: drawn again in the new colours.
    if (dataPanelWidget && dataPanelWidget->WindPanelX->isVisible())
        DrawWindRose(dataPanelWidget->btnTR->text() == QLatin1String("R"));
    // The notice box as well, in the new scheme's colours at once: left to its blink, it kept the colours it
    // was painted in before the scheme's colours were built (black on black by day) until the blink came.
    const AlertPanelState& notice = alertPanelState();
    paintNotice(notice.NoticePair >= 0 ? &s.AlertPairs[static_cast<std::size_t>(notice.NoticePair)] : nullptr);
    paintControl(txAlarms, &s.AlertPairs[4]);
    paintControl(txCautions, &s.AlertPairs[5]);
    paintControl(txMessages, &s.AlertPairs[6]);
    // The notice panels that exist; the others take their colours when they are built.
    for (const char* name : {"AlarmOffPanel", "WpErrPanel", "pnDR", "CheckPanel"})
        paintControl(findChild<QWidget*>(QString::fromLatin1(name)), &s.AlertPairs[12]);
    for (const char* name : {"AlarmOffHdr", "AlarmOffTxt"}) paintText(findChild<QWidget*>(QString::fromLatin1(name)), s.AlertPairs[12].Text);
    const UiColourPair info{s.sys(SysColour::InfoText), s.sys(SysColour::InfoBk)};
    paintControl(findChild<QWidget*>(QStringLiteral("pnBrgHint")), &info);
    // The settings warning is a notice panel too: it must not dazzle at night.
    m_settingsStatus->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; padding: 1px 6px; font-weight: bold; }")
                                        .arg(qcolour(s.AlertPairs[12].Text).name(), qcolour(s.AlertPairs[12].Background).name()));
    if (auto* l = qobject_cast<TAlarmList*>(m_alarmList)) l->SetColours(alarmListColours(s));
    if (TAlarmDlg* dangers = m_antigrounding ? m_antigrounding->dialog() : nullptr) dangers->SetColours(alarmDlgColours(s));
}

void TForm1::NoticeClick() { (void)AcknowledgeAlerts(false, false, 0); }

void TForm1::btnAlertClick() {
    if (m_alarmList && m_alarmList->isVisible()) m_alarmList->hide();
    else ShowAlarmList();
    btnAlert->setChecked(m_alarmList && m_alarmList->isVisible());
}

void TForm1::cmbSetupChange() {
    if (cmbSetup == nullptr) return;
    if (cmbSetup->currentIndex() == 6) ShowInt1Dictionary();
    // The radar correction dialog: shown in service mode only, hidden when it shows.
    if (cmbSetup->currentIndex() == 7 && m_radar) m_radar->ShowCorrectionDialog();
    ChartSetupMenuCommand(cmbSetup->currentIndex());
    cmbSetup->setCurrentIndex(0);
}

void TForm1::cmbLanguageChange() {
    settingsImage().set(SettingsFields::language, static_cast<std::int32_t>(cmbLanguage->currentIndex()));
    // Without a selected entry the file of the messages is used.
    const std::string entry = cmbLanguage->currentIndex() >= 0 ? os::fromQString(cmbLanguage->currentText()) : std::string();
    const os::IniFile file(os::mapPath(LanguageFileName(entry)));
    LanguageSwitchInputs inputs = CollectLanguageSwitchInputs();
    inputs.ownAddress = ownAddress;
    QtLanguageTargets targets;
    RunLanguageSwitch(&file, inputs, targets);
}

void TForm1::FillLanguageList() {
    const std::vector<std::string> languages = FindLanguageFiles(os::programFolder());
    {
        const QSignalBlocker quiet(cmbLanguage);
        cmbLanguage->clear();
        for (const std::string& l : languages) cmbLanguage->addItem(os::toQString(l));
        const int index = ValidLanguageIndex(settingsImage().get(SettingsFields::language), static_cast<int>(languages.size()));
        settingsImage().set(SettingsFields::language, static_cast<std::int32_t>(index));
        cmbLanguage->setCurrentIndex(languages.empty() ? -1 : index);
    }
    cmbLanguageChange();
}

void TForm1::ApplyColourScheme(int scheme) {
    scheme = std::clamp(scheme, 0, 2);
    if (m_map) {
        static constexpr std::int32_t kPaletteTypes[] = {0, 3, 4};
        std::array<std::uint8_t, 189> table{};
        if (m_map->GetColourTable(kPaletteTypes[scheme], &table))
            StoreUiPaletteColours(table, scheme, settingsImage().get(SettingsFields::pres_mode) == 1);
    }
    BuildUiColourScheme(scheme);
    ColourSchemeChanged();
}

bool IsOrdinaryKey(const QKeyEvent* event) {
    if (event->isAutoRepeat()) return false;
    switch (event->key()) {
    // A modifier alone is no key of its own: Ctrl of Ctrl+Print must not acknowledge.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown: return false;
    default: return true;
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // The main window sees the keys its controls leave, and those other windows forward to it: the
    // acknowledgement first, then the key table.
    if (m_input && FormKeyDown(event)) {
        event->accept();
        return;
    }
    if (!m_input && IsOrdinaryKey(event) && AcknowledgeAlerts(true, false, 0)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace orveld
