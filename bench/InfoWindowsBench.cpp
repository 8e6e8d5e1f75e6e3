// The information windows in a Release build:
//   VdrRecord: the chart-information record (text and bytes, handed to a sender that keeps it) for 200 legend
//   entries. Goal: at most 50 us.
//   NavtexFillGrid: the NAVTEX window's FillGrid over a full ring of 200 messages and 200 stations, all
//   listed. Goal: at most 2 ms.
//   ScreenshotFillList: the screenshots window's FillList over a Screens folder of 10,000 files (the newest
//   100 listed). Goal: at most 50 ms.
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtWidgets/QTableWidget>

#include "chartprogram/tools/TNavtexDlg.h"
#include "chartprogram/tools/TScreenDlg.h"
#include "chartprogram/tools/VDRDataCollector.h"
#include "platform/geodesy/Geodesy.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace orveld;

namespace {

void VdrRecord(benchmark::State& state)
{
    // The entries differ in name, edition and dates, so the record can't be built from one
    // repeated text.
    std::vector<TMapLegendData> charts(200);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "NO4D%04zu.000", i);
        charts[i].dataSet = name;
        charts[i].editionNumber = static_cast<std::int32_t>(i % 5);
        charts[i].editionDate = 42000.0 + static_cast<double>(i);
        charts[i].updateNumber = static_cast<std::int32_t>(i % 3);
        charts[i].updateDate = 43000.0 + static_cast<double>(i);
    }
    std::size_t sent = 0;
    VdrHooks h;
    // The hooks refer to charts and sent, which are declared before vdr and so outlive it.
    h.Charts = [&] { return &charts; };
    h.MainWindowExists = [] { return true; };
    h.ActivityCounter = [] { return 3; };
    h.SensorTime = [] { return VdrTime{2024, 3, 1, 12, 30, 15, 0}; };
    h.UtcClock = [] { return VdrTime{2024, 3, 1, 12, 30, 15, 300}; };
    h.ReceiverPresent = [] { return true; };
    // Keeps the size of the last record, which the check after the loop uses as proof that
    // something was built.
    h.Send = [&](std::uint32_t, std::string_view bytes) { sent = bytes.size(); };
    VDRDataCollector vdr(std::move(h));
    for (auto _ : state) {
        vdr.SendChartInfo();
        benchmark::DoNotOptimize(sent);
    }
    // 200 entries times 3 times 20 gives a floor of 12,000 bytes. A shorter record would mean that
    // entries were left out and the time is not comparable.
    if (sent < 200 * 3 * 20) state.SkipWithError("record too short");
}
BENCHMARK(VdrRecord)->Unit(benchmark::kMicrosecond);

void NavtexFillGrid(benchmark::State& state)
{
    NavtexRing ring;
    std::array<NavtexStation, kNavtexStationCount> stations{};
    for (int i = 0; i < kNavtexStationCount; ++i) {
        NavtexStation& s = stations[static_cast<std::size_t>(i)];
        s.name = "Station " + std::to_string(i);
        s.text = "Country";
        // Longitudes step by 0.2 degrees from 20 W, while latitudes cycle through 40 to 59 N.
        s.position = GeoPoint{deg2nrm(-20.0 + i * 0.2), deg2nrm(40.0 + (i % 20))};
        s.ident1 = static_cast<char>('A' + i % 26);
        s.ident2 = static_cast<char>('A' + (i + 7) % 26);
        s.selected = true;
    }
    for (int i = 0; i < kNavtexRingSize; ++i) {
        navtexmsgtyp& m = ring.records[static_cast<std::size_t>(i)];
        m.number = i + 1;
        char code[8];
        // A letter, a fixed A and two digits: i = 27 gives BA27. The code repeats only after 1,300
        // messages, so those in the ring are distinct.
        std::snprintf(code, sizeof code, "%cA%02d", 'A' + i % 26, i % 100);
        m.code = code;
        m.frequency = static_cast<std::uint8_t>(1 + i % 2);
        // Dates count in days, so i / 1440 puts the messages one minute apart. With 200 messages
        // the newest is about 45000.14, before the 45000.5 that the Now hook returns.
        m.received = 45000.0 + i / 1440.0;
        m.kept = i % 3 == 0;
        m.text = "NAVAREA I " + std::to_string(i) + "\nWRECK IN POSITION 54-30N 005-10W\nCANCEL THIS MSG 021200 UTC";
    }
    // Points at the last slot filled, which holds the newest message.
    ring.index = kNavtexRingSize - 1;
    TNavtexDlg dlg;
    dlg.Ring = [&]() -> NavtexRing& { return ring; };
    dlg.Stations = [&]() -> std::array<NavtexStation, kNavtexStationCount>& { return stations; };
    dlg.OwnShip = [] { return GeoPoint{deg2nrm(-5.0), deg2nrm(54.0)}; };
    dlg.Now = [] { return 45000.5; };
    dlg.TimeZone = [] { return 0; };
    // The filter must let all the messages through, since the row count is checked against the
    // ring size below.
    dlg.LoadFilter = [] { return NavtexFilterState{31, 7, NavtexAge::All}; };
    dlg.StoreFilter = [](const NavtexFilterState&) {};
    dlg.SaveMessages = [] {};
    // Shown before the loop, so that creating and first showing the window is not timed.
    dlg.show();
    for (auto _ : state) dlg.FillGrid();
    if (dlg.Grid->rowCount() != kNavtexRingSize) state.SkipWithError("not every message listed");
    dlg.hide();
}
BENCHMARK(NavtexFillGrid)->Unit(benchmark::kMillisecond);

void ScreenshotFillList(benchmark::State& state)
{
    // The process id keeps two runs at the same time from sharing, and deleting, one folder.
    const std::filesystem::path screens = std::filesystem::temp_directory_path() / ("infowindows-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(screens);
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        // One name per minute: i = 1501 is day 2, hour 1, minute 1 and gives 240102010101.jpg.
        // Names stay distinct for the first 40,320 files, after which the day wraps; fewer files
        // on disk would make the case easier than stated.
        std::snprintf(name, sizeof name, "2401%02d%02d%02d%02d.jpg", 1 + i / 1440 % 28, i / 60 % 24, i % 60, i % 60);
        std::ofstream(screens / name) << "x";
    }
    TScreenDlg dlg;
    dlg.ScreensFolder = [&] { return screens; };
    // The files are made before this loop, so just the listing is timed, with the folder probably
    // in the system's file cache.
    for (auto _ : state) dlg.FillList();
    if (dlg.List().Entries().size() != 100) state.SkipWithError("not 100 listed");
    std::filesystem::remove_all(screens);
}
BENCHMARK(ScreenshotFillList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return orveld::bench::RunWidgetBenchmarks(argc, argv);
}
