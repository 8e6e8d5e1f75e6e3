// StartupRules: the rules of the main window's start-up and lifetime that are plain computations, kept
// out of the window so they are tested alone: the track-control warning times, the settings corrected at
// the session step, the safety-contour index, the chart-set list and its buttons, the best scale's ladder
// index, the route defaults, the rate-of-turn scales of the autopilot and docking panels, the text-size
// setting, the tool-bar fitting to the screen and the chart panel's geometry under the two hide boxes.
//
// Thread safety: pure functions, except CorrectSessionSettings and ApplyRouteDefaults, which write the
// settings record and the route buffers they are given (main thread).
//
// Example:
//   const auto times = orveld::TrackControlWarningTimes(2, 0);   // {180, 40}
//   const orveld::ToolbarFit fit = orveld::FitToolbars(1920, 1080, false, 29, 0);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orveld {

class SettingsImage;
struct R_typ;

// The two warning times of track control (seconds) by tc_warning and tc_ap_type.
[[nodiscard]] std::array<int, 2> TrackControlWarningTimes(int tcWarning, int tcApType);

// The safety-contour table of cbSafety (metres) and the first entry not below a safety (the last when none).
inline constexpr std::array<int, 15> SafetyContours = {5, 6, 7, 8, 9, 10, 12, 16, 20, 25, 30, 40, 50, 100, 200};
[[nodiscard]] int SafetyIndexOf(int safetyMetres);

// The corrections the session step makes to the settings: screen size, ship dimensions, antenna limits,
// time zone from the system zone (bias in minutes), the CPA alarm on, a safety depth below the draught
// raised to the draught rounded up to whole metres and then to the safety-contour entry not below it (the
// one cbSafety shows), the stored text scale to -1, the presentation mode to 0
// and the date settings held to 1 January 1980 .. 52000 days.
// Without a system bias (the system zone is not kept by this program) the time zone stays as stored.
void CorrectSessionSettings(SettingsImage& settings, std::optional<int> systemBiasMinutes);

// The height of the chart-set list for its number of entries: 16 per line (at most 3 lines with the PC
// alarm sound, else 5) plus 8; 0 when the list is empty (hidden).
[[nodiscard]] int ChartSetListHeight(int entries, bool alarmSoundPc);

// The "Non - ENC dangers" box is checked and locked when exactly one chart set is chosen and it is
// "World" or "Professional+" (names compared before " [").
[[nodiscard]] bool WorldCheckForced(const std::vector<std::pair<std::string, bool>>& entries);

// The "Layers" and "More" buttons above the chart check list.
struct ChartSetButtonsLayout {
    bool supDataVisible = false;
    bool moreVisible = false;
    int supLeft = 0, supWidth = 0;
    int moreLeft = 0, moreWidth = 0;
    int listTop = 7, listHeight = 276;
    bool moreEnabled = true;
    std::string moreHint;
};
[[nodiscard]] ChartSetButtonsLayout ArrangeChartSetButtons(bool fullSet, bool hasSupplementary, int engineVersion);

// The first ladder index 0..17 whose scale is not below the best scale (17 when none is).
[[nodiscard]] int BestScaleIndex(std::uint32_t bestScale);

// Route defaults of the session step (track control's when integrated), copied into both route buffers.
void ApplyRouteDefaults(SettingsImage& settings, bool integratedNavigation, R_typ& monitored, R_typ& alternative);

// The autopilot panel's rate-of-turn slider and the docking panel's dial from tc_rot_max.
struct RateOfTurnScales {
    int sliderMax = 0;
    int sliderMajorTicks = 4;
    int sliderMinorTicks = 1;
    int dialSpan = 0;        // the dial spans -dialSpan .. dialSpan
    int dialMajorTicks = 0;
};
[[nodiscard]] RateOfTurnScales RateOfTurnScalesOf(int tcRotMax);

// The text-size setting user_res held to 5..15 (10 outside) and its caption "x%.1f".
[[nodiscard]] int CorrectedTextSize(int userRes);
[[nodiscard]] std::string TextSizeCaption(int userRes);

// AdaptToolbarsToScreen: what fits a screen of the size for N visible buttons.
struct ToolbarFit {
    bool hideToolBar1Extras = false;   // UserBtn, RadarBtn, ConningBtn, WeatherBtn, Arpa2Btn, EventMarkBtn, NavtexBtn
    bool hideToolBar2Extras = false;   // their twins on the vertical bar
    bool checkAndHideCkHide = false;
    int toolBar2Height = 0;
    int buttonHeight = 0;              // vertical bar
    bool logoShown = false;
    int logoLeft = 0, logoTop = 0;
    int buttonWidth = 0;               // horizontal bar
    int spacerWidth = 0;
};
[[nodiscard]] ToolbarFit FitToolbars(int screenWidth, int screenHeight, bool verticalToolBar, int visibleButtons, int logoHeight);

// VerticalToolBar from menu_toolbar: 0 horizontal, 1 vertical, otherwise vertical on a screen wider
// than 1.5 times its height.
[[nodiscard]] bool VerticalToolBarFor(int menuToolbar, int screenWidth, int screenHeight);

// The chart panel's rectangle after ckHideClick and ckHideXClick.
struct PanelGeometry {
    int left = 0, top = 0, width = 0, height = 0;
};
struct HideLayout {
    PanelGeometry mapPanel;
    bool stdBtnXShown = false;
    bool mainPanelShown = true;
    bool slavePanelShown = false;
};
[[nodiscard]] HideLayout CkHideLayout(const PanelGeometry& mapPanel, bool verticalToolBar, bool ckHideChecked, int screenHeight,
                                      int toolBar1Height);
[[nodiscard]] HideLayout CkHideXLayout(const PanelGeometry& mapPanel, bool verticalToolBar, bool ckHide2Checked,
                                       bool ckHideXChecked, int screenWidth, int screenHeight, int toolBar2Width,
                                       int mainPanelWidth, bool alarmSignalled, bool routeActivated);

}  // namespace orveld
