// The canvas's own writers of ellipses, rectangles and bitmap copies give the painter's pixels: each shape of
// a table of sizes, places (inside, across the edges, beyond them), pens, brushes and colours is drawn by the
// canvas and by the painter the canvas would otherwise use, and every pixel is compared - at once and on the
// band workers.
#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/detail/RasterShapes.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <array>
#include <random>
#include <string>
#include <utility>

namespace orveld {
namespace {

QImage background(QSize size)
{
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256);
    }
    return p;
}

// The first pixel that differs, as text (empty when none).
std::string firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.pixel(x, y)) + " vs " +
                       std::to_string(b.pixel(x, y));
    return {};
}

struct Shape {
    bool ellipse = true;
    QRect box;   // left, top, width, height of the window-system box
    CanvasPen pen;
    CanvasBrush brush;
};

void drawByCanvas(Canvas& c, const Shape& s)
{
    c.Pen() = s.pen;
    c.Brush() = s.brush;
    const int l = s.box.left(), t = s.box.top(), r = l + s.box.width(), b = t + s.box.height();
    if (s.ellipse)
        c.Ellipse(l, t, r, b);
    else
        c.Rectangle(l, t, r, b);
}

// The painter as the canvas sets it up, drawing the same box.
void drawByPainter(Canvas& c, const Shape& s)
{
    c.Pen() = s.pen;
    c.Brush() = s.brush;
    QPainter* p = c.painter();
    const QRect r(s.box.left(), s.box.top(), s.box.width() - 1, s.box.height() - 1);
    if (s.ellipse)
        p->drawEllipse(r);
    else
        p->drawRect(r);
}

// Shapes the canvas drew by its own rules before these writers (small one-colour dots, rectangles with a thin
// or no pen and a solid or no fill): not the painter's pixels, and not compared here.
bool drawnByOlderRules(const Shape& s)
{
    const bool thinPen = s.pen.style == PenStyle::Clear || (s.pen.style == PenStyle::Solid && s.pen.width <= 1);
    if (s.ellipse)
        return s.box.width() <= 8 && s.box.height() <= 8 && s.pen.width <= 1 && s.pen.style == PenStyle::Solid &&
               s.brush.style == BrushStyle::Solid && s.brush.colour == s.pen.colour;
    return thinPen && (s.brush.style == BrushStyle::Solid || s.brush.style == BrushStyle::Clear);
}

constexpr std::array kBrushes{BrushStyle::Clear, BrushStyle::Solid, BrushStyle::Horizontal, BrushStyle::FDiagonal, BrushStyle::BDiagonal};

TEST(CanvasShapes, EllipsesAndRectanglesMatchThePainterPixelForPixel)
{
    SetBandCount(1);
    const QSize size(160, 120);
    // Boxes of no width or height too (a clipped rectangle at the picture's edge may become one).
    const std::array<QSize, 22> sizes{QSize(1, 1),   QSize(2, 2),   QSize(3, 5),    QSize(4, 4),    QSize(7, 7),
                                      QSize(8, 8),   QSize(9, 9),   QSize(20, 20),  QSize(21, 21),  QSize(23, 23),
                                      QSize(40, 17), QSize(13, 61), QSize(51, 4),   QSize(60, 2),   QSize(3, 70),
                                      QSize(90, 1),  QSize(101, 64), QSize(300, 290), QSize(1000, 9), QSize(0, 12),
                                      QSize(17, 0),  QSize(0, 0)};
    // Inside, across each edge, wholly outside, and far beyond.
    const std::array<QPoint, 10> places{QPoint(30, 25), QPoint(-5, 40), QPoint(150, 10), QPoint(70, -9), QPoint(60, 112), QPoint(-40, -40),
                                        QPoint(161, 50), QPoint(-150, -140), QPoint(1, 1), QPoint(-1000, 60)};
    for (const bool ellipse : {true, false})
        for (int penWidth = 0; penWidth <= 5; ++penWidth)
            for (const BrushStyle brush : kBrushes)
                for (const QSize& shapeSize : sizes) {
                    QImage mine = background(size), theirs = background(size);
                    CanvasState mineState, theirsState;
                    {
                        Canvas a(&mine, mineState), b(&theirs, theirsState);
                        int n = 0;
                        for (const QPoint& at : places) {
                            Shape s;
                            s.ellipse = ellipse;
                            s.box = QRect(at, shapeSize);
                            s.pen.width = std::max(1, penWidth);
                            s.pen.style = penWidth == 0 ? PenStyle::Clear : PenStyle::Solid;
                            // The same colour for pen and fill, and two different ones.
                            s.pen.colour = n % 2 == 0 ? 0x2040F0 : 0x10C060;
                            s.brush = CanvasBrush{n % 2 == 0 ? 0x2040F0u : 0xA01080u, brush};
                            ++n;
                            if (drawnByOlderRules(s)) continue;
                            drawByCanvas(a, s);
                            drawByPainter(b, s);
                        }
                    }
                    EXPECT_EQ(firstDifference(mine, theirs), "") << (ellipse ? "ellipse " : "rectangle ") << shapeSize.width() << "x"
                                                                 << shapeSize.height() << " pen " << penWidth << " brush "
                                                                 << static_cast<int>(brush);
                }
}

TEST(CanvasShapes, OddPensAndLargeBoxesStayWithThePainter)
{
    // A dashed one-pixel outline and a box beyond the kept masks: the same pixels, by the painter.
    const QSize size(200, 150);
    struct Case {
        QRect box;
        CanvasPen pen;
    };
    const Case cases[] = {
        {QRect(10, 10, 80, 60), CanvasPen{0x0000FF, 1, PenStyle::Dash}},
        {QRect(-900, -700, raster::kMaxShapeSide + 1, 1500), CanvasPen{0x00FF00, 2, PenStyle::Solid}},
        {QRect(20, 20, 120, 90), CanvasPen{0xFF0000, 1, PenStyle::DashDotDot}},
        {QRect(5, 5, 0, 30), CanvasPen{0xFF0000, 2, PenStyle::Solid}},
    };
    for (const bool ellipse : {true, false})
        for (const Case& k : cases) {
            QImage mine = background(size), theirs = background(size);
            CanvasState mineState, theirsState;
            {
                Canvas a(&mine, mineState), b(&theirs, theirsState);
                const Shape s{ellipse, k.box, k.pen, CanvasBrush{0x808000, BrushStyle::BDiagonal}};
                drawByCanvas(a, s);
                drawByPainter(b, s);
            }
            EXPECT_EQ(firstDifference(mine, theirs), "") << (ellipse ? "ellipse " : "rectangle ") << k.box.width();
        }
}

TEST(CanvasShapes, HatchesAreThePaintersPatterns)
{
    // A fill of a whole bitmap by each hatch: the pattern lies on the bitmap's origin.
    for (const auto& [style, qt] : {std::pair{BrushStyle::Horizontal, Qt::HorPattern}, std::pair{BrushStyle::FDiagonal, Qt::FDiagPattern},
                                   std::pair{BrushStyle::BDiagonal, Qt::BDiagPattern}}) {
        const raster::Hatch& hatch = raster::HatchFor(qt);
        int set = 0;
        for (const std::uint8_t row : hatch) set += __builtin_popcount(row);
        EXPECT_GT(set, 0);
        EXPECT_LT(set, 64);
        QImage mine = background(QSize(37, 29)), theirs = mine;
        CanvasState st1, st2;
        {
            Canvas a(&mine, st1), b(&theirs, st2);
            const Shape s{false, QRect(-3, -5, 50, 40), CanvasPen{0, 1, PenStyle::Clear}, CanvasBrush{0x00FFFF, style}};
            drawByCanvas(a, s);
            drawByPainter(b, s);
        }
        EXPECT_EQ(firstDifference(mine, theirs), "") << static_cast<int>(style);
    }
}

// Shapes in a QPen's own ends (the stored objects' own marks) with no, solid and hatched fills, inside and over
// the edges: the painter's pixels, drawn at once and recorded for bands; pens and brushes the masks do not
// take are refused and draw nothing.
TEST(CanvasShapes, PainterShapesMatchThePainter)
{
    const QSize size(160, 120);
    const std::array<QSize, 8> sizes{QSize(6, 6), QSize(16, 16), QSize(24, 24), QSize(7, 12), QSize(40, 9), QSize(1, 1), QSize(0, 8), QSize(90, 70)};
    const std::array<QPoint, 6> places{QPoint(30, 25), QPoint(-3, 40), QPoint(150, 10), QPoint(70, -5), QPoint(60, 115), QPoint(1, 1)};
    const std::array<Qt::BrushStyle, 5> brushes{Qt::NoBrush, Qt::SolidPattern, Qt::BDiagPattern, Qt::FDiagPattern, Qt::HorPattern};
    for (const int bands : {1, 4}) {
        SetBandCount(bands);
        for (const bool ellipse : {true, false})
            for (int width = 0; width <= 4; ++width)
                for (const Qt::BrushStyle brush : brushes) {
                    QImage mine = background(size), theirs = background(size);
                    CanvasState mineState;
                    {
                        Canvas canvas(&mine, mineState);
                        canvas.BeginBands();
                        QPainter painter(&theirs);
                        int n = 0;
                        for (const QSize& shapeSize : sizes)
                            for (const QPoint& at : places) {
                                const QPen pen = width == 0 ? QPen(Qt::NoPen) : QPen(QColor(n % 2 == 0 ? 0x2040F0 : 0x10C060), width);
                                const QBrush fill(QColor(n % 3 == 0 ? 0x2040F0 : 0xA01080), brush);
                                ++n;
                                ASSERT_TRUE(canvas.PainterShape(ellipse, QRect(at, shapeSize), pen, fill));
                                painter.setPen(pen);
                                painter.setBrush(fill);
                                if (ellipse) painter.drawEllipse(QRect(at, shapeSize));
                                else painter.drawRect(QRect(at, shapeSize));
                            }
                        canvas.EndBands();
                    }
                    EXPECT_EQ(firstDifference(mine, theirs), "")
                        << (ellipse ? "ellipse" : "rectangle") << " pen " << width << " brush " << static_cast<int>(brush) << " bands " << bands;
                }
    }
    SetBandCount(0);
    QImage image = background(size);
    const QImage before = image.copy();
    CanvasState state;
    Canvas canvas(&image, state);
    QPen roundEnds(Qt::red, 2);
    roundEnds.setCapStyle(Qt::RoundCap);
    QPen see(QColor(255, 0, 0, 128), 2);
    for (const auto& [pen, brush] : {std::pair{roundEnds, QBrush(Qt::NoBrush)}, std::pair{QPen(Qt::red, 2, Qt::DashLine), QBrush(Qt::NoBrush)},
                                     std::pair{see, QBrush(Qt::NoBrush)}, std::pair{QPen(Qt::red, 6), QBrush(Qt::NoBrush)},
                                     std::pair{QPen(Qt::red, 2), QBrush(Qt::red, Qt::CrossPattern)}})
        EXPECT_FALSE(canvas.PainterShape(true, QRect(20, 20, 30, 30), pen, brush));
    EXPECT_TRUE(*canvas.image() == before);
}

// Thousands of random boxes (sizes, places across the edges, pens, brushes), each compared with the painter's
// pixels around it as soon as it is drawn.
TEST(CanvasShapes, RandomShapesMatchThePainterOneByOne)
{
    SetBandCount(1);
    const QSize size(300, 200);
    QImage mine = background(size), theirs = mine;
    CanvasState st1, st2;
    Canvas a(&mine, st1), b(&theirs, st2);
    std::mt19937 random(1215);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        Shape s;
        s.ellipse = random() % 2 == 0;
        const int w = 1 + static_cast<int>(random() % 140), h = 1 + static_cast<int>(random() % 140);
        s.box = QRect(static_cast<int>(random() % 420) - 120, static_cast<int>(random() % 320) - 120, w, h);
        s.pen = CanvasPen{static_cast<ColourValue>(random() & 0xFFFFFF), 1 + static_cast<int>(random() % 4),
                          random() % 5 == 0 ? PenStyle::Clear : PenStyle::Solid};
        s.brush = CanvasBrush{random() % 4 == 0 ? s.pen.colour : static_cast<ColourValue>(random() & 0xFFFFFF),
                              kBrushes[random() % kBrushes.size()]};
        if (drawnByOlderRules(s)) continue;
        drawByCanvas(a, s);
        drawByPainter(b, s);
        // The box and as far around it as the painter may reach.
        const QRect around = s.box.adjusted(-w / 2 - 8, -h / 2 - 8, w / 2 + 8, h / 2 + 8).intersected(QRect(QPoint(0, 0), size));
        for (int y = around.top(); y <= around.bottom(); ++y) {
            const auto* rowA = reinterpret_cast<const QRgb*>(mine.constScanLine(y));
            const auto* rowB = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
            for (int x = around.left(); x <= around.right(); ++x)
                ASSERT_EQ(rowA[x], rowB[x]) << "shape " << i << " at " << x << "," << y << ": " << (s.ellipse ? "ellipse " : "rectangle ")
                                            << s.box.x() << "," << s.box.y() << " " << w << "x" << h << " pen " << s.pen.width << "/"
                                            << static_cast<int>(s.pen.style) << " brush " << static_cast<int>(s.brush.style);
        }
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

// Symbol cells copied by AND then OR (and plainly), inside and across the edges.
TEST(CanvasShapes, BitmapCopiesMatchThePaintersRasterOperations)
{
    SetBandCount(1);
    QImage cells(64, 48, QImage::Format_RGB32);
    std::mt19937 random(29);
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) cells.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
    const QRect sources[] = {QRect(0, 0, 16, 16), QRect(16, 16, 16, 16), QRect(48, 32, 16, 16), QRect(3, 5, 1, 7)};
    const QPoint places[] = {QPoint(10, 10), QPoint(-8, 3), QPoint(70, 50), QPoint(75, -10), QPoint(-20, -20), QPoint(0, 59)};
    for (const CopyMode mode : {CopyMode::Copy, CopyMode::And, CopyMode::Paint})
        for (const QRect& from : sources) {
            QImage mine = background(QSize(80, 60)), theirs = mine;
            CanvasState st1, st2;
            {
                Canvas a(&mine, st1), b(&theirs, st2);
                for (const QPoint& at : places) {
                    a.Mode() = mode;
                    a.CopyRect(QRect(at, from.size()), cells, from);
                    QPainter* p = b.painter();
                    p->setCompositionMode(mode == CopyMode::Copy  ? QPainter::CompositionMode_Source
                                          : mode == CopyMode::And ? QPainter::RasterOp_SourceAndDestination
                                                                  : QPainter::RasterOp_SourceOrDestination);
                    p->drawImage(QRect(at, from.size()), cells, from);
                    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
                }
            }
            EXPECT_EQ(firstDifference(mine, theirs), "") << static_cast<int>(mode) << " from " << from.x() << "," << from.y();
        }
}

// Hundreds of shapes and copies recorded and replayed on four bands (shapes across the band edges), with a
// painter call between them: the pixels of the painter drawing them one by one.
TEST(CanvasShapes, BandDrawingMatchesThePainter)
{
    const QSize size(640, 400);
    QImage cells(64, 32, QImage::Format_RGB32);
    std::mt19937 cellRandom(7);
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) cells.setPixel(x, y, 0xFF000000u | (cellRandom() & 0xFFFFFF));
    QImage mine = background(size), theirs = mine;
    SetBandCount(4);
    {
        CanvasState st1, st2;
        Canvas a(&mine, st1), b(&theirs, st2);
        a.BeginBands();
        EXPECT_TRUE(a.recordingBands());
        std::mt19937 random(20261215);
        for (int i = 0; i < 1200; ++i) {
            if (i % 3 == 0) {
                const QRect from(static_cast<int>(random() % 4) * 16, static_cast<int>(random() % 2) * 16, 16, 16);
                const QPoint at(static_cast<int>(random() % 680) - 20, static_cast<int>(random() % 440) - 20);
                const CopyMode mode = i % 2 == 0 ? CopyMode::And : CopyMode::Paint;
                a.Mode() = mode;
                a.CopyRect(QRect(at, from.size()), cells, from);
                QPainter* p = b.painter();
                p->setCompositionMode(mode == CopyMode::And ? QPainter::RasterOp_SourceAndDestination : QPainter::RasterOp_SourceOrDestination);
                p->drawImage(QRect(at, from.size()), cells, from);
                p->setCompositionMode(QPainter::CompositionMode_SourceOver);
                continue;
            }
            Shape s;
            s.ellipse = random() % 2 == 0;
            const int w = 1 + static_cast<int>(random() % 60), h = 1 + static_cast<int>(random() % 60);
            s.box = QRect(static_cast<int>(random() % 700) - 40, static_cast<int>(random() % 460) - 40, w, h);
            s.pen = CanvasPen{static_cast<ColourValue>(random() & 0xFFFFFF), 1 + static_cast<int>(random() % 4),
                              random() % 5 == 0 ? PenStyle::Clear : PenStyle::Solid};
            s.brush = CanvasBrush{static_cast<ColourValue>(random() & 0xFFFFFF), kBrushes[random() % kBrushes.size()]};
            if (drawnByOlderRules(s)) continue;
            drawByCanvas(a, s);
            drawByPainter(b, s);
            if (i == 600) {
                // The painter's drawing keeps its place among the recorded shapes.
                a.painter()->drawLine(0, 0, 639, 399);
                b.painter()->drawLine(0, 0, 639, 399);
            }
        }
        a.EndBands();
    }
    SetBandCount(0);
    EXPECT_EQ(firstDifference(mine, theirs), "");
}

}  // namespace
}  // namespace orveld
