/*
 * Converts chart positions to window pixels and remembers the results while the view's transform
 * stands still. A ScreenPointPass refreshes a memo from the view and makes it current for its
 * thread. MainViewScreenPoint then goes through that memo if it belongs to the view asked about,
 * and otherwise asks the view directly. The memo looks a position up by hash and projects it only
 * on a miss.
 */
#include "chartprogram/chartview/ScreenTransform.h"

#include "chartprogram/chartview/MapView.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orveld {

namespace {

// As the view rounds a device coordinate to a pixel.
std::int32_t toPixel(double v)
{
    const double r = std::round(v);
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(r, -1073741824.0, 1073741823.0));
}

// Must stay a power of two, since the hash is cut to an index with kMemoBuckets - 1.
constexpr std::size_t kMemoBuckets = std::size_t{1} << 16;   // 196,608 points: a chart layer's track points fit

thread_local ScreenPointMemo* t_activeMemo = nullptr;

std::atomic<std::uint64_t> g_generations{0};

}  // namespace

bool ScreenTransform::GeoToScreenPoint(GeoPoint point, QPoint* out) const
{
    if (out == nullptr || !valid) return false;
    // The plane's origin is the window's centre and its y grows upwards: in an 800 x 600 window,
    // without a viewport, plane point (10, 20) lands on pixel (410, 280).
    chartengine::PlanePoint p = projection.GeoToPlane(point);
    if (hasViewport) p = viewport.PlaneToDevice(p);
    *out = QPoint(toPixel(p.x + (size.width() >> 1)), toPixel((size.height() >> 1) - p.y));
    return true;
}

bool ScreenTransform::SameAs(const ScreenTransform& other) const
{
    return valid == other.valid && size == other.size && hasViewport == other.hasViewport &&
           projection.IsValid() == other.projection.IsValid() && projection.GetInit() == other.projection.GetInit() &&
           (!hasViewport || viewport.GetRotation() == other.viewport.GetRotation());
}

void ScreenPointMemo::Clear()
{
    // A new epoch makes all buckets stale at once without touching them; each is emptied when next
    // used.
    ++m_epoch;
    if (m_epoch == 0) {   // wrapped: no stale bucket may look current
        std::fill(m_buckets.begin(), m_buckets.end(), Bucket{});
        m_epoch = 1;
    }
    ++m_invalidations;
    m_generation = ++g_generations;
}

void ScreenPointMemo::Refresh(const MapView& view)
{
    const ScreenTransform now = view.GetScreenTransform();
    // A new memo has no view, so its first refresh always clears and gives it a non-zero
    // generation.
    if (m_view != &view || !now.SameAs(m_transform)) {
        Clear();
        m_view = &view;
    }
    m_transform = now;
}

bool ScreenPointMemo::GeoToScreenPoint(GeoPoint point, QPoint* out)
{
    if (out == nullptr) return false;
    if (!m_transform.valid) return false;
    // Allocated on first use: 65,536 buckets of 64 bytes take 4 MiB.
    if (m_buckets.empty()) m_buckets.resize(kMemoBuckets);
    const auto x = static_cast<std::uint32_t>(point.x), y = static_cast<std::uint32_t>(point.y);
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    Bucket& b = m_buckets[h & (kMemoBuckets - 1)];
    if (b.epoch != m_epoch) {
        b.epoch = m_epoch;
        b.used = b.okMask = b.victim = 0;
    }
    for (int i = 0; i < b.used; ++i) {
        const Bucket::Entry& e = b.entries[i];
        if (e.gx == point.x && e.gy == point.y) {
            // Failed conversions are remembered too and answered without projecting again.
            if ((b.okMask & (1u << i)) == 0) return false;
            *out = QPoint(e.sx, e.sy);
            return true;
        }
    }
    QPoint s;
    const bool ok = m_transform.GeoToScreenPoint(point, &s);
    int slot = b.used;
    if (slot < 3) {
        ++b.used;
    } else {
        // A full bucket gives up its entries in turn: the fourth point replaces entry 0, the fifth
        // entry 1.
        slot = b.victim;
        b.victim = static_cast<std::uint8_t>((b.victim + 1) % 3);
    }
    b.entries[slot] = Bucket::Entry{point.x, point.y, s.x(), s.y()};
    // The bit must also be cleared on failure, as the replaced entry may have left it set.
    b.okMask = static_cast<std::uint8_t>(ok ? (b.okMask | (1u << slot)) : (b.okMask & ~(1u << slot)));
    if (ok) *out = s;
    return ok;
}

ScreenPointMemo& drawingPassMemo()
{
    static ScreenPointMemo memo;
    return memo;
}

ScreenPointPass::ScreenPointPass(const MapView& view, ScreenPointMemo& memo) : m_previous(t_activeMemo)
{
    memo.Refresh(view);
    t_activeMemo = &memo;
}

// Restoring the previous memo lets passes nest, so they must end in reverse order on the thread
// that began them.
ScreenPointPass::~ScreenPointPass() { t_activeMemo = m_previous; }

bool MainViewScreenPoint(const MapView& view, GeoPoint point, QPoint* out)
{
    ScreenPointMemo* memo = t_activeMemo;
    if (memo != nullptr && memo->view() == &view) return memo->GeoToScreenPoint(point, out);
    return view.GeoToScreenPoint(point, out);
}

std::uint64_t MainViewScreenPointGeneration(const MapView& view)
{
    const ScreenPointMemo* memo = t_activeMemo;
    return memo != nullptr && memo->view() == &view ? memo->Generation() : 0;
}

}  // namespace orveld
