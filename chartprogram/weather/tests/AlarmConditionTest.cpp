/*
 * Checks the text and number rules of alarm limits with exact values: a limit enters as stored
 * text or through Weather.ini, becomes terms grouped in sets, and leaves as save text, readable
 * text or an expression in base units. Sets and terms are built with a pointer to the
 * TWAlarmCondition that owns them, so the owner is declared before them. Where a set's text
 * depends on the loaded data, SetPresentTypes comes first and CheckAvailable second. Further tests
 * cover the units offered, the view properties of the weather objects and the rounding of date
 * values to whole seconds.
 */
#include "chartprogram/weather/AlarmCondition.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "chartprogram/weather/WeatherObjects.h"
#include "chartprogram/weather/WeatherTime.h"
#include "testing/TempProgramFolder.h"
#include "testing/WaitUntil.h"

namespace orveld {
namespace {

// A conversion goes through a base unit, which code 0 asks for directly. For Beaufort the relation
// picks the edge of the force: 5 gives 7.95 for relation 2, its lower edge, and 10.75 for
// relations 1 and 3, its upper edge. A fraction is dropped (5.7 counts as 5), and force 12 has one
// edge, 32.65. Going back, 10 lies between 7.95 and 10.75 and gives 5.
TEST(WeatherUnits, ConversionsFollowTheTable)
{
    struct Case {
        std::int32_t from;
        double value;
        std::int32_t to;
        std::int32_t relation;
        double expected;
    };
    // In the row from 2048 to 32 the target belongs to another quantity. The result is then the
    // plain base value, 10 ft = 3.048 m, and the call still succeeds.
    const Case cases[] = {
        {4, 0, 0, 0, 273.15},            {8, 32, 0, 0, 273.15},        {16, 273.15, 8, 0, 32.0},
        {256, 5, 0, 2, 7.95},            {256, 5, 0, 1, 10.75},        {256, 5, 0, 3, 10.75},
        {256, 5.7, 0, 2, 7.95},          {256, 12, 0, 2, 32.65},       {256, 12, 0, 1, 32.65},
        {256, 11, 0, 2, 28.45},          {256, 11, 0, 1, 32.65},       {128, 10, 256, 0, 5},
        {128, 32.65, 256, 0, 12},        {128, -1, 256, 0, 0},         {2048, 10, 2048, 0, 10},
        {2048, 10, 32, 0, 3.048},        {1, 1013.25, 2, 0, 760.0},    {65536, 101325, 1, 0, 1013.25},
        {32, 25, 0, 0, 12.869748},       {1, 990, 0, 0, 99000},        {8192, 1, 0, 0, 25.4},
    };
    for (const Case& c : cases) {
        // No row expects a negative result, so -1 left in place shows that the call did not write
        // its output.
        double out = -1;
        ASSERT_EQ(TWAlarmCondition::ConvertUnits(c.from, c.value, c.to, &out, c.relation), com::S_OK);
        // The tolerance is narrow enough to hold the knot factor in place: 25 kn must give
        // 12.8697, while a factor of 0.514444 would give 12.8611 and fail.
        EXPECT_NEAR(out, c.expected, 5e-3) << c.from << " " << c.value << " -> " << c.to << " rel " << c.relation;
    }
    EXPECT_EQ(TWAlarmCondition::ConvertUnits(1, 1, 2, nullptr, 0), com::E_INVALIDARG);
    EXPECT_EQ(TWAlarmCondition::SpeedToBeaufort(0.25), 1);
    // Upper edge of force 10, equal to the lower edge that the table expects for force 11, so
    // neighbouring forces leave no gap.
    EXPECT_EQ(TWAlarmCondition::BeaufortBound(10, true), 28.45);
    EXPECT_EQ(TWAlarmCondition::BeaufortBound(11, true), 32.65);
    EXPECT_EQ(TWAlarmCondition::GetUnitName(4, true), "\xB0" "C");
    EXPECT_EQ(TWAlarmCondition::GetUnitName(131072, false), "degrees");
    // 3 is the sum of the codes 1 and 2 but no code of its own. Unit codes are looked up whole,
    // and an unknown one gives an empty name.
    EXPECT_EQ(TWAlarmCondition::GetUnitName(3, true), "");
}

// The order of the codes is part of the contract, because the alarm editor offers them by
// position. A parameter without units, such as 2,5, still returns S_OK and adds nothing.
TEST(WeatherUnits, UnitsOfferedPerParameter)
{
    struct Case {
        TWAttribute parameter;
        std::vector<std::int32_t> codes;
    };
    const Case cases[] = {
        {{4, 15, ""}, {128, 32, 64, 256}}, {{4, 14, ""}, {131072}},  {{5, 15, ""}, {32, 128, 64, 512}},
        {{2, 5, ""}, {}},                  {{8, 28, ""}, {32768}},   {{10, 25, ""}, {1024, 2048}}, {{17, 40, ""}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names{"kept"};
        std::vector<std::int32_t> codes;
        ASSERT_EQ(TWAlarmCondition::GetUnits(&c.parameter, &names, &codes), com::S_OK);
        EXPECT_EQ(codes, c.codes) << c.parameter.type << "," << c.parameter.attribute;
        EXPECT_EQ(names.front(), "kept");   // appended, not replaced
    }
    std::vector<std::string> names;
    EXPECT_EQ(TWAlarmCondition::GetUnits(nullptr, &names, nullptr), com::E_INVALIDARG);
}

// Terms of a set are joined with & and sets with |, and the limits are written in base units
// whatever unit was entered: 25 kn becomes 12.869748 m/s and 990 hPa becomes 99000 Pa. The
// readable text keeps the entered unit.
TEST(WeatherAlarms, ConditionTextOfSets)
{
    TWAlarmCondition alarms;
    alarms.SetPresentTypes({4, 10, 1});
    TWAlarmSet a(&alarms);
    // Stored form: the active flag, then terms ended by semicolons, each with type, attribute,
    // relation, value and unit.
    ASSERT_TRUE(a.Parse("1;4,15,1,25.000000,32;10,25,1,4.000000,1024;"));
    TWAlarmSet b(&alarms);
    ASSERT_TRUE(b.Parse("1;1,5,2,990.000000,1;"));
    alarms.sets = {a, b};
    EXPECT_TRUE(alarms.CheckAvailable());
    EXPECT_EQ(alarms.GetConditionText(), "4,15,>,12.869748&10,25,>,4.000000|1,5,<,99000.000000");
    EXPECT_EQ(alarms.sets[0].GetText(), "Wind Speed above 25 kn  AND  Total Waves Height above 4 m");
    // A set whose parameters are missing contributes nothing.
    alarms.SetPresentTypes({1});
    EXPECT_FALSE(alarms.CheckAvailable());
    // Reading the answer also resets it. The first call reports that a set was switched off, and
    // the second one is true again although that set stays off.
    EXPECT_FALSE(alarms.AllSetsKept());
    EXPECT_TRUE(alarms.AllSetsKept());
    EXPECT_FALSE(alarms.sets[0].active);
    EXPECT_EQ(alarms.GetConditionText(), "1,5,<,99000.000000");
    EXPECT_EQ(alarms.sets[0].GetText(), "Wind Speed (MISSING) above 25 kn  AND  Total Waves Height (MISSING) above 4 m");
    // Beaufort limits by relation.
    TWAlarmTerm t(&alarms);
    ASSERT_TRUE(t.Parse("4,15,2,5.000000,256"));
    EXPECT_EQ(t.GetConditionText(), "4,15,<,7.950000");
    // The limit follows the relation at the time the text is made. "Above 5" must mean beyond the
    // whole force, so it starts at 10.75 and not at 7.95.
    t.relation = 1;
    EXPECT_EQ(t.GetConditionText(), "4,15,>,10.750000");
    t.relation = 9;   // outside 1..6: read, with an empty word and symbol
    EXPECT_EQ(t.GetConditionText(), "4,15,,10.750000");
}

TEST(WeatherAlarms, TermAndSetParsing)
{
    TWAlarmCondition alarms;
    struct Case {
        const char* text;
        bool ok;
    };
    // Tokens after the fifth are ignored, empty tokens are skipped, and fewer than five fail. 1,6
    // differs from an accepted term in the attribute, so the pair of type and attribute must be a
    // known one. A negative relation is refused.
    const Case terms[] = {{"1,5,2,1000.000000,1", true}, {"1,5,2,1000.000000,1,7", true}, {"1,5,2,1000.000000", false},
                          {"1,5,x,1000,1", false},      {"1,6,2,1000,1", false},          {"1,5,2,12,5,1", true} /* "12,5" is two tokens: value 12, unit 5 */,
                          {"1,,5,,2,,1000,,1", true},   {"1,5,-1,1000,1", false}};
    for (const Case& c : terms) {
        TWAlarmTerm t(&alarms);
        EXPECT_EQ(t.Parse(c.text), c.ok) << c.text;
    }
    EXPECT_FALSE(TWAlarmTerm().Parse("1,5,2,1000,1"));   // no owner
    TWAlarmSet set(&alarms);
    ASSERT_TRUE(set.Parse("0;1,5,2,1000.000000,1;"));
    EXPECT_FALSE(set.active);
    EXPECT_EQ(set.GetSaveText(), "0;1,5,2,1000.000000,1;");
    // No present types have been set on this owner yet, so the check marks the term as missing.
    // After type 1 is announced, a second check is needed to take the mark away.
    set.CheckAvailable();
    EXPECT_EQ(set.GetText(), "Pressure (MISSING) below 1000 hPa");
    alarms.SetPresentTypes({1});
    set.CheckAvailable();
    EXPECT_EQ(set.GetText(), "Pressure below 1000 hPa");
    // A flag without terms is valid and replaces the terms held before. Its save text is empty,
    // which is how Save recognises a set to leave out.
    EXPECT_TRUE(set.Parse("1;"));
    EXPECT_TRUE(set.terms.empty());
    EXPECT_EQ(set.GetSaveText(), "");
    EXPECT_FALSE(set.Parse("x;1,5,2,1000,1;"));
    TWAlarmTerm t(&alarms);
    ASSERT_TRUE(t.Parse("4,15,1,12.5,32"));
    EXPECT_EQ(t.GetSaveText(), "4,15,1,12.500000,32");
    t.value = 4.25;
    // No availability check runs on this loose term, so the mark is set by hand. The readable text
    // drops trailing zeros, unlike the six decimals of the save text.
    t.available = true;
    EXPECT_EQ(t.GetText(), "Wind Speed above 4.25 kn");
}

TEST(WeatherAlarms, WeatherIniRoundTripKeepsTheOtherSectionAndSkipsEmptySets)
{
    orveld::testing::TempProgramFolder home;
    home.writeFile("Weather.ini", "[Weather Params]\r\nWindInKnots=1\r\n[Alarm Conditions]\r\nNumSets=5\r\nSet0=1;4,15,1,25.000000,32;\r\n"
                                  "Set2=0;1,5,2,1000.000000,1;\r\nSet4=1;1,5,2,1.000000,1;\r\n");
    TWAlarmCondition alarms;
    ASSERT_EQ(alarms.Load(), com::S_OK);
    ASSERT_EQ(alarms.sets.size(), 1u);   // Set1 is missing: reading stops there
    EXPECT_TRUE(alarms.sets[0].active);
    // An emptied set between two others: the later one is not lost.
    TWAlarmSet empty(&alarms), last(&alarms);
    ASSERT_TRUE(last.Parse("0;1,5,2,1000.000000,1;"));
    // The initializer list copies its elements before the vector is assigned, so reading sets[0]
    // here still sees the old contents.
    alarms.sets = {alarms.sets[0], empty, last};
    ASSERT_EQ(alarms.Save(), com::S_OK);
    const std::string text = home.readFile("Weather.ini");
    EXPECT_NE(text.find("WindInKnots=1"), std::string::npos);
    // The empty set is skipped and the numbering closed up, so the last set becomes Set1. With a
    // gap at Set1, the next Load would stop after Set0 and lose it. Set4 from the old file must go
    // as well.
    EXPECT_NE(text.find("NumSets=2"), std::string::npos);
    EXPECT_NE(text.find("Set1=0;1,5,2,1000.000000,1;"), std::string::npos);
    EXPECT_EQ(text.find("Set4"), std::string::npos);
    TWAlarmCondition again;
    ASSERT_EQ(again.Load(), com::S_OK);
    ASSERT_EQ(again.sets.size(), 2u);
    EXPECT_EQ(again.sets[1].GetSaveText(), "0;1,5,2,1000.000000,1;");
}

TEST(WeatherAlarms, NumbersUseAPointWhateverTheLocale)
{
    // A German locale built into a temporary folder (glibc reads LOCPATH), whatever the machine has installed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess make;
    make.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    // localedef returns 1 when it wrote the locale with warnings, so that counts as built. If the
    // tool is absent or fails, the checks below still run, in the locale that was already set.
    const bool built = make.waitForFinished(orveld::testing::scaledMs(60000)) && make.exitStatus() == QProcess::NormalExit && make.exitCode() <= 1;
    const std::string previousLocPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    ::setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = built && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 12.5);
    if (comma) EXPECT_STREQ(probe, "12,5") << "the comma locale is active";

    TWAlarmCondition alarms;
    TWAlarmSet set(&alarms);
    // From here on the checks are EXPECT and not ASSERT: a failed ASSERT would leave the function
    // before the locale and LOCPATH are restored, and later tests in this process would run with a
    // comma.
    EXPECT_TRUE(set.Parse("1;4,15,1,12.5,32;"));
    EXPECT_EQ(set.GetSaveText(), "1;4,15,1,12.500000,32;");
    EXPECT_DOUBLE_EQ(set.terms.empty() ? 0 : set.terms[0].value, 12.5);
    EXPECT_EQ(set.GetConditionText(), "4,15,>,6.434874");

    std::setlocale(LC_NUMERIC, previous.c_str());
    if (previousLocPath.empty()) ::unsetenv("LOCPATH");
    else ::setenv("LOCPATH", previousLocPath.c_str(), 1);
}

// A unit maps to a view property code and a value. S_FALSE means that the type has no such
// property, E_FAIL that the type has one but not for this unit, and both write -1 to the two
// outputs.
TEST(WeatherObjects, DefaultsAndViewProperties)
{
    const cWeatherObjects objects;
    EXPECT_EQ(objects.Find(4)->unitCode, 128);
    EXPECT_EQ(objects.Find(4)->pointSymbol, 2);
    EXPECT_EQ(objects.Find(15)->unitCode, 0);
    EXPECT_EQ(objects.Find(18), nullptr);
    struct Case {
        std::int32_t type, unit;
        com::HRESULT result;
        std::int32_t property, value;
    };
    const Case cases[] = {{1, 2, com::S_OK, 1023, 1},   {11, 16, com::S_OK, 1021, 2}, {4, 256, com::S_OK, 1020, 3},
                          {5, 512, com::S_OK, 1022, 2}, {5, 64, com::E_FAIL, -1, -1}, {7, 16384, com::S_FALSE, -1, -1},
                          {14, 2048, com::S_OK, 1026, 1}, {17, 64, com::S_OK, 1027, 1}, {20, 1, com::S_FALSE, -1, -1}};
    for (const Case& c : cases) {
        std::int32_t p = 0, v = 0;
        EXPECT_EQ(cWeatherObjects::GetUnitsProperty(c.type, c.unit, &p, &v), c.result) << c.type;
        EXPECT_EQ(p, c.property) << c.type;
        EXPECT_EQ(v, c.value) << c.type;
    }
    std::int32_t p = 0, v = 0;
    EXPECT_EQ(cWeatherObjects::GetPointSymbolProperty(4, 1, &p, &v), com::S_OK);
    EXPECT_EQ(p, 1000);
    // The symbol's value in the view counts from 0 while the record counts from 1: symbol 1 gives
    // 0 and symbol 2 gives 1.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(cWeatherObjects::GetPointSymbolProperty(17, 2, &p, &v), com::S_OK);
    EXPECT_EQ(p, 1014);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(cWeatherObjects::GetPointSymbolProperty(16, 2, &p, &v), com::S_FALSE);
    EXPECT_EQ(cWeatherObjects::GetPointSymbolProperty(4, 2, nullptr, &v), com::E_INVALIDARG);
}

TEST(WeatherTime, ConversionsGoThroughWholeSeconds)
{
    EXPECT_DOUBLE_EQ(VariantTimeToDateTime(39484.5), 39484.5);
    EXPECT_DOUBLE_EQ(VariantTimeToDateTime(39484.5 + 0.4 / 86400), 39484.5);
    EXPECT_DOUBLE_EQ(VariantTimeToDateTime(39484.5 + 0.6 / 86400), 39484.5 + 1.0 / 86400);
    EXPECT_DOUBLE_EQ(DateTimeToVariantTime(39484.5 + 0.9 / 86400), 39484.5);
    EXPECT_DOUBLE_EQ(VariantTimeToDateTime(-1.25), -1.25);   // 1899-12-29 06:00
    // Rounding can carry over midnight: 0.2 s before day 1 must become day 1 exactly.
    EXPECT_DOUBLE_EQ(VariantTimeToDateTime(1.0 - 0.2 / 86400), 1.0);
    EXPECT_THROW((void)VariantTimeToDateTime(2.2250738585072014e-308 * 0 + 1e7), std::out_of_range);
    EXPECT_THROW((void)DateTimeToVariantTime(-700000), std::out_of_range);
    EXPECT_THROW((void)VariantTimeToDateTime(std::nan("")), std::out_of_range);
    EXPECT_NO_THROW((void)VariantTimeToDateTime(2.2250738585072014e-308));
}

}  // namespace
}  // namespace orveld
