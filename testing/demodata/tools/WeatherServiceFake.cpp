// weather_service_fake --grib FILE [--grib FILE]... [--port N]: the stand-in GRIB filter service
// (FilterServiceFake.h) on the loopback address, answering from the demonstration forecast until it is
// stopped (SIGINT, SIGTERM). scripts/run starts it on port 18089 (ORVELD_WEATHER_PORT) and points the
// demonstration's weather download at it.
#include "platform/os/Clock.h"
#include "testing/demodata/FilterServiceFake.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orveld;

namespace {
volatile std::sig_atomic_t g_stop = 0;
}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> gribs;
    long port = 18089;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--grib" && i + 1 < argc) gribs.emplace_back(argv[++i]);
        else if (a == "--port" && i + 1 < argc) port = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: weather_service_fake --grib FILE [--grib FILE]... [--port N]\n");
            return 2;
        }
    }
    if (gribs.empty() || port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: weather_service_fake --grib FILE [--grib FILE]... [--port N]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    demo::DemoForecast forecast;
    std::string why;
    if (!forecast.Load(gribs, &why)) {
        std::fprintf(stderr, "weather_service_fake: %s\n", why.c_str());
        return 1;
    }
    demo::FilterServiceFake service(forecast, [] { return os::toDateValue(os::clock().nowUtc()); });
    if (!service.Listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "weather_service_fake: port %ld: %s\n", port, service.Error().c_str());
        return 1;
    }
    // The handlers only mark the stop; the event loop ends on its next look.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (g_stop) QCoreApplication::quit();
    });
    watch.start(200);
    std::printf("weather_service_fake: serving http://127.0.0.1:%u\n", unsigned{service.Port()});
    std::fflush(stdout);
    return app.exec();
}
