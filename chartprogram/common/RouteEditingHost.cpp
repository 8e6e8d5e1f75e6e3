#include "chartprogram/common/RouteEditingHost.h"

#include "chartprogram/common/RouteBuffers.h"

#include <algorithm>

namespace orveld {
namespace {

RouteEditingHost g_hostStandIn;
RouteEditingHost* g_host = nullptr;
WeatherRouteWindow g_weatherStandIn;
WeatherRouteWindow* g_weather = nullptr;
CatalogueWindows g_catalogueStandIn;
CatalogueWindows* g_catalogue = nullptr;

}  // namespace

std::uint32_t DefaultLineColourValue(int colour) {
    switch (colour) {
    case 1: return 0xFF0000;
    case 2: return 0x0000FF;
    case 3: return 0x008000;
    case 4: return 0xFFB000;   // the colour value 45311 (blue 0, green 0xB0, red 0xFF)
    case 5: return 0xFF00FF;
    default: return 0x000000;
    }
}

std::uint32_t RouteEditingHost::LineColourValue(int colour) const { return DefaultLineColourValue(colour); }

int RouteEditingHost::FindNextMonitoredWaypoint() const {
    const R_typ& route = Route1();
    const int count = std::min(route.count, kMaxRouteWaypoints - 1);
    // With count 3, next index 1 and delays 0, 0, 15 this returns 2; a start at or past count
    // skips the loop.
    for (int i = std::clamp(NextWaypointIndex(), 0, kMaxRouteWaypoints - 1); i < count; ++i)
        if (route.wp[std::size_t(i)].delay > 0) return i;
    // An empty route gives -1 here, so the result needs checking before it is used as an index.
    return count - 1;
}

RouteEditingHost& routeEditingHost() { return g_host ? *g_host : g_hostStandIn; }
void setRouteEditingHost(RouteEditingHost* host) { g_host = host; }
WeatherRouteWindow& weatherRouteWindow() { return g_weather ? *g_weather : g_weatherStandIn; }
void setWeatherRouteWindow(WeatherRouteWindow* window) { g_weather = window; }
CatalogueWindows& catalogueWindows() { return g_catalogue ? *g_catalogue : g_catalogueStandIn; }
void setCatalogueWindows(CatalogueWindows* windows) { g_catalogue = windows; }

}  // namespace orveld
