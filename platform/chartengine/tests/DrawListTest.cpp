// The chart's content as the player draws it, read from its draw list: symbols, texts, soundings and
// what was left out, over the S-57 test cells.
#include "platform/chartengine/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <QImage>
#include <QPainter>

#include "ChartTestSupport.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/SymbolPainter.h"
#include "platform/chartengine/detail/PictureBands.h"

namespace orveld::chartengine {
namespace {

// Pixels per metre at 96 dots per inch: 96 / 0.0254 m is about 3779.5.
constexpr double kPpm96 = 96.0 / 0.0254;

// A player and an S-52 presentation of its own for each test, so that no setting made on one
// player reaches another test.
struct Chart {
    com::ComPtr<Presentation> s52;
    PresentationLibrary lib;
    com::ComPtr<Player> player = com::makeComObject<Player>();
    // Takes pixels per metre, not dots per inch, and uses the same value across and down. A test
    // that paints at another resolution must give the projection the same value.
    Chart(double ppm = kPpm96) { EXPECT_EQ(lib.Create(defaultTopicId(), "S52", ppm, ppm, s52), com::S_OK); }
};

// All objects of a cell, drawn at a scale around a centre (default: the cell's centre) into a picture.
struct Drawn {
    // Not to be copied or moved once filled: the context points at the list beside it, and byId
    // points into the context's pending objects.
    DrawContext ctx;
    DrawList list;
    std::map<std::int64_t, const GeoObject*> byId;
    QImage image;
};

// Queues every object of one cell, plays the queue and returns the context together with the draw
// list, so that a test can go from a record back to its object through byId. It is returned by
// pointer, which keeps the addresses inside Drawn fixed.
std::unique_ptr<Drawn> drawCell(Chart& chart, const CellRecord& cell, double scale, QSize size, DrawProperties props = {},
                                std::optional<GeoPoint> centre = std::nullopt)
{
    const auto& shared = testsupport::sharedDatabase();
    auto d = std::make_unique<Drawn>();
    d->image = QImage(size, QImage::Format_RGB32);
    d->image.fill(Qt::white);
    QPainter painter(&d->image);
    d->ctx.painter = &painter;
    d->ctx.size = size;
    // The corners are added in 64 bits because 1 << 30 units are 90 degrees: two longitudes of 100
    // degrees east are about 1.19e9 each, and their sum of 2.39e9 no longer fits 32 signed bits.
    // The halved result does.
    const GeoPoint c = centre.value_or(GeoPoint{static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lon1) + cell.extent.lon2) / 2),
                                               static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lat1) + cell.extent.lat2) / 2)});
    EXPECT_EQ(d->ctx.projection.SetInit({static_cast<std::uint32_t>(scale), c.x, c.y, 2000, 2000, chart.s52->ResolutionX(), chart.s52->ResolutionX()}),
              com::S_OK);
    GeoQuery query(shared.db);
    query.SetDataSetRestriction({cell.name});
    for (auto& o : query.Objects()) d->ctx.pending.push_back({chart.s52, shared.db, std::move(o)});
    // The addresses are taken only once the queue is complete, since a later push_back could move
    // the objects.
    for (const auto& po : d->ctx.pending) d->byId[po.object.id] = &po.object;
    d->ctx.drawList = &d->list;
    // Category 2 lets the "other" information through, soundings among it, unless the test asks
    // for a category of its own.
    if (!props.contains(drawprop::kDisplayCategory)) props[drawprop::kDisplayCategory] = com::Variant::fromInt32(2);
    EXPECT_EQ(chart.player->Play(d->ctx, props), com::S_OK);
    painter.end();
    // The painter is local to this function while the context lives on, so the pointer is cleared
    // before it would dangle.
    d->ctx.painter = nullptr;
    return d;
}

// A cell that is missing fails the test without ending it, because a function that returns a value
// cannot use ASSERT. The caller then goes on with an empty record whose compilation scale and
// extent say nothing.
CellRecord cellNamed(const std::string& name)
{
    const auto& shared = testsupport::sharedDatabase();
    EXPECT_TRUE(shared.db);
    const auto cell = shared.db->CellByName(name);
    EXPECT_TRUE(cell.has_value()) << name;
    return cell.value_or(CellRecord{});
}

// Packs the first point of the geometry into one key, x in the upper and y in the lower 32 bits.
// The casts through the unsigned 32-bit type matter: a y of -1 must become 0xFFFFFFFF, as its sign
// would otherwise fill the upper half and wipe out x. The object needs at least one point.
std::uint64_t at(const GeoObject& o) { return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(o.geometry.parts[0][0].x)) << 32) | static_cast<std::uint32_t>(o.geometry.parts[0][0].y); }

// The scale denominator at which the whole cell fits the picture: ground metres divided by the
// picture's metres, the greater of width and height, plus a tenth as margin and never below 1000.
// A cell 10 km wide on 1024 pixels gives 10000 / 0.271 * 1.1, about 1:40600. A degree of longitude
// shrinks with the cosine of the middle latitude, a degree of latitude does not.
double fitScale(const CellRecord& cell, QSize size)
{
    const double degLon = (static_cast<double>(cell.extent.lon2) - cell.extent.lon1) * 90.0 / (1 << 30);
    const double degLat = (static_cast<double>(cell.extent.lat2) - cell.extent.lat1) * 90.0 / (1 << 30);
    const double lat = (static_cast<double>(cell.extent.lat1) + cell.extent.lat2) / 2 * 90.0 / (1 << 30) * M_PI / 180.0;
    const double metresW = degLon * 111320.0 * std::cos(lat), metresH = degLat * 110574.0;
    return std::max(1000.0, std::max(metresW / (size.width() / kPpm96), metresH / (size.height() / kPpm96)) * 1.1);
}

TEST(DrawList, LateralBuoysCarryTheirOwnTopmarks)
{
    Chart chart;
    const CellRecord cell = cellNamed("GB5X01NW");
    ASSERT_GT(cell.compilationScale, 0);
    // The lower of the two denominators is taken, so the picture is never drawn at a smaller scale
    // than the cell was compiled for, even where the whole cell would need it.
    const auto d = drawCell(chart, cell, fitScale(cell, {1600, 1200}) < cell.compilationScale ? fitScale(cell, {1600, 1200}) : cell.compilationScale,
                            {1600, 1200});
    // The buoys by position.
    std::map<std::uint64_t, const GeoObject*> buoys;
    // Topmark and buoy are separate objects. They are paired by having exactly the same
    // coordinates, so only point buoys enter the map.
    for (const auto& po : d->ctx.pending)
        if (po.object.classCode == s57class::BOYLAT && po.object.primitive == Primitive::Point) buoys[at(po.object)] = &po.object;
    int port = 0, starboard = 0, fixed = 0;
    for (const auto& r : d->list.records) {
        if (r.classCode != s57class::TOPMAR || r.kind != DrawRecord::Kind::Symbol) continue;
        // Throws if a record names an object that was never queued, which fails the test as well.
        const GeoObject* topmark = d->byId.at(r.objectId);
        const auto buoy = buoys.find(at(*topmark));
        if (buoy == buoys.end()) {
            // On a beacon: the upright forms.
            EXPECT_TRUE(r.name.starts_with("TOPMAR2") || r.name.starts_with("TOPMAR3") || r.name.starts_with("TOPMAR8")) << r.name;
            ++fixed;
            continue;
        }
        // Only categories 1 and 2 are checked and counted. A buoy of another category passes
        // without a check.
        const int catlam = buoy->second->attribute(s57attr::CATLAM)->toInt32().value_or(0);
        if (catlam == 1) {
            EXPECT_EQ(r.name, "TOPMAR13");   // can on a port-hand buoy
            ++port;
        } else if (catlam == 2) {
            EXPECT_EQ(r.name, "TOPMAR02");   // cone on a starboard-hand buoy
            ++starboard;
        }
    }
    // The minimum counts keep the test from passing when the loop above found nothing to compare.
    EXPECT_GE(port, 3);
    EXPECT_GE(starboard, 3);
    EXPECT_GE(fixed, 1);
    // The spar buoys themselves.
    std::set<std::string> buoySymbols;
    for (const auto& r : d->list.records)
        if (r.classCode == s57class::BOYLAT && r.kind == DrawRecord::Kind::Symbol) buoySymbols.insert(r.name);
    EXPECT_EQ(buoySymbols, std::set<std::string>{"BOYSPR01"});
}

TEST(DrawList, SoundingsOfGB5X01NWFollowTheirScamin)
{
    Chart chart;
    const CellRecord cell = cellNamed("GB5X01NW");
    struct Case {
        double scale;
        bool shown;
    } cases[] = {{50000, false}, {40000, true}, {25000, true}};
    // SCAMIN is the smallest scale at which an object is still shown, and the limit itself belongs
    // to the shown side: with 40000 the object is gone at 1:50000 but there at 1:40000 and
    // 1:25000.
    for (const auto& k : cases) {
        const auto d = drawCell(chart, cell, k.scale, {400, 300});
        int scaminObjects = 0;
        for (const auto& po : d->ctx.pending) {
            const auto& o = po.object;
            if (o.classCode != s57class::SOUNDG || o.attribute(s57attr::SCAMIN).value_or(com::Variant()).toInt32() != 40000) continue;
            ++scaminObjects;
            bool hidden = false, sounding = false;
            // One object can leave several records, one for each sounding drawn, so both flags are
            // gathered over all of them before anything is judged.
            for (const auto& r : d->list.records)
                if (r.objectId == o.id) {
                    hidden |= r.hidden == DrawRecord::Hidden::Scamin;
                    sounding |= r.kind == DrawRecord::Kind::Sounding;
                }
            EXPECT_EQ(hidden, !k.shown) << k.scale;
            if (k.shown) {
                EXPECT_TRUE(sounding) << k.scale;   // the picture's centre lies among its soundings
            }
        }
        // Exactly one object must carry this SCAMIN. With none, the checks above would never run.
        EXPECT_EQ(scaminObjects, 1);
    }
}

// Tries each SCAMIN value found in a cell at the value itself and one above it. For 40000 that is
// 1:40000, where the object must not be hidden, and 1:40001, where it must be.
TEST(DrawList, EveryObjectIsHiddenBelowItsScaminAndShownAtIt)
{
    Chart chart;
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    int checked = 0;
    for (const CellRecord& cell : shared.db->Cells()) {
        std::set<std::int32_t> scamins;
        GeoQuery q(shared.db);
        q.SetDataSetRestriction({cell.name});
        for (const auto& o : q.Objects())
            if (const auto s = o.attribute(s57attr::SCAMIN)) scamins.insert(s->toInt32().value_or(0));
        // Nought stands for a value that is 0 or cannot be read as a number. It sets no limit and
        // would make a useless scale.
        scamins.erase(0);
        for (std::int32_t s : scamins)
            for (double scale : {static_cast<double>(s), static_cast<double>(s) + 1}) {
                // The tiny picture keeps the many drawings cheap. The check below runs over all
                // queued objects, so the player has to record the SCAMIN reason for objects that
                // lie outside the picture too.
                const auto d = drawCell(chart, cell, scale, {32, 32});
                std::set<std::int64_t> hidden;
                for (const auto& r : d->list.records)
                    if (r.hidden == DrawRecord::Hidden::Scamin) hidden.insert(r.objectId);
                for (const auto& po : d->ctx.pending) {
                    const auto v = po.object.attribute(s57attr::SCAMIN);
                    if (!v) {
                        // An object without the attribute must not be hidden for this reason at
                        // any scale.
                        EXPECT_FALSE(hidden.contains(po.object.id));
                        continue;
                    }
                    const std::int32_t scamin = v->toInt32().value_or(0);
                    if (scamin <= 0) continue;
                    // Each drawing judges all objects with a SCAMIN, not only those whose value
                    // set the scale, so every limit is also tried at the scales taken from the
                    // others.
                    EXPECT_EQ(hidden.contains(po.object.id), scale > scamin) << cell.name << " SCAMIN " << scamin << " at 1:" << scale;
                    ++checked;
                }
            }
    }
    EXPECT_GT(checked, 100);
}

// Looks for the question mark in two ways: through symbolise() directly, for every object
// regardless of scale and picture, and then through the names the player records while drawing.
TEST(DrawList, NoCatalogueClassOfTheTestCellsIsAQuestionMark)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    const S52Library* lib = S52Library::builtIn();
    ASSERT_NE(lib, nullptr);
    // Every object of every test cell, in both symbol sets and both boundary styles.
    GeoQuery all(shared.db);
    std::size_t objects = 0;
    for (const auto& o : all.Objects()) {
        if (o.classCode > 504 || o.primitive == Primitive::None) continue;
        ++objects;
        // The two low bits choose the variant: 0 is full symbols with plain boundaries, 1
        // simplified symbols, 2 full symbols with symbolized boundaries, 3 both changes together.
        for (int variant = 0; variant < 4; ++variant) {
            SymbolContext ctx;
            ctx.mariner.symbolSet = variant & 1 ? SymbolSet::Simpsym : SymbolSet::Fullsym;
            ctx.mariner.symbolizedBoundaries = (variant & 2) != 0;
            const auto s = symbolise(o, ctx);
            EXPECT_TRUE(s.lookupFound) << o.classCode << " primitive " << static_cast<int>(o.primitive);
            for (const auto& ins : s.instructions) {
                // Symbols, line styles and patterns are numbered separately, so each is compared
                // with the question mark of its own kind. An instruction of another kind, such as
                // a text, leaves both values at kNone and passes.
                std::uint16_t used = S52Library::kNone, question = S52Library::kNone;
                if (const auto* sy = std::get_if<Symbol>(&ins)) used = sy->symbol, question = lib->questionMarkSymbol();
                if (const auto* cl = std::get_if<ComplexLine>(&ins)) used = cl->style, question = lib->questionMarkLineStyle();
                if (const auto* ap = std::get_if<AreaPattern>(&ins)) used = ap->pattern, question = lib->questionMarkPattern();
                EXPECT_TRUE(used == S52Library::kNone || used != question) << o.classCode;
            }
        }
    }
    EXPECT_GT(objects, 2500u);
    // And as drawn, at three scales.
    Chart chart;
    for (const char* name : {"GB5X01NW", "AA400002"}) {
        const CellRecord cell = cellNamed(name);
        // The whole cell, its compilation scale and a scale four times larger: for GB5X01NW,
        // compiled at 1:25000, the last is 1:6250.
        for (double scale : {fitScale(cell, {1024, 768}), static_cast<double>(cell.compilationScale), cell.compilationScale / 4.0}) {
            const auto d = drawCell(chart, cell, scale, {1024, 768});
            for (const auto& r : d->list.records) EXPECT_NE(r.name, "QUESMRK1") << name << " class " << r.classCode;
        }
    }
}

// No two shown texts overprint, nor a text a sounding.
void expectNoOverprint(const Drawn& d, const std::string& where)
{
    // Only records that were really shown take part. A text that gave way is still in the list
    // with its box, and comparing that box would report the very clash the player resolved.
    std::vector<const DrawRecord*> shown;
    for (const auto& r : d.list.records)
        if ((r.kind == DrawRecord::Kind::Text || r.kind == DrawRecord::Kind::Sounding) && r.hidden == DrawRecord::Hidden::No) shown.push_back(&r);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            // Two soundings may touch, because each must stand at its own position and none gives
            // way to another. Every other pair has to be clear.
            if (shown[i]->kind == DrawRecord::Kind::Sounding && shown[j]->kind == DrawRecord::Kind::Sounding) continue;
            EXPECT_FALSE(shown[i]->box.intersects(shown[j]->box))
                << where << ": '" << shown[i]->name << "' and '" << shown[j]->name << "'";
        }
}

TEST(DrawList, TextsNeverOverprint)
{
    Chart chart;
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    int texts = 0, lightTexts = 0;
    for (const CellRecord& cell : shared.db->Cells()) {
        // A cell without a compilation scale is drawn at the scale that fits it into the picture.
        std::vector<double> scales{cell.compilationScale > 0 ? static_cast<double>(cell.compilationScale) : fitScale(cell, {1024, 768})};
        // The right side is built completely before the vector is replaced, so scales[0] still
        // means the compilation scale here.
        if (cell.name == "GB5X01NW" || cell.name == "AA400002") scales = {fitScale(cell, {1024, 768}), scales[0], scales[0] / 4};
        for (double scale : scales) {
            const auto d = drawCell(chart, cell, scale, {1024, 768});
            expectNoOverprint(*d, cell.name + " at 1:" + std::to_string(static_cast<long>(scale)));
            for (const auto& r : d->list.records)
                if (r.kind == DrawRecord::Kind::Text && r.hidden == DrawRecord::Hidden::No) {
                    ++texts;
                    // The comparison adds 1 for a text of group 23, the group counted here for the
                    // light descriptions.
                    lightTexts += r.textGroup == 23;
                }
        }
    }
    // Without enough shown texts the absence of overprints would prove nothing.
    EXPECT_GT(texts, 50);
    EXPECT_GT(lightTexts, 3);
}

TEST(DrawList, LightDescriptionsAndSoundingsWinOverNames)
{
    // A light with its description, a sounding and a sea-area name all at one place: the name gives way.
    Chart chart;
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    // 1 << 30 units are 90 degrees, so 10 degrees east become 119304647 and 55 degrees north
    // 656175559.
    const GeoPoint c{static_cast<std::int32_t>(10.0 * (1 << 30) / 90.0), static_cast<std::int32_t>(55.0 * (1 << 30) / 90.0)};
    ASSERT_EQ(ctx.projection.SetInit({10000, c.x, c.y, 2000, 2000, kPpm96, kPpm96}), com::S_OK);
    GeoObject light;
    light.id = 1;
    light.classCode = s57class::LIGHTS;
    light.primitive = Primitive::Point;
    light.geometry.primitive = Primitive::Point;
    light.geometry.parts = {{c}};
    light.attributes = {{s57attr::LITCHR, com::Variant::fromInt32(2)}, {s57attr::COLOUR, com::Variant::fromString("3")},
                        {s57attr::SIGPER, com::Variant::fromDouble(4)}};
    // The copy keeps the light's point and primitive, which puts the name at exactly the same
    // place. Id, class and attributes have to be replaced, as the results are looked up by id.
    GeoObject name = light;
    name.id = 2;
    name.classCode = s57class::SEAARE;
    name.attributes = {{s57attr::OBJNAM, com::Variant::fromString("Wide Name Over The Light")}};
    GeoObject sounding = light;
    sounding.id = 3;
    sounding.classCode = s57class::SOUNDG;
    sounding.primitive = Primitive::PointSet;
    sounding.geometry.primitive = Primitive::PointSet;
    // 40000 units are about 0.0034 degrees, or some 214 m at this latitude and 21 mm at 1:10000:
    // the sounding stands beside the light, not upon it.
    const GeoPoint east{c.x + 40000, c.y};
    sounding.geometry.parts = {{east}};
    sounding.geometry.depths = {7.5f};
    sounding.attributes.clear();
    // The name is queued first, so the light's text cannot win merely by coming earlier in the
    // queue.
    for (const GeoObject* o : {&name, &light, &sounding}) ctx.pending.push_back({chart.s52, nullptr, *o});
    DrawList list;
    ctx.drawList = &list;
    ASSERT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
    painter.end();
    // Keeps the fate of each object's text, shown or not. An object that left no text record at
    // all makes at() throw below.
    std::map<std::int64_t, DrawRecord::Hidden> textState;
    for (const auto& r : list.records)
        if (r.kind == DrawRecord::Kind::Text) textState[r.objectId] = r.hidden;
    EXPECT_EQ(textState.at(1), DrawRecord::Hidden::No);          // "Fl R 4s"
    EXPECT_EQ(textState.at(2), DrawRecord::Hidden::Overprint);   // the name gives way
    const auto s = std::find_if(list.records.begin(), list.records.end(), [](const DrawRecord& r) { return r.kind == DrawRecord::Kind::Sounding; });
    ASSERT_NE(s, list.records.end());
    EXPECT_EQ(s->name, "7.5");
}

// Compares two separate paths over the same objects: what Play() records as drawn and what
// GetVisibleObjectsExt() finds for the same projection, size and properties. They have to agree,
// or a user could see an object that a search in the picture does not find.
TEST(DrawList, VisibleObjectsAreWhatThePlayerDraws)
{
    Chart chart;
    const auto& shared = testsupport::sharedDatabase();
    const CellRecord cell = cellNamed("GB5X01NW");
    // Category 0 shows the least and category 2 everything. The two scales lie on either side of
    // the SCAMIN of 40000 checked below.
    for (int category : {0, 2})
        for (double scale : {25000.0, 50000.0}) {
            const DrawProperties props{{drawprop::kDisplayCategory, com::Variant::fromInt32(category)}};
            // Drawn: the objects with a drawn instruction.
            const auto d = drawCell(chart, cell, scale, {1200, 900}, props);
            std::set<std::int64_t> drawn;
            // Records of kind Object carry no drawing instruction and are passed over. A text that
            // gave way to another still counts, since it is neither of that kind nor outside the
            // picture.
            for (const auto& r : d->list.records)
                if (r.kind != DrawRecord::Kind::Object && r.hidden != DrawRecord::Hidden::OutsidePicture) drawn.insert(r.objectId);
            // Visible: what the search finds in the same picture.
            DrawContext ctx;
            // The search gets no painter: size and projection are enough to work out the visible
            // area.
            ctx.size = QSize(1200, 900);
            ctx.projection = d->ctx.projection;
            GeoQuery query(shared.db);
            query.SetDataSetRestriction({cell.name});
            Presentation::ObjectEnum found;
            (void)chart.s52->GetVisibleObjectsExt({&query}, ctx, props, found);
            std::set<std::int64_t> visible;
            found.Open();
            for (GeoObject o; found.Next(o);) visible.insert(o.id);
            // Every drawn object within the picture is visible.
            const GeoRect area = *ctx.visibleArea();
            for (std::int64_t id : drawn) {
                // Only this direction is demanded: what is drawn must be found. An object whose
                // geometry lies outside the area is exempt, because its symbol or text may still
                // reach into the picture.
                if (area.intersects(d->byId.at(id)->geometry.extent())) {
                    EXPECT_TRUE(visible.contains(id)) << "object " << id << " category " << category << " 1:" << scale;
                }
            }
            // The sounding object with SCAMIN 40000 ("other" information) and the isolated dangers follow the
            // same rules.
            for (const auto& po : d->ctx.pending) {
                const bool scamin40000 = po.object.attribute(s57attr::SCAMIN).value_or(com::Variant()).toInt32() == 40000;
                if (scamin40000) {
                    // Of the four combinations just one shows the object: category 2 at 1:25000.
                    // Category 0 leaves out "other" information, and at 1:50000 the SCAMIN hides
                    // it.
                    EXPECT_EQ(visible.contains(po.object.id), category == 2 && scale <= 40000) << scale;
                }
            }
            // Isolated dangers must remain even in the smallest category, and the search has to
            // find each one that is drawn.
            if (category == 0) {
                int isolated = 0;
                for (const auto& r : d->list.records)
                    if (r.name == "ISODGR01") {
                        ++isolated;
                        EXPECT_TRUE(visible.contains(r.objectId));
                    }
                if (scale == 25000.0) {
                    EXPECT_GT(isolated, 0);
                }
            }
        }
}

TEST(DrawList, SymbolsStayUprightOnARotatedChartUnlessOrientedByAttribute)
{
    // A spar buoy (tall and thin) stays upright on a chart turned by 90 degrees; a traffic lane arrow along
    // ORIENT 0 (north) turns with the chart and lies across the screen.
    Chart chart;
    const GeoPoint c{static_cast<std::int32_t>(10.0 * kNrmPerDegree), static_cast<std::int32_t>(55.0 * kNrmPerDegree)};
    for (double rotation : {0.0, 90.0}) {
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        ASSERT_EQ(ctx.projection.SetInit({20000, c.x, c.y, 2000, 2000, kPpm96, kPpm96}), com::S_OK);
        // The rotation belongs to the viewport, not the projection, so the objects keep their
        // coordinates in both rounds and only their way to the screen changes.
        ctx.viewport.SetRotation(rotation);
        GeoObject buoy;
        buoy.id = 1;
        buoy.classCode = s57class::BOYLAT;
        buoy.primitive = Primitive::Point;
        buoy.geometry.primitive = Primitive::Point;
        buoy.geometry.parts = {{c}};
        buoy.attributes = {{s57attr::BOYSHP, com::Variant::fromInt32(5)}};
        GeoObject lane;
        lane.id = 2;
        lane.classCode = s57class::TSSLPT;
        lane.primitive = Primitive::Area;
        lane.geometry.primitive = Primitive::Area;
        // One ring around the buoy's position, 20000 units to each side, so the arrow of the lane
        // and the buoy both fall well within the picture. The ring needs its entry in ringIsOuter.
        lane.geometry.parts = {{{c.x - 20000, c.y - 20000}, {c.x + 20000, c.y - 20000}, {c.x + 20000, c.y + 20000}, {c.x - 20000, c.y + 20000}}};
        lane.geometry.ringIsOuter = {true};
        lane.attributes = {{s57attr::ORIENT, com::Variant::fromDouble(0)}};
        for (const GeoObject* o : {&buoy, &lane}) ctx.pending.push_back({chart.s52, nullptr, *o});
        DrawList list;
        ctx.drawList = &list;
        ASSERT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
        painter.end();
        std::map<std::string, QRectF> boxes;
        for (const auto& r : list.records)
            if (r.kind == DrawRecord::Kind::Symbol) boxes[r.name] = r.box;
        // Checked with ASSERT because operator[] below would otherwise add an empty box for a
        // missing symbol, and the comparisons would then fail for a misleading reason.
        ASSERT_TRUE(boxes.contains("BOYSPR01") && boxes.contains("TSSLPT51")) << rotation;
        // Upright means taller than wide in screen pixels, and it must hold in both rounds. The
        // arrow below has to change from tall to wide instead.
        EXPECT_GT(boxes["BOYSPR01"].height(), boxes["BOYSPR01"].width()) << rotation;
        if (rotation == 0) {
            EXPECT_GT(boxes["TSSLPT51"].height(), boxes["TSSLPT51"].width());
        } else {
            EXPECT_LT(boxes["TSSLPT51"].height(), boxes["TSSLPT51"].width());
        }
    }
}

TEST(DrawList, EverySoundingOfAPointSetStandsAtItsOwnPlace)
{
    // Two soundings a fraction of a pixel apart and a third further on: each is drawn at its position.
    Chart chart;
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    const GeoPoint c{static_cast<std::int32_t>(10.0 * kNrmPerDegree), static_cast<std::int32_t>(55.0 * kNrmPerDegree)};
    ASSERT_EQ(ctx.projection.SetInit({50000, c.x, c.y, 2000, 2000, kPpm96, kPpm96}), com::S_OK);
    GeoObject soundings;
    soundings.classCode = s57class::SOUNDG;
    soundings.primitive = Primitive::PointSet;
    soundings.geometry.primitive = Primitive::PointSet;
    // At 1:50000 the second point lies 10 units or about 5 cm east of the first, far less than a
    // hundredth of a pixel. The third is 300000 units away: some 1.6 km, 32 mm or 121 pixels,
    // still inside the right half of 200 pixels.
    soundings.geometry.parts = {{c, {c.x + 10, c.y}, {c.x + 300000, c.y}}};
    // Depths belong to the points by index, so both lists must have the same length and order.
    soundings.geometry.depths = {3.0f, 4.0f, 25.0f};
    ctx.pending.push_back({chart.s52, nullptr, soundings});
    DrawList list;
    ctx.drawList = &list;
    ASSERT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
    painter.end();
    std::vector<const DrawRecord*> drawn;
    for (const auto& r : list.records)
        if (r.kind == DrawRecord::Kind::Sounding) drawn.push_back(&r);
    // Three records are needed although two soundings cover each other: the player must not merge
    // or drop one that falls on the same pixel.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2]->name, "25");
    const QPointF far = ctx.toPixel(soundings.geometry.parts[0][2]);
    // A few pixels are allowed because the box surrounds the painted digits, whose middle need not
    // lie exactly on the position.
    EXPECT_NEAR(drawn[2]->box.center().x(), far.x(), 3);
    EXPECT_NEAR(drawn[0]->box.center().x(), ctx.toPixel(c).x(), 3);
}

TEST(DrawList, TextGroupsAndCategoriesAreRecordedAsLeftOut)
{
    Chart chart;
    const CellRecord cell = cellNamed("GB5X01NW");
    // The hidden groups are handed over as raw bytes with one 32-bit number per group, so four
    // bytes hold the single group 26.
    com::ByteArray groups(4);
    groups.setInt32(0, 26);
    // Category 1 leaves out the "other" information, which makes the soundings vanish by category
    // while the texts of group 26 vanish by their group. Both reasons can so be told apart in one
    // picture.
    const auto d = drawCell(chart, cell, cell.compilationScale, {1200, 900},
                            {{drawprop::kDisplayCategory, com::Variant::fromInt32(1)}, {drawprop::kHiddenTextGroups, com::Variant::fromBytes(groups)}});
    int names = 0, soundingsLeftOut = 0;
    for (const auto& r : d->list.records) {
        if (r.kind == DrawRecord::Kind::Text && r.textGroup == 26) {
            // Leaving a text out must not remove its record: the list keeps it with the reason.
            EXPECT_EQ(r.hidden, DrawRecord::Hidden::TextGroup) << r.name;
            ++names;
        }
        if (r.classCode == s57class::SOUNDG) {
            EXPECT_NE(r.kind, DrawRecord::Kind::Sounding);   // soundings are "other" information
            soundingsLeftOut += r.hidden == DrawRecord::Hidden::DisplayCategory;
        }
    }
    EXPECT_GT(names, 0);
    EXPECT_GT(soundingsLeftOut, 0);
}

TEST(DrawList, OverscaledCoverageIsMarkedBesideBetterData)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    // Two cells of different compilation scales in one picture, shown between the two scales.
    std::optional<CellRecord> small, large;
    for (const auto& c : shared.db->Cells()) {
        if (c.compilationScale <= 0) continue;
        // The smaller chart scale has the greater number, so "small" collects the highest
        // compilation scale and "large" the lowest. Cells without a scale were skipped, as they
        // cannot be overscaled.
        if (!small || c.compilationScale > small->compilationScale) small = c;
        if (!large || c.compilationScale < large->compilationScale) large = c;
    }
    ASSERT_TRUE(small && large && small->compilationScale > large->compilationScale);
    Chart chart;
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawContext ctx;
    ctx.painter = &painter;
    ctx.size = image.size();
    // The mean of both numbers lies between them: for cells of 1:75000 and 1:25000 it would be
    // 1:50000, which magnifies the first beyond its compilation scale and leaves the second below
    // its own.
    ASSERT_EQ(ctx.projection.SetInit({static_cast<std::uint32_t>((small->compilationScale + large->compilationScale) / 2), small->extent.lon1,
                                      small->extent.lat1, 2000, 2000, kPpm96, kPpm96}),
              com::S_OK);
    std::map<std::int64_t, std::int64_t> coverageCell;
    for (const CellRecord* cell : {&*small, &*large}) {
        // Only the coverage areas are queued. They are enough for the player to know which cells
        // share the picture and at what scale each was compiled.
        GeoQuery q(shared.db, {{s57class::M_COVR, kMaskArea, 1, 0}});
        q.SetDataSetRestriction({cell->name});
        for (auto& o : q.Objects()) {
            coverageCell[o.id] = cell->id;
            ctx.pending.push_back({chart.s52, shared.db, std::move(o)});
        }
    }
    DrawList list;
    ctx.drawList = &list;
    ASSERT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
    painter.end();
    std::set<std::int64_t> marked;
    for (const auto& r : list.records)
        if (r.kind == DrawRecord::Kind::AreaPattern && r.name == "OVERSC01") marked.insert(r.cellId);
    // The set must hold the small-scale cell and nothing else, so a pattern on the better data
    // fails just as a missing one does.
    EXPECT_EQ(marked, std::set<std::int64_t>{small->id});
}

TEST(DrawList, ThePictureReportsHowFarItIsOverscaled)
{
    Chart chart;
    const CellRecord cell = cellNamed("GB5X01NW");
    // The factors below are worked out for this compilation scale and mean nothing with another.
    ASSERT_EQ(cell.compilationScale, 25000);
    struct Case {
        double scale;
        double factor;
    } cases[] = {{6250, 4.0}, {12500, 2.0}, {25000, 1.0}, {50000, 1.0}};
    // The factor is the compilation scale divided by the picture's: 25000 / 6250 = 4. At 1:50000
    // the division gives 0.5, but a picture that is not overscaled reports 1.
    for (const auto& k : cases) {
        const auto d = drawCell(chart, cell, k.scale, {64, 64});
        EXPECT_DOUBLE_EQ(d->list.overscaleFactor, k.factor) << k.scale;
        EXPECT_DOUBLE_EQ(chart.player->LastOverscaleFactor(), k.factor) << k.scale;
        // One cell alone: no overscale pattern, only the factor.
        for (const auto& r : d->list.records) EXPECT_NE(r.name, "OVERSC01");
    }
}

// The ink of a drawn black shape along a row or a column through a point, in pixels (antialiased edge
// pixels count by their darkness).
double ink(const QImage& image, QPoint through, bool alongRow)
{
    // White adds 0, black 1 and a grey of 128 about 0.5, so a square 18.9 pixels wide sums to
    // about 18.9 even though its edge falls within a pixel.
    double sum = 0;
    const int n = alongRow ? image.width() : image.height();
    for (int i = 0; i < n; ++i) {
        const QRgb px = alongRow ? image.pixel(i, through.y()) : image.pixel(through.x(), i);
        sum += (255 - qGray(px)) / 255.0;
    }
    return sum;
}

TEST(DrawList, SymbolsHaveTheirSizeInMillimetresAtAnyResolution)
{
    // A 5 mm black square on canvases of 96 and 192 dots per inch.
    const std::string symbols = "ORVELD-S52-SYMBOLS 1\nSYMBOL QUESMRK1 size 280 400 pivot 140 200\nT c=CHMGD h=400 : 140,200 ?\nEND\n"
                                "SYMBOL SQUARE05 size 500 500 pivot 250 250\nP fill=CHBLK edge=- w=0 : 0,0 500,0 500,500 0,500\nEND\n"
                                "LINESTYLE QUESMRK1 repeat 800\nL c=CHMGD w=32 : 0,0 500,0\nEND\n"
                                "PATTERN QUESMRK1 spacing 1000 1000\nT c=CHMGD h=250 : 500,500 ?\nEND\n";
    std::string error;
    // The test brings its own small library. The square spans 500 units of 0.01 mm with its pivot
    // in the middle, so it has to lie evenly around the point at which it is painted.
    const auto lib = S52Library::parse("ORVELD-S52-LOOKUPS 1\nP|BOYSPP||SY(SQUARE05)|8|O|S|27010\n", symbols, &error);
    ASSERT_TRUE(lib.has_value()) << error;
    const ColourSet colours = standardColours(PaletteType::DayBright);
    for (double dpi : {96.0, 192.0}) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A new cache for each resolution, so that nothing prepared for 96 dots per inch can be
        // used again at 192.
        detail::SymbolCache cache;
        const std::array<QFont, 3> fonts;
        // The environment holds only pointers to the painter, colours, fonts, library and cache,
        // which must therefore outlive the painting.
        detail::PaintEnv env;
        env.painter = &painter;
        env.colours = &colours;
        env.pixelsPerMm = dpi / 25.4;
        env.fonts = &fonts;
        env.library = &*lib;
        env.cache = &cache;
        const QRectF box = detail::paintSymbol(env, QPointF(100, 100), Symbol{lib->symbolIndex("SQUARE05"), 0, {}});
        painter.end();
        // 5 mm are 18.9 pixels at 96 dots per inch and 37.8 at 192.
        const double expected = 5.0 * dpi / 25.4;
        // The row and the column both run through the middle of the square, so width and height
        // are measured separately.
        EXPECT_NEAR(ink(image, QPoint(100, 100), true), expected, 1.0) << dpi;
        EXPECT_NEAR(ink(image, QPoint(100, 100), false), expected, 1.0) << dpi;
        EXPECT_NEAR(box.center().x(), 100, 1.0) << dpi;   // around its position
        EXPECT_NEAR(box.width(), expected, 1.5) << dpi;
    }
    // The built-in isolated-danger symbol (5.15 mm across) as the player records it, at both resolutions.
    for (double dpi : {96.0, 192.0}) {
        // Presentation and projection get the same resolution. The presentation sizes the symbols
        // and the projection places them, and a test with two different values would measure
        // neither.
        Chart chart(dpi / 0.0254);
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = image.size();
        const GeoPoint c{0, 0};
        ASSERT_EQ(ctx.projection.SetInit({10000, c.x, c.y, 2000, 2000, dpi / 0.0254, dpi / 0.0254}), com::S_OK);
        GeoObject danger;
        danger.classCode = s57class::UWTROC;
        danger.primitive = Primitive::Point;
        danger.geometry.primitive = Primitive::Point;
        danger.geometry.parts = {{c}};
        danger.attributes = {{s57attr::VALSOU, com::Variant::fromDouble(3)}};
        GeoObject deep;
        deep.classCode = s57class::DEPARE;
        deep.primitive = Primitive::Area;
        deep.geometry.primitive = Primitive::Area;
        deep.geometry.parts = {{{-100000, -100000}, {100000, -100000}, {100000, 100000}, {-100000, 100000}}};
        deep.geometry.ringIsOuter = {true};
        // The rock's depth of 3 m lies within water of 30 to 50 m, and this contrast makes it an
        // isolated danger. The area has to be queued with the rock, as the symbol depends on the
        // water around it.
        deep.attributes = {{s57attr::DRVAL1, com::Variant::fromDouble(30)}, {s57attr::DRVAL2, com::Variant::fromDouble(50)}};
        ctx.pending.push_back({chart.s52, nullptr, deep});
        ctx.pending.push_back({chart.s52, nullptr, danger});
        DrawList list;
        ctx.drawList = &list;
        // No properties are given: the danger symbol has to appear with the player's defaults.
        ASSERT_EQ(chart.player->Play(ctx, {}), com::S_OK);
        painter.end();
        const auto r = std::find_if(list.records.begin(), list.records.end(), [](const DrawRecord& x) { return x.name == "ISODGR01"; });
        ASSERT_NE(r, list.records.end()) << dpi;
        // 5.15 mm are 19.5 pixels at 96 dots per inch and 38.9 at 192.
        EXPECT_NEAR(r->box.width(), 5.15 * dpi / 25.4, 1.5) << dpi;
    }
}

// A picture painted in bands side by side is the picture one painter paints, pixel for pixel: each cell at
// its compilation scale and, for the densest cells, the whole cell and a quarter of the compilation scale;
// band counts that split the rows evenly and unevenly; with a listener of the draw events painting between
// the layers, and on a picture of another pixel format.
TEST(DrawList, APicturePaintedInBandsIsThePictureOfOnePainter)
{
    struct Painting : IGeoDrawEvents {
        com::HRESULT Invoke(std::int32_t, const std::vector<com::Variant>& args) override
        {
            QPainter* p = painterFromHandle(*args[0].toInt32());
            // The red is translucent and its edges fall between pixels. Painted in the wrong
            // layer, twice or shifted in a band, it would mix to other colours and the pictures
            // would differ.
            if (p && *args[1].toInt32() == 5100) p->fillRect(QRectF(100.5, 80.25, 300, 500), QColor(255, 0, 0, 90));
            return com::S_OK;
        }
    };
    // Every call builds its own chart, player and picture, so two results differ only through the
    // arguments given.
    const auto draw = [](const CellRecord& cell, double scale, QSize size, int bands, bool listener, QImage::Format format) {
        const auto& shared = testsupport::sharedDatabase();
        Chart chart;
        chart.player->SetPictureBands(bands);
        EXPECT_EQ(chart.player->PictureBandCount(), bands);
        Painting sink;
        if (listener) chart.player->Advise(&sink);
        QImage image(size, format);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = size;
        const GeoPoint c{static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lon1) + cell.extent.lon2) / 2),
                         static_cast<std::int32_t>((static_cast<std::int64_t>(cell.extent.lat1) + cell.extent.lat2) / 2)};
        EXPECT_EQ(ctx.projection.SetInit({static_cast<std::uint32_t>(scale), c.x, c.y, 2000, 2000, kPpm96, kPpm96}), com::S_OK);
        GeoQuery query(shared.db);
        query.SetDataSetRestriction({cell.name});
        for (auto& o : query.Objects()) ctx.pending.push_back({chart.s52, shared.db, std::move(o)});
        EXPECT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
        return image;
    };
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    const QSize size(1280, 720);
    for (const CellRecord& cell : shared.db->Cells()) {
        // The same choice of scales as in TextsNeverOverprint, here for a larger picture.
        std::vector<double> scales{cell.compilationScale > 0 ? static_cast<double>(cell.compilationScale) : fitScale(cell, size)};
        if (cell.name == "GB5X01NW" || cell.name == "AA400002") scales = {fitScale(cell, size), scales[0], scales[0] / 4};
        for (double scale : scales) {
            // The first drawing of a text in the process may differ from later ones in a few pixels of
            // its glyphs' edges: the pictures compared are drawn after a first one.
            (void)draw(cell, scale, size, 1, false, QImage::Format_RGB32);
            const QImage one = draw(cell, scale, size, 1, false, QImage::Format_RGB32);
            // QImage compares size, format and pixels, so a single deviating pixel at a border
            // fails the test.
            for (int bands : {2, 3, 4}) EXPECT_TRUE(draw(cell, scale, size, bands, false, QImage::Format_RGB32) == one) << cell.name << " 1:" << scale << ", " << bands << " bands";
        }
    }
    const CellRecord dense = cellNamed("GB5X01NW");
    const double scale = dense.compilationScale;
    const QImage withListener = draw(dense, scale, size, 1, true, QImage::Format_RGB32);
    // The listener paints between the layers, so its rectangle crosses the bands' borders and must
    // still come out whole and in its place.
    EXPECT_TRUE(draw(dense, scale, size, 3, true, QImage::Format_RGB32) == withListener) << "with a listener";
    (void)draw(dense, scale, size, 1, false, QImage::Format_ARGB32_Premultiplied);
    // The drawing before this one is thrown away for the same reason as above, now for this pixel
    // format.
    const QImage premultiplied = draw(dense, scale, size, 1, false, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(draw(dense, scale, size, 4, false, QImage::Format_ARGB32_Premultiplied) == premultiplied) << "premultiplied";
}

// The bands' borders share the estimated cost of the rows evenly: a picture dense at its bottom gets more,
// narrower bands there. Every band keeps its fewest rows, and without a cost (none given, all nought,
// negative or not a number) the bands are even.
TEST(DrawList, BandBordersShareTheCostOfTheRowsEvenly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> bottomHeavy(400, 1.0);
    // 300 rows of 1 and 100 rows of 7 cost 1000 together, so each of four bands should carry 250.
    // The borders fall at 250, at 300 + 200 / 7 = 328.6 and at 300 + 450 / 7 = 364.3, expected
    // below as 329 and 364.
    std::fill(bottomHeavy.begin() + 300, bottomHeavy.end(), 7.0);   // 100 + 700
    std::vector<double> oneRow(400, 0.0);
    // All the cost lies in row 10, so every border is drawn there. The first stays at 10 and the
    // next ones are pushed on by the fewest rows, 8 each, to 18 and 26.
    oneRow[10] = 5;
    struct Case {
        const char* what;
        int count;
        int height;
        std::vector<double> costs;
        std::vector<int> borders;
    };
    // Borders start at 0, end at the height and number one more than the bands. Even borders are
    // rounded down, as 400 / 3 gives 133 and 266. Rows without a given cost count nothing: 100
    // costs of 1 for two bands put the border at 50. Four bands of 8 rows would need 32, so a
    // height of 20 falls back to even bands of 5.
    const Case cases[] = {
        {"no cost", 4, 400, {}, {0, 100, 200, 300, 400}},
        {"even cost", 4, 400, std::vector<double>(400, 2.0), {0, 100, 200, 300, 400}},
        {"uneven split", 3, 400, {}, {0, 133, 266, 400}},
        {"bottom heavy", 4, 400, bottomHeavy, {0, 250, 329, 364, 400}},
        {"costs for the top rows only", 2, 400, std::vector<double>(100, 1.0), {0, 50, 400}},
        {"all in one row: the fewest rows", 4, 400, oneRow, {0, 10, 18, 26, 400}},
        {"all nought", 2, 100, std::vector<double>(100, 0.0), {0, 50, 100}},
        {"negative", 2, 100, std::vector<double>(100, -1.0), {0, 50, 100}},
        {"not a number", 2, 100, std::vector<double>(100, nan), {0, 50, 100}},
        {"too few rows for the fewest", 4, 20, std::vector<double>(20, 1.0), {0, 5, 10, 15, 20}},
        {"one band", 1, 100, std::vector<double>(100, 1.0), {0, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::PictureBands::Borders(c.count, c.height, c.costs), c.borders) << c.what;
}

// A band leaves out the lines that cannot reach its rows: a submarine cable's waves reach beyond the line's
// own box, and a cable passing just above or below the border of two bands is painted into both as one
// painter paints it, however near the border it lies.
TEST(DrawList, ALineNearTheBorderOfTwoBandsReachesBoth)
{
    // The doubled resolution makes the waves of the cable twice as high in pixels, so they reach
    // further over the border.
    const double dpi = 192;
    const QSize size(240, 200);   // two even bands: rows 0-99 and 100-199
    const auto draw = [&](int bands, double y) {
        Chart chart(dpi / 0.0254);
        chart.player->SetPictureBands(bands);
        // Even bands hold the border at row 100. Shared out by cost, it would move with the cable
        // whose distance from it is being tested.
        chart.player->SetEvenBandsForTesting(true);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawContext ctx;
        ctx.painter = &painter;
        ctx.size = size;
        EXPECT_EQ(ctx.projection.SetInit({10000, 0, 0, 2000, 2000, dpi / 0.0254, dpi / 0.0254}), com::S_OK);
        // The row is wanted in pixels but the object needs chart coordinates, so the ends are
        // taken back through the projection. A point that cannot be converted gives no value, and
        // the blank picture is returned after the failure is noted.
        const auto from = ctx.fromPixel(QPointF(10, y)), to = ctx.fromPixel(QPointF(230, y));
        EXPECT_TRUE(from && to);
        if (!from || !to) return image;
        // Enough of them for the bands to take them (a short run is painted on the picture's painter).
        for (int k = 0; k < 2 * static_cast<int>(detail::PictureBands::kSmallestRun); ++k) {
            GeoObject cable;
            cable.id = k + 1;
            cable.classCode = s57class::CBLSUB;
            cable.primitive = Primitive::Line;
            cable.geometry.primitive = Primitive::Line;
            // All cables lie on the same two points; their number matters here, not their places.
            cable.geometry.parts = {{*from, *to}};
            ctx.pending.push_back({chart.s52, nullptr, cable});
        }
        EXPECT_EQ(chart.player->Play(ctx, {{drawprop::kDisplayCategory, com::Variant::fromInt32(2)}}), com::S_OK);
        return image;
    };
    // Distances from 1 to 13.5 rows in steps of 1.25, each above and below the border, give 22
    // rows. The steps are no whole pixels, so the line also falls between rows.
    for (double off = 1; off <= 14; off += 1.25)
        for (const double y : {100 - off, 100 + off}) {
            const QImage one = draw(1, y);
            // Row 300 is below the picture of 200 rows, so that drawing shows no cable. Without
            // this check two blank pictures would count as equal.
            EXPECT_FALSE(one == draw(1, 300)) << "the cable is drawn";
            EXPECT_TRUE(draw(2, y) == one) << "a cable at row " << y;
        }
}

}  // namespace
}  // namespace orveld::chartengine
