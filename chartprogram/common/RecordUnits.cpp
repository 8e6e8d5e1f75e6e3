/*
 * Converts by way of degrees, which leaves the rounding rule to degreesToRecordUnits alone.
 */
#include "chartprogram/common/RecordUnits.h"

#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

std::int32_t engineToRecordUnits(std::int32_t engineUnits) { return degreesToRecordUnits(nrm2deg(engineUnits)); }

}  // namespace orveld
