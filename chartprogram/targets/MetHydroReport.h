// The met/hydro page of the target window: the last meteorological and hydrographic report of an AIS
// station, as the 50-byte block the AIS input stores in the info set of the object database (owner: the
// station's MMSI, sequence 0), turned into the page's rows (label, value) and its age test.
//
// The block (little-endian, raw IMO SN.1/Circ.236 values): 0 day, 1 hour, 2 minute, 4 wind direction,
// 6 gust direction, 8 air temperature, 10 dew point, 12 air pressure, 14 water level, 16 current 2
// direction, 18 surface current direction, 20 current 3 direction, 22 wave direction, 24 swell direction,
// 26 water temperature, 28 salinity (u16 each); 30 wind speed, 31 gust, 32 humidity, 33 pressure
// tendency, 34 visibility, 35 water-level trend, 36 surface current speed, 37 current 2 speed, 38 its
// level, 39 current 3 speed, 40 its level, 41 wave height, 42 wave period, 43 swell height, 44 swell
// period, 45 sea state, 46 precipitation, 47 ice, 48 channel (bytes).
//
// Thread safety: main thread only (the info set is the object database's).
//
// Example:
//   std::array<std::uint8_t, 50> block;
//   if (orveld::ReadMetHydroBlock(mmsi, block))
//       for (const auto& row : orveld::MetHydroRows(block)) show(row.label, row.value);
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orveld {

inline constexpr std::size_t kMetHydroBlockSize = 50;
// A report older than this (hours) shows its date cell in the attention colour.
inline constexpr int kMetHydroOutdatedHours = 6;

struct MetHydroRow {
    std::string label;
    std::string value;
    friend bool operator==(const MetHydroRow&, const MetHydroRow&) = default;
};

// Row 0 "Date and time UTC", then one row per available value in the page's order.
[[nodiscard]] std::vector<MetHydroRow> MetHydroRows(std::span<const std::uint8_t, kMetHydroBlockSize> block);

// The report's age in hours: 24 when the ship's day of the month differs from the report's day, plus
// the current hour of the position and time input, minus the report's hour.
[[nodiscard]] int MetHydroReportAgeHours(int reportDay, int reportHour, int shipDayOfMonth, int currentHour);
[[nodiscard]] inline bool MetHydroReportOutdated(int ageHours) { return ageHours > kMetHydroOutdatedHours; }

// Reads the station's block from the info set: the record (owner, 0) read exactly, at most 4808 bytes,
// the first 50 bytes of its text part (the rest zero when shorter). False when the record is absent or
// unreadable.
[[nodiscard]] bool ReadMetHydroBlock(std::int32_t stationMmsi, std::array<std::uint8_t, kMetHydroBlockSize>& block);

}  // namespace orveld
