// RadarOwnShipData: per radar (0 = radar 1, 1 = radar 2) the own-ship heading, course and speed the
// radar reports in OSD, and the countdowns of its OSD, TTD and TTM sentences (seconds; -1 at start,
// counted down once a second by the supervision tick; above 0 = current).
//
// Thread safety: main thread only.
// Ownership: one program-wide pair, radarOwnShipData(); tests build their own.
//
// Example:
//   auto& r = orveld::radarOwnShipData()[0];
//   if (r.osd_age > 0 && r.osd_heading_valid) use(r.osd_heading);
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

struct RadarOwnShipData {
    float osd_heading = 0.0f;
    std::uint8_t osd_heading_valid = 0;
    float osd_course = 0.0f;
    char osd_course_ref = 'N';   // 'B', 'M', 'W', 'R', 'P'; 'N' no course
    float osd_speed = 0.0f;
    char osd_speed_ref = 'N';
    float osd_set = 0.0f;
    float osd_drift = 0.0f;
    std::uint8_t osd_set_drift_valid = 0;
    std::int32_t osd_age = -1;
    std::int32_t ttd_age = -1;
    std::int32_t ttm_age = -1;
};

using RadarOwnShipPair = std::array<RadarOwnShipData, 2>;

[[nodiscard]] RadarOwnShipPair& radarOwnShipData();

// Once a second: decrements every positive countdown; when the OSD countdown reaches 0 the
// radar's heading and set/drift become invalid and both references 'N'.
void CountDownRadarOwnShipData(RadarOwnShipPair& radars);

}  // namespace orveld
