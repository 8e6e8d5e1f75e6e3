// The notices window's decoding of outside values: an SDK value of any kind (arrays and times included)
// made into its attribute text, a text file's bytes split into lines, and a file list cut into names.
// Layout: byte 0 the value kind, bytes 1-2 the attribute code, byte 3 bit 0 "with the catalogue", then
// 8 bytes of number, 8 of real, and the rest as list elements, string and text file bytes.
#include "chartprogram/aio/AioInspectorPanel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace orveld;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static sdk::SDKRefPtr<sdk::gdb::IClassCatalog> catalog = [] {
        sdk::SDKRefPtr<sdk::gdb::IClassCatalog> c;
        (void)sdk::gdb::GetStoreClassCatalog(c.put());
        return c;
    }();
    if (size < 20) return 0;
    sdk::SDKAny value;
    value.type = data[0] % 20;
    const std::int32_t code = data[1] | data[2] << 8;
    const bool withCatalog = data[3] & 1;
    std::int64_t n = 0;
    double r = 0;
    std::memcpy(&n, data + 4, 8);
    std::memcpy(&r, data + 12, 8);
    value.number = static_cast<std::int32_t>(n);
    value.number64 = n;
    value.real = r;
    const std::string rest(reinterpret_cast<const char*>(data + 20), size - 20);
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
        value.list.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(rest[i]) | static_cast<std::uint8_t>(rest[i + 1]) << 8));
    if (data[3] & 2) value.text = rest;
    if (data[3] & 4) value.wide = sdk::WidenString(rest);
    (void)davodo::cEcsAioInspectorPanel::FormatValueText(value, code, withCatalog ? catalog.get() : nullptr, data[3] >> 2);

    (void)davodo::cEcsAioInspectorPanel::SplitTextLines(std::vector<std::uint8_t>(rest.begin(), rest.end()));
    (void)davodo::CutAioList(sdk::WidenString(rest));
    return 0;
}
