/*
 * Keeps the contents, size and position of the list of arrival times, times to go and distances
 * for the monitored route. Update rebuilds all rows from the route, the settings and the editing
 * host, and `changed` tells the view to redraw. Clicks change the display modes, the waypoint
 * range of the check panel or the ETA target, which live partly here and partly in the host. Grid
 * row 0 is the header, so data row n is rows[n - 1]. The layout steps depend on each other: rows
 * give the height, the height gives the visible rows, and these give the scroll position and
 * column widths.
 */
#include "chartprogram/userobjects/EtaListModel.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/EditorText.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace orveld {
namespace {

namespace F = SettingsFields;

constexpr double kSlowestKnots = 0.01;   // a leg at speed 0 is counted at this speed

std::unique_ptr<EtaListModel>& instance() {
    static std::unique_ptr<EtaListModel> model = std::make_unique<EtaListModel>();
    return model;
}

// The cast to a signed byte turns a stored 255 into -1, so western zones keep their sign.
int zoneHours() { return static_cast<std::int8_t>(settingsImage().get(F::wp_t_eta)); }

// Days to whole seconds (times are built of many floating legs: 1.9999999 h is two hours).
long long wholeSeconds(double days) { return std::llround(std::clamp(days, -1e7, 1e7) * 86400.0); }

}  // namespace

std::string EtaListTimeText(double dateValue) {
    const double rounded = double(wholeSeconds(dateValue)) / 86400.0;
    const os::SystemTime t = os::fromDateValue(rounded);
    char text[32];
    std::snprintf(text, sizeof text, "%02d. %02d:%02d", int(t.day), int(t.hour), int(t.minute));
    return text;
}

std::string EtaListTimeToGo(double days) {
    // Rounding to seconds comes before the split into units, and a negative duration counts as 0.
    const long long seconds = std::max(0LL, wholeSeconds(days));
    char text[48];
    // Exactly one day still prints as "24 hr 00 min"; 93600 seconds print as "1 d 2 hr".
    if (seconds > 86400) {
        std::snprintf(text, sizeof text, "%lld d %lld hr", seconds / 86400, seconds % 86400 / 3600);
        return text;
    }
    const long long hours = seconds / 3600, minutes = seconds % 3600 / 60;
    if (hours >= 1) std::snprintf(text, sizeof text, "%lld hr %02lld min", hours, minutes);
    else if (minutes < 1) std::snprintf(text, sizeof text, "< 1 min");
    else std::snprintf(text, sizeof text, "%lld min", minutes);
    return text;
}

std::string EtaListText(const std::string& remark, std::int32_t chartScale) {
    std::string text = remark;
    if (chartScale != 0) {
        char scale[32];
        // Must match the wording in the remark exactly; a remark naming another scale keeps its
        // text.
        std::snprintf(scale, sizeof scale, "Scale 1:%d", chartScale);
        text = TrimBlanks(RemoveAll(text, scale));
    }
    // Only the first line is kept: "Pilot\rVHF 12" becomes "Pilot". The search starts at index 1,
    // so a carriage return in first place does not empty the text.
    const std::size_t cr = text.find('\r', 1);
    if (cr != std::string::npos) text.erase(cr);
    return text;
}

void EtaListModel::notify() {
    if (changed) changed();
}

int EtaListModel::WantedHeight() const {
    // One more than the data rows, for the header; each grid row also takes one pixel beyond its
    // height.
    const int gridRows = int(rows.size()) + 1;
    return 2 * metrics.frameHeight + (metrics.rowHeight + 1) * gridRows + metrics.captionHeight + metrics.panelHeight + 4;
}

int EtaListModel::AllowedHeight() const {
    const MainFrameGeometry frame = routeEditingHost().Frame();
    const WpDlgModel& editor = wpDlgModel();
    return frame.height - 85 - frame.toolBarHeight - (editor.visible ? editor.height : 0);
}

int EtaListModel::VisibleRows() const {
    // The reverse of WantedHeight with the current `height`, so a change to one sum belongs in the
    // other too. The header row is taken off again, and at least one row is reported.
    const int gridHeight = height - 2 * metrics.frameHeight - metrics.captionHeight - metrics.panelHeight - 4;
    return std::max(1, gridHeight / (metrics.rowHeight + 1) - 1);
}

void EtaListModel::place() {
    const MainFrameGeometry frame = routeEditingHost().Frame();
    const WpDlgModel& editor = wpDlgModel();
    // The minimum of 60 is applied last and wins even when less is allowed.
    height = std::max(60, std::min(WantedHeight(), AllowedHeight()));
    // The lower edge rests on the frame's bottom, or on top of the waypoint editor while that is
    // visible.
    top = frame.top + frame.height - height - (editor.visible ? editor.height : 0);
    left = frame.left + frame.mainPanelLeft - width;
}

void EtaListModel::scrollToSelected() {
    const int dataRows = int(rows.size());
    if (dataRows <= VisibleRows()) {
        topRow = 1;
        return;
    }
    // Puts the selected row last in view: with 8 visible rows and row 15 selected, the top row is
    // 8 and rows 8 to 15 show.
    topRow = std::max(1, selectedRow - VisibleRows() + 1);
}

void EtaListModel::FormResize() {
    colWidth[1] = displayMode == 0 ? 70 : 85;
    const bool allVisible = int(rows.size()) <= VisibleRows();
    // The scroll bar takes width from the first column only when not all rows fit.
    colWidth[0] = std::max(20, metrics.gridWidth - colWidth[1] - (allVisible ? 0 : metrics.scrollBarWidth));
}

void EtaListModel::Update() {
    // While this is set, EtaGridSelectCell ignores selections, so rebuilding the rows cannot
    // change the ETA target.
    updating = true;
    RouteEditingHost& host = routeEditingHost();
    const bool currentSpeed = settingsImage().get(F::wp_eta_curr);
    const int zone = zoneHours();
    caption = displayMode == 0 ? "WP ETAs" : displayMode == 1 ? "WP TTGs" : "WP DTGs";
    if (host.CheckWpPanelShown()) {
        panelText = "Eta tool speed";
        panelHighlighted = true;
    } else if (currentSpeed) {
        panelText = UserText("AuxText", "32", "current speed");
        panelHighlighted = true;
    } else {
        panelText = UserText("AuxText", "31", "planned speed");
        panelHighlighted = false;
    }
    header[0] = filter == 0 ? "All" : filter == 1 ? "Texts" : "Stops";
    if (displayMode == 1) header[1] = "TTG";
    else if (displayMode == 2) header[1] = "DTG";
    else if (timeBase == 0) header[1] = "ETA";
    else if (timeBase == 1) header[1] = "ETA (UTC)";
    else {
        char text[32];
        std::snprintf(text, sizeof text, zone < 0 ? "ETA (%d)" : "ETA (+%d)", zone);
        header[1] = text;
    }
    selectedRow = 1;
    rows.clear();

    const R_typ& r = Route1();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    const int active = host.NextWaypointIndex();
    const bool live = host.MonitoringOn() && r.state != 0 && count >= 2 && active >= 0 && active < count;
    if (!live) {
        // The placeholder carries waypoint -1, which both click handlers refuse.
        rows.push_back({"---", "---", -1, false});
    } else {
        // The bridge clock is the ship's zone time; ShipLocalTime is UTC.
        double t = timeBase == 0 ? ShipZoneTime() : timeBase == 1 ? ShipUtcTime() : ShipUtcTime() - zone / 24.0;
        // `t` is the running clock as a date value, `g` the time to go in days and `s` the
        // distance in nautical miles, all summed from the active waypoint on.
        double g = 0, s = 0;
        // Standing still matters only when the current speed is selected; with planned speeds the
        // list is still computed.
        const bool noSpeed = !host.MainWindowExists() || (host.SpeedOverGroundKnots() <= 0 && currentSpeed);
        const bool panel = host.CheckWpPanelShown();
        const int target = host.EtaTargetWaypoint(), from = host.CheckWpFrom(), to = host.CheckWpTo();
        for (int j = active; j < count; ++j) {
            const WP_typ& w = r.wp[std::size_t(j)];
            if (!noSpeed) {
                double legNm = 0;
                // On the leg being sailed only the remaining distance counts; later legs count in
                // full, as turn arc plus straight part.
                if (j == active) legNm = host.DistanceToNextWaypointNm();
                else legNm = double(r.wp[std::size_t(j - 1)].turn_arc) + double(r.wp[std::size_t(j - 1)].leg_straight);
                // The leg arriving at j is sailed at the speed of j - 1; before waypoint 0 there is none:
                // the route default.
                const std::uint16_t legSpeed = j >= 1 ? r.wp[std::size_t(j - 1)].speed : 0;
                double v = 0;
                // The panel's speed goes before everything else. The current speed replaces only
                // legs without a speed of their own. Stored speeds are tenths of a knot: 125 is
                // 12.5 kn, and 25 NM at that speed add 2 hours, or 2 / 24 day.
                if (panel) v = host.CheckWpSpeed10() * 0.1;
                else if (currentSpeed && legSpeed == 0) v = host.SpeedOverGroundKnots();
                else v = (legSpeed != 0 ? legSpeed : r.def_speed) * 0.1;
                if (v == 0) v = kSlowestKnots;
                if (v > 0) {
                    t += legNm / v / 24.0;
                    g += legNm / v / 24.0;
                }
                s += legNm;
            }
            // Minutes to days: a delay of 90 gives 0.0625.
            const double delay = w.delay >= 1 ? w.delay / 1440.0 : 0.0;
            const std::string text = EtaListText(w.remark, w.chart_scale);
            const bool last = j == count - 1;
            // The target, the last waypoint and the ends of a shown check range stay in the list
            // whatever the filter.
            const bool always = j == target || last || (panel && (j == from || j == to));
            if (!always && ((filter == 1 && text.empty()) || (filter == 2 && delay == 0))) {
                // A waypoint hidden by the filter still holds the ship up, so its delay counts for
                // all later rows.
                t += delay;
                g += delay;
                continue;
            }
            EtaListRow row;
            char label[64];
            if (text.empty()) std::snprintf(label, sizeof label, last ? "%d(end)" : "%d", j + 1);
            else std::snprintf(label, sizeof label, last ? "%d:" : "%d:", j + 1);
            row.col0 = label;
            if (!text.empty()) row.col0 += last ? text + "(end)" : text;
            if (displayMode == 1) {
                row.col1 = EtaListTimeToGo(g);
            } else if (displayMode == 2) {
                char dtg[32];
                std::snprintf(dtg, sizeof dtg, "%0.2f NM", s);
                row.col1 = dtg;
            } else {
                row.col1 = noSpeed ? std::string("--. --:--") : EtaListTimeText(t);
            }
            row.waypoint = j;
            row.rangeEnd = j == from || j == to;
            rows.push_back(row);
            // Added after the row is made: the row shows the arrival, and the stay delays only the
            // waypoints behind it.
            t += delay;
            g += delay;
            if (j == target) selectedRow = int(rows.size());
        }
    }
    // An update moves the window only when the allowed height has become too small; growing is
    // left to FormShow and the filter click. This comes before FormResize, which needs the final
    // height.
    if (AllowedHeight() < height) place();
    FormResize();
    updating = false;
    notify();
}

void EtaListModel::FormShow() {
    visible = true;
    // The rows must exist before place can size the window, and the height must be set before
    // scrolling and the column widths can be worked out. Update's own FormResize ran with the old
    // height, hence the second call.
    Update();
    place();
    scrollToSelected();
    FormResize();
    routeEditingHost().SetEtaButtonLowered(true);
    notify();
}

void EtaListModel::FormHide() {
    visible = false;
    routeEditingHost().SetEtaButtonLowered(false);
    notify();
}

void EtaListModel::StepTimeBase() {
    timeBase = (timeBase + 1) % 3;
    // A hidden list needs no rebuild, as FormShow updates it anyway.
    if (visible) Update();
}

void EtaListModel::EtaGridMouseDown(int row, int col, bool rightButton) {
    RouteEditingHost& host = routeEditingHost();
    if (row == 0) {
        if (col == 1) {
            // A left click steps through the time bases only while ETAs are shown; in the other
            // modes, where the time base has no effect, it changes the mode like a right click.
            if (rightButton || displayMode != 0) {
                displayMode = (displayMode + 1) % 3;
                Update();
            } else {
                timeBase = (timeBase + 1) % 3;
                Update();
                if (host.CheckWpPanelShown()) host.UpdateCheckWpPanel(-1);
                host.RefreshEtaLabel();
            }
        } else {
            filter = (filter + 1) % 3;
            Update();
            // The filter changes the number of rows, so size and scroll position are worked out
            // again. Update has already notified with the old ones, hence the second notify.
            place();
            scrollToSelected();
            notify();
        }
        return;
    }
    if (!rightButton || row < 1 || row > int(rows.size())) return;
    const int a = rows[std::size_t(row - 1)].waypoint;
    const R_typ& r = Route1();
    if (a < 0 || a >= std::clamp(r.count, 0, kMaxRouteWaypoints) || !host.MainWindowExists()) return;
    int e = host.EtaTargetWaypoint();
    if (e == -1) {
        e = host.FindNextMonitoredWaypoint();
        host.SetEtaTargetWaypoint(e);
    }
    int f = host.CheckWpFrom(), t = host.CheckWpTo();
    // With target 7 and no range, a click on 4 gives 4 to 7. A click on 9 then moves the end,
    // since it still stood on the target: 4 to 9. A click on 6 moves the nearer end: 6 to 9.
    if (f == -1) {
        f = a;
        t = e;
    } else if (t == -1 || t == e) {
        t = a;
    } else if (a > t) {
        t = a;
    } else if (a < f) {
        f = a;
    } else if (a == f || a == t) {
        // Clicking an end of the range clears it.
        f = t = -1;
    } else if (std::abs(a - f) < std::abs(a - t)) {
        f = a;
    } else if (f == e) {
        f = a;
    } else {
        t = a;
    }
    // A range of one waypoint is no range. The swap below restores the order from <= to when the
    // moved end has passed the other.
    if (f == t) f = t = -1;
    if (t < f) std::swap(f, t);
    host.SetCheckWpRange(f, t);
    host.ShowCheckWpPanel(f >= 0 && t >= 0);
    host.UpdateCheckWpPanel(-1);
    // Comes after the host calls because the rows depend on the panel's state, its speed and the
    // range.
    Update();
    host.RequestOverlayRedraw();
}

void EtaListModel::EtaGridSelectCell(int row) {
    if (updating || row < 1 || row > int(rows.size())) return;
    RouteEditingHost& host = routeEditingHost();
    const int a = rows[std::size_t(row - 1)].waypoint;
    const R_typ& r = Route1();
    // A cell that already is the target returns here, so selecting it again causes no redraw. The
    // state must be exactly 1, while Update accepts any state but 0.
    if (r.state != 1 || a < 0 || a >= std::clamp(r.count, 0, kMaxRouteWaypoints) || !host.MonitoringOn() ||
        a == host.EtaTargetWaypoint())
        return;
    host.SetEtaTargetWaypoint(a);
    selectedRow = row;
    host.RequestOverlayRedraw();
    WpDlgModel& editor = wpDlgModel();
    // Editor rows count from 1: waypoint index 4 is row 5.
    if (editor.visible) editor.SelectRowFromEtaList(a + 1);
    notify();
}

EtaListModel& etaListModel() { return *instance(); }

// Destroys the old model, so references obtained from etaListModel() before this call must not be
// used afterwards.
void resetEtaListModelForTesting() { instance() = std::make_unique<EtaListModel>(); }

}  // namespace orveld
