// The pieces of a chart view's two anti-grounding workers that stand on their own: the query filter they hand
// to the engine (AGND_Filter), the sector ahead of the ship, the description of a chart object as a
// TDangerObject, the collection of area-query results into ChartObjectRef lists, their transport through a
// worker's VARIANT (RefsToVariant) and the building of the route check's result entries, and the frame of the
// danger painter (DrawFrame).
//
// Thread safety: ObjectListLock() (the chart manager's CatalogueWalkLock) serialises CollectQueryResults and
// RefsToVariant of all views; BuildRouteCheckResults takes the view's routeResultLock; the rest are plain
// functions of their arguments.
//
// Example:
//   AGND_Filter filter;  filter.outer = EngineFactory::CreateAntiGroundingFilter();  filter.inner = filter.outer.get();
//   query.SetFilter(&filter);
//   TGeoPolygone sector = BuildDangerSector(ship, 0.0, 10.0, 300.0, 90.0, 0.0);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "chartprogram/common/DangerRecords.h"
#include "platform/chartengine/AntiGrounding.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class QColor;
class QPainter;

namespace orveld {

class MapView;

// The query filter of the workers: the engine's depth and date filter decides first; then a territorial sea
// area (TESARE, 135) with a restriction (RESTRN, 131) is left out. Lives on the worker's stack; AddRef and
// Release never free it.
class AGND_Filter final : public chartengine::IGeoDatabaseQueryFilter {
public:
    // IID_IUnknown and IGeoDatabaseQueryFilter: the filter itself (no reference added) when both components
    // are set, else E_NOINTERFACE (the out pointer left alone); other identifiers: null and E_NOINTERFACE.
    com::HRESULT QueryInterface(const com::Guid& iid, void** out);
    std::int32_t AddRef() { return ++refCount; }
    // A count that reaches 0 is set back to 1.
    std::int32_t Release();
    com::HRESULT Filter(void* context, const chartengine::GeoObject& object, chartengine::FilterDecision& decision) override;

    std::unique_ptr<chartengine::AntiGroundingFilter> outer;   // the engine filter component
    chartengine::AntiGroundingFilter* inner = nullptr;         // its query-filter interface
    std::atomic<std::int32_t> refCount{1};
};

// The sector ahead of the ship: own ship; at distance speed x lookAhead / 3600 NM the points at the bearings
// course - halfAngle + port extra, course, course + halfAngle + starboard extra (a negative turn angle widens
// the port edge, a positive one the starboard edge); own ship again. Great-circle points (DirPosComputation).
[[nodiscard]] TGeoPolygone BuildDangerSector(GeoPoint ship, double courseDegrees, double speedKnots, double lookAheadSeconds,
                                             double halfAngleDegrees, double turnAngleDegrees);

// The engine filter's settings from the view: safety contour (view property 1), ship height, safety depth
// (property 7, forDangerSearch only) as setting 2, 0 as setting 6, the date range (properties 51 and 52) as
// settings 4 and 5, property 50 as setting 3; without forDangerSearch the filter is the route check's (it also
// takes the ferry routes). Every step is made; the number of steps that failed.
int ApplyAntiGroundingSettings(MapView& view, chartengine::AntiGroundingFilter& filter, bool forDangerSearch);

// The current local time as an OLE date (the clock service; tests install a fake one).
[[nodiscard]] double DangerNow();

// The description of an object held: class, area flag, value text (a sounding's shallowest depth; a clearance
// marked as one), validity flags.
void DescribeObject(TDangerObject& out, const chartengine::GeoObject& object, double now);
// Fills a record from an object reference: identifier, database name, class, area flag, value text and
// validity; Excluded for an object of an excluded data set of a non-ENC database ("World", "Professional+").
// An object that cannot be fetched keeps ObjectClass -1.
void DescribeChartObject(TDangerObject* out, const ChartObjectRef& ref);
// The object's class is an area with special conditions, TESARE not counted.
[[nodiscard]] bool IsSpecialConditionObject(const chartengine::GeoObject* object);
// "World" and "Professional+": the engine's base charts.
[[nodiscard]] bool IsNonEncDatabaseName(const std::string& name);

// Serialises the route checks' collection and transport of object references (all views).
[[nodiscard]] std::recursive_mutex& ObjectListLock();

// The results of an executed area query on a database: areas appended, other kinds put in front; objects of a
// special-condition class (TESARE not counted) go to cautions. E_POINTER for a null query, else 0.
com::HRESULT CollectQueryResults(const chartengine::AreaQuery* query, const chartengine::ChartDatabasePtr& database,
                                 std::vector<ChartObjectRef>& results, std::vector<ChartObjectRef>& cautions);
// The list as VT_ARRAY|VT_I1 of 20-byte elements in the variant, then the list emptied. E_FAIL when the list
// was empty, E_OUTOFMEMORY when the array could not be made (the variant then stays empty), else 0.
com::HRESULT RefsToVariant(std::vector<ChartObjectRef>& refs, com::Variant& out);
// Makes the next RefsToVariant fail to allocate its array.
void FailNextRefsToVariantForTesting(bool fail);

enum class RouteCheckKind { Results, Cautions };
// The entries of params[0] (an array of ChartObjectRef) into routeResults1 and routeResults2, with the leg of
// params[1] and the turn flag.
void BuildRouteCheckResults(MapView& view, RouteCheckKind kind, std::uint8_t turnArea);
// Sort, duplicate removal and leg order of the two route-check lists (the caller holds routeResultLock).
void TidyRouteCheckResults(std::vector<TDangerObject>& dangers, std::vector<TDangerObject>& cautions, bool removeDuplicates);

// The outline of a rectangle of the given thickness (x, y, width, height; negative extents allowed), filled in
// the colour; nothing for a null painter.
void DrawFrame(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, std::int32_t thickness,
               const QColor& colour);

}  // namespace orveld
