// The drawing walk of the stored objects, the picks that run in it and the crossing test, through a real
// object database and a real main chart view on a fake chart window.
#include "MainViewSupport.h"
#include "UserObjectsTestSupport.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/ScreenTransform.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace orveld {
namespace {

using testsupport::UserObjectsFixture;

// Checks how stored objects are drawn, picked and tested for crossings, using real database
// records projected by a real chart view. The usual path is to store an object and its points, run
// a drawing or picking code over them, then compare the recorded marks, the pixels, the pick state
// or the database with positions the view gives for the same coordinates. Drawing, selection and
// input state is global, so the fixture resets it around each test. A change to the view must be
// followed by SetDrawingGeometry before the next pass is compared.
constexpr double kCentreLat = 60.0;
constexpr double kCentreLon = 5.0;
constexpr double kScale = 100000;

// Degrees to the integer units in which records hold positions.
std::int32_t units(double degrees) { return degreesToRecordUnits(degrees); }

// The chart window's routines, recording the marks and shapes drawn.
struct RecordingRoutines : ChartOverlayRoutines {
    struct Mark {
        int code;
        int x;
        int y;
    };
    std::vector<Mark> marks;
    int shapes = 0;
    int arrows = 0;
    // Only the code and position are kept; the other integer is dropped, so no test here can check
    // it.
    void DrawMarkSymbol(QPainter&, int symbolCode, int, int x, int y) override { marks.push_back({symbolCode, x, y}); }
    void DrawUserObject(QPainter&, GeoPoint, int, int, GeoPoint, const QPoint*) override { ++shapes; }
    void DrawDirectionArrows(QPainter&, int, double, int, int) override { ++arrows; }
};

class UserObjectDrawingTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        // The database fixture comes first, then the reset, then the view. Opening the view fills
        // the drawing geometry, as the first test shows, and a reset after it would wipe that out.
        UserObjectsFixture::SetUp();
        resetDrawing();
        ASSERT_TRUE(main.Open(kCentreLat, kCentreLon, kScale));
        setChartOverlayRoutines(&routines);
        image.fill(Qt::white);
    }
    void TearDown() override {
        // The global pointer is cleared before the view closes and before the routines member is
        // destroyed.
        setChartOverlayRoutines(nullptr);
        main.Close();
        resetDrawing();
        UserObjectsFixture::TearDown();
    }
    static void resetDrawing() {
        resetObjectDrawingStateForTesting();
        resetChartInputStateForTesting();
        resetUserDataStateForTesting();
        resetPastTrackOptionsForTesting();
        resetObjectSelectionForTesting();
        resetPositionListForTesting();
        // The walk state and the counters have no reset function of their own, so fresh values are
        // assigned.
        detail::walkState() = detail::WalkState{};
        detail::drawingStats() = detail::DrawingStats{};
    }
    // Takes latitude first and swaps the pair for GeoPoint. A position that cannot be projected
    // fails the calling test.
    QPoint screenOf(double lat, double lon) {
        QPoint s;
        EXPECT_TRUE(view.GeoToScreenPoint({deg2nrm(lon), deg2nrm(lat)}, &s));
        return s;
    }
    // Numbers the points from 1 in list order, so calling it twice for one owner would repeat the
    // sequence numbers.
    void addPoints(std::uint32_t owner, const std::vector<std::pair<double, double>>& latLon) {
        std::uint16_t seq = 1;
        for (const auto& [lat, lon] : latLon) addPoint(owner, seq++, units(lat), units(lon));
    }
    UserObjectRecord stored(std::uint16_t kind, std::uint32_t id) {
        UserObjectRecord r;
        EXPECT_TRUE(db().ReadObject(kind, id, r));
        return r;
    }

    // Declared before view, because members are initialised in this order and view refers to a
    // part of main.
    testsupport::TestMainView main{QSize(1920, 1080)};
    MapView& view = main.view;
    RecordingRoutines routines;
    QImage image{1920, 1080, QImage::Format_RGB32};
};

TEST_F(UserObjectDrawingTest, TheMainViewProjectsTheObjects) {
    const QPoint centre = screenOf(kCentreLat, kCentreLon);
    // Half of the 1920 by 1080 window, with one pixel allowed for rounding.
    EXPECT_NEAR(centre.x(), 960, 1);
    EXPECT_NEAR(centre.y(), 540, 1);
    const ObjectDrawingState& s = objectDrawingState();
    EXPECT_EQ(s.scaleDenominator, kScale);
    EXPECT_LT(s.visibleSouth, units(kCentreLat));
    EXPECT_GT(s.visibleNorth, units(kCentreLat));
    EXPECT_LT(s.visibleWest, units(kCentreLon));
    EXPECT_GT(s.visibleEast, units(kCentreLon));
}

// A track or line without points, or with a stored count and length that disagree with its points, is
// never deleted by drawing; the disagreeing ones are recounted and rewritten. A shown track whose points
// all lie far off the screen stays whole.
TEST_F(UserObjectDrawingTest, DrawingNeverDeletesAndRecountsFromTheRecordsRead) {
    objectDrawingState().TrackBtn = true;
    objectDrawingState().SymbolBtn = true;
    const auto created = static_cast<std::uint32_t>(now);
    ASSERT_EQ(addObject(kObjectTrack, 11, units(60.0), units(5.0), 1, 30, 5, created), 0);          // no points
    ASSERT_EQ(addObject(kObjectLineOrArea, 12, units(60.0), units(5.0), 1, 0, 0, created), 0);      // no points
    // Stored with a count and length of 0 but given three points below, so the drawing pass has
    // something to correct.
    ASSERT_EQ(addObject(kObjectTrack, 13, units(60.0), units(5.0), 1, 0, 0, created), 0);
    addPoints(13, {{60.0, 5.0}, {60.0, 5.1}, {60.05, 5.1}});
    ASSERT_EQ(addObject(kObjectTrack, 14, units(70.0), units(20.0), 1, 0, 0, created), 0);          // far off the screen
    addPoints(14, {{70.0, 20.0}, {70.0, 20.2}});
    db().AddShownTrack(14);
    {
        // The inner block ends the painter before the database is examined.
        QPainter painter(&image);
        DrawUserObjectList(&painter, 101);
        DrawUserObjectList(&painter, 103);
    }
    EXPECT_TRUE(objectExists(kObjectTrack, 11)) << "an object without points stays stored";
    EXPECT_TRUE(objectExists(kObjectLineOrArea, 12));
    const UserObjectRecord recounted = stored(kObjectTrack, 13);
    EXPECT_EQ(recounted.pointCount(), 3);
    // 0.1 degree of longitude at 60 N is 3 NM, 0.05 degree of latitude 3 NM.
    EXPECT_NEAR(recounted.length(), 60, 2);
    const UserObjectRecord offScreen = stored(kObjectTrack, 14);
    EXPECT_EQ(offScreen.pointCount(), 2) << "points skipped off the screen still count";
    // 0.2 degree of longitude at 70 N is 12 NM times 0.342, about 4.1 NM. Lengths are stored in
    // tenths of a mile, hence 41.
    EXPECT_NEAR(offScreen.length(), 41, 2);
    EXPECT_EQ(countPoints(14), 2);
}

TEST_F(UserObjectDrawingTest, ARouteDrawnWithCode2ReadsOneChunkAndTheChartLayerReadsAll) {
    ASSERT_EQ(addObject(kObjectRoute, 21, units(60.0), units(5.0), 2), 0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 600; ++i) points.emplace_back(60.0 + 0.001 * (i % 2), 4.9 + 0.0005 * i);
    // One transaction around the 600 inserts, so they are committed together and not one at a
    // time.
    isam::IsamBeginTransaction();
    addPoints(21, points);
    isam::IsamCommitTransaction();
    QPainter painter(&image);
    DrawUserObject(&painter, 2, false, 21);
    // 600 points are more than one chunk of 500. Code 2 stops after the first chunk, while code
    // 102 goes on for the remaining 100.
    EXPECT_EQ(LastPointRecordsRead(), 500);
    DrawUserObject(&painter, 102, false, 21);
    EXPECT_EQ(LastPointRecordsRead(), 600);
}

TEST_F(UserObjectDrawingTest, LongLegThresholdsFollowTheScaleIndex) {
    struct Case {
        int index;
        double longLegNm;
    };
    // The cases sit on both sides of each step: 20 NM up to index 12, 200 NM from 13 to 17, and
    // 400 NM at 18.
    for (const Case c : {Case{0, 20}, Case{10, 20}, Case{12, 20}, Case{13, 200}, Case{14, 200}, Case{17, 200}, Case{18, 400}}) {
        EXPECT_EQ(detail::ThresholdsFor(c.index, kScale, 1920, 1.0).longLegNm, c.longLegNm) << "scale index " << c.index;
    }
    // The far limit shrinks at index 18 even though the long-leg threshold grows there, so the two
    // must not be taken to move together.
    EXPECT_EQ(detail::ThresholdsFor(18, kScale, 1920, 1.0).farLimit, 2000);
    EXPECT_EQ(detail::ThresholdsFor(14, kScale, 1920, 1.0).farLimit, 600000);
}

TEST_F(UserObjectDrawingTest, A300NmLegIsSteppedAtScaleIndex14AndA100NmLegIsNot) {
    ASSERT_EQ(addObject(kObjectRoute, 31, units(60.0), units(5.0), 2), 0);
    addPoints(31, {{60.0, 5.0}, {65.0, 5.0}});   // 300 NM north
    ASSERT_EQ(addObject(kObjectRoute, 32, units(60.0), units(5.0), 2), 0);
    // One and two thirds degrees of latitude, at 60 NM to the degree, make 100 NM, which is under
    // the 200 NM threshold of index 14.
    addPoints(32, {{60.0, 5.0}, {61.0 + 2.0 / 3.0, 5.0}});   // 100 NM north
    objectDrawingState().scaleIndex = 14;
    QPainter painter(&image);
    // The short leg is drawn first, while the step counter still has its reset value, so a zero
    // shows that this leg added nothing.
    DrawUserObject(&painter, 2, false, 32);
    EXPECT_EQ(detail::drawingStats().longLegSteps, 0);
    DrawUserObject(&painter, 2, false, 31);
    EXPECT_EQ(detail::drawingStats().longLegSteps, 2) << "200 NM, then the last 100 NM";
}

// The symbol's first position lies outside the visible rectangle the main window gave (though inside the
// chart box): below scale index 18 it is not even read, at 18 it is.
TEST_F(UserObjectDrawingTest, ASymbolOutsideTheViewIsReadAtScaleIndex18Only) {
    objectDrawingState().SymbolBtn = true;
    userDataState().filter.showAll = true;
    ASSERT_EQ(addObject(kObjectSymbol, 41, units(kCentreLat), units(kCentreLon), 2), 0);
    // One record unit south of the symbol, the smallest step that puts it outside the northern
    // edge.
    objectDrawingState().visibleNorth = units(kCentreLat) - 1;
    QPainter painter(&image);
    objectDrawingState().scaleIndex = 17;
    DrawUserObjectList(&painter, 105);
    EXPECT_TRUE(routines.marks.empty());
    objectDrawingState().scaleIndex = 18;
    DrawUserObjectList(&painter, 105);
    // The earlier pass left no marks, so this single one comes from index 18. The assertion also
    // guards the element access below.
    ASSERT_EQ(routines.marks.size(), 1u);
    EXPECT_NEAR(routines.marks[0].x, 960, 1);
}

TEST_F(UserObjectDrawingTest, LabelsTellAnInfoTextByTheMark) {
    ASSERT_EQ(addObject(kObjectLineOrArea, 51), 0);
    ASSERT_EQ(addObject(kObjectLineOrArea, 52), 0);
    ASSERT_EQ(addObject(kObjectLineOrArea, 53), 0);
    // Only this copy gets a name; the stored record is not rewritten. The label takes the name
    // from the record passed in and finds the info text in the database.
    UserObjectRecord named = stored(kObjectLineOrArea, 52);
    named.setName("Reef");
    ASSERT_TRUE(db().WriteInfo(51, 0, "Shallow patch"));
    ASSERT_TRUE(db().WriteInfo(52, 0, "Shallow patch"));
    EXPECT_EQ(ObjectLabelText(stored(kObjectLineOrArea, 51)), "(!)");
    EXPECT_EQ(ObjectLabelText(named), "Reef (!)");
    EXPECT_EQ(ObjectLabelText(stored(kObjectLineOrArea, 53)), "");
}

// The outline of a line longer than the 500-point buffer is drawn in chunks, joined, to its last point.
TEST_F(UserObjectDrawingTest, TheOutlineOfALongLineReachesItsEnd) {
    ASSERT_EQ(addObject(kObjectLineOrArea, 55, units(60.0), units(4.9), 1), 0);
    std::vector<std::pair<double, double>> points;
    // Points lie 0.0002 degree apart along one parallel, which makes two full chunks of 500 and a
    // last one of 200.
    for (int i = 0; i < 1200; ++i) points.emplace_back(60.0, 4.9 + 0.0002 * i);
    isam::IsamBeginTransaction();
    addPoints(55, points);
    isam::IsamCommitTransaction();
    {
        QPainter painter(&image);
        DrawObjectOutline(&painter, 55);
    }
    const QRgb highlight = detail::colourOf(objectDrawingState().colours.highlight).rgb();
    // Each sample is the middle of a leg. Index 499 lies between points 499 and 500, where the
    // first chunk joins the second, and 1198 is the last leg of the line.
    for (const int i : {0, 499, 500, 1000, 1198}) {
        const QPoint s = screenOf(60.0, 4.9 + 0.0002 * i + 0.0001);
        EXPECT_EQ(image.pixel(s), highlight) << "between points " << i << " and " << i + 1;
    }
    // Fifteen point spacings past the end, to stay clear of the width of the last stroke.
    EXPECT_EQ(image.pixel(screenOf(60.0, 4.9 + 0.0002 * 1199 + 0.003)), QColor(Qt::white).rgb()) << "nothing beyond the last point";
}

// A drawing pass keeps the screen points and the point records it read while the view and the database stand
// still. A changed view or a moved point is drawn exactly as a pass without kept copies draws it, at the
// points the view gives now.
TEST_F(UserObjectDrawingTest, KeptCopiesFollowTheViewAndTheDatabase) {
    // A line of type 1: drawn whatever the filters, with a mark at each point.
    ASSERT_EQ(addObject(kObjectLineOrArea, 141, units(60.0), units(4.95), 1), 0);
    isam::IsamBeginTransaction();
    addPoints(141, {{60.0, 4.95}, {60.01, 4.97}, {59.995, 5.0}, {60.005, 5.03}});
    isam::IsamCommitTransaction();
    struct Drawn {
        QImage image;
        std::vector<QPoint> marks;
    };
    // Draws the line on a new white image and returns it with the marks. The pass object is
    // declared before the painter, so the painter finishes first and the pass ends last.
    const auto pass = [&] {
        routines.marks.clear();
        Drawn d{QImage(1920, 1080, QImage::Format_RGB32), {}};
        d.image.fill(Qt::white);
        {
            ScreenPointPass screen(view);
            QPainter painter(&d.image);
            DrawUserObject(&painter, 3, false, 141);
        }
        for (const auto& m : routines.marks) d.marks.emplace_back(m.x, m.y);
        return d;
    };
    // Drops both the kept screen points and the kept record copies, so the next pass must read and
    // project everything again.
    const auto withoutCopies = [&] {
        drawingPassMemo().Clear();
        detail::DropRecordCopies();
        return pass();
    };
    // Reads the records straight from the index and not through the drawing code. The search
    // starts at sequence 0, below the first point, and stops at the first record of another owner.
    const auto expectedMarks = [&] {
        std::vector<QPoint> out;
        UserPointRecord p;
        for (auto st = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(141, 0), p.bytes); st == isam::status::kOk && p.owner() == 141;
             st = isam::IsamNextRecord(kPointIndex, p.bytes))
            out.push_back(screenOf(recordUnitsToDegrees(p.latitude()), recordUnitsToDegrees(p.longitude())));
        return out;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up: the rotation is applied to a view already rescaled and shifted. The
    // first entry changes nothing and shows that a pass with kept copies equals a fresh one.
    const Change changes[] = {
        {"nothing", [] {}},
        {"scale", [&] { view.scale = 20000; view.ApplyViewLimits(true); }},
        {"centre", [&] { view.centreLon += deg2nrm(0.01); view.ApplyViewLimits(true); }},
        {"rotation", [&] { view.rotation = 30; view.ApplyViewLimits(true); }},
        {"point moved", [&] {
             UserPointRecord p;
             // The record is read whole before one field is changed, so the rewrite keeps the
             // point's other values. It goes directly to the database layer, and the drawing code
             // must notice the change by itself.
             ASSERT_EQ(isam::IsamReadByKey(kPointIndex, PointKey(141, 2), p.bytes), isam::status::kOk);
             p.setLatitude(units(60.02));
             ASSERT_EQ(isam::IsamRewriteRecord(kPointsFile, p.bytes), isam::status::kOk);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // This pass fills the kept copies that the change is meant to make stale.
        const Drawn before = pass();
        ASSERT_EQ(before.marks.size(), 4u);
        change.apply();
        SetDrawingGeometry(view, 8);
        // Must run before withoutCopies, which would throw away the copies this pass is there to
        // test.
        const Drawn kept = pass();
        EXPECT_EQ(kept.marks, expectedMarks());
        const Drawn fresh = withoutCopies();
        EXPECT_EQ(kept.marks, fresh.marks);
        EXPECT_TRUE(kept.image == fresh.image);
        if (std::string(change.what) != "nothing") {
            // Proves that the change is visible at all; otherwise stale copies would pass the
            // comparisons too.
            EXPECT_NE(kept.marks, before.marks);
            EXPECT_FALSE(kept.image == before.image);
        }
    }
}

// The symbols' screen points are kept between passes too: a moved view or a moved symbol draws where the
// view puts it now, as a pass without anything kept does.
TEST_F(UserObjectDrawingTest, KeptSymbolPointsFollowTheViewAndTheRecords) {
    objectDrawingState().SymbolBtn = true;
    isam::IsamBeginTransaction();
    // Symbols 150 to 154 run from south-west to north-east, so each has a screen point of its own.
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_EQ(addObject(kObjectSymbol, 150 + i, units(59.99 + 0.005 * i), units(4.97 + 0.01 * i), 1), 0);
    isam::IsamCommitTransaction();
    const auto pass = [&] {
        routines.marks.clear();
        // The list walk is framed by the begin and end calls, with the screen point pass inside
        // them.
        BeginStoredObjectsWalk();
        {
            ScreenPointPass screen(view);
            QPainter painter(&image);
            DrawUserObjectList(&painter, 105);
        }
        EndStoredObjectsWalk();
        std::vector<QPoint> marks;
        for (const auto& m : routines.marks) marks.emplace_back(m.x, m.y);
        return marks;
    };
    // Positions in ascending id order. The vectors are compared element by element, so the walk
    // has to draw the symbols in that order as well.
    const auto expected = [&] {
        std::vector<QPoint> out;
        for (std::uint32_t i = 0; i < 5; ++i) {
            const UserObjectRecord r = stored(kObjectSymbol, 150 + i);
            out.push_back(screenOf(recordUnitsToDegrees(r.firstLatitude()), recordUnitsToDegrees(r.firstLongitude())));
        }
        return out;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"centre", [&] { view.centreLat += deg2nrm(0.002); view.ApplyViewLimits(true); }},
        {"scale", [&] { view.scale = 60000; view.ApplyViewLimits(true); }},
        {"symbol moved", [&] {
             UserObjectRecord r = stored(kObjectSymbol, 152);
             // Symbol 152 starts at 4.97 + 0.02 = 4.99 degrees east, so this moves it 0.03 degree
             // to the east.
             r.setFirstLongitude(units(5.02));
             ASSERT_TRUE(detail::rewriteObject(r));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<QPoint> before = pass();
        ASSERT_EQ(before.size(), 5u);
        change.apply();
        SetDrawingGeometry(view, 8);
        const std::vector<QPoint> kept = pass();
        EXPECT_EQ(kept, expected());
        if (std::string(change.what) != "nothing") {
            EXPECT_NE(kept, before);
        }
    }
}

// ---- picks ------------------------------------------------------------------------------------------------

TEST_F(UserObjectDrawingTest, ATrackPointTenPixelsAwayIsPickedElevenNot) {
    ASSERT_EQ(addObject(kObjectTrack, 61, units(60.0), units(5.0)), 0);
    addPoints(61, {{60.0, 5.0}});
    const QPoint s = screenOf(60.0, 5.0);
    // The limit applies to each axis separately: 7 and 10 pixels off is over 12 pixels in a
    // straight line and still counts as a hit.
    for (const auto& [dx, dy, picked] : {std::tuple{10, 0, true}, std::tuple{-7, 10, true}, std::tuple{11, 0, false},
                                         std::tuple{0, -11, false}}) {
        ResetPickResults(s.x() + dx, s.y() + dy);
        // A pick runs the same walk as drawing but needs no painter, hence the null pointer.
        DrawUserObject(nullptr, 201, false, 61);
        EXPECT_EQ(chartInputState().PickFound, picked) << dx << "," << dy;
        EXPECT_EQ(objectPickState().hitFlag, picked);
    }
    EXPECT_TRUE(db().IsShownTrack(61)) << "a picked track is shown";
}

TEST_F(UserObjectDrawingTest, ASymbolTenPixelsAwayIsPickedInTheListWalkAndADeletionPickDeletesIt) {
    objectDrawingState().SymbolBtn = true;
    userDataState().filter.showAll = true;
    ASSERT_EQ(addObject(kObjectSymbol, 71, units(60.0), units(5.0), 2), 0);
    const QPoint s = screenOf(60.0, 5.0);
    ResetPickResults(s.x() + 11, s.y());
    DrawUserObjectList(nullptr, 405);
    EXPECT_FALSE(chartInputState().PickFound);
    // Ten pixels on both axes, a corner of the pick square and still a hit.
    ResetPickResults(s.x() + 10, s.y() - 10);
    DrawUserObjectList(nullptr, 405);
    EXPECT_TRUE(chartInputState().PickFound);
    EXPECT_EQ(db().records().selectedObject.id(), 71u);
    ResetPickResults(s.x() - 10, s.y() + 10);
    // Code 305 deletes what it picks, where 405 only selects, so it has to be the last step on
    // this symbol.
    DrawUserObjectList(nullptr, 305);
    EXPECT_FALSE(objectExists(kObjectSymbol, 71));
}

TEST_F(UserObjectDrawingTest, HitTestRouteWaypointHitsAtNinePixelsNotTen) {
    // The route buffer is filled by hand with screen positions, so neither the database nor the
    // projection plays a part in this test.
    R_typ& route = *EditedRoute();
    route.id = 81;
    route.count = 2;
    route.wp[1].screen_x = 100;
    route.wp[1].screen_y = 200;
    route.cp_count = 1;
    route.wp[kFirstCriticalPointSlot].screen_x = 400;
    route.wp[kFirstCriticalPointSlot].screen_y = 400;
    ResetPickResults(0, 0);
    EXPECT_TRUE(HitTestRouteWaypoint(109, 191));
    EXPECT_EQ(objectPickState().SelectedPointIndex, 1);
    // The flag stays false for an ordinary waypoint and turns true for a critical point, as the
    // last lines check. SelectedPointIndex is the slot in the wp array in both cases.
    EXPECT_FALSE(objectPickState().WaypointPicked);
    EXPECT_FALSE(HitTestRouteWaypoint(110, 200));
    EXPECT_FALSE(HitTestRouteWaypoint(100, 190));
    EXPECT_TRUE(HitTestRouteWaypoint(391, 409));
    EXPECT_EQ(objectPickState().SelectedPointIndex, kFirstCriticalPointSlot);
    EXPECT_TRUE(objectPickState().WaypointPicked);
}

TEST_F(UserObjectDrawingTest, AClickMidLegPicksTheRouteAtTheLegsFirstPoint) {
    ASSERT_EQ(addObject(kObjectRoute, 91, units(60.0), units(4.8), 2), 0);
    addPoints(91, {{60.0, 4.8}, {60.0, 4.9}, {60.0, 5.2}});
    const QPoint a = screenOf(60.0, 4.9), b = screenOf(60.0, 5.2);
    // Halfway along a leg of 0.3 degree, 4.5 NM from either end, and 4 pixels below the line, so
    // only the leg itself is close enough to be picked.
    ResetPickResults((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + 4);
    DrawUserObject(nullptr, 202, false, 91);
    EXPECT_TRUE(chartInputState().PickFound);
    EXPECT_EQ(EditedRoute()->id, 91u);
    // Counted from 0: the leg from the second stored point to the third.
    EXPECT_EQ(objectPickState().legIndex, 1);
    EXPECT_TRUE(objectPickState().legPicked);
    EXPECT_NEAR(objectPickState().legBearing, 270, 0.5) << "the leg runs east; its bearing reversed";
}

TEST_F(UserObjectDrawingTest, FindRouteWaypointNearAnswersWithin02Nm) {
    R_typ route;
    route.id = 101;
    route.count = 1;
    const GeoPoint wp{deg2nrm(5.0), deg2nrm(60.0)};
    route.wp[0].pos = wp;
    // Both probes lie on the same bearing, one on each side of the 0.2 NM limit.
    GeoPoint at03, at01;
    ASSERT_EQ(DirPosComputation(wp, &at03, deg2rad(45.0), 0.3), 0);
    ASSERT_EQ(DirPosComputation(wp, &at01, deg2rad(45.0), 0.1), 0);
    EXPECT_EQ(FindRouteWaypointNear(route, 1, at03), -1);
    EXPECT_EQ(FindRouteWaypointNear(route, 1, at01), 0);
    // A route with id 0 gives no waypoint, even at the distance that matched a moment ago.
    route.id = 0;
    EXPECT_EQ(FindRouteWaypointNear(route, 1, at01), -1);
}

// ---- crossings --------------------------------------------------------------------------------------------

TEST_F(UserObjectDrawingTest, CrossingsOfDangerLinesCirclesAndRectangles) {
    const GeoPoint start{deg2nrm(5.0), deg2nrm(60.0)};
    const GeoPoint ahead{deg2nrm(5.0), deg2nrm(60.2)};
    const GeoPoint port{deg2nrm(4.8), deg2nrm(60.2)};
    // One leg runs due north from 60.0 to 60.2, the other slants to port and is at 4.9 degrees
    // east when it passes latitude 60.1.
    const ShipLegs legs{start, ahead, port, ahead};
    // A line across the leg ahead, of a type that is no danger line.
    ASSERT_EQ(addObject(kObjectLineOrArea, 111, units(60.1), units(4.95), 2), 0);
    addPoints(111, {{60.1, 4.95}, {60.1, 5.05}});
    EXPECT_EQ(CrossesUserLinesOrAreas(legs, true), 0) << "type 2 is never tested";
    // A danger line (type 111) across the port leg only.
    ASSERT_EQ(addObject(kObjectLineOrArea, 112, units(60.1), units(4.85), 111), 0);
    addPoints(112, {{60.1, 4.85}, {60.1, 4.92}});
    EXPECT_EQ(CrossesUserLinesOrAreas(legs, false), 0) << "only the leg ahead";
    EXPECT_EQ(CrossesUserLinesOrAreas(legs, true), 1);
    // The danger line is still stored, so the zero comes from start and end being equal.
    EXPECT_EQ(CrossesUserLinesOrAreas({start, start, port, port}, true), 0) << "a stationary ship crosses nothing";
}

TEST_F(UserObjectDrawingTest, CirclesAndRectanglesOfTypes1And31AreDangerAreas) {
    // The last two positions can stay empty because the calls below pass false and test the leg
    // ahead only.
    const ShipLegs legs{{deg2nrm(5.0), deg2nrm(60.0)}, {deg2nrm(5.0), deg2nrm(60.2)}, {}, {}};
    struct Case {
        std::uint16_t kind;
        std::uint16_t type;
        int expected;
    };
    for (const Case c : {Case{kObjectCircle, 1, 1}, Case{kObjectCircle, 2, 0}, Case{kObjectRectangle, 31, 1},
                         Case{kObjectRectangle, 3, 0}}) {
        UserObjectRecord r;
        r.setKind(c.kind);
        r.setId(120);
        r.setType(c.type);
        // Circle: centre on the leg, rim 0.02 degree east; rectangle: a box across the leg.
        r.setFirstLatitude(units(60.1));
        r.setFirstLongitude(c.kind == kObjectCircle ? units(5.0) : units(4.95));
        r.setLastLatitude(c.kind == kObjectCircle ? units(60.1) : units(60.12));
        // 0.02 degree of longitude at 60 N is 0.6 NM, the radius of the circle. The leg passes
        // through its centre and is long enough to cross the rim.
        r.setLastLongitude(c.kind == kObjectCircle ? units(5.02) : units(5.05));
        ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
        EXPECT_EQ(CrossesUserLinesOrAreas(legs, false), c.expected) << "kind " << c.kind << " type " << c.type;
        // Each case reuses id 120 and must be judged alone, so the object is removed before the
        // next one is stored.
        db().DeleteUserObject(c.kind, 120);
    }
}

// The listing pass (code 0) fills the position list with the object's points.
TEST_F(UserObjectDrawingTest, TheListingPassFillsThePositionList) {
    ASSERT_EQ(addObject(kObjectLineOrArea, 131, units(60.0), units(5.0), 1), 0);
    // The minutes are written as fractions of a degree, so the rows must give back 01.954 and
    // 29.192 after the trip through record units.
    addPoints(131, {{59.0 + 1.954 / 60, 10.0 + 29.192 / 60}, {60.0, 5.0}});
    positionList().ListObject(131);
    ASSERT_EQ(positionList().rows.size(), 2u);
    // Latitude degrees are padded with a space and longitude degrees with a zero. The space after
    // the escape also ends it, since a digit there would be read as part of the hexadecimal
    // number.
    EXPECT_EQ(positionList().rows[0].latitude, " 59\xB0 01.954' N");
    EXPECT_EQ(positionList().rows[0].longitude, "010\xB0 29.192' E");
}

}  // namespace
}  // namespace orveld
