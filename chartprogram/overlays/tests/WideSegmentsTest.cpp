// The chart layer's own writing of wide segments gives exactly the pixels QPainter gives for the same
// segments: random ones of every direction and length, axis-parallel ones, ones at and over the image's edge,
// and painters it must leave to Qt.
#include "chartprogram/overlays/detail/WideSegments.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace orveld::detail {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 80;

// The first differing pixel, or "" when the images are equal.
std::string difference(const QImage& a, const QImage& b)
{
    // Four bytes a pixel holds for the 32-bit formats used here; another format would need another
    // factor. Both images must have the same size, as only the first one's is asked for.
    const auto rowBytes = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y) {
        // Equal rows are passed over in one comparison; only a row that differs is searched pixel
        // by pixel. The message masks out alpha, so two ARGB pixels that differ in alpha alone are
        // reported with equal numbers.
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) == 0) continue;
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": Qt " +
                       std::to_string(a.pixel(x, y) & 0xFFFFFF) + " ours " + std::to_string(b.pixel(x, y) & 0xFFFFFF);
    }
    return {};
}

struct Drawn {
    QImage qt;
    QImage ours;
};

// Both images get the same background, the same setUp and the same pen, in that order, so a
// difference can only come from how the segments are drawn.
Drawn drawBoth(const std::vector<QLine>& lines, const QPen& pen, QImage::Format format = QImage::Format_RGB32,
               void (*setUp)(QPainter&) = nullptr, QSize size = QSize(kWidth, kHeight))
{
    Drawn d{QImage(size, format), QImage(size, format)};
    d.qt.fill(0xFF204060u);
    d.ours.fill(0xFF204060u);
    {
        // The inner blocks end each painter before the images are returned, since an image must
        // not be read or handed on while it is still being painted.
        QPainter p(&d.qt);
        if (setUp) setUp(p);
        p.setPen(pen);
        for (const QLine& l : lines) p.drawLine(l);
    }
    {
        QPainter p(&d.ours);
        if (setUp) setUp(p);
        p.setPen(pen);
        // The whole list goes over in one call, while Qt gets one line at a time. Where segments
        // overlap, the result must still be that of separate lines, with no joins between them.
        StrokeSegments(p, lines.data(), static_cast<int>(lines.size()));
    }
    return d;
}

// One segment drawn by Qt and by the writer, compared; whether the writer took it.
bool writtenAsQtDrawsIt(QPoint a, QPoint b, const QPen& pen)
{
    const Drawn d = drawBoth({QLine(a, b)}, pen);
    // An EXPECT, because ASSERT can't be used in a function that returns a value. The caller's
    // loop therefore goes on after a difference.
    EXPECT_EQ(difference(d.qt, d.ours), "") << "segment " << a.x() << "," << a.y() << " - " << b.x() << "," << b.y() << " width " << pen.widthF();
    QImage scratch(kWidth, kHeight, QImage::Format_RGB32);
    // Writes the segment once more, into a scratch image, only to learn whether the writer accepts
    // it; drawBoth gives no sign of which way was taken.
    return WriteWideSegment(reinterpret_cast<std::uint32_t*>(scratch.bits()), kWidth, kWidth, kHeight, 0, pen.widthF(), a, b);
}

TEST(WideSegments, RandomSegmentsOfEveryDirectionGiveQtsPixels)
{
    // The fixed seed repeats the same segments on every run with one standard library. Another
    // library may map the generator's numbers to other coordinates.
    std::mt19937 random(29);
    // Short track steps, long legs, steep, shallow and reversed ones; some reach over the edge.
    std::uniform_int_distribution<int> anywhere(-30, kWidth + 30);
    std::uniform_int_distribution<int> step(-6, 6);
    std::uniform_int_distribution<int> far(-60, 60);
    int written = 0;
    for (double width : {2.0, 3.0, 4.0, 2.5}) {
        const QPen pen(QColor(200, 30, 10), width);
        for (int i = 0; i < 1500; ++i) {
            // The scaling brings the range -30 to 126 down to -25 to 105, so starts reach over the
            // top and bottom edges as well.
            const QPoint a(anywhere(random), anywhere(random) * kHeight / kWidth);
            // Every third segment may go up to 60 pixels along each axis, the others at most 6.
            const QPoint b = a + (i % 3 == 0 ? QPoint(far(random), far(random)) : QPoint(step(random), step(random)));
            if (a == b) continue;
            written += writtenAsQtDrawsIt(a, b, pen);
        }
    }
    // Most of them were written by the fast path, not handed to Qt.
    EXPECT_GT(written, 1000);
}

// Segments over each edge and corner, from just outside to far outside, in both directions: cut as the engine
// cuts them.
TEST(WideSegments, SegmentsOverTheEdgesAreCutAsTheEngineCutsThem)
{
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> outside(1, 60);
    std::uniform_int_distribution<int> inside(0, 12);
    std::uniform_int_distribution<int> along(-20, kWidth + 20);
    int written = 0;
    for (double width : {2.0, 3.0, 4.0, 5.0}) {
        const QPen pen(QColor(20, 90, 200), width);
        for (int i = 0; i < 1200; ++i) {
            // An end beyond one side (or a corner) and an end near that side inside.
            QPoint a, b;
            // The cases are left, right, top, bottom, top left corner, and last a segment from
            // beyond the bottom right corner to above the top edge, which has both ends outside.
            switch (i % 6) {
            case 0: a = {-outside(random), along(random) * kHeight / kWidth}; b = {inside(random), along(random) * kHeight / kWidth}; break;
            case 1: a = {kWidth - 1 + outside(random), along(random) * kHeight / kWidth}; b = {kWidth - 1 - inside(random), along(random) * kHeight / kWidth}; break;
            case 2: a = {along(random), -outside(random)}; b = {along(random), inside(random)}; break;
            case 3: a = {along(random), kHeight - 1 + outside(random)}; b = {along(random), kHeight - 1 - inside(random)}; break;
            case 4: a = {-outside(random), -outside(random)}; b = {inside(random), inside(random)}; break;
            default: a = {kWidth - 1 + outside(random), kHeight - 1 + outside(random)}; b = {kWidth - 1 - inside(random), -outside(random)}; break;
            }
            // i % 6 is odd exactly when i is, so cases 1, 3 and 5 are the swapped ones: right and
            // bottom run outward, left and top inward.
            if (i % 2 == 1) std::swap(a, b);
            if (a == b) continue;
            written += writtenAsQtDrawsIt(a, b, pen);
        }
    }
    // At most 4800 segments are tried, so more than five in six must be written directly. Handing
    // those that cross an edge to Qt would give equal pixels but fail here.
    EXPECT_GT(written, 4000);
}

TEST(WideSegments, LongSegmentsAcrossALargerPicture)
{
    std::mt19937 random(104);
    const QSize size(640, 400);
    // Both ends stay at least 8 pixels inside the picture, so this test is about long slopes and
    // not about cutting at the edges.
    std::uniform_int_distribution<int> x(8, size.width() - 9);
    std::uniform_int_distribution<int> y(8, size.height() - 9);
    for (double width : {2.0, 3.0}) {
        for (int i = 0; i < 100; ++i) {
            const QLine l(x(random), y(random), x(random), y(random));
            if (l.p1() == l.p2()) continue;
            const Drawn d = drawBoth({l}, QPen(QColor(0, 160, 0), width), QImage::Format_RGB32, nullptr, size);
            ASSERT_EQ(difference(d.qt, d.ours), "") << l.x1() << "," << l.y1() << " - " << l.x2() << "," << l.y2() << " width " << width;
        }
    }
}

TEST(WideSegments, AxisParallelDiagonalAndTinySegments)
{
    std::vector<QLine> cases;
    for (int d = 1; d <= 30; ++d) {
        cases.emplace_back(40, 40, 40 + d, 40);        // horizontal
        cases.emplace_back(40, 40, 40 - d, 40);        // horizontal, reversed
        // d / 2 rounds down, so d = 1 gives a segment of no length, whose pixels must match as
        // well. The line below subtracts one more and starts at length 1.
        cases.emplace_back(40, 40, 40, 40 + d / 2);    // vertical
        cases.emplace_back(40, 40, 40, 40 - d / 2 - 1);
        cases.emplace_back(40, 40, 40 + d, 40 + d);    // diagonals
        cases.emplace_back(40, 40, 40 - d, 40 + d);
        cases.emplace_back(40, 40, 40 + d, 40 - d);
        cases.emplace_back(40, 40, 40 + 1, 40 + d);    // nearly vertical
        cases.emplace_back(40, 40, 40 + d, 40 + 1);    // nearly horizontal
        cases.emplace_back(40, 40, 40 - d, 40 - 1);
    }
    for (double width : {2.0, 3.0}) {
        for (const QLine& l : cases) {
            const Drawn d = drawBoth({l}, QPen(Qt::black, width));
            ASSERT_EQ(difference(d.qt, d.ours), "") << l.x1() << "," << l.y1() << " - " << l.x2() << "," << l.y2() << " width " << width;
        }
    }
}

TEST(WideSegments, PolylinesAtTheEdgesAndManySegmentsAtOnce)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-5, 5);
    std::vector<QLine> lines;
    QPoint at(2, 3);
    for (int i = 0; i < 800; ++i) {
        QPoint next = at + QPoint(step(random), step(random));
        // Held to 4 pixels beyond each side, the path keeps running along and over the edges
        // instead of wandering off.
        next.setX(std::clamp(next.x(), -4, kWidth + 3));
        next.setY(std::clamp(next.y(), -4, kHeight + 3));
        if (next != at) lines.emplace_back(at, next);
        at = next;
    }
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        const Drawn d = drawBoth(lines, QPen(QColor(0, 64, 224), 2), format);
        EXPECT_EQ(difference(d.qt, d.ours), "") << "format " << int(format);
    }
}

TEST(WideSegments, PaintersItMustLeaveToQt)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const struct {
        const char* name;
        void (*setUp)(QPainter&);
        QPen pen;
    } cases[] = {
        {"plain 2-pixel pen", nullptr, QPen(Qt::red, 2)},
        {"smoothing", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, QPen(Qt::red, 2)},
        {"clip", [](QPainter& p) { p.setClipRect(10, 10, 30, 30); }, QPen(Qt::red, 2)},
        {"translation", [](QPainter& p) { p.translate(3, 4); }, QPen(Qt::red, 2)},
        {"half opacity", [](QPainter& p) { p.setOpacity(0.5); }, QPen(Qt::red, 2)},
        {"xor", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }, QPen(Qt::red, 2)},
        {"one pixel", nullptr, QPen(Qt::red, 1)},
        {"dashes", nullptr, QPen(Qt::red, 2, Qt::DashLine)},
        {"round caps", nullptr, QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap)},
        {"translucent", nullptr, QPen(QColor(255, 0, 0, 128), 2)},
    };
    const std::vector<QLine> lines{{10, 12, 60, 50}, {60, 50, 20, 70}, {5, 40, 90, 41}, {30, 5, 31, 75}};
    for (const auto& c : cases) {
        QPainter p(&image);
        if (c.setUp) c.setUp(p);
        p.setPen(c.pen);
        // The expectation hangs on the name of the first case, so renaming it there means changing
        // it here.
        EXPECT_EQ(SegmentsWrittenDirectly(p), std::string(c.name) == "plain 2-pixel pen") << c.name;
        p.end();
        // Painters that are refused are drawn too: StrokeSegments must still give Qt's pixels for
        // them, whichever way it takes.
        const Drawn d = drawBoth(lines, c.pen, QImage::Format_RGB32, c.setUp);
        EXPECT_EQ(difference(d.qt, d.ours), "") << c.name;
    }
}

}  // namespace
}  // namespace orveld::detail
