// The dead-reckoning and position offset panels of the main window: the handlers run on the main window's
// dead-reckoning state and the dead-reckoning slot, and the widgets drive them.
#include "chartprogram/mainwindow/NavInputPanels.h"

#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <utility>

namespace orveld {
namespace {

constexpr std::int64_t kLater = 10'000'000;   // ms, well past the typed-field guard

// The handlers work on program-wide state, so it is reset before and after a test: nothing is
// inherited from an earlier test or left for a later one.
class NavInputPanelsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        resetOwnShipStateForTesting();
        resetMainWindowStateForTesting();
        resetDataPanelsForTesting();
        resetRoutePanelsForTesting();
        resetUserDataStateForTesting();
    }
    // Finds one arrow button of an up-down by object name and direction. The name must exist in
    // the panel, since the found child is used unchecked; a missing arrow gives nullptr.
    static QToolButton* arrow(QWidget* panel, const char* upDown, Qt::ArrowType type) {
        for (QToolButton* b : panel->findChild<QWidget*>(upDown)->findChildren<QToolButton*>())
            if (b->arrowType() == type) return b;
        return nullptr;
    }
};

TEST_F(NavInputPanelsTest, CourseSetByHandWrapsAndTheDeadReckoningSlotFollows) {
    MainWindowState& w = mainWindowState();
    // With 'X' the up-down holds the course itself; with 'D', in the next test, it holds a
    // correction to the heading.
    w.own.DrCourseLetter = 'X';
    w.DrCourseUpDown = 359;
    // The handler is given the value after the step, which may lie one outside 0 .. 359: 360
    // becomes 0, and -1 becomes 359.
    udDRcrsChangingEx(360, kLater);   // one step up from 359
    EXPECT_EQ(w.DrCourseUpDown, 0);
    EXPECT_EQ(w.own.DrCourse, 0.0);
    EXPECT_EQ(dataPanels().edDRcrs.text, "0");
    udDRcrsChangingEx(-1, kLater);    // and down again
    EXPECT_EQ(w.DrCourseUpDown, 359);
    EXPECT_EQ(ownShipState().positionSlot[2].cog, 359.0);
}

TEST_F(NavInputPanelsTest, HeadingCorrectionIsLimitedAndTheSlotCourseStaysACourse) {
    MainWindowState& w = mainWindowState();
    OwnShipState& s = ownShipState();
    w.own.DrCourseLetter = 'D';
    // Set before the handler runs, because the course is worked out from the heading at that
    // moment: 45 is cut to the limit of 30, and 100 + 30 = 130.
    s.heading = 100;
    udDRcrsChangingEx(45, kLater);
    EXPECT_EQ(w.own.DrCourse, 130.0);
    EXPECT_EQ(dataPanels().edDRcrs.text, "+30");
    EXPECT_EQ(s.positionSlot[2].cog, 130.0);
    // Past north the two values part: 350 + 20 stays 370 in DrCourse, while the slot gets 370 -
    // 360 = 10.
    s.heading = 350;
    udDRcrsChangingEx(20, kLater);
    EXPECT_EQ(w.own.DrCourse, 370.0);   // heading plus correction, as dead reckoning keeps it
    EXPECT_EQ(s.positionSlot[2].cog, 10.0);
}

TEST_F(NavInputPanelsTest, TypedFieldsSetTheUpDownsAndStayAsTyped) {
    MainWindowState& w = mainWindowState();
    w.own.DrCourseLetter = 'X';
    w.own.DrSpeedLetter = 'X';
    // A decimal comma is accepted. The course is rounded to whole degrees, 12.5 to 13, but the
    // field keeps the typed text, so that typing is not disturbed.
    edDRcrsKeyUp("12,5", kLater);
    EXPECT_EQ(w.DrCourseUpDown, 13);
    EXPECT_EQ(w.own.DrCourse, 13.0);
    EXPECT_EQ(dataPanels().edDRcrs.text, "12,5");
    // The speed up-down counts tenths and the rest is cut off, not rounded: 8.46 gives 84, hence
    // 8.4.
    edDRspdKeyUp("8.46", kLater);
    EXPECT_EQ(w.DrSpeedUpDown, 84);
    EXPECT_DOUBLE_EQ(w.own.DrSpeed, 8.4);
    EXPECT_DOUBLE_EQ(ownShipState().positionSlot[2].sog, 8.4);
    // Refused input changes nothing but the field.
    for (const char* bad : {"", ",5", "abc", "inf", "nan"}) {
        edDRspdKeyUp(bad, kLater);
        EXPECT_DOUBLE_EQ(w.own.DrSpeed, 8.4) << bad;
        EXPECT_EQ(w.DrSpeedUpDown, 84) << bad;
    }
}

TEST_F(NavInputPanelsTest, PositionOffsetButtonTogglesThePanel) {
    EXPECT_FALSE(dataPanels().OffsetPanel.visible);
    // The return value is the panel's new visibility.
    EXPECT_TRUE(btnPosOffsetClick());
    EXPECT_TRUE(dataPanels().OffsetPanel.visible);
    EXPECT_FALSE(btnPosOffsetClick());
    EXPECT_FALSE(dataPanels().OffsetPanel.visible);
}

TEST_F(NavInputPanelsTest, DeadReckoningWidgetStepsAndTypes) {
    MainWindowState& w = mainWindowState();
    w.own.DrCourseLetter = 'X';
    w.own.DrSpeedLetter = 'X';
    // 100 tenths, so one step up gives 101 and the field shows 10.1.
    w.DrSpeedUpDown = 100;
    DrPanelWidget panel(nullptr);
    arrow(&panel, "udDRcrs", Qt::DownArrow)->click();   // 0 down wraps to 359
    EXPECT_EQ(w.DrCourseUpDown, 359);
    EXPECT_EQ(panel.findChild<QLineEdit*>("edDRcrs")->text(), "359");
    arrow(&panel, "udDRspd", Qt::UpArrow)->click();
    EXPECT_DOUBLE_EQ(w.own.DrSpeed, 10.1);
    EXPECT_EQ(panel.findChild<QLineEdit*>("edDRspd")->text(), "10.1");
    auto* crs = panel.findChild<QLineEdit*>("edDRcrs");
    // Selected first, so that the first key replaces the old 359 instead of adding to it.
    crs->selectAll();
    for (const auto& [key, text] : {std::pair{Qt::Key_4, "4"}, std::pair{Qt::Key_5, "5"}}) {
        // The key events are sent straight to the field, which therefore needs neither focus nor a
        // shown window.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(crs, &press);
    }
    EXPECT_EQ(w.own.DrCourse, 45.0);
    // A refresh right after typing must leave the typed course in place.
    panel.refresh();
    EXPECT_EQ(crs->text(), "45");
}

TEST_F(NavInputPanelsTest, OffsetWidgetStepsAndTypedFields) {
    OffsetPanelWidget panel(nullptr);
    auto* north = panel.findChild<QLineEdit*>("mePosOffsN");
    auto* east = panel.findChild<QLineEdit*>("mePosOffsE");
    EXPECT_EQ(north->text(), "0.000' N");
    EXPECT_EQ(east->text(), "0.000' E");
    // One step is a thousandth of a minute. Down from zero crosses to south, so the letter changes
    // and the number stays positive.
    arrow(&panel, "udLatOffs", Qt::DownArrow)->click();
    EXPECT_EQ(north->text(), "0.001' S");
    EXPECT_NEAR(positionOffsets().PosOffsetLat, -0.001 / 60, 1e-9);
    // Setting the text is enough to store the offset, in degrees with west negative: -1.5 / 60 =
    // -0.025.
    east->setText("1.500' W");
    EXPECT_NEAR(positionOffsets().PosOffsetLon, -0.025, 1e-9);
    // Up moves towards east, so a west offset shrinks: -1.500 + 0.001 = -1.499.
    arrow(&panel, "udLonOffs", Qt::UpArrow)->click();
    EXPECT_EQ(east->text(), "1.499' W");
}

}  // namespace
}  // namespace orveld
