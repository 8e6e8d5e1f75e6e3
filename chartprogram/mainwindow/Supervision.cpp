#include "chartprogram/mainwindow/Supervision.h"

#include "chartprogram/sensors/OwnShipState.h"

namespace orveld {

void CountDownFreshCounters(OwnShipState& s) {
    for (int* counter : {&s.headingFresh, &s.waterSpeedFresh, &s.groundSpeedLongFresh, &s.groundSpeedTransFresh,
                         &s.sternGroundSpeedTransFresh, &s.rateOfTurnFresh, &s.depthFresh, &s.observedBearingFresh,
                         &s.radarCursorFresh})
        if (*counter > 0) --*counter;
}

}  // namespace orveld
