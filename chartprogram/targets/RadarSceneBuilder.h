// The simulated radar's picture from the chart and the target table: land areas (LNDARE), coastlines
// (COALNE), shoreline constructions (SLCONS), single buildings (BUISGL), landmarks (LNDMRK), buoys and
// beacons of the chart databases around the radar, and the radar and AIS targets of the target table as
// moving targets. SimulatedRadarFeeder keeps a SimulatedRadar in step with the own ship, the main view's
// charts and the targets: the chart part is read again when the ship has moved far enough or the charts
// changed, the targets every call.
//
// Thread safety: main thread (the target table and the view's database list belong to it); the simulator
// takes the scene as an immutable value.
//
// Example:
//   SimulatedRadarFeeder feeder(simulator);
//   feeder.Update(MainChartView(), {ownPos, hdg, cog, sog}, &targetTable());   // once a second
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/radar/SimulatedRadar.h"

namespace orveld {
class MapView;
class TargetTable;
}  // namespace orveld

namespace orveld::targets {

// The chart objects within radiusNm of the centre, from the databases given.
[[nodiscard]] radar::SimScene BuildChartScene(const std::vector<chartengine::ChartDatabasePtr>& databases, GeoPoint centre,
                                              double radiusNm);
// The targets of the table within radiusNm of the centre (radar, simulated and AIS vessel targets).
[[nodiscard]] std::vector<radar::SimTarget> BuildSceneTargets(const TargetTable& table, GeoPoint centre, double radiusNm);
// The view's drawing databases.
[[nodiscard]] std::vector<chartengine::ChartDatabasePtr> ViewDatabases(const MapView& view);

class SimulatedRadarFeeder {
public:
    explicit SimulatedRadarFeeder(radar::SimulatedRadar& radar) : m_radar(radar) {}

    // Own ship to the simulator; the chart part of the scene anew when due; the targets. view and table may
    // be null (no charts, no targets).
    void Update(const MapView* view, const radar::SimOwnShip& ship, const TargetTable* table);
    // The radius of the scene around the ship for the simulator's current range (NM).
    [[nodiscard]] double SceneRadiusNm() const;
    [[nodiscard]] std::uint64_t ChartReads() const { return m_chartReads; }

private:
    radar::SimulatedRadar& m_radar;
    std::shared_ptr<const radar::SimScene> m_chart;
    GeoPoint m_chartCentre;
    double m_chartRadius = 0;
    std::size_t m_databaseCount = 0;
    std::uint64_t m_chartReads = 0;
};

}  // namespace orveld::targets
