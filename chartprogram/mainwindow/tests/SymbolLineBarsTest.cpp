// The symbol and line bars, the mark keys and the EventMark pair over an in-memory object database.
#include "chartprogram/mainwindow/SymbolLineBars.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/overlays/tests/FakeUserObjectStore.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <map>

namespace orveld {
namespace {

using test::FakeUserObjectStore;

// Stands in for the chart's editing side and registers itself as the global editing host for as
// long as it lives. Tests change clock and valid to steer time and position, and dialogs counts
// property dialogs so a test can prove that none opened.
class EditingHost : public ObjectEditingHost {
public:
    EditingHost() { setObjectEditingHost(this); }
    ~EditingHost() override { setObjectEditingHost(nullptr); }
    std::int64_t ShipClock() const override { return clock; }
    bool PositionValid() const override { return valid; }
    GeoPoint OwnShipPosition() const override { return GeoPoint{deg2nrm(11.0), deg2nrm(58.5)}; }
    bool LineBarShown() const override { return true; }
    void ShowObjectProperties(const UserObjectRecord&) override { ++dialogs; }
    std::int64_t clock = 1'700'000'000;
    bool valid = true;
    int dialogs = 0;
};

// Registered in the same way as the editing host. The counters and flags record what the bars
// asked of the main window. The images map lives here and not in the bars, so stored button images
// survive a reset of the bar state.
class BarsHost : public SymbolLineBarsHost {
public:
    BarsHost() { setSymbolLineBarsHost(this); }
    ~BarsHost() override { setSymbolLineBarsHost(nullptr); }
    bool BearingDown() const override { return bearing; }
    void SetBearingDown(bool down) override { bearing = down; }
    void BearingExecute() override { ++bearingRuns; }
    void AnchorBearingAtOwnShip() override { ++anchored; }
    void CentreMainViewOnOwnShip() override { ++centred; }
    bool AutoDown() const override { return autoDown; }
    void AutoExecuteRelease() override { autoDown = false; }
    // A tag that was never stored gives -1, which keeps "nothing stored" apart from a stored image
    // 0.
    int StoredSymbolImage(int tag) const override {
        const auto it = images.find(tag);
        return it == images.end() ? -1 : it->second;
    }
    void StoreSymbolImage(int tag, int image) override { images[tag] = image; }
    bool SarDialogShown() const override { return false; }
    bool bearing = false, autoDown = true;
    int bearingRuns = 0, anchored = 0, centred = 0;
    std::map<int, int> images;
};

// The input, edit, route buffer, settings and bar state is process-wide, so SetUp resets it before
// each test. The store and the two hosts are members and are built afresh for each test.
class SymbolLineBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetRouteBuffersForTesting();
        resetSymbolLineBarsForTesting();
        settingsImage() = SettingsImage{};
    }
    void TearDown() override {
        resetChartInputStateForTesting();
        resetObjectEditStateForTesting();
        resetSymbolLineBarsForTesting();
    }
    // Counts symbol records by their name, so event marks, which are symbols as well, are counted
    // only if they are named MOB.
    [[nodiscard]] int mobMarks() const {
        int n = 0;
        for (const auto& [key, r] : store.objects) n += key.first == kObjectSymbol && r.name() == "MOB" ? 1 : 0;
        return n;
    }
    // Sets the mouse and cursor state before the click, so that pixel and geographic position
    // agree. A thousand pixels make one degree: click(100, 100) lies at 11.1 east, 58.4 north. The
    // assertion needs the click to be taken by the drawing; a failure leaves only this helper, and
    // the test goes on.
    void click(int x, int y) {
        ChartInputState& in = chartInputState();
        in.ChartMouseX = x;
        in.ChartMouseY = y;
        in.CursorPos = GeoPoint{deg2nrm(11.0 + x / 1000.0), deg2nrm(58.5 - y / 1000.0)};
        ASSERT_TRUE(DrawPointByPointClick(ChartClick{ChartButton::Left, x, y}));
    }

    FakeUserObjectStore store;
    EditingHost editing;
    BarsHost barsHost;
    // Bound before SetUp runs, so the reset there has to keep the same object and only renew its
    // state.
    SymbolLineBars& bars = symbolLineBars();
};

TEST_F(SymbolLineBarsTest, ManOverboardIsSymbolFiftyInRedNamedMobWithoutADialog) {
    bars.HandleMarkKey(kMarkKeyMob);
    ASSERT_EQ(store.countOfKind(kObjectSymbol), 1);
    const UserObjectRecord& mob = store.objects.begin()->second;
    EXPECT_EQ(mob.symbolCode(), 50);
    EXPECT_EQ(mob.type(), 1);
    EXPECT_EQ(mob.name(), "MOB");
    EXPECT_EQ(editing.dialogs, 0);
    // The remembered id ties the edit state to the stored mark; the EventMark tests expect it back
    // at 0 once the mark is taken away.
    EXPECT_EQ(objectEditState().MobMarkId, mob.id());
    EXPECT_TRUE(chartInputState().MobActive);
    EXPECT_TRUE(barsHost.bearing);
    // autoDown starts true in the host, so false shows that own-ship following was released.
    EXPECT_FALSE(barsHost.autoDown);
    EXPECT_EQ(barsHost.anchored, 1);
    EXPECT_EQ(barsHost.centred, 1);
    EXPECT_TRUE(bars.state.symbolButtonsDown);
}

TEST_F(SymbolLineBarsTest, MarkKeysDoNothingWithoutAValidPosition) {
    editing.valid = false;
    for (int key : {kMarkKeyMob, kMarkKeyEvent1, kMarkKeyEvent2, 0x41}) bars.HandleMarkKey(key);
    EXPECT_TRUE(store.objects.empty());
    EXPECT_FALSE(chartInputState().MobActive);
    // The EventMark button takes another path than the keys, so it is checked for the same
    // refusal.
    bars.EventMarkExecute(true);
    EXPECT_TRUE(store.objects.empty());
}

TEST_F(SymbolLineBarsTest, EventMarksTakeTheirSymbolsInYellow) {
    objectEditState().SymbolCode = 17;
    // 0x41 is neither of the event keys, and its mark takes the current symbol, 17 here. The two
    // named keys ignore that setting and bring their own symbols.
    const std::pair<int, int> cases[] = {{kMarkKeyEvent1, 51}, {kMarkKeyEvent2, 50}, {0x41, 17}};
    for (const auto& [key, symbol] : cases) {
        // Emptied for each key, so that begin() below is the mark this key has just set.
        store.objects.clear();
        bars.HandleMarkKey(key);
        ASSERT_EQ(store.countOfKind(kObjectSymbol), 1);
        EXPECT_EQ(store.objects.begin()->second.symbolCode(), symbol);
        EXPECT_EQ(store.objects.begin()->second.type(), 4);
    }
    EXPECT_FALSE(chartInputState().MobActive);
}

TEST_F(SymbolLineBarsTest, TwoEventMarkPressesWithinTwentySecondsLeaveNoMobMark) {
    bars.EventMarkExecute(true);
    EXPECT_EQ(mobMarks(), 1);
    EXPECT_EQ(objectEditState().EventMarkWindow, 20);
    // The window starts at 20 and loses one each second, so after 19 calls one second is left and
    // the button is still down. The release that follows therefore counts as the second press of
    // the pair and removes the mark.
    for (int s = 0; s < 19; ++s) bars.EventMarkSecond();
    EXPECT_TRUE(bars.state.eventMarkDown);
    bars.EventMarkExecute(false);
    EXPECT_EQ(mobMarks(), 0);
    EXPECT_EQ(objectEditState().MobMarkId, 0u);
    EXPECT_FALSE(barsHost.bearing);   // the bearing tool went off with the mark
    EXPECT_FALSE(bars.state.eventMarkDown);
    // A window ended by the second press reads -1, while one that ran out reads 0, as the next
    // test shows.
    EXPECT_EQ(objectEditState().EventMarkWindow, -1);
}

TEST_F(SymbolLineBarsTest, AfterTwentySecondsTheButtonPopsUpAndTheNextPressStoresAnotherMark) {
    bars.EventMarkExecute(true);
    for (int s = 0; s < 20; ++s) bars.EventMarkSecond();
    EXPECT_FALSE(bars.state.eventMarkDown);
    EXPECT_EQ(objectEditState().EventMarkWindow, 0);
    // Moves the ship's clock on so that the second mark is not set at the same second as the
    // first.
    editing.clock += 30;
    bars.EventMarkExecute(true);
    EXPECT_EQ(mobMarks(), 2);
}

// The right button gives the same mark as the second event key, symbol 50 in colour 4, and does
// not start the man-overboard state.
TEST_F(SymbolLineBarsTest, TheRightButtonOnEventMarkSetsAnEventMark) {
    bars.EventMarkBtnMouseDown(true);
    ASSERT_EQ(store.countOfKind(kObjectSymbol), 1);
    EXPECT_EQ(store.objects.begin()->second.symbolCode(), 50);
    EXPECT_EQ(store.objects.begin()->second.type(), 4);
    EXPECT_FALSE(chartInputState().MobActive);
}

TEST_F(SymbolLineBarsTest, AThreeClickPolygonIsStoredWithFourPointsTheLastOnTheFirst) {
    bars.OpenLineBar();
    bars.LiPolyExecute();
    bars.LiDrawExecute();
    click(100, 100);
    click(200, 100);
    click(150, 200);
    // Taken while the drawing is still open, so the checks below do not depend on what the finish
    // leaves in the edit state.
    const std::uint32_t id = objectEditState().EditedObjectId;
    ASSERT_NE(id, 0u);
    bars.LiOkExecute(true);
    const std::vector<int> seq = store.sequencesOf(id);
    // Three clicks give points 1 to 3, and the finish adds point 4 to close the ring.
    ASSERT_EQ(seq, (std::vector<int>{1, 2, 3, 4}));
    const UserPointRecord& first = store.points[std::make_pair(id, 1)];
    const UserPointRecord& last = store.points[std::make_pair(id, 4)];
    EXPECT_EQ(last.latitude(), first.latitude());
    EXPECT_EQ(last.longitude(), first.longitude());
    EXPECT_EQ(store.objects[std::make_pair(kObjectLineOrArea, id)].type(), 1 + 10);   // an area of the line colour
    EXPECT_EQ(chartInputState().LineOperation, 0);
    EXPECT_TRUE(bars.state.lineBarShown);   // the finish ended the operation; the bar stays
    // With no operation running any more, the same button now closes the bar.
    bars.LiOkExecute(true);
    EXPECT_FALSE(bars.state.lineBarShown);
}

TEST_F(SymbolLineBarsTest, ALineOfASingleClickLeavesNothingStored) {
    bars.OpenLineBar();
    bars.LiLineExecute();
    bars.LiDrawExecute();
    click(100, 100);
    // The object is in the store from the first click on, so the finish has to delete it and its
    // point, not merely skip saving.
    ASSERT_EQ(store.countOfKind(kObjectLineOrArea), 1);
    bars.LiOkExecute(true);
    EXPECT_EQ(store.countOfKind(kObjectLineOrArea), 0);
    EXPECT_TRUE(store.points.empty());
}

TEST_F(SymbolLineBarsTest, FinishingALineEditRecoloursButKeepsTheAlternativeSet) {
    // Type 2 is a line and 13 an area, whose types lie 10 above the colour. Colour 5 must
    // therefore turn 2 into 5 and 13 into 15; writing the bare colour would turn the area into a
    // line.
    for (int type : {2, 13}) {
        UserObjectRecord r;
        r.setKind(kObjectLineOrArea);
        r.setId(40);
        r.setType(std::uint16_t(type));
        r.setLength(55);
        store.objects[std::make_pair(kObjectLineOrArea, 40)] = r;
        bars.LiEditExecute();
        // Set by hand in place of picking the object on the chart. The record already carries id
        // 40, and the second pass overwrites the one from the first.
        objectEditState().EditedObjectId = 40;
        bars.LiColourExecute(5);
        bars.LiOkExecute(true);
        const UserObjectRecord& after = store.objects[std::make_pair(kObjectLineOrArea, 40)];
        EXPECT_EQ(after.type(), type >= 11 ? 15 : 5);
        // The length of 55 set above must not outlive the edit.
        EXPECT_EQ(after.length(), 0);
        EXPECT_EQ(after.creationTime(), std::uint32_t(editing.clock));
    }
}

TEST_F(SymbolLineBarsTest, TheDrawButtonsKeepANewObjectVisible) {
    SettingsImage& s = settingsImage();
    // Unix seconds as a day number counted from 30 December 1899, where 25569 is 1 January 1970.
    // The clock's 1,700,000,000 seconds give about 45244.93.
    const double now = double(editing.clock) / 86400.0 + 25569.0;
    struct Case {
        double from, to;
        bool moved;
    };
    // The start of the selection moves to now when the from-to range lies wholly ahead of or
    // wholly behind the present. A range around now leaves it at now + 1.
    const Case cases[] = {{now + 1, now + 2, true}, {now - 2, now - 1, true}, {now - 1, now + 1, false}};
    for (const Case& c : cases) {
        s.set(SettingsFields::obj_sel_after, now + 1);
        s.set(SettingsFields::obj_sel_from, c.from);
        s.set(SettingsFields::obj_sel_to, c.to);
        bars.sy_drawExecute();
        EXPECT_DOUBLE_EQ(s.get(SettingsFields::obj_sel_after), c.moved ? now : now + 1);
    }
    // The range end is still now + 1 from the last case, so the range again lies wholly ahead,
    // this time for the line bar's button.
    s.set(SettingsFields::obj_sel_after, now + 1);
    s.set(SettingsFields::obj_sel_from, now + 1);
    bars.LiDrawExecute();
    EXPECT_DOUBLE_EQ(s.get(SettingsFields::obj_sel_after), now);
}

TEST_F(SymbolLineBarsTest, TheSelectionPanelChangesTheButtonClickedLastAndStoresIt) {
    bars.LoadSymbolButtons();
    EXPECT_EQ(bars.state.customImage[4], 0);
    bars.SyExecute(6);   // SyBtn7, captioned "sy_8"
    bars.SyChange();
    EXPECT_TRUE(bars.state.selectionPanelShown);
    bars.SymbToolBtnClick(49);
    EXPECT_EQ(objectEditState().SymbolCode, 49);
    EXPECT_EQ(bars.state.customImage[6], 49);
    EXPECT_EQ(barsHost.images[6], 49);
    // Drops the bar state but not the host's images, so the 49 read back below can only come from
    // the store.
    resetSymbolLineBarsForTesting();
    symbolLineBars().LoadSymbolButtons();   // as after a restart
    EXPECT_EQ(symbolLineBars().state.customImage[6], 49);
    symbolLineBars().SyExecute(6);
    EXPECT_EQ(objectEditState().SymbolCode, 49);
}

TEST_F(SymbolLineBarsTest, FixedSymbolButtonsAndImageCodes) {
    // Opened first, so that the check below proves the click closes it.
    bars.state.selectionPanelShown = true;
    bars.SyFixedClick(3);
    EXPECT_EQ(objectEditState().SymbolCode, 52);
    EXPECT_EQ(objectEditState().SymbolColour, 4);
    EXPECT_FALSE(bars.state.selectionPanelShown);
    // The image index is not always the symbol code: image 0 gives code 30 and image 10 gives code
    // 0, while 49 maps to itself. Index 50 is out of range and gives -1.
    EXPECT_EQ(SymbolCodeOfImage(0), 30);
    EXPECT_EQ(SymbolCodeOfImage(10), 0);
    EXPECT_EQ(SymbolCodeOfImage(49), 49);
    EXPECT_EQ(SymbolCodeOfImage(50), -1);
}

// The modes exclude each other: starting one must clear the one before, or a chart click could be
// taken by two. The finish works in two steps as on the line bar, first ending the mode and then
// closing the bar.
TEST_F(SymbolLineBarsTest, SymbolBarModesAndItsFinish) {
    ChartInputState& in = chartInputState();
    bars.OpenSymbolBar();
    bars.sy_delExecute();
    EXPECT_EQ(in.DeleteMode, 5);
    bars.sy_editExecute();
    EXPECT_TRUE(in.SymbolMoving);
    EXPECT_EQ(in.DeleteMode, 0);
    bars.sy_drawExecute();
    EXPECT_TRUE(in.SymbolPlacing);
    EXPECT_FALSE(in.SymbolMoving);
    bars.SyOkExecute(true);
    EXPECT_FALSE(in.EditBusy);
    EXPECT_FALSE(in.SymbolPlacing);
    EXPECT_TRUE(bars.state.symbolBarShown);
    bars.SyOkExecute(true);
    EXPECT_FALSE(bars.state.symbolBarShown);
}

TEST_F(SymbolLineBarsTest, PositionLinesAndCurrentsAreYellow) {
    // Another colour is chosen first, so that 4 below shows the special kind overriding it, in the
    // edit state as well as on the colour buttons.
    bars.LiColourExecute(2);
    bars.LiSpecialKindClick(5);
    EXPECT_EQ(chartInputState().LineKind, 5);
    EXPECT_EQ(objectEditState().LineColour, 4);
    EXPECT_EQ(bars.state.lineColourDown, 4);
}

}  // namespace
}  // namespace orveld
