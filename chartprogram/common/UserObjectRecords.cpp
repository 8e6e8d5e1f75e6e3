#include "chartprogram/common/UserObjectRecords.h"

#include "chartprogram/common/NavGeometry.h"

#include <cmath>

namespace orveld {

std::int32_t degreesToRecordUnits(double degrees) {
    double units = degrees * kRecordUnitsPerDegree;
    // A position that came through the chart engine's units (2^30 per 90 degrees, about 0.05 record
    // units each) carries that rounding; it is not truncated into the unit below.
    const double nearest = std::round(units);
    if (std::fabs(units - nearest) < kRecordUnitSnap) units = nearest;
    return truncateToInt32(units);
}

double recordUnitsToDegrees(std::int32_t units) { return units / kRecordUnitsPerDegree; }

}  // namespace orveld
