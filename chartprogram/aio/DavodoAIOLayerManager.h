// The layer manager every chart view holds: it keeps the AIO manager for the view's life and makes the
// view's two overlay layers, the notice renderer and the text renderer (the main view asks for them).
// quarn3 installs its factory as the views' layer-manager factory at start-up.
//
// Thread safety: AddRef and Release from any thread; CreateRenderers on the main thread.
//
// Example:
//   InstallAioLayerManagerFactory();
//   auto layers = CreateAioLayerManager();   // a DavodoAIOLayerManager
#pragma once

#include <memory>
#include <mutex>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "chartprogram/aio/DavodoAIOTextLayerRenderer.h"

namespace orveld::davodo {

class DavodoAIOLayerManager;
using DavodoAIOLayerManagerSP = sdk::SDKRefPtr<DavodoAIOLayerManager>;

class DavodoAIOLayerManager : public sdk::ISDKComponent {
public:
    DavodoAIOLayerManager();

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    // Answers no interface: kSdkNotImplemented, the out pointer untouched.
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override;

    // 0 with both renderers when the AIO workspace opened; kSdkNotFound (0x80000011) without it, both
    // renderers still handed out; kSdkInternalError without an AIO manager. A store file that cannot be
    // read is told once (AioStoreCheck.h).
    virtual sdk::SDKResult CreateRenderers(DavodoAIOLayerRendererSP& notices, DavodoAIOTextLayerRendererSP& texts);

    [[nodiscard]] DavodoAIOManager* Manager() const { return m_manager.get(); }

protected:
    virtual ~DavodoAIOLayerManager();

private:
    std::mutex m_lock;
    std::int32_t m_refs = 0;
    DavodoAIOManagerSP m_manager;
};

// The common layer manager over a DavodoAIOLayerManager: the views hold it as AioLayerManager.
class AioLayerManagerAdapter : public AioLayerManager {
public:
    AioLayerManagerAdapter() : m_layers(new DavodoAIOLayerManager) {}
    com::HRESULT CreateRenderers(std::shared_ptr<AioLayerRenderer>& area, std::shared_ptr<AioLayerRenderer>& text) override;
    [[nodiscard]] DavodoAIOLayerManager* Layers() const { return m_layers.get(); }

private:
    DavodoAIOLayerManagerSP m_layers;
};

// Installs the layer manager as the views' layer-manager factory.
void InstallAioLayerManagerFactory();

}  // namespace orveld::davodo
