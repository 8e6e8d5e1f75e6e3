// A route received from other equipment on the route sensor's port: the waypoints of WPL sentences are
// kept by number, the list of an RTE sentence starts the received-route countdown, and when it runs out
// the monitored route buffer is rebuilt from them as the temporary route (id 0xFFFF), which the next
// tick's route reload activates for monitoring.
//
// Waypoints are staged here, not in the route buffer, so that a received sentence never changes a
// stored route that is merely selected; the buffer is replaced only when the route is built.
//
// Thread safety: main thread only (the parser runs on the 100 ms tick).
//
// Example:
//   ReceivedRouteSink& sink = receivedRouteSink();
//   sink.armCountdown = [] { mainWindowState().supervision.RouteIndexRefreshCountdown = 5; };
//   otherSentences.route = &sink;
//   ... supervision hook: sink.BuildReceivedRoute(defaults);
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/TargetInterfaces.h"

#include <array>
#include <functional>
#include <vector>

namespace orveld {

class ReceivedRouteSink final : public RouteSentenceSink {
public:
    // A stored route is being monitored: outside routes are ignored. (A received route being monitored
    // may be replaced by a newer one.)
    [[nodiscard]] bool RouteMonitored() const override;
    void StoreReceivedWaypoint(int number, GeoPoint position) override;
    void ReceivedRoute(const std::vector<int>& waypointNumbers) override;

    // The countdown ran out: Route1 becomes the received route (defaults in 0.1 kn and 0.01 NM); it is
    // marked for activation and reload. False when nothing was received or no leg could be built.
    bool BuildReceivedRoute(std::int16_t defaultSpeed, std::int16_t defaultLane, std::int16_t defaultTurnRadius);

    std::function<void()> armCountdown;    // the supervision's received-route countdown (5 s)
    std::function<void()> requestReload;   // RouteReloadRequest and an explicit activation

    [[nodiscard]] const std::vector<int>& numbers() const { return m_numbers; }

private:
    std::array<GeoPoint, kMaxRouteWaypoints> m_waypoints{};
    std::array<bool, kMaxRouteWaypoints> m_known{};
    std::vector<int> m_numbers;
};

[[nodiscard]] ReceivedRouteSink& receivedRouteSink();
void resetReceivedRouteForTesting();

}  // namespace orveld
