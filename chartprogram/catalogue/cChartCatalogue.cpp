/*
 * Fills a chart catalogue one data-set record at a time, pairing the record's bounds and text with
 * a name cut from its key, and tests bounds against a rectangle, edges included.
 */
#include "chartprogram/catalogue/cChartCatalogue.h"

#include <new>

namespace orveld::catalogue {

std::string ChartCatalogueEntry::Name() const
{
    std::string s;
    for (char c : name) {
        // A name that fills all 8 characters has no zero; the array's end stops it.
        if (c == '\0') break;
        s.push_back(c);
    }
    return s;
}

bool cChartCatalogue::Add(const com::ByteArray& record, const chartengine::DataSetKey& key)
{
    if (record.size() < chartengine::dataset::kText) return false;
    try {
        // Grown 1024 entries at a time.
        if (m_entries.size() == m_entries.capacity()) m_entries.reserve(m_entries.size() + 1024);
        ChartCatalogueEntry e;
        e.bounds = {record.int32At(chartengine::dataset::kBounds), record.int32At(chartengine::dataset::kBounds + 4),
                    record.int32At(chartengine::dataset::kBounds + 8), record.int32At(chartengine::dataset::kBounds + 12)};
        for (std::size_t i = 0; i < 8; ++i) e.name[i] = static_cast<char>(key[8 + i]);
        e.text = record.textAt(chartengine::dataset::kText, chartengine::dataset::kTextSize);
        m_entries.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
        // The entry is appended last, so a failed allocation leaves the earlier ones intact.
        return false;
    }
    return true;
}

void cChartCatalogue::Clear()
{
    m_entries.clear();
    // clear() alone keeps the capacity.
    m_entries.shrink_to_fit();
    m_database.reset();
}

bool CatalogueIntersects(const GeoRect& e, const GeoRect& r)
{
    if (!(r.lat2 >= e.lat1 && e.lat2 >= r.lat1)) return false;
    // Unsigned wrap-around: from 2147483600 to -2147483600 is 96.
    const auto span = [](std::int32_t from, std::int32_t to) { return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from); };
    const std::uint32_t entrySpan = span(e.lon1, e.lon2), rectSpan = span(r.lon1, r.lon2);
    // If the spans meet, an end of the narrower lies in the wider; testing the wider's ends would
    // miss containment.
    if (entrySpan < rectSpan) return span(r.lon1, e.lon1) <= rectSpan || span(r.lon1, e.lon2) <= rectSpan;
    return span(e.lon1, r.lon1) <= entrySpan || span(e.lon1, r.lon2) <= entrySpan;
}

}  // namespace orveld::catalogue
