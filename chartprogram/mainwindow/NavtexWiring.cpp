#include "chartprogram/mainwindow/NavtexWiring.h"

#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"

namespace orveld {

NavtexReception& programNavtexReception() {
    static NavtexReception reception(navtexRing());
    return reception;
}

void installNavtexReception(OtherSentenceDispatcher& dispatcher) {
    dispatcher.navtex = &programNavtexReception();
}

}  // namespace orveld
