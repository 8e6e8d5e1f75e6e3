// Sensor supervision, back-up navigator and anti-grounding alerts of the alert manager.
#include "chartprogram/alerts/AlarmManager.h"

#include "chartprogram/alerts/AlertSentences.h"

#include <algorithm>

namespace orveld {

namespace {

// Decides which of two alerts an object on the danger list leads to: UpdateAntigroundingAlerts
// raises alarm 257 for a class named here and the lower "possibly dangerous" alert for every other
// class. Adding a class therefore lifts its objects from a warning or caution to an alarm.
bool IsDangerClass(int c) {
    return c == 11 || c == 21 || c == 41 || c == 42 || c == 43 || c == 71 || c == kAntigroundingFailureClass ||
           c == 56000;
}

// Matches the whole database name, upper and lower case included. Objects from these databases
// count only when the caller of UpdateAntigroundingAlerts sets includeNonEnc.
bool IsBaseChart(const std::string& db) { return db == "World" || db == "Professional+" || db == "OVERVIEW"; }

// A failed search arrives as an ordinary list entry with a special class, so the list has to be
// scanned for it. A null list holds no marker, which lets the caller test both lists without
// checking them first.
bool HoldsFailureMarker(const std::vector<AntigroundingObject>* list) {
    return list && std::any_of(list->begin(), list->end(), [](const AntigroundingObject& o) {
               return o.ObjectClass == kAntigroundingFailureClass;
           });
}

// Source of the search-failure warning, apart from the chart-update use of alert 554.
constexpr int kSearchFailedSource = 2554;
// 554 is 512 + 42, so bit 0x200 is set and 0x100 is not: PriorityOfId makes it a warning.
constexpr int kSearchFailedAlert = 554;

}  // namespace

// A slot outside 0..23 reads 0, the same as a slot without valid data.
int AlarmManager::GetSensorState(int slot) const {
    if (slot < 0 || slot >= kSensorSlots) return 0;
    return SensorStates[slot];
}

// Works on changes only: reporting the same state again neither raises nor clears anything. A slot
// whose stored state is 0 must first become valid before its loss can raise an alert.
void AlarmManager::SetSensorState(int slot, bool valid) {
    if (slot < 0 || slot >= kSensorSlots) return;
    const std::uint8_t v = valid ? 1 : 0;
    if (SensorStates[slot] == v) return;
    if (valid) SensorValid(slot);
    else SensorLost(slot);
    // Stored after the handler has run, so code called from SensorValid or SensorLost still reads
    // the previous state of this slot.
    SensorStates[slot] = v;
}

// Withdraws what SensorLost raised for the slot. Both methods choose between alert sets with the
// same conditions (w, tc, type), and these must stay equal, or a returning sensor would clear
// other ids than its loss raised. Example: in legacy mode without track control, slot 0 uses 263;
// otherwise it uses 558.
void AlarmManager::SensorValid(int slot) {
    const bool tc = m_settings.TrackControlOption;
    const int type = m_settings.tc_ap_type;
    const bool w = !LegacyMode || (tc && type >= 2);
    switch (slot) {
        case 0:
        case 1:
            if (!w) Clear(slot == 0 ? 263 : 264);
            else {
                Clear(slot == 0 ? 558 : 559);
                // 284 stands for the loss of both position slots, so the return of either one ends
                // it.
                Clear(284);
            }
            if (tc && type >= 2) Clear(562);
            break;
        case 2:
        case 3:
            if (!w) Clear(slot == 2 ? 525 : 526);
            break;
        case 4:
        case 5:
            if (tc && type < 2) Clear(slot == 4 ? 274 : 275);
            else {
                Clear(slot == 4 ? 527 : 528);
                // The loss raised either 527/528 or 1035/1036, depending on the other slot at that
                // moment. That choice is not stored, so both ids are cleared.
                Clear(slot == 4 ? 1035 : 1036);
            }
            if (tc && type >= 2) Clear(285);
            break;
        case 6:
            if (tc) {
                Clear(562);
                Clear(276);
            } else Clear(529);
            break;
        case 11:
            if (host().AisDataSeen()) Clear(534);
            break;
        case 13: Clear(536); break;
        case 16: Clear(type < 2 ? 270 : 565); break;
        case 18:
            if (m_settings.monitor_alarm) Clear(273);
            break;
        case 20: Clear(557); break;
        case 23:
            if (tc && type == 2) Clear(566);
            break;
        default: break;
    }
}

// Raises the alerts of a slot that stopped delivering and tells the host what else is affected,
// such as targets or the position fix. The id also sets the priority: 284 (256 + 28) is an alarm,
// 558 (512 + 46) a warning, 1035 (1024 + 11) a caution.
void AlarmManager::SensorLost(int slot) {
    AlarmHost& h = host();
    const bool tc = m_settings.TrackControlOption;
    const int type = m_settings.tc_ap_type;
    const bool w = !LegacyMode || (tc && type >= 2);
    const bool trackSteering = h.AutopilotMode() == 'T';
    // Asks the host's remaining time instead of SensorStates, because the slot being handled has
    // not had its new state stored yet.
    auto runOut = [&](int s) { return h.SensorTimeout(s) < 1; };
    switch (slot) {
        case 0:
        case 1:
            if (w) {
                if (runOut(0) && runOut(1)) {
                    Raise(284);
                    if (tc && type >= 2 && trackSteering) Raise(562);
                }
                Raise(slot == 0 ? 558 : 559);
            } else {
                Raise(slot == 0 ? 263 : 264);
            }
            Clear(272);
            // The host counts position sensors from 1: slot 0 is sensor 1, slot 1 is sensor 2.
            h.ResetPositionSensorFix(slot + 1);
            break;
        case 2:
        case 3:
            if (!w) Raise(slot == 2 ? 525 : 526);
            break;
        case 4:
        case 5: {
            const int other = slot == 4 ? 5 : 4;
            if (tc && type < 2) {
                Raise(slot == 4 ? 274 : 275);
            } else {
                if (tc && type >= 2 && runOut(4) && runOut(5)) Raise(285);
                // Outside legacy mode the priority follows the other slot. If slot 4 is lost while
                // slot 5 still has time left, caution 1035 is raised; if slot 5 has run out too,
                // it is warning 527.
                if (LegacyMode || runOut(other)) Raise(slot == 4 ? 527 : 528);
                else Raise(slot == 4 ? 1035 : 1036);
            }
            Clear(268);
            break;
        }
        case 6:
            if (tc) {
                Raise(276);
                if (trackSteering) Raise(562);
            } else {
                Raise(529);
            }
            break;
        case 7: h.MarkTargetsLost(LostTargetGroup::Radar1); break;
        case 8: h.MarkTargetsLost(LostTargetGroup::Radar2); break;
        case 11:
            if (h.AisDataSeen()) Raise(534);
            h.MarkTargetsLost(LostTargetGroup::Ais);
            break;
        case 13: Raise(536); break;
        case 16:
            if (type >= 2) Raise(565, "Autopilot data lost");
            // When autopilot data is lost during steering in mode 'T', 560 takes the place of 562.
            // Alert 270, for types 0 and 1, is also raised only in that mode, while 565 for the
            // higher types does not depend on it.
            if (trackSteering) {
                if (type < 2) Raise(270, "Autopilot data lost");
                Clear(562);
                Raise(560);
            }
            SetRemoteLinkActive(false);
            break;
        case 18:
            if (m_settings.monitor_alarm) Raise(273, "Lost monitor control and alert buzzer");
            break;
        case 20: Raise(557); break;
        case 23:
            if (tc && type == 2) Raise(566);
            break;
        default: break;
    }
}

// Reads the flag once, so the value recorded as sent and the value returned agree even if another
// thread changes the flag in between.
bool AlarmManager::LatchBackupNavigatorAlarm() {
    const std::uint8_t v = BackupNavigatorAlarm.load();
    BackupNavigatorAlarmSent.store(v);
    return v != 0;
}

// Switches special-area and possible-danger alerts between warning ids (524, 538) and caution ids
// (1033, 1034). Local alerts under the old ids are removed here, as UpdateAntigroundingAlerts
// looks only for the current ids and would never end them. The new ids appear with its next run.
void AlarmManager::SetSpecialAreaAsWarning(bool asWarning) {
    const std::uint8_t v = asWarning ? 1 : 0;
    if (v == SpecialAreaAsWarning) return;
    SpecialAreaAsWarning = v;
    const int oldArea = asWarning ? 1033 : 524;
    const int oldDanger = asWarning ? 1034 : 538;
    bool removed = false;
    for (std::size_t i = 0; i < Alerts.size();) {
        TAlarm& a = Alerts[i];
        if (a.Remote || (a.AlertId != oldArea && a.AlertId != oldDanger)) {
            ++i;
            continue;
        }
        a.LastChangeTime = ShipLocalTime();
        a.Revision = NextRevision(a.Revision);
        // Set before the sentences are queued, so that the last report shows the alert as ended:
        // inactive and acknowledged gives state N in an ALF sentence.
        a.Acknowledged = 1;
        a.Active = 0;
        if (SentenceMode == 1 && m_settings.alarm_send_remove_alr) QueueAlr(a);
        if (SentenceMode == 2) QueueAlfSentences(&a);
        // The next alert moves into index i, so i stays as it is; the reference a must not be used
        // after this line.
        Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    if (removed) AlertsChanged();
}

// Brings the alerts in line with one search result. A null list means "no news" and leaves its
// alerts alone, while an empty list means "nothing found" and ends them.
void AlarmManager::UpdateAntigroundingAlerts(const std::vector<AntigroundingObject>* dangers,
                                             const std::vector<AntigroundingObject>* specialAreas,
                                             bool includeNonEnc) {
    if (Suspended) return;
    AntiGroundingUpdating = 1;
    try {
        const int areaId = SpecialAreaAsWarning ? 524 : 1033;
        const int possibleId = SpecialAreaAsWarning ? 538 : 1034;
        auto skipped = [&](const AntigroundingObject& o) { return !includeNonEnc && IsBaseChart(o.DatabaseName); };
        auto raise = [&](int source, int id, const std::string& text, const AlarmObjectId* oid = nullptr,
                         const std::string* extra = nullptr) {
            // The enable switch stops new alerts only; clearing still works while it is off.
            if (AntiGroundingAlertsEnabled) RaiseAlert(source, id, text, oid, extra);
        };

        // A failed search tells nothing about the dangers ahead: the danger alarms keep their last
        // state and a warning says that anti-grounding is not working.
        const bool searchFailed = HoldsFailureMarker(dangers) || HoldsFailureMarker(specialAreas);
        if (searchFailed) {
            raise(kSearchFailedSource, kSearchFailedAlert, "Anti-grounding danger search failed");
        } else if (dangers || specialAreas) {
            ClearAlert(kSearchFailedSource, kSearchFailedAlert);
        }

        if (dangers && !searchFailed) {
            bool danger = false, possible = false;
            for (const AntigroundingObject& o : *dangers) {
                if (skipped(o)) continue;
                if (IsDangerClass(o.ObjectClass)) {
                    danger = true;
                    // One dangerous object settles the result, so possible may not cover the whole
                    // list; the tests below therefore look at danger first.
                    break;
                }
                possible = true;
            }
            if (!danger) ClearAlert(1257, 257);
            else raise(1257, 257, "Antigrounding Alarm");
            // The two alerts exclude each other: alarm 257 replaces the "possibly dangerous" alert
            // as soon as one object is of a danger class.
            if (!possible || danger) ClearAlert(possibleId + 1000, possibleId);
            else raise(possibleId + 1000, possibleId, "Possibly dangerous objects, see danger list");
        }

        bool changed = false;
        if (specialAreas) {
            const double now = ShipLocalTime();
            for (TAlarm& a : Alerts) {
                if (a.Remote || a.AlertId != areaId || !a.Active) continue;
                const bool reported = std::any_of(specialAreas->begin(), specialAreas->end(),
                                                  [&](const AntigroundingObject& o) {
                                                      return skipped(o) || o.ObjectId == a.ObjectId;
                                                  });
                if (reported) continue;
                a.LastChangeTime = now;
                a.Revision = NextRevision(a.Revision);
                // The alert only becomes inactive here. It stays in the list until it is
                // acknowledged, and the last loop then removes it.
                a.Active = 0;
                if (SentenceMode == 2) QueueAlfSentences(&a);
                changed = true;
            }
            for (const AntigroundingObject& o : *specialAreas) {
                if (skipped(o)) continue;
                // Searched anew for each object, because raising an alert may change Alerts and
                // make an earlier iterator invalid.
                auto it = std::find_if(Alerts.begin(), Alerts.end(), [&](const TAlarm& a) {
                    return !a.Remote && a.AlertId == areaId && a.ObjectId == o.ObjectId;
                });
                if (it != Alerts.end()) {
                    if (!it->Active) {
                        // An area that is reported again before its old alert was removed revives
                        // that alert under a new revision instead of adding a second one.
                        it->Active = 1;
                        it->LastChangeTime = now;
                        it->Revision = NextRevision(it->Revision);
                        if (SentenceMode == 2) QueueAlfSentences(&*it);
                        changed = true;
                    }
                    continue;
                }
                const std::string description = host().ObjectClassDescription(o.ObjectClass);
                raise(areaId + 1000, areaId, description, &o.ObjectId, &o.DatabaseName);
            }
            for (std::size_t i = 0; i < Alerts.size();) {
                TAlarm& a = Alerts[i];
                if (!a.Remote && a.AlertId == areaId && a.Acknowledged && !a.Active) {
                    if (SentenceMode == 1 && m_settings.alarm_send_remove_alr) QueueAlr(a);
                    Alerts.erase(Alerts.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                    continue;
                }
                ++i;
            }
        }
        if (changed) AlertsChanged();
    } catch (...) {
        // The update ends quietly; the next search result tries again.
    }
    // Also reached after a caught exception, so the flag cannot remain at 1.
    AntiGroundingUpdating = 0;
}

}  // namespace orveld
