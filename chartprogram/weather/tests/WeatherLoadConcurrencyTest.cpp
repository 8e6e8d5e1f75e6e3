// Loads on the loading thread while a drawing thread draws the layer as the main view's does and the main
// thread reads out at the cursor: nothing breaks, and every read-out comes from one whole file.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <atomic>
#include <thread>

#include "chartprogram/weather/WeatherManager2.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

std::string grib(const char* name) { return (orveld::testing::testDataFolder() / "grib" / name).string(); }

// Pressure and wind read out at the point, as a pair (empty when the read-out has none).
std::optional<std::pair<double, double>> readout(const WeatherManager2& m, GeoPoint p)
{
    std::vector<TWValue> values;
    if (m.GetCycloneInfoAt(p, &values) != com::S_OK) return std::nullopt;
    std::optional<double> pressure, wind;
    for (const auto& v : values) {
        if (v.type == 1) pressure = v.value;
        if (v.type == 4) wind = v.value;
    }
    if (!pressure && !wind) return std::nullopt;
    EXPECT_TRUE(pressure && wind) << "a read-out with only part of a file";
    return std::pair{pressure.value_or(-1), wind.value_or(-1)};
}

TEST(WeatherLoadConcurrency, FiftyLoadsWhileTheViewDrawsAndTheCursorReadsOut)
{
    orveld::testing::TempProgramFolder home;
    const std::string files[2] = {grib("gfs.grb"), grib("gfs.t12z.pgrbf120.2p5deg.grib2")};
    const GeoPoint point{deg2nrm(-30.0), deg2nrm(45.0)};
    // What each file alone reads out there.
    std::pair<double, double> expected[2];
    for (int i = 0; i < 2; ++i) {
        WeatherManager2 alone;
        ASSERT_EQ(alone.Init(nullptr), com::S_OK);
        ASSERT_EQ(alone.LoadWeatherFile(files[i]), com::S_OK);
        const auto r = readout(alone, point);
        ASSERT_TRUE(r);
        expected[i] = *r;
    }
    ASSERT_NE(expected[0], expected[1]);

    WeatherManager2 m;
    ASSERT_EQ(m.Init(nullptr), com::S_OK);
    ASSERT_EQ(m.LoadWeatherFile(files[0]), com::S_OK);
    for (std::int32_t type : {1, 2, 4}) {
        (void)m.SetParamClassMask(type, type == 1 ? 6 : 1);
        (void)m.SetParamShown(type, true);
    }
    m.ShowOverlay();

    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread drawing([&] {
        QImage picture(480, 270, QImage::Format_RGB32);
        chartengine::DrawContext ctx;
        ctx.size = picture.size();
        ctx.projection.SetInit({20000000, deg2nrm(-35.0), deg2nrm(45.0), 2000, 2000, 3780.0, 3780.0});
        int pass = 0;
        while (!stop) {
            // Every other pass ignores the loading flag, as a view whose check came just before a load would.
            if (++pass % 2 == 0 && m.IsDrawingSuspended()) continue;
            (void)m.BuildDrawProperties();
            const auto block = m.GetDrawProperties();
            const auto layer = m.GetDrawInterface();
            if (!layer) continue;
            picture.fill(Qt::white);
            QPainter painter(&picture);
            (void)layer->Draw(&painter, ctx, block, {});
            ++draws;
        }
    });

    int notices = 0;
    int readouts = 0;
    for (int load = 0; load < 50; ++load) {
        ASSERT_EQ(m.StartWeatherLoad(files[(load + 1) % 2], [&] { ++notices; }), com::S_OK);
        // Read out while the load runs, then wait for its notice.
        while (notices <= load) {
            if (const auto r = readout(m, point)) {
                ++readouts;
                EXPECT_TRUE(*r == expected[0] || *r == expected[1]) << r->first << " " << r->second;
            }
            ASSERT_TRUE(orveld::testing::waitUntil([&] { return notices > load || !m.IsDrawingSuspended(); }, orveld::testing::scaledMs(60000)))
                << "load " << load << " did not end";
            if (!m.IsDrawingSuspended()) ASSERT_TRUE(orveld::testing::waitUntil([&] { return notices > load; }, orveld::testing::scaledMs(60000))) << "notice of load " << load;
        }
        EXPECT_EQ(m.LoadedWeatherFile(), files[(load + 1) % 2]);
    }
    stop = true;
    drawing.join();
    EXPECT_EQ(notices, 50);
    EXPECT_GT(draws.load(), 0);
    EXPECT_GT(readouts, 0);
    EXPECT_EQ(readout(m, point), expected[0]);   // the last load was the first file
}

}  // namespace
}  // namespace orveld
