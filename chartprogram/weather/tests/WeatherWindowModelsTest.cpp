// The weather window's rules without widgets: visibility views, time control, frame messages and sizes,
// legend and units tables, alarm editor texts and value rules, route departures.
#include <gtest/gtest.h>

#include <cmath>

#include "chartprogram/weather/RouteDepartures.h"
#include "chartprogram/weather/WeatherAlarmEditor.h"
#include "chartprogram/weather/WeatherDlgModel.h"
#include "chartprogram/weather/WeatherTimeControl.h"
#include "chartprogram/weather/WeatherVisibility.h"

namespace orveld {
namespace {

// The four bools run in the order fill, lines, symbols, numbers. They say what the parameter can
// do, not what is shown; whatever is not set here keeps the defaults of TWParam.
TWParam param(std::int32_t type, const char* name, bool f, bool l, bool s, bool n)
{
    TWParam p;
    p.type = type;
    p.name = name;
    p.present = true;
    p.canFill = f, p.canDrawLines = l, p.canShowSymbols = s, p.canShowNumbers = n;
    return p;
}

std::vector<TWParam> allParams()
{
    // The abilities differ on purpose between types: 4 has no lines, 8 and 10 can do all four, 11
    // can do nothing. The flag texts expected below depend on these values, so a change here
    // shifts several tests.
    return {param(1, "Pressure", 1, 1, 1, 0),    param(2, "Pressure H L", 0, 0, 1, 0), param(3, "Temperature", 1, 1, 1, 0),
            param(4, "Wind", 1, 0, 1, 1),        param(6, "Rain/Snow", 1, 0, 1, 0),    param(8, "Swell Waves", 1, 1, 1, 1),
            param(10, "Total Waves", 1, 1, 1, 1), param(11, "Dew Point", 0, 0, 0, 0),  param(12, "Cloud Cover", 1, 0, 1, 0),
            param(15, "Alarm Zone", 1, 0, 1, 0), param(16, "Cyclone Track", 0, 1, 0, 0), param(17, "Cyclone", 0, 0, 1, 0)};
}

// Returns a reference into the caller's vector, so the vector must outlive the use. A type that is
// not in the list gives a default parameter instead of a failure.
const TWParam& of(const std::vector<TWParam>& ps, std::int32_t type)
{
    for (const TWParam& p : ps)
        if (p.type == type) return p;
    // Static, so the returned reference stays valid after the function ends.
    static const TWParam none;
    return none;
}

// "S" shown, "F" fill, "L" lines, "Y" symbols, "N" numbers; "-" hidden.
std::string flags(const TWParam& p)
{
    // Hidden wins over the other flags: a parameter that is not shown prints "-" even if fill or
    // numbers are still set, so the tests do not check leftovers on hidden types.
    if (!p.shown) return "-";
    std::string s = "S";
    if (p.areaFill) s += 'F';
    if (p.lines) s += 'L';
    if (p.symbols) s += 'Y';
    if (p.numbers) s += 'N';
    return s;
}

TEST(WeatherVisibility, EasyButtonsCombineByTheirRules)
{
    // Each case checks only the types it lists in expect; the other parameters may end in whatever
    // state the rules give them.
    struct Case {
        const char* what;
        std::vector<EasyButton> down;
        std::vector<std::pair<std::int32_t, std::string>> expect;
    };
    const Case cases[] = {
        {"pressure alone: lines with fill and H/L", {kEasyPres}, {{1, "SFL"}, {2, "SY"}, {4, "-"}}},
        {"pressure and wind: lines without fill, arrows with fill", {kEasyPres, kEasyWind}, {{1, "SL"}, {2, "SY"}, {4, "SFY"}}},
        {"pressure and temp: temperature fill without lines", {kEasyPres, kEasyTemp}, {{1, "SL"}, {3, "SF"}}},
        {"temp alone: fill and lines", {kEasyTemp}, {{3, "SFL"}}},
        {"waves and wind: wave fill and lines, no wave arrows; wind without fill", {kEasyWaves, kEasyWind}, {{10, "SFL"}, {4, "SY"}}},
        {"waves alone: fill, lines, arrows", {kEasyWaves}, {{10, "SFLY"}}},
        {"alarms and cyclones do not make pressure share", {kEasyPres, kEasyAlarms, kEasyCyclones},
         {{1, "SFL"}, {15, "SF"}, {16, "SL"}, {17, "SY"}}},
        {"never-easy types stay hidden", {kEasyPres, kEasyWaves}, {{8, "-"}, {11, "-"}, {10, "SFY"}}},
    };
    for (const Case& c : cases) {
        std::vector<TWParam> ps = allParams();
        // Starting with everything shown makes the "-" results meaningful: in the first case wind
        // begins visible and must be hidden by the apply.
        for (TWParam& p : ps) p.shown = p.numbers = true;   // cleared by the apply
        EasyButtons b = EasyButtonsFrom(ps);
        // With everything shown, the buttons just read could be down already. Only down is reset;
        // enabled has to stay as read from the data, because a disabled button counts as up.
        for (auto& s : b) s.down = false;
        for (EasyButton d : c.down) b[d].down = true;
        ApplyEasyView(b, ps);
        for (const auto& [type, want] : c.expect) EXPECT_EQ(flags(of(ps, type)), want) << c.what << ", type " << type;
    }
}

TEST(WeatherVisibility, AbsentOrDisabledButtonsCountAsUp)
{
    std::vector<TWParam> ps = {param(1, "Pressure", 1, 1, 1, 0), param(2, "Pressure H L", 0, 0, 1, 0)};
    EasyButtons b = EasyButtonsFrom(ps);
    EXPECT_TRUE(b[kEasyPres].enabled);
    EXPECT_FALSE(b[kEasyWind].enabled);
    b[kEasyPres].down = true;
    b[kEasyWind].down = true;   // no wind in the data: disabled, so pressure is alone
    ApplyEasyView(b, ps);
    // "SFL" is the result for pressure alone. Had the disabled wind button counted, the fill would
    // be gone and the text would be "SL", as in the pressure and wind case above.
    EXPECT_EQ(flags(ps[0]), "SFL");
}

TEST(WeatherVisibility, EasyClicksReleaseTheButtonsThatMayNotBeDownTogether)
{
    // The list in after is complete: a button not named there must be up.
    struct Case {
        const char* what;
        std::vector<EasyButton> before;
        EasyButton clicked;
        std::vector<EasyButton> after;
    };
    // Clouds and rain exclude each other only while wind or pressure is down. Clicking clouds with
    // rain alone keeps both, but with rain and wind down it releases rain and leaves wind.
    const Case cases[] = {
        {"temp releases waves", {kEasyWaves}, kEasyTemp, {kEasyTemp}},
        {"waves releases temp, clouds, rain", {kEasyTemp, kEasyClouds, kEasyRain, kEasyWind}, kEasyWaves, {kEasyWaves, kEasyWind}},
        {"clouds releases rain when wind is down", {kEasyRain, kEasyWind}, kEasyClouds, {kEasyClouds, kEasyWind}},
        {"clouds keeps rain alone", {kEasyRain}, kEasyClouds, {kEasyClouds, kEasyRain}},
        {"rain releases clouds when pressure is down", {kEasyClouds, kEasyPres}, kEasyRain, {kEasyRain, kEasyPres}},
        {"wind releases nothing", {kEasyTemp, kEasyPres}, kEasyWind, {kEasyTemp, kEasyPres, kEasyWind}},
    };
    for (const Case& c : cases) {
        EasyButtons b{};
        // All buttons are enabled so that only the release rules decide the result.
        for (auto& s : b) s.enabled = true;
        for (EasyButton d : c.before) b[d].down = true;
        // The clicked button is already down when the rules run, so the function only has to
        // release others.
        b[c.clicked].down = true;
        ReleaseOnEasyClick(b, c.clicked);
        EasyButtons want{};
        for (auto& s : want) s.enabled = true;
        for (EasyButton d : c.after) want[d].down = true;
        // The whole array is compared, which also catches a release that changes enabled or
        // presses a further button.
        EXPECT_EQ(b, want) << c.what;
    }
}

TEST(WeatherVisibility, RefreshReadsTheButtonsAndListsBackFromTheFlags)
{
    std::vector<TWParam> ps = allParams();
    // Only these three types get display flags; the rest stay hidden, which the checks on the
    // cyclone box and the values list rely on.
    for (TWParam& p : ps) {
        if (p.type == 1) p.shown = p.lines = true;
        if (p.type == 4) p.shown = p.symbols = true;
        if (p.type == 10) p.shown = true, p.lines = true;   // lines but no fill: waves button up
    }
    const EasyButtons b = EasyButtonsFrom(ps);
    EXPECT_TRUE(b[kEasyPres].down);
    EXPECT_TRUE(b[kEasyWind].down);
    EXPECT_FALSE(b[kEasyWaves].down);
    // Enabled and down are separate: the waves are in the data, so the button can be clicked
    // although the current flags leave it up.
    EXPECT_TRUE(b[kEasyWaves].enabled);

    const CustomView v = CustomViewFrom(ps);
    // Alarm Zone never in Area Fill, Cyclone Track never in Lines, 2/15/17 never in Values.
    for (const CustomItem& i : v.area.items) EXPECT_NE(i.type, 15);
    for (const CustomItem& i : v.lines1.items) EXPECT_NE(i.type, 16);
    for (const CustomItem& i : v.values.items) EXPECT_TRUE(i.type != 2 && i.type != 15 && i.type != 17) << i.name;
    // Item 0 is "Off" with type 0, so a SelectedType of 0 means that nothing is chosen in that
    // list.
    EXPECT_EQ(v.area.items.front(), (CustomItem{"Off", 0}));
    // Two types have lines on, and each takes one of the two line lists: pressure the first, total
    // waves the second.
    EXPECT_EQ(v.lines1.SelectedType(), 1);
    EXPECT_EQ(v.lines2.SelectedType(), 10);
    EXPECT_EQ(v.values.SelectedType(), 0);   // wind shows arrows, not numbers
    EXPECT_EQ(v.wind, (ToggleState{true, true}));
    // The first value is enabled, the second checked. Cyclones are in the data but not shown, so
    // the box can be used and is unchecked.
    EXPECT_EQ(v.cyclones, (ToggleState{true, false}));
}

TEST(WeatherVisibility, CustomViewChoosesClassesAndNeverNumbersWithArrows)
{
    std::vector<TWParam> ps = allParams();
    CustomView v = CustomViewFrom(ps);
    // The wind box is checked first so that the change of the values list below has something to
    // clear.
    v.wind = {true, true};
    // Selected is an index into items, not a type. If the type is not offered, the selection
    // silently stays as it was.
    auto select = [](CustomList& l, std::int32_t type) {
        for (std::size_t i = 0; i < l.items.size(); ++i)
            if (l.items[i].type == type) l.selected = static_cast<int>(i);
    };
    select(v.values, 4);
    // Setting selected is only a field write, so the handler must be called by hand for the boxes
    // to follow the new choice.
    OnCustomValuesChange(v);
    // Choosing wind numbers both unchecks and disables the wind box. The waves box stays enabled
    // because the numbers chosen are not the waves'.
    EXPECT_EQ(v.wind, (ToggleState{false, false}));
    EXPECT_TRUE(v.waves.enabled);
    // Pressure goes into the second line list here, to show that its lines, and the H/L that
    // follow them, do not depend on which list holds it.
    select(v.lines2, 1);
    select(v.area, 3);
    v.cyclones = {true, true};
    ApplyCustomView(v, ps);
    // Type 4 ends with Y as well as N although the wind box is off.
    EXPECT_EQ(flags(of(ps, 4)), "SYN");
    EXPECT_EQ(flags(of(ps, 1)), "SL");
    EXPECT_EQ(flags(of(ps, 2)), "SY");   // H/L follows pressure lines
    EXPECT_EQ(flags(of(ps, 3)), "SF");
    EXPECT_EQ(flags(of(ps, 16)), "SL");
    EXPECT_EQ(flags(of(ps, 17)), "SY");
    EXPECT_EQ(flags(of(ps, 15)), "-");
    // Back to "Off": the wind box comes back.
    v.values.selected = 0;
    OnCustomValuesChange(v);
    // Only enabled is checked: the test does not say whether the box also gets its check mark
    // back.
    EXPECT_TRUE(v.wind.enabled);
}

TEST(WeatherTimeControl, TrackBarHasOneStepPerWholeHour)
{
    // Times are counted in days, with midnight at whole numbers, so an hour is 1.0 / 24 and three
    // hours are 0.125.
    const double start = 40827.0;
    struct Case {
        const char* what;
        double spanDays;
        int maximum;
    };
    // Part hours are dropped: 3.5 hours give 3 steps and half an hour gives 0. Exactly 5 hours
    // must still give 5, though the subtraction of two large doubles can land just under it.
    const Case cases[] = {{"10 days", 10.0, 240}, {"3.5 hours", 3.5 / 24, 3}, {"under an hour", 0.5 / 24, 0}, {"5 hours exactly", 5.0 / 24, 5},
                          {"single time", 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(TrackMaximum({start, start + c.spanDays, start}), c.maximum) << c.what;

    // The window is start, end, displayed time. This one lasts 3.5 hours, so the slider runs from
    // 0 to 3.
    const WeatherTimeWindow w{start, start + 3.5 / 24, start};
    // The last position means the end of the window, not start plus 3 hours; otherwise the final
    // half hour could not be reached with the slider.
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(w, 3), w.end);
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(w, 0), w.start);
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(w, 2), start + 2.0 / 24);
    // Out of the slider's range: clamped, never a time outside the window.
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(w, 99), w.end);
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(w, -4), w.start);
    // A full day after the start lies past the 3.5 hour window, so the slider stops at its maximum
    // of 3.
    EXPECT_EQ(TrackPosition(w, start + 1.0), 3);
    EXPECT_EQ(TrackPosition(w, start - 1.0), 0);
    // With a maximum of 0, position 0 is both the first and the last. The start must win over the
    // rule that the last position gives the end.
    const WeatherTimeWindow shortOne{start, start + 0.5 / 24, start};
    EXPECT_DOUBLE_EQ(TimeOfTrackPosition(shortOne, 0), start);
}

TEST(WeatherTimeControl, StepsAreClampedToTheWindowAndSetTheButtons)
{
    const double start = 40827.0;
    const WeatherTimeWindow w{start, start + 5.0, start + 0.5};
    // The display is at noon of the first day, so one day back is start - 0.5, before the window;
    // the clamp brings it to the start and switches the back button off.
    WeatherTimeMove m = ClampWeatherTime(SteppedWeatherTime(w.display, WeatherTimeStep::BackDay), w);
    EXPECT_DOUBLE_EQ(m.time, start);
    EXPECT_FALSE(m.backEnabled);
    EXPECT_TRUE(m.forwardEnabled);
    m = ClampWeatherTime(SteppedWeatherTime(m.time, WeatherTimeStep::Forward), w);
    // A plain forward step is 3 hours, 0.125 day. Leaving the start by one step is enough to
    // enable the back button again.
    EXPECT_DOUBLE_EQ(m.time, start + 0.125);
    EXPECT_TRUE(m.backEnabled);
    m = ClampWeatherTime(start + 30.0, w);   // "Now" past the end
    EXPECT_DOUBLE_EQ(m.time, w.end);
    EXPECT_FALSE(m.forwardEnabled);
    // The step function knows no window and does not clamp: 2.0 - 0.125 is 1.875. Callers have to
    // pass its result through ClampWeatherTime.
    EXPECT_DOUBLE_EQ(SteppedWeatherTime(2.0, WeatherTimeStep::Back), 1.875);
    EXPECT_DOUBLE_EQ(SteppedWeatherTime(2.0, WeatherTimeStep::ForwardDay), 3.0);
}

TEST(WeatherTimeControl, RefreshStateFollowsTheWindowAndTheClock)
{
    const double start = 40827.0;   // 2011-10-11
    // Start and end are equal, a single time: the labels still appear, but there is nothing to
    // move through, so all the controls are off.
    WeatherTimeState s = WeatherTimeStateOf(WeatherTimeWindow{start, start, start}, start + 3);
    EXPECT_EQ(s.startLabel, "2011-10-11 00:00");
    EXPECT_EQ(s.endLabel, "2011-10-11 00:00");
    EXPECT_TRUE(s.labels);
    // Joined with "or", the check fails if even one of the five is on.
    EXPECT_FALSE(s.pickers || s.track || s.now || s.stepBack || s.stepForward);

    // The display stands at the end, so only the forward step is off. The clock, 1.25 days after
    // the start, is inside the two-day window, which enables "Now".
    s = WeatherTimeStateOf(WeatherTimeWindow{start, start + 2, start + 2}, start + 1.25);
    EXPECT_TRUE(s.pickers && s.track && s.now && s.stepBack);
    EXPECT_FALSE(s.stepForward);
    EXPECT_EQ(s.maximum, 48);
    EXPECT_EQ(s.position, 48);
    EXPECT_EQ(s.endLabel, "2011-10-13 00:00");
    s = WeatherTimeStateOf(WeatherTimeWindow{start, start + 2, start + 0.75}, start + 9);
    // Nine days after the start is outside the window, so there is no "Now" to jump to.
    EXPECT_FALSE(s.now);
    // The displayed time is split into two pickers: the whole day goes to the date and the
    // fraction 0.75, which is 18:00, to the time.
    EXPECT_DOUBLE_EQ(s.datePicker, start);
    EXPECT_DOUBLE_EQ(s.timePicker, 0.75);

    // Without a window even the labels are off, unlike the single time above.
    s = WeatherTimeStateOf(std::nullopt, start);
    EXPECT_FALSE(s.labels || s.pickers || s.track || s.now || s.stepBack || s.stepForward);
    EXPECT_DOUBLE_EQ(DatePickerDay(0.25), 1.0);   // day 0 shows day 1
    // 36526 is the day 2000-01-01, .5 is noon and 1/1440 is one minute. The minute is not exact in
    // a double, so the label must not cut it down to 12:00.
    EXPECT_EQ(WeatherTimeLabel(36526.5 + 1.0 / 1440), "2000-01-01 12:01");
    EXPECT_EQ(WeatherTimeLabel(std::nan("")), "");
}

TEST(WeatherDlgModel, PagesHaveTheirSizesAndTheWindowSitsOnTheBottomEdge)
{
    WeatherWindowLayout l;
    l.screenWidth = 1920, l.screenHeight = 1080, l.mainPanelVisible = true, l.mainPanelLeft = 1500;
    struct Case {
        WeatherPage page;
        WeatherSize size;
    };
    // The panel at 1500 leaves more room than any page needs, so these are the full sizes. Data is
    // the one page with a different height.
    const Case cases[] = {{WeatherPage::None, {481, 255}}, {WeatherPage::Legend, {954, 255}}, {WeatherPage::Units, {847, 255}},
                          {WeatherPage::Alarms, {1127, 255}}, {WeatherPage::Data, {1080, 308}}};
    for (const Case& c : cases) EXPECT_EQ(WeatherPageSize(c.page, l), c.size) << static_cast<int>(c.page);
    l.mainPanelLeft = 900;
    // The panel now starts at 900, less than the 1127 the page wants, so the width is cut to end
    // there.
    EXPECT_EQ(WeatherPageSize(WeatherPage::Alarms, l).width, 900);
    // With the panel hidden its left edge no longer counts, though it is still 900; the screen
    // width of 1024 is the limit.
    l.mainPanelVisible = false;
    l.screenWidth = 1024;
    EXPECT_EQ(WeatherPageSize(WeatherPage::Alarms, l).width, 1024);
    // The top is the bottom edge less the height: 1080 - 255 = 825. A dockBottom of 1058 takes the
    // place of the screen height, giving 803.
    EXPECT_EQ(WeatherWindowTop(l, 255), 825);
    l.dockBottom = 1058;   // above a status line of 22
    EXPECT_EQ(WeatherWindowTop(l, 255), 803);

    WeatherWindowLayout side;
    side.mainPanelVisible = true, side.mainPanelLeft = 700;
    EXPECT_EQ(WeatherWindowLeft(side, 481), 0);   // no side bar
    side.sideBarUsed = true, side.sideBarWidth = 100;
    // Beside the side bar the window ends at 100 + 481 = 581, short of the panel at 700, so it can
    // stay there.
    EXPECT_EQ(WeatherWindowLeft(side, 481), 100);
    EXPECT_EQ(WeatherWindowLeft(side, 847), 0);    // would pass the panel: moved left, not below 0
    side.mainPanelLeft = 900;
    // From 100 the window would end at 947, past the panel at 900, so it moves to 900 - 847 = 53.
    // It then covers part of the side bar rather than the panel.
    EXPECT_EQ(WeatherWindowLeft(side, 847), 53);
}

TEST(WeatherDlgModel, RefreshMessagesComposeTheLoadState)
{
    struct Case {
        const char* what;
        std::string got;
        std::string want;
    };
    // The no-cyclones notice never makes a message by itself when no data is loaded, and it gives
    // way to a cyclone error; it is added only after a weather error. With data loaded it does
    // appear beside a cyclone error.
    const Case cases[] = {
        {"no data, missing file", NoDataMessage("File is not found.", "", false),
         "No weather data has been loaded.\n\nWeather Data error: File is not found.\n"},
        {"no data, notice and cyclone error: the error only", NoDataMessage("", "bad xml", true),
         "No weather data has been loaded.\n\nCyclone Data error: bad xml\n"},
        {"no data, notice alone is no message", NoDataMessage("", "", true), ""},
        {"no data, weather error and notice", NoDataMessage("x", "", true),
         "No weather data has been loaded.\n\nWeather Data error: x\nNo cyclones in effect at last download.\n"},
        {"data, nothing", DataLoadedMessage(false, false, "", ""), ""},
        {"data, all four", DataLoadedMessage(true, true, "w", "c"),
         "No cyclones in effect at last download.\nCurrent weather data lacks parameters set in active alarm conditions. Review alarm "
         "settings.\nWeather Data Error: w\nCyclone Data Error: c\n"},
        {"download", DownloadErrorMessage("timeout"), "Weather Download component error:timeout\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(WeatherDlgModel, LegendListsAndPictures)
{
    // With false the list is fixed and does not come from parameters, hence the empty one passed
    // in.
    const auto fixed = LegendEntries(false, {});
    ASSERT_EQ(fixed.size(), 12u);
    EXPECT_EQ(fixed.front(), (LegendEntry{"Pressure", 1}));
    EXPECT_EQ(fixed.back(), (LegendEntry{"Cyclones", 17}));
    const std::vector<TWParam> loaded = {param(1, "Pressure", 1, 1, 1, 0), param(4, "Wind", 1, 0, 1, 1), param(16, "Cyclone Track", 0, 1, 0, 0),
                                         param(17, "Cyclone", 0, 0, 1, 0)};
    // With data loaded the entries take the names from the data, so type 17 reads "Cyclone" here
    // and "Cyclones" in the fixed list. The cyclone track gets no entry of its own.
    EXPECT_EQ(LegendEntries(true, loaded), (std::vector<LegendEntry>{{"Pressure", 1}, {"Wind", 4}, {"Cyclone", 17}}));
    EXPECT_TRUE(LegendEntries(true, {param(15, "Alarm Zone", 1, 0, 1, 0)}).empty());

    struct Case {
        std::int32_t type, unit;
        bool knots;
        const char* file;
    };
    // Only wind chooses its picture by unit. Unit 0 counts as knots, the knots flag overrides the
    // unit (128 then gives wind_kn.png), and an unknown unit or a type without a picture gives an
    // empty name.
    const Case cases[] = {{4, 128, false, "wind_ms.png"}, {4, 256, false, "wind_bft.png"}, {4, 0, false, "wind_kn.png"},
                          {4, 32, false, "wind_kn.png"},  {4, 64, false, "wind_mph.png"},  {4, 128, true, "wind_kn.png"},
                          {4, 1024, false, ""},           {2, 0, false, "pressure.png"},   {16, 0, false, "cyclones.png"},
                          {17, 0, false, "cyclones.png"}, {15, 0, false, ""},              {9, 0, false, ""}, {11, 0, false, ""}};
    for (const Case& c : cases) EXPECT_EQ(LegendFileName(c.type, c.unit, c.knots), c.file) << c.type << "/" << c.unit;
}

TEST(WeatherDlgModel, UnitRowsGiveEachGroupItsTypesAndDefaults)
{
    const auto& rows = WeatherUnitRows();
    ASSERT_EQ(rows.size(), 7u);
    // An unknown name falls back to the first row, so a mistyped control name would test the wrong
    // row. The size check above guarantees that there is a first row.
    auto row = [&](std::string_view name) -> const WeatherUnitRow& {
        for (const auto& r : rows)
            if (r.control == name) return r;
        return rows.front();
    };
    EXPECT_EQ(row("WUcmbTemp").types, (std::vector<std::int32_t>{3, 11, 13}));
    EXPECT_EQ(UnitCodeOfItem(row("WUcmbTemp"), 1), 8);
    // An index outside the items gives the default unit of the row: -1 gives 4 here, and 9 in the
    // wind speed row gives 128.
    EXPECT_EQ(UnitCodeOfItem(row("WUcmbTemp"), -1), 4);
    EXPECT_EQ(ItemOfUnitCode(row("WUcmbTemp"), 2048), -1);   // not offered: selection kept
    EXPECT_EQ(row("WUcmbHeights").types, (std::vector<std::int32_t>{10, 8, 9}));
    EXPECT_EQ(UnitCodeOfItem(row("WUcmbHeights"), 1), 2048);
    EXPECT_TRUE(row("WUcmbCyclone").redrawTypes.empty());
    EXPECT_EQ(UnitCodeOfItem(row("WUcmbSpeedWind"), 9), 128);
    EXPECT_EQ(row("WUcmbSpeedWind").keyType, 4);
}

TEST(WeatherAlarmEditor, ValueRulesByAttribute)
{
    struct Case {
        std::int32_t type, attribute, unit;
        double in, out;
    };
    // Directions are turned by 360 at most once: 370 becomes 10 and -30 becomes 330, while 4000
    // and -4000 are clamped to 359.9 and 0. So 3600 gives 359.9, not 0. Wind speed loses its
    // fraction in unit 256 only, and types 3 and 14 may stay negative.
    const Case cases[] = {
        {4, 14, 0, 370, 10},     {4, 14, 0, 360, 0},   {4, 14, 0, -30, 330},   {4, 14, 0, 4000, 359.9}, {4, 14, 0, -4000, 0},
        {10, 24, 0, 3600, 359.9}, {12, 32, 0, 150, 100}, {7, 21, 0, -1, 0},      {10, 25, 1024, -5, 0},   {3, 11, 4, -5, -5},
        {4, 15, 256, 4.7, 4},    {4, 15, 32, 4.7, 4.7}, {14, 35, 1024, -2, -2}, {1, 5, 1, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AlarmValueByRule(c.type, c.attribute, c.unit, c.in), c.out) << c.type << "/" << c.attribute << " " << c.in;
}

TEST(WeatherAlarmEditor, TypedValuesReadWithPointOrComma)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The whole text must be a plain number apart from outer spaces. "1e5" is refused although the
    // standard conversions would read it, and so is "12a", where they would stop at 12.
    const Case cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {" 25 ", 25.0}, {"-30", -30.0}, {"12a", std::nullopt},
                          {"", std::nullopt}, {"1e5", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseAlarmValue(c.text), c.value) << c.text;
    EXPECT_EQ(FormatAlarmValue(12.5), "12.5");
    EXPECT_EQ(FormatAlarmValue(25), "25");
    // At most three decimals are written, and no trailing zeros, as 25 shows.
    EXPECT_EQ(FormatAlarmValue(0.12345), "0.123");
    // The text must parse. A fourth argument of 1 is then enough, 0 is refused, and 2 passes only
    // when the last argument is true.
    EXPECT_TRUE(ConditionOkEnabled(true, true, "12,5", 1, false));
    EXPECT_FALSE(ConditionOkEnabled(true, true, "12x", 1, false));
    EXPECT_FALSE(ConditionOkEnabled(true, true, "3", 2, false));
    EXPECT_TRUE(ConditionOkEnabled(true, true, "3", 2, true));
    EXPECT_FALSE(ConditionOkEnabled(true, true, "3", 0, false));
    EXPECT_FALSE(ConditionOkEnabled(true, false, "3", 1, false));
}

TEST(WeatherAlarmEditor, SetAndTermItemsJoinWithOrAndAnd)
{
    TWAlarmCondition c;
    TWAlarmTerm wind(&c);
    // The parameter for type 4, attribute 15 must exist, as its index is used unchecked. True
    // stores "above", and item 0 picks the first of the units, 32, which the text shows as kn.
    StoreAlarmTerm(wind, {c.parameters[static_cast<std::size_t>(FindAlarmParameter(c.parameters, 4, 15))], true, "25", {32, 64, 128, 256}, 0});
    wind.available = true;   // the wind is in the data
    EXPECT_EQ(wind.GetText(), "Wind Speed above 25 kn");
    TWAlarmTerm waves(&c);
    waves.relation = 5;   // loaded as "equal": the editor stores below
    // The stored term goes through the value rules, so -5 becomes 0. With no unit selected (-1)
    // the only unit offered, 1024, is taken.
    StoreAlarmTerm(waves, {c.parameters[static_cast<std::size_t>(FindAlarmParameter(c.parameters, 10, 25))], false, "-5", {1024}, -1});
    EXPECT_EQ(waves.relation, 2);
    EXPECT_DOUBLE_EQ(waves.value, 0);
    EXPECT_EQ(waves.unit, 1024);

    TWAlarmSet one(&c);
    one.terms = {wind, waves};
    const auto terms = AlarmTermItems(one);
    ASSERT_EQ(terms.size(), 2u);
    // Each term but the last carries " AND", so the list reads as one sentence from top to bottom.
    EXPECT_EQ(terms[0], "Wind Speed above 25 kn AND");
    EXPECT_EQ(terms[1].find(" AND"), std::string::npos);

    TWAlarmSet two(&c);
    two.terms = {wind};
    TWAlarmSet empty(&c);
    // The sets are copied into the condition, so the changes of active below do not touch one and
    // two.
    c.sets = {one, two, empty};
    c.sets[0].active = false;
    c.sets[1].active = true;
    auto items = AlarmSetItems(c);
    ASSERT_EQ(items.size(), 3u);
    // The first set is inactive but still gets the prefix, because another set is active and only
    // the first active one goes without.
    EXPECT_EQ(items[0].text, "OR: " + one.GetText());
    EXPECT_EQ(items[1].text, "Wind Speed above 25 kn");   // the first active one has no prefix
    EXPECT_EQ(items[2].text, "OR:  ");
    EXPECT_NE(one.GetText().find("  AND  "), std::string::npos);
    // No set active: no prefix anywhere.
    items[1].checked = false;
    // The texts already carry prefixes from AlarmSetItems, so this call must remove old ones as
    // well as add new ones.
    ApplyOrPrefixes(items);
    // Searching backwards from position 0 can match only at the very start, so an "OR: " further
    // inside the text would not count.
    for (const auto& i : items) EXPECT_NE(i.text.rfind("OR: ", 0), 0u) << i.text;
}

TEST(RouteDepartures, DefaultsAndZoneShift)
{
    const double day = 46000.0;
    // 23:40, no departure, zone +6: tomorrow 00:00 shown; stored plus one hour.
    RouteDepartureView v = ShowRouteDepartures({true, false, 0, 0, false, day + (23 * 60 + 40) / 1440.0, 6});
    // A stored departure of 0 means unset. The default is then written back, and wrote1 reports
    // that the stored value has changed.
    EXPECT_TRUE(v.show1 && v.wrote1);
    EXPECT_FALSE(v.show2);
    EXPECT_DOUBLE_EQ(v.date1, day + 1);
    EXPECT_DOUBLE_EQ(v.time1, 0);
    // Compared with a tolerance, because an hour added to a day number near 46000 is not exact in
    // a double.
    EXPECT_NEAR(v.departure1, day + 1 + 1.0 / 24, 1e-9);

    // Zone -6, 12:00 stored: 13:00 shown; 14:30 set stores 13:30.
    v = ShowRouteDepartures({true, true, day + 0.5, 1.0, false, day + 0.1, -6});
    EXPECT_FALSE(v.wrote1);
    EXPECT_DOUBLE_EQ(v.time1, 13.0 / 24);
    // Storing reverses the shift used for showing, so a departure that is shown and stored again
    // keeps its time.
    EXPECT_NEAR(StoredDeparture(day, 14.5 / 24, -6), day + 13.5 / 24, 1e-9);
    // An unset route 2 departure takes what route 1 shows.
    EXPECT_TRUE(v.wrote2);
    EXPECT_DOUBLE_EQ(v.time2, 13.0 / 24);
    // Route 2 had 1.0 stored, which counts as unset just like 0. It shows 13:00 from route 1, and
    // the shift back stores 12:00.
    EXPECT_NEAR(v.departure2, day + 0.5, 1e-9);

    v = ShowRouteDepartures({false, true, 0, day + 0.25, true, day, 0});
    EXPECT_FALSE(v.show1);
    EXPECT_TRUE(v.show2);
    // The label of route 2 depends on the fifth input: the same call with false gives the short
    // "Rt.2".
    EXPECT_EQ(v.label2, "Depart Rt.2");
    v = ShowRouteDepartures({false, true, 0, day + 0.25, false, day, 0});
    EXPECT_EQ(v.label2, "Rt.2");
    EXPECT_DOUBLE_EQ(NextFullHour(day + 10.5 / 24), day + 11.0 / 24);
}

TEST(RouteDepartures, TimePickerWrapsTheDateAndPointsSpanTenDays)
{
    struct Case {
        int before, after, shift;
    };
    // The picker reports only the hour, so a very large jump is read as passing midnight: 22 to 3
    // is the next day, 1 to 20 the day before. The shifting cases jump 19 hours or more, the
    // others 5 at most.
    const Case cases[] = {{23, 0, 1}, {20, 1, 1}, {0, 23, -1}, {18, 23, 0}, {1, 20, -1}, {12, 13, 0}, {22, 3, 1}, {19, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(PickerDayShift(c.before, c.after), c.shift) << c.before << "->" << c.after;
    EXPECT_EQ(HourOf(1.0 + 23.25 / 24), 23);
    // The end is the last point but no later than ten days after the start: 116 is cut to 110,
    // while 103 stays.
    EXPECT_DOUBLE_EQ(RoutePointsEnd(100, 116), 110);
    EXPECT_DOUBLE_EQ(RoutePointsEnd(100, 103), 103);
}

}  // namespace
}  // namespace orveld
