// Feeds arbitrary bytes to the cyclone-file reader, and asks every cyclone it gives where it is and what
// its values are at its times and in between.
#include "platform/weather/CycloneReader.h"
#include "platform/weather/WeatherTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::weather;
    std::vector<Cyclone> cyclones;
    if (orveld::com::failed(readCycloneBytes(std::string_view(reinterpret_cast<const char*>(data), size), cyclones))) return 0;
    const auto set = WeatherDataSet::make({}, cyclones);
    for (const Cyclone& c : set->cyclones())
        for (const CyclonePoint& p : c.points)
            for (double dt : {-0.1, 0.0, 0.1})
                for (int attribute : {1, 3, 4, 14, 15, 40, 41, 42, 44})
                    (void)set->value(kTypeCyclone, attribute, p.time + dt, p.latitude, p.longitude, 0.7, 0.25);
    return 0;
}
