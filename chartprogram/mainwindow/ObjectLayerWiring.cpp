/*
 * Connects the main window to the mariner's stored objects, as drawn on the chart and as handled
 * in their own windows. While the object lives it is registered as the object windows' host, so
 * those windows reach the route bar, the symbol and line bars and the report editor through it.
 * Drawing goes another way: beginChartLayer sets the geometry and opens the object walk, the
 * installed overlay hooks draw on the canvas they are handed, and endChartLayer closes the walk.
 * The track and symbol switches live both in the shared drawing state and in checkable menu
 * actions, and the methods here carry changes between the two. Two periodic ticks load waiting
 * route buffers and run the refresh countdown.
 */
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/mainwindow/SymbolLineBarWidgets.h"

#include "chartprogram/mainwindow/RouteBar.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/StoredObjectRoutines.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/TDbObj.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/TListDlg.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/userobjects/TTrackDlg.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <array>

namespace orveld {
namespace {

// The scale index of the drawing: 0 the largest scale ... 18 the smallest the walk knows.
constexpr int kLastDrawingScaleIndex = 18;

}  // namespace

// Registers this object as the host and marks the main window as existing; the destructor takes
// both back.
ObjectLayerWiring::ObjectLayerWiring(TForm1& form) : m_form(form) {
    setObjectWindowsHost(this);
    objectDrawingState().mainWindowExists = true;
}

ObjectLayerWiring::~ObjectLayerWiring() {
    // Unregisters only if this object is still the current host, so a host registered later is not
    // removed by the end of an older one.
    if (&objectWindowsHost() == this) setObjectWindowsHost(nullptr);
    objectDrawingState().mainWindowExists = false;
}

// A null argument leaves the window set earlier in place, so the windows can be handed over in
// several calls. The show callbacks are assigned again on each call, for whichever of the two
// windows is known by then.
void ObjectLayerWiring::setWindows(TSymbDlg* symbols, TTrackDlg* tracks, TDbObj* selection, TListDlg* list) {
    if (symbols) m_symbols = symbols;
    if (tracks) m_tracks = tracks;
    if (selection) m_selection = selection;
    if (list) m_list = list;
    if (m_symbols) m_symbols->showSelectionBar = [this] { showSelectionBar(); };
    if (m_tracks) m_tracks->showSelectionBar = [this] { showSelectionBar(); };
}

void ObjectLayerWiring::showSelectionBar() {
    if (!m_selection) return;
    // Qt's show() does nothing on a window that is already visible; hiding it first makes the bar
    // go through a full show again.
    if (m_selection->isVisible()) m_selection->hide();
    m_selection->show();
    m_selection->btnRetour->setEnabled(false);
    // Has to follow show(), because LayoutPanels moves only windows that are visible.
    LayoutPanels();
}

void ObjectLayerWiring::buildMenu(QMenuBar& bar) {
    QMenu* menu = bar.addMenu(QStringLiteral("&Objects"));
    TrackBtn = menu->addAction(QStringLiteral("Show past tracks"));
    TrackBtn->setObjectName("TrackBtn");
    TrackBtn->setCheckable(true);
    // QAction emits triggered on a user's activation but not on setChecked, so SetTrackButtons can
    // set the check mark without running this handler.
    QObject::connect(TrackBtn, &QAction::triggered, &m_form, [this](bool down) {
        objectDrawingState().TrackBtn = down;
        m_form.MapPanel->update();
    });
    actTrackDlg = menu->addAction(QStringLiteral("Past tracks..."));
    actTrackDlg->setObjectName("actTrackDlg");
    QObject::connect(actTrackDlg, &QAction::triggered, &m_form, [this] {
        if (m_tracks) m_tracks->show();
    });
    menu->addSeparator();
    SymbolBtn = menu->addAction(QStringLiteral("Show mariner objects"));
    SymbolBtn->setObjectName("SymbolBtn");
    SymbolBtn->setCheckable(true);
    QObject::connect(SymbolBtn, &QAction::triggered, &m_form, [this](bool down) {
        objectDrawingState().SymbolBtn = down;
        m_form.MapPanel->update();
    });
    actSymbDlg = menu->addAction(QStringLiteral("Mariner objects..."));
    actSymbDlg->setObjectName("actSymbDlg");
    QObject::connect(actSymbDlg, &QAction::triggered, &m_form, [this] {
        if (m_symbols) m_symbols->show();
    });
    menu->addSeparator();
    btnPickRt = menu->addAction(QStringLiteral("Select route by name"));
    btnPickRt->setObjectName("btnPickRt");
    QObject::connect(btnPickRt, &QAction::triggered, &m_form, [this] { RtSelectExecute(true); });
    btnLiList = menu->addAction(QStringLiteral("Position list"));
    btnLiList->setObjectName("btnLiList");
    btnLiList->setCheckable(true);
    QObject::connect(btnLiList, &QAction::triggered, &m_form, [this](bool down) {
        // The list window may not be set yet, or may have been deleted, which turns the QPointer
        // null; the menu item then has no effect.
        if (!m_list) return;
        if (down) m_list->show();
        else m_list->hide();
    });
}

// With a null view the drawing geometry and ship position keep their last values, but the walk is
// still begun, so the endChartLayer call that follows has a walk to end.
void ObjectLayerWiring::beginChartLayer(MapView* view) {
    if (view != nullptr) {
        // Scale indexes beyond the last one the walk knows are capped: 21 becomes 18, while 7
        // stays 7.
        SetDrawingGeometry(*view, std::min(NearestScaleIndex(view->GetScale()), kLastDrawingScaleIndex));
        const OwnShipState& own = ownShipState();
        QPoint ship;
        // The position is converted from degrees to the view's geographic units first. If the view
        // cannot give a screen point, the ship's previous screen position stays.
        if (view->GeoToScreenPoint({deg2nrm(own.ownLongitude), deg2nrm(own.ownLatitude)}, &ship)) {
            objectDrawingState().ownShipX = ship.x();
            objectDrawingState().ownShipY = ship.y();
        }
    }
    BeginStoredObjectsWalk();
}

void ObjectLayerWiring::endChartLayer() { EndStoredObjectsWalk(); }

namespace {

// The chart layer's painter for the object drawing: aliased, as the chart's own lines (a smoothed wide line
// costs tens of times more to draw).
QPainter* objectPainter(Canvas& canvas) {
    // The painter can be null, so callers test the result before drawing.
    QPainter* painter = canvas.painter();
    if (painter != nullptr) painter->setRenderHint(QPainter::Antialiasing, false);
    return painter;
}

}  // namespace

void ObjectLayerWiring::installOverlayHooks(OverlayHooks& h) {
    // The walk's marks, shapes, time marks, arrows, label boxes and route legs are drawn by the overlay's
    // routines on the canvas of the hook that runs the walk.
    storedObjectRoutines().setRecordSource([]() -> const UserObjectRecord* { return &objectDatabase().records().object; });
    // Hands the same shared routines object to the chart overlay that received its record source
    // just above.
    setChartOverlayRoutines(&storedObjectRoutines());
    h.DrawUserObjectList = [](Canvas& canvas, int code) {
        // The routines' raster drawing is recorded and replayed on the band workers, in the walk's order.
        canvas.BeginBands();
        {
            // The inner block ends the lifetime of onCanvas before EndBands is called, so the
            // routines' canvas binding does not outlast the recording.
            StoredObjectCanvas onCanvas(canvas);
            if (QPainter* p = objectPainter(canvas)) userObjects().DrawUserObjectList(p, code);
        }
        canvas.EndBands();
    };
    h.DrawRoute = [](Canvas& canvas, std::uint32_t id) {
        StoredObjectCanvas onCanvas(canvas);
        QPainter* p = objectPainter(canvas);
        // Id 0 and the temporary route are not drawn through this hook.
        if (p == nullptr || id == 0 || id == kTemporaryRouteId) return;
        // The edited route is looked up in both route buffers. The first one holding the id draws
        // it and returns, so a route present in both is drawn once; an id in neither draws
        // nothing.
        for (R_typ* r : {&Route1(), &Route2()}) {
            if (r->id != id) continue;
            // Stays in effect to the end of this pass, so the loading walk and the drawing walk
            // both run on the matching buffer.
            EditedRouteSwitch use(*r);
            // A buffer waiting for its stored route loads it on the way (no drawing), then shows it.
            if (r->reload != 0) userObjects().DrawUserObject(p, 502, true, id);
            userObjects().DrawUserObject(p, 2, false, id);
            return;
        }
    };
    h.DrawPickedObject = [](Canvas& canvas, std::uint32_t id) {
        StoredObjectCanvas onCanvas(canvas);
        if (QPainter* p = objectPainter(canvas)) userObjects().DrawUserObject(p, 3, false, id);
    };
    h.DrawObjectOutline = [](Canvas& canvas, std::uint32_t id) {
        StoredObjectCanvas onCanvas(canvas);
        if (QPainter* p = objectPainter(canvas)) userObjects().DrawObjectOutline(p, id);
    };
    h.FillObjectList = [] {
        ObjectSelectionModel& bar = objectSelection();
        // Cleared before the fill, so the list is filled with collecting switched off.
        bar.collect = false;
        bar.FillObjectList();
    };
}

// Does the same load as the DrawRoute hook, but without waiting for the chart to be drawn.
void ObjectLayerWiring::fastTick() {
    // A route buffer waiting for its stored route: the no-draw walk of the route (code 502) loads it, then
    // the chart layer shows it.
    bool loaded = false;
    for (R_typ* r : {&Route1(), &Route2()}) {
        // Skips buffers with nothing pending and those without a stored route, meaning id 0 or the
        // temporary route. The flag is not reset in this method; while it stays set, each tick
        // walks the route again.
        if (r->reload == 0 || r->id == 0 || r->id == kTemporaryRouteId) continue;
        EditedRouteSwitch use(*r);
        // A null painter is enough here, since code 502 loads without drawing.
        userObjects().DrawUserObject(nullptr, 502, true, r->id);
        loaded = true;
    }
    // One repaint serves both buffers, and none is requested when nothing was loaded.
    if (loaded) m_form.MapPanel->update();
}

void ObjectLayerWiring::supervisionTick() {
    // Zero means no refresh is pending, and the first test keeps the counter from going below it.
    // A request of 3 counts 2, 1, 0 and refreshes on the third tick.
    if (m_refreshCountdown > 0 && --m_refreshCountdown == 0) {
        if (MapView* view = MainChartView()) {
            view->BeginUpdate();
            view->EndUpdate(false);
        }
        m_form.MapPanel->update();
    }
    if (m_tracks) m_tracks->SupervisionTick();
}

// The earliest request wins: with 5 ticks pending, a request for 2 shortens the wait to 2, while
// one for 8 leaves it at 5. Zero or negative values are ignored, so they neither refresh at once
// nor cancel a pending refresh.
void ObjectLayerWiring::RequestChartRefresh(int ticks) {
    if (ticks <= 0) return;
    if (m_refreshCountdown <= 0 || ticks < m_refreshCountdown) m_refreshCountdown = ticks;
}

void ObjectLayerWiring::LayoutPanels() {
    // The selection bar stands under the menu bar, at the chart's top left.
    if (m_selection && m_selection->isVisible()) {
        const QPoint top = m_form.MapPanel->mapToGlobal(QPoint(0, 0));
        m_selection->move(top);
    }
    if (m_list && m_list->isVisible() && m_selection) {
        const QPoint top = m_form.MapPanel->mapToGlobal(QPoint(0, 0));
        // The list goes directly below the selection bar, whose height is taken with its window
        // frame. With the chart top at 120 and a bar 40 high it stands at 160; with the bar hidden
        // it moves up to 120.
        m_list->move(top.x(), top.y() + (m_selection->isVisible() ? m_selection->frameGeometry().height() : 0));
    }
}

TDbObj* ObjectLayerWiring::selectionWindow() const { return m_selection; }

void ObjectLayerWiring::RefillWaypointGrid() { (void)userObjects().FillWaypointGrid(true); }

void ObjectLayerWiring::RepaintWaypointGrid() {
    // Only repaints the waypoint window if it exists; RefillWaypointGrid is the call that fills
    // the grid again.
    if (RouteEditingWiring* editing = m_form.routeEditing())
        if (QWidget* editor = editing->window("TWpDlg")) editor->update();
}

// The position list's insert and delete renumber the stored points of the route or line being edited.
void ObjectLayerWiring::RenumberRoutePoints(int pointIndex, bool insert) { (void)orveld::RenumberRoutePoints(pointIndex, insert); }

void ObjectLayerWiring::ShowObjectProperties() { userObjects().ShowObjectProperties(-1); }

// A point the position list inserts is stored at the cursor position of the renumbering.
void ObjectLayerWiring::SetEditPosition(GeoPoint position) {
    chartInputState().CursorPos = position;
    // Position and valid flag are set together, so the stored position counts as a usable cursor
    // position.
    chartInputState().CursorPosValid = true;
}

// The object windows' route commands are the route tool bar's.
void ObjectLayerWiring::RtSelectExecute(bool withSender) { routeBar().RtSelectExecute(withSender); }

void ObjectLayerWiring::RtOkExecute(bool withSender) { routeBar().RtOkExecute(withSender); }

// Sets the drawing state itself, since setChecked does not run the menu handler, and then requests
// the repaint that handler would have made.
void ObjectLayerWiring::SetTrackButtons(bool down) {
    objectDrawingState().TrackBtn = down;
    if (TrackBtn) TrackBtn->setChecked(down);
    m_form.MapPanel->update();
}

// Works the other way round from SetTrackButtons: the menu item's check mark is copied into the
// drawing state. Before the menu is built the state is left alone.
void ObjectLayerWiring::SyncSecondTrackButton() {
    if (TrackBtn) objectDrawingState().TrackBtn = TrackBtn->isChecked();
}

// Clears the state and the check mark but requests no repaint, unlike the menu handler.
void ObjectLayerWiring::ReleaseSymbolButtons() {
    objectDrawingState().SymbolBtn = false;
    if (SymbolBtn) SymbolBtn->setChecked(false);
}

void ObjectLayerWiring::ReleaseRouteBarButtons(bool withDelete) { routeBar().ReleaseRouteBarButtons(withDelete); }

bool ObjectLayerWiring::VideoSwitched() const { return m_form.MonitorVideoSwitched; }

void ObjectLayerWiring::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

void ObjectLayerWiring::OpenReportEditor(int width, int height, bool editable, bool routeMode, int headerRows) {
    // The cast gives null both when there is no editor window and when the window is of another
    // type; the request is then dropped.
    auto* editor = qobject_cast<TDlgFileEdit*>(m_form.fileEditWindow());
    if (!editor) return;
    // The members are filled by position, and the layout takes headerRows before routeMode, the
    // reverse of this method's parameters.
    ReportLayout layout{"", width, height, editable, headerRows, routeMode, false};
    editor->ShowFile(layout);
}

int ObjectLayerWiring::ChartPanelTop() const { return m_form.MapPanel->mapToGlobal(QPoint(0, 0)).y(); }

int ObjectLayerWiring::ChartBoxHeight() const { return m_form.MapPanel->height(); }

// ---- the symbol and line bars (the symbol dialog's edit buttons) ---------------------------------------------

void ObjectLayerWiring::LiOkExecute() {
    if (SymbolLineBarWidgets* bars = m_form.symbolBars()) bars->LiOkExecute();
}

void ObjectLayerWiring::SyOkExecute() {
    // The OK runs on the bars' shared model, so it takes effect without the widgets; these are
    // only synchronised afterwards if they exist.
    symbolLineBars().SyOkExecute(false);
    if (SymbolLineBarWidgets* bars = m_form.symbolBars()) bars->sync();
}

void ObjectLayerWiring::ReleaseSymbolChoiceButton() {
    SymbolLineBarsState& s = symbolLineBars().state;
    s.SymbSelBtnDown = false;
    s.selectionPanelShown = false;
    if (SymbolLineBarWidgets* bars = m_form.symbolBars()) bars->sync();
}

// Answers from the shared model rather than from widget visibility; bars other than these three
// count as not shown.
bool ObjectLayerWiring::BarShown(ToolBarId bar) const {
    const SymbolLineBarsState& s = symbolLineBars().state;
    switch (bar) {
    case ToolBarId::LineBar: return s.lineBarShown;
    case ToolBarId::SymbBar: return s.symbolBarShown;
    case ToolBarId::SymbSelection: return s.selectionPanelShown;
    default: return false;
    }
}

// Opens the line or symbol bar through the widgets, so nothing happens until they exist. The
// symbol selection panel is not opened here, although HideBar can close it.
void ObjectLayerWiring::ShowBar(ToolBarId bar) {
    SymbolLineBarWidgets* bars = m_form.symbolBars();
    if (bars == nullptr) return;
    if (bar == ToolBarId::LineBar) bars->OpenLineBar();
    else if (bar == ToolBarId::SymbBar) bars->OpenSymbolBar();
}

void ObjectLayerWiring::HideBar(ToolBarId bar) {
    SymbolLineBarsState& s = symbolLineBars().state;
    if (bar == ToolBarId::LineBar) s.lineBarShown = false;
    else if (bar == ToolBarId::SymbBar) s.symbolBarShown = false;
    else if (bar == ToolBarId::SymbSelection) s.selectionPanelShown = false;
    // The model is changed first and sync then brings the widgets in line with it.
    if (SymbolLineBarWidgets* bars = m_form.symbolBars()) bars->sync();
}

// Only marks the OK button as down in the model; it neither runs the OK action nor synchronises
// the widgets.
void ObjectLayerWiring::PressBarOk(ToolBarId bar) {
    SymbolLineBarsState& s = symbolLineBars().state;
    if (bar == ToolBarId::LineBar) s.btnLiOkDown = true;
    else if (bar == ToolBarId::SymbBar) s.btnSyOkDown = true;
}

}  // namespace orveld
