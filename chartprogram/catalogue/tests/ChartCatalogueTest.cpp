// The chart catalogue: fills by band, list and area on a database of the S-58 cells and GB5X01NW, its
// rectangle test across the date line, its drawing into a picture and by a chart view, and the lookup of a
// database's manual-update object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "CatalogueTestSupport.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/ManualUpdateLookup.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

using namespace orveld;
using namespace orveld::catalogue;

namespace {

// Band masks carry one bit per band; this one is 64, and the tests below find the AA5 cells and
// GB5X01NW under it.
constexpr std::uint32_t kHarbor = 1u << 6;

// Reads the entries by index, from 0 to the count less one. The set drops their order and any
// duplicates, so tests that care about positions call the catalogue directly.
std::set<std::string> names(CXChartCatalogue& c)
{
    std::set<std::string> out;
    std::int32_t n = 0;
    EXPECT_EQ(c.GetCount(&n), com::S_OK);
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name;
        EXPECT_EQ(c.GetName(i, &name), com::S_OK);
        out.insert(name);
    }
    return out;
}

GeoRect boundsOf(const char* cell)
{
    com::ByteArray record;
    EXPECT_EQ(testsupport::libraryDatabase()->GetDataSetRecord(chartengine::MakeDataSetKey(cell), record), com::S_OK) << cell;
    // The record begins with four 32-bit integers at byte offsets 0, 4, 8 and 12, in the order
    // west, south, east, north, which is also the field order of GeoRect.
    return {record.int32At(0), record.int32At(4), record.int32At(8), record.int32At(12)};
}

// Packs each point as two 32-bit integers, x then y, so a point takes 8 bytes and a ring of five
// points 40. The element type is unsigned, but negative coordinates keep their bits.
com::Variant areaOf(const std::vector<GeoPoint>& points)
{
    com::ByteArray raw;
    for (const GeoPoint& p : points) {
        raw.appendInt32(p.x);
        raw.appendInt32(p.y);
    }
    return com::Variant::fromArray(com::VT_UI4, std::move(raw));
}

// The cast comes before the addition because the sum of two 32-bit coordinates can overflow:
// 2,000,000,000 twice is past the largest int32, while the double gives the right middle.
double middle(std::int32_t a, std::int32_t b) { return (static_cast<double>(a) + b) / 2; }

// The projection and centred painter of a picture around a cell.
struct Picture {
    QImage image;
    chartengine::GeoProjection projection;
    explicit Picture(const GeoRect& around, int width = 1000, int height = 700, double pixelsHigh = 400)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        const auto centreLon = static_cast<std::int32_t>(middle(around.lon1, around.lon2));
        const auto centreLat = static_cast<std::int32_t>(middle(around.lat1, around.lat2));
        const double heightMetres = nrm2deg(around.lat2 - around.lat1) * 111320.0;
        // Chooses the scale at which the rectangle comes out about pixelsHigh pixels high, with
        // 3779.5 used as pixels per metre. A cell 0.1 degrees high is 11132 m, and 11132 * 3779.5
        // / 400 gives a scale of 105183.
        const auto scale = static_cast<std::uint32_t>(heightMetres * 3779.5 / pixelsHigh);
        EXPECT_EQ(projection.SetInit({scale, centreLon, centreLat, 2000, 2000, 3779.5, 3779.5}), com::S_OK);
    }
    // The pixel of a position.
    QPoint pixel(GeoPoint g) const
    {
        // The plane has its origin in the middle and y upwards, the image its origin at the top
        // left and y downwards. In a 1000 by 700 image the plane point (0, 0) is pixel (500, 350),
        // and (100, 50) is pixel (600, 300).
        const auto p = projection.GeoToPlane(g);
        return {static_cast<int>(std::lround(p.x)) + image.width() / 2, image.height() / 2 - static_cast<int>(std::lround(p.y))};
    }
    com::HRESULT draw(CXChartCatalogue& c, std::uint32_t line, std::uint32_t label)
    {
        QPainter painter(&image);
        // Does for the painter what pixel() does for a single point: the origin moves to the
        // middle and y is flipped. Both must agree, or the tests would look for outlines in the
        // wrong place.
        painter.setTransform(QTransform(1, 0, 0, -1, image.width() / 2, image.height() / 2));
        const int w = image.width() / 2, h = image.height() / 2;
        // The window is passed as left, top, right, bottom in plane coordinates, so top is greater
        // than bottom: -500, 350, 500, -350 for a 1000 by 700 image.
        return c.Draw(&painter, &projection, nullptr, -w, h, w, -h, line, 0x00FF00, label);
    }
    // Counts exact matches only, with the alpha byte masked off; pixels blended at a smoothed edge
    // are not counted.
    int count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

}  // namespace

// Refills one catalogue several times, so it also shows that each fill replaces the entries of the
// one before.
TEST(CXChartCatalogue, HarborBandHoldsTheHarbourCells)
{
    const auto& db = testsupport::libraryDatabase();
    CXChartCatalogue c;
    ASSERT_EQ(c.FillByBands(db, kHarbor, -1), com::S_OK);
    const auto harbour = names(c);
    EXPECT_TRUE(harbour.count("GB5X01NW"));
    EXPECT_TRUE(harbour.count("AA500001"));
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix AA5.
    for (const auto& n : harbour) EXPECT_TRUE(n.rfind("AA5", 0) == 0 || n == "GB5X01NW") << n;
    std::uint32_t mask = 0;
    EXPECT_EQ(c.GetBandMask(&mask), com::S_OK);
    EXPECT_EQ(mask, kHarbor);
    chartengine::ChartDatabasePtr stored;
    EXPECT_EQ(c.GetDatabase(&stored), com::S_OK);
    EXPECT_EQ(stored, db);

    ASSERT_EQ(c.FillByBands(db, 1u << 5, -1), com::S_OK);   // "Approach": the AA4 cells
    for (const auto& n : names(c)) EXPECT_EQ(n.rfind("AA4", 0), 0u) << n;
    EXPECT_FALSE(names(c).empty());

    // A mask without bits is no error: the fill succeeds and leaves the catalogue empty.
    ASSERT_EQ(c.FillByBands(db, 0, -1), com::S_OK);
    EXPECT_TRUE(names(c).empty());

    // The group: the producing agency of the data set.
    const auto gb = db->CellByName("GB5X01NW");
    ASSERT_TRUE(gb);
    // 0xFF opens bits 0 to 7, so here it is the agency that narrows the result. The fills above
    // pass -1 instead and get AA and GB cells together.
    ASSERT_EQ(c.FillByBands(db, 0xFF, gb->agency), com::S_OK);
    EXPECT_TRUE(names(c).count("GB5X01NW"));
    for (const auto& n : names(c)) EXPECT_EQ(db->CellByName(n)->agency, gb->agency) << n;

    // A null database empties the catalogue and keeps what was stored.
    EXPECT_EQ(c.FillByBands(nullptr, kHarbor, -1), com::S_OK);
    EXPECT_TRUE(names(c).empty());
    EXPECT_EQ(c.GetBandMask(&mask), com::S_OK);
    // Still the mask of the agency fill, not the kHarbor just passed along with the null database.
    EXPECT_EQ(mask, 0xFFu);
    auto closed = com::makeComObject<chartengine::ChartDatabase>();
    // A database object that was never opened is refused, whereas a null one is accepted and
    // empties the catalogue.
    EXPECT_EQ(c.FillByBands(closed, kHarbor, -1), com::E_NOINTERFACE);
}

TEST(CXChartCatalogue, EntriesAndTheirRecords)
{
    const auto& db = testsupport::libraryDatabase();
    CXChartCatalogue c;
    // The entries keep the order of the list: index 0 is GB5X01NW and index 1 is AA500006. The
    // checks below rely on that.
    ASSERT_EQ(c.FillFromList(db, "GB5X01NW;AA500006;"), com::S_OK);
    std::string text;
    EXPECT_EQ(c.GetText(1, &text), com::S_OK);
    EXPECT_EQ(text, "AA500006_E1U2");
    com::Variant record;
    EXPECT_EQ(c.GetDataset(0, &record), com::S_OK);
    // 8209 is VT_ARRAY (8192) plus VT_UI1 (17), an array of bytes.
    EXPECT_EQ(record.vt(), 8209);
    EXPECT_EQ(record.array()->textAt(chartengine::dataset::kFileName, 256), "GB5X01NW.000");
    // With two entries, index 2 is the first one out of range. GetDataset answers it with S_FALSE,
    // while GetName, GetText and GetBounds fail with E_FAIL.
    EXPECT_EQ(c.GetDataset(2, &record), com::S_FALSE);
    EXPECT_EQ(c.GetName(2, &text), com::E_FAIL);
    EXPECT_EQ(c.GetText(-1, &text), com::E_FAIL);
    const GeoRect gb = boundsOf("GB5X01NW");
    std::int32_t w = 0, n = 0, e = 0, s = 0;
    EXPECT_EQ(c.GetBounds(0, &w, &n, &e, &s), com::S_OK);
    // GetBounds hands out west, north, east, south; the values are put into the west, south, east,
    // north order of GeoRect before comparing.
    EXPECT_EQ((GeoRect{w, s, e, n}), gb);
    EXPECT_EQ(c.GetBounds(5, &w, &n, &e, &s), com::E_FAIL);
    std::int32_t found = 0;
    EXPECT_EQ(c.FindIntersecting(0, gb.lon1, gb.lat2, gb.lon2, gb.lat1, &found), com::S_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(c.FindIntersecting(0, deg2nrm(-10), deg2nrm(1), deg2nrm(-9), deg2nrm(0), &found), com::S_FALSE);
    EXPECT_EQ(found, -1);
    // Starts as a non-null pointer so that the check below proves that a refused query clears it.
    void* iface = &c;
    EXPECT_EQ(c.QueryInterface(com::Guid{}, &iface), com::E_NOINTERFACE);
    EXPECT_EQ(iface, nullptr);
    // The catalogue is a local variable and is used again after Release has returned 0, so
    // reaching 0 must not delete the object.
    EXPECT_EQ(c.AddRef(), 1u);
    EXPECT_EQ(c.Release(), 0u);
    bool show = false;
    EXPECT_EQ(c.GetShowNames(&show), com::S_OK);
    EXPECT_TRUE(show);
}

TEST(CXChartCatalogue, FillFromListReadsOnlyNamesFollowedBySemicolons)
{
    const auto& db = testsupport::libraryDatabase();
    CXChartCatalogue c;
    struct Case {
        const char* text;
        std::set<std::string> expected;
    };
    // The first row loses GB5X01NW because no semicolon ends it. The second skips an unknown name,
    // a name one letter short of a real one and an empty item, and still goes on to the last name.
    const Case cases[] = {
        {"AA500001;AA500002;GB5X01NW", {"AA500001", "AA500002"}},
        {"AA500001;NOSUCH00;GB5X01N;;GB5X01NW;", {"AA500001", "GB5X01NW"}},
        {"", {}},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(c.FillFromList(db, k.text), com::S_OK) << k.text;
        EXPECT_EQ(names(c), k.expected) << k.text;
    }
    // A null list is an error, but a null database with a valid list succeeds and leaves the
    // catalogue empty, as it does for FillByBands.
    EXPECT_EQ(c.FillFromList(db, nullptr), com::E_FAIL);
    EXPECT_EQ(c.FillFromList(nullptr, "AA500001;"), com::S_OK);
    EXPECT_TRUE(names(c).empty());
}

TEST(CXChartCatalogue, AClosedAreaAroundACellTakesItAndTheSamePointsOpenDoNot)
{
    const auto& db = testsupport::libraryDatabase();
    const GeoRect gb = boundsOf("GB5X01NW");
    // A margin of 0.01 degrees keeps the ring clear of the cell on all sides, so the cell can only
    // be taken for lying inside, not for touching an edge.
    const std::int32_t m = deg2nrm(0.01);
    // Runs south-west, north-west, north-east, south-east and back; the repeated first point is
    // what makes the area closed.
    const std::vector<GeoPoint> ring = {{gb.lon1 - m, gb.lat1 - m}, {gb.lon1 - m, gb.lat2 + m}, {gb.lon2 + m, gb.lat2 + m},
                                        {gb.lon2 + m, gb.lat1 - m}, {gb.lon1 - m, gb.lat1 - m}};
    CXChartCatalogue c;
    ASSERT_EQ(c.FillByArea(db, areaOf(ring), 0xFF, -1), com::S_OK);
    EXPECT_TRUE(names(c).count("GB5X01NW"));
    // By reference, as a caller may hand it.
    const com::Variant area = areaOf(ring);
    ASSERT_EQ(c.FillByArea(db, com::Variant::fromVariantRef(&area), 0xFF, -1), com::S_OK);
    EXPECT_TRUE(names(c).count("GB5X01NW"));

    std::vector<GeoPoint> open = ring;
    // One unit is enough to turn the area into a line, and that line passes around the cell
    // without meeting it. The result of the fill is ignored because it depends on whether the line
    // meets some other cell.
    open.back().x += 1;   // the same corners, the last point no longer the first
    (void)c.FillByArea(db, areaOf(open), 0xFF, -1);
    EXPECT_FALSE(names(c).count("GB5X01NW"));

    // A line through the cell takes it.
    const std::vector<GeoPoint> line = {{gb.lon1 - m, static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))},
                                        {gb.lon2 + m, static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))}};
    // Both ends of the line lie outside the cell, so a test of the points alone would miss it; the
    // segment between them has to be tested.
    ASSERT_EQ(c.FillByArea(db, areaOf(line), kHarbor, -1), com::S_OK);
    EXPECT_TRUE(names(c).count("GB5X01NW"));
    std::uint32_t mask = 0;
    c.GetBandMask(&mask);
    EXPECT_EQ(mask, kHarbor);

    // Nothing met: the fill fails.
    const std::vector<GeoPoint> far = {{deg2nrm(-120), deg2nrm(10)}, {deg2nrm(-119), deg2nrm(11)}};
    EXPECT_EQ(c.FillByArea(db, areaOf(far), 0xFF, -1), com::E_FAIL);
    EXPECT_EQ(c.FillByArea(db, com::Variant::fromInt32(3), 0xFF, -1), com::E_FAIL);
    EXPECT_EQ(c.FillByArea(db, com::Variant::fromArray(com::VT_UI4, com::ByteArray(4)), 0xFF, -1), com::E_FAIL);   // half a pair
    // Unlike FillByBands and FillFromList, this fill refuses a null database.
    EXPECT_EQ(c.FillByArea(nullptr, areaOf(ring), 0xFF, -1), com::E_NOINTERFACE);
}

// Uses a cell whose west edge is numerically greater than its east edge, checked first directly
// and then through a catalogue holding only that cell.
TEST(CatalogueIntersects, SpansAcrossTheDateLineMeetViewsOnBothSides)
{
    const GeoRect span = boundsOf("AA3MSPAN");
    ASSERT_GT(span.lon1, span.lon2);   // west greater than east: across the date line
    const auto view = [](double w, double s, double e, double n) { return GeoRect{deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; };
    const double lat = nrm2deg(static_cast<std::int32_t>(middle(span.lat1, span.lat2)));
    const double west = nrm2deg(span.lon1), east = nrm2deg(span.lon2);
    struct Case {
        const char* what;
        GeoRect rect;
        bool meets;
    };
    // For a span from 179 to -179 a plain comparison of edges would miss a view from 179.01 to
    // 179.02, since 179.01 is not below -179. The last two rows each fail in one direction only,
    // the first of them in longitude and the other in latitude.
    const Case cases[] = {
        {"east of the date line", view(west + 0.01, lat - 0.1, west + 0.02, lat + 0.1), true},
        {"west of the date line", view(east - 0.02, lat - 0.1, east - 0.01, lat + 0.1), true},
        {"over the date line", view(179.9, lat - 0.1, -179.9, lat + 0.1), true},
        {"wider than the cell", view(west - 1, lat - 0.1, east + 1, lat + 0.1), true},
        {"far away", view(0, lat - 0.1, 1, lat + 0.1), false},
        {"north of it", view(west + 0.01, nrm2deg(span.lat2) + 1, west + 0.02, nrm2deg(span.lat2) + 2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogueIntersects(span, c.rect), c.meets) << c.what;

    CXChartCatalogue c;
    ASSERT_EQ(c.FillFromList(testsupport::libraryDatabase(), "AA3MSPAN;"), com::S_OK);
    std::int32_t found = -1;
    for (const Case& k : cases)
        EXPECT_EQ(c.FindIntersecting(0, k.rect.lon1, k.rect.lat2, k.rect.lon2, k.rect.lat1, &found), k.meets ? com::S_OK : com::S_FALSE) << k.what;
}

TEST(CXChartCatalogue, DrawsOutlinesAndNamesIntoAPicture)
{
    const GeoRect gb = boundsOf("GB5X01NW");
    CXChartCatalogue c;
    ASSERT_EQ(c.FillFromList(testsupport::libraryDatabase(), "GB5X01NW;"), com::S_OK);
    // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the red passed as
    // 0x0000FF is looked for in the image as 0xFF0000, and blue the other way round.
    const std::uint32_t red = 0x0000FF, blue = 0xFF0000;   // COLORREF
    Picture with(gb);
    ASSERT_EQ(with.draw(c, red, blue), com::S_OK);
    const QPoint west = with.pixel({gb.lon1, static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))});
    int onEdge = 0;
    // One pixel to either side allows for rounding between the drawn line and the computed
    // position.
    for (int dx = -1; dx <= 1; ++dx) onEdge += (with.image.pixel(west.x() + dx, west.y()) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GE(onEdge, 1);
    EXPECT_GT(with.count(qRgb(255, 0, 0)), 1000);
    EXPECT_GT(with.count(qRgb(0, 0, 255)), 20);   // the name
    // The name stands below the outline's top left corner.
    const QPoint corner = with.pixel({gb.lon1, gb.lat2});
    int nameNear = 0;
    for (int y = corner.y(); y < corner.y() + 40; ++y)
        for (int x = corner.x(); x < corner.x() + 120; ++x) nameNear += (with.image.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_GT(nameNear, 20);

    c.SetShowNames(false);
    // A fresh picture is needed, since the first one still holds the blue pixels of the name.
    Picture without(gb);
    ASSERT_EQ(without.draw(c, red, blue), com::S_OK);
    EXPECT_EQ(without.count(qRgb(0, 0, 255)), 0);
    EXPECT_GT(without.count(qRgb(255, 0, 0)), 1000);

    // An outline the window's border breaks into its west and east sides: drawn, without a name.
    c.SetShowNames(true);
    // At 500 pixels the cell is higher than the 300 pixel window: its top and bottom lie about 250
    // pixels from the middle, where the window reaches only 150. Just the two sides can be seen.
    Picture band(gb, 1600, 300, 500);
    ASSERT_EQ(band.draw(c, red, blue), com::S_OK);
    // Two sides over 300 rows give only 600 pixels if the lines are one pixel wide, so passing
    // 1000 also shows that they are at least two wide.
    EXPECT_GT(band.count(qRgb(255, 0, 0)), 2 * 2 * 250);
    EXPECT_EQ(band.count(qRgb(0, 0, 255)), 0);

    // Nothing of the catalogue in view, and no projection.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    // The painter is valid here; the missing projection alone makes the drawing fail.
    EXPECT_EQ(c.Draw(&painter, nullptr, nullptr, 0, 0, 10, 10, red, red, red), com::E_FAIL);
}

// Compares pictures of one view with the catalogue empty, filled, drawn again and emptied. The
// view must not move in between, because the pictures are compared pixel by pixel.
TEST(CXChartCatalogue, TheMainViewDrawsTheHarbourCellsInColour53WithNames)
{
    // Installed before the view is made, and again in each test that draws the catalogue through a
    // view, because the destructor of LibraryView resets the chart interfaces.
    InstallChartCatalogue();
    testsupport::LibraryView rig;
    ASSERT_TRUE(rig.ready);
    const GeoRect gb = boundsOf("GB5X01NW");
    const GeoPoint centre{static_cast<std::int32_t>(middle(gb.lon1, gb.lon2)), static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))};
    ASSERT_TRUE(rig.showAndWait(centre, 60000)) << rig.log();
    // Taken while the catalogue is still empty; it is the reference for the changed pixels and for
    // the emptied view at the end.
    const QImage before = rig.picture();

    EngineObject object;
    ASSERT_EQ(rig.view->GetEngineObject(engineobject::kChartCatalogue, &object), com::S_OK);
    // This shared pointer keeps the catalogue alive while the plain pointer below is in use.
    auto shared = std::get<std::shared_ptr<ChartCatalogueObject>>(object);
    auto* catalogue = dynamic_cast<CXChartCatalogue*>(shared.get());
    ASSERT_NE(catalogue, nullptr);
    chartengine::ChartDatabasePtr db;
    ASSERT_EQ(rig.manager.GetBaseByName("Library", &db, nullptr), com::S_OK);
    ASSERT_EQ(catalogue->FillByBands(db, kHarbor, -1), com::S_OK);
    ASSERT_TRUE(rig.redrawAndWait()) << rig.log();
    const QImage after = rig.picture();
    if (const char* shot = std::getenv("ORVELD_CATALOGUE_SHOT")) after.save(shot);
    // The same view drawn again, then a third time (from the catalogue's kept picture of it, laid over the
    // chart): the same picture but for rounding where outlines and names are blended.
    for (int again = 1; again <= 2; ++again) {
        ASSERT_TRUE(rig.redrawAndWait()) << rig.log();
        const QImage redrawn = rig.picture();
        ASSERT_EQ(redrawn.size(), after.size());
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QRgb p = after.pixel(x, y), q = redrawn.pixel(x, y);
                // A pixel counts once however many of its channels are off by more than 2; smaller
                // differences pass as rounding.
                differing += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2;
            }
        EXPECT_EQ(differing, 0) << "drawing " << again + 1;
        if (const char* shot = std::getenv("ORVELD_CATALOGUE_SHOT"); shot && again == 2) {
            QString path(shot);
            const auto dot = path.lastIndexOf('.');
            // Puts the suffix before the extension, so shot.png becomes shot-again.png; a name
            // without a dot gets it at the end.
            redrawn.save(path.insert(dot > 0 ? dot : path.size(), "-again"));
        }
    }

    // The expected colours are asked from the view, so the test follows its current palette; the
    // alpha byte is masked off for the comparison.
    const QRgb boundary = rig.view->TokenColour(53).rgb() & 0xFFFFFF;
    const QRgb label = rig.view->TokenColour(2).rgb() & 0xFFFFFF;
    int outline = 0, changed = 0, names = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = after.pixel(x, y) & 0xFFFFFF;
            // Only pixels that the catalogue changed are looked at, so parts of the chart that
            // already had the boundary or label colour are not counted.
            if (a == (before.pixel(x, y) & 0xFFFFFF)) continue;
            ++changed;
            outline += a == boundary;
            names += a == label;
        }
    EXPECT_GT(outline, 2000);
    EXPECT_GT(names, 50);
    EXPECT_GT(changed, outline + names);   // and the names' smoothed edges
    QPoint west;
    // The position comes from the view itself, and the search reaches two pixels to either side of
    // it.
    ASSERT_TRUE(rig.view->GeoToScreenPoint({gb.lon1, static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))}, &west));
    int onEdge = 0;
    for (int dx = -2; dx <= 2; ++dx) onEdge += (after.pixel(west.x() + dx, west.y()) & 0xFFFFFF) == boundary;
    EXPECT_GE(onEdge, 1) << west.x() << "," << west.y();

    // Emptied, the view draws no outlines again.
    ASSERT_EQ(catalogue->FillByBands(db, 0, -1), com::S_OK);
    ASSERT_TRUE(rig.redrawAndWait()) << rig.log();
    const QImage emptied = rig.picture();
    int same = 0;
    // Samples every third pixel of every third row, and here compares exactly, without the
    // tolerance used above.
    for (int y = 0; y < emptied.height(); y += 3)
        for (int x = 0; x < emptied.width(); x += 3) same += emptied.pixel(x, y) == before.pixel(x, y);
    // The number of samples, rounded up: 1080 rows give (1080 + 2) / 3 = 360, the rows 0, 3 and so
    // on to 1077.
    EXPECT_EQ(same, ((emptied.height() + 2) / 3) * ((emptied.width() + 2) / 3));
}

// Redraw returns without waiting for the picture, so the fills below can run while the drawing
// thread is still going through the entries.
TEST(CXChartCatalogue, FillsWhileTheViewDrawsNeverMeetTheDrawingsWalk)
{
    InstallChartCatalogue();
    testsupport::LibraryView rig({640, 480});
    ASSERT_TRUE(rig.ready);
    const GeoRect gb = boundsOf("GB5X01NW");
    ASSERT_TRUE(rig.showAndWait({static_cast<std::int32_t>(middle(gb.lon1, gb.lon2)), static_cast<std::int32_t>(middle(gb.lat1, gb.lat2))}, 200000)) << rig.log();
    EngineObject object;
    ASSERT_EQ(rig.view->GetEngineObject(engineobject::kChartCatalogue, &object), com::S_OK);
    auto* catalogue = dynamic_cast<CXChartCatalogue*>(std::get<std::shared_ptr<ChartCatalogueObject>>(object).get());
    ASSERT_NE(catalogue, nullptr);
    chartengine::ChartDatabasePtr db;
    ASSERT_EQ(rig.manager.GetBaseByName("", &db, nullptr), com::S_OK);
    for (int i = 0; i < 20; ++i) {
        rig.view->Redraw();   // the drawing thread walks while the fills swap catalogues
        // Even rounds fill the harbour band and odd ones all eight bits, so entries come and go
        // between drawings. The last round, 19, uses 0xFF, and the final count relies on it.
        ASSERT_EQ(catalogue->FillByBands(db, i % 2 ? 0xFFu : kHarbor, -1), com::S_OK);
    }
    ASSERT_TRUE(rig.redrawAndWait()) << rig.log();
    std::int32_t n = 0;
    catalogue->GetCount(&n);
    EXPECT_GT(n, 0);
}

// Tells the failures apart: E_POINTER without a usable manager, E_INVALIDARG without a place for
// the result and E_NOINTERFACE for an unknown database name.
TEST(GetManualUpdate, FindsTheOpenDatabaseByName)
{
    com::ComPtr<chartengine::ManualUpdate> update;
    EXPECT_EQ(GetManualUpdate(nullptr, &update, "Library"), com::E_POINTER);
    // This manager exists but was never initialised, and it is answered in the same way as a null
    // one.
    MapManager idle;
    EXPECT_EQ(GetManualUpdate(&idle, &update, "Library"), com::E_POINTER);
    EXPECT_EQ(GetManualUpdate(&update, "Library"), com::E_POINTER);   // the program's chart manager: none here

    testsupport::LibraryView rig({320, 240});
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(GetManualUpdate(&rig.manager, nullptr, "Library"), com::E_INVALIDARG);
    EXPECT_EQ(GetManualUpdate(&rig.manager, &update, "NoSuchBase"), com::E_NOINTERFACE);
    ASSERT_EQ(GetManualUpdate(&rig.manager, &update, "Library"), com::S_OK);
    ASSERT_TRUE(update);
    chartengine::ChartDatabasePtr attached;
    // Asks the update object for its database, which shows that it is attached to the one that was
    // named and not merely created.
    EXPECT_EQ(update->QueryDatabase(attached), com::S_OK);
    EXPECT_EQ(attached->Name(), "Library");
    com::ComPtr<chartengine::ManualUpdate> first;
    EXPECT_EQ(GetManualUpdate(&rig.manager, &first, ""), com::S_OK);
}
