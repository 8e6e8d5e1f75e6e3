// WeatherWiring: the main window's side of the weather overlay. It gives the weather buttons their work
// (the time offset of the ship's time zone, then the weather window shown or hidden) and answers the
// overlay composition's questions (is the overlay on, what is under the cursor).
//
// The weather window itself comes with issue 60 (its data pages and file list with issue 62); until then
// WeatherWindowStandIn takes its place: shown, it switches the overlay on once data is loaded and, while
// nothing is loaded, loads the newest GRIB file (.grb) of the weather folder "Weather" in the program
// folder on the loading thread; hidden, it switches the overlay off. Its cursor read-out choice is the
// window's initial one, "Cyclone".
//
// Thread safety: main (GUI) thread. The manager is not owned and must outlive the wiring's use of it; the
// load's notice reaches the wiring only while the manager lives (it is posted through the manager).
//
// Example:
//   WeatherWiring wiring([this] { return m_weather.get(); }, [] { requestFlags().OverlayRedrawRequest = true; });
//   wiring.installButtonHooks(overlayHooks, [] { return settingsImage().get(SettingsFields::time_zone); });
//   overlayContext().weather = &wiring;
#pragma once

#include "chartprogram/overlays/OverlayContext.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

class WeatherManager2;
struct OverlayButtonsHooks;
struct TWValue;

// The cursor read-out's entries as the overlay composition draws them: the short name, the value text and,
// for the detailed form and the cyclone box, the display text.
[[nodiscard]] std::vector<WeatherReadoutEntry> ReadoutEntriesOf(const std::vector<TWValue>& values);

// The newest GRIB file (.grb, any letter case) directly in a folder; empty when there is none.
[[nodiscard]] std::filesystem::path NewestWeatherFile(const std::filesystem::path& folder);

// Stands for the weather window until issue 60 builds it (see above).
class WeatherWindowStandIn {
public:
    using ManagerOf = std::function<WeatherManager2*()>;
    WeatherWindowStandIn(ManagerOf manager, std::function<void()> requestRedraw);

    void Show();
    void Hide();
    [[nodiscard]] bool Visible() const { return m_visible; }
    // 1 "Cyclone", the window's initial choice.
    [[nodiscard]] int CursorReadoutMode() const { return 1; }
    // The load started by Show has ended (message 1051).
    void OnWeatherLoaded();

private:
    ManagerOf m_manager;
    std::function<void()> m_requestRedraw;
    bool m_visible = false;
};

class WeatherWiring : public WeatherOverlayAccess {
public:
    WeatherWiring(WeatherWindowStandIn::ManagerOf manager, std::function<void()> requestRedraw);

    // WeatherManagerExists, SetWeatherDisplayTime (minus the ship's time zone in 10-minute steps, as days)
    // and ShowWeatherWindow of the weather buttons.
    void installButtonHooks(OverlayButtonsHooks& hooks, std::function<std::int32_t()> timeZoneSteps);
    [[nodiscard]] WeatherWindowStandIn& window() { return m_window; }

    // WeatherOverlayAccess.
    [[nodiscard]] bool IsOverlayVisible() const override;
    [[nodiscard]] bool IsDataLoaded() const override;
    [[nodiscard]] bool WindowExists() const override { return m_window.Visible(); }
    [[nodiscard]] bool WindowVisible() const override { return m_window.Visible(); }
    [[nodiscard]] int ReadoutMode() const override { return m_window.CursorReadoutMode(); }
    int GetCycloneInfoAt(GeoPoint position, std::vector<WeatherReadoutEntry>& out) override;

private:
    WeatherWindowStandIn::ManagerOf m_manager;
    WeatherWindowStandIn m_window;
};

}  // namespace orveld
