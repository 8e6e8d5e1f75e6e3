/*
 * Turns pointer moves, clicks, wheel steps and keys into chart actions, nearly all of them carried
 * out by the callbacks in m_hooks. MapBoxMouseMove stores the pointer and its chart position in
 * chartInputState(); UpdateChartCursor then picks a cursor and keeps it in m_state, and
 * HandleChartClick reads that stored cursor to tell an edge pan from a click on the chart. Other
 * clicks run down a chain per button, where the order of the handlers is their priority. Keys feed
 * the same click and pan routines, so a change to a chain also changes what the keyboard does.
 */
#include "chartprogram/overlays/ChartInput.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orveld {

namespace {

// Stored in LastShownObjectId when a point of the own track was shown, so that the next ObjectPick
// passes over the own track and goes on to what lies beneath. It shares the field with the ids of
// picked objects.
constexpr std::uint32_t kOwnTrackShownId = 272727;
constexpr int kPick = 10;          // |dx| <= 10 and |dy| <= 10
constexpr int kTargetPick = 12;    // |dx| < 12 and |dy| < 12
constexpr int kHover = 20;         // |dx| < 20 and |dy| < 20

// The limit itself is a hit here but a miss in closer: with kPick a pointer 10 pixels off still
// hits, while with kTargetPick 12 pixels off misses and 11 hits. Each axis is tested alone, so the
// reach is a square and 10 off on both axes is a hit as well.
bool within(int ax, int ay, int bx, int by, int d) { return std::abs(ax - bx) <= d && std::abs(ay - by) <= d; }
bool closer(int ax, int ay, int bx, int by, int d) { return std::abs(ax - bx) < d && std::abs(ay - by) < d; }

}  // namespace

// The views point at string literals and stay valid for the whole run. A value without a case
// gives an empty view.
std::string_view ChartCursorName(int cursor)
{
    switch (cursor) {
    case kCursorArrow: return "arrow";
    case kCursorDrag: return "drag";
    case kCursorHelp: return "help";
    case kCursorDelete: return "DELETE";
    case kCursorCut: return "CUT";
    case kCursorHook: return "HOOK";
    case kCursorDelArea: return "DELAREA";
    case kCursorEcdis: return "ECDIS";
    case kCursorEcs: return "ECS";
    case kCursorMoveN: return "MOVEN";
    case kCursorMoveNE: return "MOVENE";
    case kCursorMoveE: return "MOVEE";
    case kCursorMoveSE: return "MOVESE";
    case kCursorMoveS: return "MOVES";
    case kCursorMoveSW: return "MOVESW";
    case kCursorMoveW: return "MOVEW";
    case kCursorMoveNW: return "MOVENW";
    default: return "";
    }
}

// A digit outside 0 to 9 is clamped to the nearest end, so 12 gives the last entry instead of
// reading past the table.
GeoPoint ScreenTestPosition(int digit)
{
    static constexpr GeoPoint kPositions[10] = {
        {-60642000, 179440151}, {-60642000, 180357000}, {-60265000, 180357000}, {-59870000, 180357000},
        {-60642000, 180044000}, {-60265000, 180044000}, {-59870000, 180044000}, {-60642000, 179739000},
        {-60265000, 179739000}, {-59870000, 179739000},
    };
    return kPositions[std::clamp(digit, 0, 9)];
}

// Works from its inputs alone, so the same inputs give the same choice. The edges are tested left,
// right, top, bottom, and the first match returns, which gives the corners to the side edges. With
// W = 1000 and H = 800, (10, 100) gives north-west, (10, 650) south-west since 650 > 600, and
// (300, 10) plain north since 300 lies between 267 and 733.
ChartCursorChoice ChooseChartCursor(const ChartCursorInputs& in)
{
    ChartCursorChoice out;
    const int x = in.x, y = in.y, W = in.width, H = in.height;
    // Edges first: a click there pans whatever tool is chosen.
    if (x < 20 || (in.routeBar && x < 48 && y < 420) || (in.symbolBar && x < 48 && y < 804) || (in.lineBar && x < 48 && y < 488)) {
        // With the route button down and no bar open, the left strip above y = 390 opens the route
        // bar instead of panning. Without a bar the outer test lets only x < 20 through, so the
        // strip is 20 pixels wide here.
        if (in.routeBtn && !in.symbolBar && !in.lineBar && !in.routeBar && y < 390 && !in.verticalToolBar) {
            out.openRouteBar = true;
            out.cursor = 0;
            return out;
        }
        out.cursor = y < 200 ? kCursorMoveNW : y > H - 200 ? kCursorMoveSW : kCursorMoveW;
        return out;
    }
    if (x > W - 20) {
        out.cursor = y < 200 ? kCursorMoveNE : y > H - 200 ? kCursorMoveSE : kCursorMoveE;
        return out;
    }
    if (y < 20) {
        out.cursor = x < 267 ? kCursorMoveNW : x > W - 267 ? kCursorMoveNE : kCursorMoveN;
        return out;
    }
    // The bottom edge also begins 40 pixels above each window docked there and reaches down from
    // that height across the full width. With H = 800 it starts at y = 781, and a window top of
    // 700 raises that to 661.
    bool bottom = y > H - 20;
    for (int top : in.bottomWindowTops) bottom = bottom || y > top - 40;
    if (bottom) {
        out.cursor = x < 267 ? kCursorMoveSW : x > W - 267 ? kCursorMoveSE : kCursorMoveS;
        return out;
    }
    // The first condition that holds decides, so the order of the tests is the priority of the
    // tools. For the two list picks -2 means that no pick is running; -1 gives the arrow and an
    // index from 0 up gives the drag cursor.
    int c = kCursorEcdis;
    const int dm = in.deleteMode;
    if (in.areaSelectActive) c = in.dataTransferFunction == 3 ? kCursorDelArea : kCursorDrag;
    else if (in.restrictionState == 2) c = kCursorDelArea;
    else if (in.queryBtn) c = kCursorHelp;
    else if (in.rtIndexBtn) c = kCursorArrow;
    else if (dm == 1 || dm == 3 || dm == 5 || dm == 7) c = kCursorDelete;
    else if (dm == 2) c = kCursorHook;
    else if (in.trackCutPick) c = kCursorCut;
    else if (in.trackColourPick) c = kCursorDrag;
    else if (in.symbolPlacing) c = kCursorArrow;
    else if (in.symbolMoving) c = in.movingSymbolId > 0 ? kCursorDrag : kCursorArrow;
    else if (in.bearingListPick != -2) c = in.bearingListPick >= 0 ? kCursorDrag : kCursorArrow;
    else if (in.calculatorPick != -2) c = in.calculatorPick >= 0 ? kCursorDrag : kCursorArrow;
    else if (in.selectKind == 1 || in.selectKind == 3) c = kCursorHook;
    else if (in.selectKind == 2 && in.pickOrAddRt && in.showAllRoutesSelect) c = kCursorHook;
    else if (in.routeEditState == 2 || in.routeEditState == 3 || in.lineOperation == 2 || in.lineOperation == 3) c = kCursorArrow;
    // An arrow from any branch above turns into the drag cursor once there are points being
    // edited, except while points are to be moved (state 3) and none is grabbed. With three
    // points, state 2 gives drag; state 3 gives the arrow with grabbedPoint -1 and drag with
    // grabbedPoint 1.
    if (c == kCursorArrow && in.editPointCount > 0 && !((in.routeEditState == 3 || in.lineOperation == 3) && in.grabbedPoint == -1))
        c = kCursorDrag;
    // Movement changes the default cursor only; a cursor chosen by a tool stays as it is.
    if (in.mouseMoved && c == kCursorEcdis) c = kCursorEcs;
    out.cursor = c;
    return out;
}

// Asks the hook for fresh inputs and installs the chosen cursor when it differs from the stored
// one. HandleChartClick and MapBoxMouseMove act on the stored value, so after a move or a change
// of tool this has to run before an edge click can be told from an ordinary one.
void ChartInput::UpdateChartCursor()
{
    if (!m_hooks.CursorInputs) return;
    // Before the pointer was first over the chart there is no point to choose by.
    if (chartInputState().ChartMouseX < 0) return;
    ChartCursorInputs in = m_hooks.CursorInputs();
    // One choice uses up the movement: the next call without a new movement falls back from the
    // ECS cursor to the ECDIS one. The early returns above leave the flag set for a later call.
    in.mouseMoved = m_state.MouseMoved;
    m_state.MouseMoved = false;
    const ChartCursorChoice choice = ChooseChartCursor(in);
    // Returns before anything is stored, so the cursor installed last stays in force and the 0 in
    // the choice is not installed.
    if (choice.openRouteBar) {
        call(m_hooks.OpenRouteBar);
        return;
    }
    if (choice.cursor == m_state.ChartCursor) return;
    m_state.ChartCursor = choice.cursor;
    ++m_state.CursorInstallCount;
    call(m_hooks.InstallCursor, choice.cursor);
}

// The position is in engine units and is converted to record units before formatting. y gives the
// latitude and x the longitude, which the last argument of FormatLatLon selects.
std::string ChartInput::ChartObjectInspectorCaption(GeoPoint position)
{
    char lat[kLatLonTextSize];
    char lon[kLatLonTextSize];
    FormatLatLon(engineToRecordUnits(position.y), lat, false);
    FormatLatLon(engineToRecordUnits(position.x), lon, true);
    return std::string("Chart Object Inspector at  ") + lat + "   " + lon;
}

// Looks at the stored pointer position, not at the click's own coordinates, which can differ when
// the click came from a key. The callers pass 0 for a left click and 1 for a right one.
bool ChartInput::pickLight(int button) const
{
    const ChartInputState& s = chartInputState();
    return m_hooks.PickLight && m_hooks.PickLight(button, s.ChartMouseX, s.ChartMouseY);
}

// The count of seconds since the chart change restarts only when the chart was really centred;
// without the hook, or when it refuses, the result is false and nothing else happens.
bool ChartInput::centreOn(int x, int y)
{
    if (!m_hooks.CenterOnScreenPoint || !m_hooks.CenterOnScreenPoint(x, y)) return false;
    call(m_hooks.ResetChartChangeSeconds);
    return true;
}

// A pan centres the chart on a screen point; the weather graph at "Map Center" follows the new centre (an edge
// click is a click on the chart as well, so it may also end "Cursor Pos").
void ChartInput::panTo(int x, int y, bool byClick)
{
    // The chart position has to be read before the chart moves, because afterwards the same screen
    // point stands for another place.
    GeoPoint centre{};
    const bool known = m_hooks.ScreenToGeoPoint && m_hooks.ScreenToGeoPoint(x, y, &centre);
    // centreOn stands first in the test, so the chart is moved even when the position is not
    // known; just the weather hook is then left out.
    if (!centreOn(x, y) || !known) return;
    call(byClick ? m_hooks.WeatherFollowClick : m_hooks.WeatherFollowPan, centre);
}

// ---- clicks --------------------------------------------------------------------------------------------

void ChartInput::HandleChartClick(const ChartClick& click)
{
    // Reported ahead of all checks, so even a click that is dropped below counts as activity of
    // the operator.
    call(m_hooks.ReportOperatorActivity);
    if (!m_hooks.SystemReady || !m_hooks.SystemReady()) return;
    if (m_hooks.ScreenWidth && click.x > m_hooks.ScreenWidth()) return;
    // A middle click that acknowledged() takes ends here. Left and right clicks ask the same much
    // later, just before they would change the scale, so that tools and targets come first.
    if (click.button == ChartButton::Middle && acknowledged()) return;
    // The cursor stored last decides, not the click's coordinates. An edge cursor therefore turns
    // a click of any button, and one made by a key, into a pan.
    if (IsEdgeCursor(m_state.ChartCursor)) {
        panTo(click.x, click.y, true);
        call(m_hooks.ReleaseAuto);
        call(m_hooks.SetCursorToChartCentre);
        return;
    }
    // Measured from the click's own coordinates, at most 11 pixels off on each axis, and left
    // false without the hook. Only the left chain makes use of it.
    bool nearOwnShip = false;
    if (m_hooks.OwnShipScreen) {
        const auto own = m_hooks.OwnShipScreen();
        nearOwnShip = closer(click.x, click.y, own[0], own[1], kTargetPick);
    }
    switch (click.button) {
    case ChartButton::Left: leftChain(click, nearOwnShip); break;
    case ChartButton::Right: rightChain(click); break;
    case ChartButton::Middle: middleClick(click); break;
    }
}

// Offers the click to one tool after another; a handler that returns true has taken it and ends
// the chain, so moving a line changes which tool wins. The answer of RouteEngineClick is ignored
// on purpose of the flow: the chain goes on after it in any case.
void ChartInput::leftChain(const ChartClick& c, bool nearOwnShip)
{
    ChartInputState& s = chartInputState();
    (void)row(m_hooks.RouteEngineClick, c);   // continues
    if (row(m_hooks.DockingAnchorClick, c)) return;
    if (row(m_hooks.AreaSelectClick, c)) return;
    // The query tool takes the click whether or not it finds something, so none of the modes below
    // is reached while its button is down.
    if (down(ChartToolButton::Query)) {
        ObjectPick(c);
        return;
    }
    if ((s.DeleteMode == 1 || s.DeleteMode == 3 || s.DeleteMode == 5) && row(m_hooks.DeletePick, c)) return;
    // A click that RestrictionDeleteClick does not take ends mode 7 and then goes on down the
    // chain as an ordinary click. Modes 1, 3 and 5 above stay on after such a miss.
    if (s.DeleteMode == 7) {
        if (row(m_hooks.RestrictionDeleteClick, c)) return;
        s.DeleteMode = 0;
    }
    if (s.TrackCutPick && row(m_hooks.TrackCutClick, c)) return;
    if (s.TrackColourPick && row(m_hooks.TrackColourPickClick, c)) return;
    if (s.SymbolPlacing && row(m_hooks.PlaceSymbolClick, c)) return;
    if (s.SymbolMoving && row(m_hooks.MoveSymbolClick, c)) return;
    if (s.SelectKind != 0 && row(m_hooks.SelectForEditingClick, c)) return;
    if (row(m_hooks.RestrictionLineClick, c)) return;
    if (row(m_hooks.CalculatorLopClick, c)) return;
    if (row(m_hooks.BearingListReanchorClick, c)) return;
    if (row(m_hooks.CalculatorReanchorClick, c)) return;
    if (down(ChartToolButton::Bearing) && !s.MobActive && row(m_hooks.BearingToolClick, c)) return;
    if (row(m_hooks.StationLinkClick, c)) return;
    const bool lineBar = m_hooks.LineBarShown && m_hooks.LineBarShown();
    if (lineBar && s.EditBusy && s.LineKind >= 2 && row(m_hooks.TwoClickShapeClick, c)) return;
    // Read after the handlers above have declined, so it is the state as they left it. State 2
    // appends points and state 3 moves them, for routes as for the LineOperation of lines.
    const int rs = routeState();
    if ((rs == 2 || s.LineOperation == 2) && row(m_hooks.AppendPointClick, c)) return;
    if ((rs == 3 || s.LineOperation == 3) && row(m_hooks.MovePointClick, c)) return;
    if (down(ChartToolButton::RtIndex) && row(m_hooks.IndexLineClick, c)) return;
    (void)nearOwnShip;
    // While a route is edited (state 2 and up) the light is tried here, and DefaultLeftClick does
    // not ask again; below state 2 it asks itself, after the targets. m_nearOwnShip carries the
    // result over because DefaultLeftClick takes nothing but the click.
    if (rs < 2 || !pickLight(0)) {
        m_nearOwnShip = nearOwnShip;
        DefaultLeftClick(c);
    }
}

// Searches in a fixed order: user objects and route buffers, own track, past AIS positions,
// overlay features and, when none of these answers, the chart's own objects. The object shown last
// is remembered between clicks, which lets repeated clicks at one spot reach the ones below it.
void ChartInput::ObjectPick(const ChartClick& c)
{
    ChartInputState& s = chartInputState();
    for (int pass = 0; pass < 2; ++pass) {
        if (acknowledged()) return;
        call(m_hooks.HideQueryDialog);
        s.PickFound = false;
        bool aux = false;
        const auto pickedId = [&] { return m_hooks.PickedObject ? m_hooks.PickedObject().id : 0u; };
        // A found object that is the one shown last does not count: repeated clicks step down the stack.
        const auto run = [&](bool found) {
            if (found && pickedId() == m_state.LastShownObjectId) found = false;
            s.PickFound = found;
            return found;
        };
        bool found = false;
        if (down(ChartToolButton::Symbol) && m_hooks.PickUserObjects)
            for (int code : {405, 406, 407, 408})
                if (!found) found = run(m_hooks.PickUserObjects(code));
        // The flag a hit returns counts only when run accepts the hit; a hit on the object shown
        // last leaves aux false.
        for (int buffer = 0; buffer < 2 && !found && m_hooks.PickRouteBuffer; ++buffer) {
            bool a = false;
            found = run(m_hooks.PickRouteBuffer(buffer, &a));
            aux = found && a;
        }
        if (!found && (down(ChartToolButton::Symbol) || s.LineOperation == 3) && m_hooks.PickUserObjects)
            found = run(m_hooks.PickUserObjects(403));
        if (!found && down(ChartToolButton::Track) && m_hooks.PickUserObjects) found = run(m_hooks.PickUserObjects(401));
        // A route hit with its flag set keeps the QueryPosition stored before; in all other cases
        // it becomes the cursor's chart position. StartDeadReckoningAt below receives this value.
        if (!aux) m_state.QueryPosition = s.CursorPos;
        if (found) {
            const auto picked = m_hooks.PickedObject ? m_hooks.PickedObject() : ChartInputHooks::PickedObjectInfo{};
            m_state.LastShownObjectId = picked.id;
            // With the dead reckoning button down, a picked object of this kind and symbol ends
            // the query tool and becomes the starting point, and no dialog is shown.
            if (picked.kind == 5 && picked.symbol == 54 && m_hooks.SetDrButtonDown && m_hooks.SetDrButtonDown()) {
                call(m_hooks.EndQueryTool);
                call(m_hooks.StartDeadReckoningAt, m_state.QueryPosition);
            } else {
                call(m_hooks.ShowQueryDialog);
            }
            s.PickFound = false;
            return;
        }
        if (m_state.LastShownObjectId != kOwnTrackShownId && m_hooks.OwnTrackPointAt) {
            const int slot = m_hooks.OwnTrackPointAt(s.ChartMouseX, s.ChartMouseY);
            if (slot >= 0) {
                m_state.LastShownObjectId = kOwnTrackShownId;
                call(m_hooks.ShowOwnTrackPoint, slot);
                call(m_hooks.SetOverlayRedrawRequest);
                return;
            }
        }
        // Nothing new under the pointer: a second pass accepts the object shown before.
        const std::uint32_t last = m_state.LastShownObjectId;
        // Forgetting the id is what lets the second pass accept the object. If 7 is the sole
        // object there, the first click shows it; the second click rejects 7 in pass 0, clears the
        // id and shows 7 again in pass 1. If the own track was shown last there is no second pass,
        // but the id is cleared all the same, so the next click may show the track again.
        m_state.LastShownObjectId = 0;
        if (pass == 0 && last != 0 && last != kOwnTrackShownId && pickedId() == last) continue;
        break;
    }
    if (down(ChartToolButton::Ais)) {
        TargetTable& targets = targetTable();
        for (int i = 0; i < kTargetSlotCount; ++i) {
            const Arpa_typ& t = targets[i];
            if (t.id == -1 || (m_hooks.IsTargetVisible && !m_hooks.IsTargetVisible(i, false))) continue;
            if (m_hooks.ExcludedByHideB && m_hooks.ExcludedByHideB(i)) continue;
            // Starts at 1, so point 0 of a track is not tested here, and stops at kTrackPoints so
            // that a larger track_count cannot lead past the array.
            for (int k = 1; k < t.track_count && k < kTrackPoints; ++k)
                if (within(t.track_screen[static_cast<std::size_t>(k)].x, t.track_screen[static_cast<std::size_t>(k)].y, s.ChartMouseX, s.ChartMouseY, kPick)) {
                    call(m_hooks.ShowTarget, i);
                    return;
                }
        }
    }
    if (m_hooks.ShowOverlayFeatures) {
        const int w = m_hooks.ChartWidth ? m_hooks.ChartWidth() : 0, h = m_hooks.ChartHeight ? m_hooks.ChartHeight() : 0;
        // Passes the click relative to the middle of the chart with y pointing up: on a chart of
        // 1000 by 800, a click at (600, 300) becomes (100, 100).
        if (m_hooks.ShowOverlayFeatures(c.x - w / 2, h / 2 - c.y)) return;
    }
    call(m_hooks.ShowChartObjects, s.CursorPos, ChartObjectInspectorCaption(s.CursorPos));
    s.PickFound = false;
}

// Returns false, changing nothing, unless the camera button is down and the pointer is within 10
// pixels of the aim point. Ending the hold also drops the target, while starting it leaves
// CameraTarget alone. During a hold MapBoxMouseMove keeps the aim point at the pointer, so a
// further click that gets this far ends the hold.
bool ChartInput::toggleCameraHoldAt()
{
    const ChartInputState& s = chartInputState();
    if (!down(ChartToolButton::Camera) ||
        !within(s.ChartMouseX, s.ChartMouseY, m_state.CameraTargetScreenX, m_state.CameraTargetScreenY, kPick))
        return false;
    m_state.CameraHold = !m_state.CameraHold;
    if (!m_state.CameraHold) m_state.CameraTarget = -1;
    m_state.CameraObjectText1.clear();
    m_state.CameraObjectText2.clear();
    m_state.CameraPanResetPending = true;
    return true;
}

// Tries own ship, targets, camera, NAVTEX, route, tides, metrics and lights in turn and returns as
// soon as one of them acts. A click that nothing takes zooms in one step on its point, and only
// that way leads to commonTail.
void ChartInput::DefaultLeftClick(const ChartClick& c)
{
    ChartInputState& s = chartInputState();
    TargetTable& targets = targetTable();
    // Own ship is picked only when its AIS transponder has told the program about it: without that the slot
    // is empty and the dialog would show MMSI 000000000 at 0 N 0 E (found at 1:10 000 000, where every
    // target label piles up on own ship). The targets under the click are then looked at instead.
    const bool ownAisKnown = targets[kOwnAisSlot].ais_mmsi != 0;
    if (down(ChartToolButton::Ais) && m_nearOwnShip && ownAisKnown) {
        if (toggleCameraHoldAt()) return;
        targets[kOwnAisSlot].kind = 6;
        targets.SelectedTarget = kOwnAisSlot;
        call(m_hooks.ShowTarget, kOwnAisSlot);
        return;
    }
    // Targets under the click point: the already selected one yields to another selectable one.
    bool selectedFound = false;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = targets[i];
        // A slot without an id is passed over unless its alert_state is -1, which keeps it open to
        // clicks. The target loops in ObjectPick and hover skip such slots altogether.
        if (t.id == -1 && t.alert_state != -1) continue;
        if (!closer(t.screen_pos.x, t.screen_pos.y, c.x, c.y, kTargetPick)) continue;
        if (m_hooks.IsTargetVisible && !m_hooks.IsTargetVisible(i, false)) continue;
        const int type = t.kind;
        // Kinds 4 to 7 need the AIS button. Kinds 0 to 3 are split by id at 3000: id 2999 needs
        // the Arpa1 button and id 3000 the Arpa2 one. Kind 8 can be selected with no button down.
        const bool selectable = (type >= 4 && type <= 7 && down(ChartToolButton::Ais)) ||
                                (type >= 0 && type <= 3 && t.id < 3000 && down(ChartToolButton::Arpa1)) ||
                                (type >= 0 && type <= 3 && t.id >= 3000 && down(ChartToolButton::Arpa2)) || type == 8;
        if (!selectable) continue;
        // A click on the target the camera follows lets go of it and starts the hold, after which
        // the aim goes with the pointer. The branch below is the way back: during a hold, a click
        // on a target hands the camera to it.
        if (i == m_state.CameraTarget) {
            m_state.CameraTarget = -1;
            m_state.CameraObjectText1.clear();
            m_state.CameraObjectText2.clear();
            m_state.CameraPanResetPending = true;
            m_state.CameraHold = true;
            return;
        }
        if (m_state.CameraHold) {
            m_state.CameraTarget = i;
            m_state.CameraPanResetPending = true;
            m_state.CameraHold = false;
            targets.SelectedTarget = i;
            call(m_hooks.ShowTarget, i);
            return;
        }
        // The selected target is noted but skipped, so that another one in the same place gets its
        // turn. With slots 5 and 9 under the click and 5 selected, this click selects 9 and the
        // next one 5 again. When nothing else is there, the selected one is shown once more after
        // the loop.
        if (i == targets.SelectedTarget) {
            selectedFound = true;
            continue;
        }
        targets.SelectedTarget = i;
        call(m_hooks.ShowTarget, i);
        return;
    }
    if (selectedFound) {
        call(m_hooks.ShowTarget, targets.SelectedTarget);
        return;
    }
    if (toggleCameraHoldAt()) return;
    if (m_hooks.ShowNavtex && m_hooks.ShowNavtex()) {
        const bool windowShown = m_hooks.NavtexWindowShown && m_hooks.NavtexWindowShown();
        // Stations are toggled only from scale index 17 up with the NAVTEX window shown; otherwise
        // messages are looked for, at those scales too. A click that hits no station goes on to
        // the stages below without a search for messages.
        if (chartDisplayValues().ScaleIndex >= 17 && windowShown) {
            if (m_hooks.ToggleNavtexStations && m_hooks.ToggleNavtexStations(s.ChartMouseX, s.ChartMouseY)) {
                call(m_hooks.SetOverlayRedrawRequest);
                return;
            }
        } else if (down(ChartToolButton::Navtex) && NavtexMessagePick()) {
            return;
        }
    }
    if (m_hooks.MonitoredRouteEditState && m_hooks.MonitoredRouteEditState() == 1 && row(m_hooks.MonitoredRouteClick, c)) return;
    if (row(m_hooks.TidePiracyClick, c)) return;
    if (m_hooks.SetMetricsPoint && m_hooks.SetMetricsPoint(s.CursorPos)) return;
    if (routeState() < 2 && pickLight(0)) return;
    if (acknowledged()) return;
    ChartDisplayValues& v = chartDisplayValues();
    // A synthetic click, such as the one the Return key makes, does not zoom, and neither does a
    // click at scale index 0, the lower limit. Both still run commonTail.
    if (!c.synthetic && v.ScaleIndex > 0) {
        call(m_hooks.BeginUpdate);
        --v.ScaleIndex;
        call(m_hooks.SetChartScale);
        centreOn(c.x, c.y);
        call(m_hooks.EndUpdate);
    }
    commonTail(c);
}

bool ChartInput::NavtexMessagePick()
{
    NavtexRing* ring = m_hooks.NavtexMessages ? m_hooks.NavtexMessages() : nullptr;
    if (!ring) return false;
    const ChartInputState& s = chartInputState();
    // A message is hit through its single screen point or through any of its list of points,
    // within 10 pixels and the limit included.
    const auto hit = [&](const navtexmsgtyp& m) {
        if (within(m.screenPoint.x, m.screenPoint.y, s.ChartMouseX, s.ChartMouseY, kPick)) return true;
        return std::any_of(m.screenPoints.begin(), m.screenPoints.end(),
                           [&](const NavtexScreenPoint& p) { return within(p.x, p.y, s.ChartMouseX, s.ChartMouseY, kPick); });
    };
    // Two passes, each starting after the last hit and wrapping round once; the index stays in the ring.
    const int start = (m_state.NavtexLastHit >= 0 && m_state.NavtexLastHit < kNavtexRingSize) ? m_state.NavtexLastHit + 1 : 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < kNavtexRingSize; ++k) {
            const int i = (start + k) % kNavtexRingSize;
            const int flags = m_hooks.NavtexMessageFlags ? m_hooks.NavtexMessageFlags(i) : 1;
            if (!(flags & 1)) continue;
            const bool second = flags & 2, third = flags & 4;
            // Bit 1 admits a message at all, and without the hook each one counts as flagged 1.
            // The first pass takes flags 1, 5 and 7, the second takes 3 alone, so a message with
            // bit 2 but not bit 4 is found only when no other is hit.
            const bool consider = pass == 0 ? (!second || third) : (second && !third);
            if (!consider || !hit(ring->records[static_cast<std::size_t>(i)])) continue;
            // Remembered before the message is shown, and the click counts as taken whatever
            // ShowNavtexMessage returns.
            m_state.NavtexLastHit = i;
            (void)(m_hooks.ShowNavtexMessage && m_hooks.ShowNavtexMessage(i));
            return true;
        }
    }
    return false;
}

// Mostly confirms, undoes or ends what left clicks began. Unlike in the left chain, many branches
// return even when their handler declines, because the mode alone claims the click; letting one of
// them fall through could end in a zoom in the middle of an edit.
void ChartInput::rightChain(const ChartClick& c)
{
    ChartInputState& s = chartInputState();
    (void)row(m_hooks.RouteEngineClick, c);
    if (row(m_hooks.RestrictionEndClick, c)) return;
    if (s.DeleteMode == 7 && row(m_hooks.RestrictionDeleteClick, c)) return;
    if (s.SelectKind == 2) {
        (void)(s.DeleteMode == 2 ? row(m_hooks.RouteOkClick, c) : row(m_hooks.ReverseRoutePickClick, c));
        return;
    }
    if (s.SymbolPlacing || s.SymbolMoving || s.DeleteMode == 5) {
        (void)row(m_hooks.SymbolOkClick, c);
        return;
    }
    const int rs = routeState();
    if (s.EditBusy && (rs == 2 || s.DeleteMode == 2)) {
        (void)row(m_hooks.RouteOkClick, c);
        return;
    }
    const bool lineBar = m_hooks.LineBarShown && m_hooks.LineBarShown();
    // SelectKind 3 is enough on its own; the other cases need a running edit and a visible line
    // bar together.
    if ((s.EditBusy && lineBar && (s.LineOperation == 2 || s.DeleteMode == 3 || s.LineKind >= 2)) || s.SelectKind == 3) {
        (void)row(m_hooks.LineOkClick, c);
        return;
    }
    if (row(m_hooks.ReleaseReanchorClick, c)) return;
    if (down(ChartToolButton::Query)) {
        call(m_hooks.EndQueryTool);
        return;
    }
    // Ends the delete mode and both track picks together, and withdraws the pending notice about
    // the kept track along with them.
    if (s.DeleteMode == 1 || s.TrackCutPick || s.TrackColourPick) {
        s.DeleteMode = 0;
        s.TrackCutPick = s.TrackColourPick = false;
        userObjects().SetKeptTrackNoticePending(false);
        return;
    }
    // Without the hook nothing counts as grabbed. A right click removes a waypoint only while none
    // is grabbed; with one grabbed it goes on down the chain.
    const int grabbed = m_hooks.GrabbedPoint ? m_hooks.GrabbedPoint() : -1;
    if (rs == 3 && grabbed == -1) {
        (void)row(m_hooks.RemoveWaypointClick, c);
        return;
    }
    if (s.LineOperation == 3) {
        (void)row(m_hooks.RemoveLinePointClick, c);
        return;
    }
    // SelectKind 2 and 3 have returned further up, so this ends the remaining kinds of selection.
    if (s.SelectKind != 0) {
        s.SelectKind = 0;
        return;
    }
    // Here an open calculator keeps the click from the bearing tool, a condition the left chain
    // does not have.
    if (down(ChartToolButton::Bearing) && !down(ChartToolButton::Calc) && !s.MobActive && row(m_hooks.BearingToolClick, c)) return;
    if (row(m_hooks.AreaSelectCancelClick, c)) return;
    if (down(ChartToolButton::RtIndex)) {
        (void)row(m_hooks.IndexLineDeleteClick, c);
        return;
    }
    if (m_hooks.MonitoredRouteEditState && m_hooks.MonitoredRouteEditState() == 1 && row(m_hooks.CheckWaypointRangeClick, c)) return;
    DefaultRightClick(c);
}

void ChartInput::DefaultRightClick(const ChartClick& c)
{
    const ChartInputState& s = chartInputState();
    if (pickLight(1)) return;
    if (m_hooks.SetMetricsPoint && m_hooks.SetMetricsPoint(s.CursorPos)) return;
    if (acknowledged()) return;
    ChartDisplayValues& v = chartDisplayValues();
    // The upper limit is scale index 19. The synthetic flag is not asked here as it is for the
    // left click, so a right click made by a key changes the scale too.
    if (v.ScaleIndex < 19) {
        // In this state of the Auto button the zoom goes through ZoomOut and the chart is not
        // centred on the click.
        if (m_hooks.AutoButtonImage && m_hooks.AutoButtonImage() == 34 && down(ChartToolButton::Auto)) {
            call(m_hooks.ZoomOut);
        } else {
            call(m_hooks.BeginUpdate);
            centreOn(c.x, c.y);
            ++v.ScaleIndex;
            call(m_hooks.SetChartScale);
            call(m_hooks.EndUpdate);
        }
    }
    commonTail(c);
}

// The bearing tool claims the middle button even when its handler declines, except while MobActive
// is set. Otherwise the chart is centred on the click at its present scale, and commonTail then
// releases Auto.
void ChartInput::middleClick(const ChartClick& c)
{
    if (down(ChartToolButton::Bearing) && !chartInputState().MobActive) {
        (void)row(m_hooks.BearingToolClick, c);
        return;
    }
    (void)row(m_hooks.RouteEngineClick, c);
    centreOn(c.x, c.y);
    call(m_hooks.ResortObjectList);
    commonTail(c);
}

void ChartInput::commonTail(const ChartClick& c)
{
    call(m_hooks.WeatherFollowClick, chartInputState().CursorPos);
    // A middle click always releases Auto, since it has just moved the chart; the other buttons do
    // so only while the button shows image 16.
    if (c.button == ChartButton::Middle || (m_hooks.AutoButtonImage && m_hooks.AutoButtonImage() == 16)) call(m_hooks.ReleaseAuto);
    call(m_hooks.SetCursorToChartCentre);
    call(m_hooks.FocusZoomPanel);
}

// ---- mouse ---------------------------------------------------------------------------------------------

void ChartInput::MapBoxMouseMove(int x, int y)
{
    ChartInputState& s = chartInputState();
    // A repeated event at the same place is dropped before it can cause a redraw or count as
    // activity.
    if (x == s.ChartMouseX && y == s.ChartMouseY) return;
    if (m_hooks.ChartAreaWidth && x > m_hooks.ChartAreaWidth()) return;
    if (!m_hooks.SystemReady || !m_hooks.SystemReady()) return;
    // No chart-box operation drags the picture: the pan offset stays (0, 0).
    if (std::abs(x - s.ChartMouseX) > 1 || std::abs(y - s.ChartMouseY) > 1) {
        // The distance is taken from the position stored last, so this has to come before that is
        // overwritten. From (100, 100) a move to (101, 101) is no activity while (102, 100) is.
        // The small move is stored all the same, so a creep of one pixel per event does not add
        // up.
        call(m_hooks.ReportOperatorActivity);
        m_state.MouseMoved = true;
    }
    if (m_hooks.TakeZoomPanelHover && m_hooks.TakeZoomPanelHover()) call(m_hooks.UpdateScalePanel);
    call(m_hooks.ClearWaypointGridMark);
    // hover reads the pointer from this shared state, so it has to be stored before that call.
    s.ChartMouseX = x;
    s.ChartMouseY = y;
    GeoPoint pos;
    s.CursorPosValid = m_hooks.ScreenToGeoPoint && m_hooks.ScreenToGeoPoint(x, y, &pos);
    // Where the screen point has no chart position, the last good one stays in CursorPos and is
    // what the hooks below receive; CursorPosValid tells the two cases apart.
    if (s.CursorPosValid) s.CursorPos = pos;
    call(m_hooks.WeatherReadout, s.CursorPos);
    if (routeState() == 2 || s.LineOperation == 2) call(m_hooks.RubberBand, x, y, s.CursorPos);
    call(m_hooks.UpdateTideValues);
    call(m_hooks.ShowCursorPosition, s.CursorPos);
    hover();
    if (m_hooks.GrabbedPoint && m_hooks.GrabbedPoint() >= 0) call(m_hooks.MoveGrabbedPoint, x, y, s.CursorPos);
    if (m_state.CameraHold) {
        m_state.CameraAimPos = s.CursorPos;
        m_state.CameraTargetScreenX = x;
        m_state.CameraTargetScreenY = y;
    }
    // While something follows the pointer each move redraws. Once nothing does, each hover flag
    // still set pays for one last redraw, which takes the old highlight away, at one flag per
    // move: with the light and waypoint flags both set, the first move clears the light's and the
    // second the waypoint's.
    const bool follow = (m_hooks.CursorFollowers && m_hooks.CursorFollowers()) || m_state.HoveredLight >= 0 ||
                        m_state.HoveredWaypoint >= 0 || m_state.CameraHold || m_state.ChartCursor == kCursorDrag ||
                        m_state.ChartCursor == kCursorDelArea;
    if (follow) {
        call(m_hooks.RefreshDisplay, false);
    } else if (m_state.LightLabelHover) {
        m_state.LightLabelHover = false;
        call(m_hooks.RefreshDisplay, false);
    } else if (m_state.WaypointHover) {
        m_state.WaypointHover = false;
        call(m_hooks.RefreshDisplay, false);
    } else if (m_state.TargetHover) {
        m_state.TargetHover = false;
        call(m_hooks.RefreshDisplay, false);
    }
    call(m_hooks.UpdateReadouts, s.CursorPos);
    autoHide(x, y);
}

void ChartInput::hover()
{
    const ChartInputState& s = chartInputState();
    const int mx = s.ChartMouseX, my = s.ChartMouseY;
    const int scale = chartDisplayValues().ScaleIndex;
    // Cleared on each move, because the loops below only ever set them; outside their scale ranges
    // nothing stays hovered.
    m_state.HoveredLight = -1;
    m_state.HoveredWaypoint = -1;
    if (scale < 13 && m_hooks.Lights && (!m_hooks.LightHoverEnabled || m_hooks.LightHoverEnabled())) {
        const std::span<const TChartLightEntry> lights = m_hooks.Lights();
        // Without mark1 the first light in reach is kept, while a later one with mark1 replaces
        // it: with lights 2, 5 and 8 in reach and only 5 marked, 5 is chosen. Of several marked
        // ones the last wins.
        for (std::size_t i = 0; i < lights.size(); ++i) {
            const TChartLightEntry& l = lights[i];
            if (!closer(l.screenX, l.screenY, mx, my, kHover)) continue;
            // A light in whose sector own ship lies wins over the others.
            if (m_state.HoveredLight < 0 || l.mark1 != 0) m_state.HoveredLight = static_cast<int>(i);
            m_state.LightLabelHover = true;
        }
    }
    if (scale < 12 && m_hooks.MonitoredRoute) {
        if (const R_typ* route = m_hooks.MonitoredRoute(); route && route->id != 0) {
            // The clamp keeps a wrong count from leading past the waypoint array. The loop has no
            // break, so of several waypoints in reach the last one is hovered.
            const int count = std::clamp(route->count, 0, kMaxRouteWaypoints);
            for (int i = 0; i < count; ++i) {
                const WP_typ& wp = route->wp[static_cast<std::size_t>(i)];
                if (!closer(wp.screen_x, wp.screen_y, mx, my, kHover)) continue;
                m_state.HoveredWaypoint = i;
                m_state.WaypointHover = true;
            }
        }
    }
    m_state.HoveredLabel = -1;
    if (scale < 13 && m_hooks.InfoLabelAt) {
        m_state.HoveredLabel = m_hooks.InfoLabelAt(mx, my);
        // A label does not count as a follower in MapBoxMouseMove; setting this flag again on each
        // move over it is what brings the redraw, and the one after the pointer has left.
        if (m_state.HoveredLabel >= 0) m_state.LightLabelHover = true;
    }
    // The target under the pointer is drawn highlighted: a change of it recomposes once.
    int target = -1;
    const TargetTable& targets = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& t = targets[i];
        if (t.id != -1 && closer(t.screen_pos.x, t.screen_pos.y, mx, my, kTargetPick)) {
            target = i;
            break;
        }
    }
    // Set for a change to no target (-1) as well, since the old highlight has to be removed then.
    if (target != m_state.HoveredTarget) {
        m_state.HoveredTarget = target;
        m_state.TargetHover = true;
    }
}

// Shows and hides the panels by the pointer's position. Each real change is noted and the layout
// is done once at the end, so a move that changes nothing costs no layout.
void ChartInput::autoHide(int x, int y)
{
    if (!m_hooks.HideChecked || !m_hooks.PanelVisible || !m_hooks.SetPanelVisible) return;
    const auto visible = [&](ChartPanelId p) { return m_hooks.PanelVisible(p); };
    const auto width = [&](ChartPanelId p) { return m_hooks.PanelWidth ? m_hooks.PanelWidth(p) : 0; };
    const auto height = [&](ChartPanelId p) { return m_hooks.PanelHeight ? m_hooks.PanelHeight(p) : 0; };
    const auto set = [&](ChartPanelId p, bool on) {
        if (visible(p) == on) return false;
        m_hooks.SetPanelVisible(p, on);
        return true;
    };
    const bool vertical = m_hooks.VerticalToolBar && m_hooks.VerticalToolBar();
    bool changed = false;
    if (m_hooks.HideChecked(0)) {
        if (vertical) {
            // Between showing and hiding lies a strip where nothing changes, which stops the bar
            // from flickering at its border. With a width of 60 it is hidden from x = 61, shown
            // below 50 and left as it is from 50 to 60.
            const int w = width(ChartPanelId::ToolBar2);
            if (x > w) changed |= set(ChartPanelId::ToolBar2, false);
            else if (x < w - 10) changed |= set(ChartPanelId::ToolBar2, true);
        } else {
            const int h = height(ChartPanelId::ToolBar1);
            if (y > h) changed |= set(ChartPanelId::ToolBar1, false);
            else if (y < h - 10) changed |= set(ChartPanelId::ToolBar1, true);
        }
    }
    if (m_hooks.HideChecked(1)) {
        if (x < 30) {
            changed |= set(ChartPanelId::ToolBar2, true);
            if (m_hooks.ScreenHeight && m_hooks.ScreenHeight() >= 1200) changed |= set(ChartPanelId::Logo, true);
        } else if (x > width(ChartPanelId::ToolBar2)) {
            changed |= set(ChartPanelId::ToolBar2, false);
            changed |= set(ChartPanelId::Logo, false);
        }
    }
    if (m_hooks.HideChecked(2)) {
        // The main and slave panels change places around this limit. With a chart area of 1600 and
        // a vertical bar of 60 that is not hidden automatically, the limit is 1510: the main panel
        // goes below 1510 and returns above 1520. Screen test mode forces it to show, and active
        // track control keeps it from being hidden.
        int limit = (m_hooks.ChartAreaWidth ? m_hooks.ChartAreaWidth() : 0) - 30;
        if (vertical && !m_hooks.HideChecked(1)) limit -= width(ChartPanelId::ToolBar2);
        const bool trackControl = m_hooks.TrackControlArmedActive && m_hooks.TrackControlArmedActive();
        if (x < limit && visible(ChartPanelId::MainPanel) && !m_state.ScreenTestMode && !trackControl) {
            changed |= set(ChartPanelId::MainPanel, false);
            changed |= set(ChartPanelId::SlavePanel, true);
        } else if ((x > limit + 10 && !visible(ChartPanelId::MainPanel)) || m_state.ScreenTestMode) {
            changed |= set(ChartPanelId::MainPanel, true);
            changed |= set(ChartPanelId::SlavePanel, false);
        }
    }
    if (changed) call(m_hooks.LayoutPanels);
}

// A left click lowers the scale index by one, down to 2, and a right click raises it, up to 12; at
// its limit a click does nothing, not even centre. A middle click passes both limits and only
// centres the overview on own ship.
void ChartInput::HandleOverviewClick(ChartButton button)
{
    call(m_hooks.ReportOperatorActivity);
    if (!m_hooks.OverviewExists || !m_hooks.OverviewExists() || acknowledged()) return;
    if (m_hooks.MiniPanelHeight && m_hooks.MiniPanelHeight() < 11) return;
    const int index = m_hooks.OverviewScaleIndex ? m_hooks.OverviewScaleIndex() : 0;
    if ((button == ChartButton::Right && index >= 12) || (button == ChartButton::Left && index <= 2)) return;
    call(m_hooks.CentreOverviewOnOwnShip);
    if (button == ChartButton::Left) call(m_hooks.SetOverviewScale, index - 1);
    else if (button == ChartButton::Right) call(m_hooks.SetOverviewScale, index + 1);
}

// While the overview follows the main chart, a left press is just recorded, and MiniBoxMouseUp
// decides whether it was a click or a drag. In all other cases the press acts at once.
void ChartInput::MiniBoxMouseDown(ChartButton button, int x, int y)
{
    if (button == ChartButton::Left && m_hooks.OverviewFollowsMain && m_hooks.OverviewFollowsMain()) {
        call(m_hooks.ReportOperatorActivity);
        m_state.OverviewButtonHeld = true;
        m_state.OverviewPressX = x;
        m_state.OverviewPressY = y;
        return;
    }
    HandleOverviewClick(button);
}

void ChartInput::MiniBoxMouseMove(int x, int y)
{
    if (!m_hooks.SystemReady || !m_hooks.SystemReady()) return;
    if (m_hooks.OverviewWidth && x > m_hooks.OverviewWidth()) return;
    if (!m_state.OverviewButtonHeld || !m_hooks.OverviewFollowsMain || !m_hooks.OverviewFollowsMain()) return;
    const int dx = x - m_state.OverviewPressX, dy = y - m_state.OverviewPressY;
    // More than 10 pixels on either axis makes the press a drag, and it stays one even if the
    // pointer comes back to where it started.
    if (!m_state.OverviewDragStarted && (std::abs(dx) > 10 || std::abs(dy) > 10)) m_state.OverviewDragStarted = true;
    if (!m_state.OverviewDragStarted || (dx == m_state.OverviewDragX && dy == m_state.OverviewDragY)) return;
    m_state.OverviewDragX = dx;
    m_state.OverviewDragY = dy;
    call(m_hooks.DrawOverviewFrame, dx, dy);
}

void ChartInput::MiniBoxMouseUp(ChartButton button, int x, int y)
{
    call(m_hooks.ReportOperatorActivity);
    if (button != ChartButton::Left) return;
    // Both flags are copied and cleared before the checks that may return, so a release that is
    // dropped cannot leave a press open for the next move.
    const bool dragged = m_state.OverviewDragStarted;
    const bool held = m_state.OverviewButtonHeld;
    m_state.OverviewButtonHeld = m_state.OverviewDragStarted = false;
    if (!held || !m_hooks.OverviewExists || !m_hooks.OverviewExists() || !m_hooks.OverviewFollowsMain || !m_hooks.OverviewFollowsMain())
        return;
    if (m_hooks.OverviewWidth && x > m_hooks.OverviewWidth()) return;
    // A press that never became a drag is now carried out as the left click it was.
    if (!dragged) {
        m_state.OverviewDragX = m_state.OverviewDragY = 0;
        HandleOverviewClick(ChartButton::Left);
        return;
    }
    // The offset is taken anew from the place of release, which can differ from the last move that
    // was drawn. It goes back to zero once the main chart has moved, ready for the next drag.
    m_state.OverviewDragX = x - m_state.OverviewPressX;
    m_state.OverviewDragY = y - m_state.OverviewPressY;
    call(m_hooks.ReleaseAuto);
    call(m_hooks.MoveMainByOverviewOffset, m_state.OverviewDragX, m_state.OverviewDragY);
    m_state.OverviewDragX = m_state.OverviewDragY = 0;
    call(m_hooks.ResortObjectList);
    call(m_hooks.FocusZoomPanel);
}

// ---- keys and wheel ------------------------------------------------------------------------------------

void ChartInput::pan(int dx, int dy)
{
    // The target point is an offset from the middle of the chart, so dx = 700 on a chart 1000 wide
    // centres on x = 1200, beyond the right edge. Auto is released first, and the weather graph is
    // told of a pan, not of a click.
    const int w = m_hooks.ChartWidth ? m_hooks.ChartWidth() : 0, h = m_hooks.ChartHeight ? m_hooks.ChartHeight() : 0;
    call(m_hooks.ReleaseAuto);
    panTo(w / 2 + dx, h / 2 + dy, false);
}

// True means that the key ran through to KeyTail, also when no case handled it. False means that
// the key was left to a control or a check stopped it, but also that a command such as those of
// '1' and '2' was run without KeyTail.
bool ChartInput::FormKeyDown(int key, unsigned shift, bool sender)
{
    call(m_hooks.ReportOperatorActivity);
    if (m_hooks.EntryFieldFocused && m_hooks.EntryFieldFocused()) return false;
    if (!m_hooks.SystemReady || !m_hooks.SystemReady()) return false;
    if (m_hooks.VideoSwitched && m_hooks.VideoSwitched()) {
        // Any key brings the monitor's picture back. Only Home, Delete and '3' go on to their own
        // command; the others are used up by this.
        call(m_hooks.RestoreMonitorVideoInput);
        if (key != vk::Home && key != vk::Delete && key != '3') return false;
    }
    if (m_hooks.CrossPanelShown && m_hooks.CrossPanelShown() && ((key >= '0' && key <= '9') || key == vk::Back)) return false;
    const int w = m_hooks.ChartWidth ? m_hooks.ChartWidth() : 0, h = m_hooks.ChartHeight ? m_hooks.ChartHeight() : 0;
    // A step of 70 percent leaves part of the old view on screen: 700 of 1000 pixels, so 300
    // remain in sight.
    const int hStep = static_cast<int>(0.7 * w), vStep = static_cast<int>(0.7 * h);
    m_state.LastKeyShift = shift;
    const bool all3 = (shift & (kShiftKey | kAltKey | kCtrlKey)) == (kShiftKey | kAltKey | kCtrlKey);
    const auto exec = [&](std::string_view command) { call(m_hooks.Execute, command); };
    // In screen test mode the letters A to E paint and the digits jump to test positions, and
    // neither reaches its usual command below. Other keys hide the test panel and then act as
    // usual.
    if (m_state.ScreenTestMode) {
        if (key >= 'A' && key <= 'E') {
            call(m_hooks.ScreenTestPaint, key);
            return false;
        }
        call(m_hooks.HideScreenTestPanel);
        if (key >= '0' && key <= '9') {
            if (m_hooks.SetCenter && m_hooks.SetCenter(ScreenTestPosition(key - '0'))) call(m_hooks.ResetChartChangeSeconds);
            return false;
        }
    }
    const ChartInputState& s = chartInputState();
    switch (key) {
    // Clicks at the last pointer position and is marked synthetic, so it can pick and place but
    // does not zoom in.
    case vk::Return: HandleChartClick({ChartButton::Left, s.ChartMouseX, s.ChartMouseY, true}); break;
    case vk::Escape:
        // Escape also ends an area pick (weather or data area) and its rubber band.
        if (m_hooks.CancelAreaPick) (void)m_hooks.CancelAreaPick();
        exec("HideHelp");
        if (m_state.ScreenTestMode) {
            m_state.ScreenTestMode = false;
            call(m_hooks.ScreenTestEnterLeave, false);
        }
        exec("EndToolBars");
        (void)acknowledged();
        break;
    case vk::Space: call(m_hooks.AcknowledgeAlerts, false, false, 0); break;
    case vk::Prior:
        // While the date list is open the page keys are not used for zooming.
        if (!(m_hooks.LogDateDropped && m_hooks.LogDateDropped())) call(m_hooks.ZoomOut);
        break;
    case vk::Next:
        if (!(m_hooks.LogDateDropped && m_hooks.LogDateDropped())) call(m_hooks.ZoomIn);
        break;
    case vk::Home: call(m_hooks.PressAuto); break;
    case vk::Left:
    case vk::Right:
        if ((m_hooks.HorizontalKeysTaken && m_hooks.HorizontalKeysTaken()) || (m_hooks.LogDateDropped && m_hooks.LogDateDropped()))
            return false;
        pan(key == vk::Left ? -hStep : hStep, 0);
        break;
    case vk::Up:
    case vk::Down:
        if (m_hooks.AnyListDropped && m_hooks.AnyListDropped()) return false;
        pan(0, key == vk::Up ? -vStep : vStep);
        break;
    case vk::Insert: exec("PositionToggle"); break;
    case vk::Delete: exec("StdAuto"); break;
    case '0': exec("AisExecute"); break;
    case '1': exec("DropDaylight"); return false;
    case '2': exec("DropDispMode"); return false;
    case '3': exec("StdExecute"); break;
    case '4': exec("UserExecute"); break;
    case '5': exec("ConningToggle"); break;
    case '6': exec("WeatherExecute"); break;
    case '7': exec("RadarExecute"); break;
    case '8': exec("BearingExecute"); break;
    case '9': exec("Arpa1Execute"); break;
    case 'A': exec("WorldExecute"); break;
    case 'B': exec("OverviewExecute"); break;
    case 'C': exec("CrossingExecute"); break;
    case 'D': exec("CoastalExecute"); break;
    case 'E': exec("ApproachExecute"); break;
    case 'F': exec("HarbourExecute"); break;
    case 'G': exec("PlanExecute"); break;
    // Only with Shift, Alt and Ctrl held together does this pass true; Q on its own passes false
    // and so takes the stop back.
    case 'Q': call(m_hooks.SetHeartbeatStopped, all3); break;
    case 'S': exec("DeadReckoningKey"); break;
    case 'T':
        // All three modifiers are needed to enter the mode. The key that enters it also applies
        // the test at once, and within the mode T applies it again without modifiers.
        if (all3 && !m_state.ScreenTestMode) {
            m_state.ScreenTestMode = true;
            call(m_hooks.ScreenTestEnterLeave, true);
        }
        if (m_state.ScreenTestMode) call(m_hooks.ScreenTestApply);
        break;
    case 'W': exec("GlobalExecute"); break;
    case vk::Multiply:
    case vk::Divide: {
        const int d = m_hooks.Daylight ? m_hooks.Daylight() : 0;
        call(m_hooks.SetDaylight, std::clamp(d + (key == vk::Multiply ? -1 : 1), 0, 2));
        break;
    }
    // Here sender decides whether the click is synthetic: with sender true, Add can zoom in as a
    // mouse click would. The place is the keyboard's own point, not the pointer's.
    case vk::Add: HandleChartClick({ChartButton::Left, m_state.KeyboardX, m_state.KeyboardY, !sender}); break;
    case vk::Subtract: HandleChartClick({ChartButton::Right, m_state.KeyboardX, m_state.KeyboardY, !sender}); break;
    case vk::F1: exec("HelpToggle"); break;
    case vk::F1 + 1: exec("QueryExecute"); break;
    case vk::F1 + 2: call(m_hooks.StartPlaceNameLookup); break;
    case vk::F1 + 3: exec("LegendClick"); break;
    case vk::F1 + 4: exec("ToolsExecute"); break;
    case vk::F1 + 5: exec("RouteKey"); break;
    case vk::F1 + 6: exec("SymbolKey"); break;
    case vk::F1 + 7: exec("LineKey"); break;
    // The function keys have consecutive codes, so F1 + 8 is F9. The first press always marks the
    // track; a later one does so when at least 60 units of ship time have passed, so after a mark
    // at 1000 the next is possible from 1060.
    case vk::F1 + 8: {
        const std::int64_t now = m_hooks.ShipTime ? m_hooks.ShipTime() : 0;
        if (!m_state.LastTrackMarkSet || now - m_state.LastTrackMarkTime >= 60) {
            m_state.LastTrackMarkSet = true;
            m_state.LastTrackMarkTime = now;
            call(m_hooks.MarkTrackPoint);
        }
        break;
    }
    case vk::F1 + 9:
    case vk::F1 + 10:
    case vk::F12:
        // Below a speed of 0.2, or with no speed hook, these keys do nothing except reach KeyTail.
        if (m_hooks.OwnSog && m_hooks.OwnSog() >= 0.2) call(m_hooks.HandleMarkKey, key);
        break;
    default: break;
    }
    call(m_hooks.KeyTail, key, sender);
    return true;
}

void ChartInput::FormKeyPress(char ch)
{
    if (m_hooks.EntryFieldFocusedForPress && m_hooks.EntryFieldFocusedForPress()) return;
    if (ch != '<' && ch != '>') return;
    const int d = m_hooks.Daylight ? m_hooks.Daylight() : 0;
    // The value stays within 0 to 2, so a further '<' at 2 or '>' at 0 sets the same value again.
    call(m_hooks.SetDaylight, std::clamp(d + (ch == '<' ? 1 : -1), 0, 2));
}

void ChartInput::FormMouseWheel(int wheelDelta)
{
    // Only the sign of the delta counts: a large turn in one event is still one step, and a delta
    // of 0 is taken as a step down.
    const int step = wheelDelta > 0 ? 1 : -1;
    if (m_hooks.WheelFieldFocused) {
        // A field that has the focus takes the wheel before the chart does; 0 means that there is
        // none.
        if (const int field = m_hooks.WheelFieldFocused(0); field != 0) {
            call(m_hooks.StepWheelField, field, step);
            return;
        }
    }
    if (m_hooks.WheelZoom && !m_hooks.WheelZoom()) return;
    call(m_hooks.ArmZoomFrame);
    // With Auto on, the zoom hooks do the work and the chart is not centred on the pointer.
    if (down(ChartToolButton::Auto)) {
        call(step > 0 ? m_hooks.ZoomIn : m_hooks.ZoomOut);
        return;
    }
    ChartDisplayValues& v = chartDisplayValues();
    // The wheel moves within scale indexes 0 to 18, one short of the 19 a right click can reach.
    // At either end it returns before the update begins, so the chart is not centred either.
    if (step > 0 && v.ScaleIndex >= 1) --v.ScaleIndex;
    else if (step < 0 && v.ScaleIndex <= 17) ++v.ScaleIndex;
    else return;
    const ChartInputState& s = chartInputState();
    call(m_hooks.BeginUpdate);
    call(m_hooks.SetChartScale);
    centreOn(s.ChartMouseX, s.ChartMouseY);
    call(m_hooks.EndUpdate);
    call(m_hooks.SetCursorToChartCentre);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ChartInputHooks)
