/*
 * Turns geometry into integer screen points cut to a window, and records which edge each stretch
 * of points came from. GetClippedMetrics picks a point buffer and passes the geometry to Clip,
 * which branches on its type: lines are cut segment by segment, while face rings pass through four
 * chained border stages. Both append to one flat point buffer and to two lists in the workspace,
 * runs (polylines) and chains (stretches of a run). BuildMetrics later walks these in the same
 * order, so the chain counts of a run must add up to its count. SetRect has to set the window
 * before any step that tests against it.
 */
#include "chartprogram/catalogue/CGeoClipper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "chartprogram/catalogue/CMetricsEntry.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::catalogue {

namespace {

using chartengine::GeoProjection;
using chartengine::TMapMetrics;

// Open ends for the two copies of a split rectangle: each copy runs from its real edge out to one
// of these, so the window test on that side passes for ordinary windows.
constexpr std::int32_t kWrapRight = 0x7FFFFFFE;
constexpr std::int32_t kWrapLeft = -0x7FFFFFFE;
// Inner points of an edge longer than this are all different in practice: they are projected without looking
// for them among the points projected last.
constexpr std::int32_t kRememberedInnerPoints = 8;

// Converting an out-of-range or NaN floating value to an integer is undefined behaviour, so both
// are settled before the cast: NaN gives 0 and values beyond the range stick to its ends.
std::int32_t clampToInt(long double v)
{
    // NaN is the one value that differs from itself.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0L) return INT32_MAX;
    if (v <= -2147483648.0L) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t roundToInt(long double v) { return clampToInt(std::round(static_cast<double>(v))); }

ScreenPoint projectPoint(const GeoProjection& projection, GeoPoint g)
{
    const chartengine::PlanePoint p = projection.GeoToPlane(g);
    return {roundToInt(p.x), roundToInt(p.y)};
}

struct ScreenRect {
    std::int32_t left = 0, ymin = 0, right = 0, ymax = 0;
};

// The projection of a geographic rectangle from its south-west and north-east corners projected: left and right
// as they fall (right may lie left of left for a rectangle over the projection's wrap).
ScreenRect toScreen(ScreenPoint a, ScreenPoint b) { return {a.x, std::min(a.y, b.y), b.x, std::max(a.y, b.y)}; }

void check(com::HRESULT hr)
{
    if (com::failed(hr)) throw com::HResultError(hr);
}

// An empty result (as TMapMetrics__clear leaves it) that keeps its arrays' room for the next object drawn.
void clearResult(TMapMetrics& m)
{
    m.kind = 0;
    m.point = {};
    m.partCount = 0;
    m.counts.clear();
    m.points.clear();
    m.chainCounts.clear();
    m.chains.clear();
    m.userData = {};
    m.pointValues.clear();
    m.cover = {};
}

// Nodes and 3D points are tested here in geographic coordinates, so they need no projected window.
bool anyRectContains(const GeoCover& cover, GeoPoint p)
{
    for (const GeoRect& r : cover.rects())
        if (cross__GeoPoint_GeoRect(p, r)) return true;
    return false;
}

}  // namespace

CGeoClipper::CGeoClipper(std::uint32_t flags, void* buffer, std::size_t bufferBytes, std::uint32_t tolerance)
    : CGeoClipper(flags, buffer, bufferBytes, tolerance, nullptr)
{
}

// Lends the workspace under its busy mark. A clip started while another one of this thread is
// running gets null and stays in its own vectors, so it can't overwrite the lists the outer clip
// is still filling. Whoever borrows must clear busy.
CGeoClipper::Workspace* CGeoClipper::borrowThreadWorkspace()
{
    thread_local Workspace workspace;
    if (workspace.busy) return nullptr;
    workspace.busy = true;
    return &workspace;
}

ScreenPoint CGeoClipper::project(const GeoProjection& projection, GeoPoint g) const
{
    // The count runs on past the table's size, so it is capped here to the slots that are filled.
    const std::uint32_t known = std::min<std::uint32_t>(m_projectedCount, std::size(m_projected));
    for (std::uint32_t i = 0; i < known; ++i)
        if (m_projected[i].geo == g) return m_projected[i].screen;
    const ScreenPoint s = projectPoint(projection, g);
    // The four slots are used in rotation: the fifth point that wasn't found overwrites slot 0.
    // Clip sets the count back to 0, since points remembered from another projection would be
    // wrong.
    m_projected[m_projectedCount++ % std::size(m_projected)] = {g, s};
    return s;
}

CGeoClipper::Window CGeoClipper::windowOf(const GeoProjection& projection, const GeoRect& clip)
{
    Workspace& w = *m_work;
    // The stored window is reused while both the projection's parameters and the clip rectangle
    // are equal to those it was made from. An invalid projection bypasses it and is projected
    // afresh each time.
    if (!w.windowKnown || !projection.IsValid() || !(w.windowInit == projection.GetInit()) || !(w.windowClip == clip)) {
        const ScreenRect s = toScreen(projectPoint(projection, {clip.lon1, clip.lat1}), projectPoint(projection, {clip.lon2, clip.lat2}));
        w.window[0] = s.left;
        w.window[1] = s.ymin;
        w.window[2] = s.right;
        w.window[3] = s.ymax;
        w.windowKnown = projection.IsValid();
        w.windowInit = projection.GetInit();
        w.windowClip = clip;
    }
    return {w.window[0], w.window[1], w.window[2], w.window[3]};
}

// Eight bytes hold one ScreenPoint, and a remainder is lost: 100 bytes give 12 points. With an
// allocator the clipper also takes over the buffer, which the destructor hands to Free.
CGeoClipper::CGeoClipper(std::uint32_t flags, void* buffer, std::size_t bufferBytes, std::uint32_t tolerance, ClipAllocator* allocator)
    : m_flags(flags), m_allocator(allocator), m_capacity(static_cast<std::int32_t>(std::min<std::size_t>(bufferBytes / 8, INT32_MAX))),
      m_points(static_cast<ScreenPoint*>(buffer)), m_tolerance(tolerance)
{
    if (!m_points) m_capacity = 0;
}

// Without an allocator the buffer stays the caller's and must outlive the clipper.
CGeoClipper::~CGeoClipper()
{
    if (m_allocator && m_points) m_allocator->Free(m_points);
}

// Claims n slots at the end of the buffer without filling them. The caller must store its points
// there before anything reads them.
void CGeoClipper::Reserve(std::int32_t n, std::int32_t* firstIndex)
{
    if (n < 0) throw com::HResultError(com::E_OUTOFMEMORY);
    const std::int64_t want = std::int64_t(m_count) + n;
    // The test is >= so that one slot stays free after each reservation; write relies on it to
    // store a point before reserving. A buffer of 12 points therefore holds 11 unless it can grow.
    if (want >= m_capacity) {
        // Grows in steps of 256 points to a size above the need: 255 gives 256, while 256 gives
        // 512.
        const std::int64_t grown = (want / 256 + 1) * 256;
        // The limit of 2^28 points keeps the size below 2^31 bytes. Grow must carry over the
        // points already stored, because m_count and the recorded runs still refer to them.
        void* bigger = m_allocator && grown < (std::int64_t(1) << 28) ? m_allocator->Grow(m_points, static_cast<std::size_t>(grown) * 8) : nullptr;
        if (!bigger) throw com::HResultError(com::E_OUTOFMEMORY);
        m_points = static_cast<ScreenPoint*>(bigger);
        m_capacity = static_cast<std::int32_t>(grown);
    }
    if (firstIndex) *firstIndex = m_count;
    m_count = static_cast<std::int32_t>(want);
}

// Makes all four stages forget the ring before. Any index but -1 also moves the write position
// there, so points stored from that index on are given up.
void CGeoClipper::BeginChain(std::int32_t startIndex)
{
    std::fill(std::begin(m_firstPending), std::end(m_firstPending), 1);
    std::fill(std::begin(m_closing), std::end(m_closing), 0);
    if (startIndex == -1) return;
    if (startIndex < 0 || startIndex >= m_capacity) throw com::HResultError(com::E_OUTOFMEMORY);
    m_count = startIndex;
    // Points before this index belong to earlier chains, and output doesn't compare new points
    // with them.
    m_chainStart = startIndex;
}

void CGeoClipper::SetRect(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax, std::int32_t startIndex)
{
    m_xmin = xmin;
    m_ymin = ymin;
    m_xmax = xmax;
    m_ymax = ymax;
    BeginChain(startIndex);
}

void CGeoClipper::write(ScreenPoint p)
{
    if (m_count >= m_capacity) throw com::HResultError(com::E_OUTOFMEMORY);
    m_points[m_count] = p;
    // Called after the store because it may move the buffer. Until then m_count still names the
    // slot just filled.
    Reserve(1, nullptr);
}

void CGeoClipper::output(ScreenPoint p)
{
    // Rounding and corner crossings often give the same pixel twice in a row, so a repeat is
    // dropped, but only within the current chain.
    if (m_count > m_chainStart && m_points[m_count - 1] == p) return;
    write(p);
}

// Sutherland-Hodgman clipping, one point at a time: stage k cuts against one border and passes
// what remains to stage k + 1, and the last stage writes. No list is kept between stages, just the
// first and the previous point of each, so points must arrive in ring order and ClosePolygon must
// follow.
void CGeoClipper::stage(int k, ScreenPoint p)
{
    // Kept side and crossing of each stage's boundary: y >= ymin, x <= xmax, y <= ymax, x >= xmin.
    const auto kept = [&](ScreenPoint q) {
        switch (k) {
        case 0: return q.y >= m_ymin;
        case 1: return q.x <= m_xmax;
        case 2: return q.y <= m_ymax;
        default: return q.x >= m_xmin;
        }
    };
    // Called when the two points lie on different sides of the border, so the divisor can't be 0.
    // With xmax 100, going from (90, 0) to (110, 20) gives (100, 10).
    const auto crossing = [&](ScreenPoint prev, ScreenPoint q) {
        // Differences of 32-bit values can need 33 bits, and their product could overflow a 64-bit
        // integer.
        const long double px = prev.x, py = prev.y, x = q.x, y = q.y;
        switch (k) {
        case 0: return ScreenPoint{roundToInt((x - px) * (m_ymin - py) / (y - py) + px), m_ymin};
        case 1: return ScreenPoint{m_xmax, roundToInt((y - py) * (m_xmax - px) / (x - px) + py)};
        case 2: return ScreenPoint{roundToInt((x - px) * (m_ymax - py) / (y - py) + px), m_ymax};
        default: return ScreenPoint{m_xmin, roundToInt((y - py) * (m_xmin - px) / (x - px) + py)};
        }
    };
    const auto pass = [&](ScreenPoint q) {
        if (k < 3) stage(k + 1, q);
        else output(q);
    };
    // The first point has no predecessor and so no crossing. It is kept for the closing edge of
    // this stage, which may differ from the ring's first point in later stages.
    if (m_firstPending[k]) {
        m_first[k] = p;
        m_firstPending[k] = 0;
    } else if (kept(m_previous[k]) != kept(p)) {
        pass(crossing(m_previous[k], p));
    }
    // The closing point is this stage's own first point, which was handled when it arrived. Just
    // the crossing on the way back to it was still due, and that has been passed on above.
    if (m_closing[k]) {
        if (k < 3) {
            // Set after the crossing went through, since the next stage must take that crossing as
            // an ordinary point before it closes.
            m_closing[k + 1] = 1;
            stage(k + 1, m_first[k + 1]);
        }
        return;
    }
    // Remembered even when it lies outside, because the next point's crossing is computed from it.
    m_previous[k] = p;
    if (kept(p)) pass(p);
}

void CGeoClipper::AddPoint(std::int32_t x, std::int32_t y) { stage(0, {x, y}); }

void CGeoClipper::ClosePolygon()
{
    // A ring that received no points has nothing to close, and m_first would hold a point of an
    // earlier ring.
    if (!m_firstPending[0]) {
        m_closing[0] = 1;
        stage(0, m_first[0]);
    }
    // Leaves the stages ready for the next ring, which starts behind the points written so far.
    BeginChain(m_count);
}

// Moves one outer end per step onto a border and codes it again. In a window of 0 to 10 on both
// axes, (-5, 0)-(5, 10) has its first end at x = 0, y = 10 * 5 / 10 = 5 after one step, and (0,
// 5)-(5, 10) is visible.
bool CGeoClipper::ClipSegment(std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) const
{
    const auto code = [&](std::int32_t x, std::int32_t y) {
        int c = 0;
        if (x < m_xmin) c |= 1;
        else if (x > m_xmax) c |= 2;
        if (y < m_ymin) c |= 8;
        else if (y > m_ymax) c |= 4;
        return c;
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    // Each step puts one end on a window border; rounding cannot make it take more than a few.
    for (int step = 0; step < 16; ++step) {
        if ((c0 | c1) == 0) return true;
        // Both ends lie beyond the same border. Past this test the ends differ in the coordinate
        // being cut, so the divisions below can't be by 0.
        if (c0 & c1) return false;
        const bool first = c0 != 0;
        const int c = first ? c0 : c1;
        const long double ax = x0, ay = y0, bx = x1, by = y1;
        std::int32_t x = 0, y = 0;
        if (c & 1) {
            x = m_xmin;
            y = roundToInt((by - ay) * (x - ax) / (bx - ax) + ay);
        } else if (c & 2) {
            x = m_xmax;
            y = roundToInt((by - ay) * (x - ax) / (bx - ax) + ay);
        } else if (c & 8) {
            y = m_ymin;
            x = roundToInt((bx - ax) * (y - ay) / (by - ay) + ax);
        } else {
            y = m_ymax;
            x = roundToInt((bx - ax) * (y - ay) / (by - ay) + ax);
        }
        if (first) {
            x0 = x;
            y0 = y;
            c0 = code(x0, y0);
        } else {
            x1 = x;
            y1 = y;
            c1 = code(x1, y1);
        }
    }
    return false;
}

void CGeoClipper::addChain(std::uint32_t count, std::uint32_t flags, CEdge* edge)
{
    // Id and user data start out empty and stay so for stretches without an edge, such as closing
    // pieces.
    Chain c{count, flags, {}, {}};
    if (edge) {
        (void)edge->GetId(&c.id);
        if (edge->GetUserData(c.userData.data(), 8) != com::S_OK) c.userData = {};
    }
    m_work->chains.push_back(c);
}

namespace {

}  // namespace

// The edge's points projected into run (only the two ends when endsOnly is set).
void CGeoClipper::projectEdge(const GeoProjection& projection, CEdge& edge, bool endsOnly, std::vector<ScreenPoint>& run) const
{
    std::int32_t inner = 0;
    if (!endsOnly) check(edge.GetInnerCount(&inner));
    if (inner < 0) inner = 0;
    GeoPoint first, last;
    check(edge.GetFirstPoint(&first));
    check(edge.GetLastPoint(&last));
    run.clear();
    // The two extra places are for the ends, which are pushed even if the edge has no inner
    // points. A run thus has at least two points, and callers use front and back without a check.
    run.reserve(static_cast<std::size_t>(inner) + 2);
    run.push_back(project(projection, first));
    if (inner > 0) {
        const GeoPoint* points = nullptr;
        check(edge.GetInnerPoints(&points));
        // Short edges such as rectangle sides tend to repeat corners and look them up; for long
        // ones the search would cost more than it saves.
        if (points)
            for (std::int32_t i = 0; i < inner; ++i)
                run.push_back(inner <= kRememberedInnerPoints ? project(projection, points[i]) : projectPoint(projection, points[i]));
    }
    run.push_back(project(projection, last));
}

// The screen copies of a geographic rectangle (two over the projection's wrap), each with the window test.
struct CGeoClipper::Copies {
    ScreenRect rects[2];
    bool skip[2] = {false, false};
    int count = 1;
};

// A rectangle from x = 900 to x = -900 becomes one copy from 900 to the right and one from the
// left to -900. Uses the window set by SetRect, so that call has to come first.
CGeoClipper::Copies CGeoClipper::copiesOf(const GeoProjection& projection, const GeoRect& r) const
{
    Copies c;
    const ScreenRect s = toScreen(project(projection, {r.lon1, r.lat1}), project(projection, {r.lon2, r.lat2}));
    if (s.right < s.left) {
        c.count = 2;
        c.rects[0] = {s.left, s.ymin, kWrapRight, s.ymax};
        c.rects[1] = {kWrapLeft, s.ymin, s.right, s.ymax};
    } else {
        c.rects[0] = s;
    }
    for (int i = 0; i < c.count; ++i) {
        const ScreenRect& q = c.rects[i];
        // Strict comparisons: a copy that just touches the window's border is still clipped.
        c.skip[i] = q.left > m_xmax || q.right < m_xmin || q.ymin > m_ymax || q.ymax < m_ymin;
    }
    return c;
}

void CGeoClipper::prepareRun(const GeoProjection& projection, CEdge& edge, bool endsOnly, const Copies& copies, int copy,
                             std::vector<ScreenPoint>& run) const
{
    // Projected again for each copy, because the previous copy's moves, thinning and reversal have
    // changed the run.
    projectEdge(projection, edge, endsOnly, run);
    if (copies.count == 2) {
        // Points beyond the copy's side of the wrap go outside the window, past its far border, so that only the
        // crossings of the border stay visible.
        const ScreenRect& r = copies.rects[copy];
        for (ScreenPoint& p : run) {
            // With a window from -100 to 100 and a left edge at 80, a point at -95 goes to 100 +
            // |-100 + 95| = 105, just beyond the right border. Left in place, it would draw a line
            // right across the window.
            if (copy == 0 && p.x < r.left) p.x = clampToInt(static_cast<long double>(m_xmax) + std::abs(static_cast<long double>(m_xmin) - p.x));
            else if (copy == 1 && p.x > r.right) p.x = clampToInt(static_cast<long double>(m_xmin) - std::abs(static_cast<long double>(m_xmax) - p.x));
        }
    }
    // Thinned in the edge's stored direction, before callers reverse the run, so an edge keeps the
    // same points whichever way it is read.
    if (!(m_flags & kClipKeepAllPoints))
        run.resize(static_cast<std::size_t>(ThinPoints(run.data(), static_cast<std::int32_t>(run.size()), false, nullptr, m_tolerance)));
}

// Returns the number of points added. Each visible piece becomes one run with exactly one chain of
// equal length.
std::int32_t CGeoClipper::ClipLines(const GeoProjection& projection, const GeoRect& clip, CMetrics& geometry, std::int32_t start)
{
    const Window window = windowOf(projection, clip);
    SetRect(window.left, window.ymin, window.right, window.ymax, start);
    const std::int32_t before = m_count;
    std::vector<ScreenPoint>& run = m_work->run;
    CEdge* edge = nullptr;
    com::HRESULT hr = geometry.GetFirstEdge(&edge);
    check(hr);
    for (; hr == com::S_OK && edge; hr = geometry.GetNextEdge(&edge)) {
        GeoRect er;
        check(edge->GetRect(&er));
        if (!cross__GeoRect_GeoRect(er, clip)) continue;
        const Copies copies = copiesOf(projection, er);
        const bool backward = !edge->IsForward();
        std::uint32_t flags = backward ? 1u : 0u;
        if (!edge->IsFlag8Clear()) flags |= 8;
        if (!edge->IsFlag4Clear()) flags |= 4;
        for (int copy = 0; copy < copies.count; ++copy) {
            // A skipped copy writes nothing, so it needs neither run nor chain.
            if (copies.skip[copy]) continue;
            prepareRun(projection, *edge, false, copies, copy, run);
            if (backward) std::reverse(run.begin(), run.end());
            // An edge wholly within the clip rectangle is copied as it is. Edges split over the
            // wrap are excluded, since their points may have been moved outside the window.
            const bool contained = copies.count == 1 && include__GeoRect_GeoRect(er, clip);
            if (contained) {
                std::int32_t first = 0;
                const auto n = static_cast<std::int32_t>(run.size());
                Reserve(n, &first);
                std::copy(run.begin(), run.end(), m_points + first);
                addRun(static_cast<std::uint32_t>(n));
                addChain(static_cast<std::uint32_t>(n), flags, edge);
                continue;
            }
            std::int32_t pieceStart = m_count;
            for (std::size_t i = 0; i + 1 < run.size(); ++i) {
                std::int32_t x0 = run[i].x, y0 = run[i].y, x1 = run[i + 1].x, y1 = run[i + 1].y;
                if (!ClipSegment(x0, y0, x1, y1)) continue;
                // Each visible segment writes its start alone, because an unmoved end is the start
                // of the next segment and would otherwise appear twice.
                write({x0, y0});
                const bool moved = x1 != run[i + 1].x || y1 != run[i + 1].y;
                // The piece ends with the line itself or where clipping moved the end. For x = 0,
                // 5, 20 in a window up to 10, this writes 0, then 5 and 10, and records one piece
                // of three points.
                if (i + 2 == run.size() || moved) {
                    write({x1, y1});
                    const auto n = static_cast<std::uint32_t>(m_count - pieceStart);
                    addRun(n);
                    addChain(n, flags, edge);
                    pieceStart = m_count;
                }
            }
        }
    }
    // The loop also stops on a failure code, which must not pass for the end of the list.
    check(hr);
    return m_count - before;
}

// Builds one run per visible ring and copy, made of a chain for each edge that left points plus
// chains for closing. Points must enter the stages in ring order, so edges outside the window take
// part as well.
std::int32_t CGeoClipper::ClipFaces(const GeoProjection& projection, const GeoRect& clip, CMetrics& geometry, std::int32_t start)
{
    const Window window = windowOf(projection, clip);
    SetRect(window.left, window.ymin, window.right, window.ymax, start);
    const std::int32_t before = m_count;
    std::vector<ScreenPoint>& run = m_work->run;
    CFace* face = nullptr;
    com::HRESULT hr = geometry.GetFirstFace(&face);
    check(hr);
    for (; hr == com::S_OK && face; hr = geometry.GetNextFace(&face)) {
        GeoRect fr;
        const com::HRESULT rectResult = face->GetRect(&fr);
        check(rectResult);
        if (rectResult == com::S_FALSE || fr.lat2 < fr.lat1) {
            // A face without a ring covers the whole window.
            const ScreenPoint corners[5] = {{m_xmin, m_ymin}, {m_xmin, m_ymax}, {m_xmax, m_ymax}, {m_xmax, m_ymin}, {m_xmin, m_ymin}};
            // Written directly, not through output, so the five points announced to addChain and
            // addRun are there even if the window has shrunk to a line and corners coincide.
            for (const ScreenPoint& c : corners) write(c);
            addChain(5, 0x1C, nullptr);
            addRun(5);
            // Moves the chain start behind the corners, so the next ring's first point isn't
            // dropped for equalling the last corner.
            BeginChain(m_count);
            continue;
        }
        if (!cross__GeoRect_GeoRect(fr, clip)) continue;
        const Copies copies = copiesOf(projection, fr);
        for (int copy = 0; copy < copies.count; ++copy) {
            if (copies.skip[copy]) continue;
            CRing* ring = nullptr;
            com::HRESULT rr = face->GetFirstRing(&ring);
            check(rr);
            for (; rr == com::S_OK && ring; rr = face->GetNextRing(&ring)) {
                const std::int32_t ringStart = m_count;
                BeginChain(ringStart);
                const bool ringFlag2 = !ring->IsFlag2Clear();
                std::uint32_t flags = 0;
                CEdge* edge = nullptr;
                com::HRESULT er = ring->GetFirstEdge(&edge);
                check(er);
                for (; er == com::S_OK && edge; er = ring->GetNextEdge(&edge)) {
                    GeoRect edgeRect;
                    check(edge->GetRect(&edgeRect));
                    const bool inside = cross__GeoRect_GeoRect(edgeRect, clip);
                    const bool contained = copies.count == 1 && inside && include__GeoRect_GeoRect(edgeRect, clip);
                    flags = inside ? 0u : 4u;
                    // An edge whose rectangle misses the window is reduced to its two ends. It
                    // can't show inside, but its ends still lead the outline around the window's
                    // corners.
                    prepareRun(projection, *edge, !inside, copies, copy, run);
                    const bool backward = !edge->IsForward();
                    if (backward) {
                        std::reverse(run.begin(), run.end());
                        flags |= 1;
                    }
                    const std::int32_t edgeStart = m_count;
                    AddPoint(run.front().x, run.front().y);
                    if (run.size() > 2) {
                        // Inner points of a contained edge would pass all four stages unchanged,
                        // so they are copied past them. The stages still have the front point as
                        // their previous one, and as the back point is inside too, no crossing is
                        // missed.
                        if (contained) {
                            std::int32_t first = 0;
                            Reserve(static_cast<std::int32_t>(run.size() - 2), &first);
                            std::copy(run.begin() + 1, run.end() - 1, m_points + first);
                        } else {
                            for (std::size_t i = 1; i + 1 < run.size(); ++i) AddPoint(run[i].x, run[i].y);
                        }
                    }
                    AddPoint(run.back().x, run.back().y);
                    // Counts what this edge added to the buffer, including crossings that belong
                    // to its first point. It can be 0, in which case no chain is recorded.
                    const std::int32_t produced = m_count - edgeStart;
                    if (produced > 0) {
                        if (!edge->IsFlag8Clear()) flags |= 8;
                        // Still at the ring's start means that no earlier edge of this ring left a
                        // point.
                        if (edgeStart == ringStart) flags |= 16;
                        if (ringFlag2) flags |= 2;
                        if (!edge->IsFlag4Clear()) flags |= 4;
                        addChain(static_cast<std::uint32_t>(produced), flags, edge);
                    }
                }
                check(er);
                flags = (flags & 2) | 4;
                // Closing may add crossings between the last and first points. They come from no
                // edge and get a chain of their own, so the chain counts still add up to the run.
                const std::int32_t closeStart = m_count;
                ClosePolygon();
                if (m_count > closeStart) addChain(static_cast<std::uint32_t>(m_count - closeStart), flags, nullptr);
                const std::int32_t points = m_count - ringStart;
                // The stages don't repeat the first point when closing, so it is added here unless
                // the last point already equals it. A ring cut down to a single point gets that
                // point twice.
                if (points > 0 && (points < 2 || !(m_points[m_count - 1] == m_points[ringStart]))) {
                    write(m_points[ringStart]);
                    BeginChain(m_count);
                    addChain(1, flags, nullptr);
                }
                if (m_count > ringStart) addRun(static_cast<std::uint32_t>(m_count - ringStart));
                BeginChain(m_count);
            }
            check(rr);
        }
    }
    check(hr);
    return m_count - before;
}

// Cuts the flat buffer into parts: for each run it takes chains until their counts fill it, while
// source moves through the points without going back. A run of 7 with chains of 4 and 3 gives one
// part with two chain entries.
com::HRESULT CGeoClipper::BuildMetrics(TMapMetrics& result)
{
    try {
        result.partCount = static_cast<std::int32_t>(m_work->runs.size());
        result.counts.assign(m_work->runs.size(), 0);
        result.chainCounts.assign(m_work->runs.size(), 0);
        result.chains.clear();
        result.chains.reserve(m_work->chains.size());
        result.points.clear();
        result.points.reserve(static_cast<std::size_t>(m_count));
        std::size_t chain = 0;
        std::int32_t source = 0;
        for (std::size_t i = 0; i < m_work->runs.size(); ++i) {
            std::uint32_t taken = 0;
            while (taken < m_work->runs[i].count && chain < m_work->chains.size()) {
                const Chain& c = m_work->chains[chain++];
                // An empty chain covers no points and would only add an entry without length.
                if (c.count == 0) continue;
                const std::uint32_t n = std::min(c.count, m_work->runs[i].count - taken);
                for (std::uint32_t k = 0; k < n && source < m_count; ++k, ++source)
                    result.points.push_back({static_cast<double>(m_points[source].x), static_cast<double>(m_points[source].y)});
                result.chains.push_back({n, c.flags, c.id, c.userData});
                ++result.chainCounts[i];
                taken += n;
            }
            result.counts[i] = static_cast<std::int32_t>(taken);
        }
        chartengine::TMapMetrics__calcCover(result);
    } catch (const std::bad_alloc&) {
        chartengine::TMapMetrics__clear(result);
        return com::E_OUTOFMEMORY;
    }
    return com::S_OK;
}

// Resets the workspace lists, clips by type and builds the result. Types 2 and 3 need the buffer;
// nodes and 3D points go straight into the result.
com::HRESULT CGeoClipper::Clip(const GeoProjection& projection, const GeoCover& cover, CMetrics& geometry, TMapMetrics& result)
{
    if (result.kind != 0) clearResult(result);
    GeoRect bounds;
    const std::uint8_t coverFlags = cover.calc(bounds);
    std::int32_t type = 0;
    const com::HRESULT typeResult = geometry.GetType(&type);
    if (com::failed(typeResult)) return typeResult;
    // Set after clearing, which puts kind back to 0.
    result.kind = type;
    m_projectedCount = 0;
    m_work->runs.clear();
    m_work->chains.clear();
    switch (type) {
    case 0: return com::S_OK;
    case 1: {
        CNode* node = nullptr;
        GeoPoint position;
        if (geometry.GetNode(&node) != com::S_OK || !node || node->GetPosition(&position) != com::S_OK) return com::S_FALSE;
        if (!anyRectContains(cover, position)) return com::S_FALSE;
        const chartengine::PlanePoint p = projection.GeoToPlane(position);
        result.point = {static_cast<double>(roundToInt(p.x)), static_cast<double>(roundToInt(p.y))};
        if (node->GetUserData(result.userData.data(), 8) != com::S_OK) result.userData = {};
        chartengine::TMapMetrics__calcCover(result);
        return com::S_OK;
    }
    case 2:
    case 3: {
        if (m_allocator) m_allocator->Begin();
        com::HRESULT failure = com::S_OK;
        std::int32_t total = 0;
        try {
            // A cover of one rectangle that doesn't cross the antimeridian can use its bounds.
            // Otherwise each rectangle is clipped by itself, and an edge reaching into several
            // yields pieces for each.
            const bool plain = (coverFlags & GeoCover::kSingle) && !(coverFlags & (GeoCover::kSeveral | GeoCover::kAcrossAntimeridian));
            if (plain) {
                total = type == 2 ? ClipLines(projection, bounds, geometry, 0) : ClipFaces(projection, bounds, geometry, 0);
            } else {
                // Starting at m_count makes the points of each rectangle follow those of the one
                // before.
                for (const GeoRect& r : cover.rects())
                    total += type == 2 ? ClipLines(projection, r, geometry, m_count) : ClipFaces(projection, r, geometry, m_count);
            }
        } catch (const com::HResultError& e) {
            failure = e.code();
        } catch (...) {
            // Running out of memory in the workspace vectors also lands here and is reported as
            // E_FAIL, unlike a full point buffer, which keeps its own code.
            failure = com::E_FAIL;
        }
        // Reached after success and failure alike, since the exceptions have become codes by now,
        // so each Begin has its End.
        if (m_allocator) m_allocator->End();
        if (com::failed(failure) || total == 0) {
            m_work->runs.clear();
            m_work->chains.clear();
            clearResult(result);
            return com::failed(failure) ? failure : com::S_FALSE;
        }
        const com::HRESULT built = BuildMetrics(result);
        m_work->runs.clear();
        m_work->chains.clear();
        return built;
    }
    case 6: {
        std::int32_t n = 0;
        const com::HRESULT hr = geometry.GetPoint3DCount(&n);
        if (com::failed(hr)) return hr;
        try {
            // Room for all n points is made inside the try. The loop below adds at most n, so its
            // push_back calls don't reallocate outside it.
            result.points.reserve(static_cast<std::size_t>(std::max(n, 0)));
            result.pointValues.reserve(static_cast<std::size_t>(std::max(n, 0)));
        } catch (const std::bad_alloc&) {
            return com::E_OUTOFMEMORY;
        }
        const GeoPoint* point = nullptr;
        std::uint8_t value[8] = {};
        for (com::HRESULT pr = geometry.GetFirstPoint3D(&point, value); pr == com::S_OK && point; pr = geometry.GetNextPoint3D(&point, value)) {
            if (!anyRectContains(cover, *point) || static_cast<std::int32_t>(result.points.size()) >= n) continue;
            const ScreenPoint s = projectPoint(projection, *point);
            result.points.push_back({static_cast<double>(s.x), static_cast<double>(s.y)});
            std::array<std::uint8_t, 8> v;
            std::memcpy(v.data(), value, 8);
            result.pointValues.push_back(v);
        }
        if (result.points.empty()) {
            chartengine::TMapMetrics__clear(result);
            return com::S_FALSE;
        }
        // Each point is a part of its own, and pointValues holds its 8 bytes at the same index.
        result.partCount = static_cast<std::int32_t>(result.points.size());
        chartengine::TMapMetrics__calcCover(result);
        return com::S_OK;
    }
    default:
        return com::E_UNEXPECTED;
    }
}

// Works in place in one pass, measuring from the last kept point, so a slow drift still adds up.
// With x = 0, 1, 2, 3, 4 and tolerance 2, forward keeps 0, 3, 4 and backward keeps 0, 1, 4.
std::int32_t ThinPoints(ScreenPoint* points, std::int32_t count, bool backward, chartengine::PlaneRect* extent, std::uint32_t tolerance)
{
    const auto near = [tolerance](ScreenPoint a, ScreenPoint b) {
        // Widened to 64 bits first, as the difference of two 32-bit coordinates can overflow.
        // Tolerance 0 drops exact repeats.
        const std::uint64_t d = static_cast<std::uint64_t>(std::llabs(std::int64_t(a.x) - b.x)) + static_cast<std::uint64_t>(std::llabs(std::int64_t(a.y) - b.y));
        return d <= tolerance;
    };
    std::int32_t kept = count;
    if (points && count > 2) {
        if (!backward) {
            std::int32_t out = 1;
            // The write position never passes the read position, so no unread point is
            // overwritten. The final point is kept however near it is.
            for (std::int32_t i = 1; i < count; ++i)
                if (i == count - 1 || !near(points[i], points[out - 1])) points[out++] = points[i];
            kept = out;
        } else {
            std::int32_t out = count - 2;   // written downwards, the last point stays where it is
            for (std::int32_t i = count - 2; i >= 0; --i)
                if (i == 0 || !near(points[i], points[out + 1])) points[out--] = points[i];
            // out ends one below the lowest kept point. In the example it goes from 3 to 1, which
            // leaves 5 - 1 - 1 = 3 points, moved down from index 2.
            kept = count - 1 - out;
            std::memmove(points, points + out + 1, static_cast<std::size_t>(kept) * sizeof(ScreenPoint));
        }
    }
    if (extent && points && kept > 0) {
        chartengine::PlaneRect r{double(points[0].x), double(points[0].y), double(points[0].x), double(points[0].y)};
        for (std::int32_t i = 1; i < kept; ++i) {
            r.x1 = std::min(r.x1, double(points[i].x));
            r.y1 = std::min(r.y1, double(points[i].y));
            r.x2 = std::max(r.x2, double(points[i].x));
            r.y2 = std::max(r.y2, double(points[i].y));
        }
        *extent = r;
    }
    return kept;
}

// Saves the allocations of a fresh clipper by lending it the thread's vectors, which keep their
// capacity. If they are in use, the clipper works in whichever workspace it already has.
com::HRESULT CGeoClipper::ClipInThreadWorkspace(CGeoClipper& clipper, const GeoProjection& projection, const GeoCover& cover, CMetrics& geometry,
                                                TMapMetrics& result)
{
    Workspace* workspace = borrowThreadWorkspace();
    if (!workspace) return clipper.Clip(projection, cover, geometry, result);
    // Clears busy on every way out, including an exception; a mark left set would shut this thread
    // out of its workspace for good.
    struct Return {
        Workspace* w;
        ~Return() { w->busy = false; }
    } giveBack{workspace};
    clipper.m_work = workspace;
    return clipper.Clip(projection, cover, geometry, result);
}

std::size_t EstimateClipBuffer(const CMetricsEntry& geometry)
{
    std::uint64_t n = 0;
    switch (geometry.Type()) {
    // A node is written straight into the result and needs no buffer; the size just has to differ
    // from 0, which means failure to GetClippedMetrics.
    case 1: return 8;
    case 2:
        for (const CEdgeEntry* e = geometry.Edges()->First(); e; e = e->Next()) n += e->points.size() + 2;
        break;
    case 3:
        for (const CFaceEntry* f = geometry.Faces()->First(); f; f = f->Next())
            for (const CRingEntry* r = f->rings.First(); r; r = r->Next())
                for (const CEdgeEntry* e = r->edges.First(); e; e = e->Next()) n += e->points.size() + 2;
        break;
    default: return 0;
    }
    // Gives two points of room per counted point for small outlines and one and a half for larger
    // ones: n = 500 gives 8000 bytes or 1000 points, n = 512 gives 6144 bytes or 768 points.
    const std::uint64_t bytes = n < 512 ? 16 * n : 12 * n;
    // More than 2^31 bytes is reported as 0, just like an entry without edges.
    return bytes > (std::uint64_t(1) << 31) ? 0 : static_cast<std::size_t>(bytes);
}

namespace {

com::HRESULT clipInBuffer(void* buffer, std::size_t bytes, CMetricsEntry* geometry, const GeoProjection& projection, const GeoCover& cover,
                          TMapMetrics& result, std::uint32_t tolerance)
{
    // The clipper lives just for this call, so its pointer into the thread's workspace ends with
    // it. It has no allocator and leaves the buffer to the caller.
    CGeoClipper clipper(0, buffer, bytes, tolerance);
    return CGeoClipper::ClipInThreadWorkspace(clipper, projection, cover, *geometry, result);
}

// Kept out of line so that the 64 KB array takes up stack only on this path, and not in
// GetClippedMetrics when it uses the heap.
__attribute__((noinline)) com::HRESULT clipOnStack(std::size_t bytes, CMetricsEntry* geometry, const GeoProjection& projection,
                                                   const GeoCover& cover, TMapMetrics& result, std::uint32_t tolerance)
{
    alignas(8) std::uint8_t buffer[kStackClipBuffer];
    // Passes the estimate instead of the array's full size, so the point limit doesn't depend on
    // where the buffer lies.
    return clipInBuffer(buffer, bytes, geometry, projection, cover, result, tolerance);
}

}  // namespace

// A caller's clipper is used with its own buffer, flags and tolerance; the tolerance argument then
// has no effect.
com::HRESULT GetClippedMetrics(CMetricsEntry* geometry, const GeoProjection& projection, const GeoCover& cover, TMapMetrics& result,
                               std::uint32_t tolerance, CGeoClipper* clipper)
{
    if (result.kind != 0) clearResult(result);
    if (!geometry) return com::E_POINTER;
    result.kind = geometry->Type();
    if (result.kind == 0) return com::S_OK;
    if (clipper) return clipper->Clip(projection, cover, *geometry, result);
    const std::size_t bytes = EstimateClipBuffer(*geometry);
    if (bytes == 0) return com::E_UNEXPECTED;
    // At 12 bytes per counted point the stack is used up to n = 5461 (65532 bytes), while 5462
    // (65544 bytes) goes to the heap.
    if (bytes <= kStackClipBuffer) return clipOnStack(bytes, geometry, projection, cover, result, tolerance);
    // A long outline: its buffer would not fit a drawing thread's stack.
    void* heap = std::malloc(bytes);
    if (!heap) return com::E_OUTOFMEMORY;
    const com::HRESULT hr = clipInBuffer(heap, bytes, geometry, projection, cover, result, tolerance);
    // Freed after clipInBuffer has returned, when BuildMetrics has already copied the points into
    // the result's own vectors.
    std::free(heap);
    return hr;
}

}  // namespace orveld::catalogue
