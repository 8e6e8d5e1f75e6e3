// The main window's side of the presentation-settings windows: PresentationHost answered from TForm1
// (its size and chart panel, the display selection, the "More" and legend buttons, the chart settings
// flags, the chart manager and the main chart view's highlight). TForm1 owns one and installs it for its
// lifetime.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   MainWindowPresentation presentation(form);
//   setPresentationHost(&presentation);
#pragma once

#include "chartprogram/common/PresentationInterfaces.h"

namespace orveld {

class TForm1;

class MainWindowPresentation final : public PresentationHost {
public:
    explicit MainWindowPresentation(TForm1& form) : m_form(form) {}

    bool MainWindowExists() const override { return true; }
    int MainWindowHeight() const override;
    int MainWindowWidth() const override;
    int MapPanelWidth() const override;
    // No data panel in this build: its left edge is the chart area's right edge.
    int MainPanelLeft() const override;
    bool MainPanelVisible() const override { return false; }
    int MainPanelWidth() const override { return 0; }
    int ToolBar2Width() const override { return 0; }
    bool SideToolBarMode() const override { return false; }

    int ChartDisplayCategory() const override;
    bool UserSet1Selected() const override;
    bool UserSet2Selected() const override;
    bool ChartMoreDown() const override;
    void ReleaseChartMore() override;
    void SetLegendButtonUp() override;

    void SetClassOverridesPending() override;
    void SetChartSettingsDelay(int ticks) override;
    void RequestChartRedraw() override;
    bool MonitorVideoSwitched() const override;
    void RestoreMonitorVideoInput() override;
    void FormKeyDown(int key, int modifiers) override;
    void ReportOperatorActivity(int value) override;

    MapManager* ChartManager() const override;
    void ClearChartHighlight() override;
    void HighlightChartObject(const std::array<std::uint8_t, 16>& objectId) override;

private:
    TForm1& m_form;
};

}  // namespace orveld
