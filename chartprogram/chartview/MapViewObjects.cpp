// MapView: object search and pick, the highlighted object, object metrics, the view's object filter, and the
// uncovered part of the chart window.
#include "chartprogram/chartview/MapViewObjects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/MapMetrics.h"
#include "platform/chartengine/Player.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::ChartDatabasePtr;
using chartengine::GeoObject;
using chartengine::GeoRect;
using chartengine::PlanePoint;
using chartengine::PlaneRect;

namespace {

constexpr std::int32_t kTidePortClass = 53362;
constexpr std::int32_t kPiracyReportClass = 58600;
constexpr std::int32_t kReportDateAttribute = 86;
constexpr std::int32_t kReportCategoryAttribute = 58603;
constexpr std::int32_t kHighlightRedrawProperty = 49;

ChartObjectId idFromGuid(const com::Guid& g) { return g.bytes(); }

// The middle of an extent in integer arithmetic: (x0 + (x1 - x0) / 2, (y0 + y1) / 2); an extent across the
// antimeridian keeps its middle on its own side.
GeoPoint extentMiddle(const GeoRect& e)
{
    return {e.centreLon(), static_cast<std::int32_t>((static_cast<std::int64_t>(e.lat1) + e.lat2) / 2)};
}

bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
    return true;
}

}  // namespace

// --- free helpers ------------------------------------------------------------------------------------------------

com::HRESULT QueryGeoDatabase(const ChartDatabasePtr& object, ChartDatabasePtr* out)
{
    if (!object || !out) return com::E_INVALIDARG;
    *out = object;
    return com::S_OK;
}

com::HRESULT QueryGeoDatabase(const com::ComPtr<chartengine::ManualUpdate>& object, ChartDatabasePtr* out)
{
    if (!object || !out) return com::E_INVALIDARG;
    return object->QueryDatabase(*out);
}

bool DatabaseFlag3(const ChartDatabasePtr& database)
{
    ChartDatabasePtr db;
    if (QueryGeoDatabase(database, &db) != com::S_OK || !db) return false;
    com::Variant v;
    if (db->GetSetting(chartengine::kSettingCellOrder, v) != com::S_OK) return false;
    const auto n = v.toInt32();
    return n && *n != 0;
}

std::int32_t DataSetFlagAt(const ChartDatabasePtr& database, const GeoRect& area)
{
    if (!database) return 0;
    const auto cells = database->CellsCovering(area, 0, 0);
    if (cells.empty()) return 0;
    const com::ByteArray block = database->GetDataSetInfo(cells.front().id);
    return block.size() >= 48 && block.int32At(chartengine::info::kOfficial) == 0 ? 16 : 0;
}

com::HRESULT GetDataSetScale(const ChartDatabasePtr& database, std::int64_t dataSet, std::uint32_t* compilationScale, std::int32_t* band)
{
    if (!database || !compilationScale || !band) return com::E_INVALIDARG;
    const com::ByteArray block = database->GetDataSetInfo(dataSet);
    if (block.size() < 24) return com::E_INVALIDARG;
    *compilationScale = block.uint32At(chartengine::info::kScale);
    *band = block.int32At(chartengine::info::kBand);
    return com::S_OK;
}

// --- search and pick ------------------------------------------------------------------------------------------------

com::HRESULT MapView::SearchObjects(GeoPoint position, std::int32_t radius, std::vector<ChartObjectRef>* results, TideObjectPick* tide,
                                    std::vector<ChartObjectId>* piracy)
{
    if (!window) return com::E_FAIL;
    com::HRESULT result = com::E_FAIL;
    bool tideFound = false;
    std::vector<TMapViewSymb> symbs;
    bool haveSymbolisation = false;
    {
        const auto lock = LockPicture();
        symbs = symbolisations;
        haveSymbolisation = static_cast<bool>(symbolisation);
    }
    std::shared_ptr<chartengine::GeoProjection> proj;
    std::shared_ptr<chartengine::GeoViewport> vp;
    {
        std::lock_guard canvas(canvasLock);
        if (canvasProjection) proj = std::make_shared<chartengine::GeoProjection>(*canvasProjection);
        vp = std::make_shared<chartengine::GeoViewport>(canvasViewport ? *canvasViewport : chartengine::GeoViewport());
    }
    if (haveSymbolisation && proj && proj->IsValid()) {
        const PlanePoint device = vp->PlaneToDevice(proj->GeoToPlane(position));
        const auto x = static_cast<std::int32_t>(std::lround(device.x)), y = static_cast<std::int32_t>(std::lround(device.y));
        const std::int32_t r = std::max(radius, 0);
        const WinRect square{x - r, y - r, x + r, y + r};
        TMapDrawContext ctx;
        ctx.projection = proj;
        ctx.viewport = vp;
        TMapViewQueries set;
        if (createQueries(set, square, ctx, kQueryObjects) == com::S_OK) {
            // The engine's context of the square: the view's projection centred on the square, the square's size.
            chartengine::DrawContext engine;
            chartengine::TGeoProjectionInit init = proj->GetInit();
            const std::optional<GeoPoint> centre = proj->PlaneToGeo(vp->DeviceToPlane({static_cast<double>(x), static_cast<double>(y)}));
            if (centre) {
                init.centreLon = centre->x;
                init.centreLat = centre->y;
            }
            (void)engine.projection.SetInit(init);
            engine.viewport = *vp;
            engine.size = QSize(2 * r + 1, 2 * r + 1);
            // Only what is drawn inside the square counts, not what merely has its extent there.
            std::vector<GeoPoint> ring;
            for (const auto& [dx, dy] : {std::pair{-r, -r}, {r, -r}, {r, r}, {-r, r}})
                if (const auto g = proj->PlaneToGeo(vp->DeviceToPlane({static_cast<double>(x + dx), static_cast<double>(y + dy)}))) ring.push_back(*g);
            const chartengine::DrawProperties props = [&] {
                const auto lock = LockPicture();
                return properties.ToDrawProperties();
            }();
            for (const auto& entry : set.entries) {
                for (const TMapViewSymb& symb : symbs) {
                    if (symb.topicId != entry->topicId || !symb.symbolisation || entry->queries.empty()) continue;
                    const std::vector<GeoQueryPtr> queries = entry->queries;
                    bool failed = false;
                    for (const GeoQueryPtr& q : queries) {
                        if (!q) continue;
                        chartengine::Presentation::ObjectEnum objects;
                        const com::HRESULT h = symb.symbolisation->GetVisibleObjectsExt({q.get()}, engine, props, objects);
                        if (com::failed(h)) {
                            char line[160];
                            std::snprintf(line, sizeof line, "<MapView->SearchObjects> GetVisibleObjectsExt FAILED (Array size=%d Result=0x%8x",
                                          static_cast<int>(queries.size()), static_cast<unsigned>(h));
                            Log(2, line);
                            failed = true;
                            break;
                        }
                        const ChartDatabasePtr db = q->Database();
                        objects.Open();
                        GeoObject o;
                        while (objects.Next(o)) {
                            if (ring.size() == 4 && !chartengine::geometryTouchesPolygon(o.geometry, ring)) continue;
                            if (tide || piracy) {
                                // The engine's tide classes and the charts' S-57 tide and stream objects alike.
                                const std::int32_t tideClass = chartengine::TideWindowClass(o.classCode);
                                if (tide && tideClass != 0 && db) {
                                    if (const auto id = db->GetObjectIdentifier(o.id)) {
                                        tide->objectId = *id;
                                        tide->isStream = tideClass == kTidePortClass ? 0 : 1;
                                        tideFound = true;
                                    }
                                }
                                if (piracy && o.classCode == kPiracyReportClass && db)
                                    if (const auto id = db->GetObjectIdentifier(o.id)) piracy->push_back(*id);
                            } else if (results && db) {
                                const auto id = db->GetObjectIdentifier(o.id);
                                const std::uint32_t handle = ChartDatabaseHandle(db);
                                if (id && handle != 0) results->push_back({handle, *id});
                            }
                        }
                        objects.Close();
                    }
                    if (failed) break;
                }
            }
            result = com::S_OK;
        }
        (void)ClearQuerySet(set, false);
    }
    if (tide) return tideFound ? com::S_OK : com::E_FAIL;
    return result;
}

bool MapView::PickObjectsAsVariant(GeoPoint position, std::int32_t radius, com::Variant* out)
{
    if (!out || radius <= 0) return false;
    *out = com::Variant();
    if (!symbolisation || !canvasProjection) return false;
    std::vector<ChartObjectRef> found;
    (void)SearchObjects(position, radius, &found, nullptr, nullptr);
    if (found.empty()) {
        OutputDebugLine("Failed to symbolize visual object");
        return false;
    }
    *out = com::Variant::fromBytes(ChartObjectRefsToBytes(found));
    return true;
}

int MapView::PickTideAndPiracy(const GeoPoint* position, std::int32_t radius, TideObjectPick* tide, std::vector<ChartObjectId>* piracy)
{
    if (!tide || !position || radius <= 0 || !symbolisation || !canvasProjection) return 0;
    return SearchObjects(*position, radius, nullptr, tide, piracy) == com::S_OK ? 1 : 0;
}

// --- highlight ----------------------------------------------------------------------------------------------------

ChartObjectId MapView::HighlightedObject() const { return highlightedObject; }

int MapView::HighlightObject(const char* text, std::int32_t redraw)
{
    if (!text) {
        if (IsNullObjectId(&highlightedObject)) return 1;
        highlightedObject = {};
        if (redraw) {
            BeginUpdate();
            EndUpdate(false);
        }
        return 1;
    }
    if (*text == '\0') {
        highlightedObject = {};
        return 1;
    }
    // The braced text only, as CLSIDFromString reads it.
    const std::string_view t(text);
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return 0;
    const auto guid = com::Guid::parse(t);
    if (!guid) return 0;
    const ChartObjectId id = idFromGuid(*guid);
    const int result = HighlightObjectById(id, redraw);
    if (result != 0)
        if (ManualUpdateWindow* updates = ManualUpdateManager()) {
            std::string name;
            std::vector<TMapViewDatabase> list;
            {
                const auto lock = LockPicture();
                list = databases;
            }
            for (const auto& d : list)
                if (d.drawDatabase && d.drawDatabase->GetObjectByIdentifier(id)) name = d.name;
            if (!name.empty()) updates->SelectDataSet(name, id);
        }
    return result;
}

int MapView::HighlightDangerById(const ChartObjectId& id, std::int32_t redraw, double shallowerThan)
{
    // The painting runs later on this thread: the depth is in place before the marks are drawn.
    const int result = HighlightObjectById(id, redraw);
    if (result != 0) highlightShallowerThan = shallowerThan;
    return result;
}

int MapView::HighlightObjectById(const ChartObjectId& id, std::int32_t redraw)
{
    if (!window) return 0;
    highlightShallowerThan.reset();
    com::Variant v;
    const std::int32_t forceRedraw = GetViewProperty(kHighlightRedrawProperty, &v) == com::S_OK ? v.toInt32().value_or(0) : 0;
    highlightedObject = id;
    GeoObject object;
    ChartDatabasePtr db;
    if (FindObjectById(id, &object, &db) == com::S_OK) {
        const std::uint8_t unchanged = BringObjectIntoView(&object, db, redraw);
        if ((unchanged == 0 || forceRedraw != 0) && redraw) {
            BeginUpdate();
            EndUpdate(false);
        }
    }
    return 1;
}

std::uint8_t MapView::BringObjectIntoView(const GeoObject* object, const ChartDatabasePtr& database, std::int32_t move)
{
    if (!object) return 1;
    std::uint32_t compilation = 0;
    std::int32_t band = 0;
    if (GetDataSetScale(database, object->cellId, &compilation, &band) != com::S_OK) compilation = 0;

    // Whether the object's data set is drawn in the front picture: -1 unknown.
    int shown = -1;
    if (const auto info = FrontInfo()) {
        const auto cell = database ? database->Cell(object->cellId) : std::nullopt;
        if (cell && startsWithNoCase(cell->name, "Extrascl")) shown = 1;
        else if (DatabaseFlag3(database)) shown = 1;
        else if (database) {
            const auto drawn = info->GetDataSets(database);
            shown = std::find(drawn.begin(), drawn.end(), object->cellId) != drawn.end() ? 1 : 0;
        }
    }
    if (move == 0) return 0;

    WinRect client;
    if (!clientRect(&client)) return 1;
    WinRect device;
    CentredClientRect(client, &device, nullptr);
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetUncoveredMargins(&left, &top, &right, &bottom);
    PlaneRect visible{static_cast<double>(device.left + left), static_cast<double>(device.top + bottom),
                      static_cast<double>(device.right - right), static_cast<double>(device.bottom - top)};
    bool partlyVisible = false;
    {
        std::lock_guard canvas(canvasLock);
        if (canvasViewport) visible = canvasViewport->DeviceRectToPlane(visible);
        chartengine::TMapMetrics metrics;
        partlyVisible = canvasProjection && chartengine::GetObjectMetrics(*object, *canvasProjection, visible, metrics) == com::S_OK;
    }
    if (partlyVisible && shown == 1) return 1;

    // The geometry decides the new centre; without one nothing moves.
    if (object->geometry.empty()) return 1;
    GeoPoint centre;
    if (object->geometry.primitive == chartengine::Primitive::Point) {
        centre = object->geometry.parts.front().front();
    } else {
        const GeoPoint target = extentMiddle(object->geometry.extent());
        centre = target;
        (void)CentreInUncoveredArea(target, &centre);
    }
    BeginUpdate();
    // A larger-scale chart that is not drawn now: the view goes to its compilation scale.
    if (compilation != 0 && compilation != 0xFFFFFFFFu && shown != 1 && compilation < scale) {
        scale = compilation;
        scaleValue = compilation;
    }
    centreLon = centre.x;
    centreLat = centre.y;
    ApplyViewLimits(false);
    EndUpdate(true);
    return 0;
}

int MapView::GetObjectMetrics(const char* text, GeoPoint* position, std::uint32_t* kind) const
{
    if (!position || !kind) return 0;
    *kind = 0;
    if (!text) return 0;
    const std::string_view t(text);
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return 0;
    const auto guid = com::Guid::parse(t);
    if (!guid) return 0;
    GeoObject object;
    if (FindObjectById(idFromGuid(*guid), &object) != com::S_OK) return 0;
    if (object.geometry.empty()) return 0;
    *position = GeoPoint{0, 0};
    switch (object.geometry.primitive) {
    case chartengine::Primitive::Point:
        *position = object.geometry.parts.front().front();
        *kind = 1;
        break;
    case chartengine::Primitive::Line:
        *position = extentMiddle(object.geometry.extent());
        *kind = 2;
        break;
    case chartengine::Primitive::Area:
    case chartengine::Primitive::PointSet:
        *position = extentMiddle(object.geometry.extent());
        *kind = 3;
        break;
    default:
        break;
    }
    return 1;
}

com::HRESULT MapView::FindObjectById(const ChartObjectId& id, GeoObject* out, ChartDatabasePtr* database) const
{
    if (!out) return com::E_INVALIDARG;
    try {
        // The databases drawn in the front picture first; then the view's others, so that an object whose chart
        // is not on the screen is still found (and can be brought into view).
        std::vector<ChartDatabasePtr> candidates;
        if (const auto info = FrontInfo()) candidates = info->GetDatabases();
        {
            const auto lock = LockPicture();
            for (const auto& d : databases)
                if (d.drawDatabase && std::none_of(candidates.begin(), candidates.end(), [&](const ChartDatabasePtr& c) { return c.get() == d.drawDatabase.get(); }))
                    candidates.push_back(d.drawDatabase);
        }
        for (const auto& db : candidates) {
            if (!db) continue;
            if (auto o = db->GetObjectByIdentifier(id)) {
                *out = std::move(*o);
                if (database) *database = db;
                return com::S_OK;
            }
        }
        return com::E_FAIL;
    } catch (...) {
        return com::DISP_E_EXCEPTION;
    }
}

// --- the view's object filter ---------------------------------------------------------------------------------

com::HRESULT MapView::Filter(void* context, const GeoObject& object, chartengine::FilterDecision& decision)
{
    return FilterObject(context, &object, &decision);
}

com::HRESULT MapView::FilterObject(void*, const GeoObject* object, chartengine::FilterDecision* decision)
{
    if (!decision) return com::E_INVALIDARG;
    if (bkStopping) {
        *decision = chartengine::FilterDecision::Stop;
        return com::S_OK;
    }
    if (!object) return com::E_INVALIDARG;
    *decision = chartengine::FilterDecision::Draw;
    com::ComPtr<chartengine::DisplayCategory> category;
    std::int32_t override = 0;
    const bool overrides = overrideFilterOn, piracyFilter = filterOn;
    {
        // The filter runs inside the engine's walks (under the database's own lock): it takes only the leaf
        // filterLock, never the picture lock, which the painters hold around their database calls.
        std::lock_guard lock(filterLock);
        category = drawCatalogue;
        if (overrides) override = GetClassOverride(classOverrides, object->classCode);
    }
    if (category && !category->IsClassDrawn(object->classCode)) *decision = chartengine::FilterDecision::Skip;
    if (!overrides && !piracyFilter) return com::S_OK;
    if (overrides) {
        if (override == 1) {
            *decision = chartengine::FilterDecision::Draw;
        } else if (override == -1) {
            *decision = chartengine::FilterDecision::Skip;
            // Gates, dams and log ponds drawn as lines or areas stay: they shape the waterway.
            const std::int32_t c = object->classCode;
            if ((c == 38 || c == 61 || c == 80) && object->primitive != chartengine::Primitive::None &&
                object->primitive != chartengine::Primitive::Point)
                *decision = chartengine::FilterDecision::Draw;
        }
    }
    if (object->classCode == kPiracyReportClass && *decision == chartengine::FilterDecision::Draw && piracyFilter)
        *decision = PassesPiracyFilter(*object) ? chartengine::FilterDecision::Draw : chartengine::FilterDecision::Skip;
    return com::S_OK;
}

bool MapView::PassesPiracyFilter(const GeoObject& object)
{
    bool passes = true;
    if (object.attribute(kReportDateAttribute)) {
        const auto date = ObjectDateAttribute(object, kReportDateAttribute);
        if (date && (*date < filterDateFrom || *date > filterDateTo)) passes = false;
    }
    if (passes) {
        if (const auto category = object.attribute(kReportCategoryAttribute)) {
            const std::int32_t n = category->toInt32().value_or(0);
            passes = n >= 1 && n <= 8 && categorySwitches[static_cast<std::size_t>(n - 1)];
        }
    }
    if (passes) ++filterCount;
    return passes;
}

// --- the uncovered part of the window ---------------------------------------------------------------------------

void MapView::GetUncoveredMargins(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) const
{
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    const auto done = [&] {
        if (left) *left = l;
        if (top) *top = t;
        if (right) *right = r;
        if (bottom) *bottom = b;
    };
    if (!window) return done();
    const QSize size = window->ClientSize();
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return done();
    const auto visible = [&](int x, int y) { return window->IsVisibleAt(QPoint(x, y)); };
    const int lastX = w - 1, lastY = h - 1;
    const QPoint c(w / 2, h / 2);
    const int k = static_cast<int>(std::lround(static_cast<double>(h) * 10.0 / w));
    const QPoint steps[] = {{10, k}, {-10, k}, {-10, -k}, {10, -k}};
    std::optional<QPoint> found;
    for (const QPoint& step : steps) {
        QPoint p = c;
        while (p.x() >= 0 && p.x() <= lastX && p.y() >= 0 && p.y() <= lastY) {
            if (visible(p.x(), p.y())) {
                found = p;
                break;
            }
            if (step.x() == 0 && step.y() == 0) break;
            p += step;
        }
        if (found) break;
    }
    if (!found) return done();
    // Bisection towards an edge: the last visible coordinate between a visible one and the edge.
    const auto lastVisible = [&](int from, int edge, const auto& at) {
        if (at(edge)) return edge;
        int in = from, out = edge;
        while (std::abs(out - in) > 1) {
            const int mid = in + (out - in) / 2;
            if (at(mid)) in = mid;
            else out = mid;
        }
        return in;
    };
    const int py = found->y();
    const int leftX = lastVisible(found->x(), 0, [&](int x) { return visible(x, py); });
    const int rightX = lastVisible(found->x(), lastX, [&](int x) { return visible(x, py); });
    const int topY = lastVisible(py, 0, [&](int y) { return visible(rightX, y); });
    const int bottomY = lastVisible(py, lastY, [&](int y) { return visible(rightX, y); });
    l = leftX;
    r = lastX - rightX;
    t = topY;
    b = lastY - bottomY;
    done();
}

bool MapView::CentreInUncoveredArea(GeoPoint point, GeoPoint* centre) const
{
    if (!centre) return false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetUncoveredMargins(&left, &top, &right, &bottom);
    *centre = point;
    if (left == 0 && top == 0 && right == 0 && bottom == 0) return true;
    WinRect client;
    if (!clientRect(&client) || !projection || !viewport) return false;
    if (!setToState(*projection)) return false;
    viewport->SetRotation(rotation);
    WinRect device;
    CentredClientRect(client, &device, nullptr);
    // The middle of the uncovered area (centred frame, y up), mirrored through the window centre.
    const double mx = ((device.left + left) + (device.right - right)) / 2.0;
    const double my = ((device.top + bottom) + (device.bottom - top)) / 2.0;
    const auto m = projection->PlaneToGeo(viewport->DeviceToPlane({-mx, -my}));
    if (!m) return false;
    double distance = 0, bearing = 0;
    (void)InvPosComputation({centreLon, centreLat}, *m, &distance, &bearing);
    GeoPoint moved;
    if (DirPosComputation(point, &moved, bearing, distance) != 0) return false;
    *centre = moved;
    return true;
}

}  // namespace orveld
