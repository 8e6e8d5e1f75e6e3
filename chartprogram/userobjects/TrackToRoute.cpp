/*
 * Makes a route out of the selected track: its points are read into a plane, thinned, and written
 * back as a new route object with waypoints. SimplifyObjectPoints does the database work and
 * SimplifyPolyline the geometry, through a Reducer that serves one run. The reducer splits the
 * line at its farthest point again and again, flags the points to keep, and may shift such a point
 * to suit its neighbours better. The settings in g_reduction are shared, but a Reducer copies them
 * when built, so later changes do not reach it.
 */
#include "chartprogram/userobjects/TrackToRoute.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/PastTrackOptions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orveld {
namespace {

namespace st = isam::status;

constexpr double kRadiansPerDegree = 0.017453292519943295;

PolylineReduction g_reduction;

struct WorkPoint {
    double x = 0;
    double y = 0;
    bool keep = false;
};

// Line thinning in the Douglas-Peucker manner. A segment is a pair of indices into m_points, and a
// point between them that lies beyond the tolerance becomes the end of two shorter segments.
// Indices run round as a ring, so open and closed lines share the same code.
class Reducer {
public:
    Reducer(std::span<const PlanePoint> points, const PolylineReduction& p)
        : m_n(int(points.size())), m_tolerance(p.tolerance), m_relocation(p.relocation),
          m_iterations(p.relocationIterations), m_depthLimit(p.depthLimit) {
        m_points.reserve(points.size());
        for (const PlanePoint& q : points) m_points.push_back({q.x, q.y, false});
        m_segments.assign(std::size_t(m_n) + 1, {0, 0});
    }

    std::vector<PlanePoint> run() {
        const PlanePoint first{m_points.front().x, m_points.front().y};
        const PlanePoint last{m_points.back().x, m_points.back().y};
        // A closed line has no ends to start from, so its lowest and highest points divide the
        // ring into two halves. An open line starts from its first and last points.
        const bool closed = first == last;
        int lowest = 0, highest = 0;
        for (int i = 1; i < m_n; ++i) {
            if (m_points[std::size_t(i)].y < m_points[std::size_t(lowest)].y) lowest = i;
            if (m_points[std::size_t(i)].y > m_points[std::size_t(highest)].y) highest = i;
        }
        if (!closed) {
            m_segments[0] = {0, 0};
            m_points[0].keep = true;
            split(0, m_n - 1, 0, 0);
        } else {
            m_segments[0] = {lowest, lowest};
            m_points[std::size_t(lowest)].keep = true;
            split(lowest, highest, lowest, 0);
        }
        std::vector<PlanePoint> out;
        for (const WorkPoint& w : m_points)
            if (w.keep) out.push_back({w.x, w.y});
        // The scan gives the kept points in their original order; a closed line is closed again by
        // repeating the first of them.
        if (closed && !out.empty()) out.push_back(out.front());
        return out;
    }

private:
    // One pending split: slot c is cut at point i into a to i, which stays in c, and i to b, which
    // goes to the new slot d. The stage tells which half is examined next.
    struct Frame {
        int a, i, b, c, d;
        int stage;
    };

    template <class F>
    void inside(std::pair<int, int> segment, F&& f) const {
        const auto [s, e] = segment;
        // The ends themselves are left out. Neighbours such as 3 and 4 give no points, the pair
        // from the last index to 0 gives none either, and equal ends give every other point.
        for (int i = (s + 1) % m_n; i != e; i = (i + 1) % m_n) f(i);
    }

    static double distanceToSegment(const WorkPoint& p, const WorkPoint& a, const WorkPoint& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const double px = p.x - a.x, py = p.y - a.y;
        if (length2 == 0) return std::hypot(px, py);
        // t is the foot of the perpendicular as a fraction of the segment. From (0,0) to (10,0),
        // the point (5,4) has t = 0.5 and distance 4, while (13,4) has t = 1.3 and is measured to
        // the end, giving 5.
        const double t = (px * dx + py * dy) / length2;
        if (t < 0) return std::hypot(px, py);
        if (t > 1) return std::hypot(p.x - b.x, p.y - b.y);
        return std::fabs(px * dy - py * dx) / std::sqrt(length2);
    }

    // The point inside a segment slot farthest from it beyond the tolerance (the first of equals), or -1.
    std::pair<int, double> farthest(int slot) const {
        const auto [s, e] = m_segments[std::size_t(slot)];
        const WorkPoint& a = m_points[std::size_t(s)];
        const WorkPoint& b = m_points[std::size_t(e)];
        int best = -1;
        double bestDistance = 0;
        inside(m_segments[std::size_t(slot)], [&](int i) {
            const double d = distanceToSegment(m_points[std::size_t(i)], a, b);
            // A point exactly at the tolerance is not reported, so it can be dropped.
            if (d > m_tolerance && (best < 0 || d > bestDistance)) {
                best = i;
                bestDistance = d;
            }
        });
        return {best, best < 0 ? 0.0 : bestDistance};
    }

    // The point's offset from the line through a and m, perpendicular to it.
    static std::pair<double, double> offset(const WorkPoint& p, const WorkPoint& a, const WorkPoint& m) {
        const double dx = m.x - a.x, dy = m.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
        return {p.x - (a.x + t * dx), p.y - (a.y + t * dy)};
    }

    // Both offsets are perpendicular to the same line and therefore parallel, so matching signs in
    // x and y put the points on the same side. Zero counts as positive.
    static bool sameSide(const WorkPoint& p, const WorkPoint& q, const WorkPoint& a, const WorkPoint& m) {
        const auto [px, py] = offset(p, a, m);
        const auto [qx, qy] = offset(q, a, m);
        return (px < 0) == (qx < 0) && (py < 0) == (qy < 0);
    }

    // Judges point e where it stands now, so the caller writes the trial position first. farthest
    // gives 0 when nothing exceeds the tolerance, so both legs pass then, except at a tolerance of
    // 0, where nothing fits.
    bool fits(int s, int e, int t) {
        const int scratch = m_n;
        m_segments[std::size_t(scratch)] = {e, t};
        const double d2 = farthest(scratch).second;
        m_segments[std::size_t(scratch)] = {s, e};
        const double d1 = farthest(scratch).second;
        return m_tolerance > d1 && m_tolerance > d2;
    }

    // Moves point e of segment slot k sideways when the legs beside it then keep the tolerance.
    void relocate(int e, int k) {
        const auto [s, t] = m_segments[std::size_t(k)];
        const int scratch = m_n;
        const WorkPoint a = m_points[std::size_t(s)];
        const WorkPoint b = m_points[std::size_t(t)];
        // A copy, because the trial positions overwrite the point and a failed search has to put
        // it back.
        const WorkPoint m = m_points[std::size_t(e)];
        m_segments[std::size_t(scratch)] = {s, e};
        auto [x1, d1] = farthest(scratch);
        if (x1 < 0) return;
        if (sameSide(m_points[std::size_t(x1)], b, a, m)) d1 = -d1;
        m_segments[std::size_t(scratch)] = {e, t};
        auto [x2, d2] = farthest(scratch);
        if (x2 < 0) return;
        if (sameSide(m_points[std::size_t(x2)], a, m, b)) d2 = -d2;
        if (d1 == 0 && d2 == 0) return;
        const double l1 = std::hypot(m.x - a.x, m.y - a.y);
        const double l2 = std::hypot(m.x - b.x, m.y - b.y);
        if (l1 == 0 || l2 == 0) return;
        const double u1x = (m.x - a.x) / l1, u1y = (m.y - a.y) / l1;
        const double u2x = (m.x - b.x) / l2, u2y = (m.y - b.y) / l2;
        // A positive distance means the outlier lies on the outer side of the corner. For a (0,0),
        // e (10,10), b (20,0) and both distances 3, the sum points along (0,1), away from the
        // corner; with both at -3 it points inward.
        double vx = d1 * u2x + d2 * u1x, vy = d1 * u2y + d2 * u1y;
        const double lv = std::hypot(vx, vy);
        if (lv == 0 || !std::isfinite(lv)) return;
        vx /= lv;
        vy /= lv;
        WorkPoint& p = m_points[std::size_t(e)];
        double step = m_tolerance;
        p.x = m.x + step * vx;
        p.y = m.y + step * vy;
        bool fitted = fits(s, e, t);
        if (!fitted) {
            // Halves the step after a miss and lengthens it by half after a fit: from 100, a miss
            // gives 50, a fit 75, a miss 37.5. All rounds are run and the last one decides.
            for (int n = 0; n < m_iterations; ++n) {
                step = fitted ? step + step * 0.5 : step - step * 0.5;
                p.x = m.x + step * vx;
                p.y = m.y + step * vy;
                fitted = fits(s, e, t);
            }
        }
        if (!fitted) {
            p.x = m.x;
            p.y = m.y;
        }
    }

    // The recursive split, kept on an explicit stack so a long track cannot exhaust the call stack.
    void split(int a0, int i0, int b0, int c0) {
        // Example with points 0 to 4 where 2 is farthest: the first frame sets slot 0 to 0-4 and
        // slot 1 to 4-0, which is empty. The next frame narrows slot 0 to 0-2 and puts 2-4 in slot
        // 2.
        std::vector<Frame> stack{{a0, i0, b0, c0, 0, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.stage == 0) {
                // A frame dropped here does not flag its point, and its segment stays uncut. The
                // second test keeps new slots below m_n, so the scratch slot is never handed out.
                if (m_depth > m_depthLimit || m_top + 1 >= m_n) {
                    stack.pop_back();
                    continue;
                }
                f.d = ++m_top;
                m_points[std::size_t(f.i)].keep = true;
                m_segments[std::size_t(f.d)] = {f.i, f.b};
                m_segments[std::size_t(f.c)] = {f.a, f.i};
                const int e = farthest(f.c).first;
                ++m_depth;
                f.stage = 1;
                if (e >= 0) {
                    if (m_relocation) relocate(e, f.c);
                    // Copied out before the push, which may move the stack's storage and leave f
                    // dangling. For the same reason the stage is set beforehand, and f is fetched
                    // again on the next round.
                    const Frame next{f.a, e, f.i, f.c, 0, 0};
                    stack.push_back(next);
                    continue;
                }
            }
            if (f.stage == 1) {
                const int g = farthest(f.d).first;
                f.stage = 2;
                if (g >= 0) {
                    if (m_relocation) relocate(g, f.d);
                    const Frame next{f.i, g, f.b, f.d, 0, 0};
                    stack.push_back(next);
                    continue;
                }
            }
            --m_depth;
            stack.pop_back();
        }
    }

    int m_n;
    std::vector<WorkPoint> m_points;
    std::vector<std::pair<int, int>> m_segments;   // slot m_n is the scratch slot
    int m_top = 0;
    int m_depth = 0;
    double m_tolerance;
    bool m_relocation;
    int m_iterations;
    int m_depthLimit;
};

// Truncated toward zero; a value next to a whole unit (a point that was not moved, seen through the plane
// conversion) is that unit.
std::int32_t toUnits(double v) {
    const double nearest = std::round(v);
    if (std::fabs(v - nearest) < kRecordUnitSnap) v = nearest;
    if (!std::isfinite(v)) return 0;
    // Held to the 32-bit range before the cast, which would be undefined outside it.
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

// The points returned need not all be input points, since relocation can shift them; the two ends
// of an open line stay in place.
std::vector<PlanePoint> SimplifyPolyline(std::span<const PlanePoint> points, int& keptCount, double tolerance) {
    if (points.size() < 2) {
        keptCount = int(points.size());
        return {points.begin(), points.end()};
    }
    // These three settings are overwritten on every call, so only the depth limit set through
    // polylineReduction() carries over. Inputs of fewer than two points return before this.
    g_reduction.relocation = true;
    g_reduction.relocationIterations = 10;
    g_reduction.tolerance = tolerance;
    Reducer reducer(points, g_reduction);
    std::vector<PlanePoint> out = reducer.run();
    keptCount = int(out.size());
    return out;
}

PolylineReduction& polylineReduction() { return g_reduction; }

bool SimplifyObjectPoints() {
    ObjectDatabase& db = objectDatabase();
    const UserObjectRecord track = db.records().selectedObject;
    const std::uint32_t id = track.id();
    // The stored count caps the read below, so a track whose count is 0, as SaveTrackPosition
    // leaves it, yields no points and the function returns false.
    const int n = track.pointCount();
    // The latitude is cut to whole degrees, 53.7 to 53. One c serves the whole track, and
    // multiplying by it when storing undoes the division made when reading.
    const double phi0 = std::trunc(recordUnitsToDegrees(track.firstLatitude())) * kRadiansPerDegree;
    const double c = std::cos(phi0);

    std::vector<PlanePoint> points;
    points.reserve(std::size_t(std::max(n, 0)));
    UserPointRecord p;
    for (isam::Status s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), p.bytes);
         s == st::kOk && p.owner() == id && int(points.size()) < n; s = isam::IsamNextRecord(kPointIndex, p.bytes))
        points.push_back({p.longitude() / c, double(p.latitude())});
    if (points.size() < 2) return false;

    int kept = 0;
    const std::vector<PlanePoint> route = SimplifyPolyline(points, kept, settingsImage().get(PastTrackFields::TrackToRouteMaxDev) * 100.0);

    const std::uint32_t routeId = db.AllocateObjectId(kObjectRoute);
    if (routeId == 0) return false;
    const auto now = static_cast<std::uint32_t>(db.now());
    UserObjectRecord& r = db.records().object;
    r.clear();
    r.setKind(kObjectRoute);
    r.setId(routeId);
    r.setFirstLatitude(toUnits(route.front().y));
    r.setFirstLongitude(toUnits(route.front().x * c));
    r.setCreationTime(now);
    r.setType(2);
    EditedRoute()->id = routeId;
    // Added before the points, so a failure here leaves no waypoints without an object.
    if (db.AddObjectRecordStepping(r) != st::kOk) return false;

    isam::IsamBeginTransaction();
    // A longer result is cut at its end: the first kMaxRouteWaypoints points are stored and the
    // rest of the track is left out.
    const int stored = std::min(kept, kMaxRouteWaypoints);
    for (int j = 0; j < stored; ++j) {
        UserPointRecord& q = db.records().point;
        q.clear();
        q.setOwner(routeId);
        q.setSequence(static_cast<std::uint16_t>(j + 1));
        q.setLatitude(toUnits(route[std::size_t(j)].y));
        q.setLongitude(toUnits(route[std::size_t(j)].x * c));
        q.setTime(now);
        db.SavePointRecord();
    }
    isam::IsamCommitTransaction();
    return true;
}

void resetTrackToRouteForTesting() {
    g_reduction = PolylineReduction{};
}

}  // namespace orveld
