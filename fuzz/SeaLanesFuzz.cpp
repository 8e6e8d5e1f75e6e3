// The C-Routes engine's inputs: the first byte chooses what the rest is - the sea-lane network
// (GeoJSON; a loaded network is searched between its first and last nodes), the options file
// "CRoutes.ini" (read by the engine client), or the engine's port and passage lists.
#include "fuzz/ScratchFolder.h"
#include "chartprogram/links/CRoutesManager.h"
#include "platform/croutes/SeaLaneEngine.h"
#include "platform/os/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = orveld::fuzz::scratchFolder("sealanes");
        orveld::os::setProgramFolder(f);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        croutes::SeaLaneNetwork net;
        if (net.Load(text, nullptr)) {
            const int a = net.NearestNode({0, 0}, {});
            const int b = net.NearestNode({179, 89}, {});
            const std::vector<int> path = net.ShortestPath(a, b, {});
            if (!path.empty() && (path.front() != a || path.back() != b)) __builtin_trap();
            (void)net.EdgesMeeting({{-10, -10}, {10, -10}, {10, 10}});
        }
        break;
    }
    case 1: {
        std::string error;
        (void)os::writeFileAtomically(scratchFolder() / "CRoutes.ini", text, &error);
        CRoutesManager routes([](std::unique_ptr<croutes::RouteEngine>*) { return com::E_FAIL; });
        routes.ReadConfig();
        (void)routes.ReadDatabaseSetting();
        break;
    }
    case 2: {
        croutes::RecordStore ports(9);
        (void)croutes::LoadPorts(text, ports);
        break;
    }
    default: {
        croutes::RecordStore passages(3);
        (void)croutes::LoadPassages(text, passages);
        break;
    }
    }
    return 0;
}
