// ScreenTransform: a copy of a chart view's position-to-screen transform (its canvas projection, rotation and
// client size), taken under the view's canvas lock once, that converts without the lock and gives exactly what
// MapView::GeoToScreenPoint gives for the same state. ScreenPointMemo keeps the points converted through one
// such copy and drops them all when the view's transform differs from the copy (scale, centre, rotation,
// resolution or client size changed); it is refreshed at the start of each drawing pass.
//
// ScreenPointPass makes a memo the one that MainViewScreenPoint uses on this thread for the length of a
// drawing pass (the overlay composition, the chart layer, the stored objects' walk): thousands of targets,
// marks and track points then cost one lock a pass, and their projections are reused from pass to pass while
// the view stands still. Outside a pass, or for another view, MainViewScreenPoint asks the view itself.
//
// Thread safety: a ScreenTransform is a plain value. A memo and a pass belong to one thread (the main thread).
//
// Example:
//   ScreenPointPass pass(*MainChartView());          // one lock; the memo is kept while the view stands still
//   QPoint s;
//   if (MainViewScreenPoint(*MainChartView(), target.pos, &s)) ...
#pragma once

#include "platform/chartengine/GeoProjection.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>

#include <cstdint>
#include <vector>

namespace orveld {

class MapView;

struct ScreenTransform {
    bool valid = false;   // the view has a window and a valid canvas projection
    chartengine::GeoProjection projection;
    bool hasViewport = false;
    chartengine::GeoViewport viewport;
    QSize size;

    [[nodiscard]] bool GeoToScreenPoint(GeoPoint point, QPoint* out) const;
    // The same conversions: the projection's set-up, the rotation and the client size agree.
    [[nodiscard]] bool SameAs(const ScreenTransform& other) const;
};

class ScreenPointMemo {
public:
    // Takes the view's transform (one lock); the points kept stay while it is the same as before.
    void Refresh(const MapView& view);
    [[nodiscard]] bool GeoToScreenPoint(GeoPoint point, QPoint* out);
    [[nodiscard]] const MapView* view() const { return m_view; }
    // How many times the kept points were dropped (tests).
    [[nodiscard]] std::uint64_t Invalidations() const { return m_invalidations; }
    // Names the conversions since the last drop, unique in the process: callers that keep converted points
    // of their own keep them while it stands.
    [[nodiscard]] std::uint64_t Generation() const { return m_generation; }
    void Clear();

private:
    // Three points a bucket, in one cache line; a bucket of another epoch is empty.
    struct alignas(64) Bucket {
        std::uint32_t epoch = 0;
        std::uint8_t used = 0;       // entries filled
        std::uint8_t okMask = 0;     // entries the view could convert
        std::uint8_t victim = 0;     // the entry a full bucket gives up next
        struct Entry {
            std::int32_t gx, gy, sx, sy;
        } entries[3];
    };
    const MapView* m_view = nullptr;
    ScreenTransform m_transform;
    std::vector<Bucket> m_buckets;
    std::uint32_t m_epoch = 1;
    std::uint64_t m_invalidations = 0;
    std::uint64_t m_generation = 0;
};

// The memo of the main thread's drawing passes.
[[nodiscard]] ScreenPointMemo& drawingPassMemo();

class ScreenPointPass {
public:
    explicit ScreenPointPass(const MapView& view, ScreenPointMemo& memo = drawingPassMemo());
    ~ScreenPointPass();
    ScreenPointPass(const ScreenPointPass&) = delete;
    ScreenPointPass& operator=(const ScreenPointPass&) = delete;

private:
    ScreenPointMemo* m_previous;
};

// view.GeoToScreenPoint, through the memo of the pass in force on this thread when it is the view's.
bool MainViewScreenPoint(const MapView& view, GeoPoint point, QPoint* out);

// The generation of the memo through which MainViewScreenPoint converts for `view` now, 0 when it asks the
// view itself: while it is the same non-zero number, MainViewScreenPoint gives the same point for a position.
[[nodiscard]] std::uint64_t MainViewScreenPointGeneration(const MapView& view);

}  // namespace orveld
