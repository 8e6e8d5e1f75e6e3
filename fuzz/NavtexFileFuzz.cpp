// The NAVTEX message file and the station list as read at start-up: any bytes.
#include "chartprogram/startup/NavtexStore.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orveld::NavtexRing ring;
    orveld::readNavtexFileBytes(bytes, ring);
    (void)orveld::navtexFileBytes(ring);
    std::array<orveld::NavtexStation, orveld::kNavtexStationCount> stations{};
    orveld::readNavtexStationBytes(bytes, stations);
    return 0;
}
