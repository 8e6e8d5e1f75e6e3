// Speed goals of the weather graph:
//   - 17 series of 241 samples drawn at 1080 x 308 within 8 ms, and no slower than a QChart with the same
//     series into the same image in the same run (BM_QChartPeer);
//   - opening the graph page (ShowGraphPage) to its first paint within 100 ms, gfs.grb loaded;
//   - FillWeatherFileList of 1,000 forecasts within 50 ms.
#include "bench/ScratchFolder.h"
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <filesystem>
#include <string>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "platform/os/Paths.h"
#include "platform/weather/TCMapWeatherGraph.h"
#include "platform/weather/TimeSeriesProviders.h"
#include "platform/weather/WeatherGraphRenderer.h"

namespace {

using namespace orveld;
using namespace orveld::weather;

// Samples are an hour apart, so 241 of them cover ten whole days with both ends included: the last
// lies at kT0 + 240/24 = kT0 + 10. fullModel asks for a graph of the same ten days.
constexpr int kSamples = 241;
constexpr double kT0 = 40827.0;

// Each series swings by 5 around its own level 10 + series and starts at its own phase, so the
// curves neither coincide nor run flat. Series 16 stays between 21 and 31, well inside the 0 to
// 400 axis of BM_QChartPeer.
double sampleValue(int series, int i) { return 10 + series + 5 * std::sin(i * 0.07 + series); }

// Fills every pair that WeatherGraphSeriesPairs lists, the same list fullModel enables, so no
// enabled series is left without data.
std::shared_ptr<TimeSeriesProvider_Array> fullProvider()
{
    auto p = std::make_shared<TimeSeriesProvider_Array>();
    int n = 0;
    for (const auto& [c, a] : WeatherGraphSeriesPairs()) {
        std::vector<TimeSeriesPoint> s;
        // Three shapes of data: the alarm series holds a level for 30 samples and cycles 1, 2, 3
        // (i = 30 gives 2, i = 90 gives 1 again); directions turn 7 degrees a sample and wrap,
        // from 357 at i = 51 to 4 at i = 52; the rest follow sampleValue.
        for (int i = 0; i < kSamples; ++i)
            s.push_back({kT0 + i / 24.0, c == kAlarmSeriesClass ? double(1 + (i / 30) % 3) : IsDirectionAttribute(a) ? (i * 7) % 360 : sampleValue(n, i)});
        p->SetSeries(c, a, std::move(s));
        ++n;
    }
    return p;
}

void fullModel(WeatherGraphModel& m)
{
    m.SetProvider(fullProvider());
    for (const auto& [c, a] : WeatherGraphSeriesPairs()) m.SetEnabled(c, a, true);
    m.SetGraphProperty(kGraphDays, com::Variant::fromUInt32(10));
    m.Refresh();
}

// The graph widget's repaint (as the cursor follows the mouse): its renderer keeps the layout and the
// frame's picture, the series and the cursor are drawn again.
void BM_WeatherGraphDraw(benchmark::State& state)
{
    WeatherGraphModel m;
    fullModel(m);
    QImage img(1080, 308, QImage::Format_ARGB32_Premultiplied);
    // Kept outside the loop so that its layout and frame picture survive from pass to pass;
    // created inside, it would measure what BM_WeatherGraphDrawAfresh measures.
    WeatherGraphRenderer renderer;
    int step = 0;
    for (auto _ : state) {
        // Moves the cursor an hour each pass, from one day after kT0 to 1 + 199/24, about 9.3
        // days, then back, so it stays within the samples.
        m.SetCursor(kT0 + 1 + (step++ % 200) / 24.0);
        QPainter p(&img);
        renderer.Paint(p, img.rect(), m);
    }
}
BENCHMARK(BM_WeatherGraphDraw)->Unit(benchmark::kMillisecond);

// The whole graph laid out afresh each time (a data or size change, the saved picture).
void BM_WeatherGraphDrawAfresh(benchmark::State& state)
{
    WeatherGraphModel m;
    fullModel(m);
    QImage img(1080, 308, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        WeatherGraphRenderer::Draw(p, img.rect(), m);
    }
}
BENCHMARK(BM_WeatherGraphDrawAfresh)->Unit(benchmark::kMillisecond);

void BM_QChartPeer(benchmark::State& state)
{
    QChart chart;
    chart.legend()->hide();
    // The same size as the image and the source rectangle given to render, so the chart is painted
    // unscaled.
    chart.setGeometry(0, 0, 1080, 308);
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    x->setRange(0, kSamples);
    y->setRange(0, 400);
    for (int n = 0; n < 17; ++n) {
        auto* s = new QLineSeries;
        for (int i = 0; i < kSamples; ++i) s->append(i, sampleValue(n, i));
        // The series has to belong to the chart before attachAxis can succeed, as do the axes,
        // which were added above.
        chart.addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QGraphicsScene scene;
    scene.addItem(&chart);
    QImage img(1080, 308, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        scene.render(&p, img.rect(), QRectF(0, 0, 1080, 308));
    }
    // A scene deletes the items it still holds, and this one is destroyed before the chart, which
    // lives on the stack; without the removal the chart would be destroyed twice.
    scene.removeItem(&chart);
}
BENCHMARK(BM_QChartPeer)->Unit(benchmark::kMillisecond);

// Borrows both managers and owns neither. Without a download manager it reports not ready, which
// is how the graph page bench runs.
struct Host : WeatherWindowHost {
    WeatherManager2* manager = nullptr;
    WeatherDLManager* download = nullptr;
    WeatherManager2* Manager() const override { return manager; }
    WeatherDLManager* DownloadManager() const override { return download; }
    bool DownloadManagerReady() const override { return download != nullptr; }
};

struct Loaded {
    Loaded()
    {
        os::setProgramFolder(scratch.path());
        (void)manager.Init(&view);
        ok = manager.LoadWeatherFile(std::string(ORVELD_TESTDATA_DIR) + "/grib/gfs.grb") == com::S_OK;
        host.manager = &manager;
    }
    bench::ScratchFolder scratch{"orveld-bench-weathergraph"};   // first: it goes after the manager has saved its settings
    // Declared before the manager, which receives its address in Init, so it is destroyed after
    // it.
    MapView view;
    WeatherManager2 manager;
    Host host;
    bool ok = false;
};

void BM_ShowGraphPageToFirstPaint(benchmark::State& state)
{
    Loaded l;
    if (!l.ok) return state.SkipWithError("gfs.grb did not load");
    TWeatherDlg2 dlg(&l.host);
    dlg.show();
    for (auto _ : state) {
        dlg.sbtTimeline->setChecked(true);
        dlg.ShowGraphPage();
        // repaint paints at once, while update would leave the painting to an event loop that does
        // not run here. Closing the page is untimed and makes the next pass open it again.
        dlg.repaint();
        state.PauseTiming();
        dlg.sbtTimeline->setChecked(false);
        dlg.HideGraphPage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowGraphPageToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_FillWeatherFileList(benchmark::State& state)
{
    Loaded l;
    WeatherDLManager download(nullptr);
    download.Initialized = true;
    for (int i = 0; i < 1000; ++i) {
        WeatherFileInfo f;
        f.FileName = "/w/f" + std::to_string(i) + ".grb";
        f.StartDate = kT0 - i;
        f.Period = 7;
        f.Name = "GFS";
        download.WeatherFiles.push_back(f);
    }
    // Set before the window is built, so the host already reports the download manager as ready.
    // The window is declared last and thus goes first, while both managers still exist.
    l.host.download = &download;
    TWeatherDlg2 dlg(&l.host);
    for (auto _ : state) dlg.FillWeatherFileList();
    download.Initialized = false;
}
BENCHMARK(BM_FillWeatherFileList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The widgets and the chart need a QApplication before any of them is made, so the benchmarks
    // run through this helper instead of BENCHMARK_MAIN.
    return orveld::bench::RunWidgetBenchmarks(argc, argv);
}
