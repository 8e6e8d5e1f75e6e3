/*
 * Checks alarm conditions from their text form to the state given at points of a route. The first
 * test parses a condition string into sets of terms. The second feeds values to an interpreter one
 * at a time and checks the state after each. The third joins an interpreter and a one-field wind
 * data set through the route analyzer, which needs both set before it can analyze.
 */
#include <gtest/gtest.h>

#include "platform/weather/ConditionsInterpreter.h"
#include "platform/weather/RouteAnalyzer.h"
#include "platform/weather/WeatherComponent.h"

namespace orveld::weather {
namespace {

TEST(ConditionsInterpreter, ParsesTheConditionText)
{
    // "|" parts the sets and "&" the terms of one set; a term is type, attribute, relation, limit.
    // Here the first set has two terms and the second has one, so [0][1] is "10,25,>,4" and [1][0]
    // is "1,5,<,99000".
    const auto sets = parseAlarmExpression("4,15,>,12.869748&10,25,>,4.000000|1,5,<,99000.000000");
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 2u);
    EXPECT_EQ((*sets)[0].size(), 2u);
    EXPECT_EQ((*sets)[0][1].type, 10);
    EXPECT_EQ((*sets)[0][1].relation, ">");
    EXPECT_DOUBLE_EQ((*sets)[1][0].limit, 99000.0);
    // An empty text is a valid condition with no sets, not a parse failure.
    EXPECT_TRUE(parseAlarmExpression("")->empty());
    // An empty relation (a relation number outside 1..6 was stored) is read and never holds.
    const auto empty = parseAlarmExpression("1,5,,1000.000000");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(termHolds((*empty)[0][0], 0));
    // A term cut short, an unknown relation, letters in place of a number, and a separator with no
    // term beside it each refuse the whole text. So ">>" is refused where an empty relation is
    // taken.
    for (const char* bad : {"4,15,>", "4,15,>>,1", "a,15,>,1", "4,15,>,x", "4,15,>,1|", "&4,15,>,1"}) EXPECT_FALSE(parseAlarmExpression(bad)) << bad;
}

TEST(ConditionsInterpreter, StatesFollowTheValuesGiven)
{
    ConditionsInterpreter in;
    ASSERT_EQ(in.SetExpression("4,15,>,12.869748&10,25,>,4.000000|1,5,<,99000.000000"), com::S_OK);
    EXPECT_EQ(in.Inputs(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 15}, {10, 25}, {1, 5}}));
    struct Step {
        std::int32_t type, attribute;
        double value;
        std::int32_t state;
    };
    // In the second run 10.0 is not above 12.869748, so the first set is lost without its 10,25
    // value; the state stays unknown until 101000 fails the other set. In the last run 98000 meets
    // the second set, but the cyclone state given by 17,40 stays.
    const std::vector<std::vector<Step>> runs = {
        {{4, 15, 14.0, kAlarmUnknown}, {10, 25, 5.0, kAlarmOn}},                           // the first set holds
        {{4, 15, 10.0, kAlarmUnknown}, {1, 5, 101000, kAlarmNone}},                         // neither can hold
        {{1, 5, 98000, kAlarmOn}},                                                          // the second set alone
        {{4, 15, 14.0, kAlarmUnknown}, {17, 40, 30.0, kAlarmCyclone}, {1, 5, 98000, kAlarmCyclone}},
    };
    for (const auto& run : runs) {
        // Drops what the run before it gave: the first run ends in kAlarmOn, yet the second must
        // start from unknown.
        in.BeginEvaluation();
        for (const Step& s : run) {
            std::int32_t state = -1;
            ASSERT_EQ(in.AddValue(s.type, s.attribute, s.value, &state), com::S_OK);
            EXPECT_EQ(state, s.state) << s.type << "," << s.attribute << " = " << s.value;
        }
    }
    EXPECT_EQ(in.SetExpression("nonsense"), com::E_INVALIDARG);
    ASSERT_EQ(in.SetExpression(""), com::S_OK);
    std::int32_t state = -1;
    in.AddValue(4, 15, 40, &state);
    EXPECT_EQ(state, kAlarmNone);
}

// Wind from a data set of one uniform field: u = v = -speed/sqrt(2) (from the north-east).
std::shared_ptr<const WeatherDataSet> uniformWind(double speed, double time)
{
    auto grid = std::make_shared<GridGeometry>();
    grid->ni = 4;
    grid->nj = 3;
    grid->latitudes = {0, 10, 20};
    grid->firstLongitude = 0;
    grid->lonStep = 10;
    auto f = std::make_shared<WeatherField>();
    f->type = kTypeWind;
    f->grid = grid;
    f->times = {time};
    f->components = 2;
    // Both components carry the speed over the root of two, so their length is the speed again: 15
    // gives about -10.607 each.
    const float c = static_cast<float>(-speed / std::sqrt(2.0));
    f->data = {std::vector<float>(12, c), std::vector<float>(12, c)};
    return WeatherDataSet::make({f}, {});
}

struct SetData : IWeatherData {
    std::shared_ptr<const WeatherDataSet> set;
    com::HRESULT QueryValues(std::vector<WeatherValueQuery>& q) const override
    {
        // Dereferences the set unchecked, so it must be assigned before the first query.
        for (auto& one : q) one.value = set->value(one.type, one.attribute, one.time, one.latitude, one.longitude, one.extent);
        return com::S_OK;
    }
};

TEST(RouteAnalyzer, GivesTheStateAtEachPoint)
{
    auto data = std::make_shared<SetData>();
    data->set = uniformWind(15.0, 40000.0);
    auto in = std::make_shared<ConditionsInterpreter>();
    ASSERT_EQ(in->SetExpression("4,15,>,12.869748"), com::S_OK);
    RouteAnalyzer a;
    std::vector<RouteAnalysisPoint> none;
    EXPECT_EQ(a.Analyze(none), com::E_FAIL);   // nothing set yet
    // The role must fit the interface handed over: an interpreter is refused as the weather data.
    EXPECT_EQ(a.SetInterface(kRoleWeatherData, std::shared_ptr<IWeatherConditionsInterpreter>(in)), com::E_INVALIDARG);
    ASSERT_EQ(a.SetInterface(kRoleInterpreter, std::shared_ptr<IWeatherConditionsInterpreter>(in)), com::S_OK);
    ASSERT_EQ(a.SetInterface(kRoleWeatherData, std::shared_ptr<IWeatherData>(data)), com::S_OK);
    std::vector<RouteAnalysisPoint> points(3);
    points[0] = {40000.0, 5, 5, 10, 90, -1};
    points[1] = {40000.0, 50, 5, 10, 90, -1};      // off the grid
    points[2] = {40000.5, 5, 5, 10, 90, -1};       // off the forecast time
    ASSERT_EQ(a.Analyze(points), com::S_OK);
    EXPECT_EQ(points[0].result, kAlarmOn);
    EXPECT_EQ(points[1].result, kAlarmUnknown);
    EXPECT_EQ(points[2].result, kAlarmUnknown);
    // The analyzer shares this interpreter, so the new limit counts without setting the interface
    // again: 15 was above 12.869748 but is not above 20.
    ASSERT_EQ(in->SetExpression("4,15,>,20"), com::S_OK);
    ASSERT_EQ(a.Analyze(points), com::S_OK);
    EXPECT_EQ(points[0].result, kAlarmNone);
}

}  // namespace
}  // namespace orveld::weather
