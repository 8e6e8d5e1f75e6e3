// MapView: the own-ship anti-grounding danger search: the own-ship state, the search parameters, the worker
// that searches the sector ahead of the ship on every pass in which the ship has moved, and AGND_Filter, the
// query filter of both anti-grounding workers.
#include <algorithm>
#include <cmath>
#include <climits>
#include <mutex>
#include <optional>
#include <cstdio>

#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::EngineFactory;

namespace {

constexpr std::int32_t kClassTesare = 135;
constexpr std::int32_t kAttributeRestrn = 131;
constexpr double kSecondsPerDay = 86400.0;

// Adds an object found by this pass to a result list. With retention, an object already listed is not added
// again; a danger found again has its time renewed.
void addFound(std::vector<TDangerObject>& list, const TDangerObject& d, std::int32_t retention, bool renew)
{
    if (!list.empty() && retention != 0) {
        const auto same = std::find_if(list.begin(), list.end(), [&](const TDangerObject& e) { return e.ObjectId == d.ObjectId; });
        if (same != list.end()) {
            if (renew) same->FoundTime = d.FoundTime;
            return;
        }
    }
    if (!d.Excluded && !d.NotYetValid) list.push_back(d);
}

}  // namespace

// --- AGND_Filter -------------------------------------------------------------------------------------------------

com::HRESULT AGND_Filter::QueryInterface(const com::Guid& iid, void** out)
{
    if (!out) return com::E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGeoDatabaseQueryFilter) {
        if (!outer || !inner) return com::E_NOINTERFACE;
        *out = static_cast<chartengine::IGeoDatabaseQueryFilter*>(this);
        return com::S_OK;
    }
    *out = nullptr;
    return com::E_NOINTERFACE;
}

std::int32_t AGND_Filter::Release()
{
    std::int32_t n = --refCount;
    if (n <= 0) {
        refCount = 1;
        n = 1;
    }
    return n;
}

com::HRESULT AGND_Filter::Filter(void* context, const chartengine::GeoObject& object, chartengine::FilterDecision& decision)
{
    decision = chartengine::FilterDecision::Draw;
    if (inner) (void)inner->Filter(context, object, decision);
    // A territorial sea with a restriction is not a caution of its own: its restriction areas are charted.
    if (decision == chartengine::FilterDecision::Draw && object.classCode == kClassTesare && object.attribute(kAttributeRestrn))
        decision = chartengine::FilterDecision::Skip;
    return com::S_OK;
}

// --- the sector ----------------------------------------------------------------------------------------------------

TGeoPolygone BuildDangerSector(GeoPoint ship, double course, double speed, double lookAhead, double halfAngle, double turn)
{
    const double d = speed * lookAhead / 3600.0;
    const double portExtra = turn < 0 ? turn : 0.0;
    const double starboardExtra = turn >= 0 ? turn : 0.0;
    const double bearings[] = {course - halfAngle + portExtra, course, course + halfAngle + starboardExtra};
    TGeoPolygone sector{ship};
    for (const double b : bearings) {
        GeoPoint p = ship;
        (void)DirPosComputation(ship, &p, b * M_PI / 180.0, d, 0);
        sector.push_back(p);
    }
    sector.push_back(ship);
    return sector;
}

// --- own ship and parameters ---------------------------------------------------------------------------------------

int MapView::SetOwnShip(std::int32_t x, std::int32_t y, double course, double speed, std::uint8_t flag, double turn)
{
    if (!Usable() || !canvasProjection || bkStopping) return 1;
    bool refused = false;
    std::lock_guard lock(ownShipLock);
    // Beyond a pole is no position: the last one stays.
    if (y >= -(1 << 30) && y <= (1 << 30)) {
        ownShipPosition = {x, y};
        ownShipPositionSet = true;
    } else {
        refused = true;
    }
    const auto keep = [&refused](double value, double& field) {
        if (std::isfinite(value)) field = value;
        else refused = true;
    };
    keep(course, ownShipCourse);
    keep(speed, ownShipSpeed);
    keep(turn, turnAngle);
    ownShipFlag = flag;
    if (ownShipPositionSet) ownShipValid = true;
    return refused ? com::E_INVALIDARG : com::S_OK;
}

void MapView::ClearOwnShip()
{
    std::lock_guard lock(ownShipLock);
    ownShipValid = false;
}

OwnShipSnapshot MapView::OwnShip() const
{
    std::lock_guard lock(ownShipLock);
    return {ownShipPosition, ownShipCourse, ownShipSpeed, turnAngle, ownShipFlag, ownShipValid};
}

com::HRESULT MapView::StartDangerSearch(std::int32_t intervalMs)
{
    if (!Usable()) return com::S_FALSE;
    for (const auto& [code, value] : {std::pair{viewoption::kSectorHalfAngle, 0}, {viewoption::kSearchInterval, intervalMs}, {viewoption::kDangerSearch, 1}})
        if (const com::HRESULT r = SetOption(code, value); r != com::S_OK) return r;
    return com::S_OK;
}

com::HRESULT MapView::StopDangerSearch()
{
    if (!Usable()) return com::S_FALSE;
    return SetOption(viewoption::kSearchInterval, -1);
}

com::HRESULT MapView::SetDangerSearchParams(std::int32_t shipHeightMetres, std::int32_t lookAheadSeconds, double halfAngleDegrees,
                                            std::int32_t retention, double minSpeedKnots, std::uint8_t skipNonEnc)
{
    if (!Usable()) return com::S_FALSE;
    retentionSeconds = std::max(std::min(retention, 60), 0);
    if (std::isfinite(minSpeedKnots)) minSearchSpeed = minSpeedKnots;
    skipNonEncDatabases = skipNonEnc;
    if (const com::HRESULT r = SetOption(viewoption::kLookAhead, lookAheadSeconds); r != com::S_OK) return r;
    if (const com::HRESULT r = SetOption(viewoption::kShipHeight, shipHeightMetres); r != com::S_OK) return r;
    // Not a number, or one that no integer holds, is as far outside 0..359 as any other.
    if (!std::isfinite(halfAngleDegrees) || halfAngleDegrees <= INT_MIN || halfAngleDegrees >= INT_MAX) return com::E_INVALIDARG;
    return SetOption(viewoption::kSectorHalfAngle2, static_cast<std::int32_t>(std::trunc(halfAngleDegrees)));
}

std::unique_ptr<GeoPoint[]> MapView::GetSearchAreaPoints(std::int32_t* count) const
{
    if (count) *count = 0;
    if (!Usable() || !dangerObjectsLock) return nullptr;
    std::lock_guard lock(*dangerObjectsLock);
    if (searchArea.empty()) return nullptr;
    auto points = std::make_unique<GeoPoint[]>(searchArea.size());
    std::copy(searchArea.begin(), searchArea.end(), points.get());
    if (count) *count = static_cast<std::int32_t>(searchArea.size());
    return points;
}

TGeoPolygone MapView::GetSearchArea() const
{
    if (!dangerObjectsLock) return searchArea;
    std::lock_guard lock(*dangerObjectsLock);
    return searchArea;
}

void MapView::SetSearchArea(const TGeoPolygone* polygon)
{
    if (!polygon || polygon->empty()) return;
    if (!dangerObjectsLock) {
        searchArea = *polygon;
        return;
    }
    std::lock_guard lock(*dangerObjectsLock);
    searchArea = *polygon;
}

com::HRESULT MapView::ShowDangerObjects(std::uint8_t show, std::uint8_t always)
{
    dangerShowAlways = always;
    return SetOption(viewoption::kDangerShow, show);
}

bool MapView::ServeWorkerRedraw()
{
    if (!workerRedrawRequested.exchange(false)) return false;
    if (Usable()) {
        BeginUpdate();
        EndUpdate(false);
    }
    return true;
}

// --- the worker ------------------------------------------------------------------------------------------------------

// The filter component's settings from the view (the danger search also sets the safety depth; the route check's
// filter also takes the ferry routes it lists with its cautions). Every failing step counts; the others are made
// all the same. The number of failures.
int ApplyAntiGroundingSettings(MapView& view, chartengine::AntiGroundingFilter& filter, bool forDangerSearch)
{
    int failures = 0;
    const auto property = [&](std::int32_t code) {
        com::Variant v;
        const auto lock = view.LockPicture();
        return view.GetViewProperty(code, &v) == com::S_OK ? v.toDouble() : std::nullopt;
    };
    const auto setting = [&](std::int32_t number, const com::Variant& value) {
        if (com::failed(filter.SetSetting(number, value))) ++failures;
    };
    try {
        if (const auto contour = property(1)) filter.SetSafetyContour(static_cast<float>(*contour));
        else ++failures;
        filter.SetShipHeight(view.shipHeight);
        filter.SetRouteCheck(!forDangerSearch);
        if (forDangerSearch) {
            if (const auto depth = property(7)) setting(2, com::Variant::fromFloat(static_cast<float>(*depth)));
            else ++failures;
        }
        setting(6, com::Variant::fromInt32(0));
        for (const auto& [number, code] : {std::pair{4, 51}, {5, 52}}) {
            if (const auto date = property(code)) setting(number, com::Variant::fromDouble(*date));
            else ++failures;
        }
        const auto value50 = property(50);
        if (value50 && *value50 >= INT_MIN && *value50 <= INT_MAX) setting(3, com::Variant::fromInt32(static_cast<std::int32_t>(*value50)));
        else ++failures;
    } catch (...) {
        ++failures;
    }
    return failures;
}

namespace {

// One search pass. False when the view stopped the worker meanwhile (nothing is published then).
bool searchPass(MapView& v, chartengine::AreaQuery& query, AGND_Filter& filter, const OwnShipSnapshot& own, std::optional<GeoPoint>& last,
                std::vector<TDatabaseDangerObjects>& perDatabase, TGeoPolygone& sector, std::size_t counts[2])
{
    const double now = DangerNow();
    TDangerObject marker;
    marker.ObjectClass = AntigroundingFailureClass;
    marker.FoundTime = now;
    perDatabase.clear();

    // The pass works on its own lists; the view's are replaced when it is done.
    std::array<std::vector<TDangerObject>, 2> lists;
    {
        std::lock_guard lock(*v.dangerListLock);
        lists = v.dangerResults;
    }
    const std::int32_t retention = v.retentionSeconds;
    if (retention == 0) {
        for (auto& l : lists) l.clear();
    } else if (retention < 60) {
        for (auto& l : lists)
            l.erase(std::remove_if(l.begin(), l.end(), [&](const TDangerObject& e) { return (now - e.FoundTime) * kSecondsPerDay >= retention; }),
                    l.end());
    }

    bool failed = false;
    query.SetFilter(&filter);
    if (ApplyAntiGroundingSettings(v, *filter.outer, true) != 0) failed = true;
    sector = BuildDangerSector(own.position, own.courseDegrees, own.speedKnots, v.dangerSearch.timeSpan, v.sectorHalfAngle, own.turnAngleDegrees);
    if (com::failed(query.SetSearchArea(sector))) failed = true;
    query.SetReferencePoint(own.position);
    last = own.position;

    std::vector<TMapViewDatabase> list;
    {
        const auto lock = v.LockPicture();
        list = v.databases;
    }
    const bool skipNonEnc = v.skipNonEncDatabases != 0;
    const std::int32_t height = v.shipHeight;
    for (const TMapViewDatabase& entry : list) {
        const bool nonEnc = IsNonEncDatabaseName(entry.name);
        if (nonEnc && skipNonEnc) continue;
        if (!entry.drawDatabase) continue;
        if (com::failed(query.SetDatabase(entry.drawDatabase))) {
            failed = true;
            continue;
        }
        const com::HRESULT executed = query.Execute();
        if (com::failed(executed)) {
            if (executed != com::E_NOINTERFACE || !entry.drawDatabase->IsOpen()) failed = true;
            (void)query.SetDatabase({});
            continue;
        }
        perDatabase.push_back({entry.name, {}});
        try {
            for (const chartengine::AreaQueryItem& item : query.Items()) {
                const chartengine::GeoObject& o = item.object;
                if (nonEnc && IsExcludedDataSet(entry.drawDatabase->GetDataSetInfo(o.cellId))) continue;
                const auto id = entry.drawDatabase->GetObjectIdentifier(o.id);
                if (!id) continue;
                TDangerObject d;
                d.ObjectId = *id;
                d.DatabaseName = entry.name;
                DescribeObject(d, o, now);
                d.FoundTime = now;
                if (!IsSpecialConditionClass(o.classCode)) {
                    perDatabase.back().ObjectIds.push_back(*id);
                    d.IsDanger = 1;
                    if (PassesUnderShip(d, height)) continue;
                    addFound(lists[0], d, retention, true);
                } else {
                    d.IsDanger = 0;
                    addFound(lists[1], d, retention, false);
                }
            }
        } catch (...) {
            failed = true;
        }
        (void)query.SetDatabase({});
        // A database closed while the pass read it gave an incomplete answer: the pass failed, so the
        // danger alarms keep their state instead of clearing on what was not read.
        if (!entry.drawDatabase->IsOpen()) failed = true;
        if (!v.dangerSearch.running) return false;
    }
    if (failed) lists[1].push_back(marker);
    if (v.dangerSearch.interval == -1 || !v.dangerSearch.running) {
        perDatabase.clear();
        for (auto& l : lists) l.clear();
    }
    counts[0] = lists[0].size();
    counts[1] = lists[1].size();
    {
        std::lock_guard lock(*v.dangerListLock);
        v.dangerResults = std::move(lists);
    }
    return true;
}

}  // namespace

void MapView::DangerSearchThread(void* parameter)
{
    auto* view = static_cast<MapView*>(parameter);
    if (!view || !view->dangerListLock || !view->dangerObjectsLock) return;
    MapView& v = *view;
    AGND_Filter filter;
    filter.outer = EngineFactory::CreateAntiGroundingFilter();
    filter.inner = filter.outer.get();
    const auto query = EngineFactory::CreateAreaQuery();
    // Without the engine's components there is nothing to search with.
    if (!query || !filter.outer || !filter.inner) return;
    const std::shared_ptr<threads::Event> wake = v.dangerSearch.wakeEvent;
    if (!wake) return;
    // No position searched yet: the first own ship the worker sees counts as moved, so a search started while
    // the ship is known does not wait for the next change of position.
    std::optional<GeoPoint> last;
    std::vector<TDatabaseDangerObjects> perDatabase;

    while (v.dangerSearch.running) {
        const std::int32_t interval = v.dangerSearch.interval;
        (void)wake->wait(interval < 0 ? threads::kInfinite : interval);
        if (!v.dangerSearch.running) break;
        wake->reset();

        // One consistent own ship for the whole pass.
        const OwnShipSnapshot own = v.OwnShip();
        const bool moved = own.valid && (!last || own.position != *last);
        const double minimum = v.minSearchSpeed;
        TGeoPolygone sector;
        bool searched = false;
        if (v.dangerSearch.interval != -1 && moved && !(own.speedKnots < minimum)) {
            std::size_t counts[2] = {0, 0};
            if (!searchPass(v, *query, filter, own, last, perDatabase, sector, counts)) break;
            searched = true;
            {
                std::lock_guard lock(*v.dangerObjectsLock);
                v.dangerObjects = perDatabase;
                v.searchArea = sector;
            }
            v.workerRedrawRequested = true;
            if (v.notify) v.notify(kNotifyDangerResults, static_cast<std::int32_t>(counts[0]), &v, static_cast<std::int32_t>(counts[1]), "");
        } else if (moved && own.speedKnots < minimum) {
            // Too slow for a search: what was found is cleared.
            last = own.position;
            perDatabase.clear();
            {
                std::lock_guard lock(*v.dangerListLock);
                for (auto& l : v.dangerResults) l.clear();
            }
            {
                std::lock_guard lock(*v.dangerObjectsLock);
                v.dangerObjects.clear();
            }
            v.workerRedrawRequested = true;
            if (v.notify) v.notify(kNotifyDangerResults, 0, &v, 0, "");
            searched = true;
        }
        query->Reset();
        if (!searched) {
            std::lock_guard lock(*v.dangerObjectsLock);
            v.dangerObjects = perDatabase;
        }
    }
}

}  // namespace orveld
