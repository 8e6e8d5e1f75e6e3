// Object search, pick, highlight, metrics, the view's object filter, the uncovered part of the window, and the
// danger and highlight overlays, on the real test cells around the underwater rock of AA500003.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>

#include <chrono>
#include <cmath>
#include <thread>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/DangerWorkers.h"
#include "chartprogram/chartview/MapViewObjects.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;

GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

const GeoPoint kShip = deg(60.0 + 54.180 / 60.0, -(32.0 + 31.2 / 60.0));

// The underwater rock RCID 28 of AA500003: its identifier and position.
struct Rock {
    ChartObjectId id{};
    GeoPoint at;
};
Rock findRock(const chartengine::ChartDatabasePtr& db)
{
    Rock r;
    const auto cell = db->CellByName("AA500003");
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{cell->id};
    sel.classes = std::set<std::int32_t>{153};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.recordId != 28) return true;
        r.id = *db->GetObjectIdentifier(o.id);
        r.at = *o.pointGeometry();
        return false;
    });
    return r;
}

std::string guidText(const ChartObjectId& id) { return com::Guid::fromBytes(id.data()).toString(); }

// A chart window whose left part (x below coveredLeft) and top part (y below coveredTop) other windows cover.
struct CoveredWindow : FakeWindow {
    int coveredLeft = 0;
    int coveredTop = 0;
    bool covered = false;   // wholly
    bool IsVisibleAt(QPoint p) const override { return !covered && p.x() >= coveredLeft && p.y() >= coveredTop; }
};

struct FakeManualUpdates : ManualUpdateWindow {
    void SelectDataSet(const std::string& name, const std::array<std::uint8_t, 16>& id) override
    {
        selected = name;
        identifier = id;
    }
    std::string selected;
    std::array<std::uint8_t, 16> identifier{};
};

class ObjectPickTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }

    static QImage paint(MapView& v)
    {
        QImage img(v.window->ClientSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        EXPECT_EQ(v.Paint(&p), 0);
        return img;
    }
    static bool redraw(ViewRig& rig)
    {
        const int before = NotifyCapture::pictures(rig.view->viewId);
        rig.view->Redraw();
        return NotifyCapture::waitForPictures(rig.view->viewId, before + 1);
    }
};

TEST_F(ObjectPickTest, APickAtTheRockReturnsIt)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    const Rock rock = findRock(db);
    ASSERT_TRUE(rig.showAndWait(rock.at, 10000));

    com::Variant out = com::Variant::fromInt32(1);
    EXPECT_FALSE(v.PickObjectsAsVariant(rock.at, 0, &out));
    EXPECT_FALSE(v.PickObjectsAsVariant(rock.at, 5, nullptr));
    ASSERT_TRUE(v.PickObjectsAsVariant(rock.at, 5, &out));
    EXPECT_EQ(out.vt(), com::VT_ARRAY | com::VT_UI1);
    ASSERT_NE(out.array(), nullptr);
    EXPECT_EQ(out.array()->size() % 20, 0u);
    const auto refs = ChartObjectRefsFromBytes(*out.array());
    const auto hit = std::find_if(refs.begin(), refs.end(), [&](const ChartObjectRef& r) { return r.ObjectId == rock.id; });
    ASSERT_NE(hit, refs.end());
    EXPECT_EQ(ChartDatabaseFromHandle(hit->Database).get(), db.get());
    // Only what lies at the square: a pick far from the rock does not find it.
    QPoint at;
    ASSERT_TRUE(v.GeoToScreenPoint(rock.at, &at));
    GeoPoint away;
    ASSERT_TRUE(v.ScreenToGeoPoint(at + QPoint(300, 0), &away));
    std::vector<ChartObjectRef> elsewhere;
    ASSERT_EQ(v.SearchObjects(away, 5, &elsewhere, nullptr, nullptr), com::S_OK);
    EXPECT_TRUE(std::none_of(elsewhere.begin(), elsewhere.end(), [&](const ChartObjectRef& r) { return r.ObjectId == rock.id; }));
    // The tide pick finds no tide object here.
    TideObjectPick tide;
    EXPECT_EQ(v.PickTideAndPiracy(&rock.at, 5, &tide, nullptr), 0);
    EXPECT_EQ(v.PickTideAndPiracy(&rock.at, 5, nullptr, nullptr), 0);
}

TEST_F(ObjectPickTest, HighlightingTheRockAndItsMetrics)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const Rock rock = findRock(v.databases.front().drawDatabase);
    ASSERT_TRUE(rig.showAndWait(rock.at, 10000));
    FakeManualUpdates updates;
    SetManualUpdateManager(&updates);

    const std::string text = guidText(rock.id);
    EXPECT_EQ(v.HighlightObject(text, 1), 1);
    EXPECT_EQ(v.HighlightedObject(), rock.id);
    EXPECT_EQ(updates.selected, "TestBase");
    EXPECT_EQ(updates.identifier, rock.id);
    // Visible and drawn: the view stays where it is.
    EXPECT_EQ(v.centreLon, rock.at.x);
    EXPECT_EQ(v.centreLat, rock.at.y);

    EXPECT_EQ(v.HighlightObject("no guid", 1), 0);
    EXPECT_EQ(v.HighlightObject(text.substr(1, 36), 1), 0);   // without braces
    EXPECT_EQ(v.HighlightedObject(), rock.id);
    // An empty text clears without a redraw, a null text redraws.
    const std::uint64_t passes = v.drawingPasses;
    EXPECT_EQ(v.HighlightObject("", 1), 1);
    EXPECT_TRUE(IsNullObjectId(&v.highlightedObject));
    EXPECT_EQ(v.updateCount, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(v.drawingPasses, passes);
    EXPECT_EQ(v.HighlightObject(text, 0), 1);
    const int pictures = NotifyCapture::pictures(27);
    EXPECT_EQ(v.HighlightObject(nullptr, 1), 1);
    EXPECT_TRUE(NotifyCapture::waitForPictures(27, pictures + 1));
    EXPECT_EQ(v.HighlightObject(nullptr, 1), 1);   // nothing highlighted: nothing to do

    // Metrics: a point at the rock.
    GeoPoint at;
    std::uint32_t kind = 9;
    EXPECT_EQ(v.GetObjectMetrics(text.c_str(), &at, &kind), 1);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(at, rock.at);
    EXPECT_EQ(v.GetObjectMetrics(text.c_str(), nullptr, &kind), 0);
    EXPECT_EQ(v.GetObjectMetrics("{00000000-0000-0000-0000-000000000000}", &at, &kind), 0);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(v.GetObjectMetrics(nullptr, &at, &kind), 0);
    chartengine::GeoObject object;
    EXPECT_EQ(v.FindObjectById(ChartObjectId{}, &object), com::E_FAIL);
    EXPECT_EQ(v.FindObjectById(rock.id, nullptr), com::E_INVALIDARG);
}

TEST_F(ObjectPickTest, AHighlightedObjectOutOfViewIsBroughtIntoViewAtItsChartsScale)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    const Rock rock = findRock(db);
    // Far away at a small scale: AA500003 is not drawn.
    ASSERT_TRUE(rig.showAndWait(deg(10.0, 59.0), 1000000));
    chartengine::GeoObject object;
    chartengine::ChartDatabasePtr holder;
    ASSERT_EQ(v.FindObjectById(rock.id, &object, &holder), com::S_OK);
    std::uint32_t compilation = 0;
    std::int32_t band = 0;
    ASSERT_EQ(GetDataSetScale(holder, object.cellId, &compilation, &band), com::S_OK);
    ASSERT_LT(compilation, 1000000u);
    const int pictures = NotifyCapture::pictures(27);
    EXPECT_EQ(v.HighlightObjectById(rock.id, 1), 1);
    EXPECT_EQ(v.centreLon, rock.at.x);
    EXPECT_EQ(v.centreLat, rock.at.y);
    EXPECT_EQ(v.scale, compilation);
    EXPECT_TRUE(NotifyCapture::waitForPictures(27, pictures + 1));
    // Without the move flag nothing moves.
    ASSERT_TRUE(rig.showAndWait(deg(10.0, 59.0), 1000000));
    EXPECT_EQ(v.BringObjectIntoView(&object, holder, 0), 0);
    EXPECT_EQ(v.centreLon, deg(10.0, 59.0).x);
    EXPECT_EQ(v.BringObjectIntoView(nullptr, holder, 1), 1);
    MapView windowless;
    EXPECT_EQ(windowless.HighlightObjectById(rock.id, 1), 0);
}

TEST_F(ObjectPickTest, DatabaseHelpers)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    const chartengine::ChartDatabasePtr db = rig.view->databases.front().drawDatabase;
    EXPECT_FALSE(DatabaseFlag3(db));   // setting 3 reads 0: the cells take part in the shuffle
    EXPECT_FALSE(DatabaseFlag3({}));
    const Rock rock = findRock(db);
    const chartengine::GeoRect atRock{rock.at.x - 100, rock.at.y - 100, rock.at.x + 100, rock.at.y + 100};
    const auto cells = db->CellsCovering(atRock, 0, 0);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(DataSetFlagAt(db, atRock), db->GetDataSetInfo(cells.front().id).int32At(44) == 0 ? 16 : 0);
    const GeoPoint far = deg(10.0, 59.0);
    EXPECT_EQ(DataSetFlagAt(db, {far.x, far.y, far.x + 10, far.y + 10}), 0);
    EXPECT_EQ(DataSetFlagAt({}, atRock), 0);
    chartengine::ChartDatabasePtr out;
    EXPECT_EQ(QueryGeoDatabase(chartengine::ChartDatabasePtr(), &out), com::E_INVALIDARG);
    EXPECT_EQ(QueryGeoDatabase(db, &out), com::S_OK);
    EXPECT_EQ(out.get(), db.get());
    std::uint32_t scale = 0;
    std::int32_t band = 0;
    EXPECT_EQ(GetDataSetScale(db, cells.front().id, &scale, &band), com::S_OK);
    EXPECT_EQ(scale, static_cast<std::uint32_t>(cells.front().compilationScale));
    EXPECT_EQ(GetDataSetScale(db, 999999, &scale, &band), com::E_INVALIDARG);
    EXPECT_EQ(GetDataSetScale(db, cells.front().id, nullptr, &band), com::E_INVALIDARG);
}

TEST_F(ObjectPickTest, TheObjectFilter)
{
    MapView v;
    chartengine::GeoObject gate;
    gate.classCode = 61;   // GATCON
    gate.primitive = chartengine::Primitive::Line;
    chartengine::FilterDecision d = chartengine::FilterDecision::Stop;
    EXPECT_EQ(v.FilterObject(nullptr, nullptr, &d), com::E_INVALIDARG);
    EXPECT_EQ(v.FilterObject(nullptr, &gate, &d), com::S_OK);
    EXPECT_EQ(d, chartengine::FilterDecision::Draw);
    v.bkStopping = true;
    EXPECT_EQ(v.FilterObject(nullptr, &gate, &d), com::S_OK);
    EXPECT_EQ(d, chartengine::FilterDecision::Stop);
    v.bkStopping = false;

    // Overrides hiding gates: a gate drawn as a line stays, one drawn as a point does not.
    ClassOverrideEntry(v.classOverrides, 61) = -1;
    ClassOverrideEntry(v.classOverrides, 75) = 1;
    v.overrideFilterOn = true;
    chartengine::GeoObject gatePoint = gate;
    gatePoint.primitive = chartengine::Primitive::Point;
    chartengine::GeoObject light;
    light.classCode = 75;
    light.primitive = chartengine::Primitive::Point;
    const std::pair<const chartengine::GeoObject*, chartengine::FilterDecision> cases[] = {
        {&gate, chartengine::FilterDecision::Draw}, {&gatePoint, chartengine::FilterDecision::Skip}, {&light, chartengine::FilterDecision::Draw}};
    for (const auto& [o, expected] : cases) {
        EXPECT_EQ(v.FilterObject(nullptr, o, &d), com::S_OK);
        EXPECT_EQ(d, expected) << o->classCode << " " << static_cast<int>(o->primitive);
    }

    // Piracy reports: the date range (ends included) and the categories.
    v.filterOn = true;
    v.filterDateFrom = 46000.0;
    v.filterDateTo = 46010.0;
    v.categorySwitches = {true, false, true, true, true, true, true, true};
    const auto report = [](std::optional<double> date, std::optional<std::int32_t> category) {
        chartengine::GeoObject o;
        o.classCode = 58600;
        o.primitive = chartengine::Primitive::Point;
        if (date) o.attributes.push_back({86, com::Variant::fromDate(*date)});
        if (category) o.attributes.push_back({58603, com::Variant::fromInt32(*category)});
        return o;
    };
    struct Case {
        const char* what;
        chartengine::GeoObject o;
        bool passes;
    };
    const Case reports[] = {
        {"dated exactly the start", report(46000.0, 1), true},
        {"dated the end", report(46010.0, 3), true},
        {"before the range", report(45999.5, 1), false},
        {"category switched off", report(46005.0, 2), false},
        {"category 0", report(46005.0, 0), false},
        {"category 9", report(46005.0, 9), false},
        {"no category", report(46005.0, std::nullopt), true},
        {"no date", report(std::nullopt, 1), true},
    };
    v.filterCount = 0;
    int passed = 0;
    for (const auto& c : reports) {
        EXPECT_EQ(v.FilterObject(nullptr, &c.o, &d), com::S_OK);
        EXPECT_EQ(d == chartengine::FilterDecision::Draw, c.passes) << c.what;
        passed += c.passes;
    }
    EXPECT_EQ(v.filterCount, passed);
    // The view answers as its engine filter: Filter is FilterObject.
    EXPECT_EQ(v.Filter(nullptr, reports[2].o, d), com::S_OK);
    EXPECT_EQ(d, chartengine::FilterDecision::Skip);
}

TEST_F(ObjectPickTest, UncoveredMarginsAndTheCentreThatShowsAPointInTheUncoveredPart)
{
    CoveredWindow window;
    window.size = {1200, 900};
    MapView loose;
    loose.window = &window;
    std::int32_t l = -1, t = -1, r = -1, b = -1;
    loose.GetUncoveredMargins(&l, &t, &r, &b);
    EXPECT_EQ(std::tie(l, t, r, b), std::make_tuple(0, 0, 0, 0));
    window.coveredLeft = 400;
    loose.GetUncoveredMargins(&l, &t, &r, &b);
    EXPECT_EQ(std::tie(l, t, r, b), std::make_tuple(400, 0, 0, 0));
    window.coveredTop = 600;   // the centre itself is covered: the search walks to a visible point
    loose.GetUncoveredMargins(&l, &t, &r, &b);
    EXPECT_EQ(std::tie(l, t, r, b), std::make_tuple(400, 600, 0, 0));
    window.covered = true;
    loose.GetUncoveredMargins(&l, &t, &r, &b);
    EXPECT_EQ(std::tie(l, t, r, b), std::make_tuple(0, 0, 0, 0));

    // A floating window over the left third: the point lands in the middle of the remaining two thirds.
    ViewRig rig({"TestBase"}, {1200, 900});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const GeoPoint point = findRock(v.databases.front().drawDatabase).at;
    ASSERT_TRUE(rig.showAndWait(kShip, 20000));
    GeoPoint centre;
    ASSERT_TRUE(v.CentreInUncoveredArea(point, &centre));
    EXPECT_EQ(centre, point);   // nothing covered
    CoveredWindow covered;
    covered.size = {1200, 900};
    covered.coveredLeft = 400;
    v.window = &covered;
    ASSERT_TRUE(v.CentreInUncoveredArea(point, &centre));
    v.window = &rig.window;
    ASSERT_TRUE(rig.showAndWait(centre, 20000));
    QPoint shown;
    ASSERT_TRUE(v.GeoToScreenPoint(point, &shown));
    EXPECT_NEAR(shown.x(), 800, 3);
    EXPECT_NEAR(shown.y(), 450, 3);
}

TEST_F(ObjectPickTest, DangerMarksLieInsideTheSectorAndTheHighlightCircleAroundTheRock)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const Rock rock = findRock(v.databases.front().drawDatabase);
    ASSERT_TRUE(rig.showAndWait(kShip, 25000));
    // The view searches itself and paints its own marks.
    ASSERT_EQ(v.StartDangerSearch(50), com::S_OK);
    ASSERT_EQ(v.SetDangerSearchParams(10, 300, 90.0, 0, 1.0, 0), com::S_OK);
    ASSERT_EQ(v.ShowDangerObjects(1, 0), com::S_OK);
    ASSERT_EQ(v.SetOwnShip(kShip.x, kShip.y, 0.0, 10.0, 0, 0.0), com::S_OK);
    ASSERT_TRUE(NotifyCapture::waitForCode(27, kNotifyDangerResults, 1));
    const int pictures = NotifyCapture::pictures(27);
    ASSERT_TRUE(v.ServeWorkerRedraw());
    ASSERT_TRUE(NotifyCapture::waitForPictures(27, pictures + 1));
    const QImage marked = paint(v);
    ASSERT_EQ(v.ShowDangerObjects(0, 0), com::S_OK);
    const QImage plain = paint(v);

    // The sector on the screen.
    QPolygon sector;
    for (const GeoPoint& p : v.GetSearchArea()) {
        QPoint s;
        ASSERT_TRUE(v.GeoToScreenPoint(p, &s));
        sector << s;
    }
    ASSERT_EQ(sector.size(), 5);
    // Pixels on the sector's border may round either way: the border is widened by 1.5 pixels.
    QPainterPath area;
    area.addPolygon(QPolygonF(sector));
    area.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    const QPainterPath grown = area.united(stroker.createStroke(area));
    long inside = 0, outside = 0;
    const QColor red = v.TokenColour(5);
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == plain.pixel(x, y)) continue;
            if (sector.containsPoint({x, y}, Qt::OddEvenFill)) ++inside;
            else if (!grown.contains(QPointF(x + 0.5, y + 0.5))) ++outside;
        }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    // The rock's frame: 20 x 20 pixels, 2 thick, around it.
    QPoint r;
    ASSERT_TRUE(v.GeoToScreenPoint(rock.at, &r));
    int framed = 0;
    for (const QPoint& edge : {r + QPoint(-9, 0), r + QPoint(9, 0), r + QPoint(0, -9), r + QPoint(0, 9)})
        framed += QColor(marked.pixel(edge)) == red;
    EXPECT_GE(framed, 3);

    // Highlighting the rock draws its circle of radius 15 (without danger marks).
    ASSERT_EQ(v.HighlightObjectById(rock.id, 0), 1);
    const QImage highlighted = paint(v);
    int ring = 0;
    for (int a = 0; a < 360; a += 15) {
        const double rad = a * M_PI / 180.0;
        const QPoint p = r + QPoint(static_cast<int>(std::lround(15 * std::cos(rad))), static_cast<int>(std::lround(15 * std::sin(rad))));
        ring += highlighted.pixel(p) != plain.pixel(p);
    }
    EXPECT_GE(ring, 20);
    EXPECT_EQ(highlighted.pixel(r), plain.pixel(r));   // a ring, not a disc
}

// Found 2026-12: a group of soundings listed as a route danger was highlighted with a circle at each of its
// soundings, deep ones too, so the chart showed some forty marks along a route whose list had four rows. A
// highlight from a danger list marks the soundings shallower than the depth that made the group a danger; a
// plain highlight still marks them all.
TEST_F(ObjectPickTest, ADangerHighlightMarksOnlyTheShallowSoundingsOfAGroup)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const chartengine::ChartDatabasePtr db = v.databases.front().drawDatabase;
    // The group of AA500003 with the most soundings; the limit halfway between its shallowest and deepest.
    chartengine::GeoObject group;
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>{db->CellByName("AA500003")->id};
    sel.classes = std::set<std::int32_t>{129};
    db->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        if (o.geometry.depths.size() > group.geometry.depths.size()) group = std::move(o);
        return true;
    });
    ASSERT_GE(group.geometry.depths.size(), 4u);
    const auto [least, most] = std::minmax_element(group.geometry.depths.begin(), group.geometry.depths.end());
    ASSERT_LT(*least, *most);
    const double limit = (*least + *most) / 2.0;
    std::vector<GeoPoint> points;
    for (const auto& part : group.geometry.parts) points.insert(points.end(), part.begin(), part.end());
    ASSERT_EQ(points.size(), group.geometry.depths.size());
    const ChartObjectId id = *db->GetObjectIdentifier(group.id);
    ASSERT_TRUE(rig.showAndWait(points.front(), 10000));
    const QImage plain = paint(v);
    const auto ringAt = [&](const QImage& img, QPoint c) {
        int ring = 0;
        for (int a = 0; a < 360; a += 15) {
            const double rad = a * M_PI / 180.0;
            const QPoint p = c + QPoint(static_cast<int>(std::lround(15 * std::cos(rad))), static_cast<int>(std::lround(15 * std::sin(rad))));
            if (img.rect().contains(p)) ring += img.pixel(p) != plain.pixel(p);
        }
        return ring >= 20;
    };
    ASSERT_EQ(v.HighlightObjectById(id, 0), 1);
    const QImage all = paint(v);
    ASSERT_EQ(v.HighlightDangerById(id, 0, limit), 1);
    const QImage dangers = paint(v);
    // Each sounding on the screen with no other within 35 pixels (its ring is its own).
    std::vector<QPoint> screen(points.size(), QPoint(-1000, -1000));
    for (std::size_t i = 0; i < points.size(); ++i) (void)v.GeoToScreenPoint(points[i], &screen[i]);
    int shallow = 0, deep = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!plain.rect().adjusted(20, 20, -20, -20).contains(screen[i])) continue;
        bool alone = true;
        for (std::size_t k = 0; k < points.size(); ++k)
            if (k != i && (screen[k] - screen[i]).manhattanLength() < 35) alone = false;
        if (!alone) continue;
        const bool isShallow = group.geometry.depths[i] < limit;
        (isShallow ? shallow : deep) += 1;
        EXPECT_TRUE(ringAt(all, screen[i])) << "sounding " << i << " in the plain highlight";
        EXPECT_EQ(ringAt(dangers, screen[i]), isShallow) << "sounding " << i << " of " << group.geometry.depths[i] << " m";
    }
    EXPECT_GT(shallow, 0);
    EXPECT_GT(deep, 0);
    // A plain highlight afterwards marks them all again.
    ASSERT_EQ(v.HighlightObjectById(id, 0), 1);
    EXPECT_EQ(paint(v), all);

    // The search ahead frames the same soundings: those shallower than the safety depth it searched with.
    ASSERT_EQ(v.HighlightObject("", 0), 1);
    ASSERT_EQ(v.SetViewProperty(7, com::Variant::fromFloat(static_cast<float>(limit))), com::S_OK);
    ASSERT_EQ(v.ShowDangerObjects(1, 1), com::S_OK);
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"TestBase", {id}}};
    }
    const QImage framed = paint(v);
    const QColor red = v.TokenColour(5);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!plain.rect().adjusted(20, 20, -20, -20).contains(screen[i])) continue;
        bool alone = true;
        for (std::size_t k = 0; k < points.size(); ++k)
            if (k != i && (screen[k] - screen[i]).manhattanLength() < 35) alone = false;
        if (!alone) continue;
        int edges = 0;
        for (const QPoint& edge : {QPoint(-9, 0), QPoint(9, 0), QPoint(0, -9), QPoint(0, 9)})
            edges += QColor(framed.pixel(screen[i] + edge)) == red;
        EXPECT_EQ(edges >= 3, group.geometry.depths[i] < limit) << "frame of sounding " << i << " of " << group.geometry.depths[i] << " m";
    }
}

TEST_F(ObjectPickTest, DangerPainterSkipsWhatItCannotPlaceAndStaleMarksOfASlowShip)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const Rock rock = findRock(v.databases.front().drawDatabase);
    ASSERT_TRUE(rig.showAndWait(rock.at, 10000));
    const QImage plain = paint(v);
    const auto differs = [&](const QImage& img) {
        long n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) n += img.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    ASSERT_EQ(v.ShowDangerObjects(1, 1), com::S_OK);   // painted although this view does not search
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"Elsewhere", {rock.id}}, {"", {rock.id}}, {"TestBase", {ChartObjectId{}, rock.id}}};
    }
    EXPECT_GT(differs(paint(v)), 20);   // the entry of an unknown database is skipped, the next one painted
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"Elsewhere", {rock.id}}};
    }
    EXPECT_EQ(differs(paint(v)), 0);

    // Without "always" the view's own search must run, and a ship slower than the minimum drops the marks.
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"TestBase", {rock.id}}};
    }
    ASSERT_EQ(v.ShowDangerObjects(1, 0), com::S_OK);
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"TestBase", {rock.id}}};
    }
    EXPECT_EQ(differs(paint(v)), 0);   // no search running
    ASSERT_EQ(v.StartDangerSearch(60000), com::S_OK);
    ASSERT_EQ(v.ShowDangerObjects(1, 0), com::S_OK);
    // Under the lock SetOwnShip writes it under: the drawing thread's pass reads it.
    const auto setOwnShipSpeed = [&](double knots) {
        std::lock_guard lock(v.ownShipLock);
        v.ownShipSpeed = knots;
    };
    setOwnShipSpeed(1.0);
    v.minSearchSpeed = 1.0;
    // The worker's first wake-up (no own ship: no search) publishes its empty per-database list, which replaces
    // marks set before it has run; then it waits for the interval. It has taken the wake once the event is
    // clear; marks set again until the worker's list no longer replaces them are painted.
    ASSERT_TRUE(ORVELD_WAIT_UNTIL(!v.dangerSearch.wakeEvent->isSet()));
    const auto markRock = [&] {
        std::lock_guard lock(*v.dangerObjectsLock);
        v.dangerObjects = {{"TestBase", {rock.id}}};
    };
    EXPECT_TRUE(ORVELD_WAIT_UNTIL((markRock(), differs(paint(v)) > 20))) << "exactly the minimum speed still paints";
    markRock();
    setOwnShipSpeed(0.9);
    EXPECT_EQ(differs(paint(v)), 0);
    {
        std::lock_guard lock(*v.dangerObjectsLock);
        EXPECT_TRUE(v.dangerObjects.empty());
    }

    // A view without databases paints nothing.
    {
        const auto lock = v.LockPicture();
        auto saved = v.databases;
        v.databases.clear();
        {
            std::lock_guard d(*v.dangerObjectsLock);
            v.dangerObjects = {{"TestBase", {rock.id}}};
        }
        setOwnShipSpeed(5.0);
        EXPECT_EQ(differs(paint(v)), 0);
        v.databases = saved;
    }
}

TEST(DrawFrame, FourBarsAroundTheSquare)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawFrame(&p, 10, 10, 20, 20, 2, Qt::red);
        DrawFrame(nullptr, 0, 0, 5, 5, 1, Qt::red);
    }
    const auto red = [&](int x, int y) { return QColor(img.pixel(x, y)) == QColor(Qt::red); };
    for (const auto& [x, y] : {std::pair{10, 10}, {11, 11}, {20, 10}, {10, 20}, {28, 20}, {29, 29}, {20, 28}, {27, 11}})
        EXPECT_TRUE(red(x, y)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{20, 20}, {12, 12}, {27, 27}, {30, 20}, {20, 30}, {9, 10}})
        EXPECT_FALSE(red(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace orveld
