/*
 * Keeps the notice as a shared record and leaves the drawing and the follow-up work to hooks.
 * Showing fills the record and then calls the hooks that draw it; the button handlers hide the
 * panel and pass the answer on according to the record's Kind. Hiding therefore must not clear
 * Kind, because it is read afterwards. The seconds left are kept outside the record, in the
 * supervision state, where -1 means that no countdown runs.
 */
#include "chartprogram/mainwindow/MessagePanel.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/mainwindow/MainWindowState.h"

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

// "Update now" with 45 becomes "Update now (45)".
std::string withSeconds(const std::string& text, int seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " (%d)", seconds);
    return text + buf;
}

}  // namespace

MessagePanelState& messagePanelState()
{
    static MessagePanelState state;
    return state;
}

void resetMessagePanelStateForTesting() { messagePanelState() = MessagePanelState{}; }

void MessagePanel::ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int countdown, bool centred,
                                    int style, const std::string& button2Text, const std::string& button1Text)
{
    MessagePanelState& p = messagePanelState();
    int& left = mainWindowState().supervision.MessageCountdown;
    try {
        p.Kind = kind;
        p.Button1Text = button1Text;
        if (kind == 1) {
            // A kind 1 offer may be shown again while it is counting. Only a value below 0 starts
            // the countdown, so a repeat cannot lengthen the wait: with 45 left and a countdown of
            // 120 passed in, 45 stays and is shown in the caption. With 90 left the caption has no
            // seconds.
            if (left < 0) {
                SetMessagePanelStyle(style);
                left = countdown;
                p.Button1Caption = button1Text;
            } else if (left >= 60) {
                p.Button1Caption = button1Text;
            } else {
                p.Button1Caption = withSeconds(button1Text, left);
            }
            // Wider to make room for the seconds, growing to the left: 368 + 123 and 400 + 91 both
            // put the right edge at 491.
            p.ButtonWidth = 123;
            p.ButtonLeft = 368;
        } else {
            SetMessagePanelStyle(style);
            // The other kinds start their countdown anew at each call.
            left = countdown;
            p.ButtonWidth = 91;
            p.ButtonLeft = 400;
            p.Button1Caption = button1Text;
        }
        p.Line1 = line1;
        p.Line2 = line2;
        p.Button2Caption = button2Text;
        p.Button1Visible = !button1Text.empty();
        p.Button2Visible = !button2Text.empty();
        p.Line2Visible = !line2.empty();
        p.Centred = centred;
        if (p.Line2Visible || p.Button2Visible) {
            p.Height = 73;
            p.Line1Top = 12;
            p.Line2Top = 38;
            p.Button1Top = 8;
            p.Button2Top = 40;
        } else {
            // One row only: the tops of the second row, 46 and 56, lie below the height of 41.
            p.Height = 41;
            p.Line1Top = 9;
            p.Line2Top = 46;
            p.Button1Top = 8;
            p.Button2Top = 56;
        }
        const int mainLeft = m_hooks.MainPanelLeft ? m_hooks.MainPanelLeft() : 0;
        const int bar = m_hooks.ToolBar2Width ? m_hooks.ToolBar2Width() : 0;
        // Centres the panel in the width left over by the tool bar. A main panel left of 1200 and
        // a bar of 200 give 500 - 250 = 250.
        p.Left = (mainLeft - bar) / 2 - p.Width / 2;
        p.Visible = true;
        // The record must be complete by now, since the hook draws from it.
        call(m_hooks.Show);
        call(m_hooks.LayoutPanels);
    } catch (...) {
        // Left as far as it got: a notice is never worth a broken main loop.
    }
}

void MessagePanel::SetMessagePanelStyle(int style)
{
    MessagePanelState& p = messagePanelState();
    // -1 keeps the present style. Other values are limited to 0..2, so 5 becomes 2.
    if (style != -1) p.Style = style;
    p.Style = std::clamp(p.Style, 0, 2);
    call(m_hooks.ApplyStyle, p.Style);
}

void MessagePanel::HideMessagePanel()
{
    // Below 0 again, so that the next kind 1 offer starts a fresh countdown.
    mainWindowState().supervision.MessageCountdown = -1;
    messagePanelState().Visible = false;
    call(m_hooks.Hide);
}

bool MessagePanel::IsMessagePanelVisible() const { return messagePanelState().Visible; }

void MessagePanel::UpdateMessageCountdown(int seconds)
{
    MessagePanelState& p = messagePanelState();
    if (p.Kind != 1 || seconds > 60) return;
    // The style changes on exactly 60 and 10, so the caller has to report these seconds; a skipped
    // value leaves the old style.
    if (seconds == 60) SetMessagePanelStyle(1);
    if (seconds == 10) SetMessagePanelStyle(2);
    // Built from the plain text each time; adding to Button1Caption would pile up the seconds.
    const std::string text = m_hooks.SyncUpdateButtonText ? m_hooks.SyncUpdateButtonText() : p.Button1Text;
    p.Button1Caption = withSeconds(text, seconds);
    call(m_hooks.Show);
}

void MessagePanel::ExpireMessageCountdown()
{
    // Nobody answered: a chart update waits for the operator, charts found wait for the next offer.
    const int kind = messagePanelState().Kind;
    // For kind 3 this only hides the panel, as Button2Click sends an answer for kind 1 alone.
    if (kind == 1 || kind == 3) Button2Click();
}

void MessagePanel::Button1Click()
{
    try {
        // Hidden before the hooks run, so a notice shown by one of them is not taken away again.
        HideMessagePanel();
        switch (messagePanelState().Kind) {
        case 1:
            if (m_hooks.SyncLinkExists && m_hooks.SyncLinkExists()) call(m_hooks.AnswerUpdateRequest, 1);
            break;
        case 2:
            if (m_hooks.RoutingWindowExists && m_hooks.RoutingWindowExists()) call(m_hooks.ActivateImportedRoute);
            break;
        case 3:
            // The synchronizer link goes first; the loader is used only without a link, and only
            // when its folders exist.
            if (m_hooks.SyncLinkExists && m_hooks.SyncLinkExists()) call(m_hooks.RequestChartWork, 5);
            else if (m_hooks.LoaderExists && m_hooks.LoaderExists() && m_hooks.ChartLoadFoldersExist && m_hooks.ChartLoadFoldersExist())
                call(m_hooks.AutoLoadCharts);
            break;
        default: break;
        }
    } catch (...) {
    }
}

void MessagePanel::Button2Click()
{
    try {
        HideMessagePanel();
        if (messagePanelState().Kind == 1 && m_hooks.SyncLinkExists && m_hooks.SyncLinkExists()) call(m_hooks.AnswerUpdateRequest, 0);
    } catch (...) {
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::MessagePanelHooks)
