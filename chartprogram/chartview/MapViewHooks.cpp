// MapView: the radar-overlay and information-overlay hooks and the display time.
#include <cmath>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld {

// The result is S_OK even when the overlay is off or there is no manager, so it does not tell a
// caller whether echoes were painted.
com::HRESULT MapView::PaintRadarOverlay(QPainter* dc, std::int32_t)
{
    if (radarOverlay != 0)
        if (RadarOverlayManager* radar = RadarManager3()) radar->PaintOverlay(dc);
    return com::S_OK;
}

// BK_Execute reads this flag at the start of a pass: non-zero makes it connect a GeoDrawSink, zero
// makes it disconnect one.
void MapView::SetRadarOverlay(std::int32_t on)
{
    radarOverlay = on;
    if (on != 0)
        if (RadarOverlayManager* radar = RadarManager3()) radar->ApplyEchoColour();
}

void MapView::RenderRadarOverlay()
{
    // PresentNewPicture holds radarLock while it swaps the pictures, so front.image cannot be
    // exchanged while echoes are drawn into it.
    if (!initialised || bkStopping || !radarLock || radarOverlay == 0) return;
    RadarOverlayManager* radar = RadarManager3();
    if (!radar) return;
    std::lock_guard lock(*radarLock);
    radar->RenderImage(front.image);
}

namespace {
// The date through its calendar parts to the millisecond and back, as the engine keeps display times.
double toMilliseconds(double oleDate)
{
    // NaN and infinity become 0.0, so the rounding below gets a finite number.
    if (!std::isfinite(oleDate)) return 0.0;
    // A day has 86,400,000 ms: 1.000000001 days gives 86400000.0864, rounds to 86400000 and comes
    // back as 1.0.
    return std::round(oleDate * 86400000.0) / 86400000.0;
}
}  // namespace

void MapView::SetDisplayTime(double from, double to)
{
    displayTime[0] = toMilliseconds(from);
    displayTime[1] = toMilliseconds(to);
    (void)SetViewProperty(13, com::Variant::fromDouble(displayTime[0]));
    (void)SetViewProperty(63, com::Variant::fromDouble(displayTime[1]));
    BeginUpdate();
    EndUpdate(false);
}

// Works during a drawing run, as BK_Execute sets bkContext and clears it at its end. Layer 0 is
// the area renderer, 1 the text renderer; other numbers draw nothing.
void MapView::DrawAioLayer(QPainter* dc, std::int32_t layer)
{
    const TMapDrawContext* ctx = bkContext;
    if (!aioLoaded || !ctx) return;
    std::shared_ptr<AioLayerRenderer> renderer;
    {
        // AttachAIOLayers may replace the renderers on the main thread meanwhile.
        const auto lock = LockPicture();
        // The copied shared pointer keeps the renderer alive through Render, even if
        // AttachAIOLayers swaps in another one after the lock is released.
        renderer = layer == 0 ? aioAreaRenderer : layer == 1 ? aioTextRenderer : nullptr;
    }
    if (!renderer) return;
    AioDrawContext canvas;
    canvas.dc = ctx->dc ? ctx->dc : dc;
    canvas.left = ctx->rect.left;
    canvas.top = ctx->rect.top;
    canvas.right = ctx->rect.right;
    canvas.bottom = ctx->rect.bottom;
    canvas.projection = ctx->projection.get();
    canvas.viewport = ctx->viewport.get();
    canvas.info = ctx->info.get();
    canvas.paletteType = passPaletteType;
    (void)renderer->Render(&canvas, dc);
}

// On success features holds what the renderer reports as rendered, not just what lies under the
// point; identifier takes the first hit. A point that hits nothing still returns 1, with a default
// identifier.
int MapView::GetAioFeaturesAt(QPoint logicalPoint, AioFeatures* features, AioFeatureId* identifier)
{
    if (features) features->clear();
    if (identifier) *identifier = AioFeatureId{};
    if (!aioAreaRenderer || !features || !identifier) return 0;
    if (com::failed(aioAreaRenderer->GetRenderedFeatures(*features))) return 0;
    AioFeatures hits;
    if (com::failed(aioAreaRenderer->HitTest(logicalPoint.x(), logicalPoint.y(), hits))) return 0;
    if (!hits.empty()) *identifier = hits.front();
    return 1;
}

int MapView::SetAioDisplaySwitches(const std::array<std::uint8_t, 7>& switches)
{
    if (!aioAreaRenderer) return 0;
    // The renderer reports success as 0; callers of this method get 1 for it.
    return aioAreaRenderer->SetDisplaySwitches(switches) == 0 ? 1 : 0;
}

void MapView::SelectAioFeature(AioFeatureId identifier)
{
    if (!aioAreaRenderer) return;
    (void)aioAreaRenderer->SelectFeature(identifier.id1, identifier.id2);
    Redraw();
}

void MapView::ClearAioSelection()
{
    if (!aioAreaRenderer) return;
    (void)aioAreaRenderer->ClearSelection();
    Redraw();
}

// The renderers stay attached; clearing aioLoaded is what stops DrawAioLayer.
void MapView::ClearVerifyData()
{
    verifyData.clear();
    aioLoaded = false;
    aioShown = false;
}

void MapView::AttachAIOLayers()
{
    try {
        if (DavodoSdkVersion <= 0 || !aioLayerManager || viewId != 27) {
            aioLoaded = false;
            aioShown = false;
            return;
        }
        std::shared_ptr<AioLayerRenderer> area, text;
        const com::HRESULT made = aioLayerManager->CreateRenderers(area, text);
        {
            // The drawing thread copies the pointers under the same lock.
            const auto lock = LockPicture();
            // After the swap the locals own the previous renderers and release them on return,
            // outside the lock.
            aioAreaRenderer.swap(area);
            aioTextRenderer.swap(text);
        }
        // This test follows the swap, so after a failed creation the earlier renderers are already
        // gone and the flags must go down.
        if (com::failed(made) || !aioAreaRenderer || !aioTextRenderer) {
            aioLoaded = false;
            aioShown = false;
            return;
        }
        aioLoaded = true;
        // Attaching does not raise aioShown: the layers are loaded here but not switched on.
        if (com::failed(aioAreaRenderer->GetDatasetCatalogEntries(verifyData))) aioLoaded = false;
    } catch (...) {
        // The flags stay as they are.
    }
}

void MapView::CreateViewFilters()
{
    lightsFilter = std::make_unique<MapViewLightsFilter>();
    filter3D = std::make_unique<MapView3DFilter>();
}

}  // namespace orveld
