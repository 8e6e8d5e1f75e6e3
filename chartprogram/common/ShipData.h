// ShipData: the ship's dimensions, sensor positions, name and MMSI as the settings record holds them.
// Shared by the settings record (which stores it) and the navigation helpers (which place the sensors).
//
// Thread safety: a plain value.
#pragma once

#include <cstdint>
#include <string>

namespace orveld {

// Ship dimensions and identity: the run of 16-bit fields from offset 12480, the name and the MMSI.
// Whole units as the configuration program enters them.
struct ShipData {
    std::int16_t boat_length = 0;
    std::int16_t boat_width = 0;
    std::int16_t alarm_com_type = 0;
    std::int16_t boat_height = 0;
    std::int16_t conn_bow = 0;
    std::int16_t conn_stbd = 0;
    std::int16_t conn_height = 0;
    std::int16_t gps_bow1 = 0;
    std::int16_t gps_stbd1 = 0;
    std::int16_t gps_bow2 = 0;
    std::int16_t gps_stbd2 = 0;
    std::int16_t dpt_bow = 0;
    std::int16_t radar_bow1 = 0;
    std::int16_t radar_stbd1 = 0;
    std::int16_t radar_bow2 = 0;
    std::int16_t radar_stbd2 = 0;
    std::int16_t screen_size = 0;
    std::int16_t ais_active = 0;
    std::string name;            // at most 21 characters
    std::int32_t mmsi = 0;
    friend bool operator==(const ShipData&, const ShipData&) = default;
};

}  // namespace orveld
