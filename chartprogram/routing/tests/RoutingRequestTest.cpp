/*
 * Turns a small route and the values of the request page into request files, reads them back and
 * compares the parsed request with what was entered. SetUp leaves page, route and context in a
 * state that is accepted, and the tests change the part they are about. CreateRequestFile hands
 * the written file's name back in path, which sent() then opens, so sent() has to follow a
 * successful creation. The last two tests look at refused sends and at demo mode, where a prepared
 * answer takes the place of the request.
 */
#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;
namespace fs = std::filesystem;

class RequestFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    R_typ route{};
    RoutingRequestPage page;
    RoutingRequestContext context;
    std::string path;

    void SetUp() override
    {
        route.id = 42;
        route.count = 3;
        // Speeds are in tenths of a knot: 125 is read back as 12.5, and the 140 of waypoint 1 as
        // 14.0.
        route.def_speed = 125;
        for (int i = 0; i < 3; ++i) {
            // Longitude comes first, so the route runs east along 57 N from 10 E to 12 E.
            route.wp[static_cast<std::size_t>(i)].pos = GeoPoint{deg2nrm(10.0 + i), deg2nrm(57.0)};
            route.wp[static_cast<std::size_t>(i)].leg_dist = 32.5f;
            route.wp[static_cast<std::size_t>(i)].leg_course = 90.0f;
        }
        // Minutes here, hours in the request: 90 becomes a StoppageDuration of 1.5, and the delay
        // is what makes this waypoint a Stop.
        route.wp[1].delay = 90;
        route.wp[1].speed = 140;
        route.wp[1].leg_kind = 1;
        context.windowShown = true;
        context.requestPageActive = true;
        context.voduduFolder = home.path() / "vodudu";
        context.demoAnswersFolder = home.path() / "demo";
        context.now = 45540.5;   // 5 September 2024
        fs::create_directories(context.voduduFolder);
        // Dates are day numbers and times are fractions of a day: 45541 plus 0.25 is 6 September,
        // 06:00, the ETD expected below.
        page.departureDate = 45541.0;
        page.departureTime = 0.25;
        page.targetDate = 45545.0;
        page.targetTime = 1.5;   // only its time of day counts
    }
    // The request file written, read back.
    std::unique_ptr<SWRouting::Request> sent()
    {
        std::string text;
        // Null when the file can't be read, so a test asserts the result before it looks inside.
        if (!ReadExchangeFile(path, text)) return nullptr;
        xmlBStringContext in;
        in.AppendText(text);
        return SWRouting::TheSWRoutingAcceptor.AcceptRequest(&in);
    }
};

// The priority choice is left untouched, which gives request type 1 without optimizer settings.
// The route name is empty too, so one is made up from context.now: 5 September, not the departure
// on the 6th.
TEST_F(RequestFixture, EvaluationRequestOfTheRoute)
{
    ASSERT_TRUE(CreateRequestFile(page, route, context, path));
    const fs::path file(path);
    EXPECT_EQ(file.parent_path(), context.voduduFolder);
    EXPECT_EQ(file.extension(), ".req");
    EXPECT_TRUE(IsTicketText(file.stem().string()));
    std::ifstream in(file, std::ios::binary);
    char mark[2] = {};
    in.read(mark, 2);
    // The byte order mark of UTF-16, low byte first.
    EXPECT_EQ(std::string(mark, 2), "\xFF\xFE");
    auto q = sent();
    ASSERT_NE(q, nullptr);
    // The ticket is both the file name and the id inside the request; the two must agree.
    EXPECT_EQ(*q->requestID, file.stem().string());
    EXPECT_EQ(q->requestType, 1);
    EXPECT_EQ(q->optSettings, nullptr);
    ASSERT_NE(q->route, nullptr);
    EXPECT_EQ(*q->route->RouteId, "Route for evaluation 5. Sep");
    EXPECT_EQ(*q->route->ETD, "2024-09-06T06:00:00");
    EXPECT_DOUBLE_EQ(q->route->RouteSpeedSetting, 12.5);
    ASSERT_EQ(q->route->WaypointCount(), 3);
    const auto* w0 = xmlb::listAt(q->route->Waypoints, 0);
    const auto* w1 = xmlb::listAt(q->route->Waypoints, 1);
    const auto* w2 = xmlb::listAt(q->route->Waypoints, 2);
    EXPECT_NEAR(w0->Lat, 57.0, 1e-6);
    EXPECT_NEAR(w2->Lon, 12.0, 1e-6);
    EXPECT_EQ(w0->WaypointType, 1);   // User
    EXPECT_EQ(w1->WaypointType, 4);   // Stop
    EXPECT_DOUBLE_EQ(w1->StoppageDuration, 1.5);
    EXPECT_EQ(w0->LegIsSpeedOptimizable, 2);   // true
    EXPECT_EQ(w1->LegIsSpeedOptimizable, 1);   // its own speed
    EXPECT_DOUBLE_EQ(w1->LegSpeedSetting, 14.0);
    EXPECT_EQ(w1->LegType, 2);                 // great circle
    // Like waypoint 0 this one has no speed of its own, yet it reads 1 (false): being last
    // decides.
    EXPECT_EQ(w2->LegIsSpeedOptimizable, 1);   // the last waypoint
    EXPECT_EQ(w2->LegIsTrackOptimizable, 1);
    ASSERT_NE(w0->Time, nullptr);
    EXPECT_EQ(w0->Time->Nil, 1);
    EXPECT_EQ(q->basicLoadingCondition->HasNoOfContainersInStack, 0);
}

TEST_F(RequestFixture, OptimizerSettingsByChoice)
{
    page.values.edtReqFuelCosts = "450.5";
    page.values.chbReqMaxWaves = true;
    page.values.edtReqContainers = "12";
    page.edtReqRouteName = "My route";
    const struct {
        int choice;
        bool target;
        bool costs;
    } cases[] = {{1, true, false}, {2, false, false}, {3, false, false}, {4, true, true}};
    for (const auto& c : cases) {
        page.values.cmbReqPriority = c.choice;
        ASSERT_TRUE(CreateRequestFile(page, route, context, path));
        auto q = sent();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->requestType, 3);
        EXPECT_EQ(*q->route->RouteId, "My route");
        ASSERT_NE(q->optSettings, nullptr);
        EXPECT_EQ(q->optSettings->Priority, c.choice);
        // Neither the test nor SetUp enters these values: 8.0 and 16.0 are what an untouched page
        // sends.
        EXPECT_DOUBLE_EQ(q->optSettings->MaxWaveHeightConstraint, 8.0);
        EXPECT_DOUBLE_EQ(q->optSettings->MinSpeed, 16.0);
        EXPECT_EQ(q->optSettings->Accuracy, 1);           // "High"
        EXPECT_EQ(q->optSettings->GeographicSpread, 2);   // "Normal"
        EXPECT_EQ(q->optSettings->TargetArrivalTime != nullptr, c.target) << c.choice;
        if (c.target && q->optSettings->TargetArrivalTime) {
            EXPECT_EQ(*q->optSettings->TargetArrivalTime, "2024-09-10T12:00:00");
        }
        ASSERT_EQ(q->optSettings->Costs != nullptr, c.costs) << c.choice;
        if (c.costs) {
            const auto& k = *q->optSettings->Costs;
            // The single fuel price of the page fills all five cost fields.
            for (double v : {k.GasCost, k.HSDOCost, k.HSFOCost, k.LSDOCost, k.LSFOCost}) EXPECT_DOUBLE_EQ(v, 450.5);
        }
        EXPECT_DOUBLE_EQ(q->basicLoadingCondition->NoOfContainersInStack, 12);
    }
}

// One condition is broken at a time and then restored: too few waypoints, no id, request page not
// active. The fourth click, with everything back in place, shows that nothing else stood in the
// way.
TEST_F(RequestFixture, RefusedRequests)
{
    std::vector<std::string> messages;
    int hidden = 0;
    const RoutingInfoMessage message = [&](const std::string& a, const std::string&, int) { messages.push_back(a); };
    route.count = 1;
    btnReqSendClick(page, route, context, message, [&] { ++hidden; });
    route.count = 3;
    route.id = 0;   // drawn, not stored
    btnReqSendClick(page, route, context, message, [&] { ++hidden; });
    route.id = 42;
    context.requestPageActive = false;
    btnReqSendClick(page, route, context, message, [&] { ++hidden; });
    context.requestPageActive = true;
    btnReqSendClick(page, route, context, message, [&] { ++hidden; });
    EXPECT_EQ(messages, (std::vector<std::string>{"Request was not saved successfully", "Request was not saved successfully",
                                                  "Request was not saved successfully",
                                                  "Request has been created and sent to SeaWare."}));
    // The window hides after a refusal as well as after a success.
    EXPECT_EQ(hidden, 4);
}

TEST_F(RequestFixture, DemoModeCopiesThePreparedAnswer)
{
    context.demoMode = true;
    page.edtReqRouteName = "Case1 EU-US test";
    page.values.cmbReqPriority = 1;
    const std::string ticket = kDemoTickets[3];
    // The name is matched as a part of the text and without regard to case. The same name gives
    // entry 2 with 0 as second argument, while the request with choice 1 uses entry 3.
    EXPECT_EQ(DemoTicketFor("my case1 eu-us", 0), kDemoTickets[2]);
    EXPECT_EQ(DemoTicketFor("Europa - USA 4", 0), "");
    writeBytes(context.demoAnswersFolder / (ticket + ".prc"), "prc");
    writeBytes(context.demoAnswersFolder / (ticket + ".rsp"), "rsp");
    path.clear();
    ASSERT_TRUE(CreateRequestFile(page, route, context, path));
    // Success without a request file: path was cleared before the call and stays empty, because
    // the prepared pair was copied instead.
    EXPECT_EQ(path, "");
    EXPECT_TRUE(fs::exists(context.voduduFolder / (ticket + ".prc")));
    EXPECT_TRUE(fs::exists(context.voduduFolder / (ticket + ".rsp")));
    EXPECT_FALSE(fs::exists(context.voduduFolder / (ticket + ".req")));

    // Without the prepared reply the request is written too, under the demo ticket.
    fs::remove(context.demoAnswersFolder / (ticket + ".rsp"));
    ASSERT_TRUE(CreateRequestFile(page, route, context, path));
    EXPECT_EQ(fs::path(path).filename(), ticket + ".req");
}

}  // namespace
}  // namespace orveld
