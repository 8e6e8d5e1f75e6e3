// Feeds arbitrary bytes to the routing manager as a reply pair from the exchange folder: the bytes up to
// "@@PRC@@" are the response ("<ticket>.rsp"), the rest the processed request (".prc"). The pair is loaded
// into a slot, converted to a route file, and every builder of the results runs over it: limits, colouring,
// series, summary, table, positions and the CSV. Nothing may crash, and a slot has route data only with
// weather rows.
#include "fuzz/ScratchFolder.h"
#include "chartprogram/routing/RoutingExport.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/routing/SWRoutingManager.h"


#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace orveld;

const fs::path& folder()
{
    return fuzz::scratchFolder("routingresult");
}

void write(const fs::path& p, std::string_view bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find("@@PRC@@");
    const fs::path rsp = folder() / "00000000-0000-0000-0000-000000000000.rsp";
    fs::path prc = rsp;
    prc.replace_extension(".prc");
    write(rsp, bytes.substr(0, split));
    std::error_code ec;
    if (split != std::string_view::npos)
        write(prc, bytes.substr(split + 7));
    else
        fs::remove(prc, ec);

    SWRoutingManager manager;
    const bool loaded = manager.LoadResponseFile(rsp, 1);
    if (loaded && !manager.HasRouteData(1)) __builtin_trap();
    if (manager.HasRouteData(1) && !manager.GetWeatherParameters()) __builtin_trap();
    (void)manager.LoadResponseFile(rsp, 2);
    (void)manager.SetWindLimit(size % 60);
    (void)manager.SetWaveLimit(size % 9);
    manager.SetRelativeDirectionMode(static_cast<int>(size % 3));
    std::vector<TWAttribute> attributes;
    std::vector<std::vector<TimeSeriesPoint>> series;
    (void)manager.BuildWeatherSeries(attributes, series, size % 2 == 0);
    if (attributes.size() != series.size() && !series.empty()) __builtin_trap();
    std::vector<std::string> labels, first, second;
    std::vector<int> marks;
    if (manager.GetRouteSummary(labels, first, marks, second)) {
        if (labels.size() != first.size() || labels.size() != marks.size()) __builtin_trap();
        if (!second.empty() && second.size() != labels.size()) __builtin_trap();
    }
    RoutingGrid table, summary;
    manager.FillRouteTable(&table);
    summary.SetColCount(second.empty() ? 2 : 3);
    summary.SetRowCount(static_cast<int>(labels.size()));
    for (std::size_t r = 0; r < labels.size(); ++r) {
        summary.SetCell(0, static_cast<int>(r), labels[r]);
        summary.SetCell(1, static_cast<int>(r), first[r]);
        if (!second.empty()) summary.SetCell(2, static_cast<int>(r), second[r]);
    }
    (void)TablesCsvText(table, summary, 2);
    GeoPoint p;
    double start = 0;
    if (manager.GetStartTime(&start)) (void)manager.GetPositionAtTime(1, &p, start + 0.5);
    (void)manager.GetWaypointTime(1);
    (void)manager.SwapRouteSlots();
    (void)manager.GetRouteName();
    (void)manager.ConvertResponseFile(rsp, 20, 120, 25);
    return 0;
}
