/*
 * Draws the notices of a view over its finished chart picture and answers clicks on them. Render
 * copies the painter's picture into a texture, RenderLayer queries the visible notices, draws each
 * one and the selection mark on it and stores the map of what was drawn, and WriteTextureBack
 * brings the texture back into the picture. Hit tests and lists work on a copy of that map, taken
 * under the lock, so they can run between passes without holding it. The graphic context and the
 * factories are made on first use and kept by the renderer.
 */
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include <QImage>
#include <QPainter>

#include "chartprogram/aio/AioCatalogEntries.h"
#include "chartprogram/aio/AioDrawScopes.h"
#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/AioRenderStep.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::davodo {

using sdk::kSdkInternalError;
using sdk::kSdkNullPointer;
using sdk::kSdkOk;
using sdk::SDKResult;
using sdk::sdkFailed;

namespace {
// Not a failure but not kSdkOk either: RenderLayer returns it when the query found no notices, and
// Render then skips the write-back and forgets the previous map.
constexpr SDKResult kNothingDrawn = 2;
const sdk::SdkId kRendererId = sdk::MakeSdkId("IAIOLayerRenderer");
const sdk::SdkId kComponentId = sdk::MakeSdkId("ISDKComponent");

sdk::gdb::ObjectID toObjectId(const AioFeatureId& id)
{
    // The two id types differ in sign only. The casts keep the bits, so -1 becomes 4294967295 here
    // and comes back as -1 from toFeatureId.
    return {static_cast<std::uint32_t>(id.id1), static_cast<std::uint32_t>(id.id2)};
}
AioFeatureId toFeatureId(const sdk::gdb::ObjectID& id)
{
    return {static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
}
}  // namespace

// Bridges two kinds of ownership. The shared pointer holds one counted reference and gives it back
// through its deleter instead of deleting the object, so the renderer lives until both the shared
// pointers and the SDK references are gone. Calling it twice on one renderer is fine, as each
// result holds its own reference.
std::shared_ptr<AioLayerRenderer> IAIOLayerRenderer::Share(IAIOLayerRenderer* renderer)
{
    if (!renderer) return nullptr;
    renderer->AddRef();
    return {static_cast<AioLayerRenderer*>(renderer), [renderer](AioLayerRenderer*) { renderer->Release(); }};
}

// Highlighting changes the area command alone: its width goes from 0 to 3, while the line stays at
// width 5. A temporary notice that is not highlighted thus gets the area with width 0 and the line
// with width 5, both in CHRED. The enPreliminary flag matters for the preliminary class only,
// where it swaps CHGRN for RESBL.
SdlCommandPair NoticeCommands(std::int32_t classCode, bool enPreliminary, bool highlighted)
{
    switch (classCode) {
    case kClassNoInformation:
        return highlighted ? SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHGRF"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRD"))"}
                           : SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.CHGRF"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRD"))"};
    case kClassTemporary:
        return highlighted ? SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHRED"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHRED"))"}
                           : SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.CHRED"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHRED"))"};
    case kClassPreliminary:
        if (enPreliminary)
            return highlighted ? SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.RESBL"))",
                                                LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.RESBL"))"}
                               : SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.RESBL"))",
                                                LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.RESBL"))"};
        return highlighted ? SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="3";COLOR:color="s52.CHGRN"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRN"))"}
                           : SdlCommandPair{LR"(SDL(aio.AP_AOI_NOTICE;WIDTH:width="0";COLOR:color="s52.CHGRN"))",
                                            LR"(SDL(s52.LS;WIDTH:width="5";COLOR:color="s52.CHGRN"))"};
    default:
        // An unknown class is still drawn, with question mark symbols, and looks the same
        // highlighted or not.
        return {L"SDL(s52.QUESMRK1)", L"SDL(s52.LC_QUESMRK1)"};
    }
}

// Gives the image a painter draws on, or null when the device is something else or its pixels are
// not one of three 32-bit formats. The callers read and write the pixels as four-byte words, so
// another format has to be refused here.
QImage* PictureOfPainter(QPainter* dc)
{
    if (!dc || !dc->device() || dc->device()->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(dc->device());
    const QImage::Format f = image->format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32) return nullptr;
    return image;
}

namespace {

// Row by row for a picture without alpha (the view's RGB32 pictures): where a row of the texture is opaque,
// as every row of a texture set up from such a picture and drawn over stays, SourceOver gives exactly the
// texture's row, which is copied straight in; any other row is composited over the picture's row as the
// whole picture is otherwise. Saves a whole-screen copy and blend per pass. False when the picture is not
// such a picture of the texture's size (nothing is changed then).
bool WriteOpaqueRows(QPainter* dc, sdk::vis::scene::ITexture* texture, const sdk::SizeU& size, SDKResult& result)
{
    QImage* picture = PictureOfPainter(dc);
    // Rows are copied straight into the picture's memory, past the painter, so its pixels must
    // match the texture's one to one: same width, same height and no device scaling.
    if (!picture || picture->format() != QImage::Format_RGB32 || picture->devicePixelRatio() != 1.0 ||
        picture->width() != static_cast<int>(size.width) || picture->height() != static_cast<int>(size.height))
        return false;
    const int w = picture->width(), h = picture->height();
    // Four bytes per pixel: a picture 1920 wide has rows of 7680 bytes. The one-row image uses the
    // same count, so its buffer is filled exactly.
    const auto rowBytes = static_cast<std::uint32_t>(4 * w);
    QImage row(w, 1, QImage::Format_ARGB32_Premultiplied);
    if (row.isNull()) return false;
    uchar* buffer = row.bits();
    const auto* pixels = reinterpret_cast<const QRgb*>(buffer);
    // The last row first: a texture that cannot be read, or is smaller, leaves the picture untouched, as the
    // whole copy does.
    result = texture->CopyOut({0, size.height - 1, size.width, size.height}, sdk::vis::scene::kPixelLayoutArgb32, rowBytes,
                              sdk::vis::scene::kPixelElementWord, rowBytes, buffer);
    // True here means that the write was dealt with, not that it worked. The caller returns the
    // failing result and does not try the whole copy.
    if (sdkFailed(result)) return true;
    bool saved = false;
    for (int y = 0; y < h; ++y) {
        result = texture->CopyOut({0, static_cast<std::uint32_t>(y), size.width, static_cast<std::uint32_t>(y) + 1}, sdk::vis::scene::kPixelLayoutArgb32,
                                  rowBytes, sdk::vis::scene::kPixelElementWord, rowBytes, buffer);
        // Leaves the loop instead of returning, so that a saved painter state is still restored
        // below. Rows above this one are already in the picture.
        if (sdkFailed(result)) break;
        // The AND over all pixels keeps alpha 255 only if every pixel has it. A row of 0xFF102030
        // and 0x80FFFFFF gives 0x80102030, alpha 128, so that row is blended.
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) all &= pixels[x];
        if (qAlpha(all) == 255) {
            std::memcpy(picture->scanLine(y), pixels, rowBytes);
            continue;
        }
        // The painter is touched at the first row that needs blending and then once for all such
        // rows; a picture with opaque rows throughout never pays for it.
        if (!saved) {
            dc->save();
            // Without these resets the row would be moved, cut or faded by whatever state the draw
            // event left on the painter.
            dc->resetTransform();
            dc->setClipping(false);
            dc->setOpacity(1.0);
            dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
            saved = true;
        }
        // Draws the one-row image, whose buffer CopyOut has just filled with row y.
        dc->drawImage(0, y, row);
    }
    if (saved) dc->restore();
    return true;
}

}  // namespace

// Tries the row-by-row way first and falls back to one copy of the whole texture for pictures with
// alpha or of another size. The fallback also covers the case where the row buffer could not be
// allocated. The painter's state is the same after the call as before it.
SDKResult WriteTextureBack(QPainter* dc, sdk::vis::scene::ITexture* texture, const sdk::SizeU& size)
{
    if (!dc || !texture) return kSdkNullPointer;
    // The result in rows has meaning only when the function returns true; on false the picture is
    // untouched and the whole copy starts afresh.
    if (SDKResult rows = kSdkOk; WriteOpaqueRows(dc, texture, size, rows)) return rows;
    QImage copy(static_cast<int>(size.width), static_cast<int>(size.height), QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull()) return kSdkInternalError;
    const auto stride = static_cast<std::uint32_t>(copy.bytesPerLine());
    const SDKResult r = texture->CopyOut({0, 0, size.width, size.height}, sdk::vis::scene::kPixelLayoutArgb32, stride,
                                         sdk::vis::scene::kPixelElementWord, stride * size.height, copy.bits());
    // Returns before the painter is touched, so a texture that cannot be read leaves the picture
    // as it was.
    if (sdkFailed(r)) return r;
    dc->save();
    dc->resetTransform();
    dc->setClipping(false);
    dc->setOpacity(1.0);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->drawImage(0, 0, copy);
    dc->restore();
    return kSdkOk;
}

// The resolution of the main chart view wins over the projection's own as long as that view and
// its manager exist. Otherwise ppmX is rounded to the nearest whole number, 3779.5 giving 3780,
// before the conversion. RenderLayer checks the projection first, because its parameters are read
// here.
float PassDpi(const chartengine::GeoProjection& projection)
{
    std::int32_t resolution = 0;
    if (MapView* main = MainChartView(); main && main->manager)
        resolution = main->manager->resolutionX;
    else
        resolution = static_cast<std::int32_t>(std::lround(projection.GetInit().ppmX));
    return DpiOfResolution(resolution);
}

DavodoAIOLayerRenderer::DavodoAIOLayerRenderer(DavodoAIOManagerSP manager) : m_manager(std::move(manager)) {}

DavodoAIOLayerRenderer::~DavodoAIOLayerRenderer()
{
    m_visible.clear();
}

std::int32_t DavodoAIOLayerRenderer::AddRef()
{
    std::lock_guard lock(m_lock);
    return ++m_refs;
}

std::int32_t DavodoAIOLayerRenderer::Release()
{
    std::int32_t n = 0;
    {
        std::lock_guard lock(m_lock);
        n = --m_refs;
    }
    // The count is copied out under the lock and the object deleted after it is released: the
    // mutex is a member and would otherwise be destroyed while locked.
    if (n == 0) delete this;
    return n;
}

SDKResult DavodoAIOLayerRenderer::QueryInterface(const sdk::SdkId& id, void** out)
{
    // A pointer that already holds something is refused as well, so a reference in it cannot be
    // overwritten and lost. Callers must pass a pointer set to null.
    if (!out || *out) return kSdkInternalError;   // "Passed obj_ptr is invalid"
    if (id == kRendererId || id == kComponentId) {
        // The caller receives a counted reference and has to release it.
        AddRef();
        *out = static_cast<sdk::ISDKComponent*>(this);
        return kSdkOk;
    }
    return sdk::kSdkNotImplemented;
}

// --- the common renderer -------------------------------------------------------------------------------------

int DavodoAIOLayerRenderer::SetDisplaySwitches(const std::array<std::uint8_t, 7>& s)
{
    // The position in the array decides the meaning, in the parameter order of SetDisplayOptions,
    // and any value but 0 means on. With only s[0] and s[4] set, temporary notices and areas are
    // on and everything else is off.
    return SetDisplayOptions(s[0] != 0, s[1] != 0, s[2] != 0, s[3] != 0, s[4] != 0, s[5] != 0, s[6] != 0);
}

int DavodoAIOLayerRenderer::SelectFeature(std::int32_t id1, std::int32_t id2)
{
    return SetSelectedFeature(toObjectId({id1, id2}));
}

int DavodoAIOLayerRenderer::ClearSelection()
{
    return ClearSelectedFeature();
}

com::HRESULT DavodoAIOLayerRenderer::GetRenderedFeatures(AioFeatures& out)
{
    out.clear();
    RenderedFeatureMap map;
    if (sdkFailed(CopyRenderedFeatureMap(map))) return kSdkInternalError;
    // Yields the ids in the map's order; the list is that of the last stored pass, and is empty
    // after a pass that drew nothing.
    for (const auto& [id, feature] : map) out.push_back(toFeatureId(id));
    return kSdkOk;
}

// The view's pick takes the first of these as the notice clicked. A notice's area may hold another (a buoy in
// a wreck's area), and the store's no-information areas cover whole regions (in the demonstration the very
// outline of the wreck), so the lowest id was often the notice underneath: the notices come smallest drawn
// outline first, a no-information area after every other notice, equal ones in ascending id order.
com::HRESULT DavodoAIOLayerRenderer::HitTest(std::int32_t x, std::int32_t y, AioFeatures& out)
{
    out.clear();
    RenderedFeatureMap map;
    if (sdkFailed(CopyRenderedFeatureMap(map))) return kSdkInternalError;
    AIOFeatures hits;
    // This call takes a map copy of its own. A pass that ends between the two copies can leave a
    // hit that the first copy does not know, which the defaults below allow for.
    const SDKResult r = HitTest(sdk::IntPoint{x, y}, hits);
    struct Hit {
        bool noInformation = false;
        double size = 0;
        AioFeatureId id;
    };
    std::vector<Hit> found;
    for (const auto& f : hits) {
        sdk::gdb::ObjectID id;
        if (!f || sdkFailed(f->GetObjectID(id))) continue;
        Hit h;
        h.id = toFeatureId(id);
        // A notice whose size cannot be found sorts after the measured ones but still ahead of the
        // no-information areas, since that flag is compared first.
        h.size = std::numeric_limits<double>::infinity();
        if (const auto entry = map.find(id); entry != map.end()) {
            h.noInformation = entry->second.classCode == kClassNoInformation;
            sdk::geometry::GeometryPathUtilsSP utils;
            sdk::RectF bounds;
            if (entry->second.path && !sdkFailed(entry->second.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out())) && utils &&
                !sdkFailed(utils->GetBounds(sdk::kIdentityMatrix, bounds)))
                h.size = static_cast<double>(bounds.width) * bounds.height;
        }
        found.push_back(h);
    }
    // The pair compares the flag before the size, so a small no-information area still follows a
    // large notice. The stable sort keeps ties in the order in which the map gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Hit& a, const Hit& b) { return std::tie(a.noInformation, a.size) < std::tie(b.noInformation, b.size); });
    for (const Hit& h : found) out.push_back(h.id);
    // The result of the search is passed on even when it failed, together with the hits found up
    // to then.
    return r;
}

com::HRESULT DavodoAIOLayerRenderer::GetDatasetCatalogEntries(AioVerifyData& out)
{
    return davodo::GetDatasetCatalogEntries(m_manager.get(), out);
}

SDKResult DavodoAIOLayerRenderer::SetDisplayOptions(bool temporary, bool preliminary, bool enPreliminary, bool noInformation, bool areas,
                                                    bool areaFill, bool texts)
{
    return m_options.SetDisplayOptions(temporary, preliminary, enPreliminary, noInformation, areas, areaFill, texts);
}

bool DavodoAIOLayerRenderer::GetTextsEnabled()
{
    return m_options.GetTextsEnabled();
}

SDKResult DavodoAIOLayerRenderer::SetSelectedFeature(const sdk::gdb::ObjectID& id)
{
    try {
        m_options.SetSelectedFeature(id);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

SDKResult DavodoAIOLayerRenderer::ClearSelectedFeature()
{
    // The default id is the mark for no selection: RenderSelectionMark returns early on it.
    return SetSelectedFeature({});
}

SDKResult DavodoAIOLayerRenderer::GetSelectedFeature(sdk::gdb::ObjectID& out)
{
    try {
        (void)m_options.GetSelectedFeature(&out);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

// --- rendered-feature map ------------------------------------------------------------------------------------

SDKResult DavodoAIOLayerRenderer::CopyRenderedFeatureMap(RenderedFeatureMap& out)
{
    try {
        // Callers work on their copy after the lock is released, so a pass can replace the map
        // meanwhile; the references in the copied entries keep the features and paths alive.
        std::lock_guard lock(m_lock);
        // Guards against being handed the member itself, where the copy would be pointless.
        if (&out != &m_rendered) out = m_rendered;
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

SDKResult DavodoAIOLayerRenderer::ClearRenderedFeatureMap()
{
    RenderedFeatureMap old;
    try {
        std::lock_guard lock(m_lock);
        old.swap(m_rendered);
    } catch (...) {
        return kSdkInternalError;
    }
    return kSdkOk;   // the old entries are released outside the lock
}

SDKResult DavodoAIOLayerRenderer::SetRenderedFeatureMap(const RenderedFeatureMap& map)
{
    try {
        // Copied before the lock is taken, so the lock covers a mere swap and a copy that throws
        // leaves the stored map as it was. The copy is declared before the guard and therefore
        // destroyed after it, so the replaced entries are released outside the lock.
        RenderedFeatureMap copy = map;
        std::lock_guard lock(m_lock);
        m_rendered.swap(copy);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

SDKResult DavodoAIOLayerRenderer::GetRenderedFeatureList(AIOFeatures& out)
{
    out.clear();
    AioStep step;
    RenderedFeatureMap map;
    if (sdkFailed(CopyRenderedFeatureMap(map))) return step.fail("Failed to obtain rendered AIO features list", kSdkInternalError);
    for (const auto& [id, entry] : map) out.push_back(entry.feature);
    return kSdkOk;
}

SDKResult DavodoAIOLayerRenderer::HitTest(const sdk::IntPoint& point, AIOFeatures& out)
{
    out.clear();
    AioStep step;
    RenderedFeatureMap map;
    if (sdkFailed(CopyRenderedFeatureMap(map))) return step.fail("Failed to obtain rendered AIO features list", kSdkInternalError);
    const sdk::PointF2D p{static_cast<float>(point.x), static_cast<float>(point.y)};
    for (const auto& [id, entry] : map) {
        // A broken entry ends the search instead of being passed over. The result is then a
        // failure, but the hits before it stay in the list.
        if (!entry.path) {
            step.fail("Rendered AIO feature path is NULL", kSdkInternalError);
            break;
        }
        sdk::geometry::GeometryPathUtilsSP utils;
        if (sdkFailed(entry.path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out())) || !utils) {
            step.fail("Failed to obtain Utils interface from geometry path", kSdkInternalError);
            break;
        }
        bool inside = false;
        // The path is tested as recorded, without any transform, and it is the clipped one: a
        // point in a part that was cut away is no hit.
        if (sdkFailed(utils->IsPointInside(p, sdk::kIdentityMatrix, inside))) {
            step.fail("Failed to check if point is inside geometry path or not", kSdkInternalError);
            break;
        }
        if (inside) out.push_back(entry.feature);
    }
    return step.failed() ? kSdkInternalError : kSdkOk;
}

// Moves the view's centre to the middle of the notice and sets no scale. The feature is read from
// the workspace and not from the drawn map, so a notice outside the present view can be reached
// too.
SDKResult DavodoAIOLayerRenderer::ZoomToFeature(const sdk::gdb::ObjectID& id, MapView* view)
{
    AioStep step;
    try {
        if (!view) return step.fail("Passed instance of GeoControl is NULL", kSdkInternalError);
        if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkNotInitialized);
        DavodoAIOWorkspaceProviderSP provider;
        if (sdkFailed(m_manager->GetWorkspaceProvider(provider)) || !provider)
            return step.fail("Failed to obtain AIO workspace provider from AIO manager", kSdkInternalError);
        sdk::gdb::IWorkspaceSP workspace;
        if (sdkFailed(provider->GetWorkspace(workspace))) return step.fail("Failed to obtain AIO workspace from AIO workspace provider", kSdkInternalError);
        // Without a workspace there is nothing to go to, which counts as success and leaves the
        // view where it is. An id the workspace does not know gives kSdkNotFound instead.
        if (!workspace) return kSdkOk;
        sdk::SDKRefPtr<sdk::gdb::IFeature> feature;
        if (sdkFailed(workspace->GetFeature(id, feature.put())) || !feature) return sdk::kSdkNotFound;
        sdk::gdb::Envelope e;
        if (sdkFailed(feature->GetEnvelope(sdk::gdb::kEnvelopeEngineUnits, e)))
            return step.fail("Failed to obtain AIO feature envelope coordinates", kSdkInternalError);
        // The middle is taken in degrees and then turned back into engine units: edges at 50 and
        // 52 degrees north give a centre at 51.
        const GeoPoint centre{deg2nrm((nrm2deg(e.west) + nrm2deg(e.east)) * 0.5), deg2nrm((nrm2deg(e.south) + nrm2deg(e.north)) * 0.5)};
        if (!view->SetCenter(&centre)) return step.fail("Failed to overview rectangle by mapview", kSdkInternalError);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

// --- one pass ------------------------------------------------------------------------------------------------

void DavodoAIOLayerRenderer::clearPassMembers()
{
    m_visible.clear();
    m_clipRectangle.reset();
    m_datasetPaths.clear();
    m_passDatasets.clear();
}

// Runs one pass from the painter's picture and back. A missing manager or workspace is a normal
// state and returns kSdkOk with the picture untouched. Any failure before the write-back leaves
// the picture as the chart drew it, because the notices are drawn on the texture and not on the
// picture.
com::HRESULT DavodoAIOLayerRenderer::Render(const AioDrawContext* canvas, QPainter* dc)
{
    AioStep step;
    SDKResult result = kSdkInternalError;
    // The notices of the last pass stay pickable while this one draws (the shown picture is still that
    // pass's: a click during a redraw found nothing and fell through to the chart objects); a pass that
    // draws nothing or fails leaves nothing to pick.
    struct ForgetUnlessStored {
        DavodoAIOLayerRenderer& renderer;
        bool stored = false;
        ~ForgetUnlessStored()
        {
            // The guard stands outside the try block, so this runs on every way out, the catch
            // included, unless the pass was marked as stored.
            if (!stored) (void)renderer.ClearRenderedFeatureMap();
        }
    } forget{*this};
    try {
        if (!canvas) return step.fail("Passed instance of Geo Canvas is NULL", result);
        if (!dc) return step.fail("Passed instance of HDC is NULL", result);
        if (!m_manager) return kSdkOk;
        DavodoAIOWorkspaceProviderSP provider;
        if (sdkFailed(m_manager->GetWorkspaceProvider(provider)) || !provider)
            return step.fail("Failed to obtain AIO workspace provider from AIO manager", result);
        sdk::gdb::IWorkspaceSP workspace;
        if (sdkFailed(provider->GetWorkspace(workspace))) return step.fail("Failed to obtain AIO workspace from AIO workspace provider", result);
        if (!workspace) return kSdkOk;
        QImage* picture = PictureOfPainter(dc);
        if (!picture) return step.fail("Failed to obtain source DC bitmap", result);
        const sdk::SizeU size{static_cast<std::uint32_t>(picture->width()), static_cast<std::uint32_t>(picture->height())};
        const auto stride = static_cast<std::uint32_t>(picture->bytesPerLine());
        sdk::gfx::RenderTargetSP target;
        sdk::vis::scene::ITextureSP texture;
        // The texture starts with the picture's pixels, so symbols that are partly transparent
        // blend with the chart beneath them.
        if (sdkFailed(CreateTextureRenderTarget(size, stride, picture->constBits(), target, texture)) || !target || !texture)
            return step.fail("Failed to obtain Render Target to render AIO layer", result);
        sdk::vis::scene::IGraphicContextSP context;
        if (sdkFailed(GetGraphicContext(context)) || !context) return step.fail("Failed to obtain graphic context instance", result);
        sdk::geometry::GeometryPathFactorySP pathFactory;
        if (sdkFailed(GetGeometryPathFactory(pathFactory)) || !pathFactory) return step.fail("Failed to obtain geometry path factory instance", result);
        sdk::gfx::RenderTargetFactorySP targetFactory;
        if (sdkFailed(GetRenderTargetFactory(targetFactory)) || !targetFactory)
            return step.fail("Failed to obtain render target factory instance", result);
        // The record's device context is the draw event's.
        AioDrawContext record = *canvas;
        // The canvas is const, so the fallback goes into a copy. RenderFeature refuses a canvas
        // without a device context and would fail the pass at the first notice.
        if (!record.dc) record.dc = dc;
        const SDKResult drawn = RenderLayer(workspace.get(), context, target, targetFactory, pathFactory, &record);
        if (sdkFailed(drawn)) return step.fail("Failed to render AIO layer on texture", result);
        // Written back only after RenderLayer has returned, since its draw scope on the target
        // ends there. When nothing was drawn the copy would change nothing and is left out.
        if (drawn == kSdkOk && sdkFailed(WriteTextureBack(dc, texture.get(), size))) return step.fail("Failed to update HBITMAP image", result);
        // Only a pass that drew notices into the picture stored its map (after its last notice).
        forget.stored = drawn == kSdkOk;
        return kSdkOk;
    } catch (...) {
        return result;
    }
}

// Builds a texture holding the given pixels and a render target that draws on it. The context
// comes through a function, so each caller can supply its own kept one, and it is asked for after
// the plain arguments have been checked. A failure past the texture's creation can leave texture
// set, so callers must go by the result as well as the pointers.
SDKResult MakeTextureRenderTarget(const std::function<SDKResult(sdk::vis::scene::IGraphicContextSP&)>& graphicContext, const sdk::SizeU& size,
                                  std::uint32_t stride, const void* pixels, bool antiAlias, sdk::gfx::RenderTargetSP& target,
                                  sdk::vis::scene::ITextureSP& texture)
{
    AioStep step;
    target.reset();
    texture.reset();
    const SDKResult failure = kSdkInternalError;
    if (size.width == 0 || size.height == 0) return step.fail("The texture dimension is invalid", failure);
    if (stride == 0) return step.fail("The texture stride size is invalid", failure);
    if (!pixels) return step.fail("Pointer to texture source data is NULL", failure);
    sdk::vis::scene::IGraphicContextSP context;
    if (sdkFailed(graphicContext(context)) || !context) return step.fail("Failed to obtain graphic context instance", failure);
    if (sdkFailed(context->CreateTexture(sdk::vis::scene::kTextureArgbPremultiplied, size, texture.put())) || !texture)
        return step.fail("Failed to create new 2D texture", failure);
    // The texture only reads the array: it is given the picture's own pixels rather than a copy of them (a
    // whole-screen allocation, clearing and copy per pass).
    const std::int64_t bytes = static_cast<std::int64_t>(stride) * size.height;
    if (bytes > (std::int64_t{1} << 31)) return step.fail("Failed to set-up texture with source image", failure);
    const sdk::SDKArray array{bytes, sdk::kArrayBytes, 1, const_cast<void*>(pixels)};
    if (sdkFailed(texture->SetUpFromImage(size, sdk::vis::scene::kPixelLayoutArgb32, stride, sdk::vis::scene::kPixelElementWord, array)))
        return step.fail("Failed to set-up texture with source image", failure);
    if (sdkFailed(context->CreateRenderTargetOnTexture(texture.get(), target.put())) || !target)
        return step.fail("Failed to create new render Target on texture", failure);
    // Makes the target count in pixels, the unit of the picture that the texture came from.
    if (sdkFailed(target->SetMeasurementUnits(sdk::gfx::kUnitsPixels))) return step.fail("Failed to apply measurement units for render target", failure);
    if (antiAlias && sdkFailed(target->SetAntiAliasingMode(sdk::gfx::kAntiAliasOn)))
        return step.fail("Failed to apply anti-aliasing mode for render target", failure);
    return kSdkOk;
}

// Hands out the context in the caller's cache and creates it on the first call. A creation that
// fails leaves the cache empty, so the next call tries again from the start.
SDKResult MakeCachedGraphicContext(sdk::vis::scene::IGraphicContextSP& cache, sdk::vis::scene::IGraphicContextSP& out)
{
    AioStep step;
    out = cache;
    if (out) return kSdkOk;
    sdk::vis::scene::IGraphicContextFactorySP factory;
    if (sdkFailed(sdk::CreateSdkComponent("GraphicContextFactoryCID", "IGraphicContextFactory", factory)) || !factory)
        return step.fail("Failed to create new graphic context factory", kSdkInternalError);
    sdk::vis::scene::IGraphicContextInitParametersSP parameters;
    if (sdkFailed(factory->CreateInitialParameters(parameters.put())) || !parameters)
        return step.fail("Failed to create initial parameters for new graphic context", kSdkInternalError);
    if (sdkFailed(factory->CreateGraphicContext(sdk::vis::scene::kGraphicContextQt, parameters.get(), cache.put())) || !cache)
        return step.fail("Failed to create new graphic context instance", kSdkInternalError);
    out = cache;
    return kSdkOk;
}

SDKResult DavodoAIOLayerRenderer::CreateTextureRenderTarget(const sdk::SizeU& size, std::uint32_t stride, const void* pixels,
                                                            sdk::gfx::RenderTargetSP& target, sdk::vis::scene::ITextureSP& texture)
{
    // The context is fetched through the member function, so the texture comes from the same kept
    // context as the path factory, the target factory and the pattern tile. Anti-aliasing is
    // switched on for the notices.
    return MakeTextureRenderTarget([this](sdk::vis::scene::IGraphicContextSP& c) { return GetGraphicContext(c); }, size, stride, pixels, true,
                                   target, texture);
}

SDKResult DavodoAIOLayerRenderer::GetGraphicContext(sdk::vis::scene::IGraphicContextSP& out)
{
    return MakeCachedGraphicContext(m_graphicContext, out);
}

// Asks the context for the factory once and keeps it; later calls never reach the context.
// GetRenderTargetFactory works the same way, and a failure in either leaves nothing kept.
SDKResult DavodoAIOLayerRenderer::GetGeometryPathFactory(sdk::geometry::GeometryPathFactorySP& out)
{
    AioStep step;
    out = m_pathFactory;
    if (out) return kSdkOk;
    sdk::vis::scene::IGraphicContextSP context;
    if (sdkFailed(GetGraphicContext(context)) || !context) return step.fail("Failed to obtain graphic context", kSdkInternalError);
    if (sdkFailed(context->GetGeometryPathFactory(m_pathFactory.put())) || !m_pathFactory)
        return step.fail("Failed to obtain geometry path factory from graphic context", kSdkInternalError);
    out = m_pathFactory;
    return kSdkOk;
}

SDKResult DavodoAIOLayerRenderer::GetRenderTargetFactory(sdk::gfx::RenderTargetFactorySP& out)
{
    AioStep step;
    out = m_targetFactory;
    if (out) return kSdkOk;
    sdk::vis::scene::IGraphicContextSP context;
    if (sdkFailed(GetGraphicContext(context)) || !context) return step.fail("Failed to obtain graphic context", kSdkInternalError);
    if (sdkFailed(context->GetRenderTargetFactory(m_targetFactory.put())) || !m_targetFactory)
        return step.fail("Failed to obtain render target factory from graphic context", kSdkInternalError);
    out = m_targetFactory;
    return kSdkOk;
}

// Draws all notices of one pass on the target and stores their map as the very last step. The
// checks up to the viewport answer with kSdkNullPointer; from the missing Geo Info on, each
// failure is kSdkInternalError. Render turns both into its own failure.
SDKResult DavodoAIOLayerRenderer::RenderLayer(sdk::gdb::IWorkspace* workspace, const sdk::vis::scene::IGraphicContextSP& context,
                                              const sdk::gfx::RenderTargetSP& target, const sdk::gfx::RenderTargetFactorySP& targetFactory,
                                              const sdk::geometry::GeometryPathFactorySP& pathFactory, const AioDrawContext* canvas)
{
    AioStep step;
    // Needed at the start although a good pass also clears at its end: a pass that failed or found
    // no notices returns without the second call, and its cells and clipping shapes must not reach
    // this one.
    clearPassMembers();
    SDKResult failure = kSdkNullPointer;
    if (!workspace) return step.fail("Passed instance of AIO workspace is NULL", failure);
    if (!context) return step.fail("Passed instance of Graphic Context is NULL", failure);
    if (!target) return step.fail("Passed instance of Render Target is NULL", failure);
    if (!targetFactory) return step.fail("Passed instance of Render Target Factory is NULL", failure);
    if (!pathFactory) return step.fail("Passed instance of Geometry Factory is NULL", failure);
    if (!canvas) return step.fail("Passed instance of Geo Canvas is NULL", failure);
    if (!canvas->projection) return step.fail("Passed instance of Geo Projection is NULL", failure);
    if (!canvas->viewport) return step.fail("Passed instance of Map Viewport is NULL", failure);
    failure = kSdkInternalError;
    if (!canvas->info) return step.fail("Passed instance of Geo Info is NULL", failure);

    AIOFeatures features;
    if (sdkFailed(QueryVisibleFeatures(workspace, canvas->projection, canvas->viewport, *canvas, features)))
        return step.fail("Failed to obtain a list of AIO objects to display", failure);
    // Leaves before the target is touched, so the texture still equals the picture.
    if (features.empty()) return kNothingDrawn;
    // Has to come before the loop: GetAffectedENCDatasets compares the cells a notice lists with
    // this set.
    if (sdkFailed(GetVisibleAVCSDatasets(canvas->info, m_visible))) return step.fail("Failed to collect visible AVCS datasets list", failure);
    // Checked ahead of PassDpi, which may read the projection's parameters.
    if (!canvas->projection->IsValid()) return step.fail("Failed to obtain Projection init parameters", failure);
    if (sdkFailed(target->SetDPI(PassDpi(*canvas->projection)))) return step.fail("Failed to apply new DPI to render target", failure);
    sdk::SizeU size;
    if (sdkFailed(target->GetSize(size))) return step.fail("Failed to obtain render target size", failure);
    sdk::IntPoint origin;
    if (!sdk::GetViewportOrgEx({static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)}, origin))
        return step.fail("Failed to perform GetViewportOrgEx", failure);
    const Translation t = CentredTranslation(origin.x, origin.y, size.width, size.height);
    // A pure shift with no scaling or turning: a point (x, y) lands on (x + dx, y + dy).
    const sdk::Matrix3x2F matrix{1, 0, 0, 1, t.dx, t.dy};

    // The scope lasts until this function returns, so the notices and the selection mark share one
    // drawing session.
    StartFinishDraw draw(target);
    if (sdkFailed(target->SetTransform(matrix))) return step.fail("Failed to apply transformation matrix to render target", failure);
    sdk::gdb::ObjectID selected;
    (void)m_options.GetSelectedFeature(&selected);
    // Filled locally and stored when the pass is complete, so that clicks during the pass still
    // meet the previous notices and never a half-filled map.
    RenderedFeatureMap drawnMap;
    // Notices are drawn in the order of the query, later ones over earlier ones. The first failure
    // ends the loop and with it the pass.
    for (const auto& feature : features) {
        if (sdkFailed(RenderFeature(feature, canvas, target, targetFactory, pathFactory, drawnMap, selected))) {
            step.fail("Failed to render AIO feature", failure);
            break;
        }
    }
    if (!step.failed()) {
        // The mark comes after all notices so that it lies on top, and the map is stored only once
        // the mark has succeeded; a failure in either leaves the old map for Render to clear.
        if (sdkFailed(RenderSelectionMark(selected, context, target, targetFactory, drawnMap)))
            step.fail("Failed to render selection mark for AIO feature", failure);
        else if (sdkFailed(SetRenderedFeatureMap(drawnMap)))
            step.fail("Failed to store rendered AIO features list", failure);
    }
    if (step.failed()) return failure;
    // Lets go of the pass's cells and clipping shapes now instead of holding them until the next
    // redraw.
    clearPassMembers();
    return kSdkOk;
}

}  // namespace orveld::davodo
