// The index-line tool from the click that picks a leg or a stored line to the overlay that draws it, and
// the camera layers' gate on a placed aim.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/tests/FakeUserObjectStore.h"
#include "chartprogram/overlays/tests/OverlayTestSupport.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld {
namespace {

using namespace overlaytest;

class IndexLineHost : public ObjectEditingHost {
public:
    IndexLineHost() { setObjectEditingHost(this); }
    ~IndexLineHost() override { setObjectEditingHost(nullptr); }
    bool IndexLineButtonDown() const override { return true; }
};

double distanceNm(GeoPoint a, GeoPoint b) {
    double d = 0, brg = 0;
    RhumbLineDistanceBearing(d, brg, a, b);
    return d;
}

double bearingDeg(GeoPoint a, GeoPoint b) {
    double d = 0, brg = 0;
    RhumbLineDistanceBearing(d, brg, a, b);
    return brg;
}

// The smallest angle between two directions, in degrees.
double angleBetween(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

GeoPoint offset(GeoPoint from, double bearing, double nm) {
    GeoPoint out;
    EXPECT_EQ(RL_DirPosComputation(from, &out, bearing * M_PI / 180.0, nm), 0);
    return out;
}

class IndexLineToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOverlayWorld();
        resetBearingToolStateForTesting();
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetRouteBuffersForTesting();
    }
    void TearDown() override {
        resetBearingToolStateForTesting();
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetRouteBuffersForTesting();
    }
    // A loaded route of three waypoints east along a parallel near the view's centre: leg 0 runs 090, leg 1 045.
    void eastRoute(GeoPoint start) {
        R_typ& r = *EditedRoute();
        r.id = 40;
        r.state = 1;
        r.count = 3;
        r.wp[0].pos = start;
        r.wp[1].pos = offset(start, 90, 2.0);
        r.wp[2].pos = offset(r.wp[1].pos, 45, 2.0);
        r.wp[0].leg_course = 90;
        r.wp[1].leg_course = 45;
        for (int i = 0; i < 3; ++i) r.wp[std::size_t(i)].wp_number = std::uint16_t(i);
    }
    static void storedEnds(BearingToolState& b, GeoPoint first, GeoPoint last) {
        b.IndexLineStored = {degreesToRecordUnits(nrm2deg(first.y)), degreesToRecordUnits(nrm2deg(first.x)),
                             degreesToRecordUnits(nrm2deg(last.y)), degreesToRecordUnits(nrm2deg(last.x))};
    }
    BearingToolState& b = bearingToolState();
};

TEST_F(IndexLineToolTest, ClickOnALegOrAStoredLineGivesTheOverlayItsDirectionOrItsEnds) {
    test::FakeUserObjectStore store;
    IndexLineHost host;
    eastRoute(Deg(10, 59));
    // A rhumb-line leg hit (202) starts a new line along the leg's direction.
    store.picks[202].leg = 1;
    store.picks[202].onLeg = true;
    store.picks[202].bearing = 45;
    ASSERT_TRUE(IndexLineClick({ChartButton::Left, 300, 300}));
    EXPECT_EQ(objectEditState().IndexLineState, 1);
    EXPECT_DOUBLE_EQ(b.IndexLineDirection, 45);
    EXPECT_EQ(b.IndexLineWaypoint, 1);

    // A stored index line hit (410) is moved: the overlay gets its leg and its four stored coordinates.
    resetObjectEditStateForTesting();
    store.picks.clear();
    UserObjectRecord line;
    line.setKind(kObjectIndexLine);
    line.setId(77);
    line.setWaypointNumber(0);
    line.setFirstLatitude(100);
    line.setFirstLongitude(200);
    line.setLastLatitude(300);
    line.setLastLongitude(400);
    store.picks[410].record = line;
    ASSERT_TRUE(IndexLineClick({ChartButton::Left, 300, 300}));
    EXPECT_EQ(objectEditState().IndexLineState, 2);
    EXPECT_EQ(b.IndexLineWaypoint, 0);
    EXPECT_EQ(b.IndexLineStored, (std::array<std::int32_t, 4>{100, 200, 300, 400}));
    EXPECT_EQ(b.IndexLineSubState, 1);
}

// The pick takes a stored line out of the store to move it: ended without a placing click (its button
// released, the bearing tool taken up) it goes back unchanged; a new line being placed leaves nothing behind.
TEST_F(IndexLineToolTest, AMovedLineDroppedWithoutPlacingIsStoredAgain) {
    test::FakeUserObjectStore store;
    IndexLineHost host;
    eastRoute(Deg(10, 59));
    UserObjectRecord line;
    line.setKind(kObjectIndexLine);
    line.setId(77);
    line.setOwningRouteId(40);
    line.setWaypointNumber(0);
    line.setFirstLatitude(100);
    line.setLastLatitude(300);
    line.setPointCount(25);
    const auto pick = [&] {
        resetObjectEditStateForTesting();
        store.objects.clear();   // what the walk's pick does with the picked line
        store.picks[410].record = line;
        ASSERT_TRUE(IndexLineClick({ChartButton::Left, 300, 300}));
        ASSERT_EQ(objectEditState().IndexLineState, 2);
    };
    const struct {
        const char* what;
        void (*end)();
    } ends[] = {{"the tool ended", [] { EndIndexLineTool(); }},
                {"the bearing tool taken up", [] { BearingExecute(true, 0.0); }}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        pick();
        e.end();
        EXPECT_EQ(objectEditState().IndexLineState, 0);
        ASSERT_EQ(store.objects.count({kObjectIndexLine, 77}), 1u);
        EXPECT_EQ(store.objects.at({kObjectIndexLine, 77}).bytes, line.bytes);
        // Ending again adds nothing more.
        EndIndexLineTool();
        EXPECT_EQ(store.objects.size(), 1u);
    }
    // A new line from a leg that was never stored: nothing to put back.
    resetObjectEditStateForTesting();
    store.objects.clear();
    objectEditState().IndexLineState = 1;
    EndIndexLineTool();
    EXPECT_EQ(objectEditState().IndexLineState, 0);
    EXPECT_TRUE(store.objects.empty());
}

TEST_F(IndexLineToolTest, NewLineIsCentredOnTheCursorAlongThePickedDirection) {
    const GeoPoint cursor = Deg(10, 59);
    b.IndexLineDirection = 30;
    GeoPoint start, end;
    ASSERT_TRUE(IndexLineEnds(b, 1, *EditedRoute(), cursor, 100.0, &start, &end));
    // 150 pixels each way at 100 pixels per NM.
    EXPECT_NEAR(distanceNm(cursor, start), 1.5, 1e-3);
    EXPECT_NEAR(distanceNm(cursor, end), 1.5, 1e-3);
    EXPECT_NEAR(bearingDeg(cursor, end), 30, 0.01);
    EXPECT_NEAR(bearingDeg(cursor, start), 210, 0.01);
    // Without a scale nothing can be drawn; an idle tool draws nothing.
    EXPECT_FALSE(IndexLineEnds(b, 1, *EditedRoute(), cursor, 0.0, &start, &end));
    EXPECT_FALSE(IndexLineEnds(b, 0, *EditedRoute(), cursor, 100.0, &start, &end));
}

TEST_F(IndexLineToolTest, MovedLineKeepsItsLengthAndLegDirectionWithTheChosenEndOnTheCursor) {
    eastRoute(Deg(10, 59));
    // A stored line 0.5 NM north of leg 0, 1 NM long, running east (first end west).
    const GeoPoint first = offset(offset(Deg(10, 59), 0, 0.5), 90, 0.5);
    const GeoPoint last = offset(first, 90, 1.0);
    struct Case {
        const char* what;
        int subState;
        bool forward;
        GeoPoint cursor;
        bool firstOnCursor;   // which end goes to the cursor
    };
    const GeoPoint nearFirst = offset(first, 0, 0.3);   // 0.3 NM north of the first end
    const GeoPoint nearLast = offset(last, 180, 0.2);   // 0.2 NM south of the last end
    const Case cases[] = {
        {"sub-state 1, near the first end", 1, true, nearFirst, true},
        {"sub-state 1, near the last end", 1, true, nearLast, false},
        {"sub-state 2, near the first end", 2, true, nearFirst, false},
        {"sub-state 2, near the last end", 2, true, nearLast, true},
        {"reversed route, near the first end", 1, false, nearFirst, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.IndexLineWaypoint = 0;
        b.IndexLineSubState = c.subState;
        b.IndexLineForward = c.forward;
        storedEnds(b, first, last);
        GeoPoint start, end;
        ASSERT_TRUE(IndexLineEnds(b, 2, *EditedRoute(), c.cursor, 100.0, &start, &end));
        EXPECT_LT(distanceNm(c.firstOnCursor ? start : end, c.cursor), 1e-4);
        EXPECT_NEAR(distanceNm(start, end), 1.0, 2e-3);
        // Still running east from the first end to the last: parallel to the leg, same orientation.
        EXPECT_LT(angleBetween(bearingDeg(start, end), 90), 0.05);
    }
    // A line whose leg is not in the route is not drawn.
    b.IndexLineWaypoint = 9;
    GeoPoint start, end;
    EXPECT_FALSE(IndexLineEnds(b, 2, *EditedRoute(), nearFirst, 100.0, &start, &end));
}

TEST_F(IndexLineToolTest, OffsetLabelIsTheCursorsDistanceFromTheLegLine) {
    const GeoPoint start = Deg(10, 59);
    eastRoute(start);
    b.IndexLineWaypoint = 0;
    b.IndexLineDirection = 90;
    struct Case {
        double along, across;   // NM from the leg's start along 090 and to the north (negative: south)
        const char* text;
    };
    const Case cases[] = {{1.0, 0.5, "0.50 NM"}, {0.3, -0.25, "0.25 NM"}, {1.7, 0.0, "0.00 NM"}, {-0.5, 1.2, "1.20 NM"}};
    for (const Case& c : cases) {
        const GeoPoint cursor = offset(offset(start, c.along >= 0 ? 90 : 270, std::fabs(c.along)), c.across >= 0 ? 0 : 180,
                                       std::fabs(c.across));
        std::string direction;
        EXPECT_EQ(IndexLineOffsetText(b, *EditedRoute(), cursor, false, &direction), c.text) << c.along << "," << c.across;
        EXPECT_EQ(direction, "090T");
    }
    // With the lane information shown the direction is left out.
    std::string direction = "x";
    (void)IndexLineOffsetText(b, *EditedRoute(), offset(start, 0, 0.5), true, &direction);
    EXPECT_EQ(direction, "");
}

TEST_F(IndexLineToolTest, OverlayDrawsTheToolAndKeepsItsEndsForThePlacingClick) {
    PlainView view;
    eastRoute(view.centre());
    OverlayContext& ctx = overlayContext();
    chartDisplayValues().PixelsPerNm = view.pixelsPerNm();
    const ColourValue colour = paletteColours().TargetMarkColours[5];
    // Idle: nothing.
    QImage image = WhiteImage();
    CanvasState state;
    {
        Canvas canvas(&image, state);
        DrawBearingLayer(ctx, 24, canvas, false);
    }
    EXPECT_EQ(CountColour(image, colour), 0);

    // A new line (state 1) at the cursor 0.4 NM north of leg 0.
    const GeoPoint cursor = offset(offset(view.centre(), 90, 0.5), 0, 0.4);
    ctx.in.ui.CursorPos = cursor;
    objectEditState().IndexLineState = 1;
    b.IndexLineDirection = 90;
    b.IndexLineWaypoint = 0;
    {
        Canvas canvas(&image, state);
        DrawBearingLayer(ctx, 24, canvas, false);
    }
    const QPoint c = view.point(cursor);
    EXPECT_GT(CountColour(image, colour, QRect(c.x() - 140, c.y() - 3, 280, 7)), 100);
    EXPECT_EQ(b.IndexLineLabel, "0.40 NM");
    // The placing click stores these two ends.
    EXPECT_NEAR(distanceNm(objectEditState().FromPoint, cursor), 150.0 / view.pixelsPerNm(), 0.01);
    EXPECT_NEAR(bearingDeg(cursor, objectEditState().ToPoint), 90, 0.1);
    EXPECT_EQ(b.ToPointScreen, view.point(objectEditState().ToPoint));

    // Moving a stored line (state 2): drawn through the cursor, no label.
    image = WhiteImage();
    b.IndexLineLabel.clear();
    objectEditState().IndexLineState = 2;
    const GeoPoint first = offset(view.centre(), 0, 0.2);
    storedEnds(b, first, offset(first, 90, 1.0));
    const GeoPoint moved = offset(first, 0, 0.3);
    ctx.in.ui.CursorPos = moved;
    {
        Canvas canvas(&image, state);
        DrawBearingLayer(ctx, 24, canvas, false);
    }
    const QPoint m = view.point(moved);
    EXPECT_GT(CountColour(image, colour, QRect(m.x() + 10, m.y() - 3, 40, 7)), 20);
    EXPECT_LT(distanceNm(objectEditState().FromPoint, moved), 1e-4);
    EXPECT_EQ(b.IndexLineLabel, "");
}

TEST_F(IndexLineToolTest, CameraLinesWaitForAPlacedAimAndTheFieldOfViewForItsStates) {
    OverlayContext& ctx = overlayContext();
    ctx.in.own.OwnShipScreenPoint = QPoint(400, 300);
    chartDisplayValues().ScaleIndex = 8;
    b.CameraOn = true;
    b.CameraPoint = QPoint(400, 150);
    b.CameraFovWidth = 40;
    b.CameraFovCentre = 90;
    const ColourValue ninfo = paletteColours().NINFO;
    const auto draw = [&] {
        QImage image = WhiteImage();
        CanvasState state;
        Canvas canvas(&image, state);
        DrawBearingLayer(ctx, 8, canvas, false);
        return image;
    };
    struct Case {
        bool placed;
        int status;
        bool line, field;
    };
    const Case cases[] = {{false, 7, false, false}, {true, 2, true, false}, {true, 3, true, true}, {true, 7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        b.CameraAimPlaced = c.placed;
        b.CameraState = c.status;
        const QImage image = draw();
        // The line from own ship up to the camera point; the field's lines go east of own ship.
        EXPECT_EQ(CountColour(image, ninfo, QRect(397, 180, 7, 100)) > 0, c.line);
        EXPECT_EQ(CountColour(image, ninfo, QRect(600, 200, 200, 200)) > 0, c.field);
    }
}

}  // namespace
}  // namespace orveld
