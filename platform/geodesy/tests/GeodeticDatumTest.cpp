/*
 * Checks the datum names and the corrections to WGS 84, given in seconds of arc for positions in
 * radians. WGS 72 is held to values worked out from its own formula. For four local datums an
 * independent reference turns the position into earth-centred metres with toEcef, adds the three
 * shifts and comes back with fromEcef; the change in angle must match CalcCorrections.
 */
#include "platform/geodesy/GeodeticDatum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

namespace orveld {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kSecondsPerRadian = 180.0 * 3600.0 / std::numbers::pi;

TEST(GeodeticDatum, NamesOfAllTypes)
{
    EXPECT_STREQ(GetGeodeticDatumTypeName(1), "WGS 72");
    EXPECT_STREQ(GetGeodeticDatumTypeName(2), "WGS 84");
    EXPECT_STREQ(GetGeodeticDatumTypeName(0), "");
    EXPECT_STREQ(GetGeodeticDatumTypeName(132), "");
    EXPECT_STREQ(GetGeodeticDatumTypeName(-5), "");
    // A set drops repeats, so its size equals the type count only if no two types share a name.
    std::set<std::string> names;
    for (int t = 1; t <= kGeodeticDatumTypeCount; ++t) {
        const std::string name = GetGeodeticDatumTypeName(t);
        EXPECT_FALSE(name.empty()) << "type " << t;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kGeodeticDatumTypeCount)) << "every list item names its own datum";
}

TEST(GeodeticDatum, Wgs84ShiftsNothing)
{
    // Starting from 99 shows that the zeros are written, not left over.
    double lat = 99, lon = 99;
    EXPECT_EQ(CalcCorrections(kDatumTypeWgs84, 59 * kRad, 10 * kRad, &lat, &lon), 0);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
}

TEST(GeodeticDatum, Wgs72ByTheReportsFormula)
{
    struct Case {
        double latDeg;
        double latSeconds;
    };
    // 4.5 cos(phi) / (6378135 sin 1") + 0.3121057e-7 sin(2 phi) / sin 1".
    const Case cases[] = {{0.0, 0.145527}, {45.0, 0.109341}, {-45.0, 0.096466}, {90.0, 0.0}};
    // At 45 degrees the two terms are 0.102903 and 0.006438, which add up to 0.109341; at -45 the
    // second changes sign and gives 0.096466. The pair thus shows up a lost sign of the latitude.
    for (const Case& c : cases) {
        double lat = 0, lon = 0;
        ASSERT_EQ(CalcCorrections_WGS72_WGS84(c.latDeg * kRad, 0.3, &lat, &lon), 0);
        EXPECT_NEAR(lat, c.latSeconds, 2e-6) << c.latDeg;
        EXPECT_DOUBLE_EQ(lon, 0.554);
        // Type 1 through the general call gives the same.
        double lat1 = 0, lon1 = 0;
        ASSERT_EQ(CalcCorrections(kDatumTypeWgs72, c.latDeg * kRad, 0.3, &lat1, &lon1), 0);
        EXPECT_DOUBLE_EQ(lat1, lat);
        EXPECT_DOUBLE_EQ(lon1, lon);
    }
}

TEST(GeodeticDatum, RefusesUnknownTypesAndBrokenPositions)
{
    double lat = 5, lon = 5;
    EXPECT_EQ(CalcCorrections(0, 0.1, 0.1, &lat, &lon), 1);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(CalcCorrections(132, 0.1, 0.1, &lat, &lon), 1);
    EXPECT_EQ(CalcCorrections(40, std::numeric_limits<double>::quiet_NaN(), 0.1, &lat, &lon), 1);
    EXPECT_EQ(CalcCorrections_WGS72_WGS84(0.1, std::numeric_limits<double>::infinity(), &lat, &lon), 1);
    EXPECT_EQ(CalcCorrections(40, 0.1, 0.1, nullptr, nullptr), 0) << "outs may be null";
}

// An independent reference: the three-parameter shift done exactly through earth-centred coordinates
// (geodetic to ECEF on the local ellipsoid, shift, ECEF to geodetic on WGS 84 by iteration).
struct Shape {
    // Semi-major axis in metres and inverse flattening.
    double a, invF;
};

// The point is taken at height 0, as in the corrections under test. n is the radius of curvature
// in the prime vertical; z takes the factor 1 - e2 because the ellipsoid is flattened along the
// axis.
void toEcef(Shape s, double phi, double lam, double& x, double& y, double& z)
{
    const double f = 1 / s.invF, e2 = f * (2 - f);
    const double n = s.a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    x = n * std::cos(phi) * std::cos(lam);
    y = n * std::cos(phi) * std::sin(lam);
    z = n * (1 - e2) * std::sin(phi);
}

void fromEcef(Shape s, double x, double y, double z, double& phi, double& lam)
{
    const double f = 1 / s.invF, e2 = f * (2 - f);
    lam = std::atan2(y, x);
    const double p = std::hypot(x, y);
    // This first value is exact for a point at height 0. The shift leaves the point above or below
    // WGS 84, so the loop refines height and latitude in turn.
    phi = std::atan2(z, p * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double n = s.a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        // Dividing by cos(phi) loses its digits near the poles, so keep test positions well away
        // from them.
        const double h = p / std::cos(phi) - n;
        phi = std::atan2(z, p * (1 - e2 * n / (n + h)));
    }
}

TEST(GeodeticDatum, MolodenskyAgreesWithTheGeocentricShift)
{
    struct Case {
        int type;
        Shape local;
        double dx, dy, dz;
        double latDeg, lonDeg;
    };
    const Shape wgs84{6378137.0, 298.257223563};
    // Types are found by name, so the test does not depend on their order in the list. 0 means not
    // found, as the search starts at 3.
    int tEuropean = 0, tOsgb = 0, tTokyo = 0, tNad27 = 0;
    for (int t = 3; t <= kGeodeticDatumTypeCount; ++t) {
        const std::string n = GetGeodeticDatumTypeName(t);
        if (n == "European 1950 (mean)") tEuropean = t;
        if (n == "Ordnance Survey of Great Britain 1936") tOsgb = t;
        if (n == "Tokyo (mean)") tTokyo = t;
        if (n == "North American 1927 (CONUS)") tNad27 = t;
    }
    ASSERT_TRUE(tEuropean && tOsgb && tTokyo && tNad27);
    // The last case puts European 1950 far outside Europe, since only the formula is compared; it
    // is the one case with a negative latitude.
    const Case cases[] = {
        {tEuropean, {6378388.0, 297.0}, -87, -98, -121, 55.5, 10.2},
        {tOsgb, {6377563.396, 299.3249646}, 375, -111, 431, 51.48, -0.01},
        {tTokyo, {6377397.155, 299.1528128}, -148, 507, 685, 35.6, 139.7},
        {tNad27, {6378206.4, 294.9786982}, -8, 160, 176, 29.9, -90.1},
        {tEuropean, {6378388.0, 297.0}, -87, -98, -121, -33.0, -70.0},
    };
    for (const Case& c : cases) {
        const double phi = c.latDeg * kRad, lam = c.lonDeg * kRad;
        double x, y, z;
        toEcef(c.local, phi, lam, x, y, z);
        double phi84, lam84;
        fromEcef(wgs84, x + c.dx, y + c.dy, z + c.dz, phi84, lam84);
        double dLat = 0, dLon = 0;
        ASSERT_EQ(CalcCorrections(c.type, phi, lam, &dLat, &dLon), 0);
        // Molodensky at height 0 stays within a few centimetres (0.002") of the exact shift.
        EXPECT_NEAR(dLat, (phi84 - phi) * kSecondsPerRadian, 0.005) << GetGeodeticDatumTypeName(c.type);
        // 0.005" of longitude is about 15 cm on the ground at the equator and less toward the
        // poles.
        EXPECT_NEAR(dLon, (lam84 - lam) * kSecondsPerRadian, 0.005) << GetGeodeticDatumTypeName(c.type);
        // And it is a real shift, not nothing.
        EXPECT_GT(std::fabs(dLat) + std::fabs(dLon), 0.5);
    }
}

}  // namespace
}  // namespace orveld
