/*
 * Decodes one assembled payload into m_msg and routes it by message type. Traffic from other ships
 * goes through the range check to the target store, whose result mask is passed on; own-ship
 * messages (VDO) are written straight into the own AIS slot. Safety texts and weather records go
 * to the dialog and the info database instead, when these are present in the environment. The
 * handlers read m_msg and not parameters, so they are valid only after a successful decode within
 * the same call.
 */
#include "chartprogram/sensors/AisDecoder.h"

#include "chartprogram/common/InputSentence.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace orveld {

namespace {

constexpr double kMinimumAisRangeNm = 50.0;

// Returns the lowest matching slot, or -1. Stations and free slots (id -1) do not match, even with
// the same MMSI.
int firstVesselWithMmsi(const TargetTable& table, std::int32_t mmsi) {
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (table[i].id != -1 && table[i].kind == kTargetAisVessel && table[i].ais_mmsi == mmsi) return i;
    return -1;
}

}  // namespace

// The limit is the largest of the set AIS range, the activation distance and 50 NM. With 12 and 24
// NM set, a target at 40 NM is still accepted.
bool AisDecoder::withinRange(const AisMessage& msg) const {
    if (!msg.position_available) return false;   // 181/91 degrees: no position
    double distanceNm = 0.0;
    RL_InvPosComputation(m_env.view.ownPosition, msg.chartPosition(), &distanceNm, nullptr);
    const double limit = std::max({m_env.view.aisRangeNm, m_env.activationDistanceNm(), kMinimumAisRangeNm});
    return distanceNm <= limit;
}

// m_msg and m_status are overwritten by each call, also a failing one. Of the own-ship messages
// only types 0 to 3 and 5 get past the filter below.
int AisDecoder::DecodeAisMessage(AisSentenceKind kind, char channel, std::string_view payload, int fillBits) {
    m_status = DecodeAisPayload(payload, fillBits, channel, m_msg);
    if (m_status != AisPayloadStatus::Ok) return 0;
    const int type = m_msg.type;
    if (kind == AisSentenceKind::Vdo && type > 3 && type != 5) return 0;
    if (kind == AisSentenceKind::Vdm && m_msg.mmsi == m_env.settings.mmsi) return 0;
    const bool needsMmsi = type == 8 || type == 12 || type == 14 || type == 18 || type == 21 || type == 24;
    if (needsMmsi && m_msg.mmsi == 0) return 0;

    switch (type) {
    case 0: case 1: case 2: case 3: return positionReport(kind);
    case 5: return staticData(kind);
    case 8: return metHydro();
    case 12:
        ShowAisTextMessage(m_msg.mmsi, m_msg.dest_mmsi, 12, m_msg.text);
        return 0;
    case 14: return broadcastText();
    case 18:
        if (!withinRange(m_msg)) return 0;
        return storePosition(kTargetAisVessel);
    case 21:
        if (!withinRange(m_msg)) return 0;
        return storePosition(kTargetAisStation);
    case 24: {
        // Type 24 carries no position, so it skips the range check and is stored as static data
        // only.
        TargetReport report;
        report.id = m_msg.mmsi;
        CopyText(report.report_name, m_msg.static_block.ship_name);
        return m_store.StoreAisTarget(kTargetAisStatic, report, m_msg);
    }
    default: return 0;
    }
}

int AisDecoder::storePosition(int reportKind) {
    TargetReport report;
    report.id = m_msg.mmsi;
    report.report_state = 'T';
    CopyText(report.report_name, m_msg.static_block.ship_name);
    return m_store.StoreAisTarget(reportKind, report, m_msg);
}

int AisDecoder::positionReport(AisSentenceKind kind) {
    if (kind == AisSentenceKind::Vdo) return ownVdoPosition();
    if (!withinRange(m_msg)) return 0;
    return storePosition(kTargetAisVessel);
}

// Updates the own slot in any case, then offers the data to the own-ship sensors. Without a
// position the slot keeps its last ais_pos, while lon and lat take the raw values of the message.
int AisDecoder::ownVdoPosition() {
    Arpa_typ& own = m_table[kOwnAisSlot];
    if (m_msg.position_available) own.ais_pos = m_msg.chartPosition();
    own.ais_mmsi = m_msg.mmsi;
    own.nav_status = m_msg.nav_status;
    own.lon = m_msg.lon;
    own.lat = m_msg.lat;
    own.cog10 = m_msg.cog10;
    own.sog10 = m_msg.sog10;
    own.heading10 = m_msg.heading10;
    own.rot = m_msg.rot;
    own.utc_second = m_msg.utc_second;
    own.pos_accuracy = m_msg.pos_accuracy;
    own.channel = static_cast<std::int8_t>(m_msg.channel);
    own.repeat = m_msg.repeat;
    // The own-ship sensors take the VDO only while track control is not available.
    if (m_env.settings.tc_ap_type != 3 || m_env.ownVdo == nullptr) return 0;
    OwnVdoReport report;
    report.cog10 = m_msg.cog10;
    report.sog10 = m_msg.sog10;
    report.heading10 = m_msg.heading10;
    if (m_msg.position_available) {
        report.position = m_msg.chartPosition();
        report.longitudeDeg = m_msg.lon / 600000.0;
        report.latitudeDeg = m_msg.lat / 600000.0;
    } else {
        // No position: the feed still gets course, speed and heading, never a wrapped coordinate.
        report.longitudeDeg = report.latitudeDeg = 1023.0;
    }
    const bool primary = m_env.ownVdo->TakeOwnVdoReport(report);
    // A new fix is reported only if the receiver counts as the primary source and the message
    // really held a position.
    return primary && m_msg.position_available ? kParseNewPosition : 0;
}

int AisDecoder::staticData(AisSentenceKind kind) {
    if (kind == AisSentenceKind::Vdo) {
        if (m_msg.mmsi != m_env.settings.mmsi) return 0;
        Arpa_typ& own = m_table[kOwnAisSlot];
        own.static_data = m_msg.static_block;
        own.dte = m_msg.dte;
        CopyText(own.name, m_msg.static_block.ship_name);
        if (m_env.dialog != nullptr && m_env.dialog->ShownIndex() == kOwnAisSlot) m_env.dialog->ShowTarget();
        return 0;
    }
    TargetReport report;
    report.id = m_msg.mmsi;
    CopyText(report.report_name, m_msg.static_block.ship_name);
    return m_store.StoreAisTarget(kTargetAisStatic, report, m_msg);
}

// Writes the info record first, before any range check, so distant stations are recorded too. The
// record and the target are both keyed by met_key, which can differ from the sender's MMSI.
int AisDecoder::metHydro() {
    const std::int32_t key = m_msg.met_key;
    if (m_env.aisInfo != nullptr) {
        const auto bytes = m_msg.met.ToBytes();
        m_env.aisInfo->WriteInfoRecord(key, 0, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    // A target that already has this key is only marked as having weather data; its position is
    // not updated and the result stays 0.
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = m_table[i];
        if (t.id != -1 && t.ais_mmsi == key) {
            t.static_data.epfd = 98;   // meteorological data in the info database
            if (m_env.dialog != nullptr && m_env.dialog->ShownIndex() == i) m_env.dialog->Refresh();
            return 0;
        }
    }
    // The copy carries the key as its MMSI for the store, while m_msg, and so LastMessage(), keeps
    // the MMSI that was sent.
    AisMessage station = m_msg;
    station.mmsi = key;
    if (!withinRange(station)) return 0;
    TargetReport report;
    report.id = key;
    report.report_state = 'T';
    CopyText(report.report_name, "METO/HYDRO");
    return m_store.StoreAisTarget(kTargetAisStation, report, station);
}

int AisDecoder::broadcastText() {
    const std::int32_t sender = m_msg.mmsi;
    // A text of at most 31 characters from this MMSI range becomes the name of the matching
    // vessel. It is shown as a message as well only when that vessel has nav_status 14 or no
    // vessel matches.
    if (sender >= 970000000 && sender <= 974000000 && m_msg.text.size() < 32) {
        const int slot = firstVesselWithMmsi(m_table, sender);
        if (slot >= 0) {
            CopyText(m_table[slot].name, m_msg.text.c_str());
            if (m_table[slot].nav_status != 14) return 0;
        }
    }
    ShowAisTextMessage(sender, 0, 14, m_msg.text);
    return 0;
}

void AisDecoder::ShowAisTextMessage(std::int32_t sender, std::int32_t destination, int type,
                                    const std::string& text) {
    if (type == 12 && destination != m_env.settings.mmsi) return;   // addressed to another ship
    const std::time_t now = static_cast<std::time_t>(m_env.now());
    std::tm local{};
    localtime_r(&now, &local);
    char when[40];
    std::strftime(when, sizeof when, "%d.%m.%Y  %H:%M", &local);
    char heading[96];
    // The MMSI is padded to nine digits, so 2320001 prints as 002320001. Date, MMSI and label take
    // 38 characters with a four-digit year, well within the buffer.
    std::snprintf(heading, sizeof heading, "%s  %09d  %s", when, static_cast<int>(sender),
                  type == 12 ? "Ad.Safe" : "Bd.Safe");

    // The selection must be set before ShowTarget() below. An unknown sender has no slot to
    // select, so the own slot stands in and is marked as a message source.
    const int slot = firstVesselWithMmsi(m_table, sender);
    if (slot >= 0) {
        m_table.SelectedTarget = slot;
    } else {
        m_table.SelectedTarget = kOwnAisSlot;
        m_table[kOwnAisSlot].kind = kTargetMessageSource;
    }
    if (m_env.aisInfo != nullptr) {
        const std::string record = std::string(heading) + "\n" + text;
        // The record is keyed by the time in seconds and holds the heading, a line break and the
        // text, without a terminating zero.
        m_env.aisInfo->WriteInfoRecord(static_cast<std::int32_t>(now), 0,
                                       std::vector<std::uint8_t>(record.begin(), record.end()));
    }
    if (m_env.dialog != nullptr) {
        m_env.dialog->ShowTarget();
        m_env.dialog->ShowAisMessage(heading, text, type > 8);
    }
}

}  // namespace orveld
