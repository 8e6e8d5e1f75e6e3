/*
 * Collects facts about neighbouring chart objects, so that the symbol for one object can depend on
 * what lies around it. Pass the objects to add(), then call finish() once, then apply() for each
 * object to be drawn. Depths and depth areas are kept per database and cell, while lights and
 * floating aids are matched by exact position across all cells. Object pointers are stored, so the
 * objects must stay in place until the last apply().
 */
#include "platform/chartengine/detail/Surroundings.h"

#include <algorithm>
#include <cmath>

#include "platform/chartengine/GeoInfo.h"

namespace orveld::chartengine::detail {

namespace {

std::uint64_t positionKey(GeoPoint p)
{
    // Going through uint32 stops a negative y from sign-extending over the x half: x = 1, y = -1
    // gives 0x00000001FFFFFFFF.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

bool isFloatingAid(std::int32_t classCode)
{
    switch (classCode) {
    case s57class::BOYCAR: case s57class::BOYINB: case s57class::BOYISD: case s57class::BOYLAT: case s57class::BOYSAW:
    case s57class::BOYSPP: case s57class::LITFLT: case s57class::LITVES:
        return true;
    default:
        return false;
    }
}

bool isDanger(std::int32_t classCode)
{
    return classCode == s57class::OBSTRN || classCode == s57class::UWTROC || classCode == s57class::WRECKS;
}

// Ray casting over the rings of an area (engine units; holes count as outside).
bool areaContains(const GeoObject& area, GeoPoint p)
{
    bool inside = false;
    for (const auto& ring : area.geometry.parts) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
            // Comparing both ends with the same strict test counts a shared vertex once and skips
            // horizontal edges, so the division never meets yj == yi. A point in a hole crosses
            // both rings' edges and toggles back to outside.
            if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) inside = !inside;
        }
    }
    return inside;
}

const GeoPoint* firstPoint(const GeoObject& o)
{
    return !o.geometry.parts.empty() && !o.geometry.parts[0].empty() ? &o.geometry.parts[0][0] : nullptr;
}

}  // namespace

void Surroundings::add(const void* database, const GeoObject& o)
{
    const CellKey key{database, o.cellId};
    std::optional<com::Variant> v;
    if (o.classCode == s57class::DEPCNT) v = o.attribute(s57attr::VALDCO);
    else if ((o.classCode == s57class::DEPARE || o.classCode == s57class::DRGARE) && o.primitive == Primitive::Area) {
        v = o.attribute(s57attr::DRVAL1);
        m_depthAreas[key].push_back({&o, o.geometry.extent()});
    }
    // Creates the entry even when the object has no depth, so finish() records a result for every
    // cell added.
    auto& depths = m_contourDepths[key];
    if (v)
        if (auto d = v->toDouble(); d && std::isfinite(*d)) depths.push_back(*d);   // a NaN depth is no depth
    if (const GeoPoint* at = firstPoint(o); at && o.primitive == Primitive::Point) {
        if (isFloatingAid(o.classCode)) m_floating.insert(positionKey(*at));
        if (o.classCode == s57class::LIGHTS) m_lightsAt[positionKey(*at)].push_back(&o);
    }
}

void Surroundings::finish(double marinerSafetyContourM)
{
    // Ordering by id makes the list independent of the order in which objects were added.
    for (auto& [at, lights] : m_lightsAt)
        std::stable_sort(lights.begin(), lights.end(), [](const GeoObject* x, const GeoObject* y) { return x->id < y->id; });
    for (const auto& [key, depths] : m_contourDepths)
        m_safety[key] = chooseSafetyContour(depths, marinerSafetyContourM).value_or(kNoSafetyContour);
}

void Surroundings::apply(const void* database, const GeoObject& o, SymbolContext& sc) const
{
    const CellKey key{database, o.cellId};
    const auto safety = m_safety.find(key);
    sc.cellSafetyContourM = safety == m_safety.end() || safety->second == kNoSafetyContour ? sc.mariner.safetyContourM : safety->second;
    const GeoPoint* first = firstPoint(o);
    if (!first) return;
    if (o.primitive == Primitive::Point) {
        if (o.classCode == s57class::TOPMAR) sc.onFloatingStructure = m_floating.contains(positionKey(*first));
        if (o.classCode == s57class::LIGHTS) {
            const auto it = m_lightsAt.find(positionKey(*first));
            // A lone light leaves lightsHere untouched. The pointer leads into this object's map,
            // so it must not outlive it.
            if (it != m_lightsAt.end() && it->second.size() > 1) sc.lightsHere = &it->second;
        }
    }
    if (isDanger(o.classCode) && o.primitive != Primitive::Area) {
        // A line is tested at its middle vertex by index, not by length: 5 points use index 2, 2
        // points use the last.
        const GeoPoint at = o.primitive == Primitive::Line ? o.geometry.parts[0][o.geometry.parts[0].size() / 2] : *first;
        const auto areas = m_depthAreas.find(key);
        if (areas == m_depthAreas.end()) return;
        for (const DepthArea& depthArea : areas->second) {
            const GeoObject* area = depthArea.object;
            if (!depthArea.extent.contains(at) || !areaContains(*area, at)) continue;
            // An area of unknown (or NaN) depth counts as drying.
            double d = area->attribute(s57attr::DRVAL1).value_or(com::Variant::fromDouble(-1)).toDouble().value_or(-1);
            if (!std::isfinite(d)) d = -1;
            // Where areas overlap the shallowest wins: 10 and 5 give 5, and an unknown depth
            // beside them gives -1.
            if (!sc.surroundingDepthM || d < *sc.surroundingDepthM) sc.surroundingDepthM = d;
        }
    }
}

}  // namespace orveld::chartengine::detail
