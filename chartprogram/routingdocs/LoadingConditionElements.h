// The ship's loading in a weather-routing request: the basic and the extended loading condition with
// LNG tank fills and section weights, the points of the vessel at which dynamics are evaluated, and the
// dynamic-stability criteria.
//
// Main thread only. Numbers are public members; texts and lists are owned (adders append and adopt).
#pragma once

#include "chartprogram/routingdocs/SWRoutingElement.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

class BasicLoadingCondition final : public SWRoutingElement<BasicLoadingCondition, 7804> {
public:
    static const engine::Schema& Schema();

    double Displacement = 0.0;
    double Lcg = 0.0;
    double MeanDraught = 0.0;
    double NoOfContainersInStack = 0.0;   // written only while its flag is set (and not 0)
    double TPI = 0.0;
    double Trim = 0.0;
    int HasNoOfContainersInStack = 0;
};

class LngTankFill final : public SWRoutingElement<LngTankFill, 7810> {
public:
    static const engine::Schema& Schema();

    void SetTankId(xmlBOwnedText t) { TankId = t.Take(); }

    double LngFillLevel = 0.0;
    std::unique_ptr<std::string> TankId;
};

class SectionWeight final : public SWRoutingElement<SectionWeight, 7811> {
public:
    static const engine::Schema& Schema();

    double R = 0.0;
    double RelWeight = 0.0;
    double VCG = 0.0;
    double X = 0.0;
};

class ExtendedLoadingCondition final : public SWRoutingElement<ExtendedLoadingCondition, 7809> {
public:
    static const engine::Schema& Schema();

    void AddLngTankFill(xmlBOwned<LngTankFill> f) { xmlb::listAdd(*this, LngTankFillLevels, f.Take()); }
    int LngTankFillCount() const { return static_cast<int>(xmlb::listCount(LngTankFillLevels)); }
    void AddSectionWeight(xmlBOwned<SectionWeight> w) { xmlb::listAdd(*this, WeightDistribution, w.Take()); }
    int SectionWeightCount() const { return static_cast<int>(xmlb::listCount(WeightDistribution)); }

    xmlBList<LngTankFill> LngTankFillLevels;
    xmlBList<SectionWeight> WeightDistribution;
    double GM = 0.0;
    double GMFreeSurfaceCorr = 0.0;
    double List = 0.0;   // the ship's list (an inclination)
    double MeanDraught = 0.0;
    double NoOfContainersInStack = 0.0;
    double Trim = 0.0;
    double VCG = 0.0;
};

class VesselPosition final : public SWRoutingElement<VesselPosition, 7812> {
public:
    static const engine::Schema& Schema();

    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// Stands under the names "broachCrit" and "syncRollCrit" in a request.
class DynStabCriteria final : public SWRoutingElement<DynStabCriteria, 7813> {
public:
    static const engine::Schema& Schema();

    double WaveHeight = 0.0;
    double WaveLength = 0.0;
};

}  // namespace orveld::SWRouting
