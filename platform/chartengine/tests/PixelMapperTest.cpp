#include "platform/chartengine/detail/PixelMapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld::chartengine {
namespace {

constexpr std::int32_t deg(double d) { return static_cast<std::int32_t>(std::lround(d * kNrmPerDegree)); }

TEST(PixelMapper, MapsLikeTheDrawContextAtEveryScaleLatitudeAndRotation)
{
    struct Case {
        double lat;
        std::uint32_t scale;
        double rotation;
    } cases[] = {{0, 1000, 0}, {55, 25000, 0}, {55, 25000, 33}, {-32.5, 50000, 270}, {70, 500000, 10}, {84, 2000000, 0},
                 {-60, 20000000, 0}};
    for (const auto& k : cases) {
        DrawContext ctx;
        ctx.size = QSize(1920, 1080);
        ASSERT_EQ(ctx.projection.SetInit({k.scale, deg(179.9), deg(k.lat), 2000, 2000, 3779.5, 3779.5}), com::S_OK);
        ctx.viewport.SetRotation(k.rotation);
        const detail::PixelMapper mapper(ctx);
        double worst = 0;
        // Across the picture and well beyond it, over the antimeridian too.
        for (int i = -20; i <= 20; ++i)
            for (int j = -20; j <= 20; ++j) {
                const auto geo = ctx.fromPixel(QPointF(960 + i * 150.0, 540 + j * 150.0));
                if (!geo) continue;
                const QPointF exact = ctx.toPixel(*geo);
                const QPointF fast = mapper.map(*geo);
                worst = std::max(worst, std::hypot(exact.x() - fast.x(), exact.y() - fast.y()));
            }
        EXPECT_LT(worst, 0.01) << k.lat << " 1:" << k.scale;
    }
}

}  // namespace
}  // namespace orveld::chartengine
