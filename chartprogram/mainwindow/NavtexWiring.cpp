#include "chartprogram/mainwindow/NavtexWiring.h"

#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/tools/NavtexFilter.h"

namespace orveld {

NavtexReception& programNavtexReception() {
    static NavtexReception reception = [] {
        NavtexReception r(navtexRing());
        // Messages on 490 and 518 kHz come in only from the transmitters the NAVTEX window's station selection
        // takes.
        r.transmitterSelected = [](int frequency, int transmitter) {
            return NavtexTransmitterSelected(navtexStations(), frequency, transmitter);
        };
        return r;
    }();
    return reception;
}

void installNavtexReception(OtherSentenceDispatcher& dispatcher) {
    dispatcher.navtex = &programNavtexReception();
}

}  // namespace orveld
