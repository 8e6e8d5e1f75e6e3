/*
 * Turns a query's conditions, area and data-set restriction into a database selection and collects
 * the matching objects in priority order. The area setters store an area with a mode; Cells reads
 * both to pick the cells, and Open hands their ids to the database, then applies the geometry
 * masks and the filter to what comes back. Results wait in one vector with a cursor: Open fills
 * it, Next moves objects out of it, Close empties it. GetVisibleObjects and PickObjects overwrite
 * the area of the caller's query, and that area stays set afterwards.
 */
#include "platform/chartengine/GeoQuery.h"

#include <algorithm>
#include <map>

#include "platform/chartengine/Geometry.h"

namespace orveld::chartengine {

// The bits combine: a mask of 10 takes points and areas. A mask of 0 matches nothing.
bool maskMatches(std::int32_t mask, Primitive p)
{
    if (mask & kMaskAny) return true;
    switch (p) {
    case Primitive::Point: return (mask & kMaskPoint) != 0;
    case Primitive::Line: return (mask & kMaskLine) != 0;
    case Primitive::Area: return (mask & kMaskArea) != 0;
    case Primitive::PointSet: return (mask & kMask3DPoints) != 0;
    default: return false;
    }
}

GeoQuery::GeoQuery(ChartDatabasePtr database, std::vector<QueryCondition> conditions)
    : m_db(std::move(database)), m_conditions(std::move(conditions))
{
}

void GeoQuery::SetArea(const GeoRect& area, std::int32_t minScale, std::int32_t maxScale)
{
    m_area = area;
    m_mode = AreaMode::CompilationScale;
    m_minScale = minScale;
    m_maxScale = maxScale;
}

void GeoQuery::SetDisplayArea(const GeoRect& area, std::int32_t minScale, std::int32_t queryScale, std::int32_t)
{
    m_area = area;
    m_mode = AreaMode::DisplayScale;
    m_minScale = std::max(minScale, 0);
    // Kept for ScaleRange; in this mode Cells filters on the minimum scale alone.
    m_maxScale = std::max(queryScale, 0);
}

void GeoQuery::SetLevelArea(const GeoRect& area, std::int32_t level, std::int32_t lowerLevel, std::int32_t upperLevel)
{
    m_area = area;
    m_mode = AreaMode::Level;
    // The level itself takes part in both bounds, so the range holds it and reversed bounds still
    // work: level 5 with 2..4 gives 2..5.
    m_lowerLevel = std::min({level, lowerLevel, upperLevel});
    m_upperLevel = std::max({level, lowerLevel, upperLevel});
    m_minScale = 0;
    m_maxScale = 0;
}

void GeoQuery::SetDisplayLevelQuery(std::shared_ptr<const GeoQuery> query, std::int32_t flags)
{
    m_levelQuery = std::move(query);
    m_levelFlags = flags;
}

const std::vector<QueryCondition>& GeoQuery::effectiveConditions() const
{
    // Only one step is taken: the level query's own conditions are used, not those of a level
    // query it may hold in turn.
    if (m_conditions.empty() && m_levelQuery) return m_levelQuery->Conditions();
    return m_conditions;
}

std::optional<std::set<std::int64_t>> GeoQuery::selectedCells() const
{
    // With no restriction beyond the area, nullopt leaves the cells open. An empty set is
    // different: it says that the query selected no cell.
    if (m_sets.empty() && m_mode == AreaMode::CompilationScale && m_minScale == 0 && m_maxScale == 0) return std::nullopt;
    std::set<std::int64_t> ids;
    for (const auto& c : Cells()) ids.insert(c.id);
    return ids;
}

std::vector<GeoQuery::CellDescription> GeoQuery::CellDescriptions() const
{
    std::vector<CellDescription> out;
    if (!m_db) return out;
    for (const auto& c : Cells()) {
        CellDescription d;
        d.id = c.guid();
        d.description = m_db->GetDataSetInfo(c.id);
        if (!d.description.empty()) out.push_back(std::move(d));
    }
    return out;
}

std::vector<CellRecord> GeoQuery::Cells() const
{
    if (!m_db) return {};
    const bool compilation = m_mode == AreaMode::CompilationScale;
    // The scale window goes to the database in compilation mode only; the other modes ask for
    // every scale and thin out the cells below.
    auto cells = m_db->CellsCovering(m_area.value_or(GeoRect::whole()), compilation ? m_minScale : 0, compilation ? m_maxScale : 0);
    if (m_mode == AreaMode::DisplayScale) {
        // Integer division: a minimum scale of 50000 gives 3125, so a cell at 3000 is dropped and
        // one at 3125 stays. Below 16 the result is 0 and no cell is dropped.
        const std::int32_t finest = m_minScale / kMaxUnderscale;
        std::erase_if(cells, [finest](const CellRecord& c) { return c.compilationScale > 0 && c.compilationScale < finest; });
    } else if (m_mode == AreaMode::Level) {
        std::erase_if(cells, [this](const CellRecord& c) {
            const std::int32_t band = cellBand(c);
            return band != 0 && (band < m_lowerLevel || band > m_upperLevel);
        });
    }
    if (m_sets.empty()) return cells;
    std::vector<CellRecord> out;
    for (auto& c : cells) {
        const std::string guid = c.guid().toString();
        const bool wanted = std::any_of(m_sets.begin(), m_sets.end(), [&](const std::string& s) {
            // Text is parsed as a GUID only when it has the length of a printed one; the parsed
            // values are then compared, not the spelling.
            return s == c.name || (s.size() == guid.size() && com::Guid::parse(s) == c.guid());
        });
        if (wanted) out.push_back(std::move(c));
    }
    return out;
}

com::HRESULT GeoQuery::Open()
{
    // Cleared before the database check, so a failed Open leaves nothing of an earlier run for
    // Next to return.
    m_results.clear();
    m_next = 0;
    if (!m_db || !m_db->IsOpen()) return com::E_UNEXPECTED;
    ObjectSelection sel;
    sel.area = m_area;
    sel.cells = selectedCells();
    // class -> conditions of that class
    std::multimap<std::int32_t, const QueryCondition*> byClass;
    const std::vector<QueryCondition>& conditions = effectiveConditions();
    if (!conditions.empty()) {
        // The class set is created only when there are conditions; left unset, it does not
        // restrict the classes.
        sel.classes.emplace();
        for (const auto& c : conditions) {
            sel.classes->insert(c.classCode);
            byClass.emplace(c.classCode, &c);
        }
    }
    bool stop = false;
    m_db->ForEachObject(sel, [&](GeoObject&& o) {
        const QueryCondition* match = nullptr;
        if (!conditions.empty()) {
            // A multimap keeps equal keys in insertion order, so when several conditions of a
            // class match, the first one listed gives the priority.
            auto [lo, hi] = byClass.equal_range(o.classCode);
            for (auto it = lo; it != hi && !match; ++it)
                if (maskMatches(it->second->mask, o.primitive)) match = it->second;
            if (!match) return true;
            // Set before the filter runs, so the filter sees the condition's priority. Without
            // conditions the object keeps the priority it came with.
            o.priority = match->priority;
        }
        if (m_filter) {
            FilterDecision d = FilterDecision::Draw;
            if (com::failed(m_filter->Filter(m_ctx, o, d)) || d == FilterDecision::Skip) return true;
            // Stop also drops the object being judged; those accepted before it remain in the
            // results.
            if (d == FilterDecision::Stop) {
                stop = true;
                return false;
            }
        }
        m_results.push_back(std::move(o));
        return true;
    });
    // Stable, so objects of equal priority keep the order in which the database delivered them.
    std::stable_sort(m_results.begin(), m_results.end(),
                     [](const GeoObject& a, const GeoObject& b) { return a.priority < b.priority; });
    return m_results.empty() ? com::S_FALSE : com::S_OK;
}

bool GeoQuery::Next(GeoObject& out)
{
    if (m_next >= m_results.size()) return false;
    out = std::move(m_results[m_next++]);   // each result is handed out once
    return true;
}

void GeoQuery::Close()
{
    m_results.clear();
    m_next = 0;
}

std::vector<GeoObject> GeoQuery::Objects()
{
    // The result code is not needed here: a failed Open has already cleared the results, so the
    // caller gets an empty vector.
    Open();
    std::vector<GeoObject> out = std::move(m_results);
    Close();
    return out;
}

std::vector<GeoObject> GetVisibleObjects(const std::vector<GeoQuery*>& queries, const GeoRect& visible)
{
    std::vector<GeoObject> out;
    for (GeoQuery* q : queries) {
        if (!q) continue;
        // The default scales also reset any display or level mode the query had.
        q->SetArea(visible);
        auto objs = q->Objects();
        out.insert(out.end(), std::make_move_iterator(objs.begin()), std::make_move_iterator(objs.end()));
    }
    // Each query sorted only its own objects, so the joined list needs another sort; on equal
    // priority, objects of earlier queries come first.
    std::stable_sort(out.begin(), out.end(), [](const GeoObject& a, const GeoObject& b) { return a.priority < b.priority; });
    return out;
}

std::vector<GeoObject> PickObjects(GeoQuery& query, GeoPoint at, std::int32_t tolerance)
{
    // 64-bit, so that adding the tolerance to a coordinate cannot overflow before the result is
    // wrapped or clamped.
    const std::int64_t t = std::max<std::int32_t>(tolerance, 0);
    auto clampI = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Longitudes wrap: near the 180th meridian the box reaches across it (lon1 > lon2).
    auto wrapLon = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    const bool wholeWidth = 2 * t >= (std::int64_t(1) << 32) - 1;
    query.SetArea({wholeWidth ? INT32_MIN : wrapLon(at.x - t), clampI(at.y - t), wholeWidth ? INT32_MAX : wrapLon(at.x + t), clampI(at.y + t)});
    std::vector<GeoObject> out;
    // The box is only a coarse selection; the exact distance or containment test decides here.
    for (auto& o : query.Objects())
        if (geometryNear(o.geometry, at, static_cast<double>(t))) out.push_back(std::move(o));
    return out;
}

}  // namespace orveld::chartengine
