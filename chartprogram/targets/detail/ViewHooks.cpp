#include "chartprogram/targets/detail/ViewHooks.h"

#include <mutex>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld::targets::detail {

void SetViewRadarOverlay(MapView& view, bool on)
{
    view.radarOverlay = on ? 1 : 0;
    if (on)
        if (RadarOverlayManager* radar = RadarManager3()) radar->ApplyEchoColour();
}

void RenderViewRadarOverlay(MapView& view)
{
    if (!view.initialised || view.bkStopping || !view.radarLock || view.radarOverlay == 0) return;
    RadarOverlayManager* radar = RadarManager3();
    if (!radar) return;
    std::lock_guard lock(*view.radarLock);
    (void)radar->RenderImage(view.front.image);
}

ViewSnapshot SnapshotView(const MapView& view)
{
    ViewSnapshot s;
    if (view.window) s.client = view.window->ClientSize();
    const Scene& front = view.front;
    s.picture.scale = front.scale;
    s.picture.centreLon = front.centreLon;
    s.picture.centreLat = front.centreLat;
    s.picture.ppmX = front.pixelsPerMetre;
    s.picture.ppmY = front.pixelsPerMetre;
    s.rotationDeg = front.rotation;
    s.hasProjection = front.scale > 0 && front.pixelsPerMetre > 0;
    s.ownShipKnown = view.ownShipValid;
    s.ownShip = view.ownShipPosition;
    s.centre = GeoPoint{view.centreLon, view.centreLat};
    return s;
}

}  // namespace orveld::targets::detail
