// Speed goals of the planning links:
//   BM_SeaLaneLeg            a leg Rotterdam - Singapore over the real sea-lane network: <= 10 ms;
//   BM_SeaLaneNetworkLoad    reading marnet_densified.json into the engine: <= 150 ms;
//   BM_RouteDocumentRead/Write  a route document of 500 waypoints read (jsoncpp's reader and our
//                            validation) and written (our styled writer), each within 1.5 times of the
//   BM_JsonCppRead/StyledWrite  peers run side by side: jsoncpp's own reader and StyledWriter.
#include "chartprogram/links/NydraManager.h"
#include "chartprogram/links/RouteDocument.h"
#include "platform/croutes/SeaLaneEngine.h"

#include <benchmark/benchmark.h>
// jsoncpp's own reader and styled writer are the peers of the comparison, deprecated as they are.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace orveld;

// Times the sea-lane engine and the route document's JSON code on inputs prepared in memory before
// each timing loop, so disk access is not measured. The network file is read whole into a string,
// from which one benchmark builds an engine on every pass and another builds it once and then asks
// for legs. The JSON benchmarks all start from the same 500-waypoint document; each reader parses
// text made by the writer of its own side. Failures are reported through SkipWithError, so a
// broken input does not show up as a fast result.
std::string networkText() {
    std::ifstream in(std::string(ORVELD_TESTDATA_DIR) + "/searoute/" + croutes::kSeaLaneNetworkFile, std::ios::binary);
    std::ostringstream text;
    // A file that could not be opened adds nothing here, and the returned text is empty.
    text << in.rdbuf();
    return text.str();
}

void BM_SeaLaneNetworkLoad(benchmark::State& state) {
    const std::string text = networkText();
    for (auto _ : state) {
        // Declared inside the loop, so destroying the engine at the end of each pass is part of
        // the measured time.
        std::unique_ptr<croutes::SeaLaneEngine> engine;
        std::string error;
        if (croutes::SeaLaneEngine::Create(text, &engine, &error) != 0) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(engine);
    }
}
BENCHMARK(BM_SeaLaneNetworkLoad)->Unit(benchmark::kMillisecond);

void BM_SeaLaneLeg(benchmark::State& state) {
    std::unique_ptr<croutes::SeaLaneEngine> engine;
    std::string error;
    // Created once outside the loop: the cost of loading the network does not count towards the
    // leg. Zero means success.
    if (croutes::SeaLaneEngine::Create(networkText(), &engine, &error) != 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    static int database;
    (void)engine->AttachDatabase(reinterpret_cast<chartengine::ChartDatabase*>(&database));
    for (auto _ : state) {
        com::Variant leg;
        // Latitude comes before longitude, in degrees: from 51.983 N 4.050 E to 1.260 N 103.840 E.
        if (engine->CalculateLeg(51.983, 4.050, 1.260, 103.840, &leg) != 0) state.SkipWithError("no leg");
        benchmark::DoNotOptimize(leg);
    }
}
BENCHMARK(BM_SeaLaneLeg)->Unit(benchmark::kMillisecond);

Json::Value routeOf500() {
    Json::Value doc(Json::objectValue);
    doc["format_name"] = "Davodo Route Format";
    doc["format_version"] = 1;
    Json::Value route(Json::objectValue);
    route["route_name"] = "Rotterdam - Singapore (12)";
    // Even steps from one port towards the other. The last waypoint, i = 499, lies at latitude
    // 51.983 - 50.549 = 1.434 and longitude 4.05 + 99.600 = 103.650.
    for (int i = 0; i < 500; ++i) {
        Json::Value w(Json::objectValue);
        w["latitude"] = 51.983 - i * 0.1013;
        w["longitude"] = 4.05 + i * 0.1996;
        // Fifty waypoints carry a name with a semicolon in it, the other 450 an empty string, so
        // both cases are read and written.
        w["name"] = i % 10 == 0 ? "Pier 3;Berth 5" : "";
        w["planned_speed"] = 12.3;
        w["radius_of_turn"] = 0.3;
        w["starboard_deviation"] = 0.5;
        w["port_deviation"] = 0.5;
        w["rhumbline"] = i % 2 == 0;
        route["waypoints"].append(w);
    }
    doc["routes"].append(route);
    return doc;
}

// The manager needs a host by reference, but only its validation is used here, so every answer is
// false, zero or empty and the actions do nothing.
struct NoHost final : NydraHost {
    bool DatabaseReady() const override { return false; }
    bool MainWindowExists() const override { return false; }
    os::WindowName MainWindowName() const override { return {}; }
    std::uint32_t MonitoredRouteId() const override { return 0; }
    std::uint32_t AlternativeRouteId() const override { return 0; }
    void CloseRouteEditing(const std::string&, const std::string&, GeoPoint, GeoPoint) override {}
    void ShowMessage(const std::string&, const std::string&, bool) override {}
    bool StartProgram(const std::string&) override { return false; }
};

void BM_RouteDocumentRead(benchmark::State& state) {
    const std::string text = WriteStyledJson(routeOf500());
    // Declared before the manager that is built on it, so it is destroyed after it.
    NoHost host;
    NydraManager link(host);
    for (auto _ : state) {
        Json::Value doc;
        // Validation runs only on text that parsed, and its time counts along with the parse.
        if (!ParseJsonText(text, doc) || !link.ValidateRouteJson(doc)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc);
    }
    // Reports bytes per second, which stays comparable with BM_JsonCppRead even if the two writers
    // give texts of different length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RouteDocumentRead)->Unit(benchmark::kMicrosecond);

void BM_JsonCppRead(benchmark::State& state) {
    const std::string text = Json::StyledWriter().write(routeOf500());
    for (auto _ : state) {
        Json::Value doc;
        Json::Reader reader;
        // The false turns off the collecting of comments, which a route document does not need.
        if (!reader.parse(text, doc, false)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonCppRead)->Unit(benchmark::kMicrosecond);

void BM_RouteDocumentWrite(benchmark::State& state) {
    const Json::Value doc = routeOf500();
    for (auto _ : state) {
        // The string is made and freed on every pass, as in the peer below, so both writers bear
        // the same allocation cost.
        std::string text = WriteStyledJson(doc);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RouteDocumentWrite)->Unit(benchmark::kMicrosecond);

void BM_JsonCppStyledWrite(benchmark::State& state) {
    const Json::Value doc = routeOf500();
    for (auto _ : state) {
        std::string text = Json::StyledWriter().write(doc);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_JsonCppStyledWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

// The library's own main is enough, because nothing here sets up a Qt application.
BENCHMARK_MAIN();
