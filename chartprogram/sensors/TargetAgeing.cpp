/*
 * Walks the whole target table once per Tick and turns silence into state changes: age drives the
 * state, and the state drives the lost alert and the release of the slot. Simulated targets leave
 * this path early; they are moved along their course and freed after a fixed lifetime. The
 * association is told of a state change before the slot can be released, and is rebuilt once after
 * the loop. Slot index plus 3000 identifies a target's alert, so raising and clearing must use the
 * same sum.
 */
#include "chartprogram/sensors/TargetAgeing.h"

#include "chartprogram/sensors/TargetConnector.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace orveld {

namespace {

constexpr std::int64_t kSimulatedLifetime = 172800;   // seconds (48 hours)
constexpr int kMaxTrackPoints = 119;
constexpr int kLostTargetAlert = 281;
constexpr const char* kLostNearAis = "Lost near Ais: ";

struct Limits {
    int lost;
    int expired;
};

// The lost and removal times of a target that is not simulated.
Limits limitsOf(const Arpa_typ& t) {
    // Station targets have to be picked out first, otherwise they would get the much shorter
    // vessel limits at the end.
    if (t.kind == kTargetAisStation) return {4500, 5400};
    // Radar and other targets (kinds 0 to 2).
    if (t.kind < kTargetSimulated) return {60, 90};
    // AIS and the other kinds above the simulated one: a slow ship at anchor, moored or aground keeps longer.
    const bool slowStatus = t.nav_status == 1 || t.nav_status == 5 || t.nav_status == 6 || t.nav_status == 9 ||
                            t.static_data.epfd == 99;
    return (slowStatus && t.speed <= 3.0f) ? Limits{420, 600} : Limits{120, 180};
}

}  // namespace

std::string LostNearAisText(const Arpa_typ& target) {
    // The length is bounded because a name that fills its field may have no terminating zero. A
    // name of blanks alone counts as missing and gives the MMSI.
    const std::string name(target.name, strnlen(target.name, sizeof target.name));
    const bool named = name.find_first_not_of(' ') != std::string::npos;
    return std::string(kLostNearAis) + (named ? name : std::to_string(target.ais_mmsi));
}

void TargetAgeing::ReleaseTarget(int index) {
    if (!TargetTable::IsTargetIndex(index)) return;
    m_table.Release(index);
    // The alert belongs to the slot, not to the target: for slot 7 it is 3007. Left standing, it
    // would be attributed to the next target that takes the slot.
    if (m_env.alerts != nullptr) m_env.alerts->ClearAlert(3000 + index, kLostTargetAlert);
    if (m_table.SelectedTarget == index && m_env.dialog != nullptr) m_env.dialog->Hide();
}

void TargetAgeing::recordTrack(Arpa_typ& t, std::int64_t now) const {
    // The screen position is refreshed on every call, also when no track point is due; Tick's
    // chart window test relies on it.
    if (m_env.view.toScreen) t.screen_pos = m_env.view.toScreen(t.pos);
    const int minute = static_cast<int>((now / 60) % 60);
    // Compares minutes within the hour. With ais_track_del 2 and the last point at minute 10,
    // minute 12 adds nothing and minute 13 does. A smaller minute means the hour has turned, so
    // after a point at 58 the next comes at minute 0.
    const bool due = t.track_count == 0 || minute - t.track_minute > m_env.settings.ais_track_del ||
                     minute < t.track_minute;
    if (!due) return;
    int at = t.track_count;
    if (at >= kMaxTrackPoints) {
        // Full: drop the oldest point.
        std::copy(t.track_screen.begin() + 1, t.track_screen.begin() + kMaxTrackPoints, t.track_screen.begin());
        std::copy(t.track_cog.begin() + 1, t.track_cog.begin() + kMaxTrackPoints, t.track_cog.begin());
        std::copy(t.track_sog.begin() + 1, t.track_sog.begin() + kMaxTrackPoints, t.track_sog.begin());
        std::copy(t.track_time.begin() + 1, t.track_time.begin() + kMaxTrackPoints, t.track_time.begin());
        std::copy(t.track_pos.begin() + 1, t.track_pos.begin() + kMaxTrackPoints, t.track_pos.begin());
        at = kMaxTrackPoints - 1;
    } else {
        ++t.track_count;
    }
    t.track_pos[at] = t.pos;
    t.track_screen[at] = t.screen_pos;
    // Course and speed are kept in tenths, cut off and not rounded: 12.34 becomes 123. A value
    // that is not available is stored as 0 and cannot be told from a real zero afterwards.
    t.track_cog[at] = t.course == kNotAvailable ? 0 : static_cast<std::uint16_t>(t.course * 10.0f);
    t.track_sog[at] = t.speed == kNotAvailable ? 0 : static_cast<std::uint16_t>(t.speed * 10.0f);
    t.track_time[at] = static_cast<std::int32_t>(now);
    t.track_minute = static_cast<std::int8_t>(minute);
}

void TargetAgeing::Tick() {
    const std::int64_t now = m_env.now();
    const double lostRange = m_env.view.lostTargetRangeNm;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = m_table[i];
        if (t.id == -1) continue;
        // A paused replay brings no reports, so ages are held at 0; otherwise targets would run
        // into their limits during the pause.
        if (m_env.view.replayPaused) {
            t.age = 0;
        } else {
            if (t.age < 0) t.age = 0;
            ++t.age;
        }

        if (t.kind == kTargetSimulated) {
            if (t.speed != kNotAvailable && t.course != kNotAvailable) {
                const std::int64_t elapsed = now - t.track_time[kTrackPoints];
                if (elapsed > kSimulatedLifetime) {
                    // A simulated target's slot is freed for good: no AIS target comes back into it by MMSI.
                    t.ais_mmsi = 0;
                    ReleaseTarget(i);
                    continue;
                }
                // The position is worked out from the stored start point each time, so rounding
                // does not add up: speed 12 after 900 seconds gives distance 12 * 900 / 3600 = 3.
                // A changed course or speed therefore acts on the whole way since that start.
                GeoPoint p = t.pos;
                if (RL_DirPosComputation(t.track_pos[kTrackPoints], &p, deg2rad(t.course),
                                         t.speed * static_cast<double>(elapsed) / 3600.0) == 0)
                    t.pos = p;
            }
            recordTrack(t, now);
            continue;
        }

        const char oldState = t.state;
        const Limits limits = limitsOf(t);
        // The limits must be exceeded, not just reached: a radar target is lost at age 61 and
        // expired at 91. An expired target never steps back to 'L' here.
        if (t.age > limits.expired) t.state = 'X';
        else if (t.age > limits.lost && t.state != 'X') t.state = 'L';
        // A lost target that is too far away, or neither activated nor at alert state 4 or above,
        // skips the waiting time and expires at once.
        if (t.state == 'L' && (t.distance > lostRange || (t.activated == 0 && t.alert_state < 4))) t.state = 'X';
        // Runs while the slot still has its id, because the connector ignores free slots. The call
        // can also clear assoc_flags, which the lost alert below depends on.
        if (t.state != oldState && t.assoc_flags != 0 &&
            (t.kind == kTargetRadar || t.kind == kTargetAisVessel) && m_env.connector != nullptr)
            m_env.connector->UpdateTarget(i, false);

        if (t.state == 'X') {
            // An expired target stays only if it is activated, in range and inside the chart
            // window; without a window test it is released.
            const bool keep = t.activated != 0 && t.distance <= lostRange && m_env.view.insideChartWindow &&
                              m_env.view.insideChartWindow(t.screen_pos);
            if (!keep) {
                ReleaseTarget(i);
                continue;
            }
        }
        if (t.state == 'L') {
            // State -1 needs two ticks to reach 2 (by way of 1), while 0, 1, 3 and 4 go there
            // directly. 2 and values above 4 stay as they are.
            if (t.alert_state == -1) t.alert_state = 1;
            else if (t.alert_state == 0 || t.alert_state == 1 || t.alert_state == 3 || t.alert_state == 4) t.alert_state = 2;
            const bool ais = t.kind >= kTargetAisVessel && t.kind <= kTargetAisStation;
            if (ais && t.assoc_flags == 0) {
                // The notice is given once, on the change to 'L', unlike the alert below.
                if (oldState != 'L' && m_env.view.lostTargetNotice) m_env.view.lostTargetNotice(i);
                // Raised on every tick while the target stays lost (the alert manager keeps one entry).
                if (!m_env.view.alarmsOff && m_env.settings.ais_lost_alarm && m_env.alerts != nullptr)
                    m_env.alerts->RaiseAlert(3000 + i, kLostTargetAlert, LostNearAisText(t));
            }
        }
        recordTrack(t, now);
    }
    // Comes after the loop because releases and state changes may have left groups with members
    // that no longer qualify.
    if (m_env.connector != nullptr) m_env.connector->Reset();
}

}  // namespace orveld
