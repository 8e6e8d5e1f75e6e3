// A response of the routing service built in code: an evaluated route of n performance waypoints, each
// with its leg's weather, performance and full dynamics (every element kind of the binding). The numbers
// are multiples of 1/4, so that texts written from it read back exactly. Shared by the tests and the
// benchmark.
#pragma once

#include "chartprogram/routingdocs/SWRoutingAcceptor.h"

#include <cstdio>
#include <memory>
#include <string>

namespace orveld::SWRouting::sample {

// With adviceItems of zero or less no array is attached at all, rather than an empty one.
// Otherwise the items rise from the value in quarter steps: metric(0.25, 2) holds the advice
// values 0.25 and 0.5.
inline std::unique_ptr<DoubleMetric> metric(double value, int adviceItems = 0)
{
    auto m = std::make_unique<DoubleMetric>();
    m->Value = value;
    if (adviceItems > 0) {
        auto array = std::make_unique<ArrayOfDoubleType>();
        for (int i = 0; i < adviceItems; ++i) {
            auto d = std::make_unique<sw_double>();
            d->Value = value + i * 0.25;
            array->AddDouble(std::move(d));
        }
        m->AddArrayOfDouble(std::move(array));
    }
    return m;
}

// Expects 0 or 1. The two array entries are the value itself and then its opposite, so
// boolMetric(1) carries 1 and 0, and both states occur whichever value is passed.
inline std::unique_ptr<BoolMetric> boolMetric(int value)
{
    auto m = std::make_unique<BoolMetric>();
    m->Value = value;
    auto array = std::make_unique<ArrayOfBooleanType>();
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_unique<boolean_element>();
        b->Value = (value + i) % 2;
        array->AddBoolean(std::move(b));
    }
    m->AddArrayOfBoolean(std::move(array));
    return m;
}

// Only the acceleration depends on base; the other parts are the same for each waypoint. Each part
// is filled completely before it is moved into its parent, because the local pointer is null
// afterwards.
inline std::unique_ptr<Dynamics> dynamics(double base)
{
    auto d = std::make_unique<Dynamics>();
    auto a = std::make_unique<Acceleration>();
    a->Position = base;
    // The one metric here that carries an advice array of doubles; the other calls leave it out,
    // so both forms occur in each block.
    a->SetLongitudinal(metric(base + 0.25, 2));
    a->SetTransverse(metric(base + 0.5));
    a->SetVertical(metric(base + 0.75));
    d->AddAcceleration(std::move(a));
    // Two entries each, 90 and 91 for the course, 12.5 and 13.5 for the speed, so that a repeated
    // element and its order are exercised.
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_unique<sw_double>();
        c->Value = 90.0 + i;
        d->AddAdviceCourse(std::move(c));
        auto s = std::make_unique<sw_double>();
        s->Value = 12.5 + i;
        d->AddAdviceSpeed(std::move(s));
    }
    auto stability = std::make_unique<DynamicStability>();
    stability->SetLossOfStabIndex(metric(0.25));
    stability->SetParamRollIndex(metric(0.5));
    stability->SetSurfAndBroach(boolMetric(0));
    stability->SetSyncRolling(boolMetric(1));
    d->SetDynamicStabilities(std::move(stability));
    auto heel = std::make_unique<EffectiveHeelAngle>();
    heel->Position = 1.5;
    heel->SetAmplitude(metric(3.25));
    d->AddEffectiveHeelAngle(std::move(heel));
    // The maximum is a single moment held apart from the list. The list gets coordinates 40 and 80
    // with amplitudes 900 and 901.
    auto girder = std::make_unique<GirderBendingMoment>();
    auto max = std::make_unique<BendingMoment>();
    max->Coordinate = 80.5;
    max->SetAmplitude(metric(1200.25));
    girder->SetMaxMoment(std::move(max));
    for (int i = 0; i < 2; ++i) {
        auto m = std::make_unique<BendingMoment>();
        m->Coordinate = 40.0 * (i + 1);
        m->SetAmplitude(metric(900.0 + i));
        girder->AddBendingMoment(std::move(m));
    }
    d->SetGirderVerticalBendingMoments(std::move(girder));
    auto sloshing = std::make_unique<LngTankSloshing>();
    // The ampersand makes the writer escape this text and the reader decode it again.
    sloshing->SetTankId("Tank 1 & 2");
    sloshing->SetLongitudinalIndex(metric(0.75));
    sloshing->SetTransverseIndex(metric(0.5));
    d->AddLngTankSloshing(std::move(sloshing));
    auto relative = std::make_unique<RelativeMotion>();
    relative->SetBottomSlamming(metric(0.25));
    relative->SetGreenWater(metric(0.5));
    relative->SetPropEmergence(metric(0.75));
    d->SetRelativeMotions(std::move(relative));
    // Six different values, so that two motions swapped in reading or writing would show up.
    auto body = std::make_unique<BodyMotion>();
    body->SetHeave(metric(1.0));
    body->SetPitch(metric(2.0));
    body->SetRoll(metric(3.0));
    body->SetSurge(metric(4.0));
    body->SetSway(metric(5.0));
    body->SetYaw(metric(6.0));
    d->SetRigidBodyMotions(std::move(body));
    return d;
}

// The first `detailed` waypoints (all when negative) carry the leg's weather, performance and dynamics.
inline std::unique_ptr<Response> response(int waypoints, int detailed = -1)
{
    // Builds from the inside out: each waypoint is completed and handed to the route, and the
    // route goes to the response last. With zero waypoints the route still carries its totals.
    auto r = std::make_unique<Response>();
    r->SetResponseID("c7d1e3a0-5b2f-4f7e-9a61-0d2b8c4e6f10");
    r->SetRequestID("1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    // Enumerations are plain numbers here: 4 is OptimizeRouteWithDynamics and the status 3 below
    // is CompletedWithSuccess.
    r->requestType = 4;
    r->status = 3;
    r->SetTicketID("1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    auto route = std::make_unique<EvaluatedRoute>();
    // The angle brackets have to be escaped when written, otherwise they would read as a tag.
    route->SetRouteId("Gothenburg - Rotterdam <optimised>");
    for (int i = 0; i < waypoints; ++i) {
        auto wp = std::make_unique<PerformanceWaypoint>();
        // The steps are 1/16 and 1/32, which binary floating point holds exactly, so the second
        // waypoint is at exactly 57.4375 and 11.71875.
        wp->Lat = 57.5 - i * 0.0625;
        wp->Lon = 11.75 - i * 0.03125;
        wp->LegCourse = 225.0 + (i % 8) * 0.25;
        wp->LegDistance = 1.25 + (i % 4) * 0.25;
        wp->LegDurationHours = 0.125 * (1 + i % 3);
        wp->LegIsSpeedOptimizable = i % 2;
        wp->LegIsTrackOptimizable = 1;
        wp->LegSpeedSetting = 14.5;
        wp->LegPowerSetting = 8500.0;
        wp->LegRpmSetting = 96.25;
        // The remainder plus one keeps both types inside their enumerations, 1 to 3 for the leg
        // and 1 to 4 for the waypoint, and never gives 0, the readers' result for an unknown name.
        wp->LegType = 1 + i % 3;
        wp->WaypointType = 1 + i % 4;
        char text[40];
        // One waypoint per quarter of an hour makes 96 a day: i = 97 gives 2024-05-02T00:15:00.
        // The day stays within May for up to 2976 waypoints.
        std::snprintf(text, sizeof text, "2024-05-%02dT%02d:%02d:00", 1 + i / 96, (i / 4) % 24, (i % 4) * 15);
        wp->SetTime(text);
        std::snprintf(text, sizeof text, "WP %d", i + 1);
        wp->SetName(text);
        wp->SetLegDuration("PT15M");
        // Waypoints 0, 10, 20 and so on have a stoppage. The value and its Has flag are set
        // together, and the others leave both untouched.
        if (i % 10 == 0) {
            wp->StoppageDuration = 0.5;
            wp->HasStoppageDuration = 1;
        }
        // With detailed = 2, waypoints 0 and 1 are filled and later ones take this short way. The
        // continue is essential, because wp is null once it has been moved.
        if (detailed >= 0 && i >= detailed) {
            route->AddPerformanceWaypoint(std::move(wp));
            continue;
        }
        auto perf = std::make_unique<Performance>();
        perf->DORate = 0.25;
        perf->EnergyConsumption = 120.5 + i;
        perf->FORate = 38.75;
        perf->GasRate = 0.0;
        perf->NBogRate = 1.5;
        perf->PropellerRPM = 96.25;
        perf->Speed = 14.25;
        wp->SetLegPerformance(std::move(perf));
        auto w = std::make_unique<Weather>();
        // Runs parallel to the flags array below: entry k of both must belong to the same
        // quantity, and both need 14 entries to match the loop.
        double* values[] = {&w->AirPressure,   &w->OceanCurrentDir, &w->OceanCurrentSpeed,     &w->Precipitation,
                            &w->SeaSurfaceTemperature, &w->SwellDir, &w->SwellHeight,      &w->SwellMeanPeriod,
                            &w->TotalSignWaveHeight, &w->WindDir, &w->WindSpeed,       &w->WindWaveDir,
                            &w->WindWaveHeight, &w->WindWaveMeanPeriod};
        int* flags[] = {&w->HasAirPressure, &w->HasOceanCurrentDir, &w->HasOceanCurrentSpeed, &w->HasPrecipitation,
                        &w->HasSeaSurfaceTemperature, &w->HasSwellDir, &w->HasSwellHeight, &w->HasSwellMeanPeriod,
                        &w->HasTotalSignWaveHeight, &w->HasWindDir, &w->HasWindSpeed, &w->HasWindWaveDir,
                        &w->HasWindWaveHeight, &w->HasWindWaveMeanPeriod};
        // For k = 2 and i = 5 the value is 21.25. Entry 3, precipitation, is zero but flagged as
        // present, while entry 12, the wind wave height, has a value with its flag off, so zero
        // and absent stay distinct.
        for (int k = 0; k < 14; ++k) {
            *values[k] = k == 3 ? 0.0 : 10.0 * k + 0.25 * (i % 16);
            *flags[k] = k != 12;   // one value the service did not give
        }
        wp->SetLegWeather(std::move(w));
        // Half steps keep the accelerations on quarters: i = 3 gives a base of 1.5 and
        // accelerations of 1.75, 2.0 and 2.25.
        wp->SetLegDynamics(dynamics(i * 0.5));
        route->AddPerformanceWaypoint(std::move(wp));
    }
    // The totals are fixed numbers, not sums over the waypoints, so they stay the same for any
    // waypoint count.
    route->TotalDistance = 850.25;
    route->HasTotalDistance = 1;
    route->TotalFuelConsumptionFO = 61.5;
    route->HasTotalFuelConsumptionFO = 1;
    route->AverageSpeed = 14.25;
    route->HasAverageSpeed = 1;
    // A zero that is flagged as given, which must not be confused with a missing total.
    route->TotalEquivalentEnergyConsumption = 0.0;
    route->HasTotalEquivalentEnergyConsumption = 1;
    r->SetEvaluatedRoute(std::move(route));
    return r;
}

}  // namespace orveld::SWRouting::sample
