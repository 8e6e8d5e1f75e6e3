// Records a chart view embeds:
//   Scene               an off-screen chart picture (RGB32 image) with the view state it was drawn for; the view
//                       holds three (front: shown, back: being drawn, backdrop: cache). state 0 empty,
//                       1 presented, 3 prepared; bit 31 is the dirty mark, which makes Matches false.
//   CThreadData         a worker thread record (the danger search and the route check): a manual-reset wake
//                       event created signalled, the look-ahead time, the wait interval (-1 waits until woken)
//                       and two values for the worker's own use.
//   ViewPropertyTable   numbered engine view properties (code -> typed value), in insertion order, codes unique.
//   CreateDrawingBitmap the picture bitmaps.
//
// Thread safety: the records carry no locks; the view's locks guard them. CThreadData::Stop runs on the
// owning thread and dispatches that thread's queued events while it waits (a worker may be waiting for them).
//
// Example:
//   ViewPropertyTable t;
//   com::Variant v = com::Variant::fromInt32(2);
//   if (t.SetExisting(10, &v) != 0) t.Set(10, &v);
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <QtCore/QSize>
#include <QtGui/QImage>

#include "chartprogram/chartview/MapRecords.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/threads/Event.h"

namespace orveld {

// width 0 means the screen width and height 0 the screen height. 8 bits give an indexed picture (colour table
// of palette indices 0..255; bits not handed out); 16, 24 and 32 bits a picture of that depth whose pixels are
// handed out in *bits; any other depth a 32-bit picture with *bits unchanged. A null image when the system
// cannot make it (also for a size that is not positive).
[[nodiscard]] QImage CreateDrawingBitmap(QSize screen, std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                         uchar** bits);

class Scene {
public:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kPresented = 1;
    static constexpr std::uint32_t kPrepared = 3;
    static constexpr std::uint32_t kDirty = 0x80000000u;

    Scene() = default;
    ~Scene() { Release(); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Returns the picture to draw into, or null (an area under 4 x 4 pixels, or no bitmap). *needsDrawing is
    // false when the picture already shows this state.
    QImage* Prepare(QSize screen, const WinRect& client, GeoPoint centre, std::uint32_t scale, double rotation,
                    std::int32_t pixelsPerMetre, const ChartPalette& palette, std::int32_t databaseCount,
                    bool* needsDrawing);
    // The picture exists, has the client's size, the same state (rotation compared exactly) and no dirty mark.
    [[nodiscard]] bool Matches(const WinRect& client, GeoPoint centre, std::uint32_t scale, double rotation,
                               std::int32_t pixelsPerMetre, const ChartPalette& palette, std::int32_t databaseCount) const;
    // Exchanges the whole contents; afterwards this record is the presented one (state 1).
    void Swap(Scene& other);
    // Clears the information object and drops the picture; the record is all zero afterwards.
    void Release();

    QImage image;   // the drawing surface and its bitmap
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t centreLon = 0;
    std::int32_t centreLat = 0;
    std::uint32_t scale = 0;
    double rotation = 0;
    std::int32_t pixelsPerMetre = 0;
    std::uint32_t state = kEmpty;
    com::ComPtr<chartengine::GeoInfo> info;
    WinRect drawnRect;
    ChartPalette palette;
    std::int32_t databaseCount = 0;
    uchar* bits = nullptr;
    std::int32_t bitsPerPixel = 0;
};

class CThreadData {
public:
    // The worker's body; it runs until `running` is false, waking on wakeEvent or after `interval`.
    using Entry = void (*)(void* parameter);

    CThreadData();
    ~CThreadData();
    CThreadData(const CThreadData&) = delete;
    CThreadData& operator=(const CThreadData&) = delete;

    // False when a worker runs or the thread cannot be made. Makes a fresh wake event when Stop closed it.
    bool Start(void* parameter, Entry entry);
    // False when no worker runs. Clears `running`, wakes the worker and waits 5000 ms for it while
    // dispatching this thread's events; a worker that is still busy then is waited for (it is never left
    // with freed state). Closes the wake event.
    bool Stop();
    [[nodiscard]] bool HasThread() const { return m_thread.joinable(); }

    std::atomic<double> timeSpan{300.0};            // seconds of look-ahead (read by the worker)
    std::shared_ptr<threads::Event> wakeEvent;      // manual reset
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> threadId{0};
    std::array<com::Variant, 2> params;
    std::atomic<std::int32_t> interval{1000};       // milliseconds between passes; -1 waits until woken

    // Milliseconds Stop gives the worker before it waits without limit.
    static constexpr int kStopWaitMs = 5000;

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_finished;
};

class ViewPropertyTable {
public:
    // 1 for an empty table; else clears every value and returns 0.
    com::HRESULT Clear();
    // E_INVALIDARG for a null out value; 1 when the code is not in the table; 0 with the value copied.
    com::HRESULT Get(std::int32_t code, com::Variant* out) const;
    // E_INVALIDARG for a null value; 1 when the code is not in the table; 0 with the value stored.
    com::HRESULT SetExisting(std::int32_t code, const com::Variant* value);
    // Stores the value under the code, appending the code when new (a null value leaves the new entry empty).
    com::HRESULT Set(std::int32_t code, const com::Variant* value);
    // E_INVALIDARG for a null table; the destination becomes a copy of the source.
    static com::HRESULT Copy(ViewPropertyTable* destination, const ViewPropertyTable* source);
    // The table as the engine's draw calls take it.
    [[nodiscard]] chartengine::DrawProperties ToDrawProperties() const;

    std::vector<com::Variant> values;
    std::vector<std::int32_t> codes;
    std::uint32_t count = 0;
};

}  // namespace orveld
