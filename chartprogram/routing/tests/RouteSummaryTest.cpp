/*
 * Checks the summary that sets one or two loaded results side by side. Each test writes a response
 * and its request to disk, loads them into slot 1 or 2, and then reads four parallel lists:
 * labels, the two value columns and the marks. A mark of 1 or 2 names the better column, 0
 * neither, and -1 stands on a blank separator row. Rows are mostly found by label, because which
 * of them appear depends on the data.
 */
#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;

class RouteSummaryFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    std::vector<std::string> labels, first, second;
    std::vector<int> marks;

    bool load(const SWRouting::Response& r, const SWRouting::Request& q, int slot)
    {
        // Each slot has its own file name, so loading the second result does not overwrite the
        // files of the first.
        const std::string name = slot == 1 ? "00000000-0000-0000-0000-000000000001" : "00000000-0000-0000-0000-000000000002";
        return manager.LoadResponseFile(writePair(home.path() / "Routing", r, &q, name), slot);
    }
    // A result whose legs burn MDO at the given rate (t/24h).
    static std::unique_ptr<SWRouting::Response> burning(double rate, int requestType = 1, int lastHour = 12)
    {
        // Only the last waypoint's time varies. Departure is at 00:00, so lastHour is also the
        // duration in hours, and a rate of 24 t/24h burns as many tonnes.
        auto wps = fourWaypoints();
        char time[24];
        std::snprintf(time, sizeof time, "2024-05-01T%02d:00:00", lastHour);
        wps[3].time = time;
        auto r = response(wps, 3, requestType);
        for (int i = 0; i < 4; ++i) r->evaluatedRoute->GetPerformanceWaypoint(i)->LegPerformance->DORate = rate;
        return r;
    }
    int row(const std::string& label) const
    {
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == label) return static_cast<int>(i);
        // With -1 a test can assert that a row is absent, as it does for "MDO saved" with a single
        // result.
        return -1;
    }
    bool summary() { return manager.GetRouteSummary(labels, first, marks, second); }
};

// Without route data the lists must stay as the caller left them, unlike the error case further
// down, which fills them.
TEST_F(RouteSummaryFixture, NothingWithoutRouteData)
{
    labels = {"kept"};
    EXPECT_FALSE(summary());
    EXPECT_EQ(labels, std::vector<std::string>{"kept"});
}

// A result alone in slot 2 moves into the first column but keeps its own number in the title.
TEST_F(RouteSummaryFixture, OneResultAlone)
{
    ASSERT_TRUE(load(*burning(24), *request(), 2));
    ASSERT_TRUE(summary());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(first[0], "Route 2 (Evaluated)");
    EXPECT_EQ(first[row("Route name")], "Test route");
    EXPECT_EQ(first[row("MDO cons.")], "12.0 t");
    EXPECT_EQ(first[row("MDO rate")], "24.0 t/24h (avg)");
    EXPECT_EQ(row("MDO saved"), -1);
    EXPECT_EQ(first[row("Duration")], "12.0 hours");
    EXPECT_EQ(first[row("Departure")], RouteDateTimeText(*ParseXmlDateTime("2024-05-01T00:00:00")));
    for (int m : marks) EXPECT_EQ(m, 0);
}

// A tie in consumption marks the second column, while the saving of zero is shown and marked in
// the first.
TEST_F(RouteSummaryFixture, EqualConsumptionMarksTheSecondThenSavesNothing)
{
    ASSERT_TRUE(load(*burning(24), *request(), 1));
    ASSERT_TRUE(load(*burning(24), *request(), 2));
    ASSERT_TRUE(summary());
    ASSERT_EQ(second.size(), labels.size());
    EXPECT_EQ(first[0], "Route 1 (Evaluated)");
    EXPECT_EQ(second[0], "Route 2 (Evaluated)");
    const int cons = row("MDO cons.");
    ASSERT_GE(cons, 0);
    EXPECT_EQ(marks[cons], 2);
    EXPECT_EQ(marks[cons + 1], 2);
    EXPECT_EQ(labels[cons + 2], "MDO saved");
    EXPECT_EQ(marks[cons + 2], 1);
    EXPECT_EQ(first[cons + 2], "0.0 t  (0.0 %)");
    EXPECT_EQ(second[cons + 2], "");
}

// Over 12 hours the rates of 30 and 24 burn 15 and 12 tonnes. The 3 tonnes saved are given as a
// share of the dearer route, 3 / 15 = 20 %, and stand in the column of the cheaper one.
TEST_F(RouteSummaryFixture, SavingOfTheCheaperRoute)
{
    ASSERT_TRUE(load(*burning(30), *request(), 1));
    ASSERT_TRUE(load(*burning(24), *request(), 2));
    ASSERT_TRUE(summary());
    const int saved = row("MDO saved");
    EXPECT_EQ(marks[saved], 2);
    EXPECT_EQ(second[saved], "3.0 t  (20.0 %)");
    EXPECT_EQ(first[saved], "");
}

TEST_F(RouteSummaryFixture, ZeroDurationLeavesRateAndSpeedEmpty)
{
    auto r = burning(24, 1, 0);   // arrives when it departs
    // The total is set directly because a voyage of zero hours burns nothing by rate. Consumption
    // can then still be shown, while a rate or a speed would need a division by the duration.
    r->evaluatedRoute->TotalFuelConsumptionDO = 5;
    r->evaluatedRoute->HasTotalFuelConsumptionDO = 1;
    ASSERT_TRUE(load(*r, *request(), 1));
    ASSERT_TRUE(summary());
    ASSERT_GE(row("MDO rate"), 0);
    EXPECT_EQ(first[row("MDO cons.")], "5.0 t");
    EXPECT_EQ(first[row("MDO rate")], "");
    EXPECT_EQ(first[row("Avg. speed")], "");
    EXPECT_EQ(first[row("Duration")], "");
}

TEST_F(RouteSummaryFixture, PriorityMarksArrivalAndDuration)
{
    auto q1 = request(12, 1);
    // The target lies 30 minutes from both arrivals, 12:00 and 13:00, so this is a tie.
    q1->optSettings->SetTargetArrivalTime("2024-05-01T12:30:00");
    ASSERT_TRUE(load(*burning(24, 3, 12), *q1, 1));
    ASSERT_TRUE(load(*burning(24, 3, 13), *request(12, 0), 2));
    ASSERT_TRUE(summary());
    EXPECT_EQ(first[0], "Route 1 (Optimized)");
    EXPECT_EQ(marks[row("Arrival")], 2);   // equally far from the target: the second
    EXPECT_EQ(marks[row("Duration")], 0);

    auto q2 = request(12, 2);
    // Only slot 1 is loaded again; slot 2 keeps its 13-hour result. The new priority moves the
    // mark from arrival to duration.
    ASSERT_TRUE(load(*burning(24, 4, 12), *q2, 1));
    ASSERT_TRUE(summary());
    EXPECT_EQ(marks[row("Arrival")], 0);
    EXPECT_EQ(marks[row("Duration")], 1);   // 12 hours against 13
}

// An unknown type passes loading and is refused only by the summary, which returns false but
// leaves a message in the lists for display.
TEST_F(RouteSummaryFixture, UnknownRequestTypeIsAnError)
{
    ASSERT_TRUE(load(*burning(24, 0), *request(), 1));
    EXPECT_FALSE(summary());
    EXPECT_EQ(labels, std::vector<std::string>{"Error"});
    EXPECT_EQ(first, std::vector<std::string>{"Unexpected request type"});
}

TEST_F(RouteSummaryFixture, LoadingConditionsAndOptimizerSettings)
{
    auto q = request(12, 4);
    auto loading = std::make_unique<SWRouting::BasicLoadingCondition>();
    loading->MeanDraught = 10.5;
    loading->Displacement = 50000;
    q->SetBasicLoadingCondition(std::move(loading));
    auto costs = std::make_unique<SWRouting::OptimizerExplicitCosts>();
    costs->DayCost = 20000;
    costs->HSFOCost = 450;
    q->optSettings->SetCosts(std::move(costs));
    q->optSettings->SetTargetArrivalTime("2024-05-02T00:00:00");
    q->optSettings->Accuracy = 1;
    ASSERT_TRUE(load(*burning(24, 3), *q, 1));
    ASSERT_TRUE(summary());
    // The two sections close the list, each behind an empty label. Rows appear also for values
    // that the test never sets, such as Trim and Late cost.
    const std::vector<std::string> expected = {"",         "Draught",  "Trim",       "Displacem.", "LCG",
                                               "TPI",      "",         "Priority",   "Target ETA", "Day cost",
                                               "Early cost", "Late cost", "HFO cost", "Accuracy"};
    EXPECT_EQ(std::vector<std::string>(labels.end() - 14, labels.end()), expected);
    EXPECT_EQ(first[row("Draught")], "10.50 m");
    EXPECT_EQ(first[row("Displacem.")], "50000.00 m3");
    EXPECT_EQ(first[row("Priority")], "Lowest total cost");
    EXPECT_EQ(first[row("Day cost")], "20000.0 cost/24hr");
    EXPECT_EQ(first[row("HFO cost")], "450.0 cost/tonne");
    EXPECT_EQ(first[row("Accuracy")], "High");
    EXPECT_EQ(marks[row("Draught") - 1], -1);

    // Loading conditions on the first request only: neither section appears, still a summary.
    ASSERT_TRUE(load(*burning(24, 3), *request(12, 4), 2));
    // Both sections need their data on both sides, so the list now ends with the last row of the
    // general part.
    ASSERT_TRUE(summary());
    EXPECT_EQ(labels.back(), "Avg. speed");
}

}  // namespace
}  // namespace orveld
