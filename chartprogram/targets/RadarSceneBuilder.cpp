/*
 * Turns chart objects and tracked targets into the scene a simulated radar draws, and decides on
 * each update how much of it to build anew. BuildChartScene sorts objects by class into filled
 * land, outlines and point reflectors; BuildSceneTargets picks the targets in range.
 * SimulatedRadarFeeder::Update joins both: it passes on the own ship, then either swaps just the
 * targets or hands over a new scene centred on the ship. The centre, radius and database count of
 * the last chart read decide between the two.
 */
#include "chartprogram/targets/RadarSceneBuilder.h"

#include <cmath>
#include <numbers>
#include <set>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld::targets {
namespace {

// S-57 object classes that return radar echoes.
namespace s57 {
// isBeacon and isBuoy test ranges, so the beacon codes 5 to 9 and the buoy codes 14 to 19 must
// stay unbroken runs.
constexpr std::int32_t BCNCAR = 5, BCNISD = 6, BCNLAT = 7, BCNSAW = 8, BCNSPP = 9;
constexpr std::int32_t BUISGL = 12;
constexpr std::int32_t BOYCAR = 14, BOYINB = 15, BOYISD = 16, BOYLAT = 17, BOYSAW = 18, BOYSPP = 19;
constexpr std::int32_t COALNE = 30;
constexpr std::int32_t LNDARE = 71;
constexpr std::int32_t LNDMRK = 74;
constexpr std::int32_t SLCONS = 122;
}  // namespace s57

// Echo strengths of the point reflectors: structures return more than a buoy.
constexpr std::uint8_t kBuildingStrength = 235;
constexpr std::uint8_t kLandmarkStrength = 225;
constexpr std::uint8_t kBeaconStrength = 205;
constexpr std::uint8_t kBuoyStrength = 175;
constexpr std::uint8_t kIsletStrength = 235;
constexpr std::uint8_t kTargetStrength = 255;
constexpr double kDefaultTargetLengthMetres = 50.0;
// The chart part is read again once the ship has moved a third of the scene's radius.
constexpr double kRereadFraction = 1.0 / 3.0;

bool isBuoy(std::int32_t c) { return c >= s57::BOYCAR && c <= s57::BOYSPP; }
bool isBeacon(std::int32_t c) { return c >= s57::BCNCAR && c <= s57::BCNSPP; }

void addOutlines(radar::SimScene& scene, const chartengine::ObjectGeometry& g)
{
    for (const auto& part : g.parts)
        if (part.size() >= 2) {
            std::vector<GeoPoint> ring = part;
            // An open area ring gets its first point appended, so four corners become five points
            // and the closing side is part of the outline. Lines stay open.
            if (g.primitive == chartengine::Primitive::Area && ring.front() != ring.back()) ring.push_back(ring.front());
            scene.coastlines.push_back(std::move(ring));
        }
}

void addPoints(radar::SimScene& scene, const chartengine::ObjectGeometry& g, std::uint8_t strength)
{
    for (const auto& part : g.parts)
        for (const GeoPoint& p : part) scene.reflectors.push_back({p, strength});
}

}  // namespace

radar::SimScene BuildChartScene(const std::vector<chartengine::ChartDatabasePtr>& databases, GeoPoint centre, double radiusNm)
{
    radar::SimScene scene;
    // The negated comparison also turns away NaN, which a plain radiusNm <= 0 would let through;
    // the scene is then empty.
    if (!(radiusNm > 0) || !std::isfinite(radiusNm)) return scene;
    // Bearings of 225 and 45 degrees over radius times the square root of two reach the corners of
    // a box around the circle: for 10 NM the diagonal is about 14.1 NM, or about 10 NM along each
    // axis.
    GeoPoint sw = centre, ne = centre;
    (void)DirPosComputation(centre, &sw, 1.25 * std::numbers::pi, radiusNm * std::numbers::sqrt2);
    (void)DirPosComputation(centre, &ne, 0.25 * std::numbers::pi, radiusNm * std::numbers::sqrt2);
    chartengine::ObjectSelection selection;
    selection.area = GeoRect{sw.x, sw.y, ne.x, ne.y};
    selection.classes = std::set<std::int32_t>{s57::LNDARE, s57::COALNE, s57::SLCONS, s57::BUISGL, s57::LNDMRK,
                                               s57::BCNCAR, s57::BCNISD, s57::BCNLAT, s57::BCNSAW, s57::BCNSPP,
                                               s57::BOYCAR, s57::BOYINB, s57::BOYISD, s57::BOYLAT, s57::BOYSAW, s57::BOYSPP};
    for (const auto& db : databases) {
        if (!db || !db->IsOpen()) continue;
        db->ForEachObject(selection, [&scene](chartengine::GeoObject&& o) {
            const auto& g = o.geometry;
            const bool area = g.primitive == chartengine::Primitive::Area;
            const bool line = g.primitive == chartengine::Primitive::Line;
            switch (o.classCode) {
            case s57::LNDARE:
                // An area gives fill without an outline here, unlike the constructions and
                // buildings below, which give both.
                if (area) scene.landAreas.push_back(g.parts);
                else if (line) addOutlines(scene, g);
                else addPoints(scene, g, kIsletStrength);
                break;
            case s57::COALNE: addOutlines(scene, g); break;
            case s57::SLCONS:
            case s57::BUISGL:
                // Walls, quays and buildings: solid, and strong at their faces.
                if (area) scene.landAreas.push_back(g.parts);
                if (area || line) addOutlines(scene, g);
                else addPoints(scene, g, kBuildingStrength);
                break;
            case s57::LNDMRK:
                if (area || line) addOutlines(scene, g);
                else addPoints(scene, g, kLandmarkStrength);
                break;
            default:
                if (isBeacon(o.classCode)) addPoints(scene, g, kBeaconStrength);
                else if (isBuoy(o.classCode)) addPoints(scene, g, kBuoyStrength);
                break;
            }
            return true;
        });
    }
    return scene;
}

std::vector<radar::SimTarget> BuildSceneTargets(const TargetTable& table, GeoPoint centre, double radiusNm)
{
    std::vector<radar::SimTarget> out;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        if (!table.InUse(i)) continue;
        const Arpa_typ& t = table[i];
        if (t.kind != kTargetRadar && t.kind != kTargetSimulated && t.kind != kTargetAisVessel) continue;
        double d = 0;
        (void)InvPosComputation(centre, t.pos, &d, nullptr);
        // Written as a negation so that a NaN distance drops the target; one exactly on the radius
        // stays.
        if (!(d <= radiusNm)) continue;
        radar::SimTarget s;
        s.position = t.pos;
        // Speed and course stand or fall together: if either is at or above kNotAvailable or not
        // finite, or the speed is not above zero, both are passed on as 0.
        const bool moving = t.speed < kNotAvailable && t.course < kNotAvailable && t.speed > 0 && std::isfinite(t.speed) &&
                            std::isfinite(t.course);
        s.speedKnots = moving ? t.speed : 0.0;
        s.courseDeg = moving ? t.course : 0.0;
        // The distances to bow and stern add up to the length: 120 and 30 give 150 m, while a sum
        // of zero takes the default.
        const int length = t.static_data.dim_bow + t.static_data.dim_stern;
        s.lengthMetres = length > 0 ? length : kDefaultTargetLengthMetres;
        s.strength = kTargetStrength;
        out.push_back(s);
    }
    return out;
}

std::vector<chartengine::ChartDatabasePtr> ViewDatabases(const MapView& view)
{
    std::vector<chartengine::ChartDatabasePtr> out;
    for (const auto& d : view.databases)
        if (d.drawDatabase) out.push_back(d.drawDatabase);
    return out;
}

// The margin matches the reread distance: an extent of 6 NM gives a radius of 9 NM and a reread
// after more than 3 NM, so until then at least 6 NM of scene remain ahead of the ship.
double SimulatedRadarFeeder::SceneRadiusNm() const { return m_radar.ExtentNm() * 1.5; }

void SimulatedRadarFeeder::Update(const MapView* view, const radar::SimOwnShip& ship, const TargetTable* table)
{
    m_radar.SetOwnShip(ship);
    const double radius = SceneRadiusNm();
    std::vector<radar::SimTarget> targets;
    if (table) targets = BuildSceneTargets(*table, ship.position, radius);
    const auto databases = view ? ViewDatabases(*view) : std::vector<chartengine::ChartDatabasePtr>{};
    double moved = 0;
    // Measured from the centre of the last chart read, not from the previous call, so that small
    // steps add up to a reread.
    if (m_chart) (void)InvPosComputation(m_chartCentre, ship.position, &moved, nullptr);
    const bool reread = !m_chart || databases.size() != m_databaseCount || radius != m_chartRadius || moved > radius * kRereadFraction;
    if (!reread) {
        m_radar.SetTargets(std::move(targets));
        return;
    }
    auto scene = std::make_shared<radar::SimScene>(BuildChartScene(databases, ship.position, radius));
    // The targets must be in the scene before SetScene hands it over; between chart reads new ones
    // go through SetTargets instead.
    scene->targets = std::move(targets);
    m_chart = scene;
    m_chartCentre = ship.position;
    m_chartRadius = radius;
    m_databaseCount = databases.size();
    ++m_chartReads;
    m_radar.SetScene(std::move(scene));
}

}  // namespace orveld::targets
