// Player: paints the objects collected by Presentation::QueryDrawExt into the context's picture through
// QPainter, layer by layer in S-52 display-priority order (0..9; within a layer areas, then lines, then
// points; chart texts with layer 8), and raises the draw events between the layers: dispid 1 with the
// device-context handle (VT_I4, see painterFromHandle) and the priority (VT_I4) at 100, 1100, ... 9100, one
// after each layer, in rising order. A listener that paints at 5100 is above the depth areas, contours and
// soundings and below buoys, lights and chart text; one at 8100 is above chart text.
//
// Objects of supplementary data sets switched off (ChartDatabase::SetSupplementaryState) are not drawn, nor
// objects whose SCAMIN is larger than the display scale's denominator. Chart texts are decluttered: no two
// texts overprint; soundings always stay, then light descriptions and important text, names of aids, other
// names and the remaining texts, a text of lower rank being left out where it would overprint one of
// higher rank. When the picture holds cells of different compilation scales, the coverage of a cell shown
// at a larger scale than compiled carries the S-52 overscale pattern, and the player reports how far the
// picture is overscaled (LastOverscaleFactor).
//
// Symbols, patterns and line styles come from the presentation library (S52Library.h), drawn at the
// presentation's pixels per metre; their renderings are cached per palette in the player.
//
// A plain picture (a QImage painted without transform or clip) has its areas and lines painted in
// horizontal bands side by side, the same pixels as one painter gives (detail/PictureBands.h); the
// bands' borders share an estimate of the painting cost evenly. The draw events, soundings and texts stay
// on the picture's painter.
//
// A draw context may carry a DrawList: Play then records every instruction it drew and every object or
// text it left out (DrawList.h).
//
// Device coordinates of the events' painter are picture pixels (origin top left, y down).
//
// Thread safety: Play/EndPlay on one thread at a time (the view's drawing thread); Advise/Unadvise are
// guarded by a mutex and may be called from the main thread.
//
// Example:
//   auto player = com::makeComObject<Player>();
//   auto cookie = player->Advise(&sink);
//   QImage img(1920, 1080, QImage::Format_RGB32);  QPainter p(&img);
//   DrawContext ctx;  ctx.painter = &p;  ctx.size = img.size();  ctx.projection.SetInit(init);
//   s52->QueryDrawExt({&query}, ctx, props);
//   player->Play(ctx, props);  player->EndPlay(ctx);
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QRegion>
#include <QSize>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/chartengine/DrawList.h"
#include "platform/chartengine/GeoInfo.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/Presentation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class QPainter;

namespace orveld::chartengine {

namespace detail {
class PictureBands;
class SymbolCache;
}

// _IGeoDrawEvents: dispid 1 (device context, priority), dispid 2 reserved.
class IGeoDrawEvents {
public:
    virtual ~IGeoDrawEvents() = default;
    virtual com::HRESULT Invoke(std::int32_t dispid, const std::vector<com::Variant>& args) = 0;
};
inline constexpr std::int32_t kDispidDraw = 1;
inline constexpr std::array<std::int32_t, 10> kDrawEventPriorities = {100, 1100, 2100, 3100, 4100, 5100, 6100, 7100, 8100, 9100};

// The painter behind a device-context handle of a draw event; nullptr once the event has returned.
[[nodiscard]] QPainter* painterFromHandle(std::int32_t handle);

// One object collected for drawing.
struct PendingObject {
    com::ComPtr<Presentation> presentation;
    ChartDatabasePtr database;
    GeoObject object;
};

// The drawing state of one picture (TMapDrawContext's engine part).
class DrawContext {
public:
    QPainter* painter = nullptr;   // target, in picture pixels
    QSize size;                    // picture size in pixels
    GeoProjection projection;
    GeoViewport viewport;
    com::ComPtr<GeoInfo> info;                  // recorded by Play when set
    com::ComPtr<DisplayCategory> category;      // the view's display category (class list); none = all classes
    DrawList* drawList = nullptr;               // when set, Play records what it drew (emptied first)

    std::vector<PendingObject> pending;         // filled by QueryDrawExt, emptied by EndPlay

    // Picture pixel of a position, and back.
    [[nodiscard]] QPointF toPixel(GeoPoint p) const;
    [[nodiscard]] std::optional<GeoPoint> fromPixel(QPointF px) const;
    // The geographic rectangle the picture shows (bounding the rotated picture); nullopt without projection.
    [[nodiscard]] std::optional<GeoRect> visibleArea() const;
};

class Player : public com::RefCounted {
public:
    Player();
    ~Player() override;

    // Connects a listener; returns its cookie (never 0).
    std::uint32_t Advise(IGeoDrawEvents* sink);
    // S_OK, or E_INVALIDARG for an unknown cookie.
    com::HRESULT Unadvise(std::uint32_t cookie);

    // Paints the collected objects and raises the draw events. E_POINTER without painter, E_UNEXPECTED
    // without a valid projection; S_OK otherwise (also when nothing was collected: the events still come).
    com::HRESULT Play(DrawContext& ctx, const DrawProperties& props);
    // Ends the picture: drops the collected objects.
    com::HRESULT EndPlay(DrawContext& ctx);

    // The coverage of a cell in picture pixels (the regions the views combine for data limit and scale
    // boundaries), clipped to the picture and a margin of 256 pixels: at tiny scales a cell's outline lies
    // further out than a region's coordinates reach. E_INVALIDARG for an unknown cell.
    com::HRESULT GetCoverageRegion(const ChartDatabasePtr& db, const com::Guid& cell, const DrawContext& ctx, QRegion& out) const;

    // How many times larger than compiled the last Play showed its largest-scale cell (1: not overscaled);
    // the chart view's overscale indication.
    [[nodiscard]] double LastOverscaleFactor() const { return m_overscale; }

    // How many bands a plain picture is painted in (1: on the picture's painter alone); the machine's
    // processors decide at first, at most 4.
    void SetPictureBands(int count);
    [[nodiscard]] int PictureBandCount() const;
    // Bands of even rows, as without an estimate of the painting cost (a test that needs to know where the
    // borders lie); by default the borders share the estimated cost of the picture evenly.
    void SetEvenBandsForTesting(bool even) { m_evenBands = even; }

    // Milliseconds each layer took in the last Play (priority 0..9; text counted with layer 8). Without a
    // listener the bands paint several layers in one go, counted with the last of them.
    [[nodiscard]] const std::array<double, 10>& LastLayerMilliseconds() const { return m_layerMs; }

private:
    // The listeners connected now.
    std::vector<IGeoDrawEvents*> listeners();
    com::HRESULT raise(QPainter* painter, std::int32_t priority, const std::vector<IGeoDrawEvents*>& sinks);

    std::mutex m_mutex;
    std::map<std::uint32_t, IGeoDrawEvents*> m_sinks;   // guarded by m_mutex
    std::uint32_t m_nextCookie = 1;                     // guarded by m_mutex
    std::array<double, 10> m_layerMs{};
    double m_overscale = 1.0;
    std::unique_ptr<detail::SymbolCache> m_cache;   // used by Play only (one thread at a time)
    std::unique_ptr<detail::PictureBands> m_bands;  // used by Play only; none on a one-processor machine
    bool m_evenBands = false;
};

}  // namespace orveld::chartengine
