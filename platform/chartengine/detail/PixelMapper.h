// Geographic positions to picture pixels as DrawContext::toPixel computes them, without a logarithm and a
// tangent per vertex: the Mercator ordinate is expanded in a Taylor series around the picture's centre
// latitude (to the fifth order, within 0.05 rad of the centre below 50 degrees of latitude and 0.02 rad up
// to 75 degrees, where the error stays below a hundredth of a pixel at any scale) and computed exactly
// beyond, and everywhere in high latitudes. The drawing of a picture maps every vertex through it.
//
// Thread safety: an immutable value; the context must outlive it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include <QPointF>

#include "platform/chartengine/Player.h"

namespace orveld::chartengine::detail {

class PixelMapper {
public:
    explicit PixelMapper(const DrawContext& ctx) : m_ctx(ctx)
    {
        const TGeoProjectionInit& init = ctx.projection.GetInit();
        m_centreLon = init.centreLon;
        m_lat0 = init.centreLat / kNrmPerDegree * kRad;
        const double absLat = std::fabs(m_lat0) / kRad;
        m_radius = absLat <= 50 ? 0.05 : absLat <= 75 ? 0.02 : -1;
        // Derivatives of the Mercator ordinate ln(tan(pi/4 + lat/2)): sec, sec tan, sec (2 tan^2 + 1) ...
        const double s = 1.0 / std::cos(m_lat0), t = std::tan(m_lat0);
        m_c = {s, s * t / 2.0, s * (2 * t * t + 1) / 6.0, (s * t * t * t + 5 * s * s * s * t) / 24.0,
               (s * t * t * t * t + 18 * s * s * s * t * t + 5 * s * s * s * s * s) / 120.0};
        // Plane units per radian of longitude and per radian of Mercator ordinate, from the projection itself.
        const auto step = static_cast<std::int32_t>(kNrmPerDegree / 100);
        m_kx = ctx.projection.GeoToPlane({init.centreLon + step, init.centreLat}).x / (step / kNrmPerDegree * kRad);
        m_ky = ctx.projection.GeoToPlane({init.centreLon, init.centreLat + step}).y / series(step / kNrmPerDegree * kRad);
        const PlanePoint unitX = ctx.viewport.PlaneToDevice({1, 0});
        const PlanePoint unitY = ctx.viewport.PlaneToDevice({0, 1});
        m_xx = unitX.x;
        m_xy = unitX.y;
        m_yx = unitY.x;
        m_yy = unitY.y;
        m_w2 = ctx.size.width() / 2.0;
        m_h2 = ctx.size.height() / 2.0;
    }

    [[nodiscard]] QPointF map(GeoPoint p) const
    {
        const double d = p.y / kNrmPerDegree * kRad - m_lat0;
        if (!(std::fabs(d) <= m_radius)) return m_ctx.toPixel(p);
        const std::int32_t dLon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(m_centreLon));
        const double x = dLon / kNrmPerDegree * kRad * m_kx;
        const double y = series(d) * m_ky;
        return {m_w2 + x * m_xx + y * m_yx, m_h2 - (x * m_xy + y * m_yy)};
    }

private:
    static constexpr double kRad = M_PI / 180.0;
    [[nodiscard]] double series(double d) const { return d * (m_c[0] + d * (m_c[1] + d * (m_c[2] + d * (m_c[3] + d * m_c[4])))); }

    const DrawContext& m_ctx;
    std::int32_t m_centreLon = 0;
    double m_lat0 = 0;
    double m_radius = 0;   // of the series, radians of latitude; negative: exact everywhere
    std::array<double, 5> m_c{};
    double m_kx = 0, m_ky = 0;
    double m_xx = 1, m_xy = 0, m_yx = 0, m_yy = 1;
    double m_w2 = 0, m_h2 = 0;
};

}  // namespace orveld::chartengine::detail
