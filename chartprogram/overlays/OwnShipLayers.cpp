/*
 * Draws own ship and what belongs to it on the overlay bitmap, and records the own track in a ring
 * of entries. Inputs and kept state come from the shared context; the changed areas are collected
 * as repaint rectangles, in several methods just on a full cycle. Order matters between the steps.
 * TrackStep opens the repaint rectangle and draws from the previous own position, which
 * LiveTrackAndGrids then moves on to the present one. OwnShipSymbol stores the ship's length in
 * pixels, from which HeadingAndVector sizes the beam line.
 */
#include "chartprogram/overlays/OwnShipLayers.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/overlays/SpeedVector.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace orveld {

namespace {

// Needs a count of at least 1. SecondPositionSymbol reads its slots directly, because there a
// count of 0 is still enough.
bool delivering(int slot) { return sensorTimeouts().value(slot) >= 1; }

// Truncates toward zero and holds the result inside 16 bits. A depth of 3300 m passed in tenths is
// 33000 and is stored as 32767; NaN gives 0, since clamping would not remove it before the cast.
std::int16_t toInt16(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// A position counts as absent when both coordinates are 0; one zero coordinate alone is still a
// position.
bool nonZero(GeoPoint p) { return p.x != 0 || p.y != 0; }

// Takes an overlay-bitmap point, so the pan offset must already be added. The four values are
// signed offsets from that point, which is why left and top are passed as negative numbers.
void addBox(QPoint p, int left, int top, int right, int bottom)
{
    AddRepaintRect(p.x() + left, p.y() + top, p.x() + right, p.y() + bottom);
}

}  // namespace

// Gives the distance in pixels the ship must move before a new track entry is due; the sharper the
// turn since the last entry, the shorter the distance, so curves are recorded more densely. The
// difference is taken the short way round: 355 and 3 degrees differ by 352, which becomes 8 and
// gives 40 pixels.
int OwnShipLayers::RecordThreshold(double courseRefDeg, double courseDeg)
{
    double c = std::abs(courseRefDeg - courseDeg);
    if (c > 180) c = 360 - c;
    if (c < 4) return 160;
    if (c < 6) return 80;
    if (c < 9) return 40;
    if (c < 13.5) return 20;
    if (c < 20) return 10;
    return 5;
}

// Works from the clock value of the main tick, not the system clock. A failed conversion gives -1,
// which is also the start value of LastTrackMinute, so it does not count as a new minute at the
// start.
int OwnShipLayers::localMinute() const
{
    const std::time_t now = m_ctx.in.ui.now;
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) return -1;
    return tm.tm_min;
}

// While this holds, the anchor follows the cursor in AnchorWhilePlacing, and OwnShipSymbol leaves
// the anchor watch alone.
bool OwnShipLayers::AnchorBeingPlaced() const
{
    const OverlayControls& ui = m_ctx.in.ui;
    return ui.dockingVisible && !ui.dockingMode && ui.dockingMoveDown && ui.dockingAnchorOn;
}

void OwnShipLayers::TrackStep(Canvas& overlay, Canvas& chart, bool fullCycle)
{
    const OverlayControls& ui = m_ctx.in.ui;
    // Leaving here keeps TrackMarkPending and LastTrackMinute unchanged, so a mark asked for
    // during a replay or a hold is still served by the next full cycle that gets through.
    if (!fullCycle || ui.ReplayActive || ui.TrackHoldSeconds != 0) {
        RepaintRectOpen = false;
        return;
    }
    OverlayState& st = m_ctx.state;
    const OwnShipInputs& own = m_ctx.in.own;
    const OverlaySettings& set = m_ctx.in.settings;
    const PaletteColours& pc = paletteColours();
    const QPoint pan = st.PanOffset;
    const QPoint ship = own.OwnShipScreenPoint;

    RepaintRectOpen = true;
    if (ui.DispModeIndex == 2) {
        const QRect& box = ui.ChartBoxRect;
        // The far edges are computed from width and height because QRect::right() and bottom() lie
        // one pixel short of left + width and top + height.
        RepaintRect = ScreenRect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    } else if (!st.ChartDragActive) {
        RepaintRect = ScreenRect{ship.x() + pan.x() - 20, ship.y() + pan.y() - 20, ship.x() + pan.x() + 40, ship.y() + pan.y() + 20};
    }

    const int minute = localMinute();
    // LastTrackMinute starts at -1, so the first full cycle with a readable clock counts as a new
    // minute.
    const bool minuteChanged = minute != st.LastTrackMinute;
    const bool underWay = own.OwnSog > 0.5 && own.latitudeDeg != 0 && own.longitudeDeg != 0;
    if ((minuteChanged || st.TrackMarkPending) && underWay) {
        if (ui.TrackBtn) {
            // Starting at the ship gives a line of no length if the previous position cannot be
            // converted, because MainViewPoint then leaves the point untouched.
            QPoint previous = ship;
            if (st.previousSet) (void)MainViewPoint(st.previousOwnPos, &previous);
            if (set.ship_pos2_show || !set.twoTrackMode) {
                DrawStyledLine(chart, pc.PSTRK, 2, ship, previous, kStyleSolid);
                DrawStyledLine(overlay, pc.PSTRK, 2, ship + pan, previous + pan, kStyleSolid);
            }
            // A pending mark takes precedence over the regular time marks; kind 0 means no label.
            const int kind = st.TrackMarkPending ? 3 : set.showMarks ? 1 : 0;
            if (kind != 0) DrawTrackTimeLabel(chart, toInt16(own.OwnCog * 10), kind, ui.now, ship);
            addBox(previous + pan, -1, -1, 45, 25);
        }
        // The running track's point and length are the supervision's track recorder's (once a minute).
    }

    // The reference course is that of the last recorded entry, taken from source 1 even when the
    // second position is the one being recorded.
    const int threshold = RecordThreshold(st.TrackCourseRef, own.OwnCog);
    const bool second = set.ship_pos2_show && set.twoTrackMode;
    const QPoint reference = second ? own.SecondShipScreen : ship;
    // An entry is due when the ship has moved the threshold distance along either screen axis,
    // when a mark is pending, or at a new minute if marks are shown or the ship is under way.
    // After a 10 degree turn, for example, 20 pixels in x or in y are enough. No entry is made
    // before a first valid position.
    if (own.PositionValid &&
        (std::abs(st.LastTrackScreen.x() - reference.x()) >= threshold ||
         std::abs(st.LastTrackScreen.y() - reference.y()) >= threshold || st.TrackMarkPending ||
         (minuteChanged && (set.showMarks || underWay)))) {
        const int i = OwnTrackIndex();
        // Speed and course are stored in tenths: 12.34 knots become 123.
        std::int16_t speed = toInt16(own.OwnSog * 10), course = toInt16(own.OwnCog * 10);
        SetOwnTrackSensor(i, {toInt16(own.depthMetres * 10), toInt16(own.environment1 * 100), toInt16(own.environment2 * 100),
                              toInt16(own.furtherValue * 10)});
        const std::uint8_t marked = st.TrackMarkPending ? 1 : 0;
        // Written for unmarked entries too, because the ring reuses its slots and the mark of an
        // older entry would otherwise remain.
        SetOwnTrackMarked(i, marked);
        GeoPoint position;
        if (second) {
            if (ui.TrackBtn && i > 0 && set.marks2) {
                const int kind = st.TrackMarkPending ? 3 : set.showMarks ? 2 : 0;
                if (kind != 0) DrawTrackTimeLabel(chart, toInt16(own.secondCog * 10), kind, ui.now, own.SecondShipScreen);
            }
            position = own.SecondShipPos;
            st.LastTrackScreen = own.SecondShipScreen;
            // Without fresh data in this slot the entry combines the second position with the
            // course and speed of source 1 set above.
            if (delivering(3)) {
                speed = toInt16(own.secondSog * 10);
                course = toInt16(own.secondCog * 10);
                SetOwnTrackMarked(i, marked);
            }
        } else {
            if (ui.TrackBtn) {
                const int kind = st.TrackMarkPending ? 3 : set.showMarks ? 1 : 0;
                if (kind != 0) DrawTrackTimeLabel(chart, course, kind, ui.now, ship);
            }
            position = own.OwnShipPos;
            st.LastTrackScreen = ship;
        }
        st.TrackCourseRef = own.OwnCog;
        // The entry holds 32-bit seconds, so a negative clock is stored as 0 and a later one than
        // the type can hold stays at its maximum.
        const auto time = static_cast<std::int32_t>(std::clamp<std::int64_t>(ui.now, 0, std::numeric_limits<std::int32_t>::max()));
        SetOwnTrackEntry(i, {position.x, position.y, course, speed, time});
        // The ring wraps: after slot kOwnTrackEntries - 1 the next entry goes to slot 0 and
        // replaces what stood there.
        SetOwnTrackIndex(i >= kOwnTrackEntries - 1 ? 0 : i + 1);
    }
    // The request lasts for one full cycle and is cleared whether or not an entry was made.
    st.TrackMarkPending = false;
    st.LastTrackMinute = minute;
}

void OwnShipLayers::DrawAnchor(Canvas& canvas, QPoint pan, bool addRepaint)
{
    const OverlaySettings& set = m_ctx.in.settings;
    const int mode = set.anchor_mode;
    // The number selects the symbol and, less 20, the colour of the circle below: mode 2 gives 24
    // and so colour 4. A new mode needs a number that keeps this index inside the colour table.
    const int k = mode == 1 ? 22 : mode == 2 ? 24 : mode == 3 ? 21 : 26;
    const GeoPoint anchor = set.AnchorPos;
    GeoPoint north = anchor;
    // The second point lies due north at the watch radius; with a radius of 0 both points are the
    // anchor itself.
    if (set.anchorRadiusNm > 0) (void)DirPosComputation(anchor, &north, 0.0, set.anchorRadiusNm);
    DrawUserObject(canvas, &anchor, &north, 66, k, pan.x(), pan.y());
    QPoint p;
    if (!MainViewPoint(anchor, &p)) return;
    p += pan;
    // The circle is the watch radius plus the ship's length, with 0.00054 NM to the metre. A
    // radius of 0.1 NM and a 50 m ship give 0.127 NM, which at 500 pixels per NM is 63 pixels.
    const int r = TruncPixel((set.anchorRadiusNm + m_ctx.in.own.boat_length * 0.00054) * chartDisplayValues().PixelsPerNm);
    canvas.Pen().style = PenStyle::Dot;
    canvas.Pen().width = 1;
    canvas.Pen().colour = paletteColours().TargetMarkColours[static_cast<std::size_t>(k - 20)];
    canvas.Brush().style = BrushStyle::Clear;
    canvas.Ellipse(p.x() - r, p.y() - r, p.x() + r, p.y() + r);
    // The pen outlives this call, so a dotted style left behind would carry over into later
    // drawing on the same canvas.
    canvas.Pen().style = PenStyle::Solid;
    if (addRepaint) AddRepaintRect(p.x() - r - 1, p.y() - r - 1, p.x() + r + 1, p.y() + r + 1);
}

void OwnShipLayers::AnchorWhilePlacing(Canvas& overlay)
{
    if (!AnchorBeingPlaced()) return;
    OverlaySettings& set = m_ctx.in.settings;
    // Settings and settings image are updated on each call, so when placing ends the anchor stays
    // at the last cursor position without a separate confirming step.
    set.AnchorPos = m_ctx.in.ui.CursorPos;
    SettingsImage& s = settingsImage();
    s.set(SettingsFields::anchor_E, set.AnchorPos.x);
    s.set(SettingsFields::anchor_N, set.AnchorPos.y);
    DrawAnchor(overlay, m_ctx.state.PanOffset, true);
}

void OwnShipLayers::VectorEnd(bool fullCycle)
{
    const OwnShipInputs& own = m_ctx.in.own;
    OverlayState& st = m_ctx.state;
    GeoPoint end = own.OwnShipPos;
    if (own.OwnSog > 0) {
        // Minutes times knots over 60 gives nautical miles: 6 minutes at 10 knots is 1 NM.
        const double distance = m_ctx.in.settings.VectorMinutes * own.OwnSog / 60.0;
        // A failed computation falls back to the ship's own position, so the vector shrinks to a
        // point.
        if (DirPosComputation(own.OwnShipPos, &end, deg2rad(own.OwnCog), distance) != 0) end = own.OwnShipPos;
    }
    st.OwnVectorEnd = end;
    QPoint p;
    // The stored point includes the pan offset. If the end cannot be converted, the last point is
    // kept and the repaint below covers that one.
    if (MainViewPoint(end, &p)) st.OwnVectorEndPoint = p + st.PanOffset;
    if (fullCycle) addBox(st.OwnVectorEndPoint, -10, -10, 10, 10);
}

void OwnShipLayers::LiveTrackAndGrids(Canvas& overlay, Canvas& chart, bool fullCycle)
{
    const OverlayControls& ui = m_ctx.in.ui;
    const OverlaySettings& set = m_ctx.in.settings;
    const OwnShipInputs& own = m_ctx.in.own;
    OverlayState& st = m_ctx.state;
    const PaletteColours& pc = paletteColours();
    const QPoint pan = st.PanOffset;
    const QPoint ship = own.OwnShipScreenPoint;

    // The first call thus draws a segment of no length instead of a line from a position that was
    // never set.
    if (!st.previousSet) {
        // The previous points start at the first valid position.
        st.previousOwnPos = own.OwnShipPos;
        st.previousSecondPos = own.SecondShipPos;
        st.previousSet = true;
    }
    // A ship far off the screen draws no track. While this test fails the previous positions stand
    // still, so the next segment starts where the last one ended and bridges the gap with a
    // straight line.
    if (ui.TrackBtn && !ui.ReplayActive && std::abs(ship.x()) <= 3000 && std::abs(ship.y()) <= 2000) {
        QPoint previous = ship;
        (void)MainViewPoint(st.previousOwnPos, &previous);
        // The start is projected again from its geographic position, because a remembered pixel
        // would be wrong once the chart has been moved or rescaled.
        st.previousOwnPoint = previous;
        if (fullCycle) addBox(previous + pan, -2, -2, 3, 3);
        DrawStyledLine(overlay, pc.PSTRK, 2, previous + pan, ship + pan, kStyleSolid);
        // The chart bitmap gets the same segment without the pan offset, as its points are plain
        // chart pixels.
        DrawStyledLine(chart, pc.PSTRK, 2, previous, ship, kStyleSolid);
        if (set.ship_pos2_show && set.twoTrackMode) {
            QPoint previousSecond = own.SecondShipScreen;
            (void)MainViewPoint(st.previousSecondPos, &previousSecond);
            DrawStyledLine(overlay, pc.SYTRK, 1, previousSecond + pan, own.SecondShipScreen + pan, kStyleSolid);
            DrawStyledLine(chart, pc.SYTRK, 1, previousSecond, own.SecondShipScreen, kStyleSolid);
            st.previousSecondPos = own.SecondShipPos;
            st.previousSecondPoint = own.SecondShipScreen;
            if (fullCycle) addBox(own.SecondShipScreen + pan, -2, -2, 3, 3);
        }
        // Moved on after the drawing; doing it earlier would reduce the segment to nothing.
        st.previousOwnPos = own.OwnShipPos;
        st.previousOwnPoint = ship;
    }

    const ColourValue gridColour = pc.TargetMarkColours[5];
    if (delivering(17) && ui.DisplayCategory != 1) {
        overlay.Pen().colour = gridColour;
        overlay.Pen().width = 2;
        overlay.Brush().style = BrushStyle::Clear;
        for (const auto& row : own.sensorGrid) {
            std::vector<QPoint> points;
            for (const auto& [distanceNm, bearingDeg] : row) {
                // A distance of 0 marks an empty grid point. Points left out here or below do not
                // break the row: its remaining points are joined directly.
                if (distanceNm == 0) continue;
                GeoPoint g = own.gridReference;
                QPoint p;
                if (DirPosComputation(own.gridReference, &g, deg2rad(bearingDeg), distanceNm) != 0 || !MainViewPoint(g, &p))
                    continue;
                points.push_back(p + pan);
            }
            overlay.Polyline(points);
            for (const QPoint& p : points) {
                overlay.Ellipse(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
                if (fullCycle) addBox(p, -7, -7, 8, 8);
            }
        }
    }
    if (delivering(19) && ui.DisplayCategory != 1) {
        overlay.Pen().colour = gridColour;
        overlay.Pen().width = 2;
        const auto toPoint = [&](const std::pair<double, double>& latLon, QPoint* out) {
            // The pairs hold latitude first, while a GeoPoint takes longitude as x, hence the
            // swapped order.
            if (!MainViewPoint(GeoPoint{deg2nrm(latLon.second), deg2nrm(latLon.first)}, out)) return false;
            *out += pan;
            return true;
        };
        for (std::size_t z = 0; z < own.zones.size(); ++z) {
            const auto& zone = own.zones[z];
            bool skip = false;
            // One corner with a zero latitude or longitude marks the zone as not filled in.
            for (const auto& c : zone) skip = skip || c.first == 0 || c.second == 0;
            if (skip) continue;
            std::vector<QPoint> points;
            for (const auto& c : zone) {
                QPoint p;
                if (!toPoint(c, &p)) break;
                points.push_back(p);
                if (fullCycle) addBox(p, -2, -2, 2, 2);
            }
            // The loop above stops at the first corner that cannot be converted, so a zone is
            // drawn with its four corners or not at all.
            if (points.size() != zone.size()) continue;
            overlay.Polyline(points);
            char number[16];
            // Zones are numbered from 1 on the chart, and the number stands beside the last
            // corner.
            std::snprintf(number, sizeof number, "%d", static_cast<int>(z) + 1);
            overlay.Font().colour = gridColour;
            overlay.Brush().style = BrushStyle::Clear;
            overlay.TextOut(points.back().x() + 3, points.back().y() - 6, number);
            if (fullCycle) addBox(points.back(), -2, -2, 20, 10);
        }
        std::vector<QPoint> line;
        for (const auto& c : own.zoneLine) {
            QPoint p;
            // Unlike a zone, the line survives a missing point: the point is dropped and the
            // others are still joined.
            if (c.first == 0 || c.second == 0 || !toPoint(c, &p)) continue;
            line.push_back(p);
            if (fullCycle) addBox(p, -2, -2, 2, 2);
        }
        overlay.Polyline(line);
    }
}

void OwnShipLayers::DangerSector(Canvas& overlay)
{
    const OwnShipInputs& own = m_ctx.in.own;
    // Below 1 knot the sector is not drawn, even if dangers are still reported.
    if (own.OwnSog < 1 || !own.dangersReported) return;
    std::vector<QPoint> points;
    for (const GeoPoint& g : own.DangerSearchSector) {
        QPoint p;
        if (!MainViewPoint(g, &p)) continue;
        points.push_back(p + m_ctx.state.PanOffset);
        addBox(points.back(), -2, -2, 2, 2);
    }
    overlay.Pen().colour = paletteColours().DNGHL;
    overlay.Pen().width = 1;
    overlay.Pen().style = PenStyle::Dot;
    overlay.Polyline(points);
    overlay.Pen().style = PenStyle::Solid;
}

void OwnShipLayers::SecondPositionSymbol(Canvas& overlay)
{
    const OwnShipInputs& own = m_ctx.in.own;
    const OverlaySettings& set = m_ctx.in.settings;
    if (!nonZero(own.SecondShipPos) || !set.ship_pos2_show) return;
    const int slot0 = sensorTimeouts().value(0), slot1 = sensorTimeouts().value(1);
    // Both slots must be non-negative, except in source mode 2, where either one will do.
    if (!((slot0 >= 0 && slot1 >= 0) || (own.positionSourceMode == 2 && (slot0 >= 0 || slot1 >= 0)))) return;
    overlay.Pen().colour = paletteColours().SYTRK;
    overlay.Pen().width = 3;
    overlay.Brush().style = BrushStyle::Clear;
    // With the ship sign switched off, the circles appear just while no heading arrives.
    if (set.shipsign || own.headingValidCountdown <= 0) {
        const QPoint p = own.SecondShipScreen + m_ctx.state.PanOffset;
        overlay.Ellipse(p.x() - 6, p.y() - 6, p.x() + 6, p.y() + 6);
        overlay.Ellipse(p.x() - 12, p.y() - 12, p.x() + 12, p.y() + 12);
        addBox(p, -16, -16, 16, 16);
    }
}

void OwnShipLayers::OwnShipSymbol(Canvas& overlay)
{
    const OwnShipInputs& own = m_ctx.in.own;
    const OverlaySettings& set = m_ctx.in.settings;
    OverlayState& st = m_ctx.state;
    if (!nonZero(own.ShipRefPos) || own.OwnSourceType == 0) return;
    const ChartDisplayValues& dv = chartDisplayValues();
    const PaletteColours& pc = paletteColours();
    const QPoint pan = st.PanOffset;
    overlay.Pen().colour = pc.SHIPS;
    // Metres times pixels per NM, divided by the 1852 metres of a nautical mile as integers: 100 m
    // at 1000 pixels per NM is 100000 / 1852 = 53 pixels.
    const int lengthPx = TruncPixel(own.boat_length * static_cast<double>(dv.PixelsPerNm)) / 1852;
    st.ownShipLengthPx = lengthPx;
    const bool headingDelivering = delivering(4) || delivering(5);
    // The true outline needs a delivered heading, the setting, a scale index below 16 and a ship
    // at least 3 mm long on the screen. At 4 pixels per mm that is 12 pixels, so the 53-pixel ship
    // above qualifies; otherwise the circles may be drawn instead.
    const bool outline = headingDelivering && set.shipoutline && dv.ScaleIndex < 16 &&
                         TruncPixel(own.boat_length * (1.0 / 1852.0) * dv.PixelsPerNm) >= TruncPixel(3 * dv.PixelsPerMm);
    const double heading = deg2rad(own.displayHeading);
    // The bow: the outline's first point (the bow offset from the reference position).
    st.BowPosition = own.ShipRefPos;
    // The bow angle is relative to the heading, so the two are added. The bow must be set before
    // the anchor watch hook at the end runs, since the watch relies on it.
    if (own.bowDistanceNm > 0) (void)DirPosComputation(own.ShipRefPos, &st.BowPosition, heading + own.bowAngleRad, own.bowDistanceNm);
    if (outline) {
        std::vector<QPoint> points;
        for (std::size_t k = 0; k < 5; ++k) {
            GeoPoint g = own.ShipRefPos;
            QPoint p;
            if (DirPosComputation(own.ShipRefPos, &g, heading + own.outlineAngleRad[k], own.outlineDistanceNm[k]) != 0 ||
                !MainViewPoint(g, &p))
                return;
            points.push_back(p + pan);
            addBox(points.back(), -2, -2, 2, 2);
        }
        // The first point is repeated to close the outline.
        points.push_back(points.front());
        overlay.Pen().width = 1;
        overlay.Polyline(points);
        if (own.pnRadarVisible) {
            QPoint a;
            if (MainViewPoint(own.radarAntennaPos, &a)) {
                a += pan;
                overlay.Pen().colour = pc.TargetMarkColours[3];
                overlay.Pen().width = 1;
                overlay.Line(QPoint(a.x() - 5, a.y()), QPoint(a.x() + 6, a.y()));
                overlay.Line(QPoint(a.x(), a.y() - 5), QPoint(a.x(), a.y() + 6));
            }
        }
    } else if (set.shipsign || own.headingValidCountdown <= 0) {
        const QPoint p = own.OwnShipScreenPoint + pan;
        overlay.Brush().style = BrushStyle::Clear;
        overlay.Ellipse(p.x() - 6, p.y() - 6, p.x() + 6, p.y() + 6);
        overlay.Ellipse(p.x() - 12, p.y() - 12, p.x() + 12, p.y() + 12);
        addBox(p, -16, -16, 16, 16);
    }
    if (set.anchor_mode >= 1 && !AnchorBeingPlaced() && m_ctx.hooks.UpdateAnchorWatch) m_ctx.hooks.UpdateAnchorWatch();
}

void OwnShipLayers::HeadingAndVector(Canvas& overlay)
{
    const OwnShipInputs& own = m_ctx.in.own;
    OverlayState& st = m_ctx.state;
    const QPoint pan = st.PanOffset;
    const QPoint ship = own.OwnShipScreenPoint + pan;
    // In a replay a non-zero recorded heading is enough, without the countdown of live sentences.
    const bool headingShown = own.headingValidCountdown > 0 || (m_ctx.in.ui.ReplayActive && own.OwnHdt != 0);
    QPoint headingEnd, beam1, beam2;
    if (headingShown) {
        const double theta = ScreenAngleRad(own.OwnHdt, m_ctx.in.ui.ChartRotation);
        // Screen y grows downward, hence the minus sign before the cosine. Heading 90 on an
        // unrotated chart gives an end 260 pixels to the right of the ship.
        headingEnd = ship + QPoint(TruncPixel(260 * std::sin(theta)), TruncPixel(-260 * std::cos(theta)));
        // The beam line reaches 5 pixels more than the ship's length to either side, and at least
        // 30: a length of 53 gives 58, a length of 10 gives 30.
        const double b = std::max(st.ownShipLengthPx + 5, 30.0);
        // Cosine and sine change places to turn the heading direction by a right angle.
        const QPoint beam(TruncPixel(b * std::cos(theta)), TruncPixel(b * std::sin(theta)));
        beam1 = ship + beam;
        beam2 = ship - beam;
        addBox(headingEnd, -2, -2, 2, 2);
        addBox(beam1, -2, -2, 2, 2);
        addBox(beam2, -2, -2, 2, 2);
    }
    if (!nonZero(own.ShipRefPos) || own.OwnSourceType == 0) return;
    DrawSpeedVector(overlay, kOwnShipVectorStyle, pan.x(), pan.y(), own.OwnSog, own.OwnCog, own.OwnShipPos);
    if (headingShown) {
        const ColourValue ships = paletteColours().SHIPS;
        DrawStyledLine(overlay, ships, 1, beam1, beam2, kStyleSolid);
        DrawStyledLine(overlay, ships, 1, ship, headingEnd, kStyleSolid);
    }
}

void OwnShipLayers::RadarCursor(Canvas& overlay, bool fullCycle)
{
    const OwnShipInputs& own = m_ctx.in.own;
    if (!own.radarCursorPresent) return;
    GeoPoint g = own.radarAntennaPos;
    // The cursor range is in hundredths of a nautical mile, so 250 means 2.5 NM from the antenna.
    if (DirPosComputation(own.radarAntennaPos, &g, deg2rad(own.radarCursorBearing), own.radarCursorRange * 0.01) != 0) return;
    QPoint p;
    if (!MainViewPoint(g, &p)) return;
    p += m_ctx.state.PanOffset;
    const QPoint ship = own.OwnShipScreenPoint + m_ctx.state.PanOffset;
    // A cursor less than 16 pixels from the ship on both axes is not drawn, which keeps the cross
    // off the ship's symbol.
    if (std::abs(p.x() - ship.x()) < 16 && std::abs(p.y() - ship.y()) < 16) return;
    overlay.Pen().colour = paletteColours().ARPAT;
    overlay.Pen().width = 2;
    overlay.Line(QPoint(p.x() - 20, p.y()), QPoint(p.x() + 20, p.y()));
    overlay.Line(QPoint(p.x(), p.y() - 20), QPoint(p.x(), p.y() + 20));
    // The box goes 2 pixels beyond the 20-pixel arms to take in the width of the pen.
    if (fullCycle) addBox(p, -22, -22, 22, 22);
}

}  // namespace orveld
