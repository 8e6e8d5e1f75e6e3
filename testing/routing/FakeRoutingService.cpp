/*
 * Plays the routing service over a folder of exchange files. AnswerAll reads each .req file, has
 * Compute evaluate its route, and leaves the request as .prc and the answer as .rsp. Compute sails
 * the waypoints in order, carrying the time forward from leg to leg, and asks legWeather for the
 * conditions at each. The weather comes from a loaded GRIB forecast or, without one, from a wind
 * function, and the sea is derived from the wind in both cases. WriteDemoAnswers sends requests it
 * builds itself through the same Compute.
 */
#include "testing/routing/FakeRoutingService.h"

#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/weather/WeatherComponent.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// The text is copied out, because the view refers to the buffer, which ends with this function.
std::string textOf(const xmlBBase& e)
{
    xmlBStringBuffer out;
    e.Write(&out);
    return std::string(out.View());
}

// UTF-16 like the service's own files, by temporary file and rename.
bool publish(const fs::path& file, const std::string& text)
{
    // "A.rsp" is first written as "A.rsp.part" in the same folder. A reader that looks for .rsp
    // therefore never meets a half-written file, and the rename stays on one file system.
    fs::path temp = file;
    temp += ".part";
    if (!SaveUnicodeTextFile(temp, text)) return false;
    std::error_code ec;
    fs::rename(temp, file, ec);
    return !ec;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text does not loop. The searched text must not be empty, as an empty one is found
    // everywhere.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

// The time of times (ascending, not empty) nearest t; a tie takes the earlier.
double nearestTime(const std::vector<double>& times, double t)
{
    // The first time not before t. Times outside the forecast are held at its ends, so a voyage
    // longer than the forecast keeps the weather of the last step.
    const auto after = std::lower_bound(times.begin(), times.end(), t);
    if (after == times.begin()) return *after;
    if (after == times.end()) return times.back();
    // With steps at 0 and 0.25, a t of 0.125 is equally far from both; the comparison is strict,
    // so 0 is taken.
    return *after - t < t - *(after - 1) ? *after : *(after - 1);
}

// The value of a WeatherComponent query, or nullopt when it has none there and then.
std::optional<double> ask(const weather::WeatherComponent& grib, std::int32_t type, std::int32_t attribute,
                          double lon, double lat, double time)
{
    std::vector<weather::WeatherValueQuery> q(1);
    q[0].type = type;
    q[0].attribute = attribute;
    q[0].time = time;
    q[0].longitude = lon;
    q[0].latitude = lat;
    // A successful query may still carry no number for this place and time, so the value is
    // checked as well, and a NaN or infinity counts as none.
    if (grib.QueryValues(q) != com::S_OK) return std::nullopt;
    const auto v = q[0].value.toDouble();
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// A leg's weather in a wind: the wind, and the sea it raises fully developed (no swell, so the wind waves are
// all the waves, running with the wind).
std::unique_ptr<SWRouting::Weather> weatherInWind(double speedKn, double fromDeg)
{
    auto w = std::make_unique<SWRouting::Weather>();
    w->WindSpeed = speedKn;
    w->WindDir = fromDeg;
    w->TotalSignWaveHeight = w->WindWaveHeight = FullyDevelopedWaveHeight(speedKn);
    w->WindWaveDir = fromDeg;
    w->WindWaveMeanPeriod = FullyDevelopedWavePeriod(speedKn);
    // Each value is set together with its Has flag; air pressure is left to the callers, which
    // know where it comes from.
    w->HasWindSpeed = w->HasWindDir = w->HasTotalSignWaveHeight = 1;
    w->HasWindWaveHeight = w->HasWindWaveDir = w->HasWindWaveMeanPeriod = 1;
    return w;
}

}  // namespace

// The Pierson-Moskowitz spectrum of a fully developed sea (Pierson and Moskowitz 1964) is given for the wind
// at 19.5 m: Hs = 0.21 U19.5^2 / g and peak angular frequency 0.877 g / U19.5. GRIB winds are at 10 m; the
// logarithmic wind profile over the sea gives U19.5 ~ 1.075 U10, hence, U10 in m/s:
//     Hs ~ 0.0246 U10^2 (m)    peak period Tp = 2 pi U19.5 / (0.877 g) ~ 0.785 U10 (s)
// and the mean period T1 = m0/m1 of that spectrum ~ 0.773 Tp (DNV-RP-C205, gamma 1), ~ 0.607 U10 (s).
// For 20 m/s: Hs 9.8 m, Tp 15.7 s, T1 12.1 s.
double FullyDevelopedWaveHeight(double windKn)
{
    // The height grows with the square of the wind: 10 knots are 5.14 m/s and give 0.65 m, 50
    // knots are 25.7 m/s and give 16.3 m.
    const double u10 = windKn * kMetresPerSecondPerKnot;
    return 0.0246 * u10 * u10;
}

// This is the mean period T1, not the peak period, and it is linear in the wind: 3.1 s at 10 knots
// and 15.6 s at 50.
double FullyDevelopedWavePeriod(double windKn) { return 0.773 * 0.785 * windKn * kMetresPerSecondPerKnot; }

// A westerly everywhere, 10 knots at western longitudes and 50 from Greenwich eastwards, whatever
// the latitude and time. West must come as a negative longitude: 285 would count as east.
FakeWind DefaultFakeWind(double lon, double, double) { return {lon < 0 ? 10.0 : 50.0, 270.0}; }

FakeRoutingService::FakeRoutingService(fs::path folder) : m_folder(std::move(folder)), m_wind(DefaultFakeWind) {}

void FakeRoutingService::SetWind(FakeWindField wind)
{
    m_wind = std::move(wind);
    // legWeather prefers a loaded forecast, so without this the new wind would have no effect.
    m_grib.reset();
}

bool FakeRoutingService::SetGribFile(const fs::path& file, std::string* error)
{
    // Loaded into a new component that replaces m_grib only after every check has passed, so a
    // failed call leaves the previous weather in use.
    auto grib = std::make_shared<weather::WeatherComponent>();
    const com::HRESULT hr = grib->SetProperty(weather::kPropLoadWeather, com::Variant::fromString(file.string()));
    std::string why;
    if (hr == weather::kFileNotFound) why = "not found";
    else if (hr == weather::kFileNotAccessible) why = "cannot be read";
    else if (hr == weather::kFileCorrupted) why = "is no GRIB file that can be read";
    else if (hr != com::S_OK) why = "cannot be loaded";
    else if (const weather::WeatherField* wind = grib->Snapshot()->field(weather::kTypeWind); !wind || wind->times.empty())
        why = "holds no wind forecast";
    // An empty text means success. The caller may pass no error pointer.
    if (!why.empty()) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    m_grib = std::move(grib);
    return true;
}

double FakeRoutingService::FirstForecastTime() const
{
    const weather::WeatherField* wind = m_grib ? m_grib->Snapshot()->field(weather::kTypeWind) : nullptr;
    // 0.0 stands for no forecast. After a successful SetGribFile there is at least one wind time.
    return wind && !wind->times.empty() ? wind->times.front() : 0.0;
}

std::unique_ptr<SWRouting::Weather> FakeRoutingService::gribWeather(double lon, double lat, double time) const
{
    // The component's time offset is 0: its times are UTC like the request's.
    const auto set = m_grib->Snapshot();
    const weather::WeatherField* wind = set->field(weather::kTypeWind);
    if (!wind || wind->times.empty()) return nullptr;
    // The nearest step is taken as it is, without interpolation in time. The caller must have
    // checked m_grib.
    const double windTime = nearestTime(wind->times, time);
    const auto speed = ask(*m_grib, weather::kTypeWind, weather::kAttrSpeed, lon, lat, windTime);
    const auto from = ask(*m_grib, weather::kTypeWind, weather::kAttrDirection, lon, lat, windTime);
    // Without both speed and direction there is no weather for the leg at all; the pressure alone
    // is not reported.
    if (!speed || !from) return nullptr;
    // The forecast gives m/s and the answer wants knots: 10 m/s become 19.4.
    auto w = weatherInWind(*speed / kMetresPerSecondPerKnot, *from);
    // Pressure is optional and has its own list of times, so its nearest step is looked up
    // separately from the wind's.
    if (const weather::WeatherField* pressure = set->field(weather::kTypePressure); pressure && !pressure->times.empty()) {
        const auto pa = ask(*m_grib, weather::kTypePressure, weather::kAttrPressure, lon, lat,
                            nearestTime(pressure->times, time));
        if (pa) {
            w->AirPressure = *pa / 100.0;   // Pa to hPa
            w->HasAirPressure = 1;
        }
    }
    return w;
}

std::unique_ptr<SWRouting::Weather> FakeRoutingService::legWeather(double lon, double lat, double time) const
{
    // A position without a value in the forecast gets no weather; it does not fall back to the
    // wind function.
    if (m_grib) return gribWeather(lon, lat, time);
    if (!m_wind) return nullptr;
    const FakeWind wind = m_wind(lon, lat, time);
    auto w = weatherInWind(wind.speedKn, wind.fromDeg);
    w->AirPressure = 1013.0;
    w->HasAirPressure = 1;
    return w;
}

std::unique_ptr<SWRouting::Response> FakeRoutingService::Compute(const SWRouting::Request& request) const
{
    auto response = std::make_unique<SWRouting::Response>();
    response->SetRequestID(request.requestID ? *request.requestID : std::string());
    response->requestType = request.requestType;
    response->status = 3;
    auto route = std::make_unique<SWRouting::EvaluatedRoute>();
    const SWRouting::Route* in = request.route.get();
    if (!in || in->WaypointCount() == 0) {
        response->status = 4;
        response->SetErrorMessage("The request holds no route.");
        return response;
    }
    // The request type changes only this label and the echoed type. An optimized answer has the
    // same waypoints and speeds as an evaluated one.
    if (in->RouteId) route->SetRouteId(*in->RouteId + (request.requestType >= 3 ? " (optimized)" : " (evaluated)"));
    // Times are in days. A departure that is missing or cannot be read counts as 0.0 and does not
    // fail the request.
    double time = in->ETD ? ParseXmlDateTime(*in->ETD).value_or(0.0) : 0.0;
    const double routeSpeed = in->RouteSpeedSetting > 0 ? in->RouteSpeedSetting : 12.0;
    const int n = in->WaypointCount();
    for (int i = 0; i < n; ++i) {
        const SWRouting::Waypoint* w = xmlb::listAt(in->Waypoints, static_cast<std::size_t>(i));
        auto p = std::make_unique<SWRouting::PerformanceWaypoint>();
        p->Lat = w->Lat;
        p->Lon = w->Lon;
        p->LegType = w->LegType;
        p->LegSpeedSetting = w->LegSpeedSetting;
        p->StoppageDuration = w->StoppageDuration;
        p->HasStoppageDuration = w->StoppageDuration > 0 ? 1 : 0;
        std::string stamp;
        FormatRequestDateTime(time, stamp);
        if (!stamp.empty() && stamp.back() == 'Z') stamp.pop_back();
        // The time is the arrival at this waypoint, before its stoppage. It is written without the
        // trailing Z.
        p->SetTime(stamp);
        // The speed holds for the leg that starts here. It is above zero in every case, because
        // routeSpeed falls back to 12, so the division below is sound.
        const double speed = w->LegSpeedSetting > 0 ? w->LegSpeedSetting : routeSpeed;
        auto perf = std::make_unique<SWRouting::Performance>();
        perf->Speed = speed;
        perf->FORate = m_fuelRate;
        p->SetLegPerformance(std::move(perf));
        if (auto weather = legWeather(w->Lon, w->Lat, time)) p->SetLegWeather(std::move(weather));
        // The last waypoint has no leg after it, so its distance is not set and the time stands
        // still.
        if (i + 1 < n) {
            const SWRouting::Waypoint* next = xmlb::listAt(in->Waypoints, static_cast<std::size_t>(i + 1));
            double d = 0;
            RL_InvPosComputation({deg2nrm(w->Lon), deg2nrm(w->Lat)}, {deg2nrm(next->Lon), deg2nrm(next->Lat)}, &d,
                                 nullptr);
            p->LegDistance = d;
            // Stoppage is in hours and the distance over the speed gives hours, so both are
            // divided by 24. A stop of 6 hours and then 240 miles at 12 knots add 0.25 + 0.833
            // days.
            time += w->StoppageDuration / 24.0 + d / speed / 24.0;
        }
        route->AddPerformanceWaypoint(std::move(p));
    }
    response->SetEvaluatedRoute(std::move(route));
    return response;
}

int FakeRoutingService::AnswerAll()
{
    std::error_code ec;
    std::vector<fs::path> requests;
    // A missing or unreadable folder ends the loop through ec and yields no requests. The paths
    // are collected first because answering adds and removes files in this same folder.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".req") requests.push_back(it->path());
    // Directory order is unspecified; sorting makes the order of the answers repeatable.
    std::sort(requests.begin(), requests.end());
    int answered = 0;
    for (const fs::path& req : requests) {
        const std::string ticket = req.stem().string();
        std::string text;
        std::unique_ptr<SWRouting::Request> request;
        if (ReadExchangeFile(req, text)) {
            xmlBStringContext in;
            in.AppendText(text);
            request = SWRouting::TheSWRoutingAcceptor.AcceptRequest(&in);
        }
        std::string answer;
        // A fixture goes before everything else, even a request that cannot be read. The
        // placeholder is replaced in a copy, so the fixture serves the next ticket too.
        if (!m_fixture.empty()) {
            answer = m_fixture;
            replaceAll(answer, "{TICKET}", ticket);
        } else if (request) {
            answer = textOf(*Compute(*request));
        } else {
            SWRouting::Response failed;
            // No request ID could be read here, so the file name supplies the ticket.
            failed.SetRequestID(ticket);
            failed.status = 4;
            failed.SetErrorMessage("The request could not be read.");
            answer = textOf(failed);
        }
        fs::path prc = req, rsp = req;
        prc.replace_extension(".prc");
        rsp.replace_extension(".rsp");
        // The .prc comes before the .rsp, and the .req goes last. If a write fails, the request
        // stays in the folder, is not counted, and is taken up again by the next call.
        if (!publish(prc, text) || !publish(rsp, answer)) continue;
        fs::remove(req, ec);
        ++answered;
    }
    return answered;
}

int WriteDemoAnswers(const fs::path& folder, const fs::path& grib, std::string* error)
{
    struct Demo {
        const char* name;
        int choice;
        double lon0, lat0, lon1, lat1;
    };
    // Choice 0 becomes an evaluation (request type 1), choice 1 an optimization (type 3) that also
    // carries a target arrival.
    const Demo demos[] = {
        {"Case2 South Africa-Australia", 0, 18.4, -34.4, 115.7, -32.1},
        {"Case2 South Africa-Australia", 1, 18.4, -34.4, 115.7, -32.1},
        {"Case1 EU-US", 0, -5.3, 49.9, -74.0, 40.4},
        {"Case1 EU-US", 1, -5.3, 49.9, -74.0, 40.4},
        {"Europa - USA 4", 1, 4.0, 51.9, -74.0, 40.4},
    };
    FakeRoutingService service(folder);
    // Without a forecast the routes leave on 5 September 2024 at noon.
    double etd = 45540.5;
    if (!grib.empty()) {
        // Checked before the folder is created, so a bad forecast leaves nothing behind and
        // returns 0 with the reason in error.
        if (!service.SetGribFile(grib, error)) return 0;
        etd = service.FirstForecastTime();
    }
    std::string departure, arrival;
    FormatRequestDateTime(etd, departure);
    FormatRequestDateTime(etd + 20.0, arrival);
    for (std::string* stamp : {&departure, &arrival})
        if (!stamp->empty() && stamp->back() == 'Z') stamp->pop_back();
    std::error_code ec;
    fs::create_directories(folder, ec);
    int written = 0;
    for (const Demo& d : demos) {
        // The ticket is both the request ID and the name of the two files, so they must agree.
        const std::string ticket = DemoTicketFor(d.name, d.choice);
        auto request = std::make_unique<SWRouting::Request>();
        // The declared encoding must match what publish writes, which is UTF-16.
        request->SetHeader("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n");
        request->SetRequestID(ticket);
        request->requestType = d.choice == 0 ? 1 : 3;
        auto route = std::make_unique<SWRouting::Route>();
        route->SetRouteId(d.name);
        route->SetETD(departure);
        route->RouteSpeedSetting = 14.0;
        const int legs = 8;
        for (int i = 0; i <= legs; ++i) {
            auto w = std::make_unique<SWRouting::Waypoint>();
            // Nine waypoints spaced evenly in longitude and latitude. For "Case1 EU-US" the middle
            // one (i = 4) is at -39.65, 45.15. A pair on either side of the 180 degree meridian
            // would be led the long way round the globe.
            w->Lon = d.lon0 + (d.lon1 - d.lon0) * i / legs;
            w->Lat = d.lat0 + (d.lat1 - d.lat0) * i / legs;
            w->LegType = 1;
            w->WaypointType = 1;
            route->AddWaypoint(std::move(w));
        }
        request->SetRoute(std::move(route));
        if (d.choice == 1) {
            auto settings = std::make_unique<SWRouting::OptimizerSettings>();
            settings->Priority = 1;
            settings->SetTargetArrivalTime(arrival);
            request->SetOptSettings(std::move(settings));
        }
        // Only finished pairs are written, with no .req, so AnswerAll finds nothing to do for
        // them. The .rsp is not attempted when the .prc fails, and a demo counts only with both.
        if (publish(folder / (ticket + ".prc"), textOf(*request)) &&
            publish(folder / (ticket + ".rsp"), textOf(*service.Compute(*request))))
            ++written;
    }
    return written;
}

}  // namespace orveld
