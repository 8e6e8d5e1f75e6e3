/*
 * Implements the user-object interface as a layer that keeps no data of its own. Object, point and
 * info records go to the ISAM files, either directly or through the one object database, and the
 * rest is forwarded to free functions and window models. Record changes share a pattern: a keyed
 * read selects the record, then a rewrite or delete that names only the file acts on it, so the
 * two calls must stay together. Several calls work through shared state, such as the database's
 * selected object and its point buffer, so one call can change what another one returns.
 */
#include "chartprogram/userobjects/UserObjectsService.h"

#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/TrackToRoute.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"
#include "platform/isam/Isam.h"

namespace orveld {
namespace {

namespace st = isam::status;

ObjectDatabase& db() { return objectDatabase(); }

}  // namespace

bool UserObjectsService::ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) {
    return db().ReadObject(kind, id, out);
}

// Looks the object up by id alone, through a different index from the one the kind-and-id calls
// use. The read goes into a local record first, so out keeps its old contents when the id isn't
// found.
bool UserObjectsService::ReadObjectRecordById(std::uint32_t id, UserObjectRecord& out) {
    UserObjectRecord found;
    if (isam::IsamReadByKey(kObjectIdIndex, ObjectIdKey(id), found.bytes) != st::kOk) return false;
    out = found;
    return true;
}

// Returns a status number, not a success flag. With stepOnDuplicate the database object does the
// adding and works on the caller's record itself; without it the ISAM status of the plain add
// comes back as it is, so the caller sees which error occurred.
int UserObjectsService::AddObjectRecord(UserObjectRecord& record, bool stepOnDuplicate) {
    if (stepOnDuplicate) return db().AddObjectRecordStepping(record);
    return isam::IsamAddRecord(kObjectsFile, record.bytes);
}

// The key comes from the new record, so this call can change an object's contents but can't give
// it another kind or id: a changed key would find no record or select a different one.
bool UserObjectsService::RewriteObjectRecord(const UserObjectRecord& record) {
    UserObjectRecord stored;
    // The bytes read here are not used. The read is needed because IsamRewriteRecord is given no
    // key, only the file, and works on the record selected last.
    if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(record.kind(), record.id()), stored.bytes) != st::kOk)
        return false;
    return isam::IsamRewriteRecord(kObjectsFile, record.bytes) == st::kOk;
}

bool UserObjectsService::DeleteObjectRecord(std::uint16_t kind, std::uint32_t id) {
    UserObjectRecord stored;
    // Selects the record for the delete below, which names only the file. Without this read the
    // delete would hit whatever record was current before.
    if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(kind, id), stored.bytes) != st::kOk) return false;
    return isam::IsamDeleteRecord(kObjectsFile) == st::kOk;
}

bool UserObjectsService::ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) {
    UserPointRecord found;
    if (isam::IsamReadByKey(kPointIndex, PointKey(owner, sequence), found.bytes) != st::kOk) return false;
    out = found;
    return true;
}

// Starts the walk over one owner's points: the search begins at sequence 0 and takes the first key
// at or after it, so the points needn't start at a fixed number.
bool UserObjectsService::FirstPointRecord(std::uint32_t owner, UserPointRecord& out) {
    UserPointRecord found;
    // The index holds the points of all owners in a row. If owner 7 has no points, the search may
    // land on the first point of owner 8 with status kOk, so the owner has to be compared too.
    if (isam::IsamFirstAtOrAfter(kPointIndex, PointKey(owner, 0), found.bytes) != st::kOk || found.owner() != owner)
        return false;
    out = found;
    return true;
}

// Uses point as the cursor: its owner and sequence say where to go on, and it is replaced by the
// next point found. The search asks for the next higher key, not for sequence + 1, so gaps are
// stepped over. At the owner's last point it returns false and leaves the cursor where it was.
bool UserObjectsService::NextPointRecord(UserPointRecord& point) {
    UserPointRecord found;
    if (isam::IsamFirstAfter(kPointIndex, PointKey(point.owner(), point.sequence()), found.bytes) != st::kOk ||
        found.owner() != point.owner())
        return false;
    point = found;
    return true;
}

// Mirror of NextPointRecord, walking towards lower sequences. It stops with false, and with point
// unchanged, when the record before belongs to another owner or there is none.
bool UserObjectsService::PreviousPointRecord(UserPointRecord& point) {
    UserPointRecord found;
    if (isam::IsamLastBefore(kPointIndex, PointKey(point.owner(), point.sequence()), found.bytes) != st::kOk ||
        found.owner() != point.owner())
        return false;
    point = found;
    return true;
}

int UserObjectsService::AddPointRecord(const UserPointRecord& point) {
    return isam::IsamAddRecord(kPointsFile, point.bytes);
}

// Owner and sequence form the key and must be those of the stored point. To change a sequence use
// RenumberPointRecord, which looks up the old number and writes the new one.
bool UserObjectsService::RewritePointRecord(const UserPointRecord& point) {
    UserPointRecord stored;
    if (isam::IsamReadByKey(kPointIndex, PointKey(point.owner(), point.sequence()), stored.bytes) != st::kOk)
        return false;
    return isam::IsamRewriteRecord(kPointsFile, point.bytes) == st::kOk;
}

bool UserObjectsService::DeletePointRecord(std::uint32_t owner, std::uint16_t sequence) {
    UserPointRecord stored;
    if (isam::IsamReadByKey(kPointIndex, PointKey(owner, sequence), stored.bytes) != st::kOk) return false;
    return isam::IsamDeleteRecord(kPointsFile) == st::kOk;
}

// Changes the sequence inside the stored record and rewrites it, so the point's other fields go
// along unchanged. Info text is held in a separate file under its own key and isn't moved by this
// call.
bool UserObjectsService::RenumberPointRecord(std::uint32_t owner, std::uint16_t from, std::uint16_t to) {
    UserPointRecord stored;
    // A non-zero position means that the target number is taken, and the call then refuses before
    // anything is written. This test must stay ahead of the keyed read, which has to be the last
    // access before the rewrite.
    if (isam::IsamKeyPosition(kPointIndex, PointKey(owner, to)) != 0) return false;
    if (isam::IsamReadByKey(kPointIndex, PointKey(owner, from), stored.bytes) != st::kOk) return false;
    stored.setSequence(to);
    return isam::IsamRewriteRecord(kPointsFile, stored.bytes) == st::kOk;
}

bool UserObjectsService::ReadInfoText(std::uint32_t owner, std::uint16_t sequence, std::string& text) {
    return db().ReadInfo(owner, sequence, text);
}

bool UserObjectsService::WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) {
    return db().WriteInfo(owner, sequence, text);
}

// Only the fixed part of the variable-length record is read, which is enough to select it. The
// delete must then be the variable-record call, as the info file is of that kind.
bool UserObjectsService::DeleteInfoRecord(std::uint32_t owner, std::uint16_t sequence) {
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    if (isam::IsamReadByKey(kInfoIndex, InfoKey(owner, sequence), fixed) != st::kOk) return false;
    return isam::IsamDeleteVarRecord(kInfoFile) == st::kOk;
}

std::uint32_t UserObjectsService::AllocateObjectId(int kindCode) { return db().AllocateObjectId(kindCode); }

// The database object saves from its own point buffer, so the point is copied there first.
// Whatever the buffer held before is lost.
bool UserObjectsService::SavePointRecord(const UserPointRecord& point) {
    db().records().point = point;
    return db().SavePointRecord();
}

bool UserObjectsService::ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) {
    return db().ReadObjectInfo(routeId, tags);
}

void UserObjectsService::DeleteUserObject(int kind, std::uint32_t id) { db().DeleteUserObject(kind, id); }

bool UserObjectsService::KeptTrackNoticePending() const { return db().KeptTrackNoticePending; }

void UserObjectsService::SetKeptTrackNoticePending(bool pending) { db().KeptTrackNoticePending = pending; }

bool UserObjectsService::AddTrackPoint() { return trackRecorder().AddTrackPoint(); }

void UserObjectsService::SaveTrackPosition() { trackRecorder().SaveTrackPosition(); }

void UserObjectsService::StartTrack() { trackRecorder().StartTrack(); }

std::uint32_t UserObjectsService::RunningTrackId() const {
    return static_cast<std::uint32_t>(settingsImage().get(TrackRecordingFields::running_track_id));
}

// Restores the three values a running track goes on from: its id, the last point number and the
// length so far in nautical miles. They belong together, so set them in one call. The id is kept
// as a signed number, and RunningTrackId casts it back to the same unsigned value.
void UserObjectsService::ContinueRunningTrack(std::uint32_t id, std::uint16_t lastSequence, float lengthNm) {
    SettingsImage& s = settingsImage();
    s.set(TrackRecordingFields::running_track_id, static_cast<std::int32_t>(id));
    s.set(TrackRecordingFields::track_point_counter, lastSequence);
    s.set(TrackRecordingFields::running_track_length, lengthNm);
}

// The simplifying function takes no argument and works on the database's selected object, so the
// track has to be put there first. This also changes what PickedObject returns afterwards.
void UserObjectsService::SimplifyObjectPoints(const UserObjectRecord& pickedTrack) {
    db().records().selectedObject = pickedTrack;
    (void)orveld::SimplifyObjectPoints();
}

// The route editor's leg computation: the leg and, while the grid shows it, its row.
void UserObjectsService::UpdateLeg(int slot) { wpDlgModel().UpdateLeg(slot); }

bool UserObjectsService::GetEtaWindow(double& first, double& last) { return routeTiming().GetEtaWindow(first, last); }

// The orveld:: prefix is needed here and in the other forwarders of the same name: without it the
// member would be found first and the call would go back into itself.
void UserObjectsService::DrawStoredObjects(QPainter* canvas) { orveld::DrawStoredObjects(canvas); }
void UserObjectsService::DrawUserObjectList(QPainter* canvas, int code) { orveld::DrawUserObjectList(canvas, code); }
void UserObjectsService::DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id) {
    orveld::DrawUserObject(canvas, code, noDraw, id);
}
void UserObjectsService::DrawEditedRoute(QPainter* canvas) { orveld::DrawEditedRoute(canvas); }
void UserObjectsService::DrawObjectOutline(QPainter* canvas, std::uint32_t id) { orveld::DrawObjectOutline(canvas, id); }
void UserObjectsService::ResetPickResults(int x, int y) { orveld::ResetPickResults(x, y); }
// Copies the selected object in any case and reports through its id whether there is one: an id of
// 0 stands for no selection. SimplifyObjectPoints and the waypoint grid write to the same record,
// so it isn't always the result of a click.
bool UserObjectsService::PickedObject(UserObjectRecord& out) {
    out = objectDatabase().records().selectedObject;
    return out.id() != 0;
}
// Copies the last pick result without testing it. The index and bearing have a meaning for a leg
// only when onLeg comes back true.
void UserObjectsService::PickedLeg(int& legIndex, bool& onLeg, double& bearingDeg) {
    const ObjectPickState& p = objectPickState();
    legIndex = p.legIndex;
    onLeg = p.legPicked;
    bearingDeg = p.legBearing;
}
std::uint32_t UserObjectsService::PickedLineId() const { return objectPickState().SelectedLineId; }
std::vector<UserObjectRecord> UserObjectsService::ObjectsOfKind(std::uint16_t kind) {
    // With the database closed there is nothing to walk through, so the list is empty instead of
    // an error being raised.
    if (!objectDatabase().IsOpen()) return {};
    return detail::objectsOfKind(kind);
}
bool UserObjectsService::HitTestRouteWaypoint(int x, int y) { return orveld::HitTestRouteWaypoint(x, y); }
int UserObjectsService::CrossesUserLinesOrAreas(const ShipLegs& legs, bool allLegs) {
    return orveld::CrossesUserLinesOrAreas(legs, allLegs);
}

int UserObjectsService::LoadStoredRoute(R_typ& route) { return orveld::LoadStoredRoute(route); }

bool UserObjectsService::WriteRouteSentences(int which) { return orveld::WriteRouteSentences(which); }

void UserObjectsService::ReceiveObjectSentence(std::string_view token) { orveld::ReceiveObjectSentence(token); }

bool UserObjectsService::BackupUserData(bool moveToDeleted, bool write, bool displaySelection, bool markedRoutes,
                                        bool confirmOverwrite, bool limitedArea, bool tracks, bool routes,
                                        bool symbols, bool lines, bool depths, bool singleObject) {
    return orveld::BackupUserData(moveToDeleted, write, displaySelection, markedRoutes, confirmOverwrite, limitedArea,
                                  tracks, routes, symbols, lines, depths, singleObject);
}

void UserObjectsService::SendTransferData(bool displaySelection) { orveld::SendTransferData(displaySelection); }

bool UserObjectsService::ImportReceivedTransfer(const std::string& zipPath, const std::string& senderAddress) {
    return orveld::ImportReceivedTransfer(zipPath, senderAddress);
}

void UserObjectsService::SaveRouteSnapshot(int routeChoice, std::string_view operation) {
    orveld::SaveRouteSnapshot(routeChoice, operation);
}

bool UserObjectsService::UndoRouteOperation() { return orveld::UndoRouteOperation(); }

RouteSnapshotInfo UserObjectsService::ReadRouteSnapshot() { return orveld::ReadRouteSnapshot(); }

std::uint32_t UserObjectsService::RestoreRouteSnapshot(std::uint32_t oldId, std::string& error) {
    return orveld::RestoreRouteSnapshot(oldId, error);
}

bool UserObjectsService::MarkRouteSnapshotRestored() { return orveld::MarkRouteSnapshotRestored(); }

bool UserObjectsService::RouteReplicationActive() const { return db().RouteReplicationActive; }

// Collects the index lines that belong to one route. The index is ordered by kind and id, not by
// route, so the walk passes through the index lines of all routes and keeps those whose owner
// matches; the result is in id order.
std::vector<UserObjectRecord> UserObjectsService::RouteIndexLines(std::uint32_t routeId) {
    std::vector<UserObjectRecord> lines;
    if (!db().IsOpen()) return lines;
    UserObjectRecord r;
    namespace st = isam::status;
    // Id 0 is the lowest key of the kind, so the walk starts at its first record. It ends at the
    // first record of another kind or at any status other than kOk, which means that a read error
    // gives a shortened list.
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectIndexLine, 0), r.bytes);
         s == st::kOk && r.kind() == kObjectIndexLine; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
        if (r.owningRouteId() == routeId) lines.push_back(r);
    return lines;
}

int UserObjectsService::TransferErrorCode() const { return orveld::TransferErrorCode(); }

void UserObjectsService::ShowTransferError() { orveld::ShowTransferError(); }

bool UserObjectsService::WriteRouteListing() { return orveld::WriteRouteListing(); }

bool UserObjectsService::Write20MinLog() { return orveld::Write20MinLog(); }

bool UserObjectsService::WriteNoonReport() { return orveld::WriteNoonReport(); }

bool UserObjectsService::WriteEcdisLog() { return orveld::WriteEcdisLog(); }

bool UserObjectsService::WriteEncUsageLog() { return orveld::WriteEncUsageLog(); }

void UserObjectsService::UpdateEncUsageLog() { orveld::UpdateEncUsageLog(); }

void UserObjectsService::ArchiveEncUsageLog() { orveld::ArchiveEncUsageLog(); }

void UserObjectsService::AppendReplayRecord() { orveld::AppendReplayRecord(); }

bool UserObjectsService::OpenReplayAt(int minuteOfDay) { return orveld::OpenReplayAt(minuteOfDay); }

bool UserObjectsService::ReplayReadNextRecord() { return orveld::ReplayReadNextRecord(); }

void UserObjectsService::CloseReplayFile() { orveld::CloseReplayFile(); }

// ---- route editing windows ---------------------------------------------------------------------------

bool UserObjectsService::FillWaypointGrid(bool display) { return wpDlgModel().FillGrid(display); }

bool UserObjectsService::RouteEditorVisible() const { return wpDlgModel().visible; }

void UserObjectsService::SetEditWaypoints(bool checked) { wpDlgModel().ckEditWpClick(checked); }

void UserObjectsService::ShowObjectProperties(int pastTrackPoint) {
    QueryDlgModel& query = queryDlgModel();
    // Negative numbers are all turned into -1, the one value for no track point. It must be set
    // before Show, so that the dialog opens with the right point.
    query.PastTrackPoint = pastTrackPoint < 0 ? -1 : pastTrackPoint;
    query.Show();
}

void UserObjectsService::HideObjectProperties() {
    QueryDlgModel& query = queryDlgModel();
    if (!query.visible) return;
    // The hide hook, if one is set, takes the place of FormHide, so that the real window can close
    // itself; the model alone is closed when there is no hook.
    if (query.hide) query.hide();
    else query.FormHide();
}

bool UserObjectsService::ObjectPropertiesVisible() const { return queryDlgModel().visible; }

void UserObjectsService::UpdateEtaList() {
    if (etaListModel().visible) etaListModel().Update();
}

int UserObjectsService::EtaListTimeBase() const { return etaListModel().timeBase; }

void UserObjectsService::StepEtaListTimeBase() { etaListModel().StepTimeBase(); }

// Builds the pattern anew for the given offset and copies it out. The points are cleared first, so
// a false result goes with an empty list and not with an old preview.
bool UserObjectsService::SearchPatternPreview(std::vector<TPoint>& points, int dx, int dy) {
    SarDlgModel& sar = sarDlgModel();
    points.clear();
    if (!sar.visible) return false;
    sar.BuildPattern(true, true, dx, dy);
    points = sar.preview;
    return true;
}

bool UserObjectsService::SearchGrid(int k, GeoPoint& start, int& cellSize, double& courseDeg) {
    const SarDlgModel& sar = sarDlgModel();
    // k counts from 1 to 4, while the arrays start at 0, so k = 1 reads entry 0. The range test
    // has to come first because it protects the array access. On false the three outputs are left
    // as they were.
    if (k < 1 || k > 4 || !sar.ckQrs[std::size_t(k - 1)]) return false;
    const SarGrid& grid = sar.Grids[std::size_t(k - 1)];
    start = grid.start;
    cellSize = grid.cellSize;
    courseDeg = grid.course;
    return true;
}

}  // namespace orveld
