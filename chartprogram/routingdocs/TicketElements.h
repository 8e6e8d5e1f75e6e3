// Tickets (the state of one routing calculation) and the optimiser settings of a weather-routing request.
//
// Main thread only. Numbers and enumerations are public members; texts and children are owned and
// replaced through the setters.
//
//     auto settings = std::make_unique<OptimizerSettings>();
//     settings->Priority = 4;                         // LowestTotalCost
//     settings->SetCosts(std::make_unique<OptimizerExplicitCosts>());
#pragma once

#include "chartprogram/routingdocs/SWRoutingElement.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

class TicketStatus final : public SWRoutingElement<TicketStatus, 7806> {
public:
    static const engine::Schema& Schema();

    int EstimatedSecsRemaining = 0;
    int Status = 0;   // CalculationStatusEnum: 1 Idle, 2 Running, 3 CompletedWithSuccess, 4 CompletedWithError
};

class Ticket final : public SWRoutingElement<Ticket, 7805> {
public:
    static const engine::Schema& Schema();

    void SetStatus(xmlBOwned<TicketStatus> s) { Status = s.Take(); }
    void SetId(xmlBOwnedText t) { Id = t.Take(); }

    std::unique_ptr<TicketStatus> Status;
    std::unique_ptr<std::string> Id;
};

class OptimizerExplicitCosts final : public SWRoutingElement<OptimizerExplicitCosts, 7808> {
public:
    static const engine::Schema& Schema();

    double DayCost = 0.0;
    double EarlyArrivalCost = 0.0;
    double GasCost = 0.0;
    double HSDOCost = 0.0;
    double HSFOCost = 0.0;
    double LSDOCost = 0.0;
    double LSFOCost = 0.0;
    double LateArrivalCost = 0.0;
};

class OptimizerSettings final : public SWRoutingElement<OptimizerSettings, 7807> {
public:
    static const engine::Schema& Schema();

    void SetCosts(xmlBOwned<OptimizerExplicitCosts> c) { Costs = c.Take(); }
    void SetTargetArrivalTime(xmlBOwnedText t) { TargetArrivalTime = t.Take(); }

    std::unique_ptr<OptimizerExplicitCosts> Costs;
    int Accuracy = 0;           // OptimizerAccuracyEnum: 1 High, 2 Normal, 3 Low
    double DynamicsWaveHeightTriggerLevel = 0.0;
    int GeographicSpread = 0;   // OptimizerGeographicSpreadEnum: 1 Wide, 2 Normal, 3 Narrow
    int IsNaturalBoilOffFree = 0;
    double MaxSeaTempConstraint = 0.0;
    double MaxSpeed = 0.0;
    double MaxWaveHeightConstraint = 0.0;
    double MinSeaTempConstraint = 0.0;
    double MinSpeed = 0.0;
    int Priority = 0;           // OptimizerPriorityEnum: 1 FixedTargetArrivalTime ... 4 LowestTotalCost
    std::unique_ptr<std::string> TargetArrivalTime;
};

}  // namespace orveld::SWRouting
