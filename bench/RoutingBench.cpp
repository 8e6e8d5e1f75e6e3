// The routing window's work on a reply of 551 performance waypoints: loading the pair from the exchange
// files (UTF-16) into a slot, against libxml2 parsing the same UTF-16 reply in the same run; and a limit
// change with the route table and the summary refilled.
// Goals: the load within 1.5 times libxml2's parse; a limit change with its refills within 5 ms.
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/routingdocs/tests/SampleResponse.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace orveld;

// The reply's folder, removed at exit.
struct ReplyFolder {
    fs::path dir = fs::temp_directory_path() / ("bench_routing_" + std::to_string(::getpid()));
    ReplyFolder() { fs::create_directories(dir); }
    ~ReplyFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& replyFile()
{
    static const ReplyFolder folder;
    static const fs::path file = [] {
        const fs::path& dir = folder.dir;
        xmlBStringBuffer rsp;
        SWRouting::sample::response(551)->Write(&rsp);
        const fs::path p = dir / "1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.rsp";
        SaveUnicodeTextFile(p, rsp.View());
        xmlBStringBuffer prc;
        routingtest::request()->Write(&prc);
        fs::path q = p;
        q.replace_extension(".prc");
        SaveUnicodeTextFile(q, prc.View());
        return p;
    }();
    return file;
}

void BM_LoadResponseFile551(benchmark::State& state)
{
    SWRoutingManager manager;
    for (auto _ : state) {
        if (!manager.LoadResponseFile(replyFile(), 1)) state.SkipWithError(manager.GetLastError().c_str());
        benchmark::DoNotOptimize(manager.HasRouteData(1));
    }
}

// The same reply file parsed by libxml2 into a tree (it reads the UTF-16 mark itself).
void BM_LibXml2ParseResponse551(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(replyFile(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "reply.rsp", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!doc) state.SkipWithError("libxml2 refused the reply");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

void BM_LimitChangeWithRefills551(benchmark::State& state)
{
    SWRoutingManager manager;
    if (!manager.LoadResponseFile(replyFile(), 1)) state.SkipWithError(manager.GetLastError().c_str());
    RoutingGrid table;
    std::vector<std::string> labels, first, second;
    std::vector<int> marks;
    double limit = 30;
    for (auto _ : state) {
        limit = limit == 30 ? 35 : 30;
        manager.SetWindLimit(limit);
        manager.FillRouteTable(&table);
        benchmark::DoNotOptimize(manager.GetRouteSummary(labels, first, marks, second));
    }
}

BENCHMARK(BM_LoadResponseFile551)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ParseResponse551)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimitChangeWithRefills551)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
