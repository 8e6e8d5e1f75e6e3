#include "chartprogram/mainwindow/WeatherWiring.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/StandIns.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "platform/os/Paths.h"

#include <QDateEdit>
#include <QTimeEdit>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <utility>

namespace orveld {

std::vector<WeatherReadoutEntry> ReadoutEntriesOf(const std::vector<TWValue>& values)
{
    std::vector<WeatherReadoutEntry> out;
    out.reserve(values.size());
    for (const TWValue& v : values) out.push_back(WeatherReadoutEntry{v.type, v.shortName, v.valueText, v.displayText, v.shown});
    return out;
}

std::vector<WeatherLegPoint> LegPointsOf(const std::vector<TWRoutePoint>& points)
{
    std::vector<WeatherLegPoint> out;
    out.reserve(points.size());
    for (const TWRoutePoint& p : points) out.push_back(WeatherLegPoint{p.pos, p.mark});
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

WeatherWiring::WeatherWiring(ManagerOf manager, std::function<void()> requestRedraw)
    : m_manager(std::move(manager)), m_requestRedraw(std::move(requestRedraw))
{
}

WeatherWiring::~WeatherWiring()
{
    // The window's hide handler must not reach a wiring that is going.
    if (m_window) m_window->SetHost(nullptr);
}

void WeatherWiring::installButtonHooks(OverlayButtonsHooks& hooks, std::function<std::int32_t()> timeZoneSteps)
{
    m_zoneSteps = std::move(timeZoneSteps);
    hooks.WeatherManagerExists = [this] { return Manager() != nullptr; };
    hooks.SetWeatherDisplayTime = [this] {
        WeatherManager2* m = Manager();
        if (m == nullptr) return;
        // Local time minus UTC: the setting counts 10-minute steps of UTC minus local time.
        (void)m->SetDisplayTime(-static_cast<double>(ZoneSteps()) / 144.0, false);
    };
    hooks.ShowWeatherWindow = [this](bool show) { ShowWindow(show); };
}

std::unique_ptr<TWeatherDlg2> WeatherWiring::CreateWindow()
{
    auto w = std::make_unique<TWeatherDlg2>(this);
    m_window = w.get();
    return w;
}

TWeatherDlg2* WeatherWiring::window()
{
    if (!m_window) {
        m_ownWindow = CreateWindow();
    }
    return m_window;
}

void WeatherWiring::ShowWindow(bool show)
{
    TWeatherDlg2* w = window();
    if (show) {
        w->show();
        w->raise();
        WeatherFileListStandIn();
    } else {
        w->hide();
    }
}

void WeatherWiring::WeatherFileListStandIn()
{
    WeatherManager2* m = Manager();
    if (m == nullptr || !m->IsInitialized() || m->IsDataLoaded() || m->IsDrawingSuspended()) return;
    // A load that failed before shows its message; the operator's next opening tries again.
    if (!m->GetWeatherLoadError().empty()) return;
    const std::filesystem::path file = NewestWeatherFile(os::programFolder() / "Weather");
    if (file.empty()) return;
    QPointer<TWeatherDlg2> w = m_window;
    if (com::failed(m->StartWeatherLoad(file.string(), [w] {
            if (w) w->RefreshGraphAfterLoad();
        })))
        return;
    if (w && w->isVisible()) w->ShowStatusPage("\n\n\nLoading weather data file...");
}

bool WeatherWiring::IsOverlayVisible() const
{
    const WeatherManager2* m = Manager();
    return m != nullptr && m->IsOverlayVisible();
}

bool WeatherWiring::IsDataLoaded() const
{
    const WeatherManager2* m = Manager();
    return m != nullptr && m->IsDataLoaded();
}

int WeatherWiring::GetCycloneInfoAt(GeoPoint position, std::vector<WeatherReadoutEntry>& out)
{
    out.clear();
    const WeatherManager2* m = Manager();
    if (m == nullptr) return com::E_ABORT;
    std::vector<TWValue> values;
    const com::HRESULT hr = m->GetCycloneInfoAt(position, &values);
    if (com::failed(hr)) return hr;
    out = ReadoutEntriesOf(values);
    return hr;
}

std::vector<WeatherLegPoint> WeatherWiring::RouteWeather(int route) const
{
    if (!m_window) return {};
    return LegPointsOf(route == 1 ? m_window->route1Points : route == 2 ? m_window->route2Points : std::vector<TWRoutePoint>{});
}

double WeatherWiring::Now() const { return ShipZoneTime(); }

int WeatherWiring::ZoneSteps() const { return m_zoneSteps ? static_cast<int>(m_zoneSteps()) : 0; }

void WeatherWiring::RequestOverlayRedraw()
{
    if (m_requestRedraw) m_requestRedraw();
}

void WeatherWiring::ReleaseWeatherButtons() { overlayButtonsState().WeatherDown = false; }

bool WeatherWiring::DownloadManagerReady() const
{
    const WeatherDLManager* d = TheWeatherDLManager();
    return d != nullptr && d->Initialized;
}

std::string WeatherWiring::TakeDownloadError()
{
    WeatherDLManager* d = TheWeatherDLManager();
    return d != nullptr ? std::exchange(d->LastError, {}) : std::string();
}

std::string WeatherWiring::RequestFolder() const { return m_window ? m_window->requestFolder : std::string(); }

void WeatherWiring::RequestFileSaved(const std::string& fileName, const std::string& folder)
{
    if (!m_window) return;
    m_window->requestFileName = fileName;
    m_window->requestFolder = folder;
}

void WeatherWiring::HideRoutingWindow() { HideWeatherRoutingWindowStandIn(); }

void WeatherWiring::PositionRoutesAt(int mask, double time) { (void)routeTiming().PositionAtTime(mask, time); }

bool WeatherWiring::RoutePresent(int route) const
{
    const R_typ& r = route == 1 ? Route1() : Route2();
    return (route == 1 || route == 2) && r.id != 0 && r.count != 0 && r.state != 0;
}

double WeatherWiring::Departure(int route) const { return route == 1 ? routeTiming().departure1 : routeTiming().departure2; }

void WeatherWiring::SetDeparture(int route, double departure)
{
    if (route == 1) routeTiming().departure1 = departure;
    else if (route == 2) routeTiming().departure2 = departure;
}

void WeatherWiring::ClearDepartureLink() { routeTiming().departureSet = false; }

int WeatherWiring::BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double start, double end)
{
    return routeTiming().BuildTimedRoutePoints(points, route, start, end);
}

std::filesystem::path WeatherWiring::LegendFolder() const { return os::programFolder() / "Weatherlegend"; }

double WeatherWiring::ChosenMoment() const
{
    if (!m_window) return 0;
    const QDate base(1899, 12, 30);
    return static_cast<double>(base.daysTo(m_window->WdtpDate->date())) + m_window->WdtpTime->time().msecsSinceStartOfDay() / 86400000.0;
}

void WeatherWiring::UpdateRouteDepartureTimes()
{
    if (m_window) m_window->UpdateRouteDepartureTimes(false);
}

void WeatherWiring::ResetGraphTimeRange()
{
    if (m_window) m_window->EvaluateRouteAlarms();
}

}  // namespace orveld
