// The program's two route buffers and the pointer to the one being worked on:
//   Route1       the monitored route ("route 1"): route monitoring, track control, the ETA panel and
//                the ETA list use it;
//   Route2       the alternative route ("route 2"), also the working copy while Route1 is edited under
//                track control;
//   EditedRoute  Route1 or Route2: the buffer that the route editor, the leg and turn computations, the
//                route drawing and the route files work on ("the route");
//   RouteInStoredOrder  the buffer holds its waypoints in stored order (index k is point k + 1); false
//                after a reversed load (index k is point count - k).
// Each is one program-wide instance; resetRouteBuffersForTesting() empties both buffers and points
// EditedRoute at Route1.
//
// Thread safety: main thread only (no lock, as for every route buffer).
//
// Example:
//   orveld::R_typ& route = *orveld::EditedRoute();
//   {
//       orveld::EditedRouteSwitch use(orveld::Route2());   // work on route 2 for a moment
//       ...
//   }                                                      // EditedRoute is back
#pragma once

#include "chartprogram/common/RouteTypes.h"

namespace orveld {

[[nodiscard]] R_typ& Route1();
[[nodiscard]] R_typ& Route2();
// Never null: Route1 or Route2.
[[nodiscard]] R_typ* EditedRoute();
// Points EditedRoute at route, which must be Route1() or Route2(); anything else is ignored.
void SetEditedRoute(R_typ* route);
[[nodiscard]] bool RouteInStoredOrder();
void SetRouteInStoredOrder(bool storedOrder);

// Switches EditedRoute to a buffer for its lifetime and restores the previous one.
class EditedRouteSwitch {
public:
    explicit EditedRouteSwitch(R_typ& route) : m_saved(EditedRoute()) { SetEditedRoute(&route); }
    ~EditedRouteSwitch() { SetEditedRoute(m_saved); }
    EditedRouteSwitch(const EditedRouteSwitch&) = delete;
    EditedRouteSwitch& operator=(const EditedRouteSwitch&) = delete;

private:
    R_typ* m_saved;
};

void resetRouteBuffersForTesting();

}  // namespace orveld
