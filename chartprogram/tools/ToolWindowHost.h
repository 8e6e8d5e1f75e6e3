// ToolWindowHost: what the navigation tool windows (calculator, bearing list, docking and autopilot
// panels) need of the main window as windows: operator activity, the display monitor's video input, the
// main window's and chart area's rectangles for placing and keeping them, the panel layout, the colour
// scheme and the main window's own key handling. The main window implements it
// (mainwindow/NavToolsWiring.cpp); tests use a fake.
//
// Rectangles are global (screen) coordinates.
//
// Thread safety: main thread only.
#pragma once

#include <QtCore/QRect>

class QKeyEvent;

namespace orveld {

class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;
    virtual void ReportOperatorActivity() = 0;
    // The display monitor shows another video input; a key then only brings the computer's input back.
    [[nodiscard]] virtual bool MonitorVideoSwitched() const = 0;
    virtual void RestoreMonitorVideoInput() = 0;
    [[nodiscard]] virtual QRect MainWindowRect() const = 0;
    [[nodiscard]] virtual QRect ChartAreaRect() const = 0;
    // The right-hand data panel's left edge; -1 while it is hidden.
    [[nodiscard]] virtual int MainPanelLeft() const = 0;
    // The bottom line the main window keeps for docked panels.
    [[nodiscard]] virtual int DockedBottom() const = 0;
    virtual void LayoutPanels() = 0;
    // 0 day, 1 dusk, 2 night.
    [[nodiscard]] virtual int ColourScheme() const = 0;
    // A key the docking panel does not take goes to the main window's key handling.
    virtual void ForwardKey(QKeyEvent* event) = 0;
    // The chart window repainted after a panel was dragged over it.
    virtual void RepaintChart() = 0;
    // The chart's overlays recomposed (and the chart layer redrawn) on the next tick.
    virtual void RequestChartRedraw() = 0;
};

}  // namespace orveld
