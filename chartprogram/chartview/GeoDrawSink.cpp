/*
 * Turns the Player's draw events into overlay painting between the chart's layers. Connect
 * registers the sink and keeps the cookie that Disconnect, also run by the destructor, needs to
 * unregister it. Invoke checks an event's arguments, compares its priority with the thresholds and
 * calls back into the view to paint. The radar's drawn flag lives here and the information
 * overlay's two flags in the view; all three start over when the priority falls below the one at
 * which the radar was drawn.
 */
#include "chartprogram/chartview/GeoDrawSink.h"

#include "chartprogram/chartview/MapView.h"

namespace orveld {

namespace {
constexpr std::int32_t kAioAreaPriority = 4100;
constexpr std::int32_t kRadarPriority = 5100;
constexpr std::int32_t kWeatherPriority = 5100;
constexpr std::int32_t kAioTextPriority = 8100;
}  // namespace

GeoDrawSink::GeoDrawSink(MapView* owner, com::ComPtr<chartengine::Player> player) : view(owner), source(std::move(player)) {}

GeoDrawSink::~GeoDrawSink() { Disconnect(); }

bool GeoDrawSink::Connect()
{
    if (!source) return false;
    cookie = source->Advise(this);
    return cookie != 0;
}

void GeoDrawSink::Disconnect()
{
    if (source && cookie != 0) (void)source->Unadvise(cookie);
    cookie = 0;
    source.reset();
}

com::HRESULT GeoDrawSink::Invoke(std::int32_t dispid, const std::vector<com::Variant>& args)
{
    if (!view) return com::S_OK;
    if (args.empty()) return com::DISP_E_PARAMNOTFOUND;
    if (dispid == 2) return com::S_OK;
    if (dispid != chartengine::kDispidDraw) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() < 2 || args[0].vt() != com::VT_I4 || args[1].vt() != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
    QPainter* dc = chartengine::painterFromHandle(args[0].toInt32().value_or(0));
    const std::int32_t priority = args[1].toInt32().value_or(0);
    // A priority below the radar's marks the first event of a new pass.
    if (radarDrawn && priority < radarPriority) {
        radarDrawn = false;
        view->aioAreaDrawn = false;
        view->aioTextDrawn = false;
        radarPriority = 0;
    }
    // One event serves at most one of the two information layers, area first. If a pass opens at
    // 8100, the area is drawn now and the text waits for the next event.
    if (!view->aioAreaDrawn && priority >= kAioAreaPriority) {
        view->aioAreaDrawn = true;
        view->DrawAioLayer(dc, 0);
    } else if (!view->aioTextDrawn && priority >= kAioTextPriority) {
        view->aioTextDrawn = true;
        view->DrawAioLayer(dc, 1);
    }
    // The weather layer lies over the depth areas and soundings, under aids, lights and chart text.
    if (priority >= kWeatherPriority) view->DrawWeatherLayer(dc);
    if (!radarDrawn && priority >= kRadarPriority) {
        const com::HRESULT r = view->PaintRadarOverlay(dc, priority);
        // Set whatever the paint returned, so a failed radar overlay is not tried again in the
        // same pass.
        radarDrawn = true;
        radarPriority = priority;
        return r;
    }
    return com::S_OK;
}

}  // namespace orveld
