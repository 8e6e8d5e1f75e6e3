/*
 * Turns stored settings, list entries and screen sizes into corrected settings, scale divisions
 * and panel layouts. The functions keep no state between calls: CorrectSessionSettings and
 * ApplyRouteDefaults write into the records passed to them, the others return a value worked out
 * from their arguments and fixed tables. Within the two that write, the order of steps matters,
 * because later lines read back what earlier ones have put right.
 */
#include "chartprogram/mainwindow/StartupRules.h"

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/startup/SettingsImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {
constexpr double kFirstDateDays = 29221.0;   // 1 January 1980
constexpr double kLastDateDays = 52000.0;
}  // namespace

// Any tcWarning outside 1 to 4 takes the default pair. From tcApType 2 upwards the second time is
// 30 throughout, while below 2 both times grow with tcWarning: 1 gives 120 and 30, 4 gives 300 and
// 60.
std::array<int, 2> TrackControlWarningTimes(int tcWarning, int tcApType) {
    const bool below2 = tcApType < 2;
    switch (tcWarning) {
    case 1: return below2 ? std::array<int, 2>{120, 30} : std::array<int, 2>{240, 30};
    case 2: return below2 ? std::array<int, 2>{180, 40} : std::array<int, 2>{300, 30};
    case 3: return below2 ? std::array<int, 2>{240, 50} : std::array<int, 2>{360, 30};
    case 4: return below2 ? std::array<int, 2>{300, 60} : std::array<int, 2>{180, 30};
    default: return below2 ? std::array<int, 2>{60, 30} : std::array<int, 2>{180, 30};
    }
}

// Picks the first entry at or above the given depth, so a depth between two entries goes to the
// later one. A depth above all entries gets the last index, which keeps the result usable as an
// index.
int SafetyIndexOf(int safetyMetres) {
    for (std::size_t i = 0; i < SafetyContours.size(); ++i)
        if (SafetyContours[i] >= safetyMetres) return static_cast<int>(i);
    return static_cast<int>(SafetyContours.size()) - 1;
}

void CorrectSessionSettings(SettingsImage& s, std::optional<int> systemBiasMinutes) {
    namespace F = SettingsFields;
    const int screen = s.get(F::screen_size);
    if (screen < 15 || screen > 32) s.set(F::screen_size, std::int16_t{20});
    // The chart views take their pixel density from the monitor's diagonal. A fresh installation read the
    // monitor file while the record's whole-inch size was still 0, so its first run drew the charts with the
    // views' built-in density and every later run, reading the corrected size back, with another: own ship
    // turned from outline to double circle between the first and the second start at the same scale.
    const float diagonal = s.get(F::ScreenSize);
    // Must follow the screen_size correction, since it copies that value. The negated test also
    // catches NaN, infinity, zero and negative diagonals.
    if (!(std::isfinite(diagonal) && diagonal > 0)) s.set(F::ScreenSize, static_cast<float>(s.get(F::screen_size)));
    if (s.get(F::boat_length) == 0) s.set(F::boat_length, std::int16_t{20});
    if (s.get(F::boat_width) == 0) s.set(F::boat_width, std::int16_t{5});
    // Read after zero sizes were replaced; otherwise an unset length or width would pull the
    // positions below down to 0.
    const std::int16_t length = s.get(F::boat_length);
    const std::int16_t width = s.get(F::boat_width);
    s.set(F::conn_bow, std::min(s.get(F::conn_bow), length));
    s.set(F::gps_bow1, std::min(s.get(F::gps_bow1), length));
    s.set(F::gps_stbd1, std::min(s.get(F::gps_stbd1), width));
    // time_zone counts steps of ten minutes: a bias of 60 is stored as 6. Without a bias the
    // stored zone stays.
    if (systemBiasMinutes && *systemBiasMinutes != s.get(F::time_zone) * 10)
        s.set(F::time_zone, static_cast<std::int16_t>(*systemBiasMinutes / 10));
    s.set(F::ais_alarm_cpa, true);
    // A safety depth below the draught becomes the draught rounded up to whole metres (the draught
    // itself cut down would put the safety contour above the keel: 7.5 m gave 7 m).
    const int draughtTenths = s.get(F::draught);
    // Compared in tenths of a metre. A draught of 71 with a safety of 7 compares 70 with 71 and
    // stores (71 + 9) / 10 = 8. This has to precede the table step below, which only keeps or
    // raises the value and so cannot undo it.
    if (s.get(F::safety) * 10 < draughtTenths)
        s.set(F::safety, static_cast<std::int16_t>((draughtTenths + 9) / 10));
    // The chart is drawn with the contour the box shows: a safety between the box's entries, or 0 from a record
    // that never held one (every depth area then drew as deep water behind a box reading 5 m), becomes the
    // entry the box selects, the next deeper one. One deeper than the whole table stays.
    if (s.get(F::safety) <= SafetyContours.back())
        s.set(F::safety, static_cast<std::int16_t>(SafetyContours[static_cast<std::size_t>(SafetyIndexOf(s.get(F::safety)))]));
    s.set(F::pres_mode, std::uint8_t{0});
    for (const Field<double> f : {F::copy_after, F::trk_sel_from, F::trk_sel_to, F::trk_sel_after, F::obj_sel_from,
                                  F::obj_sel_to, F::obj_sel_after}) {
        const double d = s.get(f);
        // Written as a negated range so that NaN, which fails both comparisons, is replaced as
        // well.
        if (!(d >= kFirstDateDays && d <= kLastDateDays)) s.set(f, kFirstDateDays);
    }
}

// True when exactly one entry is ticked and its name, cut before " [", is one of the two. The name
// kept is that of the last ticked entry, which matters only when the count is 1.
bool WorldCheckForced(const std::vector<std::pair<std::string, bool>>& entries) {
    int checked = 0;
    std::string name;
    for (const auto& [display, selected] : entries) {
        if (!selected) continue;
        ++checked;
        const auto cut = display.find(" [");
        name = cut == std::string::npos ? display : display.substr(0, cut);
    }
    return checked == 1 && (name == "World" || name == "Professional+");
}

// Sixteen per visible row plus 8, with at most 3 or 5 rows: ten entries give 56 with alarmSoundPc
// and 88 without. An empty list gets height 0, not 8.
int ChartSetListHeight(int entries, bool alarmSoundPc) {
    if (entries <= 0) return 0;
    const int limit = alarmSoundPc ? 3 : 5;
    return 16 * std::min(entries, limit) + 8;
}

// With neither button wanted, the layout's default values are returned untouched. Two buttons of
// 75 with a gap of 3, or a single one of 153, both span from 4 to 157.
ChartSetButtonsLayout ArrangeChartSetButtons(bool fullSet, bool hasSupplementary, int engineVersion) {
    ChartSetButtonsLayout l;
    if (!fullSet && !hasSupplementary) return l;
    l.listTop = 28;
    l.listHeight = 259;
    if (fullSet && hasSupplementary) {
        l.supDataVisible = l.moreVisible = true;
        l.supLeft = 4;
        l.supWidth = 75;
        l.moreLeft = 82;
        l.moreWidth = 75;
    } else if (fullSet) {
        l.moreVisible = true;
        l.moreLeft = 4;
        l.moreWidth = 153;
    } else {
        l.supDataVisible = true;
        l.supLeft = 4;
        l.supWidth = 153;
    }
    // The button stays visible but disabled, with the hint giving the reason.
    if (l.moreVisible && engineVersion < 502) {
        l.moreEnabled = false;
        l.moreHint = "Requires version 4.7.2";
    }
    return l;
}

// Finds the first of ladder entries 0 to 17 that is not below bestScale, and falls back to 17 when
// all are smaller. A bestScale of 0 gives index 0. ScaleLadder must hold at least 18 entries.
int BestScaleIndex(std::uint32_t bestScale) {
    for (int i = 0; i <= 17; ++i)
        if (ScaleLadder[static_cast<std::size_t>(i)] >= bestScale) return i;
    return 17;
}

// The integrated values are copied first, so a copied zero still meets the minimum checks below.
// Speed and turn are stored tenfold, the index as it is: a tc_spd_std of 12 becomes 120. Both
// routes then receive the same defaults, replacing what they held.
void ApplyRouteDefaults(SettingsImage& s, bool integrated, R_typ& monitored, R_typ& alternative) {
    namespace F = SettingsFields;
    if (integrated) {
        s.set(F::wp_spd_std, static_cast<std::int16_t>(s.get(F::tc_spd_std) * 10));
        s.set(F::wp_index_std, static_cast<std::int16_t>(s.get(F::tc_index_std)));
        s.set(F::wp_turn_std, static_cast<std::int16_t>(s.get(F::tc_turn_std) * 10));
        s.set(F::info_lane, true);
    }
    if (s.get(F::wp_spd_std) < 1) s.set(F::wp_spd_std, std::int16_t{100});
    if (s.get(F::wp_index_std) < 1) s.set(F::wp_index_std, std::int16_t{10});
    if (s.get(F::wp_turn_std) < 1) s.set(F::wp_turn_std, std::int16_t{20});
    for (R_typ* r : {&monitored, &alternative}) {
        r->def_speed = s.get(F::wp_spd_std);
        r->def_lane = s.get(F::wp_index_std);
        r->def_turn = s.get(F::wp_turn_std);
        r->scale_index = 6;
    }
}

// For r = 7 the slider ends at 70 with 3 major and 2 minor ticks, and the dial spans 140 with 140
// / 10 + 1 = 15 major ticks. The slider stops growing at r = 10, the dial becomes a full circle
// above 15.
RateOfTurnScales RateOfTurnScalesOf(int r) {
    RateOfTurnScales o;
    o.sliderMax = r > 10 ? 100 : r * 10;
    const int m = o.sliderMax;
    o.sliderMajorTicks = (m == 20 || m == 70 || m == 100) ? 3 : (m == 40 || m == 80) ? 5 : m == 50 ? 6 : 4;
    o.sliderMinorTicks = (m == 70 || m == 90) ? 2 : m == 100 ? 4 : 1;
    o.dialSpan = r > 15 ? 360 : r * 20;
    const int d = o.dialSpan;
    // The added 1 counts the tick at the starting end. For whole r from 0 up, the span is a
    // multiple of 20 or a full 360, so each division comes out even.
    o.dialMajorTicks = d < 100 ? d / 5 + 1 : d < 200 ? d / 10 + 1 : d < 300 ? d / 20 + 1 : d / 30 + 1;
    return o;
}

// A value outside 5 to 15 returns to 10, shown as "x1.0", and not to the nearer limit.
int CorrectedTextSize(int userRes) { return (userRes < 5 || userRes > 15) ? 10 : userRes; }

std::string TextSizeCaption(int userRes) {
    char text[32];
    std::snprintf(text, sizeof text, "x%.1f", userRes * 0.1);
    return text;
}

ToolbarFit FitToolbars(int screenWidth, int screenHeight, bool vertical, int n, int logoHeight) {
    ToolbarFit f;
    f.hideToolBar1Extras = screenWidth < 1280;
    f.hideToolBar2Extras = screenHeight < 1024;
    f.checkAndHideCkHide = screenHeight <= 600;
    // Keeps the divisions below from dividing by zero.
    if (n < 1) n = 1;
    if (vertical) {
        f.toolBar2Height = screenHeight;
        if (screenHeight >= 1200) {
            // The logo and a margin of 2 are taken off before the height is shared out, so the
            // buttons end above it. The 4.5 leaves room for four and a half more button heights.
            f.buttonHeight = static_cast<int>((f.toolBar2Height - logoHeight - 2) / (n + 4.5));
            f.logoShown = true;
            f.logoLeft = 2;
            f.logoTop = screenHeight - logoHeight - 2;
        } else {
            f.buttonHeight = static_cast<int>(f.toolBar2Height / (n + 4.5));
        }
    } else {
        f.buttonWidth = (screenWidth - 259) / n;
        // The spacer takes the pixels lost in the integer division, plus one: width 1280 with 10
        // buttons gives 102 each and a spacer of 2. The lower limit of 1 matters on screens
        // narrower than 259.
        f.spacerWidth = std::max(1, screenWidth - f.buttonWidth * n - 258);
    }
    return f;
}

// Values 0 and 1 fix the choice; any other value decides by the screen's shape. 1920 x 1080 gives
// true since 1920 exceeds 1620, while a ratio of exactly 1.5 gives false.
bool VerticalToolBarFor(int menuToolbar, int screenWidth, int screenHeight) {
    if (menuToolbar == 0) return false;
    if (menuToolbar == 1) return true;
    return screenWidth > 1.5 * screenHeight;
}

// Sets the map panel's top and height and passes its width through. In the vertical arrangement
// ckHideChecked and toolBar1Height have no effect and left is kept too.
HideLayout CkHideLayout(const PanelGeometry& mapPanel, bool vertical, bool ckHideChecked, int screenHeight,
                        int toolBar1Height) {
    HideLayout l;
    l.mapPanel = mapPanel;
    if (vertical) {
        l.mapPanel.top = 0;
        l.mapPanel.height = screenHeight;
        return l;
    }
    l.mapPanel.left = 0;
    if (ckHideChecked) {
        l.mapPanel.top = 0;
        l.mapPanel.height = screenHeight;
        l.stdBtnXShown = true;
    } else {
        l.mapPanel.top = toolBar1Height;
        l.mapPanel.height = screenHeight - toolBar1Height;
    }
    return l;
}

// Sets the map panel's left and width. Without the vertical arrangement, top and height stay as
// passed in, so a height worked out by CkHideLayout survives.
HideLayout CkHideXLayout(const PanelGeometry& mapPanel, bool vertical, bool ckHide2Checked, bool ckHideXChecked,
                         int screenWidth, int screenHeight, int toolBar2Width, int mainPanelWidth, bool alarmSignalled,
                         bool routeActivated) {
    HideLayout l;
    l.mapPanel = mapPanel;
    if (vertical) {
        l.mapPanel.top = 0;
        l.mapPanel.height = screenHeight;
    }
    int width = screenWidth;
    if (ckHide2Checked || !vertical) {
        l.mapPanel.left = 0;
    } else {
        l.mapPanel.left = toolBar2Width;
        width -= toolBar2Width;
    }
    // Vertical with both boxes clear, a screen of 1920, toolbar of 100 and main panel of 300 gives
    // left 100 and width 1520.
    if (!ckHideXChecked) width -= mainPanelWidth;
    l.mapPanel.width = width;
    // An alarm or an activated route shows the main panel even when it is ticked away; the map
    // width above does not change for this. The slave panel is shown exactly when the main panel
    // is not.
    l.mainPanelShown = !ckHideXChecked || alarmSignalled || routeActivated;
    l.slavePanelShown = !l.mainPanelShown;
    l.stdBtnXShown = ckHide2Checked;
    return l;
}

}  // namespace orveld
