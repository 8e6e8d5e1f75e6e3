// Shared helpers of the overlay tests: a main chart view without a chart manager (its projection is what
// GeoToScreenPoint uses), the reset of every program-wide state the overlays read, a palette with one
// distinct colour per token, and pixel counting on QImages.
#pragma once

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/overlays/Canvas.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <memory>

namespace orveld::overlaytest {

struct TestWindow : ChartWindow {
    explicit TestWindow(QSize s) : size(s) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return size; }
    bool IsVisibleAt(QPoint) const override { return true; }
    QSize size;
};

// A view installed as the main chart view for its lifetime: Mercator at the given centre, scale and
// rotation (degrees), no chart data.
class PlainView {
public:
    explicit PlainView(QSize size = {800, 600}, double lonDeg = 60.92, double latDeg = -32.475, double scale = 50000,
                       double rotation = 0);
    ~PlainView();
    [[nodiscard]] QPoint point(GeoPoint g) const;
    // Screen pixels per NM along the centre line (east-west).
    [[nodiscard]] double pixelsPerNm() const;
    [[nodiscard]] GeoPoint centre() const;
    TestWindow window;
    std::unique_ptr<MapView> view;
};

// Everything program-wide the overlay drawing reads or writes, back to its start; the palette gets distinct
// colours, the display values a scale and the chart box 800 x 600.
void ResetOverlayWorld(QSize box = {800, 600});
void SetDistinctPalette();

[[nodiscard]] QRgb Rgb(ColourValue c);
[[nodiscard]] QImage WhiteImage(QSize size = {800, 600});
// Pixels of exactly that colour in the area (the whole image by default).
[[nodiscard]] int CountColour(const QImage& image, ColourValue colour, QRect area = {});
// Pixels within a small colour distance (text is drawn with smoothed edges).
[[nodiscard]] int CountNear(const QImage& image, ColourValue colour, QRect area = {}, int tolerance = 60);
[[nodiscard]] bool PixelIs(const QImage& image, int x, int y, ColourValue colour);
// Pixels that differ between two images in the area.
[[nodiscard]] int CountDifferent(const QImage& a, const QImage& b, QRect area = {});
[[nodiscard]] GeoPoint Deg(double lonDeg, double latDeg);
// Screen pixels per NM east-west at a view's centre.
[[nodiscard]] double PixelsPerNmOf(const MapView& view);

}  // namespace orveld::overlaytest
