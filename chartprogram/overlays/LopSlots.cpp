/*
 * Holds the shared lines of position and the arithmetic that ages and places them. AgeLopSlots
 * rebuilds the transferred points from the fixed ones, which stay untouched until the line
 * expires. LopObserverEnd chooses an observer's end, and LopDrawingEnd can then shift such an end
 * onto a typed value.
 */
#include "chartprogram/overlays/LopSlots.h"

#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <cstdlib>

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

// Zero latitudes are what empty() tests; the age, the handPlaced flag and the screen points keep
// their old values.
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
        // The run covers the whole age from the fixed points, so a new course or speed applies to
        // all of it: 12 knots at age 1800 gives 6 NM.
        const float run = static_cast<float>(sogKnots * s.age / 3600.0);
        s.transferredAnchor = moved(s.anchor, bearing, run);
        s.transferredSecond = moved(s.second, bearing, run);
        aged |= 1u << i;
    }
    return aged;
}

GeoPoint LopObserverEnd(GeoPoint cursor, GeoPoint anchor, GeoPoint ownShip) {
    if (ownShip.y == 0) return cursor;
    bool onAnchor = cursor == anchor;
    QPoint c, a;
    if (!onAnchor && MainViewPoint(cursor, &c) && MainViewPoint(anchor, &a))
        onAnchor = std::abs(c.x() - a.x()) <= kLopOnAnchorPixels && std::abs(c.y() - a.y()) <= kLopOnAnchorPixels;
    return onAnchor ? ownShip : cursor;
}

GeoPoint LopDrawingEnd(int index, GeoPoint anchor, GeoPoint observer, std::string& edCross) {
    if (edCross.empty()) return observer;
    double dist = 0, brg = 0;
    // Each branch keeps one of these two values and replaces the other. brg is in radians and is
    // passed on as it is, while the typed bearing c is in degrees.
    RL_InvPosComputation(anchor, observer, &dist, &brg);
    GeoPoint at = observer;
    if (index < kLopBearingSlots) {
        const double c = CrossBearingReciprocal(edCross);
        if (c > 0 && DirPosComputation(anchor, &at, c * M_PI / 180.0, dist) == 0) return at;
        return observer;
    }
    const double typed = LeadingTypedNumber(edCross).value_or(0);
    if (DirPosComputation(anchor, &at, brg, typed) == 0) return at;
    return observer;
}

}  // namespace orveld
