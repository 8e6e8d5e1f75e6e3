/*
 * Drives MessagePanel without a window: the tests call its methods and read the result from the
 * shared messagePanelState(). The seconds left live in mainWindowState().supervision, so second()
 * plays the once-a-second supervision and hands the panel the remaining time. Answers leave the
 * panel through a hook and are collected in a vector. Both shared states are reset before a test
 * builds its panel.
 */
#include "chartprogram/mainwindow/MessagePanel.h"

#include "chartprogram/mainwindow/MainWindowState.h"

#include <gtest/gtest.h>

#include <vector>

namespace orveld {
namespace {

class MessagePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMessagePanelStateForTesting();
        resetMainWindowStateForTesting();
        // -1 means that no countdown runs: second() then does nothing, and answering the panel
        // brings the value back here.
        mainWindowState().supervision.MessageCountdown = -1;
        hooks.SyncLinkExists = [] { return true; };
        hooks.AnswerUpdateRequest = [this](int a) { answers.push_back(a); };
        hooks.SyncUpdateButtonText = [] { return std::string("Update"); };
    }
    // The supervision's second: count down, update, and at 0 hide and expire.
    void second(MessagePanel& panel)
    {
        int& left = mainWindowState().supervision.MessageCountdown;
        if (left <= 0) return;
        // Counted down first, so that the panel is told the seconds still left; the step to 0
        // hides it and then expires it.
        --left;
        panel.UpdateMessageCountdown(left);
        if (left == 0) {
            panel.HideMessagePanel();
            panel.ExpireMessageCountdown();
        }
    }
    MessagePanelHooks hooks;
    std::vector<int> answers;
};

TEST_F(MessagePanelTest, SynchronizerOfferCountsDownAndExpiresAsLater)
{
    MessagePanel panel(hooks);
    panel.ShowMessagePanel("Chart update received", "Apply now?", 1, 120, true, 0, "Later", "Update");
    const MessagePanelState& p = messagePanelState();
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.Height, 73);
    EXPECT_EQ(p.ButtonWidth, 123);
    EXPECT_EQ(p.Button1Caption, "Update");
    // 120 - 59 leaves 61, so the caption is still plain; the next second reaches 60, where style 1
    // and the number begin.
    for (int i = 0; i < 59; ++i) second(panel);
    EXPECT_EQ(p.Button1Caption, "Update");
    EXPECT_EQ(p.Style, 0);
    second(panel);   // 60 left
    EXPECT_EQ(p.Style, 1);
    EXPECT_EQ(p.Button1Caption, "Update (60)");
    for (int i = 0; i < 50; ++i) second(panel);
    EXPECT_EQ(p.Style, 2);
    EXPECT_EQ(p.Button1Caption, "Update (10)");
    for (int i = 0; i < 10; ++i) second(panel);
    EXPECT_FALSE(p.Visible);
    // Nobody answered: the update is not applied.
    EXPECT_EQ(answers, std::vector<int>{0});
}

TEST_F(MessagePanelTest, ShownAgainTheCountdownContinues)
{
    MessagePanel panel(hooks);
    panel.ShowMessagePanel("Chart update received", "", 1, 120, true, 0, "", "Update");
    // A running countdown wins over the 120 passed again, and at 45, below the limit of 60, the
    // caption carries the number at once.
    mainWindowState().supervision.MessageCountdown = 45;
    panel.ShowMessagePanel("Chart update received", "", 1, 120, true, 0, "", "Update");
    EXPECT_EQ(mainWindowState().supervision.MessageCountdown, 45);
    EXPECT_EQ(messagePanelState().Button1Caption, "Update (45)");
    panel.Button1Click();
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(mainWindowState().supervision.MessageCountdown, -1);
}

TEST_F(MessagePanelTest, OneLineOneButtonIsFortyOneHighAndStylesAreLimited)
{
    MessagePanel panel(hooks);
    panel.ShowMessagePanel("Charts found", "", 3, -1, false, 0, "", "Load");
    const MessagePanelState& p = messagePanelState();
    EXPECT_EQ(p.Height, 41);
    EXPECT_FALSE(p.Button2Visible);
    EXPECT_FALSE(p.Line2Visible);
    EXPECT_EQ(p.ButtonWidth, 91);
    // 5 lies above the highest style and ends as 2; -1 leaves that 2 standing.
    panel.SetMessagePanelStyle(5);
    EXPECT_EQ(p.Style, 2);
    panel.SetMessagePanelStyle(-1);
    EXPECT_EQ(p.Style, 2);
    panel.SetMessagePanelStyle(0);
    EXPECT_EQ(p.Style, 0);
}

}  // namespace
}  // namespace orveld
