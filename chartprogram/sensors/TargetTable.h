// The target table: every target the chart program knows (radar, AIS vessels and stations,
// simulated, proprietary and replayed targets) in 2001 fixed records `Arpa_typ`. Slots 0..1999 hold
// targets (free when `id` is -1); slot 2000 is the own AIS slot (own VDO reports, and the message
// source the target dialog shows for AIS safety messages and alarms). `SelectedTarget` is the slot the
// target dialog shows (-1 none).
//
// Thread safety: main thread only; no lock (the input parser and the supervision tick both run there).
// Ownership: one program-wide table, targetTable(); tests build their own TargetTable values.
//
// Example:
//   orveld::TargetTable& t = orveld::targetTable();
//   for (int i = 0; i < orveld::kTargetSlotCount; ++i)
//       if (t[i].id != -1) { /* a target */ }
#pragma once

#include "chartprogram/common/TargetInterfaces.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>

namespace orveld {

inline constexpr int kTargetSlotCount = 2000;   // slots 0..1999 hold targets
inline constexpr int kOwnAisSlot = 2000;        // the own AIS slot
inline constexpr int kTargetTableSize = 2001;
inline constexpr int kTrackPoints = 120;
inline constexpr float kNotAvailable = 1023.0f; // not-available value of the float fields

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Target kinds (`kind`).
enum : std::int8_t {
    kTargetRadar = 0,
    kTargetSimulated = 3,
    kTargetAisVessel = 4,
    kTargetAisStatic = 5,     // report kind of AIS static data (never a slot's kind)
    kTargetMessageSource = 6,
    kTargetAisStation = 7,
    kTargetProprietary = 8,
};

// `radar_flags` bits.
enum : std::uint8_t {
    kRadarReference = 0x01,
    kRadarOperationMode = 0x02,
    kRadarSpeedWater = 0x04,
    kRadarCourseWater = 0x08,
    kRadarFromTtd = 0x10,
    kRadarCpaAlarm = 0x20,
    kRadarCpaAlarmAcknowledged = 0x40,
    kRadarAcquiringWithHeading = 0x80,
};

struct Arpa_typ {
    std::array<ScreenPoint, kTrackPoints> track_screen{};
    std::array<std::uint16_t, kTrackPoints> track_cog{};   // course x 10, 0 when not available
    std::array<std::uint16_t, kTrackPoints> track_sog{};   // speed x 10, 0 when not available
    std::array<std::int32_t, kTrackPoints + 1> track_time{}; // s since 1970; [120] simulated start
    std::array<GeoPoint, kTrackPoints + 1> track_pos{};    // [120] simulated start position
    GeoPoint prev_pos;
    GeoPoint pos;
    ScreenPoint screen_pos;
    std::int16_t track_count = 0;     // 0..119
    std::int8_t track_minute = 0;     // 0..59
    std::int32_t id = 0;              // -1 free; AIS: MMSI; radar: base + number; 9000 + number
    std::uint8_t mark_colour = 0;
    std::int32_t age = 0;             // seconds since the last accepted report
    std::uint8_t activated = 0;       // 1 activated, 0 sleeping
    std::uint8_t activated_by_user = 0;
    std::uint8_t aisinfo_pending = 0;
    float distance = 0.0f;            // NM from own ship
    float bearing = 0.0f;             // degrees true 0..<360
    float speed = 0.0f;               // knots; 1023 n/a
    float course = 0.0f;              // degrees; 1023 n/a
    float tcpa = 0.0f;                // minutes; 1023 n/a
    float cpa = 0.0f;                 // NM; 1023 n/a
    char state = 0;                   // 'T', 'Q', 'L', 'X'
    std::int8_t kind = 0;
    std::int8_t alert_state = 0;
    char name[33] = {};
    std::int32_t ais_mmsi = 0;
    std::uint8_t nav_status = 0;
    std::int32_t lon = 0;             // 1/10000 minute, east positive
    std::int32_t lat = 0;             // 1/10000 minute, north positive
    GeoPoint ais_pos;
    std::uint16_t cog10 = 0;
    std::uint16_t sog10 = 0;
    std::uint16_t heading10 = 0;
    std::int8_t rot = 0;
    std::uint8_t utc_second = 0;
    std::uint8_t pos_accuracy = 0;
    std::int8_t channel = 0;
    std::uint8_t repeat = 0;
    AisStaticData static_data;
    std::uint16_t dte = 0;
    char acquisition = 0;
    std::uint8_t assoc_flags = 0;
    std::uint8_t radar_flags = 0;
};

class TargetTable {
public:
    TargetTable() { InitSlots(); }

    // System initialisation: slots 0..1999 free (id -1, ais_mmsi 0, alert_state 0, repeat 3); the
    // other fields keep their contents (zero at construction); slot 2000 is not touched.
    void InitSlots();

    // Index 0..2000; anything else is a programming error (clamped to the own AIS slot in release).
    [[nodiscard]] Arpa_typ& operator[](int index) { return m_slots[checked(index)]; }
    [[nodiscard]] const Arpa_typ& operator[](int index) const { return m_slots[checked(index)]; }

    [[nodiscard]] static bool IsTargetIndex(int index) { return index >= 0 && index < kTargetSlotCount; }
    [[nodiscard]] bool InUse(int index) const { return IsTargetIndex(index) && m_slots[index].id != -1; }

    // Frees a slot (id -1, repeat 3, alert_state 0); its other fields stay until it is taken again.
    void Release(int index);

    // The slot the target dialog shows: -1 none, 2000 the own AIS slot.
    int SelectedTarget = -1;

private:
    static int checked(int index) { return (index >= 0 && index < kTargetTableSize) ? index : kOwnAisSlot; }
    std::array<Arpa_typ, kTargetTableSize> m_slots{};
};

[[nodiscard]] TargetTable& targetTable();

// Activation distance (`ais_active` index 0..7) and sleeping range (`ais_range` index 0..7), NM;
// 9999 = no limit. Indices outside the list give 9999.
[[nodiscard]] double ActivationDistanceNm(int aisActiveIndex);
[[nodiscard]] double SleepingRangeNm(int aisRangeIndex);

// Copies text into a fixed char field, cut to the field, NUL-terminated.
template <std::size_t N>
void CopyText(char (&dest)[N], const char* text) {
    std::size_t i = 0;
    if (text != nullptr)
        for (; i + 1 < N && text[i] != '\0'; ++i) dest[i] = text[i];
    for (; i < N; ++i) dest[i] = '\0';
}

}  // namespace orveld
