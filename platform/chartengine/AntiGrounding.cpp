#include "platform/chartengine/AntiGrounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld::chartengine {

namespace {

// A value that is no finite number (a NaN read from a damaged database row) is no known value: a depth area or
// a danger of unknown depth counts as shallow, an unknown clearance is left out.
std::optional<double> number(const GeoObject& o, std::int32_t code)
{
    const auto v = o.attribute(code);
    const auto d = v ? v->toDouble() : std::nullopt;
    return d && std::isfinite(*d) ? d : std::nullopt;
}

// S-57 date "YYYYMMDD" (or "--MMDD" periodic, not compared) to an OLE date.
std::optional<double> oleDate(const GeoObject& o, std::int32_t code)
{
    const std::string s = o.attributeText(code);
    const std::int64_t ft = s57DateToFileTime(s);
    if (ft == 0) return std::nullopt;
    return com::unixSecondsToOleDate(ft / 10000000LL - 11644473600LL);
}

}  // namespace

AntiGroundingFilter::AntiGroundingFilter()
{
    const auto& d = S57Dictionary::instance();
    m_c = {d.attributeCode("DRVAL1"), d.attributeCode("VALDCO"), d.attributeCode("VALSOU"), d.attributeCode("VERCLR"),
           d.attributeCode("VERCCL"), d.attributeCode("VERCOP"), d.attributeCode("DATSTA"), d.attributeCode("DATEND"),
           d.classCode("DEPARE"),     d.classCode("DRGARE"),     d.classCode("DEPCNT"),     d.classCode("SOUNDG"),
           d.classCode("UWTROC"),     d.classCode("WRECKS"),     d.classCode("OBSTRN"),     d.classCode("LNDARE"),
           d.classCode("COALNE"),     d.classCode("BRIDGE"),     d.classCode("CBLOHD"),     d.classCode("PIPOHD"),
           d.classCode("CONVYR"),     d.classCode("FERYRT")};
}

com::HRESULT AntiGroundingFilter::SetSetting(std::int32_t n, const com::Variant& v)
{
    switch (n) {
    case 2:
        if (v.vt() != com::VT_R4 && v.vt() != com::VT_R8) return com::DISP_E_TYPEMISMATCH;
        m_safetyDepth = *v.toDouble();
        return com::S_OK;
    case 3:
    case 6:
        if (v.vt() != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
        (n == 3 ? m_setting3 : m_setting6) = *v.toInt32();
        return com::S_OK;
    case 4:
    case 5: {
        if (v.vt() != com::VT_R8 && v.vt() != com::VT_DATE) return com::DISP_E_TYPEMISMATCH;
        const double d = *v.toDouble();
        // 0 leaves that end of the range open.
        (n == 4 ? m_dateFrom : m_dateTo) = d == 0.0 ? std::nullopt : std::optional<double>(d);
        return com::S_OK;
    }
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

com::HRESULT AntiGroundingFilter::GetSetting(std::int32_t n, com::Variant& v) const
{
    switch (n) {
    case 2: v = com::Variant::fromFloat(static_cast<float>(safetyDepth())); return com::S_OK;
    case 3: v = com::Variant::fromInt32(m_setting3); return com::S_OK;
    case 4: v = com::Variant::fromDouble(m_dateFrom.value_or(0.0)); return com::S_OK;
    case 5: v = com::Variant::fromDouble(m_dateTo.value_or(0.0)); return com::S_OK;
    case 6: v = com::Variant::fromInt32(m_setting6); return com::S_OK;
    default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

bool AntiGroundingFilter::outsideDateRange(const GeoObject& o) const
{
    if (!m_dateFrom && !m_dateTo) return false;
    const auto start = oleDate(o, m_c.datsta);
    const auto end = oleDate(o, m_c.datend);
    if (end && m_dateFrom && *end < *m_dateFrom) return true;
    if (start && m_dateTo && *start > *m_dateTo) return true;
    return false;
}

bool AntiGroundingFilter::IsDanger(const GeoObject& o) const
{
    const std::int32_t c = o.classCode;
    if (c == m_c.depare || c == m_c.drgare) {
        // No DRVAL1 means no known depth: as the danger search describes such an area, it counts as 0 m.
        return number(o, m_c.drval1).value_or(0.0) < m_safetyContour;
    }
    if (c == m_c.depcnt) {
        const auto d = number(o, m_c.valdco);
        return d && *d <= m_safetyContour;
    }
    if (c == m_c.soundg)
        return std::any_of(o.geometry.depths.begin(), o.geometry.depths.end(), [&](float d) { return d < safetyDepth(); });
    if (c == m_c.uwtroc || c == m_c.wrecks || c == m_c.obstrn) {
        const auto d = number(o, m_c.valsou);
        return !d || *d < safetyDepth();
    }
    if (c == m_c.lndare || c == m_c.coalne || c == 53355) return true;
    if (overhead(o)) {
        const auto lowest = clearance(o);
        return lowest && *lowest < m_shipHeight;
    }
    return false;
}

bool AntiGroundingFilter::overhead(const GeoObject& o) const
{
    const std::int32_t c = o.classCode;
    return c == m_c.bridge || c == m_c.cblohd || c == m_c.pipohd || c == m_c.convyr;
}

// The lowest of the vertical clearances (VERCLR, VERCCL, VERCOP); nothing when none is given.
std::optional<double> AntiGroundingFilter::clearance(const GeoObject& o) const
{
    std::optional<double> lowest;
    for (std::int32_t code : {m_c.verclr, m_c.verccl, m_c.vercop})
        if (const auto v = number(o, code)) lowest = lowest ? std::min(*lowest, *v) : *v;
    return lowest;
}

bool AntiGroundingFilter::IsSpecialConditionArea(const GeoObject& o)
{
    return std::find(kSpecialConditionAreaClasses.begin(), kSpecialConditionAreaClasses.end(), o.classCode) !=
           kSpecialConditionAreaClasses.end();
}

com::HRESULT AntiGroundingFilter::Filter(void*, const GeoObject& o, FilterDecision& decision)
{
    // An overhead object with a known clearance is passed whatever the clearance: the danger search lists it
    // among the danger objects and leaves it out of the dangers by its clearance, and so does the route check.
    const bool classifiedByCaller = (overhead(o) && clearance(o)) || (m_routeCheck && o.classCode == m_c.feryrt);
    const bool taken = IsDanger(o) || IsSpecialConditionArea(o) || classifiedByCaller;
    decision = !outsideDateRange(o) && taken ? FilterDecision::Draw : FilterDecision::Skip;
    return com::S_OK;
}

com::HRESULT AreaQuery::SetDatabase(ChartDatabasePtr db)
{
    m_db = std::move(db);
    return m_db ? com::S_OK : com::S_FALSE;
}

com::HRESULT AreaQuery::SetSearchArea(const std::vector<GeoPoint>& polygon)
{
    if (polygon.size() < 3) return com::E_INVALIDARG;
    m_area = polygon;
    return com::S_OK;
}

com::HRESULT AreaQuery::Execute()
{
    m_items.clear();
    if (!m_db || !m_db->IsOpen() || m_area.empty()) return com::E_UNEXPECTED;
    // A sector across the 180th meridian gives a box with lon1 > lon2, searched on both sides.
    ObjectGeometry polygon;
    polygon.primitive = Primitive::Area;
    polygon.parts = {m_area};
    ObjectSelection sel;
    sel.area = polygon.extent();
    m_db->ForEachObject(sel, [&](GeoObject&& o) {
        if (!geometryTouchesPolygon(o.geometry, m_area)) return true;
        if (m_filter) {
            FilterDecision d = FilterDecision::Draw;
            if (com::failed(m_filter->Filter(m_ctx, o, d)) || d == FilterDecision::Skip) return true;
            if (d == FilterDecision::Stop) return false;
        }
        double best = INFINITY;
        for (const auto& part : o.geometry.parts)
            for (const auto& v : part) best = std::min(best, std::sqrt(distanceSquaredToSegment(m_reference, v, v)));
        m_items.push_back({std::move(o), best});
        return true;
    });
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return m_items.empty() ? com::S_FALSE : com::S_OK;
}

void AreaQuery::Reset()
{
    m_items.clear();
    m_area.clear();
    m_db.reset();
}

}  // namespace orveld::chartengine
