#include "platform/chartengine/GeoQuery.h"

#include <algorithm>
#include <map>

#include "platform/chartengine/Geometry.h"

namespace orveld::chartengine {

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
    m_minScale = minScale;
    m_maxScale = maxScale;
}

std::optional<std::set<std::int64_t>> GeoQuery::selectedCells() const
{
    if (m_sets.empty() && m_minScale == 0 && m_maxScale == 0) return std::nullopt;
    std::set<std::int64_t> ids;
    for (const auto& c : Cells()) ids.insert(c.id);
    return ids;
}

std::vector<CellRecord> GeoQuery::Cells() const
{
    if (!m_db) return {};
    auto cells = m_db->CellsCovering(m_area.value_or(GeoRect::whole()), m_minScale, m_maxScale);
    if (m_sets.empty()) return cells;
    std::vector<CellRecord> out;
    for (auto& c : cells) {
        const std::string guid = c.guid().toString();
        const bool wanted = std::any_of(m_sets.begin(), m_sets.end(), [&](const std::string& s) {
            return s == c.name || (s.size() == guid.size() && com::Guid::parse(s) == c.guid());
        });
        if (wanted) out.push_back(std::move(c));
    }
    return out;
}

com::HRESULT GeoQuery::Open()
{
    m_results.clear();
    m_next = 0;
    if (!m_db || !m_db->IsOpen()) return com::E_UNEXPECTED;
    ObjectSelection sel;
    sel.area = m_area;
    sel.cells = selectedCells();
    // class -> conditions of that class
    std::multimap<std::int32_t, const QueryCondition*> byClass;
    if (!m_conditions.empty()) {
        sel.classes.emplace();
        for (const auto& c : m_conditions) {
            sel.classes->insert(c.classCode);
            byClass.emplace(c.classCode, &c);
        }
    }
    bool stop = false;
    m_db->ForEachObject(sel, [&](GeoObject&& o) {
        const QueryCondition* match = nullptr;
        if (!m_conditions.empty()) {
            auto [lo, hi] = byClass.equal_range(o.classCode);
            for (auto it = lo; it != hi && !match; ++it)
                if (maskMatches(it->second->mask, o.primitive)) match = it->second;
            if (!match) return true;
            o.priority = match->priority;
        }
        if (m_filter) {
            FilterDecision d = FilterDecision::Draw;
            if (com::failed(m_filter->Filter(m_ctx, o, d)) || d == FilterDecision::Skip) return true;
            if (d == FilterDecision::Stop) {
                stop = true;
                return false;
            }
        }
        m_results.push_back(std::move(o));
        return true;
    });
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
        q->SetArea(visible);
        auto objs = q->Objects();
        out.insert(out.end(), std::make_move_iterator(objs.begin()), std::make_move_iterator(objs.end()));
    }
    std::stable_sort(out.begin(), out.end(), [](const GeoObject& a, const GeoObject& b) { return a.priority < b.priority; });
    return out;
}

std::vector<GeoObject> PickObjects(GeoQuery& query, GeoPoint at, std::int32_t tolerance)
{
    const std::int64_t t = std::max<std::int32_t>(tolerance, 0);
    auto clampI = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Longitudes wrap: near the 180th meridian the box reaches across it (lon1 > lon2).
    auto wrapLon = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    const bool wholeWidth = 2 * t >= (std::int64_t(1) << 32) - 1;
    query.SetArea({wholeWidth ? INT32_MIN : wrapLon(at.x - t), clampI(at.y - t), wholeWidth ? INT32_MAX : wrapLon(at.x + t), clampI(at.y + t)});
    std::vector<GeoObject> out;
    for (auto& o : query.Objects())
        if (geometryNear(o.geometry, at, static_cast<double>(t))) out.push_back(std::move(o));
    return out;
}

}  // namespace orveld::chartengine
