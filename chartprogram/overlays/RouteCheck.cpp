/*
 * Turns the edited route into outlines of the area its cross-track limits allow and passes them to
 * the sink. StartRouteCheck computes the waypoint turns, then goes leg by leg; QueueRouteCheckLeg
 * reads those turns from the route buffer and sends the turn area first, then the corridor pieces.
 * The turns must therefore be current before a leg is queued, also when it is queued on its own.
 * Outlines are not kept here; what stays is the countdown in the route buffers and one direction
 * flag. GreatCircleLegPoints stands apart and splits a leg for drawing.
 */
#include "chartprogram/overlays/RouteCheck.h"

#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace orveld {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPieceNm = 20.0;
constexpr double kEdgeTestNm = 2.0;
constexpr double kArcStepDeg = 18.0;   // 360 / 20 outline points per full turn
constexpr double kMaxGreatCirclePieceNm = 300.0;

bool g_checkForward = true;

double norm360(double a) {
    // fmod keeps the sign, so -90 stays -90 and needs a full turn added to become 270.
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

// The point d NM from p at bearing b degrees on the great circle.
GeoPoint offset(GeoPoint p, double bearingDeg, double nm) {
    GeoPoint out = p;
    (void)DirPosComputation(p, &out, deg2rad(norm360(bearingDeg)), nm);
    return out;
}

// Takes radians and does not wrap them, while offset takes degrees and does.
GeoPoint rhumbOffset(GeoPoint p, double bearingRad, double nm) {
    GeoPoint out = p;
    (void)RL_DirPosComputation(p, &out, bearingRad, nm);
    return out;
}

// Limits are stored in hundredths of a mile, and 0 selects the route's default: 25 gives 0.25 NM.
double laneNm(const R_typ& r, int i) {
    const int lane = r.wp[static_cast<std::size_t>(i)].lane;
    return (lane != 0 ? lane : r.def_lane) * 0.01;
}

double radiusNm(const R_typ& r, int i) {
    const int radius = r.wp[static_cast<std::size_t>(i)].turn_radius;
    return (radius != 0 ? radius : r.def_turn) * 0.01;
}

bool crossing(GeoPoint a1, GeoPoint a2, GeoPoint b1, GeoPoint b2, GeoPoint* x) {
    return IntersectGeoSegments(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x) == kSegmentsCross;
}

}  // namespace

bool RouteCheckForward() { return g_checkForward; }
void SetRouteCheckForward(bool forward) { g_checkForward = forward; }

void RouteCheckQueue::add(int leg, bool turn, const std::vector<GeoPoint>& outline) {
    if (m_sink != nullptr) m_sink->AddRouteCheckLeg(leg, turn, outline);
}

void RouteCheckQueue::StartRouteCheck(bool removeDuplicates) {
    if (m_panel != nullptr) m_panel->HideAlarmDialog();
    R_typ& r = *EditedRoute();
    if (r.id == 0 || r.count <= 0) return;
    const bool first = &r == &Route1();
    R_typ& other = first ? Route2() : Route1();
    // Returns before the sink is cleared, so the areas queued for the running check of the other
    // route survive.
    if (other.check_countdown > 0) {
        r.check_countdown = -1;
        return;
    }
    r.check_countdown = 60;
    if (m_panel != nullptr) m_panel->ShowCheckPanel(first ? "Checking route 1" : "Checking route 2");
    if (m_sink != nullptr) m_sink->ClearRouteCheckLegs();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    // A pass of its own: leg i also reads the turn start of waypoint i + 1, which must be computed
    // by then.
    for (int i = 0; i < count; ++i) ComputeWaypointTurn(i);
    for (int i = 0; i < count; ++i) QueueRouteCheckLeg(i);
    SetRouteCheckForward(RouteInStoredOrder());
    if (m_sink != nullptr) {
        m_sink->SetRemoveDuplicates(removeDuplicates);
        m_sink->StartRouteCheck();
    }
}

void RouteCheckQueue::QueueRouteCheckLeg(int a) {
    const R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    // 1.
    if (a < 0 || a >= count - 1) return;
    const WP_typ& wa = r.wp[static_cast<std::size_t>(a)];
    const WP_typ& wb = r.wp[static_cast<std::size_t>(a + 1)];
    if (wb.pos == GeoPoint{} || wa.pos == wb.pos) return;
    // 2.
    const GeoPoint t0 = wa.turn_end;
    const GeoPoint w1 = wb.turn_start;
    // False when one turn ends where the next begins; the turn area is still queued, but no
    // corridor pieces.
    const bool straight = !(t0 == w1);
    double dNm = 0, bRad = 0;
    RL_InvPosComputation(t0, w1, &dNm, &bRad);
    // 3, 4.
    const double L = laneNm(r, a);
    const double R = radiusNm(r, a);
    const double Lp = a > 0 ? laneNm(r, a - 1) : L;
    const double Lmax = a > 0 ? std::max(L, Lp) : L;
    const double C = wa.leg_course;
    // 5, 6.
    const GeoPoint e = dNm > kEdgeTestNm ? rhumbOffset(t0, bRad, kEdgeTestNm) : w1;
    GeoPoint s0 = offset(t0, C + 90, L), s1 = offset(w1, C + 90, L), se = offset(e, C + 90, L);
    GeoPoint p0 = offset(t0, C - 90, L), p1 = offset(w1, C - 90, L), pe = offset(e, C - 90, L);
    GeoPoint s0m = offset(t0, C + 90, Lmax), p0m = offset(t0, C - 90, Lmax);
    // 7. The turn at waypoint a.
    if (a > 0) {
        const WP_typ& wp = r.wp[static_cast<std::size_t>(a - 1)];
        const double Cp = wp.leg_course;
        GeoPoint f = wp.turn_end;
        if (dNm > kEdgeTestNm) {
            double dd = 0, bb = 0;
            RL_InvPosComputation(wa.turn_start, wp.turn_end, &dd, &bb);
            f = rhumbOffset(wa.turn_start, bb, kEdgeTestNm);
        }
        GeoPoint spf = offset(f, Cp + 90, Lp), spw = offset(wa.turn_start, Cp + 90, Lp);
        GeoPoint ppf = offset(f, Cp - 90, Lp), ppw = offset(wa.turn_start, Cp - 90, Lp);
        // Courses 010 to 050 give -40, so 320, a starboard turn; 050 to 010 gives 40, a turn to
        // port.
        double delta = Cp - C;
        if (delta < 0) delta += 360;
        const bool starboard = delta > 180;
        bool inner = false;
        GeoPoint x;
        double a1 = 0, a2 = 0;
        if (starboard) {
            // Bearings from the turn centre to the track, kept increasing: 010 to 050 runs from
            // 280 to 320. A port turn is swept from its end back to its start, so 050 to 010 runs
            // from 100 to 140.
            a1 = norm360(Cp + 270);
            a2 = norm360(C + 270);
            if (a2 < a1) a2 += 360;
            if (crossing(spf, spw, s0, se, &x)) {
                // Moving s0 also makes the first corridor piece start at the crossing, so it does
                // not overlap the previous leg's side.
                s0 = spw = s0m = x;
                inner = true;
            } else if (L >= R) {
                // A limit as wide as the turn radius leaves no inner arc, so a single corner point
                // replaces it.
                x = s0;
                inner = true;
            }
        } else {
            a1 = norm360(C + 90);
            a2 = norm360(Cp + 90);
            if (a2 < a1) a2 += 360;
            if (crossing(ppf, ppw, p0, pe, &x)) {
                p0 = ppw = p0m = x;
                inner = true;
            } else if (L >= R) {
                x = p0;
                inner = true;
            }
        }
        std::vector<GeoPoint> outline;
        if (a2 - a1 > 15 && !(wa.turn_start == wa.turn_end)) {
            // The middle of an 18 degree chord lies at cos 9 degrees, about 0.988, of its radius.
            // Dividing the outer radius by it keeps the chords from cutting inside the true arc:
            // 0.60 NM becomes about 0.607. The inner radius is multiplied, which errs to the wide
            // side too.
            const double k = std::cos(kPi / 20.0);
            const double ro = (R + Lmax) / k;
            const double ri = (R - Lmax) * k;
            std::vector<GeoPoint> outer, innerPts;
            const auto point = [&](double theta) {
                outer.push_back(offset(wa.turn_centre, theta, ro));
                if (!inner) innerPts.push_back(offset(wa.turn_centre, theta, ri));
            };
            for (double theta = a1; theta < a2; theta += kArcStepDeg) point(norm360(theta));
            // The end bearing is added separately because the steps rarely hit it: 280 to 320
            // gives 280, 298, 316 and 320.
            point(norm360(a2));
            if (inner) outline.push_back(x);
            else outline = innerPts;
            // The outer points go in backwards so that the outline runs round the area without
            // crossing itself.
            outline.insert(outline.end(), outer.rbegin(), outer.rend());
        } else if (inner && starboard) {
            outline = {x, p0m, ppw, x};
        } else if (inner) {
            outline = {spw, s0m, x, spw};
        } else {
            outline = {spw, s0m, p0m, ppw, spw};
        }
        add(a, true, outline);
    }
    if (!straight) return;
    // 8 .. 12. Corridor pieces of at most 20 NM.
    GeoPoint c0 = p0, c1 = s0;
    GeoPoint current = t0, next = w1;
    double bearing = 0, remaining = 0;
    while (StepAlongLeg(t0, w1, current, next, bearing, kPieceNm, remaining)) {
        double plus = bearing + kPi / 2;
        if (plus >= 2 * kPi) plus -= 2 * kPi;
        double minus = bearing - kPi / 2;
        if (minus < 0) minus += 2 * kPi;
        const GeoPoint c2 = rhumbOffset(next, plus, L);
        const GeoPoint c3 = rhumbOffset(next, minus, L);
        add(a, false, {c0, c1, c2, c3, c0});
        // The end edge of this piece becomes the start edge of the next, leaving no gap between
        // them.
        c0 = c3;
        c1 = c2;
    }
    // The rest of the leg up to w1, and the whole of it when the loop queued nothing.
    add(a, false, {c0, c1, s1, p1, c0});
}

std::vector<GeoPoint> GreatCircleLegPoints(int a) {
    const R_typ& r = *EditedRoute();
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    // While the route is being drawn (state 2) the slot after the last waypoint counts as a leg
    // end too.
    if (a < 0 || a + 1 >= std::max(count, 0) + (r.state == 2 ? 1 : 0) || a + 1 >= kRouteSlots) return {};
    const GeoPoint from = r.wp[static_cast<std::size_t>(a)].pos;
    const GeoPoint to = r.wp[static_cast<std::size_t>(a + 1)].pos;
    double d = 0, b = 0;
    // An empty result makes DrawGreatCircleLeg return false, and DrawRoute then draws the leg with
    // DrawRouteLeg.
    if (InvPosComputation(from, to, &d, &b) != 0 || !(d > 0)) return {};
    // 1000 NM gives 4 pieces of 250 NM; exactly 300 NM already gives 2.
    const int n = static_cast<int>(d / kMaxGreatCirclePieceNm) + 1;
    // A hair more than d / n: a spacing rounded below it would leave a sliver of a fifth piece at the end.
    const double spacing = d / n * (1.0 + 1e-9);
    TGeoPolygone points;
    (void)getOrtodromia_GeoPoint_GeoPoint(from, to, spacing, &points);
    return points;
}

}  // namespace orveld
