/*
 * Maps scales and stored item numbers onto the fixed tables in the header. The functions are plain
 * scans or bounds checks that keep nothing between calls, and a step without a direction falls
 * back on the nearest-scale search.
 */
#include "chartprogram/mainwindow/ScaleLadder.h"

#include <cmath>

namespace orveld {

int NearestScaleIndex(double scale)
{
    // The negated test also turns away NaN, which fails such a comparison.
    if (!(scale > 0)) return 0;
    int best = 0;
    double bestDistance = -1;
    for (int i = 0; i < kScaleLadderSize; ++i) {
        // Logarithms measure by ratio: 7000 is 1.40 times 5000 but 7500 is only 1.07 times 7000,
        // so index 3 wins.
        const double d = std::fabs(std::log(scale / ScaleLadder[static_cast<std::size_t>(i)]));
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int LadderIndexOfDisplayScale(std::int32_t displayScale)
{
    // Unsigned, -1 becomes 4294967295 and ends at index 19.
    const auto scale = static_cast<std::uint32_t>(displayScale);
    for (int i = 0; i <= 18; ++i)
        if (scale <= ScaleLadder[static_cast<std::size_t>(i)]) return i;
    return 19;
}

int LookAheadSecondsOf(int item)
{
    if (item < 0 || item >= static_cast<int>(LookAheadSeconds.size())) item = static_cast<int>(LookAheadSeconds.size()) - 1;
    return LookAheadSeconds[static_cast<std::size_t>(item)];
}

double DangerSectorHalfAngleOf(int item)
{
    if (item < 0 || item >= static_cast<int>(DangerSectorHalfAngles.size()))
        item = static_cast<int>(DangerSectorHalfAngles.size()) - 1;
    return DangerSectorHalfAngles[static_cast<std::size_t>(item)];
}

int StepScaleIndex(double scale, int direction)
{
    if (direction < 0) {
        // Strictly below, so 10000 itself moves on to 7500, index 3.
        for (int i = kScaleLadderSize - 1; i >= 0; --i)
            if (ScaleLadder[static_cast<std::size_t>(i)] < scale) return i;
        return 0;
    }
    if (direction > 0) {
        for (int i = 0; i < kScaleLadderSize; ++i)
            if (ScaleLadder[static_cast<std::size_t>(i)] > scale) return i;
        return kScaleLadderSize - 1;
    }
    return NearestScaleIndex(scale);
}

}  // namespace orveld
