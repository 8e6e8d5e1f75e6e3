// The byte readers of the chart database: object geometry and attribute blobs read back from the
// database file, and coverage arrays handed in by callers. Any bytes give a value or a refusal.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/chartengine/Geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::chartengine;
    // The checks made before keeping bytes undecoded accept exactly what decoding accepts.
    const auto g = decodeGeometry(data, size);
    if (geometryBytesValid(data, size) != g.has_value()) std::abort();
    const auto a = decodeAttributes(data, size);
    if (attributeBytesValid(data, size) != a.has_value()) std::abort();
    if (a)
        for (const auto& attribute : *a) {
            // One attribute found in the bytes is the first of its code.
            const auto found = findAttribute(data, size, attribute.code);
            const auto first = std::find_if(a->begin(), a->end(), [&](const ObjectAttribute& x) { return x.code == attribute.code; });
            // Compared as stored bytes: a NaN value (a real attribute may hold one) never equals itself.
            if (!found || encodeAttributes({{attribute.code, *found}}) != encodeAttributes({{attribute.code, first->value}})) std::abort();
        }
    else if (findAttribute(data, size, 0)) std::abort();
    if (g) {
        // What decodes re-encodes to the same bytes.
        if (encodeGeometry(*g) != std::vector<std::uint8_t>(data, data + size)) std::abort();
        (void)geometryNear(*g, {0, 0}, 1000.0);
        (void)geometryTouchesPolygon(*g, {{-100, -100}, {100, -100}, {0, 100}});
    }
    if (a) (void)encodeAttributes(*a);
    const orveld::com::ByteArray bytes(std::vector<std::uint8_t>(data, data + size));
    (void)coverageContains(bytes, {0, 0});
    return 0;
}
