// The user-object subsystem behind the interface the main window and the chart window call
// (UserObjects.h): the object database's records and services, track recording, track-to-route
// conversion, the route model's leg and ETA window, the drawing and picking of stored objects on the
// chart, route loading, route files, backup and transfer,
// logs and replay. The main window owns one and installs it with
// setUserObjects().
//
// Thread safety: main thread only.
//
// Example:
//   orveld::UserObjectsService service;
//   orveld::setUserObjects(&service);
#pragma once

#include "chartprogram/common/UserObjects.h"

namespace orveld {

// Declares no fields: what the calls read and change lives in the object database, the settings
// image, the track recorder and the window models. A second instance would therefore work on the
// same data as the first.
class UserObjectsService final : public UserObjects {
public:
    bool ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) override;
    bool ReadObjectRecordById(std::uint32_t id, UserObjectRecord& out) override;
    // Compare the result with isam::status::kOk instead of testing it as true or false, since it
    // is a status number. With stepOnDuplicate set, the record is passed on for changing, so read
    // its key again afterwards.
    int AddObjectRecord(UserObjectRecord& record, bool stepOnDuplicate) override;
    bool RewriteObjectRecord(const UserObjectRecord& record) override;
    bool DeleteObjectRecord(std::uint16_t kind, std::uint32_t id) override;

    bool ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) override;
    // To visit an owner's points in order, call this once and then NextPointRecord with the same
    // record until it returns false. Renumbering or deleting the current point between the steps
    // changes where the walk goes on.
    bool FirstPointRecord(std::uint32_t owner, UserPointRecord& out) override;
    bool NextPointRecord(UserPointRecord& point) override;
    bool PreviousPointRecord(UserPointRecord& point) override;
    // Gives a status number like AddObjectRecord, whereas the rewrite and delete calls give true
    // for success.
    int AddPointRecord(const UserPointRecord& point) override;
    bool RewritePointRecord(const UserPointRecord& point) override;
    bool DeletePointRecord(std::uint32_t owner, std::uint16_t sequence) override;
    // Refuses when the number to is already in use, so the order matters when a run of points is
    // shifted. To move 3, 4 and 5 up by one, start at the top: 5 to 6, 4 to 5, then 3 to 4. For a
    // shift down, start at the lowest.
    bool RenumberPointRecord(std::uint32_t owner, std::uint16_t from, std::uint16_t to) override;

    bool ReadInfoText(std::uint32_t owner, std::uint16_t sequence, std::string& text) override;
    bool WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) override;
    bool DeleteInfoRecord(std::uint32_t owner, std::uint16_t sequence) override;

    std::uint32_t AllocateObjectId(int kindCode) override;
    // Goes through the database's shared point buffer, unlike AddPointRecord and
    // RewritePointRecord, which pass the caller's bytes directly to the file.
    bool SavePointRecord(const UserPointRecord& point) override;
    bool ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) override;
    void DeleteUserObject(int kind, std::uint32_t id) override;
    [[nodiscard]] bool KeptTrackNoticePending() const override;
    void SetKeptTrackNoticePending(bool pending) override;

    bool AddTrackPoint() override;
    void SaveTrackPosition() override;
    void StartTrack() override;
    [[nodiscard]] std::uint32_t RunningTrackId() const override;
    // lastSequence is the number of the last point already stored for the track, and lengthNm the
    // distance it has covered up to there.
    void ContinueRunningTrack(std::uint32_t id, std::uint16_t lastSequence, float lengthNm) override;

    // Makes the given track the selected object as a side effect; a caller that still needs the
    // earlier selection must fetch it with PickedObject beforehand.
    void SimplifyObjectPoints(const UserObjectRecord& pickedTrack) override;

    void UpdateLeg(int slot) override;
    bool GetEtaWindow(double& first, double& last) override;

    void DrawStoredObjects(QPainter* canvas) override;
    void DrawUserObjectList(QPainter* canvas, int code) override;
    void DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id) override;
    void DrawEditedRoute(QPainter* canvas) override;
    void DrawObjectOutline(QPainter* canvas, std::uint32_t id) override;
    void ResetPickResults(int x, int y) override;
    // Test the result before using out, because out is overwritten even when the call returns
    // false.
    bool PickedObject(UserObjectRecord& out) override;
    void PickedLeg(int& legIndex, bool& onLeg, double& bearingDeg) override;
    std::vector<UserObjectRecord> ObjectsOfKind(std::uint16_t kind) override;
    [[nodiscard]] std::uint32_t PickedLineId() const override;
    bool HitTestRouteWaypoint(int x, int y) override;
    int CrossesUserLinesOrAreas(const ShipLegs& legs, bool allLegs) override;

    int LoadStoredRoute(R_typ& route) override;
    bool WriteRouteSentences(int which) override;
    void ReceiveObjectSentence(std::string_view token) override;
    bool BackupUserData(bool moveToDeleted, bool write, bool displaySelection, bool markedRoutes, bool confirmOverwrite,
                        bool limitedArea, bool tracks, bool routes, bool symbols, bool lines, bool depths,
                        bool singleObject) override;
    void SendTransferData(bool displaySelection) override;
    bool ImportReceivedTransfer(const std::string& zipPath, const std::string& senderAddress) override;
    void SaveRouteSnapshot(int routeChoice, std::string_view operation) override;
    bool UndoRouteOperation() override;
    [[nodiscard]] RouteSnapshotInfo ReadRouteSnapshot() override;
    std::uint32_t RestoreRouteSnapshot(std::uint32_t oldId, std::string& error) override;
    bool MarkRouteSnapshotRestored() override;
    [[nodiscard]] bool RouteReplicationActive() const override;
    // An empty list means either that the route has no index lines or that the database is closed;
    // the two cases can't be told apart here.
    [[nodiscard]] std::vector<UserObjectRecord> RouteIndexLines(std::uint32_t routeId) override;
    [[nodiscard]] int TransferErrorCode() const override;
    void ShowTransferError() override;
    bool WriteRouteListing() override;
    bool Write20MinLog() override;
    bool WriteNoonReport() override;
    bool WriteEcdisLog() override;
    bool WriteEncUsageLog() override;
    void UpdateEncUsageLog() override;
    void ArchiveEncUsageLog() override;
    void AppendReplayRecord() override;
    bool OpenReplayAt(int minuteOfDay) override;
    bool ReplayReadNextRecord() override;
    void CloseReplayFile() override;

    bool FillWaypointGrid(bool display) override;
    [[nodiscard]] bool RouteEditorVisible() const override;
    void SetEditWaypoints(bool checked) override;
    // Pass a negative number to show the object itself without a past track point.
    void ShowObjectProperties(int pastTrackPoint) override;
    void HideObjectProperties() override;
    [[nodiscard]] bool ObjectPropertiesVisible() const override;
    void UpdateEtaList() override;
    [[nodiscard]] int EtaListTimeBase() const override;
    void StepEtaListTimeBase() override;
    bool SearchPatternPreview(std::vector<TPoint>& points, int dx, int dy) override;
    // Returns false for k outside 1 to 4 and for a grid that isn't switched on in the search
    // dialog.
    bool SearchGrid(int k, GeoPoint& start, int& cellSize, double& courseDeg) override;
};

}  // namespace orveld
