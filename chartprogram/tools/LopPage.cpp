/*
 * Takes six line slots from entry to use: a Set button arms one, chart clicks or an observed
 * bearing fill it, and SetLopTimeFromAge completes it. The shared LopEntryState carries the stage:
 * 0 is idle, 1 to 6 an armed slot, 7 to 12 a slot being drawn, whose index is the value minus 7.
 * The button handlers derive that state from the setDown flags, so the flags must be changed
 * before a handler runs. AutoDrClick turns shown lines into an EP, its symbol, dead reckoning and
 * a log entry. Changes to the controls are announced through changed().
 */
#include "chartprogram/tools/LopPage.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/tools/EpFinder.h"
#include "chartprogram/tools/MarCalcHost.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

// Shared by the mark mode and AutoDrClick, so an EP placed by hand and a computed one get the same
// symbol and colour.
constexpr int kEpSymbol = 54;
constexpr int kEpColour = 4;

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string formatted(const char* f, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, value);
    return buffer;
}

QPoint cursorPoint() {
    const ChartInputState& in = chartInputState();
    return {in.ChartMouseX, in.ChartMouseY};
}

// A position as the EP symbol stores it: in record units, and back.
GeoPoint storedPosition(GeoPoint p) {
    const auto back = [](std::int32_t units) { return deg2nrm(recordUnitsToDegrees(engineToRecordUnits(units))); };
    return GeoPoint{back(p.x), back(p.y)};
}

}  // namespace

const char* LopDefaultText(int index) {
    static const char* const kTexts[6] = {"Brg.1", "Brg.2", "Brg.3", "Rng.1", "Rng.2", "Rng.3"};
    return index >= 0 && index < 6 ? kTexts[index] : "";
}

// Minutes do not roll over into hours: 3725 seconds gives "62:05".
std::string LopAgeText(std::int32_t seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

void ShowNewSymbolsInFilter(double now) {
    SettingsImage& s = settingsImage();
    namespace F = SettingsFields;
    const double from = s.get(F::obj_sel_from), to = s.get(F::obj_sel_to), after = s.get(F::obj_sel_after);
    // With from 10, to 20 and after 30, a now of 25 lowers after to 25, while a now of 15 lies
    // inside the interval and changes nothing.
    if (after > now && (from > now || to < now)) s.set(F::obj_sel_after, now);
}

LopPage::LopPage(MarCalcHost& host) : m_host(host) {
    for (int i = 0; i < 6; ++i) c.rows[static_cast<std::size_t>(i)].text = LopDefaultText(i);
}

void LopPage::changed() {
    // The callback is optional; the page also works with no window attached.
    if (onChanged) onChanged();
}

void LopPage::abandonDrawing(int firstOwn, int lastOwn) {
    std::uint8_t& entry = lopSlots().LopEntryState;
    // Below 7 a slot is at most armed, so there is no partly drawn line to give up.
    if (entry < 7) return;
    m_host.ReleaseBearingButtons();
    LopSlot& slot = lopSlots().slot(entry - 7);
    slot.handPlaced = 0;
    m_host.BearingToolOff();
    m_host.HideCrossEdit(true);
    // The tool is switched off for any line being drawn, but the slot and its row are emptied only
    // when the entry lies in the caller's range. The entry state itself is left for the caller to
    // set.
    if (entry >= firstOwn && entry <= lastOwn) {
        slot.clear();
        LopRow& row = c.rows[static_cast<std::size_t>(entry - 7)];
        row.show = false;
        row.value.clear();
        row.time.clear();
        row.age.clear();
    }
}

// Derives the entry state from the first three Set buttons; the lowest one down wins. With none
// down, a bearing line being drawn is given up.
void LopPage::bearingHandler(bool byOperator) {
    std::uint8_t& entry = lopSlots().LopEntryState;
    int down = -1;
    for (int i = 0; i < 3 && down < 0; ++i)
        if (c.rows[static_cast<std::size_t>(i)].setDown) down = i;
    if (down >= 0) {
        entry = static_cast<std::uint8_t>(down + 1);
    } else {
        abandonDrawing(7, 9);
        // Reset only after abandonDrawing, which needs the old value to find the slot.
        entry = 0;
    }
    for (int i = 3; i < 6; ++i) c.rows[static_cast<std::size_t>(i)].setDown = false;
    // A press by the operator ends the automatic sequence; internal calls pass false to keep it
    // running.
    if (byOperator) {
        c.autoLopDown = false;
        c.ckAutoDrEnabled = false;
    }
    m_host.ReleaseStdButtons();
}

// The counterpart of bearingHandler for indexes 3 to 5: Set button 5 gives entry state 5, and the
// same line while being drawn has state 11. The automatic sequence is left alone.
void LopPage::distanceHandler() {
    std::uint8_t& entry = lopSlots().LopEntryState;
    int down = -1;
    for (int i = 3; i < 6 && down < 0; ++i)
        if (c.rows[static_cast<std::size_t>(i)].setDown) down = i;
    if (down >= 0) {
        entry = static_cast<std::uint8_t>(down + 1);
    } else {
        abandonDrawing(10, 12);
        entry = 0;
    }
    for (int i = 0; i < 3; ++i) c.rows[static_cast<std::size_t>(i)].setDown = false;
    m_host.ReleaseStdButtons();
}

// The group of the six Set buttons, "ReAnchor" (6), "Mark EP" (7) and "Select EP for DR" (8): a button
// released by another's press ends what it started.
void LopPage::releaseGroupExcept(int which) {
    bool bearing = false, distance = false;
    for (int i = 0; i < 6; ++i) {
        LopRow& row = c.rows[static_cast<std::size_t>(i)];
        // Only buttons that really were down are noted, so a handler below runs only if there was
        // something to end.
        if (i == which || !row.setDown) continue;
        row.setDown = false;
        (i < 3 ? bearing : distance) = true;
    }
    if (which != 6 && c.reAnchorDown) {
        c.reAnchorDown = false;
        PickedLop = -1;
    }
    if (which != 7 && c.markEpDown) {
        c.markEpDown = false;
        m_host.EndMarkMode();
    }
    if (which != 8 && c.setDrDown) {
        c.setDrDown = false;
        m_host.SetQueryButtons(false);
    }
    // When a Set button is the one pressed, its caller runs the handler itself afterwards. For a
    // mode button nobody else would, so the released Set buttons are wound up here, with their
    // unfinished lines.
    if (which >= 6) {
        if (bearing) bearingHandler(false);
        if (distance) distanceHandler();
    }
}

void LopPage::SetButtonClick(int slot, bool down, bool byOperator) {
    if (slot < 1 || slot > 6) return;
    c.rows[static_cast<std::size_t>(slot - 1)].setDown = down;
    if (down) {
        // Another line still being drawn is given up first: the bearing tool would otherwise stay on it.
        const int entry = lopSlots().LopEntryState;
        // Entry minus 6 is the number of the slot being drawn: state 8 is slot 2. Pressing Set 1
        // then empties slot 2, because the range passed covers just that entry.
        if (entry >= 7 && entry - 6 != slot) abandonDrawing(entry, entry);
        releaseGroupExcept(slot - 1);
    }
    // Runs for a release too: the handler then finds no button down and gives up the line.
    if (slot <= 3) bearingHandler(byOperator);
    else distanceHandler();
    changed();
}

// Completes the slot that LopEntryState marks as being drawn, and does nothing when there is none.
// The age says how long ago the line was taken; 0 means now.
void LopPage::SetLopTimeFromAge(double ageDays) {
    LopSlots& lops = lopSlots();
    const int index = lops.drawingIndex();
    if (index < 0) return;
    // The negated comparison also catches NaN, which would fail a plain test for zero or less.
    if (!(ageDays > 0) || !std::isfinite(ageDays)) ageDays = 0;
    const double now = ShipZoneTime();
    const os::SystemTime t = os::fromDateValue(ageDays > 0 ? now - ageDays : now);
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", t.hour, t.minute);
    LopRow& row = c.rows[static_cast<std::size_t>(index)];
    row.setDown = false;
    row.time = text;
    // A placeholder until OneSecond writes the slot's real age.
    row.age = "0";
    row.show = true;
    // The second line ends the automatic sequence. AutoDrClick runs after show is set, because it
    // ignores rows that are not shown.
    if (index == 1) {
        if (c.autoLopDown && c.ckAutoDr) AutoDrClick(true);
        c.autoLopDown = false;
        c.ckAutoDrEnabled = false;
    }
    // Whole seconds, truncated; a microsecond of slack absorbs the date value's rounding (300 s, not 299).
    lops.slot(index).age = static_cast<std::int32_t>(std::min(std::trunc(ageDays * 86400.0 + 1e-6), 2.0e9));
    if (c.autoLopDown) {
        c.rows[1].setDown = true;
        bearingHandler(false);
    } else {
        lops.LopEntryState = 0;
    }
    changed();
}

// Builds a bearing line from a device reading without the drawing tool. It takes the first bearing
// row not shown, places the line where own ship was at the time of observation, then lets
// SetLopTimeFromAge finish it like a drawn one.
void LopPage::AddObservedBearing(int number, double observationDayFraction, float bearingDeg) {
    LopSlots& lops = lopSlots();
    int index = -1;
    for (int i = 0; i < 3 && index < 0; ++i)
        if (!c.rows[static_cast<std::size_t>(i)].show) index = i;
    if (index < 0) {
        // All three shown: the oldest goes, the others move up.
        for (int i = 0; i < 2; ++i) {
            // Slot and row move together, so values, times and check boxes stay with their line.
            lops.slot(i) = lops.slot(i + 1);
            c.rows[static_cast<std::size_t>(i)] = c.rows[static_cast<std::size_t>(i + 1)];
        }
        c.rows[2].age = "0";
        index = 2;
    }
    // Marks the slot as being drawn, which is how SetLopTimeFromAge finds it further down.
    lops.LopEntryState = static_cast<std::uint8_t>(7 + index);
    LopRow& row = c.rows[static_cast<std::size_t>(index)];
    LopSlot& slot = lops.slot(index);
    char text[32];
    std::snprintf(text, sizeof text, "OBD %02d", number);
    row.text = text;
    row.show = true;
    slot.observedBearingRad = static_cast<float>(bearingDeg * M_PI / 180.0);
    const double now = ShipZoneTime();
    // Both terms are fractions of a day: now at 0.50 and an observation at 0.49 give 0.01 day,
    // about 864 seconds. A negative or NaN difference counts as 0.
    double ageDays = (now - std::floor(now)) - observationDayFraction;
    if (!(ageDays > 0)) ageDays = 0;
    const OwnShipInputs& own = overlayContext().in.own;
    GeoPoint observer = own.OwnShipPos;
    // Days times 24 times speed gives the distance run since the observation: 0.01 day at 10 knots
    // is 2.4 miles. The observer is moved back that far, opposite to the displayed heading.
    const double back = ageDays * 24.0 * own.OwnSog;
    if (back > 0) (void)DirPosComputation(own.OwnShipPos, &observer, deg2rad(own.displayHeading + 180.0), back);
    const double ppnm = chartDisplayValues().PixelsPerNm;
    // Half a screen at the view's scale; without a scale (no chart view) one mile.
    const double length = ppnm > 0 ? (m_host.ScreenHeight() / 2.0) / ppnm : 1.0;
    // On a screen 1000 pixels high at 50 pixels per mile the line is 10 miles long.
    GeoPoint far = observer;
    (void)DirPosComputation(observer, &far, deg2rad(bearingDeg), length);
    // The anchor is the far end and the second point the observer, so the bearing runs from second
    // to anchor, as ShowDrawingValue also reads it.
    slot.anchor = far;
    slot.second = observer;
    row.value = formatted(" %05.1f \xB0", bearingDeg);
    m_host.ReleaseBearingButtons();
    slot.handPlaced = 0;
    SetLopTimeFromAge(ageDays);
    m_host.HideCrossEdit(false);
    m_host.RequestChartRedraw();
    changed();
}

void LopPage::SetLopAgeFromTime(int index, const std::string& text) {
    if (index < 0 || index >= 6) return;
    // Any character that is not a digit counts 0 (the blanks of an empty field among them).
    const auto digit = [&text](std::size_t position) {
        // Text that is too short reads as zeros instead of running past its end.
        if (position >= text.size()) return 0;
        const char ch = text[position];
        return ch >= '0' && ch <= '9' ? ch - '0' : 0;
    };
    // Brings the shared record up to date before its fields are read.
    RefreshShipTime();
    const ShipTimeRecord& t = ShipTime();
    // Digits are taken from fixed positions, with position 0 a blank and position 3 the colon. At
    // 14:10:30, " 13:45" gives 51030 - 49500 = 1530 seconds.
    std::int32_t age = t.hour * 3600 + t.minute * 60 + t.second -
                       (digit(1) * 36000 + digit(2) * 3600 + digit(4) * 600 + digit(5) * 60);
    if (age < 0) age += 3600;
    if (age < 0) age += 86400;
    lopSlots().slot(index).age = age;
}

// Measures how far the cursor lies off the endless line through both points, so a cursor beyond
// either end can match too. For a line from (0, 0) to (100, 0), cursors at (50, 8) and (300, 8)
// are both 8 pixels off and match.
bool LopPage::IsCursorOnLop(int x1, int y1, int x2, int y2) const {
    const QPoint cur = cursorPoint();
    const int cx = cur.x(), cy = cur.y();
    // Two equal points have no direction, and a cursor exactly on the second point has no angle to
    // it.
    if ((x1 == x2 && y1 == y2) || (cx == x2 && cy == y2)) return false;
    const double h = std::hypot(static_cast<double>(cx) - x2, static_cast<double>(cy) - y2);
    if (!(h > 0)) return false;
    const double m = std::atan2(static_cast<double>(x2) - x1, static_cast<double>(y1) - y2);
    const double k = std::atan2(static_cast<double>(x2) - cx, static_cast<double>(cy) - y2);
    // The sine of the angle between line and cursor, times the cursor's distance from the second
    // point, is the perpendicular offset. Truncation lets offsets just under 11 pixels pass.
    const double d = std::trunc(std::sin(k - m) * h);
    return std::fabs(d) <= 10.0;
}

int LopPage::LopUnderCursor() const {
    const QPoint cur = cursorPoint();
    for (int i = 0; i < 3; ++i) {
        const LopSlot& s = lopSlots().slot(i);
        if (s.empty()) continue;
        QPoint a, b;
        if (!MainViewPoint(s.anchor, &a) || !MainViewPoint(s.second, &b)) continue;
        // An extended line can be picked anywhere along it. The anchor is passed as the second
        // point, where IsCursorOnLop returns false, so a cursor exactly there is caught by the box
        // test below.
        if (c.ckExtendLop && IsCursorOnLop(b.x(), b.y(), a.x(), a.y())) return i;
        if (std::abs(cur.x() - a.x()) <= 10 && std::abs(cur.y() - a.y()) <= 10) return i;
    }
    return -1;
}

void LopPage::ReAnchorLopAtCursor() {
    LopSlots& lops = lopSlots();
    // The first call only remembers the line and its points; nothing moves until the next call.
    if (PickedLop == -1) {
        const int i = LopUnderCursor();
        if (i < 0) return;
        PickedLop = i;
        PickedAnchor = lops.slot(i).anchor;
        PickedSecond = lops.slot(i).second;
        changed();
        return;
    }
    LopSlot& slot = lops.slot(PickedLop);
    const GeoPoint cursor = chartInputState().CursorPos;
    // The shift is measured from the anchor as picked but added to the slot's present points, so a
    // change to the slot in between is kept. A picked x of 1000 and a cursor at 1500 give 500; an
    // anchor now at 1020 goes to 1520.
    const std::int64_t dx = static_cast<std::int64_t>(cursor.x) - PickedAnchor.x;
    const std::int64_t dy = static_cast<std::int64_t>(cursor.y) - PickedAnchor.y;
    const auto add = [](std::int32_t v, std::int64_t d) {
        // The sum is formed in 64 bits and held at the 32-bit limits instead of wrapping round.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    slot.anchor = GeoPoint{add(slot.anchor.x, dx), add(slot.anchor.y, dy)};
    slot.second = GeoPoint{add(slot.second.x, dx), add(slot.second.y, dy)};
    slot.handPlaced = 1;
    PickedLop = -1;
    m_host.RequestChartRedraw();
    changed();
}

// Previews the picked line at the cursor without changing its slot, so the drag can be dropped at
// no cost.
void LopPage::DrawDraggedLop(Canvas& canvas, int dx, int dy) {
    if (PickedLop < 0) return;
    const LopSlot& slot = lopSlots().slot(PickedLop);
    QPoint a, s;
    if (!MainViewPoint(slot.anchor, &a) || !MainViewPoint(slot.second, &s)) return;
    const QPoint pan(dx, dy);
    a += pan;
    s += pan;
    const QPoint cursor = cursorPoint() + pan;
    QPoint start = cursor;
    // The second point gets the same shift as the anchor, which keeps the line's length and
    // direction on screen. The pan cancels out in the difference and comes in once through s.
    QPoint end = s + (cursor - a);
    const ColourValue colour = paletteColours().NINFO;
    canvas.Pen().colour = colour;
    canvas.Pen().width = 2;
    canvas.Brush().style = BrushStyle::Clear;
    canvas.Ellipse(cursor.x() - 4, cursor.y() - 4, cursor.x() + 4, cursor.y() + 4);
    if (c.ckExtendLop) {
        const GeoPoint cursorPos = chartInputState().CursorPos;
        const GeoPoint movedSecond{static_cast<std::int32_t>(static_cast<std::int64_t>(slot.second.x) + cursorPos.x - slot.anchor.x),
                                   static_cast<std::int32_t>(static_cast<std::int64_t>(slot.second.y) + cursorPos.y - slot.anchor.y)};
        const QRect& box = overlayContext().in.ui.ChartBoxRect;
        GeoPoint c1, c2, c3, c4, first, second;
        // QRect::right() is left plus width minus 1, so 1 is added to reach the true edge: a box
        // 100 wide from 0 has right() 99 and its edge at 100. If a corner cannot be converted or
        // the clip yields fewer than two points, the unextended line is drawn.
        if (MainViewPosition(box.topLeft(), &c1) && MainViewPosition(QPoint(box.right() + 1, box.top()), &c2) &&
            MainViewPosition(QPoint(box.right() + 1, box.bottom() + 1), &c3) && MainViewPosition(QPoint(box.left(), box.bottom() + 1), &c4) &&
            ClipSegmentToRectangle(cursorPos, movedSecond, c1, c2, c3, c4, &first, &second, false) >= 2) {
            QPoint p1, p2;
            if (MainViewPoint(first, &p1) && MainViewPoint(second, &p2)) {
                start = p1 + pan;
                end = p2 + pan;
            }
        }
    }
    DrawStyledLine(canvas, colour, 2, start, end, kStyleDot);
    AddRepaintRect(start.x() - 6, start.y() - 6, start.x() + 6, start.y() + 6);
    AddRepaintRect(end.x() - 6, end.y() - 6, end.x() + 6, end.y() + 6);
}

void LopPage::ClearClick(bool byOperator) {
    LopSlots& lops = lopSlots();
    // Emptying the slots first makes the loop below reset every row. Otherwise only rows with an
    // empty slot are reset and existing lines stay.
    if (byOperator)
        for (LopSlot& s : lops.entries) s.clear();
    for (int i = 0; i < 6; ++i) {
        if (!lops.slot(i).empty()) continue;
        LopRow& row = c.rows[static_cast<std::size_t>(i)];
        row.setDown = false;
        row.show = false;
        row.value.clear();
        row.time.clear();
        row.age.clear();
        row.text = LopDefaultText(i);
    }
    m_host.HideCrossEdit(false);
    m_host.ReleaseBearingButtons();
    // Entry and the automatic sequence end in both cases, even when lines are kept.
    c.autoLopDown = false;
    lops.LopEntryState = 0;
    m_host.BearingToolOff();
    if (byOperator) m_host.RequestChartRedraw();
    changed();
}

void LopPage::AutoLopClick(bool down) {
    c.autoLopDown = down;
    c.ckAutoDrEnabled = down;
    if (down) {
        c.rows[0].setDown = true;
        releaseGroupExcept(0);
        // Passing true would clear autoLopDown, which was set just above.
        bearingHandler(false);
    }
    changed();
}

void LopPage::ReAnchorClick(bool down) {
    c.reAnchorDown = down;
    if (down) releaseGroupExcept(6);
    // Pressing or releasing the button forgets a pick in progress; the line stays where it was.
    PickedLop = -1;
    changed();
}

void LopPage::ShowClick(int slot, bool checked) {
    if (slot < 1 || slot > 6) return;
    // Hides the line without emptying its slot, so it can be shown again.
    c.rows[static_cast<std::size_t>(slot - 1)].show = checked;
    m_host.RequestChartRedraw();
    changed();
}

void LopPage::MarkEpClick(bool down) {
    c.markEpDown = down;
    if (!down) {
        m_host.EndMarkMode();
    } else {
        // The other modes end before the mark mode starts, so their clean-up cannot disturb it.
        releaseGroupExcept(7);
        m_host.StartMarkMode(kEpSymbol, kEpColour);
        ShowNewSymbolsInFilter(ShipZoneTime());
    }
    changed();
}

void LopPage::SetDrClick(bool down) {
    c.setDrDown = down;
    // Releasing the group with 8 skips the query buttons, which the next call sets to match this
    // button.
    if (down) releaseGroupExcept(8);
    m_host.SetQueryButtons(down);
    changed();
}

void LopPage::AutoDrClick(bool noSender) {
    const LopSlots& lops = lopSlots();
    std::array<EpLine, 6> lines{};
    for (int i = 0; i < 6; ++i) {
        const LopSlot& s = lops.slot(i);
        EpLine& l = lines[static_cast<std::size_t>(i)];
        // A checked row with an empty slot has no points and must not count as a line.
        l.shown = c.rows[static_cast<std::size_t>(i)].show && !s.empty();
        QPoint a = s.transferredAnchorScreen, b = s.transferredSecondScreen;
        // In the automatic sequence the first two lines are projected from their own positions
        // instead of using the transferred screen points. A line that cannot be projected is left
        // out of the fix.
        if (noSender && i < 2 && l.shown && (!MainViewPoint(s.anchor, &a) || !MainViewPoint(s.second, &b))) l.shown = false;
        l.anchor = TPoint{a.x(), a.y()};
        l.second = TPoint{b.x(), b.y()};
    }
    const QPoint own = overlayContext().in.own.OwnShipScreenPoint;
    const EpResult r = FindEstimatedPosition(lines, TPoint{own.x(), own.y()});
    // Applied before the log entry is written, so unchecked lines do not appear in it, and also
    // when no EP was found.
    for (int i = 0; i < 6; ++i)
        if (r.uncheck[static_cast<std::size_t>(i)]) c.rows[static_cast<std::size_t>(i)].show = false;
    GeoPoint ep;
    if (!r.found || !MainViewPosition(QPoint(r.ep.x, r.ep.y), &ep)) {
        changed();
        return;
    }
    (void)m_host.AddPointMark(ep, kEpSymbol, kEpColour);
    ShowNewSymbolsInFilter(ShipZoneTime());
    // Dead reckoning gets the position after the round trip through record units, the same form
    // EpSelectedForDr receives from a picked symbol.
    if (m_host.MainWindowExists()) m_host.StartDeadReckoningFromEp(storedPosition(ep));
    m_host.SetSymbolButtonsDown();
    m_host.RequestChartRedraw();
    (void)WriteDrLog(3, ep.x, ep.y);
    changed();
}

void LopPage::DrOffClick() {
    m_host.StopDeadReckoning();
    const GeoPoint own = overlayContext().in.own.OwnShipPos;
    (void)WriteDrLog(4, own.x, own.y);
    changed();
}

void LopPage::MarkEpPlaced(GeoPoint position) {
    c.markEpDown = false;
    m_host.EndMarkMode();
    (void)WriteDrLog(1, position.x, position.y);
    changed();
}

void LopPage::EpSelectedForDr(GeoPoint stored) {
    c.setDrDown = false;
    m_host.SetQueryButtons(false);
    // Passed on unconverted because it comes from a symbol and is already in stored form.
    m_host.StartDeadReckoningFromEp(stored);
    (void)WriteDrLog(2, stored.x, stored.y);
    changed();
}

void LopPage::OneSecond() {
    const LopSlots& lops = lopSlots();
    int shown = 0;
    for (int i = 0; i < 6; ++i) {
        LopRow& row = c.rows[static_cast<std::size_t>(i)];
        if (row.show) ++shown;
        const LopSlot& s = lops.slot(i);
        // The row of a line being drawn is skipped, so its age panel is left alone until the line
        // is complete.
        if (!s.empty() && lops.LopEntryState != i + 7) row.age = LopAgeText(s.age);
    }
    // Counts bearing and distance rows alike, by their check boxes alone; whether they give a fix
    // is found out only in AutoDrClick.
    c.autoDrEnabled = shown >= 2;
    c.drOffEnabled = m_host.DeadReckoningPanelShown() && (m_host.PositionSensorState(1) >= 1 || m_host.PositionSensorState(2) >= 1);
    changed();
}

void LopPage::ShowDrawingValue(GeoPoint toolEnd) {
    const int index = lopSlots().drawingIndex();
    if (index < 0) return;
    const LopSlot& s = lopSlots().slot(index);
    double dist = 0, brg = 0;
    RL_InvPosComputation(s.anchor, toolEnd, &dist, &brg);
    std::string text;
    if (index >= 3) {
        text = formatted(" %.1f NM", dist);
    } else {
        // The computed bearing runs from the anchor to the tool end; adding 180 turns it round. An
        // anchor that sees the cursor at 270 degrees gives 450, brought back to 90.
        double fromCursor = rad2deg(brg) + 180.0;
        while (fromCursor >= 360.0) fromCursor -= 360.0;
        while (fromCursor < 0) fromCursor += 360.0;
        text = formatted(" %05.1f \xB0", fromCursor);
    }
    LopRow& row = c.rows[static_cast<std::size_t>(index)];
    // Unchanged text returns early, so small tool movements do not refresh the window.
    if (row.value == text) return;
    row.value = text;
    changed();
}

bool LopPage::WriteDrLog(int event, std::int32_t longitude, std::int32_t latitude) {
    DrLogEntry e;
    e.event = event;
    e.position = GeoPoint{longitude, latitude};
    const OwnShipInputs& own = overlayContext().in.own;
    e.cog = own.OwnCog;
    e.sog = own.OwnSog;
    RefreshShipTime();
    e.time = ShipTime();
    // Only the events that create an EP, marked by hand or computed, list the lines shown at that
    // moment.
    if (event == 1 || event == 3) {
        for (int i = 0; i < 6; ++i) {
            const LopRow& row = c.rows[static_cast<std::size_t>(i)];
            if (!row.show) continue;
            char label[8];
            // Both kinds are numbered from 1: index 1 becomes "EBL 2" and index 4 becomes "VRM 2".
            std::snprintf(label, sizeof label, i < 3 ? "EBL %d" : "VRM %d", i < 3 ? i + 1 : i - 2);
            e.lines.push_back(DrLogLine{label, lopSlots().slot(i).anchor, row.value, row.age});
        }
    }
    // The first position sensor is preferred whenever its state is not negative; otherwise the
    // second is used.
    if (event == 4) e.gps = m_host.PositionSensorState(1) >= 0 ? m_host.PositionSensorPosition(1) : m_host.PositionSensorPosition(2);
    std::string error;
    const bool ok = AppendDrLogEntry(e, &error);
    // A file that could not be opened leaves no entry, silently; one that failed while written is reported.
    if (!ok && error.rfind("cannot write", 0) == 0) m_host.EventLog("file 001: " + error);
    // Runs whether or not the entry was written.
    m_host.LogDateCheck();
    return ok;
}

void LopPage::PageHidden() {
    // Passing false keeps existing lines, so they survive hiding the page.
    ClearClick(false);
    if (c.markEpDown) m_host.EndMarkMode();
    c.markEpDown = false;
    c.setDrDown = false;
    // ClearClick skipped the rows whose slots hold a line, so their Set buttons are released here.
    for (LopRow& row : c.rows) row.setDown = false;
    lopSlots().LopEntryState = 0;
    changed();
}

void LopPage::PageShown() {
    ClearClick(false);
    c.ckAutoDr = false;
    c.ckAutoDrEnabled = false;
    c.reAnchorDown = false;
    // A pick left from before the page was hidden must not be dropped by the next re-anchor call.
    PickedLop = -1;
    changed();
}

}  // namespace orveld
