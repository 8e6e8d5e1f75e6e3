// A display's EDID record from any bytes: its identifier and maximum image size.
#include "chartprogram/aio/AioHelpers.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view edid(reinterpret_cast<const char*>(data), size);
    (void)orveld::davodo::EdidMonitorId(edid);
    std::int32_t w = 0, h = 0;
    (void)orveld::davodo::EdidImageSize(edid, &w, &h);
    return 0;
}
