// The text renderer of the main chart view: after the notice renderer's pass it writes the names (OBJNAM)
// of the notices that pass drew, centred on each drawn path, with the AIO set's text symbol "AOI_NAME";
// the selected notice's name at full size, the others at three quarters. With the texts option off only
// the selected notice's name is written.
//
// Thread safety: Render runs on the view's drawing thread; it reads the notice renderer only through its
// locked copies and the texts option.
//
// Example:
//   DavodoAIOTextLayerRendererSP t(new DavodoAIOTextLayerRenderer(manager, notices));
//   t->Render(&canvas, painter);
#pragma once

#include <mutex>
#include <string>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"

namespace orveld::davodo {

class DavodoAIOTextLayerRenderer;
using DavodoAIOTextLayerRendererSP = sdk::SDKRefPtr<DavodoAIOTextLayerRenderer>;

class DavodoAIOTextLayerRenderer : public IAIOLayerRenderer {
public:
    DavodoAIOTextLayerRenderer(DavodoAIOManagerSP manager, DavodoAIOLayerRendererSP notices);

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    // "IAIOLayerRenderer" and "ISDKComponent"; kSdkWrongArgument for a null out or one holding an object.
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override;

    com::HRESULT Render(const AioDrawContext* canvas, QPainter* dc) override;
    // The view drives the selection, options and pick through the notice renderer.
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>&) override { return sdk::kSdkNotImplemented; }
    int SelectFeature(std::int32_t, std::int32_t) override { return sdk::kSdkNotImplemented; }
    int ClearSelection() override { return sdk::kSdkNotImplemented; }

    virtual sdk::SDKResult CreateTextureRenderTarget(const sdk::SizeU& size, std::uint32_t stride, const void* pixels,
                                                     sdk::gfx::RenderTargetSP& target, sdk::vis::scene::ITextureSP& texture);
    virtual sdk::SDKResult GetGraphicContext(sdk::vis::scene::IGraphicContextSP& out);
    virtual sdk::SDKResult RenderTextLayer(const RenderedFeatureMap& map, const sdk::gfx::RenderTargetSP& target, const AioDrawContext* canvas,
                                           const bool texts, const sdk::gdb::ObjectID selected);
    virtual sdk::SDKResult RenderFeatureText(const RenderedFeature& feature, const sdk::gfx::RenderTargetSP& target, const bool selected);

protected:
    ~DavodoAIOTextLayerRenderer() override;

private:
    const DavodoAIOManager::SDLSymbolizations m_symbolization = DavodoAIOManager::SDL_AIO;
    const std::wstring m_textSymbol = L"AOI_NAME";
    const std::wstring m_textParameter = L"STRING";
    std::mutex m_lock;
    std::int32_t m_refs = 0;
    DavodoAIOManagerSP m_manager;
    DavodoAIOLayerRendererSP m_notices;
    sdk::vis::scene::IGraphicContextSP m_graphicContext;
    // The palette type of the pass whose texts are drawn (the drawing thread's).
    std::int32_t m_paletteType = 0;
};

}  // namespace orveld::davodo
