#include "chartprogram/mainwindow/NavtexWiring.h"

#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/tools/NavtexFilter.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>

namespace orveld {

NavtexReception& programNavtexReception() {
    static NavtexReception reception = [] {
        NavtexReception r(navtexRing());
        // Messages on 490 and 518 kHz come in only from the transmitters the NAVTEX window's station selection
        // takes. The station nearest own ship joins that selection here as it does when the window lists the
        // stations, so a warning of the nearest station is kept whether or not the window was opened since the
        // ship came near it. Until a station is selected nothing is filtered: a warning received before that
        // choice is kept, not silently dropped.
        r.transmitterSelected = [](int frequency, int transmitter) {
            auto& stations = navtexStations();
            const OwnShipState& own = ownShipState();
            if (own.ownLatitude != 0.0 || own.ownLongitude != 0.0)
                (void)MarkNearestNavtexStation(stations, GeoPoint{deg2nrm(own.ownLongitude), deg2nrm(own.ownLatitude)});
            if (std::none_of(stations.begin(), stations.end(), [](const NavtexStation& s) { return s.selected; })) return true;
            return NavtexTransmitterSelected(stations, frequency, transmitter);
        };
        return r;
    }();
    return reception;
}

void installNavtexReception(OtherSentenceDispatcher& dispatcher) {
    dispatcher.navtex = &programNavtexReception();
}

}  // namespace orveld
