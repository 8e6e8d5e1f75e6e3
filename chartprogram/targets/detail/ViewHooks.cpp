/*
 * Forwards the radar overlay's switch and render calls to the chart view, and copies the view's
 * shown picture into a plain value for one render pass.
 */
#include "chartprogram/targets/detail/ViewHooks.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld::targets::detail {

void SetViewRadarOverlay(MapView& view, bool on) { view.SetRadarOverlay(on ? 1 : 0); }

void RenderViewRadarOverlay(MapView& view) { view.RenderRadarOverlay(); }

ViewSnapshot SnapshotView(const MapView& view)
{
    ViewSnapshot s;
    // Without a window the size stays a default QSize, which is invalid (-1 x -1).
    if (view.window) s.client = view.window->ClientSize();
    const Scene& front = view.front;
    s.picture.scale = front.scale;
    s.picture.centreLon = front.centreLon;
    s.picture.centreLat = front.centreLat;
    s.picture.ppmX = front.pixelsPerMetre;
    s.picture.ppmY = front.pixelsPerMetre;
    s.rotationDeg = front.rotation;
    // Either value at zero or below means there is no projection to draw with.
    s.hasProjection = front.scale > 0 && front.pixelsPerMetre > 0;
    s.ownShipKnown = view.ownShipValid;
    s.ownShip = view.ownShipPosition;
    s.centre = GeoPoint{view.centreLon, view.centreLat};
    return s;
}

}  // namespace orveld::targets::detail
