/*
 * Writes the names of notices that the notice renderer has already drawn onto the picture behind a
 * painter. Render takes a copy of that renderer's feature map, makes a texture from the picture's
 * pixels, has RenderTextLayer draw into it and copies the result back. RenderTextLayer fixes the
 * palette type, resolution and shift for the pass and calls RenderFeatureText for each name, which
 * builds a symbol with the name as its parameter. The notices must therefore be rendered first:
 * with an empty map nothing is drawn, and that is a success.
 */
#include "chartprogram/aio/DavodoAIOTextLayerRenderer.h"

#include <string>

#include <QPainter>

#include "chartprogram/aio/AioDrawScopes.h"
#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/AioRenderStep.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdlSymbols.h"

namespace orveld::davodo {

using sdk::kSdkInternalError;
using sdk::kSdkNullPointer;
using sdk::kSdkOk;
using sdk::SDKResult;
using sdk::sdkFailed;

// Neither pointer is checked here. Render refuses to work without the notice renderer, and
// RenderFeatureText without the manager.
DavodoAIOTextLayerRenderer::DavodoAIOTextLayerRenderer(DavodoAIOManagerSP manager, DavodoAIOLayerRendererSP notices)
    : m_manager(std::move(manager)), m_notices(std::move(notices))
{
}

DavodoAIOTextLayerRenderer::~DavodoAIOTextLayerRenderer() = default;

std::int32_t DavodoAIOTextLayerRenderer::AddRef()
{
    std::lock_guard lock(m_lock);
    return ++m_refs;
}

std::int32_t DavodoAIOTextLayerRenderer::Release()
{
    std::int32_t n = 0;
    {
        std::lock_guard lock(m_lock);
        n = --m_refs;
    }
    // The delete stands outside the guarded block because the mutex is a member: a guard still
    // alive would unlock a mutex that no longer exists.
    if (n == 0) delete this;
    return n;
}

SDKResult DavodoAIOTextLayerRenderer::QueryInterface(const sdk::SdkId& id, void** out)
{
    // The caller's pointer must be null on entry; one that already holds something is refused, not
    // overwritten.
    if (!out || *out) return sdk::kSdkWrongArgument;
    if (id == sdk::MakeSdkId("IAIOLayerRenderer") || id == sdk::MakeSdkId("ISDKComponent")) {
        // The pointer handed out carries its own reference, which the caller has to release.
        AddRef();
        *out = static_cast<sdk::ISDKComponent*>(this);
        return kSdkOk;
    }
    return sdk::kSdkNotImplemented;
}

com::HRESULT DavodoAIOTextLayerRenderer::Render(const AioDrawContext* canvas, QPainter* dc)
{
    AioStep step;
    SDKResult result = kSdkInternalError;
    try {
        if (!canvas) return step.fail("Passed instance of Geo Canvas is NULL", result);
        if (!dc) return step.fail("Passed instance of HDC is NULL", result);
        if (!m_notices) return step.fail("The AIO layer renderer instance is NULL", sdk::kSdkNotInitialized);
        // The pass walks its own map, so it needs no lock of the notice renderer while drawing.
        RenderedFeatureMap map;
        if (sdkFailed(m_notices->CopyRenderedFeatureMap(map))) return step.fail("Failed to obtain a list of rendered AIO features", result);
        if (map.empty()) return kSdkOk;
        const bool texts = m_notices->GetTextsEnabled();
        sdk::gdb::ObjectID selected;
        if (sdkFailed(m_notices->GetSelectedFeature(selected))) return step.fail("Failed to obtain the selected AIO feature OID", result);
        // A default ObjectID means that nothing is selected. With texts off and a notice selected
        // the pass goes on, for that one name; with neither it ends before the cost of a texture.
        if (!texts && selected == sdk::gdb::ObjectID{}) return kSdkOk;
        QImage* picture = PictureOfPainter(dc);
        if (!picture) return step.fail("Failed to obtain source DC bitmap", result);
        const sdk::SizeU size{static_cast<std::uint32_t>(picture->width()), static_cast<std::uint32_t>(picture->height())};
        sdk::gfx::RenderTargetSP target;
        sdk::vis::scene::ITextureSP texture;
        // The texture starts from the present pixels, so the names land on top of the chart. The
        // stride is passed along because QImage pads its rows to four bytes, and constBits reads
        // them without detaching a shared image.
        if (sdkFailed(CreateTextureRenderTarget(size, static_cast<std::uint32_t>(picture->bytesPerLine()), picture->constBits(), target, texture)) ||
            !target || !texture)
            return step.fail("Failed to obtain Render Target to render AIO layer", result);
        const SDKResult drawn = RenderTextLayer(map, target, canvas, texts, selected);
        if (sdkFailed(drawn)) return step.fail("Failed to render AIO text layer on texture", result);
        // Copied back only after a complete pass: when a name fails, Render returns above and the
        // names drawn so far are not written back.
        if (drawn == kSdkOk && sdkFailed(WriteTextureBack(dc, texture.get(), size))) return step.fail("Failed to update HBITMAP image", result);
        return kSdkOk;
    } catch (...) {
        return result;
    }
}

SDKResult DavodoAIOTextLayerRenderer::CreateTextureRenderTarget(const sdk::SizeU& size, std::uint32_t stride, const void* pixels,
                                                                sdk::gfx::RenderTargetSP& target, sdk::vis::scene::ITextureSP& texture)
{
    // The notice renderer's steps without the anti-aliasing mode.
    return MakeTextureRenderTarget([this](sdk::vis::scene::IGraphicContextSP& c) { return GetGraphicContext(c); }, size, stride, pixels, false,
                                   target, texture);
}

SDKResult DavodoAIOTextLayerRenderer::GetGraphicContext(sdk::vis::scene::IGraphicContextSP& out)
{
    // The context is kept in a member, so it outlasts the pass and can serve the next one.
    return MakeCachedGraphicContext(m_graphicContext, out);
}

SDKResult DavodoAIOTextLayerRenderer::RenderTextLayer(const RenderedFeatureMap& map, const sdk::gfx::RenderTargetSP& target,
                                                      const AioDrawContext* canvas, const bool texts, const sdk::gdb::ObjectID selected)
{
    AioStep step;
    if (!target) return step.fail("Passed instance of Render Target is NULL", kSdkNullPointer);
    if (!canvas) return step.fail("Passed instance of Geo Canvas is NULL", kSdkNullPointer);
    if (!canvas->projection) return step.fail("Passed instance of Geo Projection is NULL", kSdkNullPointer);
    // Kept for RenderFeatureText, so that every name of the pass asks for the same palette even if
    // the chart's palette changes meanwhile.
    m_paletteType = canvas->paletteType;
    const SDKResult failure = kSdkInternalError;
    if (!canvas->projection->IsValid()) return step.fail("Failed to obtain Projection init parameters", failure);
    if (sdkFailed(target->SetDPI(PassDpi(*canvas->projection)))) return step.fail("Failed to apply new DPI to render target", failure);
    sdk::SizeU size;
    if (sdkFailed(target->GetSize(size))) return step.fail("Failed to obtain render target size", failure);
    sdk::IntPoint origin;
    if (!sdk::GetViewportOrgEx({static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)}, origin))
        return step.fail("Failed to perform GetViewportOrgEx", failure);
    const Translation t = CentredTranslation(origin.x, origin.y, size.width, size.height);
    // Lives until this method returns, on the error paths too, and so is gone before Render copies
    // the texture back.
    StartFinishDraw draw(target);
    // A pure shift: the first four numbers are those of the identity, so sizes do not change.
    if (sdkFailed(target->SetTransform({1, 0, 0, 1, t.dx, t.dy}))) return step.fail("Failed to apply transformation matrix to render target", failure);
    // Names give way to the names written before them (the render target keeps them for the drawing), so
    // the selected notice's name is written first and stands; the others follow in the map's order. Names
    // this drawing thread has not drawn yet are made on several threads first (the first drawing in a
    // process makes every name's halo); the picture is the same.
    const auto chosen = map.find(selected);
    // The palette and DPI the names are drawn in, as the symbolizer and the target give them to the drawing;
    // without them the pass is drawn unprepared (and reports what it lacks).
    std::string palette;
    float dpi = 0;
    sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
    if (m_manager && !sdkFailed(m_manager->GetSDLSymbolizer(symbolizer, m_paletteType)) && symbolizer && !sdkFailed(symbolizer->GetCurrentPalette(palette)) &&
        !sdkFailed(target->GetDPI(dpi)))
        (void)sdk::vis::sdl::PrepareNamesOfPass(palette, dpi, [&] {
            // The callback makes the same calls in the same order as the drawing below, selected
            // name first. Keep the two alike, or the names prepared are not the ones drawn.
            // Results are dropped here because the drawing itself reports failures.
            if (chosen != map.end()) (void)RenderFeatureText(chosen->second, target, true);
            if (texts)
                for (const auto& [id, feature] : map)
                    if (id != selected) (void)RenderFeatureText(feature, target, false);
        });
    // With notices A, B and C and B selected, the order is B, A, C; with texts off it is B alone.
    // A selection that is not in the map is passed over, and a failure on the selected name leaves
    // the others undrawn.
    if (chosen != map.end() && sdkFailed(RenderFeatureText(chosen->second, target, true))) {
        step.fail("Failed to render AIO feature text", failure);
    } else if (texts) {
        for (const auto& [id, feature] : map) {
            if (id == selected) continue;
            if (sdkFailed(RenderFeatureText(feature, target, false))) {
                step.fail("Failed to render AIO feature text", failure);
                // The first failure ends the pass, since its result will not be copied back
                // anyway.
                break;
            }
        }
    }
    return step.failed() ? failure : kSdkOk;
}

SDKResult DavodoAIOTextLayerRenderer::RenderFeatureText(const RenderedFeature& feature, const sdk::gfx::RenderTargetSP& target, const bool selected)
{
    AioStep step;
    // The selected name is drawn at full size, the others at three quarters of it.
    const float sizeFactor = selected ? 1.0f : 0.75f;
    if (!feature.feature) return step.fail("Passed instance of Rendered AIO Feature is NULL", kSdkNullPointer);
    if (!feature.path) return step.fail("Passed instance of Rendered AIO Feature Path is NULL", kSdkNullPointer);
    if (!target) return step.fail("Passed instance of Render Target is NULL", kSdkNullPointer);
    if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkNotInitialized);
    const SDKResult failure = kSdkInternalError;
    try {
        sdk::SDKAny value;
        // A notice without a name, or with one that is not text, is no error: it returns success
        // so that the loop goes on to the next. A null feature or path, by contrast, fails the
        // pass.
        if (feature.feature->GetAttribute(kAttributeObjectName, value) != kSdkOk || value.type != sdk::kAnyString) return kSdkOk;
        const std::wstring name = sdk::GetAnyValue<std::wstring>(value);
        if (name.empty()) return kSdkOk;
        sdk::geometry::GeometryPathUtilsSP utils;
        if (sdkFailed(feature.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out())) || !utils)
            return step.fail("Failed to obtain utils interface from geometry path", failure);
        bool empty = false;
        if (sdkFailed(utils->IsEmpty(empty))) return step.fail("Failed to determine, if path is empty or not", failure);
        // An empty path has no bounds to centre a name on, so it is skipped as a success.
        if (empty) return kSdkOk;
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
        // The catalogue has to be asked for before the symbolizer. This call drops both when the
        // presentation has changed, so the symbolizer fetched next belongs to the catalogue in
        // hand.
        if (sdkFailed(m_manager->GetSymbolSetCatalog(catalog)) || !catalog) return step.fail("Failed to obtain an instance of SDK symbol-set catalog", failure);
        sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
        if (sdkFailed(m_manager->GetSDLSymbolizer(symbolizer, m_paletteType)) || !symbolizer) return step.fail("Failed to obtain an instance of SDL symbolizer", failure);
        sdk::RectF bounds;
        if (sdkFailed(utils->GetBounds(sdk::kIdentityMatrix, bounds))) return step.fail("Failed to calculate path bounds for geometry path", failure);
        // The name is placed at the middle of the notice's bounds: x 100 with width 40 and y 50
        // with height 20 give the point (120, 60).
        const sdk::Matrix3x2F at{1, 0, 0, 1, bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
        std::wstring setName;
        // The set name is known only once a catalogue has been built, another reason for fetching
        // the catalogue first.
        if (sdkFailed(m_manager->GetSymbolizationName(m_symbolization, setName)) || setName.empty())
            return step.fail("Failed to obtain symbolization name from AIO manager", failure);
        std::uint16_t setId = 0, symbolId = 0, parameterId = 0;
        // The identifiers are found from the outside in, set, then symbol, then parameter, each
        // lookup needing the one before. Zero counts as not found, even when the call itself
        // succeeds.
        if (sdkFailed(catalog->GetSymbolSetIdByName(setName, setId)) || setId == 0) return step.fail("Failed to obtain symbol set ID by name", failure);
        if (sdkFailed(catalog->GetSymbolIdByName(setId, m_textSymbol, symbolId)) || symbolId == 0) return step.fail("Failed to obtain symbol ID by name", failure);
        if (sdkFailed(catalog->GetParameterIdByName(setId, symbolId, m_textParameter, parameterId)) || parameterId == 0)
            return step.fail("Failed to obtain SDL symbol parameter ID by name", failure);
        sdk::vis::sdl::ISDLScriptSP script;
        if (sdkFailed(catalog->CreateScript(script.put())) || !script) return step.fail("Failed to create new SDL script", failure);
        sdk::vis::sdl::ISDLParametersCollectionSP parameters;
        if (sdkFailed(script->CreateParameters(parameters.put())) || !parameters) return step.fail("Failed to create new SDL script parameters", failure);
        if (sdkFailed(parameters->Add(parameterId, sdk::SDKAny::fromWideString(name)))) return step.fail("Failed to add SDL script parameter", failure);
        sdk::base::ISDKStreamSP serialized;
        // The symbolizer takes the parameters as a stream, not as the collection, so the name must
        // be added before this step.
        if (sdkFailed(parameters->Serialize(serialized.put())) || !serialized) return step.fail("Failed to serialize SDL script parameters", failure);
        sdk::vis::sdl::IVisualObjectSP object;
        if (sdkFailed(symbolizer->CreateVisualObject(object.put(), symbolId, target.get(), sizeFactor, serialized.get())) || !object)
            return step.fail("Failed to create visual object for AIO feature text", failure);
        // The shift to the notice's middle lasts for this scope, so the next name starts again
        // from the shift of the whole pass.
        PushPopTransformationMatrix move(target, at);
        sdk::vis::sdl::IDrawingContextSP drawing;
        // The identity is passed because the target already carries the position; giving it here
        // as well would move the name twice.
        if (sdkFailed(symbolizer->Symbolize(object.get(), target.get(), nullptr, sdk::kIdentityMatrix, drawing.put())))
            return step.fail("Failed to symbolize AIO feature text", failure);
        return kSdkOk;
    } catch (...) {
        // An exception becomes an ordinary failure, so RenderTextLayer can record it and stop its
        // loop.
        return failure;
    }
}

}  // namespace orveld::davodo
