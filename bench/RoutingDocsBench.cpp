// Reading and writing a routing service response of 551 performance waypoints, each with its leg's
// weather, performance and full dynamics, as the routing window does on its main thread.
// Goal: reading within 20 ms, writing within 10 ms.
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/routingdocs/tests/SampleResponse.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace orveld;
using namespace orveld::SWRouting;

const std::string& responseText()
{
    static const std::string text = [] {
        xmlBStringBuffer out;
        sample::response(551)->Write(&out);
        return std::string(out.View());
    }();
    return text;
}

void BM_ReadResponse551(benchmark::State& state)
{
    const std::string& text = responseText();
    for (auto _ : state) {
        xmlBStringContext in;
        in.AppendText(std::string_view(text));
        std::unique_ptr<Response> response = TheSWRoutingAcceptor.AcceptResponse(&in);
        if (!response) state.SkipWithError(in.ErrorText().c_str());
        benchmark::DoNotOptimize(response.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}

void BM_WriteResponse551(benchmark::State& state)
{
    xmlBStringContext in;
    in.AppendText(std::string_view(responseText()));
    const std::unique_ptr<Response> response = TheSWRoutingAcceptor.AcceptResponse(&in);
    for (auto _ : state) {
        xmlBStringBuffer out;
        response->Write(&out);
        benchmark::DoNotOptimize(out.text);
    }
}

BENCHMARK(BM_ReadResponse551)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteResponse551)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
