/*
 * Connects the tide, NAVTEX, piracy and screenshot windows to the main form, the chart manager and
 * the main chart view through callbacks. RegisterInfoWindowForms hands the registry a factory per
 * window; a factory gives ownership to its caller and leaves a non-owning pointer here, through
 * which the free functions at the end reach the window. InstallInfoWindows supplies the form that
 * the callbacks look up when they run, so until it has been called they find no chart and fall
 * back to empty answers. The supplementary-data window has to exist before the piracy factory
 * runs, since that factory hooks into it.
 */
#include "chartprogram/mainwindow/InfoWindowsWiring.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/catalogue/TObjPic.h"
#include "chartprogram/catalogue/TSupplementaryDlg.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/mainwindow/NavtexWiring.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TPiracyInfo.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/TTideWin.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/tools/VDRDataCollector.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace orveld {

namespace {

// Null until InstallInfoWindows runs. The callbacks read it at call time instead of capturing a
// form, so a window may be made before the form is installed.
TForm1* g_form = nullptr;
// These four do not own their windows. A QPointer turns null when its window is destroyed, so a
// null test covers both "not made yet" and "already gone".
QPointer<TTideWin> g_tide;
QPointer<TScreenDlg> g_screens;
QPointer<TNavtexDlg> g_navtex;
QPointer<TPiracyInfo> g_piracy;

// The piracy reports through the chart manager.
class ManagerPiracySource : public PiracySource {
public:
    // A result of 0 or more counts as success, so a read that finds nothing is still true; a
    // negative result or a missing manager gives false.
    bool ReadPiracyObjects(const std::vector<MapObjectId>& ids, std::vector<TMapPiracy>& reports) override {
        MapManager* manager = g_form ? g_form->mapManager() : nullptr;
        return manager && manager->ReadPiracyObjects(&ids, &reports) >= 0;
    }
    std::string PiracyNote() const override {
        MapManager* manager = g_form ? g_form->mapManager() : nullptr;
        return manager ? manager->piracyNote : std::string();
    }
};
// It keeps no state and looks up the manager on each call, so one static object will do and a
// change of manager needs no new source.
ManagerPiracySource g_piracySource;

// The new-NAVTEX-message caution.
constexpr int kNavtexCautionSource = 2032;
// Raising and clearing must pass the same source and alert pair, or the clear would not name the
// alert that was raised.
constexpr int kNavtexCautionAlert = 1032;

// The pick radius of a station under the pointer, in pixels.
constexpr std::int32_t kStationPickRadius = 8;

MapView* MainView() { return g_form ? g_form->g_map() : nullptr; }

// The tide station nearest a stream station among the stations the chart manager holds (for flood and ebb).
std::vector<chartengine::TideEvent> NearestTide(const chartengine::GeoObject& stream)
{
    MapManager* manager = g_form ? g_form->mapManager() : nullptr;
    const auto at = stream.pointGeometry();
    // A stream without point geometry has no position to search from, so the reference list stays
    // empty.
    if (!manager || !at) return {};
    MapObjectId port{};
    std::string name;
    std::array<std::uint8_t, 8> result{};
    chartengine::GeoObject station;
    // Both calls report success as exactly 1. The second opens the port that the first found, so
    // the order is fixed.
    if (manager->GetNearestPortTide(*at, &port, &name, &result) != 1 || manager->GetTidePortObject(port, &station) != 1) return {};
    // An attribute text that cannot be parsed gives an empty list, the same answer as no station
    // at all.
    const auto series = chartengine::ParseTideSeries(station.attributeText(chartengine::kAttrHighLowWater));
    return series ? series->events : std::vector<chartengine::TideEvent>{};
}

}  // namespace

VDRDataCollector& VdrCollector() {
    // Built on the first call and kept to the end of the program, so later calls share one
    // collector and its hooks.
    static const std::unique_ptr<VDRDataCollector> collector = [] {
        VdrHooks h = DefaultVdrHooks();
        // Hands out the legend's own vector without copying it, so the pointer is good only while
        // the legend lives. Null means that there is no legend.
        h.Charts = []() -> const std::vector<TMapLegendData>* {
            TLegend* legend = Legend();
            return legend ? &legend->LegendData : nullptr;
        };
        // The collector is called by the main window's ticks only.
        h.MainWindowExists = [] { return true; };
        return std::make_unique<VDRDataCollector>(std::move(h));
    }();
    return *collector;
}

void SendVdrChartInfo() { VdrCollector().SendChartInfo(); }

void RegisterInfoWindowForms(FormRegistry& forms) {
    forms.add("TTideWin", [] {
        auto window = std::make_unique<TTideWin>();
        // Taken before the unique_ptr is returned, because ownership then passes to the registry's
        // side.
        g_tide = window.get();
        window->DisplayTime = [] {
            MapView* view = MainView();
            return view ? view->displayTime[0] : 0.0;
        };
        window->ReferenceTide = NearestTide;
        window->ReportActivity = [] { ReportOperatorActivity(0); };
        window->OnHidden = [] {
            if (!g_form) return;
            // setChecked does not emit clicked, the signal that TideButtonClick is connected to,
            // so raising the button here cannot start another toggle.
            if (QAbstractButton* b = g_form->findChild<QAbstractButton*>(QStringLiteral("btnTide"))) b->setChecked(false);
            g_form->LayoutPanels();
        };
        window->OnShown = [] {
            if (g_form) g_form->LayoutPanels();
        };
        window->MainWindowRect = [] { return g_form ? g_form->frameGeometry() : QRect(); };
        // The caption's local-time label: text 10 of the language file's auxiliary texts.
        window->LocalTimeLabel = [] { return LanguageText("AuxText", "10"); };
        // Three answers: true or false for a set 183 that is shown or hidden, and nullopt when the
        // database has no such set or there is no manager. The first entry with that number
        // decides.
        window->TideInfoSet.State = [](const std::string& database) -> std::optional<bool> {
            MapManager* manager = g_form ? g_form->mapManager() : nullptr;
            if (!manager) return std::nullopt;
            std::vector<TMapSupplementaryData> sets;
            manager->GetSupplementaryData(database, &sets);
            for (const TMapSupplementaryData& s : sets)
                if (s.number == 183) return s.visible != 0;
            return std::nullopt;
        };
        window->TideInfoSet.Switch = [](const std::string& database, bool on) {
            MapManager* manager = g_form ? g_form->mapManager() : nullptr;
            if (!manager) return;
            manager->SetSupplementaryDataVisible(database, 183, on, true);
            // The redraw follows the switch so that the chart is drawn with the set's new
            // visibility.
            if (MapView* view = MainView()) view->Redraw();
        };
        return window;
    });
    forms.add("TNavtexDlg", [] {
        auto window = std::make_unique<TNavtexDlg>();
        g_navtex = window.get();
        // A message stored while the window is shown joins its list at once.
        programNavtexReception().messageStored = [] {
            // This callback belongs to the program-wide reception and can outlive the window, so
            // it goes through g_navtex rather than a captured pointer. A hidden window is not
            // refilled here.
            if (g_navtex && g_navtex->isVisible()) g_navtex->FillGrid();
        };
        window->CentreChart = [](GeoPoint at) {
            if (MapView* view = MainView()) (void)view->SetCenter(&at);
        };
        // Sets a request flag and returns; nothing is drawn inside this call.
        window->RequestOverlayRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
        window->ShownChanged = [](bool) {
            if (g_form) g_form->LayoutPanels();
        };
        window->Caution = [](bool raise) {
            AlarmManager* alarms = g_form ? g_form->alarmManager() : nullptr;
            if (!alarms) return;
            if (raise) alarms->RaiseAlert(kNavtexCautionSource, kNavtexCautionAlert, "");
            else alarms->ClearAlert(kNavtexCautionSource, kNavtexCautionAlert);
        };
        window->ToolButtonDown = [] {
            QToolButton* b = g_form ? g_form->toolButton("NavtexBtn") : nullptr;
            return b && b->isChecked();
        };
        window->Exiting = [] { return g_form && g_form->shuttingDown(); };
        window->ReleaseAutoFollow = [] {
            if (g_form) g_form->SetAutoButtons(false);
        };
        // Left, top and height come from the main window's frame, but the width from the chart
        // panel, less the autopilot window while that is visible. A panel of 1200 pixels with a
        // 300 pixel autopilot gives 900; the result never falls below 1. Without a form or panel
        // the rectangle is empty.
        window->DockArea = [] {
            if (!g_form || !g_form->MapPanel) return QRect();
            const QRect main = g_form->frameGeometry();
            int width = g_form->MapPanel->width();
            if (QWidget* autopilot = NavToolWindow("APForm"); autopilot && autopilot->isVisible()) width -= autopilot->width();
            return QRect(main.left(), main.top(), std::max(width, 1), main.height());
        };
        return window;
    });
    forms.add("TPiracyInfo", [] {
        auto window = std::make_unique<TPiracyInfo>(g_piracySource);
        g_piracy = window.get();
        // Returns a copy of the view's filter, so edits in the window reach the chart only through
        // WriteViewFilter. Without a view the defaults of PiracyViewFilter are returned.
        window->ReadViewFilter = [] {
            PiracyViewFilter f;
            if (MapView* view = MainView()) {
                f.from = view->filterDateFrom;
                f.to = view->filterDateTo;
                f.types = view->categorySwitches;
                f.drawnCount = view->filterCount.load();
            }
            return f;
        };
        // The drawn count is not written back, as it is a result of drawing and not a setting.
        // Nothing is redrawn here; that is the separate Redraw callback.
        window->WriteViewFilter = [](const PiracyViewFilter& f) {
            if (MapView* view = MainView()) {
                view->filterDateFrom = f.from;
                view->filterDateTo = f.to;
                view->categorySwitches = f.types;
            }
        };
        window->Highlight = [](const MapObjectId* id) {
            MapView* view = MainView();
            if (!view) return;
            if (id) (void)view->HighlightObjectById(*id, 0);
            else (void)view->HighlightObject("", 0);
        };
        window->Redraw = [] {
            if (MapView* view = MainView()) view->Redraw();
        };
        window->ChartAreaWidth = [] { return g_form && g_form->MapPanel ? g_form->MapPanel->width() : 900; };
        // Mapped to global coordinates, in which top-level windows are placed; the panel's own
        // left edge would always be 0.
        window->ChartAreaLeft = [] { return g_form && g_form->MapPanel ? g_form->MapPanel->mapToGlobal(QPoint(0, 0)).x() : 0; };
        window->ScreenHeight = [] {
            QScreen* screen = g_form ? g_form->screen() : QGuiApplication::primaryScreen();
            return screen ? screen->geometry().height() : 0;
        };
        window->EngineVersion = [] { return ChartEngineVersion; };
        // The supplementary-data window (made earlier) shows and hides this one with the piracy set; engines up to
        // version 402 have no piracy reports to show.
        if (auto* supplementary = qobject_cast<TSupplementaryDlg*>(QtLanguageTargets::window("TSupplementaryDlg"))) {
            // Set only if the supplementary window exists at this moment. The version test comes
            // before the branch, so for those engines neither showing nor hiding does anything.
            supplementary->piracyWindow = [](bool visible) {
                TPiracyInfo* piracy = g_piracy.data();
                if (piracy == nullptr || ChartEngineVersion <= 402) return;
                if (visible) {
                    // The null list means that no particular reports were picked; a click on the
                    // chart passes the ids it found instead.
                    piracy->ShowPiracyInfo(nullptr);
                    piracy->show();
                } else {
                    piracy->hide();
                }
            };
        }
        return window;
    });
    forms.add("TScreenDlg", [] {
        auto window = std::make_unique<TScreenDlg>();
        g_screens = window.get();
        // It stands on the status line, which belongs to the chart and which the main window's layout keeps
        // clear: standing on the window's bottom it was moved up by the line's height at the next layout,
        // and down again each time it laid itself out.
        window->MainWindowRect = [] {
            if (!g_form) return QRect();
            QRect r = g_form->frameGeometry();
            const QStatusBar* status = g_form->statusBar();
            // Ends the rectangle one pixel above the status line: with a frame bottom of 1079 and
            // the line starting at 1056, the bottom becomes 1055. The minimum keeps the frame's
            // bottom if the line lies lower.
            if (status && status->isVisible()) r.setBottom(std::min(r.bottom(), status->mapToGlobal(QPoint(0, 0)).y() - 1));
            return r;
        };
        // A hidden panel takes no room, so it counts as width 0 even though the widget keeps its
        // size.
        window->RightPanelWidth = [] { return g_form && g_form->MainPanel && g_form->MainPanel->isVisible() ? g_form->MainPanel->width() : 0; };
        // "Show": the picture viewer without its remove-picture button, captioned with the file's name; a file
        // that does not load leaves the viewer empty.
        window->ShowPicture = [](const std::filesystem::path& file) {
            auto* viewer = qobject_cast<TObjPic*>(QtLanguageTargets::window("TObjPic"));
            // False means only that there is no viewer; a picture that cannot be read still
            // returns true.
            if (viewer == nullptr) return false;
            QImageReader reader(QString::fromStdString(file.string()));
            // Applies the orientation stored in the picture's metadata, which the reader otherwise
            // ignores.
            reader.setAutoTransform(true);
            viewer->ButtonRemovePic->hide();
            // The viewer is shared by name with other code, so the link goes together with the
            // button and none from an earlier use remains.
            viewer->removeLink = nullptr;
            viewer->setWindowTitle(QString::fromStdString(file.filename().string()));
            viewer->setPicture(QPixmap::fromImage(reader.read()));
            viewer->show();
            viewer->raise();
            return true;
        };
        window->PictureShown = [] {
            const QWidget* viewer = QtLanguageTargets::window("TObjPic");
            return viewer != nullptr && viewer->isVisible();
        };
        // The viewer goes with the window; the Log tab's screenshots button rises.
        window->OnHidden = [] {
            if (QWidget* viewer = QtLanguageTargets::window("TObjPic")) viewer->hide();
            if (QAbstractButton* b = g_form ? g_form->findChild<QAbstractButton*>(QStringLiteral("btnScreenshots")) : nullptr)
                b->setChecked(false);
        };
        return window;
    });
}

void InstallInfoWindows(TForm1& form) {
    // Comes before the early return below, so the windows' callbacks work even where the depth
    // panel is missing and no button is made.
    g_form = &form;
    // The "Tide" button at the end of the depth panel's line; enabled while the charts give tide ports.
    QWidget* depth = form.dataPanelWidget ? form.dataPanelWidget->DepthPanel : nullptr;
    if (depth == nullptr || depth->layout() == nullptr) return;
    auto* tide = new QToolButton(depth);
    tide->setObjectName(QStringLiteral("btnTide"));
    tide->setText(QStringLiteral("Tide"));
    tide->setCheckable(true);
    tide->setAutoRaise(true);
    tide->setFocusPolicy(Qt::NoFocus);
    // Stays disabled until TideWindowSecond finds tide ports in the chart manager.
    tide->setEnabled(false);
    // The cast is unchecked, so the depth panel must keep a box layout. The index puts the button
    // before the last item: with four items it is 3. An empty layout gives -1, which Qt takes as
    // append.
    static_cast<QBoxLayout*>(depth->layout())->insertWidget(depth->layout()->count() - 1, tide);
    QObject::connect(tide, &QToolButton::clicked, tide, [] { TideButtonClick(); });
}

// The window's visibility decides between showing and hiding, not the button's checked state,
// which Qt has already flipped by the time clicked arrives.
void TideButtonClick() {
    QAbstractButton* button = g_form ? g_form->findChild<QAbstractButton*>(QStringLiteral("btnTide")) : nullptr;
    TTideWin* window = g_tide.data();
    if (window && window->isVisible()) {
        window->hide();
    } else if (window) {
        MapManager* manager = g_form->mapManager();
        const std::optional<GeoPoint> centre = MainChartCentre();
        MapObjectId port{};
        std::string name;
        std::array<std::uint8_t, 8> pair{};
        chartengine::GeoObject station;
        // No station (or none that opens): the window says so rather than nothing happening.
        if (!(manager && centre && manager->GetNearestPortTide(*centre, &port, &name, &pair) == 1 &&
              manager->GetTidePortObject(port, &station) == 1 && window->ShowTideObject(station)))
            window->ShowNoStation();
        if (MapView* view = MainView()) view->Redraw();
        // The tide presentation is no longer the standard display: both Std buttons rise (without running Std).
        for (const char* name : {"StdBtn", "StdBtn2"})
            if (QToolButton* std = g_form->toolButton(name)) {
                const QSignalBlocker quiet(std);
                std->setChecked(false);
            }
    }
    // Brings the button back in line with what really happened: it ends up raised if no window
    // exists, although the click had pressed it.
    if (button) button->setChecked(window && window->isVisible());
}

TTideWin* InfoTideWindow() { return g_tide.data(); }
TScreenDlg* InfoScreenWindow() { return g_screens.data(); }
TNavtexDlg* InfoNavtexWindow() { return g_navtex.data(); }
TPiracyInfo* InfoPiracyWindow() { return g_piracy.data(); }

void ShowNavtexWindow(bool down) {
    if (g_navtex) g_navtex->setVisible(down);
}
bool NavtexWindowShown() { return g_navtex && g_navtex->isVisible(); }
// Returns true when a station was hit and its selection flipped. The window need not be visible,
// but it must exist.
bool ToggleNavtexStationAt(int x, int y) {
    MapView* view = MainView();
    if (!view || !g_navtex) return false;
    // Taken by reference, so the flip is stored in the shared station list. The first match in
    // list order wins where stations overlap.
    for (NavtexStation& s : navtexStations()) {
        if (s.name.empty()) continue;
        QPoint at;
        // The hit area is a square of 10 pixels each way, edges included. For a station at (200,
        // 150) a click at (210, 141) hits and one at (211, 150) misses. Stations that cannot be
        // placed on the screen are skipped.
        if (!view->GeoToScreenPoint(s.position, &at) || std::abs(at.x() - x) > 10 || std::abs(at.y() - y) > 10) continue;
        s.selected = !s.selected;
        g_navtex->FillGrid();
        return true;
    }
    return false;
}
NavtexRing* NavtexWindowMessages() { return g_navtex ? &navtexRing() : nullptr; }
// The window is asked only while it is visible; otherwise the answer is a fixed 1 for whatever
// message is given.
int NavtexWindowMessageFlags(int message) { return g_navtex && g_navtex->isVisible() ? g_navtex->MessageFlags(message) : 1; }
bool ShowNavtexWindowMessage(int message) {
    if (!g_navtex) return false;
    // The window is shown first, so that the message is selected in a window already on screen.
    if (!g_navtex->isVisible()) g_navtex->show();
    return g_navtex->ShowMessage(message);
}

// Returns true when the click was used. The position comes from the shared chart input state, not
// from the click passed in, so CursorPos must be current when this is called.
bool TideStationClick(const ChartClick&) {
    MapView* view = MainView();
    MapManager* manager = g_form ? g_form->mapManager() : nullptr;
    if (!view || !manager || !g_tide) return false;
    const GeoPoint at = chartInputState().CursorPos;
    TideObjectPick pick;
    std::vector<ChartObjectId> piracy;
    const int found = view->PickTideAndPiracy(&at, kStationPickRadius, &pick, &piracy);
    if (!piracy.empty() && g_piracy) {
        g_piracy->ShowPiracyInfo(&piracy);
        g_piracy->show();
        // With piracy reports alone the click is finished here. If a tide station was picked as
        // well, the code goes on and both windows can open from one click.
        if (found != 1) return true;
    }
    if (found != 1) return false;
    chartengine::GeoObject station;
    // The object is looked up as a chart object first and as a tide port second; one success is
    // enough, and the second lookup is skipped if the first works.
    if (manager->GetChartObject(pick.objectId, &station) != 1 && manager->GetTidePortObject(pick.objectId, &station) != 1)
        return false;
    return g_tide->ShowTideObject(station);
}

void UpdateTideWindowValues() {
    if (g_tide && g_tide->isVisible()) g_tide->UpdateCurrentValues();
}

void TideWindowSecond() {
    if (g_tide && g_tide->isVisible()) g_tide->UpdateForViewTime();
    // Runs even while the tide window is hidden, since the button is what opens it and must follow
    // the ports as charts come and go.
    if (QAbstractButton* b = g_form ? g_form->findChild<QAbstractButton*>(QStringLiteral("btnTide")) : nullptr) {
        const MapManager* manager = g_form->mapManager();
        b->setEnabled(manager && !manager->tidePorts.empty());
    }
}

void ApplyTideWindowColours(const std::array<std::uint32_t, 8>& colours) {
    // Nothing is remembered for later: a window made after this call needs the colours applied
    // again.
    if (g_tide) g_tide->ApplyColours(colours);
}

}  // namespace orveld
