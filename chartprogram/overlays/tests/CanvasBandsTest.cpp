// Band drawing: what the band workers write equals drawing in one thread, pixel for pixel, on a busy scene of
// every raster path (lines of each style and width, stamps, dots, boxes, texts, wide segments, painted labels,
// the picture's copy) with painter calls and another canvas's drawing in between; and a recorded text outlives
// the text cache.
#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/Canvas.h"

#include "OverlayTestSupport.h"
#include "chartprogram/overlays/DrawingPrimitives.h"

#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QImage>

#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace orveld {
namespace {

using namespace overlaytest;

class CanvasBands : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlayWorld(); }
    void TearDown() override { SetBandCount(0); }
};

// A chart-like picture: a different colour every few rows and columns.
QImage picture(QSize size)
{
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = qRgb((x / 7) * 13 % 256, (y / 5) * 29 % 256, (x + y) % 256);
    }
    return p;
}

// Thousands of shapes over the whole bitmap and beyond its edges, with the calls the raster paths leave to the
// painter (a polygon, a large ellipse, a wide pen, several lines of text) and a line the chart canvas draws
// into the copied picture between them.
QImage busyScene(int bands)
{
    SetBandCount(bands);
    const QSize size(640, 400);
    QImage chartPicture = picture(size);
    QImage overlay(size, QImage::Format_RGB32);
    overlay.fill(Qt::white);
    CanvasState overlayState, chartState;
    std::mt19937 random(20261215);
    const auto coord = [&](int extent) { return static_cast<int>(random() % static_cast<unsigned>(extent + 80)) - 40; };
    const auto colour = [&] { return static_cast<ColourValue>(random() & 0xFFFFFF); };
    {
        Canvas o(&overlay, overlayState);
        Canvas chart(&chartPicture, chartState);
        o.BeginBands();
        EXPECT_EQ(o.recordingBands(), bands > 1);
        o.CopyPicture(chartPicture);
        // The chart canvas draws into the picture after its copy was recorded: the copy shows the picture as
        // it was.
        chart.Pen().colour = FromRgb(255, 0, 255);
        chart.Pen().width = 3;
        chart.Line({0, 200}, {639, 210});
        static constexpr std::array<PenStyle, 5> kStyles = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot,
                                                            PenStyle::DashDotDot};
        for (int i = 0; i < 3000; ++i) {
            const QPoint a(coord(size.width()), coord(size.height()));
            const QPoint b = a + QPoint(static_cast<int>(random() % 301) - 150, static_cast<int>(random() % 301) - 150);
            switch (random() % 10) {
            case 0:
            case 1:
                o.Pen().colour = colour();
                o.Pen().width = 1 + static_cast<int>(random() % 4);
                o.Pen().style = kStyles[random() % kStyles.size()];
                o.Line(a, b);
                break;
            case 2: DrawStyledLine(o, colour(), 1 + static_cast<int>(random() % 3), a, b, static_cast<int>(random() % 5)); break;
            case 3: {
                const QPoint pts[4] = {a, b, QPoint(b.x(), a.y()), a + QPoint(3, 3)};
                if (i % 2 == 0) {
                    // The stored objects' square-capped segments, some across the edges (the painter's).
                    const QLine lines[3] = {QLine(pts[0], pts[1]), QLine(pts[1], pts[2]), QLine(pts[2], pts[3])};
                    o.WideSegments(lines, 3, colour() | 0xFF000000u, 2 + static_cast<int>(random() % 3));
                    break;
                }
                o.Pen().colour = colour();
                o.Pen().width = 1 + static_cast<int>(random() % 3);
                o.Pen().style = PenStyle::Solid;
                o.Polyline(pts);
                break;
            }
            case 4:
                o.Pen().colour = o.Brush().colour = colour();
                o.Pen().width = 1;
                o.Pen().style = PenStyle::Solid;
                o.Brush().style = BrushStyle::Solid;
                o.Ellipse(a.x() - 3, a.y() - 3, a.x() + 2, a.y() + 2);
                break;
            case 5:
                o.Pen().colour = colour();
                o.Pen().width = 1;
                o.Pen().style = PenStyle::Solid;
                o.Brush().colour = colour();
                o.Brush().style = random() % 2 == 0 ? BrushStyle::Solid : BrushStyle::Clear;
                o.RoundRect(a.x(), a.y(), a.x() + 40, a.y() + 14, 6, 4);
                break;
            case 6:
                if (i % 2 == 0) {
                    // The stored objects' anti-aliased labels in a painter's font.
                    QFont font;
                    font.setPixelSize(10 + static_cast<int>(random() % 8));
                    font.setBold(random() % 2 == 0);
                    o.PaintedText(a.x(), a.y(), "Mark " + std::to_string(i % 70), font, colour() | 0xFF000000u);
                    break;
                }
                DrawTextBox(o, a.x(), a.y(), random() % 2 == 0 ? clWhite : clNone, "TARGET " + std::to_string(i % 50), colour());
                break;
            case 7: DrawLabelBox(o, a.x(), a.y(), clWhite, "MV " + std::to_string(i % 30), colour()); break;
            case 8:
                if (i % 40 == 8) {
                    // Painter calls: the recording is replayed first.
                    o.Pen().colour = colour();
                    o.Pen().width = 2;
                    o.Brush().style = BrushStyle::Clear;
                    o.Ellipse(a.x() - 20, a.y() - 20, a.x() + 20, a.y() + 20);
                    const QPoint tri[3] = {a, b, QPoint(a.x(), b.y())};
                    o.Brush().colour = colour();
                    o.Brush().style = BrushStyle::BDiagonal;
                    o.Polygon(tri);
                    o.Pen().width = 6;
                    o.Line(a, b);
                    o.Brush().style = BrushStyle::Clear;
                    o.DrawTextLines(QRect(a, QSize(80, 40)), "TWO\r\nLINES");
                } else {
                    o.Pen().colour = colour();
                    o.Pen().width = 2 + static_cast<int>(random() % 3);
                    o.Pen().style = PenStyle::Solid;
                    o.Line(a, a + QPoint(1, 0));
                }
                break;
            default: {
                // Long lines across many bands, and ones lying along a band's border.
                o.Pen().colour = colour();
                o.Pen().width = 1 + static_cast<int>(random() % 4);
                o.Pen().style = kStyles[random() % kStyles.size()];
                const int y = static_cast<int>(random() % 8) * size.height() / 8 + static_cast<int>(random() % 5) - 2;
                if (i % 2 == 0) o.Line({coord(size.width()), -30}, {coord(size.width()), size.height() + 30});
                else o.Line({-10, y}, {size.width() + 10, y + static_cast<int>(random() % 3) - 1});
                break;
            }
            }
        }
        o.EndBands();
        EXPECT_FALSE(o.recordingBands());
    }
    return overlay;
}

TEST_F(CanvasBands, BandDrawingEqualsDrawingInOneThread)
{
    const QImage serial = busyScene(1);
    for (int bands : {2, 3, 4}) {
        const QImage banded = busyScene(bands);
        EXPECT_EQ(CountDifferent(serial, banded), 0) << bands << " bands";
    }
    // The scene is busy: most pixels are drawn over, and the chart canvas's line is not in the copy.
    EXPECT_GT(CountDifferent(serial, picture(serial.size())), serial.width() * serial.height() / 4);
    EXPECT_EQ(CountColour(serial, FromRgb(255, 0, 255), QRect(0, 195, 5, 10)), 0);
}

// A shallow wide line whose centre runs just above the bitmap reaches its top row with the stamp's lower
// part (an even width reaches one pixel further down than up): from the step where the centre rounds to
// that height, not from where the exact line gets there.
TEST_F(CanvasBands, ShallowWideLineJustOutsideReachesTheEdgeRow)
{
    struct Case {
        int width;
        QPoint from, to;
        int rowZeroPixels;
    };
    for (const Case& k : {Case{2, {0, -2}, {99, -1}, 51}, Case{4, {0, -3}, {99, -2}, 53}}) {
        for (int bands : {1, 4}) {
            SetBandCount(bands);
            QImage image = WhiteImage({120, 40});
            CanvasState state;
            Canvas c(&image, state);
            c.BeginBands();
            c.Pen().colour = FromRgb(0, 128, 0);
            c.Pen().width = k.width;
            c.Line(k.from, k.to);
            c.EndBands();
            EXPECT_EQ(CountColour(image, FromRgb(0, 128, 0), QRect(0, 0, 120, 1)), k.rowZeroPixels) << "width " << k.width;
            EXPECT_EQ(CountColour(image, FromRgb(0, 128, 0)), k.rowZeroPixels) << "nothing below row 0";
        }
    }
}

TEST_F(CanvasBands, CanvasStateChangesAsWithoutBands)
{
    SetBandCount(4);
    QImage image = WhiteImage({300, 200});
    CanvasState state;
    Canvas c(&image, state);
    c.BeginBands();
    c.BeginBands();   // nested: the outer pair records
    c.Pen().colour = FromRgb(0, 0, 255);
    c.MoveTo(10, 10);
    c.LineTo(100, 150);
    EXPECT_EQ(state.penPos, QPoint(100, 150));
    c.Font().colour = clBlack;
    c.Brush().style = BrushStyle::Clear;
    c.TextOut(20, 20, "ABC");
    EXPECT_EQ(state.penPos, QPoint(20 + c.TextWidth("ABC"), 20));
    c.EndBands();
    EXPECT_TRUE(c.recordingBands());
    EXPECT_EQ(CountColour(image, FromRgb(0, 0, 255)), 0) << "not yet written";
    c.EndBands();
    EXPECT_GT(CountColour(image, FromRgb(0, 0, 255)), 100);
    EXPECT_GT(CountColour(image, clBlack), 5);
}

TEST_F(CanvasBands, ImageAndPainterReplayTheRecordingFirst)
{
    SetBandCount(4);
    QImage image = WhiteImage({300, 200});
    CanvasState state;
    Canvas c(&image, state);
    c.BeginBands();
    c.Pen().colour = FromRgb(255, 0, 0);
    c.Line({0, 100}, {299, 100});
    QImage* direct = c.image();
    EXPECT_EQ(CountColour(*direct, FromRgb(255, 0, 0)), 299) << "the caller sees the line (its end excluded) before drawing";
    c.Line({0, 50}, {299, 50});
    EXPECT_NE(c.painter(), nullptr);
    EXPECT_EQ(CountColour(image, FromRgb(255, 0, 0)), 598);
    c.EndBands();
}

// More segment runs than the recording's point storage holds: it is replayed when full and goes on, and the
// picture is the one drawn at once.
TEST_F(CanvasBands, SegmentRunsBeyondTheStorageAreAllDrawn)
{
    const auto draw = [](int bands) {
        SetBandCount(bands);
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        CanvasState state;
        {
            Canvas canvas(&image, state);
            canvas.BeginBands();
            for (int i = 0; i < 6000; ++i) {
                const QPoint a(5 + i % 300, 5 + (i * 7) % 190);
                const QLine lines[2] = {QLine(a, a + QPoint(9, 3)), QLine(a + QPoint(9, 3), a + QPoint(4, -6))};
                canvas.WideSegments(lines, 2, qRgb((i * 40) % 256, (i * 13) % 256, 90), 2 + i % 3);
            }
            canvas.EndBands();
        }
        return image;
    };
    const QImage atOnce = draw(1);
    EXPECT_TRUE(draw(4) == atOnce);
    // The last segments are there.
    EXPECT_NE(atOnce.pixel(5 + 5999 % 300 + 4, 5 + (5999 * 7) % 190 + 1), qRgb(255, 255, 255));
}

// A text recorded before the text cache is emptied (it holds at most 20,000 texts) is still written whole.
TEST_F(CanvasBands, RecordedTextOutlivesTheTextCache)
{
    QImage expected = WhiteImage({200, 60});
    {
        SetBandCount(1);
        CanvasState state;
        Canvas c(&expected, state);
        c.Brush().style = BrushStyle::Clear;
        c.TextOut(10, 10, "KEEP THIS TEXT");
    }
    SetBandCount(4);
    QImage banded = WhiteImage({200, 60});
    CanvasState state;
    Canvas c(&banded, state);
    c.BeginBands();
    c.Brush().style = BrushStyle::Clear;
    c.TextOut(10, 10, "KEEP THIS TEXT");
    for (int i = 0; i <= 20001; ++i) (void)c.TextExtent(std::to_string(i));
    c.EndBands();
    EXPECT_EQ(CountDifferent(expected, banded), 0);
    EXPECT_GT(CountDifferent(expected, WhiteImage({200, 60})), 20);
}

TEST_F(CanvasBands, RunBandsRunsEveryBandOnce)
{
    for (int bands : {1, 2, 5, 8}) {
        std::array<std::atomic<int>, 8> runs{};
        RunBands(bands, [&](int band, int count) {
            EXPECT_EQ(count, bands);
            ++runs[static_cast<std::size_t>(band)];
        });
        for (int b = 0; b < 8; ++b) EXPECT_EQ(runs[static_cast<std::size_t>(b)].load(), b < bands ? 1 : 0) << bands << " bands";
    }
    SetBandCount(1);
    EXPECT_EQ(BandCount(), 1);
    SetBandCount(0);
    EXPECT_GE(BandCount(), 1);
}

// Workers started for a round run while the caller goes on (here they wait for it), each number once; what
// they wrote is the caller's after WaitWorkers.
TEST_F(CanvasBands, StartedWorkersRunWhileTheCallerGoesOn)
{
    std::array<int, 8> runs{};
    std::atomic<bool> go{false};
    const std::function<void(int, int)> task = [&](int worker, int workers) {
        EXPECT_EQ(workers, WorkerCount());
        while (!go.load()) std::this_thread::yield();
        ++runs[static_cast<std::size_t>(worker)];
    };
    for (int round = 0; round < 3; ++round) {
        go = false;
        runs.fill(0);
        ASSERT_EQ(StartWorkers(task), WorkerCount());
        go = true;
        WaitWorkers();
        for (int w = 0; w < 8; ++w) EXPECT_EQ(runs[static_cast<std::size_t>(w)], w < WorkerCount() ? 1 : 0) << "worker " << w;
    }
    // RunBands works again once the round is over.
    std::atomic<int> bands{0};
    RunBands(4, [&](int, int) { ++bands; });
    EXPECT_EQ(bands.load(), 4);
}

}  // namespace
}  // namespace orveld
