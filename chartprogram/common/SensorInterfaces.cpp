/*
 * Hands out one shared, mutable set of links, all null until assigned.
 */
#include "chartprogram/common/SensorInterfaces.h"

namespace orveld {

SensorLinks& sensorLinks() {
    static SensorLinks links;
    return links;
}

}  // namespace orveld
