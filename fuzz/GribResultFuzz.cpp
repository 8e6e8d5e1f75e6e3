// Feeds arbitrary bytes to quarn3 as the forecast reading program's result (a program that ended half way, or
// wrote something else), and samples every field taken from it.
#include "platform/weather/GribReadApart.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::weather;
    orveld::com::HRESULT hr = 0;
    std::vector<std::shared_ptr<const WeatherField>> fields;
    if (!decodeGribResult(std::string_view(reinterpret_cast<const char*>(data), size), hr, fields) || fields.empty()) return 0;
    const auto set = WeatherDataSet::make(fields, {});
    for (const auto& f : set->fields())
        for (double lat : {-90.0, 0.0, 45.5, 90.0})
            for (double lon : {-180.0, 0.0, 179.9})
                for (int attribute : {5, 11, 14, 18, 24, 35})
                    if (!f->times.empty()) (void)set->value(f->type, attribute, f->times.front(), lat, lon, 0.0);
    return 0;
}
