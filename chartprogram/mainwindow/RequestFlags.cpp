/*
 * Holds the single program-wide set of request flags, hands it out by reference and can return its
 * fields to their starting values.
 */
#include "chartprogram/mainwindow/RequestFlags.h"

namespace orveld {

namespace {
RequestFlags g_flags;
}  // namespace

RequestFlags& requestFlags() { return g_flags; }

void resetRequestFlagsForTesting() {
    RequestFlags& f = g_flags;
    // The atomics make RequestFlags non-assignable, so a fresh object cannot simply be copied over
    // it. A field added to the struct needs a line here too.
    for (auto* a : {&f.DangerSearchDone, &f.ViewAreaChanged, &f.ChartRepaintRequest, &f.OverviewRedrawRequest,
                    &f.RemoteViewDrawn, &f.RouteCheckFinished})
        a->store(false);
    f.AlertPanelDirty = f.ToolbarRecolourPending = f.AutoRangeRequest = f.OverviewFitPending = false;
    f.OverlayRedrawRequest = f.InspectorClickRequest = f.AutoFollowRequest = f.RouteReloadRequest = false;
    f.OverlayQuickRedrawRequest = f.DangerCheckPending = f.NewPositionData = f.MouseMoved = false;
    f.RadarOffRequest = f.PaletteChangePending = f.CursorToChartCentre = false;
    f.DisplayUpdateData = f.PositionReceived = false;
    // Matches the struct's own initial value, which is not 0 for this counter.
    f.OwnShipStepCountdown = 20;
    f.RelayBreakCountdown = 0;
    f.AckKeyGuard = 0;
    f.TickAlive = false;
    f.RemoteImageCountdown = 0;
    f.RemoteColourScheme = 0;
    f.StationBlinkCounter = 0;
    f.StationMarkBlink = false;
    f.RemoteMarkRaw = {0, 0};
    f.RemoteMarkPos = GeoPoint{};
    f.RemoteMarkScreenX = f.RemoteMarkScreenY = 0;
}

}  // namespace orveld
