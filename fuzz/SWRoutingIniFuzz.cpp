// Feeds arbitrary bytes to the routing settings as "SWRouting.ini" in a program folder of its own: read
// into the page and the manager, written back, read again. The limits must stay usable numbers.
#include "fuzz/ScratchFolder.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/SWRoutingSettings.h"
#include "platform/os/Paths.h"


#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    using namespace orveld;
    static const fs::path home = [] {
        const fs::path d = fuzz::scratchFolder("swroutingini");
        os::setProgramFolder(d);
        return d;
    }();
    std::ofstream(home / kRoutingSettingsFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SWRoutingManager manager;
    SWRoutingSettings page = LoadSettings(&manager);
    const LimitControls c = LimitControlsOf(manager);
    if (!std::isfinite(manager.GetWindLimit()) || manager.GetWindLimit() < 0) __builtin_trap();
    if (!std::isfinite(manager.GetWaveLimit()) || manager.GetWaveLimit() < 0) __builtin_trap();
    if (manager.GetRelativeDirectionMode() < 0 || manager.GetRelativeDirectionMode() > 2) __builtin_trap();
    (void)c;
    (void)SaveSettings(page, &manager);
    page = LoadSettings(&manager);
    return 0;
}
