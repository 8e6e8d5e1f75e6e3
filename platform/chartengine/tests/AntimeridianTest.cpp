// The chart engine with a cell across the 180th meridian: AA3MSPAN of the S-58 test data, whose coverage
// and depth area run from 177°E to 177°W between 1°S and 1°N. Found 2026-12: its coverage and extent were
// taken as 177°W..177°E, so the cell was found at 0°/0° and not where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <sqlite3.h>

#include "ChartTestSupport.h"
#include "platform/chartengine/AntiGrounding.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"

namespace orveld::chartengine {
namespace {

namespace ts = testsupport;

GeoPoint deg(double lon, double lat)
{
    return {static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)), static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
}

GeoRect box(GeoPoint p, double halfDeg)
{
    // Longitudes wrap at 180: the box of a point on the meridian reaches across it.
    const auto h = static_cast<std::uint32_t>(halfDeg * kNrmPerDegree);
    const auto lon = static_cast<std::uint32_t>(p.x);
    return {static_cast<std::int32_t>(lon - h), p.y - static_cast<std::int32_t>(h), static_cast<std::int32_t>(lon + h),
            p.y + static_cast<std::int32_t>(h)};
}

const std::filesystem::path& spanCell()
{
    static const auto path = ts::cellPath("s58/datasets/AA3MSPAN/ENC_ROOT/AA3MSPAN.000");
    return path;
}

ChartDatabasePtr spanDatabase(const std::string& tag)
{
    auto db = com::makeComObject<ChartDatabase>();
    EXPECT_EQ(db->Open(ts::tempFolder(tag), "Span"), com::S_OK) << db->LastError();
    const auto r = db->ImportCell(spanCell());
    EXPECT_EQ(r.result, com::S_OK) << r.message;
    return db;
}

struct Place {
    const char* name;
    GeoPoint at;
    bool inCell;
};
const Place kPlaces[] = {
    {"178.5E 0.5S", deg(178.5, -0.5), true},
    {"178.5W 0.5S", deg(-178.5, -0.5), true},
    {"on 180", deg(-180.0, 0.0), true},
    {"0/0", deg(0, 0), false},
    {"176E, west of the cell", deg(176, -0.5), false},
    {"176W, east of the cell", deg(-176, -0.5), false},
    {"178.5E 2S, south of it", deg(178.5, -2), false},
};

TEST(Antimeridian, CellExtentAndCoverageLieWhereTheCellIs)
{
    auto db = spanDatabase("span-coverage");
    const auto cell = db->CellByName("AA3MSPAN");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->extent.lon1, deg(177, 0).x);   // runs east from 177E ...
    EXPECT_EQ(cell->extent.lon2, deg(-177, 0).x);  // ... across 180 to 177W
    EXPECT_TRUE(cell->extent.crossesAntimeridian());
    EXPECT_EQ(cell->extent.lonSpan(), deg(6, 0).x);
    EXPECT_EQ(cell->extent.centreLon(), deg(-180, 0).x);

    com::Variant coverage;
    ASSERT_EQ(db->GetDataSetProperty(cell->id, kPropertyCoverage, coverage), com::S_OK);
    ASSERT_TRUE(coverage.array());
    for (const auto& p : kPlaces) {
        EXPECT_EQ(coverageContains(*coverage.array(), p.at), p.inCell) << p.name;
        EXPECT_EQ(cell->extent.contains(p.at), p.inCell) << p.name;
        const auto found = db->CellsCovering(box(p.at, 0.01), 0, 0);
        EXPECT_EQ(found.size(), p.inCell ? 1u : 0u) << p.name;
    }
    // A search rectangle across the meridian, and one beside it.
    EXPECT_EQ(db->CellsCovering({deg(179, -3).x, deg(179, -3).y, deg(-179, 3).x, deg(-179, 3).y}, 0, 0).size(), 1u);
    EXPECT_TRUE(db->CellsCovering({deg(-10, -3).x, deg(-10, -3).y, deg(10, 3).x, deg(10, 3).y}, 0, 0).empty());
    EXPECT_EQ(db->CellsCovering(GeoRect::whole(), 0, 0).size(), 1u);
}

TEST(Antimeridian, ObjectsAreFoundOnBothSidesAndNotAtTheOtherEndOfTheWorld)
{
    auto db = spanDatabase("span-objects");
    auto depthAreasNear = [&](GeoPoint p) {
        GeoQuery q(db, {{s57class::DEPARE, kMaskArea, 1, 0}});
        q.SetArea(box(p, 0.2));
        return q.Objects().size();
    };
    for (const auto& p : kPlaces) EXPECT_EQ(depthAreasNear(p.at), p.inCell ? 1u : 0u) << p.name;

    GeoQuery pick(db, {{s57class::DEPARE, kMaskArea, 1, 0}});
    EXPECT_EQ(PickObjects(pick, deg(-178.5, -0.5), deg(0.01, 0).x).size(), 1u);
    EXPECT_TRUE(PickObjects(pick, deg(0, 0), deg(0.01, 0).x).empty());
    // The depth area sits in the index over every longitude; its own extent decides.
    std::string problems;
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
}

TEST(Antimeridian, DangerSectorAcrossTheMeridianFindsTheDepthArea)
{
    auto db = spanDatabase("span-danger");
    AntiGroundingFilter filter;
    filter.SetSafetyContour(30);   // the depth area is 10..20 m
    // Ship at 179.9E heading east: the sector reaches over 180 to 179.8W, all inside the depth area.
    const GeoPoint ship = deg(179.9, -0.5);
    const std::vector<GeoPoint> sector = {ship, deg(-179.8, -0.55), deg(-179.8, -0.45), ship};
    AreaQuery q;
    q.SetFilter(&filter);
    ASSERT_EQ(q.SetDatabase(db), com::S_OK);
    ASSERT_EQ(q.SetSearchArea(sector), com::S_OK);
    q.SetReferencePoint(ship);
    ASSERT_EQ(q.Execute(), com::S_OK);
    ASSERT_EQ(q.Items().size(), 1u);
    EXPECT_EQ(q.Items()[0].object.classCode, s57class::DEPARE);
    // The nearest vertex, 177E 1S, lies 2.94 degrees away (not 357 degrees the other way round).
    EXPECT_GT(q.Items()[0].distance, deg(2.9, 0).x);
    EXPECT_LT(q.Items()[0].distance, deg(3.0, 0).x);
    // The same sector shape at the prime meridian finds nothing.
    ASSERT_EQ(q.SetSearchArea({deg(0, -0.5), deg(0.3, -0.55), deg(0.3, -0.45)}), com::S_OK);
    EXPECT_EQ(q.Execute(), com::S_FALSE);
}

TEST(Antimeridian, PictureDrawsTheCellWhereItIs)
{
    auto db = spanDatabase("span-picture");
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    constexpr double kPpm = 3779.5;
    ASSERT_EQ(lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52), com::S_OK);
    auto player = com::makeComObject<Player>();
    // 1:20,000,000 around a centre: 400 px are about 2100 km, some 19 degrees at the equator.
    auto draw = [&](GeoPoint centre, QImage& image) {
        image = QImage(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        ctx.info = com::makeComObject<GeoInfo>();
        EXPECT_EQ(ctx.projection.SetInit({20000000, centre.x, centre.y, 2000, 2000, kPpm, kPpm}), com::S_OK);
        GeoQuery query(db);
        query.SetArea(*ctx.visibleArea());
        (void)s52->QueryDrawExt({&query}, ctx, {});
        EXPECT_EQ(player->Play(ctx, {{drawprop::kSafetyContour, com::Variant::fromFloat(30.0f)}}), com::S_OK);
        (void)player->EndPlay(ctx);
        painter.end();
        return ctx.info;
    };
    const QRgb white = qRgb(255, 255, 255);
    QImage image;
    auto info = draw(deg(180, 0), image);
    ASSERT_EQ(info->Cells().size(), 1u);
    // 1.5 degrees either side of the centre is about 16 px: both lie in the shaded depth area.
    const double pxPerDeg = 400.0 / 19.1;
    const int west = static_cast<int>(200 - 1.5 * pxPerDeg), east = static_cast<int>(200 + 1.5 * pxPerDeg);
    const QRgb shade = image.pixel(west, 105);
    EXPECT_NE(shade, white);
    EXPECT_EQ(image.pixel(east, 105), shade);
    EXPECT_EQ(image.pixel(200, 105), shade);
    EXPECT_EQ(image.pixel(static_cast<int>(200 + 5 * pxPerDeg), 105), white);   // 175W: outside the cell
    ChartDatabasePtr hitDb;
    com::Guid hit{};
    EXPECT_EQ(info->GetCellAtPoint(east, 105, hitDb, hit), com::S_OK);

    // Centred on the prime meridian the picture holds nothing of it.
    info = draw(deg(0, 0), image);
    EXPECT_TRUE(info->Cells().empty());
    for (int x = 0; x < 400; x += 10) EXPECT_EQ(image.pixel(x, 100), white) << x;
}

// Databases written before extents understood the meridian are mended when opened.
TEST(Antimeridian, OlderDatabaseIsBroughtUpToDateWhenOpened)
{
    const auto folder = ts::tempFolder("span-old");
    std::int64_t cellId = 0;
    {
        auto db = com::makeComObject<ChartDatabase>();
        ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
        const auto r = db->ImportCell(spanCell());
        ASSERT_EQ(r.result, com::S_OK) << r.message;
        cellId = r.cellId;
    }
    {
        // What the first schema stored: plain minimum and maximum longitudes, schema 1.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
        const std::string w = std::to_string(deg(-177, 0).x), e = std::to_string(deg(177, 0).x);
        for (const std::string& sql : {"UPDATE cells SET lon1 = " + w + ", lon2 = " + e,
                                      "UPDATE object_index SET lon1 = " + w + ", lon2 = " + e,
                                      std::string("UPDATE meta SET value = '1' WHERE key = 'schema'")})
            EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(raw);
    }
    auto db = com::makeComObject<ChartDatabase>();
    ASSERT_EQ(db->Open(folder, "Old"), com::S_OK) << db->LastError();
    const auto cell = db->Cell(cellId);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->extent.lon1, deg(177, 0).x);
    EXPECT_EQ(cell->extent.lon2, deg(-177, 0).x);
    EXPECT_TRUE(db->CellsCovering(box(deg(0, 0), 0.01), 0, 0).empty());
    EXPECT_EQ(db->CellsCovering(box(deg(-178.5, -0.5), 0.01), 0, 0).size(), 1u);
    GeoQuery q(db, {{s57class::DEPARE, kMaskArea, 1, 0}});
    q.SetArea(box(deg(0, 0), 0.2));
    EXPECT_TRUE(q.Objects().empty());
    std::string problems;
    EXPECT_TRUE(db->CheckIntegrity(&problems)) << problems;
    db->Close();

    // A schema this build does not know is refused.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder / ChartDatabase::kFileName).c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "UPDATE meta SET value = '9' WHERE key = 'schema'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    EXPECT_EQ(db->Open(folder, "Old"), com::E_FAIL);
    EXPECT_NE(db->LastError().find("schema 9"), std::string::npos) << db->LastError();
}

}  // namespace
}  // namespace orveld::chartengine
