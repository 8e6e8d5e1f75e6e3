// RequestFlags: the requests that code anywhere in the chart program leaves for the next 100 ms main tick
// (MainTick), and the small counters the tick keeps. Setting a flag is the whole interface: the setter
// never waits for the tick, several settings before a tick give one service, and the tick serves the
// flags in its fixed order.
//
// Thread safety: the main thread sets and serves every flag, except the ones the chart views' drawing
// threads set from their notification callbacks (ViewAreaChanged, ChartRepaintRequest,
// OverviewRedrawRequest, RemoteViewDrawn, DangerSearchDone, RouteCheckFinished): those are atomics.
//
// Ownership: one program-wide instance, requestFlags(); tests reset it with resetRequestFlagsForTesting().
//
// Example:
//   orveld::requestFlags().OverlayRedrawRequest = true;   // the next tick recomposes the overlays
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orveld {

struct RequestFlags {
    // --- set by the chart views' drawing threads (atomics) ------------------------------------------------
    std::atomic<bool> DangerSearchDone{false};        // the overview's anti-grounding search finished (step 3)
    std::atomic<bool> ViewAreaChanged{false};         // the main view drew a picture after an area change (step 8)
    std::atomic<bool> ChartRepaintRequest{false};     // the main view finished any other drawing (step 9)
    std::atomic<bool> OverviewRedrawRequest{false};   // the overview view drew (step 10)
    std::atomic<bool> RemoteViewDrawn{false};         // the third view drew (step 11)
    std::atomic<bool> RouteCheckFinished{false};      // the main view's route-check worker ended (supervision)

    // --- set on the main thread ---------------------------------------------------------------------------
    bool AlertPanelDirty = false;              // step 4
    bool ToolbarRecolourPending = false;       // step 5
    bool AutoRangeRequest = false;             // step 6 (cleared by SetChartScale)
    bool OverviewFitPending = false;           // step 12
    bool OverlayRedrawRequest = false;         // step 13 (cleared by the chart-layer drawing)
    bool InspectorClickRequest = false;        // step 13
    bool AutoFollowRequest = false;            // step 14
    bool RouteReloadRequest = false;           // step 15
    bool OverlayQuickRedrawRequest = false;    // step 16
    bool DangerCheckPending = false;           // step 20
    bool NewPositionData = false;              // step 21 (gate of the own-ship step)
    bool MouseMoved = false;                   // step 24
    bool RadarOffRequest = false;              // step 30
    bool PaletteChangePending = false;         // inside the view-change step
    bool CursorToChartCentre = false;          // inside the view-change step

    // --- other state of the tick --------------------------------------------------------------------------
    bool DisplayUpdateData = false;   // changed display data parsed; cleared by the supervision's minute step
    bool PositionReceived = false;    // a position sentence was parsed; cleared when the position is lost
    int OwnShipStepCountdown = 20;    // ticks until the own-ship step may run again
    int RelayBreakCountdown = 0;      // ticks until the alarm relay closes again (25 for a new alert)
    int AckKeyGuard = 0;              // ticks the acknowledging console key does not scroll the chart
    bool TickAlive = false;           // the tick ran since the last heartbeat (read by the supervision)
    int RemoteImageCountdown = 0;     // seconds left for a pending remote screen image
    int RemoteColourScheme = 0;       // 0 day, 1 dusk, 2 night, as the remote client asked
    int StationBlinkCounter = 0;      // phase of the other station's mark
    bool StationMarkBlink = false;    // the other station's mark shows
    std::array<std::int32_t, 2> RemoteMarkRaw{0, 0};   // last mark read (longitude, latitude; 1/600000 degree)
    GeoPoint RemoteMarkPos;           // the mark in engine units
    std::int32_t RemoteMarkScreenX = 0;
    std::int32_t RemoteMarkScreenY = 0;
};

[[nodiscard]] RequestFlags& requestFlags();
void resetRequestFlagsForTesting();

}  // namespace orveld
