// The navigation tools in the running main window: the windows made by the entry, the calculator and
// conning buttons, the sentence parser's observed bearings and autopilot reports, the console keys, the
// supervision's second and the settings save.
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavToolValues.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TrackControl.h"
#include "chartprogram/startup/SaveSettings.h"
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/TAPForm.h"
#include "chartprogram/tools/TBrgList.h"
#include "chartprogram/tools/TDockingForm.h"
#include "chartprogram/tools/TMarCalc.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDial>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

// Adds the stores of the navigation tools to the reset of the common fixture; without it, lines of
// position and listed bearings would pass from one test to the next.
class NavToolsWiringTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetLopSlotsForTesting();
        resetBearingListForTesting();
        resetNavToolValuesForTesting();
    }
};

TEST_F(NavToolsWiringTest, TheEntryMakesTheToolWindowsAndTheChartDrawingReachesThem) {
    ASSERT_NE(NavCalculator(), nullptr);
    ASSERT_NE(NavBearingList(), nullptr);
    ASSERT_NE(NavDockingForm(), nullptr);
    ASSERT_NE(NavAutopilotPanel(), nullptr);
    // The chart drawing knows the tool windows through interfaces, so the pointers are compared as
    // interface pointers; a window and its interface part need not share an address.
    EXPECT_EQ(overlayContext().calculator, static_cast<MarineCalculatorAccess*>(NavCalculator()));
    EXPECT_EQ(overlayContext().bearingList, static_cast<BearingListAccess*>(NavBearingList()));
    EXPECT_TRUE(static_cast<bool>(overlayContext().hooks.UpdateAnchorWatch));
    EXPECT_EQ(NavToolWindow("DockingForm"), NavDockingForm());
}

TEST_F(NavToolsWiringTest, CalculatorButtonsShowAndHideTheCalculator) {
    form->show();
    // The start-up ticks come before the click, so that the button is worked in a program that has
    // reached the running phase.
    startUp(*form);
    QToolButton* calc = form->toolButton("CalcBtn");
    ASSERT_NE(calc, nullptr);
    calc->click();
    EXPECT_TRUE(NavCalculator()->isVisible());
    // The two calculator buttons are a pair: pressing one checks the other as well.
    EXPECT_TRUE(form->toolButton("CalcBtn2")->isChecked());
    // Hidden directly and not through a button, to show that the buttons follow the window.
    NavCalculator()->hide();
    EXPECT_FALSE(calc->isChecked()) << "closing the window releases its buttons";
}

// The right mouse button on Bearing shows the bearing list and, pressed again, hides it; the button itself
// stays as it was (the left button is its own click). Every press counts as operator activity.
TEST_F(NavToolsWiringTest, TheRightButtonOnBearingShowsAndHidesTheBearingList) {
    form->show();
    startUp(*form);
    // The pair's button of the bar that shows (the screen's size chooses the bar).
    QToolButton* bearing = form->toolButton("BearingBtn");
    // The click needs a visible button, so the twin is taken when its bar is the one on screen.
    if (QToolButton* twin = form->toolButton("BearingBtn2"); twin && twin->isVisible()) bearing = twin;
    ASSERT_NE(bearing, nullptr);
    ASSERT_TRUE(bearing->isVisible());
    ASSERT_FALSE(NavBearingList()->isVisible());
    // Starts at -1, so that the 0 found after the press can come from the press alone.
    operatorActivity().counter = -1;
    QTest::mouseClick(bearing, Qt::RightButton);
    EXPECT_TRUE(NavBearingList()->isVisible());
    EXPECT_FALSE(bearing->isChecked()) << "the right button does not work the bearing tool";
    EXPECT_EQ(operatorActivity().counter, 0);
    QTest::mouseClick(bearing, Qt::RightButton);
    EXPECT_FALSE(NavBearingList()->isVisible());
    // The left button still works the tool and leaves the list alone.
    QTest::mouseClick(bearing, Qt::LeftButton);
    EXPECT_TRUE(bearing->isChecked());
    EXPECT_FALSE(NavBearingList()->isVisible());
}

TEST_F(NavToolsWiringTest, ObservedBearingsGoToTheCalculatorsLopPageOrTheBearingList) {
    form->show();
    startUp(*form);
    SensorBearings* bearings = sensorLinks().bearings;
    ASSERT_NE(bearings, nullptr);
    // The calculator is still closed, so its bearing page cannot be showing and the bearing goes
    // to the list.
    EXPECT_FALSE(bearings->MarCalcBearingPageShown());
    // The observer's number is padded to two digits in the note, 7 giving "OBD 07", and the new
    // entry also brings up the list window.
    bearings->BrgListAddObservedBearing(3, 7, 45.0, 0.0);
    ASSERT_EQ(bearingList().records.size(), 1u);
    EXPECT_EQ(bearingList().records[0].note, "OBD 07");
    EXPECT_TRUE(NavBearingList()->isVisible());
    NavCalculator()->show();
    // Both conditions are needed for the page to count as shown: the calculator is open and
    // TabSheet2 is its current page.
    NavCalculator()->PageControl1->setCurrentWidget(NavCalculator()->TabSheet2);
    EXPECT_TRUE(bearings->MarCalcBearingPageShown());
    EXPECT_FALSE(NavBearingList()->isVisible()) << "the LOP page hides the bearing list";
    // The line needs a position to be laid from, so own ship is placed before the bearing arrives.
    overlayContext().in.own.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    bearings->MarCalcAddObservedBearing(8, "", 90.0, 0.0);
    // LopText counts the lines from 1 and slot() from 0, so both checks look at the same line.
    EXPECT_EQ(NavCalculator()->LopText(1), "OBD 08");
    EXPECT_FALSE(lopSlots().slot(0).empty());
}

TEST_F(NavToolsWiringTest, ALineOfPositionPlacedOnTheChartShowsTheValueOfWhereItEnds) {
    form->show();
    startUp(*form);
    TMarCalc& calc = *NavCalculator();
    calc.show();
    calc.PageControl1->setCurrentWidget(calc.TabSheet2);
    const GeoPoint light{deg2nrm(10.0), deg2nrm(59.0)};
    // The value is the bearing from the line's end to the light: seen from the west the light lies
    // at 090, not 270.
    const GeoPoint west{deg2nrm(9.9), deg2nrm(59.0)};
    // 0.01 degree of latitude is 0.6 minutes, hence 0.6 NM.
    const GeoPoint south{deg2nrm(10.0), deg2nrm(58.99)};
    struct Case {
        const char* what;
        int slot;
        GeoPoint end;
        const char* value;
    };
    // No chart drawing between the clicks: the value still follows the line's end.
    for (const Case& c : {Case{"bearing line laid west of the light", 0, west, " 090.0 \xB0"},
                          Case{"range circle through a point 0.6 NM south", 3, south, " 0.6 NM"}}) {
        SCOPED_TRACE(c.what);
        // Slot 0 takes a bearing line and slot 3 a range circle. The button arms the entry, and
        // LopEntryState then holds the slot number plus one.
        calc.btnLop[static_cast<std::size_t>(c.slot)]->click();
        ASSERT_EQ(lopSlots().LopEntryState, c.slot + 1);
        // A pick takes its place from CursorPos and not from the empty ChartClick, so the cursor
        // is put there before each step. The first pick sets the light, the second the end of the
        // line.
        chartInputState().CursorPos = light;
        ASSERT_TRUE(form->toolClicks().LopPickStep(ChartClick{}));
        chartInputState().CursorPos = c.end;
        ASSERT_TRUE(form->toolClicks().LopPickStep(ChartClick{}));
        EXPECT_EQ(calc.lop.c.rows[static_cast<std::size_t>(c.slot)].value, c.value);
        EXPECT_EQ(lopSlots().slot(c.slot).second, c.end);
    }
}

// Found 2026-12: Brg.1 "*" and a click on a light north-east of own ship read 180.0 deg, Rng.1 0.0 NM for a
// range of 2.1 NM, and a second click on the light left a line from the light to itself.
TEST_F(NavToolsWiringTest, ALineOfPositionFromAClickedObjectRunsToOwnShip) {
    form->show();
    startUp(*form);
    TMarCalc& calc = *NavCalculator();
    calc.show();
    calc.PageControl1->setCurrentWidget(calc.TabSheet2);
    const GeoPoint own{deg2nrm(10.0), deg2nrm(59.0)};
    GeoPoint light;
    // The direction is given in radians and the distance in nautical miles; 0 is the success
    // result. The light thus lies 2.1 NM north-east of own ship.
    ASSERT_EQ(RL_DirPosComputation(own, &light, 45.0 * M_PI / 180.0, 2.1), 0);
    struct Case {
        int slot;
        const char* value;
    };
    for (const Case& c : {Case{0, " 045.0 \xB0"}, Case{3, " 2.1 NM"}}) {
        SCOPED_TRACE(c.slot);
        // Own position is held both by the main window and by the overlay inputs; both are set, so
        // that they agree whichever one is read.
        mainWindowState().own.OwnShipPos = own;
        overlayContext().in.own.OwnShipPos = own;
        calc.btnLop[static_cast<std::size_t>(c.slot)]->click();
        // Unlike the test before, the cursor stays here for both picks, so the second one has no
        // new place to end the line at.
        chartInputState().CursorPos = light;
        ASSERT_TRUE(form->toolClicks().LopPickStep(ChartClick{}));
        // The cursor still on the light: the value is already that from own ship.
        FillNavToolInputs(overlayContext().in);
        // Read from own ship towards the light, which is 045; the opposite direction would give
        // 225.
        EXPECT_EQ(calc.lop.c.rows[static_cast<std::size_t>(c.slot)].value, c.value);
        // The second pick must keep the value already shown while it fixes own ship as the far
        // end.
        ASSERT_TRUE(form->toolClicks().LopPickStep(ChartClick{}));
        EXPECT_EQ(calc.lop.c.rows[static_cast<std::size_t>(c.slot)].value, c.value);
        EXPECT_EQ(lopSlots().slot(c.slot).anchor, light);
        EXPECT_EQ(lopSlots().slot(c.slot).second, own);
    }
}

TEST_F(NavToolsWiringTest, TheAutopilotsReportsShowThePanelAndTheConsoleTurnsItsKnob) {
    form->show();
    startUp(*form);
    SensorAutopilotUi* ap = sensorLinks().autopilot;
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->EstablishmentCode(), kEstablishmentCode) << "the main window's autopilot controls still answer";
    // Called through the interface the sentence parser uses. The window, the interface's own query
    // and the shared flag must then agree.
    ap->SetAutopilotWindowVisible(true);
    EXPECT_TRUE(NavAutopilotPanel()->isVisible());
    EXPECT_TRUE(ap->AutopilotWindowVisible());
    EXPECT_TRUE(navToolValues().autopilotPanelShown);
    // With the panel shown, the console key turns its knob by one position, and the course knob
    // then reports that it is turning.
    form->HandleConsoleKey(13, 0);
    EXPECT_EQ(NavAutopilotPanel()->KnobPosition(), 1);
    EXPECT_TRUE(ap->SetCourseKnobTurning());
    ap->SetAutopilotWindowVisible(false);
    EXPECT_FALSE(NavAutopilotPanel()->isVisible());
}

TEST_F(NavToolsWiringTest, ConningButtonsShowTheDockingPanelInItsFaces) {
    form->show();
    startUp(*form);
    QToolButton* conning = form->toolButton("ConningBtn");
    ASSERT_NE(conning, nullptr);
    // The left button opens the panel in its docking face; the right button below works the other
    // face of the same window.
    conning->click();
    ASSERT_TRUE(NavDockingForm()->isVisible());
    EXPECT_TRUE(NavDockingForm()->docking) << "the docking face first";
    // The other mouse button: the anchor-watch face.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(3, 3), conning->mapToGlobal(QPointF(3, 3)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(conning, &right);
    EXPECT_TRUE(NavDockingForm()->isVisible());
    EXPECT_FALSE(NavDockingForm()->docking);
    // The first right press changed the face of the open window; this one finds the anchor-watch
    // face already showing, so it closes the window and releases the button.
    QApplication::sendEvent(conning, &right);
    EXPECT_FALSE(NavDockingForm()->isVisible());
    EXPECT_FALSE(conning->isChecked());
}

TEST_F(NavToolsWiringTest, TheSecondRunsTheDockingStepAndTheSaveWritesTheBearingList) {
    form->show();
    startUp(*form);
    OwnShipState& s = ownShipState();
    // Set together with the speed and before the tick, so that the docking step finds a fresh
    // speed ahead of 2.0.
    s.groundSpeedLongFresh = 10;
    s.groundSpeedLong = 2.0;
    // One tick of the main window's timer; the docking step is not called directly, so the status
    // bit proves that the tick reaches it.
    form->iTimers1Timer3();
    EXPECT_NE(navToolValues().ConningStatusBits & 0x004, 0) << "ahead, from the docking panel's step";
    // One record gives the save something to write; the file is then looked for below the test's
    // own home folder.
    bearingList().Append(TBearings{});
    (void)SaveSettings(false);
    EXPECT_TRUE(home.exists("Log/bearings.csv"));
}

}  // namespace
}  // namespace orveld
