// MapView: the route check. The main window queues the areas of a route (leg corridors and turn areas) and
// starts the view's second worker; the worker asks the engine for the objects inside every area, sorts them into
// dangers and cautions with the leg and turn flag of the area, removes duplicates, orders the lists by leg and
// notifies code 5.
#include <algorithm>
#include <atomic>
#include <new>

#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld {

using chartengine::EngineFactory;

namespace {

// One-shot switch: the next RefsToVariant call with a non-empty list consumes it and fails as if
// memory had run out.
std::atomic<bool> g_failNextRefsToVariant{false};

// The identifier compared as a GUID: the 32-bit field, the two 16-bit fields (all unsigned), then the
// eight bytes one by one.
bool guidLess(const ChartObjectId& a, const ChartObjectId& b)
{
    const com::Guid ga = com::Guid::fromBytes(a.data()), gb = com::Guid::fromBytes(b.data());
    if (ga.data1 != gb.data1) return ga.data1 < gb.data1;
    if (ga.data2 != gb.data2) return ga.data2 < gb.data2;
    if (ga.data3 != gb.data3) return ga.data3 < gb.data3;
    return ga.data4 < gb.data4;
}

// The same object found in the corridor and in the turn area of one leg counts as two entries,
// because the turn flag differs.
bool sameLegEntry(const TDangerObject& a, const TDangerObject& b)
{
    return a.ObjectId == b.ObjectId && a.LegIndex == b.LegIndex && a.TurnArea == b.TurnArea;
}

TDangerObject failureMarker(std::int32_t legIndex, std::uint8_t turnArea)
{
    TDangerObject m;
    m.ObjectClass = AntigroundingFailureClass;
    m.IsDanger = 0;
    m.LegIndex = legIndex;
    m.TurnArea = turnArea;
    m.FoundTime = DangerNow();
    return m;
}

void appendFailureMarker(MapView& v, const TRouteCheckLeg& leg)
{
    // Takes routeResultLock itself. Markers go to routeResults2, the caution list, so a failed
    // check shows up among the cautions of its leg.
    std::lock_guard lock(*v.routeResultLock);
    v.routeResults2.push_back(failureMarker(static_cast<std::int32_t>(leg.LegIndex), leg.TurnArea ? 1 : 0));
}

// One area of the batch. False when the view stopped the worker meanwhile.
bool legPass(MapView& v, chartengine::AreaQuery& query, AGND_Filter& filter, const TRouteCheckLeg& leg)
{
    // Found objects gather in these local lists and reach the view only through
    // BuildRouteCheckResults at the end, so an area broken off by a stop before then leaves no
    // partial results behind.
    std::vector<ChartObjectRef> results, cautions;
    // The handle is 0, which BuildRouteCheckResults otherwise skips; it tests for the failure
    // identifier first, so this entry survives.
    const ChartObjectRef failure{0, kRouteCheckFailureId};
    auto& params = v.routeCheck.params;
    query.SetFilter(&filter);
    if (!v.routeCheck.running) return false;
    // BuildRouteCheckResults takes its input from params: the packed references from [0] and the
    // leg number from [1]. The leg must therefore be set before either list is built.
    params[1] = com::Variant::fromInt32(static_cast<std::int32_t>(leg.LegIndex));
    bool accepted = false;
    // A point count the list cannot hold, or one that makes no polygon, is an area the engine cannot search.
    if (leg.PointCount < 3 || static_cast<std::size_t>(leg.PointCount) > leg.Points.size()) {
        cautions.push_back(failure);
        params[0] = com::Variant::fromError(com::E_INVALIDARG);
    } else {
        const std::vector<GeoPoint> polygon(leg.Points.begin(), leg.Points.begin() + leg.PointCount);
        const com::HRESULT h = query.SetSearchArea(polygon);
        if (com::failed(h)) cautions.push_back(failure);
        if (h != com::S_OK) params[0] = com::Variant::fromError(h);
        else accepted = true;
    }
    if (!v.routeCheck.running) return false;
    if (accepted) {
        std::vector<TMapViewDatabase> list;
        {
            const auto lock = v.LockPicture();
            // The list is copied so that the picture lock is not held while the queries run.
            list = v.databases;
        }
        // Read once, so all databases of this area are filtered by the same setting.
        const bool skipNonEnc = v.skipNonEncDatabases != 0;
        for (const TMapViewDatabase& entry : list) {
            if (!entry.drawDatabase || (skipNonEnc && IsNonEncDatabaseName(entry.name))) continue;
            if (com::failed(query.SetDatabase(entry.drawDatabase))) cautions.push_back(failure);
            query.SetFilter(&filter);
            const com::HRESULT executed = query.Execute();
            if (com::failed(executed)) {
                // A database answering E_NOINTERFACE is passed over without a failure entry. Other
                // failures add one per database; TidyRouteCheckResults later merges those of the
                // same leg and turn flag into one.
                if (executed != com::E_NOINTERFACE) cautions.push_back(failure);
            } else if (com::failed(CollectQueryResults(&query, entry.drawDatabase, results, cautions))) {
                cautions.push_back(failure);
            }
            (void)query.SetDatabase({});
            if (!v.routeCheck.running) return false;
        }
    }
    if (!v.routeCheck.running) return false;
    const std::uint8_t turn = leg.TurnArea;
    if (!accepted) {
        // params[0] holds an error code here and no array, so this call adds nothing; a failure is
        // reported through the cautions.
        BuildRouteCheckResults(v, RouteCheckKind::Results, turn);
    } else {
        // Three outcomes: S_OK hands the objects on, E_FAIL means the list was empty and needs no
        // entry, and E_OUTOFMEMORY means found objects were lost, so the leg gets a failure
        // marker.
        const com::HRESULT packed = RefsToVariant(results, params[0]);
        if (packed == com::S_OK) BuildRouteCheckResults(v, RouteCheckKind::Results, turn);
        else if (packed == com::E_OUTOFMEMORY) appendFailureMarker(v, leg);
    }
    params[0] = com::Variant();
    const com::HRESULT packed = RefsToVariant(cautions, params[0]);
    if (packed == com::S_OK) BuildRouteCheckResults(v, RouteCheckKind::Cautions, turn);
    else if (packed == com::E_OUTOFMEMORY) appendFailureMarker(v, leg);
    // The leg number stays until the cautions are built: they are entries of this leg too.
    params[0] = com::Variant();
    params[1] = com::Variant();
    return true;
}

}  // namespace

// The same mutex as the catalogue walk's, so collecting and packing references exclude a walk on
// another thread. It is recursive, so a thread already holding it may enter again.
std::recursive_mutex& ObjectListLock() { return CatalogueWalkLock(); }

void FailNextRefsToVariantForTesting(bool fail) { g_failNextRefsToVariant = fail; }

com::HRESULT CollectQueryResults(const chartengine::AreaQuery* query, const chartengine::ChartDatabasePtr& database,
                                 std::vector<ChartObjectRef>& results, std::vector<ChartObjectRef>& cautions)
{
    if (!query) return com::E_POINTER;
    std::lock_guard lock(ObjectListLock());
    // No database is not an error: the lists stay as they are.
    if (!database) return com::S_OK;
    const std::uint32_t handle = ChartDatabaseHandle(database);
    for (const chartengine::AreaQueryItem& item : query->Items()) {
        const chartengine::GeoObject& o = item.object;
        const auto id = database->GetObjectIdentifier(o.id);
        // An object without an identifier could not be described or compared later, so it is left
        // out, as is one without geometry.
        if (!id || o.primitive == chartengine::Primitive::None) continue;
        const ChartObjectRef ref{handle, *id};
        std::vector<ChartObjectRef>& target = IsSpecialConditionObject(&o) ? cautions : results;
        // Areas go to the back and everything else to the front: area A1, point P1, area A2, line
        // L1 gives L1, P1, A1, A2. The lists are shared by all databases of an area, so later
        // points also go before earlier areas.
        if (o.primitive == chartengine::Primitive::Area) target.push_back(ref);
        else target.insert(target.begin(), ref);
    }
    return com::S_OK;
}

com::HRESULT RefsToVariant(std::vector<ChartObjectRef>& refs, com::Variant& out)
{
    std::lock_guard lock(ObjectListLock());
    out = com::Variant();
    // An empty list is reported as E_FAIL before the test switch is looked at, so it does not use
    // the switch up.
    if (refs.empty()) return com::E_FAIL;
    com::HRESULT result = com::S_OK;
    try {
        if (g_failNextRefsToVariant.exchange(false)) throw std::bad_alloc();
        out = com::Variant::fromSignedBytes(ChartObjectRefsToBytes(refs));
    } catch (const std::bad_alloc&) {
        out = com::Variant();
        result = com::E_OUTOFMEMORY;
    }
    // The references are cleared after success and after a lack of memory alike, so callers must
    // not read them after this call.
    refs.clear();
    return result;
}

void BuildRouteCheckResults(MapView& v, RouteCheckKind kind, std::uint8_t turnArea)
{
    const com::Variant& packed = v.routeCheck.params[0];
    // An empty or error variant carries no array and adds nothing.
    if (!(packed.vt() & com::VT_ARRAY) || !packed.array()) return;
    const std::vector<ChartObjectRef> refs = ChartObjectRefsFromBytes(*packed.array());
    // A leg number that cannot be read as an integer becomes -1.
    const std::int32_t leg = v.routeCheck.params[1].toInt32().value_or(-1);
    const std::uint8_t turn = turnArea == 1 ? 1 : 0;
    const std::int32_t height = v.shipHeight;
    const double now = DangerNow();
    std::vector<TDangerObject> dangers, cautions;
    for (const ChartObjectRef& ref : refs) {
        // Must come before the Database test below, since the failure entry has handle 0.
        if (kind == RouteCheckKind::Cautions && ref.ObjectId == kRouteCheckFailureId) {
            cautions.push_back(failureMarker(leg, turn));
            continue;
        }
        if (ref.Database == 0) continue;
        TDangerObject d;
        d.FoundTime = now;
        d.LegIndex = leg;
        d.TurnArea = turn;
        d.IsDanger = kind == RouteCheckKind::Results ? 1 : 0;
        // The reference reaches d only through this call, so it must come before the height,
        // exclusion and class tests.
        DescribeChartObject(&d, ref);
        if (kind == RouteCheckKind::Results) {
            // An object the ship passes under is dropped altogether, not turned into a caution.
            // Objects already collected as cautions are not tested for height.
            if (PassesUnderShip(d, height) || d.Excluded) continue;
            // These two classes are found as dangers but reported as cautions.
            if (d.ObjectClass == kClassFerryRoute || d.ObjectClass == kClassTerritorialSea) {
                d.IsDanger = 0;
                cautions.push_back(d);
            } else {
                dangers.push_back(d);
            }
        } else if (!d.Excluded) {
            cautions.push_back(d);
        }
    }
    // The entries are described before the lock is taken, so a caller taking results waits only
    // for the append.
    std::lock_guard lock(*v.routeResultLock);
    v.routeResults1.insert(v.routeResults1.end(), dangers.begin(), dangers.end());
    v.routeResults2.insert(v.routeResults2.end(), cautions.begin(), cautions.end());
}

void TidyRouteCheckResults(std::vector<TDangerObject>& dangers, std::vector<TDangerObject>& cautions, bool removeDuplicates)
{
    // std::unique merges only neighbours, so equal identifiers must first be brought together,
    // with their legs in ascending order.
    const auto byIdentity = [](const TDangerObject& a, const TDangerObject& b) {
        if (a.ObjectId != b.ObjectId) return guidLess(a.ObjectId, b.ObjectId);
        if (a.LegIndex != b.LegIndex) return a.LegIndex < b.LegIndex;
        return a.TurnArea < b.TurnArea;
    };
    const auto byLeg = [](const TDangerObject& a, const TDangerObject& b) {
        if (a.LegIndex != b.LegIndex) return a.LegIndex < b.LegIndex;
        return a.TurnArea > b.TurnArea;   // turn areas first
    };
    for (auto* list : {&dangers, &cautions}) std::stable_sort(list->begin(), list->end(), byIdentity);
    // Failure markers (no identifier) belong to their area: merging them would hide a failed check of a leg.
    if (removeDuplicates)
        cautions.erase(std::unique(cautions.begin(), cautions.end(),
                                   [](const TDangerObject& a, const TDangerObject& b) {
                                       // With duplicates removed, an object met on legs 2 and 5
                                       // stays once, under leg 2, the first after sorting. Without
                                       // it, both entries stay.
                                       return a.ObjectId == b.ObjectId && (!IsNullObjectId(&a.ObjectId) || sameLegEntry(a, b));
                                   }),
                       cautions.end());
    else
        cautions.erase(std::unique(cautions.begin(), cautions.end(), sameLegEntry), cautions.end());
    // Dangers are merged only within one leg and turn flag, whatever removeDuplicates says: a
    // danger on legs 2 and 5 is listed for both.
    dangers.erase(std::unique(dangers.begin(), dangers.end(), sameLegEntry), dangers.end());
    // The sort is stable, so entries of the same leg and turn flag keep their identifier order.
    for (auto* list : {&dangers, &cautions}) std::stable_sort(list->begin(), list->end(), byLeg);
}

// --- the view's operations -------------------------------------------------------------------------------------------

void MapView::ClearRouteCheckLegs()
{
    // Without the lock, AddRouteCheckLeg refuses legs and the worker exits at once, so nothing
    // else in the route check uses the queue.
    if (!routeQueueLock) {
        routeLegs.clear();
        return;
    }
    std::lock_guard lock(*routeQueueLock);
    routeLegs.clear();
}

int MapView::AddRouteCheckLeg(const TRouteCheckLeg* leg)
{
    if (!Usable() || !leg || !routeQueueLock) return 1;
    std::lock_guard lock(*routeQueueLock);
    routeLegs.push_back(*leg);
    return 0;
}

// The legs must be queued before this call. A worker that wakes to an empty queue clears both
// result lists and notifies zero counts.
int MapView::StartRouteCheck()
{
    if (!Usable()) return 1;
    int started = 0;
    if (!routeCheck.running) started = routeCheck.Start(this, &MapView::RouteCheckThread) ? 1 : 0;
    // A worker started just now takes the queue at once (its wake event starts set); a second wake from the
    // drawing pass would find the queue empty and clear the results before they are taken. A worker already
    // waiting is woken by the next drawing pass of this view.
    if (started == 0) routeCheckStarted = true;
    BeginUpdate();
    EndUpdate(false);
    return started;
}

int MapView::TakeRouteCheckResults(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions)
{
    if (!Usable() || !dangers || !cautions || !routeResultLock) return 1;
    std::lock_guard lock(*routeResultLock);
    dangers->clear();
    cautions->clear();
    // The swap moves the results out and leaves the view's lists empty, so a second call returns
    // nothing until more is found. Results not taken stay and are tidied and counted together with
    // the next batch.
    dangers->swap(routeResults1);
    cautions->swap(routeResults2);
    return 0;
}

void MapView::RouteCheckThread(void* parameter)
{
    auto* view = static_cast<MapView*>(parameter);
    if (!view || !view->routeQueueLock || !view->routeResultLock) return;
    MapView& v = *view;
    AGND_Filter filter;
    filter.outer = EngineFactory::CreateAntiGroundingFilter();
    // inner is a plain pointer into the filter that outer owns, so outer must stay in place as
    // long as the filter is used.
    filter.inner = filter.outer.get();
    const auto query = EngineFactory::CreateAreaQuery();
    if (!query || !filter.outer || !filter.inner) return;
    // Holding its own reference keeps the event alive for as long as the worker may wait on it.
    const std::shared_ptr<threads::Event> wake = v.routeCheck.wakeEvent;
    if (!wake) return;
    std::vector<TRouteCheckLeg> batch;

    while (v.routeCheck.running) {
        (void)wake->wait(threads::kInfinite);
        // Cleared before the queue is taken, so a start request made while the batch runs sets it
        // again and is not lost.
        if (v.manager) v.routeCheckStarted = false;
        if (!v.routeCheck.running) break;
        // Reset before the queue is read: a wake that arrives later stays set and brings the loop
        // round again.
        wake->reset();
        {
            std::lock_guard lock(*v.routeQueueLock);
            // The batch is copied out so that the lock is free during the search; legs added
            // meanwhile wait for the next wake.
            batch = v.routeLegs;
            v.routeLegs.clear();
        }
        if (batch.empty()) {
            {
                std::lock_guard lock(*v.routeResultLock);
                v.routeResults1.clear();
                v.routeResults2.clear();
            }
            if (v.notify) v.notify(kNotifyRouteResults, 0, &v, 0, "");
            continue;
        }
        // Settings that cannot be made leave every area of the batch unchecked: each gets a failure marker.
        const bool settingsFailed = ApplyAntiGroundingSettings(v, *filter.outer, false) != 0;
        for (const TRouteCheckLeg& leg : batch) {
            // A stop ends the worker without a notification; entries of finished areas stay in the
            // result lists, not yet tidied.
            if (!v.routeCheck.running) return;
            if (settingsFailed) appendFailureMarker(v, leg);
            else if (!legPass(v, *query, filter, leg)) return;
        }
        query->Reset();
        std::size_t dangers = 0, cautions = 0;
        {
            std::lock_guard lock(*v.routeResultLock);
            TidyRouteCheckResults(v.routeResults1, v.routeResults2, v.routeCheckRemoveDuplicates != 0);
            dangers = v.routeResults1.size();
            cautions = v.routeResults2.size();
        }
        // Called on the worker's thread after the lock is released, so the receiver can take the
        // results at once. The counts were read under the lock and may be out of date by then.
        if (v.notify) v.notify(kNotifyRouteResults, static_cast<std::int32_t>(dangers), &v, static_cast<std::int32_t>(cautions), "");
        batch.clear();
    }
}

}  // namespace orveld
