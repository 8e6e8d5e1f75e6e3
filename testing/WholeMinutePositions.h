// Positions on whole minutes of arc, for the tests of every place that stores or shows a chart position.
// Most of them lie a hair toward zero from their minute once held in the chart engine's units (2^30 per 90
// degrees, about 0.05 of the record unit of 1/10000 minute): a conversion that truncates the engine
// position stores and shows them a unit low, 020 00.000' E as 019 59.999' E. Beside them zero and the
// ends of the ranges, which the engine holds exactly.
//
// Example:
//   for (const WholeMinutePosition& c : kWholeMinutePositions)
//       EXPECT_EQ(stored(c.engineUnits()), c.recordUnits()) << c.name;
#pragma once

#include "platform/geodesy/Geodesy.h"

#include <cstdint>

namespace orveld::test {

struct WholeMinutePosition {
    const char* name;
    int degrees = 0;
    int minutes = 0;
    bool negative = false;   // south or west
    bool latitude = true;    // also a latitude (at most 90 degrees)
    bool hairBelow = true;   // the engine unit lies toward zero from the minute

    // 1/10000 minute, negative south or west.
    [[nodiscard]] std::int32_t recordUnits() const {
        const std::int32_t units = degrees * 600000 + minutes * 10000;
        return negative ? -units : units;
    }
    [[nodiscard]] std::int32_t engineUnits() const { return deg2nrm(recordUnits() / 600000.0); }
};

inline constexpr WholeMinutePosition kWholeMinutePositions[] = {
    {"0", 0, 0, false, true, false},
    {"0 01 N/E", 0, 1, false},
    {"0 01 S/W", 0, 1, true},
    {"10 30 N/E", 10, 30, false},
    {"10 30 S/W", 10, 30, true},
    {"20 00 N/E", 20, 0, false},
    {"20 00 S/W", 20, 0, true},
    {"59 30 N/E", 59, 30, false},
    {"59 30 S/W", 59, 30, true},
    {"89 02 N/E", 89, 2, false},
    {"89 02 S/W", 89, 2, true},
    {"90 N/E", 90, 0, false, true, false},
    {"90 S/W", 90, 0, true, true, false},
    {"179 02 E", 179, 2, false, false},
    {"179 02 W", 179, 2, true, false},
    // 180 E is the same meridian and the same engine value (the range wraps there): it reads as W.
    {"180 W", 180, 0, true, false, false},
};

}  // namespace orveld::test
