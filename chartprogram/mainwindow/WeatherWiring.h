// WeatherWiring: the main window's side of the weather overlay and its window. It gives the weather buttons
// their work (the time offset of the ship's time zone, then the weather window TWeatherDlg2 shown or hidden),
// is the window's host (the weather manager, ship's time, the panel layout, route departures and timed
// points from the route timing) and answers the overlay composition (is the overlay on, the read-out mode,
// what is under the cursor, the weather along routes 1 and 2) and the route editor (WeatherRouteWindow).
//
// The window is created by the program's form list (CreateWindow); where none was created (a main window on
// its own, as in tests) the wiring makes its own at the first showing.
//
// The window's data page lists the download manager's forecasts and loads them, and orders new ones: the
// chart's two area frames are areaSelections[0] (the model coverage) and [1] (the download area); every
// view change hands the visible area to the request set-up page (DownloadAreaFromView), and the chart's
// area pick reaches it through PickedDownloadArea and MapAreaPicked.
//
// Thread safety: main (GUI) thread. The manager is not owned and must outlive the wiring's use of it; the
// load's notice reaches the wiring only while the manager lives (it is posted through the manager).
//
// Example:
//   WeatherWiring wiring([this] { return m_weather.get(); }, [] { requestFlags().OverlayRedrawRequest = true; });
//   wiring.installButtonHooks(overlayHooks, [] { return settingsImage().get(SettingsFields::time_zone); });
//   overlayContext().weather = &wiring;
//   setWeatherRouteWindow(&wiring);
#pragma once

#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/weather/Dlgweather2.h"
#include "chartprogram/weatherdownload/WeatherDLManager.h"

#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

class WeatherManager2;
struct OverlayButtonsHooks;
struct TWValue;

// The cursor read-out's entries as the overlay composition draws them: the short name, the value text and,
// for the detailed form and the cyclone box, the display text.
[[nodiscard]] std::vector<WeatherReadoutEntry> ReadoutEntriesOf(const std::vector<TWValue>& values);
// The legs of a route's weather points: position and alarm state.
[[nodiscard]] std::vector<WeatherLegPoint> LegPointsOf(const std::vector<TWRoutePoint>& points);

class WeatherWiring : public WeatherOverlayAccess, public WeatherWindowHost, public WeatherRouteWindow, public WeatherDownloadWindow {
public:
    using ManagerOf = std::function<WeatherManager2*()>;
    WeatherWiring(ManagerOf manager, std::function<void()> requestRedraw);
    ~WeatherWiring() override;

    // WeatherManagerExists, SetWeatherDisplayTime (minus the ship's time zone in 10-minute steps, as days)
    // and ShowWeatherWindow of the weather buttons.
    void installButtonHooks(OverlayButtonsHooks& hooks, std::function<std::int32_t()> timeZoneSteps);

    // The form list's window; the wiring keeps a guarded pointer to it.
    [[nodiscard]] std::unique_ptr<TWeatherDlg2> CreateWindow();
    // The window (made here when the form list made none).
    [[nodiscard]] TWeatherDlg2* window();
    void ShowWindow(bool show);

    // The graph page's share of the chart's mouse and the own-ship step: the own ship feeds the graph while
    // the page shows "Vessel Pos" with the overlay on; a chart click switches "Cursor Pos" to "Map Center" and
    // moves a "Map Center" graph to the click; a pan moves it to the chart's new centre; mouse moves fill the
    // grid's values and feed "Cursor Pos".
    [[nodiscard]] bool GraphFollowsOwnShip() const;
    void ShowGraphAt(GeoPoint position);
    void FollowClick(GeoPoint position);
    void FollowPan(GeoPoint centre);
    void Readout(GeoPoint position);
    // The route commands: the route weather again, and a route graph redrawn.
    void ResetWeatherGraph();
    // The main view's visible area after a change; the chart's download-area pick (engine units) and its end.
    void DownloadAreaFromView(const GeoRect& view);
    void PickedDownloadArea(std::int32_t west, std::int32_t south, std::int32_t east, std::int32_t north);
    void MapAreaPicked(bool picked);

    // WeatherOverlayAccess.
    [[nodiscard]] bool IsOverlayVisible() const override;
    [[nodiscard]] bool IsDataLoaded() const override;
    [[nodiscard]] bool WindowExists() const override { return m_window != nullptr; }
    [[nodiscard]] bool WindowVisible() const override { return m_window != nullptr && m_window->isVisible(); }
    [[nodiscard]] int ReadoutMode() const override { return m_window ? m_window->cursorReadoutMode : 0; }
    [[nodiscard]] bool SuppressReadout() const override { return m_window != nullptr && m_window->graphPageOpen; }
    int GetCycloneInfoAt(GeoPoint position, std::vector<WeatherReadoutEntry>& out) override;
    void SetPickedDownloadArea(std::int32_t west, std::int32_t south, std::int32_t east, std::int32_t north) override;
    [[nodiscard]] std::vector<WeatherLegPoint> RouteWeather(int route) const override;
    [[nodiscard]] bool RoutingResultShown() const override;
    [[nodiscard]] std::vector<WeatherLegPoint> RoutingSlot(int slot) const override;

    // WeatherWindowHost (the main window's own parts are overridden by TForm1's wiring).
    [[nodiscard]] WeatherManager2* Manager() const override { return m_manager ? m_manager() : nullptr; }
    [[nodiscard]] bool MainWindowExists() const override { return true; }
    [[nodiscard]] double Now() const override;
    [[nodiscard]] int ZoneSteps() const override;
    void RequestOverlayRedraw() override;
    void ReleaseWeatherButtons() override;
    // The download manager (TheWeatherDLManager): started, and its last error taken.
    [[nodiscard]] bool DownloadManagerReady() const override;
    [[nodiscard]] std::string TakeDownloadError() override;
    // WeatherDownloadWindow: the window's request folder and file (the window made here when none exists).
    [[nodiscard]] std::string RequestFolder() const override;
    void RequestFileSaved(const std::string& fileName, const std::string& folder) override;
    // The weather-routing window (issues 63, 64): its stand-ins.
    void HideRoutingWindow() override;
    void PositionRoutesAt(int mask, double time) override;
    [[nodiscard]] bool RoutePresent(int route) const override;
    [[nodiscard]] double Departure(int route) const override;
    void SetDeparture(int route, double departure) override;
    void ClearDepartureLink() override;
    void SetDepartureLink() override;
    int BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double start, double end) override;
    [[nodiscard]] std::filesystem::path LegendFolder() const override;
    void SetChartPickPosition(GeoPoint position) override;
    [[nodiscard]] WeatherDLManager* DownloadManager() const override { return TheWeatherDLManager(); }
    void ShowDownloadAreaFrame(double west, double south, double east, double north) override;
    void HideChartFrames() override;
    [[nodiscard]] std::filesystem::path ProgramFolder() const override;
    // The main view as ViewChangeStep last computed it (nothing before its first drawing).
    [[nodiscard]] std::optional<GeoRect> LastViewArea() const override;
    [[nodiscard]] std::optional<GeoPoint> ViewCentre() const override;
    [[nodiscard]] std::optional<double> ChartScale() const override;
    void SetAreaFrame(int frame, const GeoRect& area, bool shown) override;
    // The chart's tool clicks and drawing pick the area: its first corner on the data, the rectangle under
    // the area limit.
    void SetChartAreaPicking(bool on, const GeoRect& coverage, double limit) override;

    // WeatherRouteWindow.
    [[nodiscard]] bool Shown() const override { return WindowVisible(); }
    [[nodiscard]] int Height() const override { return m_window ? m_window->height() : 0; }
    [[nodiscard]] bool RouteMode() const override { return m_window != nullptr && m_window->graphPageOpen; }
    [[nodiscard]] double ChosenMoment() const override;
    void UpdateRouteDepartureTimes() override;
    void ResetGraphTimeRange() override;

private:
    ManagerOf m_manager;
    std::function<void()> m_requestRedraw;
    std::function<std::int32_t()> m_zoneSteps;
    QPointer<TWeatherDlg2> m_window;
    std::unique_ptr<TWeatherDlg2> m_ownWindow;
};

}  // namespace orveld
