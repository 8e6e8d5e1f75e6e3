/*
 * Holds the state of a search pattern dialog and turns it into a preview, a route or a line.
 * Clicks, typing and the wheel change the up-down values, which are the numbers the pattern is
 * built from, while the edit texts are what the user sees. BuildPattern walks the pattern from the
 * start position and either collects screen points or inserts user objects through the route
 * editing host. The grid type draws no track; its settings live in four grids, of which
 * CurrentGrid (1 to 4, 0 for none) follows the course and distance arrows.
 */
#include "chartprogram/userobjects/SarDlgModel.h"

#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace orveld {
namespace {

constexpr std::uint32_t kTypingPauseMs = 800;
constexpr int kSectorMostPoints = 14;          // two rounds
constexpr int kRouteKindCode = 12;             // route named "S.A.R."
constexpr int kLineKindCode = 13;              // line named "S.A.R."
// One byte, the degree sign in Latin-1, matching the byte RewriteEdits writes.
const char kDegreeSign[] = "\xB0";

std::unique_ptr<SarDlgModel>& instance() {
    static std::unique_ptr<SarDlgModel> model = std::make_unique<SarDlgModel>();
    return model;
}

// The format must take exactly one int; text beyond 31 characters is cut off.
std::string formatInt(const char* format, int v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Distances and widths are held in tenths: 15 gives " 1.5 NM".
std::string formatTenths(int v) {
    char text[32];
    std::snprintf(text, sizeof text, " %.1f NM", v * 0.1);
    return text;
}

bool typingPauseOver(std::uint32_t lastTyped) {
    // Unsigned subtraction keeps the difference right when the tick counter wraps: from 0xFFFFFF00
    // to 0x200 is 768 ms, still within the pause.
    return std::uint32_t(os::clock().tickCountMs() - lastTyped) > kTypingPauseMs;
}

}  // namespace

SarDlgModel::SarDlgModel() {
    // Ten seconds back, so that arrows clicked right after opening already rewrite the edit texts.
    LastTyped = os::clock().tickCountMs() - 10000;
    edCourse = formatInt(" %d", udCourse.position);
    edDistance = formatTenths(udDistanse.position);
    edIterations = formatInt(" %d", udIterations.position);
    edWidth = formatTenths(udWidth.position);
    btnCancelCaption = "Cancel";   // the simulated-target dialog's Cancel caption
}

void SarDlgModel::notify() {
    if (changed) changed();
}

GeoPoint SarDlgModel::chartCentre() const { return routeEditingHost().ChartCentre(); }

void SarDlgModel::FormShow() {
    visible = true;
    // The host keeps the colour as an index; pCol is the value it stands for now.
    pCol = routeEditingHost().LineColourValue(routeEditingHost().LineColour());
    notify();
}

void SarDlgModel::FormHide() {
    visible = false;
    // Dropped here so that the overlay redraw requested below finds no preview points.
    preview.clear();
    routeEditingHost().ReleaseSarButton();
    routeEditingHost().SetObjectToolActive(false);
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

void SarDlgModel::rgTypeClick(int index) {
    rgType = std::clamp(index, 0, 3);
    iterationsEnabled = rgType == kExtendedSquare || rgType == kParallel;
    widthEnabled = rgType == kParallel;
    routeLineEnabled = rgType <= kParallel;
    qrsEnabled = rgType == kQrs;
    // No grid is selected after a change of type until a box is ticked.
    CurrentGrid = 0;
    if (rgType == kQrs) {
        rgStart = 1;
        udCourse.Set(180);
        // 2.0 NM is kept; other distances become 1.0 NM. The width then follows as 11 cells, so 10
        // gives 110 unless the maximum is lower.
        if (udDistanse.position != 20) udDistanse.Set(10);
        udWidth.Set(std::min(11 * udDistanse.position, udWidth.max));
        udIterations.Set(16);
        btnCancelCaption = "OK";
        RewriteEdits();
        // With no box ticked the first grid is ticked, which also selects it. Boxes ticked earlier
        // are left as they are, with none selected.
        if (!ckQrs[0] && !ckQrs[1] && !ckQrs[2] && !ckQrs[3]) ckQrsClick(1, true);
    } else {
        btnCancelCaption = "Cancel";   // the simulated-target dialog's Cancel caption
    }
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

void SarDlgModel::rgStartClick(int index) {
    rgStart = index == 1 ? 1 : 0;
    // The selected grid takes its start at the moment of the click; it does not follow the ship or
    // the chart afterwards.
    if (CurrentGrid >= 1 && CurrentGrid <= 4)
        Grids[std::size_t(CurrentGrid - 1)].start = rgStart == 1 ? chartCentre() : routeEditingHost().OwnShipPosition();
    routeEditingHost().SetRefreshCountdown(2);
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

void SarDlgModel::ckQrsClick(int k, bool checked) {
    if (k < 1 || k > 4) return;
    ckQrs[std::size_t(k - 1)] = checked;
    if (checked) {
        CurrentGrid = k;
        rgStart = 1;
        SarGrid& g = Grids[std::size_t(k - 1)];
        g.start = chartCentre();
        udCourse.Set(180);
        g.course = 180;
        if (udDistanse.position != 20) udDistanse.Set(10);
        // Read back after the distance was set, so the cell size equals what the up-down holds.
        g.cellSize = udDistanse.position;
        RewriteEdits();
    } else {
        // Unticking keeps the grid's values but selects none, even if other boxes are ticked; the
        // arrows then change no grid.
        CurrentGrid = 0;
    }
    routeEditingHost().SetRefreshCountdown(2);
    notify();
}

void SarDlgModel::UpDownClick(Edit edit, bool up) {
    UpDownValue* ud = edit == kCourse       ? &udCourse
                      : edit == kDistance   ? &udDistanse
                      : edit == kIterations ? &udIterations
                      : edit == kWidth      ? &udWidth
                                            : nullptr;
    if (ud == nullptr) return;
    int position = 0;
    // Click reports whether the step is accepted and delivers the new position; a refused step
    // changes nothing.
    if (!ud->Click(up, position)) return;
    ud->position = position;
    upDownChanged(edit, position);
}

void SarDlgModel::upDownChanged(Edit edit, int p) {
    // A value being typed is not overwritten.
    if (typingPauseOver(LastTyped)) {
        switch (edit) {
        case kCourse: edCourse = formatInt(" %d", p); break;
        case kDistance: edDistance = formatTenths(p); break;
        case kIterations: edIterations = formatInt(" %d", p); break;
        case kWidth: edWidth = formatTenths(p); break;
        case kNone: break;
        }
    }
    // Course and distance also belong to the selected grid; iterations and width do not.
    if ((edit == kCourse || edit == kDistance) && CurrentGrid >= 1 && CurrentGrid <= 4) {
        SarGrid& g = Grids[std::size_t(CurrentGrid - 1)];
        if (edit == kCourse) g.course = p;
        else g.cellSize = p;
        routeEditingHost().SetRefreshCountdown(2);
    }
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

void SarDlgModel::EditKeyUp(Edit edit, const std::string& text) {
    if (edit == kNone) return;
    switch (edit) {
    case kCourse: edCourse = text; break;
    case kDistance: edDistance = text; break;
    case kIterations: edIterations = text; break;
    case kWidth: edWidth = text; break;
    case kNone: break;
    }
    // Set before the text is examined, so that unfinished input also holds off upDownChanged from
    // overwriting it.
    LastTyped = os::clock().tickCountMs();
    routeEditingHost().SetEditPause(2);
    if (text.empty()) return;
    const char first = text.front(), last = text.back();
    // A separator at either end means a number still being typed, such as "1."; the old value
    // stays in force until it is complete.
    if (first == '.' || first == ',' || last == '.' || last == ',') return;
    std::string cleaned = edit == kCourse ? RemoveAll(text, kDegreeSign)
                          : (edit == kDistance || edit == kWidth) ? RemoveAll(text, "NM")
                                                                  : text;
    const std::optional<double> value = ParseTypedNumber(TrimBlanks(cleaned));
    if (!value) return;
    switch (edit) {
    // Adding 0.5 rounds to the nearest degree, so 44.6 gives 45. The clamp keeps the cast to int
    // in range; the up-down gets the result afterwards.
    case kCourse: udCourse.Set(int(std::clamp<std::int64_t>(FloorTyped(*value + 0.5), -1000000, 1000000))); break;
    case kIterations:
        udIterations.Set(int(std::clamp<std::int64_t>(FloorTyped(*value + 0.5), -1000000, 1000000)));
        break;
    // Typed in NM but held in tenths: 2.5 becomes 25.
    case kDistance: udDistanse.Set(int(std::clamp<std::int64_t>(FloorTyped(*value * 10), -1000000, 1000000))); break;
    case kWidth: udWidth.Set(int(std::clamp<std::int64_t>(FloorTyped(*value * 10), -1000000, 1000000))); break;
    case kNone: break;
    }
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

void SarDlgModel::FormMouseWheel(int delta) {
    UpDownValue* ud = focused == kCourse       ? &udCourse
                      : focused == kDistance   ? &udDistanse
                      : focused == kIterations ? &udIterations
                      : focused == kWidth      ? &udWidth
                                               : nullptr;
    if (ud == nullptr) return;
    // One step per event whatever the size of delta; a delta of 0 counts as down.
    ud->Set(ud->position + (delta > 0 ? 1 : -1));
    routeEditingHost().RequestOverlayRedraw();
    notify();
}

// Brings the four texts back in line with the up-down values, ignoring the typing pause. Texts
// that already match are not assigned again.
void SarDlgModel::RewriteEdits() {
    char text[32];
    std::snprintf(text, sizeof text, " %i \xB0", udCourse.position);
    if (edCourse != text) edCourse = text;
    if (edDistance != formatTenths(udDistanse.position)) edDistance = formatTenths(udDistanse.position);
    if (edIterations != formatInt(" %i", udIterations.position)) edIterations = formatInt(" %i", udIterations.position);
    if (edWidth != formatTenths(udWidth.position)) edWidth = formatTenths(udWidth.position);
    notify();
}

void SarDlgModel::btnRouteClick() {
    // The pattern is built before closing, while the dialog's state is still as the user left it.
    BuildPattern(false, false, 0, 0);
    if (hide) hide();
    else FormHide();
}

void SarDlgModel::btnLineClick() {
    BuildPattern(false, true, 0, 0);
    if (hide) hide();
    else FormHide();
}

void SarDlgModel::btnCancelClick() {
    if (hide) hide();
    else FormHide();
    // RtOkExecute runs after closing although no pattern was inserted.
    routeEditingHost().RtOkExecute();
}

void SarDlgModel::ColourClick(int colour) {
    if (colour < 1 || colour > 6) return;
    routeEditingHost().SetLineColour(colour);
    pCol = routeEditingHost().LineColourValue(colour);
    notify();
}

void SarDlgModel::SchemeChanged() {
    // The index stays the same, but its colour value may differ in the new scheme.
    pCol = routeEditingHost().LineColourValue(routeEditingHost().LineColour());
    notify();
}

int SarDlgModel::BuildPattern(bool drawOnly, bool asLine, int dx, int dy) {
    RouteEditingHost& host = routeEditingHost();
    const int t = rgType;
    // Points of the last preview must go first, since the loop appends.
    if (drawOnly) preview.clear();
    if (t == kQrs) {
        host.RequestOverlayRedraw();
        return 0;
    }
    const GeoPoint s = rgStart == 1 ? chartCentre() : host.OwnShipPosition();
    // StartPos, PatternCourse and LegSteps are updated by a preview as well as by a real build.
    StartPos = s;
    GeoPoint p = s;
    const double c0 = udCourse.position;
    double c = c0;
    PatternCourse = c;
    LegSteps = udDistanse.position;
    const double d = udDistanse.position * 0.1;
    double leg = d;
    double width = udWidth.position * 0.1;
    const int iterations = udIterations.position;
    // n counts legs, and the loop emits n + 1 points: a square with 2 iterations has 8 legs and 9
    // points.
    int n = t == kExtendedSquare ? 4 * iterations : t == kSector ? 7 * iterations : 2 * iterations + 1;
    if (t == kParallel) {
        // The first parallel leg runs from the centre line to one side, hence half the width.
        leg = width / 2;
        width = 0;   // from here the along-track offset of the current track
    }
    bool alternate = true;
    bool side = false;
    int emitted = 0;
    for (int i = 1; i <= n + 1; ++i) {
        host.SetPointCounter(i);
        if (drawOnly) {
            int x = 0, y = 0;
            // Points that cannot be shown are left out of the preview but still counted in the
            // result. The offsets dx and dy shift the drawing alone.
            if (host.GeoToScreenPoint(p, x, y)) {
                x += dx;
                y += dy;
                preview.push_back({x, y});
                AddRepaintRect(x - 2, y - 2, x + 2, y + 2);
            }
        } else {
            (void)host.InsertUserObject(p, asLine ? kLineKindCode : kRouteKindCode, false);
        }
        ++emitted;
        if (t == kExtendedSquare && i > 1) {
            // The leg grows at each second turn, giving lengths d, d, 2d, 2d, 3d with a right
            // angle between them.
            if (alternate) leg += d;
            c += 90;
        }
        if (t == kSector) {
            // Lowers the loop's own limit, so more than two iterations still end after 14 legs.
            n = std::min(n, kSectorMostPoints);
            leg = alternate ? d : 2 * d;
            // These legs run between the centre and the rim, so they are d long. From course 0 the
            // first round is d at 0, d at 120, 2d at 240, d at 0, 2d at 120, d at 240 and d at 0,
            // which ends at the start.
            if (i == 1 || i == 7 || i == 14) {
                leg = d;
                alternate = false;
            }
            if (i == 8) {
                // Turns the second round by 30 degrees against the first.
                c += 30;
                alternate = false;
            } else if (i > 1) {
                c += 120;
            }
        }
        if (t == kParallel) {
            // Crossing to the other side and advancing by d take turns. With side L first, the
            // points are start, L at 0, L at d, R at d, R at 2d, L at 2d.
            if (alternate) side = !side;
            else width += d;
            // Each point is measured anew from the start, along the track by the offset and then
            // sideways, not from the point before.
            p = s;
            if (width != 0) DirPosComputation(s, &p, deg2rad(c0), width, 0);
            c = side ? c0 - 90 : c0 + 90;
        }
        while (c >= 360) c -= 360;
        while (c < 0) c += 360;
        PatternCourse = c;
        // The last pass also computes a next point, which is not emitted. If the computation
        // fails, p stays and the next pass emits the same place again.
        GeoPoint next = p;
        if (DirPosComputation(p, &next, deg2rad(c), leg, 0) == 0) p = next;
        alternate = !alternate;
    }
    if (drawOnly) return emitted;
    if (asLine) {
        host.LiOkExecute();
        host.PressSymbolButtons();
        host.UpdateDataCopyOptions();
        host.RequestOverlayRedraw();
    } else {
        // Order and state are set before RtOkExecute, so it already runs with them.
        SetRouteInStoredOrder(true);
        EditedRoute()->state = 2;
        host.RtOkExecute();
    }
    return emitted;
}

SarDlgModel& sarDlgModel() { return *instance(); }

// Replaces the object, so references taken from sarDlgModel() before this call no longer hold.
void resetSarDlgModelForTesting() { instance() = std::make_unique<SarDlgModel>(); }

}  // namespace orveld
