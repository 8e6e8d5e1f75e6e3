#include "platform/chartengine/Player.h"

#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QPainter>

#include "ChartTestSupport.h"
#include "platform/chartengine/GeoQuery.h"

namespace orveld::chartengine {
namespace {

constexpr std::int32_t deg(double d) { return static_cast<std::int32_t>(d * (1 << 30) / 90.0); }
constexpr double kPpm = 3779.5;

struct Sink : IGeoDrawEvents {
    std::vector<std::int32_t> priorities;
    std::vector<bool> painterValid;
    std::function<void(QPainter&, std::int32_t)> paint;
    std::int32_t lastHandle = 0;
    com::HRESULT Invoke(std::int32_t dispid, const std::vector<com::Variant>& args) override
    {
        EXPECT_EQ(dispid, kDispidDraw);
        if (args.size() != 2 || args[0].vt() != com::VT_I4 || args[1].vt() != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
        lastHandle = *args[0].toInt32();
        QPainter* p = painterFromHandle(lastHandle);
        priorities.push_back(*args[1].toInt32());
        painterValid.push_back(p != nullptr);
        if (p && paint) paint(*p, priorities.back());
        return com::S_OK;
    }
};

// A picture of 200 x 100 pixels at 1:10000 around 10 E 55 N.
struct Picture {
    QImage image{200, 100, QImage::Format_RGB32};
    QPainter painter{&image};
    DrawContext ctx;
    Picture()
    {
        image.fill(Qt::white);
        ctx.painter = &painter;
        ctx.size = image.size();
        EXPECT_EQ(ctx.projection.SetInit({10000, deg(10), deg(55), 2000, 2000, kPpm, kPpm}), com::S_OK);
    }
};

GeoObject area(std::int32_t classCode, std::vector<ObjectAttribute> attributes, double halfSizeDeg = 0.05)
{
    GeoObject o;
    o.classCode = classCode;
    o.primitive = Primitive::Area;
    o.geometry.primitive = Primitive::Area;
    o.geometry.parts = {{{deg(10 - halfSizeDeg), deg(55 - halfSizeDeg)}, {deg(10 + halfSizeDeg), deg(55 - halfSizeDeg)},
                         {deg(10 + halfSizeDeg), deg(55 + halfSizeDeg)}, {deg(10 - halfSizeDeg), deg(55 + halfSizeDeg)}}};
    o.geometry.ringIsOuter = {true};
    o.attributes = std::move(attributes);
    return o;
}

QRgb rgbOf(const Presentation& p, ColourToken t)
{
    const ColorRef c = p.colour(t);
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

TEST(Player, DrawEventsArriveAtRisingPrioritiesBetweenLayers)
{
    auto player = com::makeComObject<Player>();
    Sink sink;
    const auto cookie = player->Advise(&sink);
    EXPECT_NE(cookie, 0u);
    Picture pic;
    ASSERT_EQ(player->Play(pic.ctx, {}), com::S_OK);
    EXPECT_EQ(sink.priorities, std::vector<std::int32_t>(kDrawEventPriorities.begin(), kDrawEventPriorities.end()));
    for (int threshold : {4100, 5100, 8100})
        EXPECT_NE(std::find(sink.priorities.begin(), sink.priorities.end(), threshold), sink.priorities.end());
    EXPECT_TRUE(std::all_of(sink.painterValid.begin(), sink.painterValid.end(), [](bool v) { return v; }));
    EXPECT_EQ(painterFromHandle(sink.lastHandle), nullptr);   // the handle dies with its event

    EXPECT_EQ(player->Unadvise(cookie), com::S_OK);
    EXPECT_EQ(player->Unadvise(cookie), com::E_INVALIDARG);
    sink.priorities.clear();
    ASSERT_EQ(player->Play(pic.ctx, {}), com::S_OK);
    EXPECT_TRUE(sink.priorities.empty());

    DrawContext noPainter;
    EXPECT_EQ(player->Play(noPainter, {}), com::E_POINTER);
    DrawContext noProjection;
    noProjection.painter = &pic.painter;
    noProjection.size = pic.image.size();
    EXPECT_EQ(player->Play(noProjection, {}), com::E_UNEXPECTED);
}

TEST(Player, ListenerAt5100IsAboveTheChartAndBelowTextAt8100)
{
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    ASSERT_EQ(lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52), com::S_OK);
    auto player = com::makeComObject<Player>();
    Sink sink;
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    sink.paint = [&](QPainter& p, std::int32_t priority) {
        if (priority == 5100) p.fillRect(0, 0, 100, 100, red);            // left half: "radar"
        if (priority == 8100) {                                           // an overlay text over it
            QFont f;
            f.setPixelSize(30);
            p.setFont(f);
            p.setPen(blue);
            p.drawText(QRect(0, 0, 100, 100), Qt::AlignCenter, QStringLiteral("XX"));
        }
    };
    player->Advise(&sink);
    Picture pic;
    // Deep water under the whole picture, and a land area (priority 1) with its name, on the right half.
    pic.ctx.pending.push_back({s52, nullptr, area(s57class::DEPARE, {{s57attr::DRVAL1, com::Variant::fromDouble(30)}})});
    GeoObject named = area(s57class::SEAARE, {{s57attr::OBJNAM, com::Variant::fromString("WWWWWWWWWWWWWWWWWWWW")}}, 0.002);
    pic.ctx.pending.push_back({s52, nullptr, named});
    DrawProperties props{{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}};
    ASSERT_EQ(player->Play(pic.ctx, props), com::S_OK);
    pic.painter.end();

    const QRgb deep = rgbOf(*s52, ColourToken::DEPDW);
    EXPECT_EQ(pic.image.pixel(190, 5), deep);   // outside the listener: the chart
    EXPECT_EQ(pic.image.pixel(5, 5), red);      // the listener covers the chart's depth area
    int chartTextOverRed = 0, overlayText = 0;
    const QRgb ink = rgbOf(*s52, ColourToken::CHBLK);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb px = pic.image.pixel(x, y);
            if (px == blue) ++overlayText;
            if (px == ink) ++chartTextOverRed;
        }
    EXPECT_GT(chartTextOverRed, 0);   // the chart's name text lies above the 5100 listener
    EXPECT_GT(overlayText, 0);        // and the 8100 text above both
}

TEST(Player, DisplayCategoryAndClassListFilterWhatIsDrawn)
{
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    ASSERT_EQ(lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52), com::S_OK);
    auto player = com::makeComObject<Player>();
    const QRgb land = rgbOf(*s52, ColourToken::LANDA);
    const QRgb snd = rgbOf(*s52, ColourToken::SNDG2);

    struct Case {
        int category;
        bool hideLand;
        bool landDrawn;
        bool soundingDrawn;
    } cases[] = {{0, false, true, false}, {2, false, true, true}, {2, true, false, true}};
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    for (const auto& k : cases) {
        Picture pic;
        if (k.hideLand) {
            DisplayCategoryLibrary cats;
            com::ComPtr<DisplayCategory> cat;
            ASSERT_GT(cats.Get("Pradu Current 99", shared.db, cat), 0);
            com::ByteArray list;
            list.setUint32(0, static_cast<std::uint32_t>(s57class::LNDARE));
            list.setInt32(4, 0);
            ASSERT_EQ(cat->SetClassList(com::Variant::fromBytes(list)), com::S_OK);
            pic.ctx.category = cat;
        }
        {
            // The category's class list also filters the objects the draw queries collect.
            GeoQuery landQuery(shared.db, {{s57class::LNDARE, kMaskArea, 1, 0}, {s57class::DEPARE, kMaskArea, 1, 0}});
            landQuery.SetDataSetRestriction({"AA500001"});
            DrawContext collect;
            collect.category = pic.ctx.category;
            (void)s52->QueryDrawExt({&landQuery}, collect, {});
            const auto lands = std::count_if(collect.pending.begin(), collect.pending.end(),
                                             [](const PendingObject& po) { return po.object.classCode == s57class::LNDARE; });
            EXPECT_EQ(lands > 0, !k.hideLand);
            EXPECT_FALSE(collect.pending.empty());
        }
        GeoObject landArea = area(s57class::LNDARE, {}, 0.0005);
        GeoObject sounding;
        sounding.classCode = s57class::SOUNDG;
        sounding.primitive = Primitive::PointSet;
        sounding.geometry.primitive = Primitive::PointSet;
        sounding.geometry.parts = {{{deg(10.0015), deg(55)}}};
        sounding.geometry.depths = {4.0f};
        for (auto* o : {&landArea, &sounding})
            if (!pic.ctx.category || pic.ctx.category->IsClassDrawn(o->classCode)) pic.ctx.pending.push_back({s52, nullptr, *o});
        ASSERT_EQ(player->Play(pic.ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(k.category)}}), com::S_OK);
        pic.painter.end();
        // Sounding digits are antialiased: look for pixels close to the sounding colour around its position.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 90;
        };
        const QPointF at = pic.ctx.toPixel(sounding.geometry.parts[0][0]);
        bool sawLand = false, sawSounding = false;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                sawLand |= pic.image.pixel(x, y) == land;
                if (std::abs(x - at.x()) < 12 && std::abs(y - at.y()) < 12) sawSounding |= near(pic.image.pixel(x, y), snd);
            }
        EXPECT_EQ(sawLand, k.landDrawn) << k.category;
        EXPECT_EQ(sawSounding, k.soundingDrawn) << k.category;
    }
}

TEST(Player, InformationObjectRecordsTheDrawnCells)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    const auto cell = shared.db->CellByName("AA500001");
    ASSERT_TRUE(cell.has_value());
    PresentationLibrary lib;
    com::ComPtr<Presentation> s52;
    ASSERT_EQ(lib.Create(defaultTopicId(), "S52", kPpm, kPpm, s52), com::S_OK);
    auto player = com::makeComObject<Player>();

    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    const auto cx = static_cast<std::int32_t>((static_cast<std::int64_t>(cell->extent.lon1) + cell->extent.lon2) / 2);
    const auto cy = static_cast<std::int32_t>((static_cast<std::int64_t>(cell->extent.lat1) + cell->extent.lat2) / 2);
    ASSERT_EQ(ctx.projection.SetInit({static_cast<std::uint32_t>(cell->compilationScale), cx, cy, 2000, 2000, kPpm, kPpm}), com::S_OK);
    ctx.info = com::makeComObject<GeoInfo>();
    GeoQuery query(shared.db);
    query.SetDataSetRestriction({"AA500001"});
    query.SetArea(*ctx.visibleArea());
    EXPECT_EQ(s52->QueryDrawExt({&query}, ctx, {}), com::S_OK);
    EXPECT_FALSE(ctx.pending.empty());
    ASSERT_EQ(player->Play(ctx, {{drawprop::kSafetyContour, com::Variant::fromFloat(10.0f)}}), com::S_OK);
    EXPECT_EQ(player->EndPlay(ctx), com::S_OK);
    EXPECT_TRUE(ctx.pending.empty());
    painter.end();

    const auto dbs = ctx.info->GetDatabases();
    ASSERT_EQ(dbs.size(), 1u);
    EXPECT_EQ(dbs[0], shared.db);
    const auto cells = ctx.info->GetCells(shared.db);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], cell->guid());
    EXPECT_EQ(ctx.info->GetDataSets(shared.db), std::vector<std::int64_t>{cell->id});

    ChartDatabasePtr hitDb;
    com::Guid hit{};
    EXPECT_EQ(ctx.info->GetCellAtPoint(200, 150, hitDb, hit), com::S_OK);
    EXPECT_EQ(hit, cell->guid());
    EXPECT_EQ(ctx.info->GetCellAtPoint(-5000, -5000, hitDb, hit), com::S_FALSE);

    com::ByteArray coverage;
    ASSERT_EQ(ctx.info->GetCoverage(cell->guid(), coverage), com::S_OK);
    ASSERT_GE(coverage.int32At(0), 1);
    EXPECT_LE(coverage.int32At(4), cx);   // the first rectangle holds the centre
    EXPECT_GE(coverage.int32At(12), cx);
    EXPECT_EQ(ctx.info->GetCoverage(com::Guid{}, coverage), com::E_INVALIDARG);

    const double safety = ctx.info->GetSafetyContour(cell->guid());
    EXPECT_TRUE(safety == kNoSafetyContour || safety >= 10.0);
    EXPECT_EQ(ctx.info->GetSafetyContour(com::Guid{}), kNoSafetyContour);

    QRegion region;
    ASSERT_EQ(player->GetCoverageRegion(shared.db, cell->guid(), ctx, region), com::S_OK);
    EXPECT_TRUE(region.contains(QPoint(200, 150)));
    EXPECT_EQ(player->GetCoverageRegion(shared.db, com::Guid{}, ctx, region), com::E_INVALIDARG);

    // The picture holds land and water of the cell.
    const QRgb land = rgbOf(*s52, ColourToken::LANDA);
    bool sawLand = false;
    for (int y = 0; y < 300 && !sawLand; y += 2)
        for (int x = 0; x < 400 && !sawLand; x += 2) sawLand = image.pixel(x, y) == land;
    EXPECT_TRUE(sawLand);

    ctx.info->Clear();
    EXPECT_TRUE(ctx.info->GetDatabases().empty());
}

}  // namespace
}  // namespace orveld::chartengine
