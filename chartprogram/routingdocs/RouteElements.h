// The route of a weather-routing request: `Route` with its `Waypoint`s, and `Nillable_Value`, the text
// with an xsi:nil flag that carries a waypoint's time.
//
// Main thread only. Numbers, enumerations and truth values are public members set directly; texts,
// children and lists are owned (a setter destroys what it replaces and does not adopt; an adder makes
// the list on first use, appends and adopts).
//
//     auto route = std::make_unique<Route>();
//     route->SetETD("2024-05-01T06:00:00");
//     auto wp = std::make_unique<Waypoint>();
//     wp->Lat = 57.7;  wp->Lon = 11.8;  wp->LegType = 1;   // RL
//     route->AddWaypoint(std::move(wp));
#pragma once

#include "chartprogram/routingdocs/SWRoutingElement.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

class Nillable_Value final : public xmlBBase {
public:
    static constexpr int kTypeId = 7803;
    Nillable_Value() : xmlBBase(kTypeId) {}

    void SetValue(xmlBOwnedText t) { Value = t.Take(); }

    // Written under the given open text and end tag ("<Time", "</Time>"), else as Nillable_Value.
    void Write(xmlBBuffer* out, const char* openText = nullptr, const char* endTag = nullptr) const override;
    xmlBBase* Clone(xmlBBase* target) const override;
    int Read(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0) override;
    int ReadContent(xmlBContext* in) override;
    void WriteContent(xmlBBuffer* out) const override;

    std::unique_ptr<std::string> Value;
    int Nil = 0;   // xsi:nil; written only when set, and then as "true"
};

class Waypoint final : public SWRoutingElement<Waypoint, 7802> {
public:
    static const engine::Schema& Schema();

    void SetName(xmlBOwnedText t) { Name = t.Take(); }
    void SetTime(xmlBOwned<Nillable_Value> t) { Time = t.Take(); }

    int WaypointType = 0;          // WaypointTypeEnum: 1 User, 2 Opt, 3 Perf, 4 Stop
    double Lat = 0.0;              // degrees
    double LegCourse = 0.0;
    double LegDistance = 0.0;
    int LegIsSpeedOptimizable = 0; // TrueFalseEnum: 1 false, 2 true
    int LegIsTrackOptimizable = 0;
    double LegSpeedSetting = 0.0;
    int LegType = 0;               // LegTypeEnum: 1 RL, 2 GC, 3 Transit
    double Lon = 0.0;              // degrees
    std::unique_ptr<std::string> Name;
    double StoppageDuration = 0.0;
    std::unique_ptr<Nillable_Value> Time;
};

class Route final : public SWRoutingElement<Route, 7801> {
public:
    static const engine::Schema& Schema();

    void AddWaypoint(xmlBOwned<Waypoint> w) { xmlb::listAdd(*this, Waypoints, w.Take()); }
    int WaypointCount() const { return static_cast<int>(xmlb::listCount(Waypoints)); }
    void SetETD(xmlBOwnedText t) { ETD = t.Take(); }
    void SetRouteId(xmlBOwnedText t) { RouteId = t.Take(); }

    xmlBList<Waypoint> Waypoints;
    std::unique_ptr<std::string> ETD;       // departure, yyyy-mm-ddThh:mm:ss
    std::unique_ptr<std::string> RouteId;
    double RouteSpeedSetting = 0.0;         // knots
};

}  // namespace orveld::SWRouting
