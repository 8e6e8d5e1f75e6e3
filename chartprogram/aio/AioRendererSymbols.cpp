// The notice renderer's drawing of one notice (its cells, clipping, SDL commands and record) and of the
// selection mark with its pattern brush.
#include <cmath>
#include <set>

#include "chartprogram/aio/AioDrawScopes.h"
#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/AioRenderStep.h"
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "platform/davodo/SdkAnyValue.h"

namespace orveld::davodo {

using sdk::kSdkInternalError;
using sdk::kSdkNullPointer;
using sdk::kSdkOk;
using sdk::SDKResult;
using sdk::sdkFailed;

namespace {

// The text of a string value; false for any other kind.
bool stringValue(const sdk::SDKAny& value, std::wstring& out)
{
    // The kind is tested before the read, so a number or other kind is answered with false without
    // relying on GetAnyValue to throw; a throw during the read or the copy gives false too.
    if (value.type != sdk::kAnyString) return false;
    try {
        out = sdk::GetAnyValue<std::wstring>(value);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Tells three cases apart for RenderFeature. No attribute or an empty text gives listed false and
// no names; a text naming a visible cell gives listed true and that name; a text naming only cells
// out of view gives listed true and no names. With two cells listed and one of them in m_visible,
// names holds that one. The caller needs both outputs, since empty names alone would not tell the
// first case from the last.
SDKResult DavodoAIOLayerRenderer::GetAffectedENCDatasets(sdk::gdb::IFeature* feature, bool& listed, DatasetNameSet& names)
{
    AioStep step;
    listed = false;
    names.clear();
    if (!feature) return step.fail("Passed instance of AIO feature is NULL", kSdkNullPointer);
    try {
        sdk::SDKAny value;
        const SDKResult r = feature->GetAttribute(kAttributeEncAffected, value);
        // A notice without the attribute is no error: it goes back with listed false, so
        // RenderFeature does not skip it.
        if (r == sdk::kSdkNotFound) return kSdkOk;
        if (sdkFailed(r)) return step.fail("Failed to obtain attribute value", kSdkInternalError);
        std::wstring text;
        if (!stringValue(value, text)) return step.fail("Invalid attribute value for ENCAFF attribute", kSdkInternalError);
        // Taken from the raw text and not from names: a text whose tokens are all dropped below
        // still counts as listed, which is what makes RenderFeature leave the notice out.
        listed = !text.empty();
        // A token counts only when it has exactly eight characters and is in m_visible, so one of
        // seven or nine is dropped in silence. RenderLayer must have filled m_visible before its
        // notice loop, or every notice that lists cells would vanish.
        for (const auto& token : SplitEncaffText(text))
            if (token.size() == 8 && m_visible.count(token)) names.insert(token);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

// Filters, clips, draws and then records one notice, in that order. A notice that is left out
// returns kSdkOk without an entry in the map, so the pass goes on and nothing can pick it; a
// failing result makes RenderLayer end the whole pass. The canvas, projection, viewport and
// factories are checked here as well, because the later steps use them without asking again.
SDKResult DavodoAIOLayerRenderer::RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>& feature, const AioDrawContext* canvas,
                                                const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                                const sdk::geometry::GeometryPathFactorySP& pathFactory, RenderedFeatureMap& map,
                                                const sdk::gdb::ObjectID& selected)
{
    AioStep step;
    if (!feature) return step.fail("Passed instance of AIO feature is NULL", kSdkNullPointer);
    if (!canvas || !canvas->dc) return step.fail("Passed instance of HDC is NULL", kSdkNullPointer);
    if (!canvas->projection) return step.fail("Passed instance of Geo Projection is NULL", kSdkNullPointer);
    if (!canvas->viewport) return step.fail("Passed instance of Map Viewport is NULL", kSdkNullPointer);
    if (!target) return step.fail("Passed instance of Render Target is NULL", kSdkNullPointer);
    if (!targetFactory) return step.fail("Passed instance of Render Target Factory is NULL", kSdkNullPointer);
    if (!pathFactory) return step.fail("Passed instance of Geometry Factory is NULL", kSdkNullPointer);
    if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkNotInitialized);
    const SDKResult failure = kSdkInternalError;
    try {
        std::int32_t classCode = 0;
        if (sdkFailed(feature->GetClass(classCode))) return step.fail("Failed to obtain feature class code", failure);
        // Coverage objects come out of the same query as notices but are neither drawn nor
        // recorded, so a click cannot hit them.
        if (classCode == kClassCoverage) return kSdkOk;
        sdk::gdb::ObjectID id;
        if (sdkFailed(feature->GetObjectID(id))) return step.fail("Failed to obtain AIO feature OID", failure);
        bool listed = false;
        DatasetNameSet names;
        if (sdkFailed(GetAffectedENCDatasets(feature.get(), listed, names))) return step.fail("Failed to find ENC dataset, affected by AIO feature", failure);
        // The notice names its cells and none of them is on show: it is skipped, not drawn
        // unclipped.
        if (listed && names.empty()) return kSdkOk;
        sdk::geometry::GeometryPathSP clip;
        if (sdkFailed(GetClippingPath(names, canvas, pathFactory, clip))) return step.fail("Failed to obtain clipping path for AIO feature", failure);
        sdk::geometry::GeometryPathSP path;
        if (sdkFailed(GetFeatureGeometryPath(feature.get(), pathFactory, canvas->projection, canvas->viewport, path)))
            return step.fail("Failed to obtain geometry path of AIO feature", failure);
        // No path without a failure means there is nothing to show. Leaving here keeps the rule
        // that each entry put in the map has a path; HitTest treats a null one as an error and
        // RenderSelectionMark uses it unchecked.
        if (!path) return kSdkOk;
        // The path that is both symbolized and recorded. With a clip it becomes the part inside
        // the clip, so a click hits just the part of the notice that the pass could show, not the
        // cut-off rest.
        sdk::geometry::GeometryPathSP drawn = path;
        if (clip) {
            sdk::geometry::GeometryPathTransformSP transform;
            if (sdkFailed(path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathTransform"), transform.out())) || !transform)
                return step.fail("Failed to obtain path transform interface", failure);
            // Lets go of the shared reference before put() offers the pointer for the result; path
            // still holds the original that the transform works on.
            drawn.reset();
            if (sdkFailed(transform->Combine(clip.get(), sdk::kIdentityMatrix, sdk::geometry::kCombineIntersect, drawn.put())) || !drawn)
                return step.fail("Failed to clip AIO feature geometry by datasets boundaries", failure);
        }
        const bool isSelected = id == selected;
        const bool areaFill = m_options.Get(AIOLayerOptions::kAreaFill);
        // With areas and fill both off, the selected notice is still drawn. The others skip the
        // symbols but go on to the map entry below, so they stay pickable without being visible.
        if (m_options.Get(AIOLayerOptions::kAreas) || areaFill || isSelected) {
            sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalog> catalog;
            if (sdkFailed(m_manager->GetSymbolSetCatalog(catalog)) || !catalog) return step.fail("Failed to obtain an instance of SDK symbol-set catalog", failure);
            sdk::SDKRefPtr<sdk::vis::sdl::ISymbolizer> symbolizer;
            if (sdkFailed(m_manager->GetSDLSymbolizer(symbolizer, canvas->paletteType)) || !symbolizer) return step.fail("Failed to obtain an instance of SDL symbolizer", failure);
            std::wstring name;
            // The name is optional: a missing or non-text one leaves name empty and the notice is
            // drawn all the same. It serves only to choose the colours of a preliminary notice.
            if (sdk::SDKAny value; feature->GetAttribute(kAttributeObjectName, value) == kSdkOk) (void)stringValue(value, name);
            const bool highlighted = areaFill || isSelected;
            const SdlCommandPair pair = NoticeCommands(classCode, name.find(m_epMarker) != std::wstring::npos, highlighted);
            // The set puts the commands in text order, not in area-then-line order. For the three
            // known classes "SDL(aio." sorts before "SDL(s52.", so the area is drawn first and the
            // outline over it. For an unknown class "SDL(s52.LC_" sorts before
            // "SDL(s52.QUESMRK1)", so the line comes first. Renaming a command can therefore
            // change what lies on top.
            const std::set<std::wstring> commands{pair.area, pair.line};
            sdk::ISDKComponentSP component;
            if (sdkFailed(drawn->QueryInterface(sdk::MakeSdkId("ISDKComponent"), component.out())) || !component)
                return step.fail("Failed to symbolize visual object", failure);
            // A failure inside the loop breaks out instead of returning; the step remembers it and
            // the check after the loop turns it into the result, before the notice can reach the
            // map.
            for (const auto& command : commands) {
                std::uint16_t symbol = 0;
                sdk::base::ISDKStreamSP parameters;
                // Symbol number 0 is taken as a failure even when the parser reports success.
                if (sdkFailed(catalog->ParseSDLCommand(0, command, symbol, parameters.put())) || symbol == 0) {
                    step.fail("Failed to parse SDL command", failure);
                    break;
                }
                sdk::vis::sdl::IVisualObjectSP object;
                if (sdkFailed(symbolizer->CreateVisualObject(object.put(), symbol, target.get(), 1.0f, parameters.get())) || !object) {
                    step.fail("Failed to create visual object for AIO feature", failure);
                    break;
                }
                // The component is the drawn path under another interface, so the symbol follows
                // the clipped geometry. The identity matrix adds nothing: the shift into the
                // picture comes from the transform RenderLayer set on the target.
                if (sdkFailed(symbolizer->Symbolize(object.get(), target.get(), component.get(), sdk::kIdentityMatrix, nullptr))) {
                    step.fail("Failed to symbolize visual object", failure);
                    break;
                }
            }
            if (step.failed()) return failure;
        }
        // Recorded last, once both commands have succeeded. The entry holds the feature and the
        // path beyond this call, for the selection mark and for later clicks; a second feature
        // with the same id would replace the first.
        map[id] = RenderedFeature{classCode, feature, drawn};
        return kSdkOk;
    } catch (...) {
        return failure;
    }
}

// Fills the selected notice's recorded path with the tiled pattern. It reads the map of the
// running pass, because the stored map still belongs to the pass before, and it must run after all
// notices so that no notice covers the mark.
SDKResult DavodoAIOLayerRenderer::RenderSelectionMark(const sdk::gdb::ObjectID& selected, const sdk::vis::scene::IGraphicContextSP& context,
                                                      const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                                      const RenderedFeatureMap& map)
{
    AioStep step;
    if (!context) return step.fail("Passed instance of Graphic Context is NULL", kSdkNullPointer);
    if (!target) return step.fail("Passed instance of Render Target is NULL", kSdkNullPointer);
    if (!targetFactory) return step.fail("Passed instance of Render Target Factory is NULL", kSdkNullPointer);
    const SDKResult failure = kSdkInternalError;
    try {
        // A default id stands for no selection, which is what ClearSelectedFeature stores.
        if (selected == sdk::gdb::ObjectID{}) return kSdkOk;
        const auto it = map.find(selected);
        // The selected notice may have been filtered out or lie outside this view. It then has no
        // entry, and the pass succeeds without a mark.
        if (it == map.end()) return kSdkOk;
        const sdk::geometry::GeometryPathSP path = it->second.path;
        sdk::gfx::RenderTargetBrushSP brush;
        if (sdkFailed(GetSelectionPatternBrush(context, target, brush)) || !brush) return step.fail("Failed to obtain brush for selection mark", failure);
        sdk::gfx::GraphicsPathSP graphics;
        // The record keeps a geometry path while the target fills graphics paths, so it is
        // converted on each pass.
        if (sdkFailed(targetFactory->CreateGraphicsPathFromGeometryPath(path.get(), graphics.put())) || !graphics)
            return step.fail("Failed to create graphic path from geometry path", failure);
        if (sdkFailed(target->FillPath(graphics.get(), brush.get()))) return step.fail("Failed to render selection pattern", failure);
        return kSdkOk;
    } catch (...) {
        return failure;
    }
}

// Returns the kept brush while the colour stays the same, and otherwise draws a new tile: a
// texture with its own render target, a stroked diamond on it, then a bitmap brush that repeats
// it. The out pointer is empty on every failure.
SDKResult DavodoAIOLayerRenderer::GetSelectionPatternBrush(const sdk::vis::scene::IGraphicContextSP& context, const sdk::gfx::RenderTargetSP& target,
                                                           sdk::gfx::RenderTargetBrushSP& out)
{
    AioStep step;
    out.reset();
    if (!context) return step.fail("Passed instance of Graphic Context is NULL", kSdkNullPointer);
    if (!target) return step.fail("Passed instance of Render Target is NULL", kSdkNullPointer);
    if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkNotInitialized);
    const SDKResult failure = kSdkInternalError;
    try {
        SDKColor colour;
        // Looked up on each call, since the same colour name can yield another value later; the
        // comparison below then drops the kept brush.
        if (sdkFailed(m_manager->GetS52Colour(m_patternColour, colour))) return step.fail("Failed to obtain S-52 color value", failure);
        if (!ColoursEqual(colour, m_patternColourValue)) m_patternBrush.reset();
        if (m_patternBrush) {
            out = m_patternBrush;
            return kSdkOk;
        }
        m_patternBrush.reset();
        // Counts the builds that were started, so calls answered from the kept brush leave it
        // alone and a build that fails further down is still counted.
        ++patternBuilds;
        const sdk::SizeU tile{m_patternTileSize, m_patternTileSize};
        sdk::vis::scene::ITextureSP texture;
        if (sdkFailed(context->CreateTexture(sdk::vis::scene::kTextureArgbPremultiplied, tile, texture.put())) || !texture)
            return step.fail("Failed to create new 2D texture", failure);
        sdk::gfx::RenderTargetSP tileTarget;
        if (sdkFailed(context->CreateRenderTargetOnTexture(texture.get(), tileTarget.put())) || !tileTarget)
            return step.fail("Failed to create new render target on texture", failure);
        sdk::gfx::RenderTargetBrushSP solid;
        if (sdkFailed(tileTarget->CreateSolidColorBrush(colour, solid.put())) || !solid) return step.fail("Failed to create new solid color brush", failure);
        sdk::gfx::RenderTargetStrokeStyleSP style;
        if (sdkFailed(tileTarget->CreateStrokeStyle(m_patternStrokeStyle, nullptr, 0, style.put())) || !style)
            return step.fail("Failed to create new stroke style", failure);
        sdk::gfx::RenderTargetFactorySP factory;
        if (sdkFailed(tileTarget->GetFactory(factory.put())) || !factory) return step.fail("Failed to obtain render target factory from render target", failure);
        sdk::gfx::GraphicsPathSP diamond;
        if (sdkFailed(factory->CreateGraphicsPath(diamond.put())) || !diamond) return step.fail("Failed to create new graphics path", failure);
        // The four corners lie half a tile from the point 0,0. For a tile of 16 they are (-8,0),
        // (0,8), (8,0) and (0,-8), joined in that order.
        const float s = static_cast<float>(m_patternTileSize);
        const sdk::PointF2D start{s * -0.5f, 0.0f};
        const sdk::PointF2D rest[3] = {{0.0f, s * 0.5f}, {s * 0.5f, 0.0f}, {0.0f, s * -0.5f}};
        {
            // The inner block ends the edit before the path is drawn below, and on the early
            // returns too.
            BeginFinishGraphicPathEdit edit(diamond);
            const sdk::gfx::GraphicsPathEditorSP editor = edit.Editor();
            if (!editor) return step.fail("Failed to start graphic path editing process", failure);
            if (sdkFailed(editor->BeginFigure(start, 0))) return step.fail("Failed to begin new graphic path figure", failure);
            if (sdkFailed(editor->AddLines(rest, 3))) return step.fail("Failed to add lines to new graphic path figure", failure);
            if (sdkFailed(editor->EndFigure(1))) return step.fail("Failed to finish new graphic path figure", failure);
        }
        {
            // Drawing on the tile has to be finished before the texture is turned into a bitmap,
            // hence the block.
            StartFinishDraw draw(tileTarget);
            // Fully transparent, so the notice and the chart show through the mark between the
            // pattern lines.
            if (sdkFailed(tileTarget->Clear({0.0f, 0.0f, 0.0f, 0.0f}))) return step.fail("Failed to fill render target with background", failure);
            if (sdkFailed(tileTarget->DrawPath(diamond.get(), solid.get(), m_patternStrokeWidth, style.get())))
                return step.fail("Failed to render selection pattern", failure);
        }
        sdk::gfx::RenderTargetBitmapSP bitmap;
        // The bitmap and the brush are made by the target that will be filled, not by the tile's
        // own target, which ends with this call.
        if (sdkFailed(target->CreateBitmapFromTexture(texture.get(), bitmap.put())) || !bitmap) return step.fail("Failed to create bitmap from texture", failure);
        if (sdkFailed(target->CreateBitmapBrush(bitmap.get(), sdk::gfx::kExtendWrap, sdk::gfx::kExtendWrap, m_patternBrush.put())) || !m_patternBrush)
            return step.fail("Failed to create bitmap brush", failure);
        // Stored once the brush exists. A build that fails leaves no kept brush, so the next call
        // builds again whatever this value says.
        m_patternColourValue = colour;
        out = m_patternBrush;
        return kSdkOk;
    } catch (...) {
        return failure;
    }
}

}  // namespace orveld::davodo
