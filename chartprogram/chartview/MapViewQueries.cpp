// MapView: the draw query set (createQueries, ConfigureQuery, clearing) and the multi-database cell shuffle.
#include "chartprogram/chartview/MapViewQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/chartengine/Presentation.h"
#include "chartprogram/chartview/MapViewObjects.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/FileTime.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld {

using chartengine::EngineFactory;
using chartengine::GeoRect;

namespace {

// Builds the engine queries that draw a view or walk its lights or depth objects, and closes them
// again. createQueries turns the device rectangle into a geographic area and the display scale
// into a scale range, then starts with one query per database and passes it through
// ConfigureQuery. With several databases, CM93v3_QueriesShuffle merges the cells of those without
// setting 3 into one order and may cut them into new queries, which are then configured in turn.
// The picture lock is held throughout and taken again by the nested calls, so it has to be
// recursive.
bool isPrimary(const ShuffleCell& c) { return c.markerA == 0 && c.markerB != 65535 && c.markerB != -1; }

}  // namespace

// Each bound belongs to the finer side: 50000 gives 4 and 50001 gives 3. The numbers do not follow
// the scale all the way, for 7 is the coarsest level and 8 the next, and only then do 1 to 6 grow
// steadily finer.
std::int32_t ScaleUsageLevel(std::uint32_t scale)
{
    if (scale >= 5000001) return 7;
    if (scale >= 1500001) return 8;
    if (scale >= 500001) return 1;
    if (scale >= 150001) return 2;
    if (scale >= 50001) return 3;
    if (scale >= 15001) return 4;
    if (scale >= 5001) return 5;
    return 6;
}

// Files the query under its database's topic id and makes a new entry for the first query of a
// topic, so queries of one topic stay together in the order they were added. A null query, or one
// without a database, is refused with false.
bool TMapViewQueries::add(const GeoQueryPtr& query)
{
    if (!query || !query->Database()) return false;
    const com::Guid topic = query->Database()->GetTopicId();
    for (auto& e : entries)
        if (e->topicId == topic) {
            e->queries.push_back(query);
            return true;
        }
    auto entry = std::make_unique<TMapViewQueryEntry>();
    entry->topicId = topic;
    entry->queries.push_back(query);
    entries.push_back(std::move(entry));
    return true;
}

// --- the query set ---------------------------------------------------------------------------------------------------

int MapView::createQueries(TMapViewQueries& set, const WinRect& deviceRect, const TMapDrawContext& ctx, std::int32_t kind, bool* mixedScale)
{
    const auto lock = LockPicture();
    if (!ctx.projection) return com::E_NOINTERFACE;
    GeoRect area = GeoRect::whole();
    {
        // The corners are sorted because a device rectangle may come with its edges swapped. If
        // the projection cannot convert the result, area stays the whole world.
        chartengine::PlaneRect device{static_cast<double>(std::min(deviceRect.left, deviceRect.right)),
                                      static_cast<double>(std::min(deviceRect.top, deviceRect.bottom)),
                                      static_cast<double>(std::max(deviceRect.left, deviceRect.right)),
                                      static_cast<double>(std::max(deviceRect.top, deviceRect.bottom))};
        if (ctx.viewport) device = ctx.viewport->DeviceRectToPlane(device);
        if (const auto geo = ctx.projection->PlaneRectToGeo(device)) area = *geo;
    }
    const std::uint32_t displayScale = ctx.projection->GetInit().scale;
    // A non-zero dataScale takes the place of the display scale when data is chosen; the display
    // scale still decides the comparison with the cells below.
    const std::uint32_t queryScale = dataScale != 0 ? dataScale : displayScale;
    const std::int32_t fixedScale = dataScale != 0 ? static_cast<std::int32_t>(dataScale) : -1;
    const std::int32_t level = dataScale != 0 ? ScaleUsageLevel(dataScale) : 0;
    // By default the range starts at five sixths of the query scale, for example 41666 for 50000.
    auto minScale = static_cast<std::int64_t>(std::floor(queryScale * 0.83333333333333336));

    // The cells at the reference position. A view whose centre lies beside every cell still draws the cells
    // it shows: an empty list only leaves the scale range as it is.
    if (kind == kQueryDraw) {
        // Refreshed for drawing only; the other kinds use whatever levels are stored.
        scaleLevels.clear();
        const OwnShipSnapshot ship = OwnShip();
        const bool atOwnShip = ship.valid && IsGeoPointVisible(ship.position);
        const GeoPoint own = ship.position;
        (void)QueryCells(&scaleLevels, false, atOwnShip ? &own : nullptr);
    }
    std::uint32_t halfSmallest = 2147483647u;
    if (!scaleLevels.empty()) {
        std::uint32_t smallest = UINT32_MAX;
        // above becomes the nearest scale number at or over the display scale, below the nearest
        // one under it. The start values stand for no such cell, and below starting at 1 also
        // keeps the division by it from meeting a zero.
        std::uint64_t above = 4294967295u;
        std::uint32_t below = 1;
        for (const auto& l : scaleLevels) {
            smallest = std::min(smallest, l.compilationScale);
            if (l.compilationScale >= displayScale) above = std::min<std::uint64_t>(above, l.compilationScale);
            else below = std::max(below, l.compilationScale);
        }
        const double r1 = static_cast<double>(displayScale) / below;
        const double r2 = static_cast<double>(above) / std::max<std::uint32_t>(displayScale, 1);
        // When the finer cell is nearer than the coarser one and less than 2.5 times away, the
        // range starts at it. At display scale 50000 with no dataScale and cells of 25000 and
        // 200000, r1 is 2 and r2 is 4, so minScale goes from 41666 to 25000, and halfSmallest
        // becomes 12500. Requiring r1 above 0 avoids dividing by zero when the display scale is 0.
        if (r1 < r2 && r1 < 2.5 && r1 > 0) minScale = static_cast<std::int64_t>(std::floor(queryScale / r1));
        halfSmallest = smallest / 2;
    }
    const auto minimum = static_cast<std::int32_t>(std::clamp<std::int64_t>(minScale, 0, INT32_MAX));
    const auto query = static_cast<std::int32_t>(std::min<std::uint32_t>(queryScale, INT32_MAX));
    const bool lights = kind == kQueryLights, danger = kind == kQueryDepthObjects;
    const std::int32_t kindFlags = kind == kQueryDraw ? 0 : queryflag::kNoOpen;

    // Any failure gives null, and the callers then leave that database out and go on with the
    // others.
    const auto configureAndAdd = [&](const TMapViewDatabase& entry, std::int32_t flags) -> GeoQueryPtr {
        if (!entry.drawDatabase) return nullptr;
        auto q = EngineFactory::CreateQuery(entry.drawDatabase, {});
        if (!q) return nullptr;
        if (com::failed(ConfigureQuery(q, entry, area, minimum, query, fixedScale, level, flags, lights, danger))) return nullptr;
        return q;
    };

    if (databases.size() == 1) {
        if (auto q = configureAndAdd(databases.front(), kindFlags)) {
            set.add(q);
            if (kind == kQueryDraw && mixedScale) {
                *mixedScale = false;
                bool atQueryScale = false;
                std::set<std::uint32_t> bandScales;
                // Only cells with 0 at byte 56 count. The picture is mixed when one of them has
                // the query scale and a second scale is present: at query scale 50000, cells of
                // 50000 and 20000 give true, cells of 20000 and 100000 give false.
                for (const auto& c : q->CellDescriptions()) {
                    if (c.description.int32At(56) != 0) continue;
                    const std::uint32_t band = c.description.uint32At(16);
                    atQueryScale = atQueryScale || band == queryScale;
                    bandScales.insert(band);
                }
                *mixedScale = atQueryScale && bandScales.size() > 1;
            }
        }
    } else {
        std::vector<GeoQueryPtr> collected;
        for (const auto& entry : databases) {
            // A database with setting 3 on goes into the set directly. The others are first
            // configured without a display-level query so that their cells can be read for the
            // common order; their final settings follow after the shuffle.
            if (DatabaseFlag3(entry.drawDatabase)) {
                if (auto q = configureAndAdd(entry, kindFlags)) set.add(q);
            } else if (auto q = configureAndAdd(entry, queryflag::kNoDisplayLevel)) {
                collected.push_back(q);
            }
        }
        if (!collected.empty()) {
            auto count = static_cast<std::int32_t>(collected.size());
            std::vector<GeoQueryPtr> shuffled;
            // Only a draw passes its scales. The zeros of the other kinds make the shuffle skip
            // the mixed-scale test.
            const com::HRESULT r = kind == kQueryDraw
                                       ? CM93v3_QueriesShuffle(&count, &collected, &shuffled, halfSmallest, mixedScale, queryScale, displayScale)
                                       : CM93v3_QueriesShuffle(&count, &collected, &shuffled, halfSmallest, nullptr, 0, 0);
            if (com::failed(r)) {
                char line[160];
                std::snprintf(line, sizeof line, "<MapView::createQueries> CM93v3_QueriesShuffle FAILED (cQueries=%d Result=0x%8x)",
                              static_cast<int>(collected.size()), static_cast<unsigned>(r));
                Log(2, line);
            }
            (void)ReleaseQueries(collected);
            // S_FALSE is a success as well: shuffled then holds the collected queries themselves
            // in their old order. ReleaseQueries has reset the pointers in collected, not those in
            // shuffled.
            if (com::succeeded(r))
                for (auto& q : shuffled) {
                    if (!q) continue;
                    // Takes back the display-level setting of the first pass before the final
                    // flags are applied.
                    q->SetDisplayLevelQuery(nullptr, 0);
                    if (com::succeeded(ConfigureQuery(q, databases.back(), area, minimum, query, fixedScale, level, kindFlags, lights, danger)))
                        set.add(q);
                }
        }
    }

    // The weather layer over the chart of the main view, at small scales only.
    if (kind == kQueryDraw && viewId == 27 && displayScale > 499999) {
        WeatherOverlayManager* weather = WeatherOverlayInstance();
        if (weather && weather->IsOverlayVisible() && !weather->IsDrawingSuspended()) {
            com::Guid topic;
            // Without a topic id no layer is fetched, and the set simply stays without weather;
            // the chart queries are not affected.
            auto layer = weather->GetTopicId(&topic) == com::S_OK ? weather->GetDrawInterface() : nullptr;
            if (layer) {
                (void)weather->BuildDrawProperties();
                set.weatherProperties = weather->GetDrawProperties();
                set.weatherLayer = std::move(layer);
            }
        }
    }
    // An empty set gives the same code as a missing projection.
    return set.empty() ? com::E_NOINTERFACE : com::S_OK;
}

// Gives one query its restriction, display level, filter and scale range. Lights come before
// danger, and each applies only when its own query or filter exists; otherwise the general choice
// is used, which for the filter is the view's own Filter. The same query can pass through here
// twice, when the shuffle keeps the existing order, so each setting has to bear being applied
// again.
com::HRESULT MapView::ConfigureQuery(const GeoQueryPtr& q, const TMapViewDatabase& entry, const GeoRect& area, std::int32_t minScale,
                                     std::int32_t queryScale, std::int32_t, std::int32_t level, std::int32_t flags, bool lights, bool danger)
{
    if (!q) return com::E_POINTER;
    // An empty name list leaves the restriction alone, so a query made by the shuffle keeps the
    // cells it was given there.
    if (!entry.dataSetNames.empty()) q->SetDataSetRestriction(entry.dataSetNames);
    const chartengine::ChartDatabasePtr db = q->Database();
    // The extra query flag: asked for by the view, or official data under the area of a database whose cells
    // take part in the shuffle.
    if (db && (extraQueryFlag != 0 || (!DatabaseFlag3(db) && DataSetFlagAt(db, area) == 16))) flags |= queryflag::kExtra;
    if (lights && entry.lightsQuery) {
        q->SetDisplayLevelQuery(entry.lightsQuery, flags | queryflag::kSpecial);
    } else if (danger && entry.dangerQuery) {
        q->SetDisplayLevelQuery(entry.dangerQuery, flags | queryflag::kSpecial);
    } else if (flags & queryflag::kNoDisplayLevel) {
        q->SetDisplayLevelQuery(nullptr, flags);
    } else if (db && db->GetTopicId() == kDefaultTopic && manager) {
        // The manager's category is set on the main thread under this view's picture lock.
        std::int32_t category = 0;
        bool tides = false;
        {
            const auto lock = LockPicture();
            category = manager->displayCategory;
            com::Variant v;
            tides = properties.Get(chartengine::drawprop::kTidesAndCurrents, &v) == com::S_OK && v.toInt32().value_or(0) != 0;
        }
        // The tide and stream stations asked for in the standard category: the query of every level, the
        // presentation keeps of its other objects only the standard ones.
        if (category == 1 && tides) category = 2;
        // levelQueries is read only at 1 and 2. For other categories, or an empty slot, no
        // display-level query is set here.
        if (category == 1 || category == 2)
            if (const auto& levelQuery = entry.levelQueries[static_cast<std::size_t>(category)]) q->SetDisplayLevelQuery(levelQuery, flags);
    }
    if (lights && lightsFilter) q->SetFilter(lightsFilter.get());
    else if (danger && filter3D) q->SetFilter(filter3D.get());
    else q->SetFilter(this);
    if (dataScale == 0) {
        q->SetDisplayArea(area, minScale, queryScale, -1);
    } else {
        // Up to a dataScale of 1000000 the next coarser level is let in too: 100000 has level 3,
        // so lower is 2. Level 1 has no level below it to add, and levels 7 and 8 begin beyond
        // that limit, so they are never lowered.
        const std::int32_t lower = dataScale <= 1000000 && level > 1 ? level - 1 : level;
        q->SetLevelArea(area, level, lower, level);
    }
    // This engine's queries run when they are drawn or walked: opening one checks that its database is open.
    if (!(flags & queryflag::kNoOpen) && (!db || !db->IsOpen())) return com::E_UNEXPECTED;
    return com::S_OK;
}

// With keep the queries leave the set without being closed, so another holder can go on using
// them. The weather layer and its properties are dropped either way.
int MapView::ClearQuerySet(TMapViewQueries& set, bool keep)
{
    const auto lock = LockPicture();
    if (!keep)
        for (auto& entry : set.entries)
            for (auto& q : entry->queries)
                if (q) q->Close();
    set.entries.clear();
    set.weatherLayer.reset();
    set.weatherProperties = {};
    return com::S_OK;
}

// Closes each query and resets its pointer but leaves the length of the vector as it was, so it
// holds null pointers afterwards.
int MapView::ReleaseQueries(std::vector<GeoQueryPtr>& queries)
{
    const auto lock = LockPicture();
    for (auto& q : queries) {
        if (q) q->Close();
        q.reset();
    }
    return com::S_OK;
}

// --- the cell shuffle --------------------------------------------------------------------------------------------------

// The order of the cells of all databases: primary cells (official, edition set) first unless both cells are
// primary or coarser than the threshold and two levels apart; then higher level, later date, higher numbers,
// and the order of the queries.
bool ShuffleCellBefore(const ShuffleCell& a, const ShuffleCell& b, std::uint32_t threshold)
{
    // Widened to signed 64 bits because the levels are unsigned: 3 minus 5 must give -2 and not
    // wrap round.
    const std::int64_t levelGap = static_cast<std::int64_t>(a.level) - static_cast<std::int64_t>(b.level);
    const bool aPrimary = isPrimary(a), bPrimary = isPrimary(b);
    // Each cell has to be primary or have a scale number below the threshold. With threshold
    // 12500, take a primary cell of level 3 and another cell of level 5 at 10000: they are two
    // levels apart, so the primary rule is skipped and level 5 goes first. Were the other cell of
    // level 4, the primary one would go first.
    const bool skipPrimary = (levelGap >= 2 || levelGap <= -2) && (aPrimary || a.bandScale < threshold) && (bPrimary || b.bandScale < threshold);
    if (!skipPrimary && aPrimary != bPrimary) return aPrimary;
    if (a.level != b.level) return a.level > b.level;
    if (a.date != b.date) return a.date > b.date;
    if (a.number1 != b.number1) return a.number1 > b.number1;
    if (a.number2 != b.number2) return a.number2 > b.number2;
    return a.source < b.source;
}

// S_OK means out holds newly made queries and count their number, which can exceed the number
// passed in. S_FALSE means nothing had to change, and out repeats the input queries, except that a
// count of 0 leaves out untouched. E_FAIL comes back when no cell qualifies or a query cannot be
// made.
com::HRESULT CM93v3_QueriesShuffle(std::int32_t* count, const std::vector<GeoQueryPtr>* in, std::vector<GeoQueryPtr>* out,
                                   std::uint32_t threshold, bool* mixedScale, std::uint32_t queryScale, std::uint32_t displayScale)
{
    if (mixedScale) *mixedScale = false;
    if (count && *count == 0) return com::S_FALSE;
    if (!count || !in || !out) return com::E_POINTER;
    // in is read only after this, so in and out must be different vectors.
    out->clear();
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(*count, static_cast<std::int64_t>(in->size())));
    // A single query has nothing to be merged with, and mixedScale stays false for it.
    if (n == 1) {
        out->push_back((*in)[0]);
        return com::S_FALSE;
    }
    std::vector<ShuffleCell> cells;
    bool atDisplayScale = false;
    std::vector<std::uint32_t> bandScales;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& q = (*in)[i];
        if (!q) continue;
        for (const auto& c : q->CellDescriptions()) {
            const com::ByteArray& d = c.description;
            const std::uint32_t kind = d.uint32At(56);
            // Cells of other kinds take no part in the order, and if the queries are rebuilt they
            // are on no restriction list.
            if (kind != 0 && kind != 1 && kind != 2 && kind != 189) continue;
            ShuffleCell cell;
            cell.source = static_cast<std::uint32_t>(i);
            cell.level = d.uint32At(20);
            cell.number1 = d.uint16At(24);
            // Property 2, when present, takes the place of the number at byte 26.
            cell.number2 = c.property2 ? static_cast<std::uint32_t>(*c.property2) : d.uint16At(26);
            const auto filetime = static_cast<std::uint64_t>(d.int64At(36));
            // A date that cannot be converted counts as 0.0, so at equal rank and level the cell
            // comes after those with a later date.
            if (!FileTimeToDateTime(static_cast<std::uint32_t>(filetime), static_cast<std::uint32_t>(filetime >> 32), &cell.date)) cell.date = 0.0;
            cell.bandScale = d.uint32At(16);
            cell.markerA = d.int32At(44);
            cell.markerB = d.int32At(52);
            cell.cell = c.id;
            if (displayScale != 0) {
                atDisplayScale = atDisplayScale || cell.bandScale == displayScale;
                bandScales.push_back(cell.bandScale);
            }
            cells.push_back(cell);
        }
    }
    if (cells.empty()) return com::E_FAIL;
    // This needs a cell at the display scale, at least two cells and one whose scale differs from
    // the query scale. With both scales at 50000, cells of 50000 and 20000 give true, two cells of
    // 50000 give false.
    if (mixedScale && queryScale != 0 && displayScale != 0 && atDisplayScale && bandScales.size() >= 2)
        *mixedScale = std::any_of(bandScales.begin(), bandScales.end(), [&](std::uint32_t s) { return s != queryScale; });
    // Insertion sort: the comparison above need not be transitive across its first rule, and a sort must
    // then still end and stay inside the array.
    for (std::size_t i = 1; i < cells.size(); ++i)
        for (std::size_t k = i; k > 0 && ShuffleCellBefore(cells[k], cells[k - 1], threshold); --k) std::swap(cells[k], cells[k - 1]);
    // If the sources never step back, running the input queries one after another already gives
    // the wanted order, and no query has to be split.
    const bool ordered = std::is_sorted(cells.begin(), cells.end(), [](const ShuffleCell& a, const ShuffleCell& b) { return a.source < b.source; });
    if (ordered) {
        out->assign(in->begin(), in->begin() + static_cast<std::ptrdiff_t>(n));
        return com::S_FALSE;
    }
    // Each run of neighbouring cells from one source becomes one query. Sources 0, 0, 1, 0 give
    // three: two cells of query 0, the cell of query 1, then the last cell of query 0, so one
    // database can appear more than once.
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t end = i;
        while (end < cells.size() && cells[end].source == cells[i].source) ++end;
        const auto& source = (*in)[cells[i].source];
        auto q = source ? EngineFactory::CreateQuery(source->Database(), {}) : nullptr;
        // One failure discards the whole result, so the caller never gets an order with a run left
        // out. count keeps its old value in that case.
        if (!q) {
            out->clear();
            return com::E_FAIL;
        }
        std::vector<std::string> guids;
        for (std::size_t k = i; k < end; ++k) guids.push_back(cells[k].cell.toString());
        q->SetDataSetRestriction(std::move(guids));
        out->push_back(std::move(q));
        i = end;
    }
    *count = static_cast<std::int32_t>(out->size());
    return com::S_OK;
}

}  // namespace orveld
