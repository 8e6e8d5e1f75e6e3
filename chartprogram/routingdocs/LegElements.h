// The performance and the weather of one leg of an evaluated route ("LegPerformance", "LegWeather"):
// plain numbers that the routing window reads directly, the weather's with a presence flag each (set
// when the response gave the value).
//
// Main thread only.
#pragma once

#include "chartprogram/routingdocs/SWRoutingElement.h"

namespace orveld::SWRouting {

class Performance final : public SWRoutingElement<Performance, 7829> {
public:
    static const engine::Schema& Schema();

    double DORate = 0.0;            // diesel oil, t/24 h
    double EnergyConsumption = 0.0; // MWh
    double FORate = 0.0;            // fuel oil, t/24 h
    double GasRate = 0.0;           // t/24 h
    double NBogRate = 0.0;          // natural boil-off, t/24 h
    double PropellerRPM = 0.0;
    double Speed = 0.0;             // knots
};

class Weather final : public SWRoutingElement<Weather, 7830> {
public:
    static const engine::Schema& Schema();

    double AirPressure = 0.0;           // hPa
    double OceanCurrentDir = 0.0;       // degrees
    double OceanCurrentSpeed = 0.0;     // knots
    double Precipitation = 0.0;         // mm/h
    double SeaSurfaceTemperature = 0.0; // degrees Celsius
    double SwellDir = 0.0;              // degrees
    double SwellHeight = 0.0;           // metres
    double SwellMeanPeriod = 0.0;       // seconds
    double TotalSignWaveHeight = 0.0;   // metres
    double WindDir = 0.0;               // degrees
    double WindSpeed = 0.0;             // knots
    double WindWaveDir = 0.0;           // degrees
    double WindWaveHeight = 0.0;        // metres
    double WindWaveMeanPeriod = 0.0;    // seconds
    int HasAirPressure = 0;
    int HasOceanCurrentDir = 0;
    int HasOceanCurrentSpeed = 0;
    int HasPrecipitation = 0;
    int HasSeaSurfaceTemperature = 0;
    int HasSwellDir = 0;
    int HasSwellHeight = 0;
    int HasSwellMeanPeriod = 0;
    int HasTotalSignWaveHeight = 0;
    int HasWindDir = 0;
    int HasWindSpeed = 0;
    int HasWindWaveDir = 0;
    int HasWindWaveHeight = 0;
    int HasWindWaveMeanPeriod = 0;
};

}  // namespace orveld::SWRouting
