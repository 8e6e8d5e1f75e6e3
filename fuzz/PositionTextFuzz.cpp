// Feeds arbitrary bytes to the free-text position finder (NAVTEX bodies and sensor-port messages), with
// the first byte choosing the locale's decimal mark. Looks for crashes and reads outside the text.
#include "chartprogram/common/PositionText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<orveld::GeoPoint> positions;
    const bool found = orveld::ExtractPositionsFromText(text, positions, separator);
    if (found == positions.empty()) __builtin_trap();   // the result must tell whether the list holds any
    return 0;
}
