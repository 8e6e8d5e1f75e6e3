// The editing steps and the bars over the real object database in a temporary program folder.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/tests/UserObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Registers itself as the editing host for exactly its own lifetime and answers with fixed values:
// the test clock and a valid ship position at 60 N, 10 E (GeoPoint takes longitude first).
// Warnings are collected in a list instead of being shown, so a test can run unattended.
class ValidPositionHost : public ObjectEditingHost {
public:
    ValidPositionHost() { setObjectEditingHost(this); }
    ~ValidPositionHost() override { setObjectEditingHost(nullptr); }
    std::int64_t ShipClock() const override { return testsupport::kNow; }
    bool PositionValid() const override { return true; }
    GeoPoint OwnShipPosition() const override { return GeoPoint{deg2nrm(10.0), deg2nrm(60.0)}; }
    void ShowWarning(const std::string& text, const std::string&) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

// Both members are built before SetUp and destroyed after TearDown, so the host stays registered
// during the whole test. The global edit, input and bar states are reset on both sides, which
// keeps a half-finished edit from leaking into the next test.
class ObjectEditingDatabaseTest : public testsupport::UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        setUserObjects(&service);
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
    }
    void TearDown() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
        // The service is a member of the fixture and dies with it, so the global pointer is
        // cleared first; otherwise it would dangle.
        setUserObjects(nullptr);
        UserObjectsFixture::TearDown();
    }
    // Maps pixels to a position at a thousandth of a degree per pixel; y is subtracted because
    // screen rows grow southwards. Pixel (150, 200) becomes 10.15 E, 59.8 N. A failed assertion
    // here leaves only this helper, not the calling test.
    void click(int x, int y) {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = x;
        in.ChartMouseY = y;
        in.CursorPos = GeoPoint{deg2nrm(10.0 + x / 1000.0), deg2nrm(60.0 - y / 1000.0)};
        ASSERT_TRUE(DrawPointByPointClick(ChartClick{ChartButton::Left, x, y}));
    }
    UserObjectsService service;
    ValidPositionHost host;
};

TEST_F(ObjectEditingDatabaseTest, AThreeClickPolygonIsStoredClosedWithFourPoints) {
    SymbolLineBars& bars = symbolLineBars();
    bars.OpenLineBar();
    bars.LiPolyExecute();
    bars.LiDrawExecute();
    click(100, 100);
    click(200, 100);
    click(150, 200);
    // Copied before LiOkExecute, so the checks below do not depend on what the edit state holds
    // afterwards.
    const std::uint32_t id = objectEditState().EditedObjectId;
    ASSERT_NE(id, 0u);
    bars.LiOkExecute(true);
    UserPointRecord first, last, beyond;
    ASSERT_TRUE(service.ReadPointRecord(id, 1, first));
    ASSERT_TRUE(service.ReadPointRecord(id, 4, last));
    // The failed read of sequence 5 fixes the count at exactly four: three clicks plus a last
    // point that repeats the first.
    EXPECT_FALSE(service.ReadPointRecord(id, 5, beyond));
    EXPECT_EQ(last.latitude(), first.latitude());
    EXPECT_EQ(last.longitude(), first.longitude());
    UserObjectRecord area;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectLineOrArea, id, area));
    EXPECT_EQ(area.type(), 11);
}

TEST_F(ObjectEditingDatabaseTest, ManOverboardAndItsWithdrawal) {
    SymbolLineBars& bars = symbolLineBars();
    bars.EventMarkExecute(true);
    // The id is kept so that the same record can be looked up again after the mark is withdrawn.
    const std::uint32_t id = objectEditState().MobMarkId;
    UserObjectRecord mob;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectSymbol, id, mob));
    EXPECT_EQ(mob.name(), "MOB");
    EXPECT_EQ(mob.symbolCode(), 50);
    EXPECT_EQ(mob.type(), 1);
    bars.EventMarkExecute(false);
    EXPECT_FALSE(service.ReadObjectRecord(kObjectSymbol, id, mob));
}

TEST_F(ObjectEditingDatabaseTest, SequenceRepairRenumbersStoredPoints) {
    // Sequence 3 is missing; the repair closes the gap by moving 4 to 3 and 5 to 4, so nothing
    // remains at 5.
    for (std::uint16_t s : {1, 2, 4, 5}) addPoint(77, s);
    EXPECT_EQ(RepairRoutePointSequence(77), 3);
    UserPointRecord p;
    for (std::uint16_t s : {1, 2, 3, 4}) EXPECT_TRUE(service.ReadPointRecord(77, s, p)) << s;
    EXPECT_FALSE(service.ReadPointRecord(77, 5, p));
}

TEST_F(ObjectEditingDatabaseTest, ATrackBeingRecordedIsCutIntoTwoStoredTracks) {
    constexpr std::uint32_t kTrack = 5001;
    constexpr std::int32_t kLat = 59 * 600000;
    // Record units are 1/600000 degree, so points lie 0.01 degree apart: point 1 at 10.00 E, point
    // 3 at 10.02 E, point 5 at 10.04 E.
    const auto lon = [](int point) { return 10 * 600000 + (point - 1) * 6000; };
    ASSERT_EQ(addObject(kObjectTrack, kTrack, kLat, lon(1), 3, 0, 0, std::uint32_t(testsupport::kNow)), 0);
    for (std::uint16_t s = 1; s <= 5; ++s) addPoint(kTrack, s, kLat, lon(s));
    settingsImage().set(TrackRecordingFields::running_track_id, std::int32_t(kTrack));
    settingsImage().set(TrackRecordingFields::track_point_counter, std::uint16_t(5));
    ASSERT_EQ(service.RunningTrackId(), kTrack);

    const GeoPoint atPoint3{deg2nrm(lon(3) / 600000.0), deg2nrm(kLat / 600000.0)};
    std::uint32_t id = 0;
    ASSERT_EQ(CutTrack(kTrack, atPoint3, &id), TrackCutResult::Cut);
    // The cut point belongs to both parts: the old track keeps points 1 to 3, and the new one
    // holds the former 3 to 5 as 1 to 3, so five stored points become six.
    EXPECT_EQ(countPoints(kTrack), 3);
    EXPECT_EQ(countPoints(id), 3);
    UserPointRecord p;
    ASSERT_TRUE(service.ReadPointRecord(id, 1, p));
    EXPECT_EQ(p.longitude(), lon(3));
    ASSERT_TRUE(service.ReadPointRecord(id, 3, p));
    EXPECT_EQ(p.longitude(), lon(5));
    UserObjectRecord head, tail;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectTrack, kTrack, head));
    ASSERT_TRUE(service.ReadObjectRecord(kObjectTrack, id, tail));
    EXPECT_EQ(head.pointCount(), 3);
    EXPECT_EQ(head.lastLongitude(), lon(3));
    EXPECT_EQ(tail.firstLongitude(), lon(3));
    EXPECT_EQ(tail.type(), 3);
    // The recording goes on after the new part's last point.
    EXPECT_EQ(service.RunningTrackId(), id);
    // The counter drops from 5 to 3 to match the renumbered points of the new part.
    EXPECT_EQ(settingsImage().get(TrackRecordingFields::track_point_counter), 3);

    // The first part cannot be cut at its own end.
    EXPECT_EQ(CutTrack(kTrack, atPoint3), TrackCutResult::AtEnd);
    // Point 3 is now the last point of this part, so the position that worked before is refused
    // and the stored points stay as they were.
    EXPECT_EQ(countPoints(kTrack), 3);
}

}  // namespace
}  // namespace orveld
