/*
 * Plays the part of a radar set: it turns a scene, a ship position and moving targets into sweeps
 * of echo bytes and passes them to the registered echo callback. Sweeps flow once the network, the
 * module, an echo callback and a listed source are set up in that order of dependence, and while
 * the set is connected and transmitting. At the first sweep of a turn startTurn freezes heading,
 * targets and a north-up polar picture; buildSweep then composes each sweep from them, paced by
 * the object's own thread or requested through DeliverSweeps and DeliverTurn. m_mutex guards the
 * state, while m_sendMutex lets one sweep out at a time and is taken before m_mutex.
 */
#include "platform/radar/SimulatedRadar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include "platform/geodesy/Geodesy.h"

namespace orveld::radar {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMetresPerNm = 1852.0;
// Raster of the land around the ship: its side in pixels. Its cell is about one sample at the full extent.
constexpr int kRasterSide = 2048;
// Raster values: water 0, land 1, coast 2.
constexpr std::uint8_t kWater = 0;
constexpr std::uint8_t kLand = 1;
constexpr std::uint8_t kCoast = 2;
// Echo levels of land: the shore returns strongly, land further inland weaker, down to a floor.
constexpr double kShoreLevel = 250.0;
constexpr double kInlandLevel = 150.0;
constexpr double kInlandDecayNm = 0.08;
constexpr double kLandTexture = 24.0;
// Land seen over other land (behind a stretch of water that lies in the first land's shadow) is weaker.
constexpr double kShadowedLandFactor = 0.6;

// RadarCallName uses the numeric value of a RadarCall as the index here, so the names must stand
// in the order of that enumeration.
constexpr const char* kCallNames[] = {
    "InitialITRON",           "NcSetNetworkIpAddress", "NcSetNetworkSubnetMask", "NcInitialNavnetCommon",
    "NcEndNavnetCommon",      "RmSetCommandCallbackFunc", "RmSetCycleCallbackFunc", "RmSetEchoCallbackFunc",
    "RmSetServerClientMode",  "RmInitialModule",       "RmSetEchoSweepTotal",    "RmSetEchoInterpolationFunc",
    "RmSetRadarSource",       "RmGetSensorHostCount",  "RmGetSensorHostName",    "RmGetConnectionEx",
    "RmcGetTxStby",           "RmEndModule",
};

// xorshift64*: fast, seeded, the same sequence on every platform.
std::uint64_t nextRandom(std::uint64_t& state)
{
    // A state of zero would stay zero for good, since shifts and exclusive-ors of zero give zero.
    // The constructor sets the lowest bit of the seed to rule that out.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result can be
// 0 but never reaches 1.
double uniform01(std::uint64_t& state) { return static_cast<double>(nextRandom(state) >> 11) * (1.0 / 9007199254740992.0); }

// A fixed texture value -1..1 of a polar cell, so that land looks the same every turn.
double texture(std::uint32_t k, std::uint32_t j)
{
    // Direction and sample fill separate halves of the word, so two cells never start from the
    // same value. The low 16 bits of the mixed word become the result: 0 gives -1 and 65535 gives
    // 65535 / 32767.5 - 1 = 1.
    std::uint64_t h = (static_cast<std::uint64_t>(k) << 32) ^ j ^ 0x9E3779B97F4A7C15ULL;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<double>(h & 0xFFFF) / 32767.5 - 1.0;
}

// The clamp comes before the cast because converting a double outside 0..255 to a byte is
// undefined. Shore land with full texture, 250 + 24 = 274, ends as 255; fractions are cut off, not
// rounded.
std::uint8_t toLevel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Relative gain of the antenna at an angle off the beam's axis, both in angle steps: 1 on the axis, one half
// at half the beam width, nothing beyond the beam width.
double beamGain(double offSteps, double beamSteps)
{
    // A beam without width would divide by zero below, so it answers only exactly on the axis.
    // Otherwise the gain falls to 1/16 at the full beam width and then drops straight to 0.
    if (beamSteps <= 0) return offSteps == 0 ? 1.0 : 0.0;
    const double u = offSteps / beamSteps;
    if (std::abs(u) > 1.0) return 0.0;
    return std::exp(-2.772588722 * u * u);   // ln(16): -6 dB (one half) at u = 0.5
}

// Rounds up to a power of two: 1000 becomes 1024, 0 or a negative number becomes 64, and 10000
// ends at 8192. A divisor of 8192 keeps the angle step in sendSweeps a whole number, so the steps
// of one turn close exactly.
int validSweepsPerTurn(int n)
{
    // An angle step that divides 8192: a power of two from 64 to 8192 sweeps a turn.
    int p = 64;
    while (p < n && p < kAngleSteps) p *= 2;
    return p;
}

}  // namespace

const char* RadarCallName(RadarCall call)
{
    const auto i = static_cast<std::size_t>(call);
    return i < std::size(kCallNames) ? kCallNames[i] : "?";
}

// The polar picture of land, coast and fixed reflectors around one origin.
struct SimulatedRadar::Picture {
    // Ship position at the time of building. The ship may drift from it by less than one raster
    // cell before startTurn builds a new picture.
    GeoPoint origin;
    // Left at 0 by makePicture and filled in by startTurn, which compares it with m_sceneVersion
    // to notice a replaced scene.
    std::uint64_t sceneVersion = 0;
    int directions = 0;
    int samples = 0;
    double cellNm = 0;
    double rasterCellNm = 0;
    // One row per true direction, row 0 to the north and then clockwise. Because the rows do not
    // depend on the heading, a turning ship needs no new picture.
    std::vector<std::uint8_t> level;    // [direction * samples + sample]
    std::vector<std::uint8_t> shadow;   // 1 where the water lies behind land (no clutter)
};

namespace {

// Local azimuthal-equidistant coordinates (NM, x east, y north) of a position seen from the origin, so that
// bearings and distances from the ship are exact.
QPointF localNm(GeoPoint origin, GeoPoint p)
{
    // The bearing is in radians clockwise from north, so the sine gives east and the cosine north:
    // 2 NM at a bearing of pi/2 becomes (2, 0). A negative bearing needs no correction here,
    // unlike where it is used as an index.
    double d = 0, b = 0;
    (void)InvPosComputation(origin, p, &d, &b);
    return {d * std::sin(b), d * std::cos(b)};
}

// Works in four passes, and their order matters. Land must be complete on the raster before the
// rays read it, and the reflectors come after the beam has widened the land because they carry
// their own beam shape; smearing them as well would widen them twice.
std::unique_ptr<SimulatedRadar::Picture> makePicture(const SimScene* scene, GeoPoint origin, int directions, int samples,
                                                     double cellNm, double beamWidthDeg, double pulseLengthMetres)
{
    auto pic = std::make_unique<SimulatedRadar::Picture>();
    pic->origin = origin;
    pic->directions = directions;
    pic->samples = samples;
    pic->cellNm = cellNm;
    const double extentNm = std::max(1e-6, cellNm * samples);
    // Works out as cellNm * samples / 1024: with 1024 samples a pixel is as wide as one sample
    // cell, with 512 samples half as wide. The lower bound on the extent keeps the scale below
    // finite.
    pic->rasterCellNm = 2.0 * extentNm / kRasterSide;
    pic->level.assign(static_cast<std::size_t>(directions) * samples, 0);
    pic->shadow.assign(static_cast<std::size_t>(directions) * samples, 0);
    // Without a scene the picture is all water with no shadow, so buildSweep can still add
    // targets, clutter and noise to it.
    if (!scene) return pic;

    // 1. Land and coast on a raster centred on the origin.
    QImage raster(kRasterSide, kRasterSide, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, and whatever is not painted must read as water.
    raster.fill(kWater);
    {
        // Lives in a block of its own so that painting has ended before the rays read the pixels.
        QPainter painter(&raster);
        // Pixels hold class codes, not shades. Blending would invent codes at the edges: a coast
        // value of 2 half mixed with water 0 would read as land.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const double scale = 1.0 / pic->rasterCellNm;
        // Puts the origin at pixel (1024, 1024) and flips y, since raster rows grow downwards
        // while north is positive. With raster cells of 0.003 NM a point 1.5 NM north lands in row
        // 1024 - 500 = 524.
        painter.setTransform(QTransform(scale, 0, 0, -scale, kRasterSide / 2.0, kRasterSide / 2.0));
        // Geometry far beyond the picture is left out: its projection would only cost time. A box in engine units
        // around the origin (latitude and longitude degrees of the reach) is enough to tell.
        const double reachNm = extentNm * 4.0 + 1.0;
        const double reachLatDeg = reachNm / 60.0;
        // A degree of longitude shrinks with the cosine of the latitude, so the box must widen in
        // degrees: an extent of 3.072 NM gives a reach of 13.288 NM, which is 0.22 degrees of
        // latitude but 0.44 degrees of longitude at 60 degrees north. The floor of 0.01 keeps the
        // division finite at the poles.
        const double cosLat = std::max(0.01, std::cos(deg2rad(nrm2deg(origin.y))));
        const double reachLonDeg = std::min(180.0, reachNm / (60.0 * cosLat));
        const auto near = [&](const std::vector<GeoPoint>& line) {
            for (const GeoPoint& p : line) {
                const double dLat = std::abs(nrm2deg(p.y) - nrm2deg(origin.y));
                double dLon = std::abs(nrm2deg(p.x) - nrm2deg(origin.x));
                // Takes the short way round across the date line: 179.9 and -179.9 differ by 359.8
                // as numbers but by 0.2 degrees on the globe.
                if (dLon > 180.0) dLon = 360.0 - dLon;
                if (dLat < reachLatDeg && dLon < reachLonDeg) return true;
            }
            return false;
        };
        // Each area on its own: its holes are cut even-odd, while areas overlapping one another (the same land in
        // two cells) stay land.
        for (const auto& area : scene->landAreas) {
            // An area is kept or dropped as a whole. Testing its rings one by one could drop a
            // hole and keep the outline, which would fill the hole with land.
            bool any = false;
            for (const auto& ring : area) any = any || near(ring);
            if (!any) continue;
            QPainterPath land;
            land.setFillRule(Qt::OddEvenFill);
            for (const auto& ring : area) {
                if (ring.size() < 3) continue;
                QPolygonF poly;
                poly.reserve(static_cast<qsizetype>(ring.size()));
                for (const GeoPoint& p : ring) poly << localNm(origin, p);
                land.addPolygon(poly);
                land.closeSubpath();
            }
            // Three equal colour components give the same grey value, so the byte stored in the
            // raster is the class code itself.
            painter.fillPath(land, QColor(kLand, kLand, kLand));
        }
        // Drawn after all the land so that the coast code replaces the land code along the shore;
        // the rays give such cells the full shore level.
        QPen coast(QColor(kCoast, kCoast, kCoast));
        // A cosmetic pen keeps its width in pixels. Otherwise the transform would scale it as
        // well, and a width of 1 would mean a line one nautical mile wide.
        coast.setCosmetic(true);
        coast.setWidth(1);
        painter.setPen(coast);
        for (const auto& line : scene->coastlines) {
            if (line.size() < 2 || !near(line)) continue;
            QPolygonF poly;
            for (const GeoPoint& p : line) poly << localNm(origin, p);
            painter.drawPolyline(poly);
        }
    }

    // 2. Rays from the ship through the raster: the first land of a ray returns strongly, land further inland
    // less; water behind land lies in its shadow and land behind that water is seen weaker.
    const uchar* bits = raster.constBits();
    // QImage may pad its rows, so a row is found through this stride and not through the image
    // width.
    const qsizetype stride = raster.bytesPerLine();
    // Land level by the number of cells inland from the shore.
    std::vector<double> inlandLevel(static_cast<std::size_t>(samples));
    // Tabulated once because the rays look it up for each land cell. The level starts at 250 on
    // the shore, is about 187 at 0.08 NM inland and approaches 150. The index is the distance from
    // the entry into land, which stays below the sample count, so the table is long enough.
    for (int n = 0; n < samples; ++n)
        inlandLevel[static_cast<std::size_t>(n)] = kInlandLevel + (kShoreLevel - kInlandLevel) * std::exp(-n * cellNm / kInlandDecayNm);
    for (int k = 0; k < directions; ++k) {
        const double theta = kTwoPi * k / directions;
        const double s = std::sin(theta), c = std::cos(theta);
        std::uint8_t* levels = &pic->level[static_cast<std::size_t>(k) * samples];
        std::uint8_t* shadows = &pic->shadow[static_cast<std::size_t>(k) * samples];
        bool inLand = false;
        // Once set it stays set for the rest of the ray: everything beyond the first stretch of
        // land is either shadowed water or weakened land.
        bool behindLand = false;
        int landEntry = 0;
        // Raster position of the sample's middle, stepped along the ray.
        const double stepX = s * cellNm / pic->rasterCellNm;
        const double stepY = -c * cellNm / pic->rasterCellNm;
        // Starts half a cell out, in the middle of sample 0. Due north, with sample cells of 0.006
        // NM, 512 samples and raster cells of 0.003 NM, the ray starts at column 1024 and row 1023
        // and climbs 2 rows per sample, reaching row 1 at the last one.
        double fx = (0.5 * cellNm * s + extentNm) / pic->rasterCellNm;
        double fy = (extentNm - 0.5 * cellNm * c) / pic->rasterCellNm;
        for (int j = 0; j < samples; ++j, fx += stepX, fy += stepY) {
            const int px = static_cast<int>(std::floor(fx));
            const int py = static_cast<int>(std::floor(fy));
            std::uint8_t cell = kWater;
            if (px >= 0 && py >= 0 && px < kRasterSide && py < kRasterSide) cell = bits[py * stride + px];
            // Coast counts as land here, so a coastline without a filled area behind it still
            // returns an echo and casts a shadow.
            if (cell != kWater) {
                if (!inLand) {
                    inLand = true;
                    // Each new stretch of land starts again at the shore level. For water, land,
                    // water, land along one ray, the second shore gets 250 * 0.6 = 150 before
                    // texture, and the water between the two is marked as shadow.
                    landEntry = j;
                }
                double v = inlandLevel[static_cast<std::size_t>(j - landEntry)];
                if (cell == kCoast) v = kShoreLevel;
                // Texture depends only on the cell, so the land keeps its grain from turn to turn.
                // It is added before the shadow factor, which therefore weakens the grain too.
                v += kLandTexture * texture(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(j));
                if (behindLand) v *= kShadowedLandFactor;
                levels[j] = toLevel(v);
            } else {
                if (inLand) behindLand = true;
                inLand = false;
                shadows[j] = behindLand ? 1 : 0;
            }
        }
    }

    // 3. The beam smears land across neighbouring directions: the strongest return within half a beam width.
    const int half = std::max(0, static_cast<int>(std::lround(beamWidthDeg / 360.0 * directions / 2.0)));
    // Skipped when the beam is narrower than the direction grid can show, or so wide that the
    // window would overlap itself around the circle.
    if (half > 0 && directions > 2 * half) {
        const std::size_t n = pic->level.size();
        std::vector<std::uint8_t> span = pic->level;   // max over windows of width w, doubled each pass
        std::vector<std::uint8_t> next(n);
        const int width = 2 * half + 1;
        int w = 1;
        // After each pass a row of span holds the maximum over the w directions that start at it,
        // and joining two neighbouring windows doubles w. It stops at the largest power of two
        // that fits: for a beam of 2 degrees and 2048 directions half is 6, width is 13 and w ends
        // at 8.
        while (w * 2 <= width) {
            for (int k = 0; k < directions; ++k) {
                const std::uint8_t* a = &span[static_cast<std::size_t>(k) * samples];
                const std::uint8_t* b = &span[static_cast<std::size_t>((k + w) % directions) * samples];
                std::uint8_t* o = &next[static_cast<std::size_t>(k) * samples];
                for (int j = 0; j < samples; ++j) o[j] = std::max(a[j], b[j]);
            }
            span.swap(next);
            w *= 2;
        }
        // Two windows of w rows that overlap cover the full width, and the overlap does no harm to
        // a maximum. In the example above direction k takes k-6..k+1 and k-1..k+6. Reading from
        // span, not from the level rows being written, keeps widened echoes from being widened
        // again.
        for (int k = 0; k < directions; ++k) {
            const int from = (k - half + directions) % directions;
            const int to = (from + width - w) % directions;
            const std::uint8_t* a = &span[static_cast<std::size_t>(from) * samples];
            const std::uint8_t* b = &span[static_cast<std::size_t>(to) * samples];
            std::uint8_t* o = &pic->level[static_cast<std::size_t>(k) * samples];
            for (int j = 0; j < samples; ++j) o[j] = std::max(a[j], b[j]);
        }
    }

    // 4. Point reflectors, smeared by the beam and stretched by the pulse.
    const double beamDirections = beamWidthDeg / 360.0 * directions;
    // A pulse of 100 m in cells of 0.006 NM covers 9 cells. At least one cell remains, so a
    // reflector does not vanish at long ranges where a cell is longer than the pulse.
    const int pulseCells = std::max(1, static_cast<int>(std::lround(pulseLengthMetres / kMetresPerNm / cellNm)));
    for (const SimReflector& r : scene->reflectors) {
        double d = 0, b = 0;
        (void)InvPosComputation(origin, r.position, &d, &b);
        const int j0 = static_cast<int>(d / cellNm);
        if (j0 >= samples) continue;
        // Brings the bearing into 0..2 pi, as the fractional direction index below counts
        // clockwise from north.
        if (b < 0) b += kTwoPi;
        const double k0 = b / kTwoPi * directions;
        // One direction more than the beam needs, since the loop is centred on the rounded index
        // while the gain is measured from the exact one. Directions outside the beam get a gain of
        // 0 and are passed over.
        const int reach = static_cast<int>(std::ceil(beamDirections)) + 1;
        for (int dk = -reach; dk <= reach; ++dk) {
            const int kk = static_cast<int>(std::lround(k0)) + dk;
            const double gain = beamGain(kk - k0, beamDirections);
            if (gain <= 0) continue;
            // The remainder of a negative number is negative in C++, so the second step is needed:
            // with 2048 directions, -3 becomes 2045.
            const int k = ((kk % directions) + directions) % directions;
            std::uint8_t* levels = &pic->level[static_cast<std::size_t>(k) * samples];
            const std::uint8_t v = toLevel(r.strength * gain);
            // The stronger echo wins where reflectors and land meet. Adding them could run past
            // the range of a byte.
            for (int j = j0; j < std::min(samples, j0 + pulseCells); ++j) levels[j] = std::max(levels[j], v);
        }
    }
    return pic;
}

}  // namespace

SimulatedRadar::SimulatedRadar() : SimulatedRadar(Settings{}) {}

SimulatedRadar::SimulatedRadar(const Settings& settings) : m_settings(settings), m_hosts{"RADAR", "RADAR1"}
{
    // The rest of the class relies on the limits set here: whole angle steps, one to 1024 samples,
    // a range sample count that fits the callback's 16 bits, and a positive turning rate, since
    // sendSweeps divides by it.
    m_settings.sweepsPerTurn = validSweepsPerTurn(m_settings.sweepsPerTurn);
    m_settings.sampleCount = std::clamp(m_settings.sampleCount, 1, kMaxSamples);
    m_settings.rangeSamples = std::clamp(m_settings.rangeSamples, 0, 0xFFFF);
    if (!RangeForCode(m_settings.rangeCode, m_settings.sampleCount)) m_settings.rangeCode = 7;
    // Written as a negated comparison so that a value that is not a number is replaced too.
    if (!(m_settings.turnsPerMinute > 0)) m_settings.turnsPerMinute = 24.0;
    m_random = (static_cast<std::uint64_t>(m_settings.seed) << 1) | 1;
}

// The thread uses the members of this object, and destroying a std::thread that is still joinable
// ends the program, so it is joined first.
SimulatedRadar::~SimulatedRadar() { stopThread(); }

// --- the set -------------------------------------------------------------------------------------------------

void SimulatedRadar::SetScene(std::shared_ptr<const SimScene> scene)
{
    std::lock_guard lock(m_mutex);
    m_scene = std::move(scene);
    // The new version number makes startTurn rebuild the picture at the start of the next turn; a
    // turn under way keeps its old land.
    ++m_sceneVersion;
    m_targets = m_scene ? m_scene->targets : std::vector<SimTarget>{};
    m_targetsTime = m_time;
}

void SimulatedRadar::SetTargets(std::vector<SimTarget> targets)
{
    std::lock_guard lock(m_mutex);
    m_targets = std::move(targets);
    // The positions count as valid at this simulated time. m_time moves only as sweeps are sent,
    // so targets stand still while the set is not sending.
    m_targetsTime = m_time;
}

void SimulatedRadar::SetOwnShip(const SimOwnShip& ship)
{
    // The position and heading are taken up by startTurn, so a change shows from the next turn on
    // and a turn under way is not bent.
    std::lock_guard lock(m_mutex);
    m_ship = ship;
}

SimOwnShip SimulatedRadar::OwnShip() const
{
    std::lock_guard lock(m_mutex);
    return m_ship;
}

bool SimulatedRadar::SetRangeCode(int code)
{
    std::lock_guard lock(m_mutex);
    // Whether a code is valid depends on the sample count too. A refused code leaves the range as
    // it was.
    if (!RangeForCode(code, m_settings.sampleCount)) return false;
    m_settings.rangeCode = code;
    return true;
}

int SimulatedRadar::RangeCode() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.rangeCode;
}

double SimulatedRadar::ExtentNm() const
{
    std::lock_guard lock(m_mutex);
    const double range = RangeForCode(m_settings.rangeCode, m_settings.sampleCount).value_or(3.0);
    // The range covers only the range samples, while the sweep may run on beyond it: 3 NM over 496
    // samples with 512 samples sent reaches about 3.1 NM. A range sample count of 0 is taken as
    // 496.
    return range / (m_settings.rangeSamples > 0 ? m_settings.rangeSamples : 496) * m_settings.sampleCount;
}

void SimulatedRadar::SetSampleLayout(int sampleCount, int rangeSamples)
{
    std::lock_guard lock(m_mutex);
    m_settings.sampleCount = std::clamp(sampleCount, 1, kMaxSamples);
    m_settings.rangeSamples = std::clamp(rangeSamples, 0, 0xFFFF);
}

void SimulatedRadar::SetSensorHosts(std::vector<std::string> hosts)
{
    std::lock_guard lock(m_mutex);
    // The selected source is left alone. If its name is not in the new list, sendingLocked stops
    // the sweeps, and they resume once the name is listed again.
    m_hosts = std::move(hosts);
}

void SimulatedRadar::SetConnected(bool connected)
{
    std::lock_guard lock(m_mutex);
    m_connected = connected;
}

void SimulatedRadar::SetTransmitting(bool transmitting)
{
    std::lock_guard lock(m_mutex);
    m_transmitting = transmitting;
}

bool SimulatedRadar::Transmitting() const
{
    std::lock_guard lock(m_mutex);
    return m_transmitting;
}

bool SimulatedRadar::sendingLocked() const
{
    // The caller must hold m_mutex. The answer holds only while that lock is kept, so sendSweeps
    // asks again before every sweep.
    if (!m_moduleUp || !m_echo || !m_connected || !m_transmitting || m_source.empty()) return false;
    return std::find(m_hosts.begin(), m_hosts.end(), m_source) != m_hosts.end();
}

bool SimulatedRadar::Sending() const
{
    std::lock_guard lock(m_mutex);
    return sendingLocked();
}

std::string SimulatedRadar::SelectedSource() const
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

std::string SimulatedRadar::NodeName() const
{
    std::lock_guard lock(m_mutex);
    return m_nodeName;
}

std::array<std::uint8_t, 4> SimulatedRadar::NetworkAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_address;
}

std::array<std::uint8_t, 4> SimulatedRadar::NetworkMask() const
{
    std::lock_guard lock(m_mutex);
    return m_mask;
}

// --- test hooks ----------------------------------------------------------------------------------------------

void SimulatedRadar::FailCall(RadarCall call, std::int32_t result)
{
    std::lock_guard lock(m_mutex);
    // Drops an earlier entry for the same call, because enter returns the first match and the new
    // result would otherwise be hidden. The failure stays in force until ClearFailures or another
    // FailCall for that call.
    std::erase_if(m_failures, [call](const auto& f) { return f.first == call; });
    m_failures.emplace_back(call, result);
}

void SimulatedRadar::ClearFailures()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

std::vector<LoggedCall> SimulatedRadar::CallLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void SimulatedRadar::ClearCallLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// First step of the library calls. It logs the call even when a failure is planned, then returns
// the planned result; callers that change state do so only after a 0, so a failed call leaves
// nothing behind but its log entry.
std::int32_t SimulatedRadar::enter(RadarCall call, std::string text, std::int32_t value)
{
    // m_mutex held by the caller.
    m_log.push_back({call, std::move(text), value});
    for (const auto& f : m_failures)
        if (f.first == call) return f.second;
    return 0;
}

int SimulatedRadar::DeliverSweeps(int count) { return sendSweeps(count); }

int SimulatedRadar::DeliverTurn()
{
    int n = 0;
    {
        std::lock_guard lock(m_mutex);
        // Counts only what is left of the current turn: at sweep 2000 of 2048 that is 48, at sweep
        // 0 a full turn. The lock is released before sending, because sendSweeps takes m_mutex
        // itself, after m_sendMutex.
        n = m_settings.sweepsPerTurn - m_sweepIndex;
    }
    return sendSweeps(n);
}

std::vector<std::uint8_t> SimulatedRadar::PeekSweep(int relativeAngle)
{
    std::lock_guard lock(m_mutex);
    // Prepares the turn as sendSweeps would. Neither the simulated time, the sweep index nor the
    // random state moves, so peeking does not alter the noise of the sweeps sent later.
    if (m_sweepIndex == 0) startTurn();
    std::vector<std::uint8_t> out;
    buildSweep(((relativeAngle % kAngleSteps) + kAngleSteps) % kAngleSteps, out, false);
    return out;
}

// --- sweeps --------------------------------------------------------------------------------------------------

void SimulatedRadar::startTurn()
{
    const double rangeNm = RangeForCode(m_settings.rangeCode, m_settings.sampleCount).value_or(3.0);
    const double cellNm = rangeNm / (m_settings.rangeSamples > 0 ? m_settings.rangeSamples : 496);
    const int n = m_settings.sweepsPerTurn;
    // The exact comparison of the cell sizes is intended to hold: both come from the same formula,
    // so they differ only when range or layout has changed.
    bool rebuild = !m_picture || m_picture->sceneVersion != m_sceneVersion || m_picture->directions != n ||
                   m_picture->samples != m_settings.sampleCount || m_picture->cellNm != cellNm;
    if (!rebuild) {
        double moved = 0;
        (void)InvPosComputation(m_picture->origin, m_ship.position, &moved, nullptr);
        // A move smaller than one raster cell would hardly change the picture, and rebuilding
        // means painting and tracing all of it again.
        rebuild = moved >= m_picture->rasterCellNm;
    }
    if (rebuild) {
        m_picture = makePicture(m_scene.get(), m_ship.position, n, m_settings.sampleCount, cellNm, m_settings.beamWidthDeg,
                                m_settings.pulseLengthMetres);
        m_picture->sceneVersion = m_sceneVersion;
        ++m_polarRebuilds;
    }
    // Heading of the turn as the angle offset: the sweeps' angles are relative to the ship's head.
    double heading = std::fmod(m_ship.headingDeg, 360.0);
    if (!std::isfinite(heading)) heading = 0;
    if (heading < 0) heading += 360.0;
    // A heading of -10 was turned into 350 above and gives 7964 steps. The remainder is needed
    // because 359.99 rounds up to 8192, which must become 0.
    m_turnHeadingSteps = static_cast<int>(std::lround(heading / 360.0 * kAngleSteps)) % kAngleSteps;

    // Targets where they are at the start of the turn (2.5 s at 24 turns a minute).
    m_targetEchoes.clear();
    {
        // Each turn computes from the position last set and the whole time since then, so rounding
        // does not build up from turn to turn. At 12 knots a target moves about 0.008 NM in 2.5 s.
        const double elapsedH = std::max(0.0, m_time - m_targetsTime) / 3600.0;
        const double beamSteps = m_settings.beamWidthDeg / 360.0 * kAngleSteps;
        for (const SimTarget& t : m_targets) {
            GeoPoint now = t.position;
            if (t.speedKnots > 0 && elapsedH > 0)
                (void)RL_DirPosComputation(t.position, &now, deg2rad(t.courseDeg), t.speedKnots * elapsedH);
            double d = 0, b = 0;
            (void)InvPosComputation(m_ship.position, now, &d, &b);
            if (d > cellNm * m_settings.sampleCount) continue;
            if (b < 0) b += kTwoPi;
            // Half the angle the target's length fills, in angle steps: 200 m seen from 1 NM gives
            // about 70 steps. The length is taken as lying across the line of sight, whatever the
            // course.
            const double sizeSteps = d > 0 ? std::atan2(t.lengthMetres / 2.0, d * kMetresPerNm) / kTwoPi * kAngleSteps : 0;
            m_targetEchoes.push_back({b / kTwoPi * kAngleSteps, d, beamSteps + sizeSteps, t.strength});
        }
    }
}

void SimulatedRadar::buildSweep(int relativeAngle, std::vector<std::uint8_t>& out, bool advanceRandom)
{
    const int samples = m_settings.sampleCount;
    out.assign(static_cast<std::size_t>(samples), 0);
    // The sweep angle counts from the ship's head while the picture and the target bearings count
    // from north, so the heading is added and wrapped at 8192.
    const int trueAngle = (relativeAngle + m_turnHeadingSteps) % kAngleSteps;
    const double cellNm = m_picture ? m_picture->cellNm : 0.003;
    const std::uint8_t* shadow = nullptr;
    // A changed sample count takes effect at once, but the picture is rebuilt only at the next
    // turn. Until then its rows have another length and must not be copied.
    if (m_picture && m_picture->samples == samples) {
        const int k = static_cast<int>(static_cast<std::int64_t>(trueAngle) * m_picture->directions / kAngleSteps);
        std::memcpy(out.data(), &m_picture->level[static_cast<std::size_t>(k) * samples], static_cast<std::size_t>(samples));
        shadow = &m_picture->shadow[static_cast<std::size_t>(k) * samples];
    }
    // Targets within the beam.
    const double beamSteps = m_settings.beamWidthDeg / 360.0 * kAngleSteps;
    const int pulseCells = std::max(1, static_cast<int>(std::lround(m_settings.pulseLengthMetres / kMetresPerNm / cellNm)));
    for (const TargetEcho& e : m_targetEchoes) {
        double off = trueAngle - e.bearingSteps;
        // Takes the shorter way round the circle: a true angle of 10 against a bearing of 8190
        // gives -8180, which becomes 12 steps.
        if (off > kAngleSteps / 2.0) off -= kAngleSteps;
        if (off < -kAngleSteps / 2.0) off += kAngleSteps;
        if (std::abs(off) > e.halfWidthSteps) continue;
        // Inside its own length the target returns fully; the beam's edge falls off beyond it.
        const double edge = std::max(0.0, std::abs(off) - (e.halfWidthSteps - beamSteps));
        const double gain = beamGain(edge, beamSteps);
        const int j0 = static_cast<int>(e.rangeNm / cellNm);
        const std::uint8_t v = toLevel(e.strength * gain);
        for (int j = std::max(0, j0); j < std::min(samples, j0 + pulseCells); ++j) out[static_cast<std::size_t>(j)] =
            std::max(out[static_cast<std::size_t>(j)], v);
    }
    // Sea clutter near the ship (none in the shadow of land) and receiver noise.
    std::uint64_t random = m_random;
    const double clutterRange = std::max(1e-6, m_settings.clutterRangeNm);
    // Stops at six decay lengths, where the mean clutter has fallen to about a quarter of a
    // percent of its level.
    const int clutterCells = std::min(samples, static_cast<int>(clutterRange * 6.0 / cellNm) + 1);
    for (int j = 0; j < samples; ++j) {
        double v = m_settings.noiseLevel * uniform01(random);
        if (j < clutterCells && !(shadow && shadow[j])) {
            const double r = (j + 0.5) * cellNm;
            // The logarithm of 0 is infinite, hence the floor. The negative logarithm of a uniform
            // number has a mean of 1 and occasional high peaks, which gives the clutter its
            // spikes.
            const double u = std::max(1e-12, uniform01(random));
            v = std::max(v, m_settings.clutterLevel * std::exp(-r / clutterRange) * -std::log(u));
        }
        // Clutter and noise only show where they are stronger than the echo already there, so they
        // never weaken land or targets.
        if (v > out[static_cast<std::size_t>(j)]) out[static_cast<std::size_t>(j)] = toLevel(v);
    }
    // The loop drew from a copy of the state, so only a sweep that is really sent moves the
    // sequence on.
    if (advanceRandom) m_random = random;
}

int SimulatedRadar::sendSweeps(int count)
{
    int sent = 0;
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < count; ++i) {
        // Taken anew for each sweep so that another sender or RmEndModule can get in between. It
        // is held during the callback, so a callback must not call DeliverSweeps, DeliverTurn or
        // RmEndModule, which need it too.
        std::lock_guard send(m_sendMutex);
        EchoCallback echo = nullptr;
        std::uint16_t angle = 0, offset = 0, code = 0, rangeSamples = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!sendingLocked()) break;
            if (m_sweepIndex == 0) startTurn();
            // With 2048 sweeps a turn the step is 4, and the relative angles run 0, 4, 8 up to
            // 8188.
            const int step = kAngleSteps / m_settings.sweepsPerTurn;
            const int relative = m_sweepIndex * step;
            buildSweep(relative, samples, true);
            echo = m_echo;
            angle = static_cast<std::uint16_t>(relative);
            offset = static_cast<std::uint16_t>(m_turnHeadingSteps);
            code = static_cast<std::uint16_t>(m_settings.rangeCode);
            rangeSamples = static_cast<std::uint16_t>(m_settings.rangeSamples);
            // Simulated time follows the sweeps, not the clock: at 24 turns a minute and 2048
            // sweeps each one adds about 1.2 ms. Sweeps requested by hand thus move the targets
            // just as the thread's do.
            m_time += 60.0 / m_settings.turnsPerMinute / m_settings.sweepsPerTurn;
            if (++m_sweepIndex >= m_settings.sweepsPerTurn) m_sweepIndex = 0;
        }
        // Called without m_mutex, so the callback may use calls such as RmcGetTxStby. The samples
        // lie in a local buffer that the next sweep overwrites; a receiver must copy what it wants
        // to keep.
        echo(0, 0, samples.data(), static_cast<std::uint16_t>(samples.size()), rangeSamples, code, angle, offset, 0);
        ++m_sweepsSent;
        ++sent;
    }
    return sent;
}

void SimulatedRadar::startThread()
{
    std::lock_guard t(m_threadMutex);
    // A second RmInitialModule finds the thread running and leaves it alone.
    if (m_thread.joinable()) return;
    {
        std::lock_guard w(m_wakeMutex);
        m_stop = false;
    }
    m_thread = std::thread([this] { threadBody(); });
}

void SimulatedRadar::stopThread()
{
    // Callers must hold neither m_mutex nor m_sendMutex, because the thread may need both to
    // finish its round before it can be joined.
    std::lock_guard t(m_threadMutex);
    if (!m_thread.joinable()) return;
    {
        // Setting the flag under the mutex of the wait keeps the wake-up from falling between the
        // thread's test of the flag and its going to sleep.
        std::lock_guard w(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SimulatedRadar::threadBody()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kTick = std::chrono::milliseconds(10);
    auto base = Clock::now();
    std::uint64_t sentSinceBase = 0;
    for (;;) {
        {
            std::unique_lock w(m_wakeMutex);
            if (m_wake.wait_for(w, kTick, [this] { return m_stop; })) return;
        }
        double sweepsPerSecond = 0;
        bool sending = false;
        {
            std::lock_guard lock(m_mutex);
            sweepsPerSecond = m_settings.turnsPerMinute / 60.0 * m_settings.sweepsPerTurn;
            sending = sendingLocked();
        }
        const auto now = Clock::now();
        if (!sending) {
            // While nothing is sent the clock starts again at every tick, so the time spent in
            // standby is not made up with a burst of sweeps.
            base = now;
            sentSinceBase = 0;
            continue;
        }
        // Counting from a fixed start avoids drift: what one tick sends too little, the next makes
        // up. At 24 turns a minute and 2048 sweeps, 819.2 fall due each second, about 8 per tick.
        const double elapsed = std::chrono::duration<double>(now - base).count();
        const auto due = static_cast<std::uint64_t>(elapsed * sweepsPerSecond);
        // A set that fell far behind (a busy machine) drops the sweeps it missed instead of racing to catch up.
        const std::uint64_t limit = static_cast<std::uint64_t>(sweepsPerSecond) / 2 + 1;
        std::uint64_t want = due > sentSinceBase ? due - sentSinceBase : 0;
        // The limit is about half a second of sweeps. After a stall of 2 s at 819.2 a second, 1638
        // are due and the limit is 410, so 1228 are booked as sent and dropped.
        if (want > limit) {
            sentSinceBase += want - limit;
            want = limit;
        }
        // Adds the number really sent, which is smaller than asked for when sending stops midway.
        sentSinceBase += static_cast<std::uint64_t>(sendSweeps(static_cast<int>(want)));
    }
}

// --- RadarLibrary --------------------------------------------------------------------------------------------

std::int32_t SimulatedRadar::InitialITRON()
{
    std::lock_guard lock(m_mutex);
    return enter(RadarCall::InitialITRON);
}

std::int32_t SimulatedRadar::NcSetNetworkIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    std::lock_guard lock(m_mutex);
    const std::string text = std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
    if (const std::int32_t r = enter(RadarCall::NcSetNetworkIpAddress, text); r != 0) return r;
    m_address = {a, b, c, d};
    return 0;
}

std::int32_t SimulatedRadar::NcSetNetworkSubnetMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    std::lock_guard lock(m_mutex);
    const std::string text = std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
    if (const std::int32_t r = enter(RadarCall::NcSetNetworkSubnetMask, text); r != 0) return r;
    m_mask = {a, b, c, d};
    return 0;
}

std::int32_t SimulatedRadar::NcInitialNavnetCommon(const NameBuffer& nodeName, const ParameterBlock& parameters)
{
    std::lock_guard lock(m_mutex);
    std::int32_t first = 0;
    // Copies the first four bytes for the log, in the machine's own byte order; memcpy is used
    // because a byte array need not be aligned for an integer.
    std::memcpy(&first, parameters.data(), sizeof first);
    if (const std::int32_t r = enter(RadarCall::NcInitialNavnetCommon, FromNameBuffer(nodeName), first); r != 0) return r;
    m_nodeName = FromNameBuffer(nodeName);
    // RmInitialModule refuses to start until this is set.
    m_networkUp = true;
    return 0;
}

std::int32_t SimulatedRadar::NcEndNavnetCommon(std::int32_t)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::NcEndNavnetCommon); r != 0) return r;
    m_networkUp = false;
    return 0;
}

std::int32_t SimulatedRadar::RmSetCommandCallbackFunc(CommandCallback)
{
    std::lock_guard lock(m_mutex);
    return enter(RadarCall::RmSetCommandCallbackFunc);
}

std::int32_t SimulatedRadar::RmSetCycleCallbackFunc(CycleCallback)
{
    std::lock_guard lock(m_mutex);
    return enter(RadarCall::RmSetCycleCallbackFunc);
}

std::int32_t SimulatedRadar::RmSetEchoCallbackFunc(EchoCallback callback)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::RmSetEchoCallbackFunc); r != 0) return r;
    // A null callback is accepted and stops the sweeps, as sendingLocked requires one.
    m_echo = callback;
    return 0;
}

std::int32_t SimulatedRadar::RmSetServerClientMode(std::int32_t mode)
{
    std::lock_guard lock(m_mutex);
    return enter(RadarCall::RmSetServerClientMode, {}, mode);
}

std::int32_t SimulatedRadar::RmInitialModule(NameBuffer&, std::int32_t)
{
    bool start = false;
    {
        std::lock_guard lock(m_mutex);
        if (const std::int32_t r = enter(RadarCall::RmInitialModule); r != 0) return r;
        if (!m_networkUp) return kNotInitialised;
        m_moduleUp = true;
        // The first sweep after the start opens a new turn, which makes startTurn run before
        // anything is built.
        m_sweepIndex = 0;
        start = m_settings.ownThread;
    }
    // Runs after m_mutex is released. stopThread holds the thread mutex while it joins a thread
    // that may be waiting for m_mutex, so waiting for the thread mutex with m_mutex held could
    // lock up all three. Without a thread of its own, the object sends only through DeliverSweeps
    // and DeliverTurn.
    if (start) startThread();
    return 0;
}

std::int32_t SimulatedRadar::RmSetEchoSweepTotal(std::int32_t total)
{
    std::lock_guard lock(m_mutex);
    // The total goes into the log only; the number of sweeps a turn comes from the settings.
    return enter(RadarCall::RmSetEchoSweepTotal, {}, total);
}

std::int32_t SimulatedRadar::RmSetEchoInterpolationFunc(std::int32_t on)
{
    std::lock_guard lock(m_mutex);
    return enter(RadarCall::RmSetEchoInterpolationFunc, {}, on);
}

std::int32_t SimulatedRadar::RmSetRadarSource(std::int32_t mode, const NameBuffer& name, std::int32_t)
{
    std::lock_guard lock(m_mutex);
    const std::string text = FromNameBuffer(name);
    if (const std::int32_t r = enter(RadarCall::RmSetRadarSource, text, mode); r != 0) return r;
    if (!m_moduleUp) return kNotInitialised;
    if (mode == 1) {
        m_source.clear();
        return 0;
    }
    // Any mode other than 1 selects by exact name. An unknown name is refused before anything
    // changes, so the earlier source stays selected.
    if (std::find(m_hosts.begin(), m_hosts.end(), text) == m_hosts.end()) return kBadArgument;
    m_source = text;
    m_sweepIndex = 0;
    return 0;
}

std::int32_t SimulatedRadar::RmGetSensorHostCount(std::int32_t* count)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::RmGetSensorHostCount); r != 0) return r;
    if (!m_moduleUp) return kNotInitialised;
    if (!count) return kBadArgument;
    *count = static_cast<std::int32_t>(m_hosts.size());
    return 0;
}

std::int32_t SimulatedRadar::RmGetSensorHostName(std::int32_t index, NameBuffer& name)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::RmGetSensorHostName, {}, index); r != 0) return r;
    if (!m_moduleUp) return kNotInitialised;
    if (index < 0 || index >= static_cast<std::int32_t>(m_hosts.size())) return kBadArgument;
    name = ToNameBuffer(m_hosts[static_cast<std::size_t>(index)]);
    return 0;
}

std::int32_t SimulatedRadar::RmGetConnectionEx(std::int32_t* connectionCount, std::int32_t)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::RmGetConnectionEx); r != 0) return r;
    if (!m_moduleUp) return kNotInitialised;
    if (!connectionCount) return kBadArgument;
    *connectionCount = m_connected ? 1 : 0;
    return 0;
}

std::int32_t SimulatedRadar::RmcGetTxStby(std::int32_t radar, std::int16_t* state, std::int32_t*, std::int32_t*, std::int32_t*)
{
    std::lock_guard lock(m_mutex);
    if (const std::int32_t r = enter(RadarCall::RmcGetTxStby, {}, radar); r != 0) return r;
    // A set that is not connected has no state to report, so it answers like a module that is not
    // up and leaves the outputs untouched.
    if (!m_moduleUp || !m_connected) return kNotInitialised;
    if (!state) return kBadArgument;
    *state = m_transmitting ? kTransmitting : kStandby;
    return 0;
}

std::int32_t SimulatedRadar::RmEndModule(std::int32_t)
{
    {
        std::lock_guard lock(m_mutex);
        if (const std::int32_t r = enter(RadarCall::RmEndModule); r != 0) return r;
        // Clearing these first makes sendingLocked false, so no new sweep begins while the thread
        // is being stopped. The network stays marked as up, so RmInitialModule can follow
        // directly, but the echo callback and the source must be set again.
        m_moduleUp = false;
        m_echo = nullptr;
        m_source.clear();
    }
    // m_mutex has been released by now, since the thread needs it to finish its current round and
    // the join would otherwise wait for ever.
    stopThread();
    // A sweep sent on another caller's thread finishes before the module counts as ended.
    std::lock_guard send(m_sendMutex);
    return 0;
}

}  // namespace orveld::radar
