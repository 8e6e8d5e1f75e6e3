/*
 * Turns one received report into changes to one table slot. StoreAisTarget drops reports it cannot
 * use, looks for the target's slot, takes a free one if there is none, freshens age and alert
 * state, and then hands over to the handler for the target kind. The position handlers store the
 * position before distance and bearing, which are computed from it. A slot with id -1 is free but
 * keeps its old contents until it is taken again, so a returning ship can be recognised by its
 * MMSI. m_takenFromInfoRecord describes the latest takeSlot call and is meaningful only straight
 * after it.
 */
#include "chartprogram/sensors/AisTargetStore.h"

#include "chartprogram/common/NavGeometry.h"

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orveld {

namespace {

constexpr int kAlertBufferFull = 549;      // "Target buffer full\nReduce Ais range)"
constexpr int kAlertBufferNearlyFull = 548; // "Target buffer use > 95%\nReduce Ais range)"
// takeSlot hands out the lowest free slot, so reaching index 1900 means that slots 0 to 1899 are
// all occupied.
constexpr int kNearlyFullSlot = 1900;

// These kinds are matched by MMSI in findSlot and are subject to the repeat rule for the age;
// radar and proprietary targets are matched by id alone.
bool isAisKind(int kind) { return kind == kTargetAisVessel || kind == kTargetAisStatic || kind == kTargetAisStation; }

void rhumbDistanceBearing(GeoPoint from, GeoPoint to, float& distanceNm, float& bearingDeg) {
    double d = 0.0, b = 0.0;
    RhumbLineDistanceBearing(d, b, from, to);
    distanceNm = static_cast<float>(d);
    bearingDeg = static_cast<float>(b);
}

// Gives the display name of a distress device, or nullptr when the MMSI range or the status does
// not fit. Both must match: 972123456 with status 14 gives "MOB ACTIVE", with status 15 "MOB
// TEST", and with status 0 nothing.
const char* emergencyName(std::int32_t mmsi, int navStatus) {
    const bool active = navStatus == 14;
    if (navStatus != 14 && navStatus != 15) return nullptr;
    if (mmsi >= 970000000 && mmsi <= 970999999) return active ? "SART ACTIVE" : "SART TEST";
    if (mmsi >= 972000000 && mmsi <= 972999999) return active ? "MOB ACTIVE" : "MOB TEST";
    if (mmsi >= 974000000 && mmsi <= 974999999) return active ? "EPIRB ACTIVE" : "EPIRB TEST";
    return nullptr;
}

}  // namespace

void AisTargetStore::refreshDialogIfShown(int slot) const {
    if (m_env.dialog != nullptr && m_env.dialog->ShownIndex() == slot) m_env.dialog->Refresh();
}

void AisTargetStore::updateAssociation(int slot) const {
    if (m_env.connector != nullptr) m_env.connector->UpdateTarget(slot, false);
}

// Needs t.pos to be up to date, so callers store the new position first.
void AisTargetStore::distanceBearingFromOwnShip(Arpa_typ& t) const {
    rhumbDistanceBearing(m_env.view.ownPosition, t.pos, t.distance, t.bearing);
}

// Returns the first matching slot, or -1. For AIS kinds the stored MMSI is compared before the id,
// which also finds a released slot whose contents have not been overwritten. The id comparison
// still serves AIS targets whose slot has no MMSI yet, since takeSlot sets ais_mmsi to 0 and
// storeAisPosition fills it in.
int AisTargetStore::findSlot(int kind, std::int32_t id) {
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = m_table[i];
        if (isAisKind(kind) && id != 0 && t.ais_mmsi == id) {
            if (t.id == -1) t.id = id;   // a released target comes back into its old slot
            return i;
        }
        if (t.id == id) return i;
    }
    return -1;
}

// Takes the first slot with id -1 and resets it, so that nothing of the previous target shows
// through; clearing ais_mmsi also stops findSlot from matching the former ship here. Returns -1
// after raising the buffer-full alert when no slot is free.
int AisTargetStore::takeSlot(int kind, const TargetReport& report, const AisMessage& msg) {
    int slot = -1;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        if (m_table[i].id == -1) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        if (m_env.alerts != nullptr) m_env.alerts->RaiseAlert(1000 + kAlertBufferFull, kAlertBufferFull, "");
        return -1;
    }
    // The selection is a slot index and may still point at the former occupant; without this the
    // new target would appear selected.
    if (m_table.SelectedTarget == slot) m_table.SelectedTarget = -1;
    m_takenFromInfoRecord = false;
    Arpa_typ& t = m_table[slot];
    t.id = report.id;
    t.kind = static_cast<std::int8_t>(kind);
    // A vessel's name comes from the info record or a static message, not from the report. The
    // names "0" and "9" are treated as no name.
    const bool emptyName = kind == kTargetAisVessel || std::strcmp(report.report_name, "0") == 0 ||
                           std::strcmp(report.report_name, "9") == 0;
    CopyText(t.name, emptyName ? "" : report.report_name);
    t.track_count = 0;
    t.alert_state = 0;
    t.mark_colour = 3;
    t.speed = t.course = t.tcpa = t.cpa = kNotAvailable;
    t.radar_flags = 0;
    t.acquisition = 'N';
    t.assoc_flags = 0;
    t.activated_by_user = 0;
    // The AIS report block.
    t.ais_mmsi = 0;
    t.nav_status = 0;
    t.lon = t.lat = 0;
    t.ais_pos = GeoPoint{};
    t.cog10 = t.sog10 = 0;
    t.rot = 0;
    t.utc_second = 0;
    t.pos_accuracy = 0;
    t.channel = 0;
    t.heading10 = 4095;
    // 3 is the highest value of the 2-bit repeat indicator, so the first position report passes
    // the repeat test in storeAisPosition however often it was relayed.
    t.repeat = 3;
    t.static_data = AisStaticData{};
    t.dte = 0;
    // Ids of nine digits get static data from the info database if it has a record. The pending
    // flag is set whether or not one is found, so the next static message writes a current record
    // in storeStatic. Smaller ids, such as radar target numbers, do not touch the database.
    if (report.id >= 100000000) {
        t.aisinfo_pending = 1;
        std::optional<AisInfoRecord> record;
        if (m_env.aisInfo != nullptr) record = m_env.aisInfo->ReadAisInfo(report.id);
        if (record) {
            m_takenFromInfoRecord = true;
            t.static_data = record->static_block;
            t.dte = record->dte;
            CopyText(t.name, record->static_block.ship_name);
        } else {
            // storeAisPosition keeps this value when a station report replaces the static block.
            t.static_data.epfd = 99;
        }
    } else {
        t.aisinfo_pending = 0;
    }
    // Comes after the database lookup on purpose, so it also replaces a destination read from
    // there. Status 9 is the one the decoder uses for class B.
    if (isAisKind(kind) && msg.nav_status == 9) CopyText(t.static_data.destination, "AiS class B");
    if (slot >= kNearlyFullSlot && m_env.alerts != nullptr)
        m_env.alerts->RaiseAlert(1000 + kAlertBufferNearlyFull, kAlertBufferNearlyFull, "");
    return slot;
}

// Returns kParseTargetsChanged when the caller should treat the table as changed, otherwise 0. The
// report is modified: radar fields are cleared for other kinds, and relative motion may be turned
// into true motion.
int AisTargetStore::StoreAisTarget(int kind, TargetReport& report, const AisMessage& received) {
    // Distance and bearing are measured from own ship, so nothing is stored until its position is
    // known.
    if (!m_env.view.ownPositionSeen) return 0;
    // Own ship's transmissions must not appear as a target. Radar targets are exempt because their
    // ids are not MMSIs.
    if (kind >= kTargetAisVessel && report.id == m_env.settings.mmsi) return 0;
    if (isAisKind(kind) && report.id <= 0) return 0;   // MMSI 0 names no target
    // A copy is needed because rate of turn and UTC second may be changed below while the caller's
    // message is const.
    AisMessage msg = received;
    if (kind != kTargetRadar) {
        report.from_ttd = report.reference = report.water_stabilised = report.operation_mode = false;
        report.acquiring_with_heading = false;
        report.cpa_alarm = 0;
        report.acquisition_type = 'N';
    }

    int slot = findSlot(kind, report.id);
    // Lost reports are handled before a slot can be taken, so a lost report for an unknown target
    // does not create one.
    if (kind == kTargetRadar && (report.report_state == 'L' || report.report_state == 'E')) {
        if (slot < 0) return 0;
        m_table[slot].age = 61;   // the next supervision tick finds the target lost
        refreshDialogIfShown(slot);
        return kParseTargetsChanged;
    }
    if (kind == kTargetAisStatic && slot < 0) return 0;   // static data never creates a target

    bool taken = false;
    if (slot < 0) {
        slot = takeSlot(kind, report, msg);
        if (slot < 0) return 0;
        taken = true;
        // The values are changed in the message rather than in the slot, because storeAisPosition
        // copies the message over the slot afterwards.
        if (m_takenFromInfoRecord) {
            msg.rot = -128;        // known from the info database: no rate of turn yet
            msg.utc_second = 0;
        }
    }

    Arpa_typ& t = m_table[slot];
    // A report relayed more often than the stored one does not keep the target alive. With repeat
    // 0 stored and repeat 1 received, the age keeps running, in step with storeAisPosition
    // ignoring that report.
    if (!(isAisKind(kind) && t.repeat < msg.repeat)) t.age = 0;
    if (t.alert_state == 2) t.alert_state = 0;
    else if (t.alert_state == 3 || t.alert_state == -2) t.alert_state = 1;

    switch (kind) {
    case kTargetAisVessel:
    case kTargetAisStation: return storeAisPosition(kind, slot, taken, msg);
    case kTargetAisStatic: return storeStatic(slot, msg);
    case kTargetProprietary: return storeProprietary(slot, report);
    case kTargetRadar: return storeRadar(slot, taken, report, msg);
    default: return 0;
    }
}

// Applies a vessel or station position. The accepted repeat value becomes the new limit: after a
// direct report with repeat 0, relayed copies return 0 here for as long as the slot keeps that
// value.
int AisTargetStore::storeAisPosition(int kind, int slot, bool taken, const AisMessage& msg) {
    Arpa_typ& t = m_table[slot];
    if (msg.repeat > t.repeat) return 0;   // a relayed report never overrides a more direct one
    // Saved before the state is overwritten, for the association test at the end.
    const char oldState = t.state;
    t.ais_pos = msg.chartPosition();
    t.ais_mmsi = msg.mmsi;
    t.nav_status = msg.nav_status;
    t.lon = msg.lon;
    t.lat = msg.lat;
    t.cog10 = msg.cog10;
    t.sog10 = msg.sog10;
    t.heading10 = msg.heading10;
    t.rot = msg.rot;
    t.utc_second = msg.utc_second;
    t.pos_accuracy = msg.pos_accuracy;
    t.channel = static_cast<std::int8_t>(msg.channel);
    t.repeat = msg.repeat;
    t.pos = t.prev_pos = msg.chartPosition();
    if (m_env.view.toScreen) t.screen_pos = m_env.view.toScreen(t.pos);
    // The raw fields are tenths: 123 gives 12.3 kn and 2705 gives 270.5 degrees. 1023 and 3600 are
    // the AIS "not available" values, so they and anything above become kNotAvailable instead of a
    // number.
    t.speed = t.sog10 < 1023 ? static_cast<float>(t.sog10 * 0.1) : kNotAvailable;
    t.course = t.cog10 < 3600 ? static_cast<float>(t.cog10 * 0.1) : kNotAvailable;
    t.state = 'T';
    distanceBearingFromOwnShip(t);
    // Must follow the distance computation. A target the user has activated keeps its state;
    // others switch on inside the activation distance and off again outside it.
    if (kind == kTargetAisVessel && t.activated_by_user == 0)
        t.activated = m_env.activationDistanceNm() > t.distance ? 1 : 0;
    // Replaces the name at each accepted position, so a distress device stays recognisable even if
    // a static message has renamed it in between.
    if (const char* emergency = emergencyName(t.ais_mmsi, t.nav_status)) CopyText(t.name, emergency);
    if (kind == kTargetAisStation) {
        CopyText(t.name, msg.static_block.ship_name);
        AisStaticData block = msg.static_block;
        // A value of 98 or 99 already in the slot survives the new block; other values are
        // replaced by the received one.
        if (t.static_data.epfd == 98 || t.static_data.epfd == 99) block.epfd = t.static_data.epfd;
        t.static_data = block;
        t.dte = msg.dte;
    }
    refreshDialogIfShown(slot);

    // The watch tests the line from the target to the end of its speed vector, so speed and course
    // must both be known.
    if (m_env.settings.ais_vessel_watch > 0 && m_env.view.aisButtonDown && kind == kTargetAisVessel &&
        t.speed != kNotAvailable && t.course != kNotAvailable) {
        GeoPoint end = t.pos;
        // Knots times minutes over 60 gives nautical miles: 12 kn over a 6 minute vector reaches
        // 1.2 NM ahead.
        const double nm = t.speed * m_env.view.vectorMinutes / 60.0;
        (void)RL_DirPosComputation(t.pos, &end, deg2rad(t.course), nm);
        const bool crosses = m_env.view.crossesWatchArea && m_env.view.crossesWatchArea(t.pos, end);
        if (m_env.alerts != nullptr) {
            const int alert = m_env.settings.ais_vessel_watch == 1 ? 550 : 282;
            // The key 1000 + slot gives each target its own alert, so clearing one leaves those of
            // other ships standing.
            if (crosses) {
                char text[64];
                std::snprintf(text, sizeof text, "Ais vessel watch\n %s", t.static_data.ship_name);
                m_env.alerts->RaiseAlert(1000 + slot, alert, text);
            } else {
                m_env.alerts->ClearAlert(1000 + slot, alert);
            }
        }
    }
    // The state is now 'T', so this is true for a new vessel and for one returning from another
    // state, but not for routine updates.
    if (kind == kTargetAisVessel && (taken || t.state != oldState)) updateAssociation(slot);
    return kParseTargetsChanged;
}

// Merges static data into an existing slot. Message 24 arrives in two parts, so each part writes
// just the fields it carries and leaves the other part's in place; message 5 replaces the whole
// block. In part messages imo holds the part marker and is therefore not copied. The result is 0
// even when data was stored.
int AisTargetStore::storeStatic(int slot, const AisMessage& msg) {
    Arpa_typ& t = m_table[slot];
    if (msg.type == 24 && msg.static_block.imo == 1) {
        CopyText(t.static_data.ship_name, msg.static_block.ship_name);
        CopyText(t.name, msg.static_block.ship_name);
    } else if (msg.type == 24 && msg.static_block.imo == 2) {
        const AisStaticData& s = msg.static_block;
        CopyText(t.static_data.call_sign, s.call_sign);
        CopyText(t.static_data.destination, s.destination);
        t.static_data.ship_type = s.ship_type;
        t.static_data.dim_bow = s.dim_bow;
        t.static_data.dim_stern = s.dim_stern;
        t.static_data.dim_port = s.dim_port;
        t.static_data.dim_starboard = s.dim_starboard;
        t.static_data.draught = s.draught;
    } else if (msg.type == 5) {
        t.static_data = msg.static_block;
        t.dte = msg.dte;
        CopyText(t.name, msg.static_block.ship_name);
    } else {
        return 0;
    }
    // The dialog also shows the target associated with the displayed one, so a change to either
    // needs a refresh.
    if (m_env.dialog != nullptr &&
        (m_env.dialog->ShownIndex() == slot || m_env.dialog->ShownAssociatedIndex() == slot))
        m_env.dialog->Refresh();
    // Clearing the flag limits this to one database write for each time the slot is taken, however
    // often static messages repeat.
    if (t.aisinfo_pending != 0) {
        t.aisinfo_pending = 0;
        if (m_env.aisInfo != nullptr) {
            AisInfoRecord record;
            record.mmsi = t.id;
            record.static_block = msg.static_block;
            record.static_block.epfd = 99;
            record.static_block.seen_time = static_cast<std::int32_t>(m_env.now());
            record.dte = msg.dte;
            record.nav_status = t.nav_status;
            record.imo = t.static_data.imo;
            m_env.aisInfo->WriteAisInfo(record);
        }
    }
    return 0;
}

// The position arrives in degrees and is converted to chart coordinates, longitude as x and
// latitude as y. Speed and course may be kNotAvailable and are stored as they are.
int AisTargetStore::storeProprietary(int slot, const TargetReport& report) {
    Arpa_typ& t = m_table[slot];
    t.pos = t.prev_pos = GeoPoint{deg2nrm(report.longitudeDeg), deg2nrm(report.latitudeDeg)};
    if (m_env.view.toScreen) t.screen_pos = m_env.view.toScreen(t.pos);
    t.speed = report.speed;
    t.course = report.course;
    distanceBearingFromOwnShip(t);
    t.state = 'T';
    CopyText(t.name, report.report_name);
    return kParseTargetsChanged;
}

// Merges two kinds of radar report on one target. While TTD reports are current they own position
// and motion, and TTM adds the CPA data; once they lapse, TTM takes over everything. Both then
// share the bearing, position and motion steps below.
int AisTargetStore::storeRadar(int slot, bool taken, TargetReport& report, const AisMessage& msg) {
    Arpa_typ& t = m_table[slot];
    int radar = -1;
    // The id tells which radar sent the target: 1017 belongs to radar 0 and 3017 to radar 1. Other
    // ids leave r null, so each use of r tests it first.
    if (report.id >= 1000 && report.id <= 2999) radar = 0;
    else if (report.id >= 3000 && report.id <= 4999) radar = 1;
    const RadarOwnShipData* r = radar >= 0 ? &m_radars[radar] : nullptr;
    const std::int8_t oldChannel = t.channel;
    // 0 differs from the report states, so a newly taken slot always gets its association updated
    // below.
    const char oldState = taken ? 0 : t.state;

    if (t.activated_by_user == 0) t.activated = m_env.activationDistanceNm() > t.distance ? 1 : 0;

    if (!report.from_ttd && (t.radar_flags & kRadarFromTtd) != 0) {
        if (r != nullptr && r->ttd_age > 0) {
            // The TTD report of this radar is current: TTM adds only CPA, TCPA, reference, acquisition.
            t.cpa = report.cpa;
            t.tcpa = report.tcpa;
            t.radar_flags = static_cast<std::uint8_t>((t.radar_flags & ~kRadarReference) |
                                                      (report.reference ? kRadarReference : 0));
            t.acquisition = report.acquisition_type;
            return kParseTargetsChanged;
        }
        // TTD has gone quiet, so the flags and the correlation number it supplied are dropped
        // before TTM data is applied in full.
        t.radar_flags &= static_cast<std::uint8_t>(~(kRadarOperationMode | kRadarFromTtd | kRadarCpaAlarm |
                                                     kRadarCpaAlarmAcknowledged | kRadarAcquiringWithHeading));
        t.channel = 0;
    }
    // Acquisition type and reference come from TTM; without a current TTM for this radar they
    // would be stale.
    if (report.from_ttd && !(r != nullptr && r->ttm_age > 0 && t.acquisition != 'N')) {
        t.acquisition = 'N';
        t.radar_flags &= static_cast<std::uint8_t>(~kRadarReference);
        if (msg.heading10 == 4095) t.cpa = t.tcpa = kNotAvailable;
    }

    float bearing = report.bearing;
    // A relative bearing is made true with the radar's own heading if that is fresh and valid,
    // otherwise with own ship's. A bearing of 300 at heading 90 gives 390 and wraps to 30.
    if (report.bearing_ref == 'R') {
        const double heading = (r != nullptr && r->osd_age > 0 && r->osd_heading_valid != 0)
                                   ? r->osd_heading : m_env.own().windHeading;
        bearing = static_cast<float>(bearing + heading);
        if (bearing > 360.0f) bearing -= 360.0f;
    }
    // With both antennas placed at own position, the measured range and bearing are already those
    // from own ship, which is why they are stored directly below.
    if (m_env.settings.conning_radar) {
        m_env.view.radarAntenna[0] = m_env.view.ownPosition;
        m_env.view.radarAntenna[1] = m_env.view.ownPosition;
    }
    const GeoPoint reference = m_env.view.radarAntenna[radar == 1 ? 1 : 0];
    GeoPoint pos = reference;
    // At range 0 the target stays at the antenna position and no computation is needed.
    if (report.range != 0.0f)
        (void)DirPosComputation_f(reference, &pos, static_cast<float>(deg2rad(bearing)), report.range);
    t.pos = pos;
    if (m_env.view.toScreen) t.screen_pos = m_env.view.toScreen(t.pos);
    if (m_env.settings.conning_radar) {
        t.distance = report.range;
        t.bearing = bearing;
    } else {
        // The antenna may lie away from own position, so range and bearing are worked out again
        // from there. Negative results are wrapped: -90 becomes 270.
        double d = 0.0, b = 0.0;
        InvPosComputation(m_env.view.ownPosition, t.pos, &d, &b);
        double deg = rad2deg(b);
        if (deg < 0.0) deg += 360.0;
        t.distance = static_cast<float>(d);
        t.bearing = static_cast<float>(deg);
    }
    t.prev_pos = t.pos;

    // Missing values must not enter the vector sum, so relative motion is converted only when
    // speed and course are both known.
    if (report.motion_ref == 'R') {
        if (report.speed == kNotAvailable || report.course == kNotAvailable) {
            t.speed = t.course = kNotAvailable;
            t.sog10 = 1023;
            t.cog10 = 4095;
        } else {
            RelativeToTrueMotion(radar, (t.radar_flags & kRadarSpeedWater) != 0,
                                 (t.radar_flags & kRadarCourseWater) != 0, report);
            t.speed = report.speed;
            t.course = report.course;
        }
    } else {
        t.speed = report.speed;
        t.course = report.course;
    }
    // A speed or course that is not available stays so in the tenths (never 102.2 kn).
    const double sog = t.speed * 10.0;
    t.sog10 = t.speed == kNotAvailable ? 1023
            : sog > 1023.0 ? 1022 : static_cast<std::uint16_t>(sog < 0.0 ? 0.0 : sog);
    const double cog = t.course * 10.0;
    t.cog10 = t.course == kNotAvailable ? 4095
            : cog > 3599.0 ? 4095 : static_cast<std::uint16_t>(cog < 0.0 ? 0.0 : cog);
    // A TTD report leaves the CPA and TCPA from the last TTM in place.
    if (!report.from_ttd) {
        t.cpa = report.cpa;
        t.tcpa = report.tcpa;
    }
    t.state = report.report_state;
    if (!report.from_ttd) {
        t.radar_flags = static_cast<std::uint8_t>((t.radar_flags & ~kRadarReference) |
                                                  (report.reference ? kRadarReference : 0));
        t.acquisition = report.acquisition_type;
        t.heading10 = 4095;
        // Without fresh own-ship data from the radar the water flags keep their earlier values.
        if (r != nullptr && r->osd_age > 0) {
            t.radar_flags &= static_cast<std::uint8_t>(~(kRadarSpeedWater | kRadarCourseWater));
            if (r->osd_course_ref == 'W') t.radar_flags |= kRadarCourseWater;
            if (r->osd_speed_ref == 'W') t.radar_flags |= kRadarSpeedWater;
        }
    } else {
        // Flags that describe the TTD report are cleared and rebuilt from it, while the reference
        // bit, which belongs to TTM, is left alone.
        std::uint8_t f = t.radar_flags;
        f |= kRadarFromTtd;
        f &= static_cast<std::uint8_t>(~(kRadarSpeedWater | kRadarCourseWater | kRadarOperationMode |
                                         kRadarCpaAlarm | kRadarCpaAlarmAcknowledged |
                                         kRadarAcquiringWithHeading));
        if (report.water_stabilised) f |= kRadarSpeedWater | kRadarCourseWater;
        if (report.operation_mode) f |= kRadarOperationMode;
        if (report.cpa_alarm == 1) f |= kRadarCpaAlarm;
        // An acknowledged alarm keeps the alarm bit as well, so a test for that bit finds both
        // cases.
        if (report.cpa_alarm == 2) f |= kRadarCpaAlarm | kRadarCpaAlarmAcknowledged;
        if (report.acquiring_with_heading) f |= kRadarAcquiringWithHeading;
        t.radar_flags = f;
        t.heading10 = msg.heading10;
        t.channel = static_cast<std::int8_t>(msg.channel);
    }
    if (t.channel != oldChannel || t.state != oldState) updateAssociation(slot);
    refreshDialogIfShown(slot);
    return kParseTargetsChanged;
}

// Adds own ship's motion vector to the target's relative one and writes the result back into the
// report. Own 10 kn on 000 plus relative 10 kn on 090 gives north 10 and east 10, so about 14.1 kn
// on 045. Speed and course must not be kNotAvailable; storeRadar checks this first.
void AisTargetStore::RelativeToTrueMotion(int radar, bool speedWater, bool courseWater,
                                          TargetReport& report) const {
    const OwnShipState& own = m_env.own();
    double ownCourse = own.courseInUse;
    double ownSpeed = own.speedInUse;
    // Fresh data from the radar itself is preferred. Course and speed are judged separately, so a
    // reference of 'N' leaves own ship's value in use for that one.
    if (radar >= 0 && radar <= 1 && m_radars[radar].osd_age > 0) {
        const RadarOwnShipData& r = m_radars[radar];
        if (r.osd_course_ref != 'N') ownCourse = r.osd_course;
        if (r.osd_speed_ref != 'N') ownSpeed = r.osd_speed;
    } else {
        if (courseWater) ownCourse = own.windHeading;
        if (speedWater && own.waterSpeedFresh > 0) ownSpeed = own.waterSpeed;
    }
    const double oc = deg2rad(ownCourse), rc = deg2rad(report.course);
    const double n = ownSpeed * std::cos(oc) + report.speed * std::cos(rc);
    const double e = ownSpeed * std::sin(oc) + report.speed * std::sin(rc);
    const double speed = std::hypot(n, e);
    // At almost no speed the direction would be mere rounding noise, for example when own 10 kn on
    // 000 meets relative 10 kn on 180.
    if (speed < 1e-6) {
        // A target standing still: speed 0, no course.
        report.speed = 0.0f;
        report.course = kNotAvailable;
        return;
    }
    double course = rad2deg(std::atan2(e, n));
    // atan2 gives -180 to 180 degrees; -45 becomes 315.
    if (course < 0.0) course += 360.0;
    report.speed = static_cast<float>(speed);
    report.course = static_cast<float>(course);
}

}  // namespace orveld
