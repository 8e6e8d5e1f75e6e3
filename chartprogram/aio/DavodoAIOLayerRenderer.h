// The notice renderer of the main chart view: in each drawing pass it queries the AIO notices in the view
// (by the display options), keeps those that affect the AVCS cells the view shows, clips them to those
// cells' coverage and to the canvas, symbolises them through the AIO manager's SDL symbolizer onto a
// texture made from the chart picture, hatches the selected notice and draws the texture back over the
// picture. It remembers what the pass drew (the rendered-feature map) for the pick and the text layer.
//
// Frames: paths are in the view's logical coordinates (centred, y up), the frame of the engine's device
// points and of the chart click.
//
// Thread safety: Render and the pass's operations run on the view's drawing thread; the pick, the
// selection and the display options on the main thread. The lock guards the reference count, the
// selected id and the rendered-feature map, and is held only to copy or assign them.
//
// Example:
//   DavodoAIOLayerRendererSP r(new DavodoAIOLayerRenderer(DavodoAIOManager::GetInstance()));
//   r->Render(&canvas, painter);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "chartprogram/aio/AIOLayerOptions.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::davodo {

inline constexpr std::int32_t kClassNoInformation = 21384;
inline constexpr std::int32_t kClassTemporary = 21385;
inline constexpr std::int32_t kClassPreliminary = 21386;
inline constexpr std::int32_t kClassCoverage = 302;
inline constexpr std::int32_t kAttributeObjectName = 116;
inline constexpr std::int32_t kAttributeEncAffected = 22284;

// Ids compare as unsigned words.
struct OIDLessCompare {
    bool operator()(const sdk::gdb::ObjectID& a, const sdk::gdb::ObjectID& b) const
    {
        return a.id1 < b.id1 || (a.id1 == b.id1 && a.id2 < b.id2);
    }
};

// One notice as the last pass drew it: its class, the feature and its drawn path (logical coordinates).
struct RenderedFeature {
    std::int32_t classCode = 0;
    sdk::SDKRefPtr<sdk::gdb::IFeature> feature;
    sdk::geometry::GeometryPathSP path;
};
using RenderedFeatureMap = std::map<sdk::gdb::ObjectID, RenderedFeature, OIDLessCompare>;

// Notices handed to the notices window, each with its own reference.
using AIOFeatures = std::vector<sdk::SDKRefPtr<sdk::gdb::IFeature>>;

// One visible AVCS cell of a pass.
struct AVCSDatasetInfo {
    chartengine::CellRecord dataset;
    sdk::geometry::GeometryPathSP boundingPath;   // filled on first use in the pass
    com::ComPtr<chartengine::GeoInfo> geoInfo;
    com::Guid guid;
    const chartengine::ChartDatabase* database = nullptr;   // held without a reference
};
using VisibleDatasetMap = std::map<std::wstring, AVCSDatasetInfo>;

// The name sets of one notice's affected visible cells.
using DatasetNameSet = std::set<std::wstring>;

// The SDL command pair of a notice (area or symbol command, line command).
struct SdlCommandPair {
    const wchar_t* area;
    const wchar_t* line;
};
// The pair of a class (21384, 21385, 21386, other), the EP marker found in its name, highlighted or plain.
[[nodiscard]] SdlCommandPair NoticeCommands(std::int32_t classCode, bool enPreliminary, bool highlighted);

// The interface of both overlay layers: an SDK component that the chart view renders.
class IAIOLayerRenderer : public sdk::ISDKComponent, public AioLayerRenderer {
public:
    // Views hold the layers as the common renderer; the hold is one reference.
    static std::shared_ptr<AioLayerRenderer> Share(IAIOLayerRenderer* renderer);
};

class DavodoAIOLayerRenderer;
using DavodoAIOLayerRendererSP = sdk::SDKRefPtr<DavodoAIOLayerRenderer>;

class DavodoAIOLayerRenderer : public IAIOLayerRenderer {
public:
    explicit DavodoAIOLayerRenderer(DavodoAIOManagerSP manager);

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    // "IAIOLayerRenderer" and "ISDKComponent"; kSdkInternalError for a null out or one holding an object.
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override;

    // The common renderer: one pass onto the picture of dc.
    com::HRESULT Render(const AioDrawContext* canvas, QPainter* dc) override;
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>& switches) override;
    int SelectFeature(std::int32_t id1, std::int32_t id2) override;
    int ClearSelection() override;
    com::HRESULT GetRenderedFeatures(AioFeatures& out) override;
    com::HRESULT HitTest(std::int32_t x, std::int32_t y, AioFeatures& out) override;
    com::HRESULT GetDatasetCatalogEntries(AioVerifyData& out) override;

    virtual sdk::SDKResult SetDisplayOptions(bool temporary, bool preliminary, bool enPreliminary, bool noInformation, bool areas,
                                             bool areaFill, bool texts);
    virtual bool GetTextsEnabled();
    virtual sdk::SDKResult HitTest(const sdk::IntPoint& point, AIOFeatures& out);
    virtual sdk::SDKResult GetRenderedFeatureList(AIOFeatures& out);
    virtual sdk::SDKResult SetSelectedFeature(const sdk::gdb::ObjectID& id);
    virtual sdk::SDKResult ClearSelectedFeature();
    virtual sdk::SDKResult GetSelectedFeature(sdk::gdb::ObjectID& out);
    // Centres the view on the notice's envelope.
    virtual sdk::SDKResult ZoomToFeature(const sdk::gdb::ObjectID& id, MapView* view);
    virtual sdk::SDKResult CopyRenderedFeatureMap(RenderedFeatureMap& out);

    // --- one pass ---
    virtual sdk::SDKResult CreateTextureRenderTarget(const sdk::SizeU& size, std::uint32_t stride, const void* pixels,
                                                     sdk::gfx::RenderTargetSP& target, sdk::vis::scene::ITextureSP& texture);
    virtual sdk::SDKResult GetGeometryPathFactory(sdk::geometry::GeometryPathFactorySP& out);
    virtual sdk::SDKResult GetRenderTargetFactory(sdk::gfx::RenderTargetFactorySP& out);
    virtual sdk::SDKResult GetGraphicContext(sdk::vis::scene::IGraphicContextSP& out);
    // 0 drawn, 2 nothing to draw, a failure code otherwise.
    virtual sdk::SDKResult RenderLayer(sdk::gdb::IWorkspace* workspace, const sdk::vis::scene::IGraphicContextSP& context,
                                       const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                       const sdk::geometry::GeometryPathFactorySP& pathFactory, const AioDrawContext* canvas);
    virtual sdk::SDKResult QueryVisibleFeatures(sdk::gdb::IWorkspace* workspace, const chartengine::GeoProjection* projection,
                                                const chartengine::GeoViewport* viewport, const AioDrawContext& rect, AIOFeatures& out);
    virtual sdk::SDKResult GetVisibleAVCSDatasets(chartengine::GeoInfo* info, VisibleDatasetMap& map);
    virtual sdk::SDKResult RenderFeature(const sdk::SDKRefPtr<sdk::gdb::IFeature>& feature, const AioDrawContext* canvas,
                                         const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                         const sdk::geometry::GeometryPathFactorySP& pathFactory, RenderedFeatureMap& map,
                                         const sdk::gdb::ObjectID& selected);
    virtual sdk::SDKResult RenderSelectionMark(const sdk::gdb::ObjectID& selected, const sdk::vis::scene::IGraphicContextSP& context,
                                               const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                               const RenderedFeatureMap& map);
    virtual sdk::SDKResult GetAffectedENCDatasets(sdk::gdb::IFeature* feature, bool& listed, DatasetNameSet& names);
    virtual sdk::SDKResult GetClippingPath(const DatasetNameSet& names, const AioDrawContext* canvas,
                                           const sdk::geometry::GeometryPathFactorySP& factory, sdk::geometry::GeometryPathSP& out);
    virtual sdk::SDKResult GetAVCSDatasetBoundingPath(const std::wstring& name, const AioDrawContext* canvas,
                                                      const sdk::geometry::GeometryPathFactorySP& factory, sdk::geometry::GeometryPathSP& out);
    virtual sdk::SDKResult GetClippingRectanglePath(const AioDrawContext& rect, const sdk::geometry::GeometryPathFactorySP& factory,
                                                    sdk::geometry::GeometryPathSP& out);
    virtual sdk::SDKResult GetFeatureGeometryPath(sdk::gdb::IFeature* feature, const sdk::geometry::GeometryPathFactorySP& factory,
                                                  const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                                                  sdk::geometry::GeometryPathSP& out);
    virtual sdk::SDKResult GetDatasetGeometryPath(sdk::gdb::IFeature* feature, const sdk::geometry::GeometryPathFactorySP& factory,
                                                  const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                                                  sdk::geometry::GeometryPathSP& out);
    virtual sdk::SDKResult CrackGeometry(const sdk::gdb::Geometry* geometry, const std::uint32_t& type, std::vector<sdk::GeoIntPoint>& points,
                                         std::vector<std::uint32_t>& lengths);
    virtual sdk::SDKResult CrackGeometryCollection(const sdk::gdb::Geometry* geometry, std::vector<sdk::GeoIntPoint>& points,
                                                   std::vector<std::uint32_t>& lengths);
    virtual sdk::SDKResult CrackPointCollection(const std::vector<sdk::GeoIntPoint>* part, std::vector<sdk::GeoIntPoint>& points,
                                                std::vector<std::uint32_t>& lengths);
    virtual sdk::SDKResult ClearRenderedFeatureMap();
    virtual sdk::SDKResult SetRenderedFeatureMap(const RenderedFeatureMap& map);
    virtual sdk::SDKResult GetSelectionPatternBrush(const sdk::vis::scene::IGraphicContextSP& context, const sdk::gfx::RenderTargetSP& target,
                                                    sdk::gfx::RenderTargetBrushSP& out);

    // Figure building: one figure per length over the points, all closed or all open.
    sdk::SDKResult BuildFigures(const sdk::geometry::GeometryPathFactorySP& factory, const sdk::PointF2DVec& points,
                                const std::vector<std::uint32_t>& lengths, bool closed, sdk::geometry::GeometryPathSP& out);
    // A cell's bounding path from its coverage bytes: checked, converted to the canvas's logical frame and
    // made a path (cached on success); 0 with no path when the bytes hold no rectangle.
    sdk::SDKResult BoundingPathFromBytes(std::vector<std::uint8_t>& bytes, const AioDrawContext* canvas,
                                         const sdk::geometry::GeometryPathFactoryWinSP& win, sdk::geometry::GeometryPathSP& cache,
                                         sdk::geometry::GeometryPathSP& out);
    // Engine points through the projection and the viewport to window points (one batch each).
    static sdk::SDKResult ProjectToWindow(const std::vector<sdk::GeoIntPoint>& points, const chartengine::GeoProjection* projection,
                                          const chartengine::GeoViewport* viewport, sdk::PointF2DVec& out);

    // Per-pass state, for tests.
    [[nodiscard]] const VisibleDatasetMap& VisibleDatasets() const { return m_visible; }
    [[nodiscard]] VisibleDatasetMap& VisibleDatasetsForTesting() { return m_visible; }
    [[nodiscard]] std::size_t DatasetPathCount() const { return m_datasetPaths.size(); }
    [[nodiscard]] AIOLayerOptions& Options() { return m_options; }
    // Coverage requests and brush builds made so far (the caches' tests).
    std::int32_t boundsRequests = 0;
    std::int32_t patternBuilds = 0;
    std::int32_t datasetPathBuilds = 0;

protected:
    ~DavodoAIOLayerRenderer() override;
    // The feature datasets the pass's query walked, by dataset id (the feature's second id word).
    std::map<std::uint32_t, sdk::SDKRefPtr<sdk::gdb::IFeatureDataset>> m_passDatasets;

private:
    void clearPassMembers();

    const std::wstring m_epMarker = L"(EP)";
    const std::int32_t m_patternColour = 8;
    const std::uint32_t m_patternTileSize = 7;
    const sdk::gfx::StrokeStyleProperties m_patternStrokeStyle{0, 0, 0, 0, 0, 10.0f, 0.0f};
    const float m_patternStrokeWidth = 1.0f;
    mutable std::mutex m_lock;
    std::int32_t m_refs = 0;
    DavodoAIOManagerSP m_manager;
    sdk::vis::scene::IGraphicContextSP m_graphicContext;
    sdk::geometry::GeometryPathFactorySP m_pathFactory;
    sdk::gfx::RenderTargetFactorySP m_targetFactory;
    AIOLayerOptions m_options;   // display options and the selected id (under its own lock)
    VisibleDatasetMap m_visible;
    sdk::geometry::GeometryPathSP m_clipRectangle;
    std::map<std::uint32_t, sdk::geometry::GeometryPathSP> m_datasetPaths;
    SDKColor m_patternColourValue;
    sdk::gfx::RenderTargetBrushSP m_patternBrush;
    RenderedFeatureMap m_rendered;
};

// The steps both layers share: a texture holding a copy of the picture's pixels with a render target on it
// (measurement units 1, anti-aliasing on when asked), the graphic context fetched through graphicContext;
// and a graphic context made once into cache.
sdk::SDKResult MakeTextureRenderTarget(const std::function<sdk::SDKResult(sdk::vis::scene::IGraphicContextSP&)>& graphicContext,
                                       const sdk::SizeU& size, std::uint32_t stride, const void* pixels, bool antiAlias,
                                       sdk::gfx::RenderTargetSP& target, sdk::vis::scene::ITextureSP& texture);
sdk::SDKResult MakeCachedGraphicContext(sdk::vis::scene::IGraphicContextSP& cache, sdk::vis::scene::IGraphicContextSP& out);

// The picture a painter draws on, when it is a 32-bit image (the chart picture); null otherwise.
[[nodiscard]] QImage* PictureOfPainter(QPainter* dc);
// Draws the texture's pixels over the picture (device pixels, whatever the painter's transform).
sdk::SDKResult WriteTextureBack(QPainter* dc, sdk::vis::scene::ITexture* texture, const sdk::SizeU& size);
// The drawing DPI of a pass: the chart manager's resolution, else the projection's pixels per metre.
[[nodiscard]] float PassDpi(const chartengine::GeoProjection& projection);

}  // namespace orveld::davodo
