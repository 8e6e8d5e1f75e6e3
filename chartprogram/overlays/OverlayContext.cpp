/*
 * Keeps the one overlay record and converts between geographic positions, chart pixels and overlay
 * pixels. The conversions ask the main chart view afresh on each call and fail when there is none.
 * Results pass through a local, so a failed call leaves the caller's value as it was.
 */
#include "chartprogram/overlays/OverlayContext.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/chartview/MapView.h"

#include <cmath>
#include <limits>
#include <memory>

namespace orveld {

namespace {
std::unique_ptr<OverlayContext>& contextSlot()
{
    // Large (target flags, labels): on the heap, made once.
    static std::unique_ptr<OverlayContext> ctx = std::make_unique<OverlayContext>();
    return ctx;
}
}  // namespace

OverlayContext& overlayContext() { return *contextSlot(); }

// Destroys the old record, so references taken from overlayContext() before the call must not be
// used afterwards.
void resetOverlayContextForTesting() { contextSlot() = std::make_unique<OverlayContext>(); }

bool MainViewPoint(GeoPoint position, QPoint* out)
{
    const MapView* view = MainChartView();
    if (view == nullptr || out == nullptr) return false;
    QPoint p;
    if (!MainViewScreenPoint(*view, position, &p)) return false;
    *out = p;
    return true;
}

bool MainViewPosition(QPoint point, GeoPoint* out)
{
    const MapView* view = MainChartView();
    if (view == nullptr || out == nullptr) return false;
    GeoPoint g;
    if (!view->ScreenToGeoPoint(point, &g)) return false;
    *out = g;
    return true;
}

QPoint ToOverlayPoint(QPoint chartPoint) { return chartPoint + overlayContext().state.PanOffset; }

std::int32_t TruncPixel(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // The range test comes before the cast, because casting a double outside the 32-bit range is
    // undefined behaviour.
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double ScreenAngleRad(double directionDeg, double rotationDeg)
{
    // With direction 90 and rotation 30 the result is 60 degrees, about 1.047 rad.
    return (directionDeg - rotationDeg) * M_PI / 180.0;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::OverlayHooks)
