// CRastrTool: turns a shape given as horizontal pixel runs, row after row, into closed outline polygons with
// integer vertices, drops vertices that lie within one pixel of the line through their neighbours, and hands
// the polygons out as one point array with a point count per polygon. The chart view's region outlines feed
// it the rectangles of a region (each band as a top row and a bottom row).
//
// Caller contract: rows one after the other; set newRow before the first run of each row; within a row runs
// from left to right, each starting at least one pixel after the previous one ends; at least two rows
// before BuildPolygons, which is called once per filling (Reset starts a new one).
//
// Thread safety: a plain object, one thread at a time.
//
// Example:
//   CRastrTool t;
//   t.newRow = true; t.AddRun(5, 10, 20);
//   t.newRow = true; t.AddRun(9, 10, 20);
//   int n = 0, total = 0; const std::int32_t* counts = nullptr; const RastrPoint* pts = nullptr;
//   if (t.BuildPolygons(&n, &counts, &pts, &total)) draw(pts, counts, n);   // (10,9) (20,9) (20,5) (10,5) (10,9)
#pragma once

#include <cstdint>
#include <vector>

namespace orveld {

struct RastrPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const RastrPoint&, const RastrPoint&) = default;
};

class CRastrTool {
public:
    CRastrTool();
    ~CRastrTool();
    CRastrTool(const CRastrTool&) = delete;
    CRastrTool& operator=(const CRastrTool&) = delete;

    // Frees every array and starts a new filling (newRow true).
    void Reset();
    // Appends the run of pixels x1 .. x2 - 1 of row y. False for x1 >= x2 (not appended) and for a run that
    // does not start after the previous run of the row ends (appended all the same).
    bool AddRun(std::int32_t y, std::int32_t x1, std::int32_t x2);
    // Finishes the tracing and hands out the polygons; the arrays belong to the tool until Reset. False with
    // fewer than two rows given or when the outlines are inconsistent.
    bool BuildPolygons(std::int32_t* polygonCount, const std::int32_t** counts, const RastrPoint** points,
                       std::int32_t* totalPoints);

    // Set by the caller before the first run of each row; cleared by every AddRun.
    bool newRow = true;

private:
    struct End {
        std::int32_t prev = -1;
        std::int32_t next = -1;
        bool prevIsRight = false;
        bool nextIsRight = false;
        bool visited = false;
    };
    struct Run {
        std::int32_t y = 0;
        std::int32_t x1 = 0;
        End left;
        std::int32_t x2 = 0;
        End right;
    };
    struct Start {
        std::int32_t run = 0;
        std::uint8_t side = 0;   // 0 left endpoint
    };
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t next = -1;
        std::int32_t prev = -1;
    };
    struct Polygon {
        std::int32_t count = 0;
        std::int32_t first = 0;
    };

    End& end(std::int32_t run, bool right) { return right ? m_runs[run].right : m_runs[run].left; }
    void link(std::int32_t fromRun, bool fromRight, std::int32_t toRun, bool toRight);
    void addStart(std::int32_t run);
    void connectRows(std::int32_t upperBegin, std::int32_t upperEnd, std::int32_t lowerEnd);
    void simplify(Polygon& polygon);
    template <class T>
    static void append(std::vector<T>& v, const T& item);

    std::vector<Run> m_runs;
    std::int32_t m_rowA = -1;
    std::int32_t m_rowB = -1;
    std::int32_t m_rowC = 0;
    std::vector<Start> m_starts;
    std::vector<Point> m_points;
    std::vector<Polygon> m_polygons;
    std::vector<RastrPoint> m_outPoints;
    std::vector<std::int32_t> m_outCounts;
};

}  // namespace orveld
