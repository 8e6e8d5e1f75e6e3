// routing_service_fake: answers the routing requests of an exchange folder once, or writes the demo
// mode's prepared answers.
//
//   routing_service_fake [--grib FILE] FOLDER               answer every FOLDER/<ticket>.req
//   routing_service_fake [--grib FILE] --watch FOLDER       answer every request of FOLDER as it comes, until stopped
//   routing_service_fake [--grib FILE] --demo-answers DIR   write the five prepared pairs into DIR
//
// The legs take their weather from the GRIB file; without one, from a made-up wind field, except for the
// prepared answers, which take the public test data's grib/gfs.grb ($ORVELD_TESTDATA, else the test data
// the program was built with), and the made-up wind only when that file is missing or unreadable.
#include "testing/routing/FakeRoutingService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void stop(int) { g_stop = 1; }

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--grib FILE] FOLDER | [--grib FILE] --watch FOLDER | [--grib FILE] --demo-answers DIR\n",
                 program);
    return 2;
}

std::filesystem::path testDataForecast()
{
    const char* env = std::getenv("ORVELD_TESTDATA");
    const std::filesystem::path folder = env && *env ? std::filesystem::path(env) : std::filesystem::path(ORVELD_TESTDATA_DIR);
    return folder / "grib" / "gfs.grb";
}
}  // namespace

int main(int argc, char** argv)
{
    std::string grib, mode, folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--grib" && i + 1 < argc && grib.empty()) grib = argv[++i];
        else if ((a == "--demo-answers" || a == "--watch") && i + 1 < argc && mode.empty() && folder.empty()) {
            mode = a;
            folder = argv[++i];
        } else if (!a.empty() && a[0] != '-' && folder.empty()) folder = a;
        else return usage(argv[0]);
    }
    if (folder.empty()) return usage(argv[0]);

    std::string error;
    if (mode == "--demo-answers") {
        const bool defaulted = grib.empty();
        if (defaulted) grib = testDataForecast().string();
        int n = orveld::WriteDemoAnswers(folder, grib, &error);
        if (!error.empty()) std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        // The test data's forecast is a convenience: without it the answers still come, in the made-up wind.
        if (n == 0 && defaulted && !error.empty()) {
            std::fprintf(stderr, "%s: the prepared answers take the made-up wind\n", argv[0]);
            n = orveld::WriteDemoAnswers(folder);
        }
        std::printf("%d prepared answers written to %s\n", n, folder.c_str());
        return n == 5 ? 0 : 1;
    }

    orveld::FakeRoutingService service(folder);
    if (!grib.empty() && !service.SetGribFile(grib, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (mode == "--watch") {
        std::signal(SIGTERM, stop);
        std::signal(SIGINT, stop);
        // A second is well within the main window's 10 s poll.
        while (g_stop == 0) {
            (void)service.AnswerAll();
            for (int i = 0; i < 10 && g_stop == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    std::printf("%d requests answered\n", service.AnswerAll());
    return 0;
}
