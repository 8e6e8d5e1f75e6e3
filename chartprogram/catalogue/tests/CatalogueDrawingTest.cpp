// The chart catalogue's drawing against a plain drawing of the same outlines, each clipped, projected and
// stroked on its own with its name drawn as text: what the catalogue keeps between drawings (the view's strokes
// and name positions, the shaped names) must not change a pixel, the kept picture of a view drawn again may differ
// only by rounding where it is laid over the background, and a changed view, catalogue, setting, colour, painter
// frame, pixel ratio or thread must never draw what was kept for another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "chartprogram/catalogue/CGeoClipper.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/GeoCover.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/TextCodec.h"

using namespace orveld;
using namespace orveld::catalogue;

namespace {

constexpr int kWidth = 800, kHeight = 500;
constexpr std::uint32_t kLine = 0x0000FF, kLabel = 0xFF0000;   // COLORREF: red outlines, blue names
const GeoPoint kCentre{deg2nrm(4.5), deg2nrm(52.0)};
constexpr std::uint32_t kScale = 400000;

QColor colourOf(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

chartengine::GeoProjection projectionAt(GeoPoint centre, std::uint32_t scale)
{
    chartengine::GeoProjection p;
    EXPECT_EQ(p.SetInit({scale, centre.x, centre.y, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    return p;
}

// Cells on a grid a little wider than the base view (so that some cross its border), a cell smaller than a pixel,
// a cell around the whole view, and names with a Windows-1252 letter and a blank.
class GridCatalogue : public CXChartCatalogue {
public:
    void fill(int columns, int rows, const char* prefix)
    {
        const auto view = *projectionAt(kCentre, kScale).PlaneRectToGeo({-kWidth / 2.0, -kHeight / 2.0, kWidth / 2.0, kHeight / 2.0});
        const double w = nrm2deg(view.lon1), s = nrm2deg(view.lat1), e = nrm2deg(view.lon2), n = nrm2deg(view.lat2);
        auto c = std::make_shared<cChartCatalogue>();
        int i = 0;
        const auto add = [&](GeoRect b, const std::string& text) {
            com::ByteArray record(chartengine::kDataSetRecordSize);
            record.setInt32(0, b.lon1);
            record.setInt32(4, b.lat1);
            record.setInt32(8, b.lon2);
            record.setInt32(12, b.lat2);
            char name[16];
            std::snprintf(name, sizeof name, "XX5%05d", i++);
            record.setText(chartengine::dataset::kText, text, 256);
            ASSERT_TRUE(c->Add(record, chartengine::MakeDataSetKey(name)));
        };
        for (int a = 0; a < columns; ++a)
            for (int b = 0; b < rows; ++b) {
                const double lon = w + (e - w) * (a - 0.5) / (columns - 1.5), lat = s + (n - s) * (b - 0.5) / (rows - 1.5);
                add({deg2nrm(lon), deg2nrm(lat), deg2nrm(lon + (e - w) / 9), deg2nrm(lat + (n - s) / 7)},
                    std::string(prefix) + std::to_string(a) + "_" + std::to_string(b) + (b % 3 == 0 ? " \xC9tang" : ""));
            }
        add({kCentre.x, kCentre.y, kCentre.x + 3, kCentre.y + 3}, "dot");
        add({deg2nrm(w - 1), deg2nrm(s - 1), deg2nrm(e + 1), deg2nrm(n + 1)}, "around");
        Publish(std::move(c));
    }
};

// The outlines and names of the snapshot drawn one by one, the way a single outline is drawn plainly.
void plainDraw(QPainter& dc, const cChartCatalogue& catalogue, bool names, std::uint32_t lineColour, std::uint32_t labelColour,
               const chartengine::GeoProjection& projection, const chartengine::GeoViewport* viewport, int left, int top, int right, int bottom)
{
    const double w = std::abs(right - left), h = std::abs(bottom - top);
    chartengine::PlaneRect plane{-w / 2, -h / 2, w / 2, h / 2};
    if (viewport) plane = viewport->DeviceRectToPlane(plane);
    const GeoRect view = *projection.PlaneRectToGeo(plane);
    dc.save();
    dc.setPen(QPen(colourOf(lineColour), 2));
    dc.setBrush(Qt::NoBrush);
    QFont font("Arial Narrow");
    font.setBold(true);
    const int fontHeight = (10 * dc.device()->logicalDpiY() + 36) / 72;
    font.setPixelSize(fontHeight);
    const QTransform toPixels = dc.transform();
    const QRectF window = toPixels.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    GeoCover cover;
    cover.asn(view);
    for (const ChartCatalogueEntry& e : catalogue.Entries()) {
        if (!CatalogueIntersects(e.bounds, view)) continue;
        const GeoRect& b = e.bounds;
        CMetricsEntry outline(2);
        auto* edge = new CEdgeEntry;
        outline.Edges()->Append(edge);
        edge->points = {{b.lon1, b.lat1}, {b.lon1, b.lat2}, {b.lon2, b.lat2}, {b.lon2, b.lat1}, {b.lon1, b.lat1}};
        edge->rect = b;
        chartengine::TMapMetrics metrics;
        if (GetClippedMetrics(&outline, projection, cover, metrics, 0, nullptr) != com::S_OK) continue;
        QPolygonF polyline;
        std::size_t at = 0;
        for (std::int32_t part = 0; part < metrics.partCount; ++part) {
            polyline.clear();
            for (std::int32_t k = 0; k < metrics.counts[std::size_t(part)]; ++k, ++at) {
                const auto d = viewport ? viewport->PlaneToDevice(metrics.points[at]) : metrics.points[at];
                polyline.append(QPointF(d.x, d.y));
            }
            dc.drawPolyline(polyline);
        }
        if (!names || metrics.partCount != 1 || metrics.counts[0] <= 2) continue;
        QRectF extent = toPixels.map(polyline).boundingRect();
        const double x = std::max(extent.left(), window.left() + fontHeight), y = std::max(extent.top(), window.top() + fontHeight);
        if (extent.right() - x <= 15) continue;
        const QString text = os::toQString(e.text);
        const QFontMetricsF nameMetrics(font);
        const QPointF place = CXChartCatalogue::NamePlace(QPointF(x + 2, y + fontHeight + 2), QSizeF(nameMetrics.horizontalAdvance(text), nameMetrics.height()),
                                                       extent.right(), window, QRectF());
        dc.save();
        dc.resetTransform();
        dc.setPen(colourOf(labelColour));
        dc.setFont(font);
        dc.drawText(QPointF(place.x(), place.y() + QFontMetrics(font).ascent()), text);
        dc.restore();
    }
    dc.restore();
}

struct View {
    const char* what;
    GeoPoint centre;
    std::uint32_t scale;
    std::optional<double> rotation;   // no viewport when unset
    double frameScale;                // of the painter's frame (1: pixels)
    bool names;
    QRgb background;
    std::uint32_t line = kLine, label = kLabel;
    double pixelRatio = 1;            // of the pictures
    bool shownBefore = false;         // the view before it was this one: its kept picture may be laid at once
};

struct Pictures {
    QImage drawn, plain;
};

Pictures drawBoth(GridCatalogue& catalogue, const View& v)
{
    const auto projection = projectionAt(v.centre, v.scale);
    std::optional<chartengine::GeoViewport> viewport;
    if (v.rotation) {
        viewport.emplace();
        viewport->SetRotation(*v.rotation);
    }
    const QTransform frame(v.frameScale, 0, 0, -v.frameScale, kWidth / 2.0, kHeight / 2.0);
    const int w = static_cast<int>(kWidth / 2 / v.frameScale), h = static_cast<int>(kHeight / 2 / v.frameScale);
    const QSize size(static_cast<int>(kWidth * v.pixelRatio), static_cast<int>(kHeight * v.pixelRatio));
    Pictures out{QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
    for (QImage* picture : {&out.drawn, &out.plain}) {
        picture->setDevicePixelRatio(v.pixelRatio);
        picture->fill(v.background);
    }
    catalogue.SetShowNames(v.names);
    {
        QPainter p(&out.drawn);
        p.setTransform(frame);
        EXPECT_EQ(catalogue.Draw(&p, &projection, viewport ? &*viewport : nullptr, -w, h, w, -h, v.line, 0x00FF00, v.label), com::S_OK) << v.what;
    }
    QPainter p(&out.plain);
    p.setTransform(frame);
    plainDraw(p, *catalogue.Snapshot(), v.names, v.line, v.label, projection, viewport ? &*viewport : nullptr, -w, h, w, -h);
    return out;
}

// Pixels of which a channel differs by more than the tolerance.
int differing(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance || std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Laying a picture drawn over transparency on the background rounds where outlines and names are blended.
constexpr int kRounding = 2;

void expectSame(const Pictures& p, const char* what, const View& v, int tolerance)
{
    EXPECT_EQ(differing(p.drawn, p.plain, tolerance), 0) << what;
    // Not two empty pictures.
    EXPECT_GT(pixelsOf(p.drawn, colourOf(v.line).rgb()), 2000) << what;
    if (v.names) EXPECT_GT(pixelsOf(p.drawn, colourOf(v.label).rgb()), 500) << what;
    else EXPECT_EQ(pixelsOf(p.drawn, colourOf(v.label).rgb()), 0) << what;
}

// A view drawn three times: the first drawing strokes the kept outlines as it goes (pixel for pixel), the second
// fills the strokes it kept into the view's own picture and lays that over the background, the third lays the
// kept picture again.
void expectEveryDrawingSame(GridCatalogue& catalogue, const View& v, const std::string& what)
{
    expectSame(drawBoth(catalogue, v), (what + ", first drawing").c_str(), v, v.shownBefore ? kRounding : 0);
    expectSame(drawBoth(catalogue, v), (what + ", drawn again").c_str(), v, kRounding);
    expectSame(drawBoth(catalogue, v), (what + ", drawn a third time").c_str(), v, kRounding);
}

}  // namespace

TEST(CatalogueDrawing, EveryViewDrawsAsItsOutlinesDrawnOneByOne)
{
    GridCatalogue catalogue;
    catalogue.fill(12, 9, "CELL");
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(200, 210, 190);
    const GeoPoint east{kCentre.x + deg2nrm(0.07), kCentre.y - deg2nrm(0.03)};
    // In this order, so that each view follows one the catalogue may still keep.
    const View views[] = {
        {"the base view", kCentre, kScale, std::nullopt, 1, true, white},
        {"the same view again over another background", kCentre, kScale, std::nullopt, 1, true, grey, kLine, kLabel, 1, true},
        {"panned", east, kScale, std::nullopt, 1, true, white},
        {"zoomed in", kCentre, kScale / 2, std::nullopt, 1, true, white},
        {"zoomed out", kCentre, kScale * 3, std::nullopt, 1, true, white},
        {"the base view without names", kCentre, kScale, std::nullopt, 1, false, white},
        {"names shown again", kCentre, kScale, std::nullopt, 1, true, white},
        {"a viewport without turn", kCentre, kScale, 0.0, 1, true, white},
        {"turned by 30 degrees", kCentre, kScale, 30.0, 1, true, white},
        {"a painter frame of 1.5 pixels a unit", kCentre, kScale, std::nullopt, 1.5, true, white},
        {"back to the base view", kCentre, kScale, std::nullopt, 1, true, white},
        {"a picture of two device pixels a pixel", kCentre, kScale, std::nullopt, 1, true, white, kLine, kLabel, 2},
        {"the base view once more", kCentre, kScale, std::nullopt, 1, true, white},
        {"other outline and name colours", kCentre, kScale, std::nullopt, 1, true, white, 0x008000, 0x000000},
        {"the outline colour back", kCentre, kScale, std::nullopt, 1, true, white, kLine, 0x000000},
    };
    for (const View& v : views) expectEveryDrawingSame(catalogue, v, v.what);

    // A refill with other names: the kept names belong to the last snapshot, and what was kept for it does not
    // keep the replaced catalogue (with its database) alive.
    const std::weak_ptr<const cChartCatalogue> drawnBefore = catalogue.Snapshot();
    catalogue.fill(12, 9, "OTHER");
    EXPECT_TRUE(drawnBefore.expired());
    expectEveryDrawingSame(catalogue, views[0], "refilled");
    catalogue.fill(5, 4, "FEW");
    expectEveryDrawingSame(catalogue, views[0], "refilled with fewer cells");
    expectEveryDrawingSame(catalogue, views[5], "fewer cells without names");

    // Another thread draws with its own shaped names; then this one again.
    std::thread([&] { expectEveryDrawingSame(catalogue, views[0], "drawn by another thread"); }).join();
    expectEveryDrawingSame(catalogue, views[0], "drawn by this thread after another");
}

// A name is written where the outline's corner puts it, unless an edge of the picture would cut it (the data
// column beside the chart) or it would lie over the north arrow: then it moves back inside the picture, beside
// the arrow while it still starts inside its outline, else under it.
TEST(CatalogueDrawing, ANameStaysWholeInThePictureAndOffTheNorthArrow)
{
    const QRectF window(0, 0, 800, 500), arrow(17, 17, 67, 67);
    const QSizeF name(90, 16);
    struct Case {
        const char* what;
        QPointF wanted;
        double outlineRight;
        QPointF expected;
    };
    const Case cases[] = {
        {"inside, as wanted", {300, 200}, 700, {300, 200}},
        {"at the right edge", {760, 200}, 800, {800 - 2 - 90, 200}},
        {"at the bottom edge", {300, 495}, 700, {300, 500 - 2 - 16}},
        {"at the bottom right corner", {790, 490}, 800, {800 - 2 - 90, 500 - 2 - 16}},
        {"over the arrow, a wide outline", {15, 28}, 400, {17 + 67 + 2, 28}},
        {"over the arrow, a narrow outline", {15, 28}, 90, {15, 17 + 67 + 2}},
        {"beside the arrow", {90, 28}, 400, {90, 28}},
    };
    for (const Case& c : cases) {
        const QPointF at = CXChartCatalogue::NamePlace(c.wanted, name, c.outlineRight, window, arrow);
        EXPECT_EQ(at, c.expected) << c.what;
    }
    // Without an area to keep off, a name at the corner stays there.
    EXPECT_EQ(CXChartCatalogue::NamePlace({15, 28}, name, 400, window, QRectF()), QPointF(15, 28));
}

// Drawn: names in a view whose cells cross its edges stand whole in the picture, none over the kept-off area.
TEST(CatalogueDrawing, NamesAreDrawnWholeInsideThePictureAndOffTheKeptArea)
{
    GridCatalogue catalogue;
    catalogue.fill(12, 9, "CELL");
    catalogue.SetShowNames(true);
    const QRect arrow(17, 17, 67, 67);
    // Panned west and north, so that the outlines of a column start near the right edge and those of a row
    // near the bottom edge.
    const auto base = *projectionAt(kCentre, kScale).PlaneRectToGeo({-kWidth / 2.0, -kHeight / 2.0, kWidth / 2.0, kHeight / 2.0});
    const double pixelLon = double(base.lon2 - base.lon1) / kWidth, pixelLat = double(base.lat2 - base.lat1) / kHeight;
    const GeoPoint panned{kCentre.x - static_cast<std::int32_t>(46 * pixelLon), kCentre.y + static_cast<std::int32_t>(12 * pixelLat)};
    const auto projection = projectionAt(panned, kScale);
    const auto names = [](const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
            }
        return n;
    };
    for (const bool keepOff : {false, true}) {
        catalogue.KeepNamesOff(keepOff ? arrow : QRect());
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            p.setTransform(QTransform(1, 0, 0, -1, kWidth / 2.0, kHeight / 2.0));
            ASSERT_EQ(catalogue.Draw(&p, &projection, nullptr, -kWidth / 2, kHeight / 2, kWidth / 2, -kHeight / 2, kLine, 0x00FF00, kLabel), com::S_OK);
        }
        SCOPED_TRACE(keepOff ? "the arrow kept clear" : "nothing kept clear");
        EXPECT_GT(names(picture, picture.rect()), 500);
        // No name reaches the picture's edges, where the picture's neighbours cut it.
        EXPECT_EQ(names(picture, QRect(kWidth - 2, 0, 2, kHeight)), 0) << "the right edge";
        EXPECT_EQ(names(picture, QRect(0, kHeight - 2, kWidth, 2)), 0) << "the bottom edge";
        // The cell around the whole view names itself at the top left corner, over the arrow unless kept off.
        if (keepOff) EXPECT_EQ(names(picture, arrow), 0);
        else EXPECT_GT(names(picture, arrow), 0);
    }
}
