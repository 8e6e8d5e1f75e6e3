// cChartCatalogue: the data sets (chart cells) of one chart database with their bounds, 8-character names and
// texts, as the chart catalogue fills them from the database's data-set records
// (platform/chartengine/DataSetRecords.h), with the rectangle test the catalogue draws and searches by.
//
// Thread safety: a filled catalogue is not changed any more and may be read from any thread (CXChartCatalogue
// swaps whole catalogues).
//
// Example:
//   cChartCatalogue c;
//   c.Add(record);
//   if (CatalogueIntersects(c.Entries()[0].bounds, view)) ...
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/SafeArray.h"
#include "platform/geodesy/GeoRect.h"

namespace orveld::catalogue {

struct ChartCatalogueEntry {
    GeoRect bounds;                      // west, south, east, north (west > east across the date line)
    std::array<char, 8> name{};          // not terminated
    std::string text;

    [[nodiscard]] std::string Name() const;
};

class cChartCatalogue {
public:
    virtual ~cChartCatalogue() = default;

    // Adds the entry of a data-set record; false when the record is too short or memory runs out.
    bool Add(const com::ByteArray& record, const chartengine::DataSetKey& key);
    // Frees every entry and drops the database reference.
    void Clear();

    [[nodiscard]] const std::vector<ChartCatalogueEntry>& Entries() const { return m_entries; }
    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_entries.size()); }
    [[nodiscard]] const chartengine::ChartDatabasePtr& Database() const { return m_database; }
    void SetDatabase(chartengine::ChartDatabasePtr database) { m_database = std::move(database); }

private:
    std::vector<ChartCatalogueEntry> m_entries;
    chartengine::ChartDatabasePtr m_database;
};

// Whether an entry's bounds meet the rectangle (both as west, south, east, north), the longitude spans taken
// as unsigned differences so that spans across the date line work.
[[nodiscard]] bool CatalogueIntersects(const GeoRect& entry, const GeoRect& rect);

}  // namespace orveld::catalogue
