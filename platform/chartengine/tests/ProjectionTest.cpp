#include <gtest/gtest.h>

#include <cmath>

#include "platform/chartengine/GeoProjection.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {
std::int32_t nrm(double deg) { return static_cast<std::int32_t>(std::lround(deg * kNrmPerDegree)); }
constexpr double kMetresPerDegreeEquator = 6378137.0 * 3.14159265358979323846 / 180.0;
}  // namespace

TEST(GeoProjection, CentreIsTheOriginAndScaleHoldsAtTheCentre)
{
    struct Case {
        double lat;
    };
    for (double lat : {0.0, 45.0, -60.0}) {
        GeoProjection p;
        ASSERT_EQ(p.SetInit({10000, nrm(10.0), nrm(lat), 2000, 2000, 1000.0, 1000.0}), com::S_OK);
        const auto c = p.GeoToPlane({nrm(10.0), nrm(lat)});
        EXPECT_NEAR(c.x, 0.0, 1e-6);
        EXPECT_NEAR(c.y, 0.0, 1e-6);
        // 1 km of the earth at 1:10000 with 1000 px/m is 100 px, east and north alike.
        const double dLon = 1000.0 / (kMetresPerDegreeEquator * std::cos(lat * 3.14159265358979323846 / 180));
        const auto e = p.GeoToPlane({nrm(10.0 + dLon), nrm(lat)});
        EXPECT_NEAR(e.x, 100.0, 0.1) << lat;
        const auto n = p.GeoToPlane({nrm(10.0), nrm(lat + 1000.0 / 111000.0)});
        EXPECT_NEAR(n.y, 100.0, 1.5) << lat;   // meridian degree length differs from the sphere by < 1 %
        EXPECT_GT(n.y, 0.0);                   // north is up
    }
}

TEST(GeoProjection, PointsAndRectanglesRoundTrip)
{
    GeoProjection p;
    ASSERT_EQ(p.SetInit({50000, nrm(-3.5), nrm(50.2), 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    for (const GeoPoint g : {GeoPoint{nrm(-3.5), nrm(50.2)}, GeoPoint{nrm(-3.3), nrm(50.0)}, GeoPoint{nrm(-4.0), nrm(50.9)}}) {
        const auto back = p.PlaneToGeo(p.GeoToPlane(g));
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, g.x, 2);
        EXPECT_NEAR(back->y, g.y, 2);
    }
    const GeoRect r{nrm(-3.6), nrm(50.1), nrm(-3.4), nrm(50.3)};
    const auto pr = p.GeoRectToPlane(r);
    EXPECT_LT(pr.x1, 0);
    EXPECT_GT(pr.x2, 0);
    EXPECT_LT(pr.y1, 0);
    EXPECT_GT(pr.y2, 0);
    const auto back = p.PlaneRectToGeo(pr);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->lon1, r.lon1, 2);
    EXPECT_NEAR(back->lat2, r.lat2, 2);
    EXPECT_EQ(p.DeviceRect().x2, 1000.0);
}

TEST(GeoProjection, AntimeridianAndInvalidSettings)
{
    GeoProjection p;
    EXPECT_FALSE(p.PlaneToGeo({0, 0}));
    ASSERT_EQ(p.SetInit({100000, nrm(179.9), 0, 2000, 2000, 1000.0, 1000.0}), com::S_OK);
    const auto east = p.GeoToPlane({nrm(-179.9), 0});   // 0.2 degrees east, across the antimeridian
    EXPECT_GT(east.x, 0.0);
    EXPECT_LT(east.x, 300.0);
    const auto back = p.PlaneToGeo(east);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, nrm(-179.9), 2);

    const TGeoProjectionInit bad[] = {
        {0, 0, 0, 2000, 2000, 1000, 1000}, {1000, 0, 0, 2000, 2000, 0, 1000}, {1000, 0, nrm(89.0), 2000, 2000, 1000, 1000}};
    for (const auto& b : bad) EXPECT_EQ(p.SetInit(b), com::E_INVALIDARG);
    EXPECT_EQ(p.GetInit().scale, 100000u);   // unchanged by refused settings
}

TEST(GeoViewport, RotationTurnsTheChartSoThatTheHeadingPointsUp)
{
    GeoViewport vp;
    vp.SetRotation(90.0);
    // With east up, north points left.
    const auto d = vp.PlaneToDevice({0, 100});
    EXPECT_NEAR(d.x, -100.0, 1e-9);
    EXPECT_NEAR(d.y, 0.0, 1e-9);
    const auto east = vp.PlaneToDevice({100, 0});
    EXPECT_NEAR(east.y, 100.0, 1e-9);
    const auto back = vp.DeviceToPlane(d);
    EXPECT_NEAR(back.x, 0.0, 1e-9);
    EXPECT_NEAR(back.y, 100.0, 1e-9);

    vp.SetRotationRadians(3.14159265358979323846 / 4);
    EXPECT_NEAR(vp.GetRotation(), 45.0, 1e-9);
    const auto r = vp.DeviceRectToPlane({-100, -100, 100, 100});
    EXPECT_NEAR(r.x2, 141.421356, 1e-5);
    EXPECT_NEAR(r.y1, -141.421356, 1e-5);
}
