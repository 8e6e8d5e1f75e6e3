// The chart window's overlays in the main window: the pictures of the chart and overview boxes, the overlay
// context's inputs (filled from the main window's state before each composition) and hooks, the display
// cycle, the composition and the overview frame.
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/UiColourApply.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/DrawingPrimitives.h"

#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteMonitorWiring.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/PresentationControls.h"

#include "chartprogram/chartview/Graticule.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/TForm1Internals.h"
#include "chartprogram/mainwindow/TForm1Parts.h"
#include "chartprogram/overlays/DisplayCycle.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/ChartInput.h"
#include "chartprogram/overlays/OverlayComposer.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/DisplayFilter.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>
#include <string>
#include <ctime>
#include <utility>

namespace orveld {

namespace {

bool nonZero(GeoPoint p) { return p.x != 0 || p.y != 0; }

QPoint toQPoint(PixelPoint p) { return {p.x, p.y}; }

// The text over an empty chart when chart databases are installed but none is ticked in the chart-set list.
constexpr const char* kNoChartDatabaseSelectedText = "No chart database is selected: tick one in the chart set list";

}  // namespace

void FillOverlayInputs(OverlayInputs& in) {
    const MainWindowState& w = mainWindowState();
    const OwnShipState& s = ownShipState();
    const SettingsImage& set = settingsImage();
    namespace F = SettingsFields;

    OwnShipInputs& own = in.own;
    own.OwnShipPos = w.own.OwnShipPos;
    own.SecondShipPos = w.own.SecondShipPos;
    // The reference point is the antenna position moved to the ship's reference; without offsets it is the fix.
    own.ShipRefPos = nonZero(w.own.ShipRefPos) ? w.own.ShipRefPos : w.own.OwnShipPos;
    own.OwnShipScreenPoint = toQPoint(w.own.OwnShipScreenPoint);
    own.SecondShipScreen = toQPoint(w.own.SecondShipScreen);
    own.latitudeDeg = s.ownLatitude;
    own.longitudeDeg = s.ownLongitude;
    own.OwnCog = s.courseInUse;
    own.OwnSog = s.speedInUse;
    own.secondCog = w.own.SecondCog;
    own.secondSog = w.own.SecondSog;
    own.headingValidCountdown = s.headingFresh;
    own.OwnHdt = s.heading;
    own.displayHeading = s.headingFresh > 0 ? s.heading : s.courseInUse;
    own.OwnCourse = w.own.OwnCourse;
    own.OwnRateOfTurn = s.rateOfTurnFresh > 0 ? s.rateOfTurn : 0.0;
    own.OwnSourceType = w.own.PrimaryPosSource >= 0 ? w.own.PrimaryPosSource + 1 : 0;
    own.positionSourceMode = w.PosSourceMode;
    own.PositionValid = w.PositionValid;
    own.PositionReceived = requestFlags().PositionReceived;
    own.depthMetres = s.depthBelowSurface;
    for (std::size_t i = 0; i < 5; ++i) {
        own.outlineDistanceNm[i] = w.own.Offsets.outline[i].distanceNm;
        own.outlineAngleRad[i] = w.own.Offsets.outline[i].angleRad;
    }
    own.bowDistanceNm = w.own.Offsets.corner(OutlineCorner::Bow).distanceNm;
    own.bowAngleRad = w.own.Offsets.corner(OutlineCorner::Bow).angleRad;
    own.boat_length = set.get(F::boat_length);
    own.radarAntennaPos = w.own.Radar1Pos;
    own.radarCursorPresent = s.radarCursorFresh > 0;
    own.radarCursorBearing = s.radarCursorBearing;
    own.radarCursorRange = s.radarCursorRange;

    OverlaySettings& o = in.settings;
    o.ship_pos2_show = set.get(F::ship_pos2_show);
    o.shipsign = set.get(F::shipsign);
    o.shipoutline = set.get(F::shipoutline);
    o.VectorMinutes = std::max<int>(1, set.get(F::boat_vector));
    o.anchor_mode = set.get(F::anchor_mode);
    o.curved_vector = set.get(F::curved_vector);
    o.targets_show_relcrs = mainSettings().targets_show_relcrs;
    o.targets_show_name = mainSettings().targets_show_name;
    o.targets_cpa_pos_all = mainSettings().targets_cpa_pos_all;
    o.ais_show_cpa = set.get(F::ais_show_cpa);
    o.ais_lost_alarm = set.get(F::ais_lost_alarm);
    o.ais_track_line = set.get(F::ais_track_line);
    o.pres_mode = set.get(F::pres_mode);
    o.info_lane = set.get(F::info_lane);

    OverlayControls& ui = in.ui;
    ui.SystemReady = w.SystemReady;
    ui.ChartBoxRect = QRect(0, 0, w.ChartWidth, w.ChartHeight);
    ui.ChartRotation = static_cast<float>(w.ChartRotation);
    ui.DispModeIndex = w.DispModeIndex;
    ui.ReplayActive = w.ReplayActive;
    // The text over the chart's top says what the chart shows, or that nothing is charted at own ship or
    // the view centre (mode 5), so an empty chart is never left unexplained. Modes 1 to 4 take the notice
    // texts of their number, mode 5 the sixth.
    ui.ChartUsageMode = scaleControlState().ChartUsageMode;
    static constexpr const char* kUsageNotice[6] = {"", "1", "2", "3", "4", "6"};
    for (int mode = 1; mode <= 5; ++mode)
        ui.chartUsageTexts[static_cast<std::size_t>(mode)] = LanguageText("Notice", kUsageNotice[mode]);
    ui.TrackHoldSeconds = w.supervision.TrackHoldSeconds;
    ui.QueryBtn = w.QueryBtnDown;
    // The route tool bar's pick and index-line buttons and its show-all choice.
    const RouteBar& routes = routeBar();
    ui.btnPickRt = routes.buttons().btnPickRt.down;
    ui.btnAddRt = routes.buttons().btnAddRt.down;
    ui.btnRtIndex = routes.buttons().btnRtIndex.down;
    // The index-line tool ends with its button (the route bar's OK releases it): else the line would
    // follow the pointer with no click left to place or drop it.
    if (!ui.btnRtIndex && objectEditState().IndexLineState != 0) EndIndexLineTool();
    o.show_all_routes_select = routes.show_all_routes_select;
    ui.SimulationActive = w.supervision.SimulationActive;
    ui.mapPanelHeight = w.ChartHeight;
    ui.TargetBlinkPhase = w.own.TargetBlinkPhase;
    // Before the pointer has been over the chart nothing is under it.
    if (chartInputState().ChartMouseX >= 0) ui.ChartMousePoint = QPoint(chartInputState().ChartMouseX, chartInputState().ChartMouseY);
    ui.now = std::time(nullptr);
    ui.CameraTarget = -1;
    ui.CursorPos = chartInputState().CursorPos;
    // The chart check list and the lights' blink of the presentation and light controls.
    const auto& checks = presentationState().Checks;
    std::copy(checks.begin(), checks.end(), ui.cklChart.begin());
    ui.lightBlinkPhase = chartLightTables().LightBlink;

    // The object picks of the chart tools: the route pick (2) and the selected line or area (3).
    const ObjectPickState& pick = objectPickState();
    in.edit.SelectKind = chartInputState().SelectKind == 2 ? 2 : pick.SelectedLineId != 0 ? 3 : 0;
    in.edit.pickedRouteId = pick.SelectedLineId;
    // The two-click shape being drawn with the line bar: its kind, colour and first point (the shape and the
    // typed cross bearing follow the cursor from there).
    const ChartInputState& input = chartInputState();
    const ObjectEditState& edit = objectEditState();
    in.edit.LineBarVisible = symbolLineBars().state.lineBarShown;
    in.edit.lineKind = input.LineKind;
    in.edit.lineColour = edit.LineColour;
    in.edit.EditPointCount = input.EditPointCount;
    in.edit.objectStart = edit.FromPoint;
    in.edit.bearingOrigin = QPoint(edit.FromPointScreenX, edit.FromPointScreenY);
    // An area being picked (the weather download area or the data tab's limited area): the rectangle follows
    // the cursor from its first corner (the composition hands back the corner its drawing kept, see
    // RefreshDisplay).
    const ToolClickState& areaPick = toolClickState();
    in.edit.objectMove = areaPick.AreaSelectActive && input.EditPointCount == 1;
    if (in.edit.objectMove) in.edit.objectStart = areaPick.AreaFirstCorner;
    // The pick's end (its second click) ends the limiting of rectangles too: a stored rectangle drawn
    // afterwards is no download area.
    ui.WeatherAreaSelect = areaPick.WeatherAreaSelect;

    // The measuring tools.
    BearingToolState& b = bearingToolState();
    ui.BearingBtn = b.BearingBtn;
    ui.CursorPos = chartInputState().CursorPos;
    b.ExternalBearing = s.observedBearing;
    b.ExternalBearingTtl = s.observedBearingFresh;
    b.StationMarkBlink = requestFlags().StationMarkBlink;
    o.navtexMarks = b.NavtexMarksShown;
    // The messages' positions are drawn wherever NAVTEX is in use; the message chosen in the shown window is
    // drawn last and highlighted, so that "Chart" leads to a marked place.
    o.msiMarks = set.get(F::show_navtex);
    const TNavtexDlg* navtex = InfoNavtexWindow();
    ui.navtexWindowVisible = navtex != nullptr && navtex->isVisible();
    ui.navtexSelectedMessage = ui.navtexWindowVisible ? navtex->SelectedMessage() : -1;
    overlayContext().state.RemoteMarkScreen = QPoint(requestFlags().RemoteMarkScreenX, requestFlags().RemoteMarkScreenY);
    FillNavToolInputs(in);
}

void CopyTargetButtons(const TargetViewState& view, OverlayControls& ui) {
    ui.AisBtn = view.aisButtonDown;
    ui.Arpa1Btn = view.arpa1ButtonDown;
    ui.Arpa2Btn = view.arpa2ButtonDown;
}

bool OwnPositionKnown(const MainWindowState& w, bool replaying) {
    return w.PositionValid && (nonZero(w.own.OwnShipPos) || replaying);
}

float MainViewPixelsPerNm(const MapView& map, int boxWidth, int boxHeight, float previous) {
    // ChartCentre as the box's right and bottom edges halved (arithmetic shift).
    const QPoint centre((boxWidth - 1 + 1) >> 1, (boxHeight - 1 + 1) >> 1);
    GeoPoint left, middle;
    if (centre.x() <= 0 || !map.ScreenToGeoPoint(QPoint(0, centre.y()), &left) || !map.ScreenToGeoPoint(centre, &middle))
        return previous;
    double distanceNm = 0, bearing = 0;
    if (InvPosComputation(left, middle, &distanceNm, &bearing) != 0 || !(distanceNm > 0)) return previous;
    return static_cast<float>(centre.x() / distanceNm);
}

// The camera pick state of the chart input.
void TForm1::fillInputState(OverlayInputs& in) const {
    // With databases installed and none ticked (a damaged Mirrow.ini loses the chart selection) the
    // chart is empty everywhere: say that, not that this position has no chart.
    if (!m_chartDatabases.empty() &&
        std::none_of(m_chartDatabases.begin(), m_chartDatabases.end(), [](const ChartDatabaseEntry& e) { return e.selected; }))
        in.ui.chartUsageTexts[5] = kNoChartDatabaseSelectedText;
    if (!m_input) return;
    in.ui.CameraTarget = m_input->state().CameraTarget;
    in.ui.CameraHold = m_input->state().CameraHold;
    // The camera mark: in the pick mode it follows the pointer, else the chart input tests clicks against
    // where the overlay last put it (on a followed target or the controller's aim).
    ChartInput::State& is = m_input->mutableState();
    OverlayState& st = overlayContext().state;
    if (is.CameraHold) {
        st.CameraAimPos = is.CameraAimPos;
        st.CameraTargetScreen = QPoint(is.CameraTargetScreenX, is.CameraTargetScreenY);
    } else {
        is.CameraAimPos = st.CameraAimPos;
        is.CameraTargetScreenX = st.CameraTargetScreen.x();
        is.CameraTargetScreenY = st.CameraTargetScreen.y();
    }
    // The camera layers: nothing is drawn until the aim has a place.
    BearingToolState& b = bearingToolState();
    const SupervisionState& sv = mainWindowState().supervision;
    b.CameraState = sv.CameraState;
    b.CameraFovWidth = sv.CameraFieldOfView;
    b.CameraFovCentre = sv.CameraPan;
    b.CameraPoint = st.CameraTargetScreen;
    b.CameraAimPlaced = st.CameraAimPos.x != 0 || st.CameraAimPos.y != 0;
}

void TForm1::ResizeChartBitmaps() {
    const QSize box = MapPanel->size().expandedTo(QSize(1, 1));
    // The overlays' repaint rectangle is held inside the chart box (without it every area after the first
    // was cut to an empty rectangle, and moved overlays stayed on the screen).
    SetRepaintScreenSize(box.width(), box.height());
    const bool fresh = ChartBitmap.size() != box || OverviewChartBitmap.size() != MiniPanel->size().expandedTo(QSize(1, 1));
    if (ChartBitmap.size() != box) {
        ChartBitmap = QImage(box, QImage::Format_RGB32);
        ChartBitmap.fill(QColor(163, 180, 183));
        OverlayBitmap = QImage(box, QImage::Format_RGB32);
        OverlayBitmap.fill(QColor(163, 180, 183));
    }
    const QSize mini = MiniPanel->size().expandedTo(QSize(1, 1));
    if (OverviewChartBitmap.size() != mini) {
        OverviewChartBitmap = QImage(mini, QImage::Format_RGB32);
        OverviewChartBitmap.fill(QColor(163, 180, 183));
        OverviewBitmap = QImage(mini, QImage::Format_RGB32);
        OverviewBitmap.fill(QColor(163, 180, 183));
    }
    OverlayContext& ctx = overlayContext();
    ctx.OverviewBoxRect = QRect(QPoint(0, 0), mini);
    ctx.miniPanelHeight = mini.height();
    // New pictures: the next tick draws them whole (pictures of an unchanged size stay as drawn).
    if (fresh && mainWindowState().SystemReady) {
        requestFlags().ChartRepaintRequest = true;
        requestFlags().OverviewRedrawRequest = true;
    }
}

namespace {

// The numbered grid of search pattern k of the search-and-rescue dialog: 11 x 16 cells of the pattern's spacing
// from its start along its course, numbered row by row in the label colour.
void DrawSearchGrid(Canvas& canvas, int k) {
    GeoPoint start;
    int cellSize = 0;
    double courseDeg = 0;
    if (!userObjects().SearchGrid(k, start, cellSize, courseDeg) || cellSize <= 0) return;
    QPoint origin;
    if (!MainViewPoint(start, &origin)) return;
    const double cellPixels = cellSize * 0.1 * chartDisplayValues().PixelsPerNm;
    // Screen axes: along the course, and square to it on the starboard side.
    const double a = deg2rad(courseDeg);
    const QPointF along(std::sin(a) * cellPixels, -std::cos(a) * cellPixels);
    const QPointF across(std::cos(a) * cellPixels, std::sin(a) * cellPixels);
    const auto at = [&](double i, double j) {
        const QPointF p = QPointF(origin) + along * j + across * i;
        return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    };
    canvas.Pen().colour = paletteColours().NINFO;
    canvas.Pen().width = 2;
    canvas.Font().colour = paletteColours().NINFO;
    canvas.Brush().style = BrushStyle::Clear;
    for (int i = 0; i <= 11; ++i) {
        const QPoint from = at(i, 0), to = at(i, 16);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
    }
    for (int j = 0; j <= 16; ++j) {
        const QPoint from = at(0, j), to = at(11, j);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
    }
    int number = 1;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 11; ++i, ++number) {
            const QPoint c = at(i + 0.5, j + 0.5);
            canvas.TextOut(c.x() - 10, c.y() - 10, std::to_string(number));
        }
}

}  // namespace

void TForm1::BindOverlayContext() {
    if (WpErrPanel == nullptr) {
        WpErrPanel = new QLabel(QStringLiteral("Turn at the waypoint cannot be sailed"), m_body);
        WpErrPanel->setObjectName("WpErrPanel");
        WpErrPanel->setAutoFillBackground(true);
        WpErrPanel->setMargin(6);
        WpErrPanel->adjustSize();
        WpErrPanel->hide();
    }
    OverlayContext& ctx = overlayContext();
    ResizeChartBitmaps();
    ctx.ChartBitmap = &ChartBitmap;
    ctx.OverlayBitmap = &OverlayBitmap;
    ctx.OverviewChartBitmap = &OverviewChartBitmap;
    ctx.OverviewBitmap = &OverviewBitmap;
    // The mark pictures in 32 bits: the masks and pictures are combined with the overlay bitmap's pixels.
    SymbolPicture = SymbolBitmap.isNull() ? QImage() : SymbolBitmap.convertToFormat(QImage::Format_RGB32);
    ctx.SymbolBitmap = SymbolPicture.isNull() ? nullptr : &SymbolPicture;
    ctx.OverlayLock = &OverlayLock;
    ctx.lights = m_lights.get();
    ctx.g_mini = m_mini.get();
    if (!m_overlayComposer) m_overlayComposer = std::make_unique<OverlayComposer>(ctx);
    ctx.scaleLadder = std::span<const std::uint32_t>(ScaleLadder.data(), ScaleLadder.size());
    // MapBoxPaint: the chart box shows the overlay picture from the first display cycle on (before it the
    // picture holds nothing). MiniBoxPaint: the overview box shows its picture while the overview exists.
    if (m_displayCycleRan) MapPanel->setPicture(&OverlayBitmap);
    MiniPanel->setPicture(m_mini ? &OverviewBitmap : nullptr);

    OverlayHooks& h = ctx.hooks;
    // The chart layer's stored objects: the mariner's objects' drawing (one path; the panel draws no layer of
    // its own).
    ObjectLayerWiring::installOverlayHooks(h);
    // Route legs, wheel-over lines, great-circle legs and the temporary route: the route drawing.
    InstallRouteMonitoringOverlayHooks(h);
    // The measuring tools: bearing tool, EBL/VRM, external bearing, camera, restriction, cross bearing, index
    // line and the other station's mark.
    h.toolLayer = [](int layer, Canvas& overlay, bool fullCycle) { DrawBearingLayer(overlayContext(), layer, overlay, fullCycle); };
    // Layer 4: the read-outs without the cursor (TForm1::UpdateReadouts with withCursor clear): the bearing
    // tool's pair; the cursor's and the route panel's pairs follow the mouse (the chart input's read-outs).
    h.UpdateReadouts = [this] { UpdateBearingReadout(); };
    h.RefreshToolPoints = [this] {
        RefreshBearingToolPoints();
        // The view changed: the cross panel moves along with its origin (on the window's own thread).
        QMetaObject::invokeMethod(this, [this] { MoveCrossPanel(); }, Qt::AutoConnection);
    };
    h.CopyToChartBox = [this](const QRect& r) { MapPanel->update(r); };
    h.RepaintOverviewBox = [this] { MiniPanel->update(); };
    h.SetCursorToChartPoint = [this](QPoint p) { QCursor::setPos(MapPanel->mapToGlobal(p)); };
    h.IsTargetVisible = [this](int index, bool skipHorizontal) {
        return DisplayFilter(targetTable(), m_targets->env, m_targets->connector).IsTargetVisible(index, skipHorizontal);
    };
    // Layer 12: the search pattern's preview while the search-and-rescue dialog shows.
    h.BuildSarPattern = [](Canvas& overlay, QPoint pan) {
        std::vector<TPoint> points;
        if (!userObjects().SearchPatternPreview(points, pan.x(), pan.y()) || points.size() < 2) return;
        std::vector<QPoint> line;
        line.reserve(points.size());
        for (const TPoint& p : points) line.emplace_back(p.x, p.y);
        overlay.Pen().colour = SchemeGrayTextColour();
        overlay.Pen().width = 2;
        overlay.Polyline(line);
    };
    h.ComputeWaypointTurn = [](int waypoint) { ComputeWaypointTurn(waypoint); };
    h.DrawSarGrid = [](Canvas& canvas, int box) { DrawSearchGrid(canvas, box); };
    // The other station's mark keeps its chart-bitmap point after a new chart picture.
    h.RefreshRemoteMark = [] {
        if (!mainWindowState().StationLinkLoaded) return;
        RequestFlags& f = requestFlags();
        QPoint p;
        if (!MainViewPoint(f.RemoteMarkPos, &p)) return;
        f.RemoteMarkScreenX = p.x();
        f.RemoteMarkScreenY = p.y();
        overlayContext().state.RemoteMarkScreen = p;
    };
    h.ShowWaypointErrorPanel = [this](bool show) {
        if (WpErrPanel == nullptr || WpErrPanel->isVisible() == show) return;
        WpErrPanel->setVisible(show);
        if (show) WpErrPanel->raise();
        LayoutPanels();
    };
    // The track window's totals while it shows.
    h.SetTrackSummary = [](const std::string& text) {
        if (pastTrackWindow().onTotals) pastTrackWindow().onTotals(text);
    };
    h.storedTrackSummary = [] { return std::pair<int, double>{pastTrackWindow().trackCount, pastTrackWindow().totalLengthNm}; };
    h.ClearOverlayRedrawRequest = [] { requestFlags().OverlayRedrawRequest = false; };
    h.TakeDatabaseChanged = [this] { return std::exchange(ChartDatabaseChanged, false); };
    h.DrawGraticule = [this](Canvas& canvas) {
        MapView* map = m_map.get();
        QPainter* painter = canvas.painter();
        if (map == nullptr || painter == nullptr) return;
        const MainWindowState& w = mainWindowState();
        GraticuleInputs in;
        in.chartArea = WinRect{0, 0, w.ChartWidth, w.ChartHeight};
        GeoRect area;
        if (!map->ScreenRectToGeo(in.chartArea, &area)) return;
        in.visibleArea = {area.lon1, area.lat1, area.lon2, area.lat2};
        in.scaleIndex = chartDisplayValues().ScaleIndex;
        in.rotation = static_cast<float>(w.ChartRotation);
        in.orientationIndex = w.DispModeIndex;
        SetGraticuleColours(in);
        DrawGraticule(in, *painter);
    };
}

void TForm1::RefreshChartView() {
    if (ChartBitmap.isNull()) return;
    OverlayContext& ctx = overlayContext();
    ctx.OverviewFollowsMain = mainWindowState().OverviewFollowsMain;
    FillOverlayInputs(ctx.in);
    fillInputState(ctx.in);
    if (m_targets) CopyTargetButtons(m_targets->env.view, ctx.in.ui);
    if (m_objectLayer) m_objectLayer->beginChartLayer(m_map.get());
    // The EBL and VRM offset origins follow the new picture also while the Bearing button is up.
    RefreshBearingToolPoints();
    DisplayCycle(ctx).RefreshChartView();
    if (m_objectLayer) m_objectLayer->endChartLayer();
    if (!m_displayCycleRan) {
        m_displayCycleRan = true;
        MapPanel->setPicture(&OverlayBitmap);
    }
}

void TForm1::RefreshDisplay(bool fullCycle) {
    if (OverlayBitmap.isNull()) return;
    OverlayContext& ctx = overlayContext();
    FillOverlayInputs(ctx.in);
    fillInputState(ctx.in);
    if (m_targets) CopyTargetButtons(m_targets->env.view, ctx.in.ui);
    const auto compositions = ctx.state.compositions;
    if (m_overlayComposer) m_overlayComposer->RefreshDisplay(fullCycle);
    // The corner the rectangle of a weather area pick was just drawn to (on the data, under the area limit)
    // is the one the second click takes.
    if (ctx.in.edit.objectMove && ctx.in.ui.WeatherAreaSelect && ctx.state.compositions != compositions)
        toolClickState().AreaSecondCorner = ctx.state.WeatherAreaCorner;
}

void TForm1::PaintOverview() {
    if (OverviewChartBitmap.isNull() || !m_mini) return;
    QPainter painter(&OverviewChartBitmap);
    if (m_mini->Paint(&painter) != 0) painter.fillRect(OverviewChartBitmap.rect(), QColor(163, 180, 183));
}

void TForm1::DrawOverviewFrame() {
    if (OverviewBitmap.isNull()) return;
    OverlayContext& ctx = overlayContext();
    ctx.OverviewFollowsMain = mainWindowState().OverviewFollowsMain;
    FillOverlayInputs(ctx.in);
    fillInputState(ctx.in);
    if (m_targets) CopyTargetButtons(m_targets->env.view, ctx.in.ui);
    orveld::DrawOverviewFrame();
    MiniPanel->update();
}

}  // namespace orveld
