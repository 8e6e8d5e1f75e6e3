// The manual-update geometry: turns an entry's geometry (CMetricsEntry, read through the GeoInterfaces) into
// screen polylines of a chart view. Lines and areas are clipped against the visible part of the chart (a
// GeoCover), projected through the view's projection, thinned (points closer than the tolerance dropped) and
// recorded with the edge each visible piece came from (TChainDescriptor). The result is a TMapMetrics
// (platform/chartengine/MapMetrics.h).
//
// Screen units are the projection's plane coordinates (pixels from the picture centre, y up) rounded to
// integers; the caller turns them through its viewport. A geometric rectangle whose projected right edge
// lies left of its left edge straddles the projection's wrap and is clipped as two copies.
//
// Chain flags: 1 backward edge, 2 ring flag, 4 outside the window or made by the clipper, 8 edge flag, 16 first
// piece of its ring; a face without ring (the whole window) is one ring of the window's corners with 0x1C.
//
// Buffers: GetClippedMetrics sizes its point buffer with EstimateClipBuffer and keeps it on the stack up to
// kStackClipBuffer bytes, on the heap above; the clipper never grows it (E_OUTOFMEMORY when it fills).
//
// Thread safety: all state lives in the call and in vectors each thread keeps for its next call (so that a
// drawing thread clipping outline after outline allocates nothing); views' drawing threads may clip at the same
// time. The geometry must not change during a call.
//
// Example:
//   GeoCover view; view.asn(visible);
//   TMapMetrics out;
//   if (GetClippedMetrics(&outline, projection, view, out, 0, nullptr) == 0) draw(out);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chartprogram/catalogue/GeoInterfaces.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/MapMetrics.h"
#include "platform/com/HResult.h"
#include "platform/geodesy/GeoCover.h"

namespace orveld::catalogue {

class CMetricsEntry;

inline constexpr std::size_t kStackClipBuffer = 64 * 1024;
// Flag bit 4 of a clipper: every point is kept (no thinning).
inline constexpr std::uint32_t kClipKeepAllPoints = 0x10;

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// An optional buffer owner through which a clipper may grow its point buffer.
class ClipAllocator {
public:
    virtual ~ClipAllocator() = default;
    virtual void* Grow(void* old, std::size_t bytes) = 0;
    virtual void Free(void* buffer) = 0;
    virtual void Begin() {}
    virtual void End() {}
};

class CGeoClipper {
public:
    // capacity = bufferBytes / 8 points; no allocator.
    CGeoClipper(std::uint32_t flags, void* buffer, std::size_t bufferBytes, std::uint32_t tolerance);
    CGeoClipper(std::uint32_t flags, void* buffer, std::size_t bufferBytes, std::uint32_t tolerance, ClipAllocator* allocator);
    ~CGeoClipper();
    CGeoClipper(const CGeoClipper&) = delete;
    CGeoClipper& operator=(const CGeoClipper&) = delete;

    // 0 when something was written, 1 when nothing is visible, else a failure code.
    com::HRESULT Clip(const chartengine::GeoProjection& projection, const GeoCover& cover, CMetrics& geometry, chartengine::TMapMetrics& result);

    // Steps (throw com::HResultError(E_OUTOFMEMORY) when the buffer is full).
    void Reserve(std::int32_t n, std::int32_t* firstIndex);
    void SetRect(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax, std::int32_t startIndex);
    void BeginChain(std::int32_t startIndex);
    void AddPoint(std::int32_t x, std::int32_t y);
    void ClosePolygon();
    // Cohen-Sutherland: false when the segment is invisible; otherwise the ends moved onto the window.
    bool ClipSegment(std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) const;

    [[nodiscard]] std::int32_t Count() const { return m_count; }
    [[nodiscard]] const ScreenPoint* Points() const { return m_points; }
    [[nodiscard]] std::int32_t Capacity() const { return m_capacity; }

    // Clip with the clipper working in the vectors the calling thread keeps between calls (its own while another
    // clip of this thread uses them).
    static com::HRESULT ClipInThreadWorkspace(CGeoClipper& clipper, const chartengine::GeoProjection& projection, const GeoCover& cover,
                                              CMetrics& geometry, chartengine::TMapMetrics& result);

private:
    struct Run {
        std::uint32_t count;
    };
    struct Chain {
        std::uint32_t count;
        std::uint32_t flags;
        GeoId id;
        std::array<std::uint8_t, 8> userData;
    };
    // What one clip works in: the pieces, the chains, one edge's projected points, and the window's projection of
    // the last call (a view clips its outlines one by one through the same projection and window).
    struct Workspace {
        std::vector<Run> runs;
        std::vector<Chain> chains;
        std::vector<ScreenPoint> run;
        bool windowKnown = false;
        chartengine::TGeoProjectionInit windowInit;
        GeoRect windowClip;
        std::int32_t window[4] = {0, 0, 0, 0};   // left, ymin, right, ymax
        bool busy = false;
    };
    // The workspace the calling thread keeps, or null while a clip of this thread uses it.
    static Workspace* borrowThreadWorkspace();
    // Projected points of this clip, the last few: an outline's corners come again as its points.
    struct Projected {
        GeoPoint geo;
        ScreenPoint screen;
    };
    ScreenPoint project(const chartengine::GeoProjection& projection, GeoPoint g) const;
    struct Window {
        std::int32_t left, ymin, right, ymax;
    };
    Window windowOf(const chartengine::GeoProjection& projection, const GeoRect& clip);

    std::int32_t ClipLines(const chartengine::GeoProjection& projection, const GeoRect& clip, CMetrics& geometry, std::int32_t start);
    std::int32_t ClipFaces(const chartengine::GeoProjection& projection, const GeoRect& clip, CMetrics& geometry, std::int32_t start);
    com::HRESULT BuildMetrics(chartengine::TMapMetrics& result);
    struct Copies;
    // The screen copies of a geographic rectangle (two over the projection's wrap).
    Copies copiesOf(const chartengine::GeoProjection& projection, const GeoRect& r) const;
    // The edge projected into run (only its ends when endsOnly), moved for its copy over the wrap, thinned.
    void prepareRun(const chartengine::GeoProjection& projection, CEdge& edge, bool endsOnly, const Copies& copies, int copy,
                    std::vector<ScreenPoint>& run) const;
    void projectEdge(const chartengine::GeoProjection& projection, CEdge& edge, bool endsOnly, std::vector<ScreenPoint>& run) const;
    void stage(int k, ScreenPoint p);
    void output(ScreenPoint p);
    void write(ScreenPoint p);
    void addChain(std::uint32_t count, std::uint32_t flags, CEdge* edge);
    void addRun(std::uint32_t count) { m_work->runs.push_back({count}); }

    std::uint32_t m_flags;
    ClipAllocator* m_allocator;
    std::uint8_t m_firstPending[4] = {1, 1, 1, 1};
    std::uint8_t m_closing[4] = {0, 0, 0, 0};
    ScreenPoint m_first[4];
    ScreenPoint m_previous[4];
    std::int32_t m_capacity;
    std::int32_t m_chainStart = 0;
    std::int32_t m_count = 0;
    ScreenPoint* m_points;
    std::int32_t m_xmin = -1, m_ymin = -1, m_xmax = -1, m_ymax = -1;
    std::uint32_t m_tolerance;
    Workspace m_own;
    Workspace* m_work = &m_own;
    mutable Projected m_projected[4];
    mutable std::uint32_t m_projectedCount = 0;
};

// Clips and projects the geometry; see CGeoClipper::Clip. Without a clipper one is made over a buffer of
// EstimateClipBuffer bytes (E_UNEXPECTED when that is 0).
com::HRESULT GetClippedMetrics(CMetricsEntry* geometry, const chartengine::GeoProjection& projection, const GeoCover& cover,
                               chartengine::TMapMetrics& result, std::uint32_t tolerance, CGeoClipper* clipper);
// Drops points closer (|dx| + |dy|) than the tolerance to the last kept one, keeping the first and the final
// point; the kept points end up at the start of the array in their order. The extent (when asked) of those
// kept. Returns the new count; runs of 2 points or fewer stay as they are.
std::int32_t ThinPoints(ScreenPoint* points, std::int32_t count, bool backward, chartengine::PlaneRect* extent, std::uint32_t tolerance);
// Bytes of clipping buffer for the entry: n = points + 2 per edge; 16n below 512, else 12n (8 for a point).
[[nodiscard]] std::size_t EstimateClipBuffer(const CMetricsEntry& geometry);

}  // namespace orveld::catalogue
