// The notice renderer's query of a pass, its visible AVCS cells and the notices' drawing paths with their
// clipping by the cells' coverage and the canvas.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chartprogram/aio/AioDrawScopes.h"
#include "chartprogram/aio/AioRenderMath.h"
#include "chartprogram/aio/AioRenderStep.h"
#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::davodo {

using sdk::kSdkInternalError;
using sdk::kSdkNullPointer;
using sdk::kSdkOk;
using sdk::SDKResult;
using sdk::sdkFailed;

namespace {

// The longitudes a plane rectangle spans, in degrees (the projection wraps its geographic answer).
double planeWidthDegrees(const chartengine::GeoProjection& projection, const chartengine::PlaneRect& r)
{
    // One degree is measured on the plane at the projection's centre, once to the east and once to
    // the west, and the rectangle's width is divided by it.
    const auto& init = projection.GetInit();
    const chartengine::PlanePoint a = projection.GeoToPlane({init.centreLon, init.centreLat});
    const chartengine::PlanePoint b = projection.GeoToPlane({init.centreLon + deg2nrm(1.0), init.centreLat});
    const chartengine::PlanePoint c = projection.GeoToPlane({init.centreLon - deg2nrm(1.0), init.centreLat});
    // The smaller step is taken, so that a step that comes out too long on one side can't make the
    // view look narrower than it is. With 20 plane units per degree, a width of 7200 is 360
    // degrees.
    const double perDegree = std::min(std::abs(b.x - a.x), std::abs(a.x - c.x));
    // Written as a negated comparison so that NaN is caught along with zero. The answer 0 makes
    // the caller keep the projection's own east and west.
    if (!(perDegree > 0)) return 0;
    return std::abs(r.x2 - r.x1) / perDegree;
}

// The id is made at the first call and shared by later ones.
const sdk::SdkId& transformId()
{
    static const sdk::SdkId id = sdk::MakeSdkId("I2DGeometryPathTransform");
    return id;
}
const sdk::SdkId& utilsId()
{
    static const sdk::SdkId id = sdk::MakeSdkId("I2DGeometryPathUtils");
    return id;
}

// path ∘ other by mode into out; false on any failure or an empty result.
bool combine(const sdk::geometry::GeometryPathSP& path, const sdk::geometry::GeometryPathSP& other, std::uint32_t mode,
             sdk::geometry::GeometryPathSP& out, bool* noTransform = nullptr)
{
    sdk::geometry::GeometryPathTransformSP transform;
    if (sdkFailed(path->QueryInterface(transformId(), transform.out())) || !transform) {
        // Set to true only, never back to false, so the caller has to start with false. It tells a
        // missing interface from a failed combination when the caller picks its step text.
        if (noTransform) *noTransform = true;
        return false;
    }
    // The result goes into a pointer of its own because GetClippingPath passes the same object as
    // path and out. On failure out keeps what it held.
    sdk::geometry::GeometryPathSP result;
    if (sdkFailed(transform->Combine(other.get(), sdk::kIdentityMatrix, mode, result.put())) || !result) return false;
    out = result;
    return true;
}

// The four inputs of both geometry-path operations, checked in their order.
SDKResult checkPathInputs(AioStep& step, const void* feature, const void* factory, const void* projection, const void* viewport)
{
    // The inputs come as plain void pointers, so that one check serves both callers; they are
    // compared with null and not read. The first missing one decides the step's text.
    if (!feature) return step.fail("Passed AIO feature instance is NULL", kSdkNullPointer);
    if (!factory) return step.fail("Passed Geometry Path Factory instance is NULL", kSdkNullPointer);
    if (!projection) return step.fail("Passed Projection instance is NULL", kSdkNullPointer);
    if (!viewport) return step.fail("Passed Viewport instance is NULL", kSdkNullPointer);
    return kSdkOk;
}

}  // namespace

// Turns the drawing rectangle into a geographic filter, lists the datasets, then asks for the
// notices in the filter and keeps those whose class is switched on. The datasets are added to
// m_passDatasets, where GetDatasetGeometryPath looks them up, so this query has to run before any
// feature's path is built.
SDKResult DavodoAIOLayerRenderer::QueryVisibleFeatures(sdk::gdb::IWorkspace* workspace, const chartengine::GeoProjection* projection,
                                                       const chartengine::GeoViewport* viewport, const AioDrawContext& rect, AIOFeatures& out)
{
    AioStep step;
    out.clear();
    if (!workspace) return step.fail("Passed instance of AIO workspace is NULL", kSdkNullPointer);
    if (!projection) return step.fail("Passed instance of Geo Projection is NULL", kSdkNullPointer);
    if (!viewport) return step.fail("Passed instance of Map Viewport is NULL", kSdkNullPointer);
    const SDKResult failure = kSdkInternalError;
    try {
        // The rectangle may come with its corners in either order; min and max give the viewport
        // one whose first corner is the smaller.
        const chartengine::PlaneRect window{static_cast<double>(std::min(rect.left, rect.right)), static_cast<double>(std::min(rect.top, rect.bottom)),
                                            static_cast<double>(std::max(rect.left, rect.right)), static_cast<double>(std::max(rect.top, rect.bottom))};
        const chartengine::PlaneRect map = viewport->DeviceRectToPlane(window);
        const auto geo = projection->PlaneRectToGeo(map);
        if (!geo) return step.fail("Failed to perform Map2GeoRects", failure);
        double west = nrm2deg(geo->lon1), east = nrm2deg(geo->lon2);
        const double span = planeWidthDegrees(*projection, map);
        // The wrapped geographic answer can't show a full turn: a view of 400 degrees might come
        // back as 40. Setting east a full 360 degrees past west takes NoticeFilterOfDegrees into
        // its whole-world branch.
        if (span >= 360.0) east = west + 360.0;   // every longitude: the filter takes it as the whole world
        const sdk::gdb::Envelope filter = NoticeFilterOfDegrees(west, nrm2deg(geo->lat1), east, nrm2deg(geo->lat2));

        sdk::SDKRefPtr<sdk::gdb::IWorkspaceFactoryUtil> util;
        if (sdkFailed(sdk::CreateSdkComponent("SencGdbWorkspaceFactoryCID", "IWorkspaceFactoryUtil", util)) || !util)
            return step.fail("Failed to obtain Util interface from workspace factory", failure);
        sdk::gdb::Envelope area;
        // The whole world's east end is 2^31 - 1, one unit short of 180 degrees, so exactly 180 is
        // passed in its place.
        if (sdkFailed(util->CreateRectangleFilter(nrm2deg(filter.south), nrm2deg(filter.west), nrm2deg(filter.north),
                                                  filter.east == std::numeric_limits<std::int32_t>::max() ? 180.0 : nrm2deg(filter.east), area)))
            return step.fail("Failed to create new geometry filter for AIO features", failure);
        sdk::SDKRefPtr<sdk::gdb::IQueryParameters> parameters;
        if (sdkFailed(util->CreateQueryParameters(parameters.put())) || !parameters) return step.fail("Failed to create new query parameters", failure);
        if (sdkFailed(parameters->SetParameter(0, sdk::SDKAny::fromInt64(80))))
            return step.fail("Failed to set new parameter to dataset parameters filter", failure);

        sdk::SDKRefPtr<sdk::gdb::IEnumFeatureDataset> datasets;
        const SDKResult listed = workspace->QueryDatasets(parameters.get(), datasets.put());
        // Nothing found, or success without an enumerator, means there is nothing to draw and is
        // not an error.
        if (listed == sdk::kSdkNotFound || (!sdkFailed(listed) && !datasets)) return kSdkOk;
        if (sdkFailed(listed)) return step.fail("Failed to obtain AIO datasets enumerator", failure);
        // Keeps the order in which the datasets were listed, which the map of notices below,
        // sorted by id, would lose.
        std::vector<std::uint32_t> order;
        for (;;) {
            sdk::SDKRefPtr<sdk::gdb::IFeatureDataset> dataset;
            const SDKResult next = datasets->Next(dataset.put());
            if (next == sdk::kSdkNotFound || (!sdkFailed(next) && !dataset)) break;
            std::int64_t id = 0;
            if (sdkFailed(next) || sdkFailed(dataset->GetID(id))) {
                // A broken walk is remembered in step but doesn't end the method: the datasets
                // read so far are still queried for their notices, and the failure is returned at
                // the end.
                step.fail("Failed to obtain next AIO dataset from enumerator", failure);
                break;
            }
            // The id is cut to 32 bits to match id2 of a feature's ObjectID, by which notices are
            // assigned to their dataset below.
            m_passDatasets[static_cast<std::uint32_t>(id)] = dataset;
            order.push_back(static_cast<std::uint32_t>(id));
        }
        // The store answers one query over its cells; the notices are listed cell by cell in the walk's order.
        std::map<std::uint32_t, AIOFeatures> byDataset;
        sdk::SDKRefPtr<sdk::gdb::IEnumFeature> features;
        // Without a dataset no notice could be kept, so the query is skipped and treated as one
        // that found nothing.
        const SDKResult found = order.empty() ? sdk::kSdkNotFound : workspace->QueryFeatures(&area, {}, features.put());
        if (sdkFailed(found) && found != sdk::kSdkNotFound) {
            step.fail("Failed to obtain AIO features enumerator", failure);
        } else if (features) {
            for (;;) {
                sdk::SDKRefPtr<sdk::gdb::IFeature> feature;
                // Any result but OK ends this walk quietly, unlike the dataset walk above; the
                // notices read so far are used.
                if (features->Next(feature.put()) != kSdkOk || !feature) break;
                std::int32_t classCode = 0;
                sdk::gdb::ObjectID id;
                // A notice without a readable class or id is passed over, and the walk goes on
                // with the next.
                if (sdkFailed(feature->GetClass(classCode)) || sdkFailed(feature->GetObjectID(id))) continue;
                // Stays false for a class not named below, so such features are not listed.
                bool shown = false;
                if (classCode == kClassTemporary)
                    shown = m_options.Get(AIOLayerOptions::kTemporary);
                else if (classCode == kClassNoInformation)
                    shown = m_options.Get(AIOLayerOptions::kNoInformation);
                else if (classCode == kClassPreliminary) {
                    // Preliminary notices have two switches, and "(EP)" in the object name decides
                    // which one counts. A name that is not found is treated as one without the
                    // mark, while another read error drops the notice.
                    sdk::SDKAny name;
                    const SDKResult r = feature->GetAttribute(kAttributeObjectName, name);
                    if (sdkFailed(r) && r != sdk::kSdkNotFound) continue;
                    const bool ep = r == kSdkOk && name.type == sdk::kAnyString &&
                                    (name.wide ? name.wide->find(L"(EP)") != std::wstring::npos
                                               : name.text && name.text->find("(EP)") != std::string::npos);
                    shown = m_options.Get(ep ? AIOLayerOptions::kEnPreliminary : AIOLayerOptions::kPreliminary);
                }
                // The area query isn't limited to the listed datasets, so notices of other ones
                // are dropped here.
                if (shown && m_passDatasets.count(id.id2)) byDataset[id.id2].push_back(feature);
            }
        }
        // A dataset without shown notices gets an empty list from the lookup and adds nothing.
        for (std::uint32_t id : order)
            for (auto& f : byDataset[id]) out.push_back(std::move(f));
        // The list can hold notices even when a failure is returned, after one of the two
        // enumerators failed.
        return step.failed() ? failure : kSdkOk;
    } catch (...) {
        return failure;
    }
}

// Collects the cells drawn from AIO databases, keyed by cell name. The map is cleared before the
// checks, so a failed check leaves it empty. The entries carry what is needed to ask for a cell's
// coverage later; the coverage itself is not read here.
SDKResult DavodoAIOLayerRenderer::GetVisibleAVCSDatasets(chartengine::GeoInfo* info, VisibleDatasetMap& map)
{
    AioStep step;
    map.clear();
    if (!info) return step.fail("Passed instance of Geo Info is NULL", kSdkNullPointer);
    if (!m_manager) return step.fail("Instance of AIO manager is NULL", sdk::kSdkNotInitialized);
    try {
        const std::vector<chartengine::ChartDatabasePtr> databases = info->GetDatabases();
        for (const auto& db : databases) {
            if (!db) continue;   // nothing to ask of it
            const std::string name = db->Name();
            // Cells gathered from earlier databases stay in the map, and the result is still OK.
            if (name.empty()) break;   // "Failed to obtain database name": the walk ends
            if (!m_manager->IsAIODatabaseName(name)) continue;
            for (const auto& drawn : info->Cells()) {
                // The cell list covers all databases of the GeoInfo, so each pass picks out the
                // cells of its own database by comparing the pointers.
                if (drawn.database != db) continue;
                // The cell name: the dataset name's first eight characters (a shorter one whole).
                const std::wstring cell = sdk::WidenString(std::string_view(drawn.cell.name).substr(0, 8));
                if (cell.empty()) continue;
                // Names that agree in their first eight characters share one entry, and the last
                // one wins: GB500003.000 and GB500003.001 both go to GB500003.
                AVCSDatasetInfo& entry = map[cell];
                entry.dataset = drawn.cell;
                // Left empty here, as asking for coverage is put off until a path is needed;
                // GetAVCSDatasetBoundingPath fills the entry's path at the first request.
                entry.boundingPath.reset();
                // The GeoInfo is kept with the guid because the coverage region is asked from the
                // one by means of the other.
                entry.geoInfo = com::ComPtr<chartengine::GeoInfo>(info);
                entry.guid = drawn.cell.guid();
                entry.database = db.get();
            }
        }
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

// --- clipping ------------------------------------------------------------------------------------------------

SDKResult DavodoAIOLayerRenderer::GetClippingPath(const DatasetNameSet& names, const AioDrawContext* canvas,
                                                  const sdk::geometry::GeometryPathFactorySP& factory, sdk::geometry::GeometryPathSP& out)
{
    // The clip is the union of the named cells' coverage, cut by the canvas rectangle. A single
    // name that can't be resolved makes the whole call fail, so that notices aren't clipped by
    // part of the coverage.
    AioStep step;
    out.reset();
    if (!canvas || !canvas->dc) return step.fail("Passed instance of HDC is NULL", kSdkNullPointer);
    if (!factory) return step.fail("Passed Geometry Path Factory instance is NULL", kSdkNullPointer);
    try {
        for (const auto& name : names) {
            sdk::geometry::GeometryPathSP bounds;
            if (sdkFailed(GetAVCSDatasetBoundingPath(name, canvas, factory, bounds))) {
                step.fail("Failed to obtain AVCS dataset bounding path", kSdkInternalError);
                break;
            }
            // Success without a path means the cell has no coverage rectangles, so it adds nothing
            // to the union.
            if (!bounds) continue;
            if (!out) {
                // The first path starts the union as it is. It is also the one cached in the
                // cell's entry, so the later combinations go into a new path.
                out = std::move(bounds);
                continue;
            }
            bool noTransform = false;
            if (!combine(out, bounds, sdk::geometry::kCombineUnion, out, &noTransform)) {
                step.fail(noTransform ? "Failed to obtain path transform interface" : "Failed to combine two of geometry paths", kSdkInternalError);
                break;
            }
        }
        // After a failure out may still hold the union made so far, so the caller may use it only
        // when the result is OK.
        if (step.failed()) return kSdkInternalError;
        sdk::geometry::GeometryPathSP rectangle;
        if (sdkFailed(GetClippingRectanglePath(*canvas, factory, rectangle)) || !rectangle)
            return step.fail("Failed to obtain clipping rectangle geometry path", kSdkInternalError);
        // With no names, or with no coverage in any of the named cells, the canvas rectangle alone
        // is the clip.
        if (!out) {
            out = rectangle;
            return kSdkOk;
        }
        bool noTransform = false;
        if (!combine(out, rectangle, sdk::geometry::kCombineIntersect, out, &noTransform))
            return step.fail(noTransform ? "Failed to obtain path transform interface" : "Failed to combine two of geometry paths", kSdkInternalError);
        return kSdkOk;
    } catch (...) {
        return kSdkInternalError;
    }
}

// Gives the coverage path of one visible cell, built at the first request and then taken from its
// entry in m_visible. The map of visible cells has to be filled first, as an unknown name is an
// error and not an empty path.
SDKResult DavodoAIOLayerRenderer::GetAVCSDatasetBoundingPath(const std::wstring& name, const AioDrawContext* canvas,
                                                             const sdk::geometry::GeometryPathFactorySP& factory, sdk::geometry::GeometryPathSP& out)
{
    AioStep step;
    out.reset();
    if (name.empty()) return step.fail("Passed AVCS dataset name is empty", sdk::kSdkWrongArgument);
    if (!canvas || !canvas->dc) return step.fail("Passed instance of HDC is NULL", kSdkNullPointer);
    if (!factory) return step.fail("Passed Geometry Path Factory instance is NULL", kSdkNullPointer);
    const SDKResult failure = kSdkInternalError;
    try {
        const auto it = m_visible.find(name);
        if (it == m_visible.end()) return step.fail("Failed to find requested visible AVCS dataset entry", failure);
        AVCSDatasetInfo& entry = it->second;
        // A cell without coverage never gets a path here, so its region is asked again on each
        // call.
        if (entry.boundingPath) {
            out = entry.boundingPath;
            return kSdkOk;
        }
        if (!entry.geoInfo) return step.fail("The GeoInfo instance for AVCS dataset entry is NULL", failure);
        sdk::geometry::GeometryPathFactoryWinSP win;
        // The creation of a path from region data is offered by the Win interface, so it is
        // obtained before the coverage is asked for.
        if (sdkFailed(factory->QueryInterface(sdk::MakeSdkId("I2DGeometryPathFactoryWin"), win.out())) || !win)
            return step.fail("Failed to obtain Win factory interface from geometry path factory", failure);
        // Counts the requests for coverage, not the calls: one answered from the entry has already
        // returned.
        ++boundsRequests;
        std::vector<std::uint8_t> bytes = DatasetBoundsBytes(entry.geoInfo->CoverageRegion(entry.guid));
        // The entry's own path is passed as the cache, and it is written only after the new path
        // has been made.
        return BoundingPathFromBytes(bytes, canvas, win, entry.boundingPath, out);
    } catch (...) {
        return failure;
    }
}

// Checks the coverage bytes, converts their rectangles from device to logical coordinates in
// place, and makes a path from the result. The caller's bytes are therefore changed afterwards.
// The cache is touched only on full success.
SDKResult DavodoAIOLayerRenderer::BoundingPathFromBytes(std::vector<std::uint8_t>& bytes, const AioDrawContext* canvas,
                                                        const sdk::geometry::GeometryPathFactoryWinSP& win, sdk::geometry::GeometryPathSP& cache,
                                                        sdk::geometry::GeometryPathSP& out)
{
    AioStep step;
    out.reset();
    const SDKResult failure = kSdkInternalError;
    if (!win) return step.fail("Failed to obtain Win factory interface from geometry path factory", failure);
    if (bytes.empty()) return step.fail("Failed to obtain dataset bounds from GeoInfo", failure);
    std::vector<BoundsRect> rects;
    // This check has to come first: the conversion, the writing back and the call for the path all
    // rely on the count matching the bytes.
    if (sdkFailed(ReadDatasetBounds(bytes, rects))) return step.fail("Dataset bounds structure has invalid size", failure);
    // No rectangles is a valid answer: OK, with out null and the cache left as it was.
    if (rects.empty()) return kSdkOk;
    // Device pixels to the logical frame, both corners of every rectangle in one call.
    std::vector<sdk::IntPoint> corners;
    corners.reserve(rects.size() * 2);
    for (const auto& r : rects) {
        corners.push_back({r.left, r.top});
        corners.push_back({r.right, r.bottom});
    }
    // The size of the picture being painted gives the frame for the conversion, so a canvas whose
    // painter has no picture can't be used.
    const QImage* picture = canvas ? PictureOfPainter(canvas->dc) : nullptr;
    const sdk::DeviceFrame frame{picture ? picture->width() : 0, picture ? picture->height() : 0};
    if (!picture || !sdk::DPtoLP(frame, corners.data(), static_cast<std::int32_t>(corners.size())))
        return step.fail("Failed to convert dataset bounds coordinates", failure);
    // Rectangle i takes the corners 2i and 2i + 1, in the order they were pushed: rectangle 1 gets
    // corners 2 and 3.
    for (std::size_t i = 0; i < rects.size(); ++i) rects[i] = {corners[2 * i].x, corners[2 * i].y, corners[2 * i + 1].x, corners[2 * i + 1].y};
    WriteDatasetBounds(bytes, rects);
    sdk::geometry::GeometryPathSP made;
    // The first four bytes are not part of the region description, which begins with its size
    // field. For one rectangle, 52 bytes come in and 48 are passed on.
    if (sdkFailed(win->CreatePathFromRegionData(bytes.data() + 4, bytes.size() - 4, made.put())) || !made)
        return step.fail("Failed to create new geometry path from region data", failure);
    cache = made;
    out = made;
    return kSdkOk;
}

// Builds the canvas rectangle once and keeps it in m_clipRectangle. From then on rect is not
// looked at, so the member has to be cleared before a canvas with other bounds is clipped.
SDKResult DavodoAIOLayerRenderer::GetClippingRectanglePath(const AioDrawContext& rect, const sdk::geometry::GeometryPathFactorySP& factory,
                                                           sdk::geometry::GeometryPathSP& out)
{
    AioStep step;
    out = m_clipRectangle;
    // Comes before the factory check, so a kept rectangle is returned even without a factory.
    if (out) return kSdkOk;
    if (!factory) return step.fail("Passed Geometry Path Factory instance is NULL", kSdkNullPointer);
    // The corners run once around the rectangle; the closed figure joins the last one back to the
    // first.
    const sdk::PointF2DVec points{{static_cast<float>(rect.left), static_cast<float>(rect.bottom)},
                                  {static_cast<float>(rect.right), static_cast<float>(rect.bottom)},
                                  {static_cast<float>(rect.right), static_cast<float>(rect.top)},
                                  {static_cast<float>(rect.left), static_cast<float>(rect.top)}};
    if (sdkFailed(BuildFigures(factory, points, {4}, true, m_clipRectangle))) return step.fail("Failed to create new geometry path", kSdkInternalError);
    out = m_clipRectangle;
    return kSdkOk;
}

// --- geometry to paths ---------------------------------------------------------------------------------------

SDKResult DavodoAIOLayerRenderer::BuildFigures(const sdk::geometry::GeometryPathFactorySP& factory, const sdk::PointF2DVec& points,
                                               const std::vector<std::uint32_t>& lengths, bool closed, sdk::geometry::GeometryPathSP& out)
{
    // The points of all figures lie in one list, and lengths tells how many belong to each: {4, 3}
    // makes one figure of points 0 to 3 and one of 4 to 6.
    AioStep step;
    out.reset();
    if (!factory) return step.fail("Passed Geometry Path Factory instance is NULL", kSdkNullPointer);
    sdk::geometry::GeometryPathSP path;
    if (sdkFailed(factory->CreatePath(path.put())) || !path) return step.fail("Failed to create new geometry path", kSdkInternalError);
    {
        // The edit object lives just within this block, so it is destroyed before the path is
        // handed out.
        BeginFinishGeometryPathEdit edit(path);
        const sdk::geometry::GeometryPathEditorSP editor = edit.Editor();
        if (!editor) return step.fail("Failed to begin edit geometry path", kSdkInternalError);
        std::size_t first = 0;
        for (std::uint32_t n : lengths) {
            if (n > 0) {
                // Tested before any point is addressed, since a length beyond the list would read
                // past its end.
                if (first + n > points.size()) {
                    step.fail("Failed to add lines to new geometry figure", kSdkInternalError);
                    break;
                }
                if (sdkFailed(editor->BeginFigure(points[first]))) {
                    step.fail("Failed to begin new geometry figure", kSdkInternalError);
                    break;
                }
                // The start point is already given to BeginFigure, so four points need three more
                // lines. A figure of one point is begun and ended without any.
                const std::uint32_t lines = n - 1;
                if (n > 1 && sdkFailed(editor->AddLines(&points[first + 1], lines))) {
                    step.fail("Failed to add lines to new geometry figure", kSdkInternalError);
                    break;
                }
                if (sdkFailed(editor->EndFigure(closed ? sdk::geometry::kFigureClosed : sdk::geometry::kFigureOpen))) {
                    step.fail("Failed to finish new geometry figure", kSdkInternalError);
                    break;
                }
            }
            // Moves on to the next figure's first point; a length of zero adds nothing and makes
            // no figure.
            first += n;
        }
    }
    // The breaks above only leave the loop; here they become the result, and out stays null
    // instead of holding half of the figures.
    if (step.failed()) return kSdkInternalError;
    out = path;
    return kSdkOk;
}

// Takes geographic points through the map plane to window coordinates. There is one output for
// each input, in the same order, so the figure lengths made by CrackGeometry also fit the
// projected points.
SDKResult DavodoAIOLayerRenderer::ProjectToWindow(const std::vector<sdk::GeoIntPoint>& points, const chartengine::GeoProjection* projection,
                                                  const chartengine::GeoViewport* viewport, sdk::PointF2DVec& out)
{
    out.clear();
    if (!projection || !viewport || !projection->IsValid()) return kSdkInternalError;
    std::vector<chartengine::PlanePoint> plane(points.size());
    std::transform(points.begin(), points.end(), plane.begin(), [&](const sdk::GeoIntPoint& p) { return projection->GeoToPlane({p.x, p.y}); });
    out.resize(points.size());
    std::transform(plane.begin(), plane.end(), out.begin(), [&](const chartengine::PlanePoint& p) {
        const chartengine::PlanePoint d = viewport->PlaneToDevice(p);
        // Both coordinates are rounded to whole pixels, so 10.6 becomes 11, and a far-off point is
        // held at 2^24, where the cast to float is still exact.
        return sdk::PointF2D{static_cast<float>(WindowCoordinate(d.x)), static_cast<float>(WindowCoordinate(d.y))};
    });
    return kSdkOk;
}

SDKResult DavodoAIOLayerRenderer::GetFeatureGeometryPath(sdk::gdb::IFeature* feature, const sdk::geometry::GeometryPathFactorySP& factory,
                                                         const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                                                         sdk::geometry::GeometryPathSP& out)
{
    // The feature's geometry is cracked into points, projected, built into figures and cut by the
    // area of its dataset. OK with a null path means that there is nothing to draw.
    AioStep step;
    out.reset();
    if (const SDKResult r = checkPathInputs(step, feature, factory.get(), projection, viewport); r != kSdkOk) return r;
    const SDKResult failure = kSdkInternalError;
    try {
        sdk::gdb::Geometry geometry;
        if (sdkFailed(feature->GetGeometry(geometry))) return kSdkOk;   // no geometry: nothing to draw
        const auto type = static_cast<std::uint32_t>(geometry.type);
        std::vector<sdk::GeoIntPoint> points;
        std::vector<std::uint32_t> lengths;
        if (sdkFailed(CrackGeometry(&geometry, type, points, lengths))) return step.fail("Failed to crack AIO feature geometry", failure);
        // A geometry of type 0 cracks to no points without an error, and it is left undrawn.
        if (points.empty()) return kSdkOk;
        sdk::PointF2DVec window;
        if (sdkFailed(ProjectToWindow(points, projection, viewport, window))) return step.fail("Failed to project AIO feature geometry", failure);
        sdk::geometry::GeometryPathSP path;
        // Types 4 and 12 give closed figures and the rest open ones; GetDatasetGeometryPath uses
        // the same test.
        if (sdkFailed(BuildFigures(factory, window, lengths, type == 4 || type == 12, path))) return failure;
        sdk::geometry::GeometryPathSP dataset;
        // The dataset's area is required: without it the feature could not be limited to its own
        // dataset, so a missing path is a failure and not a reason to draw it uncut.
        if (sdkFailed(GetDatasetGeometryPath(feature, factory, projection, viewport, dataset)) || !dataset)
            return step.fail("Failed to obtain AIO dataset geometry path", failure);
        bool noTransform = false;
        if (!combine(path, dataset, sdk::geometry::kCombineIntersect, out, &noTransform))
            return step.fail(noTransform ? "Failed to obtain Transform interface from geometry path" : "Failed to transform geometry path", failure);
        sdk::geometry::GeometryPathUtilsSP utils;
        if (sdkFailed(out->QueryInterface(utilsId(), utils.out())) || !utils)
            return step.fail("Failed to obtain Utils interface from geometry path", failure);
        bool empty = false;
        if (sdkFailed(utils->IsEmpty(empty))) return step.fail("Failed to determine, if geometry path empty or not", failure);
        // A feature wholly outside its dataset's area leaves an empty path, which is turned into
        // null so that the caller has one sign for nothing to draw.
        if (empty) out.reset();
        return kSdkOk;
    } catch (...) {
        return failure;
    }
}

// Gives the area of the feature's dataset in window coordinates, built once per dataset. Features
// of one dataset share the path, so a pass with many notices projects the area a single time.
SDKResult DavodoAIOLayerRenderer::GetDatasetGeometryPath(sdk::gdb::IFeature* feature, const sdk::geometry::GeometryPathFactorySP& factory,
                                                         const chartengine::GeoProjection* projection, const chartengine::GeoViewport* viewport,
                                                         sdk::geometry::GeometryPathSP& out)
{
    AioStep step;
    out.reset();
    if (const SDKResult r = checkPathInputs(step, feature, factory.get(), projection, viewport); r != kSdkOk) return r;
    const SDKResult failure = kSdkInternalError;
    try {
        sdk::gdb::ObjectID id;
        if (sdkFailed(feature->GetObjectID(id))) return step.fail("Failed to obtain dataset from feature", failure);
        // Only datasets listed by QueryVisibleFeatures are found here.
        const auto ds = m_passDatasets.find(id.id2);
        if (ds == m_passDatasets.end() || !ds->second) return step.fail("Failed to obtain dataset from feature", failure);
        std::int64_t datasetId = 0xFFFFFFFF;
        if (sdkFailed(ds->second->GetID(datasetId))) return step.fail("Failed to obtain Dataset ID from dataset", failure);
        const auto key = static_cast<std::uint32_t>(datasetId);
        // The key is the dataset's id alone, although the path depends on projection and viewport
        // too; m_datasetPaths therefore has to be emptied when the view changes.
        if (const auto cached = m_datasetPaths.find(key); cached != m_datasetPaths.end()) {
            out = cached->second;
            return kSdkOk;
        }
        // Counts the builds begun, including those that fail further down; a cached path has
        // already returned.
        ++datasetPathBuilds;
        sdk::gdb::Envelope e;
        if (sdkFailed(ds->second->GetEnvelope(e))) return step.fail("Failed to obtain AIO dataset envelope coordinates", failure);
        sdk::geometry::GeometryPathSP path;
        // A dataset that covers the world cuts nothing off, so an infinite path stands for it and
        // its geometry is neither read nor projected.
        if (EnvelopeCoversWorld(e.west, e.south, e.east, e.north)) {
            if (sdkFailed(factory->CreateInfinitePath(path.put())) || !path) return step.fail("Failed to create new infinite geometry path", failure);
        } else {
            sdk::gdb::Geometry geometry;
            if (sdkFailed(ds->second->GetGeometry(geometry))) return step.fail("Failed to obtain dataset geometry", failure);
            const auto type = static_cast<std::uint32_t>(geometry.type);
            std::vector<sdk::GeoIntPoint> points;
            std::vector<std::uint32_t> lengths;
            // Unlike for a feature, a geometry without points is an error here, as it would leave
            // no area to cut with.
            if (sdkFailed(CrackGeometry(&geometry, type, points, lengths)) || points.empty())
                return step.fail("Failed to crack AIO dataset geometry", failure);
            sdk::PointF2DVec window;
            if (sdkFailed(ProjectToWindow(points, projection, viewport, window))) return step.fail("Failed to project AIO dataset geometry", failure);
            if (sdkFailed(BuildFigures(factory, window, lengths, type == 4 || type == 12, path))) return failure;
        }
        // Stored only when complete, so after a failure the next feature of this dataset tries
        // again.
        m_datasetPaths[key] = path;
        out = path;
        return kSdkOk;
    } catch (...) {
        return failure;
    }
}

// Flattens a geometry into one list of points and the length of each figure. The switch goes by
// the type passed in and doesn't read the geometry's own. Both lists are cleared first, so on
// success the lengths add up to the number of points.
SDKResult DavodoAIOLayerRenderer::CrackGeometry(const sdk::gdb::Geometry* geometry, const std::uint32_t& type,
                                                std::vector<sdk::GeoIntPoint>& points, std::vector<std::uint32_t>& lengths)
{
    AioStep step;
    points.clear();
    lengths.clear();
    if (!geometry) return step.fail("Passed instance of IGeometry to crack is NULL", kSdkNullPointer);
    switch (type) {
    case 0:
        return kSdkOk;
    case 1:
        // Both levels are tested because front() on an empty vector is undefined; only the first
        // point of the first part is used.
        if (geometry->parts.empty() || geometry->parts.front().empty()) return step.fail("Failed to obtain point coordinate from geometry", kSdkInternalError);
        points.push_back(geometry->parts.front().front());
        lengths.push_back(1);
        return kSdkOk;
    case 2: {
        if (geometry->parts.empty()) return step.fail("Failed to obtain point collection interface from geometry", kSdkInternalError);
        // A sounding collection: every point of every part as one figure (depths dropped).
        std::uint32_t count = 0;
        // Parts of 3 and 2 points give the lengths {5}, where CrackGeometryCollection would give
        // {3, 2}.
        for (const auto& part : geometry->parts) {
            points.insert(points.end(), part.begin(), part.end());
            count += static_cast<std::uint32_t>(part.size());
        }
        // Single empty parts are tolerated, but a collection without any point is an error.
        if (count == 0) return step.fail("No points in points collection", kSdkInternalError);
        lengths.push_back(count);
        return kSdkOk;
    }
    case 3:
    case 4:
    case 8:
    case 12:
    case 15:
    case 16:
        if (sdkFailed(CrackGeometryCollection(geometry, points, lengths))) return step.fail("Failed to crack geometry collection", kSdkInternalError);
        return kSdkOk;
    default:
        // A code of its own for an unknown type; the two path methods replace it with their
        // general failure.
        return step.fail("Unknown geometry type for AIO feature", sdk::kSdkNotImplemented);
    }
}

// Adds one figure per part and doesn't clear the lists, which CrackGeometry has done before the
// call.
SDKResult DavodoAIOLayerRenderer::CrackGeometryCollection(const sdk::gdb::Geometry* geometry, std::vector<sdk::GeoIntPoint>& points,
                                                          std::vector<std::uint32_t>& lengths)
{
    AioStep step;
    if (!geometry) return step.fail("Passed instance of IGeometry to crack is NULL", kSdkNullPointer);
    if (geometry->parts.empty()) return step.fail("Failed to obtain Points Collection interface from geometry", kSdkInternalError);
    // The first bad part ends the loop, and the points of the parts before it stay in the lists,
    // so they are of use only after OK.
    for (const auto& part : geometry->parts)
        if (sdkFailed(CrackPointCollection(&part, points, lengths))) return step.fail("Failed to crack points collection", kSdkInternalError);
    return kSdkOk;
}

SDKResult DavodoAIOLayerRenderer::CrackPointCollection(const std::vector<sdk::GeoIntPoint>* part, std::vector<sdk::GeoIntPoint>& points,
                                                       std::vector<std::uint32_t>& lengths)
{
    AioStep step;
    if (!part) return step.fail("Passed instance of IGeometry to crack is NULL", kSdkNullPointer);
    // An empty part is refused here, so this route never produces a length of zero.
    if (part->empty()) return step.fail("No points in points collection", kSdkInternalError);
    // The length and its points are added together; BuildFigures relies on this match when it
    // steps through the list.
    lengths.push_back(static_cast<std::uint32_t>(part->size()));
    points.insert(points.end(), part->begin(), part->end());
    return kSdkOk;
}

}  // namespace orveld::davodo
