/*
 * Sets up and inspects the world in which the overlay drawing is tested. PlainView puts a MapView
 * behind the program-wide main chart view, ResetOverlayWorld returns the shared state to known
 * values, and the counting helpers read the QImage that the drawing left. A test resets first and
 * fills its own inputs afterwards, since the reset would undo them.
 */
#include "OverlayTestSupport.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>

namespace orveld::overlaytest {

// Init runs before the centre, scale and rotation are written and ApplyViewLimits after them, so
// that the limits work on the values asked for.
PlainView::PlainView(QSize size, double lonDeg, double latDeg, double scale, double rotation)
    : window(size), view(std::make_unique<MapView>())
{
    (void)view->Init(&window, 27);
    view->centreLon = deg2nrm(lonDeg);
    view->centreLat = deg2nrm(latDeg);
    view->scale = static_cast<std::uint32_t>(scale);
    view->rotation = rotation;
    view->ApplyViewLimits(true);
    SetMainChartView(view.get());
}

PlainView::~PlainView()
{
    // The global pointer is cleared before the view shuts down. It goes to null, not back to an
    // earlier view, so two PlainViews must not overlap in time.
    SetMainChartView(nullptr);
    view->UnInit();
}

QPoint PlainView::point(GeoPoint g) const
{
    QPoint p;
    (void)view->GeoToScreenPoint(g, &p);
    return p;
}

GeoPoint PlainView::centre() const { return GeoPoint{view->centreLon, view->centreLat}; }

double PlainView::pixelsPerNm() const { return PixelsPerNmOf(*view); }

// Projects the centre and a point 1 NM due east of it; hypot makes the gap hold for a rotated
// chart too. Both ends are whole pixels, so the result carries their rounding.
double PixelsPerNmOf(const MapView& view)
{
    const GeoPoint c{view.centreLon, view.centreLat};
    GeoPoint east = c;
    (void)DirPosComputation(c, &east, M_PI / 2, 1.0);
    QPoint a, b;
    (void)view.GeoToScreenPoint(c, &a);
    (void)view.GeoToScreenPoint(east, &b);
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Fields not listed keep their PaletteColours defaults. Some colours lie close: LITYW and CHYLW
// are 10 + 10 + 0 = 20 apart, so CountNear at its default tolerance of 60 cannot tell them apart.
void SetDistinctPalette()
{
    PaletteColours& c = paletteColours();
    c = PaletteColours{};
    c.ARPAT = FromRgb(0, 200, 0);
    c.SHIPS = FromRgb(200, 0, 0);
    c.PSTRK = FromRgb(0, 0, 200);
    c.SYTRK = FromRgb(150, 0, 150);
    c.DNGHL = FromRgb(255, 0, 0);
    c.NINFO = FromRgb(200, 100, 0);
    c.SNDG2 = FromRgb(10, 10, 10);
    c.UINFB = FromRgb(0, 0, 255);
    c.UINFO = FromRgb(255, 128, 0);
    c.UINFM = FromRgb(255, 0, 255);
    c.LITYW = FromRgb(240, 240, 0);
    c.CHYLW = FromRgb(230, 230, 0);
    c.TargetMarkColours = {FromRgb(1, 1, 1),      FromRgb(250, 1, 1),  FromRgb(1, 1, 250), FromRgb(1, 250, 1),
                           FromRgb(250, 250, 1), FromRgb(250, 1, 250), FromRgb(2, 2, 2),   FromRgb(250, 120, 1)};
}

void ResetOverlayWorld(QSize box)
{
    resetOverlayContextForTesting();
    resetChartDisplayValuesForTesting();
    resetPaletteColoursForTesting();
    resetSensorTimeoutsForTesting();
    resetRouteBuffersForTesting();
    resetNavtexForTesting();
    targetTable().InitSlots();
    targetTable().SelectedTarget = -1;
    settingsImage().clear();
    RepaintRect = ScreenRect{};
    RepaintRectOpen = false;
    SetRepaintScreenSize(box.width(), box.height());
    SetDistinctPalette();
    ChartDisplayValues& v = chartDisplayValues();
    v.DisplayScale = 50000;
    v.ScaleIndex = 8;
    v.PixelsPerNm = 100;
    v.PixelsPerMm = 3.7;
    v.TextSizeFactor = 1.0;
    OverlayContext& ctx = overlayContext();
    ctx.in.ui.ChartBoxRect = QRect(0, 0, box.width(), box.height());
    ctx.in.ui.SystemReady = true;
}

// The low byte is red, the next green, the third blue: 0x0064C8 gives red 200, green 100, blue 0.
QRgb Rgb(ColourValue c) { return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

QImage WhiteImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

int CountColour(const QImage& image, ColourValue colour, QRect area)
{
    if (area.isNull()) area = image.rect();
    // Clipping follows the null test, so an area wholly outside the image counts 0 instead of
    // becoming the whole image.
    area = area.intersected(image.rect());
    const QRgb want = Rgb(colour) | 0xFF000000;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) | 0xFF000000) == want) ++n;
    return n;
}

int CountNear(const QImage& image, ColourValue colour, QRect area, int tolerance)
{
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    const QRgb want = Rgb(colour);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The channel differences are added: against (200, 100, 0) a pixel of (220, 120, 20)
            // is 60 away and just counts at tolerance 60.
            if (std::abs(qRed(p) - qRed(want)) + std::abs(qGreen(p) - qGreen(want)) + std::abs(qBlue(p) - qBlue(want)) <= tolerance) ++n;
        }
    return n;
}

bool PixelIs(const QImage& image, int x, int y, ColourValue colour)
{
    // Off the image the answer is false, so a negative check passes there too.
    if (!image.rect().contains(x, y)) return false;
    return (image.pixel(x, y) | 0xFF000000) == (Rgb(colour) | 0xFF000000);
}

int CountDifferent(const QImage& a, const QImage& b, QRect area)
{
    if (area.isNull()) area = a.rect();
    area = area.intersected(a.rect()).intersected(b.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((a.pixel(x, y) | 0xFF000000) != (b.pixel(x, y) | 0xFF000000)) ++n;
    return n;
}

GeoPoint Deg(double lonDeg, double latDeg) { return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)}; }

}  // namespace orveld::overlaytest
