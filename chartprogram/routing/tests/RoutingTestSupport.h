// Small routing results built in code for the routing tests, and the files of a reply pair.
#pragma once

#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orveld::routingtest {

// response() and request() both carry this id and writePair uses it as the default file name, so a
// pair built here belongs together without further arguments.
inline constexpr const char* kTicket = "1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// One waypoint; a negative wind or wave leaves that value out, weather=false leaves the whole record out.
struct Wp {
    std::string time;
    double lat = 0;
    double lon = 0;
    // Zero is a real value and is written; a negative one drops wind speed and direction together.
    double wind = 20;
    double wave = 2;
    double speed = 10;   // LegPerformance Speed; negative: no LegPerformance
    bool weather = true;
    double stoppage = 0;
    // Called after wind and wave are set, so it can overwrite them. It is not called when weather
    // is false.
    std::function<void(SWRouting::Weather&)> more;   // further weather values
    double foRate = 0;                                // LegPerformance FORate (t/24h)
};

// Builds the object tree in memory, one performance waypoint for each entry in the same order. A
// null routeId leaves the route without an id.
inline std::unique_ptr<SWRouting::Response> response(const std::vector<Wp>& wps, int status = 3, int requestType = 1,
                                                     const char* routeId = "Test route")
{
    auto r = std::make_unique<SWRouting::Response>();
    r->SetRequestID(kTicket);
    r->status = status;
    r->requestType = requestType;
    auto route = std::make_unique<SWRouting::EvaluatedRoute>();
    if (routeId) route->SetRouteId(routeId);
    for (const Wp& w : wps) {
        auto p = std::make_unique<SWRouting::PerformanceWaypoint>();
        p->SetTime(w.time);
        p->Lat = w.lat;
        p->Lon = w.lon;
        if (w.stoppage > 0) {
            p->StoppageDuration = w.stoppage;
            // Optional values have a Has flag beside them; number and flag are set together so
            // that the value counts as present.
            p->HasStoppageDuration = 1;
        }
        // Speed 0 still makes the record. With a negative speed foRate is lost too, since both
        // live in it.
        if (w.speed >= 0) {
            auto perf = std::make_unique<SWRouting::Performance>();
            perf->Speed = w.speed;
            perf->FORate = w.foRate;
            p->SetLegPerformance(std::move(perf));
        }
        if (w.weather) {
            auto weather = std::make_unique<SWRouting::Weather>();
            if (w.wind >= 0) {
                weather->WindSpeed = w.wind;
                weather->HasWindSpeed = 1;
                weather->WindDir = 350;
                weather->HasWindDir = 1;
            }
            if (w.wave >= 0) {
                weather->TotalSignWaveHeight = w.wave;
                weather->HasTotalSignWaveHeight = 1;
            }
            if (w.more) w.more(*weather);
            p->SetLegWeather(std::move(weather));
        }
        route->AddPerformanceWaypoint(std::move(p));
    }
    r->SetEvaluatedRoute(std::move(route));
    return r;
}

// Priority 0 gives an evaluation request (type 1) without optimizer settings; another value gives
// type 3 with settings in which just the priority is filled. The route carries its speed but no
// waypoints.
inline std::unique_ptr<SWRouting::Request> request(double routeSpeed = 12.0, int priority = 0)
{
    auto q = std::make_unique<SWRouting::Request>();
    q->SetRequestID(kTicket);
    q->requestType = priority ? 3 : 1;
    auto route = std::make_unique<SWRouting::Route>();
    route->RouteSpeedSetting = routeSpeed;
    q->SetRoute(std::move(route));
    if (priority) {
        auto s = std::make_unique<SWRouting::OptimizerSettings>();
        s->Priority = priority;
        q->SetOptSettings(std::move(s));
    }
    return q;
}

inline std::string text(const xmlBBase& e)
{
    xmlBStringBuffer out;
    e.Write(&out);
    // Copied into a string of its own, because the buffer ends with this function.
    return std::string(out.View());
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps line ends as given; a file already there is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Writes ticket.rsp and ticket.prc (UTF-16 like the service's files) into folder; the .rsp path.
inline std::filesystem::path writePair(const std::filesystem::path& folder, const SWRouting::Response& r,
                                       const SWRouting::Request* q, const std::string& name = kTicket)
{
    std::filesystem::create_directories(folder);
    const auto rsp = folder / (name + ".rsp");
    SaveUnicodeTextFile(rsp, text(r));
    // Without a request the reply is left alone in the folder, with no .prc beside it.
    if (q) SaveUnicodeTextFile(folder / (name + ".prc"), text(*q));
    return rsp;
}

// Four waypoints an hour apart along the meridian 10 E, with the given wind speeds.
inline std::vector<Wp> fourWaypoints(double w0 = 20, double w1 = 20, double w2 = 20, double w3 = 20)
{
    // The times are 00, 01, 11 and 12 o'clock: the middle leg lasts ten hours and the outer ones
    // one hour each, while the latitude grows evenly by 0.2 degrees.
    return {{"2024-05-01T00:00:00", 57.0, 10.0, w0},
            {"2024-05-01T01:00:00", 57.2, 10.0, w1},
            {"2024-05-01T11:00:00", 57.4, 10.0, w2},
            {"2024-05-01T12:00:00", 57.6, 10.0, w3}};
}

}  // namespace orveld::routingtest
