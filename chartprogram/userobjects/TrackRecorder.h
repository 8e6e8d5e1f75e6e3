// Track recording: the own ship's past track is stored in the object database as track objects (kind 1),
// one track a ship's-time day, one point a minute while the ship makes way plus a point for each event
// mark; a radar or AIS target's recorded positions can be saved as a track of their own. The running
// track's state lives in the settings block (TrackRecordingState.h) and survives a restart.
//
// Callers: the 10-second timer runs DayChangeTick(); the exit action runs SaveTrackPosition(); the
// overlay composition (for now the main window's supervision tick) runs RecordOwnTrack(); the start-up
// runs CheckRunningTrackAtStartup(); the target window's "Save target track" runs SaveTargetTrack().
//
// Own-ship values come from the own-ship state (position in use, speed and course in use, depth, water
// temperature, true wind); the clock and the ship's-time day and minute from the program's clock and
// ship-time record. Integer fields take the values truncated toward zero and held inside the field.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::TrackRecorder& rec = orveld::trackRecorder();
//   rec.DayChangeTick();        // every 10 s
//   rec.RecordOwnTrack();       // every overlay composition
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>

namespace orveld {

class ObjectDatabase;
struct OwnShipState;
class TargetTable;

// The own-ship values the recorder reads.
struct TrackOwnShip {
    double latitudeDeg = 0;         // 0 and 0: no position
    double longitudeDeg = 0;
    double speedKnots = 0;
    double courseDeg = 0;
    double depthMetres = 0;
    double waterTemperatureC = 0;
    double windSpeedMs = 0;         // true wind
    double windDirectionDeg = 0;
};

class TrackRecorder {
public:
    TrackRecorder();

    // Begins a new track at the own position. A first position another track has already is stepped one
    // unit east until accepted; a failed add warns, rebuilds the database and tries once more, and the
    // running track stays as it was when that fails too (a track never runs without its record).
    void StartTrack();
    // Brings the running track's objects record up to date (last point = own position, length and point
    // count 0 for the drawing to fill in).
    void SaveTrackPosition();
    // Stores the present own-ship values as the next point of the running track; false when no own
    // position is known.
    bool AddTrackPoint();
    // Stores a target's recorded positions (more than 4) as a new track named after the target ("ARPA"
    // without a name) and cuts its history to the newest position. The history runs from the oldest
    // (entry 1) to the newest (entry n).
    bool SaveTargetTrack(int targetIndex);

    // The 10-second step: a new ship's-time day with a known position starts a new track.
    void DayChangeTick();
    // The composition's step: when the ship's-time minute changed since the last recording or an event
    // mark is pending, and the ship makes way (above 0.5 kn) at a known position: adds the distance from
    // the last recorded position to the running length (when below 10 NM), records a point and clears the
    // event-mark request.
    void RecordOwnTrack();
    // Start-up: a running track whose objects record is missing is cleaned away and a new track forced.
    void CheckRunningTrackAtStartup();

    // The event-mark request of the main window: set by the event-mark key, cleared after its point is
    // recorded.
    bool EventMarkRequest = false;
    // In memory only.
    GeoPoint LastRecordedPosition;
    std::int64_t TrackStartTime = 0;

    // Tests replace these: own-ship values, the target table, the clock (seconds since 1970), the ship's
    // time (day of the year 0-365 and minute of the hour).
    std::function<TrackOwnShip()> ownShip;
    std::function<TargetTable&()> targets;
    std::function<std::int64_t()> now;
    std::function<int()> dayOfYear;
    std::function<int()> minuteOfHour;
    std::function<ObjectDatabase&()> database;

private:
    int m_lastMinute = -1;
};

[[nodiscard]] TrackOwnShip trackOwnShipFrom(const OwnShipState& state);

[[nodiscard]] TrackRecorder& trackRecorder();
void resetTrackRecorderForTesting();

}  // namespace orveld
