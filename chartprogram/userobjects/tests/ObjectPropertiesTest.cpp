// The object properties dialog's fill and write-back over a real object database: route waypoints,
// legs and critical points, lines, symbols, circles and position lines, tags and picture links.
#include "UserDataTestSupport.h"

#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/RouteEditingTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orveld {
namespace {

using namespace testsupport;

// The id under which loadRoute stores its route. The point and text records of the route are
// looked up by this id and a number: waypoints count from 1, critical points from 501.
constexpr std::uint32_t kRoute = 701;

// Drives the dialog model without a window. A helper reads the record to edit into the shared
// selectedObject buffer and calls Show, which fills the fields. A test then calls the change
// handlers and FormHide, and checks the write-back in the database, not only in the model.
class ObjectProperties : public UserDataFixture {
protected:
    void SetUp() override {
        UserDataFixture::SetUp();
        resetRouteEditingModels();
        // The helpers below reach the database through the global userObjects(), so the service
        // has to be registered before a test loads or picks anything.
        setUserObjects(&service);
    }
    void TearDown() override {
        // The service is a member of the fixture and dies with it. Clearing the global pointer
        // here keeps it from pointing at a destroyed object when the next test starts.
        setUserObjects(nullptr);
        resetRouteEditingModels();
        UserDataFixture::TearDown();
    }
    static QueryDlgModel& q() { return queryDlgModel(); }

    // Stores four waypoints and loads them as the edited route. The returned reference goes on
    // showing that route after the dialog reloads it, so tests can compare its fields before and
    // after FormHide.
    R_typ& loadRoute(std::uint16_t type = 2) {
        storeRoute(kRoute, {{10.0, 59.0}, {10.0, 59.5}, {10.5, 59.5}, {10.5, 60.0}}, "Fjord", 0, 20, 30, 100);
        // storeRoute is given no type, so another type is set by reading the stored record and
        // rewriting it. This has to happen before load, or the edited route would not come from
        // the changed record.
        if (type != 2) {
            UserObjectRecord rec;
            EXPECT_TRUE(userObjects().ReadObjectRecord(kObjectRoute, kRoute, rec));
            rec.setType(type);
            EXPECT_TRUE(userObjects().RewriteObjectRecord(rec));
        }
        return load(kRoute);
    }
    // The pick of a route at a slot: a waypoint (or critical point) or the leg that starts there.
    void pickRoute(int slot, bool waypoint) {
        // An ASSERT in a void helper leaves just the helper. The test goes on, but is reported as
        // failed.
        ASSERT_TRUE(userObjects().ReadObjectRecord(kObjectRoute, kRoute, db().records().selectedObject));
        ObjectPickState& pick = objectPickState();
        pick.SelectedPointIndex = slot;
        // Waypoint slots count from 0 and stored point numbers from 1, so slot 2 is looked up as
        // point 3. A critical point has the same number in both places: slot 501 is point 501.
        pick.SelectedWaypointNumber = slot < 500 ? EditedRoute()->wp[std::size_t(slot)].wp_number + 1 : slot;
        pick.WaypointPicked = waypoint;
        // A value of 0 or more makes the dialog show a past-track point held in memory, so -1 is
        // needed to show the database record read above.
        q().PastTrackPoint = -1;
        q().Show();
    }
    // The counterpart of pickRoute for objects without a picked waypoint. The point index is set
    // to 0, so a test that needs another point of a track sets up its pick itself.
    void pickObject(std::uint16_t kind, std::uint32_t id) {
        ASSERT_TRUE(userObjects().ReadObjectRecord(kind, id, db().records().selectedObject));
        objectPickState().SelectedPointIndex = 0;
        objectPickState().WaypointPicked = false;
        q().PastTrackPoint = -1;
        q().Show();
    }
    // Reads the record afresh, so a test sees what was stored and not what the model still holds.
    // A failed read marks the test as failed and returns the record as it was constructed.
    UserObjectRecord object(std::uint16_t kind, std::uint32_t id) {
        UserObjectRecord r;
        EXPECT_TRUE(userObjects().ReadObjectRecord(kind, id, r));
        return r;
    }
    std::string info(std::uint32_t id, std::uint16_t sequence) {
        std::string text;
        return userObjects().ReadInfoText(id, sequence, text) ? text : std::string("<none>");
    }
    std::string picture(const char* name) {
        const std::filesystem::path p = home.path() / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Its content is plain text: the file exists, but cannot be loaded
        // as a picture.
        std::ofstream(p) << "not really a picture";
        return p.string();
    }

    UserObjectsService service;
    FakeRouteEditingHost fake;
};

// A leg has no record of its own to carry a warning, so the dialog creates a critical point at the
// picked position and gives it the first free number, 501.
TEST_F(ObjectProperties, LegPickWithNmWarningAddsCriticalPoint501AndReloads) {
    R_typ& r = loadRoute();
    fake.pick = GeoPoint{deg2nrm(10.25), deg2nrm(59.5)};   // on the leg from waypoint 2 to 3
    pickRoute(1, false);
    EXPECT_NE(q().caption.find("ROUTE LEG"), std::string::npos) << q().caption;
    ASSERT_FALSE(q().ckWarning);
    q().ckWarningClick(true);
    // Choosing Nm stores type 2. Without this click the same number field is stored with type 1,
    // as the waypoint test below shows.
    q().rbNmClick();
    q().seMinutesChange(2);
    q().FormHide();
    UserPointRecord p;
    ASSERT_TRUE(userObjects().ReadPointRecord(kRoute, 501, p));
    EXPECT_EQ(p.criticalType(), 2);
    EXPECT_EQ(p.criticalValue(), 2);
    double d = 0, c = 0;
    RhumbLineDistanceBearing(d, c, r.wp[2].pos, fake.pick);   // back from the waypoint that ends the leg
    // The place on the leg is kept as the distance from its end waypoint in hundredths, cut and
    // not rounded: 7.638 would be stored as 763. Measuring from the start of the leg would go
    // unnoticed only near its middle.
    EXPECT_EQ(p.lane(), std::uint16_t(d * 100));
    // The count and slot 501 belong to the edited route in memory, so they show that FormHide also
    // loaded the route again after storing the point.
    EXPECT_EQ(r.cp_count, 1);
    EXPECT_EQ(r.wp[501].turn_radius, 501);
    EXPECT_EQ(r.wp[501].cp_type, 2);
}

TEST_F(ObjectProperties, NoCriticalPointIsAddedWhenAllNumbersAreTaken) {
    loadRoute();
    // Takes the whole range of critical point numbers, 501 to 549, which is 49 points.
    for (int n = 501; n <= 549; ++n) storeCriticalPoint(kRoute, std::uint16_t(n), 2, 10);
    load(kRoute);
    pickRoute(1, false);
    q().ckWarningClick(true);
    q().FormHide();
    UserPointRecord p;
    // With no free number left the warning is dropped without a record. Number 550 would be the
    // next one, and the total must stay at 4 waypoints and 49 critical points.
    EXPECT_FALSE(userObjects().ReadPointRecord(kRoute, 550, p));
    EXPECT_EQ(countPoints(kRoute), 4 + 49);
}

TEST_F(ObjectProperties, UncheckingACriticalPointDeletesItAndItsText) {
    loadRoute();
    storeCriticalPoint(kRoute, 501, 2, 100, 1, 10);
    // The text is stored under the same id and number as the critical point, which is how the
    // dialog finds it when that point is picked.
    ASSERT_TRUE(userObjects().WriteInfoText(kRoute, 501, "Shallow"));
    R_typ& r = load(kRoute);
    ASSERT_EQ(r.cp_count, 1);
    pickRoute(501, true);
    EXPECT_NE(q().caption.find("Critical Point"), std::string::npos) << q().caption;
    EXPECT_TRUE(q().ckWarning);
    EXPECT_EQ(q().ObjInfo, "Shallow");
    q().ckWarningClick(false);
    q().FormHide();
    UserPointRecord p;
    EXPECT_FALSE(userObjects().ReadPointRecord(kRoute, 501, p));
    // The text has to go with its point. If it stayed, the next critical point to be given number
    // 501 would be shown with this old text.
    EXPECT_EQ(info(kRoute, 501), "<none>");
    EXPECT_EQ(r.cp_count, 0);
}

// Unlike a leg, a waypoint has its own point record, so the warning goes into that record and no
// critical point is added. Slot 2 is written to point 3.
TEST_F(ObjectProperties, WaypointWarningIsStoredWithItsPoint) {
    loadRoute();
    pickRoute(2, true);
    EXPECT_NE(q().caption.find("ROUTE WP"), std::string::npos);
    EXPECT_NE(q().ObjData.find(" Wp 3: "), std::string::npos) << q().ObjData;
    q().ckWarningClick(true);
    q().seMinutesChange(12);
    q().FormHide();
    UserPointRecord p;
    ASSERT_TRUE(userObjects().ReadPointRecord(kRoute, 3, p));
    EXPECT_EQ(p.criticalType(), 1);
    EXPECT_EQ(p.criticalValue(), 12);
}

TEST_F(ObjectProperties, ChartScaleFromTheWaypointText) {
    struct Case {
        const char* text;
        std::int32_t scale;
    };
    R_typ& r = loadRoute();
    for (const Case& c : {Case{"Scale 1:25000", 25000}, Case{"Scale 1:999", 0}, Case{"scale 1:600000", 0}}) {
        // The same waypoint is used in each round, so the scale of the round before has to be
        // cleared. Otherwise a refused text could appear to have set 25000.
        r.wp[2].chart_scale = 0;
        pickRoute(2, true);
        q().ObjInfoChange(c.text);
        q().FormHide();
        EXPECT_EQ(r.wp[2].chart_scale, c.scale) << c.text;
        // The text is kept as the waypoint's remark even when the scale in it is out of range and
        // the chart scale stays 0.
        EXPECT_EQ(r.wp[2].remark, c.text);
    }
    // The same text on a line changes no route.
    addObject(kObjectLineOrArea, 9001, 36000000, 6000000, 1);
    // The line is picked with point index 0, which is also the index of the route's first
    // waypoint. If the dialog did not check the kind of object, the scale would land in that
    // waypoint.
    r.wp[0].chart_scale = 0;
    objectPickState().SelectedPointIndex = 0;
    pickObject(kObjectLineOrArea, 9001);
    q().ObjInfoChange("Scale 1:25000");
    q().FormHide();
    EXPECT_EQ(r.wp[0].chart_scale, 0);
    EXPECT_EQ(info(9001, 0), "Scale 1:25000");
}

TEST_F(ObjectProperties, NamesWithAtSetTheValueAndRenamedLinesLoseTheirCounts) {
    // The last two numbers are the length, 0, and the point count, 12. The test expects the new
    // name to overwrite both.
    addObject(kObjectSymbol, 9100, 36000000, 6000000, 1, 0, 12);
    pickObject(kObjectSymbol, 9100);
    q().TextChange("@12");
    q().FormHide();
    UserObjectRecord s = object(kObjectSymbol, 9100);
    EXPECT_EQ(s.name(), "@12");
    // The number after the @ is stored in tenths, so "@12" becomes 120. The symbol also changes to
    // type 6 and its point count goes from 12 to 0.
    EXPECT_EQ(s.length(), 120);
    EXPECT_EQ(s.type(), 6);
    EXPECT_EQ(s.pointCount(), 0);
    EXPECT_EQ(s.creationTime(), std::uint32_t(now));

    addObject(kObjectLineOrArea, 9101, 36000000, 6000000, 1, 55, 7);
    pickObject(kObjectLineOrArea, 9101);
    q().TextChange("A name much longer than the twenty-nine characters of the field");
    q().FormHide();
    const UserObjectRecord l = object(kObjectLineOrArea, 9101);
    // Renaming the line clears its length of 55 and its count of 7, although the new name has no @
    // in it.
    EXPECT_EQ(l.length(), 0);
    EXPECT_EQ(l.pointCount(), 0);
    // The record keeps 29 characters of a name, here "A name much longer than the t". The rest is
    // cut without a message.
    EXPECT_EQ(l.name(), std::string("A name much longer than the twenty-nine characters").substr(0, 29));
}

TEST_F(ObjectProperties, RouteInformationIsStoredInTagOrderAndReadBack) {
    loadRoute();
    // Text without tags, as this record has it, is shown as free text and leaves the tag fields
    // empty.
    ASSERT_TRUE(userObjects().WriteInfoText(kRoute, 1, "old"));
    pickRoute(0, true);
    EXPECT_TRUE(q().pnRouteInfoVisible);
    EXPECT_EQ(q().ObjInfo, "old");
    // Owner is entered before From on purpose: the stored text must follow the fixed order of the
    // tags, not the order of typing.
    q().RouteInfoChange(2, "B");   // Owner
    q().RouteInfoChange(0, "A");   // From
    q().ObjInfoChange("free");
    q().FormHide();
    // One line per filled field, each ended by CR LF, then the free text. The destination was left
    // empty and gets no tag at all.
    EXPECT_EQ(info(kRoute, 1), "{FR}A\r\n{OW}B\r\nfree");

    pickRoute(0, true);
    EXPECT_EQ(q().edFR, "A");
    EXPECT_EQ(q().edTO, "");
    EXPECT_EQ(q().edOW, "B");
    EXPECT_EQ(q().ObjInfo, "free");
    // Emptying everything deletes the record.
    q().RouteInfoChange(0, "");
    q().RouteInfoChange(2, "");
    q().ObjInfoChange("");
    q().FormHide();
    // Nothing is left to compose, so the record is removed instead of being stored empty.
    EXPECT_EQ(info(kRoute, 1), "<none>");
}

TEST_F(ObjectProperties, RenamedReplicatedRouteIsMarkedChangedWithAHoldOff) {
    // Type 28 is the state of the replicated route before the edit. Renaming must turn it into 27
    // and ask the host for a hold-off of 6.
    R_typ& r = loadRoute(28);
    pickRoute(1, true);
    q().TextChange("Renamed");
    q().FormHide();
    const UserObjectRecord rec = object(kObjectRoute, kRoute);
    EXPECT_EQ(rec.type(), 27);
    EXPECT_EQ(rec.name(), "Renamed");
    // The name is held twice, in the stored record and in the edited route. Both have to change,
    // or a later save of the edited route would bring the old name back.
    EXPECT_STREQ(r.name, "Renamed");
    EXPECT_EQ(fake.holdOff, 6);
}

TEST_F(ObjectProperties, PictureLinksOnlyToExistingFiles) {
    addObject(kObjectSymbol, 9200, 36000000, 6000000, 1, 0, 12);
    const std::string file = picture("buoy.jpg");
    // The older form: the path in angle brackets at the start of the text, saved at once as a tag.
    ASSERT_TRUE(userObjects().WriteInfoText(9200, 0, "<" + file + ">Red buoy"));
    pickObject(kObjectSymbol, 9200);
    EXPECT_EQ(q().PictureLink, file);
    EXPECT_EQ(q().ObjInfo, "Red buoy");
    EXPECT_EQ(q().FileBtnCaption, "Show Picture");
    // This is checked before FormHide: filling the dialog has already rewritten the record in the
    // newer form.
    EXPECT_EQ(info(9200, 0), "{IM}" + file + "\r\nRed buoy");
    q().FormHide();

    // A link to a file that is gone (or to a folder) is dropped with a message.
    for (const std::string& link : {file + ".missing", home.path().string()}) {
        // One link names no file, the other a folder. A folder does exist, so testing for
        // existence alone would let it through. The list of boxes is emptied so that the count
        // belongs to this round.
        boxes.clear();
        ASSERT_TRUE(userObjects().WriteInfoText(9200, 0, "{IM}" + link + "\r\nRed buoy"));
        pickObject(kObjectSymbol, 9200);
        EXPECT_TRUE(q().PictureLink.empty()) << link;
        ASSERT_EQ(boxes.size(), 1u) << link;
        EXPECT_EQ(boxes[0].text, "Link to missing picture file removed.");
        EXPECT_EQ(info(9200, 0), "Red buoy");
        q().FormHide();
    }

    // A picture that does not load is reported and unlinked.
    ASSERT_TRUE(userObjects().WriteInfoText(9200, 0, "{IM}" + file + "\r\nRed buoy"));
    // This file exists, so the link passes the check made on filling and fails only when the
    // button tries to show it.
    pickObject(kObjectSymbol, 9200);
    boxes.clear();
    q().FileBtnClick();   // the stand-in picture window loads nothing
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Missing or invalid picture file!");
    EXPECT_EQ(info(9200, 0), "Red buoy");
    // Choosing a file links it.
    q().choosePictureFile = [&] { return file; };
    q().FileBtnClick();
    EXPECT_EQ(info(9200, 0), "{IM}" + file + "\r\nRed buoy");
    q().FormHide();
}

TEST_F(ObjectProperties, SummariesOfCirclesPositionLinesAndTracks) {
    // A circle 1 NM in radius: its second position one minute of latitude north at 45 N, where a minute
    // of latitude is a nautical mile on the ellipsoid.
    UserObjectRecord c;
    c.setKind(kObjectCircle);
    c.setId(9300);
    // The two positions lie 1/120 degree either side of 45 N, which makes 1/60 degree, or one
    // minute, between them.
    c.setFirstLatitude(units(45 - 1 / 120.0));
    c.setFirstLongitude(units(10.0));
    c.setLastLatitude(units(45 + 1 / 120.0));
    c.setLastLongitude(units(10.0));
    c.setType(1);
    ASSERT_EQ(db().AddObjectRecordStepping(c), 0);
    pickObject(kObjectCircle, 9300);
    EXPECT_NE(q().ObjData.find(" Rad.: 1.00 Nm (1.85 km.)"), std::string::npos) << q().ObjData;
    // The area follows from the radius: pi times 1.00 squared is 3.14, and pi times 1.852 squared
    // is 10.78. The kilometre value is computed from the unrounded radius, since 1.85 squared
    // would give 10.75.
    EXPECT_NE(q().ObjData.find(" Area: 3.14 Nm (10.78 km.)"), std::string::npos) << q().ObjData;
    EXPECT_TRUE(q().ckFillVisible);
    q().FormHide();

    addObject(kObjectMeasuredLine, 9301, 36000000, 6000000, 1, 3555);
    pickObject(kObjectMeasuredLine, 9301);
    // The bearing is kept in tenths in the length field, so 3555 is 355.5. The value in brackets
    // is the opposite direction, 355.5 - 180 = 175.5.
    EXPECT_NE(q().ObjData.find(" Bearing: 355.5 \xB0  (175.5 \xB0)"), std::string::npos) << q().ObjData;
    EXPECT_TRUE(q().dtTimeVisible);
    q().FormHide();

    addObject(kObjectTrack, 9302, 36000000, 6000000, 1, 25, 6);
    for (std::uint16_t s = 1; s <= 6; ++s) addPoint(9302, s, 36000000 + s * 100, 6000000);
    // pickObject would set the point index to 0, so the pick is made by hand. Index 4 is the point
    // with sequence 5, whose latitude is 36000000 + 5 * 100.
    ASSERT_TRUE(userObjects().ReadObjectRecord(kObjectTrack, 9302, db().records().selectedObject));
    objectPickState().SelectedPointIndex = 4;
    q().PastTrackPoint = -1;
    q().Show();
    EXPECT_NE(q().ObjData.find(" Point: 5"), std::string::npos) << q().ObjData;
    EXPECT_NE(q().ObjData.find(GridLatitudeText(36000500)), std::string::npos) << q().ObjData;
    q().FormActivate(false);   // every refill shows the same point
    EXPECT_NE(q().ObjData.find(" Point: 5"), std::string::npos);
    q().FormHide();
}

TEST_F(ObjectProperties, PastTrackPointFromMemoryWritesNothing) {
    addObject(kObjectSymbol, 9400, 36000000, 6000000, 1, 0, 12);
    pickObject(kObjectSymbol, 9400);
    // Nothing was edited, so hiding the dialog must not write either. The creation time is still 0
    // at the end of the test, while a changed symbol gets the current time.
    q().FormHide();
    // The symbol is still in the selectedObject buffer. Saving while a past-track point is shown
    // could therefore overwrite an unrelated record, so SaveObjectInfo must just end that mode and
    // enable the text field again.
    q().PastTrackPoint = 4;
    q().Show();
    EXPECT_FALSE(q().TextEnabled);
    EXPECT_NE(q().ObjData.find(" Point: 5"), std::string::npos);
    q().SaveObjectInfo();
    EXPECT_EQ(q().PastTrackPoint, -1);
    EXPECT_TRUE(q().TextEnabled);
    EXPECT_EQ(object(kObjectSymbol, 9400).creationTime(), 0u);
}

TEST_F(ObjectProperties, HeightsBelow180AreRefused) {
    EXPECT_FALSE(q().FormCanResize(179));
    EXPECT_TRUE(q().FormCanResize(180));
}

TEST(InfoText, TagsParseComposeAndScale) {
    // The flag says that the text belongs to a route's first point, where the route tags are
    // allowed. Composing the parsed tags has to give back the very same text.
    const InfoTags t = ParseInfoTags("{FR}A\r\n{TG}x\r\n{IM}p.jpg\r\nfree\r\ntext", true);
    EXPECT_EQ(t.from, "A");
    EXPECT_EQ(t.tag, "x");
    EXPECT_EQ(t.picture, "p.jpg");
    EXPECT_EQ(t.freeText, "free\r\ntext");
    EXPECT_EQ(ComposeInfoText(t, true), "{FR}A\r\n{TG}x\r\n{IM}p.jpg\r\nfree\r\ntext");
    // Only the picture tag away from a route's first point.
    EXPECT_EQ(ParseInfoTags("{FR}A\r\nfree", false).freeText, "{FR}A\r\nfree");
    InfoTags big;
    big.freeText = std::string(10000, 'x');
    // The composed text is cut at 4799 characters, however long the free text is.
    EXPECT_EQ(ComposeInfoText(big, false).size(), 4799u);

    EXPECT_EQ(ScaleFromInfoText("Scale 1:25000 here"), 25000);
    EXPECT_EQ(ScaleFromInfoText("Scale 1:999"), std::nullopt);
    EXPECT_EQ(ScaleFromInfoText("Scale 1:600000"), std::nullopt);
    EXPECT_EQ(ScaleFromInfoText("Scale"), std::nullopt);
    // Spaces after the @ are skipped and decimals dropped. An @ without a number gives 0, while a
    // name without an @ gives no value, so a caller can tell an ordinary name from a zero length.
    EXPECT_EQ(LengthFromAtName("@ 12.5"), 12);
    EXPECT_EQ(LengthFromAtName("@x"), 0);
    EXPECT_EQ(LengthFromAtName("12"), std::nullopt);
    // The link is returned and taken out of the text in place, at both spots where it stands.
    // Empty brackets do not count as a link.
    std::string text = "<a.jpg>note <a.jpg>";
    EXPECT_EQ(OldPictureLink(text), "a.jpg");
    EXPECT_EQ(text, "note ");
    std::string noLink = "<>x";
    EXPECT_EQ(OldPictureLink(noLink), std::nullopt);
}

}  // namespace
}  // namespace orveld
