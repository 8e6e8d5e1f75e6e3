// TMapMetrics: an object's geometry in the logical coordinates of a picture (the projection's plane: pixels
// relative to the picture centre, y up, before the viewport's rotation), as the views paint overlays and
// test whether an object lies under a position or in the visible area.
//
// Kinds: 1 point (point), 2 polyline and 3 polygon (partCount parts, counts[i] points each, the points one
// part after another), 6 point set (partCount points). The points are not clipped to the rectangle.
//
// Thread safety: pure functions over values.
//
// Example:
//   TMapMetrics m;
//   if (GetObjectMetrics(object, projection, {-960, -540, 960, 540}, m) == S_OK && m.kind == 3) fill(m.points);
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/com/HResult.h"

namespace orveld::chartengine {

// One visible piece of an edge in a clipped part: its point count, the flags the clipper gives it (1 backward,
// 2 ring flag, 4 outside or made by the clipper, 8 edge flag, 16 first piece of its ring), the edge's
// identifier (zero for pieces the clipper made) and 8 bytes of the edge's user data.
struct TChainDescriptor {
    std::uint32_t count = 0;
    std::uint32_t flags = 0;
    std::array<std::uint8_t, 16> id{};
    std::array<std::uint8_t, 8> userData{};
    friend bool operator==(const TChainDescriptor&, const TChainDescriptor&) = default;
};

struct TMapMetrics {
    std::int32_t kind = 0;
    PlanePoint point;                  // kind 1
    std::int32_t partCount = 0;        // parts (kinds 2, 3), points (kind 6)
    std::vector<std::int32_t> counts;  // points of each part (kinds 2, 3)
    std::vector<PlanePoint> points;
    // Clipped geometry (the manual-update clipper): the chains of each part and their descriptors, part after
    // part; empty for the unclipped metrics of GetObjectMetrics.
    std::vector<std::int32_t> chainCounts;
    std::vector<TChainDescriptor> chains;
    std::array<std::uint8_t, 8> userData{};               // kind 1: the node's user data
    std::vector<std::array<std::uint8_t, 8>> pointValues;  // kind 6: one value per point
    PlaneRect cover;                                       // bounds of the points (TMapMetrics__calcCover)
};

// Back to an empty record (kind 0).
void TMapMetrics__init(TMapMetrics& metrics);
void TMapMetrics__clear(TMapMetrics& metrics);
// The bounds of the record's points (of its point for kind 1) into its cover; an empty cover without points.
void TMapMetrics__calcCover(TMapMetrics& metrics);

// Whether the segment a-b meets the rectangle (plane coordinates, its border included).
[[nodiscard]] bool SegmentMeetsRect(const PlaneRect& r, PlanePoint a, PlanePoint b);

// Fills the metrics when the object lies at least partly within the rectangle (plane coordinates; a point
// on the border counts): S_OK. S_FALSE (metrics cleared) when it lies outside, E_INVALIDARG for an object
// without geometry, E_UNEXPECTED for a projection that is not set up. An area counts as within when the
// rectangle's centre lies inside it or one of its rings reaches into the rectangle.
com::HRESULT GetObjectMetrics(const GeoObject& object, const GeoProjection& projection, const PlaneRect& rect, TMapMetrics& out);

}  // namespace orveld::chartengine
