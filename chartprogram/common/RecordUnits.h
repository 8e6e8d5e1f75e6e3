// The one conversion of a chart position (the chart engine's units) that is stored or shown: into the
// record unit of 1/600000 degree (1/10000 minute) by degreesToRecordUnits, truncated toward zero as the
// stored records and the position texts have it, but never a unit below a whole unit that the engine
// unit's rounding put a hair under it. So a whole minute typed, received or read from a file is stored
// and shown as that minute (020 00.000' E, not 019 59.999' E).
//
// Thread safety: a pure function.
//
// Example:
//   FormatLatLon(orveld::engineToRecordUnits(cursor.y), text, false);
#pragma once

#include <cstdint>

namespace orveld {

[[nodiscard]] std::int32_t engineToRecordUnits(std::int32_t engineUnits);

}  // namespace orveld
