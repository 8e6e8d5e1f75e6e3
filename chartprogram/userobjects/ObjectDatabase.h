// The object database of the chart program: the four file sets of the mariner's objects, their points
// and info texts and the AIS data (UserDatabaseSets.h) over the ISAM layer, with one set of current
// records that every part of the user-object and target subsystems reads into, changes in place and
// writes back. It opens, creates or repairs the sets at start-up (fatal messages when that fails),
// rebuilds them after a failed write, hands out object ids, stores point records, deletes objects
// (keeping recent past tracks), reads an object's info tags, keeps the list of shown tracks and writes
// the point listing of a line.
//
// Object ids: each kind has a base (tracks 1000, target tracks 9000, lines 10000, symbols 20000,
// circles 30000, rectangles 40000, measured lines 50000, plain lines 100000, route index lines 200000;
// routes 0, or the station's route-id base while route replication is active or `unit_3` is on); a new
// id is the first one above the base that no object of any kind uses.
//
// Thread safety: main thread only; no lock (the records are shared buffers, as the program's parts
// expect).
//
// Example:
//   orveld::ObjectDatabase& db = orveld::objectDatabase();
//   db.OpenUserDatabase(orveld::userDatabaseNames(orveld::os::programFolder()));
//   std::uint32_t id = db.AllocateObjectId(orveld::kObjectTrack);
//   db.records().point.setOwner(id); ...; db.SavePointRecord();
#pragma once

#include "chartprogram/common/SystemInitServices.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orveld {

// The shared current records.
struct CurrentRecords {
    UserObjectRecord object;           // the current object record
    UserObjectRecord selectedObject;   // the object selected for editing (picks copy into it)
    UserPointRecord point;
    UserInfoRecord info;
    std::array<std::uint8_t, kAisRecordSize> ais{};
    std::array<std::uint8_t, kBatchBufferSize> batch{};
};

// Kind codes of AllocateObjectId beyond the object kinds: a target's recorded track (stored as kind 1).
inline constexpr int kTargetTrackCode = 4;
inline constexpr std::uint32_t kTargetTrackIdBase = 9000;
// A past track younger than this (seconds) and longer than 0.1 NM is not deleted.
inline constexpr std::int64_t kKeptTrackAgeSeconds = 8035200;   // 93 days
inline constexpr std::uint32_t kMinimumStationRouteIdBase = 500000000;

// The station's route-id base: (number + 50000) x 10000 when the number is below 50000, else
// number x 10000 (held inside 32 bits). The station number is the last byte of the station's own
// network address (0 when it has none), so the two stations of a bridge get different ranges.
[[nodiscard]] std::uint32_t StationRouteIdBaseFor(std::uint32_t stationNumber);
[[nodiscard]] std::uint32_t StationNumberFromAddress(const std::string& dottedAddress);

class ObjectDatabase {
public:
    ObjectDatabase();
    ~ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;

    // Starts the engine and opens the four sets, rebuilding or creating what does not open; each
    // failure is a fatal message (caption "db InitISAM ERROR", "db CreateId ERROR" ...) and the
    // remaining steps still run. Empties the shown-track list.
    void OpenUserDatabase(const DatabaseFileNames& names);
    // Closes, re-indexes and reopens the objects, points and info sets (never the AIS set). An index that
    // cannot be made again for want of room stays as it was and the set is reopened; the full disk is told.
    void RebuildUserDatabase();
    // Closes every file of the engine (shutdown).
    void CloseUserDatabase();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] const UserDatabaseSets& sets() const { return m_sets; }

    [[nodiscard]] CurrentRecords& records() { return *m_records; }

    // A new object id of a kind code (1 track, 2 route, 3 line or area, 4 target track, 5 symbol, 6 to
    // 8 shapes, 9 line, 10 route index line); 0 for any other code. Leftovers under the new id (points,
    // info texts, index-line objects) are removed; while ObjectFileKeptAside, an id with points or texts is
    // passed over instead (they belong to the kept file's objects).
    std::uint32_t AllocateObjectId(int kindCode);
    // A damaged object file was set aside beside the set and waits for Skylde's salvage.
    [[nodiscard]] bool ObjectFileKeptAside() const;
    // The first free point number 501..549 of an object, or -1.
    int AllocateExtraPointNumber(std::uint32_t objectId);
    // Stores the current point record: rewrites the record with its key (false) or adds it (true; also
    // when the add failed, which warns and rebuilds the database). A write refused by a full disk rebuilds
    // nothing: the full disk is told instead (ReportFullDisk).
    bool SavePointRecord();
    // After a failed write: when the engine found the disk full, tells the operator once (until a write goes
    // through again) that the disk holding the database is full and `what` was not saved, and returns true.
    // False for any other failure, which the caller handles as before.
    bool ReportFullDisk(const char* what);
    // A write went through: a full disk told before is over (logged), and the next one is told again.
    void NoteWriteSaved();
    [[nodiscard]] bool FullDiskTold() const { return m_fullDiskTold; }
    // Deletes an object, its points and info texts; a route also loses its index-line objects (their
    // points and texts stay). Kept: the running track, and a past track (type not 3) younger than
    // 93 days and longer than 0.1 NM; with the notice flag set and more than one point, that shows the
    // notice "Info !" once and clears the flag.
    void DeleteUserObject(int kind, std::uint32_t id);
    // The route's info record (route id, 1): the five tagged fields, or false with `tags` unchanged.
    bool ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags);
    bool ReadObjectInfo(std::uint32_t routeId, std::string& from, std::string& to, std::string& owner,
                        std::string& tag, std::string& serviceRouteId);
    void AddShownTrack(std::uint32_t id);
    [[nodiscard]] bool IsShownTrack(std::uint32_t id) const;
    // Empties the list of shown tracks (all 100 entries 0).
    void ClearShownTracks() { m_shownTracks.fill(0); }
    // Writes the points of the line SelectedLineId to "log\line.txt"; nothing without a line or when
    // the file cannot be opened.
    void WriteLineListing();

    // ---- record helpers over the current records --------------------------------------------------
    // Adds the current object record; a first position that another object of its kind has already is
    // moved one unit east until the record is accepted. Returns the engine status.
    isam::Status AddObjectRecordStepping(UserObjectRecord& record);
    // Reads (kind, id) into `out`; false when absent.
    bool ReadObject(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out);
    // Info text of (owner, sequence) into the current info record: at most 4800 bytes are read.
    bool ReadInfo(std::uint32_t owner, std::uint16_t sequence, std::string& text);
    // Rewrites or adds an info record with `text` (cut to 4799 characters and its zero).
    bool WriteInfo(std::uint32_t owner, std::uint16_t sequence, std::string_view text);

    // ---- state shared with other parts --------------------------------------------------------------
    // The one-time notice flag of the kept-track notice (set by the commands that may delete tracks).
    bool KeptTrackNoticePending = false;
    // The backup's count of deleted tracks; a kept track lowers it.
    int DeletedTrackCount = 0;
    // The station's route-id base (at least 500000000), stored at start-up before the first route.
    std::uint32_t StationRouteIdBase = kMinimumStationRouteIdBase;
    // Route replication with the other station is on (the main window's start-up decides).
    bool RouteReplicationActive = false;
    // The selection dialog's reset when the database opens (sort choice, search text); none until it
    // exists.
    std::function<void()> resetSelectionDialog;

    // Tests: the running clock (seconds since 1970) and the `unit_3` setting.
    std::function<std::int64_t()> now;
    std::function<bool()> unit3;

    // Back to the state of a new program (the engine is closed); the object stays where it is.
    void resetForTesting();

private:
    bool openSet(const isam::SetDefinition& set, const char* createCaption, const char* openCaption, bool checkMode);
    // Points or texts stored under this owner id.
    bool holdsRecordsOf(std::uint32_t id);
    // An empty set in place of a data file that neither opens nor rebuilds; a damaged file is kept aside and
    // the operator told which file, what is not shown and how to repair it. A failure is fatal (caption).
    bool createInPlaceOf(const isam::SetDefinition& set, const char* caption);
    void showKeptTrackNotice();
    [[nodiscard]] std::uint32_t runningTrackId() const;

    UserDatabaseSets m_sets;
    bool m_haveSets = false;
    bool m_fullDiskTold = false;
    std::unique_ptr<CurrentRecords> m_records;
    std::array<std::uint32_t, 100> m_shownTracks{};
};

// The day-independent log of the object database's own events (a file set aside as damaged) in the program's
// Log folder: one time-stamped line each (local time, CR LF), also written to the standard error.
inline constexpr const char* kUserDatabaseLogName = "UserDatabase.log";
void LogUserDatabaseEvent(const std::string& text);
// What the operator is told when a damaged file of the set with this data-file number was moved aside to
// keptAs and an empty one took its place: which file, where it was kept, what is no longer shown and that
// Skylde can try to repair it.
[[nodiscard]] std::string DamagedDatabaseFileText(const std::filesystem::path& damaged, const std::filesystem::path& keptAs,
                                                  int dataFileNumber);
// What the operator is told when a write found the disk holding `folder` full: what was not saved, that what
// was stored before is kept, and that saving works again once space is freed.
[[nodiscard]] std::string FullDiskText(const std::filesystem::path& folder, const char* what);
inline constexpr const char* kFullDiskCaption = "Disk full";

[[nodiscard]] ObjectDatabase& objectDatabase();
// Closes the engine and gives the program-wide database the state of a new program.
void resetObjectDatabaseForTesting();

// Seconds since 1970 (UTC) of the platform clock: the program clock of the user-object parts.
[[nodiscard]] std::int64_t CurrentTimeSeconds();

}  // namespace orveld
