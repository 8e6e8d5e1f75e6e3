// render_weather: draws a GRIB file's weather over the North Atlantic at 1:20,000,000 into PNG files, as
// the main chart view draws the weather layer: pressure fill with 4 hPa isolines and the highs and lows,
// wind barbs in knots, by day, dusk and night; and the alarm zone of wind above 25 knots.
//
// Usage: render_weather [--out FOLDER] [GRIB-FILE]   (default: gfs.grb of the public test data, ./weather-shots)
//        render_weather --legends FOLDER               (the weather window's legend pictures, e.g. Weatherlegend)
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "chartprogram/weather/WeatherLegends.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

using namespace orveld;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::filesystem::path out = "weather-shots";
    std::string file = std::string(ORVELD_TESTDATA_DIR) + "/grib/gfs.grb";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("Usage: render_weather [--out FOLDER] [GRIB-FILE]\n       render_weather --legends FOLDER\n");
            return 0;
        }
        if (a == "--legends" && i + 1 < argc) {
            const std::filesystem::path folder = argv[++i];
            const int n = WriteWeatherLegends(folder);
            std::printf("%d legends written to %s\n", n, folder.string().c_str());
            return n == static_cast<int>(WeatherLegendFiles().size()) ? 0 : 1;
        }
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "render_weather: unknown option %s\n", a.c_str());
            return 2;
        } else file = a;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Weather.ini of the manager goes to a scratch folder, never the working one.
    const auto scratch = std::filesystem::temp_directory_path() / ("render_weather_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    os::setProgramFolder(scratch);

    int written = 0;
    {
        WeatherManager2 weather;
        if (com::failed(weather.Init(nullptr)) || weather.LoadWeatherFile(file) != com::S_OK || !weather.IsDataLoaded()) {
            std::fprintf(stderr, "render_weather: %s: %s\n", file.c_str(), weather.GetWeatherLoadError().c_str());
            return 1;
        }
        const auto layer = weather.GetDrawInterface();
        chartengine::DrawContext ctx;
        ctx.size = QSize(1600, 1000);
        ctx.projection.SetInit({20000000, deg2nrm(-35.0), deg2nrm(45.0), 2000, 2000, 3780.0, 3780.0});
        weather::WeatherDrawSettings settings;
        settings.viewProperties[weather::kViewWindUnit] = com::Variant::fromInt32(0);   // knots: barbs

        const auto picture = [&](const char* name, std::int32_t palette, QColor sea) {
            (void)weather.BuildDrawProperties();
            settings.paletteType = palette;
            QImage img(ctx.size, QImage::Format_RGB32);
            img.fill(sea);
            {
                QPainter p(&img);
                (void)layer->Draw(&p, ctx, weather.GetDrawProperties(), settings);
            }
            const auto path = out / name;
            if (img.save(QString::fromStdString(path.string()))) {
                std::printf("%s\n", path.string().c_str());
                ++written;
            }
        };
        weather.SetParamClassMask(1, 4 | 2);   // pressure: fill and isolines
        weather.SetParamShown(1, true);
        weather.SetParamClassMask(2, 1);       // highs and lows
        weather.SetParamShown(2, true);
        weather.SetParamClassMask(4, 1);       // wind barbs
        weather.SetParamShown(4, true);
        picture("weather-day.png", 0, QColor(212, 234, 238));
        picture("weather-dusk.png", 3, QColor(60, 70, 78));
        picture("weather-night.png", 4, QColor(14, 18, 22));
        // The alarm zone of wind above 25 knots over the pressure's isolines.
        TWAlarmSet set(&weather.GetAlarmConditions());
        (void)set.Parse("1;4,15,1,25.000000,32;");
        weather.GetAlarmConditions().sets = {set};
        weather.GetAlarmConditions().SetPresentTypes({4});
        (void)weather.GetAlarmConditions().CheckAvailable();
        weather.UpdateAlarmExpression(false);
        weather.SetParamClassMask(1, 2);
        weather.SetParamClassMask(15, 4 | 1);
        weather.SetParamShown(15, true);
        picture("weather-alarm.png", 0, QColor(212, 234, 238));
        weather.GetAlarmConditions().sets.clear();   // the scratch Weather.ini keeps no set
    }
    std::filesystem::remove_all(scratch, ec);
    std::printf("%d pictures written to %s\n", written, out.string().c_str());
    return written == 4 ? 0 : 1;
}
