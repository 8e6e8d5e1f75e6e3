/*
 * Turns rows of horizontal runs into closed outlines, hole edges included, and drops points that
 * lie almost on a straight line. AddRun takes the runs row by row, left to right; when a further
 * row starts, the two rows before it are joined by linking run ends into chains. BuildPolygons
 * joins the last two rows, follows the chains from recorded start runs into point lists,
 * simplifies them and copies them to flat arrays. Row markers and newRow carry state between
 * calls, so Reset must come before a new shape.
 */
#include "chartprogram/chartview/CRastrTool.h"

#include <cmath>
#include <cstdlib>

namespace orveld {

namespace {
// Arrays grow by this many records at a time.
constexpr std::size_t kGrowth = 100;
}  // namespace

// Reserves whenever the size is a multiple of kGrowth, for example to 200 at size 100. Storage may
// move then, so references into v do not survive a call.
template <class T>
void CRastrTool::append(std::vector<T>& v, const T& item)
{
    if (v.size() % kGrowth == 0) v.reserve(v.size() + kGrowth);
    v.push_back(item);
}

CRastrTool::CRastrTool() = default;

CRastrTool::~CRastrTool() { Reset(); }

void CRastrTool::Reset()
{
    // Clearing the output arrays also invalidates the pointers BuildPolygons handed out.
    m_runs = {};
    m_starts = {};
    m_points = {};
    m_polygons = {};
    m_outPoints = {};
    m_outCounts = {};
    m_rowA = -1;
    m_rowB = -1;
    m_rowC = 0;
    newRow = true;
}

void CRastrTool::link(std::int32_t fromRun, bool fromRight, std::int32_t toRun, bool toRight)
{
    End& p = end(fromRun, fromRight);
    End& q = end(toRun, toRight);
    p.next = toRun;
    p.nextIsRight = toRight;
    q.prev = fromRun;
    q.prevIsRight = fromRight;
}

void CRastrTool::addStart(std::int32_t run) { append(m_starts, Start{run, 0}); }

bool CRastrTool::AddRun(std::int32_t y, std::int32_t x1, std::int32_t x2)
{
    // An empty or reversed run is refused before newRow is consumed, so the next accepted run
    // still starts the row.
    if (x1 >= x2) return false;
    append(m_runs, Run{y, x1, End{}, x2, End{}});
    const bool startsRow = newRow;
    newRow = false;
    const auto k = static_cast<std::int32_t>(m_runs.size()) - 1;
    if (k == 0) {
        m_rowA = m_rowB = -1;
        m_rowC = 0;
        return true;
    }
    // With newRow set, a run starts another row even at the same y. Otherwise the result tells
    // whether the run lies strictly right of its predecessor, which connectRows relies on; the run
    // is stored either way.
    if (!startsRow && y == m_runs[static_cast<std::size_t>(m_rowC)].y) return m_runs[static_cast<std::size_t>(k - 1)].x2 < x1;
    m_rowA = m_rowB;
    m_rowB = m_rowC;
    m_rowC = k;
    if (m_rowA == -1) {
        // The first row has ended: its top edges.
        for (std::int32_t r = m_rowB; r < m_rowC; ++r) link(r, true, r, false);
    } else {
        connectRows(m_rowA, m_rowB, m_rowC);
    }
    return true;
}

// Connects the upper row [upperBegin, upperEnd) with the lower row [upperEnd, lowerEnd).
void CRastrTool::connectRows(std::int32_t upperBegin, std::int32_t upperEnd, std::int32_t lowerEnd)
{
    // Links run up right sides, leftwards along top edges, down left sides and rightwards along
    // bottom edges.
    std::int32_t i = upperBegin;
    std::int32_t j = upperEnd;
    // pU is an upper run and pW a lower run whose right end still awaits its link. With sorted,
    // disjoint runs at most one is pending at a time.
    std::int32_t pU = -1;
    std::int32_t pW = -1;
    constexpr bool L = false;
    constexpr bool R = true;
    while (i < upperEnd && j < lowerEnd) {
        const Run& lower = m_runs[static_cast<std::size_t>(j)];
        const Run& upper = m_runs[static_cast<std::size_t>(i)];
        const std::int32_t a = lower.x1, b = lower.x2, c = upper.x1, d = upper.x2;
        int code;
        // Runs that merely touch at one x count as separate (codes 0 and 4). Upper [0,10] over
        // lower [2,4] and [6,8] gives code 5 twice: the left ends are linked, then the gap from 4
        // to 6, and the pending right end 8 goes to 10 after the loop.
        if (c > a) code = c >= b ? 0 : (d >= b ? 1 : 2);
        else code = d <= a ? 4 : (d < b ? 3 : 5);
        switch (code) {
        case 0:
            if (pU >= 0) {
                link(j, R, pU, R);
                pU = -1;
            } else {
                link(j, R, j, L);
            }
            ++j;
            break;
        case 1:
            if (pU >= 0) {
                // The gap between two upper runs is closed from below by this lower run. That edge
                // may be the lowest of a hole, so a start is recorded.
                link(i, L, pU, R);
                addStart(i);
                pU = -1;
            } else {
                link(i, L, j, L);
            }
            pW = j;
            ++j;
            break;
        case 2:
            if (pU >= 0) {
                link(i, L, pU, R);
                addStart(i);
            } else {
                link(i, L, j, L);
            }
            pU = i;
            ++i;
            break;
        case 3:
            if (pW >= 0) {
                // The gap between two lower runs becomes a bottom edge of the upper run.
                link(pW, R, j, L);
                pW = -1;
            } else {
                link(i, L, j, L);
            }
            pU = i;
            ++i;
            break;
        case 4:
            if (pW >= 0) {
                link(pW, R, i, R);
                pW = -1;
            } else {
                // Nothing lies below this upper run, so its outline has a bottom edge here and
                // gets a start.
                link(i, L, i, R);
                addStart(i);
            }
            ++i;
            break;
        default:   // 5
            if (pW >= 0) link(pW, R, j, L);
            else link(i, L, j, L);
            pW = j;
            ++j;
            break;
        }
    }
    // The upper row is used up while lower run j still reaches past pU, so their right ends are
    // joined.
    if (pU >= 0 && j < lowerEnd) {
        link(j, R, pU, R);
        ++j;
    }
    if (pW >= 0 && i < upperEnd) {
        link(pW, R, i, R);
        ++i;
    }
    for (; i < upperEnd; ++i) {
        link(i, L, i, R);
        addStart(i);
    }
    for (; j < lowerEnd; ++j) link(j, R, j, L);
}

void CRastrTool::simplify(Polygon& polygon)
{
    bool removed = true;
    while (removed) {
        removed = false;
        std::int32_t p = polygon.first;
        while (p >= 0) {
            const Point& P = m_points[static_cast<std::size_t>(p)];
            // The chain is open, and its first and last points are never removed, so polygon.first
            // stays valid.
            if (P.prev < 0 || P.next < 0) {
                p = P.next;
                continue;
            }
            const Point& V = m_points[static_cast<std::size_t>(P.prev)];
            const Point& N = m_points[static_cast<std::size_t>(P.next)];
            // Equal neighbours give no line to measure against, and both dx and dy would be zero
            // as divisors.
            if (V.x == N.x && V.y == N.y) {
                p = P.next;
                continue;
            }
            const long double dx = static_cast<long double>(N.x) - V.x;
            const long double dy = static_cast<long double>(N.y) - V.y;
            long double e;
            // Measures the offset along the shorter axis and divides by the longer, nonzero one.
            // With V (0,0), N (10,0) and P (5,1), e is -1 and P goes; with P (5,2), e is -2 and it
            // stays.
            if (std::fabs(dy) < std::fabs(dx))
                e = std::trunc((static_cast<long double>(P.x) - V.x) * dy / dx) + V.y - P.y;
            else
                e = std::trunc(dx * (static_cast<long double>(P.y) - V.y) / dy) + V.x - P.x;
            if (std::fabs(e) <= 1) {
                const std::int32_t v = P.prev, n = P.next;
                m_points[static_cast<std::size_t>(v)].next = n;
                m_points[static_cast<std::size_t>(n)].prev = v;
                --polygon.count;
                removed = true;
                // Skips n for this pass, so adjacent points are not both dropped in one sweep; the
                // outer loop repeats until nothing changes.
                p = m_points[static_cast<std::size_t>(n)].next;
            } else {
                p = P.next;
            }
        }
    }
}

bool CRastrTool::BuildPolygons(std::int32_t* polygonCount, const std::int32_t** counts, const RastrPoint** points,
                               std::int32_t* totalPoints)
{
    if (polygonCount) *polygonCount = 0;
    if (totalPoints) *totalPoints = 0;
    // One row has no outline of its own in this tool (every caller gives each band as two rows).
    if (m_runs.empty() || m_rowB < 0) return false;
    // Moves the markers past the last run, so no run may be added afterwards without Reset.
    m_rowA = m_rowB;
    m_rowB = m_rowC;
    m_rowC = static_cast<std::int32_t>(m_runs.size());
    connectRows(m_rowA, m_rowB, m_rowC);
    // The last row has nothing below it, so each run gets a bottom edge and a start.
    for (std::int32_t k = m_rowB; k < m_rowC; ++k) {
        link(k, false, k, true);
        addStart(k);
    }

    for (const Start& s : m_starts) {
        bool right = s.side != 0;
        std::int32_t run = s.run;
        // An outline can have several starts, such as one per leg of an arch; the first walk
        // covers them all.
        if (end(run, right).visited) continue;
        Polygon polygon{0, static_cast<std::int32_t>(m_points.size())};
        std::int32_t last = -1;
        // Every endpoint is visited at most once before the walk ends, so the walk is bounded.
        while (run >= 0 && run < static_cast<std::int32_t>(m_runs.size())) {
            End& e = end(run, right);
            const Run& r = m_runs[static_cast<std::size_t>(run)];
            const std::int32_t x = right ? r.x2 : r.x1;
            const bool wasVisited = e.visited;
            e.visited = true;
            const Point* lastPoint = last >= 0 ? &m_points[static_cast<std::size_t>(last)] : nullptr;
            // Coinciding run ends, as where stacked rows share a y, yield a single point.
            if (!lastPoint || lastPoint->x != x || lastPoint->y != r.y) {
                const auto index = static_cast<std::int32_t>(m_points.size());
                append(m_points, Point{x, r.y, -1, last});
                if (last >= 0) m_points[static_cast<std::size_t>(last)].next = index;
                last = index;
                ++polygon.count;
            }
            // Breaking only after the point is stored repeats the first point at the end: a plain
            // rectangle yields 5 points.
            if (wasVisited) break;
            const bool nextRight = e.nextIsRight;
            run = e.next;
            right = nextRight;
        }
        append(m_polygons, polygon);
    }

    std::int32_t total = 0;
    for (Polygon& polygon : m_polygons) {
        simplify(polygon);
        total += polygon.count;
    }
    m_outPoints.clear();
    m_outCounts.clear();
    m_outPoints.reserve(static_cast<std::size_t>(total));
    for (const Polygon& polygon : m_polygons) {
        std::int32_t n = 0;
        for (std::int32_t p = polygon.count > 0 ? polygon.first : -1; p >= 0; p = m_points[static_cast<std::size_t>(p)].next) {
            if (static_cast<std::int32_t>(m_outPoints.size()) >= total) return false;
            m_outPoints.push_back({m_points[static_cast<std::size_t>(p)].x, m_points[static_cast<std::size_t>(p)].y});
            ++n;
        }
        m_outCounts.push_back(n);
    }
    if (polygonCount) *polygonCount = static_cast<std::int32_t>(m_polygons.size());
    // The pointers refer to member arrays and hold until the next build or Reset. Points of all
    // polygons lie back to back, split by counts.
    if (counts) *counts = m_outCounts.data();
    if (points) *points = m_outPoints.data();
    if (totalPoints) *totalPoints = total;
    return true;
}

}  // namespace orveld
