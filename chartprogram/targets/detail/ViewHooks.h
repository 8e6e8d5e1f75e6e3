// What the radar overlay asks of a chart view, in one place: the view's radar switch, the rendering under
// the view's radar lock, and the geometry of the picture the view presents (its projection and viewport
// values, its client size, own ship and centre), taken as one value so that a render works on one state.
//
// Thread safety: SetViewRadarOverlay on the main thread; RenderViewRadarOverlay on the radar drawing thread;
// SnapshotView on the drawing thread while the caller holds the view's radar lock (the view exchanges its
// shown picture only under that lock).
#pragma once

#include <QtCore/QSize>

#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld {
class MapView;
}

namespace orveld::targets::detail {

struct ViewSnapshot {
    QSize client;                              // the window's client size (pixels)
    chartengine::TGeoProjectionInit picture;   // projection state of the shown picture
    double rotationDeg = 0;                    // its rotation
    bool hasProjection = false;
    bool ownShipKnown = false;
    GeoPoint ownShip;
    GeoPoint centre;
};

// The view's radar switch; switching it on rebuilds the echo colours of the program's radar manager.
void SetViewRadarOverlay(MapView& view, bool on);
// The view renders the radar overlay into its shown picture when it is initialised, not being shut down, has
// its radar lock and its radar switch is on, and the program's radar manager exists.
void RenderViewRadarOverlay(MapView& view);
[[nodiscard]] ViewSnapshot SnapshotView(const MapView& view);

}  // namespace orveld::targets::detail
