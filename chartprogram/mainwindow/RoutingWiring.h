// The weather-routing part of the main window: it makes the "SeaWare Routing" window with the main window
// (the window makes the routing manager and reads "SWRouting.ini"), owns the receive poll that the 10 s tick
// runs, answers the poll's questions through the message panel, loads an imported route into a route buffer
// on "Yes", and is the window's way to the main window: message panel, panel layout, chart redraws, the
// route time markers and the routing legs the chart draws, the weather window and the routing tool button.
//
// Thread safety: main thread only. Ownership: TForm1 owns the one object; routingWiring() finds it.
//
//     if (RoutingWiring* w = routingWiring()) w->PollRoutingFolder();
#pragma once

#include "chartprogram/common/RoutingHost.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/routing/RoutingReceiver.h"
#include "chartprogram/routing/RoutingWindowHost.h"
#include "chartprogram/routing/SWRoutingSettings.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace orveld {

class TForm1;
class TSWRoutingDlg;

class RoutingWiring final : public RoutingHost, public RoutingWindowHost {
public:
    explicit RoutingWiring(TForm1& form);
    ~RoutingWiring() override;
    RoutingWiring(const RoutingWiring&) = delete;
    RoutingWiring& operator=(const RoutingWiring&) = delete;

    void PollRoutingFolder();
    void ActivateImportedRoute() { m_receiver.ActivateImportedRoute(); }
    [[nodiscard]] RoutingReceiver& receiver() { return m_receiver; }
    [[nodiscard]] SWRoutingSettings settings() const;
    // The exchange folder the window resolved (demo folder, standard folder or the configured one).
    [[nodiscard]] std::filesystem::path VoduduFolder() const;
    [[nodiscard]] TSWRoutingDlg* window() const { return m_window.get(); }

    // What the route bar, the panel layout and the chart ask of weather routing.
    [[nodiscard]] bool Ready() const;            // manager and window exist and routing is enabled
    [[nodiscard]] bool HasResult(int slot) const;
    [[nodiscard]] bool Shows() const;
    [[nodiscard]] bool RequestPageActive() const;
    // The routing tool button: hides the window, or shows the tables (a result) or the request page.
    void ShowWindow(bool visible, bool tablePage);
    void SwapRouteResults();
    void HideWindow();
    [[nodiscard]] bool ResultShown() const;      // the chart draws the routing legs
    [[nodiscard]] std::vector<WeatherLegPoint> Slot(int slot) const;

    // RoutingHost and RoutingWindowHost.
    [[nodiscard]] bool MainWindowExists() const override { return true; }
    [[nodiscard]] bool IsMessagePanelVisible() const override;
    void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int seconds,
                          const std::string& button2, const std::string& button1) override;
    [[nodiscard]] RouteEditorDefaults RouteDefaults() const override;
    bool ImportRouteFile(const std::filesystem::path& lstFile) override;
    [[nodiscard]] std::uint32_t RouteBufferId(int buffer) const override;
    void LoadImportedRoute(int buffer, std::uint32_t id, const std::string& name) override;
    void ShowRouteResult(int slot) override;

    // RoutingWindowHost.
    void ShowInfoPanel(const std::string& line1, const std::string& line2, int seconds) override;
    void LayoutPanels() override;
    void RequestChartRedraw() override;
    void RefreshDisplay(bool full) override;
    [[nodiscard]] bool RouteLoaded(int buffer) const override;
    void SetRoutingMark(int slot, bool shown, const GeoPoint& position) override;
    [[nodiscard]] bool WeatherWindowVisible() const override;
    void CloseWeatherWindow() override;
    void SetRoutingButtonDown(bool down) override;
    [[nodiscard]] const R_typ* CurrentRoute() const override;
    [[nodiscard]] double Now() const override;
    [[nodiscard]] bool VideoSwitched() const override;
    void RestoreMonitorVideoInput() override;
    std::optional<std::filesystem::path> ChooseSaveFile(const RoutingSaveDialog& dialog) override;

private:
    // The overlays' view of the window: manager present, window shown, which slot it shows.
    void syncOverlayState() const;

    TForm1& m_form;
    RoutingReceiver m_receiver{*this};
    std::unique_ptr<TSWRoutingDlg> m_window;
};

// The main window's routing part; null while there is none.
[[nodiscard]] RoutingWiring* routingWiring();

}  // namespace orveld
