// What the routing window asks of the main window: its message panel, panel layout and chart redraws, the
// two route time markers the chart draws, the weather window (never shown together with the routing
// window), the routing tool button, the current route, the ship's time, the monitor's video input and the
// save dialog. The main window's RoutingWiring implements it; tests plug in a fake.
//
// Thread safety: main thread only.
//
//     class FakeWindowHost : public orveld::RoutingWindowHost { ... };
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/routing/RoutingExport.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orveld {

class RoutingWindowHost {
public:
    virtual ~RoutingWindowHost() = default;

    [[nodiscard]] virtual bool MainWindowExists() const = 0;
    // An information message (kind 0, "OK" only, left-aligned) for the given seconds.
    virtual void ShowInfoPanel(const std::string& line1, const std::string& line2, int seconds) = 0;
    // The main window places its docked windows (the routing window among them) anew.
    virtual void LayoutPanels() = 0;
    // The next chart tick redraws the overlays.
    virtual void RequestChartRedraw() = 0;
    // Recomposes the chart overlays at once.
    virtual void RefreshDisplay(bool full) = 0;
    // A monitored (1) or alternative (2) route is loaded.
    [[nodiscard]] virtual bool RouteLoaded(int buffer) const = 0;
    // The route time marker of slot 1 or 2.
    virtual void SetRoutingMark(int slot, bool shown, const GeoPoint& position) = 0;
    [[nodiscard]] virtual bool WeatherWindowVisible() const = 0;
    // Raises the weather tool button and hides the weather window.
    virtual void CloseWeatherWindow() = 0;
    // The routing tool button shown pressed or raised.
    virtual void SetRoutingButtonDown(bool down) = 0;
    // The route buffer the route buttons selected; null when there is none.
    [[nodiscard]] virtual const R_typ* CurrentRoute() const = 0;
    // The ship's date-time (days since 30 December 1899).
    [[nodiscard]] virtual double Now() const = 0;
    // A display monitor shows another video input; restoring it.
    [[nodiscard]] virtual bool VideoSwitched() const = 0;
    virtual void RestoreMonitorVideoInput() = 0;
    // Runs a save dialog: the chosen file, none when cancelled.
    virtual std::optional<std::filesystem::path> ChooseSaveFile(const RoutingSaveDialog& dialog) = 0;
};

}  // namespace orveld
