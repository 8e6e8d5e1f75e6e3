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

void DrawRouteLeg(Canvas& canvas, int i, QPoint pan, bool drawLanes, bool queueCheck, RouteCheckQueue* check) {
    R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    if (i < 0 || i + 1 >= kRouteSlots || i + 1 > count) return;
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
                const QPoint right = p1.x() > p2.x() ? p1 : p2;
                canvas.TextOut(right.x() + 10, p1.y() - 12, text);
                AddRepaintRect(right.x(), p1.y() - 30, right.x() + 120, p1.y() + 10);
            }
        }
    }
    // 11. The corridor: both sides at the leg's XTD limit, ended where the neighbouring legs' sides meet.
    // The sides are offset on the screen (the chart's scale is the same along and across a leg's few
    // pixels of width), which keeps a route of hundreds of legs cheap to draw.
    const double m = laneNm(r, i);
    const bool lanesShown = drawLanes && routeDrawingOptions().ShowLanes && !weatherShown &&
                            !ctx.in.edit.routingWindowVisible && dv.ScaleIndex < 16;
    if (lanesShown) {
        const std::uint8_t flags = wi.check_flags;
        ColourValue side = pc.NINFO;
        if (flags & 4) side = pc.CHGRD;
        else if (flags & 1) side = pc.DNGHL;
        else if (flags & 0x10) side = pc.TargetMarkColours[3];
        const auto offsetLine = [&](QPoint a, QPoint b, double nm, double sign, QPointF* oa, QPointF* ob) {
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const double len = std::hypot(dx, dy);
            if (len < 1) return false;
            const double k = sign * nm * dv.PixelsPerNm / len;
            *oa = QPointF(a.x() - dy * k, a.y() + dx * k);
            *ob = QPointF(b.x() - dy * k, b.y() + dx * k);
            return true;
        };
        const auto meet = [](QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF* x) {
            TPoint t;
            const int code = IntersectSegments(TruncPixel(a1.x()), TruncPixel(a1.y()), TruncPixel(a2.x()), TruncPixel(a2.y()),
                                               TruncPixel(b1.x()), TruncPixel(b1.y()), TruncPixel(b2.x()), TruncPixel(b2.y()), &t);
            *x = QPointF(t.x, t.y);
            return code == kSegmentsCross;
        };
        QPoint prevStart, prevEnd, nextStart, nextEnd;
        const bool havePrev = i >= 1 && screen(wpAt(r, i - 1).turn_end, pan, &prevStart) && screen(wi.turn_start, pan, &prevEnd);
        const bool haveNext = i + 2 < count && screen(wn.turn_end, pan, &nextStart) && screen(wpAt(r, i + 2).turn_start, pan, &nextEnd);
        for (const double sign : {1.0, -1.0}) {
            QPointF from, to;
            if (!offsetLine(s1, s2, m, sign, &from, &to)) continue;
            QPointF in1, in2, out1, out2, x;
            if (havePrev && offsetLine(prevStart, prevEnd, laneNm(r, i - 1), sign, &in1, &in2)) {
                if (meet(in1, in2, from, to, &x)) from = x;   // inner side: both end at the crossing
                else DrawStyledLine(canvas, side, 1, in2.toPoint(), from.toPoint(), kStyleSolid);
            }
            if (haveNext && offsetLine(nextStart, nextEnd, laneNm(r, i + 1), sign, &out1, &out2) && meet(from, to, out1, out2, &x))
                to = x;
            const QPoint a = from.toPoint(), b = to.toPoint();
            if (std::abs(b.x() - a.x()) + std::abs(b.y() - a.y()) < 2 * limit) DrawStyledLine(canvas, side, 1, a, b, kStyleSolid);
        }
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
