// MapManager: operations of the supplementary data sets and the chart lookups (tide ports, piracy reports,
// the import marker) that AddBase and the main window already call. They come with the supplementary-data
// and lookup work; until then a database has no supplementary data sets.
#include "chartprogram/chartview/MapManager.h"

namespace orveld {

bool MapManager::GetSupplementaryData(const std::string&, std::vector<std::int32_t>* sets) const
{
    if (sets) sets->clear();
    return false;
}

void MapManager::SetSupplementaryDataVisible(const std::string&, std::int32_t, bool, bool) {}

bool MapManager::IsSupplementaryDataVisible(const std::string&, std::int32_t) const { return false; }

com::HRESULT MapManager::ReadTidePorts(const chartengine::ChartDatabasePtr&) { return com::E_FAIL; }

com::HRESULT MapManager::ReadPiracyNote(const chartengine::ChartDatabasePtr&) { return com::E_FAIL; }

bool ReadUpdatingMarker(const MapManager*, const std::string&) { return false; }

}  // namespace orveld
