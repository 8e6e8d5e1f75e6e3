// The demonstration data: the forecast moved to the present (read back by the overlay's own GRIB reader),
// the forecast file the weather window lists, the stand-in filter service answering the data-centre
// control's own HTTP transport, and the tide station cell read through the chart engine.
#include "testing/demodata/DemoForecast.h"
#include "testing/demodata/DemoTide.h"
#include "testing/demodata/FilterServiceFake.h"

#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/dcam/DcamControl.h"
#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamXml.h"
#include "platform/dcam/IDCAMControl.h"
#include "platform/dcam/tests/DcamTestSupport.h"
#include "platform/os/Clock.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherData.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace orveld::demo {
namespace {

namespace fs = std::filesystem;

constexpr double kWind = 4;   // the overlay's wind parameter
// 15 December 2026 00:00 UTC.
const double kRun = os::toDateValue(os::SystemTime{2026, 12, 2, 15, 0, 0, 0, 0});

const DemoForecast& forecast()
{
    // One instance serves all the tests, so the files are read once. Loaded() is asked on each
    // call, so a load that failed is tried again by the next test. EXPECT_TRUE is used because
    // ASSERT_TRUE cannot stand in a function that returns a value.
    static DemoForecast f;
    if (!f.Loaded()) {
        std::string why;
        EXPECT_TRUE(f.Load({orveld::testing::testDataFolder() / "grib/gfs.grb",
                            orveld::testing::testDataFolder() / "grib/gfs.t12z.pgrbf120.2p5deg.grib2"},
                           &why))
            << why;
    }
    return f;
}

std::vector<std::shared_ptr<const weather::WeatherField>> decode(const std::string& bytes)
{
    std::vector<std::shared_ptr<const weather::WeatherField>> fields;
    EXPECT_EQ(weather::readGribBytes(bytes, fields), com::S_OK);
    return fields;
}

// Takes the first field of the type and gives nullptr when there is none, so callers assert the
// pointer before they use it.
std::shared_ptr<const weather::WeatherField> field(const std::vector<std::shared_ptr<const weather::WeatherField>>& fields, int type)
{
    for (const auto& f : fields)
        if (f->type == type) return f;
    return nullptr;
}

TEST(DemoForecast, MessagesCarryTheRunAndHourAndTheWeatherMoves)
{
    // The order is north, south, west, east: 10 S to 50 S and 40 E to 90 E.
    const DemoArea area{-10, -50, 40, 90};
    std::string why;
    std::string bytes;
    // GRIB messages are self-contained, so the three hours can simply be appended and decoded as
    // one file. Each field then gathers three times: hour 6 is 0.25 day after the run, hour 48 is
    // 2.0 days.
    for (int h : {0, 6, 48}) {
        const auto m = forecast().Messages(kRun, h, {DemoField::WindU, DemoField::WindV, DemoField::Pressure}, &area, &why);
        ASSERT_TRUE(m) << why;
        bytes += *m;
    }
    const auto fields = decode(bytes);
    const auto wind = field(fields, static_cast<int>(kWind));
    const auto pressure = field(fields, 1);
    ASSERT_TRUE(wind && pressure);
    ASSERT_EQ(wind->times.size(), 3u);
    EXPECT_NEAR(wind->times[0], kRun, 1e-6);
    EXPECT_NEAR(wind->times[1], kRun + 0.25, 1e-6);
    EXPECT_NEAR(wind->times[2], kRun + 2.0, 1e-6);
    // The grid is cut to the area: 40..90 E and 10..50 S every 2.5 degrees.
    EXPECT_EQ(wind->grid->ni, 21);
    // Both edges count as nodes: 50 / 2.5 + 1 = 21 columns and 40 / 2.5 + 1 = 17 rows.
    EXPECT_EQ(wind->grid->nj, 17);
    // An area smaller than one cell of the grid gets the four nodes around it.
    const DemoArea small{-30.1, -34.8, 56.8, 57.4};
    // The cut goes outwards to the next nodes. 56.8..57.4 E lies between 55 and 57.5, which gives
    // 2 columns; 30.1..34.8 S reaches out to 30, 32.5 and 35, which gives 3 rows. A cut inwards
    // would leave no column, and the sample at 57.0 E could not be interpolated.
    const auto tiny = forecast().Messages(kRun, 0, {DemoField::Pressure}, &small, &why);
    ASSERT_TRUE(tiny) << why;
    const auto tinyFields = decode(*tiny);
    ASSERT_FALSE(tinyFields.empty());
    EXPECT_EQ(tinyFields.front()->grid->ni, 2);
    EXPECT_EQ(tinyFields.front()->grid->nj, 3);
    EXPECT_TRUE(weather::sampleField(*tinyFields.front(), kRun, -32.5, 57.0));
    // Pressure in a plausible range at the voyage, and different two days on.
    const auto p0 = weather::sampleField(*pressure, kRun, -32.5, 61.0);
    // The same position two days later. The values are in Pa, so the limits below are 950 and 1050
    // hPa, and a difference above 10 Pa (0.1 hPa) shows that the later hour is not a copy of the
    // first.
    const auto p2 = weather::sampleField(*pressure, kRun + 2.0, -32.5, 61.0);
    ASSERT_TRUE(p0 && p2);
    EXPECT_GT((*p0)[0], 95000.0);
    EXPECT_LT((*p0)[0], 105000.0);
    EXPECT_GT(std::fabs((*p2)[0] - (*p0)[0]), 10.0);
}

TEST(DemoForecast, AValidTimeHasTheSameWeatherWhateverTheRun)
{
    const DemoArea area{0, -40, 50, 70};
    std::string why;
    // Hour 12 of the 00 UTC run and hour 6 of the 06 UTC run are both valid at noon, kRun + 0.5.
    // The pressures may differ by 5 Pa at most, so a newer run does not make the weather jump.
    const auto early = forecast().Messages(kRun, 12, {DemoField::Pressure}, &area, &why);
    const auto late = forecast().Messages(kRun + 0.25, 6, {DemoField::Pressure}, &area, &why);
    ASSERT_TRUE(early && late) << why;
    const auto a = decode(*early), b = decode(*late);
    ASSERT_FALSE(a.empty() || b.empty());
    const auto va = weather::sampleField(*a.front(), kRun + 0.5, -32.5, 61.0);
    const auto vb = weather::sampleField(*b.front(), kRun + 0.5, -32.5, 61.0);
    ASSERT_TRUE(va && vb);
    EXPECT_NEAR((*va)[0], (*vb)[0], 5.0);
}

TEST(DemoForecast, RefusesAnEmptyAreaAndAFileWithoutWind)
{
    std::string why;
    // North and south are both 10, so the area has no height although it has a width.
    const DemoArea none{10, 10, 1, 2};
    EXPECT_FALSE(forecast().Messages(kRun, 0, {DemoField::WindU}, &none, &why));
    EXPECT_NE(why.find("empty"), std::string::npos);
    // A separate object, because a failed Load on the shared forecast could spoil it for the tests
    // that follow.
    DemoForecast other;
    EXPECT_FALSE(other.Load({orveld::testing::testDataFolder() / "grib/regular_latlon_surface.grib2"}, &why));
    EXPECT_NE(why.find("10u"), std::string::npos) << why;
    EXPECT_FALSE(other.Load({"/nonexistent.grb"}, &why));
    EXPECT_NE(why.find("not found"), std::string::npos);
}

TEST(DemoForecast, WrittenFileIsListedCoversTheDaysAndReplacesOnlyEarlierDemonstrationForecasts)
{
    orveld::testing::TempProgramFolder home;
    // A forecast the user downloaded stays; yesterday's demonstration forecast goes.
    const fs::path weather = home.path() / "Weather";
    fs::create_directories(weather / "winfo");
    // The content is no GRIB data, since this test looks only at whether the file is still there.
    // Its name has the same form as a demonstration forecast's, so the form of the name alone
    // cannot decide what is removed.
    std::ofstream(weather / "2026-12-10_06-00-00_GFS.prognosis.grb") << "user's";
    WeatherFileInfo user;
    user.FileName = (weather / "2026-12-10_06-00-00_GFS.prognosis.grb").string();
    user.Description = "NOAA GFS global atmosphere, 0.25 degree";
    ASSERT_TRUE(user.SaveToFile(weather / "winfo" / "2026-12-10_06-00-00_GFS.winfo"));

    const DemoArea area = DemoForecastArea();
    bool written = false;
    std::string why;
    // Written at noon on 14 December, yet the file is named after 00 UTC of that day. It is the
    // earlier demonstration forecast that the next call has to replace.
    ASSERT_TRUE(WriteDemoForecast(home.path(), forecast(), kRun - 1.0 + 0.5, 1, 12, area, &written, &why)) << why;
    EXPECT_TRUE(written);
    // Written at 14:24 on 15 December with 2 days at 6 hours. Both the forecast file of the 14th
    // and its description must go, or the weather window would list one without the other.
    ASSERT_TRUE(WriteDemoForecast(home.path(), forecast(), kRun + 0.6, 2, 6, area, &written, &why)) << why;
    EXPECT_TRUE(written);
    EXPECT_FALSE(fs::exists(weather / "2026-12-14_00-00-00_GFS.prognosis.grb"));
    EXPECT_FALSE(fs::exists(weather / "winfo" / "2026-12-14_00-00-00_GFS.winfo"));
    EXPECT_TRUE(fs::exists(weather / "2026-12-10_06-00-00_GFS.prognosis.grb"));
    EXPECT_TRUE(fs::exists(weather / "winfo" / "2026-12-10_06-00-00_GFS.winfo"));

    WeatherFileInfo info;
    ASSERT_TRUE(info.LoadFromFile(weather / "winfo" / "2026-12-15_00-00-00_GFS.winfo"));
    EXPECT_EQ(info.FileName, (weather / "2026-12-15_00-00-00_GFS.prognosis.grb").string());
    EXPECT_EQ(info.Name, "GFS");
    EXPECT_EQ(info.Period, 2);
    EXPECT_EQ(info.TimeStep, 6);
    // The start is the 00 UTC run and not the 14:24 at which the file was written.
    EXPECT_NEAR(info.StartDate, kRun, 1e-6);
    std::vector<std::shared_ptr<const weather::WeatherField>> fields;
    ASSERT_EQ(weather::readGribFile(info.FileName, fields), com::S_OK);
    const auto wind = field(fields, static_cast<int>(kWind));
    ASSERT_TRUE(wind);
    ASSERT_EQ(wind->times.size(), 9u);   // 0 to 48 hours every 6
    EXPECT_NEAR(wind->times.back(), kRun + 2.0, 1e-6);
    // Hour 31.2 lies between the steps at 30 and 36 hours, and the position lies off the nodes, so
    // the sample needs interpolation in time and in space.
    EXPECT_TRUE(weather::sampleField(*wind, kRun + 1.3, -32.49, 61.08));

    // The same day again: kept as it is.
    ASSERT_TRUE(WriteDemoForecast(home.path(), forecast(), kRun + 0.9, 2, 6, area, &written, &why)) << why;
    // The call at 21:36 succeeds without writing. The flag was still true from the call before, so
    // this also shows that WriteDemoForecast resets it.
    EXPECT_FALSE(written);
}

// The data-centre control's own HTTP transport against the stand-in: the request completes, the product
// file holds the request's hours of the newest run, and what the stand-in cannot serve is refused.
TEST(FilterServiceFake, TheWeatherDownloadCompletesAgainstTheStandIn)
{
    orveld::testing::FakeClock clock(os::SystemTime{2026, 12, 2, 15, 20, 0, 5, 0});
    os::setClockForTesting(&clock);
    // The service takes its time from the clock set above, 20:00:05 on 15 December. That decides
    // which run is the newest it offers, here the one of 18 UTC.
    FilterServiceFake service(forecast(), [] { return os::toDateValue(os::clock().nowUtc()); });
    // Port 0 lets the system pick a free port, so tests can run side by side; Port() gives the
    // chosen one for the host address below.
    ASSERT_TRUE(service.Listen(0)) << service.Error();
    orveld::testing::TempProgramFolder home;
    const fs::path folder = home.path() / "Weather" / "DCAM";
    auto c = dcam::CreateDCAMControl();
    ASSERT_EQ(c->Init(u"{SYSTEM}", dcam::ToUtf16(folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
    const std::string host = "http://127.0.0.1:" + std::to_string(service.Port());
    ASSERT_EQ(c->SetConfiguration(dcam::ToUtf16(dcam::test::Configuration({{"ProtocolType", "1"}, {"HttpHost", host}, {"HTTPProxyType", "1"}}))),
              com::S_OK);
    ASSERT_EQ(c->SendRequest(dcam::ToUtf16(dcam::test::NewerRequest())), com::S_OK);
    dcam::RequestDocument state;
    // Polls until the request ends either way. A failed request also ends the wait, so the
    // assertion after it reports the request's own error instead of a timeout. A response that
    // cannot be parsed becomes an empty document, and the wait goes on.
    ASSERT_TRUE(orveld::testing::waitUntil(
        [&] {
            std::u16string text;
            if (c->PeekResponse(text) != com::S_OK) return false;
            state = dcam::ParseRequestDocument(dcam::test::Answer(text)).value_or(dcam::RequestDocument{});
            return state.state == dcam::kStateComplete || state.state == dcam::kStateFailed;
        },
        orveld::testing::kWaitMs, "the request to end"));
    ASSERT_EQ(state.state, dcam::kStateComplete) << state.error;
    const fs::path target = home.path() / "Weather" / "WeatherGeoDBs" / dcam::test::kRequestId;
    std::u16string doc = dcam::ToUtf16(dcam::test::NewerRequest());
    ASSERT_EQ(c->GetResponse(doc, dcam::ToUtf16(target.string())), com::S_OK);
    std::vector<std::shared_ptr<const weather::WeatherField>> fields;
    ASSERT_EQ(weather::readGribFolder(target, fields), com::S_OK);
    const auto wind = field(fields, static_cast<int>(kWind));
    ASSERT_TRUE(wind);
    const double run18 = kRun + 0.75;
    ASSERT_EQ(wind->times.size(), 5u);   // a day at 6 hours from the 18 UTC run
    EXPECT_NEAR(wind->times.front(), run18, 1e-6);
    EXPECT_TRUE(field(fields, 1));
    EXPECT_TRUE(weather::sampleField(*wind, run18, 50.0, 0.0));   // inside the request's area (-20..10 E, 40..60 N)
    // This position is outside the requested area, so a value here would mean that the area was
    // not passed on to the service or not applied by it.
    EXPECT_FALSE(weather::sampleField(*wind, run18, -32.5, 61.0));
    // One answer for each forecast hour: 0, 6, 12, 18 and 24.
    EXPECT_EQ(service.Answered(), 5);
    // The control is released while the fake clock is still set, so it does not live on into the
    // real time.
    c.reset();
    os::setClockForTesting(nullptr);

    struct Refused {
        const char* query;
        const char* why;
    };
    // Each query has one thing wrong and the rest in order, so the text of the reply shows which
    // check refused it: a run in the future, a variable the forecast lacks, a file name that does
    // not fit the run, and a left edge east of the right one.
    const Refused refused[] = {
        {"dir=/gfs.20261216/00/atmos&file=gfs.t00z.pgrb2.0p25.f000&var_UGRD=on&lev_10_m_above_ground=on", "not out yet"},
        {"dir=/gfs.20261215/18/atmos&file=gfs.t18z.pgrb2.0p25.f000&var_TMP=on&lev_2_m_above_ground=on", "none of the variables"},
        {"dir=/gfs.20261215/18/atmos&file=x&var_UGRD=on&lev_10_m_above_ground=on", "no such run folder"},
        {"dir=/gfs.20261215/18/atmos&file=gfs.t18z.pgrb2.0p25.f000&var_UGRD=on&lev_10_m_above_ground=on&leftlon=5&rightlon=1", "empty"},
    };
    // The time is fixed at 21:36 on 15 December, when the 18 UTC run is out and the one of the
    // 16th is not. Answer is called directly, so this service never listens and the host in the
    // address does not matter.
    FilterServiceFake later(forecast(), [] { return kRun + 0.9; });
    for (const auto& r : refused) {
        SCOPED_TRACE(r.query);
        const auto reply = later.Answer(QUrl(QString("http://h/cgi-bin/filter_gfs_0p25.pl?") + r.query));
        EXPECT_EQ(reply.status, 404);
        EXPECT_TRUE(reply.body.contains(r.why)) << reply.body.toStdString();
    }
}

TEST(DemoTide, TheStationHasHeightsAroundTheDateAndReadsFromTheChartDatabase)
{
    const double now = kRun + 0.4;
    const auto series = chartengine::ParseTideSeries(DemoTideSeries(now));
    ASSERT_TRUE(series);
    // The series must reach back at least 6.5 hours and forward at least 59 days, and end before
    // day 61. A failure prints the offset from now in days.
    for (double t : {now - 6.5, now, now + 1.0, now + 59.0}) EXPECT_TRUE(chartengine::TideHeightAt(series->events, t)) << t - now;
    EXPECT_FALSE(chartengine::TideHeightAt(series->events, now + 61.0));
    // Two high waters a day, alternating with low waters.
    const auto today = chartengine::TideEventsOn(series->events, std::floor(now));
    // High and low waters follow each other about 6.2 hours apart, so a calendar day holds three
    // or four of them depending on when the first one falls.
    EXPECT_GE(today.size(), 3u);
    EXPECT_LE(today.size(), 4u);
    for (std::size_t i = 1; i < today.size(); ++i) EXPECT_NE(today[i].high, today[i - 1].high);

    orveld::testing::TempProgramFolder home;
    const fs::path cell = home.path() / "cells" / "AA4TIDE1.000";
    std::string why;
    ASSERT_TRUE(WriteDemoTideCell(orveld::testing::testDataFolder() / "enc/s58/datasets/AA400009/ENC_ROOT/AA400009.000", cell, now, &why))
        << why;
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    ASSERT_EQ(db->Open(home.path() / "Charts" / "Tide", "Tide"), com::S_OK);
    ASSERT_EQ(db->ImportCell(cell).result, com::S_OK) << db->LastError();
    chartengine::ObjectSelection selection;
    // The class filter must find exactly one object, the station; a second one would mean that the
    // source cell's own content came through as well.
    selection.classes = std::set<std::int32_t>{142};
    const auto stations = db->SelectObjects(selection);
    ASSERT_TRUE(stations);
    ASSERT_EQ(stations->size(), 1u);
    const auto& s = stations->front();
    EXPECT_EQ(s.attributeText(chartengine::kAttrObjectName), kDemoTideStation);
    // The series travels through the cell as the text of attribute 162. It goes through the same
    // parser as the text taken directly from DemoTideSeries above, so a loss in writing or
    // importing the cell shows up here.
    const auto read = chartengine::ParseTideSeries(s.attributeText(162));
    ASSERT_TRUE(read);
    EXPECT_TRUE(chartengine::TideHeightAt(read->events, now));
    EXPECT_TRUE(s.pointGeometry());
    // Closed while its folder still exists, as home is destroyed only at the end of the test.
    db->Close();
}

}  // namespace
}  // namespace orveld::demo
