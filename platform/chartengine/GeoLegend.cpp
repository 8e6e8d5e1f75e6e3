/*
 * Reads the legend values of one cell and the tide of one station, each in two steps: a setter
 * gathers and checks the data, then getters answer from the stored members. ChartLegend::Set must
 * succeed first, and it alone touches the database. TidalHlw needs SetPort before its results, and
 * a date as well for the height and the day's events; port and date may be set in either order.
 * Coded units and datums become text through a table loaded once per process.
 */
#include "platform/chartengine/GeoLegend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/Symbology.h"

namespace orveld::chartengine {

namespace {

constexpr std::int32_t kAttrValmag = 176;

// Scales degrees so that 90 becomes 2^30; 10 gives 119304647. The product is formed in 64 bits
// because 2 * 2^30 already exceeds a 32-bit integer.
std::int32_t toUnits(std::int32_t degrees) { return static_cast<std::int32_t>(static_cast<std::int64_t>(degrees) * (1 << 30) / 90); }

// OLE date of a "YYYYMMDD" text; nullopt when not a date.
std::optional<double> oleDate(const std::string& ymd)
{
    const std::int64_t ft = s57DateToFileTime(ymd);
    // Zero is the converter's mark for text that is not a date, so it must not reach the
    // arithmetic below, where it would become -109205.
    if (ft == 0) return std::nullopt;
    // FILETIME counts 100 ns from 1601-01-01; OLE dates count days from 1899-12-30.
    constexpr double kDaysFrom1601To1899 = 109205.0;
    // A day holds 864000000000 units of 100 ns. 1900-01-01 lies 109207 days after 1601-01-01, so
    // it yields 2.
    return static_cast<double>(ft) / 864000000000.0 - kDaysFrom1601To1899;
}

// Meanings of the coded values of VERDAT, DUNITS and HUNITS (S-57 Appendix A, Chapter 2), from GDAL's
// s57expectedinput.csv ("code,value,meaning"); the table below when the file is absent.
using ValueMeanings = std::map<std::pair<std::int32_t, std::int32_t>, std::string>;

ValueMeanings builtInMeanings()
{
    ValueMeanings m;
    static const char* const kVerdat[] = {
        "Mean low water springs", "Mean lower low water springs", "Mean sea level", "Lowest low water", "Mean low water",
        "Lowest low water springs", "Approximate mean low water springs", "Indian spring low water", "Low water springs",
        "Approximate lowest astronomical tide", "Nearly lowest low water", "Mean lower low water", "Low water",
        "Approximate mean low water", "Approximate mean lower low water", "Mean high water", "Mean high water springs",
        "High water", "Approximate mean sea level", "High water springs", "Mean higher high water",
        "Equinoctial spring low water", "Lowest astronomical tide", "Local datum", "International Great Lakes Datum 1985",
        "Mean water level", "Lower low water large tide", "Higher high water large tide", "Nearly highest high water"};
    // The code is the position in the list plus one: "Mean lower low water" stands twelfth and
    // gets code 12. Inserting or removing an entry in the middle would shift the meaning of all
    // codes after it.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kVerdat)); ++i) m[{kAttrVerticalDatum, i + 1}] = kVerdat[i];
    static const char* const kDunits[] = {"metres", "fathoms and feet", "feet", "fathoms and fractions"};
    for (std::int32_t i = 0; i < 4; ++i) m[{kAttrDepthUnits, i + 1}] = kDunits[i];
    m[{kAttrHeightUnits, 1}] = "metres";
    m[{kAttrHeightUnits, 2}] = "feet";
    return m;
}

ValueMeanings loadMeanings()
{
    const auto folder = s57Folder();
    // Without a folder the empty path fails to open, which leads to the built-in table just as a
    // missing file does.
    std::ifstream in(folder.empty() ? std::filesystem::path() : folder / "s57expectedinput.csv");
    if (!in) return builtInMeanings();
    ValueMeanings m;
    std::string line;
    std::getline(in, line);   // header
    while (std::getline(in, line)) {
        const auto f = splitCsvLine(line);
        // The size check must come before the indexing below; short rows and rows without a
        // meaning are skipped.
        if (f.size() < 3 || f[2].empty()) continue;
        char* e1 = nullptr;
        char* e2 = nullptr;
        const long code = std::strtol(f[0].c_str(), &e1, 10);
        const long value = std::strtol(f[1].c_str(), &e2, 10);
        // Both numbers must fill their whole field: "12a" stops at the "a" and drops the row, as
        // does an empty field.
        if (e1 == f[0].c_str() || e2 == f[1].c_str() || *e1 || *e2) continue;
        if (code != kAttrVerticalDatum && code != kAttrDepthUnits && code != kAttrHeightUnits) continue;
        m[{static_cast<std::int32_t>(code), static_cast<std::int32_t>(value)}] = f[2];
    }
    // The built-in table replaces only a file that gave no usable row. The two are not merged, so
    // a code absent from a partly filled file is shown as its number.
    return m.empty() ? builtInMeanings() : m;
}

// The legend text of a coded DSPM value: S_FALSE and "" when the cell has none.
com::HRESULT codedText(std::int32_t attribute, const std::optional<std::int32_t>& value, std::string& out)
{
    out.clear();
    if (!value) return com::S_FALSE;
    // A code without a known meaning still counts as a value: the answer is S_OK with the number
    // as text, and S_FALSE is kept for a cell that gives no code.
    out = s57ValueMeaning(attribute, *value);
    return com::S_OK;
}

}  // namespace

std::string s57ValueMeaning(std::int32_t attribute, std::int32_t value)
{
    // Loaded on the first call and kept until the process ends, so a later change to the file has
    // no effect. The language makes this initialisation happen once even with several threads
    // calling.
    static const ValueMeanings meanings = loadMeanings();
    const auto it = meanings.find({attribute, value});
    if (it == meanings.end()) return std::to_string(value);
    std::string text = it->second;
    // Only ASCII a to z are raised, independent of the locale: "metres" becomes "Metres", while a
    // text starting with a digit stays as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

com::HRESULT ChartLegend::Set(const ChartDatabasePtr& db, std::int64_t cellId, const GeoProjection&, std::int32_t lonDeg, std::int32_t latDeg)
{
    // Dropped before any check, so after a failed Set the getters answer E_UNEXPECTED instead of
    // showing the previous cell.
    m_set = false;
    if (!db) return com::E_INVALIDARG;
    const auto cell = db->Cell(cellId);
    if (!cell) return com::E_INVALIDARG;
    m_cell = *cell;
    // A cell without parameters is still accepted; default parameters take their place.
    m_parameters = db->GetDataSetParameters(cellId).value_or(DataSetParameters{});
    // Both are cleared because the object can be set again and the loop below writes them only
    // when it finds something; otherwise the last cell's values would remain.
    m_quality.clear();
    m_variation.reset();
    const GeoPoint at{toUnits(std::clamp(lonDeg, -180, 180)), toUnits(std::clamp(latDeg, -90, 90))};
    ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cellId};
    // Restricts the walk to this cell and to the two classes the callback handles.
    sel.classes = std::set<std::int32_t>{s57class::M_QUAL, s57class::MAGVAR};
    double nearest = std::numeric_limits<double>::max();
    db->ForEachObject(sel, [&](GeoObject&& o) {
        if (o.classCode == s57class::M_QUAL && o.primitive == Primitive::Area && pointInArea(o.geometry, at)) {
            static const char* kZoc[] = {"", "A1", "A2", "B", "C", "D", "U"};
            const auto z = o.attribute(s57attr::CATZOC);
            // A missing or unreadable code becomes 0 and is ignored, as is anything above 6. Code
            // 3 gives "B". If several areas contain the position, the last one visited with a
            // valid code wins.
            const int v = z ? z->toInt32().value_or(0) : 0;
            if (v > 0 && v < 7) m_quality = kZoc[v];
        } else if (o.classCode == s57class::MAGVAR) {
            const auto p = o.pointGeometry();
            const auto v = o.attribute(kAttrValmag);
            const auto d = v ? v->toDouble() : std::nullopt;
            if (p && d && std::isfinite(*d)) {
                const double dx = static_cast<double>(p->x) - at.x, dy = static_cast<double>(p->y) - at.y;
                // Squared distances in engine units order the objects just as real ones would, so
                // no root is taken. On a tie the first object found stays.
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

// Returns from the getter that uses it, so out is left untouched when no cell is set. The closing
// semicolon comes from the place of use.
#define ORVELD_LEGEND_READY \
    if (!m_set) return com::E_UNEXPECTED

com::HRESULT ChartLegend::GetDepthUnits(std::string& out) const
{
    ORVELD_LEGEND_READY;
    return codedText(kAttrDepthUnits, m_parameters.depthUnits, out);
}
com::HRESULT ChartLegend::GetHeightUnits(std::string& out) const
{
    ORVELD_LEGEND_READY;
    return codedText(kAttrHeightUnits, m_parameters.heightUnits, out);
}
com::HRESULT ChartLegend::GetSoundingDatum(std::string& out) const
{
    ORVELD_LEGEND_READY;
    return codedText(kAttrVerticalDatum, m_parameters.soundingDatum, out);
}
com::HRESULT ChartLegend::GetVerticalDatum(std::string& out) const
{
    ORVELD_LEGEND_READY;
    return codedText(kAttrVerticalDatum, m_parameters.verticalDatum, out);
}
com::HRESULT ChartLegend::GetHorizontalDatum(std::string& out) const { ORVELD_LEGEND_READY; out = "WGS 84"; return com::S_OK; }

com::HRESULT ChartLegend::GetEditionDate(double& oleDateOut) const
{
    ORVELD_LEGEND_READY;
    const auto d = oleDate(m_cell.issueDate);
    // Without a readable date the output keeps the caller's value; only the return code tells.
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
    // Unlike the date getters, this one writes its output even when nothing was found, so a caller
    // that ignores S_FALSE sees kNoMagneticVariation.
    out = m_variation.value_or(kNoMagneticVariation);
    return m_variation ? com::S_OK : com::S_FALSE;
}
// The agency is given as its number in decimal, not as a name.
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
    // The month is tested before it indexes kDays, and the short-circuit order keeps the index
    // within 0 to 11. February is allowed 29 days here; the leap-year test follows.
    if (year < 1900 || year > 3000 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour < 0 || hour > 23)
        return com::E_INVALIDARG;
    // Gregorian rule: 2000 and 2024 are leap years, 1900 and 2100 are not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return com::E_INVALIDARG;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    // SetDate and SetDateTime write the same m_time, so the later call decides which moment
    // GetHeight and GetHighLowWaters use.
    m_time = TideDate(year, month, day, hour).value_or(0);
    return com::S_OK;
}

com::HRESULT TidalHlw::SetPort(const GeoObject& port)
{
    // The old station is forgotten first; a rejected port thus leaves the object as if none had
    // been set.
    m_hlw.reset();
    m_events.clear();
    if (port.classCode != kClassTidePort && port.classCode != kClassTideHarmonic && port.classCode != kClassTideNonHarmonic &&
        port.classCode != kClassTideTimeSeries)
        return com::E_INVALIDARG;
    const std::optional<TideSeries> series = ParseTideSeries(port.attributeText(kAttrHighLowWater));
    if (!series) return com::E_INVALIDARG;
    // A pair carries no times, so m_events stays empty and only GetResult has values to give.
    if (series->pair) {
        if (std::fabs(series->pair->first) > 1e4 || std::fabs(series->pair->second) > 1e4) return com::E_INVALIDARG;
        m_hlw = std::make_pair(static_cast<float>(series->pair->first), static_cast<float>(series->pair->second));
        return com::S_OK;
    }
    if (series->events.empty()) return com::E_INVALIDARG;
    // Starting from the first event needs the emptiness check above. Heights 2.1, 0.3 and 2.4 give
    // high 2.4 and low 0.3.
    double high = series->events.front().height, low = high;
    for (const TideEvent& e : series->events) {
        high = std::max(high, e.height);
        low = std::min(low, e.height);
    }
    m_events = series->events;
    m_hlw = std::make_pair(static_cast<float>(high), static_cast<float>(low));
    return com::S_OK;
}

com::HRESULT TidalHlw::SetDateTime(std::int32_t year, std::int32_t month, std::int32_t day, double hours)
{
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(hours >= 0 && hours < 24)) return com::E_INVALIDARG;
    const std::optional<double> t = TideDate(year, month, day, hours);
    if (!t) return com::E_INVALIDARG;
    // Fields change only after all checks have passed, so a refused date leaves the earlier one in
    // force. m_hour drops the fraction (13.75 becomes 13), while m_time is computed from the full
    // value.
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = static_cast<std::int32_t>(hours);
    m_time = *t;
    return com::S_OK;
}

com::HRESULT TidalHlw::GetHeight(double& metres) const
{
    metres = 0;
    // m_hlw is filled by both kinds of station, so it shows whether a port is set; an empty
    // m_events would not, since a pair leaves it empty too.
    if (!m_hlw) return com::E_UNEXPECTED;
    const std::optional<double> h = TideHeightAt(m_events, m_time);
    if (!h) return com::S_FALSE;
    metres = *h;
    return com::S_OK;
}

com::HRESULT TidalHlw::GetHighLowWaters(std::vector<TideEvent>& out) const
{
    out.clear();
    if (!m_hlw) return com::E_UNEXPECTED;
    out = TideEventsOn(m_events, m_time);
    return com::S_OK;
}

com::HRESULT TidalHlw::GetResult(com::ByteArray& out) const
{
    if (!m_hlw) return com::E_UNEXPECTED;
    out = com::ByteArray(8);
    std::uint32_t bits = 0;
    // Copies the float's bit pattern without converting the number: 2.5 is stored as 0x40200000.
    // High water fills bytes 0 to 3 and low water bytes 4 to 7.
    std::memcpy(&bits, &m_hlw->first, 4);
    out.setUint32(0, bits);
    std::memcpy(&bits, &m_hlw->second, 4);
    out.setUint32(4, bits);
    return com::S_OK;
}

}  // namespace orveld::chartengine
