// The viewing groups dialog on a fake main window: which set it edits, switching by the pictures, the
// write-back and what it asks of the main window, Reset, hints, colours and the hide handler.
#include "chartprogram/presentation/TViewGroupsDlg.h"

#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/ChartSettingsFile.h"
#include "chartprogram/presentation/ClassOverrideSets.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <functional>

namespace orveld {
namespace {

// The defaults, category 2 with user set 1 selected, lead the dialog to override set 2, which is
// why most tests read set(2). A test that needs another set changes category, user1 or user2
// before it shows or refreshes the dialog.
struct FakeMainWindow : PresentationHost {
    bool exists = true;
    int category = 2;
    bool user1 = true;
    bool user2 = false;
    bool chartMoreDown = true;
    int released = 0;
    // Counts the calls, so a test can tell one request from several and zero proves that the
    // dialog asked for nothing. The delay below keeps only the last value passed.
    int pending = 0;
    int delay = 0;
    bool MainWindowExists() const override { return exists; }
    int MainWindowHeight() const override { return 1000; }
    int MainPanelLeft() const override { return 1500; }
    int ChartDisplayCategory() const override { return category; }
    bool UserSet1Selected() const override { return user1; }
    bool UserSet2Selected() const override { return user2; }
    bool ChartMoreDown() const override { return chartMoreDown; }
    // Clears the flag as well as counting, so that after one release the dialog finds the button
    // up, as it would on a real window.
    void ReleaseChartMore() override {
        chartMoreDown = false;
        ++released;
    }
    void SetClassOverridesPending() override { ++pending; }
    void SetChartSettingsDelay(int ticks) override { delay = ticks; }
};

class TViewGroupsDlgTest : public ::testing::Test {
protected:
    // The override sets and the settings-changed flag live outside the fixture and outlast a test.
    // They are reset here and again in TearDown, so that neither an earlier test nor this one
    // leaks hidden classes into the next.
    void SetUp() override {
        resetClassOverrideSetsForTesting();
        resetChartSettingsForTesting();
        setPresentationHost(&main);
    }
    void TearDown() override {
        // The dialog goes first, while the fake is still registered, so that whatever its
        // destruction asks of the host still reaches a live object.
        dlg.reset();
        setPresentationHost(nullptr);
        resetClassOverrideSetsForTesting();
        resetChartSettingsForTesting();
    }
    // Called by the tests and not by SetUp, because the dialog reads its set when it is shown: a
    // test fills the override sets first and then calls this. The events are processed so that the
    // tree is laid out before its rectangles are used.
    void show() {
        dlg = std::make_unique<TViewGroupsDlg>();
        dlg->show();
        QApplication::processEvents();
    }
    // Looks the item up anew at each call, so a test that made the dialog rebuild its tree gets
    // the present item. A function that returns a value cannot use ASSERT, so an unknown number is
    // reported and null still goes back to the caller.
    QTreeWidgetItem* node(std::int32_t number) const {
        QTreeWidgetItem* n = dlg->NodeOf(number);
        EXPECT_NE(n, nullptr) << number;
        return n;
    }
    // Makes the node visible (its parents open) and presses on its picture.
    void pressPicture(std::int32_t number, Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidgetItem* n = node(number);
        // An item under a closed parent has no place in the view, so all ancestors are opened
        // before its rectangle is asked for.
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
        dlg->GroupTree->scrollToItem(n);
        QApplication::processEvents();
        // The rectangle is taken only after scrolling and event processing, since both can move
        // the item. The handler is then called directly, without a Qt mouse event;
        // APressOnThePictureThroughTheTreesEvents covers the way through the events.
        const QPoint at = dlg->GroupTree->pictureRect(n).center();
        dlg->GroupTreeMouseDown(button, {}, at.x(), at.y());
    }
    // 1 is the ticked picture of a group that is on, 0 the empty box of one that is off.
    int picture(std::int32_t number) const { return TViewGroupsDlg::NodePicture(node(number)); }
    // A reference to the live table, so a check after a press sees what the dialog has written
    // back.
    const ClassOverrideTable& set(int i) const { return ClassOverrideSets()[static_cast<std::size_t>(i)]; }

    FakeMainWindow main;
    std::unique_ptr<TViewGroupsDlg> dlg;
};

TEST_F(TViewGroupsDlgTest, ShowsTheTreeOfTheCurrentSet) {
    // Must precede show(): the pictures are worked out from the values the set holds when the tree
    // is built.
    ClassOverrideEntry(ClassOverrideSets()[2], 75) = -1;
    show();
    EXPECT_EQ(dlg->windowTitle(), "Chart viewing groups");
    EXPECT_EQ(dlg->LoadedSet, 2);
    // The dialog's right edge meets the left edge of the main panel at 1500 and its lower edge the
    // window height of 1000.
    EXPECT_EQ(dlg->pos(), QPoint(1500 - dlg->width(), 1000 - dlg->height()));
    ASSERT_EQ(dlg->GroupTree->topLevelItemCount(), 2);
    EXPECT_EQ(dlg->GroupTree->topLevelItem(0)->text(0), "Standard display");
    EXPECT_EQ(dlg->GroupTree->topLevelItem(1)->text(0), "Other");
    EXPECT_TRUE(node(20000)->isExpanded());
    EXPECT_TRUE(node(30000)->isExpanded());
    EXPECT_FALSE(node(27000)->isExpanded());
    EXPECT_EQ(picture(27070), 0);   // LIGHTS hidden in set 2
    // One hidden sub-group is enough to turn off every group above it: 27070 turns off 27000, and
    // that turns off 20000. The sibling 27010 and the other top group 30000 keep their ticks.
    EXPECT_EQ(picture(27000), 0);
    EXPECT_EQ(picture(20000), 0);
    EXPECT_EQ(picture(27010), 1);
    EXPECT_EQ(picture(30000), 1);
}

TEST_F(TViewGroupsDlgTest, TheDisplaySelectionChoosesTheSet) {
    // Categories 1, 0 and -1 decide the set alone, whatever the user flags say: 1 gives set 1, the
    // other two give set 0. For 2 and 5 the flags decide, and user set 1 wins when both are
    // selected: {2, true, true} gives 2, user set 2 alone gives 3, neither gives 4.
    const struct {
        int category;
        bool user1;
        bool user2;
        int set;
    } cases[] = {{1, true, false, 1}, {0, true, true, 0}, {-1, false, false, 0}, {2, true, true, 2},
                 {2, false, true, 3}, {2, false, false, 4}, {5, false, false, 4}};
    show();
    for (const auto& c : cases) {
        main.category = c.category;
        main.user1 = c.user1;
        main.user2 = c.user2;
        // Forgets the last answer, so each result comes from this call. The last two cases both
        // expect 4, and the second would otherwise pass on the leftover of the first.
        dlg->LoadedSet = -1;
        dlg->SelectOverrideSet();
        EXPECT_EQ(dlg->LoadedSet, c.set) << c.category << c.user1 << c.user2;
    }
}

TEST_F(TViewGroupsDlgTest, SwitchingATopGroupOffHidesEveryClassBelowIt) {
    show();
    pressPicture(20000);
    // The classes come from different branches below 20000, such as 75 in group 27070 and 54000 in
    // group 21010, so the press must reach the whole sub-tree and not just one branch.
    EXPECT_EQ(GetClassOverride(set(2), 75), -1);
    EXPECT_EQ(GetClassOverride(set(2), 163), -1);
    EXPECT_EQ(GetClassOverride(set(2), 54000), -1);
    EXPECT_EQ(GetClassOverride(set(2), 17065), -1);
    EXPECT_EQ(GetClassOverride(set(2), 131), 0);   // under "Other"
    EXPECT_EQ(GetClassOverride(set(2), 42), 0);    // in no group
    for (std::int32_t n : {20000, 21000, 21010, 26200, 26260, 27000, 27070, 28010}) EXPECT_EQ(picture(n), 0) << n;
    EXPECT_EQ(picture(30000), 1);
    EXPECT_TRUE(ChartSettingsChanged);
    // One press makes one request, however many classes it changes.
    EXPECT_EQ(main.pending, 1);
    EXPECT_EQ(main.delay, 2);
    // The write-back goes to the loaded set alone; the other four stay without any override.
    for (int i : {0, 1, 3, 4}) EXPECT_FALSE(AnyClassOverrideSet(set(i))) << i;

    // The group now shows off, so the same press switches it on and gives its classes 0.
    pressPicture(20000);
    EXPECT_EQ(GetClassOverride(set(2), 75), 0);
    EXPECT_EQ(picture(27070), 1);
    EXPECT_EQ(picture(20000), 1);
}

TEST_F(TViewGroupsDlgTest, AGroupOfGroupsIsOffWhenOneSubGroupIsAndAPressSwitchesItAllOn) {
    show();
    // Only 27070 loses its classes. 27000 and 20000 show off because of it, while 27010 beside it
    // stays on, so an off picture on a group of groups does not mean that everything below is
    // hidden.
    pressPicture(27070);
    EXPECT_EQ(picture(27070), 0);
    EXPECT_EQ(picture(27000), 0);
    EXPECT_EQ(picture(27010), 1);
    EXPECT_EQ(picture(20000), 0);
    pressPicture(27000);   // shows off: switches its whole sub-tree on
    EXPECT_EQ(picture(27070), 1);
    EXPECT_EQ(picture(27000), 1);
    EXPECT_EQ(GetClassOverride(set(2), 75), 0);
}

TEST_F(TViewGroupsDlgTest, AClassShownByForceReadsZeroAfterOffAndOn) {
    ClassOverrideEntry(ClassOverrideSets()[2], 75) = 1;
    show();
    pressPicture(27010);   // another group: the forced class keeps its 1
    EXPECT_EQ(GetClassOverride(set(2), 75), 1);
    // Off replaces the forced 1 with -1, and on then writes 0. The value from before is not
    // remembered, so two presses do not restore a forced class.
    pressPicture(27070);
    EXPECT_EQ(GetClassOverride(set(2), 75), -1);
    pressPicture(27070);
    EXPECT_EQ(GetClassOverride(set(2), 75), 0);
}

TEST_F(TViewGroupsDlgTest, RightButtonAndCaptionsSwitchNothingMiddleButtonDoes) {
    show();
    pressPicture(27070, Qt::RightButton);
    EXPECT_EQ(picture(27070), 1);
    EXPECT_EQ(main.pending, 0);
    EXPECT_FALSE(ChartSettingsChanged);

    QTreeWidgetItem* light = node(27070);
    const QRect item = dlg->GroupTree->visualItemRect(light);
    // The height is that of the node but the x position lies near the right end of its caption, so
    // only the horizontal test against the picture can reject this press.
    dlg->GroupTreeMouseDown(Qt::LeftButton, {}, item.right() - 2, item.center().y());   // on the caption
    EXPECT_EQ(picture(27070), 1);
    // The last line of the viewport, where no item lies: the handler must cope with a position
    // that belongs to no node.
    dlg->GroupTreeMouseDown(Qt::LeftButton, {}, 1, dlg->GroupTree->viewport()->height() - 1);   // below the nodes
    EXPECT_EQ(main.pending, 0);

    pressPicture(27070, Qt::MiddleButton);
    EXPECT_EQ(picture(27070), 0);
    EXPECT_EQ(main.pending, 1);
}

TEST_F(TViewGroupsDlgTest, APressOnThePictureThroughTheTreesEvents) {
    show();
    QTreeWidgetItem* other = node(30000);
    const QPoint at = dlg->GroupTree->pictureRect(other).center();
    // Sent to the viewport, as Qt delivers real mouse input to an item view, so this also proves
    // that the tree passes its presses on to the dialog's handler. Node 30000 is at the top level
    // and needs no parent opened.
    QMouseEvent press(QEvent::MouseButtonPress, at, dlg->GroupTree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg->GroupTree->viewport(), &press);
    EXPECT_EQ(picture(30000), 0);
    EXPECT_EQ(GetClassOverride(set(2), 131), -1);
}

TEST_F(TViewGroupsDlgTest, AnotherUserSetRebuildsFromThatSet) {
    ClassOverrideEntry(ClassOverrideSets()[3], 75) = -1;
    show();
    pressPicture(27010);   // written into set 2
    EXPECT_EQ(GetClassOverride(set(2), 14), -1);
    // With category 2 still in force, this moves the selection from set 2 to set 3. The dialog
    // learns of it only through the refresh that follows.
    main.user1 = false;
    main.user2 = true;
    dlg->RefreshGroupImages();
    EXPECT_EQ(dlg->LoadedSet, 3);
    EXPECT_EQ(picture(27010), 1);   // set 3's values
    EXPECT_EQ(picture(27070), 0);
    EXPECT_EQ(GetClassOverride(set(2), 14), -1);   // the earlier write-back stays in set 2
    // Class 5 belongs to this group. The write must land in set 3 alone, and class 14, switched
    // off while set 2 was loaded, must not be carried along.
    pressPicture(27020);
    EXPECT_EQ(GetClassOverride(set(3), 5), -1);
    EXPECT_EQ(GetClassOverride(set(2), 5), 0);
    EXPECT_EQ(GetClassOverride(set(3), 14), 0);    // nothing of set 2's switches reached set 3
}

TEST_F(TViewGroupsDlgTest, ResetSwitchesEveryGroupOnAndLeavesClassesOfNoGroup) {
    auto& s = ClassOverrideSets()[2];
    ClassOverrideEntry(s, 75) = -1;
    ClassOverrideEntry(s, 131) = 1;
    ClassOverrideEntry(s, 42) = -1;
    show();
    // Reset works through the groups, so the hidden 75 and the forced 131 both return to 0, while
    // 42, which no group holds, keeps its -1.
    dlg->ButtonReset->click();
    EXPECT_EQ(GetClassOverride(s, 75), 0);
    EXPECT_EQ(GetClassOverride(s, 131), 0);
    EXPECT_EQ(GetClassOverride(s, 42), -1);
    EXPECT_EQ(picture(20000), 1);
    EXPECT_EQ(main.delay, 2);
}

TEST_F(TViewGroupsDlgTest, NothingIsWrittenWithoutAMainWindow) {
    show();
    // The tree was built while the window existed, so the press does hit a node; it is the
    // write-back that must stop when the window is gone.
    main.exists = false;
    pressPicture(27070);
    EXPECT_EQ(GetClassOverride(set(2), 75), 0);
    EXPECT_FALSE(ChartSettingsChanged);
    EXPECT_EQ(main.pending, 0);
    // A dialog first shown without a main window has no set to read: its tree stays empty and
    // LoadedSet keeps -1, meaning none loaded.
    TViewGroupsDlg fresh;
    fresh.show();
    EXPECT_EQ(fresh.GroupTree->topLevelItemCount(), 0);
    EXPECT_EQ(fresh.LoadedSet, -1);
}

TEST_F(TViewGroupsDlgTest, HintsNameTheAcronymsOfTheGroupUnderThePointer) {
    show();
    node(27000)->setExpanded(true);
    QTreeWidgetItem* buoys = node(27010);
    QApplication::processEvents();
    const QRect r = dlg->GroupTree->visualItemRect(buoys);
    dlg->GroupTreeMouseMove({}, r.center().x(), r.center().y());
    EXPECT_EQ(dlg->HintNode, buoys);
    EXPECT_EQ(dlg->HintText(), "BOYCAR, BOYINB, BOYISD, BOYLAT, BOYSAW, BOYSPP, LITFLT");
    dlg->GroupTreeMouseMove({}, r.left() + 1, r.center().y());   // within the node: kept
    EXPECT_EQ(dlg->HintNode, buoys);

    // The indent of another node leaves the hint and its node as they were.
    QTreeWidgetItem* group = node(27000);
    const QRect g = dlg->GroupTree->visualItemRect(group);
    // Guards the next step: x = 1 lies in the indent only if the item's own rectangle starts
    // further right.
    ASSERT_GT(g.left(), 2);
    dlg->GroupTreeMouseMove({}, 1, g.center().y());
    EXPECT_EQ(dlg->HintNode, buoys);
    EXPECT_EQ(dlg->HintText(), "BOYCAR, BOYINB, BOYISD, BOYLAT, BOYSAW, BOYSPP, LITFLT");
    // A group of groups has no hint.
    dlg->GroupTreeMouseMove({}, g.center().x(), g.center().y());
    // The node under the pointer is still recorded although its hint is empty, so the buoys' text
    // does not linger over the group.
    EXPECT_EQ(dlg->HintNode, group);
    EXPECT_EQ(dlg->HintText(), "");
}

TEST_F(TViewGroupsDlgTest, ColoursRecolourBothPicturesFromThePattern) {
    show();
    // Colours hold red in the lowest byte and blue in the third: 0x203040 is red 0x40, green 0x30,
    // blue 0x20, as the palette check below spells out.
    const std::uint32_t ground = 0x203040;
    const std::uint32_t text = 0x00C0FF;
    dlg->SetColors(ground, text);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(dlg->GroupImages.pixel(p, 5, 4), text) << p;      // the box
        EXPECT_FALSE(dlg->GroupImages.isMasked(p, 5, 4));
        EXPECT_EQ(dlg->GroupImages.pixel(p, 0, 0), ground) << p;    // the ground
        EXPECT_FALSE(dlg->GroupImages.isMasked(p, 0, 0));
    }
    EXPECT_EQ(dlg->GroupImages.pixel(1, 9, 12), text);    // the tick
    EXPECT_EQ(dlg->GroupImages.pixel(0, 9, 12), ground);
    EXPECT_EQ(dlg->GroupTree->palette().color(QPalette::Base), QColor(0x40, 0x30, 0x20));
    // Again with other colours: from the unchanged pattern, not from the last result.
    dlg->SetColors(0x102030, 0x405060);
    EXPECT_EQ(dlg->GroupImages.pixel(0, 5, 4), 0x405060u);
    EXPECT_EQ(dlg->GroupImages.pixel(0, 0, 0), 0x102030u);
    // GroupImagesX is the pattern: its box stays black and its ground masked however often
    // SetColors runs, which is what lets the next call find the pixels to replace.
    EXPECT_EQ(dlg->GroupImagesX.pixel(0, 5, 4), 0u);
    EXPECT_TRUE(dlg->GroupImagesX.isMasked(0, 0, 0));
    // Pairs apply in order to the pixel as it stands: white text first turns the box white, which the
    // second pair (white to the background) then turns into the background too.
    dlg->SetColors(0x000000, 0xFFFFFF);
    EXPECT_EQ(dlg->GroupImages.pixel(1, 5, 4), 0x000000u);
    EXPECT_EQ(dlg->GroupImages.pixel(1, 0, 0), 0x000000u);
}

TEST_F(TViewGroupsDlgTest, HidingReleasesTheMoreButton) {
    show();
    dlg->ButtonClose->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(main.released, 1);
    dlg->show();
    // The button is already up when the dialog hides for the second time, so the hide handler must
    // not release it again and the count stays at 1.
    main.chartMoreDown = false;
    dlg->hide();
    EXPECT_EQ(main.released, 1);
}

}  // namespace
}  // namespace orveld
