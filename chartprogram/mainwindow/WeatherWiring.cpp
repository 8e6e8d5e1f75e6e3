#include "chartprogram/mainwindow/WeatherWiring.h"

#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orveld {

std::vector<WeatherReadoutEntry> ReadoutEntriesOf(const std::vector<TWValue>& values)
{
    std::vector<WeatherReadoutEntry> out;
    out.reserve(values.size());
    for (const TWValue& v : values) out.push_back(WeatherReadoutEntry{v.type, v.shortName, v.valueText, v.displayText, v.shown});
    return out;
}

std::filesystem::path NewestWeatherFile(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::path best;
    std::filesystem::file_time_type bestTime{};
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".grb" || !it->is_regular_file(ec)) continue;
        const auto time = it->last_write_time(ec);
        if (ec) continue;
        // Equal times: the name decides, so the choice does not depend on the folder's order.
        if (best.empty() || time > bestTime || (time == bestTime && it->path() < best)) {
            best = it->path();
            bestTime = time;
        }
    }
    return best;
}

// --- the weather window's stand-in ------------------------------------------------------------------------------

WeatherWindowStandIn::WeatherWindowStandIn(ManagerOf manager, std::function<void()> requestRedraw)
    : m_manager(std::move(manager)), m_requestRedraw(std::move(requestRedraw))
{
}

void WeatherWindowStandIn::Show()
{
    m_visible = true;
    WeatherManager2* m = m_manager ? m_manager() : nullptr;
    if (m == nullptr || !m->IsInitialized()) return;
    if (m->IsDataLoaded()) {
        m->ShowOverlay();
    } else if (!m->IsDrawingSuspended()) {
        const std::filesystem::path file = NewestWeatherFile(os::programFolder() / "Weather");
        // Busy or refused: the notice of the running load, or the next Show, tries again.
        if (!file.empty()) (void)m->StartWeatherLoad(file.string(), [this] { OnWeatherLoaded(); });
    }
    if (m_requestRedraw) m_requestRedraw();
}

void WeatherWindowStandIn::Hide()
{
    m_visible = false;
    if (WeatherManager2* m = m_manager ? m_manager() : nullptr) m->HideOverlay();
    if (m_requestRedraw) m_requestRedraw();
}

void WeatherWindowStandIn::OnWeatherLoaded()
{
    WeatherManager2* m = m_manager ? m_manager() : nullptr;
    if (m == nullptr) return;
    if (m_visible && m->IsDataLoaded()) m->ShowOverlay();
    if (m_requestRedraw) m_requestRedraw();
}

// --- the main window's side -------------------------------------------------------------------------------------

WeatherWiring::WeatherWiring(WeatherWindowStandIn::ManagerOf manager, std::function<void()> requestRedraw)
    : m_manager(manager), m_window(std::move(manager), std::move(requestRedraw))
{
}

void WeatherWiring::installButtonHooks(OverlayButtonsHooks& hooks, std::function<std::int32_t()> timeZoneSteps)
{
    hooks.WeatherManagerExists = [this] { return m_manager && m_manager() != nullptr; };
    hooks.SetWeatherDisplayTime = [this, zone = std::move(timeZoneSteps)] {
        WeatherManager2* m = m_manager ? m_manager() : nullptr;
        if (m == nullptr) return;
        // Local time minus UTC: the setting counts 10-minute steps of UTC minus local time.
        const double steps = zone ? static_cast<double>(zone()) : 0.0;
        (void)m->SetDisplayTime(-steps / 144.0, false);
    };
    hooks.ShowWeatherWindow = [this](bool show) {
        if (show) m_window.Show();
        else m_window.Hide();
    };
}

bool WeatherWiring::IsOverlayVisible() const
{
    const WeatherManager2* m = m_manager ? m_manager() : nullptr;
    return m != nullptr && m->IsOverlayVisible();
}

bool WeatherWiring::IsDataLoaded() const
{
    const WeatherManager2* m = m_manager ? m_manager() : nullptr;
    return m != nullptr && m->IsDataLoaded();
}

int WeatherWiring::GetCycloneInfoAt(GeoPoint position, std::vector<WeatherReadoutEntry>& out)
{
    out.clear();
    const WeatherManager2* m = m_manager ? m_manager() : nullptr;
    if (m == nullptr) return com::E_ABORT;
    std::vector<TWValue> values;
    const com::HRESULT hr = m->GetCycloneInfoAt(position, &values);
    if (com::failed(hr)) return hr;
    out = ReadoutEntriesOf(values);
    return hr;
}

}  // namespace orveld
