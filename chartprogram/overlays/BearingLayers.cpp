/*
 * Turns the state of the measuring tools into lines, rings and labels on the overlay, and reports
 * rectangles to repaint. DrawBearingLayer fetches the shared tool state and hands it to one
 * function per layer number. Layer 3 draws nothing: it works out the origin, end and radius that
 * layer 6 then draws, so it has to run first. Screen points kept in the state are without the pan
 * offset, which the layers add when drawing. Layers 17 and 24 also write back, one moving the
 * cursor, the other keeping the line's ends for the click that places it.
 */
#include "chartprogram/overlays/BearingLayers.h"

#include "chartprogram/overlays/LopSlots.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orveld {

namespace {

constexpr double kDegToRad = M_PI / 180.0;

void addBox(QPoint centre, int half) {
    AddRepaintRect(centre.x() - half, centre.y() - half, centre.x() + half, centre.y() + half);
}

// The far end of a line of kToolLineLengthPx from `from` in a true direction.
QPoint lineEnd(QPoint from, double directionDeg, double rotationDeg) {
    // The angle runs clockwise from the top of the screen and y grows downwards, hence sine for x
    // and minus cosine for y: angle 0 ends 1600 pixels above the start, 90 degrees ends 1600
    // pixels to its right.
    const double a = ScreenAngleRad(directionDeg, rotationDeg);
    return {from.x() + TruncPixel(std::sin(a) * kToolLineLengthPx), from.y() + TruncPixel(-std::cos(a) * kToolLineLengthPx)};
}

// Leaves the pen solid and the brush filled with the colour, so a caller that draws an outline or
// a dashed line afterwards has to set both again.
void filledDot(Canvas& c, QPoint p, ColourValue colour) {
    c.Pen().colour = colour;
    c.Pen().style = PenStyle::Solid;
    c.Pen().width = 1;
    c.Brush().style = BrushStyle::Solid;
    c.Brush().colour = colour;
    c.Ellipse(p.x() - 4, p.y() - 4, p.x() + 4, p.y() + 4);
}

// A circle of radius r around p drawn three times (+1 in x, +1 in y), so that a thin dashed ring shows.
void thickRing(Canvas& c, QPoint p, int r) {
    // The clear brush keeps the chart visible inside the ring. The shifted copies reach one pixel
    // beyond r, so the callers' repaint boxes are larger than the radius.
    c.Brush().style = BrushStyle::Clear;
    for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)})
        c.Ellipse(p.x() + d.x() - r, p.y() + d.y() - r, p.x() + d.x() + r, p.y() + d.y() + r);
}

// When the position cannot be converted, *out keeps its value, so callers put their fallback there
// first.
bool overlayPointOf(GeoPoint pos, QPoint pan, QPoint* out) {
    QPoint p;
    if (!MainViewPoint(pos, &p)) return false;
    *out = p + pan;
    return true;
}

int scaleIndex() { return chartDisplayValues().ScaleIndex; }

}  // namespace

double CrossBearingReciprocal(std::string& edCross) {
    const auto typed = LeadingTypedNumber(edCross);
    if (!typed) return 0;
    double value = *typed;
    if (value > 360) {
        edCross.clear();
        value = 0;
    }
    // Negated so that a value that is not a number fails too, along with 0 and negative input.
    if (!(value > 0)) return 0;
    // 30 gives 210 and 270 gives 450, then 90. 180 gives 360 and stays so: a usable result is
    // always above 0, which leaves 0 free to mean no bearing.
    double c = value + 180;
    if (c > 360) c -= 360;
    return c;
}

void BearingToolEndLayer(OverlayContext& ctx, BearingToolState& b) {
    if (!b.BearingBtn) return;
    const QPoint pan = ctx.state.PanOffset;
    const QPoint own = ctx.in.own.OwnShipScreenPoint + pan;
    const QPoint cursor = ctx.in.ui.ChartMousePoint + pan;
    const bool typed = b.BrgPanelVariant == 2;
    // A relative bearing counts from the heading: 30 with heading 100 becomes 130 true.
    const double typedBearing = b.EblBearing + (b.EblRelative ? ctx.in.own.OwnHdt : 0.0);
    QPoint origin, end;
    // If either calculation fails the end falls back to the origin, so the line shrinks to a point
    // and the radius becomes 0, which also hides the ring.
    const auto typedEnd = [&](GeoPoint from, QPoint fallback) {
        GeoPoint at;
        QPoint p = fallback;
        if (DirPosComputation(from, &at, typedBearing * kDegToRad, b.VrmRange) == 0) overlayPointOf(at, pan, &p);
        return p;
    };
    if (b.BearingFromPoint) {
        origin = b.FromPointScreen + pan;
        if (typed) {
            end = typedEnd(b.FromPoint, origin);
        } else if (b.BearingEndFixed) {
            // With the origin on a fixed point and the end fixed as well, the line ends at own
            // ship and so follows it as it moves.
            end = own;
        } else {
            end = cursor;
            // A line of position of the calculator: its end is where the second click puts it (own ship while
            // the pointer stays on the clicked object, along a typed bearing or range).
            const int entry = lopSlots().LopEntryState;
            // Entry states 7 to 12 become indexes 0 to 5 for LopDrawingEnd.
            if (ctx.in.ui.calculatorVisible && entry > 6 && entry <= 12) {
                const GeoPoint observer = LopObserverEnd(ctx.in.ui.CursorPos, b.FromPoint, ctx.in.own.OwnShipPos);
                const GeoPoint at = LopDrawingEnd(entry - 7, b.FromPoint, observer, b.edCross);
                // An unchanged position means the pointer itself is the end, and that screen point
                // is already in place.
                if (!(at == ctx.in.ui.CursorPos)) overlayPointOf(at, pan, &end);
            }
        }
    } else {
        origin = own;
        if (typed) end = typedEnd(ctx.in.own.OwnShipPos, own);
        else if (b.BearingEndFixed) end = b.ToPointScreen + pan;
        else end = cursor;
    }
    // The end lies on the ring, so one box around the circle covers the line as well. Offsets of
    // 30 and 40 pixels give radius 50; the extra pixel in the box makes up for the truncation and
    // the ring's shifted copies.
    const double dx = end.x() - origin.x(), dy = end.y() - origin.y();
    b.ToolOrigin = origin;
    b.ToolEnd = end;
    b.ToolRadius = TruncPixel(std::sqrt(dx * dx + dy * dy));
    addBox(origin, b.ToolRadius + 1);
}

void BearingToolLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (!b.BearingBtn) return;
    const ColourValue ninfo = paletteColours().NINFO;
    if (b.BearingFromPoint) filledDot(overlay, b.ToolOrigin, ninfo);
    DrawStyledLine(overlay, ninfo, 2, b.ToolEnd, b.ToolOrigin, kStyleDashDot);
    // The line is drawn at any scale; only the ring depends on the scale index, and it is left out
    // when origin and end coincide.
    if (scaleIndex() < kRingHiddenFromScaleIndex && b.ToolRadius > 0) {
        overlay.Pen().colour = ninfo;
        overlay.Pen().width = 1;
        overlay.Pen().style = PenStyle::DashDot;
        thickRing(overlay, b.ToolOrigin, b.ToolRadius);
    }
    overlay.Pen().style = PenStyle::Solid;
    (void)ctx;
}

void ExternalBearingLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (b.ExternalBearingTtl <= 0) return;
    const QPoint pan = ctx.state.PanOffset;
    const int entry = lopSlots().LopEntryState;
    const bool cross = entry >= 7 && entry <= 9;
    const QPoint origin = cross ? b.FromPointScreen + pan : ctx.in.own.OwnShipScreenPoint + pan;
    // In entry states 7 to 9 the line starts at the observed point and runs back towards the
    // observer, so the bearing is reversed: 40 is drawn as 220.
    const QPoint end = lineEnd(origin, b.ExternalBearing + (cross ? 180.0 : 0.0), ctx.in.ui.ChartRotation);
    DrawStyledLine(overlay, paletteColours().TargetMarkColours[1], 2, origin, end, kStyleDashDotDot);
    addBox(end, 2);
}

void CameraLayers(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (!b.CameraOn || !b.CameraAimPlaced || scaleIndex() >= kCameraHiddenFromScaleIndex) return;
    if (b.CameraOnlyInState7 && b.CameraState != 7) return;
    const QPoint pan = ctx.state.PanOffset;
    const QPoint own = ctx.in.own.OwnShipScreenPoint + pan;
    const QPoint cam = b.CameraPoint + pan;
    const ColourValue ninfo = paletteColours().NINFO;
    DrawStyledLine(overlay, ninfo, 2, own, cam, kStyleDashDot);
    const QPoint cursor = ctx.in.ui.ChartMousePoint + pan;
    // A pointer within 12 pixels of the mark on both axes switches to the other label form, which
    // starts further left and higher. Both return their width, from which the repaint rectangle is
    // sized.
    int width = 0;
    if (std::abs(cursor.x() - cam.x()) <= 12 && std::abs(cursor.y() - cam.y()) <= 12)
        width = DrawLabelBox(overlay, cam.x() - 20, cam.y() - 12, SchemeWindowColour(), "CAM", ninfo);
    else
        width = DrawTextBox(overlay, cam.x() - 13, cam.y() - 7, SchemeWindowColour(), "CAM", ninfo);
    AddRepaintRect(cam.x() - 20, cam.y() - 16, cam.x() + width + 13, cam.y() + 30);
    // Layer 9: the field of view.
    if (b.CameraState == 3 || b.CameraState == 7) {
        // The two edges lie half the width either side of the centre and start at own ship, not at
        // the camera mark: centre 90 with width 20 gives lines at 100 and 80.
        for (const double side : {0.5, -0.5}) {
            const QPoint end = lineEnd(own, b.CameraFovCentre + side * b.CameraFovWidth, ctx.in.ui.ChartRotation);
            DrawStyledLine(overlay, ninfo, 2, own, end, kStyleDashDotDot);
            addBox(end, 2);
        }
    }
}

void EblLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    const QPoint pan = ctx.state.PanOffset;
    const ColourValue ninfo = paletteColours().NINFO;
    for (std::size_t n = 0; n < 2; ++n) {
        const EblVrmMarker& m = b.ebl[n];
        if (!m.panelVisible) continue;
        overlay.Pen().width = 1;
        QPoint origin = ctx.in.own.OwnShipScreenPoint + pan;
        if (m.offset) {
            origin = m.originScreen + pan;
            filledDot(overlay, origin, ninfo);
            addBox(origin, 6);
        }
        const QPoint end = lineEnd(origin, m.value, ctx.in.ui.ChartRotation);
        // filledDot may have left a solid brush for an offset origin.
        overlay.Brush().style = BrushStyle::Clear;
        DrawStyledLine(overlay, ninfo, 2, origin, end, n == 0 ? kStyleDot : kStyleDash);
        addBox(end, 2);
    }
}

void VrmLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (scaleIndex() >= kRingHiddenFromScaleIndex) return;
    const QPoint pan = ctx.state.PanOffset;
    const ColourValue ninfo = paletteColours().NINFO;
    const double pixelsPerNm = chartDisplayValues().PixelsPerNm;
    for (std::size_t n = 0; n < 2; ++n) {
        const EblVrmMarker& m = b.vrm[n];
        if (!m.panelVisible) continue;
        QPoint origin = ctx.in.own.OwnShipScreenPoint + pan;
        if (m.offset) {
            origin = m.originScreen + pan;
            filledDot(overlay, origin, ninfo);
        }
        // The range is in nautical miles: 2.5 at 40 pixels per mile gives a radius of 100 pixels.
        const int radius = TruncPixel(m.value * pixelsPerNm);
        // The pen is set after the dot, because filledDot makes it solid and would otherwise spoil
        // the ring's pattern.
        overlay.Pen().colour = ninfo;
        overlay.Pen().width = 1;
        overlay.Pen().style = n == 0 ? PenStyle::Dot : PenStyle::Dash;
        thickRing(overlay, origin, radius);
        addBox(origin, radius + 2);
        overlay.Pen().style = PenStyle::Solid;
    }
}

void RestrictionLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (b.RestrictionState != 2) return;
    const QPoint pan = ctx.state.PanOffset;
    const QPoint from = b.FromPointScreen + pan;
    const QPoint to = ctx.in.ui.ChartMousePoint + pan;
    overlay.Pen().colour = FromRgb(255, 0, 0);
    overlay.Pen().width = 4;
    overlay.Pen().style = PenStyle::Solid;
    overlay.Line(from, to);
    overlay.Pen().width = 1;
    // Half of the pen's width of 4 spills over each end, which these boxes cover.
    addBox(from, 2);
    addBox(to, 2);
}

void CrossBearingLayer(OverlayContext& ctx, BearingToolState& b) {
    const ChartInputState& in = chartInputState();
    if (!ctx.in.edit.LineBarVisible || !in.EditBusy || in.LineKind < 2) return;
    const double c = CrossBearingReciprocal(b.edCross);
    if (!(c > 0)) return;
    // From the first point of the two-click shape being drawn.
    const GeoPoint origin = objectEditState().FromPoint;
    // The pointer keeps its distance from the first point but is swung onto the reciprocal of the
    // typed bearing. With 30 typed, a pointer 2 miles away moves to 2 miles off in direction 210.
    double dist = 0;
    RL_InvPosComputation(origin, ctx.in.ui.CursorPos, &dist, nullptr);
    GeoPoint at;
    if (DirPosComputation(origin, &at, c * kDegToRad, dist) != 0) return;
    QPoint p;
    if (!MainViewPoint(at, &p)) return;
    // Nothing is written until both calculations have succeeded, so position and screen point
    // always change together. The composition's input and the shared input state both take the new
    // values; otherwise later layers and other readers of the cursor would disagree.
    ctx.in.ui.CursorPos = at;
    ctx.in.ui.ChartMousePoint = p;
    ChartInputState& input = chartInputState();
    input.CursorPos = at;
    input.CursorPosValid = true;
    input.ChartMouseX = p.x();
    input.ChartMouseY = p.y();
}

int IndexLineLegSlot(const R_typ& r, int waypoint) {
    // The clamp keeps a bad count from running past the waypoint array. A valid index wins over a
    // waypoint number: with 5 waypoints, 3 means slot 3 whatever numbers they carry, while 12 is
    // looked up by number.
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    if (waypoint >= 0 && waypoint < count) return waypoint;
    for (int i = 0; i < count; ++i)
        if (r.wp[static_cast<std::size_t>(i)].wp_number == waypoint) return i;
    return -1;
}

bool IndexLineEnds(const BearingToolState& b, int state, const R_typ& r, GeoPoint cursor, double pixelsPerNm, GeoPoint* start,
                   GeoPoint* end) {
    if (state == 1) {
        // Rejects zero, negative and undefined scales before the division.
        if (!(pixelsPerNm > 0)) return false;
        // Half the line's length in miles: at 50 pixels per mile each end lies 3 miles from the
        // cursor.
        const double d = 150.0 / pixelsPerNm;
        return RL_DirPosComputation(cursor, start, (b.IndexLineDirection + 180.0) * kDegToRad, d) == 0 &&
               RL_DirPosComputation(cursor, end, b.IndexLineDirection * kDegToRad, d) == 0;
    }
    if (state != 2) return false;
    const int slot = IndexLineLegSlot(r, b.IndexLineWaypoint);
    if (slot < 0) return false;
    const double direction = double(r.wp[static_cast<std::size_t>(slot)].leg_course) + (b.IndexLineForward ? 0.0 : 180.0);
    // The record holds latitude first, whereas GeoPoint takes longitude first.
    const auto stored = [](std::int32_t lat, std::int32_t lon) {
        return GeoPoint{deg2nrm(recordUnitsToDegrees(lon)), deg2nrm(recordUnitsToDegrees(lat))};
    };
    const GeoPoint first = stored(b.IndexLineStored[0], b.IndexLineStored[1]);
    const GeoPoint last = stored(b.IndexLineStored[2], b.IndexLineStored[3]);
    double length = 0, firstToLast = 0, toFirst = 0, toLast = 0;
    if (RL_InvPosComputation(first, last, &length, &firstToLast) != 0) return false;
    if (RL_InvPosComputation(cursor, first, &toFirst, nullptr) != 0 || RL_InvPosComputation(cursor, last, &toLast, nullptr) != 0)
        return false;
    // The line keeps its length and lies along the leg's direction; the chosen end goes to the cursor and
    // the other stays on the side it was on.
    const bool lastAhead = std::cos(firstToLast - direction * kDegToRad) >= 0;
    const bool nearIsFirst = toFirst <= toLast;
    // The end nearer the cursor is taken, the first on a tie; sub-state 2 takes the other one.
    const bool moveFirst = b.IndexLineSubState == 2 ? !nearIsFirst : nearIsFirst;
    // Direction from the first end to the last. With 90 and a length of 4, holding the first end
    // puts the last 4 miles off at 90; holding the last puts the first 4 miles off at 270.
    const double ahead = (lastAhead ? direction : direction + 180.0) * kDegToRad;
    if (moveFirst) {
        *start = cursor;
        return RL_DirPosComputation(cursor, end, ahead, length) == 0;
    }
    *end = cursor;
    return RL_DirPosComputation(cursor, start, ahead + M_PI, length) == 0;
}

std::string IndexLineOffsetText(const BearingToolState& b, const R_typ& r, GeoPoint cursor, bool infoLane,
                                std::string* directionText) {
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    int slot = IndexLineLegSlot(r, b.IndexLineWaypoint);
    if (slot < 0) slot = 0;
    GeoPoint reference = cursor;
    // An empty route has no slot to read; the reference then stays at the cursor and the distance
    // is zero.
    if (slot < count) {
        // The same leg point the stored offset is measured from when the line is placed.
        const WP_typ& w = r.wp[static_cast<std::size_t>(slot)];
        reference = w.turn_start_set ? w.turn_start : w.pos;
    }
    double distance = 0, bearing = 0;
    RhumbLineDistanceBearing(distance, bearing, reference, cursor);
    // Only the part of the distance at right angles to the line counts, without its side: 5 miles
    // at bearing 120 from a line along 90 gives 2.50.
    const double offset = std::fabs(std::sin((bearing - b.IndexLineDirection) * kDegToRad) * distance);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f NM", offset);
    if (directionText != nullptr) {
        directionText->clear();
        if (!infoLane) {
            char dir[16];
            // The fraction is cut off, not rounded, and 360 wraps: 45.9 shows as 045T, 360 as
            // 000T.
            std::snprintf(dir, sizeof dir, "%03dT", static_cast<int>(b.IndexLineDirection) % 360);
            *directionText = dir;
        }
    }
    return text;
}

void IndexLineLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    ObjectEditState& edit = objectEditState();
    const int state = edit.IndexLineState;
    if (state != 1 && state != 2) return;
    const GeoPoint cursor = ctx.in.ui.CursorPos;
    const R_typ& r = *EditedRoute();
    GeoPoint start, end;
    // On failure the ends kept from the last successful pass stay as they are.
    if (!IndexLineEnds(b, state, r, cursor, chartDisplayValues().PixelsPerNm, &start, &end)) return;
    QPoint s, e;
    if (!MainViewPoint(start, &s) || !MainViewPoint(end, &e)) return;
    // The click that places the line stores these two ends.
    edit.FromPoint = start;
    edit.ToPoint = end;
    // Kept before the pan is added below, as the other layers add the pan to these points
    // themselves.
    b.FromPointScreen = s;
    b.ToPointScreen = e;
    const QPoint pan = ctx.state.PanOffset;
    s += pan;
    e += pan;
    const ColourValue colour = paletteColours().TargetMarkColours[5];
    DrawStyledLine(overlay, colour, b.btnR2Down ? 2 : 3, e, s, kStyleDashDotDot);
    overlay.Pen().colour = colour;
    overlay.Pen().width = 1;
    overlay.Brush().style = BrushStyle::Clear;
    for (const QPoint p : {s, e}) overlay.Rectangle(p.x() - 3, p.y() - 3, p.x() + 4, p.y() + 4);
    if (state == 1) {
        std::string direction;
        b.IndexLineLabel = IndexLineOffsetText(b, r, cursor, ctx.in.settings.info_lane, &direction);
        DrawInfoLabel(overlay, b.IndexLineLabel, s, e, b.IndexLineDirection, direction, true, false);
    }
    addBox(s, 20);
    addBox(e, 20);
}

void StationMarkLayer(OverlayContext& ctx, BearingToolState& b, Canvas& overlay) {
    if (!b.StationMarkBlink) return;
    const QPoint p = ctx.state.RemoteMarkScreen + ctx.state.PanOffset;
    overlay.Pen().colour = paletteColours().TargetMarkColours[1];
    overlay.Pen().width = 4;
    overlay.Pen().style = PenStyle::Solid;
    overlay.Line(QPoint(p.x() - 10, p.y() - 10), QPoint(p.x() + 10, p.y() + 10));
    overlay.Line(QPoint(p.x() - 10, p.y() + 10), QPoint(p.x() + 10, p.y() - 10));
    overlay.Pen().width = 1;
    // The arms reach 10 pixels and the wide pen adds about 2, so 14 covers the cross.
    addBox(p, 14);
}

void RefreshBearingToolPoints() {
    BearingToolState& b = bearingToolState();
    // The layers use these screen points without converting the positions again, so they would
    // stay at the old picture's places if this were not called after a new one. Unset origins and
    // ends are skipped.
    if (b.BearingFromPoint) MainViewPoint(b.FromPoint, &b.FromPointScreen);
    if (b.BearingEndFixed) MainViewPoint(b.ToPoint, &b.ToPointScreen);
    for (auto* pair : {&b.ebl, &b.vrm})
        for (EblVrmMarker& m : *pair)
            if (m.offset) MainViewPoint(m.origin, &m.originScreen);
}

void DrawBearingLayer(OverlayContext& ctx, int layer, Canvas& overlay, bool) {
    BearingToolState& b = bearingToolState();
    switch (layer) {
    case 3: BearingToolEndLayer(ctx, b); break;
    case 6: BearingToolLayer(ctx, b, overlay); break;
    case 7: ExternalBearingLayer(ctx, b, overlay); break;
    case 8: CameraLayers(ctx, b, overlay); break;   // layer 9 lies inside layer 8's gate
    case 10: EblLayer(ctx, b, overlay); break;
    case 11: VrmLayer(ctx, b, overlay); break;
    case 16: RestrictionLayer(ctx, b, overlay); break;
    case 17: CrossBearingLayer(ctx, b); break;
    case 24: IndexLineLayer(ctx, b, overlay); break;
    case 25: StationMarkLayer(ctx, b, overlay); break;
    // Layer 9 arrives here too and draws nothing, since CameraLayers has already handled it.
    default: break;
    }
}

}  // namespace orveld
