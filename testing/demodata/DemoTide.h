// The demonstration's tide station: the public test cells carry tide heights only for a few hours of 1995,
// so the tide window would show an empty curve on any present date. This writes a small cell AA4TIDE1 over
// the coverage of AA400009, beside the demonstration voyage, whose beacon becomes the tide station
// "Orveld Demo Harbour" (T_TIMS) with a series of high and low waters (a semi-diurnal tide with springs and
// neaps) from a week before to two months after the given date. The cell's edition counts the months since
// 2020, so a cell written later replaces an older one on import.
//
// Thread safety: none needed (GDAL's writer on one thread).
//
// Example:
//   std::string why;
//   if (!WriteDemoTideCell(testdata / "enc/s58/datasets/AA400009/ENC_ROOT/AA400009.000", out / "AA4TIDE1.000", now, &why)) ...
#pragma once

#include <filesystem>
#include <string>

namespace orveld::demo {

inline constexpr const char* kDemoTideStation = "Orveld Demo Harbour";
inline constexpr const char* kDemoTideCell = "AA4TIDE1";

// The T_HWLW text of the series around an OLE date (UTC): "yyyymmddThhmm,height,..." in time order.
[[nodiscard]] std::string DemoTideSeries(double nowOle);
// Writes the cell from its source (AA400009.000); false with *error when GDAL refuses.
bool WriteDemoTideCell(const std::filesystem::path& aa400009, const std::filesystem::path& target, double nowOle, std::string* error = nullptr);

}  // namespace orveld::demo
