// The console keys' functions in the whole program: the next tool page (16), the route editor shown and hidden
// (19, only with a route), the position mark (20, only under way) and the functions stored for F1 and F2
// (codes 12 and 13), chosen on the F1/F2 panel.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/SettingsTabWidgets.h"
#include "chartprogram/mainwindow/SettingsTabs.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "platform/geodesy/Geodesy.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/WpDlgModel.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

class ConsoleFunctionsProgramTest : public ProgramWindowsTest {
protected:
    void resetSubsystemState() override {
        resetImportedObjectsForTesting();
        resetUserDataBackupForTesting();
        resetWpDlgModelForTesting();
    }
};

// Found 2026-12: the tool page, route editor and stored F1/F2 functions of the console did nothing.
TEST_F(ConsoleFunctionsProgramTest, ToolPagesRouteEditorAndTheStoredFunctionKeys) {
    startUp(*form);
    QTabWidget* pages = form->PageControl;
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->count(), 2);
    pages->setCurrentIndex(0);
    form->ExecuteConsoleFunction(16);
    EXPECT_EQ(pages->currentIndex(), 1);

    // 19: nothing without a route; with one the route editor comes and goes.
    QWidget* editor = QtLanguageTargets::window("TWpDlg");
    ASSERT_NE(editor, nullptr);
    form->ExecuteConsoleFunction(19);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_NE(importRoute({"5930.000,N,01030.000,E", "5940.000,N,01030.000,E"}), nullptr);
    form->ExecuteConsoleFunction(19);
    EXPECT_TRUE(editor->isVisible());
    form->ExecuteConsoleFunction(19);
    EXPECT_FALSE(editor->isVisible());

    // F1 on the F1/F2 panel: "Next menu Page"; the console key of F1 (code 12) then runs it.
    SettingsTabWidgets* tabs = form->settingsTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->ShowFunctionKeyPanel();
    EXPECT_TRUE(tabs->pnF1F2->isVisible());
    EXPECT_TRUE(tabs->rbF1->isChecked());
    tabs->cbF1F2->setCurrentIndex(16);
    emit tabs->cbF1F2->activated(16);
    EXPECT_EQ(StoredConsoleFunction(1), 16);
    EXPECT_EQ(StoredConsoleFunction(2), 0);
    pages->setCurrentIndex(0);
    form->HandleConsoleKey(12, 0);
    EXPECT_EQ(pages->currentIndex(), 1);
    // F2 keeps its own choice.
    tabs->rbF2->setChecked(true);
    EXPECT_EQ(tabs->cbF1F2->currentIndex(), 0);
}

// Function 20 sets an event mark at own ship, only under way (from 0.2 kn): the console's key reaches
// the mark bars through the program's wiring.
TEST_F(ConsoleFunctionsProgramTest, EventMarkAtOwnShipOnlyUnderWay) {
    startUp(*form);
    MainWindowState& w = mainWindowState();
    w.own.OwnShipPos = GeoPoint{deg2nrm(10.5), deg2nrm(59.5)};
    w.PositionValid = true;
    symbolLineBars().state.symbolButtonsDown = false;
    ownShipState().speedInUse = 0.1;
    form->ExecuteConsoleFunction(20);
    EXPECT_FALSE(symbolLineBars().state.symbolButtonsDown) << "a mark was set at 0.1 kn";
    ownShipState().speedInUse = 5.0;
    form->ExecuteConsoleFunction(20);
    EXPECT_TRUE(symbolLineBars().state.symbolButtonsDown) << "no mark was set under way";
}

}  // namespace
}  // namespace orveld
