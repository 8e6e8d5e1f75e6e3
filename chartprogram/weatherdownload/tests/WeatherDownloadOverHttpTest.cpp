// The whole road of a forecast at chart-engine version 500: the manager on the program's own control,
// a GRIB filter service on 127.0.0.1 serving the public test data, the request followed by the window's
// timer calls to its end, the reply described in "winfo" and loaded by the weather component as one data
// set; and a request that cannot be served ends in the control's failed state.
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"
#include "platform/os/Registry.h"
#include "platform/weather/WeatherComponent.h"
#include "platform/weather/WeatherTypes.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace orveld {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

class WeatherDownloadOverHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        service.serveTestGrib();
        ASSERT_FALSE(service.body.isEmpty());
        manager = std::make_unique<WeatherDLManager>([] { return dcam::CreateDCAMControl(); });
        ASSERT_EQ(manager->Init(), 0) << manager->LastError;
        // The connection page's work: the local service, no proxy, handed to the control and saved.
        manager->Config.ProtocolType = 1;
        manager->Config.HttpHost = service.host();
        manager->Config.HTTPProxyType = 1;
        ASSERT_EQ(manager->SetConfig(), 0) << manager->LastError;
    }
    void TearDown() override { manager.reset(); }

    // The window's timer: polls until the request has ended; the result of the last poll.
    // Product 1 over the North Sea and beyond, one day every six hours.
    static WeatherRequest oneDayRequest(std::vector<std::int32_t> parameters)
    {
        WeatherRequest request;
        WeatherRequestProduct p;
        p.Id = 1;
        p.Period = 1;
        p.TimeStep = 6;
        p.North = 60;
        p.South = 40;
        p.West = -20;
        p.East = 10;
        p.ObjectIds = std::move(parameters);
        request.Products.push_back(p);
        return request;
    }
    std::int32_t follow()
    {
        std::int32_t result = 0;
        bool pending = true;
        EXPECT_TRUE(orveld::testing::waitUntil(
            [&] {
                result = manager->TimerMethod(pending);
                return !pending;
            },
            orveld::testing::kWaitMs, "the weather request to end"));
        manager->RequestActive = manager->SubRequestActive = false;
        return result;
    }

    EngineVersion version{500};
    orveld::testing::TempProgramFolder home;
    GribService service;
    std::unique_ptr<WeatherDLManager> manager;
};

TEST_F(WeatherDownloadOverHttpTest, SubscriptionThenForecastAreReceivedDescribedAndLoaded)
{
    EXPECT_EQ(manager->Config.HttpHost, service.host());
    ASSERT_EQ(manager->RequestSubscription(), 0) << manager->LastError;
    EXPECT_EQ(follow(), 0) << manager->LastError;
    ASSERT_TRUE(ReadSubscriptionFile(manager->Subscription, home.path() / "Weather" / "Subscription" / "Subscription.xml"));
    ASSERT_EQ(manager->Subscription.products.count(1), 1u);
    EXPECT_EQ(service.gets, 1);   // the subscription looked whether the data centre answers
    service.gets = 0;

    ASSERT_EQ(manager->RequestData(oneDayRequest({1, 2})), 0) << manager->LastError;
    EXPECT_EQ(follow(), 0) << manager->LastError;
    EXPECT_EQ(service.gets, 5);   // hours 0, 6, 12, 18 and 24
    ASSERT_EQ(manager->NewWeatherFiles.size(), 1u);
    const WeatherFileInfo& info = manager->NewWeatherFiles[0];
    EXPECT_EQ(info.FileName, (home.path() / "Weather" / "WeatherGeoDBs" / manager->Request.Id).string());
    EXPECT_EQ(info.Name, "GFS");
    EXPECT_EQ(info.Objects.size(), 2u);
    EXPECT_TRUE(fs::exists(home.path() / "Weather" / "winfo" / (manager->Request.Id + ".winfo")));
    weather::WeatherComponent component;
    EXPECT_EQ(component.SetProperty(weather::kPropLoadAny, com::Variant::fromString(info.FileName)), com::S_OK);
    com::Variant count;
    ASSERT_EQ(component.GetProperty(weather::kPropParamCount, &count), com::S_OK);
    EXPECT_GT(*count.toInt32(), 0);
}

TEST_F(WeatherDownloadOverHttpTest, AnErrorPageEndsInTheFailedStateWithoutADescription)
{
    ASSERT_EQ(manager->RequestSubscription(), 0);
    EXPECT_EQ(follow(), 0);
    service.body = "<html><body>Service unavailable</body></html>";
    ASSERT_EQ(manager->RequestData(oneDayRequest({1})), 0);
    // The failed state keeps the request pending below 100 percent; the window shows its state and text.
    ASSERT_TRUE(orveld::testing::waitUntil(
        [&] {
            bool pending = true;
            (void)manager->TimerMethod(pending);
            return manager->Response.State == 4;
        },
        orveld::testing::kWaitMs, "the failed state"));
    EXPECT_LT(manager->Response.Percentage, 100);
    EXPECT_FALSE(manager->Response.Error.empty());
    EXPECT_TRUE(manager->NewWeatherFiles.empty());
    EXPECT_FALSE(fs::exists(home.path() / "Weather" / "winfo" / (manager->Request.Id + ".winfo")));
}

// "Subscription" ordered on the program's own control at each form of the documents: the older form below
// chart-engine version 405, the newer from 405, with the reply format from 500. The state documents the
// control hands back are read in the form the request was written in, and the subscription arrives.
TEST(WeatherSubscriptionOnTheOwnControl, ArrivesAtEveryChartEngineVersion)
{
    for (const std::int32_t engine : {402, 404, 405, 500, 502}) {
        SCOPED_TRACE(engine);
        EngineVersion version{engine};
        orveld::testing::TempProgramFolder home;
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        WeatherDLManager manager([] { return dcam::CreateDCAMControl(); });
        ASSERT_EQ(manager.Init(), 0) << manager.LastError;
        // Carried by hand: the subscription is answered at once, whatever data centre the older
        // configuration forms name (over HTTP it would first have to reach it).
        manager.Config.ProtocolType = 5;
        ASSERT_EQ(manager.SetConfig(), 0) << manager.LastError;
        ASSERT_EQ(manager.RequestSubscription(), 0) << manager.LastError;
        std::int32_t result = 0;
        bool pending = true;
        ASSERT_TRUE(orveld::testing::waitUntil(
            [&] {
                result = manager.TimerMethod(pending);
                return !pending;
            },
            orveld::testing::kWaitMs, "the subscription request to end"))
            << manager.SubRequest.Error;
        EXPECT_EQ(result, 0) << manager.LastError;
        EXPECT_EQ(manager.LastError, "");
        EXPECT_EQ(manager.SubRequest.Percentage, 100);
        EXPECT_TRUE(ReadSubscriptionFile(manager.Subscription, home.path() / "Weather" / "Subscription" / "Subscription.xml"));
        EXPECT_EQ(manager.Subscription.products.count(1), 1u);
    }
}

}  // namespace
}  // namespace orveld
