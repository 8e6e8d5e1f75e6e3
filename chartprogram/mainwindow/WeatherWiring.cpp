/*
 * Stands between the weather window and the rest of the chart program: the weather manager, the
 * overlay controls, the route timing and the weather routing. Requests from the window end up in
 * shared overlay and timing state, while chart events such as clicks, pans and picked areas are
 * passed on to the window. The window is created on first demand by window(); the other methods
 * only use one that exists and otherwise do nothing or return an empty result. The weather manager
 * and the routing may be absent too, so they are checked at each use.
 */
#include "chartprogram/mainwindow/WeatherWiring.h"

#include "chartprogram/mainwindow/RoutingWiring.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/ViewChangeStep.h"
#include "chartprogram/overlays/ToolClicks.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <utility>

namespace orveld {

// Entries that are not to be shown are copied as well, with their flag, so the receiver has to
// look at it.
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

WeatherWiring::WeatherWiring(ManagerOf manager, std::function<void()> requestRedraw)
    : m_manager(std::move(manager)), m_requestRedraw(std::move(requestRedraw))
{
}

WeatherWiring::~WeatherWiring()
{
    // The window's hide handler must not reach a wiring that is going.
    if (m_window) m_window->SetHost(nullptr);
}

// The hooks capture this object, so they must not be called after it is gone. The time zone is
// read when a hook runs, not here, so later changes of the setting take effect.
void WeatherWiring::installButtonHooks(OverlayButtonsHooks& hooks, std::function<std::int32_t()> timeZoneSteps)
{
    m_zoneSteps = std::move(timeZoneSteps);
    hooks.WeatherManagerExists = [this] { return Manager() != nullptr; };
    hooks.SetWeatherDisplayTime = [this] {
        // A day has 144 steps of 10 minutes. For a zone one hour ahead of UTC the setting is -6,
        // and -(-6) / 144 is 0.0417 day, or +1 hour.
        WeatherManager2* m = Manager();
        if (m == nullptr) return;
        // Local time minus UTC: the setting counts 10-minute steps of UTC minus local time.
        (void)m->SetDisplayTime(-static_cast<double>(ZoneSteps()) / 144.0, false);
    };
    hooks.ShowWeatherWindow = [this](bool show) { ShowWindow(show); };
}

// The caller owns the window; only a non-owning pointer stays here. Once it is set, window()
// returns this window and makes no second one.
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
    } else {
        w->hide();
    }
}

// Takes degrees and converts them, whereas SetAreaFrame() expects chart units. Corner 1 is
// south-west and corner 2 north-east; the download area uses frame 1.
void WeatherWiring::ShowDownloadAreaFrame(double west, double south, double east, double north)
{
    auto& frame = overlayContext().in.ui.areaSelections[1];
    frame.corner1 = GeoPoint{deg2nrm(west), deg2nrm(south)};
    frame.corner2 = GeoPoint{deg2nrm(east), deg2nrm(north)};
    frame.shown = true;
}

void WeatherWiring::HideChartFrames()
{
    for (auto& frame : overlayContext().in.ui.areaSelections) frame.shown = false;
}

void WeatherWiring::SetAreaFrame(int frame, const GeoRect& area, bool shown)
{
    // Only frames 0 and 1 are accepted; any other number is ignored, which keeps the array index
    // in range.
    if (frame < 0 || frame > 1) return;
    auto& f = overlayContext().in.ui.areaSelections[static_cast<std::size_t>(frame)];
    f.corner1 = GeoPoint{area.lon1, area.lat1};
    f.corner2 = GeoPoint{area.lon2, area.lat2};
    f.shown = shown;
}

std::optional<GeoRect> WeatherWiring::LastViewArea() const
{
    const GeoRect& r = viewChangeValues().ViewRect;
    // A default rectangle means that no view change has filled in the area yet.
    if (r == GeoRect{}) return std::nullopt;
    return r;
}

std::optional<GeoPoint> WeatherWiring::ViewCentre() const
{
    const std::optional<GeoRect> r = LastViewArea();
    if (!r) return std::nullopt;
    // Halfway east from the west edge, also across the 180th meridian.
    const auto west = static_cast<std::uint32_t>(r->lon1);
    // Unsigned subtraction wraps, so the span is right when east is numerically below west. West
    // 2000000000 and east -2000000000 give a span of 294967296; half of it added to west lands on
    // -2147483648, the 180th meridian, where a plain average would give 0.
    const std::uint32_t span = static_cast<std::uint32_t>(r->lon2) - west;
    const auto x = static_cast<std::int32_t>(west + span / 2);
    // The sum is formed in 64 bits because two large latitudes of the same sign can exceed 32
    // bits.
    const auto y = static_cast<std::int32_t>((static_cast<std::int64_t>(r->lat1) + r->lat2) / 2);
    return GeoPoint{x, y};
}

std::optional<double> WeatherWiring::ChartScale() const
{
    const std::int32_t scale = chartDisplayValues().DisplayScale;
    // Zero or less is treated as "no scale known yet".
    if (scale <= 0) return std::nullopt;
    return static_cast<double>(scale);
}

// The same state is kept twice, for the click handling and for the overlay, and both copies must
// change together. The coverage is stored as west, south, east, north, and it is replaced even
// when picking is turned off.
void WeatherWiring::SetChartAreaPicking(bool on, const GeoRect& coverage, double limit)
{
    ToolClickState& s = toolClickState();
    s.AreaSelectActive = on;
    s.WeatherAreaSelect = on;
    s.WeatherCoverage = {coverage.lon1, coverage.lat1, coverage.lon2, coverage.lat2};
    OverlayControls& ui = overlayContext().in.ui;
    ui.WeatherAreaSelect = on;
    ui.WeatherCoverageRect = s.WeatherCoverage;
    ui.WeatherAreaMaxSize = limit;
}

void WeatherWiring::DownloadAreaFromView(const GeoRect& view)
{
    // Uses the existing window only, so a mere view change never creates one.
    if (m_window) m_window->SetDownloadAreaFromView(view);
}

void WeatherWiring::PickedDownloadArea(std::int32_t west, std::int32_t south, std::int32_t east, std::int32_t north)
{
    if (m_window) m_window->SetPickedDownloadArea(GeoRect{west, south, east, north});
}

void WeatherWiring::SetPickedDownloadArea(std::int32_t west, std::int32_t south, std::int32_t east, std::int32_t north)
{
    PickedDownloadArea(west, south, east, north);
}

void WeatherWiring::MapAreaPicked(bool picked)
{
    if (m_window) m_window->SetMapAreaPicking(picked);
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

// The output is emptied first and filled only on success, so a caller never sees values from an
// earlier position. Without a manager the result is E_ABORT; otherwise the manager's own code is
// returned.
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
    // Route numbers other than 1 and 2 give an empty list.
    return LegPointsOf(route == 1 ? m_window->route1Points : route == 2 ? m_window->route2Points : std::vector<TWRoutePoint>{});
}

double WeatherWiring::Now() const { return ShipZoneTime(); }

// Without a callback the offset is 0, so the display time is UTC.
int WeatherWiring::ZoneSteps() const { return m_zoneSteps ? static_cast<int>(m_zoneSteps()) : 0; }

void WeatherWiring::RequestOverlayRedraw()
{
    // The chart's cross marks the "Map Center" graph's point while the graph page shows it.
    overlayContext().in.ui.weatherAreaSelectNoArea = m_window != nullptr && m_window->graphPageOpen && m_window->graphType == 0;
    // The flag above is brought up to date before the redraw is requested, so the picture matches
    // the window's present graph.
    if (m_requestRedraw) m_requestRedraw();
}

void WeatherWiring::SetChartPickPosition(GeoPoint position) { overlayContext().in.ui.referencePos = position; }

std::filesystem::path WeatherWiring::ProgramFolder() const { return os::programFolder(); }

bool WeatherWiring::GraphFollowsOwnShip() const
{
    return m_window != nullptr && m_window->graphPageOpen && m_window->graphType == 1 && IsOverlayVisible();
}

void WeatherWiring::ShowGraphAt(GeoPoint position)
{
    if (m_window) m_window->ShowGraphAt(position, true);
}

// With graph type 2 a click only switches the window to type 0 and its position is not used.
// Otherwise it acts like a pan, which in turn ignores every type but 0.
void WeatherWiring::FollowClick(GeoPoint position)
{
    if (!m_window || !m_window->graphPageOpen) return;
    if (m_window->graphType == 2) {
        m_window->cmbGraphType->setCurrentIndex(0);
        m_window->cmbGraphTypeChange();
        return;
    }
    FollowPan(position);
}

void WeatherWiring::FollowPan(GeoPoint centre)
{
    if (!m_window || !m_window->graphPageOpen || m_window->graphType != 0) return;
    // The window's pick position and the chart's reference position have to be the same point, or
    // the cross and the graph would disagree. The redraw comes last, after both are set.
    m_window->graphPickPosition = centre;
    SetChartPickPosition(centre);
    m_window->ShowGraphAt(centre, true);
    RequestOverlayRedraw();
}

void WeatherWiring::Readout(GeoPoint position)
{
    if (!m_window || !m_window->graphPageOpen || !IsDataLoaded()) return;
    m_window->UpdateParamValuesAt(position);
    // The parameter values follow the position for every graph type, but only type 2 has its graph
    // redrawn as well.
    if (m_window->graphType == 2) m_window->ShowGraphAt(position, false);
}

void WeatherWiring::ResetWeatherGraph()
{
    // This check also guards the pointer below: the code relies on WindowVisible() being false
    // when there is no window.
    if (!WindowVisible()) return;
    m_window->EvaluateRouteAlarms();
    if (m_window->graphType > 2) m_window->cmbGraphTypeChange();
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
    // Hands the message over and empties it in one step, so each error is reported once and a
    // second call returns an empty string.
    return d != nullptr ? std::exchange(d->LastError, {}) : std::string();
}

std::string WeatherWiring::RequestFolder() const { return m_window ? m_window->requestFolder : std::string(); }

void WeatherWiring::RequestFileSaved(const std::string& fileName, const std::string& folder)
{
    // Without a window the names are dropped, and RequestFolder() goes on returning an empty
    // string.
    if (!m_window) return;
    m_window->requestFileName = fileName;
    m_window->requestFolder = folder;
}

void WeatherWiring::HideRoutingWindow()
{
    if (RoutingWiring* r = routingWiring()) r->HideWindow();
}

bool WeatherWiring::RoutingResultShown() const
{
    const RoutingWiring* r = routingWiring();
    return r != nullptr && r->ResultShown();
}

std::vector<WeatherLegPoint> WeatherWiring::RoutingSlot(int slot) const
{
    const RoutingWiring* r = routingWiring();
    // An empty list can mean either no routing or a slot without points.
    return r != nullptr ? r->Slot(slot) : std::vector<WeatherLegPoint>{};
}

void WeatherWiring::PositionRoutesAt(int mask, double time) { (void)routeTiming().PositionAtTime(mask, time); }

bool WeatherWiring::RoutePresent(int route) const
{
    const R_typ& r = route == 1 ? Route1() : Route2();
    // For a number other than 1 the reference above is bound to route 2, so the range test is what
    // makes route 3, for example, absent. A route also needs an id, points and a non-zero state.
    return (route == 1 || route == 2) && r.id != 0 && r.count != 0 && r.state != 0;
}

// Any number other than 1 reads the departure of route 2, while SetDeparture() ignores numbers
// outside 1 and 2.
double WeatherWiring::Departure(int route) const { return route == 1 ? routeTiming().departure1 : routeTiming().departure2; }

void WeatherWiring::SetDeparture(int route, double departure)
{
    if (route == 1) routeTiming().departure1 = departure;
    else if (route == 2) routeTiming().departure2 = departure;
}

void WeatherWiring::ClearDepartureLink() { routeTiming().departureSet = false; }
void WeatherWiring::SetDepartureLink() { routeTiming().departureSet = true; }

int WeatherWiring::BuildTimedRoutePoints(std::vector<TWRoutePoint>* points, int route, double start, double end)
{
    return routeTiming().BuildTimedRoutePoints(points, route, start, end);
}

std::filesystem::path WeatherWiring::LegendFolder() const { return os::programFolder() / "Weatherlegend"; }

double WeatherWiring::ChosenMoment() const
{
    if (!m_window) return 0;
    const QDate base(1899, 12, 30);
    // Whole days since 30 December 1899 plus the fraction of the day: 1 January 2000, 18:00 gives
    // 36526 + 64800000 / 86400000 = 36526.75. The date and time fields are taken as they stand,
    // without a zone shift.
    return static_cast<double>(base.daysTo(m_window->WdtpDate->date())) + m_window->WdtpTime->time().msecsSinceStartOfDay() / 86400000.0;
}

void WeatherWiring::UpdateRouteDepartureTimes()
{
    if (m_window) m_window->UpdateRouteDepartureTimes(false);
}

void WeatherWiring::ResetGraphTimeRange()
{
    // Runs the same route alarm evaluation as ResetWeatherGraph(), but also while the window is
    // hidden.
    if (m_window) m_window->EvaluateRouteAlarms();
}

}  // namespace orveld
