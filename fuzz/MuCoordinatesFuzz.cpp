// The coordinate texts typed into the manual-update window's metrics grid: any text is parsed as a latitude and a
// longitude; an accepted value lies on the globe and formats to a text that parses to a value within a thousandth
// of a minute of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chartprogram/catalogue/TFormMU.h"
#include "platform/geodesy/Geodesy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld;
    using namespace orveld::catalogue;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool latitude : {true, false}) {
        const std::int32_t v = latitude ? ParseLatitude(text) : ParseLongitude(text);
        if (v == 0) continue;
        const double degrees = nrm2deg(v);
        if (std::abs(degrees) > (latitude ? 90.0 : 180.0) + 1e-4) std::abort();
        const std::string again = latitude ? FormatLatitude(v) : FormatLongitude(v);
        const std::int32_t back = latitude ? ParseLatitude(again) : ParseLongitude(again);
        if (back != 0 && std::abs(nrm2deg(back) - degrees) > 1.0 / 60000 + 1e-5) std::abort();
    }
    return 0;
}
