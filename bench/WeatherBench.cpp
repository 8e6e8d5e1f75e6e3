// Speed goals of the weather overlay:
//   - a weather file's load (decode and snapshot) within 1.25x of ecCodes decoding the same messages in
//     the same run (BM_WeatherLoad/i against BM_EcCodesDecode/i, i the file's number). Both report warm
//     loads: the first load of each case runs before the timed ones and stands apart as first_ms (the
//     process's first, with its libraries' own start-up, in the first case of each); a slow first load
//     alone made a case of one iteration and a ratio that compared a cold load with a warm one;
//   - a weather file's load as quarn3 makes it, through its reading program (BM_WeatherLoadApart/i), repeated
//     within 1.3x of the warm load in this process (BM_WeatherLoad/i) in the same run; first_ms is the first
//     load of the run, which starts the reading program;
//   - AnalyzeRouteWeather over 960 route points (ten days at 15 minutes) within 5 ms;
//   - one layer draw of 1920 x 1080 (pressure fill, isolines, highs and lows, wind barbs) within 10 ms
//     (BM_ClearPicture1920x1080: the part of it that is the benchmark's own clearing of the picture).
// And what a file of the largest grid the reader accepts costs in memory (BM_LargestConstantGrid, run alone:
// --benchmark_filter=BM_LargestConstantGrid): a constant field of kMaxGribPoints nodes in a message of a few
// hundred bytes, the kind a damaged or hostile file can claim.
#include <benchmark/benchmark.h>

#include <eccodes.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

#include "bench/FirstApart.h"
#include "bench/ScratchFolder.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/weather/GribReadApart.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/demodata/DemoForecast.h"

namespace {

using namespace orveld;

const char* const kFiles[] = {"gfs.grb", "gfs.t12z.pgrbf120.2p5deg.grib2", "regular_latlon_surface.grib1", "regular_latlon_surface.grib2"};

std::string gribPath(std::int64_t i) { return std::string(ORVELD_TESTDATA_DIR) + "/grib/" + kFiles[i]; }

void BM_WeatherLoad(benchmark::State& state)
{
    const std::string path = gribPath(state.range(0));
    bool failed = false;
    bench::firstApartThenWarm(state, "load" + std::to_string(state.range(0)), [&] {
        weather::WeatherComponent c;
        if (c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(path)) != com::S_OK) failed = true;
        benchmark::DoNotOptimize(c.Snapshot());
    });
    if (failed) state.SkipWithError("load failed");
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(BM_WeatherLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same load through the reading program beside quarn3, as quarn3 loads a forecast.
void BM_WeatherLoadApart(benchmark::State& state)
{
    const std::string path = gribPath(state.range(0));
    weather::setGribReaderProgram(ORVELD_GRIBREADER);
    bool failed = false;
    bench::firstApartThenWarm(state, "apart" + std::to_string(state.range(0)), [&] {
        weather::WeatherComponent c;
        if (c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(path)) != com::S_OK) failed = true;
        benchmark::DoNotOptimize(c.Snapshot());
    });
    weather::setGribReaderProgram({});
    if (failed) state.SkipWithError("load failed");
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(BM_WeatherLoadApart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The demonstration forecast that scripts/run puts into the program folder (five days at three hours of
// wind and pressure around the demonstration charts), written once into a scratch folder.
const std::string& demoForecastPath()
{
    static const bench::ScratchFolder scratch("orveld-bench-demoforecast");
    static const std::string path = [] {
        demo::DemoForecast forecast;
        if (!forecast.Load({gribPath(0), gribPath(1)})) return std::string();
        const double now = os::toDateValue(os::clock().nowUtc());
        if (!demo::WriteDemoForecast(scratch.path(), forecast, now, 5, 3, demo::DemoForecastArea())) return std::string();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(scratch.path() / "Weather", ec))
            if (e.path().extension() == ".grb") return e.path().string();
        return std::string();
    }();
    return path;
}

// The first load of a forecast as a user meets it, the process's first: /0 gfs.grb cold, /1 gfs.grb after
// the start-up's preparation (prepareGribDecoding, which the program runs on a worker thread while it
// starts; untimed here), /2 the demonstration forecast after the preparation. first_ms is the figure; the
// process's first only when the case runs alone (--benchmark_filter='BM_FirstLoad/0$', then '/1$', '/2$').
void BM_FirstLoad(benchmark::State& state)
{
    const std::string path = state.range(0) == 2 ? demoForecastPath() : gribPath(0);
    if (path.empty()) return state.SkipWithError("no demonstration forecast");
    if (state.range(0) >= 1) weather::prepareGribDecoding();
    bool failed = false;
    bench::firstApartThenWarm(state, "first" + std::to_string(state.range(0)), [&] {
        weather::WeatherComponent c;
        if (c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(path)) != com::S_OK) failed = true;
        benchmark::DoNotOptimize(c.Snapshot());
    });
    if (failed) state.SkipWithError("load failed");
}
BENCHMARK(BM_FirstLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ecCodes alone on the same messages: every field read from the file, the values decoded of those the
// overlay shows.
void BM_EcCodesDecode(benchmark::State& state)
{
    const std::string path = gribPath(state.range(0));
    codes_grib_multi_support_on(nullptr);
    std::vector<double> values;
    bench::firstApartThenWarm(state, "eccodes" + std::to_string(state.range(0)), [&] {
        FILE* f = std::fopen(path.c_str(), "rb");
        int err = 0;
        while (codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err)) {
            char name[64] = {}, level[64] = {};
            std::size_t n1 = sizeof name, n2 = sizeof level;
            codes_get_string(h, "shortName", name, &n1);
            codes_get_string(h, "typeOfLevel", level, &n2);
            if (weather::gribParameterRole(name, level).type != 0) {
                std::size_t n = 0;
                codes_get_size(h, "values", &n);
                values.resize(n);
                codes_get_double_array(h, "values", values.data(), &n);
                benchmark::DoNotOptimize(values.data());
            }
            codes_handle_delete(h);
        }
        codes_grib_multi_support_reset_file(nullptr, f);
        std::fclose(f);
    });
    state.SetLabel(kFiles[state.range(0)]);
}
BENCHMARK(BM_EcCodesDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

struct Loaded {
    Loaded()
    {
        os::setProgramFolder(scratch.path());
        manager = std::make_unique<WeatherManager2>();
        (void)manager->Init(nullptr);
        (void)manager->LoadWeatherFile(gribPath(0));
    }
    bench::ScratchFolder scratch{"orveld-bench-weather"};
    std::unique_ptr<WeatherManager2> manager;
};
Loaded& loaded()
{
    static Loaded l;
    return l;
}

void BM_AnalyzeRouteWeather960(benchmark::State& state)
{
    WeatherManager2& m = *loaded().manager;
    std::vector<TWRoutePoint> points(960);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].time = 40827.0;   // the file's one time: every point has values
        points[i].pos = GeoPoint{deg2nrm(-60.0 + 0.05 * static_cast<double>(i)), deg2nrm(40.0 + 0.01 * static_cast<double>(i))};
        points[i].course = 60;
        points[i].speed = 12;
    }
    std::vector<TWAttribute> attributes;
    std::vector<std::vector<TimeSeriesPoint>> series;
    for (auto _ : state) {
        if (m.AnalyzeRouteWeather(&points, &attributes, &series, true) != com::S_OK) state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(series.data());
    }
}
BENCHMARK(BM_AnalyzeRouteWeather960)->Unit(benchmark::kMillisecond);

void BM_DrawLayer1920x1080(benchmark::State& state)
{
    WeatherManager2& m = *loaded().manager;
    m.SetParamClassMask(1, 6);
    m.SetParamShown(1, true);
    m.SetParamClassMask(2, 1);
    m.SetParamShown(2, true);
    m.SetParamClassMask(4, 1);
    m.SetParamShown(4, true);
    (void)m.BuildDrawProperties();
    const auto block = m.GetDrawProperties();
    const auto layer = m.GetDrawInterface();
    QImage img(1920, 1080, QImage::Format_RGB32);
    chartengine::DrawContext ctx;
    ctx.size = img.size();
    ctx.projection.SetInit({20000000, deg2nrm(-35.0), deg2nrm(45.0), 2000, 2000, 3780.0, 3780.0});
    weather::WeatherDrawSettings settings;
    settings.viewProperties[weather::kViewWindUnit] = com::Variant::fromInt32(0);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        (void)layer->Draw(&p, ctx, block, settings);
    }
}
BENCHMARK(BM_DrawLayer1920x1080)->Unit(benchmark::kMillisecond);

// What BM_DrawLayer1920x1080 spends besides the layer: clearing the picture and opening a painter on it.
void BM_ClearPicture1920x1080(benchmark::State& state)
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        benchmark::DoNotOptimize(p.isActive());
    }
}
BENCHMARK(BM_ClearPicture1920x1080)->Unit(benchmark::kMillisecond);

// Resident memory now and the process's peak so far, in MB.
double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's peak resident memory since the last resetPeak, in MB (VmHWM).
double peakMb()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Sets the peak back to what is resident now, so that the peak of one step can be read apart.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// One constant 2 m temperature field of 4096 x 4096 nodes (exactly kMaxGribPoints), written by ecCodes.
std::string largestConstantGridFile(const bench::ScratchFolder& scratch)
{
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "regular_ll_sfc_grib2");
    if (!h) return {};
    constexpr long kSide = 4096;
    static_assert(static_cast<std::size_t>(kSide * kSide) == weather::kMaxGribPoints);
    codes_set_long(h, "Ni", kSide);
    codes_set_long(h, "Nj", kSide);
    codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 0.01 * (kSide - 1));
    codes_set_double(h, "latitudeOfLastGridPointInDegrees", 0.0);
    codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 0.0);
    codes_set_double(h, "longitudeOfLastGridPointInDegrees", 0.01 * (kSide - 1));
    codes_set_double(h, "iDirectionIncrementInDegrees", 0.01);
    codes_set_double(h, "jDirectionIncrementInDegrees", 0.01);
    codes_set_string(h, "shortName", "2t", nullptr);
    const std::vector<double> values(static_cast<std::size_t>(kSide * kSide), 280.0);
    codes_set_double_array(h, "values", values.data(), values.size());
    const void* message = nullptr;
    std::size_t size = 0;
    codes_get_message(h, &message, &size);
    const std::string path = (scratch.path() / "largest.grib2").string();
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(message), static_cast<std::streamsize>(size));
    codes_handle_delete(h);
    return path;
}

// peak_growth_mb: how far the first load raised the process's peak memory; kept_mb: what the loaded
// component still holds after it.
void BM_LargestConstantGrid(benchmark::State& state)
{
    const bench::ScratchFolder scratch("orveld-bench-largestgrid");
    const std::string path = largestConstantGridFile(scratch);
    if (path.empty()) return state.SkipWithError("no ecCodes sample to write the grid with");
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    bool failed = false;
    bool first = true;
    for (auto _ : state) {
        resetPeak();
        const double peakBefore = peakMb(), residentBefore = residentMb();
        weather::WeatherComponent c;
        if (c.SetProperty(weather::kPropLoadWeather, com::Variant::fromString(path)) != com::S_OK) failed = true;
        benchmark::DoNotOptimize(c.Snapshot());
        if (first) {
            state.counters["peak_growth_mb"] = peakMb() - peakBefore;
            state.counters["kept_mb"] = residentMb() - residentBefore;
            first = false;
        }
    }
    if (failed) state.SkipWithError("load failed");
}
BENCHMARK(BM_LargestConstantGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
