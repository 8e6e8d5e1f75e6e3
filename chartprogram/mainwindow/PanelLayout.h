// PanelLayout: the main window has no layout manager for its floating parts. Whenever a panel or a window of
// another part is shown, hidden or resized, the caller runs LayoutPanels, which puts every floating panel and
// docked window at its place by fixed rules from scratch: a top band under the horizontal tool bar, a left
// column beside the tool bars, a right column against the data panel and stacks that grow upwards from the
// bottom of the chart. ArrangeDataPanels stacks the data panels inside the data panel MainPanel;
// KeepFormInChartArea pulls a stray window back into the chart area.
//
// Every panel and window is reached by its form name through IToolWindow; a name that is not registered is a
// window that does not exist (it is skipped). PanelBox is a plain IToolWindow (tests, panels of the main
// window that the caller copies in and out).
//
// Thread safety: main thread only.
//
// Example:
//   PanelLayout layout;
//   layout.Register("RouteBar", &routeBarWindow);
//   layout.LayoutPanels();
#pragma once

#include <QtCore/QRect>

#include <map>
#include <string>

namespace orveld {

// One panel or window of the main window or of another part, as the layout sees it.
class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    [[nodiscard]] virtual bool Visible() const = 0;
    [[nodiscard]] virtual QRect Geometry() const = 0;   // screen pixels
    virtual void SetGeometry(const QRect& rect) = 0;
    // Only the data panels are shown and hidden by the layout.
    virtual void SetVisible(bool on) = 0;
};

class PanelBox final : public IToolWindow {
public:
    PanelBox() = default;
    PanelBox(int left, int top, int width, int height, bool visible = true) : rect(left, top, width, height), visible(visible) {}
    [[nodiscard]] bool Visible() const override { return visible; }
    [[nodiscard]] QRect Geometry() const override { return rect; }
    void SetGeometry(const QRect& r) override { rect = r; }
    void SetVisible(bool on) override { visible = on; }
    QRect rect;
    bool visible = false;
};

struct PanelLayoutState {
    bool TimerEnabled = false;           // iTimers1 timer 1 runs (start-up done)
    bool VerticalToolBar = false;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int MainWindowWidth = 0;
    int MainWindowHeight = 0;
    bool SwRoutingRequestPage = false;   // TSWRoutingDlg::IsRequestPageActive
    bool MarCalcFirstPage = false;       // MarCalc's PageControl1 shows TabSheet1
    bool WeatherGraph = false;           // the weather window shows its graph
    bool WeatherPageButtonDown = false;  // sbtTimeline, sbtAlarms, sbtData, sbtLegend or sbtUnits down
    // Results.
    QPoint WindowCentre;
    bool OverviewFitPending = false;
};

// What ArrangeDataPanels reads of the sensors (SensorTimeouts slots 2..6 and 13).
struct DataPanelSensors {
    bool wind = false;   // slot 13 delivers
    bool drift = false;  // COG (2 or 3), heading (4 or 5) and log (6) deliver
    bool planningStation = false;   // the planning application (RidEzevuzu) is installed
};

class PanelLayout {
public:
    void Register(const std::string& name, IToolWindow* window) { m_windows[name] = window; }
    void Unregister(const std::string& name) { m_windows.erase(name); }
    [[nodiscard]] IToolWindow* Find(const std::string& name) const;

    PanelLayoutState& state() { return m_state; }

    void LayoutPanels();
    // type 0 arranges only; 1, 2, 3 first show the large depth, wind or drift panel.
    void ArrangeDataPanels(int type, const DataPanelSensors& sensors);
    void KeepFormInChartArea(const std::string& name);

private:
    [[nodiscard]] bool visible(const std::string& name) const;
    [[nodiscard]] bool exists(const std::string& name) const { return Find(name) != nullptr; }
    [[nodiscard]] QRect rect(const std::string& name) const;
    void setLeft(const std::string& name, int left);
    void setTop(const std::string& name, int top);
    void setWidth(const std::string& name, int width);
    void setHeight(const std::string& name, int height);
    void setVisible(const std::string& name, bool on);

    std::map<std::string, IToolWindow*> m_windows;
    PanelLayoutState m_state;
};

}  // namespace orveld
