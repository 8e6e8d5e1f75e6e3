// WeatherDownloadArea: the rectangle a weather data request covers, without widgets. The area comes from the
// chart view's visible part or from a rectangle picked on the chart; it is cut to the model's coverage and,
// when it is as large as the subscription's limit or larger, reduced to a hair under the limit, its
// proportions kept, around the view's centre and inside the coverage.
//
// Rectangles are GeoRect (engine units, lon1/lat1 west/south, lon2/lat2 east/north); a rectangle may cross
// the 180th meridian (west > east).
//
// Thread safety: plain values and functions.
//
// Example:
//   DownloadAreaState s;
//   s.modelCoverage = ModelCoverageOf(product);
//   s.areaLimit = product.maxArea;
//   const AreaFit fit = FitDownloadArea(viewRect, s.modelCoverage, s.areaLimit, viewCentre);
//   if (fit.problem == AreaProblem::None) label = AreaSizeText(fit.size, s.areaLimit);
#pragma once

#include "chartprogram/weatherdownload/WeatherSubscription.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/geodesy/GeoRect.h"

#include <optional>
#include <string>

namespace orveld {

// The whole range: no model chosen, no view seen yet.
inline constexpr GeoRect kWholeDownloadRange{-2147483647, -1073741824, 2147483647, 1073741824};

struct DownloadAreaState {
    GeoRect modelCoverage = kWholeDownloadRange;
    double areaLimit = 400.0;            // square degrees
    GeoRect downloadArea = kWholeDownloadRange;   // all zero: no area
    double areaSize = 0;                 // square degrees
    GeoRect screenArea = kWholeDownloadRange;
    bool pickedOnMap = false;
};

enum class AreaProblem { None, NoData, Unusable };

struct AreaFit {
    AreaProblem problem = AreaProblem::None;
    GeoRect area;        // all zero on a problem
    double size = 0;     // square degrees
};

// (north - south) x (east - west, plus 360 when negative), in degrees.
[[nodiscard]] double GeoRectAreaSqDeg(const GeoRect& r);
// The product's coverage in engine units: west raised by a unit at -180, east lowered by one at 180.
[[nodiscard]] GeoRect ModelCoverageOf(const WeatherSub_Product& product);
[[nodiscard]] bool AreaIsZero(const GeoRect& r);
// Cuts source to the coverage, then reduces it to the limit around the view's centre (without a centre,
// around the cut rectangle's own). An empty cut is NoData; a limit that is not positive (nothing can be
// ordered) is Unusable.
[[nodiscard]] AreaFit FitDownloadArea(const GeoRect& source, const GeoRect& coverage, double limit, std::optional<GeoPoint> viewCentre);

// "%.0f sq.deg (Max %.0f)".
[[nodiscard]] std::string AreaSizeText(double size, double limit);
inline constexpr const char* kNoModelDataText = "The Model has no data here!!";
inline constexpr const char* kUnusableAreaText = "Could not use Screen Area!";

}  // namespace orveld
