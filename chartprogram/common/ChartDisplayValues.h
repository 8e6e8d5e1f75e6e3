// The display values of the main chart box that the main window keeps and every overlay drawing reads:
//   DisplayScale    the main view's scale denominator, truncated; 0 until the main view has drawn (the
//                   overlay composition does nothing while it is 0);
//   ScaleIndex      index 0..19 of DisplayScale on the scale ladder;
//   PixelsPerNm     chart-box pixels per nautical mile at the centre line;
//   PixelsPerMm     display pixels per millimetre (3.7 until the monitor settings are read);
//   TextSizeFactor  the monitor's text size percentage / 100 (label fonts, arrow strokes).
// The view-change step and the start-up write them; the drawing code only reads them.
//
// Thread safety: main thread only. Ownership: one program-wide record, chartDisplayValues(); tests put
// it back with resetChartDisplayValuesForTesting().
//
// Example:
//   orveld::ChartDisplayValues& v = orveld::chartDisplayValues();
//   if (v.DisplayScale == 0) return;                       // the main view has not drawn yet
//   const int lengthPx = static_cast<int>(lengthNm * v.PixelsPerNm);
#pragma once

#include <cstdint>

namespace orveld {

struct ChartDisplayValues {
    std::int32_t DisplayScale = 0;
    std::int32_t ScaleIndex = 0;
    float PixelsPerNm = 0.0f;
    double PixelsPerMm = 3.7;
    double TextSizeFactor = 1.0;
};

[[nodiscard]] ChartDisplayValues& chartDisplayValues();
void resetChartDisplayValuesForTesting();

}  // namespace orveld
