// MessagePanel: the non-modal notice in the upper middle of the chart (PanelMessage) with one or two lines and
// up to two buttons. It asks about offers that must not block the chart - a chart update received by the
// synchronizer (kind 1), an imported weather-routing route (kind 2), charts found for loading (kind 3) - and
// can count down and answer by itself. A chart update is applied only on the operator's answer: an expired
// countdown answers "Later" (for the synchronizer's offer as for the chart-loading offer).
//
// The supervision counts mainWindowState().supervision.MessageCountdown down and calls
// UpdateMessageCountdown and, at 0, HideMessagePanel and ExpireMessageCountdown.
//
// Thread safety: main thread only. Ownership: one program-wide record (messagePanelState(), reset by
// resetMessagePanelStateForTesting()).
//
// Example:
//   panel.ShowMessagePanel("Chart update received", "", 1, 120, true, 0, "Later", "Update now");
#pragma once

#include "chartprogram/common/HookSet.h"
#include <functional>
#include <string>

namespace orveld {

struct MessagePanelState {
    bool Visible = false;
    int Kind = 0;
    int Style = 0;               // 0 normal, 1 UiColourSet entry 10, 2 entry 12
    std::string Line1, Line2;
    bool Line2Visible = false;
    bool Centred = false;
    std::string Button1Caption, Button2Caption;
    bool Button1Visible = false, Button2Visible = false;
    int ButtonWidth = 91, ButtonLeft = 400;
    int Height = 41;
    int Line1Top = 9, Line2Top = 46, Button1Top = 8, Button2Top = 56;
    int Left = 0;
    int Width = 500;
    std::string Button1Text;     // the caption without the seconds
};
[[nodiscard]] MessagePanelState& messagePanelState();
void resetMessagePanelStateForTesting();

struct MessagePanelHooks : HookSet<MessagePanelHooks> {
    std::function<int()> MainPanelLeft;
    std::function<int()> ToolBar2Width;          // 0 when hidden
    std::function<void()> LayoutPanels;
    std::function<void(int style)> ApplyStyle;
    std::function<void()> Show;                   // shows the panel with the state's texts and sizes
    std::function<void()> Hide;
    std::function<bool()> SyncLinkExists;
    std::function<void(int answer)> AnswerUpdateRequest;   // 1 now, 0 later
    std::function<void(int work)> RequestChartWork;
    std::function<bool()> RoutingWindowExists;
    std::function<void()> ActivateImportedRoute;
    std::function<bool()> LoaderExists;
    std::function<bool()> ChartLoadFoldersExist;
    std::function<void()> AutoLoadCharts;
    std::function<std::string()> SyncUpdateButtonText;
};

class MessagePanel {
public:
    explicit MessagePanel(MessagePanelHooks hooks) : m_hooks(std::move(hooks)) {}
    MessagePanelHooks& hooks() { return m_hooks; }

    void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int countdown, bool centred, int style,
                          const std::string& button2Text, const std::string& button1Text);
    void SetMessagePanelStyle(int style);
    void HideMessagePanel();
    [[nodiscard]] bool IsMessagePanelVisible() const;
    void UpdateMessageCountdown(int seconds);
    void ExpireMessageCountdown();
    void Button1Click();
    void Button2Click();

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    MessagePanelHooks m_hooks;
};

}  // namespace orveld
