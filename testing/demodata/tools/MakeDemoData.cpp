// make_demo_data: the demonstration data scripts/run puts into its program folder that the public test
// data does not hold as such.
//   make_demo_data weather --home FOLDER --grib FILE [--grib FILE]... [--days N] [--step HOURS]
//       today's demonstration forecast (wind and pressure, 00 UTC run, 5 days at 3 hours by default) in
//       FOLDER/Weather with its description, listed by the weather window (DemoForecast.h)
//   make_demo_data tide --source AA400009.000 --out FOLDER [--written-days-ago N]
//       the tide station cell FOLDER/AA4TIDE1.000 with high and low waters around today (DemoTide.h), or
//       around N days ago as a run then wrote it (for the tests of its renewal)
#include "platform/os/Clock.h"
#include "testing/demodata/DemoForecast.h"
#include "testing/demodata/DemoTide.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orveld;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: make_demo_data weather --home FOLDER --grib FILE [--grib FILE]... [--days N] [--step HOURS]\n"
                         "       make_demo_data tide --source AA400009.000 --out FOLDER [--written-days-ago N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string what = argv[1];
    std::filesystem::path home, source, out;
    std::vector<std::filesystem::path> gribs;
    int days = 5, step = 3, writtenDaysAgo = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--home") home = argv[++i];
        else if (a == "--grib") gribs.emplace_back(argv[++i]);
        else if (a == "--days") days = std::atoi(argv[++i]);
        else if (a == "--step") step = std::atoi(argv[++i]);
        else if (a == "--source") source = argv[++i];
        else if (a == "--out") out = argv[++i];
        else if (a == "--written-days-ago") writtenDaysAgo = std::atoi(argv[++i]);
        else return usage();
    }
    const double now = os::toDateValue(os::clock().nowUtc());
    std::string why;
    if (what == "weather" && !home.empty() && !gribs.empty()) {
        if (days < 1 || days > 10 || step < 1 || step > 24) return usage();
        demo::DemoForecast forecast;
        bool written = false;
        if (!forecast.Load(gribs, &why) ||
            !demo::WriteDemoForecast(home, forecast, now, days, step, demo::DemoForecastArea(), &written, &why)) {
            std::fprintf(stderr, "the demonstration forecast was not written: %s\n", why.c_str());
            return 1;
        }
        std::printf(written ? "today's demonstration forecast written to %s\n" : "today's demonstration forecast is in %s already\n",
                    (home / "Weather").c_str());
        return 0;
    }
    if (what == "tide" && !source.empty() && !out.empty()) {
        if (writtenDaysAgo < 0 || writtenDaysAgo > 3650) return usage();
        const auto cell = out / (std::string(demo::kDemoTideCell) + ".000");
        if (!demo::WriteDemoTideCell(source, cell, now - writtenDaysAgo, &why)) {
            std::fprintf(stderr, "the tide station cell was not written: %s\n", why.c_str());
            return 1;
        }
        std::printf("%s written\n", cell.c_str());
        return 0;
    }
    return usage();
}
