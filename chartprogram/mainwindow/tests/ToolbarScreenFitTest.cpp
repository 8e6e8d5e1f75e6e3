// The tool bars fitted to the window at the session's start: a large window keeps every button and the
// hide box free, a small one drops the extra buttons and checks the hide box. The window's first size
// (before it is shown at its real size) decides nothing.
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace mainwindowtest;

class ToolbarScreenFitTest : public ProgramWindowsTest {
protected:
    // The horizontal bar is the one the start-up fits on the test screen.
    QToolButton* extra(const char* name) {
        const bool vertical = mainWindowState().VerticalToolBar;
        return form->toolButton(vertical ? std::string(name) + "2" : std::string(name));
    }
};

TEST_F(ToolbarScreenFitTest, ALargeWindowKeepsTheExtraButtonsAndTheHideBoxFree) {
    // A small first size, as a window has before it is shown maximised, then the real one.
    form->resize(800, 560);
    form->show();
    form->resize(1920, 1080);
    startUp(*form);
    for (const char* name : {"UserBtn", "ConningBtn", "EventMarkBtn"}) {
        ASSERT_NE(extra(name), nullptr) << name;
        EXPECT_FALSE(extra(name)->isHidden()) << name;
    }
    EXPECT_FALSE(form->ckHide->isChecked());
    EXPECT_FALSE(form->ckHide2->isChecked());
}

TEST_F(ToolbarScreenFitTest, ASmallScreenDropsTheExtraButtonsAndChecksTheHideBox) {
    form->show();
    startUp(*form);
    // The tool bars fitted again as the start-up does, on a screen of 1000 x 560.
    MainWindowState& w = mainWindowState();
    w.ScreenWidth = 1000;
    w.ScreenHeight = 560;
    form->showNormal();
    form->resize(1000, 560);
    form->AdaptToolbarsToScreen(true);
    if (!w.VerticalToolBar) {
        EXPECT_TRUE(extra("UserBtn")->isHidden());
        EXPECT_TRUE(form->ckHide->isChecked());
        EXPECT_TRUE(form->ckHide->isHidden());
    }
    EXPECT_TRUE(form->toolButton("UserBtn2")->isHidden());
}

}  // namespace
}  // namespace orveld
