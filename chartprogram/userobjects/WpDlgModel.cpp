/*
 * Holds the state and behaviour of the waypoint grid for the route being edited, without drawing
 * anything itself. Key and mouse events set the edit cell, its text and the flags editPending and
 * textChanged; ApplyCellEdit then writes the text to the route buffer and, for a stored route, to
 * the database, and ends with FillGrid, which rebuilds the rows. FillGrid and UpdateLeg do nothing
 * to the rows while textChanged is set, so the flag must be cleared before they are called. Row 0
 * holds the headings, row n shows route slot n - 1, and column 13 carries the icon code.
 */
#include "chartprogram/userobjects/WpDlgModel.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace orveld {
namespace {

namespace F = SettingsFields;

// While the operator types in a default box its text isn't rewritten; only after more than this
// time since the last key does DefaultChanging write the formatted value into it.
constexpr std::uint32_t kTypingPauseMs = 800;
constexpr int kVkReturn = 13, kVkShift = 16, kVkEscape = 27, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr int kVkInsert = 45, kVkDelete = 46;
constexpr int kRowHeight = 24;
constexpr int kGridLeft = 106;
constexpr double kGreatCircleOfferNm = 300.0;   // a leg becomes a great circle only when longer

// Hands out the owning pointer itself, so that the test reset can put in a new model. References
// taken from wpDlgModel() before a reset are dangling after it.
std::unique_ptr<WpDlgModel>& instance() {
    static std::unique_ptr<WpDlgModel> model = std::make_unique<WpDlgModel>();
    return model;
}

// The format must take exactly one double. Results longer than 63 characters are cut, not overrun.
std::string format1(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string formatInt(const char* format, long long v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Route positions and database records use different units; the way from one to the other goes
// through degrees.
std::int32_t latitudeUnits(GeoPoint p) { return degreesToRecordUnits(nrm2deg(p.y)); }
std::int32_t longitudeUnits(GeoPoint p) { return degreesToRecordUnits(nrm2deg(p.x)); }

// The characters from..to (1-based, inclusive) as a number; blanks and the mask's "_" read as nothing.
double field(const std::string& text, std::size_t from, std::size_t to) {
    // A field that starts behind the end of the text counts as 0, and one that runs over the end
    // is cut. A coordinate that breaks off early is therefore refused later by its missing letter,
    // not here.
    if (from < 1 || from > text.size()) return 0;
    std::string part = text.substr(from - 1, std::min(to, text.size()) - from + 1);
    for (char& c : part)
        if (c == '_') c = ' ';
    return LeadingNumber(part);
}

char letterAt(const std::string& text, std::size_t position) {
    return position >= 1 && position <= text.size() ? char(std::toupper(static_cast<unsigned char>(text[position - 1])))
                                                     : '\0';
}

// Typed numbers are limited instead of wrapping round when stored: 70000 becomes 65535, where a
// plain cast would give 4464.
std::uint16_t clampU16(std::int64_t v) { return std::uint16_t(std::clamp<std::int64_t>(v, 0, 65535)); }
std::int16_t clampI16(std::int64_t v) { return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767)); }

// Whole units of a typed value times `scale`, rounded half up, read the way the grid reads numbers.
std::int64_t typedUnits(const std::string& text, double scale) { return FloorTyped(LeadingNumber(text) * scale + 0.5); }

}  // namespace

std::string GridLatitudeText(std::int32_t units) {
    char text[kLatLonTextSize];
    return FormatLatLon(units, text, false);
}

std::string GridLongitudeText(std::int32_t units) {
    char text[kLatLonTextSize];
    return FormatLatLon(units, text, true);
}

// Reads by fixed character positions, so the degree sign must be a single byte, as it is in
// GridGetEditMask; a two-byte sign would shift all the later fields. For " 54° 30.500' N" the
// result is 54 + 0.5 + 0.008333 + 0.000008, about 54.508341. The result degrees is written only
// when the whole text is valid.
bool ReadGridCoordinate(const std::string& text, bool longitude, double& degrees) {
    // " DD° MM.mmm' N" / "DDD° MM.mmm' E": degrees at 2-3 (1-3), minutes 6-7, thousandths 9-11, letter 14.
    const double d = longitude ? field(text, 1, 3) : field(text, 2, 3);
    const double minutes = field(text, 6, 7);
    const double thousandths = field(text, 9, 11);
    const char letter = letterAt(text, 14);
    const char positive = longitude ? 'E' : 'N', negative = longitude ? 'W' : 'S';
    if (d < 0 || minutes < 0 || minutes > 59 || thousandths < 0) return false;
    if (letter != positive && letter != negative) return false;
    const double value = d + minutes / 60.0 + thousandths / 60000.0 + 0.000008;
    // The small addition in value must not push the limit itself out of range: 90° 00.000' gives
    // 90.000008 and passes, while 90° 00.001' gives about 90.000025 and is refused.
    if (value > (longitude ? 180.0 : 90.0) + 0.00001) return false;
    degrees = letter == negative ? -value : value;
    return true;
}

// Puts two facts into one number: the leg kind as 0 to 3 and the check result as an added 0, 16,
// 32 or 48. Kind 1 gives 2 in route state 1 and 1 otherwise. The flags are tested in order of
// rank, so with 0x04 and 0x01 both set, kind 1 in state 1 gives 2 + 48 = 50.
int WpIconCode(const R_typ& r, int slot) {
    const WP_typ& w = r.wp[std::size_t(slot)];
    int code = w.leg_kind == 0 ? 0 : w.leg_kind == 1 ? (r.state == 1 ? 2 : 1) : 3;
    if (w.check_flags & 0x04) code += 48;
    else if (w.check_flags & 0x01) code += 32;
    else if (w.check_flags & 0x10) code += 16;
    return code;
}

// The image list runs the other way round from the codes, in groups of four: 48 to 51 become
// images 0 to 3, 32 to 35 become 4 to 7, 16 to 19 become 8 to 11, and 0 to 3 become 12 to 15.
int WpIconImage(int code) {
    if (code >= 48) return code - 48;
    if (code >= 32) return code - 28;
    if (code >= 16) return code - 8;
    return code + 12;
}

WpDlgModel::WpDlgModel() {
    // Set ten seconds back, so that the first change of a default isn't taken for one made during
    // typing.
    lastKeyUp = os::clock().tickCountMs() - 10000;
    cells.assign(8, {});
    showHeaders();
}

void WpDlgModel::notify() {
    if (changed) changed();
}

// Outside the grid this gives a shared empty text, so callers needn't check the range. The
// reference points into the grid's rows and doesn't outlast a change of the row count.
const std::string& WpDlgModel::Cell(int col, int row) const {
    static const std::string empty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= kWpGridColumns) return empty;
    return cells[std::size_t(row)][std::size_t(col)];
}

void WpDlgModel::SetCell(int col, int row, std::string text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= kWpGridColumns) return;
    cells[std::size_t(row)][std::size_t(col)] = std::move(text);
}

// Keeps at least the heading and one row, and at most one row for each route slot. Selection and
// first visible row are pulled back when the grid gets shorter, so that they don't point behind
// its end.
void WpDlgModel::SetRowCount(int rows) {
    rows = std::clamp(rows, 2, kRouteSlots + 1);
    cells.resize(std::size_t(rows));
    if (selRow >= rows) selRow = rows - 1;
    if (topRow >= rows) topRow = std::max(1, rows - 1);
}

void WpDlgModel::showHeaders() {
    const char* const fixed[] = {"wp", "GC", "Lat.", "Lon."};
    for (int c = 0; c < 4; ++c) {
        // In the first four columns the texts of the waypoint rows go too; in the other columns
        // only the heading is replaced.
        for (auto& row : cells) row[std::size_t(c)].clear();
        cells[0][std::size_t(c)] = fixed[c];
    }
    // Written out call by call, so that the check of the language file's headings sees each of them.
    cells[0][4] = UserText("WpDlg", "11", "Dist");
    cells[0][5] = UserText("WpDlg", "12", "Course");
    cells[0][6] = UserText("WpDlg", "13", "Speed");
    cells[0][7] = UserText("WpDlg", "14", "XTD");
    cells[0][8] = UserText("WpDlg", "15", "Radius");
    cells[0][9] = "ROT";
    cells[0][10] = UserText("WpDlg", "16", "ETA");
    cells[0][11] = UserText("WpDlg", "17", "Delay");
    cells[0][12] = UserText("WpDlg", "18", "Remarks");
    cells[0][13].clear();
}

bool WpDlgModel::trackControlAvailable() const { return settingsImage().get(F::tc_ap_type) != 3; }

int WpDlgModel::minimumTurnRadius() const { return settingsImage().get(F::tc_radius_min); }

void WpDlgModel::turnWarningBox() {
    routeEditingHost().MoveCursorForMessage();
    os::showMessageBox(UserText("AuxText", "16", ""), "Warning !", os::MessageIcon::Warning);
}

void WpDlgModel::UpdateCaption() {
    const R_typ& r = *EditedRoute();
    // strnlen is used because a name that fills its array has no closing zero.
    const std::string name(r.name, strnlen(r.name, sizeof r.name));
    const std::string name2(r.name2, strnlen(r.name2, sizeof r.name2));
    std::string text;
    if (!name.empty() || !name2.empty()) text = name;
    if (!name2.empty()) text += " /--/ " + name2;
    char duration[kDurationTextSize];
    // Distance and time are the sums of the last FillGrid; a call from UpdateLeg shows them
    // without adding up again.
    FormatDuration(totalTime, 1.0f, duration, false);
    char tail[128];
    std::snprintf(tail, sizeof tail, "    %d wp     %.1f NM     %s", r.count, double(totalDist), duration);
    caption = text + tail;
    notify();
}

void WpDlgModel::writePositionCells(const R_typ& r, int slot) {
    const GeoPoint p = r.wp[std::size_t(slot)].pos;
    SetCell(2, slot + 1, GridLatitudeText(latitudeUnits(p)));
    SetCell(3, slot + 1, GridLongitudeText(longitudeUnits(p)));
}

// Recomputes one leg and refreshes its row, if there is one. Slot r.count, the one behind the last
// waypoint, is accepted because it holds the moving point while a route is being entered. While
// textChanged is set nothing happens, so an edit still waiting to be applied isn't overwritten.
void WpDlgModel::UpdateLeg(int a) {
    R_typ& r = *EditedRoute();
    if (textChanged || a < 0 || a > r.count || a + 1 >= kRouteSlots) return;
    const bool hasRow = a + 1 < RowCount();
    if (hasRow) writePositionCells(r, a);
    ::orveld::UpdateLeg(a);
    if (hasRow && a < r.count) {
        const WP_typ& w = r.wp[std::size_t(a)];
        SetCell(4, a + 1, format1("%.1f NM", w.leg_dist));
        SetCell(5, a + 1, format1("%05.1f\xB0", w.leg_course));
        SetCell(8, a + 1, format1("%.2f NM", EffectiveTurnRadiusNm(r, a)));
    }
    // No leg starts at the moving point, nor at the last waypoint in state 3, so distance and
    // course are shown as dashes.
    if (hasRow && (a == r.count || (r.state == 3 && a == r.count - 1))) {
        SetCell(4, a + 1, "---");
        SetCell(5, a + 1, "---");
    }
    UpdateCaption();
}

// Rebuilds the grid from the route buffer and returns false if there is no route or an edit
// couldn't be applied yet. With display false the totals, numbers, delays and remarks are still
// renewed, but positions, legs, speeds and times are left alone.
bool WpDlgModel::FillGrid(bool display) {
    R_typ& r = *EditedRoute();
    if (r.state == 0 || r.id == 0) return false;
    if (editPending || defaultsChanged) {
        // Cleared before the call because ApplyCellEdit comes back into FillGrid; with the flag
        // still set the two would call each other again.
        editPending = false;
        ApplyCellEdit();
    }
    if (textChanged) return false;
    RouteEditingHost& host = routeEditingHost();
    std::vector<std::string> etas;
    (void)routeTiming().ComputeEtas(display, &etas);
    totalDist = 0;
    totalTime = 0;
    host.SetEtaPanelState(0);
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    // One row is for the headings, and in state 2 one more is for the point being placed: five
    // waypoints give 6 rows, or 7 in state 2.
    const int rows = count + (r.state == 2 ? 2 : 1);
    if (selRow >= rows) selRow = rows - 1;
    SetRowCount(rows);
    // A default of 0 is replaced, as a 0 in a waypoint means that the default applies. The units
    // are tenths of a knot and hundredths of a nautical mile, so these are 8.0 kn, 0.10 NM and
    // 0.10 NM.
    if (r.def_speed == 0) r.def_speed = 80;
    if (r.def_lane == 0) r.def_lane = 10;
    if (r.def_turn == 0) r.def_turn = 10;
    for (int i = 0; i <= rows - 2; ++i) {
        WP_typ& w = r.wp[std::size_t(i)];
        const int row = i + 1;
        SetCell(0, row, std::to_string(i + 1));
        if (i < count - 1) totalDist += w.turn_arc + w.leg_straight;
        const double v = ArrivingSpeedKnots(r, i);
        if (display) {
            SetCell(13, row, std::to_string(WpIconCode(r, i)));
            writePositionCells(r, i);
            SetCell(4, row, format1("%.1f NM", w.leg_dist));
            SetCell(5, row, format1("%05.1f\xB0", w.leg_course));
            // The speed at which waypoint i is reached belongs to the leg before it, so it goes
            // into the row above, where that leg starts. The first waypoint has no such leg.
            if (i > 0) SetCell(6, row - 1, format1("%.1f kn", v));
            SetCell(7, row, format1("%.2f NM", EffectiveLaneNm(r, i)));
            const double radius = EffectiveTurnRadiusNm(r, i);
            SetCell(8, row, format1("%.2f NM", radius));
            if (radius == 0) {
                SetCell(9, row, "---");
            } else {
                // Speed over radius gives radians per hour; the factors turn it into degrees per
                // minute. At 12 kn and 0.5 NM that is 24 * 57.2958 / 60 = 22.9, kept in w.rot as
                // 229 tenths. The branch for radius 0 keeps this from dividing by zero.
                const double rateOfTurn = v / radius * 57.29577951308232 / 60.0;
                w.rot = truncateToInt32(rateOfTurn * 10);
                SetCell(9, row, w.rot > 9999 ? std::string("---") : formatInt("%d\xB0/min", truncateToInt32(rateOfTurn + 0.5)));
            }
        }
        const double ownSpeed = EffectiveSpeedKnots(r, i);
        const double legNm = double(w.turn_arc) + double(w.leg_straight);
        if (ownSpeed > 0) totalTime += float(legNm / ownSpeed);
        // totalTime counts hours, and the delay is in minutes.
        totalTime += float(w.delay / 60.0);
        if (display) SetCell(10, row, i < int(etas.size()) ? etas[std::size_t(i)] : std::string("---"));
        SetCell(11, row, w.delay != 0 ? formatInt("%d min", w.delay) : std::string("---"));
        std::string remark;
        if (w.ix_line) {
            // Unless ix_side is 1, the mark goes to the row above. That works because the rows are
            // filled from the top, and that row's remark was written afresh in this pass, so the
            // prefix doesn't pile up from one fill to the next.
            if (w.ix_side == 1) remark = "IX ";
            else if (row > 1) SetCell(12, row - 1, "IX " + Cell(12, row - 1));
        }
        if (w.cp_type > 0) remark += "CP ";
        std::string text = RemoveAll(w.remark, "\r");
        remark += text;
        SetCell(12, row, remark);
    }
    if (!display) return true;
    // No turn is made at the first waypoint, and no leg starts at the last one, so the values the
    // loop has put there are replaced by dashes. In state 2 the last row is the moving point's and
    // isn't covered here.
    SetCell(8, 1, "---");
    SetCell(9, 1, "---");
    if (r.state != 2 && count > 0)
        for (int c = 4; c <= 9; ++c) SetCell(c, count, "---");
    UpdateCaption();
    // The turn warning, once for each change of the route's condition.
    bool warning = false;
    for (int i = 0; i < count; ++i)
        if (r.wp[std::size_t(i)].turn_warn && r.wp[std::size_t(i)].delay == 0) warning = true;
    if (warning != turnWarningShown && r.state == 1) {
        turnWarningShown = warning;
        if (warning) turnWarningBox();
    }
    WeatherRouteWindow& weather = weatherRouteWindow();
    if (weather.Shown()) {
        const double moment = weather.ChosenMoment();
        if (weather.RouteMode()) weather.UpdateRouteDepartureTimes();
        if (host.RouteButtonDown()) {
            (void)routeTiming().PositionAtTime(3, moment);
            weather.ResetGraphTimeRange();
            host.RequestOverlayRedraw();
        }
        if (weather.RouteMode()) {
            const int type = EditedRoute() == &Route1() ? 3 : 4;
            if (weather.GraphType() != type) weather.SetGraphType(type);
        }
    }
    EtaListModel& eta = etaListModel();
    if (eta.visible && eta.changed) eta.changed();
    if (host.CheckWpPanelShown()) host.UpdateCheckWpPanel(-1);
    host.RefreshEtaLabel();
    notify();
    return true;
}

// Replaces the free text of a point's info record and keeps what stands before it. The free text
// is taken to be the tail of the record: with 40 characters stored and 12 of them free text, the
// first 28 are kept and the new text is put behind them.
void WpDlgModel::storeRemark(int pointNumber, const std::string& text) {
    const R_typ& r = *EditedRoute();
    std::string stored;
    const bool present = userObjects().ReadInfoText(r.id, std::uint16_t(pointNumber), stored);
    // The route's tag lines (point 1) and a point's picture link stay: only the free text is replaced.
    std::string head;
    if (present) {
        const std::string freeText = RemarkFromInfoText(stored, pointNumber == 1);
        // Protects the subtraction below, which would wrap round to a huge length if the free text
        // were longer than the record.
        if (freeText.size() <= stored.size()) head = stored.substr(0, stored.size() - freeText.size());
    }
    (void)userObjects().WriteInfoText(r.id, std::uint16_t(pointNumber), head + text);
}

// Takes the edit cell's text into the route in three steps: the column's value goes to the buffer,
// then the point's record is rewritten or a new point inserted, then geometry and grid are
// renewed. The database step is left out for the temporary route, for other route sources and
// while ckEditWpEnabled is off.
void WpDlgModel::ApplyCellEdit() {
    // Changed defaults are saved in the record of point 1. Column 0 matches no case of the switch,
    // so this pass changes no cell value but still reaches the storing part.
    if (defaultsChanged) {
        textChanged = true;
        editRow = 1;
        editCol = 0;
    }
    if (!textChanged) return;
    routeTouched = true;
    // Must be cleared this early: UpdateLeg and FillGrid further down return at once while it is
    // set.
    textChanged = false;
    R_typ& r = *EditedRoute();
    RouteEditingHost& host = routeEditingHost();
    if (editRow < 1 || editRow > kRouteSlots) return;
    const bool stored = RouteInStoredOrder();
    // number is the point's sequence in the database, which counts the other way when the buffer
    // is reversed: with 10 waypoints, row 3 is stored point 8.
    int number = stored ? editRow : r.count - editRow + 1;
    const int s = editRow - 1;
    WP_typ& w = r.wp[std::size_t(s)];
    invalidCol = invalidRow = -1;
    switch (editCol) {
    case 2:
    case 3: {
        double degrees = 0;
        // A text that can't be read leaves the position as it was. The cell is marked so that
        // GridDrawCell colours it, and the final FillGrid puts the old coordinate back. The mark
        // goes when the cell is edited again or another edit is applied.
        if (!ReadGridCoordinate(editText, editCol == 3, degrees)) {
            invalidCol = editCol;
            invalidRow = editRow;
            break;
        }
        (editCol == 2 ? w.pos.y : w.pos.x) = deg2nrm(degrees);
        break;
    }
    case 6:
        // Stored in tenths of a knot, rounded: "12.34" gives 123 and is shown as 12.3.
        w.speed = clampU16(typedUnits(editText, 10));
        host.RequestRouteFileWrite();
        break;
    case 7:
        w.lane = clampU16(typedUnits(editText, 100));
        host.RequestRouteFileWrite();
        r.recheck = 1;
        break;
    case 8: {
        const std::int64_t radius = typedUnits(editText, 100);
        // A radius below the track control's minimum is refused with a warning, and the old one
        // stays. 0 passes, because it selects the route's default radius.
        if (trackControlAvailable() && radius > 0 && radius < minimumTurnRadius()) {
            turnWarningBox();
            break;
        }
        w.turn_radius = clampU16(radius);
        host.RequestRouteFileWrite();
        r.recheck = 1;
        break;
    }
    case 9: {
        const std::int64_t rot = typedUnits(editText, 10);
        // The typed rate is kept only until the grid is filled, when FillGrid works it out again
        // from speed and radius. What lasts is the radius derived below.
        w.rot = std::int32_t(std::clamp<std::int64_t>(rot, INT32_MIN, INT32_MAX));
        // A rate of 0 (or less) gives no radius: the radius stays.
        if (rot > 0) {
            const double speed10 = EffectiveSpeedKnots(r, s) * 10.0;
            // The reverse of the calculation in FillGrid, in tenths of a knot, tenths of a degree
            // per minute and hundredths of a mile. For 12 kn and 23.0 degrees per minute: 120 /
            // (230 * 0.017453 * 0.6) = 49.8, rounded to 50, which is 0.50 NM.
            w.turn_radius = clampU16(std::int64_t(speed10 / (double(rot) * 0.0174532925199433 * 0.6) + 0.5));
        }
        r.recheck = 1;
        break;
    }
    case 10: (void)routeTiming().PinEtaTime(editRow, editText); break;
    case 11: {
        // Limited as a double first, since converting a value that doesn't fit the integer type is
        // undefined; then limited to the 16 bits of the record.
        w.delay = clampI16(std::int64_t(std::trunc(std::clamp(LeadingNumber(editText), -1e6, 1e6))));
        host.RequestRouteFileWrite();
        // A delay can change which waypoint counts as the next monitored one, so the remembered
        // stop is compared and the overlay redrawn when it has moved.
        const int stop = host.FindNextMonitoredWaypoint();
        if (stop != host.RememberedStopWaypoint()) {
            host.SetRememberedStopWaypoint(stop);
            host.RequestOverlayRedraw();
        }
        break;
    }
    case 12:
        w.remark = editText;
        if (ckEditWpEnabled && routeSource == 0 && r.id != 0 && r.id != kTemporaryRouteId) storeRemark(number, editText);
        break;
    default: break;
    }
    // A new row starts with both coordinates at 0. After the latitude alone has been typed the
    // longitude is still 0, so nothing is stored until both are there.
    if (w.pos.x != 0 && w.pos.y != 0) {
        if (ckEditWpEnabled && routeSource == 0 && r.id != kTemporaryRouteId) {
            const bool defaults = defaultsChanged;
            if (defaults) number = 1;
            UserPointRecord point;
            // A point missing from the database is a new one if the route is being entered. It is
            // then inserted through the host, and the grid gets a row for the next point. In other
            // states a missing point is left alone.
            if (!userObjects().ReadPointRecord(r.id, std::uint16_t(number), point)) {
                if (r.state == 2 && !defaults) {
                    host.SetPointCounter(host.PointCounter() + 1);
                    (void)host.InsertUserObject(w.pos, kObjectRoute, false);
                    selRow = std::min(editRow, r.count + 1);
                    SetRowCount(r.count + 2);
                    host.RequestOverlayRedraw();
                    if (focusGrid) focusGrid();
                }
            } else {
                // The slot of this point: the edited one, or the one holding point 1 when the defaults go
                // to point 1 (in a reversed buffer that is the last slot, not the edited first row).
                const int pointSlot = defaults ? (stored ? 0 : std::max(0, r.count - 1)) : s;
                const WP_typ& p = r.wp[std::size_t(pointSlot)];
                if (!defaults) {
                    point.setLatitude(latitudeUnits(p.pos));
                    point.setLongitude(longitudeUnits(p.pos));
                    // A leg's lane, speed, kind and flags are stored with the point where it
                    // starts in stored order. In a reversed buffer that is a different point,
                    // handled further down.
                    if (stored) {
                        point.setLane(p.lane);
                        point.setLegSpeed(p.speed);
                        point.setLegKind(p.leg_kind);
                        point.setCheckFlags(p.check_flags);
                    }
                }
                point.setTurnRadius(p.turn_radius);
                point.setDelay(p.delay);
                if (defaults) {
                    defaultsChanged = false;
                    // The defaults are read from the texts of the edit boxes. Point 1 has no turn
                    // of its own, so its turn radius field carries the default radius.
                    point.setTurnRadius(clampU16(typedUnits(edTurn, 100)));
                    point.setDefaultLane(clampI16(typedUnits(edIdx, 100)));
                    point.setDefaultSpeed(clampI16(typedUnits(edSpd, 10)));
                    point.setSafetyStamp(std::uint16_t(
                        SafetyStamp(settingsImage().get(F::safety), settingsImage().get(F::ag_world))));
                }
                (void)userObjects().RewritePointRecord(point);
                if (!stored && !defaults) {
                    // The leg that starts here in buffer order starts at the point before in stored order.
                    UserPointRecord before = point;
                    // Example for a reversed route of five points: row 2 is stored point 4, and
                    // its leg runs to point 3, so the leg data goes into the record of point 3.
                    if (userObjects().PreviousPointRecord(before) && before.owner() == r.id) {
                        before.setLane(p.lane);
                        before.setLegSpeed(p.speed);
                        before.setLegKind(p.leg_kind);
                        before.setCheckFlags(p.check_flags);
                        (void)userObjects().RewritePointRecord(before);
                    }
                }
            }
        }
        if (r.state == 2) {
            const int moving = std::clamp(r.count, 0, kRouteSlots - 2);
            r.wp[std::size_t(moving)].pos = GeoPoint{};
            UpdateLeg(moving);
            if (number == r.count && r.count >= 1) host.SetMovingPoint(r.wp[std::size_t(r.count - 1)].turn_start);
        }
        // Has to come before FillGrid below, which reads the leg lengths, arcs and courses from
        // the buffer.
        RecomputeRouteGeometry();
        host.RequestOverlayRedraw();
    }
    defaultsChanged = false;
    FillGrid(true);
}

void WpDlgModel::applyPending() {
    if (!editPending) return;
    // Cleared first because ApplyCellEdit leads to FillGrid, which would apply a pending edit a
    // second time.
    editPending = false;
    ApplyCellEdit();
}

std::string WpDlgModel::GridGetEditText(int col, int row) {
    // The edit that waits belongs to the old cell and is applied through editCol and editRow, so
    // it must be finished before they are changed.
    applyPending();
    editCol = col;
    editRow = row;
    editText = Cell(col, row);
    return editText;
}

// The masks fix the character positions that ReadGridCoordinate relies on, with the letter as
// character 14, so the two must be changed together. Places not filled in stay "_", which is read
// as blank.
std::string WpDlgModel::GridGetEditMask(int col, int row) const {
    (void)row;
    switch (col) {
    case 2: return " 99\xB0 99.999' >A;_";
    case 3: return "999\xB0 99.999' >A;_";
    case 10: return "99.  99:99;_";
    default: return {};
    }
}

// Takes over the text but doesn't set textChanged; that is done by GridKeyPress. Text set here
// alone isn't applied.
void WpDlgModel::GridSetEditText(int col, int row, const std::string& text) {
    editCol = col;
    editRow = row;
    editText = text;
    if (invalidCol == col && invalidRow == row) invalidCol = invalidRow = -1;
}

// Brings the row's waypoint into view and puts the cursor on it, unless it is visible already, the
// chart follows the ship or a waypoint is being dragged. The screen point is worked out after the
// chart has been centred, as it depends on that.
void WpDlgModel::centreOnRow(int row) {
    RouteEditingHost& host = routeEditingHost();
    const R_typ& r = *EditedRoute();
    if (row < 1 || row > kRouteSlots || host.AutoFollowDown() || host.DraggedWaypointRow() >= 0) return;
    const GeoPoint p = r.wp[std::size_t(row - 1)].pos;
    if (host.IsGeoPointVisible(p)) return;
    (void)host.SetChartCentre(p);
    int x = 0, y = 0;
    if (host.GeoToScreenPoint(p, x, y)) host.MoveCursorToChartPoint(x, y);
}

WpDlgModel::KeyAction WpDlgModel::GridKeyPress(char key) {
    RouteEditingHost& host = routeEditingHost();
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return KeyAction::Swallow;
    }
    if (editCol <= 0) return KeyAction::Pass;
    editPending = true;
    if (key == '\r') {
        editPending = false;
        // Kept in locals because ApplyCellEdit may set editRow and editCol itself when defaults
        // have changed.
        const int col = editCol, row = editRow;
        ApplyCellEdit();
        centreOnRow(row);
        // Enter leads through the positions: from latitude to longitude, then to the latitude of
        // the next row. GridSelectCell refuses the move when positions can't be edited.
        if (col == 2) moveSelection(3, row);
        else if (col == 3 && row < RowCount() - 1) moveSelection(2, row + 1);
        host.SetEtaPanelState(1);
        notify();
        return KeyAction::Swallow;
    }
    const char upper = char(std::toupper(static_cast<unsigned char>(key)));
    // The hemisphere letter ends the entry.
    if ((editCol == 2 && (upper == 'N' || upper == 'S')) || (editCol == 3 && (upper == 'E' || upper == 'W'))) {
        textChanged = true;
        // The letter must still reach the cell editor, so it is passed on, and the caller then
        // sends the Enter that applies the complete coordinate.
        return KeyAction::PassThenEnter;
    }
    textChanged = true;
    return KeyAction::Pass;
}

void WpDlgModel::moveSelection(int col, int row) {
    if (GridSelectCell(col, row) && row >= 1) {
        const int visibleRows = std::max(1, VisibleRows());
        // Scrolls just far enough to show the row. With topRow 1 and 8 visible rows, selecting row
        // 10 makes topRow 3.
        if (row < topRow) topRow = row;
        else if (row >= topRow + visibleRows) topRow = row - visibleRows + 1;
    }
}

bool WpDlgModel::GridKeyDown(int vk) {
    RouteEditingHost& host = routeEditingHost();
    host.ReportOperatorActivity();
    if (vk == kVkShift) shiftDown = true;
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return true;
    }
    if (editCol < 2) return false;
    R_typ& r = *EditedRoute();
    // Row 1 is left out, since a new point goes between the edited waypoint and the one before it.
    if ((vk == kVkInsert || vk == kVkDelete) && ckEditWp && editRow > 1 && editRow <= r.count) {
        const int index = editRow - 1;
        if (vk == kVkInsert) {
            if (r.count >= kMaxRouteWaypoints) return true;
            const GeoPoint a = r.wp[std::size_t(index)].pos, b = r.wp[std::size_t(index - 1)].pos;
            // The sum is formed in 64 bits because two 32-bit coordinates together can exceed the
            // 32-bit range.
            const GeoPoint mid{std::int32_t((std::int64_t(a.x) + b.x) / 2), std::int32_t((std::int64_t(a.y) + b.y) / 2)};
            host.SetMovingPoint(mid);
            // The host's renumbering can be refused, so the waypoint count is changed only after
            // it has succeeded.
            if (!host.RenumberRoutePoints(index, true)) return true;
            r.wp[std::size_t(index)].pos = mid;
            ++r.count;
        } else {
            if (!host.RenumberRoutePoints(index, false)) return true;
            const int stop = host.RememberedStopWaypoint();
            // The remembered stop is an index, so removing a waypoint ahead of it moves it down by
            // one.
            if (stop >= 0 && index < stop) host.DecrementRememberedStopWaypoints();
            --r.count;
        }
        FillGrid(true);
        host.RequestOverlayRedraw();
        return true;
    }
    // With an edit waiting, the arrow key applies it and is used up by that; the selection doesn't
    // move on this press.
    if ((vk == kVkUp || vk == kVkRight || vk == kVkDown) && editPending) {
        applyPending();
        return true;
    }
    return false;
}

void WpDlgModel::GridKeyUp(int vk) {
    if (vk == kVkShift) shiftDown = false;
}

// Tab runs through the columns that can be edited: 2, 3, then 6 to 11, then on to the next row,
// starting at 6 if positions are locked. With Shift it runs back, and from the first column it
// goes to column 11 of the row above. In row 1 it stays within the row; a step to a column that
// can't be selected is refused by moveSelection.
void WpDlgModel::DialogKeyTab() {
    const int col = selCol, row = selRow;
    if (col < 2 || col > 11) return;
    int nextCol = col, nextRow = row;
    if (!shiftDown) {
        if (col == 2 && ckEditWp) nextCol = 3;
        else if (col <= 5) nextCol = 6;
        else if (col <= 10) nextCol = col + 1;
        else if (row < RowCount() - 1) {
            nextRow = row + 1;
            nextCol = ckEditWp ? 2 : 6;
        }
    } else if ((col > 2 && ckEditWp) || col > 6 || row == 1) {
        if (col == 3) nextCol = 2;
        else if (col >= 4 && col <= 6 && ckEditWp) nextCol = 3;
        else if (col > 2) nextCol = col - 1;
    } else {
        nextRow = row - 1;
        nextCol = 11;
    }
    moveSelection(nextCol, nextRow);
    if (nextRow != row && !routeEditingHost().AutoFollowDown()) centreOnRow(nextRow);
    notify();
}

void WpDlgModel::GridMouseDown(int button, int col, int row) {
    RouteEditingHost& host = routeEditingHost();
    host.ReportOperatorActivity();
    downCol = col;
    downRow = row;
    R_typ& r = *EditedRoute();
    // A click on the row behind the last waypoint clears that slot's position, so that an old
    // value isn't taken for a waypoint.
    if (row == r.count + 1 && r.count >= 0 && r.count < kRouteSlots - 1) {
        r.wp[std::size_t(r.count)].pos = GeoPoint{};
        UpdateLeg(r.count);
    }
    if (button == 0 || button == 2) {
        if (col > 1) centreOnRow(row);
        if (col == 2 || col == 3) host.SetConsoleKeyMode(3);
        else if (col >= 6 && col <= 11) host.SetConsoleKeyMode(1);
        else if (col == 12) host.SetConsoleKeyMode(2);
        else if (col > 0) host.SetConsoleKeyMode(0);
    }
    if (button == 1 && row >= 1 && row < RowCount() && row <= r.count) {
        editCol = col;
        editRow = row;
        editText = Cell(col, row);
        if (col >= 6 && col <= 8) {
            WP_typ& w = r.wp[std::size_t(row - 1)];
            std::uint16_t& value = col == 6 ? w.speed : col == 7 ? w.lane : w.turn_radius;
            // Button 1 switches the value between 0, which means the route's default, and a copy
            // of that default as the waypoint's own value. The text must match the value, because
            // ApplyCellEdit reads it again: a default speed of 80 gives "8.0", which is read back
            // as 80.
            if (value != 0) {
                value = 0;
                editText = "0";
            } else {
                const int def = col == 6 ? r.def_speed : col == 7 ? r.def_lane : r.def_turn;
                value = clampU16(def);
                editText = col == 6 ? format1("%.1f", def * 0.1) : format1("%.2f", def * 0.01);
            }
            textChanged = true;
        }
        ApplyCellEdit();
        moveSelection(col, row);
        if (focusGrid) focusGrid();
    }
    notify();
}

void WpDlgModel::GridMouseUp(int button, int col, int row) {
    R_typ& r = *EditedRoute();
    // Counts as a click only if the button went down and up in the icon column of the same row. In
    // route state 1 the leg kind can't be switched.
    if (button != 0 || col != 1 || downCol != 1 || row != downRow || r.state == 1) return;
    if (row < 1 || row > r.count) return;
    const int slot = row - 1;
    WP_typ& w = r.wp[std::size_t(slot)];
    const int code = int(LeadingNumber(Cell(13, row)));
    // The check result adds a multiple of 16 to the code, so odd or even depends on the leg kind
    // alone. Code 16 on a leg of 450 NM is even and long enough, so it becomes a great circle; an
    // odd code goes back to kind 0.
    const bool toGreatCircle = code % 2 == 0 && w.leg_dist > kGreatCircleOfferNm;
    SetCell(13, row, toGreatCircle ? "1" : "0");
    w.leg_kind = toGreatCircle ? 1 : 0;
    // Must run before textChanged is set, because UpdateLeg does nothing after that. Column 1 then
    // makes ApplyCellEdit store the point without changing a cell value.
    UpdateLeg(slot);
    editCol = 1;
    editRow = row;
    textChanged = true;
    ApplyCellEdit();
}

void WpDlgModel::GridMouseMove() {
    routeEditingHost().ReportOperatorActivity();
    routeEditingHost().SetPointerOverRouteEditor(true);
}

// Steps the selected speed, lane, radius or delay. The buffer and the cell change with each step,
// but the record is written only when the pending edit is applied, so a long turn of the wheel
// doesn't cause a write for every step.
void WpDlgModel::GridMouseWheel(int delta) {
    const int col = selCol, row = selRow;
    R_typ& r = *EditedRoute();
    if (col != 6 && col != 7 && col != 8 && col != 11) return;
    if (row < 1 || row > r.count) return;
    double v = LeadingNumber(Cell(col, row));
    const double step = col == 6 ? 0.1 : col == 11 ? 1.0 : 0.01;
    if (delta < 0) {
        if (v < 0) v = 0;
        if (v > 0) v = std::max(0.0, v - step);
    } else {
        v += step;
    }
    WP_typ& w = r.wp[std::size_t(row - 1)];
    std::string text;
    switch (col) {
    case 6:
        // The small addition makes up for binary fractions before the cast cuts them off: 0.29 *
        // 100 is slightly under 29 and would otherwise be stored as 28.
        w.speed = clampU16(std::int64_t(v * 10 + 1e-6));
        text = format1("%.1f kn", v);
        break;
    case 7:
        w.lane = clampU16(std::int64_t(v * 100 + 1e-6));
        text = format1("%.2f NM", v);
        break;
    case 8:
        w.turn_radius = clampU16(std::int64_t(v * 100 + 1e-6));
        text = format1("%.2f NM", v);
        break;
    default:
        w.delay = clampI16(std::int64_t(v));
        text = format1("%.0f mi", v);
        break;
    }
    SetCell(col, row, text);
    editCol = col;
    editRow = row;
    editText = text;
    editPending = true;
    textChanged = true;
    if ((col == 7 || col == 8) && shown) {
        r.recheck = 1;
        routeEditingHost().RequestRouteFileWrite();
        routeEditingHost().SetEtaPanelState(2);
    }
    notify();
}

// Applies a waiting edit, then selects the cell if it may be edited, and returns whether it did.
// The remarks column opens the properties dialog for the waypoint and returns false, so it doesn't
// become the selected cell.
bool WpDlgModel::GridSelectCell(int col, int row) {
    if (editPending) {
        applyPending();
        routeEditingHost().SetEtaPanelState(1);
    }
    R_typ& r = *EditedRoute();
    if (row < 1 || row >= RowCount() || col < 1 || col > 12) return false;
    if (col == 12) {
        QueryDlgModel& query = queryDlgModel();
        // What the dialog shows now is saved before the selection changes.
        if (query.visible) query.SaveObjectInfo();
        // A reference to the shared selection: the read below writes directly into it, and the
        // dialog then shows that object.
        UserObjectRecord& route = objectDatabase().records().selectedObject;
        if (row <= r.count && userObjects().ReadObjectRecord(kObjectRoute, r.id, route)) {
            ObjectPickState& pick = objectPickState();
            pick.SelectedPointIndex = row - 1;
            pick.SelectedWaypointNumber = r.wp[std::size_t(row - 1)].wp_number + 1;
            pick.WaypointPicked = true;
            query.PastTrackPoint = -1;
            query.Show();
        }
        return false;
    }
    if (col == 1 || col == 4 || col == 5) return false;
    if ((col == 2 || col == 3) && !ckEditWp) return false;
    // In state 1 the positions are locked if the route has great circle legs, even with position
    // editing switched on.
    if (r.state == 1 && RouteHasGreatCircleLegs() && col < 6) return false;
    selCol = col;
    selRow = row;
    notify();
    return true;
}

void WpDlgModel::GridEnter() { gridFocused = true; }

// Gives the row of the point being placed, of the dragged waypoint or of the next waypoint under
// way, in that order, and -1 for none. The next waypoint is shown only when monitoring is on and
// route 1 is the edited one.
int WpDlgModel::highlightedRow() const {
    const R_typ& r = *EditedRoute();
    const RouteEditingHost& host = routeEditingHost();
    if (r.state == 2) return r.count + 1;
    if (r.state == 3 && host.DraggedWaypointRow() >= 0) return host.DraggedWaypointRow();
    if (!host.MonitoringOn() || EditedRoute() != &Route1()) return -1;
    return RouteInStoredOrder() ? host.NextWaypointIndex() : host.NextWaypointIndex() + 1;
}

// A later paint replaces an earlier one, so the order sets the rank: current row, pinned time,
// turn warning, then invalid entry. Grey text comes last and changes only the text colour, leaving
// the background.
WpGridCellStyle WpDlgModel::GridDrawCell(int col, int row) const {
    WpGridCellStyle s;
    if (row < 1 || col < 1 || col >= kWpGridColumns) return s;
    const R_typ& r = *EditedRoute();
    const RouteEditingColours colours = routeEditingHost().Colours();
    // Each background comes with the text colour that reads on it in the scheme.
    const auto paint = [&s](std::uint32_t background, std::uint32_t text) {
        s.ownBackground = true;
        s.background = background;
        s.ownText = true;
        s.text = text;
    };
    if (row == highlightedRow()) paint(colours.highlight, colours.highlightRowText);
    if (row == routeTiming().etaAnchorRow && col == 10) paint(colours.anchor, colours.anchorText);
    if (row <= r.count && row >= 1) {
        const WP_typ& w = r.wp[std::size_t(row - 1)];
        if ((col == 6 && w.speed == 0) || (col == 7 && w.lane == 0) || (col == 8 && w.turn_radius == 0) ||
            (col == 11 && w.delay == 0))
            s.greyText = true;
        if (col == 8 && w.turn_warn && w.delay == 0) paint(colours.anchor, colours.anchorText);
    }
    if (col == 1) {
        const int lastRow = r.state == 2 ? r.count + 1 : r.count;
        // The icon stands for the leg that starts in the row, so the last row shows dashes
        // instead.
        if (row >= lastRow) s.dashes = true;
        else s.icon = WpIconImage(int(LeadingNumber(Cell(13, row))));
    }
    s.marked = col == invalidCol && row == invalidRow;
    if (s.marked) paint(colours.anchor, colours.anchorText);
    if (s.greyText) {
        s.ownText = true;
        s.text = colours.defaultText;
    }
    s.exactFrame = col == selCol && row == selRow;
    return s;
}

// ---- the window ------------------------------------------------------------------------------------

void WpDlgModel::writeDefaultText(DefaultEdit edit, int p) {
    switch (edit) {
    case kSpeed: edSpd = format1("%.1f", p * 0.1); break;
    case kLane: edIdx = format1("%.2f", p * 0.01); break;
    case kTurn: edTurn = format1("%.2f", p * 0.01); break;
    case kZone: edEta = p < 0 ? formatInt(" %d", p) : formatInt(" +%d", p); break;
    case kNoEdit: break;
    }
}

// Loads the window from the edited route and the settings, places it at the bottom of the frame
// and selects a row near the chart centre. shown stays false until the grid is filled, so a
// default changed meanwhile doesn't mark the route as edited.
void WpDlgModel::FormShow() {
    visible = true;
    routeTouched = false;
    shown = false;
    showHeaders();
    RouteEditingHost& host = routeEditingHost();
    selCol = ckEditWp ? 2 : 10;
    editPending = false;
    const MainFrameGeometry frame = host.Frame();
    const WeatherRouteWindow& weather = weatherRouteWindow();
    // With a frame from 0 to 1000, an own height of 200 and a weather window of 150, the top is at
    // 650.
    top = frame.top + frame.height - height - (weather.Shown() && weather.RouteMode() ? weather.Height() : 0);
    left = frame.left;
    width = frame.chartPanelWidth - frame.autopilotPanelWidth;
    int fixedWidth = kGridLeft;
    for (int c = 0; c <= 11; ++c) fixedWidth += colWidths[std::size_t(c)];
    // The remarks column takes the width left by the others, but at least 40.
    colWidths[12] = std::max(40, frame.chartPanelWidth - fixedWidth - 46);
    colWidths[13] = 2;
    if (trackControlAvailable()) {
        udTurn.min = std::max(1, minimumTurnRadius());
        if (udTurn.position < udTurn.min) udTurn.position = udTurn.min;
    } else {
        udTurn.min = 1;
    }
    R_typ& r = *EditedRoute();
    udSpd.Set(r.def_speed);
    udIdx.Set(r.def_lane);
    udTurn.Set(r.def_turn);
    writeDefaultText(kSpeed, udSpd.position);
    writeDefaultText(kLane, udIdx.position);
    writeDefaultText(kTurn, udTurn.position);
    // The setting is an unsigned byte holding a signed number: -3 is stored as 253, and the cast
    // brings it back.
    udEta.Set(static_cast<std::int8_t>(settingsImage().get(F::wp_t_eta)));
    writeDefaultText(kZone, udEta.position);
    ckEditWp = host.Tools().routeEditButtonDown;
    ckShowInfo = settingsImage().get(F::info_lane);
    if (ckEditWp) {
        selCol = 2;
        host.SetConsoleKeyMode(3);
    } else {
        selCol = 10;
    }
    // Warnings present at opening count as already shown, so FillGrid doesn't raise the box just
    // because the window opens.
    turnWarningShown = false;
    for (int i = 0; i < std::min(r.count, kMaxRouteWaypoints); ++i)
        if (r.wp[std::size_t(i)].turn_warn && r.wp[std::size_t(i)].delay == 0) turnWarningShown = true;
    int nearest = 0;
    double best = 1e300;
    const GeoPoint centre = host.ChartCentre();
    for (int i = 0; i < std::min(r.count, kMaxRouteWaypoints); ++i) {
        double distance = 0, course = 0;
        RhumbLineDistanceBearing(distance, course, centre, r.wp[std::size_t(i)].pos);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    FillGrid(true);
    // The nearest waypoint is in row nearest + 1, so the selection goes four rows below it, and
    // scrolling brings some of the following waypoints into view.
    moveSelection(selCol, std::min(nearest + 5, RowCount() - 1));
    // Set directly as well, because GridSelectCell may have refused the column and left the old
    // row.
    selRow = std::min(nearest + 5, RowCount() - 1);
    shown = true;
    host.LayoutPanels();
    host.PlaceAlertWindowAbove(height);
    EtaListModel& eta = etaListModel();
    if (eta.visible) {
        eta.top = frame.top + frame.height - eta.height - height;
        if (eta.changed) eta.changed();
    }
    notify();
}

// Finishes a waiting edit while the route is still loaded, then releases the space the window took
// and closes the properties dialog. If the route was edited, the creation time in its record is
// replaced by the current time; routeTouched is cleared so that this happens once.
void WpDlgModel::FormHide() {
    applyPending();
    if (textChanged) ApplyCellEdit();
    visible = false;
    R_typ& r = *EditedRoute();
    if (routeTouched) {
        routeTouched = false;
        UserObjectRecord record;
        if (userObjects().ReadObjectRecord(kObjectRoute, r.id, record)) {
            record.setCreationTime(std::uint32_t(objectDatabase().now ? objectDatabase().now() : CurrentTimeSeconds()));
            (void)userObjects().RewriteObjectRecord(record);
        }
    }
    selRow = std::min(1, RowCount() - 1);
    selCol = 10;
    shown = false;
    RouteEditingHost& host = routeEditingHost();
    host.ReleaseRouteCalcButton();
    host.LayoutPanels();
    host.SetConsoleKeyMode(0);
    QueryDlgModel& query = queryDlgModel();
    if (query.visible) {
        if (query.hide) query.hide();
        else query.FormHide();
    }
    host.PlaceAlertWindowAbove(0);
    EtaListModel& eta = etaListModel();
    if (eta.visible) {
        const MainFrameGeometry frame = host.Frame();
        eta.top = frame.top + frame.height - eta.height;
        if (eta.changed) eta.changed();
    }
    notify();
}

bool WpDlgModel::FormKeyDown(int vk) {
    RouteEditingHost& host = routeEditingHost();
    host.ReportOperatorActivity();
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return true;
    }
    if (vk == kVkEscape) {
        if (hide) hide();
        else FormHide();
        return true;
    }
    return false;
}

void WpDlgModel::FormMouseWheel(int delta) {
    if (focusedEdit == kNoEdit) return;
    UpDownClick(focusedEdit, delta > 0);
}

void WpDlgModel::FormResize(int clientWidth, int clientHeight, int screenWidth) {
    width = clientWidth;
    height = clientHeight;
    const int gridHeight = clientHeight - 36;
    if (screenWidth >= 1020) {
        keypadHeight = gridHeight - 2;
        keypadLeft = (clientWidth - kGridLeft) + 89 - 190;
    } else {
        keypadVisible = false;
    }
    notify();
}

void WpDlgModel::UpDownClick(DefaultEdit edit, bool up) {
    UpDownValue* ud = edit == kSpeed ? &udSpd : edit == kLane ? &udIdx : edit == kTurn ? &udTurn : edit == kZone ? &udEta : nullptr;
    if (ud == nullptr) return;
    int position = 0;
    const bool step = ud->Click(up, position);
    // At the end of the range no step is made; direction 0 then makes DefaultChanging return
    // without marking the route as changed.
    DefaultChanging(edit, step ? position : ud->position, step ? (up ? 1 : -1) : 0);
}

// Common path for spin clicks, the wheel and typed defaults. The direction is only tested for 0.
// The zone goes to the settings and leaves the route alone; the other three go to the route and,
// for route 1, also to the settings.
void WpDlgModel::DefaultChanging(DefaultEdit edit, int p, int direction) {
    if (direction == 0 || edit == kNoEdit) return;
    RouteEditingHost& host = routeEditingHost();
    // The unsigned difference stays right when the millisecond counter wraps round between the two
    // times.
    const bool typingOver = std::uint32_t(os::clock().tickCountMs() - lastKeyUp) > kTypingPauseMs;
    if (edit == kZone) {
        if (p < -12 || p > 12) return;
        udEta.position = p;
        settingsImage().set(F::wp_t_eta, static_cast<std::uint8_t>(static_cast<std::int8_t>(p)));
        if (typingOver) writeDefaultText(kZone, p);
        host.SetEtaPanelState(2);
        notify();
        return;
    }
    UpDownValue& ud = edit == kSpeed ? udSpd : edit == kLane ? udIdx : udTurn;
    ud.Set(p);
    // Read back from the control, so that the route gets the value it really holds.
    p = ud.position;
    R_typ& r = *EditedRoute();
    const bool route1 = EditedRoute() == &Route1();
    switch (edit) {
    case kSpeed:
        r.def_speed = std::int16_t(p);
        if (route1) settingsImage().set(F::wp_spd_std, std::int16_t(p));
        break;
    case kLane:
        r.def_lane = std::int16_t(p);
        if (route1) settingsImage().set(F::wp_index_std, std::int16_t(p));
        break;
    default:
        r.def_turn = std::int16_t(p);
        if (route1) settingsImage().set(F::wp_turn_std, std::int16_t(p));
        break;
    }
    if (typingOver) writeDefaultText(edit, p);
    if (shown) {
        // Only marks the change; the next FillGrid sees the flag and has ApplyCellEdit write the
        // defaults to point 1.
        defaultsChanged = true;
        host.RequestRouteFileWrite();
        host.SetEtaPanelState(2);
        if (edit != kSpeed) r.recheck = 1;
    }
    notify();
}

void WpDlgModel::DefaultEditKeyUp(DefaultEdit edit, const std::string& text) {
    if (edit == kNoEdit) return;
    (edit == kSpeed ? edSpd : edit == kLane ? edIdx : edit == kTurn ? edTurn : edEta) = text;
    // Set before DefaultChanging is called, so that it leaves the text alone while the operator is
    // still typing.
    lastKeyUp = os::clock().tickCountMs();
    routeEditingHost().SetEditPause(2);
    if (text.empty()) return;
    const char first = text.front(), last = text.back();
    // A text such as "8." is an entry not yet finished, so the old value stays until more is
    // typed.
    if (first == '.' || first == ',' || last == '.' || last == ',') return;
    const std::string cleaned = TrimBlanks(edit == kZone ? RemoveAll(text, "+") : text);
    const std::optional<double> value = ParseTypedNumber(cleaned);
    if (!value) return;
    // Limited before the conversion to int: 1,000,000 times 100 still fits into 32 bits.
    const double v = std::clamp(*value, -1e6, 1e6);
    UpDownValue& ud = edit == kSpeed ? udSpd : edit == kLane ? udIdx : edit == kTurn ? udTurn : udEta;
    const int before = ud.position;
    const int wanted = edit == kSpeed ? int(FloorTyped(v * 10)) : edit == kZone ? int(FloorTyped(v + 0.5)) : int(FloorTyped(v * 100));
    const int position = std::clamp(wanted, ud.min, ud.max);
    // An equal position counts as a step up, since direction 0 would be ignored.
    DefaultChanging(edit, position, position >= before ? 1 : -1);
}

// Brings the four boxes back to the values of their controls, which replaces unfinished or
// out-of-range typing by the value in force.
void WpDlgModel::RewriteEdits() {
    const std::string speed = format1("%.1f", udSpd.position * 0.1), lane = format1("%.2f", udIdx.position * 0.01),
                      turn = format1("%.2f", udTurn.position * 0.01),
                      zone = udEta.position < 0 ? formatInt(" %d", udEta.position) : formatInt(" +%d", udEta.position);
    if (edSpd != speed) edSpd = speed;
    if (edIdx != lane) edIdx = lane;
    if (edTurn != turn) edTurn = turn;
    if (edEta != zone) edEta = zone;
    notify();
}

void WpDlgModel::ckEditWpClick(bool checked) {
    ckEditWp = checked;
    // Column 1 is never selectable: unchecked, a selection in the position columns moves to the speed.
    if (checked) selCol = 2;
    else if (selCol == 2 || selCol == 3) selCol = 6;
    notify();
}

void WpDlgModel::ckEditWpMouseUp() {
    RouteEditingHost& host = routeEditingHost();
    if (!ckEditWp) {
        host.RtOkExecute();
    } else {
        host.PressRouteEditButton();
        host.RtEditExecute();
    }
}

void WpDlgModel::ckShowLanesClick(bool checked) {
    ckShowLanes = checked;
    routeEditingHost().RequestOverlayRedraw();
}

void WpDlgModel::ckShowInfoClick(bool checked) {
    ckShowInfo = checked;
    routeEditingHost().RequestOverlayRedraw();
    // This choice is kept in the settings and read again by FormShow, whereas the lanes choice
    // above is held only in the model.
    settingsImage().set(F::info_lane, checked);
}

void WpDlgModel::btnKbdClick() {
    keypadVisible = true;
    notify();
}

void WpDlgModel::btnXClick() {
    keypadVisible = false;
    notify();
}

// 36 is the height taken by the part outside the grid, as in FormResize, and one row goes to the
// headings: a height of 252 gives 216 / 24 - 1 = 8.
int WpDlgModel::VisibleRows() const { return std::max(1, (height - 36) / kRowHeight - 1); }

// Sets the row without GridSelectCell, so the column stays and a waiting edit isn't applied. If
// not all rows fit, the chosen one becomes the last visible: row 12 with 8 visible rows gives
// topRow 5.
void WpDlgModel::SelectRowFromEtaList(int row) {
    if (row < 1 || row >= RowCount()) return;
    selRow = row;
    if (RowCount() - 1 > VisibleRows()) topRow = std::max(1, row - VisibleRows() + 1);
    notify();
}

WpDlgModel& wpDlgModel() { return *instance(); }

void resetWpDlgModelForTesting() { instance() = std::make_unique<WpDlgModel>(); }

}  // namespace orveld
