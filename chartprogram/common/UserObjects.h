// What the main window and the chart window call of the user-object subsystem: the object database's
// records and services, track recording, track-to-route conversion, the route model's leg and ETA
// window, the loading of stored routes into a route buffer, route files, backup and transfer, logs and
// the position recording and replay. The route records and the two route buffers themselves are RouteTypes.h and RouteBuffers.h.
// The user-object subsystem implements this interface and the main window installs it with
// setUserObjects(); until then userObjects() answers with a stand-in that stores nothing and finds
// nothing. Later parts of the subsystem (drawing and picking of stored objects, route files, logs,
// replay, transfer, the object dialogs) add their operations here; the route editing windows (route
// editor, object properties, ETA list, search patterns) are at the end.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   if (orveld::userObjects().AddTrackPoint()) ...
//   orveld::UserObjectRecord route;
//   if (orveld::userObjects().ReadObjectRecord(orveld::kObjectRoute, id, route)) ...
#pragma once

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace orveld {

// A ship's look-ahead legs for the crossing test: from `start` to `end0` and, for the own ship, also to
// `end1` and `end2` (engine units).
struct ShipLegs {
    GeoPoint start;
    GeoPoint end0;
    GeoPoint end1;
    GeoPoint end2;
};

// The tagged fields at the head of an object's info text.
struct ObjectInfoTags {
    std::string from;             // "{FR}"
    std::string to;               // "{TO}"
    std::string owner;            // "{OW}"
    std::string tag;              // "{TG}"
    std::string serviceRouteId;   // "{SW}", the weather-routing service's route id
};

// The route undo snapshot ("Data\\RouteSnapshot.id" beside "RouteSnapshot.lst") as read.
struct RouteSnapshotInfo {
    bool present = false;        // both files exist
    std::uint32_t id = 0;        // "route_num"; 0 when missing or not a number (nothing to undo)
    std::string name;            // "route_name"
    std::string operation;       // "route_operation"
    bool restored = false;       // "route_restored"
};

class UserObjects {
public:
    virtual ~UserObjects() = default;

    // ---- object records (kind, id) --------------------------------------------------------------
    virtual bool ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) { return false; }
    virtual bool ReadObjectRecordById(std::uint32_t id, UserObjectRecord& out) { return false; }
    // Adds an object record; with stepOnDuplicate a first position that another object of the kind has
    // already is moved one unit east until the record is accepted (the record then holds the stored
    // position). Returns the database status (0 stored, 2 a duplicate key).
    virtual int AddObjectRecord(UserObjectRecord& record, bool stepOnDuplicate) { return -1; }
    // Rewrites the stored record of the same kind and id.
    virtual bool RewriteObjectRecord(const UserObjectRecord& record) { return false; }
    virtual bool DeleteObjectRecord(std::uint16_t kind, std::uint32_t id) { return false; }

    // ---- point records (owner, sequence) ----------------------------------------------------------
    virtual bool ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) { return false; }
    // The owner's point with the lowest sequence number; false when it has none.
    virtual bool FirstPointRecord(std::uint32_t owner, UserPointRecord& out) { return false; }
    // The owner's point after (before) the one in `point`; false at the owner's end.
    virtual bool NextPointRecord(UserPointRecord& point) { return false; }
    virtual bool PreviousPointRecord(UserPointRecord& point) { return false; }
    virtual int AddPointRecord(const UserPointRecord& point) { return -1; }
    virtual bool RewritePointRecord(const UserPointRecord& point) { return false; }
    virtual bool DeletePointRecord(std::uint32_t owner, std::uint16_t sequence) { return false; }
    // Moves a point to another sequence number of its owner (false when the new number is taken).
    virtual bool RenumberPointRecord(std::uint32_t owner, std::uint16_t from, std::uint16_t to) { return false; }

    // ---- info records (owner, sequence) -------------------------------------------------------------
    // At most 4792 characters of the text (a record read is at most 4800 bytes).
    virtual bool ReadInfoText(std::uint32_t owner, std::uint16_t sequence, std::string& text) { return false; }
    // Rewrites or adds the info record; the text is cut to 4799 characters.
    virtual bool WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) { return false; }
    virtual bool DeleteInfoRecord(std::uint32_t owner, std::uint16_t sequence) { return false; }

    // ---- object database services -------------------------------------------------------------------
    // A new object id for a kind code (1 track, 2 route, 3 line or area, 4 target track, 5 symbol,
    // 6 to 8 shapes, 9 line, 10 route index line); 0 when the database is not open.
    virtual std::uint32_t AllocateObjectId(int kindCode) { return 0; }
    // Stores a point: rewrites the record with its key, else adds it. True when it was added.
    virtual bool SavePointRecord(const UserPointRecord& point) { return false; }
    // The route's info record (route id, 1): true and the five tagged fields, or false.
    virtual bool ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) { return false; }
    // Deletes an object with its points and info texts (a route also with its index-line objects);
    // recent past tracks are kept, with one notice per command while the notice flag is set.
    virtual void DeleteUserObject(int kind, std::uint32_t id) {}
    [[nodiscard]] virtual bool KeptTrackNoticePending() const { return false; }
    virtual void SetKeptTrackNoticePending(bool pending) {}

    // ---- track recording ---------------------------------------------------------------------------
    // Stores the own ship's present values as a point of the running track; false without a position.
    virtual bool AddTrackPoint() { return false; }
    virtual void SaveTrackPosition() {}
    virtual void StartTrack() {}
    // The track being recorded, 0 none. ContinueRunningTrack makes another stored track the running one:
    // the recording goes on after its point `lastSequence`, with `lengthNm` sailed on it.
    [[nodiscard]] virtual std::uint32_t RunningTrackId() const { return 0; }
    virtual void ContinueRunningTrack(std::uint32_t id, std::uint16_t lastSequence, float lengthNm) {}

    // ---- track to route ------------------------------------------------------------------------------
    // Thins the picked track's points and stores them as a new route of at most 500 waypoints, whose
    // id becomes EditedRoute's.
    virtual void SimplifyObjectPoints(const UserObjectRecord& pickedTrack) {}

    // ---- route model and timing ----------------------------------------------------------------------
    // Recomputes the leg from EditedRoute's slot to the next slot (distance and course).
    virtual void UpdateLeg(int slot) {}
    // First and last ETA of the routes (days since 1899-12-30); false when no route has ETAs.
    virtual bool GetEtaWindow(double& first, double& last) { return false; }

    // ---- stored routes into a route buffer ------------------------------------------------------------
    // The no-draw drawing walk of a buffer whose `reload` is set: loads its route `id`; the number of
    // point records read.
    virtual int LoadStoredRoute(R_typ& route) { return 0; }

    // ---- stored objects on the chart: drawing, picking, crossings ------------------------------------
    // Codes: kind k (1 track, 2 route, 3 line or area, 5 symbol, 6 to 10 shapes) drawn; 100 + k as the
    // chart layer draws them (labels, filters, track counts); 200 + k, 300 + k, 400 + k the picks (for
    // editing, for deletion, for selection; the results are in the object pick state); 502 a route in a
    // route buffer; 0 the position list's listing. A null canvas draws nothing (picks and loads).
    // The chart layer's walk over every stored object (the display filters computed first).
    virtual void DrawStoredObjects(QPainter* canvas) {}
    virtual void DrawUserObjectList(QPainter* canvas, int code) {}
    virtual void DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id) {}
    virtual void DrawEditedRoute(QPainter* canvas) {}
    virtual void DrawObjectOutline(QPainter* canvas, std::uint32_t id) {}
    // The pick results are reset for a click at the screen point (before a pick).
    virtual void ResetPickResults(int x, int y) {}
    // The last pick's results: the picked object's record (the object database's selected object
    // record) and, for the leg picks 202 and 203, the leg hit (its first point, whether a leg rather
    // than a point was hit, and the leg's bearing in degrees).
    virtual bool PickedObject(UserObjectRecord& out) { return false; }
    virtual void PickedLeg(int& legIndex, bool& onLeg, double& bearingDeg) { legIndex = -1; onLeg = false; bearingDeg = 0; }
    // The line or area hit by the last line pick (203), 0 none.
    [[nodiscard]] virtual std::uint32_t PickedLineId() const { return 0; }
    // Every stored object of a kind (the index lines of routes are kind 10).
    virtual std::vector<UserObjectRecord> ObjectsOfKind(std::uint16_t kind) { return {}; }
    // A critical point or waypoint of EditedRoute within 9 pixels of the screen point (its index in
    // SelectedPointIndex).
    virtual bool HitTestRouteWaypoint(int x, int y) { return false; }
    // 1 when a leg crosses a stored danger line, circle or rectangle, else 0.
    virtual int CrossesUserLinesOrAreas(const ShipLegs& legs, bool allLegs) { return 0; }

    // ---- route files and object sentences -----------------------------------------------------------
    // 1 Route1, 2 Route2 (to the program folder in the path buffer), 3 EditedRoute (to the path buffer).
    virtual bool WriteRouteSentences(int which) { return false; }
    // A "$PZQNS" or "$PZQNP" sentence from a sensor port, in the input parser's form.
    virtual void ReceiveObjectSentence(std::string_view token) {}

    // ---- backup, restore and transfer (paths through the path buffers of UserDataState.h) -------------
    virtual bool BackupUserData(bool moveToDeleted, bool write, bool displaySelection, bool markedRoutes,
                                bool confirmOverwrite, bool limitedArea, bool tracks, bool routes, bool symbols,
                                bool lines, bool depths, bool singleObject) { return false; }
    virtual void SendTransferData(bool displaySelection) {}
    virtual bool ImportReceivedTransfer(const std::string& zipPath, const std::string& senderAddress) { return false; }
    virtual void SaveRouteSnapshot(int routeChoice, std::string_view operation) {}
    virtual bool UndoRouteOperation() { return false; }
    [[nodiscard]] virtual RouteSnapshotInfo ReadRouteSnapshot() { return {}; }
    // Imports the snapshot's route into EditedRoute, checks what was stored (an id, every waypoint of the
    // file), and only then deletes the stored route `oldId`. The restored id; 0 with `error` when the
    // import failed (the stored route is kept, anything half imported removed).
    virtual std::uint32_t RestoreRouteSnapshot(std::uint32_t oldId, std::string& error) { return 0; }
    // "route_restored" = true.
    virtual bool MarkRouteSnapshotRestored() { return false; }
    // Stored routes are sent to the other station (new routes are marked 27).
    [[nodiscard]] virtual bool RouteReplicationActive() const { return false; }
    // The route's parallel index lines: the kind-10 objects whose owner is the route, in key order.
    [[nodiscard]] virtual std::vector<UserObjectRecord> RouteIndexLines(std::uint32_t routeId) { return {}; }
    [[nodiscard]] virtual int TransferErrorCode() const { return 0; }
    virtual void ShowTransferError() {}

    // ---- logs and reports (to the target path) --------------------------------------------------------
    virtual bool WriteRouteListing() { return false; }
    virtual bool Write20MinLog() { return false; }
    virtual bool WriteNoonReport() { return false; }
    virtual bool WriteEcdisLog() { return false; }
    virtual bool WriteEncUsageLog() { return false; }
    virtual void UpdateEncUsageLog() {}
    virtual void ArchiveEncUsageLog() {}

    // ---- position recording and replay ----------------------------------------------------------------
    virtual void AppendReplayRecord() {}
    virtual bool OpenReplayAt(int minuteOfDay) { return false; }
    virtual bool ReplayReadNextRecord() { return false; }
    virtual void CloseReplayFile() {}

    // ---- route editing windows ------------------------------------------------------------------------
    // The route editor's refill (TWpDlg::FillGrid): the grid of EditedRoute (display) or only its ETAs
    // and totals; false when there is nothing to show or typed text is still unapplied.
    virtual bool FillWaypointGrid(bool display) { return false; }
    [[nodiscard]] virtual bool RouteEditorVisible() const { return false; }
    // The route editor's "Edit wayp." box (route editing ends: unchecked).
    virtual void SetEditWaypoints(bool checked) {}
    // The object properties dialog for the selection state the caller filled; `pastTrackPoint` -1 for
    // an object, else the point of the recent own track shown from memory.
    virtual void ShowObjectProperties(int pastTrackPoint) {}
    virtual void HideObjectProperties() {}
    [[nodiscard]] virtual bool ObjectPropertiesVisible() const { return false; }
    // The ETA list's Update (while it is shown), its time base (0 bridge clock, 1 UTC, 2 zone time) and
    // the main window ETA label's step of it.
    virtual void UpdateEtaList() {}
    [[nodiscard]] virtual int EtaListTimeBase() const { return 0; }
    virtual void StepEtaListTimeBase() {}
    // The search-pattern preview for the overlay while that dialog is visible: its screen points shifted
    // by (dx, dy); false while it is hidden.
    virtual bool SearchPatternPreview(std::vector<TPoint>& points, int dx, int dy) { return false; }
    // Search grid k (1..4) while its box is checked: start, cell size (0.1 NM) and course (degrees).
    virtual bool SearchGrid(int k, GeoPoint& start, int& cellSize, double& courseDeg) { return false; }
};

[[nodiscard]] UserObjects& userObjects();
// Installs the subsystem (null restores the stand-in).
void setUserObjects(UserObjects* objects);

}  // namespace orveld
