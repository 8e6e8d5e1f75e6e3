#include "testing/routing/FakeRoutingService.h"

#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

std::string textOf(const xmlBBase& e)
{
    xmlBStringBuffer out;
    e.Write(&out);
    return std::string(out.View());
}

// UTF-16 like the service's own files, by temporary file and rename.
bool publish(const fs::path& file, const std::string& text)
{
    fs::path temp = file;
    temp += ".part";
    if (!SaveUnicodeTextFile(temp, text)) return false;
    std::error_code ec;
    fs::rename(temp, file, ec);
    return !ec;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

double FullyDevelopedWaveHeight(double windKn)
{
    // Pierson-Moskowitz: Hs = 0.21 U^2 / g with U in m/s.
    const double u = windKn * 0.5144;
    return 0.21 * u * u / 9.81;
}

FakeWind DefaultFakeWind(double lon, double, double) { return {lon < 0 ? 10.0 : 50.0, 270.0}; }

FakeRoutingService::FakeRoutingService(fs::path folder) : m_folder(std::move(folder)), m_wind(DefaultFakeWind) {}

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
    if (in->RouteId) route->SetRouteId(*in->RouteId + (request.requestType >= 3 ? " (optimized)" : " (evaluated)"));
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
        p->SetTime(stamp);
        const double speed = w->LegSpeedSetting > 0 ? w->LegSpeedSetting : routeSpeed;
        auto perf = std::make_unique<SWRouting::Performance>();
        perf->Speed = speed;
        perf->FORate = m_fuelRate;
        p->SetLegPerformance(std::move(perf));
        const FakeWind wind = m_wind ? m_wind(w->Lon, w->Lat, time) : FakeWind{};
        auto weather = std::make_unique<SWRouting::Weather>();
        weather->WindSpeed = wind.speedKn;
        weather->WindDir = wind.fromDeg;
        weather->TotalSignWaveHeight = FullyDevelopedWaveHeight(wind.speedKn);
        weather->AirPressure = 1013.0;
        weather->HasWindSpeed = weather->HasWindDir = weather->HasTotalSignWaveHeight = weather->HasAirPressure = 1;
        p->SetLegWeather(std::move(weather));
        if (i + 1 < n) {
            const SWRouting::Waypoint* next = xmlb::listAt(in->Waypoints, static_cast<std::size_t>(i + 1));
            double d = 0;
            RL_InvPosComputation({deg2nrm(w->Lon), deg2nrm(w->Lat)}, {deg2nrm(next->Lon), deg2nrm(next->Lat)}, &d,
                                 nullptr);
            p->LegDistance = d;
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
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".req") requests.push_back(it->path());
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
        if (!m_fixture.empty()) {
            answer = m_fixture;
            replaceAll(answer, "{TICKET}", ticket);
        } else if (request) {
            answer = textOf(*Compute(*request));
        } else {
            SWRouting::Response failed;
            failed.SetRequestID(ticket);
            failed.status = 4;
            failed.SetErrorMessage("The request could not be read.");
            answer = textOf(failed);
        }
        fs::path prc = req, rsp = req;
        prc.replace_extension(".prc");
        rsp.replace_extension(".rsp");
        if (!publish(prc, text) || !publish(rsp, answer)) continue;
        fs::remove(req, ec);
        ++answered;
    }
    return answered;
}

int WriteDemoAnswers(const fs::path& folder)
{
    struct Demo {
        const char* name;
        int choice;
        double lon0, lat0, lon1, lat1;
    };
    const Demo demos[] = {
        {"Case2 South Africa-Australia", 0, 18.4, -34.4, 115.7, -32.1},
        {"Case2 South Africa-Australia", 1, 18.4, -34.4, 115.7, -32.1},
        {"Case1 EU-US", 0, -5.3, 49.9, -74.0, 40.4},
        {"Case1 EU-US", 1, -5.3, 49.9, -74.0, 40.4},
        {"Europa - USA 4", 1, 4.0, 51.9, -74.0, 40.4},
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    int written = 0;
    FakeRoutingService service(folder);
    for (const Demo& d : demos) {
        const std::string ticket = DemoTicketFor(d.name, d.choice);
        auto request = std::make_unique<SWRouting::Request>();
        request->SetHeader("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n");
        request->SetRequestID(ticket);
        request->requestType = d.choice == 0 ? 1 : 3;
        auto route = std::make_unique<SWRouting::Route>();
        route->SetRouteId(d.name);
        route->SetETD("2024-09-05T12:00:00");
        route->RouteSpeedSetting = 14.0;
        const int legs = 8;
        for (int i = 0; i <= legs; ++i) {
            auto w = std::make_unique<SWRouting::Waypoint>();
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
            settings->SetTargetArrivalTime("2024-09-25T12:00:00");
            request->SetOptSettings(std::move(settings));
        }
        if (publish(folder / (ticket + ".prc"), textOf(*request)) &&
            publish(folder / (ticket + ".rsp"), textOf(*service.Compute(*request))))
            ++written;
    }
    return written;
}

}  // namespace orveld
