// ChartInput: what the operator's mouse, keys and wheel do on the main chart. HandleChartClick is the one
// interpreter of a click in the chart box (gates, the button chains by tool state, the Query tool's pick
// that steps through stacked objects, the default click on targets, the camera mark, NAVTEX, lights and
// alerts, and the zoom step); MapBoxMouseMove keeps ChartMousePoint and CursorPos of the one chart-input
// record, feeds the read-outs, finds what the pointer hovers over and shows or hides the auto-hiding bars;
// FormKeyDown, FormKeyPress and FormMouseWheel are the main window's key table and wheel; UpdateChartCursor
// chooses the pointer shape once per tick and installs it only when it changed.
//
// The class knows no widgets: everything of the window, the views and the tool windows reaches it through
// ChartInputHooks. An empty hook is skipped (a test reads: absent), a tool-row hook that is absent or
// returns false lets the chain go on. The tool rows' functions themselves (route and object editing, the
// navigation tools) are written elsewhere with the shape bool(const ChartClick&).
//
// Thread safety: main thread only. State: the pick, camera, hover, cursor and key state of one instance
// (the main window owns one); the tool state is the program-wide chartInputState().
//
// Example:
//   ChartInput input(hooks);
//   input.MapBoxMouseMove(400, 300);
//   input.HandleChartClick({ChartButton::Left, 400, 300});   // zooms one step in at (400, 300)
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/chartview/MapViewLights.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace orveld {

struct R_typ;
struct NavtexRing;

// Pointer shapes: the program's own cursor numbers, and the three standard shapes.
enum ChartCursor : int {
    kCursorArrow = -2,
    kCursorDrag = -12,
    kCursorHelp = -20,
    kCursorDelete = 5,
    kCursorCut = 6,
    kCursorHook = 7,
    kCursorDelArea = 8,
    kCursorEcdis = 9,
    kCursorEcs = 17,
    kCursorMoveN = 18,
    kCursorMoveNE = 19,
    kCursorMoveE = 20,
    kCursorMoveSE = 21,
    kCursorMoveS = 22,
    kCursorMoveSW = 23,
    kCursorMoveW = 24,
    kCursorMoveNW = 25,
};
// "MOVEW", "ECDIS", "arrow", "drag", "help" ...; "" for an unknown number.
[[nodiscard]] std::string_view ChartCursorName(int cursor);
// The screen test's ten view centres (keys "0" .. "9"), chart-engine units.
[[nodiscard]] GeoPoint ScreenTestPosition(int digit);
[[nodiscard]] inline bool IsEdgeCursor(int cursor) { return cursor >= kCursorMoveN && cursor <= kCursorMoveNW; }

// The tool-bar buttons whose Down state the click dispatch reads.
enum class ChartToolButton {
    Query, Symbol, Track, Ais, Arpa1, Arpa2, Bearing, Calc, RtIndex, Auto, Navtex, Route, PickRt, AddRt, Camera
};

// The windows the bottom-edge test of the pointer looks at (top edge in chart-box pixels).
struct ChartCursorInputs {
    int x = 0, y = 0;           // ChartMousePoint
    int width = 0, height = 0;  // MapPanel
    bool routeBar = false, symbolBar = false, lineBar = false;
    bool routeBtn = false, verticalToolBar = false;
    std::span<const int> bottomWindowTops;   // tops of the visible windows near the bottom
    bool areaSelectActive = false;
    int dataTransferFunction = 0;
    int restrictionState = 0;
    bool queryBtn = false, rtIndexBtn = false;
    int deleteMode = 0;
    bool trackCutPick = false, trackColourPick = false, symbolPlacing = false, symbolMoving = false;
    int movingSymbolId = 0;
    int bearingListPick = -2;   // -2 not picking; else the picked bearing (-1 none)
    int calculatorPick = -2;    // the same for the calculator's re-anchor
    int selectKind = 0;
    bool pickOrAddRt = false, showAllRoutesSelect = false;
    int routeEditState = 0, lineOperation = 0;
    int editPointCount = 0, grabbedPoint = -1;
    bool mouseMoved = false;
};
struct ChartCursorChoice {
    int cursor = kCursorEcdis;
    bool openRouteBar = false;   // the route bar opens; the pointer stays as it is
};
// The pointer shape for the inputs (the first rule that applies).
[[nodiscard]] ChartCursorChoice ChooseChartCursor(const ChartCursorInputs& in);

// The panels the mouse move shows and hides.
enum class ChartPanelId { ToolBar1, ToolBar2, Logo, MainPanel, SlavePanel };

struct ChartInputHooks : HookSet<ChartInputHooks> {
    // ---- services ------------------------------------------------------------------------------------
    std::function<void()> ReportOperatorActivity;
    std::function<bool(bool general, bool byNumber, int number)> AcknowledgeAlerts;
    std::function<bool()> SystemReady;
    std::function<int()> ScreenWidth;
    std::function<bool(ChartToolButton)> ButtonDown;
    std::function<bool(int x, int y)> CenterOnScreenPoint;
    std::function<bool(int x, int y, GeoPoint* out)> ScreenToGeoPoint;
    std::function<void()> BeginUpdate;
    std::function<void()> EndUpdate;
    std::function<void()> SetChartScale;            // applies chartDisplayValues().ScaleIndex
    std::function<void()> ResetChartChangeSeconds;
    std::function<void()> ReleaseAuto;              // both Auto buttons up (own-ship following off)
    std::function<void()> PressAuto;                // both Auto buttons down, no action run
    std::function<int()> AutoButtonImage;           // 16, or 34 (a right click zooms out like the button)
    std::function<void()> ZoomIn;                   // the zoom buttons' handlers, left button
    std::function<void()> ZoomOut;
    std::function<void()> SetCursorToChartCentre;
    std::function<void()> FocusZoomPanel;
    std::function<void(bool fullCycle)> RefreshDisplay;
    std::function<void()> SetOverlayRedrawRequest;
    std::function<bool(int button, int x, int y)> PickLight;
    std::function<int()> CurrentRouteEditState;     // 0 none, 1 loaded, 2 drawing, 3 editing
    std::function<int()> MonitoredRouteEditState;
    std::function<const R_typ*()> MonitoredRoute;   // null: none
    std::function<bool(int index, bool skipHorizontalCheck)> IsTargetVisible;
    std::function<void(int index)> ShowTarget;      // select it and show it in the target dialog
    std::function<bool(GeoPoint)> SetMetricsPoint;  // the manual-update window took the position
    std::function<std::array<int, 2>()> OwnShipScreen;   // own ship in chart-box pixels

    // ---- rows of the click chains written elsewhere: true when the click was taken ----------------------
    using Row = std::function<bool(const ChartClick&)>;
    Row RouteEngineClick;        // writes CursorPos into the route-engine dialog; never takes the click
    Row DockingAnchorClick;
    Row AreaSelectClick;
    Row DeletePick;
    Row RestrictionDeleteClick;  // false when the route-engine dialog is not shown (DeleteMode is reset)
    Row TrackCutClick;           // the track dialog's cut waits for this click
    Row TrackColourPickClick;
    Row PlaceSymbolClick;
    Row MoveSymbolClick;
    Row SelectForEditingClick;
    Row RestrictionLineClick;
    Row CalculatorLopClick;
    Row BearingListReanchorClick;
    Row CalculatorReanchorClick;
    Row BearingToolClick;        // left, right and middle click of the bearing tool
    Row StationLinkClick;
    Row TwoClickShapeClick;
    Row AppendPointClick;
    Row MovePointClick;
    Row IndexLineClick;
    Row MonitoredRouteClick;     // rejoin and next waypoint of the monitored route
    Row TidePiracyClick;         // tide station or piracy report under the pointer
    // Right chain.
    Row RestrictionEndClick;
    Row ReverseRoutePickClick;   // the route pick of a right click (SelectKind 2, DeleteMode not 2)
    Row RouteOkClick;            // RtOkExecute
    Row SymbolOkClick;           // btnSyOk down and SyOkExecute
    Row LineOkClick;             // btnLiOk down and LiOkExecute
    Row ReleaseReanchorClick;    // bearing list's or calculator's re-anchor button down: release it
    Row RemoveWaypointClick;     // the route edit with no point grabbed
    Row RemoveLinePointClick;
    Row AreaSelectCancelClick;
    std::function<bool()> CancelAreaPick;           // Escape: ends an area pick (true when one ran)
    Row IndexLineDeleteClick;
    Row CheckWaypointRangeClick;
    std::function<bool()> LineBarShown;
    std::function<int()> GrabbedPoint;              // -1 none

    // ---- the Query tool ---------------------------------------------------------------------------------
    // The user-object pick of a code (405 .. 408 symbols and shapes, 402 route, 403 line/area, 401 track);
    // true when it found an object (the picked record's id and kind then through PickedObject).
    std::function<bool(int code)> PickUserObjects;
    // A route buffer's waypoint pick (0 monitored, 1 alternative); true when found; aux: an auxiliary point.
    std::function<bool(int buffer, bool* aux)> PickRouteBuffer;
    struct PickedObjectInfo {
        std::uint32_t id = 0;
        int kind = 0;
        int symbol = 0;
    };
    std::function<PickedObjectInfo()> PickedObject;
    std::function<void()> ShowQueryDialog;
    std::function<void()> HideQueryDialog;
    std::function<void(int ringSlot)> ShowOwnTrackPoint;
    std::function<int(int x, int y)> OwnTrackPointAt;  // ring slot within 10 px, -1 none
    std::function<bool()> SetDrButtonDown;
    std::function<void(GeoPoint)> StartDeadReckoningAt;
    std::function<bool(int dx, int dy)> ShowOverlayFeatures;   // the information overlay's inspector
    std::function<void(GeoPoint, const std::string& caption)> ShowChartObjects;
    std::function<void()> EndQueryTool;
    std::function<bool(int index)> ExcludedByHideB;  // "ais_hideB" and a class B record not shown anyway

    // ---- NAVTEX -----------------------------------------------------------------------------------------
    std::function<bool()> ShowNavtex;               // "show_navtex"
    std::function<bool()> NavtexWindowShown;
    std::function<bool(int x, int y)> ToggleNavtexStations;   // true when one toggled
    std::function<NavtexRing*()> NavtexMessages;
    std::function<int(int message)> NavtexMessageFlags;       // 1 shown, 2 second state, 4 third state
    std::function<bool(int message)> ShowNavtexMessage;       // false: no row for it

    // ---- the common tail and the middle click ------------------------------------------------------------
    std::function<void(GeoPoint)> WeatherFollowClick;
    std::function<void(GeoPoint)> WeatherFollowPan;   // the chart's new centre after a key pan
    std::function<void()> ResortObjectList;

    // ---- mouse move -------------------------------------------------------------------------------------
    std::function<int()> ChartAreaWidth;
    std::function<bool()> TakeZoomPanelHover;       // true once after the pointer left the zoom panel
    std::function<void()> UpdateScalePanel;
    std::function<void()> ClearWaypointGridMark;
    std::function<void(GeoPoint)> WeatherReadout;
    std::function<void(int x, int y, GeoPoint)> RubberBand;      // the drawn route's or line's next point
    std::function<void(int x, int y, GeoPoint)> MoveGrabbedPoint;
    std::function<void()> UpdateTideValues;
    std::function<void(GeoPoint)> ShowCursorPosition;
    std::function<void(GeoPoint)> UpdateReadouts;
    std::function<bool()> LightHoverEnabled;        // rbBase not chosen and chart item 11 checked
    std::function<std::span<const TChartLightEntry>()> Lights;
    std::function<int(int x, int y)> InfoLabelAt;   // -1 none
    std::function<bool()> CursorFollowers;          // bearing end free, index line, re-anchor, anchor grab
    std::function<bool(int which)> HideChecked;     // 0 ckHide, 1 ckHide2, 2 ckHideX
    std::function<bool(ChartPanelId)> PanelVisible;
    std::function<void(ChartPanelId, bool)> SetPanelVisible;
    std::function<int(ChartPanelId)> PanelWidth;
    std::function<int(ChartPanelId)> PanelHeight;
    std::function<bool()> VerticalToolBar;
    std::function<int()> ScreenHeight;
    std::function<bool()> TrackControlArmedActive;
    std::function<void()> LayoutPanels;

    // ---- overview ---------------------------------------------------------------------------------------
    std::function<bool()> OverviewExists;
    std::function<int()> MiniPanelHeight;
    std::function<int()> OverviewScaleIndex;
    std::function<void(int index)> SetOverviewScale;
    std::function<void()> CentreOverviewOnOwnShip;
    std::function<bool()> OverviewFollowsMain;
    std::function<int()> OverviewWidth;
    std::function<void(int dx, int dy)> DrawOverviewFrame;        // the main view's frame shifted by (dx, dy)
    // The main view's centre moved by the overview offset (both Auto buttons released by the caller).
    std::function<void(int dx, int dy)> MoveMainByOverviewOffset;

    // ---- keys -------------------------------------------------------------------------------------------
    std::function<bool()> EntryFieldFocused;        // one of the numeric entry fields has the focus
    std::function<bool()> EntryFieldFocusedForPress;
    std::function<bool()> VideoSwitched;
    std::function<void()> RestoreMonitorVideoInput;
    std::function<bool()> CrossPanelShown;
    std::function<int()> ChartWidth;
    std::function<int()> ChartHeight;
    std::function<bool()> LogDateDropped;
    std::function<bool()> HorizontalKeysTaken;      // a track bar has the focus or the offset panel is shown
    std::function<bool()> AnyListDropped;           // one of the selectors of the Up/Down gate
    std::function<void(std::string_view command)> Execute;   // a window command by name
    std::function<int()> Daylight;                  // 0 day, 1 dusk, 2 night
    std::function<void(int)> SetDaylight;           // mirrored into both selectors, DaylightChange
    std::function<std::int64_t()> ShipTime;         // seconds
    std::function<double()> OwnSog;
    std::function<void()> MarkTrackPoint;           // TrackMarkPending
    std::function<void(int key)> HandleMarkKey;
    std::function<void(bool stopped)> SetHeartbeatStopped;
    std::function<void(int key, bool sender)> KeyTail;
    std::function<bool(GeoPoint)> SetCenter;        // the main view's centre (true on success)
    std::function<void(int letter)> ScreenTestPaint;  // 'A' .. 'E'
    std::function<void(bool enter)> ScreenTestEnterLeave;
    std::function<void()> ScreenTestApply;
    std::function<void()> HideScreenTestPanel;
    std::function<int(int which)> WheelFieldFocused;  // 0 none, else the focused numeric field's up-down
    std::function<void(int which, int step)> StepWheelField;
    std::function<bool()> WheelZoom;                // "wheel_zoom"
    std::function<void()> ArmZoomFrame;
    std::function<void()> StartPlaceNameLookup;     // F3

    // ---- pointer ----------------------------------------------------------------------------------------
    std::function<ChartCursorInputs()> CursorInputs;
    std::function<void(int cursor)> InstallCursor;
    std::function<void()> OpenRouteBar;
};

// Virtual-key codes of the key table.
namespace vk {
inline constexpr int Back = 8, Return = 13, Escape = 27, Space = 32, Prior = 33, Next = 34, Home = 36, Left = 37,
                     Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, Multiply = 106, Add = 107,
                     Subtract = 109, Divide = 111, F1 = 112, F12 = 123;
}
enum KeyShift : unsigned { kShiftKey = 1, kAltKey = 2, kCtrlKey = 4 };

class ChartInput {
public:
    explicit ChartInput(ChartInputHooks hooks) : m_hooks(std::move(hooks)) {}
    ChartInputHooks& hooks() { return m_hooks; }

    void HandleChartClick(const ChartClick& click);
    void MapBoxMouseMove(int x, int y);
    void HandleOverviewClick(ChartButton button);
    // The overview box: a left press while the overview follows the main view is handled on release, as a
    // click or, after a drag of more than 10 pixels, as a move of the main view.
    void MiniBoxMouseDown(ChartButton button, int x, int y);
    void MiniBoxMouseMove(int x, int y);
    void MiniBoxMouseUp(ChartButton button, int x, int y);
    // Returns true when the key was used (Key set to 0).
    bool FormKeyDown(int key, unsigned shift, bool sender = true);
    void FormKeyPress(char ch);
    void FormMouseWheel(int wheelDelta);
    // The pointer step of the 100 ms tick.
    void UpdateChartCursor();

    // ---- state other parts read ---------------------------------------------------------------------------
    struct State {
        std::uint32_t LastShownObjectId = 0;   // 272727 while an own-track point is shown
        GeoPoint QueryPosition{};
        int QueryHitPoint = 0;                 // hit point number + 1 of a route pick
        int CameraTarget = -1;
        bool CameraHold = false;
        std::string CameraObjectText1, CameraObjectText2;
        bool CameraPanResetPending = false;
        int CameraTargetScreenX = -10000, CameraTargetScreenY = -10000;
        GeoPoint CameraAimPos{};
        int NavtexLastHit = -1;
        int HoveredLight = -1;
        int HoveredWaypoint = -1;
        int HoveredLabel = -1;
        int HoveredTarget = -1;
        bool LightLabelHover = false;
        bool WaypointHover = false;
        bool TargetHover = false;
        bool MouseMoved = false;
        int ChartCursor = kCursorEcdis;
        int CursorInstallCount = 0;
        bool ScreenTestMode = false;
        std::int64_t LastTrackMarkTime = 0;
        bool LastTrackMarkSet = false;
        unsigned LastKeyShift = 0;
        int KeyboardX = 0, KeyboardY = 0;      // the keyboard point of the numpad click keys
        bool OverviewButtonHeld = false;
        bool OverviewDragStarted = false;
        int OverviewPressX = 0, OverviewPressY = 0;
        int OverviewDragX = 0, OverviewDragY = 0;
    };
    [[nodiscard]] const State& state() const { return m_state; }
    State& mutableState() { return m_state; }

    // Pieces of the click (public so that tests and the other tool parts reach them).
    void ObjectPick(const ChartClick& click);
    void DefaultLeftClick(const ChartClick& click);
    void DefaultRightClick(const ChartClick& click);
    bool NavtexMessagePick();
    // "Chart Object Inspector at  " latitude "   " longitude.
    [[nodiscard]] static std::string ChartObjectInspectorCaption(GeoPoint position);

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a) const
    {
        if (f) f(std::forward<A>(a)...);
    }
    [[nodiscard]] bool down(ChartToolButton b) const { return m_hooks.ButtonDown && m_hooks.ButtonDown(b); }
    [[nodiscard]] bool row(const ChartInputHooks::Row& r, const ChartClick& c) const { return r && r(c); }
    [[nodiscard]] bool acknowledged() const { return m_hooks.AcknowledgeAlerts && m_hooks.AcknowledgeAlerts(true, false, 0); }
    [[nodiscard]] int routeState() const { return m_hooks.CurrentRouteEditState ? m_hooks.CurrentRouteEditState() : 0; }
    [[nodiscard]] bool pickLight(int button) const;
    bool centreOn(int x, int y);
    void panTo(int x, int y, bool byClick);
    void leftChain(const ChartClick& click, bool nearOwnShip);
    void rightChain(const ChartClick& click);
    void middleClick(const ChartClick& click);
    void commonTail(const ChartClick& click);
    bool toggleCameraHoldAt();
    void hover();
    void autoHide(int x, int y);
    void pan(int dx, int dy);

    ChartInputHooks m_hooks;
    State m_state;
    bool m_nearOwnShip = false;
};

}  // namespace orveld
