/*
 * Keeps overlay state without drawing: the installed factory makes a manager, whose
 * CreateRenderers hands out two renderers sharing its AIO manager. Each renderer holds its own
 * options, so a switch or selection sent to one does not reach the other.
 */
#include "chartprogram/aio/AioLayerStandIn.h"

#include "chartprogram/aio/AioCatalogEntries.h"

namespace orveld::davodo {

int AioRendererStandIn::SetDisplaySwitches(const std::array<std::uint8_t, 7>& s)
{
    return m_options.SetDisplayOptions(s[0] != 0, s[1] != 0, s[2] != 0, s[3] != 0, s[4] != 0, s[5] != 0, s[6] != 0);
}

int AioRendererStandIn::SelectFeature(std::int32_t id1, std::int32_t id2)
{
    // The cast keeps the bits of a negative id: -1 is stored as 4294967295.
    m_options.SetSelectedFeature({static_cast<std::uint32_t>(id1), static_cast<std::uint32_t>(id2)});
    return 0;
}

int AioRendererStandIn::ClearSelection()
{
    m_options.ClearSelectedFeature();
    return 0;
}

com::HRESULT AioRendererStandIn::GetRenderedFeatures(AioFeatures& out)
{
    out.clear();   // nothing is drawn yet
    return com::S_OK;
}

com::HRESULT AioRendererStandIn::HitTest(std::int32_t, std::int32_t, AioFeatures& out)
{
    out.clear();
    return com::S_OK;
}

com::HRESULT AioRendererStandIn::GetDatasetCatalogEntries(AioVerifyData& out)
{
    return davodo::GetDatasetCatalogEntries(m_manager.get(), out);
}

bool AioLayerManagerStandIn::CreateRenderers(std::shared_ptr<AioLayerRenderer>& area, std::shared_ptr<AioLayerRenderer>& text)
{
    // Tested before either output is assigned, so on false the caller's pointers stay unchanged.
    if (!m_manager) return false;
    area = std::make_shared<AioRendererStandIn>(m_manager);
    text = std::make_shared<AioRendererStandIn>(m_manager);
    return true;
}

void InstallAioLayerManagerStandIn()
{
    // DavodoAIOManager::GetInstance runs when the factory is called, not at installation.
    SetAioLayerManagerFactory([] { return std::make_shared<AioLayerManagerStandIn>(); });
}

}  // namespace orveld::davodo
