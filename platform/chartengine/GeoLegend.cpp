#include "platform/chartengine/GeoLegend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <cstdlib>
#include <limits>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/Symbology.h"

namespace orveld::chartengine {

namespace {

constexpr std::int32_t kAttrValmag = 176;

std::int32_t toUnits(std::int32_t degrees) { return static_cast<std::int32_t>(static_cast<std::int64_t>(degrees) * (1 << 30) / 90); }

// OLE date of a "YYYYMMDD" text; nullopt when not a date.
std::optional<double> oleDate(const std::string& ymd)
{
    const std::int64_t ft = s57DateToFileTime(ymd);
    if (ft == 0) return std::nullopt;
    // FILETIME counts 100 ns from 1601-01-01; OLE dates count days from 1899-12-30.
    constexpr double kDaysFrom1601To1899 = 109205.0;
    return static_cast<double>(ft) / 864000000000.0 - kDaysFrom1601To1899;
}

}  // namespace

com::HRESULT ChartLegend::Set(const ChartDatabasePtr& db, std::int64_t cellId, const GeoProjection&, std::int32_t lonDeg, std::int32_t latDeg)
{
    m_set = false;
    if (!db) return com::E_INVALIDARG;
    const auto cell = db->Cell(cellId);
    if (!cell) return com::E_INVALIDARG;
    m_cell = *cell;
    m_quality.clear();
    m_variation.reset();
    const GeoPoint at{toUnits(std::clamp(lonDeg, -180, 180)), toUnits(std::clamp(latDeg, -90, 90))};
    ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cellId};
    sel.classes = std::set<std::int32_t>{s57class::M_QUAL, s57class::MAGVAR};
    double nearest = std::numeric_limits<double>::max();
    db->ForEachObject(sel, [&](GeoObject&& o) {
        if (o.classCode == s57class::M_QUAL && o.primitive == Primitive::Area && pointInArea(o.geometry, at)) {
            static const char* kZoc[] = {"", "A1", "A2", "B", "C", "D", "U"};
            const auto z = o.attribute(s57attr::CATZOC);
            const int v = z ? z->toInt32().value_or(0) : 0;
            if (v > 0 && v < 7) m_quality = kZoc[v];
        } else if (o.classCode == s57class::MAGVAR) {
            const auto p = o.pointGeometry();
            const auto v = o.attribute(kAttrValmag);
            const auto d = v ? v->toDouble() : std::nullopt;
            if (p && d && std::isfinite(*d)) {
                const double dx = static_cast<double>(p->x) - at.x, dy = static_cast<double>(p->y) - at.y;
                if (dx * dx + dy * dy < nearest) {
                    nearest = dx * dx + dy * dy;
                    m_variation = *d;
                }
            }
        }
        return true;
    });
    m_set = true;
    return com::S_OK;
}

#define ORVELD_LEGEND_READY \
    if (!m_set) return com::E_UNEXPECTED

com::HRESULT ChartLegend::GetDepthUnits(std::string& out) const { ORVELD_LEGEND_READY; out = "Metres"; return com::S_OK; }
com::HRESULT ChartLegend::GetHeightUnits(std::string& out) const { ORVELD_LEGEND_READY; out = "Metres"; return com::S_OK; }
com::HRESULT ChartLegend::GetSoundingDatum(std::string& out) const { ORVELD_LEGEND_READY; out.clear(); return com::S_FALSE; }
com::HRESULT ChartLegend::GetVerticalDatum(std::string& out) const { ORVELD_LEGEND_READY; out.clear(); return com::S_FALSE; }
com::HRESULT ChartLegend::GetHorizontalDatum(std::string& out) const { ORVELD_LEGEND_READY; out = "WGS 84"; return com::S_OK; }

com::HRESULT ChartLegend::GetEditionDate(double& oleDateOut) const
{
    ORVELD_LEGEND_READY;
    const auto d = oleDate(m_cell.issueDate);
    if (!d) return com::S_FALSE;
    oleDateOut = *d;
    return com::S_OK;
}

com::HRESULT ChartLegend::GetUpdateDate(double& oleDateOut) const
{
    ORVELD_LEGEND_READY;
    const auto d = oleDate(m_cell.updateDate);
    if (!d) return com::S_FALSE;
    oleDateOut = *d;
    return com::S_OK;
}

com::HRESULT ChartLegend::GetEditionNumber(std::int32_t& out) const { ORVELD_LEGEND_READY; out = m_cell.edition; return com::S_OK; }
com::HRESULT ChartLegend::GetUpdateNumber(std::int32_t& out) const { ORVELD_LEGEND_READY; out = m_cell.updateNumber; return com::S_OK; }
com::HRESULT ChartLegend::GetDataSetName(std::string& out) const { ORVELD_LEGEND_READY; out = m_cell.name; return com::S_OK; }
com::HRESULT ChartLegend::GetQuality(std::string& out) const
{
    ORVELD_LEGEND_READY;
    out = m_quality;
    return m_quality.empty() ? com::S_FALSE : com::S_OK;
}
com::HRESULT ChartLegend::GetCompilationScale(std::int32_t& out) const { ORVELD_LEGEND_READY; out = m_cell.compilationScale; return com::S_OK; }
com::HRESULT ChartLegend::GetProjection(std::string& out) const { ORVELD_LEGEND_READY; out = "Mercator"; return com::S_OK; }
com::HRESULT ChartLegend::GetMagneticVariation(double& out) const
{
    ORVELD_LEGEND_READY;
    out = m_variation.value_or(kNoMagneticVariation);
    return m_variation ? com::S_OK : com::S_FALSE;
}
com::HRESULT ChartLegend::GetProducer(std::string& out) const { ORVELD_LEGEND_READY; out = std::to_string(m_cell.agency); return com::S_OK; }

#undef ORVELD_LEGEND_READY

com::HRESULT TidalHlw::SetMode(std::int32_t which, std::int32_t value)
{
    if (which < 0 || which > 1) return com::E_INVALIDARG;
    m_modes[which] = value;
    return com::S_OK;
}

com::HRESULT TidalHlw::SetDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || year > 3000 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour < 0 || hour > 23)
        return com::E_INVALIDARG;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return com::E_INVALIDARG;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    return com::S_OK;
}

com::HRESULT TidalHlw::SetPort(const GeoObject& port)
{
    m_hlw.reset();
    if (port.classCode != kClassTidePort && port.classCode != kClassTideHarmonic && port.classCode != kClassTideNonHarmonic)
        return com::E_INVALIDARG;
    const std::string text = port.attributeText(kAttrHighLowWater);
    const auto comma = text.find(',');
    if (comma == std::string::npos) return com::E_INVALIDARG;
    const std::string hi = text.substr(0, comma), lo = text.substr(comma + 1);
    char* e1 = nullptr;
    char* e2 = nullptr;
    const double h = std::strtod(hi.c_str(), &e1);
    const double l = std::strtod(lo.c_str(), &e2);
    if (e1 == hi.c_str() || e2 == lo.c_str() || !std::isfinite(h) || !std::isfinite(l) || std::fabs(h) > 1e4 || std::fabs(l) > 1e4)
        return com::E_INVALIDARG;
    m_hlw = std::make_pair(static_cast<float>(h), static_cast<float>(l));
    return com::S_OK;
}

com::HRESULT TidalHlw::GetResult(com::ByteArray& out) const
{
    if (!m_hlw) return com::E_UNEXPECTED;
    out = com::ByteArray(8);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &m_hlw->first, 4);
    out.setUint32(0, bits);
    std::memcpy(&bits, &m_hlw->second, 4);
    out.setUint32(4, bits);
    return com::S_OK;
}

}  // namespace orveld::chartengine
