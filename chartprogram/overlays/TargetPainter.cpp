/*
 * Draws radar, AIS and other targets from the target table on a chart canvas: past track, speed
 * vector, symbol, state marks, closest-approach points and name, in that order, so later parts lie
 * on top. DrawTargets() handles one table slot, taking settings and own ship from the overlay
 * context and colours from the palette, and hands aids to navigation and search-and-rescue vessels
 * to their own symbol functions. Stored screen positions exclude the pan, which is added while
 * drawing. Drawing also reports areas for repainting, so a change of a symbol's size must be
 * followed in those rectangles. TargetShown() and TakeSymbolSpace() let label placement reserve
 * room for symbols before names are placed.
 */
#include "chartprogram/overlays/TargetPainter.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/SpeedVector.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace orveld {

namespace {

// Course, speed, CPA and TCPA count as known only below this value.
constexpr float kNa = 1023.0f;

// The colour of a target that is not dangerous; DrawTargets() replaces it with DNGHL for a
// dangerous one.
ColourValue kindColour(int kind)
{
    const PaletteColours& c = paletteColours();
    switch (kind) {
    case 1: return c.UINFB;
    case 2: return c.UINFO;
    case 3: return c.SNDG2;
    case 8: return c.UINFM;
    default: return c.ARPAT;
    }
}

ColourValue markColourOf(const Arpa_typ& t)
{
    // The cap keeps a colour number above 7 inside the table: 9 gives entry 7.
    return paletteColours().TargetMarkColours[std::min<std::size_t>(t.mark_colour, 7)];
}

template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    // A field filled to its last byte has no terminating zero, so the search for the end stops at
    // the array size.
    return std::string(field, strnlen(field, N));
}

void repaintAround(QPoint p, int half) { AddRepaintRect(p.x() - half, p.y() - half, p.x() + half, p.y() + half); }

QPoint screenOf(ScreenPoint p, QPoint pan) { return QPoint(p.x, p.y) + pan; }

// The point of a position at distanceNm along bearingRad from a position, on the main view, plus the pan.
bool pointAlong(GeoPoint from, double bearingRad, double distanceNm, QPoint pan, QPoint* out)
{
    GeoPoint to = from;
    // A distance of zero skips the computation and uses the start position itself. On either
    // failure *out is left unset, so callers must test the result.
    if (distanceNm != 0 && DirPosComputation(from, &to, bearingRad, distanceNm) != 0) return false;
    QPoint p;
    if (!MainViewPoint(to, &p)) return false;
    *out = p + pan;
    return true;
}

void closedPolyline(Canvas& canvas, std::initializer_list<QPoint> points)
{
    std::vector<QPoint> v(points);
    // Repeating the first point closes the outline, since Polyline is given an open list of
    // points.
    if (!v.empty()) v.push_back(v.front());
    canvas.Polyline(v);
}

}  // namespace

bool IsSartTarget(int kind, int navStatus, int mmsi)
{
    // Status and number range must both match: status 14 with an MMSI of 969999999 is still an
    // ordinary vessel here.
    return kind == kTargetAisVessel && (navStatus == 14 || navStatus == 15) && mmsi >= 970000000 && mmsi <= 974999999;
}

// Draws a circle with a diagonal cross inside a narrow triangle. Only the triangle turns with
// heading, which is in radians clockwise from the top of the screen. The pen is left 3 wide and
// the brush clear.
void DrawSarVesselSymbol(QPoint centre, double size, double heading, Canvas& canvas)
{
    const double cx = centre.x(), cy = centre.y();
    // The triangle has half base k and height 3k = size; e is its slanted side and g the radius of
    // the circle that just fits inside. Size 30 gives k = 10, e = 31.6 and g = 7.2.
    const double k = size / 3;
    const double e = std::sqrt(size * size + k * k);
    const double g = size * 2 * k / (2 * k + 2 * e);
    // The radius is cut to a whole pixel but kept at 4 or more, and o scales the half base by the
    // same ratio, so circle and triangle still touch. Size 30 gives r = 7 and o = 9.7.
    const double r = std::max(std::floor(g), 4.0);
    const double o = g > 0 ? r * k / g : 0;
    canvas.Pen().width = 1;
    canvas.Brush().style = BrushStyle::Clear;
    const int ri = TruncPixel(r);
    canvas.Ellipse(centre.x() - ri, centre.y() - ri, centre.x() + ri, centre.y() + ri);
    const double c45 = std::cos(M_PI / 4), s45 = std::sin(M_PI / 4);
    canvas.Line(QPoint(TruncPixel(cx - r * c45), TruncPixel(cy - r * s45)), QPoint(TruncPixel(cx + r * c45), TruncPixel(cy + r * s45)));
    canvas.Line(QPoint(TruncPixel(cx - r * c45), TruncPixel(cy + r * s45)), QPoint(TruncPixel(cx + r * c45), TruncPixel(cy - r * s45)));
    canvas.Pen().width = 3;
    const double m = 1;
    // Base and tip are moved out by m so that the thick outline does not run over the circle's
    // edge.
    const double pts[3][2] = {{cx - o - m, cy + r + m}, {cx + o + m, cy + r + m}, {cx, cy + r - 3 * o - m}};
    const double ca = std::cos(heading), sa = std::sin(heading);
    std::vector<QPoint> turned;
    for (const auto& p : pts) {
        const double dx = p[0] - cx, dy = p[1] - cy;
        // Screen y grows downwards, so this rotation turns clockwise: a tip pointing up goes to
        // the right at a quarter turn.
        turned.emplace_back(TruncPixel(dx * ca - dy * sa + cx), TruncPixel(dy * ca + dx * sa + cy));
    }
    turned.push_back(turned.front());
    canvas.Polyline(turned);
}

// Draws a diamond whose outline, colour and caption follow the flag bits, then perhaps a topmark
// chosen by type. Pen and font colours are changed on the canvas, and callers must set their own
// afterwards.
void DrawAtonSymbol(Canvas& canvas, int x, int y, bool highlighted, int flags, int type)
{
    const PaletteColours& pc = paletteColours();
    const double ppmm = chartDisplayValues().PixelsPerMm;
    // d is the half diagonal of the diamond and p the unit for centre cross and topmarks, both
    // from millimetres so that the size on the glass does not depend on the pixel density.
    const int d = TruncPixel(4.28 * ppmm);
    const int p = TruncPixel(0.4 * 4.28 * ppmm);
    const bool day = pc.ColourScheme == 0;
    canvas.Pen().colour = pc.ARPAT;
    canvas.Pen().width = 1;
    canvas.Pen().style = PenStyle::Solid;
    canvas.Brush().style = BrushStyle::Clear;
    // The small centre cross appears when exactly one of bits 1 and 2 is set; flags 3 shows none.
    if (((flags & 1) != 0) != ((flags & 2) != 0)) {
        canvas.Line(QPoint(x - p + 1, y), QPoint(x + p, y));
        canvas.Line(QPoint(x, y - p + 1), QPoint(x, y + p));
    }
    // With bit 1 set the outline is dotted and bits 4 and 8 are dropped, so flags 5 is treated as
    // 1 from here on and gets no "Unlit" caption.
    if ((flags & 1) != 0) {
        canvas.Pen().style = PenStyle::Dot;
        flags &= 3;
    }
    if ((flags & 2) != 0) {
        // By day a black outline one pixel outside and another one pixel inside frame the yellow
        // one, which would be faint on a light chart.
        if (day) {
            const ColourValue keep = canvas.Pen().colour;
            canvas.Pen().colour = clBlack;
            closedPolyline(canvas, {{x, y - d - 1}, {x + d + 1, y}, {x, y + d + 1}, {x - d - 1, y}});
            const QPoint open[5] = {{x, y - d + 1}, {x + d - 1, y}, {x, y + d - 1}, {x - d + 1, y}, {x, y - d + 1}};
            canvas.Polyline(open);
            canvas.Pen().colour = keep;
        }
        canvas.Pen().colour = pc.LITYW;
    }
    closedPolyline(canvas, {{x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}});
    canvas.Pen().colour = pc.ARPAT;
    canvas.Pen().style = PenStyle::Solid;

    const char* status = nullptr;
    // One caption at most, the first match winning: flags 3 gives "Missing", 2 or 6 "Off Posn", 12
    // "Unlit".
    if ((flags & 3) == 3) status = "Missing";
    else if ((flags & 2) != 0) status = "Off Posn";
    else if ((flags & 4) != 0) status = "Unlit";
    else if ((flags & 8) != 0) status = "Racon err";
    if ((flags & 0x0E) != 0 && status != nullptr) {
        // The font must be set before TextWidth() measures the caption, or the centring would use
        // the previous font.
        CanvasFont& f = canvas.Font();
        f.name = "Arial Narrow";
        f.bold = false;
        f.size = TruncPixel(0.4 * d + 4);
        const int tx = x - canvas.TextWidth(status) / 2;
        const int ty = TruncPixel(y - 2.2 * d);
        if (day) {
            f.colour = clBlack;
            // Eight black copies, each one pixel off, make a rim around the caption before the
            // coloured text goes on top.
            static constexpr int kHalo[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            for (const auto& o : kHalo) canvas.TextOut(tx + o[0], ty + o[1], status);
        }
        f.colour = pc.LITYW;
        canvas.TextOut(tx, ty, status);
        f.colour = clBlack;
    }
    AddRepaintRect(x - 2 * d, y - 2 * d, x + 2 * d, y + d);

    const bool noStatusBits = (flags & 0x0E) == 0;
    // A topmark needs either the highlight with no status bit set, or bit 1 without bit 2. A
    // highlighted mark with flags 4 shows its caption and no topmark.
    if (!((highlighted && noStatusBits) || ((flags & 1) != 0 && (flags & 2) == 0))) return;
    if (type >= 9 && type <= 19) type += 11;   // beacons take the topmark of the buoy 11 types higher
    // Topmarks are built upwards from here, one pixel above the diamond's top corner.
    const int yb = y - d - 1;
    switch (type) {
    case 2: {
        const int half = p / 2;
        canvas.Brush().colour = pc.ARPAT;
        canvas.Brush().style = BrushStyle::Solid;
        canvas.Ellipse(x - half, yb - p - half, x + half, yb - p + half);
        // Cleared before the outer ring, which would otherwise be filled and hide the dot.
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Ellipse(x - p, yb - 2 * p, x + p, yb);
        break;
    }
    case 4: {
        const QPoint cross[] = {{x + 1, yb},         {x + 1, yb - p},         {x + p, yb - p},     {x + p, yb - p - 2},
                                {x + 1, yb - p - 2}, {x + 1, yb - 2 * p - 2}, {x - 1, yb - 2 * p - 2}, {x - 1, yb - p - 2},
                                {x - p, yb - p - 2}, {x - p, yb - p},         {x - 1, yb - p},     {x - 1, yb},
                                {x + 1, yb}};
        canvas.Polyline(cross);
        break;
    }
    case 20:   // north cardinal: two cones up
        closedPolyline(canvas, {{x - p, yb}, {x + p, yb}, {x, yb - p}});
        closedPolyline(canvas, {{x - p, yb - p}, {x + p, yb - p}, {x, yb - 2 * p}});
        break;
    case 21:   // east cardinal: down below, up above
        closedPolyline(canvas, {{x - p, yb - p}, {x + p, yb - p}, {x, yb}});
        closedPolyline(canvas, {{x - p, yb - p}, {x + p, yb - p}, {x, yb - 2 * p}});
        break;
    case 22:   // south cardinal: two cones down
        closedPolyline(canvas, {{x - p, yb - p}, {x + p, yb - p}, {x, yb}});
        closedPolyline(canvas, {{x - p, yb - 2 * p}, {x + p, yb - 2 * p}, {x, yb - p}});
        break;
    case 23:   // west cardinal: up below, down above
        closedPolyline(canvas, {{x - p, yb}, {x + p, yb}, {x, yb - p}});
        closedPolyline(canvas, {{x - p, yb - 2 * p}, {x + p, yb - 2 * p}, {x, yb - p}});
        break;
    case 24:
    case 26: {
        const int q = p / 2;
        const QPoint can[] = {{x - q, yb}, {x + q, yb}, {x + q, yb - 4 * q}, {x - q, yb - 4 * q}, {x - q, yb}};
        canvas.Polyline(can);
        break;
    }
    case 25:
    case 27: closedPolyline(canvas, {{x - p, yb}, {x + p, yb}, {x, yb - p}}); break;
    case 28: {
        const int q = TruncPixel(0.8 * p);
        // The two balls overlap by one pixel: with yb = 100 and q = 5 the centres are 96 and 87,
        // so the lower spans 91 to 101 and the upper 82 to 92.
        const int c1 = yb - q + 1, c2 = c1 - (2 * q - 1);
        canvas.Ellipse(x - q, c1 - q, x + q, c1 + q);
        canvas.Ellipse(x - q, c2 - q, x + q, c2 + q);
        break;
    }
    case 29: {
        const int c = yb - p + 1;
        canvas.Ellipse(x - p, c - p, x + p, c + p);
        break;
    }
    case 30: {
        const int q = TruncPixel(0.7 * p), t = yb - p;
        const QPoint saltire[] = {{x, t + 2},         {x + q, t + q + 2}, {x + q + 2, t + q}, {x + 2, t},
                                  {x + q + 2, t - q}, {x + q, t - q - 2}, {x, t - 2},         {x - q, t - q - 2},
                                  {x - q - 2, t - q}, {x - 2, t},         {x - q - 2, t + q}, {x - q, t + q + 2},
                                  {x, t + 2}};
        canvas.Polyline(saltire);
        break;
    }
    default: break;
    }
}

// Answers from the operator's buttons and the visibility filter whether a slot is on display. The
// order matters: an empty slot is refused first, and the guard-zone case comes before the buttons
// because it overrides them.
bool TargetShown(int index)
{
    if (!TargetTable::IsTargetIndex(index)) return false;
    const OverlayContext& ctx = overlayContext();
    const Arpa_typ& t = targetTable()[index];
    if (t.id == -1) return false;
    const OverlayControls& ui = ctx.in.ui;
    // Radar targets of a guard zone are drawn as dangerous whatever their button and filter.
    if (t.kind == kTargetRadar && (t.radar_flags & 0x30) == 0x30) return true;
    bool shown = false;
    // Kinds below 4 are split by id between the two buttons: 2999 follows Arpa1Btn, 3000 follows
    // Arpa2Btn.
    if (t.kind < 4) shown = (ui.Arpa1Btn && t.id < 3000) || (ui.Arpa2Btn && t.id >= 3000);
    else if (t.kind == kTargetAisVessel || t.kind == kTargetAisStation) shown = ui.AisBtn;
    else shown = t.kind == kTargetProprietary;
    if (!shown) return false;
    // A dangerous AIS vessel passes the filter; any other target as the filter says.
    if (t.kind == kTargetAisVessel && t.alert_state == 1) return true;
    // Without a filter hook the buttons alone decide.
    return ctx.hooks.IsTargetVisible ? ctx.hooks.IsTargetVisible(index, false) : true;
}

// Call this before names are placed: a name that already stands cannot give way to a box taken
// later.
void TakeSymbolSpace(LabelPlacement& labels, QPoint pan)
{
    const OverlayContext& ctx = overlayContext();
    const OwnShipInputs& own = ctx.in.own;
    // Own ship's double circle or outline and its vector's root; a target's symbol at its largest (the
    // dangerous triangle, 16.7 px to the bow).
    constexpr int kOwnShip = 20;
    // An invalid position still counts unless both coordinates are exactly zero, which is taken as
    // no position at all.
    if (own.PositionValid || own.latitudeDeg != 0 || own.longitudeDeg != 0) {
        const QPoint o = own.OwnShipScreenPoint + pan;
        labels.Take(QRect(o.x() - kOwnShip, o.y() - kOwnShip, 2 * kOwnShip + 1, 2 * kOwnShip + 1));
    }
    for (int i = 0; i < kTargetSlotCount; ++i) {
        if (!TargetShown(i)) continue;
        const Arpa_typ& t = targetTable()[i];
        const int x = t.screen_pos.x + pan.x(), y = t.screen_pos.y + pan.y();
        labels.Take(TargetSymbolBox(x, y));
    }
}

QRect TargetSymbolBox(int x, int y)
{
    constexpr int kTarget = 17;
    // The extra pixel is the centre itself: (100, 100) gives a box from 83 to 117 each way.
    return QRect(x - kTarget, y - kTarget, 2 * kTarget + 1, 2 * kTarget + 1);
}

QRect TargetSymbolSpot(int x, int y)
{
    // As far as a name stands off its symbol's centre.
    constexpr int kSpot = 6;
    // For (100, 100) the spot runs from 94 to 106; its lower right corner is where the first
    // choice for a name begins.
    return QRect(x - kSpot, y - kSpot, 2 * kSpot + 1, 2 * kSpot + 1);
}

// Draws one target. The ARPA and AIS buttons are not looked at here, so the caller selects by
// them. dangerous skips the visibility filter. With labels null, names go to their first place
// without a test for overlap; otherwise each name drawn is entered in labels, which makes the
// calling order decide who gets the better place.
void DrawTargets(Canvas& canvas, int index, bool dangerous, int panX, int panY, LabelPlacement* labels, const LabelPlacement* symbols)
{
    if (!TargetTable::IsTargetIndex(index)) return;
    OverlayContext& ctx = overlayContext();
    Arpa_typ& t = targetTable()[index];
    if (t.id == -1) return;
    if (!dangerous) {
        const bool visible = ctx.hooks.IsTargetVisible ? ctx.hooks.IsTargetVisible(index, false) : true;
        if (!visible) return;
    }
    const OverlayControls& ui = ctx.in.ui;
    const OverlaySettings& set = ctx.in.settings;
    const OwnShipInputs& own = ctx.in.own;
    const PaletteColours& pc = paletteColours();
    const ChartDisplayValues& dv = chartDisplayValues();
    const int selected = targetTable().SelectedTarget;
    const QPoint pan(panX, panY);
    const int x = t.screen_pos.x + panX, y = t.screen_pos.y + panY;
    const QPoint here(x, y);
    const bool associated = t.assoc_flags != 0;

    // The pointer must be at most 11 pixels away on each axis, measured against the stored
    // position before the pan is added.
    const bool hovered = std::abs(static_cast<long>(t.screen_pos.x) - ui.ChartMousePoint.x()) < 12 &&
                         std::abs(static_cast<long>(t.screen_pos.y) - ui.ChartMousePoint.y()) < 12;
    bool highlight = (selected == index && ui.targetDialogVisible) || hovered ||
                     (ui.targetDialogVisible && associated && ui.SelectedAssocTarget == index);
    const bool sart = IsSartTarget(t.kind, t.nav_status, t.ais_mmsi);

    // Past track.
    const int trackCount = std::clamp<int>(t.track_count, 0, kTrackPoints);
    // The mark-coloured track line needs both the setting and presentation mode 1; otherwise a
    // highlighted target shows plain dots only.
    const bool trackLine = set.ais_track_line && set.pres_mode == 1;
    // An activated target is not yet highlighted at this point unless it is also selected or
    // hovered, so activation alone does not bring up the dots.
    if (highlight && t.kind < 6 && !ui.ReplayActive) {
        const ColourValue colour = trackLine ? markColourOf(t) : pc.ARPAT;
        canvas.Pen().width = 1;
        canvas.Pen().colour = colour;
        canvas.Brush().colour = colour;
        canvas.Brush().style = BrushStyle::Solid;
        for (int k = trackCount - 1; k >= 0; --k) {
            const QPoint p = screenOf(t.track_screen[static_cast<std::size_t>(k)], pan);
            canvas.Ellipse(p.x() - 3, p.y() - 3, p.x() + 2, p.y() + 2);
            repaintAround(p, 2);
        }
        if (trackLine) {
            canvas.Pen().width = 2;
            canvas.Pen().colour = markColourOf(t);
            std::vector<QPoint> line;
            for (int k = trackCount - 1; k >= 0; --k) {
                line.push_back(screenOf(t.track_screen[static_cast<std::size_t>(k)], pan));
                repaintAround(line.back(), 2);
            }
            canvas.Polyline(line);
            if (trackCount >= 1) {
                // The highest index is the newest stored point; this last piece joins the track to
                // the present symbol.
                const QPoint newest = screenOf(t.track_screen[static_cast<std::size_t>(trackCount - 1)], pan);
                DrawStyledLine(canvas, markColourOf(t), 2, newest, here, kStyleSolid);
                repaintAround(newest, 2);
            }
        }
        // The symbols below are outlines and would be filled with the track colour if the brush
        // stayed solid.
        canvas.Brush().style = BrushStyle::Clear;
    } else if (t.activated != 0 && trackCount >= 1 && !ui.ReplayActive && trackLine && t.kind != kTargetAisStation) {
        // Activated but not highlighted: only the piece from the newest track point to the symbol
        // is drawn, not the whole track.
        const QPoint newest = screenOf(t.track_screen[static_cast<std::size_t>(trackCount - 1)], pan);
        DrawStyledLine(canvas, markColourOf(t), 2, newest, here, kStyleSolid);
    }

    // Set only after the track part; from here on activation counts like a selection for the
    // symbol's size, vector and heading line.
    if (t.activated != 0) highlight = true;

    // Vector values, relative to own ship with targets_show_relcrs.
    double course = t.course, speed = t.speed;
    // Unknown values are kept as they are, so the tests against kNa further down still catch them.
    // The results stay in local copies, because the CPA part needs the target's own course and
    // speed from t.
    if (set.targets_show_relcrs && course < kNa && speed < kNa) {
        // a is the eastward and b the northward difference of the two motions. A target on 090 at
        // 10 knots seen from own ship on 000 at 10 knots gives a = 10, b = -10: relative course
        // 135, speed 14.1.
        const float a = static_cast<float>(speed * std::sin(deg2rad(course)) - own.OwnSog * std::sin(deg2rad(own.OwnCog)));
        const float b = static_cast<float>(speed * std::cos(deg2rad(course)) - own.OwnSog * std::cos(deg2rad(own.OwnCog)));
        if (a == 0 && b == 0) {
            course = 0;
            speed = 0;
        } else {
            course = rad2deg(std::atan2(a, b));
            speed = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
        }
    }
    // Must come before the danger colours below, so that this kind is never drawn as dangerous
    // whatever the caller passed.
    if (t.kind == kTargetProprietary) {
        highlight = true;
        dangerous = false;
    }
    int w = 0;
    ColourValue colour = kindColour(t.kind);
    if (dangerous) {
        highlight = true;
        colour = pc.DNGHL;
        // w shifts line widths and the vector style by one either way with the blink phase: a
        // vessel outline alternates between 2 and 4 pixels. From alert state 4 upwards w stays 0
        // and the symbol is steady.
        if (t.alert_state < 4) w = ui.TargetBlinkPhase ? -1 : 1;
    }

    // Vector.
    const bool vectorValues = course < kNa && speed < kNa && !sart && t.cog10 < 3600;
    // A dangerous target gets its vector in any state; an ordinary one only when highlighted and
    // in state 'T'.
    if (dangerous && vectorValues) DrawSpeedVector(canvas, 21 + w, panX, panY, speed, course, t.pos);
    else if (highlight && t.state == 'T' && vectorValues) DrawSpeedVector(canvas, t.kind, panX, panY, speed, course, t.pos);

    // Symbol.
    canvas.Brush().style = BrushStyle::Clear;
    canvas.Pen().colour = colour;
    int symbolRadius = 6;
    // A radar target with heading10 below 4095 is drawn as a vessel triangle too, not as a circle.
    const bool vesselSymbol = t.kind == kTargetAisVessel || t.kind == kTargetProprietary ||
                              (t.kind == kTargetRadar && t.heading10 < 4095);
    if (vesselSymbol) {
        canvas.Pen().width = w + 3;
        if (sart) {
            canvas.Pen().width = 3;
            canvas.Ellipse(x - 10, y - 10, x + 10, y + 10);
            canvas.Pen().width = 2;
            canvas.Line(QPoint(x - 6, y - 6), QPoint(x + 6, y + 6));
            canvas.Line(QPoint(x - 6, y + 6), QPoint(x + 6, y - 6));
        } else {
            double h = 0;
            // heading10 holds tenths of a degree: 1234 is 123.4. From 3600 upwards there is no
            // usable heading and the course stands in, or 0 when that is unknown as well.
            if (t.heading10 > 3599 || t.kind == kTargetProprietary) h = t.course < kNa ? t.course : 0;
            else h = t.heading10 * 0.1;
            double rho = ui.ChartRotation;
            bool rhoForced = false;
            // With neither heading nor course over ground the chart rotation is left out, so a
            // symbol with h at 0 points to the top of the screen however the chart is turned.
            if (t.heading10 > 3599 && t.cog10 == 4095) {
                rho = 0;
                rhoForced = true;
            }
            double bowR = 11.25, quarterR = 7.95;
            if (dangerous) bowR = 16.67, quarterR = 11.78;
            else if (highlight) bowR = 15, quarterR = 10.6;
            // Points 0 to 3 are the closed triangle (bow, two quarters, bow again), 4 is the end
            // of the heading line and 5 the tip of the turn tick.
            const double radii[6] = {bowR, quarterR, quarterR, bowR, 135, 136};
            // Degrees clockwise from screen right, so -90 is straight up. The tick ends 7 degrees
            // to the right of the heading line for a positive rot, otherwise 7 to the left.
            const double angles[6] = {-90, 45, 135, -90, -90, t.rot > 0 ? -83.0 : -97.0};
            // Stands in for slots beyond the memo table; it starts empty, so such a target is
            // computed afresh at each drawing.
            OverlayState::SymbolMemo scratch;
            OverlayState::SymbolMemo& memo =
                index < static_cast<int>(ctx.state.symbolMemo.size()) ? ctx.state.symbolMemo[static_cast<std::size_t>(index)] : scratch;
            // Offsets are kept relative to the symbol's centre, so moving or panning does not
            // spoil them. quarterR needs no test because it changes together with bowR; anything
            // else added to the shape must join this comparison.
            if (!(memo.valid && memo.heading == h && memo.rotation == rho && memo.bowRadius == bowR && memo.turningRight == (t.rot > 0))) {
                for (int k = 0; k < 6; ++k) {
                    const double alpha = deg2rad(h + angles[k] - rho);
                    memo.offsets[static_cast<std::size_t>(k)] =
                        QPoint(TruncPixel(std::cos(alpha) * radii[k] + 0.5), TruncPixel(std::sin(alpha) * radii[k] + 0.5));
                }
                memo.valid = true;
                memo.heading = h;
                memo.rotation = rho;
                memo.bowRadius = bowR;
                memo.turningRight = t.rot > 0;
            }
            QPoint pts[6];
            for (int k = 0; k < 6; ++k) {
                const QPoint o = memo.offsets[static_cast<std::size_t>(k)];
                pts[k] = QPoint(o.x() + x, o.y() + y);
                repaintAround(pts[k], 4);
            }
            // Ship type 51 replaces the triangle by the rescue symbol, sized in millimetres; the
            // heading line and hull outline below still follow for it.
            if (t.kind == kTargetAisVessel && t.static_data.ship_type == 51) {
                DrawSarVesselSymbol(here, (dangerous ? 7.3 : 5.8) * dv.PixelsPerMm, rhoForced ? 0.0 : deg2rad(h - rho), canvas);
            } else {
                const QPoint triangle[4] = {pts[0], pts[1], pts[2], pts[3]};
                canvas.Polyline(triangle);
            }
            // Needs a real heading: a course standing in for it turns the triangle but draws no
            // line.
            if (highlight && t.state == 'T' && t.kind != kTargetProprietary && t.heading10 < 3600) {
                DrawStyledLine(canvas, colour, w + 1, pts[3], pts[4], kStyleSolid);
                const int rot = std::abs(static_cast<int>(t.rot));
                // The tick starts at a rot of 9 either way; 8 or less draws none, and neither does
                // 128.
                if (rot > 8 && rot != 128) DrawStyledLine(canvas, colour, 1, pts[4], pts[5], kStyleSolid);
            }
            const int beam = static_cast<int>(t.static_data.dim_port) + static_cast<int>(t.static_data.dim_starboard);
            // The hull is drawn to scale only where its beam is at least 3 mm on the screen. A
            // beam of 32 m at 1852 pixels per nautical mile is 32 pixels, enough at 5 pixels per
            // mm, where 15 are needed.
            if (highlight && set.shipoutline && dv.ScaleIndex < 16 &&
                TruncPixel(beam / 1852.0 * dv.PixelsPerNm) >= TruncPixel(3 * dv.PixelsPerMm)) {
                const double a = t.static_data.dim_bow, b = t.static_data.dim_stern, c = t.static_data.dim_port,
                             dd = t.static_data.dim_starboard;
                // The dimensions are distances from the reported position to the hull's sides. f
                // puts the shoulders one beam behind the bow, and h0 is the centre line's offset
                // to starboard: bow 100, port 10, starboard 20 give f = 70 and h0 = 5.
                const double f = a - dd - c;
                const double h0 = (dd - c) / 2;
                const auto polar = [](double forward, double lateral, double* dist, double* angle) {
                    if (forward == 0 && lateral == 0) {
                        *dist = 0;
                        *angle = 0;
                        return;
                    }
                    *dist = std::sqrt(forward * forward + lateral * lateral);
                    *angle = std::atan2(lateral, forward);
                };
                double dist[5], ang[5];
                polar(a, h0, &dist[0], &ang[0]);
                polar(f, dd, &dist[1], &ang[1]);
                polar(-b, dd, &dist[2], &ang[2]);
                polar(-b, c, &dist[3], &ang[3]);
                // The port corners are computed with a positive side distance, so their angle is
                // mirrored here.
                ang[3] = -ang[3];
                polar(f, c, &dist[4], &ang[4]);
                ang[4] = -ang[4];
                std::vector<QPoint> hull;
                bool ok = true;
                // The five points go round the hull from the bow by starboard. rho is not
                // subtracted because these are true bearings from a position, and MainViewPoint()
                // makes the screen points. One failure drops the whole outline; 0.00054 turns
                // metres into nautical miles.
                for (int k = 0; k < 5 && ok; ++k) {
                    QPoint p;
                    ok = pointAlong(t.pos, deg2rad(h) + ang[k], dist[k] * 0.00054, pan, &p);
                    hull.push_back(p);
                    repaintAround(p, 4);
                }
                if (ok) {
                    hull.push_back(hull.front());
                    canvas.Pen().width = 2;
                    canvas.Pen().colour = colour;
                    canvas.Polyline(hull);
                    canvas.Pen().width = 1;
                }
            }
        }
    } else if (t.kind == kTargetAisStation) {
        // Uses its own condition because highlight is also set by activation and by association,
        // which should not bring up a topmark.
        const bool atonHighlight = hovered || (selected == index && ui.targetDialogVisible);
        // For this kind channel carries the flag bits and ship_type the type of the aid; the cast
        // keeps the flags in 0 to 255.
        DrawAtonSymbol(canvas, x, y, atonHighlight, static_cast<std::uint8_t>(t.channel), t.static_data.ship_type);
    } else {
        int r = dangerous ? 12 : 7;
        canvas.Pen().width = w + 2;
        // State 'Q' is a dotted circle of radius 12 whether dangerous or not. The style is set
        // back to solid afterwards, or later outlines would be dotted.
        if (t.state == 'Q') {
            canvas.Pen().style = PenStyle::Dot;
            canvas.Pen().width = w + 1;
            r = 12;
        }
        canvas.Ellipse(x - r, y - r, x + r, y + r);
        canvas.Pen().style = PenStyle::Solid;
        symbolRadius = r;
    }

    // Radar marks.
    if (t.kind == kTargetRadar) {
        const bool xMark = (t.radar_flags & 0x02) != 0, rMark = (t.radar_flags & 0x01) != 0;
        const char* text = xMark && rMark ? "XR" : xMark ? "X" : rMark ? "R" : nullptr;
        if (text != nullptr) {
            canvas.Font().size = 10;
            canvas.Font().bold = true;
            canvas.Font().colour = colour;
            canvas.Brush().style = BrushStyle::Clear;
            // Placed to the lower left, clear of the symbol: a circle of radius 7 puts the text at
            // x - 18, y + 8.
            canvas.TextOut(x - (symbolRadius + 4) - 7, y + (symbolRadius + 4) - 3, text);
        }
    }

    // Lost mark.
    if (t.state == 'L' || t.state == 'X') {
        // With the lost alarm on, kinds 4 to 7 get a danger-coloured cross that blinks between
        // widths 1 and 3; otherwise the cross is steady.
        if (set.ais_lost_alarm && t.kind > 3 && t.kind < 8) {
            canvas.Pen().colour = pc.DNGHL;
            canvas.Pen().width = ui.TargetBlinkPhase ? 1 : 3;
        } else {
            canvas.Pen().colour = pc.SNDG2;
            canvas.Pen().width = 3;
        }
        canvas.Line(QPoint(x + 12, y + 12), QPoint(x - 12, y - 12));
        canvas.Line(QPoint(x + 12, y - 12), QPoint(x - 12, y + 12));
    }

    // Selection brackets.
    if ((ui.targetDialogVisible && selected == index) || (associated && ui.SelectedAssocTarget == index)) {
        canvas.Pen().colour = pc.SNDG2;
        canvas.Pen().width = 1;
        // sx and sy choose the corner by sign, so one shape serves all four.
        const auto bracket = [&](int sx, int sy) {
            const QPoint b[3] = {{x + 20 * sx, y + 10 * sy}, {x + 20 * sx, y + 20 * sy}, {x + 10 * sx, y + 20 * sy}};
            canvas.Polyline(b);
        };
        bracket(-1, -1);
        bracket(1, -1);
        bracket(-1, 1);
        bracket(1, 1);
        repaintAround(here, 22);
    }

    // CPA points.
    const bool cpaWanted = (set.ais_show_cpa && dangerous) ||
                           (ui.ckCPA && selected == index && (ui.targetDialogVisible || t.tcpa > 0)) ||
                           (set.targets_cpa_pos_all && t.activated != 0 && (!ui.targetDialogVisible || selected == index) &&
                            (ui.targetDialogVisible || t.tcpa > 0));
    // The three reasons above only ask for the points; all four values must also be known, or
    // positions would be computed from placeholders.
    if (cpaWanted && t.course < kNa && t.speed < kNa && t.tcpa < kNa && t.cpa < kNa) {
        // Speed times minutes over 60 gives miles: 12 knots and 10 minutes are 2 NM along the
        // course.
        double d = own.OwnSog * t.tcpa / 60.0, bearing = deg2rad(own.OwnCog);
        // A negative TCPA lies in the past, so the same distance is laid off in the opposite
        // direction.
        if (d < 0) {
            d = -d;
            bearing += M_PI;
        }
        QPoint o;
        if (pointAlong(own.OwnShipPos, bearing, d, pan, &o)) {
            DrawStyledLine(canvas, pc.ARPAT, 1, own.OwnShipScreenPoint + pan, o, kStyleDot);
            canvas.Pen().width = 2;
            canvas.Pen().colour = pc.ARPAT;
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Ellipse(o.x() - 5, o.y() - 5, o.x() + 5, o.y() + 5);
            repaintAround(o, 7);
        }
        d = t.speed * t.tcpa / 60.0;
        bearing = deg2rad(t.course);
        if (d < 0) {
            d = -d;
            bearing += M_PI;
        }
        QPoint q;
        // Own ship's point is a circle and the target's a square. Each is drawn on its own, so one
        // that cannot be placed does not suppress the other.
        if (pointAlong(t.pos, bearing, d, pan, &q)) {
            canvas.Pen().colour = pc.ARPAT;
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Rectangle(q.x() - 4, q.y() - 4, q.x() + 4, q.y() + 4);
            DrawStyledLine(canvas, pc.ARPAT, 1, q, here, kStyleDot);
            repaintAround(q, 6);
        }
    }

    // Label.
    const std::string name = fieldText(t.name);
    if (t.kind == kTargetAisStation) {
        if (hovered) {
            const int width = DrawTextBox(canvas, x + 6, y + 14, SchemeWindowColour(), name, colour);
            AddRepaintRect(x - 16, y - 1, x + width + 13, y + 38);
        } else {
            repaintAround(here, 16);
        }
    } else if (hovered || (t.activated != 0 && set.targets_show_name)) {
        std::string text = name;
        if (text.empty()) {
            char id[24];
            // Kinds above 3 are padded to nine digits: 2320001 becomes "002320001".
            std::snprintf(id, sizeof id, t.kind > 3 ? "%09d" : "%d", t.id);
            text = id;
        }
        int width = 0;
        if (hovered) {
            // The label the operator points at stays beside its symbol; later labels give way to it. Where
            // several targets lie under the pointer (a small scale), the later ones give way in turn as any
            // name does, with their CPA line below them, or are left out.
            const bool cpaLine = set.ais_show_cpa && t.kind != kTargetSimulated && t.cpa < kNa && t.tcpa < kNa;
            char line[64] = "";
            if (cpaLine) std::snprintf(line, sizeof line, "CPA: %.2f NM  TCPA: %.1f min.", t.cpa, t.tcpa);
            const QSize nameBox = LabelBoxSize(canvas, text);
            const QSize lineBox = cpaLine ? TextBoxSize(canvas, line) : QSize(0, 0);
            const QSize box(std::max(nameBox.width(), lineBox.width()), cpaLine ? 17 + lineBox.height() : nameBox.height());
            std::optional<QPoint> at = QPoint(x + 6, y + 6);
            if (labels != nullptr) {
                // The first place is tested against labels only, not against symbols, so a
                // pointed-at name may cover a neighbour. Without labels it is used untested.
                if (labels->Free(QRect(*at, box))) labels->Take(QRect(*at, box));
                else
                    at = labels->Place(box, {QPoint(x + 6, y + 6), QPoint(x + 6, y - 6 - box.height()), QPoint(x - 6 - box.width(), y + 6),
                                             QPoint(x - 6 - box.width(), y - 6 - box.height())},
                                       symbols, TargetSymbolSpot(x, y));
            }
            if (at) {
                width = DrawLabelBox(canvas, at->x(), at->y(), SchemeWindowColour(), text, colour);
                AddRepaintRect(at->x() - 22, at->y() - 7, at->x() + box.width() + 13, at->y() + box.height() + 7);
                if (cpaLine) (void)DrawTextBox(canvas, at->x(), at->y() + 17, SchemeWindowColour(), line, colour);
            }
        } else if (t.kind != kTargetProprietary) {
            std::optional<QPoint> at = QPoint(x + 6, y + 6);
            if (labels != nullptr) {
                // Below right of the symbol; where own ship, a target symbol or an earlier label (a route's,
                // another target's) stands there, above right, then below and above left; where all four
                // are covered the name is left out rather than piled on the others.
                const QSize box = TextBoxSize(canvas, text);
                at = labels->Place(box, {QPoint(x + 6, y + 6), QPoint(x + 6, y - 6 - box.height()), QPoint(x - 6 - box.width(), y + 6),
                                         QPoint(x - 6 - box.width(), y - 6 - box.height())},
                                  symbols, TargetSymbolSpot(x, y));
                if (at) AddRepaintRect(at->x() - 2, at->y() - 2, at->x() + box.width() + 2, at->y() + box.height() + 2);
            }
            // The text has a background only in presentation mode 1. width stays 0 when the name
            // was left out, which narrows the repaint area below.
            if (at) width = DrawTextBox(canvas, at->x(), at->y(), set.pres_mode == 1 ? SchemeWindowColour() : clNone, text, colour);
        }
        AddRepaintRect(x - 16, y - 16, x + width + 13, y + 30);
    } else if (t.kind == kTargetRadar && t.state == 'Q') {
        AddRepaintRect(x - 23, y - 16, x + 16, y + 23);
    } else {
        repaintAround(here, 16);
    }

    // Camera target.
    if (index == ui.CameraTarget && !ui.CameraHold) {
        // Reached only by a target that passed the checks at the top; a filtered-out one leaves
        // the camera's last aim and texts standing.
        OverlayState& st = ctx.state;
        st.CameraAimPos = t.pos;
        st.CameraTargetScreen = QPoint(t.screen_pos.x, t.screen_pos.y);
        char text[64];
        if (!name.empty()) {
            st.CameraObjectText1 = name;
        } else if (t.kind > 3) {
            std::snprintf(text, sizeof text, "MMSI %09d", t.id);
            st.CameraObjectText1 = text;
        } else if (t.kind == kTargetRadar) {
            std::string radar;
            int number = t.id;
            // The id's thousands tell the radar and are taken off the number: 2007 is number 7 of
            // the first radar, 3012 number 12 of the second. Below 1000 the name stays empty and
            // the id is unchanged.
            if (t.id >= 1000 && t.id <= 1999) radar = set.Radar1Name, number = t.id - 1000;
            else if (t.id >= 2000 && t.id <= 2999) radar = set.Radar1Name, number = t.id - 2000;
            else if (t.id >= 3000 && t.id <= 3999) radar = set.Radar2Name, number = t.id - 3000;
            else if (t.id >= 4000) radar = set.Radar2Name, number = t.id - 4000;
            std::snprintf(text, sizeof text, "%.8s ARPA %02d", radar.c_str(), number);
            st.CameraObjectText1 = text;
        } else {
            std::snprintf(text, sizeof text, "TARGET ID %d", t.id);
            st.CameraObjectText1 = text;
        }
        // Emptied for other kinds, so that no call sign of an earlier target remains.
        st.CameraObjectText2 = t.kind == kTargetAisVessel ? fieldText(t.static_data.call_sign) : std::string();
    }
}

}  // namespace orveld
