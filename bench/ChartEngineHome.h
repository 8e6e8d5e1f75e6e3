// Shared by the chart import benchmarks: the test data folder, and a temporary program folder with the
// chart engine installed (S63SYS and Log made), removed at exit.
#pragma once

#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace orveld::bench {

inline std::filesystem::path testData() {
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

struct ChartEngineHome {
    std::filesystem::path dir;
    ChartEngineHome() {
        char tmpl[] = "/tmp/orveld-bench-import-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
        os::setProgramFolder(dir);
        std::filesystem::create_directories(dir / "S63SYS");
        std::filesystem::create_directories(dir / "Log");
        if (chartengine::RegisterChartEngine(os::Registry::machine()) != com::S_OK) std::abort();
    }
    ~ChartEngineHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The program's one home, made at first use.
inline ChartEngineHome& home() {
    static ChartEngineHome h;
    return h;
}

}  // namespace orveld::bench
