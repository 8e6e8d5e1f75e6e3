#include "platform/davodo/detail/NameImageCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace orveld::sdk::detail {
namespace {

const NameLook kDayLook{"Sans", 13, qRgb(7, 7, 7), qRgb(240, 240, 240), 2.0};

QImage canvas(QRgb background)
{
    QImage img(200, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(background));
    return img;
}

// The name as drawn straight from its outlines: halo stroke, then ink, at the exact centre.
void drawOutlines(QPainter& p, const QString& text, const NameLook& look, QPointF centre)
{
    QFont font(look.family);
    font.setPixelSize(look.pixelSize);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    glyphs.translate(centre - glyphs.boundingRect().center());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor::fromRgba(look.halo), 2 * look.haloPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyphs);
    p.fillPath(glyphs, QColor::fromRgba(look.ink));
}

// In premultiplied terms: what a pixel adds to the picture under it.
int channelDelta(QRgb a, QRgb b)
{
    a = qPremultiply(a);
    b = qPremultiply(b);
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

struct Likeness {
    int worstNearby = 0;       // the worst pixel's smallest delta to the other picture within ±1 px
    double meanDelta = 0;      // over the pixels the name changed, same place
    int changed = 0;           // pixels the name changed
};

Likeness compare(const QImage& drawn, const QImage& reference, const QImage& background)
{
    Likeness l;
    long long sum = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb d = drawn.pixel(x, y);
            sum += channelDelta(d, reference.pixel(x, y));
            if (d != background.pixel(x, y)) ++l.changed;
            int best = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (reference.valid(x + dx, y + dy)) best = std::min(best, channelDelta(d, reference.pixel(x + dx, y + dy)));
            l.worstNearby = std::max(l.worstNearby, best);
        }
    l.meanDelta = l.changed ? double(sum) / l.changed : 0;
    return l;
}

// A name from its image looks like the name drawn from its outlines: within a pixel everywhere, hardly
// different on average, on opaque and transparent pictures, at whole and fractional centres, also when the
// picture's painter has a transform and a clip (the image keeps to the clip, ignores the transform).
TEST(NameImageCache, ANameFromItsImageLooksLikeTheNameDrawnFromItsOutlines)
{
    struct Case {
        const char* text;
        QPointF centre;
        QRgb background;
        NameLook look;
        bool clipped;
    };
    const NameLook dusk{"Sans", 10, qRgb(200, 200, 200), qRgb(20, 30, 40), 2.0};
    const Case cases[] = {
        {"T 12/26 WRECK", {100, 30}, qRgb(200, 220, 240), kDayLook, false},
        {"T 12/26 WRECK", {100.3, 30.6}, qRgb(200, 220, 240), kDayLook, false},
        {"P 4/25", {57.875, 21.125}, qRgba(0, 0, 0, 0), kDayLook, false},
        {"N.I. 77", {140.51, 40.49}, qRgb(10, 10, 10), dusk, false},
        {"T 12/26 WRECK", {99.7, 29.2}, qRgb(200, 220, 240), kDayLook, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.centre.x());
        const QImage background = canvas(c.background);
        QImage drawn = background, reference = background;
        NameImageCache names;
        for (QImage* img : {&drawn, &reference}) {
            QPainter p(img);
            if (c.clipped) p.setClipRect(QRect(90, 0, 40, 60));
            if (img == &drawn) {
                p.translate(35, -12);   // ignored: the centre is in device pixels
                names.draw(p, c.text, c.look, c.centre);
            } else {
                drawOutlines(p, c.text, c.look, c.centre);
            }
        }
        const Likeness l = compare(drawn, reference, background);
        EXPECT_GT(l.changed, 100) << "the name is drawn";
        // Placed to an eighth of a pixel: single edge pixels differ by up to ~75 of 255, the name's pixels
        // by ~10 on average; a name a whole pixel off differs by 30 to 80 on average, a cut halo by ~240.
        EXPECT_LE(l.worstNearby, 96);
        EXPECT_LT(l.meanDelta, 16);
        if (c.clipped) {
            for (int y = 0; y < drawn.height(); ++y)
                for (int x : {0, 89, 130, 199}) ASSERT_EQ(drawn.pixel(x, y), background.pixel(x, y)) << x << "," << y << " outside the clip";
        }

        // Drawn again from the kept image: the same pixels.
        QImage again = background;
        {
            QPainter p(&again);
            if (c.clipped) p.setClipRect(QRect(90, 0, 40, 60));
            names.draw(p, c.text, c.look, c.centre);
        }
        EXPECT_EQ(again, drawn);
        EXPECT_EQ(names.imagesOf(c.text, c.look), 1);
    }
}

// A move by whole pixels reuses the name's image; a quarter-pixel move needs another; another colour or
// size is another name.
TEST(NameImageCache, PlacementsShareAnImageOnlyAtTheSamePhase)
{
    NameImageCache names;
    QImage img = canvas(qRgb(255, 255, 255));
    QPainter p(&img);
    names.draw(p, "T 1/24", kDayLook, {50.3, 20.6});
    names.draw(p, "T 1/24", kDayLook, {81.3, 35.6});
    names.draw(p, "T 1/24", kDayLook, {-7.7, -3.4});
    EXPECT_EQ(names.imagesOf("T 1/24", kDayLook), 1);
    names.draw(p, "T 1/24", kDayLook, {50.55, 20.6});
    EXPECT_EQ(names.imagesOf("T 1/24", kDayLook), 2);
    NameLook larger = kDayLook;
    larger.pixelSize = 17;
    NameLook red = kDayLook;
    red.ink = qRgb(200, 0, 0);
    names.draw(p, "T 1/24", larger, {50.3, 20.6});
    names.draw(p, "T 1/24", red, {50.3, 20.6});
    EXPECT_EQ(names.imagesOf("T 1/24", larger), 1);
    EXPECT_EQ(names.imagesOf("T 1/24", red), 1);
    EXPECT_EQ(names.names(), 3u);
}

// Bounded by bytes: the least recently drawn names leave first, the one being drawn always stays.
TEST(NameImageCache, TheLeastRecentlyDrawnNamesLeaveWhenTheBoundIsReached)
{
    QImage img = canvas(qRgb(255, 255, 255));
    QPainter p(&img);
    NameImageCache probe;
    probe.draw(p, "NAME A", kDayLook, {50, 30});
    const std::size_t one = probe.bytes();
    ASSERT_GT(one, 0u);

    NameImageCache names(one * 5 / 2);   // room for two such names
    names.draw(p, "NAME A", kDayLook, {50, 30});
    names.draw(p, "NAME B", kDayLook, {50, 30});
    names.draw(p, "NAME A", kDayLook, {60, 30});   // A is now the more recent
    names.draw(p, "NAME C", kDayLook, {50, 30});
    EXPECT_EQ(names.imagesOf("NAME A", kDayLook), 1);
    EXPECT_EQ(names.imagesOf("NAME B", kDayLook), 0) << "the least recently drawn left";
    EXPECT_EQ(names.imagesOf("NAME C", kDayLook), 1);
    EXPECT_LE(names.bytes(), one * 5 / 2);

    NameImageCache tiny(1);
    tiny.draw(p, "NAME A", kDayLook, {50, 30});
    EXPECT_EQ(tiny.imagesOf("NAME A", kDayLook), 1) << "the name being drawn stays";
    tiny.draw(p, "NAME B", kDayLook, {50, 30});
    EXPECT_EQ(tiny.imagesOf("NAME A", kDayLook), 0);
    EXPECT_EQ(tiny.names(), 1u);
}

TEST(NameImageCache, AnotherPaletteOrDpiEmptiesIt)
{
    QImage img = canvas(qRgb(255, 255, 255));
    QPainter p(&img);
    NameImageCache names;
    names.usePaletteAndDpi("DAY", 96.0f);
    names.draw(p, "T 1/24", kDayLook, {50, 30});
    names.usePaletteAndDpi("DAY", 96.0f);
    EXPECT_EQ(names.names(), 1u) << "the same palette and DPI keep the names";
    names.usePaletteAndDpi("NIGHT", 96.0f);
    EXPECT_EQ(names.names(), 0u);
    EXPECT_EQ(names.bytes(), 0u);
    names.draw(p, "T 1/24", kDayLook, {50, 30});
    names.usePaletteAndDpi("NIGHT", 124.46f);
    EXPECT_EQ(names.names(), 0u);
}

// A name whose image would be too large to keep (a huge font) is drawn from its outlines each time and no
// image of it is kept.
TEST(NameImageCache, ANameTooLargeToKeepIsDrawnFromItsOutlines)
{
    NameLook huge = kDayLook;
    huge.pixelSize = 400;
    const QImage background = canvas(qRgb(200, 220, 240));
    QImage drawn = background, reference = background;
    NameImageCache names;
    {
        QPainter p(&drawn);
        names.draw(p, "T 12/26 WRECK", huge, {100.3, 30.6});
    }
    {
        QPainter p(&reference);
        drawOutlines(p, "T 12/26 WRECK", huge, {100.3, 30.6});
    }
    const Likeness l = compare(drawn, reference, background);
    EXPECT_GT(l.changed, 100);
    EXPECT_LE(l.worstNearby, 8);
    EXPECT_EQ(names.imagesOf("T 12/26 WRECK", huge), 0);
    EXPECT_LT(names.bytes(), NameImageCache::kLargestImageBytes);
}

// Centres from a far-off or broken projection draw nothing (and keep nothing); an empty text neither.
TEST(NameImageCache, FarOffOrEmptyNamesDrawNothing)
{
    const QImage background = canvas(qRgb(255, 255, 255));
    QImage img = background;
    QPainter p(&img);
    NameImageCache names;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const QPointF c : {QPointF(nan, 10), QPointF(10, inf), QPointF(-1e12, 10), QPointF(10, 3e9)}) names.draw(p, "T 1/24", kDayLook, c);
    names.draw(p, "", kDayLook, {50, 30});
    p.end();
    EXPECT_EQ(img, background);
    EXPECT_EQ(names.names(), 0u);
}

// Names made ahead on several threads (collected, then prepared) give the very pictures the names drawn one
// by one give, and the pass that follows makes no image itself. Collecting draws nothing.
TEST(NameImageCache, NamesPreparedOnSeveralThreadsDrawTheSamePicture)
{
    const NameLook dusk{"Sans", 10, qRgb(200, 200, 200), qRgb(20, 30, 40), 2.0};
    std::vector<NameRequest> pass;
    for (int i = 0; i < 60; ++i) {
        const QString text = QStringLiteral("T %1/24").arg(i % 45);   // some names twice, at other placements
        pass.push_back({text, i % 3 == 0 ? dusk : kDayLook, QPointF(10 + (i * 37) % 180 + 0.13 * (i % 8), 8 + (i * 11) % 45 + 0.29 * (i % 5))});
    }
    pass.push_back({"", kDayLook, {50, 30}});
    pass.push_back({"FAR", kDayLook, {3e9, 30}});
    const QImage background = canvas(qRgb(200, 220, 240));
    const auto drawPass = [&](NameImageCache& names) {
        QImage img = background;
        QPainter p(&img);
        for (const NameRequest& n : pass) names.draw(p, n.text, n.look, n.centre);
        return img;
    };

    NameImageCache oneByOne;
    const QImage expected = drawPass(oneByOne);
    EXPECT_GT(oneByOne.takeImagesMade(), 50u);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        NameImageCache names;
        names.startCollecting();
        EXPECT_EQ(drawPass(names), background) << "collecting draws nothing";
        const std::vector<NameRequest> collected = names.stopCollecting();
        EXPECT_EQ(collected.size(), pass.size() - 2) << "an empty or far-off name is not collected";
        EXPECT_EQ(names.names(), 0u);
        names.prepare(collected, threads);
        EXPECT_EQ(names.names(), oneByOne.names());
        EXPECT_EQ(names.bytes(), oneByOne.bytes());
        EXPECT_EQ(drawPass(names), expected);
        EXPECT_EQ(names.takeImagesMade(), 0u) << "every image was ready";
    }
}

// Preparing makes no image beyond the byte bound; what it left out is made when drawn, the same picture.
TEST(NameImageCache, PreparingStopsAtTheBound)
{
    const QImage background = canvas(qRgb(255, 255, 255));
    QImage expected = background, drawn = background;
    NameImageCache roomy, tiny(1);
    {
        QPainter p(&expected);
        roomy.draw(p, "NAME A", kDayLook, {50.2, 30.7});
    }
    tiny.prepare({{"NAME A", kDayLook, {50.2, 30.7}}, {"NAME B", kDayLook, {80, 30}}}, 2);
    EXPECT_EQ(tiny.imagesOf("NAME A", kDayLook), 0);
    EXPECT_EQ(tiny.imagesOf("NAME B", kDayLook), 0);
    {
        QPainter p(&drawn);
        tiny.draw(p, "NAME A", kDayLook, {50.2, 30.7});
    }
    EXPECT_EQ(tiny.takeImagesMade(), 1u);
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace orveld::sdk::detail
