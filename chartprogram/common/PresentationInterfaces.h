// What the presentation-settings windows (viewing groups dialog, chart legend, INT-1 dictionary,
// zone-of-confidence table) need of the main window: its size and panels, the display selection, the
// buttons they release, the flags through which they ask it for work, and the chart manager and main chart
// view they read or highlight on. The main window implements it and installs it with
// setPresentationHost(); every method has a harmless default (no main window), so tests override only what
// they check.
//
// Thread safety: main (GUI) thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   struct FakeMain : orveld::PresentationHost { int ChartDisplayCategory() const override { return 1; } };
//   FakeMain main;  orveld::setPresentationHost(&main);
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

class MapManager;

class PresentationHost {
public:
    virtual ~PresentationHost() = default;

    // False while there is no main window: the windows then skip what needs it.
    [[nodiscard]] virtual bool MainWindowExists() const { return false; }

    // --- sizes and panels (pixels)
    [[nodiscard]] virtual int MainWindowHeight() const { return 0; }
    [[nodiscard]] virtual int MainWindowWidth() const { return 0; }
    // The chart panel (MapPanel) and its width.
    [[nodiscard]] virtual int MapPanelWidth() const { return 0; }
    // The right-hand data panel (MainPanel).
    [[nodiscard]] virtual int MainPanelLeft() const { return 0; }
    [[nodiscard]] virtual bool MainPanelVisible() const { return false; }
    [[nodiscard]] virtual int MainPanelWidth() const { return 0; }
    // The side tool bar (ToolBar2) and whether the main window shows it instead of the top tool bar.
    [[nodiscard]] virtual int ToolBar2Width() const { return 0; }
    [[nodiscard]] virtual bool SideToolBarMode() const { return false; }

    // --- display selection
    // ChartDisplayCategory: 0 base, 1 standard, 2 other (the user display sets).
    [[nodiscard]] virtual int ChartDisplayCategory() const { return 0; }
    // Whether the user display set buttons "1" (rbFull1) and "2" (rbFull2) are selected.
    [[nodiscard]] virtual bool UserSet1Selected() const { return false; }
    [[nodiscard]] virtual bool UserSet2Selected() const { return false; }

    // --- buttons
    // The "More" button (btnChartMore) that stays down while the viewing groups dialog is shown.
    [[nodiscard]] virtual bool ChartMoreDown() const { return false; }
    virtual void ReleaseChartMore() {}
    // The legend button "?" (btnLegend), set up whenever the legend is hidden.
    virtual void SetLegendButtonUp() {}

    // --- work asked of the main window
    // ClassOverridesPending: the next ApplyChartSettings hands the current stored set to the main chart view.
    virtual void SetClassOverridesPending() {}
    // ChartSettingsDelay: supervision ticks (1 s) until the chart settings are applied again.
    virtual void SetChartSettingsDelay(int ticks) {}
    // ChartRedrawRequested: the next 100 ms tick redraws the chart and its overlays.
    virtual void RequestChartRedraw() {}
    // The display monitor shows another video input (MonitorVideoSwitched); restoring selects this computer.
    [[nodiscard]] virtual bool MonitorVideoSwitched() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    // The main window's key handler for a key another window did not take (Qt key code and modifiers).
    virtual void FormKeyDown(int key, int modifiers) {}
    // The operator is at the console (the watch alarm's activity counter; the windows pass 0).
    virtual void ReportOperatorActivity(int value) {}

    // --- chart
    // The single chart manager; null before the start-up created it.
    [[nodiscard]] virtual MapManager* ChartManager() const { return nullptr; }
    // The main chart view's highlight: cleared (no redraw), or set to an object id (no redraw).
    virtual void ClearChartHighlight() {}
    virtual void HighlightChartObject(const std::array<std::uint8_t, 16>& objectId) {}
};

// The installed host; a do-nothing host when none is installed.
[[nodiscard]] PresentationHost& presentationHost();
void setPresentationHost(PresentationHost* host);

}  // namespace orveld
