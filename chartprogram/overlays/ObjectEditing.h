// What the chart window stores and edits of the mariner's objects when the operator works on the chart:
//   the services  AddPointMark (a symbol at a position), InsertUserObject (the next point of a new route,
//                 line, area or search pattern), RenumberRoutePoints (open or close a point number of the
//                 route or line being edited, with its attached index lines and critical points),
//                 RepairRoutePointSequence, ApplyTrackColour;
//   the click rows  one function per editing step of a chart click, each `bool(const ChartClick&)`: it
//                 does nothing and answers false unless its tool is armed; the click dispatch calls them
//                 through its hooks and stops at the first that takes the click.
// The state of the symbol and line tools and of the editing steps (ObjectEditState) is one program-wide
// record; the windows around (dialogs, panels, the route bar, the bitmaps) are reached through
// ObjectEditingHost, whose stand-in does nothing. Positions of the object database are 1/600000 degree;
// GeoPoint is chart units; screen points are chart-box pixels.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::objectEditState().SymbolCode = 12;
//   orveld::chartInputState().SymbolPlacing = true;
//   orveld::PlacePointMarkClick(click);          // stores symbol 12 at the cursor
#pragma once

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>

namespace orveld {

inline constexpr int kMobSymbol = 50;
inline constexpr int kMobColour = 1;
inline constexpr int kMaxDrawnPoints = 500;     // the 500th drawing click ends the drawing
inline constexpr int kDuplicateStepLimit = 1000; // tries of a non-strict add before it gives up
inline constexpr int kPointHitPixels = 10;

struct ObjectEditState {
    int SymbolCode = 30;                  // symbol code of the next placed symbol
    int SymbolColour = 1;                 // 1 red, 2 blue, 3 green, 4 yellow, 5 magenta, 6 black
    int LineColour = 1;
    int LastSymbolButton = 4;             // tag (4..16) of the customisable symbol button clicked last
    std::uint32_t EditedObjectId = 0;     // line or area being drawn or edited
    std::uint32_t MovingSymbolId = 0;     // symbol picked for moving
    std::uint32_t MobMarkId = 0;          // last man-overboard mark
    int EventMarkWindow = -1;             // seconds in which a second EventMark press withdraws the MOB mark
    int TrackColour = 1;                  // the track dialog's chosen colour

    int GrabbedPoint = -1;                // 1-based route waypoint or line point being moved
    int InsertLeg = -1;
    bool InsertFlag = false;
    int IndexLineState = 0;               // 0 idle, 1 new from a route leg, 2 moving one
    UserObjectRecord IndexLineMoving;     // state 2: the picked line as it was stored (the pick takes it out)
    GeoPoint FromPoint{};                 // first click of a two-click step, origin of the route panel
    int FromPointScreenX = 0;
    int FromPointScreenY = 0;
    GeoPoint ToPoint{};                   // end of the index line being placed (the overlay keeps it)
    int PreviousClickX = -10000;          // last accepted drawing click
    int PreviousClickY = -10000;
    GeoPoint RoutePanelOrigin{};          // the route panel's read-out origin: the last placed or grabbed point
    GeoPoint LastFirstPoint{};
    int LineFirstPointScreenX = 0;        // screen point of a moved line point (the rubber band)
    int LineFirstPointScreenY = 0;

    std::uint32_t AddRouteKeptId = 0;     // a joined route's id kept for the buffer
    int SecondSelectedWaypoint = -1;
    bool EditUnderTrackControl = false;   // the monitored route is edited in its working copy
    bool RouteDrawRecentred = false;
    std::string LastWarning;              // the sequence-repair message last shown
};

[[nodiscard]] ObjectEditState& objectEditState();
void resetObjectEditStateForTesting();

// The windows, panels and values around the editing steps. The stand-in has no dialogs, an invalid
// position and the clock at 0.
class ObjectEditingHost {
public:
    virtual ~ObjectEditingHost() = default;

    // ---- values --------------------------------------------------------------------------------------
    [[nodiscard]] virtual std::int64_t ShipClock() const { return 0; }
    [[nodiscard]] virtual bool PositionValid() const { return false; }
    [[nodiscard]] virtual GeoPoint OwnShipPosition() const { return {}; }
    [[nodiscard]] virtual bool IntegratedNavigation() const { return false; }
    [[nodiscard]] virtual int TcApType() const { return 0; }
    [[nodiscard]] virtual int ActiveWp() const { return 0; }
    [[nodiscard]] virtual int SelectedWaypoint() const { return -1; }
    virtual void SetSelectedWaypoint(int index) {}
    [[nodiscard]] virtual bool ReactivationRequested() const { return false; }
    virtual void SetReactivationRequested(bool requested) {}
    [[nodiscard]] virtual int ScaleIndex() const { return 0; }
    [[nodiscard]] virtual bool LineBarShown() const { return false; }
    [[nodiscard]] virtual bool VerticalToolBar() const { return false; }
    [[nodiscard]] virtual bool SymbolButtonDown() const { return true; }
    [[nodiscard]] virtual bool IndexLineButtonDown() const { return false; }
    [[nodiscard]] virtual bool TrackToRouteOption() const { return false; }
    [[nodiscard]] virtual bool RouteReplicationActive() const { return false; }
    virtual void SetReplicationCountdown(int seconds) {}
    [[nodiscard]] virtual bool RouteDrawRecentreEnabled() const { return false; }
    // The calculator's "Auto 2xLOP" with its automatic dead reckoning (a LOP mark opens no dialog).
    [[nodiscard]] virtual bool AutoLopWithDeadReckoning() const { return false; }
    [[nodiscard]] virtual bool MarkEpButtonDown() const { return false; }
    // The track colour chosen in the track dialog (1 black, 2 blue, 3 green, 4 yellow, 5 magenta, 6 red).
    [[nodiscard]] virtual int ChosenTrackColour() const;
    virtual void ReleaseMarkEpAndLog(GeoPoint at) {}

    // ---- requests and windows -------------------------------------------------------------------------
    virtual void RequestOverlayRedraw() {}
    virtual void RequestRouteReload() {}
    virtual void ShowObjectProperties(const UserObjectRecord& record) {}
    virtual void HideObjectProperties() {}
    [[nodiscard]] virtual bool ObjectPropertiesVisible() const { return false; }
    [[nodiscard]] virtual bool RouteEditorVisible() const { return false; }
    // The route panel (range and bearing from FromPoint) and the data panels' layout.
    virtual void ShowRoutePanel(bool shown) {}
    virtual void ArrangeDataPanels() {}
    virtual void FocusPositionDialog() {}
    virtual void ShowCrossPanelAt(int x, int y) {}
    virtual void HideCrossPanel() {}
    // A top-most, task-modal warning box.
    virtual void ShowWarning(const std::string& text, const std::string& caption) {}
    virtual void RefillWaypointGrid() {}
    virtual void GrowWaypointGrid(int rows) {}
    virtual void SelectWaypointRow(int row) {}
    virtual void ListInListWindow(int kind, std::uint32_t id) {}
    virtual void HideObjectDialog() {}
    virtual void ClearObjectDialogResort() {}
    virtual void UpdateDataCopyOptions() {}
    virtual void RepaintEtaList() {}
    virtual void PressLineColourButton(int colour) {}
    virtual void SetDepthReadingZero() {}
    virtual void ReplayMouseMove(int x, int y) {}
    // Draws a mark symbol at a chart-box point on the overlay, the chart bitmap and the chart box.
    virtual void DrawMarkSymbol(int x, int y, int symbol, int colour) {}
    virtual void DrawGrabMarker(int x, int y) {}
    virtual void DrawStoredObject(const UserObjectRecord& record) {}
    virtual void DrawEditedRouteOnChart() {}
    virtual void RedrawOverlaysMarking(int waypoint) {}
    // Asks the route-drawing re-centre test; true when the view moved onto the returned point.
    virtual bool RecentreOnNewLeg() { return false; }
    virtual void ReleaseAutoButtons() {}
    virtual void SyncRoutingData() {}
    virtual void StartRouteCheck() {}
    virtual void SetRouteEditorMode(int mode) {}
    virtual void UpdateCheckWpPanel() {}

    // ---- the route bar (its buttons and RtOkExecute belong to the route bar) -----------------------------
    virtual void ReleaseRoutePickButtons() {}
    virtual void RtOkExecute() {}
    virtual void LiOkExecute() {}
};

[[nodiscard]] ObjectEditingHost& objectEditingHost();
// Installs the host (null restores the stand-in).
void setObjectEditingHost(ObjectEditingHost* host);

// ---- services ---------------------------------------------------------------------------------------------
// Stores a point mark (kind 5) at the position; the mark gets "MOB" for symbol 50 in colour 1 and then
// opens no dialog. The id of the stored mark, 0 when the database refused it.
std::uint32_t AddPointMark(GeoPoint position, int symbol, int colour);

// Stores point EditPointCount of a new object of kindCode (2 route, 3 line or area, 9 a copy of the
// route in EditedRoute, above 10 a search pattern of kindCode - 10). strict: a duplicate key of the first
// point fails; otherwise the longitude moves one unit east per try, at most kDuplicateStepLimit tries,
// then the add is refused with a message. False when nothing was stored.
bool InsertUserObject(GeoPoint position, int kindCode, bool strict);

// Opens point number index + 1 (insert, a point record at CursorPos) or removes point `index` (1-based)
// of the line being edited (LineOperation 3) or of the route in EditedRoute; the attached index lines and
// the critical points follow. False when nothing was renumbered.
bool RenumberRoutePoints(int index, bool insert);

// Rewrites the route's point numbers to 1, 2, ... (and 501, ... for the critical points); the first
// number that was rewritten, 0 when the sequence was whole.
int RepairRoutePointSequence(std::uint32_t routeId);

// The sequence-repair message for a repaired number.
[[nodiscard]] std::string RouteRepairMessage(int number);

// Gives the picked object (the query copy) the track colour of the track dialog.
void ApplyTrackColour(std::uint32_t objectId);

// Cuts a stored track at its point nearest to `at`: the track keeps its points up to that point and a new
// track (same name and colour) starts at it with the rest, so the two parts meet. The new part is stored
// completely before the old one is shortened: a refused write leaves the stored track as it was. A cut of
// the track being recorded lets the recording go on in the new part. `newId` gets the new track's id.
enum class TrackCutResult {
    Cut,
    NoTrack,      // no stored track of that id, or it has no points
    AtEnd,        // the nearest point is the track's first or last: nothing to cut off
    Refused,      // the database refused the new part; nothing changed
};
TrackCutResult CutTrack(std::uint32_t trackId, GeoPoint at, std::uint32_t* newId = nullptr);
// The message of a cut that did not happen ("" for Cut and NoTrack).
[[nodiscard]] std::string TrackCutMessage(TrackCutResult result);
inline constexpr const char* kTrackCutCaption = "Track cut";

// ---- click rows -------------------------------------------------------------------------------------------
bool DeletePickClick(const ChartClick& click);
bool TrackCutClick(const ChartClick& click);
bool TrackColourClick(const ChartClick& click);
bool PlacePointMarkClick(const ChartClick& click);
bool MoveSymbolClick(const ChartClick& click);
bool PickForEditingClick(const ChartClick& click);
bool TwoClickShapeClick(const ChartClick& click);
bool DrawPointByPointClick(const ChartClick& click);
bool EditRouteOrLineClick(const ChartClick& click);
bool RemovePointsClick(const ChartClick& click);
bool IndexLineClick(const ChartClick& click);
// Ends the index-line tool without placing: a line picked for moving goes back where it was.
void EndIndexLineTool();
bool MonitoredRouteWaypointClick(const ChartClick& click);
bool CheckWaypointRangeClick(const ChartClick& click);

}  // namespace orveld
