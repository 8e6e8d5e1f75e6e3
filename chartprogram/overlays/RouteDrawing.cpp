#include "chartprogram/overlays/RouteDrawing.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteCheck.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace orveld {
namespace {

constexpr double kPi = 3.14159265358979323846;

double norm360(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

GeoPoint rhumb(GeoPoint p, double bearingDeg, double nm) {
    GeoPoint out = p;
    if (nm < 0) {
        nm = -nm;
        bearingDeg += 180;
    }
    // Offsets of a few miles (corridor sides, wheel-over points): the short direct computation, which
    // differs from the rhumb line by far less than a pixel there and costs a fraction of it.
    if (nm <= kShortDirectNm) (void)DirPosComputationShort(p, &out, deg2rad(norm360(bearingDeg)), nm);
    else (void)RL_DirPosComputation(p, &out, deg2rad(norm360(bearingDeg)), nm);
    return out;
}

const WP_typ& wpAt(const R_typ& r, int i) { return r.wp[static_cast<std::size_t>(std::clamp(i, 0, kRouteSlots - 1))]; }

double laneNm(const R_typ& r, int i) {
    const int lane = wpAt(r, i).lane;
    return (lane != 0 ? lane : r.def_lane) * 0.01;
}

double radiusNm(const R_typ& r, int i) {
    const int radius = wpAt(r, i).turn_radius;
    return (radius != 0 ? radius : r.def_turn) * 0.01;
}

// The points the route's legs run through: its waypoints, and while it is drawn the moving point after them.
int legEnds(const R_typ& r) {
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    return r.state == 2 ? count + 1 : count;
}

bool screen(GeoPoint g, QPoint pan, QPoint* out) {
    QPoint p;
    if (!MainViewPoint(g, &p)) return false;
    *out = p + pan;
    return true;
}

int pieceStyle(bool monitored) { return monitored ? kStyleDash : kStyleDot; }

// Draws the rhumb line a -> b in pieces of at most pieceNm; false when a piece was too long on screen.
bool drawPieces(Canvas& canvas, GeoPoint a, GeoPoint b, QPoint pan, ColourValue colour, int width, int style,
                double pieceNm, double limitPx) {
    double lengthNm = 0, brg = 0;
    (void)RL_InvPosComputationFast(a, b, &lengthNm, &brg);
    if (lengthNm < pieceNm) {
        // One piece: no stepping along the leg.
        QPoint p1, p2;
        if (!screen(a, pan, &p1) || !screen(b, pan, &p2)) return true;
        const int manhattan = std::abs(p2.x() - p1.x()) + std::abs(p2.y() - p1.y());
        if (manhattan >= 2 * limitPx) return false;
        DrawStyledLine(canvas, colour, width, p1, p2, style);
        return true;
    }
    GeoPoint current = a, next = b;
    double bearing = 0, remaining = 0;
    bool ok = true;
    for (int guard = 0; guard < 100000; ++guard) {
        const GeoPoint from = current;
        const bool more = StepAlongLeg(a, b, current, next, bearing, pieceNm, remaining);
        const GeoPoint to = more ? next : b;
        const GeoPoint start = more ? current : (guard == 0 ? a : current);
        (void)from;
        QPoint p1, p2;
        if (screen(start, pan, &p1) && screen(to, pan, &p2)) {
            const int manhattan = std::abs(p2.x() - p1.x()) + std::abs(p2.y() - p1.y());
            if (manhattan < 2 * limitPx) DrawStyledLine(canvas, colour, width, p1, p2, style);
            else ok = false;
        }
        if (!more) break;
    }
    return ok;
}

// The shift, in chart units, of a point `nm` to starboard of a leg on the course (to port: its negative).
// A corridor is a few cables wide and its lines at most a few miles long: one shift serves the whole line.
struct ChartShift {
    std::int64_t dx = 0, dy = 0;
};

ChartShift starboardShift(GeoPoint at, double courseDeg, double nm) {
    if (!(nm > 0)) return {};
    const GeoPoint to = rhumb(at, courseDeg + 90.0, nm);
    // Longitudes wrap at 2^32 units: the difference taken modulo that stays short over the 180th meridian.
    const auto dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(to.x) - static_cast<std::uint32_t>(at.x));
    return {dx, static_cast<std::int64_t>(to.y) - at.y};
}

GeoPoint shifted(GeoPoint p, const ChartShift& d, int side) {
    const std::int64_t dx = side > 0 ? d.dx : -d.dx, dy = side > 0 ? d.dy : -d.dy;
    const std::int64_t y = std::clamp<std::int64_t>(p.y + dy, -std::int64_t{1} << 30, std::int64_t{1} << 30);
    return GeoPoint{static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) + static_cast<std::uint32_t>(dx)),
                    static_cast<std::int32_t>(y)};
}

// How the corridor runs into the turn at waypoint i, on each side: the incoming side line of leg i - 1 (at
// most its last 2 NM) and the outgoing one of leg i (at most its first 2 NM), and where they meet.
struct CorridorSide {
    int code = 0;               // IntersectGeoSegments' result
    GeoPoint inEnd, outStart;   // where the side lines end and start: the crossing when they cross
    GeoPoint crossing;          // where the two lines (not the pieces) meet, when not parallel
    QPoint inEndPx, outStartPx; // on the screen, with the pan offset
    bool onScreen = false;
};
struct CorridorJoin {
    CorridorSide sides[2];      // starboard, port
};

struct CorridorJoinInputs {
    const R_typ* route = nullptr;
    int i = -1;
    GeoPoint prevEnd, wheelOver, turnEnd, nextWheelOver;
    float courseIn = 0, courseOut = 0, legIn = 0, legOut = 0;
    double laneIn = 0, laneOut = 0;
    QPoint pan;
    friend bool operator==(const CorridorJoinInputs&, const CorridorJoinInputs&) = default;
};

CorridorJoin computeJoin(const CorridorJoinInputs& in) {
    CorridorJoin j;
    constexpr double kReachNm = 2.0;
    // The straight part of a leg is never longer than the leg: only a leg above 2 NM needs measuring.
    double length = 0, brg = 0;
    GeoPoint a0 = in.prevEnd, b1 = in.nextWheelOver;
    if (in.legIn > kReachNm) {
        (void)RL_InvPosComputationFast(in.prevEnd, in.wheelOver, &length, &brg);
        if (length > kReachNm) a0 = rhumb(in.wheelOver, in.courseIn + 180.0, kReachNm);
    }
    if (in.legOut > kReachNm) {
        (void)RL_InvPosComputationFast(in.turnEnd, in.nextWheelOver, &length, &brg);
        if (length > kReachNm) b1 = rhumb(in.turnEnd, in.courseOut, kReachNm);
    }
    const ChartShift dIn = starboardShift(in.wheelOver, in.courseIn, in.laneIn);
    const ChartShift dOut = starboardShift(in.turnEnd, in.courseOut, in.laneOut);
    for (const int side : {1, -1}) {
        CorridorSide& c = j.sides[side > 0 ? 0 : 1];
        const GeoPoint inStart = shifted(a0, dIn, side), outEnd = shifted(b1, dOut, side);
        c.inEnd = shifted(in.wheelOver, dIn, side);
        c.outStart = shifted(in.turnEnd, dOut, side);
        c.code = IntersectGeoSegments(inStart.x, inStart.y, c.inEnd.x, c.inEnd.y, c.outStart.x, c.outStart.y, outEnd.x,
                                      outEnd.y, &c.crossing);
        if (c.code == kSegmentsCross) c.inEnd = c.outStart = c.crossing;
        c.onScreen = screen(c.inEnd, in.pan, &c.inEndPx) && screen(c.outStart, in.pan, &c.outStartPx);
    }
    return j;
}

// The join at waypoint i (1 <= i <= count - 2, or count - 1 toward the point being placed while the route
// is drawn). A leg asks for the join at its start and the one at its end, and the next leg for the same end
// join again: joins are kept while nothing they were made of changed.
const CorridorSide& corridorJoin(const R_typ& r, int i, int side, QPoint pan) {
    struct Memo {
        CorridorJoinInputs in;
        CorridorJoin join;
    };
    static Memo memos[2];   // by the parity of i: a leg's start and end joins are both kept
    Memo& memo = memos[i & 1];
    const WP_typ& prev = wpAt(r, i - 1);
    const WP_typ& at = wpAt(r, i);
    const CorridorJoinInputs in{&r,           i,           prev.turn_end,    at.turn_start,    at.turn_end,
                                wpAt(r, i + 1).turn_start, prev.leg_course, at.leg_course,   prev.leg_dist,
                                at.leg_dist,  laneNm(r, i - 1), laneNm(r, i), pan};
    if (!(memo.in == in)) {
        memo.in = in;
        memo.join = computeJoin(in);
    }
    return memo.join.sides[side > 0 ? 0 : 1];
}

// The colour of the weather-routing marks for this route: as the routing position of its slot is drawn.
ColourValue routingColour() {
    const OverlayEditState& e = overlayContext().in.edit;
    const int slot = EditedRoute() == &Route1() ? 1 : 2;
    const bool otherShown = e.routingManagerExists && e.routingWindowVisible && e.routingShownSlot != slot;
    return paletteColours().TargetMarkColours[otherShown ? 7 : 6];
}

// The straight corridor lines by the display flags of the leg's waypoint (set by the route check and the
// weather routing): 4 grey text, 1 highlight, 0x10 routing, else the corridor colour.
ColourValue CorridorLineColour(std::uint8_t flags) {
    const PaletteColours& pc = paletteColours();
    if (flags & 4) return SchemeGrayTextColour();
    if (flags & 1) return pc.DNGHL;
    if (flags & 0x10) return routingColour();
    return pc.NINFO;
}

// The corners by their own bits: 8 button face, 2 highlight, 0x20 routing, else the corridor colour.
ColourValue CorridorCornerColour(std::uint8_t flags) {
    const PaletteColours& pc = paletteColours();
    if (flags & 8) return SchemeButtonFaceColour();
    if (flags & 2) return pc.DNGHL;
    if (flags & 0x20) return routingColour();
    return pc.NINFO;
}

// Whether the corridor of leg i is drawn: the route editor's box, no weather windows, a large enough
// scale, and a corridor wide enough to lie off the leg on the screen.
bool CorridorShown(const R_typ& r, int i) {
    const OverlayContext& ctx = overlayContext();
    const bool weatherShown = ctx.weather != nullptr && ctx.weather->WindowVisible();
    if (!routeDrawingOptions().ShowLanes || weatherShown || ctx.in.edit.routingWindowVisible ||
        chartDisplayValues().ScaleIndex >= 16)
        return false;
    return static_cast<int>(laneNm(r, i) * chartDisplayValues().PixelsPerNm + 0.5) != 0;
}

}  // namespace

RouteDrawingOptions& routeDrawingOptions() {
    static RouteDrawingOptions options;
    return options;
}

ColourValue RouteColour() {
    const PaletteColours& pc = paletteColours();
    return EditedRoute() == &Route1() ? pc.PLRTE : pc.APLRT;
}

bool ComputeWheelOverLine(int i, GeoPoint* end1, GeoPoint* end2) {
    RouteMonitor& m = routeMonitor();
    const R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    const int active = m.state.ActiveWp;
    if (!m.shared.RouteActivated || i < 1 || i >= count || r.state != 1 || &r != &Route1()) return false;
    const bool finalLeg = active == count - 1 && i == count - 2;
    if (i != active && !finalLeg) return false;
    const double W = std::max(m.settings.wol_dist, 0) / 100.0;
    const double m15 = 1.5 * laneNm(r, i);
    double T = wpAt(r, i - 1).leg_course - wpAt(r, i).leg_course;
    if (T < 0) T += 360;
    const double absT = T > 180 ? 360 - T : T;
    const GeoPoint P = rhumb(wpAt(r, i).turn_start, wpAt(r, i - 1).leg_course + 180, W);
    if (finalLeg) {
        m.state.WolPerpendicular = true;
        m.state.WolPoint = wpAt(r, i + 1).pos;
        const double c = wpAt(r, i).leg_course;
        *end1 = rhumb(m.state.WolPoint, c - 90, m15);
        *end2 = rhumb(m.state.WolPoint, c + 90, m15);
    } else if (absT > 15 && m.settings.wol_dist >= 0) {
        m.state.WolPerpendicular = false;
        const double k = std::max(m15 / std::sin(absT * kPi / 180), 0.1);
        const double c = wpAt(r, i).leg_course;
        *end1 = rhumb(P, c + 180, k);
        *end2 = rhumb(P, c, k);
    } else {
        m.state.WolPerpendicular = true;
        m.state.WolPoint = P;
        const double c = wpAt(r, i - 1).leg_course;
        *end1 = rhumb(P, c - 90, m15);
        *end2 = rhumb(P, c + 90, m15);
    }
    return true;
}

bool DrawGreatCircleLeg(Canvas& canvas, int a, QPoint pan, int width) {
    const std::vector<GeoPoint> points = GreatCircleLegPoints(a);
    if (points.size() <= 2) return false;
    const R_typ& r = *EditedRoute();
    const WP_typ& start = wpAt(r, a);
    canvas.Pen().colour = RouteColour();
    canvas.Pen().width = width;
    canvas.Pen().style = PenStyle::Solid;
    canvas.MoveTo(start.screen_x + pan.x(), start.screen_y + pan.y());
    for (std::size_t k = 1; k < points.size(); ++k) {
        QPoint p;
        if (!screen(points[k], pan, &p)) continue;
        canvas.LineTo(p.x(), p.y());
        if (RepaintRectOpen && p.y() - 4 < RepaintRect.top) RepaintRect.top = p.y() - 4;
    }
    if (r.state == 3) {
        canvas.Pen().width = 1;
        canvas.Pen().style = PenStyle::Dot;
        canvas.LineTo(start.screen_x + pan.x(), start.screen_y + pan.y());
        canvas.Pen().style = PenStyle::Solid;
    }
    return true;
}

bool CorridorCornerIsCurve(double radiusNm, double turnDeg, bool limitsEqual) {
    double t = std::fabs(std::fmod(turnDeg, 360.0));
    if (t > 180) t = 360 - t;
    if (!limitsEqual) return t < 110;
    if (radiusNm >= 0.5) return t < 25;
    if (radiusNm >= 0.2) return t < 40;
    return t < 85;
}

CorridorCorner ComputeCorridorCorner(int i, int side, QPoint pan) {
    CorridorCorner c;
    const R_typ& r = *EditedRoute();
    if (i < 1 || i + 1 >= legEnds(r)) return c;
    side = side >= 0 ? 1 : -1;
    const CorridorSide& j = corridorJoin(r, i, side, pan);
    c.code = j.code;
    c.inEnd = j.inEnd;
    c.outStart = j.outStart;
    c.crossing = j.crossing;
    if (j.code == kSegmentsCross) {
        c.kind = CorridorCornerKind::Crossing;
        return c;
    }
    if (!j.onScreen) return c;
    const QPoint a = j.inEndPx, b = j.outStartPx;
    c.from = a;
    c.to = b;
    if (j.code != 7) {
        c.kind = CorridorCornerKind::Straight;
        return c;
    }
    const WP_typ& w = wpAt(r, i);
    double T = wpAt(r, i - 1).leg_course - w.leg_course;
    if (T < 0) T += 360;
    // A waypoint without a turn (a stop, or a turn the geometry refused) turns on the spot: radius 0.
    const double radius = w.turn_start == w.turn_end ? 0.0 : radiusNm(r, i);
    const double m = laneNm(r, i);
    if (CorridorCornerIsCurve(radius, T, laneNm(r, i - 1) == m)) {
        QPoint x;
        if (!screen(j.crossing, pan, &x)) return c;
        c.kind = CorridorCornerKind::Bezier;
        c.bezier = {a, (a + x) / 2, (b + x) / 2, b};
        return c;
    }
    // The arc about the turn centre: inside the turn (starboard side of a starboard turn) at r - m, or at
    // r + m where the corridor is wider than the turn; outside it at r + m.
    const bool inner = (side > 0) == (T > 180);
    const double arcNm = inner && radius > m ? radius - m : radius + m;
    // From the wheel-over point's direction to the turn end's, which are those of the side lines' ends.
    QPoint centre;
    if (!screen(radius > 0 ? w.turn_centre : w.pos, pan, &centre) || a == centre || b == centre) return c;
    c.kind = CorridorCornerKind::Arc;
    c.centre = centre;
    c.radiusPx = static_cast<int>(std::min(arcNm * chartDisplayValues().PixelsPerNm, 100000.0)) + 1;
    c.startDeg = std::atan2(-(a.y() - centre.y()), a.x() - centre.x()) * 180 / kPi;
    const double endDeg = std::atan2(-(b.y() - centre.y()), b.x() - centre.x()) * 180 / kPi;
    c.spanDeg = endDeg - c.startDeg;
    while (c.spanDeg > 180) c.spanDeg -= 360;
    while (c.spanDeg < -180) c.spanDeg += 360;
    return c;
}

std::vector<QPoint> CorridorCornerPoints(const CorridorCorner& c) {
    std::vector<QPoint> points;
    switch (c.kind) {
    case CorridorCornerKind::Straight:
        points = {c.from, c.to};
        break;
    case CorridorCornerKind::Bezier: {
        const auto& p = c.bezier;
        const int length = std::abs(p[3].x() - p[0].x()) + std::abs(p[3].y() - p[0].y());
        const int n = std::clamp(length / 4, 4, 64);
        for (int k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            points.emplace_back(static_cast<int>(std::lround(b0 * p[0].x() + b1 * p[1].x() + b2 * p[2].x() + b3 * p[3].x())),
                                static_cast<int>(std::lround(b0 * p[0].y() + b1 * p[1].y() + b2 * p[2].y() + b3 * p[3].y())));
        }
        break;
    }
    case CorridorCornerKind::Arc: {
        const int n = std::clamp(static_cast<int>(std::fabs(c.spanDeg) * c.radiusPx * kPi / 180 / 4), 2, 256);
        for (int k = 0; k <= n; ++k) {
            const double a = (c.startDeg + c.spanDeg * k / n) * kPi / 180;
            points.emplace_back(c.centre.x() + static_cast<int>(std::lround(c.radiusPx * std::cos(a))),
                                c.centre.y() - static_cast<int>(std::lround(c.radiusPx * std::sin(a))));
        }
        break;
    }
    default:
        break;
    }
    return points;
}

void DrawCorridorCorner(Canvas& canvas, const CorridorCorner& corner, ColourValue colour) {
    const std::vector<QPoint> points = CorridorCornerPoints(corner);
    if (points.size() < 2) return;
    canvas.Pen().colour = colour;
    canvas.Pen().width = 1;
    canvas.Pen().style = PenStyle::Solid;
    canvas.Polyline(points);
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    AddRepaintRect(left - 2, top - 2, right + 2, bottom + 2);
}

void DrawRouteLeg(Canvas& canvas, int i, QPoint pan, bool drawLanes, bool queueCheck, RouteCheckQueue* check) {
    R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    // The slot after the last waypoint is a point only while the route is drawn (the moving point).
    const int ends = legEnds(r);
    if (i < 0 || i + 1 >= kRouteSlots || i + 1 >= ends) return;
    // 5. (first part) The point being placed goes on along the leg to it until the pointer says otherwise:
    // placed by a click, it keeps that course instead of turning onto whatever course its slot held.
    if (r.state == 2 && i + 1 == count) r.wp[static_cast<std::size_t>(i + 1)].leg_course = r.wp[static_cast<std::size_t>(i)].leg_course;
    const WP_typ& wi = wpAt(r, i);
    const WP_typ& wn = wpAt(r, i + 1);
    const RouteMonitor& mon = routeMonitor();
    const ChartDisplayValues& dv = chartDisplayValues();
    const PaletteColours& pc = paletteColours();
    const OverlayContext& ctx = overlayContext();
    // 1.
    if ((wn.screen_x == 0 && wn.screen_y == 0) || (wn.screen_x == wi.screen_x && wn.screen_y == wi.screen_y)) return;
    const bool monitored = &r == &Route1();
    const ColourValue colour = monitored ? pc.PLRTE : pc.APLRT;
    const double radius = radiusNm(r, i);
    // 5.
    QPoint s1, s2;
    if (!screen(wi.turn_end, pan, &s1) || !screen(wn.turn_start, pan, &s2) || s1 == s2) return;
    // 2. A leg other than the active one is skipped when its outline lies outside the chart box.
    if (!(monitored && i == mon.state.ActiveWp) && !ctx.in.ui.ChartBoxRect.isEmpty()) {
        QPoint w, p;
        const bool haveW = screen(wi.turn_start, pan, &w);
        p = QPoint(wi.screen_x, wi.screen_y) + pan;
        const int left = std::min({s1.x(), s2.x(), p.x(), haveW ? w.x() : s1.x()});
        const int right = std::max({s1.x(), s2.x(), p.x(), haveW ? w.x() : s1.x()});
        const int top = std::min({s1.y(), s2.y(), p.y(), haveW ? w.y() : s1.y()});
        const int bottom = std::max({s1.y(), s2.y(), p.y(), haveW ? w.y() : s1.y()});
        const int margin = static_cast<int>(laneNm(r, i) * 1.5 * dv.PixelsPerNm) + 20;
        if (!QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin).intersects(ctx.in.ui.ChartBoxRect))
            return;
    }
    // 6. The turn arc at i.
    if (i >= 1) {
        QPoint c, w;
        if (screen(wi.turn_centre, pan, &c) && screen(wi.turn_start, pan, &w) && w != s1) {
            const int f = static_cast<int>(radius * dv.PixelsPerNm + 0.5);
            QPainter* painter = canvas.painter();
            if (painter != nullptr && f > 0 && f < 100000) {
                const double aw = std::atan2(-(w.y() - c.y()), w.x() - c.x()) * 180 / kPi;
                const double ae = std::atan2(-(s1.y() - c.y()), s1.x() - c.x()) * 180 / kPi;
                double span = ae - aw;
                while (span > 180) span -= 360;
                while (span < -180) span += 360;
                QPen pen(ToQColor(colour));
                pen.setWidth(1);
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                for (int k = 0; k < 3; ++k) {
                    const QRect box(c.x() - f + (k == 1 ? 1 : 0), c.y() - f + (k == 2 ? 1 : 0), 2 * f, 2 * f);
                    painter->drawArc(box, static_cast<int>(aw * 16), static_cast<int>(span * 16));
                }
            }
            canvas.Pen().colour = colour;
            canvas.Pen().width = 1;
            canvas.Pen().style = PenStyle::Solid;
            canvas.Brush().colour = colour;
            canvas.Brush().style = BrushStyle::Solid;
            canvas.Rectangle(s1.x() - 2, s1.y() - 2, s1.x() + 3, s1.y() + 3);
            canvas.Rectangle(w.x() - 2, w.y() - 2, w.x() + 3, w.y() + 3);
        }
    }
    // 7. The leg line in pieces.
    double pieceNm = 200, limit = 200 * dv.PixelsPerNm * 1.5;
    if (dv.ScaleIndex >= 19) {
        pieceNm = 400;
        limit = ctx.in.ui.ChartBoxRect.width() / 3.0;
    } else if (dv.ScaleIndex < 13) {
        pieceNm = 20;
        limit = 20 * dv.PixelsPerNm * 1.5;
    }
    double legNm = 0, legBrg = 0;
    (void)RL_InvPosComputationFast(wi.turn_end, wn.turn_start, &legNm, &legBrg);
    bool piecesOk = true;
    if (legNm < pieceNm) {
        if (std::abs(s2.x() - s1.x()) + std::abs(s2.y() - s1.y()) < 2 * limit)
            DrawStyledLine(canvas, colour, monitored ? 2 : 1, s1, s2, pieceStyle(monitored));
        else
            piecesOk = false;
    } else {
        piecesOk = drawPieces(canvas, wi.turn_end, wn.turn_start, pan, colour, monitored ? 2 : 1, pieceStyle(monitored),
                              pieceNm, limit);
    }
    // 8. Course and speed label.
    if (dv.ScaleIndex < 19 && dv.PixelsPerNm * legNm >= 100 && monitored &&
        (ctx.weather == nullptr || !ctx.weather->WindowVisible() || dv.ScaleIndex < 15) &&
        (mon.shared.IntegratedNavigation || ctx.in.settings.info_lane)) {
        char course[16], speed[24];
        std::snprintf(course, sizeof course, "%03dT", static_cast<int>(wi.leg_course + 0.5));
        std::snprintf(speed, sizeof speed, "%.1fkn", (wi.speed != 0 ? wi.speed : r.def_speed) * 0.1);
        (void)DrawInfoLabel(canvas, course, s1, s2, wi.leg_course, speed, false, true);
    }
    // 9. Direction arrow.
    const bool weatherShown = ctx.weather != nullptr && ctx.weather->WindowVisible();
    if ((!weatherShown && !ctx.in.edit.routingWindowVisible) || dv.ScaleIndex < 15)
        (void)DrawSegmentArrows(canvas, 1, s1, s2, ScreenAngleRad(wi.leg_course, ctx.in.ui.ChartRotation), false);
    // 10. The wheel-over line of the active waypoint.
    GeoPoint e1, e2;
    if (ComputeWheelOverLine(i, &e1, &e2) && mon.settings.wol_dist >= 0 && mon.state.ActiveWp < count - 1) {
        QPoint p1, p2;
        if (screen(e1, pan, &p1) && screen(e2, pan, &p2)) {
            DrawStyledLine(canvas, colour, 1, p1, p2, kStyleSolid);
            if (mon.state.WheelOverTime >= 0) {
                char text[16];
                std::snprintf(text, sizeof text, "WO %04d", mon.state.WheelOverTime);
                canvas.Font().name = "Arial";
                canvas.Font().size = std::max(1, static_cast<int>(15 * dv.TextSizeFactor));
                canvas.Font().colour = pc.NINFO;
                canvas.Brush().style = BrushStyle::Clear;
                const QPoint right = p1.x() > p2.x() ? p1 : p2, left = p1.x() > p2.x() ? p2 : p1;
                const QSize size = canvas.TextExtent(text);
                // Right of the line's right end, 12 px above its first end; where that covers own ship, a
                // target or a label placed before it, below that end or beside the left end; left out where
                // every place does, as the chart's other labels give way.
                OverlayContext& ctx = overlayContext();
                const std::optional<QPoint> at = ctx.state.ChartLabels.Place(
                    size,
                    {QPoint(right.x() + 10, p1.y() - 12), QPoint(right.x() + 10, right.y() + 4),
                     QPoint(left.x() - 10 - size.width(), left.y() - 12), QPoint(left.x() - 10 - size.width(), left.y() + 4)},
                    &KeptChartSymbols());
                if (at) canvas.TextOut(at->x(), at->y(), text);
                AddRepaintRect(left.x() - 130, std::min(p1.y(), p2.y()) - 30, right.x() + 130, std::max(p1.y(), p2.y()) + 30);
            }
        }
    }
    // 11. The corridor: both sides at the leg's XTD limit, from where this turn's corner leaves them to where
    // the next turn's corner takes them over, in pieces as the leg.
    const double m = laneNm(r, i);
    const bool lanesShown = drawLanes && CorridorShown(r, i);
    if (lanesShown) {
        const ColourValue sideColour = CorridorLineColour(wi.check_flags);
        const ColourValue cornerColour = CorridorCornerColour(wpAt(r, RouteInStoredOrder() ? i : std::max(i - 1, 0)).check_flags);
        // The corners at both ends of the leg, the turn toward the point being placed included.
        const bool cornerHere = i >= 1 && i + 1 < ends, cornerNext = i + 2 < ends;
        const ChartShift shift = cornerHere && cornerNext ? ChartShift{} : starboardShift(wi.turn_end, wi.leg_course, m);
        for (const int side : {1, -1}) {
            GeoPoint from = shifted(wi.turn_end, shift, side), to = shifted(wn.turn_start, shift, side);
            QPoint fromPx, toPx;
            bool onScreen = true;
            if (cornerHere) {
                const CorridorCorner corner = ComputeCorridorCorner(i, side, pan);
                DrawCorridorCorner(canvas, corner, cornerColour);
                const CorridorSide& j = corridorJoin(r, i, side, pan);
                from = j.outStart;
                fromPx = j.outStartPx;
                onScreen = j.onScreen;
            } else {
                onScreen = screen(from, pan, &fromPx);
            }
            if (cornerNext) {
                const CorridorSide& j = corridorJoin(r, i + 1, side, pan);
                to = j.inEnd;
                toPx = j.inEndPx;
                onScreen = onScreen && j.onScreen;
            } else {
                onScreen = onScreen && screen(to, pan, &toPx);
            }
            if (legNm + 2 * m < pieceNm) {
                // One piece, as the leg.
                if (!onScreen) continue;
                if (std::abs(toPx.x() - fromPx.x()) + std::abs(toPx.y() - fromPx.y()) < 2 * limit)
                    DrawStyledLine(canvas, sideColour, 1, fromPx, toPx, kStyleSolid);
                else
                    piecesOk = false;
            } else if (!drawPieces(canvas, from, to, pan, sideColour, 1, kStyleSolid, pieceNm, limit)) {
                piecesOk = false;
            }
        }
        canvas.Pen().style = PenStyle::Solid;
    }
    // 12.
    if (queueCheck && check != nullptr) check->QueueRouteCheckLeg(i);
    // 13.
    if (piecesOk) {
        const int grow = lanesShown ? static_cast<int>(m * dv.PixelsPerNm) + 20 : 1;
        AddRepaintRect(std::min(s1.x(), s2.x()) - grow, std::min(s1.y(), s2.y()) - grow,
                       std::max(s1.x(), s2.x()) + grow, std::max(s1.y(), s2.y()) + grow);
    } else {
        const QRect& box = ctx.in.ui.ChartBoxRect;
        AddRepaintRect(box.left(), box.top(), box.right(), box.bottom());
    }
}

bool DrawWheelOverLine(Canvas& canvas, int i, QPoint pan) {
    const R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    if (i < 0 || i + 1 >= kRouteSlots || i + 1 > count) return false;
    const ChartDisplayValues& dv = chartDisplayValues();
    const double W = std::max(routeMonitor().settings.wol_dist, 0) / 100.0;
    const WP_typ& w = wpAt(r, i);
    if (w.leg_dist < W || dv.ScaleIndex >= 16) return false;
    const double c = w.leg_course;
    const GeoPoint p = rhumb(wpAt(r, i + 1).turn_start, c + 180, W);
    QPoint start, ps;
    if (!screen(w.pos, pan, &start) || !screen(p, pan, &ps)) return false;
    const ColourValue label = paletteColours().NINFO;
    DrawStyledLine(canvas, label, 1, start, ps, kStyleDashDot);
    QPoint a, b, n1, n2;
    if (!screen(rhumb(p, c + 135, 1.0), pan, &a) || !screen(rhumb(p, c - 135, 1.0), pan, &b)) return false;
    const QRect box = overlayContext().in.ui.ChartBoxRect;
    if (!box.contains(ps) && !box.contains(a)) return false;
    DrawStyledLine(canvas, label, 1, ps, a, kStyleDashDot);
    DrawStyledLine(canvas, label, 1, ps, b, kStyleDashDot);
    const double across = std::max(box.width(), box.height()) / std::max(dv.PixelsPerNm, 1.0f);
    if (screen(rhumb(p, c + 90, across), pan, &n1) && screen(rhumb(p, c - 90, across), pan, &n2))
        DrawStyledLine(canvas, label, 1, n1, n2, kStyleDashDot);
    return true;
}

void InstallRouteDrawingHooks(OverlayHooks& hooks) {
    hooks.DrawRoute = [](Canvas& canvas, std::uint32_t id) { DrawRoute(canvas, id); };
    hooks.DrawRouteLeg = [](Canvas& canvas, int i, QPoint pan) { DrawRouteLeg(canvas, i, pan, true, false); };
    hooks.DrawGreatCircleLeg = [](Canvas& canvas, int i, QPoint pan) {
        return DrawGreatCircleLeg(canvas, i, pan, EditedRoute() == &Route1() ? 2 : 1);
    };
    hooks.DrawWheelOverLine = [](Canvas& canvas, int i, QPoint pan) { return DrawWheelOverLine(canvas, i, pan); };
}

void DrawRoute(Canvas& canvas, std::uint32_t routeId) {
    R_typ& r = *EditedRoute();
    if (r.id == 0 || r.id != routeId) return;
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    const QPoint pan = overlayContext().state.PanOffset;
    const bool monitored = &r == &Route1();
    for (int i = 0; i + 1 < count; ++i) {
        if (r.wp[static_cast<std::size_t>(i)].leg_kind == 1 && DrawGreatCircleLeg(canvas, i, pan, monitored ? 2 : 1))
            continue;
        DrawRouteLeg(canvas, i, pan, true, false);
    }
}

}  // namespace orveld
