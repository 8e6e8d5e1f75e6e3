// A RidEzevuzu route file as the planning link reads it: parsed, validated, its standard values computed,
// merged with itself, written back (the written text must read back and write again unchanged: the writer's
// numbers keep 14 to 17 digits and whole reals lose their point, so the text, not the value types, is what
// stays) and, when it is a route, stored in the object database and built again from it (undone afterwards).
// Any bytes.
#include "UserDataFuzzWorld.h"

#include "chartprogram/links/NydraManager.h"
#include "chartprogram/links/RouteDocument.h"
#include "chartprogram/userobjects/UserObjectsService.h"

#include <cstdint>
#include <string_view>

namespace {

struct NoHost final : orveld::NydraHost {
    bool DatabaseReady() const override { return true; }
    bool MainWindowExists() const override { return false; }
    orveld::os::WindowName MainWindowName() const override { return {}; }
    std::uint32_t MonitoredRouteId() const override { return 0; }
    std::uint32_t AlternativeRouteId() const override { return 0; }
    void CloseRouteEditing(const std::string&, const std::string&, orveld::GeoPoint, orveld::GeoPoint) override {}
    void ShowMessage(const std::string&, const std::string&, bool) override {}
    bool StartProgram(const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static NoHost host;
    static UserObjectsService service;
    fuzzworld::undone([&] {
        setUserObjects(&service);
        NydraManager link(host);
        Json::Value doc;
        if (!ParseJsonText(text, doc)) return;
        const std::string written = WriteStyledJson(doc);
        Json::Value back;
        if (!ParseJsonText(written, back) || WriteStyledJson(back) != written) __builtin_trap();
        if (!link.ValidateRouteJson(doc)) return;
        (void)link.ComputeStandardValues(doc);
        Json::Value target = doc;
        (void)link.MergeLocalAttributes(target, doc);
        GeoPoint lo, hi;
        if (link.StoreRouteFromJson(doc, 77, 1767268800, lo, hi)) {
            Json::Value full;
            (void)link.RouteToJson(77, full, true);
        }
        setUserObjects(nullptr);
    });
    return 0;
}
