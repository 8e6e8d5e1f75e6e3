/*
 * Makes the two overlay renderers of a chart view and hands them out in two forms.
 * DavodoAIOLayerManager creates them as counted SDK objects over one shared AIO manager, and the
 * adapter wraps them in shared pointers for the views. The text renderer is given the notice
 * renderer, so the notices have to be made first.
 */
#include "chartprogram/aio/DavodoAIOLayerManager.h"

#include "chartprogram/aio/AioRenderStep.h"
#include "chartprogram/aio/AioStoreCheck.h"

namespace orveld::davodo {

DavodoAIOLayerManager::DavodoAIOLayerManager() : m_manager(DavodoAIOManager::GetInstance()) {}

DavodoAIOLayerManager::~DavodoAIOLayerManager() = default;

std::int32_t DavodoAIOLayerManager::AddRef()
{
    std::lock_guard lock(m_lock);
    return ++m_refs;
}

std::int32_t DavodoAIOLayerManager::Release()
{
    std::int32_t n = 0;
    {
        std::lock_guard lock(m_lock);
        n = --m_refs;
    }
    // Outside the lock, because the mutex is a member and must not be destroyed while held.
    if (n == 0) delete this;
    return n;
}

sdk::SDKResult DavodoAIOLayerManager::QueryInterface(const sdk::SdkId&, void**)
{
    return sdk::kSdkNotImplemented;
}

sdk::SDKResult DavodoAIOLayerManager::CreateRenderers(DavodoAIOLayerRendererSP& notices, DavodoAIOTextLayerRendererSP& texts)
{
    AioStep step;
    try {
        notices.reset();
        if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkInternalError);
        notices = DavodoAIOLayerRendererSP(new DavodoAIOLayerRenderer(m_manager));
        texts = DavodoAIOTextLayerRendererSP(new DavodoAIOTextLayerRenderer(m_manager, notices));
        DavodoAIOWorkspaceProviderSP provider;
        sdk::gdb::IWorkspaceSP workspace;
        // Both renderers are already assigned here, so the caller gets them together with
        // kSdkNotFound.
        if (sdk::sdkFailed(m_manager->GetWorkspaceProvider(provider)) || !provider || sdk::sdkFailed(provider->GetWorkspace(workspace)) || !workspace)
            return sdk::kSdkNotFound;
        // The workspace opens without reading the store file: a damaged one would draw nothing unsaid.
        (void)TellDamagedAioStoreOnce(workspace->Folder());
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkInternalError;
    }
}

com::HRESULT AioLayerManagerAdapter::CreateRenderers(std::shared_ptr<AioLayerRenderer>& area, std::shared_ptr<AioLayerRenderer>& text)
{
    DavodoAIOLayerRendererSP notices;
    DavodoAIOTextLayerRendererSP texts;
    const sdk::SDKResult r = m_layers->CreateRenderers(notices, texts);
    // Share takes a reference of its own, so the renderers outlive the two local pointers. Both
    // are passed on whatever the result is; a null one stays null.
    area = IAIOLayerRenderer::Share(notices.get());
    text = IAIOLayerRenderer::Share(texts.get());
    return r;
}

void InstallAioLayerManagerFactory()
{
    SetAioLayerManagerFactory([] { return std::make_shared<AioLayerManagerAdapter>(); });
}

}  // namespace orveld::davodo
