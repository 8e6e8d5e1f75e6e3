/*
 * Turns positions into track records: one object record for the track as a whole, and point
 * records that carry its id as owner. The settings block holds the running id, point counter,
 * length and day, so the functions work on whatever track it names. DayChangeTick closes one track
 * with SaveTrackPosition and opens the next with StartTrack; both go on to AddTrackPoint, as does
 * RecordOwnTrack. Records are filled in the database's shared buffers, so their contents last only
 * until the next fill. SaveTargetTrack stands apart and leaves the running track's state alone.
 */
#include "chartprogram/userobjects/TrackRecorder.h"

#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <limits>
#include <memory>

namespace orveld {
namespace {

namespace F = TrackRecordingFields;
namespace st = isam::status;

constexpr double kMinimumRecordingSpeedKnots = 0.5;
constexpr double kLargestCountedStepNm = 10.0;   // a longer jump (a new fix far away) is not sailed distance

// v truncated toward zero and held inside T (NaN: 0).
template <class T>
T fieldValue(double v) {
    // Infinity gives 0 as well, not the nearest limit. The limits are tested before the cast,
    // because casting a double outside T's range is undefined. For a 16-bit unsigned field 123.9
    // is stored as 123, -5 as 0 and 70000 as 65535.
    if (!std::isfinite(v)) return T{0};
    v = std::trunc(v);
    if (v < double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

std::int32_t recordUnits(GeoPoint p, bool longitude) {
    return degreesToRecordUnits(nrm2deg(longitude ? p.x : p.y));
}

// Only 0 and 0 together mean no position: a ship on the equator at 10 degrees east is known.
bool positionKnown(const TrackOwnShip& own) { return !(own.latitudeDeg == 0 && own.longitudeDeg == 0); }

// Built on first use; the reset for tests assigns over this same object, so references handed out
// earlier stay valid.
TrackRecorder& instance() {
    static TrackRecorder r;
    return r;
}

}  // namespace

TrackOwnShip trackOwnShipFrom(const OwnShipState& s) {
    TrackOwnShip o;
    o.latitudeDeg = s.ownLatitude;
    o.longitudeDeg = s.ownLongitude;
    o.speedKnots = s.speedInUse;
    o.courseDeg = s.courseInUse;
    o.depthMetres = s.depthBelowSurface;
    o.waterTemperatureC = s.waterTemperature;
    o.windSpeedMs = s.trueWindSpeed;
    o.windDirectionDeg = s.trueWindDirection;
    return o;
}

TrackRecorder::TrackRecorder() {
    ownShip = [] { return trackOwnShipFrom(ownShipState()); };
    targets = []() -> TargetTable& { return targetTable(); };
    now = [] { return CurrentTimeSeconds(); };
    dayOfYear = [] { return ShipTime().dayOfYear; };
    minuteOfHour = [] { return ShipTime().minute; };
    database = []() -> ObjectDatabase& { return objectDatabase(); };
}

void TrackRecorder::StartTrack() {
    ObjectDatabase& db = database();
    const std::uint32_t id = db.AllocateObjectId(kObjectTrack);
    if (id == 0) return;
    const std::int64_t t = now();
    TrackStartTime = t;
    const TrackOwnShip own = ownShip();
    UserObjectRecord& r = db.records().object;
    r.clear();
    r.setKind(kObjectTrack);
    r.setId(id);
    r.setFirstLatitude(degreesToRecordUnits(own.latitudeDeg));
    r.setFirstLongitude(degreesToRecordUnits(own.longitudeDeg));
    r.setLastLatitude(r.firstLatitude());
    r.setLastLongitude(r.firstLongitude());
    r.setCreationTime(static_cast<std::uint32_t>(t));
    r.setType(1);
    isam::Status status = db.AddObjectRecordStepping(r);
    if (status != st::kOk && db.ReportFullDisk("the new track")) return;   // no room: nothing to rebuild
    if (status == st::kOk) db.NoteWriteSaved();
    if (status != st::kOk) {
        ShowLanguageMessage("StartTrack ERROR, Database will be rebuilt!", status, kMessageWarning);
        db.RebuildUserDatabase();
        status = db.AddObjectRecordStepping(r);
    }
    if (status != st::kOk) return;   // the running track stays: its record exists
    SettingsImage& s = settingsImage();
    // The settings change only now that the record exists, and the old id has to be saved before
    // it is overwritten.
    s.set(F::previous_track_id, s.get(F::running_track_id));
    s.set(F::running_track_id, static_cast<std::int32_t>(id));
    // AddTrackPoint adds one before it stores, so the first point gets sequence 1.
    s.set(F::track_point_counter, std::uint16_t{0});
    s.set(F::running_track_length, 0.0f);
    // Must follow the settings above, since it takes the point's owner and sequence from them.
    AddTrackPoint();
}

void TrackRecorder::SaveTrackPosition() {
    ObjectDatabase& db = database();
    const auto running = static_cast<std::uint32_t>(settingsImage().get(F::running_track_id));
    UserObjectRecord& r = db.records().object;
    if (running == 0 || !db.ReadObject(kObjectTrack, running, r)) return;
    const TrackOwnShip own = ownShip();
    if (positionKnown(own)) {   // without a fix the last known end stays
        r.setLastLatitude(degreesToRecordUnits(own.latitudeDeg));
        r.setLastLongitude(degreesToRecordUnits(own.longitudeDeg));
    }
    r.setLength(0);
    r.setPointCount(0);
    // Fills the point buffer, not the object record in r, which is rewritten afterwards with the
    // new end.
    AddTrackPoint();
    (void)isam::IsamRewriteRecord(kObjectsFile, r.bytes);
}

bool TrackRecorder::AddTrackPoint() {
    const TrackOwnShip own = ownShip();
    if (!positionKnown(own)) return false;
    // Moves even when no track is running, so a result of true means that a position was known,
    // not that a point was stored.
    LastRecordedPosition = GeoPoint{deg2nrm(own.longitudeDeg), deg2nrm(own.latitudeDeg)};
    SettingsImage& s = settingsImage();
    const auto running = static_cast<std::uint32_t>(s.get(F::running_track_id));
    if (running == 0) return true;
    // The sum is an int and is cut back to 16 bits. One point a minute uses about 1440 numbers a
    // day, well inside 65535.
    const auto sequence = static_cast<std::uint16_t>(s.get(F::track_point_counter) + 1);
    s.set(F::track_point_counter, sequence);
    ObjectDatabase& db = database();
    UserPointRecord& p = db.records().point;
    p.clear();
    p.setOwner(running);
    p.setSequence(sequence);
    p.setLatitude(degreesToRecordUnits(own.latitudeDeg));
    p.setLongitude(degreesToRecordUnits(own.longitudeDeg));
    p.setTime(static_cast<std::uint32_t>(now()));
    // Scaled to tenths before truncation: 12.38 knots is stored as 123.
    p.setSpeedOverGround10(fieldValue<std::uint16_t>(own.speedKnots * 10));
    p.setCourseOverGround10(fieldValue<std::uint16_t>(own.courseDeg * 10));
    p.setWaterTemperature100(fieldValue<std::int16_t>(own.waterTemperatureC * 100));
    p.setDepth10(fieldValue<std::uint16_t>(own.depthMetres * 10));
    p.setDepthAgain10(p.depth10());
    p.setWindSpeed100(fieldValue<std::uint16_t>(own.windSpeedMs * 100));
    p.setWindDirection10(fieldValue<std::uint16_t>(own.windDirectionDeg * 10));
    p.setEventMark(EventMarkRequest ? 1 : 0);
    db.SavePointRecord();
    return true;
}

bool TrackRecorder::SaveTargetTrack(int index) {
    TargetTable& table = targets();
    if (!TargetTable::IsTargetIndex(index)) return false;
    Arpa_typ& target = table[index];
    // The count is held to the size of the history; five entries are the least that is saved.
    const int n = std::min<int>(target.track_count, kTrackPoints);
    if (target.id < 0 || n <= 4) return false;
    ObjectDatabase& db = database();
    // The id is drawn under kTargetTrackCode, while the record below is filed as kObjectTrack like
    // the own ship's tracks.
    const std::uint32_t id = db.AllocateObjectId(kTargetTrackCode);
    if (id == 0) return false;
    // Entry k of the history is track_pos[k - 1]: entry 1 the oldest, entry n the newest.
    const auto entry = [&](int k) { return std::size_t(k - 1); };
    UserObjectRecord& r = db.records().object;
    r.clear();
    r.setKind(kObjectTrack);
    r.setId(id);
    r.setPointCount(static_cast<std::uint16_t>(n));
    // The object's first position is the newest entry and its last the oldest, the reverse of the
    // points, which are numbered from oldest to newest.
    r.setFirstLatitude(recordUnits(target.track_pos[entry(n)], false));
    r.setFirstLongitude(recordUnits(target.track_pos[entry(n)], true));
    r.setLastLatitude(recordUnits(target.track_pos[entry(1)], false));
    r.setLastLongitude(recordUnits(target.track_pos[entry(1)], true));
    r.setCreationTime(static_cast<std::uint32_t>(now()));
    r.setType(target.mark_colour);
    // strnlen stops at the array's end, so a name that fills it without a terminating zero does
    // not read past it.
    const std::string name(target.name, strnlen(target.name, sizeof target.name));
    r.setName(name.empty() ? std::string("ARPA") : name.substr(0, 30));
    if (db.AddObjectRecordStepping(r) != st::kOk) return false;

    isam::IsamBeginTransaction();
    for (int k = 1; k <= n; ++k) {
        UserPointRecord& p = db.records().point;
        p.clear();
        p.setOwner(id);
        p.setSequence(static_cast<std::uint16_t>(k));
        p.setLatitude(recordUnits(target.track_pos[entry(k)], false));
        p.setLongitude(recordUnits(target.track_pos[entry(k)], true));
        // Speed and course go in as the table holds them, without the scaling AddTrackPoint does.
        p.setSpeedOverGround10(target.track_sog[entry(k)]);
        p.setCourseOverGround10(target.track_cog[entry(k)]);
        p.setTime(static_cast<std::uint32_t>(target.track_time[entry(k)]));
        db.SavePointRecord();
    }
    isam::IsamCommitTransaction();

    // The history starts again from the newest position.
    target.track_pos[0] = target.track_pos[entry(n)];
    target.track_screen[0] = target.track_screen[entry(n)];
    target.track_cog[0] = target.track_cog[entry(n)];
    target.track_sog[0] = target.track_sog[entry(n)];
    target.track_time[0] = target.track_time[entry(n)];
    // With the newest entry kept as the first, four more positions are needed before the target
    // can be saved again.
    target.track_count = 1;
    return true;
}

void TrackRecorder::DayChangeTick() {
    const TrackOwnShip own = ownShip();
    if (own.latitudeDeg == 0 || own.longitudeDeg == 0) return;
    SettingsImage& s = settingsImage();
    const int today = dayOfYear();
    // The -1 set at start-up matches no day, so the next tick with a position goes on to a new
    // track.
    if (today == s.get(F::recorded_track_day)) return;
    s.set(F::recorded_track_day, static_cast<std::int16_t>(today));
    // Must come before StartTrack, which replaces the running id this call works on. The old track
    // gets a closing point and the new one opens at about the same place, so the two join up.
    SaveTrackPosition();
    StartTrack();
}

void TrackRecorder::RecordOwnTrack() {
    const int minute = minuteOfHour();
    if (minute == m_lastMinute && !EventMarkRequest) return;
    const TrackOwnShip own = ownShip();
    // The negated comparison makes a NaN speed return too. m_lastMinute and the event mark are
    // still untouched here, so a slow ship is recorded as soon as it makes way, and a pending mark
    // waits until then.
    if (!(own.speedKnots > kMinimumRecordingSpeedKnots) || own.latitudeDeg == 0 || own.longitudeDeg == 0) return;
    const GeoPoint here{deg2nrm(own.longitudeDeg), deg2nrm(own.latitudeDeg)};
    double distanceNm = 0;
    // Measured before AddTrackPoint moves LastRecordedPosition. At 12 knots a one-minute step adds
    // 0.2 NM; after a stop, the next step counts the straight distance from the last recorded
    // point.
    if (InvPosComputation(LastRecordedPosition, here, &distanceNm, nullptr) == 0 && distanceNm < kLargestCountedStepNm) {
        SettingsImage& s = settingsImage();
        s.set(F::running_track_length, s.get(F::running_track_length) + static_cast<float>(distanceNm));
    }
    m_lastMinute = minute;
    AddTrackPoint();
    EventMarkRequest = false;
}

void TrackRecorder::CheckRunningTrackAtStartup() {
    ObjectDatabase& db = database();
    SettingsImage& s = settingsImage();
    const auto running = static_cast<std::uint32_t>(s.get(F::running_track_id));
    UserObjectRecord r;
    if (running != 0 && db.ReadObject(kObjectTrack, running, r)) return;   // recording goes on
    // Its points are the kept damaged object file's while that waits for its salvage: a new track begins
    // beside them.
    if (running != 0 && !db.ObjectFileKeptAside()) db.DeleteUserObject(kObjectTrack, running);
    s.set(F::recorded_track_day, std::int16_t{-1});
}

TrackRecorder& trackRecorder() { return instance(); }

void resetTrackRecorderForTesting() { instance() = TrackRecorder{}; }

}  // namespace orveld
