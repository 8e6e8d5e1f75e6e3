// The stand-in layer manager the chart program installs until the overlay's drawing exists (issue 66
// replaces it): each view's manager holds the AIO manager; its two renderers list the AIO store's cells
// into the main view's map, keep the display options and the selected notice, and draw nothing.
//
// Thread safety: as the views call it (main thread; Render on the drawing thread, which draws nothing).
#pragma once

#include <memory>

#include "chartprogram/aio/AIOLayerOptions.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/common/ChartInterfaces.h"

namespace orveld::davodo {

class AioRendererStandIn : public AioLayerRenderer {
public:
    explicit AioRendererStandIn(DavodoAIOManagerSP manager) : m_manager(std::move(manager)) {}
    com::HRESULT Render(QPainter*, const chartengine::GeoProjection*, const chartengine::GeoViewport*) override { return com::S_OK; }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>& s) override;
    int SelectFeature(std::int32_t id1, std::int32_t id2) override;
    int ClearSelection() override;
    com::HRESULT GetRenderedFeatures(AioFeatures& out) override;
    com::HRESULT HitTest(std::int32_t, std::int32_t, AioFeatures& out) override;
    com::HRESULT GetDatasetCatalogEntries(AioVerifyData& out) override;

    [[nodiscard]] AIOLayerOptions& Options() { return m_options; }

private:
    DavodoAIOManagerSP m_manager;
    AIOLayerOptions m_options;
};

class AioLayerManagerStandIn : public AioLayerManager {
public:
    AioLayerManagerStandIn() : m_manager(DavodoAIOManager::GetInstance()) {}
    // False without the AIO manager.
    bool CreateRenderers(std::shared_ptr<AioLayerRenderer>& area, std::shared_ptr<AioLayerRenderer>& text) override;
    [[nodiscard]] DavodoAIOManager* Manager() const { return m_manager.get(); }

private:
    DavodoAIOManagerSP m_manager;
};

// Installs the stand-in as the views' layer-manager factory.
void InstallAioLayerManagerStandIn();

}  // namespace orveld::davodo
