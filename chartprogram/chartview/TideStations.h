// The tide stations of the charts among the chart manager's tide ports: every open database's T_HMON, T_NHMN
// and T_TIMS points whose T_HWLW series reads stand beside the ports of the tide data set (set 183), marked
// with kChartStationFlag (the data set's ports keep the engine's flag 0). A station is asked of the database
// that holds it; the data set's ports of the first tide database, as before.
//
// Thread safety: main thread (the chart manager's).
//
// Example:
//   ReadTideStations(manager, record.database);   // MapManager::AddBase, for every database
#pragma once

#include "chartprogram/chartview/MapManager.h"

#include <cstdint>

namespace orveld {

inline constexpr std::uint8_t kChartStationFlag = 1;

// Appends the stations of one database to the tide ports.
void ReadTideStations(MapManager& manager, const chartengine::ChartDatabasePtr& database);
// Drops every station and reads them again from the databases still open (after a database was removed).
void RereadTideStations(MapManager& manager);
// The open database that holds a station of the tide ports; null for a data set's port or an unknown id.
[[nodiscard]] const TMapGeoDatabase* TideStationDatabase(const MapManager& manager, const MapObjectId& id);

}  // namespace orveld
