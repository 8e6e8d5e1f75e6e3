// The result records of a chart view's two anti-grounding workers (the own-ship danger search and the route
// check): the objects found, the dangerous objects per chart database, and the areas queued for the route
// check. Plain values: lists copy them whole.
//
// Thread safety: values; the view's locks guard the lists that hold them.
//
// Example:
//   TDangerObject d;  d.ObjectClass = 153;  d.IsDanger = 1;  view.dangerResults[0].push_back(d);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// Class code of the failure marker of a danger search or route check.
inline constexpr std::int32_t AntigroundingFailureClass = 27270;

using ChartObjectId = std::array<std::uint8_t, 16>;

struct TDangerObject {
    ChartObjectId ObjectId{};        // all zero in a failure marker
    std::string DatabaseName;
    std::int32_t ObjectClass = -1;
    std::uint8_t IsDanger = 0;
    std::uint8_t IsArea = 0;
    std::uint8_t Excluded = 0;
    std::uint8_t NotYetValid = 0;
    std::string ValueText;
    double FoundTime = 0;            // local date and time, days since 1899-12-30
    std::int32_t LegIndex = -1;
    std::uint8_t TurnArea = 0;
};

struct TDatabaseDangerObjects {
    std::string DatabaseName;
    std::vector<ChartObjectId> ObjectIds;
};

struct TRouteCheckLeg {
    std::uint32_t LegIndex = 0;
    std::uint8_t TurnArea = 0;
    std::vector<GeoPoint> Points;
    std::int32_t PointCount = 0;
};

}  // namespace orveld
