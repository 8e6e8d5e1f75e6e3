// ScaleLadder: the 20 display scales of the main chart view, addressed by the scale index 0..19. Every zoom
// step, band button, key and console command of the main window moves along this one table.
//
// Thread safety: constants and pure functions.
//
// Example:
//   const std::size_t i = NearestScaleIndex(view.GetScale());
//   view.SetScale(ScaleLadder[StepScaleIndex(view.GetScale(), -1)], 0);   // one step closer
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orveld {

inline constexpr std::array<std::uint32_t, 20> ScaleLadder = {1500,   3000,   5000,    7500,    10000,   15000,    22000,
                                                               30000,  50000,  75000,   100000,  150000,  300000,   500000,
                                                               1000000, 3000000, 10000000, 20000000, 40000000, 100000000};
inline constexpr int kScaleLadderSize = static_cast<int>(ScaleLadder.size());

// Look-ahead times of the look-ahead combo cbFwd (items " 10 sec." to " 30 min.") in seconds, and the
// overview's ladder index for each while the overview shows the look-ahead area.
inline constexpr std::array<int, 13> LookAheadSeconds = {10, 20, 30, 60, 120, 180, 240, 300, 360, 600, 900, 1200, 1800};
inline constexpr std::array<int, 13> LookAheadOverviewIndex = {3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 12};
// Half angles of the danger-sector combo cbSector, degrees.
inline constexpr std::array<double, 11> DangerSectorHalfAngles = {1, 2, 5, 10, 15, 20, 25, 30, 35, 40, 45};
// The look-ahead seconds and sector half angle of a stored item index (outside the list: the last item).
[[nodiscard]] int LookAheadSecondsOf(int item);
[[nodiscard]] double DangerSectorHalfAngleOf(int item);

// The ladder index whose scale is nearest to the scale (by ratio); 0 for a scale that is not positive.
[[nodiscard]] int NearestScaleIndex(double scale);
// The scale index after a new picture of the main view: the first ladder index whose scale is not below the
// displayed scale (compared unsigned), 19 when none up to 18 is.
[[nodiscard]] int LadderIndexOfDisplayScale(std::int32_t displayScale);
// One step along the ladder from a scale: direction -1 towards larger scales (closer), +1 towards smaller
// scales. A scale between two ladder steps goes to the next step in that direction; the ends stay.
[[nodiscard]] int StepScaleIndex(double scale, int direction);

}  // namespace orveld
