// PresentationControls: the chart page's presentation controls and the two chart views kept consistent - the
// chart check list cklChart (21 items), the display sets (Std pair, Base, Standard, User 1..3 stored in the
// settings record as show_1..show_4 and show_std), the S 52 / INT 1 presentation, the text scale factor, the
// safety, shallow and deep contours, the danger sector and the safe-hazards choice. Every change ends in
// ApplyChartPresentation, which turns the controls into the main view's display options, object-class
// overrides and display flags inside one update bracket, and ApplyOverviewDisplayParams for the overview.
//
// The option mapping (BuildMainDisplaySettings) and the enabling table are pure; the views, the settings
// record and the alert manager are reached through the hooks.
//
// Thread safety: main thread only. Ownership: the controls' state is one program-wide record
// (presentationState(), reset by resetPresentationStateForTesting()).
//
// Example:
//   PresentationControls p(hooks);
//   p.StdExecute(true);                   // item 6 only, category 1, S 52, text scale 1.0
//   p.SafetyChange(0);                    // 5 m asked; with 9.5 m draught and safe_depth 10: 10 m
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/chartview/MapRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orveld {

inline constexpr int kChartItems = 21;
using ChartChecks = std::array<bool, kChartItems>;

inline constexpr std::array<int, 15> kSafetyContours = {5, 6, 7, 8, 9, 10, 12, 16, 20, 25, 30, 40, 50, 100, 200};
inline constexpr std::array<int, 8> kShallowContours = {2, 5, 10, 20, 30, 40, 50, 100};
inline constexpr std::array<int, 7> kDeepContours = {10, 20, 30, 40, 50, 100, 200};
// The ten items of cbSector as captioned: +-1 .. +-45 degrees.
inline constexpr std::array<int, 10> kDangerSectorHalfAngles = {1, 2, 5, 10, 15, 20, 25, 30, 40, 45};
[[nodiscard]] double DangerSectorHalfAngle(int item);

// The S-52 "all time-limited objects" date window (1 January 1900 to 1 January 3000) as OLE dates.
inline constexpr double kAllDatesFrom = 2.0;
inline constexpr double kAllDatesTo = 401769.0;

enum class DisplaySet { Base = 0, User1 = 1, User2 = 2, User3 = 3, Standard = 4 };

// Items disabled for a presentation (INT 1 or S-52) and display category (0 base, 1 standard, 2 other).
[[nodiscard]] ChartChecks DisabledChartItems(bool int1, int category, const ChartChecks& checks);

// The safety contour item after the draught and "safe_depth" rules: the chosen item when the contour lies
// deeper than the draught and not below safe_depth, else the first deeper entry at or above safe_depth;
// the chosen item when the table holds none.
[[nodiscard]] int SafeSafetyItem(int item, int draughtDm, int safeDepth);

struct PresentationInputs {
    ChartChecks checks{};
    int category = 1;
    bool int1 = false;
    bool baseSet = false;
    int shallowItem = 0, deepItem = 0;
    int safety = 10;              // metres
    int connHeight = 0;           // metres
    int scaleIndex = 16;
    double etaFrom = 0, etaTo = 0;   // the route's date window or today (OLE dates)
};
// The main view's display options of the controls (over the view's defaults).
[[nodiscard]] TMapViewSettings BuildMainDisplaySettings(TMapViewSettings defaults, const PresentationInputs& in);
// The overview's display options.
[[nodiscard]] TMapViewSettings BuildOverviewDisplaySettings(TMapViewSettings defaults, const PresentationInputs& in, bool overviewFollowsMain);
// The nine display flags of the main view and of the overview.
[[nodiscard]] std::array<std::uint8_t, 9> MainDisplayFlags(bool s52, bool baseSet);
[[nodiscard]] std::array<std::uint8_t, 9> OverviewDisplayFlags();

struct PresentationState {
    ChartChecks Checks{};
    ChartChecks Disabled{};
    int DisplayCategory = 1;
    bool ClassOverridesChanged = true;
    bool StdApplying = false;
    bool StdDown = false;
    bool UserDown = true;
    DisplaySet Set = DisplaySet::Standard;
    bool Int1 = false;              // INT 1 pressed (S 52 otherwise)
    int S52TextScale = 10;
    int Int1TextScale = 10;
    int TextScale = 10;             // udXfact position 5..15
    std::string TextScaleCaption = "x1.0";
    int SafetyItem = 5;
    int ShallowItem = 1;
    int DeepItem = 1;
    int SectorItem = 3;
    int SafeHazardsItem = 1;
    bool SafeHazardsEnabled = true;
    bool WorldDangers = false;      // ckWorldCheck "Non - ENC dangers"
    // The text scale position last applied to the chart text; -1 at start, so that the first application of
    // the text scale always takes effect.
    int AppliedTextScale = -1;
};
[[nodiscard]] PresentationState& presentationState();
void resetPresentationStateForTesting();

struct PresentationHooks : HookSet<PresentationHooks> {
    std::function<bool()> MainViewExists;
    std::function<int()> ScaleIndex;
    std::function<bool()> OverviewFollowsMain;
    std::function<bool()> AlwaysShowSafeHazards;            // Options "always_show_safe_hazards"
    std::function<void(int scaleIndex)> PresentationApplied; // LastPresentationScaleIndex
    std::function<bool()> OverviewViewExists;
    std::function<void()> BeginMainUpdate;
    std::function<void()> EndMainUpdate;
    std::function<void()> BeginOverviewUpdate;
    std::function<void()> EndOverviewUpdate;
    std::function<TMapViewSettings()> DefaultSettings;
    std::function<void(const TMapViewSettings&)> ApplyMainSettings;
    std::function<void(const TMapViewSettings&)> ApplyOverviewSettings;
    std::function<void(int category)> SetMainDisplayCategory;
    // The override table: set -1 a cleared table, else the stored set 0..4; the two hide choices of category 2.
    std::function<void(int set, bool hideCables, bool hideSmcfac)> SetClassOverrides;
    std::function<int()> EngineVersion;
    std::function<void(const std::array<std::uint8_t, 9>&)> SetMainDisplayFlags;
    std::function<void(const std::array<std::uint8_t, 9>&)> SetOverviewDisplayFlags;
    std::function<void(bool s52)> UseS52Main;
    std::function<void(bool s52)> UseS52Overview;
    std::function<bool(double*, double*)> RouteEtaWindow;   // the route editor's window (OLE dates)
    std::function<double()> Now;                            // OLE date
    std::function<bool()> AlarmManagerExists;
    std::function<void(int source, int alert)> RaiseAlert;
    std::function<void(int source, int alert)> ClearAlert;
    std::function<int()> ChartUsageMode;
    std::function<void()> ResetChartChangeSeconds;
    std::function<void(int seconds)> ArmSettingsApply;      // the supervision applies the presentation
    std::function<void(int seconds)> ArmSettingsSave;
    std::function<void()> ArrangeChartSetButtons;
    std::function<void()> HideViewingGroups;
    std::function<void()> RefreshViewingGroups;
    std::function<void()> RefillSupplementaryWindow;
    std::function<void(bool s52)> SwitchSupplementaryData;  // sets 185, 193, 198, 229 and the piracy window
    std::function<void()> RestoreS63Supplementary;          // set 80 of "(S63-GB)"
    std::function<void()> ResetToStandardDisplay;
    std::function<void()> ResetTargetDialogColours;
    std::function<void()> RequestPaletteChange;
    std::function<void(bool s52)> RadarColourPanel;
    std::function<void()> RequestRouteChecks;               // both route buffers and the danger recheck
    std::function<void(double halfAngle)> SetDangerSector;  // the overview's danger-search parameters
    std::function<void(bool world)> SetWorldDangers;
    std::function<void()> StartRouteCheck;
    std::function<void()> ShowChecks;                       // repaint the check list and the buttons
    // The settings re-apply: the Std pair released, and the chart text size set on the main view's manager
    // (MapView::RefreshManagerViews with the size for both arguments).
    std::function<void()> ReleaseStdButtons;
    std::function<void(int size)> SetChartTextSize;
};

class PresentationControls {
public:
    explicit PresentationControls(PresentationHooks hooks) : m_hooks(std::move(hooks)) {}
    PresentationHooks& hooks() { return m_hooks; }

    void ApplyChartPresentation();
    // The supervision's settings re-apply when SettingsApplyDelay runs out: the presentation again and, when
    // udXfact's position differs from the text scale last applied, the chart text size of that position
    // (resFactMap: the chart text factor in percent).
    void ApplySettingsAgain(int resFactMap);
    void ApplyOverviewDisplayParams();
    void UpdateCheckListEnabling();
    // Display sets (sender: the operator's click rather than a key or the start-up).
    void StdExecute(bool sender);
    void UserExecute();
    void BaseClick();
    void StandardClick();
    void UserSetClick(int set);                  // 1..3
    void ChartItemToggled(int item, bool checked);
    void S52Click(bool sender);
    void Int1Click(bool sender);
    void TextScaleChanged(int position);
    void SafetyChange(int item);
    void ShallowChange(int item);
    void DeepChange(int item);
    void SectorChange(int item);
    void SafeHazardsChange(int item);
    void WorldCheckClick(bool checked);

    [[nodiscard]] PresentationInputs Inputs() const;

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    void loadSet(DisplaySet set);
    void storeSet(DisplaySet set);
    void selectUserSet(DisplaySet set, int category);
    void presentation(bool int1, bool sender);

    PresentationHooks m_hooks;
};

}  // namespace orveld
