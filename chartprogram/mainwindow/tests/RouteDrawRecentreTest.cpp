// The re-centre test while a route is drawn: near the edge, past the look-ahead line, and the new centre
// ahead of the waypoint along its leg.
#include "chartprogram/mainwindow/RouteDrawRecentre.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

RecentreView area(int scaleIndex) {
    RecentreView v;
    v.width = 1000;
    v.height = 800;
    v.centreX = 500;
    v.centreY = 400;
    v.scaleIndex = scaleIndex;
    return v;   // sliders 5 and 5: margin 5 * 800 * 5 * 0.004 = 80 px
}

TEST(RouteDrawRecentreTest, TheLookAheadLineComparesOnlyTheAxisNearTheFourDirections) {
    struct Case {
        int x, y;
        double course;
        bool past;
    };
    const Case cases[] = {
        {500, 479, 0, true},    {500, 481, 0, false},     // north: dy < 80
        {421, 400, 90, true},   {419, 400, 90, false},    // east: dx > -80
        {500, 321, 180, true},  {500, 319, 180, false},   // south: dy > -80
        {579, 400, 270, true},  {581, 400, 270, false},   // west: dx < 80
        {560, 340, 45, true},   {400, 500, 45, false},    // north-east: the projection on the course
        {900, 100, 355, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.course);
        EXPECT_EQ(PointPastLookAheadLine(area(10), QPoint(c.x, c.y), c.course, 80), c.past);
    }
    RecentreView turned = area(10);
    turned.rotation = 90;   // course 90 on a chart turned 90: straight up on the screen
    EXPECT_TRUE(PointPastLookAheadLine(turned, QPoint(500, 479), 90, 80));
}

TEST(RouteDrawRecentreTest, TheCentreMovesAheadAtSmallScalesAndOntoThePointAtLargeOnes) {
    QPoint centre;
    // Small scale: a point well behind the look-ahead line stays; one near the edge moves the view ahead of
    // it: dx = 6 * 1000 * 0.04 = 240, dy = 6 * 800 * 0.04 = 192.
    EXPECT_FALSE(RouteDrawRecentreTest(area(10), QPoint(300, 400), 90, centre));
    ASSERT_TRUE(RouteDrawRecentreTest(area(10), QPoint(960, 400), 90, centre));
    EXPECT_EQ(centre, QPoint(1200, 400));
    ASSERT_TRUE(RouteDrawRecentreTest(area(10), QPoint(500, 20), 0, centre));
    EXPECT_EQ(centre, QPoint(500, 20 - 192));
    RecentreView courseUp = area(10);
    courseUp.dispModeFirst = false;   // dx = dy
    ASSERT_TRUE(RouteDrawRecentreTest(courseUp, QPoint(960, 400), 90, centre));
    EXPECT_EQ(centre, QPoint(960 + 192, 400));
    // Large scale: beyond 0.02 * (11 - 5) of the area from the centre (120 and 96 px) the point becomes the centre.
    EXPECT_FALSE(RouteDrawRecentreTest(area(15), QPoint(620, 496), 0, centre));
    ASSERT_TRUE(RouteDrawRecentreTest(area(15), QPoint(621, 400), 0, centre));
    EXPECT_EQ(centre, QPoint(621, 400));
    ASSERT_TRUE(RouteDrawRecentreTest(area(15), QPoint(500, 497), 0, centre));
}

}  // namespace
}  // namespace orveld
