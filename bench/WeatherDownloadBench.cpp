// The weather download's store at start-up: WeatherDLManager::LoadInfoFiles over 1,000 ".winfo"
// descriptions (UTF-16 files of about 1 KB, four parameters each) in a temporary weather folder, and in the
// same run libxml2 reading the same files and parsing them (xmlReadMemory, no network, no entities) as the
// baseline. Goals: at most 50 ms, and at most 1.5 times the baseline.
#include "bench/ScratchFolder.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weatherdownload/WeatherFileInfo.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace orveld;
namespace fs = std::filesystem;

constexpr int kDescriptions = 1000;

// A weather folder with kDescriptions descriptions, made once for the run and removed at its end.
const fs::path& weatherFolder()
{
    static const bench::ScratchFolder scratch("orveld-bench-winfo");
    static const fs::path folder = [] {
        const fs::path root = scratch.path();
        fs::create_directories(root / "winfo");
        for (int i = 0; i < kDescriptions; ++i) {
            WeatherFileInfo info;
            info.FileName = (root / "WeatherGeoDBs" / ("{00000000-0000-4000-8000-" + std::to_string(100000000000LL + i) + "}")).string();
            info.SendTime = 45000.0 + i / 24.0;
            info.StartDate = 45000.0 + i / 24.0 - 0.25;
            info.Name = "GFS, GFS-Wave";
            info.Description = "Global Forecast System 0.25 degree";
            info.Period = 5;
            info.TimeStep = 3;
            info.North = 65.5;
            info.South = 40.25;
            info.West = -20.75;
            info.East = 30.5;
            for (int k = 1; k <= 4; ++k) info.Objects.push_back(WeatherSub_Object{"Parameter " + std::to_string(k), "Parameter description", 2.5 * k, 100.0, k});
            (void)info.SaveToFile(root / "winfo" / ("d" + std::to_string(i) + ".winfo"));
        }
        return root;
    }();
    return folder;
}

void BM_LoadInfoFiles(benchmark::State& state)
{
    WeatherDLManager manager(nullptr);
    manager.WeatherPath = weatherFolder();
    for (auto _ : state) {
        manager.WeatherFiles.clear();
        if (manager.LoadInfoFiles() != 0 || manager.WeatherFiles.size() != static_cast<std::size_t>(kDescriptions)) {
            state.SkipWithError("descriptions not read");
            return;
        }
        benchmark::DoNotOptimize(manager.WeatherFiles.data());
    }
    state.SetItemsProcessed(state.iterations() * kDescriptions);
}
BENCHMARK(BM_LoadInfoFiles)->Unit(benchmark::kMillisecond);

void BM_Libxml2ParseSameFiles(benchmark::State& state)
{
    const fs::path folder = weatherFolder() / "winfo";
    for (auto _ : state) {
        int parsed = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (doc != nullptr) {
                ++parsed;
                xmlFreeDoc(doc);
            }
        }
        if (parsed != kDescriptions) {
            state.SkipWithError("libxml2 did not parse every file");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDescriptions);
}
BENCHMARK(BM_Libxml2ParseSameFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
