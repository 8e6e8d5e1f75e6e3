// OverlayContext: everything the chart window's overlay drawing works with, in one program-wide record.
//   - the bitmaps of the chart box (ChartBitmap, OverlayBitmap, the overview's two, SymbolBitmap) and
//     their canvases' persistent pen, brush and font, all owned by the main window;
//   - OverlayInputs: the values of other parts of the program that the layers read (own ship, settings,
//     buttons, the editing and pick state of the chart tools, windows shown). The main window fills them
//     before it asks for a composition; tests set them directly;
//   - the narrow interfaces of subsystems built elsewhere (weather, marine calculator, bearing list,
//     route engine, search and rescue) and OverlayHooks: the steps whose drawing is done by other parts of
//     the chart window (bearing tools, lights, route legs, read-outs). An absent interface or empty hook
//     is skipped;
//   - OverlayState: what the overlay drawing itself keeps between calls (the pan offset, the own-ship
//     track state, the info-label list, the last track time label, the lines of position's screen
//     points, the camera texts ...). The lines of position are the one record lopSlots() (LopSlots.h).
// Positions are GeoPoints (engine units, x longitude); screen points are chart-bitmap pixels of the main
// chart view (MainChartView()), the one conversion every layer uses; overlay-bitmap points add PanOffset.
//
// Thread safety: main thread only. Ownership: one record, overlayContext(); the bitmap and interface
// pointers are not owned. resetOverlayContextForTesting() puts it back to its start.
//
// Example:
//   OverlayContext& ctx = overlayContext();
//   ctx.ChartBitmap = &chartImage;  ctx.OverlayBitmap = &overlayImage;
//   ctx.in.own.OwnShipPos = fix;  ctx.in.own.PositionValid = true;
//   OverlayComposer(ctx).RefreshDisplay(true);
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/LabelPlacement.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class QImage;

namespace orveld {

class MapView;
struct R_typ;

// ---- values read from the rest of the program --------------------------------------------------------

// Own ship as the own-ship step and the position and course sources give it.
struct OwnShipInputs {
    GeoPoint OwnShipPos;            // position source 1 (the position in use)
    GeoPoint SecondShipPos;         // position source 2
    GeoPoint ShipRefPos;            // own ship's reference position (0: none)
    QPoint OwnShipScreenPoint;      // chart-bitmap points of the two
    QPoint SecondShipScreen;
    double latitudeDeg = 0;         // own ship in degrees (0 and 0: no position)
    double longitudeDeg = 0;
    double OwnCog = 0;              // course and speed over ground of course/speed source 1 (deg, kn)
    double OwnSog = 0;
    double secondCog = 0;           // of source 2
    double secondSog = 0;
    double displayHeading = 0;      // heading when present, else course (deg)
    double OwnHdt = 0;              // true heading (deg)
    double OwnCourse = 0;           // the heading used as steering reference (deg)
    double OwnRateOfTurn = 0;       // deg per minute, positive to starboard
    int headingValidCountdown = 0;  // > 0 while heading sentences arrive
    int OwnSourceType = 0;          // selected position source type; 0 none
    int positionSourceMode = 0;     // 2: either position sensor will do
    bool PositionValid = false;     // a first valid position has arrived
    bool PositionReceived = false;  // a position sentence was parsed lately
    // Sensor values of a recorded track point (depth m, two environment values, a further value).
    double depthMetres = 0, environment1 = 0, environment2 = 0, furtherValue = 0;
    // Ship geometry from the antenna offsets: outline points (NM, radians from the heading, bow first),
    // the bow point, the ship's length in metres.
    std::array<double, 5> outlineDistanceNm{};
    std::array<double, 5> outlineAngleRad{};
    double bowDistanceNm = 0;
    double bowAngleRad = 0;
    int boat_length = 0;            // metres
    // Radar: antenna position, cursor (present, bearing deg, range 0.01 NM), radar panel shown.
    GeoPoint radarAntennaPos;
    bool radarCursorPresent = false;
    double radarCursorBearing = 0;
    int radarCursorRange = 0;
    bool pnRadarVisible = false;
    // The last anti-grounding search: dangers reported and its sector (own ship, port, ahead, starboard,
    // own ship).
    bool dangersReported = false;
    std::array<GeoPoint, 5> DangerSearchSector{};
    // Received sensor grid (9 rows of 9 points: distance NM and bearing deg from the reference) and the
    // 24 numbered zones (4 corners lat/lon degrees) with a 4-point polyline (lat/lon degrees).
    GeoPoint gridReference;
    std::array<std::array<std::pair<double, double>, 9>, 9> sensorGrid{};
    std::array<std::array<std::pair<double, double>, 4>, 24> zones{};
    std::array<std::pair<double, double>, 4> zoneLine{};
};

// Settings the overlays read (main settings file keys and the track window's choices).
struct OverlaySettings {
    bool ship_pos2_show = false;
    bool twoTrackMode = false;      // TTrackDlg ckVisible2
    bool showMarks = false;         // TTrackDlg ckShowMark
    bool marks2 = false;            // TTrackDlg ckMark2
    bool longSecondTrack = false;   // TTrackDlg: the long second track
    int ownMarkInterval = 0;        // cbMark1 item 0..6
    int secondMarkInterval = 0;     // cbMark2 item 0..6
    bool shipsign = true;
    bool shipoutline = false;
    int VectorMinutes = 6;
    int anchor_mode = 0;
    double anchorRadiusNm = 0;
    GeoPoint AnchorPos;
    bool curved_vector = false;
    bool targets_show_relcrs = false;
    bool targets_show_name = false;
    bool targets_cpa_pos_all = false;
    bool ais_show_cpa = false;
    bool ais_lost_alarm = false;
    bool ais_track_line = false;
    int pres_mode = 0;              // 0 S-52, 1 INT 1
    std::string Radar1Name;
    std::string Radar2Name;
    bool info_lane = false;
    int targetTrackDots = 120;      // target track dots drawn by the chart layer
    bool obj_sel_fixed = false;
    std::array<std::time_t, 3> objectDates{};
    bool trackDateFilter = false;
    std::array<std::time_t, 3> trackDates{};
    double trackAgeDays = 1000;
    bool navtexMarks = false;       // the NAVTEX marks option
    bool msiMarks = false;          // the main window's MSI option
    bool show_all_routes_select = true;
};

// The main window's controls and state the overlays read.
struct OverlayControls {
    bool SystemReady = false;
    QRect ChartBoxRect;             // client rectangle of the chart box (left, top at 0)
    float ChartRotation = 0;        // degrees
    int DispModeIndex = 0;          // chart orientation box
    int DisplayCategory = 2;        // 1 the standard category
    bool ReplayActive = false;
    int TrackHoldSeconds = 0;
    bool TrackBtn = true, BearingBtn = false, AisBtn = true, Arpa1Btn = true, Arpa2Btn = true;
    bool QueryBtn = false, StdBtn = false, btnPickRt = false, btnAddRt = false, btnRtIndex = false;
    bool SimulationActive = false;
    int simulationMarkRight = 0;    // x of pnDR's (or MainPanel's) left edge less ToolBar2's width
    int ChartUsageMode = 0;
    std::array<std::string, 6> chartUsageTexts{};   // texts of modes 1..5
    int mainPanelLeft = 0;          // MainPanel's left edge, MapPanel's height (the "meter" text)
    int mapPanelHeight = 0;
    std::array<bool, 24> cklChart{};  // items of the chart content list
    bool lightBlinkPhase = false;
    bool TargetBlinkPhase = false;
    QPoint ChartMousePoint{-10000, -10000};
    GeoPoint CursorPos;
    std::time_t now = 0;            // the clock of the 1000 ms tick (C time)
    // Target window: shown, its "Display CPA on chart" box, the target it shows with its associate.
    bool targetDialogVisible = false;
    bool ckCPA = false;
    int SelectedAssocTarget = -1;
    int CameraTarget = -1;
    bool CameraHold = false;
    // Docking window (anchor placing).
    bool dockingVisible = false, dockingMode = false, dockingMoveDown = false, dockingAnchorOn = false;
    bool anchorWatchSuspended = false;
    bool positionDialogVisible = false, calculatorVisible = false;
    GeoPoint referencePos;           // the reference cross's position
    bool trackDialogVisible = false;
    bool queryDialogShowsOwnTrack = false;
    bool navtexWindowVisible = false;
    int navtexSelectedMessage = -1;
    std::array<bool, 200> navtexHighlighted{};   // NAVTEX station entries highlighted
    bool bearingListVisible = false;
    bool sarDialogVisible = false;
    std::array<bool, 4> sarPatternBoxes{};
    // Area selections (shown, two corners).
    struct AreaSelection {
        bool shown = false;
        GeoPoint corner1, corner2;
    };
    std::array<AreaSelection, 2> areaSelections{};
    bool weatherAreaSelectNoArea = false;   // the weather window picks an area and has none yet
    // The weather download area being dragged on the chart: the data's coverage (west, south, east,
    // north in chart units) and the largest area in square degrees.
    bool WeatherAreaSelect = false;
    std::array<std::int32_t, 4> WeatherCoverageRect{};
    double WeatherAreaMaxSize = 0;
    GeoPoint cameraTargetPos;
};

// The chart tools' editing and pick state (set by the route, line and mark tools and the click
// handling; read here).
struct OverlayEditState {
    int EditPointCount = 0;
    int SelectedWaypoint = -1;
    bool forbidLegPreview = false;
    int lineDrawingState = 0;       // 2 line, 3 area
    int lineKind = 0;
    int lineColour = 1;
    bool LineBarVisible = false;
    bool objectMove = false;
    GeoPoint objectStart;
    std::vector<QPoint> areaPoints;  // chart-bitmap points of the area being drawn
    bool markPlacing = false;
    int markSymbol = 50;
    int markColour = 1;
    QPoint bearingOrigin;           // the first point of a line (chart-bitmap point)
    bool waypointError = false;     // set by the leg drawing when a leg could not be drawn as planned
    int SelectKind = 0;             // 1 track, 2 route, 3 line or area
    bool pickLabel = false;
    bool pickHighlight = false;
    std::string pickedName;
    std::int32_t pickedId = 0;
    std::uint32_t pickedRouteId = 0;
    std::uint32_t objectListRouteId = 0;  // the row selected in the object list (0 none)
    int selectedLight = -1;
    int labelWaypoint = -1;
    int hoveredInfoLabel = -1;
    // Weather-routing positions of route slots 1 and 2.
    struct RoutingMark {
        bool shown = false;
        GeoPoint pos;
        QPoint screen;
    };
    std::array<RoutingMark, 2> routingMarks{};
    bool routingManagerExists = false;
    bool routingWindowVisible = false;
    int routingShownSlot = 1;
};

struct OverlayInputs {
    OwnShipInputs own;
    OverlaySettings settings;
    OverlayControls ui;
    OverlayEditState edit;
};

// ---- subsystems built elsewhere ----------------------------------------------------------------------

struct WeatherReadoutEntry {
    int kind = 0;                   // 17 a cyclone
    std::string name, value, second;
    bool show = true;
};
struct WeatherLegPoint {
    GeoPoint pos;
    int state = 0;                  // 0..3
};
// The weather overlay, its window and the weather-routing manager.
class WeatherOverlayAccess {
public:
    virtual ~WeatherOverlayAccess() = default;
    [[nodiscard]] virtual bool IsOverlayVisible() const { return false; }
    [[nodiscard]] virtual bool IsDataLoaded() const { return false; }
    [[nodiscard]] virtual bool WindowExists() const { return false; }
    [[nodiscard]] virtual bool WindowVisible() const { return false; }
    [[nodiscard]] virtual int ReadoutMode() const { return 0; }
    [[nodiscard]] virtual bool SuppressReadout() const { return false; }
    // Negative on failure.
    virtual int GetCycloneInfoAt(GeoPoint position, std::vector<WeatherReadoutEntry>& out) { return -1; }
    // The weather window's route weather list for route 1 or 2.
    [[nodiscard]] virtual std::vector<WeatherLegPoint> RouteWeather(int route) const { return {}; }
    // The weather-routing result slot 1 or 2 (when the routing window is shown and routing is enabled).
    [[nodiscard]] virtual bool RoutingResultShown() const { return false; }
    [[nodiscard]] virtual std::vector<WeatherLegPoint> RoutingSlot(int slot) const { return {}; }
    // The download area picked on the chart (chart units, smaller values first).
    virtual void SetPickedDownloadArea(std::int32_t west, std::int32_t south, std::int32_t east, std::int32_t north) {}
};

// The marine calculator's controls for its six lines of position.
class MarineCalculatorAccess {
public:
    virtual ~MarineCalculatorAccess() = default;
    // Line 1..6.
    [[nodiscard]] virtual bool LopChecked(int line) const { return false; }
    [[nodiscard]] virtual std::string LopText(int line) const { return {}; }
    [[nodiscard]] virtual std::string LopTime(int line) const { return {}; }   // mask " !99:99"
    [[nodiscard]] virtual bool ExtendLops() const { return false; }
    [[nodiscard]] virtual bool HasDraggedLop() const { return false; }
    virtual void DrawDraggedLop(Canvas& canvas, QPoint pan) {}
};

// The bearing list window.
class BearingListAccess {
public:
    virtual ~BearingListAccess() = default;
    [[nodiscard]] virtual bool HasDraggedItem() const { return false; }
    virtual void DrawBearings(Canvas& canvas, float rotation) {}
    virtual void DrawDraggedBearing(Canvas& canvas, QPoint pan, float rotation) {}
};

// The route engine's display data.
struct RouteEngineRestriction {
    bool active = false;
    std::vector<GeoPoint> points;
};
class RouteEngineDisplay {
public:
    virtual ~RouteEngineDisplay() = default;
    [[nodiscard]] virtual bool Enabled() const { return false; }
    [[nodiscard]] virtual std::vector<GeoPoint> AreaPolygon() const { return {}; }
    [[nodiscard]] virtual bool DialogVisible() const { return false; }
    [[nodiscard]] virtual std::vector<std::pair<GeoPoint, GeoPoint>> Passages() const { return {}; }
    [[nodiscard]] virtual std::vector<RouteEngineRestriction> Restrictions() const { return {}; }
};

// The charted lights in view and their drawing (light tables, sectors, flashes, labels).
class ChartLightsAccess {
public:
    virtual ~ChartLightsAccess() = default;
    [[nodiscard]] virtual int Count() const { return 0; }
    virtual void ClearCount() {}
    // The main window's light blink flag (set by the flash step, cleared by every new chart picture).
    virtual void ClearBlinkFlag() {}
    [[nodiscard]] virtual bool IsPicked(int light) const { return false; }
    [[nodiscard]] virtual bool HasFlash(int light) const { return false; }
    [[nodiscard]] virtual bool IsAllRound(int light) const { return false; }   // both sector values 1800
    [[nodiscard]] virtual int Category(int light) const { return 0; }
    [[nodiscard]] virtual QPoint LabelPoint(int light) const { return {}; }
    virtual void UpdateLightSectorVisibility() {}
    virtual void DrawSelectedLights(Canvas& canvas) {}
    virtual void DrawLightFlash(Canvas& canvas, int light, QPoint pan, const QRect& box) {}
    // The label's width.
    virtual int DrawLightLabel(Canvas& canvas, int light, QPoint pan) { return 0; }
};

// Steps of the composition and the chart layer drawn by other parts of the chart window. Each hook gets
// the canvas it draws on; an empty hook is skipped.
struct OverlayHooks : HookSet<OverlayHooks> {
    // Bearing tool, EBL/VRM, external bearing, camera, route-engine restriction, cross bearing, index
    // line and the other station's mark (layers 3, 6 to 11, 16, 17, 24, 25); the argument is the layer
    // number, the hook decides its own gate.
    std::function<void(int layer, Canvas& overlay, bool fullCycle)> toolLayer;
    // Layer 4: the read-outs of the bearing tool and cursor panels.
    std::function<void()> UpdateReadouts;
    // Layer 12: the search-and-rescue pattern preview (pen set: width 2, the scheme's grey text colour).
    std::function<void(Canvas& overlay, QPoint pan)> BuildSarPattern;
    // Routes: a route object by id (kind 2) drawn by the route drawing; the route check; leg drawing.
    std::function<void(Canvas&, std::uint32_t routeId)> DrawRoute;
    std::function<void()> StartRouteCheck;
    std::function<bool(Canvas&, int fromWaypoint, QPoint pan)> DrawGreatCircleLeg;   // true when drawn
    std::function<void(Canvas&, int fromWaypoint, QPoint pan)> DrawRouteLeg;
    std::function<bool(Canvas&, int waypoint, QPoint pan)> DrawWheelOverLine;       // true when drawn
    std::function<void(int waypoint)> ComputeWaypointTurn;
    std::function<void(Canvas&, int box)> DrawSarGrid;
    // Bearing-tool, EBL/VRM and camera screen points after a new chart picture (chart layer step 9, 19).
    std::function<void()> RefreshToolPoints;
    // The other station's mark: its chart-bitmap point after a new chart picture (while the station link
    // is active).
    std::function<void()> RefreshRemoteMark;
    // The waypoint error panel shown or hidden (the panels are laid out again).
    std::function<void(bool show)> ShowWaypointErrorPanel;
    // The object list is refilled after a route pick (chart layer step 8).
    std::function<void()> FillObjectList;
    // The track window's summary text "%d tracks %.1f NM".
    std::function<void(const std::string&)> SetTrackSummary;
    std::function<std::pair<int, double>()> storedTrackSummary;
    // The anchor watch of the docking window.
    std::function<void()> UpdateAnchorWatch;
    // The chart box repaints the rectangle (overlay-bitmap pixels) from OverlayBitmap.
    std::function<void(const QRect&)> CopyToChartBox;
    // The overview box repaints itself from OverviewBitmap.
    std::function<void()> RepaintOverviewBox;
    // The mouse pointer is put at a chart-box point (display cycle while drawing a route).
    std::function<void(QPoint chartPoint)> SetCursorToChartPoint;
    // The chart update window's database-changed flag: answers it and clears it.
    std::function<bool()> TakeDatabaseChanged;
    // The stored-object drawing (tracks, routes, lines and areas, symbols); see UserObjects.
    std::function<void(Canvas&, int kindCode)> DrawUserObjectList;
    std::function<void(Canvas&, std::uint32_t id)> DrawObjectOutline;
    // The main tick's chart-layer request (OverlayRedrawRequest) is served: the hook clears it.
    std::function<void()> ClearOverlayRedrawRequest;
    // The picked line or area object drawn by the stored-object drawing (kind 3, its id).
    std::function<void(Canvas&, std::uint32_t id)> DrawPickedObject;
    // The latitude and longitude graticule of the main view.
    std::function<void(Canvas&)> DrawGraticule;
    // The display filter of the target table.
    std::function<bool(int index, bool skipHorizontalCheck)> IsTargetVisible;
};

// ---- what the overlay drawing keeps --------------------------------------------------------------------

struct infolabeltyp {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct OverlayState {
    QPoint PanOffset;               // stays (0, 0): no operation of the chart box drags the picture
    QPoint OverviewPanOffset;
    QPoint OverviewDragOffset;
    bool ChartDragActive = false;
    int ChartDragKind = 0;
    bool NoOwnMotionData = true;
    bool TrackMarkPending = false;
    // Own-ship track state.
    QPoint previousOwnPoint;
    GeoPoint previousOwnPos;
    QPoint previousSecondPoint;
    GeoPoint previousSecondPos;
    bool previousSet = false;
    QPoint LastTrackScreen;
    int LastTrackMinute = -1;
    double TrackCourseRef = 0;
    double DistanceLogNm = 0;
    GeoPoint OwnVectorEnd;
    QPoint OwnVectorEndPoint;
    double ownShipLengthPx = 0;
    GeoPoint BowPosition;           // own ship's bow, computed with the own-ship symbol (the anchor watch)
    // Primitives and marks.
    std::vector<infolabeltyp> InfoLabelList;
    // The rectangles the chart layer's labels took in the chart picture; later labels give way to them.
    LabelPlacement ChartLabels;
    // Own ship and the target symbols where they stood when the chart layer placed its first kept label
    // (taken then, once per picture): its labels give way to them.
    LabelPlacement ChartSymbols;
    bool ChartSymbolsTaken = false;
    int LastTimeLabelMinute = -1;
    int LastTimeLabelHour = -1;
    bool CurvedVectorActive = false;
    double curvedRateOfTurn = 0;    // the rate of turn the curved vector uses (a copy of own ship's)
    QPoint OwnShipOverviewPoint;
    GeoPoint WeatherAreaCorner;
    // Camera target.
    GeoPoint CameraAimPos;
    QPoint CameraTargetScreen;
    std::string CameraObjectText1;
    std::string CameraObjectText2;
    // The direction of the last line of position drawn (its label's side); the lines are in lopSlots().
    double lastLopDirection = 0;
    // Chart layer.
    double RouteTotalLength = 0;
    std::time_t oldestOwnTrackTime = 0;
    std::array<std::time_t, 3> objectLimits{};
    std::array<std::time_t, 4> trackLimits{};
    bool pickHighlightDrawn = false;
    QPoint RemoteMarkScreen;
    bool lightBlinkFlag = false;
    std::vector<QPoint> ownTrackPoints;   // the chart layer's last own-track polyline
    std::array<bool, 2000> targetTrackDrawn{};
    // The last CPA computation of each target slot: the same own ship and target give the same result, so a
    // composition that follows a mouse move or a blink does not solve 2,000 geodesics again.
    struct CpaMemo {
        bool valid = false;
        GeoPoint own, target;
        float ownCog = 0, ownSog = 0, course = 0, speed = 0;
        float cpa = 0, tcpa = 0;
    };
    std::array<CpaMemo, 2000> cpaMemo{};
    // The ends of the last speed vectors by their exact inputs (start, bearing, distance): a vector end is a
    // geodesic step, and targets report far less often than the box is composed.
    struct VectorEndMemo {
        bool valid = false;
        GeoPoint from;
        float bearingRad = 0, distanceNm = 0;
        int result = 0;
        GeoPoint end;
    };
    std::array<VectorEndMemo, 4096> vectorEndMemo{};
    // The corners of each target slot's last vessel symbol relative to its position, by the inputs that
    // shape it (heading, chart rotation, size, turn side): six sines and cosines a target otherwise.
    struct SymbolMemo {
        bool valid = false;
        double heading = 0, rotation = 0, bowRadius = 0;
        bool turningRight = false;
        std::array<QPoint, 6> offsets{};
    };
    std::array<SymbolMemo, 2000> symbolMemo{};
    // The last rectangle copied to the chart box (empty before the first).
    QRect lastCopyRect;
    int compositions = 0;
};

// The object record that the stored-object drawing is drawing (its value field: a point mark's time
// stamp in seconds, a route index line's owner route id; a route index line's leg and offset).
struct ObjectRecordBuffer {
    std::int64_t value = 0;
    std::uint32_t ownerRouteId = 0;
    std::int16_t legNumber = 0;
    std::int16_t offsetHundredthsNm = 0;
};

struct OverlayContext {
    QImage* ChartBitmap = nullptr;
    QImage* OverlayBitmap = nullptr;
    QImage* OverviewChartBitmap = nullptr;
    QImage* OverviewBitmap = nullptr;
    const QImage* SymbolBitmap = nullptr;
    QRect OverviewBoxRect;          // client rectangle of the overview panel
    int miniPanelHeight = 0;
    CanvasState chartCanvas;
    CanvasState overlayCanvas;
    CanvasState overviewCanvas;
    // May be absent: the composition then runs without it.
    std::recursive_mutex* OverlayLock = nullptr;
    // The overview chart view (g_mini) and whether the overview follows the main view.
    MapView* g_mini = nullptr;
    bool OverviewFollowsMain = false;
    // The scale ladder (20 scales) for the scale index after a chart database change.
    std::span<const std::uint32_t> scaleLadder;
    bool recentredWhileDrawing = false;
    bool pnChartTimerVisible = false;
    std::string pnChartTimerCaption;

    OverlayInputs in;
    ObjectRecordBuffer objectRecord;
    OverlayHooks hooks;
    WeatherOverlayAccess* weather = nullptr;
    MarineCalculatorAccess* calculator = nullptr;
    BearingListAccess* bearingList = nullptr;
    RouteEngineDisplay* routeEngine = nullptr;
    ChartLightsAccess* lights = nullptr;
    OverlayState state;
};

[[nodiscard]] OverlayContext& overlayContext();
void resetOverlayContextForTesting();

// The chart-bitmap point of a position on the main chart view; false (out unchanged) when the view
// cannot convert it or does not exist.
bool MainViewPoint(GeoPoint position, QPoint* out);
// The position under a chart-bitmap point of the main view; false when it cannot be converted.
bool MainViewPosition(QPoint point, GeoPoint* out);

// A chart-bitmap point as an overlay-bitmap point: PanOffset of the program-wide context added.
[[nodiscard]] QPoint ToOverlayPoint(QPoint chartPoint);

// Truncation toward zero of a real pixel value, held inside 32 bits (NaN gives 0).
[[nodiscard]] std::int32_t TruncPixel(double value);

// The screen angle of a true direction: direction - chart rotation, in radians.
[[nodiscard]] double ScreenAngleRad(double directionDeg, double rotationDeg);

}  // namespace orveld
