// Feeds arbitrary bytes to the GRIB reader as a weather file arrives (a download, a file the user picks),
// and samples every field it gives at a few positions and times.
#include "platform/weather/GribReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::weather;
    std::vector<std::shared_ptr<const WeatherField>> fields;
    if (readGribBytes(std::string_view(reinterpret_cast<const char*>(data), size), fields) != orveld::com::S_OK) return 0;
    const auto set = WeatherDataSet::make(fields, {});
    for (const auto& f : set->fields())
        for (double lat : {-90.0, -45.5, 0.0, 30.25, 90.0})
            for (double lon : {-180.0, -0.1, 0.0, 179.9, 359.0})
                for (int attribute : {5, 11, 14, 15, 18, 21, 24, 25, 28, 32, 35})
                    (void)set->value(f->type, attribute, f->times.front(), lat, lon, 0.0);
    return 0;
}
