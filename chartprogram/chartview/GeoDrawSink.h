// GeoDrawSink: the listener a chart view's drawing thread connects to the engine's Player while the radar
// overlay is on, the information overlay is loaded and shown, or the weather overlay is on. The Player raises
// a draw event after each of its layers (device-context handle, drawing priority); the sink lets the
// information overlay's area layer draw at priority 4100 or more, the weather layer and then the radar
// overlay at 5100 or more and the information overlay's text layer at 8100 or more, once each per pass, so
// that they lie between the chart's layers.
//
// Thread safety: created, connected and freed by the view's drawing thread; its handler runs on that thread
// inside Play with no view lock held.
//
// Example:
//   auto sink = std::make_unique<GeoDrawSink>(&view, player);
//   sink->Connect();   // Advise on the player
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chartengine/Player.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace orveld {

class MapView;

class GeoDrawSink : public chartengine::IGeoDrawEvents {
public:
    GeoDrawSink(MapView* view, com::ComPtr<chartengine::Player> source);
    ~GeoDrawSink() override;
    GeoDrawSink(const GeoDrawSink&) = delete;
    GeoDrawSink& operator=(const GeoDrawSink&) = delete;

    // Advises the player; false without a player. Disconnect unadvises it and releases the player.
    bool Connect();
    void Disconnect();

    // The engine's event: dispid 1 (device context, priority, both VT_I4) draws the layers due; dispid 2 is
    // answered with S_OK; other dispids DISP_E_MEMBERNOTFOUND; no arguments DISP_E_PARAMNOTFOUND; arguments
    // of another type DISP_E_TYPEMISMATCH. S_OK without a view.
    com::HRESULT Invoke(std::int32_t dispid, const std::vector<com::Variant>& args) override;

    std::uint32_t cookie = 0;
    MapView* view = nullptr;
    com::ComPtr<chartengine::Player> source;
    std::int32_t radarPriority = 0;
    bool radarDrawn = false;
};

}  // namespace orveld
