#include "chartprogram/overlays/LopSlots.h"

#include "platform/geodesy/Geodesy.h"

#include <cmath>

namespace orveld {

namespace {
LopSlots g_lopSlots;

GeoPoint moved(GeoPoint from, float bearingRad, float distanceNm) {
    GeoPoint out = from;
    // A point that cannot be moved (not finite) stays where it is.
    if (DirPosComputation_f(from, &out, bearingRad, distanceNm) != 0) return from;
    return out;
}
}  // namespace

void LopSlot::clear() {
    anchor.y = 0;
    second.y = 0;
    transferredAnchor.y = 0;
    transferredSecond.y = 0;
}

LopSlots& lopSlots() { return g_lopSlots; }
void resetLopSlotsForTesting() { g_lopSlots = LopSlots{}; }

unsigned AgeLopSlots(double cogDeg, double sogKnots) {
    LopSlots& all = g_lopSlots;
    unsigned aged = 0;
    const float bearing = static_cast<float>(cogDeg * M_PI / 180.0);
    for (int i = 0; i < kLopSlotCount; ++i) {
        LopSlot& s = all.slot(i);
        if (s.empty() || all.LopEntryState == i + 7) continue;
        ++s.age;
        if (s.age > kLopMaxAgeSeconds) {
            s.clear();
            continue;
        }
        const float run = static_cast<float>(sogKnots * s.age / 3600.0);
        s.transferredAnchor = moved(s.anchor, bearing, run);
        s.transferredSecond = moved(s.second, bearing, run);
        aged |= 1u << i;
    }
    return aged;
}

}  // namespace orveld
