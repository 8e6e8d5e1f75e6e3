/*
 * Turns the operator's choices on the chart controls into settings for the main chart view and the
 * overview. The record behind presentationState() holds the working check list, display set and
 * button states, while the settings record holds the stored sets, contours and presentation mode;
 * Inputs() merges both, pure builder functions map the result and the hooks carry it out. Choosing
 * a set or a presentation applies at once inside an update bracket, whereas item toggles, text
 * scale and contour changes arm a delayed apply. Handlers write their state and settings before
 * applying, because Inputs() reads both afresh each time.
 */
#include "chartprogram/mainwindow/PresentationControls.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/startup/SettingsImage.h"

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

// Each alert number is paired with its own source number; the raise and the clear in
// ApplyChartPresentation must pass the same pair.
constexpr int kTimeLimitedAlert = 1025;
constexpr int kTimeLimitedSource = 2025;
constexpr int kNonOfficialAlert = 1026;
constexpr int kNonOfficialSource = 2026;

// Items the Base set takes from its stored set; all others are off in it.
constexpr std::array<int, 11> kBaseItems = {0, 1, 5, 6, 10, 11, 12, 13, 15, 19, 20};

// The stored fields are numbered one higher than the set: User1 lives in show_2. Standard, like a
// value outside the enumeration, leaves the switch and yields show_std.
FieldArray<bool> setField(DisplaySet set)
{
    switch (set) {
    case DisplaySet::Base: return SettingsFields::show_1;
    case DisplaySet::User1: return SettingsFields::show_2;
    case DisplaySet::User2: return SettingsFields::show_3;
    case DisplaySet::User3: return SettingsFields::show_4;
    case DisplaySet::Standard: break;
    }
    return SettingsFields::show_std;
}

// One position is a tenth, so 5 gives "x0.5" and 15 gives "x1.5". The buffer has room for the text
// of any int.
std::string textScaleCaption(int position)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "x%.1f", position * 0.1);
    return buf;
}

}  // namespace

// An index outside the table is clamped to its first or last entry: item 3 gives 10 degrees, item
// 12 gives 45.
double DangerSectorHalfAngle(int item)
{
    return kDangerSectorHalfAngles[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(kDangerSectorHalfAngles.size()) - 1))];
}

// Returns a mask in which true means disabled; the check marks themselves are not altered, so a
// disabled item can still be on and still count in the display options. The lists differ by
// presentation as well as category: in category 2, S-52 disables item 18, INT 1 disables 15, 16
// and 17.
ChartChecks DisabledChartItems(bool int1, int category, const ChartChecks& checks)
{
    ChartChecks d{};
    const auto off = [&](std::initializer_list<int> items) {
        for (int i : items) d[static_cast<std::size_t>(i)] = true;
    };
    if (!int1) {
        if (category == 0) off({2, 3, 4, 7, 8, 9, 14, 15, 16, 18});
        else if (category == 1) off({3, 4, 7, 8, 14, 16, 18});
        else off({18});
    } else {
        if (category == 0) off({2, 3, 4, 7, 8, 9, 14, 15, 16, 17, 18});
        else if (category == 1) off({3, 4, 7, 8, 14, 15, 16, 17});
        else off({15, 16, 17});
    }
    // In category 2 item 3 is locked while item 2 or 4 is on. ChartItemToggled switches item 3 on
    // in that case, so the two rules have to be changed together.
    if (category == 2) d[3] = checks[2] || checks[4];
    return d;
}

// The draught is in decimetres, the contours and safeDepth in metres. A contour equal to the
// draught is not enough: with a draught of 120 and safeDepth 10, item 5 (10 m) fails, 12 m fails
// as 120 is not above 120, and item 7 (16 m) is returned.
int SafeSafetyItem(int item, int draughtDm, int safeDepth)
{
    item = std::clamp(item, 0, static_cast<int>(kSafetyContours.size()) - 1);
    const int contour = kSafetyContours[static_cast<std::size_t>(item)];
    // For draughts from zero up, the truncating division gives the same answer as the multiplied
    // test in the loop: 95 / 10 is 9, which is below a 10 m contour.
    if (draughtDm / 10 < contour && contour >= safeDepth) return item;
    // The search stops at the end of the table: with no deeper entry the operator's choice stands.
    for (int i = 0; i < static_cast<int>(kSafetyContours.size()); ++i) {
        const int v = kSafetyContours[static_cast<std::size_t>(i)];
        if (v * 10 > draughtDm && v >= safeDepth) return i;
    }
    return item;
}

// Works on its own copy of the defaults, so a field not assigned here keeps the default value.
// Several options are the inverse of their check mark: item 0 on gives value22 = 0, and off gives
// 1.
TMapViewSettings BuildMainDisplaySettings(TMapViewSettings s, const PresentationInputs& in)
{
    const auto c = [&](int i) { return in.checks[static_cast<std::size_t>(i)] ? 1 : 0; };
    s.shallowContour = static_cast<float>(kShallowContours[static_cast<std::size_t>(std::clamp(in.shallowItem, 0, 7))]);
    s.safetyContour = static_cast<float>(in.safety);
    s.deepContour = static_cast<float>(kDeepContours[static_cast<std::size_t>(std::clamp(in.deepItem, 0, 6))]);
    s.safetyDepth = static_cast<float>(in.safety);
    s.value31 = static_cast<float>(in.connHeight);
    s.value10 = in.category;
    s.value34 = 0;
    s.value22 = !c(0);
    s.value9 = c(1);
    s.value62 = !c(3);
    s.value17 = !c(4);
    s.value19 = !c(5);
    s.value43 = c(5);
    s.value14 = c(6);
    s.value74 = !c(8);
    s.value11 = c(10);
    s.simplifiedSymbols = c(15);
    s.value21 = !c(16);
    s.value6 = c(17);
    s.value60 = c(18);
    s.value39 = s.value40 = s.value41 = c(19);
    s.value15 = 1;
    s.value44 = 0;
    s.value50 = 1;
    // Item 20 opens the date window to its full span; otherwise objects are limited to the window
    // that Inputs() found, which may be a single moment.
    if (c(20)) {
        s.dateFrom = kAllDatesFrom;
        s.dateTo = kAllDatesTo;
    } else {
        s.dateFrom = in.etaFrom;
        s.dateTo = in.etaTo;
    }
    s.value54 = s.value55 = 1;
    s.value88 = in.scaleIndex < 12 ? 1 : 0;
    s.value77 = in.int1 ? 1 : 0;
    // Item 0 decides value8 in the Base set only; in the other sets value8 is 1 whatever the check
    // mark says.
    if (in.baseSet) {
        s.value18 = 1;
        s.value8 = c(0);
    } else {
        s.value18 = 0;
        s.value8 = 1;
    }
    // Item 2 counts only above category 0. With it on, category 1 gives value64 = 0 and value75 =
    // 1; with it off, category 2 gives 1 and 0, so there the two are always opposites.
    switch (in.category) {
    case 0: s.value64 = s.value75 = 0; break;
    case 1:
        s.value64 = 0;
        s.value75 = c(2);
        break;
    default:
        s.value64 = !c(2);
        s.value75 = c(2);
        break;
    }
    s.value100 = 0;
    return s;
}

// Contours and dates come from the same inputs as for the main view, which keeps both views in
// agreement. Apart from item 20 the check list has no influence here, and the category is fixed at
// 0.
TMapViewSettings BuildOverviewDisplaySettings(TMapViewSettings s, const PresentationInputs& in, bool overviewFollowsMain)
{
    s.value10 = 0;
    s.value34 = 0;
    s.shallowContour = static_cast<float>(kShallowContours[static_cast<std::size_t>(std::clamp(in.shallowItem, 0, 7))]);
    s.safetyContour = static_cast<float>(in.safety);
    s.deepContour = static_cast<float>(kDeepContours[static_cast<std::size_t>(std::clamp(in.deepItem, 0, 6))]);
    s.safetyDepth = static_cast<float>(in.safety);
    s.value19 = s.value22 = s.simplifiedSymbols = s.value14 = 1;
    s.value40 = s.value41 = s.value54 = s.value55 = 0;
    // Has to follow the group assignment above, which sets value19 to 1. When the overview does
    // not follow the main view, value44 keeps its default.
    if (overviewFollowsMain) s.value44 = s.value19 = 0;
    s.value50 = 1;
    if (in.checks[20]) {
        s.dateFrom = kAllDatesFrom;
        s.dateTo = kAllDatesTo;
    } else {
        s.dateFrom = in.etaFrom;
        s.dateTo = in.etaTo;
    }
    return s;
}

// Only two positions vary: index 1 is set for S-52 and index 4 for a set other than Base.
std::array<std::uint8_t, 9> MainDisplayFlags(bool s52, bool baseSet)
{
    return {0, static_cast<std::uint8_t>(s52 ? 1 : 0), 1, 1, static_cast<std::uint8_t>(baseSet ? 0 : 1), 0, 0, 0, 0};
}

std::array<std::uint8_t, 9> OverviewDisplayFlags() { return {0, 0, 1, 0, 0, 0, 0, 0, 0}; }

// Created on the first call and shared by every PresentationControls object, so a second object
// sees the same check list and buttons.
PresentationState& presentationState()
{
    static PresentationState state;
    return state;
}

// Assigns a fresh record in place, so references obtained earlier stay valid. The settings record
// is not reset with it.
void resetPresentationStateForTesting() { presentationState() = PresentationState{}; }

// The contours and the presentation mode are read from the settings record, not from ShallowItem,
// DeepItem, SafetyItem or Int1 in the state. A handler that changed only the state would therefore
// have no effect on the views. Shallow and deep are table indexes, safety is in metres.
PresentationInputs PresentationControls::Inputs() const
{
    const PresentationState& p = presentationState();
    const SettingsImage& s = settingsImage();
    PresentationInputs in;
    in.checks = p.Checks;
    in.category = p.DisplayCategory;
    in.int1 = s.get(SettingsFields::pres_mode) != 0;
    in.baseSet = p.Set == DisplaySet::Base;
    in.shallowItem = s.get(SettingsFields::shallow_cont);
    in.deepItem = s.get(SettingsFields::deep_cont);
    in.safety = s.get(SettingsFields::safety);
    in.connHeight = s.get(SettingsFields::conn_height);
    // Without the hook the index is 16, which is not below 12 and so leaves value88 at 0.
    in.scaleIndex = m_hooks.ScaleIndex ? m_hooks.ScaleIndex() : 16;
    double from = 0, to = 0;
    // Without a route window both ends become the present moment, overwriting anything the hook
    // wrote before it returned false; without a clock they are 0.
    if (!(m_hooks.RouteEtaWindow && m_hooks.RouteEtaWindow(&from, &to))) from = to = m_hooks.Now ? m_hooks.Now() : 0.0;
    in.etaFrom = from;
    in.etaTo = to;
    return in;
}

// Must run after a change of check marks, category or pres_mode, since the disabled mask is
// derived from all three. With the always-show option on, the safe-hazards choice is forced to 1
// in both state and settings and its control is locked.
void PresentationControls::UpdateCheckListEnabling()
{
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    if (m_hooks.AlwaysShowSafeHazards && m_hooks.AlwaysShowSafeHazards()) {
        p.SafeHazardsItem = 1;
        s.set(SettingsFields::auto_safe_haz, static_cast<std::uint8_t>(1));
        p.SafeHazardsEnabled = false;
    }
    p.Disabled = DisabledChartItems(s.get(SettingsFields::pres_mode) != 0, p.DisplayCategory, p.Checks);
}

// Sends a new chart text size only when the text scale position differs from the one remembered in
// AppliedTextScale.
void PresentationControls::ApplySettingsAgain(int resFactMap)
{
    PresentationState& p = presentationState();
    call(m_hooks.BeginMainUpdate);
    // The chart presentation itself is not re-applied here: its class overrides would replace the ones the
    // chart settings (ApplyChartSettings) chose from the window's own display category.
    const int position = p.TextScale;
    if (position != p.AppliedTextScale) {
        p.AppliedTextScale = position;
        if (position != 10) call(m_hooks.ReleaseStdButtons);
        // Single precision, as the chart engine's text size is computed.
        const float factor = ((static_cast<float>(position) - 10.0f) * 0.05f + 1.0f) * static_cast<float>(resFactMap) * 0.01f;
        // The cast drops the fraction. At 100 percent, position 10 gives factor 1.0 and size 10 *
        // 1.0 * 300 + 1900 = 4900; position 15 gives factor 1.25 and size 7525, so the size grows
        // faster than the position.
        const int size = static_cast<int>(static_cast<float>(position) * factor * 300.0f + 1900.0f);
        call(m_hooks.SetChartTextSize, size);
    }
    call(m_hooks.EndMainUpdate);
    // The next call compares with the scale kept for the presentation in pres_mode, not with the
    // position handled above.
    p.AppliedTextScale = settingsImage().get(SettingsFields::pres_mode) == 0 ? p.S52TextScale : p.Int1TextScale;
}

// Callers such as BaseClick already hold an update bracket, so the begin and end hooks are called
// nested. Without a main view it returns before touching ClassOverridesChanged, and the pending
// override change waits for the next call.
void PresentationControls::ApplyChartPresentation()
{
    if (!m_hooks.MainViewExists || !m_hooks.MainViewExists()) return;
    PresentationState& p = presentationState();
    call(m_hooks.BeginMainUpdate);
    UpdateCheckListEnabling();
    const PresentationInputs in = Inputs();
    const TMapViewSettings defaults = m_hooks.DefaultSettings ? m_hooks.DefaultSettings() : TMapViewSettings{};
    call(m_hooks.ApplyMainSettings, BuildMainDisplaySettings(defaults, in));
    const bool allDates = p.Checks[20];
    if (m_hooks.AlarmManagerExists && m_hooks.AlarmManagerExists()) {
        if (allDates) call(m_hooks.RaiseAlert, kTimeLimitedSource, kTimeLimitedAlert);
        else call(m_hooks.ClearAlert, kTimeLimitedSource, kTimeLimitedAlert);
    }
    call(m_hooks.ResetChartChangeSeconds);
    ApplyOverviewDisplayParams();
    // The override table is set only when a handler has flagged a change; the flag is cleared
    // first and the table then built from the current state.
    if (p.ClassOverridesChanged) {
        p.ClassOverridesChanged = false;
        const int version = m_hooks.EngineVersion ? m_hooks.EngineVersion() : 502;
        int set = -1;
        // The stored sets need engine version 502 or later and the Std button released; otherwise
        // -1 asks for the cleared table. In category 2, User1 gives 2, User2 gives 3 and anything
        // else 4.
        if (version >= 502 && !p.StdDown) {
            if (p.DisplayCategory == 0) set = 0;
            else if (p.DisplayCategory == 1) set = 1;
            else set = p.Set == DisplaySet::User1 ? 2 : p.Set == DisplaySet::User2 ? 3 : 4;
        }
        // The two hide choices are the inverse of items 7 and 14 and apply in category 2 only; in
        // the other categories both are false.
        const bool other = p.DisplayCategory == 2;
        call(m_hooks.SetClassOverrides, set, other && !p.Checks[7], other && !p.Checks[14]);
    }
    call(m_hooks.SetOverviewDisplayFlags, OverviewDisplayFlags());
    call(m_hooks.SetMainDisplayFlags, MainDisplayFlags(!in.int1, p.Set == DisplaySet::Base));
    call(m_hooks.EndMainUpdate);
    call(m_hooks.ShowChecks);
    call(m_hooks.PresentationApplied, in.scaleIndex);
    if (m_hooks.AlarmManagerExists && m_hooks.AlarmManagerExists()) {
        if (m_hooks.ChartUsageMode && m_hooks.ChartUsageMode() == 1) call(m_hooks.RaiseAlert, kNonOfficialSource, kNonOfficialAlert);
        else call(m_hooks.ClearAlert, kNonOfficialSource, kNonOfficialAlert);
    }
}

// Has its own bracket and is also called directly by the contour handlers, so the overview shows a
// new contour at once while the main view waits for the armed apply.
void PresentationControls::ApplyOverviewDisplayParams()
{
    if (!m_hooks.OverviewViewExists || !m_hooks.OverviewViewExists()) return;
    call(m_hooks.BeginOverviewUpdate);
    const TMapViewSettings defaults = m_hooks.DefaultSettings ? m_hooks.DefaultSettings() : TMapViewSettings{};
    const bool follows = m_hooks.OverviewFollowsMain && m_hooks.OverviewFollowsMain();
    call(m_hooks.ApplyOverviewSettings, BuildOverviewDisplaySettings(defaults, Inputs(), follows));
    call(m_hooks.EndOverviewUpdate);
}

// The stored fields count from 1 and the check list from 0, so item 0 is element 1. storeSet uses
// the same shift.
void PresentationControls::loadSet(DisplaySet set)
{
    PresentationState& p = presentationState();
    const SettingsImage& s = settingsImage();
    const FieldArray<bool> f = setField(set);
    for (int i = 0; i < kChartItems; ++i) p.Checks[static_cast<std::size_t>(i)] = s.get(f, i + 1);
}

void PresentationControls::storeSet(DisplaySet set)
{
    const PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    const FieldArray<bool> f = setField(set);
    for (int i = 0; i < kChartItems; ++i) s.set(f, i + 1, p.Checks[static_cast<std::size_t>(i)]);
}

// The check list, set, category and text scale are all in place before S52Click, which applies
// them. With sender false the stored Standard set is left alone and ResetToStandardDisplay is
// called at the end.
void PresentationControls::StdExecute(bool sender)
{
    PresentationState& p = presentationState();
    // The Std and User pairs are one group: Std down releases User (the display is no user set any more).
    p.StdDown = true;
    p.UserDown = false;
    call(m_hooks.BeginMainUpdate);
    try {
        // Makes StandardClick stop early if arranging the buttons triggers it meanwhile.
        p.StdApplying = true;
        p.Checks = {};
        p.Checks[6] = true;
        if (sender) storeSet(DisplaySet::Standard);
        p.Set = DisplaySet::Standard;
        p.DisplayCategory = 1;
        p.ClassOverridesChanged = true;
        call(m_hooks.SetMainDisplayCategory, 1);
        UpdateCheckListEnabling();
        // S52TextScale must be set too, because S52Click copies it back into TextScale.
        p.TextScale = p.S52TextScale = 10;
        p.TextScaleCaption = textScaleCaption(10);
        // Passing false leaves the presentation bit in user_chart as it was, so UserExecute can
        // later bring back the operator's own presentation.
        S52Click(false);
        call(m_hooks.RefillSupplementaryWindow);
        call(m_hooks.HideViewingGroups);
        p.StdApplying = false;
        if (!sender) call(m_hooks.ResetToStandardDisplay);
    } catch (...) {
        p.StdApplying = false;   // the bracket below still closes, so that the view redraws
    }
    call(m_hooks.EndMainUpdate);
    call(m_hooks.ShowChecks);
}

// Restores the operator's display from user_safe, user_res and user_chart. In user_chart, 0x10
// selects Standard, the low two bits a user set with 0 for Base, and 0x04 INT 1: 0x06 means User2
// with INT 1. Both views must exist, otherwise nothing changes.
void PresentationControls::UserExecute()
{
    if (!m_hooks.MainViewExists || !m_hooks.MainViewExists() || !m_hooks.OverviewViewExists || !m_hooks.OverviewViewExists()) return;
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    p.UserDown = true;
    p.StdDown = false;
    // The stored item goes through the draught check again, so a deeper draught since it was saved
    // can select a deeper contour and overwrite user_safe.
    SafetyChange(s.get(SettingsFields::user_safe));
    const int res = std::clamp<int>(s.get(SettingsFields::user_res), 5, 15);
    p.TextScale = res;
    p.TextScaleCaption = textScaleCaption(res);
    // Read once beforehand, because the click handlers below rewrite user_chart.
    const int chart = s.get(SettingsFields::user_chart);
    if (chart & 0x10) StandardClick();
    else if ((chart & 3) == 0) BaseClick();
    else UserSetClick(chart & 3);
    if ((chart & 0x04) == 0) call(m_hooks.RestoreS63Supplementary);
    call(m_hooks.RefillSupplementaryWindow);
    if (chart & 0x04) Int1Click(false);
    else S52Click(false);
}

// Loads only the items in kBaseItems from show_1; the rest are switched off whatever the record
// holds. Set and Checks are assigned before the apply because Inputs() takes both from the state.
void PresentationControls::BaseClick()
{
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    p.UserDown = true;
    p.StdDown = false;
    p.Set = DisplaySet::Base;
    call(m_hooks.ArrangeChartSetButtons);
    call(m_hooks.HideViewingGroups);
    ChartChecks stored{};
    const SettingsImage& cs = s;
    for (int i : kBaseItems) stored[static_cast<std::size_t>(i)] = cs.get(SettingsFields::show_1, i + 1);
    p.Checks = stored;
    call(m_hooks.BeginMainUpdate);
    p.DisplayCategory = 0;
    call(m_hooks.SetMainDisplayCategory, 0);
    p.ClassOverridesChanged = true;
    ApplyChartPresentation();
    call(m_hooks.EndMainUpdate);
    // Keeps bits 0x04 and 0x08 and clears the set selection, which stands for Base: 0x16 becomes
    // 0x04.
    s.set(SettingsFields::user_chart, static_cast<std::uint8_t>(s.get(SettingsFields::user_chart) & 0x0C));
    call(m_hooks.ArmSettingsSave, 2);
}

// Common path of Standard and the user sets: load the stored marks, switch the category, apply,
// then remember the choice in user_chart and arm the save.
void PresentationControls::selectUserSet(DisplaySet set, int category)
{
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    p.UserDown = true;
    p.StdDown = false;
    p.Set = set;
    call(m_hooks.HideViewingGroups);
    loadSet(set);
    // S-52 has item 18 disabled in category 2, so it is cleared in the working list. The stored
    // set keeps its mark until the list is next written back.
    if (s.get(SettingsFields::pres_mode) == 0) p.Checks[18] = false;
    call(m_hooks.BeginMainUpdate);
    p.DisplayCategory = category;
    call(m_hooks.SetMainDisplayCategory, category);
    p.ClassOverridesChanged = true;
    ApplyChartPresentation();
    call(m_hooks.EndMainUpdate);
    const int kept = s.get(SettingsFields::user_chart) & 0x0C;
    // User sets use their enumerator as the low bits, but Standard is 4 and would collide with the
    // INT 1 bit 0x04, so it has a bit of its own. User2 under INT 1 gives 0x04 | 2 = 0x06.
    const int bits = set == DisplaySet::Standard ? 0x10 : static_cast<int>(set);
    s.set(SettingsFields::user_chart, static_cast<std::uint8_t>(kept | bits));
    call(m_hooks.ArmSettingsSave, 2);
}

void PresentationControls::StandardClick()
{
    PresentationState& p = presentationState();
    call(m_hooks.ArrangeChartSetButtons);
    // Going on while StdExecute is at work would release the Std button and load the stored set
    // over the list it has just built.
    if (p.StdApplying) return;
    selectUserSet(DisplaySet::Standard, 1);
}

// The number is clamped to 1..3 and so always matches a user set enumerator. The viewing groups
// are refreshed last because selectUserSet hides them.
void PresentationControls::UserSetClick(int set)
{
    set = std::clamp(set, 1, 3);
    call(m_hooks.ArrangeChartSetButtons);
    selectUserSet(static_cast<DisplaySet>(set), 2);
    call(m_hooks.RefreshViewingGroups);
}

// Changes one mark, then the marks that depend on it, and stores the whole list. An index outside
// the list is ignored. The views are not updated here; the armed apply is left to do that.
void PresentationControls::ChartItemToggled(int item, bool checked)
{
    if (item < 0 || item >= kChartItems) return;
    PresentationState& p = presentationState();
    p.Checks[static_cast<std::size_t>(item)] = checked;
    // Under Std, item 3 follows item 2 in both directions; otherwise item 2 or 4 only switches it
    // on and never off. StdDown is read here and so may be cleared only afterwards.
    if (p.StdDown) p.Checks[3] = p.Checks[2];
    else if (p.Checks[2] || p.Checks[4]) p.Checks[3] = true;
    p.StdDown = false;
    UpdateCheckListEnabling();
    const DisplaySet current = (p.Set == DisplaySet::User1 || p.Set == DisplaySet::User2 || p.Set == DisplaySet::User3) ? p.Set : DisplaySet::Base;
    const SettingsImage& s = settingsImage();
    const FieldArray<bool> stored = setField(current);
    // Fields 8 and 15 are items 7 and 14, the two that steer the hide choices of the class
    // overrides. The comparison must come before storeSet, after which stored and working values
    // could be equal.
    if (s.get(stored, 8) != p.Checks[7] || s.get(stored, 15) != p.Checks[14]) p.ClassOverridesChanged = true;
    // Marks changed while the User button is up, or while Standard is selected, go into the
    // Standard set; the user and Base sets stay untouched.
    if (p.UserDown && p.Set != DisplaySet::Standard) storeSet(current);
    else storeSet(DisplaySet::Standard);
    call(m_hooks.ShowChecks);
    call(m_hooks.ArmSettingsApply, 2);
}

// Each presentation keeps its own text scale, which becomes the current one here. INT 1 also
// releases Std, whereas the S-52 branch leaves the buttons alone, so that Std stays down when
// StdExecute comes through here.
void PresentationControls::presentation(bool int1, bool sender)
{
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    p.Int1 = int1;
    if (int1) {
        p.TextScale = p.Int1TextScale;
        p.UserDown = true;
        p.StdDown = false;
    } else {
        p.TextScale = p.S52TextScale;
    }
    p.TextScaleCaption = textScaleCaption(p.TextScale);
    // Must precede ApplyChartPresentation, which takes the mode from pres_mode and not from Int1.
    s.set(SettingsFields::pres_mode, static_cast<std::uint8_t>(int1 ? 1 : 0));
    // Only a click by the operator is remembered as the preferred presentation; StdExecute and
    // UserExecute pass false.
    if (sender) {
        const int chart = s.get(SettingsFields::user_chart);
        s.set(SettingsFields::user_chart, static_cast<std::uint8_t>(int1 ? (chart | 0x04) : (chart & ~0x04)));
    }
    if (p.Checks[14]) p.ClassOverridesChanged = true;
    call(m_hooks.UseS52Overview, !int1);
    call(m_hooks.ResetTargetDialogColours);
    call(m_hooks.BeginMainUpdate);
    call(m_hooks.UseS52Main, !int1);
    call(m_hooks.SetMainDisplayCategory, p.DisplayCategory);
    ApplyChartPresentation();
    call(m_hooks.SwitchSupplementaryData, !int1);
    if (int1) call(m_hooks.RestoreS63Supplementary);
    call(m_hooks.RefillSupplementaryWindow);
    call(m_hooks.EndMainUpdate);
    call(m_hooks.RequestPaletteChange);
    call(m_hooks.RadarColourPanel, !int1);
}

void PresentationControls::S52Click(bool sender) { presentation(false, sender); }
void PresentationControls::Int1Click(bool sender) { presentation(true, sender); }

// The position is clamped to 5..15 and kept for the current presentation only. An unchanged
// position returns early, so nothing is stored or armed. user_res is written only while the User
// button is down.
void PresentationControls::TextScaleChanged(int position)
{
    PresentationState& p = presentationState();
    position = std::clamp(position, 5, 15);
    if (position == p.TextScale) return;
    p.TextScale = position;
    p.TextScaleCaption = textScaleCaption(position);
    if (p.Int1) p.Int1TextScale = position;
    else p.S52TextScale = position;
    if (p.UserDown) settingsImage().set(SettingsFields::user_res, static_cast<std::uint8_t>(position));
    call(m_hooks.ArmSettingsApply, 2);
}

// The contour used may be deeper than the one asked for. The safety field takes metres and
// user_safe the table index: item 5 stores 10 and 5. Both are written before the overview is
// refreshed, since Inputs() reads safety from the record.
void PresentationControls::SafetyChange(int item)
{
    PresentationState& p = presentationState();
    SettingsImage& s = settingsImage();
    const int chosen = SafeSafetyItem(item, s.get(SettingsFields::draught), s.get(SettingsFields::safe_depth));
    p.SafetyItem = chosen;
    s.set(SettingsFields::safety, static_cast<std::int16_t>(kSafetyContours[static_cast<std::size_t>(chosen)]));
    s.set(SettingsFields::user_safe, static_cast<std::uint8_t>(chosen));
    call(m_hooks.RequestRouteChecks);
    call(m_hooks.ArmSettingsApply, 1);
    ApplyOverviewDisplayParams();
}

// Stores the table index, not metres: item 1 is stored as 1 and means 5 m. Unlike SafetyChange it
// makes no draught check and requests no route check.
void PresentationControls::ShallowChange(int item)
{
    presentationState().ShallowItem = std::clamp(item, 0, 7);
    settingsImage().set(SettingsFields::shallow_cont, static_cast<std::int16_t>(presentationState().ShallowItem));
    call(m_hooks.ArmSettingsApply, 1);
    ApplyOverviewDisplayParams();
}

// Works as ShallowChange does, but on a table of seven entries: item 6 is the last and means 200
// m.
void PresentationControls::DeepChange(int item)
{
    presentationState().DeepItem = std::clamp(item, 0, 6);
    settingsImage().set(SettingsFields::deep_cont, static_cast<std::int16_t>(presentationState().DeepItem));
    call(m_hooks.ArmSettingsApply, 1);
    ApplyOverviewDisplayParams();
}

// The choice is kept in state and settings even when there is no overview; only the call that
// passes on the half angle depends on the view.
void PresentationControls::SectorChange(int item)
{
    item = std::clamp(item, 0, static_cast<int>(kDangerSectorHalfAngles.size()) - 1);
    presentationState().SectorItem = item;
    settingsImage().set(SettingsFields::safe_sector, static_cast<std::int16_t>(item));
    if (m_hooks.OverviewViewExists && m_hooks.OverviewViewExists()) call(m_hooks.SetDangerSector, DangerSectorHalfAngle(item));
}

// While the always-show option is on, the next UpdateCheckListEnabling puts the choice back to 1.
void PresentationControls::SafeHazardsChange(int item)
{
    presentationState().SafeHazardsItem = std::clamp(item, 0, 2);
    settingsImage().set(SettingsFields::auto_safe_haz, static_cast<std::uint8_t>(presentationState().SafeHazardsItem));
}

// The choice is passed on before the route check starts, so the check begins with it in place. It
// is kept in the state only; no setting is written here.
void PresentationControls::WorldCheckClick(bool checked)
{
    presentationState().WorldDangers = checked;
    call(m_hooks.SetWorldDangers, checked);
    call(m_hooks.StartRouteCheck);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::PresentationHooks)
