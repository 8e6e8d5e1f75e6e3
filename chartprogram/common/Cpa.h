// Closest point of approach of two objects on straight courses at constant speeds: the smallest distance
// (CPA, NM) and the time to it (TCPA, minutes; negative when the closest approach lies in the past).
// Own ship against a target, or against a fixed point (course and speed 0).
//
// Thread safety: no state; callable from any thread.
//
// Example:
//   float tcpaMin = 0, cpaNm = 0;
//   orveld::ComputeCpaTcpa({ownPos, ownCog, ownSog}, {targetPos, targetCog, targetSog}, &tcpaMin, &cpaNm);
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

struct MovingObject {
    GeoPoint position;
    float courseDeg = 0;    // course over ground, degrees true
    float speedKnots = 0;   // speed over ground
};

// Writes the TCPA (minutes) and CPA (NM) of object 1 against object 2; either out may be null.
void ComputeCpaTcpa(MovingObject object1, MovingObject object2, float* tcpaMinutes, float* cpaNm);

}  // namespace orveld
