// Shared by the chart import benchmarks: the test data folder, and a temporary program folder with the
// chart engine installed (S63SYS and Log made), removed at exit.
#pragma once

#include "bench/ScratchFolder.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdlib>
#include <filesystem>

namespace orveld::bench {

inline std::filesystem::path testData() {
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

struct ChartEngineHome {
    ScratchFolder scratch{"orveld-bench-import"};
    std::filesystem::path dir = scratch.path();
    ChartEngineHome() {
        // Without a folder of its own the engine would install into the temporary directory itself.
        if (dir.empty()) std::abort();
        os::setProgramFolder(dir);
        std::filesystem::create_directories(dir / "S63SYS");
        std::filesystem::create_directories(dir / "Log");
        if (chartengine::RegisterChartEngine(os::Registry::machine()) != com::S_OK) std::abort();
    }
};

// The program's one home, made at first use.
inline ChartEngineHome& home() {
    static ChartEngineHome h;
    return h;
}

}  // namespace orveld::bench
