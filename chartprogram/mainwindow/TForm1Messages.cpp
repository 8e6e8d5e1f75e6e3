// TForm1: window messages, the planning-station hand-over, the chart loader's services and the operator's
// setting tabs.
#include "chartprogram/mainwindow/TForm1.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/alerts/VolumeManager.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/mainwindow/ChartSetList.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/mainwindow/DataTab.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/PanelLayout.h"
#include "chartprogram/mainwindow/PanelButtons.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/MonitorControl.h"
#include "chartprogram/mainwindow/PresentationControls.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteHandOver.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/StartupRules.h"
#include "chartprogram/mainwindow/WindowMessages.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <QtWidgets/QStatusBar>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include <cstdio>
#include <exception>

namespace orveld {

namespace {

constexpr int kDrivePollMs = 2000;
// These two are the limits, in pixels, of the tab pages' height; with a Preferred size policy the
// layout picks a height between 90 and 300.
constexpr int kTabPagesHeight = 300;
constexpr int kTabPagesMinHeight = 90;

// Hints beside the right-hand column stay inside it; hints over the chart are left where they are. With
// the operator's hints off no control hint shows.
class HintPlacementFilter : public QObject {
public:
    HintPlacementFilter(TForm1& form, QObject* parent) : QObject(parent), m_form(form) {}

protected:
    // Returning true swallows the event, so Qt's own hint never shows; false leaves it to Qt.
    // Example: with the panel's left edge at global x 1000, a hint asked for at (1200, 400) shows
    // at (1000, 420), while one asked for at x 900, or at exactly 1000, is left alone. Widgets
    // without hint text also pass through, since there is nothing to place.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        if (!m_form.applicationHintsShown()) {
            QToolTip::hideText();
            return true;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // The panel is tested on each event because mapToGlobal below needs it to exist, and a
        // hidden panel gives no useful edge.
        if (widget->toolTip().isEmpty() || !m_form.MainPanel || !m_form.MainPanel->isVisible()) return false;
        const int edge = m_form.MainPanel->mapToGlobal(QPoint(0, 0)).x();
        auto* help = static_cast<QHelpEvent*>(event);
        if (edge >= help->globalPos().x()) return false;
        QToolTip::showText(QPoint(edge, help->globalPos().y() + 20), widget->toolTip(), widget, QRect(), kHintHidePauseMs);
        return true;
    }

private:
    TForm1& m_form;
};

// A click (release inside) on a control that has no click of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(std::function<void()> clicked, QObject* parent) : QObject(parent), m_clicked(std::move(clicked)) {}

protected:
    // The result is false in every case, so the control still gets the release after the callback
    // has run. An empty callback is skipped, as calling an empty std::function throws.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && m_clicked) m_clicked();
        return false;
    }

private:
    std::function<void()> m_clicked;
};

// The mouse moving over a control (its own coordinates).
class MoveFilter : public QObject {
public:
    MoveFilter(std::function<void(QPoint)> moved, QObject* parent) : QObject(parent), m_moved(std::move(moved)) {}

protected:
    // Only looks on: the event goes to the control unchanged. Qt sends moves without a pressed
    // button only to widgets with mouse tracking, so whoever installs this must switch tracking on
    // if hovering is to count.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && m_moved) m_moved(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }

private:
    std::function<void(QPoint)> m_moved;
};

// Collects the ids by walking the kind-and-id index from the first key at or after (route, 0). The
// walk ends at the first non-zero status or the first record of another kind, so it relies on the
// index keeping one kind's records together. With no routes stored the first record already fails
// the test and the list is empty. The same record buffer is reused for each step.
std::vector<std::uint32_t> storedRouteIds() {
    std::vector<std::uint32_t> ids;
    UserObjectRecord r;
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectRoute, 0), r.bytes);
         s == 0 && r.kind() == kObjectRoute; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
        ids.push_back(r.id());
    return ids;
}

}  // namespace

// Wires the window to its helpers and has to run before any route hand-over: sbRidEzevuzuClick and
// CloseRouteEditing use m_handOver without a test. Most hooks look their widget or dialog up at
// call time rather than keeping a pointer, so a window that is created later or is absent is
// simply handled then. teardownMessageHandling undoes the timer, the copy-data handler and the
// application filters.
void TForm1::buildMessageHandling() {
    RouteHandOverHooks h;
    h.RouteIndexButtonDown = [this] {
        const auto* b = findChild<QAbstractButton*>(QStringLiteral("btnRtIndex"));
        return b && b->isChecked();
    };
    h.GrabbedPoint = [] { return objectEditState().GrabbedPoint; };
    h.RtOkExecute = [] { routeEditingHost().RtOkExecute(); };
    h.HideQueryAndRouteEditor = [] {
        for (const char* name : {"TQueryDlg", "TWpDlg"})
            if (QWidget* w = QtLanguageTargets::window(name); w && w->isVisible()) w->hide();
    };
    h.ShowMessage = [this](const std::string& text, const std::string& caption) {
        QMessageBox::warning(this, QString::fromStdString(caption), QString::fromStdString(text));
    };
    // The monitor works on its own copy of the state: it is loaded first, changed by the
    // deselection, and then written back. Without the last copy the rest of the program would
    // still see the route as monitored; the write-back happens whether or not the route was
    // released.
    h.DeselectMonitoredRoute = [] {
        RouteMonitor& m = routeMonitor();
        CopyIntoRouteMonitor(m);
        const bool released = m.DeselectMonitoredRoute();
        CopyOutOfRouteMonitor(m);
        return released;
    };
    h.ClearRouteToolState = [] {
        chartInputState().EditBusy = false;
        requestFlags().OverlayRedrawRequest = true;
    };
    h.StoredRouteIds = storedRouteIds;
    h.RequestRouteReload = [] { requestFlags().RouteReloadRequest = true; };
    h.AlarmDialogExists = [this] { return m_antigrounding && m_antigrounding->dialog(); };
    // Zooming goes through the alarm dialog's model, so without a dialog the call does nothing;
    // AlarmDialogExists answers the same question beforehand.
    h.ZoomToLeg = [this](GeoPoint legTo, GeoPoint legFrom) {
        if (TAlarmDlg* dialog = m_antigrounding ? m_antigrounding->dialog() : nullptr) dialog->Model().ZoomToPositions(legTo, legFrom, true);
    };
    // The route id is not used here. The countdown is armed before the layout runs, and both Route
    // buttons are set so that the two tool bars agree. In Qt setChecked does not emit clicked, so
    // the panels are laid out explicitly.
    h.ShowRouteBar = [this](std::uint32_t) {
        mainWindowState().supervision.RouteBarIdleCountdown.Arm(60);
        for (const char* b : {"RouteBtn", "RouteBtn2"})
            if (QToolButton* t = toolButton(b)) t->setChecked(true);
        LayoutPanels();
    };
    h.CloseRouteBar = [this] {
        for (const char* b : {"RouteBtn", "RouteBtn2"})
            if (QToolButton* t = toolButton(b)) t->setChecked(false);
        LayoutPanels();
    };
    h.FillRouteEditorGrid = [] { (void)userObjects().FillWaypointGrid(true); };
    h.SyncRoutingData = [] { routeMonitor().SyncRoutingData(); };
    h.RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
    m_handOver = std::make_unique<RouteHandOver>(std::move(h));

    m_settingsTabs = std::make_unique<SettingsTabWidgets>(*this, *PageControl, TabSetup);
    PageControl->setMaximumHeight(kTabPagesHeight);
    // The pages scroll: the tabs give way before the data panels do, and take no more than they need.
    PageControl->setMinimumHeight(kTabPagesMinHeight);
    PageControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    buildPanelButtons();

    // The handler captures this window, so it must not outlive it; teardownMessageHandling empties
    // it.
    copyDataHandler() = [this](std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from) {
        WMCopyData(id, bytes, from);
    };
    // The watcher is built before the timer starts, and PollNewDrives also tolerates its absence.
    m_drives = std::make_unique<DriveWatcher>(MountedVolumeRoots);
    m_driveTimer = new QTimer(this);
    m_driveTimer->setObjectName(QStringLiteral("DriveTimer"));
    m_driveTimer->setInterval(kDrivePollMs);
    connect(m_driveTimer, &QTimer::timeout, this, &TForm1::PollNewDrives);
    m_driveTimer->start();
    // The application's message hook: a click while another video input shows only brings the chart back.
    m_messageFilter = new ApplicationMessageFilter([] { return monitorControlState().VideoSwitched; },
                                                   [this] { RestoreMonitorVideoInput(); }, this);
    // Installed on the application, so it sees the events of every widget in the main thread. Qt
    // runs the filter installed last first, which puts the hint filter below ahead of this one.
    qApp->installEventFilter(m_messageFilter);
    // The hint filter is a child of m_messageFilter on purpose: teardownMessageHandling finds it
    // through children() and removes it along with its parent.
    qApp->installEventFilter(new HintPlacementFilter(*this, m_messageFilter));
}

// Adds the controls that are made in code and ties them to their handlers. Each event filter is
// owned by the control it watches, or by the text log for its viewport, and is destroyed with it.
// The checkbox is connected to clicked, not toggled, so setting its stored state here does not
// count as the operator's click.
void TForm1::buildPanelButtons() {
    // "Special cond. areas" on the Safe tab.
    if (auto* safety = qobject_cast<QVBoxLayout*>(TabSafety->layout())) {
        ckSpesAreWarn = new QCheckBox(QStringLiteral("Special cond. areas"), TabSafety);
        ckSpesAreWarn->setObjectName(QStringLiteral("ckSpesAreWarn"));
        ckSpesAreWarn->setChecked(mainSettings().warning_special);
        safety->insertWidget(1, ckSpesAreWarn);
        connect(ckSpesAreWarn, &QCheckBox::clicked, this, [this](bool on) { ckSpesAreWarnClick(on, m_alarms.get()); });
    }
    // The trip odometer: a click asks whether to zero it.
    if (auto* trip = findChild<QLabel*>(QStringLiteral("iOdometer1"))) {
        trip->setToolTip(QStringLiteral("Distance"));
        trip->installEventFilter(new ClickFilter(
            [this] {
                // The question is passed in as a callback and the handler decides whether to ask
                // it; the panels are refreshed only when it returns true.
                if (iOdometer1Click([this] {
                        return QMessageBox::question(this, QStringLiteral("Distance total"), QStringLiteral("Zero"),
                                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
                    }))
                    refreshPanels();
            },
            trip));
    }
    // "Layers": the supplementary data window, unless the chart loader shows.
    connect(btnSupData, &QPushButton::clicked, this, [this] {
        QWidget* sup = QtLanguageTargets::window("TSupplementaryDlg");
        const bool loader = planningLinks().chartLoader && planningLinks().chartLoader->Visible();
        const bool shown = sup && sup->isVisible();
        const bool show = btnSupDataClick(loader, shown);
        // The window is touched only when the wanted state differs from the present one.
        // Afterwards the button is set from the window's real visibility, so a click that was
        // refused, or one with no window to show, leaves it up.
        if (sup && show != shown) sup->setVisible(show);
        // setChecked has no effect on a button that is not checkable, so this must come first.
        btnSupData->setCheckable(true);
        btnSupData->setChecked(sup && sup->isVisible());
    });
    // The vertical tool bar's left edge opens the route bar while the Route button is down.
    ToolBar2->setMouseTracking(true);
    ToolBar2->installEventFilter(new MoveFilter(
        [this](QPoint at) {
            const auto shown = [this](const char* name) {
                const IToolWindow* w = m_panelLayout ? m_panelLayout->Find(name) : nullptr;
                return w != nullptr && w->Visible();
            };
            const QToolButton* route = toolButton("RouteBtn2");
            // The layout is asked for the bar on each move, so it may be built after this
            // connection is made; until the bar is found a move does nothing.
            IToolWindow* bar = m_panelLayout ? m_panelLayout->Find("RouteBar") : nullptr;
            if (bar == nullptr ||
                !ToolBar2MouseMoveOpensRouteBar(at.x(), at.y(), route && route->isChecked(),
                                                ToolBar1->isVisible() || ToolBar2->isVisible(),
                                                shown("SymbBar") || shown("LineBar") || shown("RouteBar")))
                return;
            // Arming comes before showing, so the bar never appears with an expired idle
            // countdown. Opening it this way arms 20, against 60 when the hand-over shows it.
            mainWindowState().supervision.RouteBarIdleCountdown.Arm(20);
            bar->SetVisible(true);
            LayoutPanels();
        },
        ToolBar2));
    // The diagnostic panel, hidden at start: five labels, the text log and its "save" button.
    Panel1 = new QFrame(MainPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* column = new QVBoxLayout(Panel1);
    for (const char* name : {"Label18", "Label21", "Label31", "Label8", "Label10"}) {
        auto* l = new QLabel(QStringLiteral("---"), Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->installEventFilter(new ClickFilter([this] { Panel1Click(); }, l));
        column->addWidget(l);
    }
    auto* memo = new QPlainTextEdit(Panel1);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    // A QPlainTextEdit gets its mouse events through its viewport, so the filter sits there and
    // not on the text box itself.
    memo->viewport()->installEventFilter(new ClickFilter([this] { Memo1Click(); }, memo));
    column->addWidget(memo);
    auto* save = new QPushButton(QStringLiteral("save"), Panel1);
    save->setObjectName(QStringLiteral("Button1"));
    connect(save, &QPushButton::clicked, this, [this] { (void)Button1Click(); });
    column->addWidget(save);
    Panel1->installEventFilter(new ClickFilter([this] { Panel1Click(); }, Panel1));
    Panel1->hide();
}

// The panel's state object changes first and the widgets then follow it: the labels are emptied
// and the log is shown or hidden by memoShown. If the panel has not been built, only the state
// changes.
void TForm1::Panel1Click() {
    DiagnosticPanel& d = diagnosticPanel();
    d.Panel1Click();
    if (!Panel1) return;
    for (const char* name : {"Label18", "Label21", "Label31", "Label8", "Label10"})
        if (auto* l = Panel1->findChild<QLabel*>(QString::fromLatin1(name))) l->clear();
    if (auto* memo = Panel1->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) memo->setVisible(d.memoShown);
}

void TForm1::Memo1Click() {
    diagnosticPanel().Memo1Click();
    if (auto* memo = Panel1 ? Panel1->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")) : nullptr) memo->clear();
}

// Copies the visible log into the state object line by line and lets that save it to the program
// folder, returning its result. Clearing the old lines first keeps a second save from doubling
// them. An empty log still yields one empty line, because split keeps empty parts. Without the
// text box the lines already held are saved.
bool TForm1::Button1Click() {
    DiagnosticPanel& d = diagnosticPanel();
    if (auto* memo = Panel1 ? Panel1->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")) : nullptr) {
        d.memo.clear();
        for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) d.memo.push_back(line.toStdString());
    }
    return d.Button1Click(os::programFolder());
}

// Stops the sources of calls into this window: the drive timer, the copy-data handler and the
// application filters. The filters' children are removed before the filter itself, since the hint
// filter was installed on the application separately. Each step tests its pointer, so it also
// works when buildMessageHandling has not run.
void TForm1::teardownMessageHandling() {
    if (m_driveTimer) m_driveTimer->stop();
    copyDataHandler() = nullptr;
    if (m_messageFilter && qApp) {
        for (QObject* child : m_messageFilter->children()) qApp->removeEventFilter(child);
        qApp->removeEventFilter(m_messageFilter);
    }
}

void TForm1::WMCopyData(std::uint32_t id, const std::string& bytes, const os::CopyDataSender& from) {
    try {
        // The namespace must be named: a plain WMCopyData would find this method and call itself
        // without end. Exceptions are turned over to the application's handler here, so a bad
        // message does not throw into the code that delivered it.
        orveld::WMCopyData(id, bytes, from);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TForm1::PollNewDrives() {
    if (!m_drives) return;
    const std::vector<std::string> added = m_drives->Poll();
    // Several volumes at once: the first, as the lowest drive letter of a unit mask.
    if (!added.empty()) (void)WMDeviceArrival(added.front(), m_drives->Known());
}

void TForm1::sbRidEzevuzuClick() { m_handOver->sbRidEzevuzuClick(); }

void TForm1::CloseRouteEditing(const std::string& primaryCaption, const std::string& secondaryCaption, GeoPoint legFrom,
                               GeoPoint legTo) {
    m_handOver->CloseRouteEditing(primaryCaption, secondaryCaption, legFrom, legTo);
}

// Gives up a chart database so that another user of its files can work on it, and notes its name
// for RestoreChartDatabase. True means released; an unknown name or an exception gives false.
// "AIO" is tested first because it is not removed as a base: only its verify data is cleared.
bool TForm1::ReleaseChartDatabase(const std::string& name) {
    try {
        if (m_map && name == "AIO") {
            m_map->ClearVerifyData();
            ReleasedDatabaseName = name;
            return true;
        }
        if (m_mapManager && m_mapManager->HasBase(name)) {
            if (cklDataSet->isEnabled()) {
                cklDataSet->setEnabled(false);
                // repaint draws at once, whereas setEnabled alone would only schedule it, so the
                // list is seen greyed before the removal starts.
                cklDataSet->repaint();
            }
            if (m_mapManager->RemoveBase(name) == 1) {
                ReleasedDatabaseName = name;
                RefreshChartSetList(false);
                return true;
            }
            ReleasedDatabaseName.clear();
        }
    } catch (...) {
    }
    return false;
}

// Counterpart of ReleaseChartDatabase. An empty name means the one noted there, and with none
// noted nothing happens. The noted name is cleared once the restoring has been tried, whatever its
// result, so a second call with an empty name does nothing. Without a map manager the name is kept
// for a later call.
void TForm1::RestoreChartDatabase(const std::string& name) {
    try {
        bool changed = false;
        if (!name.empty()) ReleasedDatabaseName = name;
        if (ReleasedDatabaseName.empty()) return;
        if (m_mapManager && m_map && ReleasedDatabaseName == "AIO") {
            m_map->AttachAIOLayers();
            os::IniFile ini(os::mapPath("Supplementary.ini"));
            const std::string text = ini.readString("(S63-GB)", "80", "-1");
            char* end = nullptr;
            const long v = std::strtol(text.c_str(), &end, 10);
            // Accepts the text only if all of it is a number, and -1 stands for no stored choice.
            // So "1" shows the layer and asks for a redraw, "0" hides it without one, and "-1",
            // "x" or "1x" leave it as it is.
            if (end != text.c_str() && *end == '\0' && v != -1) {
                (void)m_mapManager->SetSupplementaryDataVisible("(S63-GB)", 80, v != 0, true);
                changed = v != 0;
            }
            ReleasedDatabaseName.clear();
        } else if (m_mapManager) {
            if (cklDataSet->isEnabled()) {
                cklDataSet->setEnabled(false);
                cklDataSet->repaint();
            }
            changed = m_mapManager->AddBase(ReleasedDatabaseName) == 1;
            ReleasedDatabaseName.clear();
        } else {
            return;
        }
        RefreshChartSetList(changed);
        if (m_map && changed) {
            m_map->BeginUpdate();
            m_map->EndUpdate(false);
        }
    } catch (...) {
    }
}

void TForm1::HideChartInfoWindows(std::int32_t& hideLoader) {
    try {
        if (hideLoader != 0)
            if (ChartLoaderWindow* loader = planningLinks().chartLoader) loader->Hide();
        for (const char* name : {"TFormCC", "TCM93Inspector", "TDavodoAIOInspector", "TSupplementaryDlg", "TLegend",
                                 "TQueryDlg", "TTideWin"})
            if (QWidget* w = QtLanguageTargets::window(name); w && w->isVisible()) w->hide();
        // This is the overload without parameters, not a recursion. hideLoader is only read,
        // although it is passed by reference.
        HideChartInfoWindows();
    } catch (...) {
    }
}

// Handles a tick in the chart-set list: drops a conflicting database, loads or unloads this one,
// then brings the stored setting, the world check and the chart into line. Clicks before startup
// is complete and rows outside the list are ignored.
void TForm1::cklDataSetClickCheck(int row) {
    if (!startupComplete() || row < 0 || row >= cklDataSet->count()) return;
    if (QWidget* sup = QtLanguageTargets::window("TSupplementaryDlg"); sup && sup->isVisible()) sup->hide();
    if (btnSupData) btnSupData->setChecked(false);
    // Reads the list anew at each call, because ticks change between the first use and the last.
    const auto entries = [this] {
        std::vector<std::pair<std::string, bool>> out;
        for (int i = 0; i < cklDataSet->count(); ++i)
            out.emplace_back(cklDataSet->item(i)->text().toStdString(), cklDataSet->item(i)->checkState() == Qt::Checked);
        return out;
    };
    // Signals stay blocked until the method returns, so the setCheckState calls below do not come
    // back as clicks. The nested call has its own blocker, which on leaving restores the blocked
    // state and does not lift it.
    const QSignalBlocker quiet(cklDataSet);
    if (const std::optional<int> other = ExclusiveDatabaseToUntick(entries(), row)) {
        cklDataSet->item(*other)->setCheckState(Qt::Unchecked);
        // Unticking alone unloads nothing, so the other row goes through the whole procedure
        // first; its database is removed before this row's is added. It may enable the list again,
        // hence the disabling after it.
        cklDataSetClickCheck(*other);
    }
    cklDataSet->setEnabled(false);
    QListWidgetItem* item = cklDataSet->item(row);
    const std::string display = item->text().toStdString();
    ChartDatabaseEntry* entry = nullptr;
    for (ChartDatabaseEntry& e : m_chartDatabases)
        if (e.displayName == display) entry = &e;
    bool ticked = item->checkState() == Qt::Checked;
    // Rebuilding the list changes no database: only a tick that differs from the database's state is a click.
    if (entry == nullptr || entry->selected == ticked) {
        cklDataSet->setEnabled(true);
        return;
    }
    const std::string name = entry->name;
    if (m_mapManager) {
        // A database still marked as being updated is refused: the tick is taken back and ticked
        // cleared, so the steps below record it as unselected.
        if (ticked && ReadUpdatingMarker(m_mapManager.get(), name)) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "The database %s can not be used until loading is completed in S63 Loader.\n"
                          "Return to S63 Loader to complete loading.",
                          name.c_str());
            QMessageBox::warning(this, QStringLiteral("Cannot load database"), QString::fromUtf8(text));
            item->setCheckState(Qt::Unchecked);
            ticked = false;
        } else if (ticked) {
            (void)m_mapManager->AddBase(name);
        } else {
            (void)m_mapManager->RemoveBase(name);
        }
    }
    if (entry) entry->selected = ticked;
    // The stored flags are numbered from 1: row 0 goes to element 1 and row 19 to element 20.
    // Later rows still load but their ticks are not stored.
    if (row < 20) settingsImage().set(SettingsFields::chartset, row + 1, ticked);
    // Evaluated after any refused tick was taken back. When forced, the world check is ticked and
    // locked; when no longer forced it becomes operable again but keeps its tick.
    const bool forced = WorldCheckForced(entries());
    if (forced) ckWorldCheck->setChecked(true);
    ckWorldCheck->setEnabled(!forced);
    ArrangeChartSetButtons();
    if (m_map) {
        m_map->BeginUpdate();
        m_map->EndUpdate(false);
    }
    // The main tick enables the list again once the main view has drawn.
    if (!m_map) cklDataSet->setEnabled(true);
}

// Selects an item from code as if the operator had. The blocker's scope ends before SafetyChange,
// which is therefore called once and directly, even when the item was already the current one.
void TForm1::SelectSafetyContourItem(int item) {
    if (!cbSafety || item < 0 || item >= cbSafety->count()) return;
    {
        const QSignalBlocker quiet(cbSafety);
        cbSafety->setCurrentIndex(item);
    }
    m_presentationControls->SafetyChange(item);
}

void TForm1::ShowApplicationHints(bool on) {
    m_hintsShown = on;
    if (!on) QToolTip::hideText();
}

void TForm1::LostTargetCaution(bool raise) {
    if (!m_alarms) return;
    if (raise) m_alarms->RaiseAlert(2030, 1030, "");
    else m_alarms->ClearAlert(2030, 1030);
}

void TForm1::SleepingTargetsNotice() {
    if (m_targets) DisplayFilter(targetTable(), m_targets->env, m_targets->connector).UpdateSleepingTargetsNotice();
}

void TForm1::SleepingClassBNotice() {
    if (m_targets) DisplayFilter(targetTable(), m_targets->env, m_targets->connector).UpdateSleepingClassBNotice();
}

// Sets each target's active state by range, leaving empty slots (id -1) and targets the operator
// activated untouched. The comparison is strict: with a range of 6, a target at 5.9 becomes active
// and one at 6.0 does not.
void TForm1::MarkTargetsActive(int activeRangeNm) {
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        if (t.id == -1 || t.activated_by_user) continue;
        t.activated = activeRangeNm > t.distance ? 1 : 0;
    }
    requestFlags().OverlayRedrawRequest = true;
}

// Applies the volume to two independent outputs, each with its own setting, so both, one or
// neither may act. A negative volume is raised to 0 before the unsigned cast, which would
// otherwise make it huge. The beep lets the new level be heard.
void TForm1::AlarmVolumeChanged(int volume, int buzzerLevel) {
    const SettingsImage& s = settingsImage();
    if (s.get(SettingsFields::alarm_sound_pc) && m_volume && m_volume->Usable()) {
        m_volume->SetVolume(static_cast<std::uint32_t>(std::max(volume, 0)));
        QApplication::beep();
    }
    if (s.get(SettingsFields::alarm_sound_keyboard) && mainWindowState().ConsoleKeyboardPresent && m_alertOutput) {
        // "A02,5": the buzzer sounds with the alarm relay output; "A02,6" keeps it quiet.
        const bool sounding = alertPanelState().RelayOn;
        char text[16];
        // With the relay on and a level of 3 the text is "A02,5,3"; with it off, "A02,6,3".
        std::snprintf(text, sizeof text, "A02,%d,%d", sounding ? 5 : 6, buzzerLevel);
        m_alertOutput->keyboard.PutKeyboardString(text);
    }
}

void TForm1::settingsTabsTick() {
    if (!m_settingsTabs) return;
    SettingsTabState& st = settingsTabState();
    // Noted before EditReformatTick runs, because the countdown's last step can no longer be
    // recognised once it has been counted. The tabs are then redrawn in the tick in which the
    // reformatting falls due.
    const bool reformat = st.EditReformatCountdown == 1;
    m_settingsTabs->settings().EditReformatTick();
    // Changes are gathered: a countdown of 3 applies the chart settings on the third tick, and one
    // set anew before that puts it off. At 0 it rests, so the settings are applied once.
    if (st.DisplayApplyCountdown > 0 && --st.DisplayApplyCountdown == 0) {
        ApplyChartSettings();
        requestFlags().OverlayRedrawRequest = true;
    }
    UpdateDataCopyOptions();
    if (reformat) m_settingsTabs->Refresh();
}

void TForm1::UpdateDataCopyOptions() {
    if (!m_settingsTabs || !startupComplete()) return;
    m_settingsTabs->data().UpdateDataCopyOptions();
    m_settingsTabs->Refresh();
}

void TForm1::DataAreaSelected() {
    if (!m_settingsTabs) return;
    m_settingsTabs->data().btnDataExecuteClick(false);
    m_settingsTabs->Refresh();
}

bool TForm1::dataAreaSelectActive() const { return dataTabState().AreaSelectActive; }

// Starts or ends the picking of the data tab's area, which shares its state with the weather pick.
// A running weather pick is cancelled before the flags are set, so they end up describing this
// pick whatever the cancelling left. A point count of 0 makes the next click the first corner.
void TForm1::SetDataAreaPicking(bool on) {
    ToolClickState& s = toolClickState();
    if (on) {
        if (s.WeatherAreaSelect && m_toolClicks) (void)m_toolClicks->CancelWeatherAreaPick();
        s.AreaSelectActive = true;
        s.WeatherAreaSelect = false;
        chartInputState().EditPointCount = 0;
    } else if (!s.WeatherAreaSelect) {
        // A weather pick that took the chart over meanwhile keeps it.
        s.AreaSelectActive = false;
        chartInputState().EditPointCount = 0;
    }
    // The rectangle from a first corner goes with the selection's end.
    RefreshDisplay(false);
}

bool TForm1::CancelDataAreaSelection() {
    if (!m_settingsTabs || !m_settingsTabs->data().CancelAreaSelection()) return false;
    statusBar()->clearMessage();
    m_settingsTabs->Refresh();
    return true;
}

// Chooses the list item by its function, not its position, since the mapping depends on how many
// items there are. The first match is treated as a click on that item; with no match the choice
// stays and the tabs are only refreshed.
void TForm1::SetDataTransferFunction(int function) {
    if (!m_settingsTabs) return;
    const DataTabState& d = dataTabState();
    const int count = static_cast<int>(d.functionItems.size());
    for (int i = 0; i < count; ++i)
        if (DataFunctionOfItem(i, count) == function) {
            m_settingsTabs->data().rgDataDataClick(i);
            break;
        }
    m_settingsTabs->Refresh();
}

}  // namespace orveld
