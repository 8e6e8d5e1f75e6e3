// Region data (a dataset's coverage rectangles as the chart engine hands them over) from any bytes: made
// into a geometry path, tested, bounded, intersected with a figure and filled on a small render target.
#include "platform/davodo/SdkGraphics.h"

#include <cstdint>

namespace {

using namespace orveld::sdk;

}  // namespace

// Factory, context, paths and region are built anew for each input and released on return, so no
// drawing state passes from one input to the next. Results are mostly discarded: the target looks
// for crashes, not for wrong geometry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SDKRefPtr<ISDKComponent> made(vis::scene::NewGraphicContextFactory());
    vis::scene::IGraphicContextFactorySP factory;
    vis::scene::IGraphicContextSP context;
    geometry::GeometryPathFactorySP paths;
    geometry::GeometryPathFactoryWinSP win;
    // The chain stops at the first step that fails, so each call can rely on the pointer filled by
    // the one before it.
    if (made->QueryInterface(MakeSdkId("IGraphicContextFactory"), factory.out()) != kSdkOk ||
        factory->CreateGraphicContext(0, nullptr, context.put()) != kSdkOk || context->GetGeometryPathFactory(paths.put()) != kSdkOk ||
        paths->QueryInterface(MakeSdkId("I2DGeometryPathFactoryWin"), win.out()) != kSdkOk)
        return 0;
    // The bounds' first 4 bytes are not region data.
    if (size < 4) return 0;
    // The size check above keeps size - 4 from wrapping round; an input of exactly 4 bytes passes
    // an empty region.
    geometry::GeometryPathSP region;
    if (win->CreatePathFromRegionData(data + 4, size - 4, region.put()) != kSdkOk) return 0;

    geometry::GeometryPathUtilsSP utils;
    if (region->QueryInterface(MakeSdkId("I2DGeometryPathUtils"), utils.out()) != kSdkOk) return 0;
    // Both yes/no queries write to this flag, and neither answer is used.
    bool flag = false;
    RectF bounds;
    (void)utils->IsEmpty(flag);
    (void)utils->IsPointInside({0, 0}, kIdentityMatrix, flag);
    (void)utils->GetBounds(kIdentityMatrix, bounds);

    // An open figure with one segment from (-40, -40) to (40, 40), running through the origin. The
    // edit is finished before the path is combined with the region.
    geometry::GeometryPathSP line;
    geometry::GeometryPathEditorSP editor;
    if (paths->CreatePath(line.put()) != kSdkOk || line->BeginEdit(editor.put()) != kSdkOk) return 0;
    const PointF2D to[] = {{40, 40}};
    (void)editor->BeginFigure({-40, -40});
    (void)editor->AddLines(to, 1);
    (void)editor->EndFigure(geometry::kFigureOpen);
    (void)line->FinishEdit();
    geometry::GeometryPathTransformSP transform;
    geometry::GeometryPathSP clipped;
    // The fixed line is the path being combined and the region is the argument, so the fuzzed data
    // enters as the second operand.
    if (line->QueryInterface(MakeSdkId("I2DGeometryPathTransform"), transform.out()) != kSdkOk ||
        transform->Combine(region.get(), kIdentityMatrix, geometry::kCombineIntersect, clipped.put()) != kSdkOk)
        return 0;

    vis::scene::ITextureSP texture;
    gfx::RenderTargetSP target;
    gfx::RenderTargetFactorySP targets;
    gfx::GraphicsPathSP area;
    gfx::RenderTargetBrushSP brush;
    // BeginDraw stands last in the chain, so every earlier return happens before drawing has begun
    // and EndDraw below always follows a successful BeginDraw.
    if (context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {16, 16}, texture.put()) != kSdkOk ||
        context->CreateRenderTargetOnTexture(texture.get(), target.put()) != kSdkOk || context->GetRenderTargetFactory(targets.put()) != kSdkOk ||
        targets->CreateGraphicsPathFromGeometryPath(region.get(), area.put()) != kSdkOk ||
        target->CreateSolidColorBrush({1, 0, 0, 1}, brush.put()) != kSdkOk || target->BeginDraw() != kSdkOk)
        return 0;
    (void)target->FillPath(area.get(), brush.get());
    (void)target->EndDraw();
    return 0;
}
