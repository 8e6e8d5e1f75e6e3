// The route as the routing service evaluated or optimised it: `EvaluatedRoute` with its
// `PerformanceWaypoint`s (position, time, leg data, the leg's performance, weather and dynamics) and
// `Dynamics`, the ship-motion results of one leg.
//
// Main thread only. The routing window reads the members directly; the leg members of waypoint i belong
// to the leg from waypoint i to waypoint i+1.
//
//     for (int i = 0; i < route->PerformanceWaypointCount(); ++i) {
//         const PerformanceWaypoint* wp = route->GetPerformanceWaypoint(i);
//         if (wp->LegWeather && wp->LegWeather->HasWindSpeed) use(wp->LegWeather->WindSpeed);
//     }
#pragma once

#include "chartprogram/routingdocs/LegElements.h"
#include "chartprogram/routingdocs/MetricElements.h"
#include "chartprogram/routingdocs/SWRoutingElement.h"
#include "chartprogram/routingdocs/ValueElements.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

// Holds the motion results of one leg and is owned by the waypoint at which that leg starts. It
// stands before PerformanceWaypoint because that class's inline setter assigns a unique_ptr to
// Dynamics, and deleting the object held before needs the complete type.
class Dynamics final : public SWRoutingElement<Dynamics, 7816> {
public:
    static const engine::Schema& Schema();

    // The four setters take ownership through the by-value argument. The assignment destroys the
    // object held before, so a raw pointer read earlier from the member dangles after a second
    // call.
    void SetDynamicStabilities(xmlBOwned<DynamicStability> c) { DynamicStabilities = c.Take(); }
    void SetGirderVerticalBendingMoments(xmlBOwned<GirderBendingMoment> c) { GirderVerticalBendingMoments = c.Take(); }
    void SetRelativeMotions(xmlBOwned<RelativeMotion> c) { RelativeMotions = c.Take(); }
    void SetRigidBodyMotions(xmlBOwned<BodyMotion> c) { RigidBodyMotions = c.Take(); }
    // Adders append and take ownership: a repeated call adds a further item, where a repeated
    // setter call replaces the old one.
    void AddAcceleration(xmlBOwned<Acceleration> a) { xmlb::listAdd(*this, Accelerations, a.Take()); }
    // The count is cast to int to match the int index with which callers loop.
    int AccelerationCount() const { return static_cast<int>(xmlb::listCount(Accelerations)); }
    void AddAdviceCourse(xmlBOwned<sw_double> d) { xmlb::listAdd(*this, AdviceCourses, d.Take()); }
    int AdviceCourseCount() const { return static_cast<int>(xmlb::listCount(AdviceCourses)); }
    void AddAdviceSpeed(xmlBOwned<sw_double> d) { xmlb::listAdd(*this, AdviceSpeeds, d.Take()); }
    int AdviceSpeedCount() const { return static_cast<int>(xmlb::listCount(AdviceSpeeds)); }
    void AddEffectiveHeelAngle(xmlBOwned<EffectiveHeelAngle> a) { xmlb::listAdd(*this, EffectiveHeelAngles, a.Take()); }
    int EffectiveHeelAngleCount() const { return static_cast<int>(xmlb::listCount(EffectiveHeelAngles)); }
    void AddLngTankSloshing(xmlBOwned<LngTankSloshing> s) { xmlb::listAdd(*this, LngTankSloshings, s.Take()); }
    int LngTankSloshingCount() const { return static_cast<int>(xmlb::listCount(LngTankSloshings)); }

    // These four stay null until their setter runs, so test each one before use.
    std::unique_ptr<DynamicStability> DynamicStabilities;
    std::unique_ptr<GirderBendingMoment> GirderVerticalBendingMoments;
    std::unique_ptr<RelativeMotion> RelativeMotions;
    std::unique_ptr<BodyMotion> RigidBodyMotions;
    xmlBList<Acceleration> Accelerations;
    // The items are sw_double element objects, not plain doubles, so a value must be wrapped in
    // one before AddAdviceCourse can take it.
    xmlBList<sw_double> AdviceCourses;
    xmlBList<sw_double> AdviceSpeeds;
    xmlBList<EffectiveHeelAngle> EffectiveHeelAngles;
    xmlBList<LngTankSloshing> LngTankSloshings;
};

// A route of n waypoints has n-1 legs. With 5 waypoints, 0 to 3 describe a leg each, and the leg
// members of waypoint 4 belong to no leg.
class PerformanceWaypoint final : public SWRoutingElement<PerformanceWaypoint, 7815> {
public:
    static const engine::Schema& Schema();

    void SetLegDynamics(xmlBOwned<Dynamics> c) { LegDynamics = c.Take(); }
    void SetLegPerformance(xmlBOwned<Performance> c) { LegPerformance = c.Take(); }
    void SetLegWeather(xmlBOwned<Weather> c) { LegWeather = c.Take(); }
    // Stores the text alone. LegDurationHours is a separate member that this call leaves
    // unchanged.
    void SetLegDuration(xmlBOwnedText t) { LegDuration = t.Take(); }
    void SetName(xmlBOwnedText t) { Name = t.Take(); }
    void SetTime(xmlBOwnedText t) { Time = t.Take(); }

    std::unique_ptr<Dynamics> LegDynamics;
    std::unique_ptr<Performance> LegPerformance;
    std::unique_ptr<Weather> LegWeather;
    std::unique_ptr<std::string> LegDuration;
    double LegDurationHours = 0.0;
    double Lat = 0.0;                 // degrees
    double LegCourse = 0.0;
    double LegDistance = 0.0;         // NM
    int LegIsSpeedOptimizable = 0;    // truth value
    int LegIsTrackOptimizable = 0;
    double LegSpeedSetting = 0.0;     // knots
    double LegPowerSetting = 0.0;
    double LegRpmSetting = 0.0;
    int LegType = 0;                  // LegTypeEnum: 1 RL, 2 GC, 3 Transit
    double Lon = 0.0;                 // degrees
    std::unique_ptr<std::string> Name;
    // Both stoppage durations have a presence flag at the end of the class. A 0.0 with the flag
    // clear is only the default and does not report a stoppage of length 0.
    double StoppageDuration = 0.0;
    double StoppageDurationHours = 0.0;
    std::unique_ptr<std::string> Time;   // yyyy-mm-ddThh:mm:ss
    int WaypointType = 0;             // WaypointTypeEnum
    int HasStoppageDuration = 0;
    int HasStoppageDurationHours = 0;
};

// Owns its waypoints through the list, and each waypoint owns its leg objects. Destroying the
// route therefore invalidates the pointers obtained from GetPerformanceWaypoint and from the
// waypoints' own members.
class EvaluatedRoute final : public SWRoutingElement<EvaluatedRoute, 7814> {
public:
    static const engine::Schema& Schema();

    void SetRouteId(xmlBOwnedText t) { RouteId = t.Take(); }
    // The order of the calls fixes the index, and with it the leg: the second waypoint added gets
    // index 1 and carries the data of the leg from 1 to 2.
    void AddPerformanceWaypoint(xmlBOwned<PerformanceWaypoint> w) { xmlb::listAdd(*this, Waypoints, w.Take()); }
    int PerformanceWaypointCount() const { return static_cast<int>(xmlb::listCount(Waypoints)); }
    // Null without a list and for an index outside it.
    PerformanceWaypoint* GetPerformanceWaypoint(int i) const
    {
        // The sign is tested before the cast, since -1 would turn into the largest std::size_t.
        // Indexes past the end are left to listAt.
        return i < 0 ? nullptr : xmlb::listAt(Waypoints, static_cast<std::size_t>(i));
    }

    xmlBList<PerformanceWaypoint> Waypoints;
    std::unique_ptr<std::string> RouteId;
    double TotalDistance = 0.0;       // NM
    double TotalFuelConsumptionFO = 0.0;
    double TotalFuelConsumptionDO = 0.0;
    double TotalFuelConsumptionGas = 0.0;
    double AverageResistance = 0.0;
    double AverageShaftPower = 0.0;
    double AverageSpeed = 0.0;        // knots
    double TotalEquivalentEnergyConsumption = 0.0;
    // One flag for each total and average above, needed because the numbers start at 0.0 and a
    // reported 0 would otherwise look like a missing value.
    int HasTotalDistance = 0;
    int HasTotalFuelConsumptionFO = 0;
    int HasTotalFuelConsumptionDO = 0;
    int HasTotalFuelConsumptionGas = 0;
    int HasAverageResistance = 0;
    int HasAverageShaftPower = 0;
    int HasAverageSpeed = 0;
    int HasTotalEquivalentEnergyConsumption = 0;
};

}  // namespace orveld::SWRouting
