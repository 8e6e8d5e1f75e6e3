/*
 * Turns ship dimensions into polar offsets and hull distances. The parameterless form takes the
 * host's inputs, runs the two-argument form and stores the finished result in one call. The source
 * antennas are filled first, since primary and secondary are picked from them; the other parts and
 * the outline are then measured from one reference antenna.
 */
#include "chartprogram/common/ReferencePointOffsets.h"

#include <cmath>

namespace orveld {
namespace {

constexpr double kNmPerMetre = 0.00054;

AntennaOffsetHost* g_host = nullptr;

// atan2 with both inputs zero taken as 0 (no direction).
double angleOf(double y, double x)
{
    // The test also catches negative zeros, for which atan2 could return pi.
    return (y == 0 && x == 0) ? 0.0 : std::atan2(y, x);
}

// Length and angle take separate arguments because callers flip signs for the angle only; bow 30
// and stbd 40 give 50 m, stored as 0.027 NM.
PolarOffset polar(double bow, double stbd, double angleY, double angleX)
{
    return PolarOffset{static_cast<float>(std::hypot(bow, stbd) * kNmPerMetre),
                       static_cast<float>(angleOf(angleY, angleX))};
}

// Source -1, like any index outside 0 to 2, yields a zero offset.
PolarOffset slotOrZero(const AntennaOffsets& o, std::int32_t index)
{
    return (index >= 0 && index <= 2) ? o.sourceAntenna[index] : PolarOffset{};
}

}  // namespace

void ComputeAntennaOffsets(const AntennaOffsetInputs& in, AntennaOffsets& out)
{
    const ShipData& s = in.ship;
    out = AntennaOffsets{};

    const int selBow = in.radarOneSelected ? s.radar_bow1 : s.radar_bow2;
    const int selStbd = in.radarOneSelected ? s.radar_stbd1 : s.radar_stbd2;
    const int othBow = in.radarOneSelected ? s.radar_bow2 : s.radar_bow1;
    const int othStbd = in.radarOneSelected ? s.radar_stbd2 : s.radar_stbd1;

    // Antennas from the conning position: angle atan2(stbd, bow).
    const int b1 = s.gps_bow1 - s.conn_bow, s1 = s.gps_stbd1 - s.conn_stbd;
    const int b2 = s.gps_bow2 - s.conn_bow, s2 = s.gps_stbd2 - s.conn_stbd;
    out.sourceAntenna[0] = polar(b1, s1, s1, b1);
    out.sourceAntenna[1] = polar(b2, s2, s2, b2);
    const std::int32_t base = in.deadReckoningBaseSensor;
    out.sourceAntenna[2] = (base == 0 || base == 1) ? out.sourceAntenna[base] : PolarOffset{};
    out.primary = slotOrZero(out, in.primarySource);
    out.secondary = slotOrZero(out, in.secondarySource);

    // Stays at the conning position when there is no source, or when dead reckoning has a base
    // sensor other than 0 or 1.
    int u = s.conn_bow, v = s.conn_stbd;   // the reference antenna
    if (in.primarySource == 0 || (in.primarySource == 2 && base == 0)) {
        u = s.gps_bow1;
        v = s.gps_stbd1;
    } else if (in.primarySource == 1 || (in.primarySource == 2 && base == 1)) {
        u = s.gps_bow2;
        v = s.gps_stbd2;
    }

    // The parts as seen from the reference antenna; each sign convention is the one its reader uses.
    out.transducer = polar(u - s.dpt_bow, v, -v, u - s.dpt_bow);
    out.selectedRadar = polar(u - selBow, v - selStbd, selStbd - v, u - selBow);
    out.otherRadar = polar(u - othBow, v - othStbd, othStbd - v, u - othBow);
    // Whole metres: a length of 101 gives 50.
    const int half = s.boat_length / 2;
    out.midship = polar(u - half, v, v, u - half);

    const float a = static_cast<float>(u);
    const float b = static_cast<float>(s.boat_length - u);
    // The two sides add up to the width: width 20 with v = 4 gives c = 6 and d = 14.
    const float c = s.boat_width * 0.5f - v;
    const float d = v + s.boat_width * 0.5f;
    out.hullToBowMetres = a;
    out.hullToSternMetres = b;
    out.hullToStarboardMetres = c;
    out.hullToPortMetres = d;

    // Negative when the antenna is less than a ship's width from the bow; atan2 then puts the
    // shoulders abaft it. With a = 50, c = 6 and d = 14 it is 30, so the starboard shoulder lies
    // hypot(6, 30), about 30.6 m, away.
    const double shoulder = double(a) - c - d;   // one ship's width aft of the bow
    const double stern = -double(b);
    auto corner = [](double distanceM, double angle) { return OutlinePoint{distanceM * kNmPerMetre, angle}; };
    out.outline[int(OutlineCorner::Bow)] = corner(a, angleOf((double(c) - d) * 0.5, a));
    out.outline[int(OutlineCorner::StarboardShoulder)] = corner(std::hypot(double(c), shoulder), angleOf(c, shoulder));
    out.outline[int(OutlineCorner::StarboardQuarter)] = corner(std::hypot(double(c), stern), angleOf(c, stern));
    // d counts positive to port, so the angle is negated.
    out.outline[int(OutlineCorner::PortQuarter)] = corner(std::hypot(double(d), stern), -angleOf(d, stern));
    out.outline[int(OutlineCorner::PortShoulder)] = corner(std::hypot(double(d), shoulder), -angleOf(d, shoulder));
}

void setAntennaOffsetHost(AntennaOffsetHost* host)
{
    g_host = host;
}

void ComputeAntennaOffsets()
{
    if (!g_host) return;
    AntennaOffsets offsets;
    ComputeAntennaOffsets(g_host->antennaOffsetInputs(), offsets);
    g_host->storeAntennaOffsets(offsets);
}

}  // namespace orveld
