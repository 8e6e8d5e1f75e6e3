// The byte readers of the chart database: object geometry and attribute blobs read back from the
// database file, and coverage arrays handed in by callers. Any bytes give a value or a refusal.
#include <cstdint>
#include <cstdlib>

#include "platform/chartengine/Geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::chartengine;
    if (const auto g = decodeGeometry(data, size)) {
        // What decodes re-encodes to the same bytes.
        if (encodeGeometry(*g) != std::vector<std::uint8_t>(data, data + size)) std::abort();
        (void)geometryNear(*g, {0, 0}, 1000.0);
        (void)geometryTouchesPolygon(*g, {{-100, -100}, {100, -100}, {0, 100}});
    }
    if (const auto a = decodeAttributes(data, size)) (void)encodeAttributes(*a);
    const orveld::com::ByteArray bytes(std::vector<std::uint8_t>(data, data + size));
    (void)coverageContains(bytes, {0, 0});
    return 0;
}
