/*
 * Keeps both routes, the edited pointer and the order flag in one object, built by whichever
 * accessor runs first.
 */
#include "chartprogram/common/RouteBuffers.h"

#include <memory>

namespace orveld {
namespace {

struct Buffers {
    R_typ route1;
    R_typ route2;
    // Points into this same object, so a copied Buffers would still refer to the source's route1.
    R_typ* edited = &route1;
    bool storedOrder = true;
};

Buffers& buffers() {
    // About 100 kB each: on the heap, made once, alive for the whole run.
    static const std::unique_ptr<Buffers> b = std::make_unique<Buffers>();
    return *b;
}

}  // namespace

R_typ& Route1() { return buffers().route1; }
R_typ& Route2() { return buffers().route2; }
R_typ* EditedRoute() { return buffers().edited; }

void SetEditedRoute(R_typ* route) {
    Buffers& b = buffers();
    if (route == &b.route1 || route == &b.route2) b.edited = route;
}

bool RouteInStoredOrder() { return buffers().storedOrder; }
void SetRouteInStoredOrder(bool storedOrder) { buffers().storedOrder = storedOrder; }

void resetRouteBuffersForTesting() {
    Buffers& b = buffers();
    // Assigned in place, so references already taken from Route1() stay valid and see the emptied
    // route.
    b.route1 = R_typ{};
    b.route2 = R_typ{};
    b.edited = &b.route1;
    b.storedOrder = true;
}

}  // namespace orveld
