// The routing window on two results of 551 performance waypoints each: the tables page from the button to
// its first paint, the graph page likewise, and one cursor read-out over every parameter row.
// Goals: each page to first paint within 100 ms (repeated shows; the window's first opening on the page
// apart as first_ms); a read-out within 1 ms.
// Peer: a QTableWidget given the same route-table cells as items and painted, in the same run.
#include "bench/FirstApart.h"
#include "bench/WidgetBenchMain.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/routingdocs/tests/SampleResponse.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "platform/os/Paths.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace orveld;

// State that each benchmark below builds for itself: a temporary program folder holding two stored
// replies with their requests, a new dialog, and both replies loaded into slots 1 and 2 with slot
// 1 current. The results live in the manager behind routingManager(), not in this struct, so a
// later instance loads over the same slots.
struct TwoResults {
    TwoResults()
    {
        folder = fs::temp_directory_path() / ("bench_routingwindow_" + std::to_string(::getpid()));
        fs::create_directories(folder / "Routing");
        os::setProgramFolder(folder);
        dlg = std::make_unique<TSWRoutingDlg>(nullptr);
        dlg->resize(1600, 400);
        for (int slot = 1; slot <= 2; ++slot) {
            // Slot 1 gives 00000001-0000-0000-0000-000000000000.rsp and slot 2 the same with a
            // leading 00000002, so the pairs never overwrite each other.
            const fs::path rsp = folder / "Routing" / ("0000000" + std::to_string(slot) + "-0000-0000-0000-000000000000.rsp");
            xmlBStringBuffer out;
            SWRouting::sample::response(551)->Write(&out);
            SaveUnicodeTextFile(rsp, out.View());
            xmlBStringBuffer prc;
            routingtest::request()->Write(&prc);
            // replace_extension changes the path in place, so it works on a copy; rsp must still
            // name the reply for the load below.
            fs::path q = rsp;
            SaveUnicodeTextFile(q.replace_extension(".prc"), prc.View());
            // The load stands left of && so that slot 2 is still loaded after slot 1 fails, while
            // one failure keeps ok false.
            ok = routingManager()->LoadResponseFile(rsp, slot) && ok;
        }
        (void)routingManager()->SetCurrentRouteSlot(1);
    }
    // The dialog goes before its folder is deleted. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~TwoResults()
    {
        dlg.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::unique_ptr<TSWRoutingDlg> dlg;
    bool ok = true;
};

void BM_ShowTablePageToFirstPaint(benchmark::State& state)
{
    bench::mainWindowShownOnce();
    TwoResults r;
    if (!r.ok) return state.SkipWithError(routingManager()->GetLastError().c_str());
    // Google Benchmark may call this function several times while it settles the iteration count,
    // and each call opens a new dialog.
    state.counters["first_ms"] = bench::keepFirst("table", bench::wallMs([&] {
        r.dlg->ShowTablePage();
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // it outside the measured time.
        r.dlg->repaint();
    }));
    r.dlg->hide();
    QApplication::processEvents();
    for (auto _ : state) {
        r.dlg->ShowTablePage();
        r.dlg->repaint();
        // Hiding and its events are kept off the clock, yet must happen, or the next round would
        // show a page that is already visible.
        state.PauseTiming();
        r.dlg->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowTablePageToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ShowGraphPageToFirstPaint(benchmark::State& state)
{
    bench::mainWindowShownOnce();
    TwoResults r;
    if (!r.ok) return state.SkipWithError(routingManager()->GetLastError().c_str());
    state.counters["first_ms"] = bench::keepFirst("graph", bench::wallMs([&] {
        r.dlg->ShowGraphPage();
        r.dlg->repaint();
    }));
    r.dlg->hide();
    QApplication::processEvents();
    for (auto _ : state) {
        r.dlg->ShowGraphPage();
        r.dlg->repaint();
        state.PauseTiming();
        r.dlg->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowGraphPageToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ReadOutOverEveryRow(benchmark::State& state)
{
    TwoResults r;
    if (!r.ok) return state.SkipWithError(routingManager()->GetLastError().c_str());
    r.dlg->ShowGraphPage();
    double start = 0;
    (void)routingManager()->GetStartTime(&start);
    for (auto _ : state) r.dlg->CMapWeatherGraphMouseAction(start + 0.5);
    // The time is for the whole read-out; dividing by this count gives the cost per row.
    state.counters["rows"] = static_cast<double>(r.dlg->GraphParams().size());
}
BENCHMARK(BM_ReadOutOverEveryRow)->Unit(benchmark::kMicrosecond);

// The peer: the same cells as QTableWidget items, filled and painted.
void BM_QTableWidgetPeer(benchmark::State& state)
{
    TwoResults r;
    if (!r.ok) return state.SkipWithError(routingManager()->GetLastError().c_str());
    r.dlg->ShowTablePage();
    // A reference into the dialog, so r has to outlive the loop.
    const RoutingGrid& g = r.dlg->RouteTableGrid();
    QTableWidget table;
    table.resize(1600, 400);
    table.show();
    for (auto _ : state) {
        // Deletes the items of the previous round, which the table owns; from the second round on
        // this is part of the measured time.
        table.clear();
        table.setRowCount(g.RowCount());
        table.setColumnCount(g.ColCount());
        // The grid's Cell takes the column first, setItem the row first.
        for (int row = 0; row < g.RowCount(); ++row)
            for (int col = 0; col < g.ColCount(); ++col)
                table.setItem(row, col, new QTableWidgetItem(QString::fromLatin1(g.Cell(col, row).c_str())));
        table.repaint();
    }
}
BENCHMARK(BM_QTableWidgetPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks(argc, argv, [] { orveld::DestroyRoutingManager(); });
}
