// The user-object subsystem behind the interface the main window and the chart window call
// (UserObjects.h): the object database's records and services, track recording, track-to-route
// conversion and the route model's leg and ETA window. The main window owns one and installs it with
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

class UserObjectsService final : public UserObjects {
public:
    bool ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) override;
    bool ReadObjectRecordById(std::uint32_t id, UserObjectRecord& out) override;
    int AddObjectRecord(UserObjectRecord& record, bool stepOnDuplicate) override;
    bool RewriteObjectRecord(const UserObjectRecord& record) override;
    bool DeleteObjectRecord(std::uint16_t kind, std::uint32_t id) override;

    bool ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) override;
    bool NextPointRecord(UserPointRecord& point) override;
    bool PreviousPointRecord(UserPointRecord& point) override;
    int AddPointRecord(const UserPointRecord& point) override;
    bool RewritePointRecord(const UserPointRecord& point) override;
    bool DeletePointRecord(std::uint32_t owner, std::uint16_t sequence) override;
    bool RenumberPointRecord(std::uint32_t owner, std::uint16_t from, std::uint16_t to) override;

    bool ReadInfoText(std::uint32_t owner, std::uint16_t sequence, std::string& text) override;
    bool WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) override;
    bool DeleteInfoRecord(std::uint32_t owner, std::uint16_t sequence) override;

    std::uint32_t AllocateObjectId(int kindCode) override;
    bool SavePointRecord(const UserPointRecord& point) override;
    bool ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) override;
    void DeleteUserObject(int kind, std::uint32_t id) override;
    [[nodiscard]] bool KeptTrackNoticePending() const override;
    void SetKeptTrackNoticePending(bool pending) override;

    bool AddTrackPoint() override;
    void SaveTrackPosition() override;
    void StartTrack() override;

    void SimplifyObjectPoints(const UserObjectRecord& pickedTrack) override;

    void UpdateLeg(int slot) override;
    bool GetEtaWindow(double& first, double& last) override;
};

}  // namespace orveld
