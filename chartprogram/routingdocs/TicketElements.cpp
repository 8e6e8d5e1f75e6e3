// Content tables of tickets and optimiser settings.
#include "chartprogram/routingdocs/TicketElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

// The table is static, so the reference handed out stays valid and each call yields the same one.
// SWRoutingElement passes it to the engine for reading, writing and copying alike, so a member
// without a row here would be left out of all three.
const engine::Schema& Ticket::Schema()
{
    using C = Ticket;
    // The engine writes the rows in this order, so Id comes before Status although the class
    // declares them the other way round.
    static constexpr Row kRows[] = {
        text<&C::Id>({SR_EL("Id")}, false),
        child<&C::Status, &A::ReadTicketStatus>({SR_EL("Status")}, false),
    };
    static constexpr engine::Schema kSchema{"Ticket", "<Ticket", "</Ticket>", false, false, true, kRows,
                                            &create<&F::CreateTicket>};
    return kSchema;
}

// Element "Status" holding "EstimatedSecsRemaining" and a second "Status" with the calculation state.
const engine::Schema& TicketStatus::Schema()
{
    using C = TicketStatus;
    // The inner Status shares its name with the element around it. The engine reads this row up to
    // and including the inner end tag before it looks for the outer one, so the two equal end tags
    // are not confused: 90 seconds and the text Running become 90 and 2.
    static constexpr Row kRows[] = {
        integer<&C::EstimatedSecsRemaining>({SR_EL("EstimatedSecsRemaining")}),
        enumeration<&C::Status, &A::ReadCalculationStatus, &A::CalculationStatusText>({SR_EL("Status")}, true),
    };
    static constexpr engine::Schema kSchema{"TicketStatus", "<Status", "</Status>", false, false, false, kRows,
                                            &create<&F::CreateTicketStatus>};
    return kSchema;
}

// The element is called optSettings in the documents; the class name serves the message about a
// failed copy.
const engine::Schema& OptimizerSettings::Schema()
{
    using C = OptimizerSettings;
    // Three rows pair a reader with a text function. Both must belong to the same enumeration, or
    // a value would be written as another one's word: 3 is Low for the accuracy but Narrow for the
    // geographic spread.
    static constexpr Row kRows[] = {
        enumeration<&C::Accuracy, &A::ReadOptimizerAccuracy, &A::OptimizerAccuracyText>({SR_EL("Accuracy")}, false),
        child<&C::Costs, &A::ReadOptimizerExplicitCosts>({SR_EL("Costs")}, false),
        number<&C::DynamicsWaveHeightTriggerLevel>({SR_EL("DynamicsWaveHeightTriggerLevel")}, false),
        enumeration<&C::GeographicSpread, &A::ReadGeographicSpread, &A::GeographicSpreadText>({SR_EL("GeographicSpread")},
                                                                                            false),
        truth<&C::IsNaturalBoilOffFree>({SR_EL("IsNaturalBoilOffFree")}, false),
        number<&C::MaxSeaTempConstraint>({SR_EL("MaxSeaTempConstraint")}, false),
        number<&C::MaxSpeed>({SR_EL("MaxSpeed")}, false),
        number<&C::MaxWaveHeightConstraint>({SR_EL("MaxWaveHeightConstraint")}, false),
        number<&C::MinSeaTempConstraint>({SR_EL("MinSeaTempConstraint")}, false),
        number<&C::MinSpeed>({SR_EL("MinSpeed")}, false),
        enumeration<&C::Priority, &A::ReadOptimizerPriority, &A::OptimizerPriorityText>({SR_EL("Priority")}, false),
        text<&C::TargetArrivalTime>({SR_EL("TargetArrivalTime")}, false),
    };
    static constexpr engine::Schema kSchema{"OptimizerSettings", "<optSettings", "</optSettings>", false, false, true,
                                            kRows, &create<&F::CreateOptimizerSettings>};
    return kSchema;
}

const engine::Schema& OptimizerExplicitCosts::Schema()
{
    using C = OptimizerExplicitCosts;
    // Each row ties an element name to a member. The compiler checks the member, but a misspelt
    // name would show only when documents are read or written.
    static constexpr Row kRows[] = {
        number<&C::DayCost>({SR_EL("DayCost")}, true),
        number<&C::EarlyArrivalCost>({SR_EL("EarlyArrivalCost")}, true),
        number<&C::GasCost>({SR_EL("GasCost")}, true),
        number<&C::HSDOCost>({SR_EL("HSDOCost")}, true),
        number<&C::HSFOCost>({SR_EL("HSFOCost")}, true),
        number<&C::LSDOCost>({SR_EL("LSDOCost")}, true),
        number<&C::LSFOCost>({SR_EL("LSFOCost")}, true),
        number<&C::LateArrivalCost>({SR_EL("LateArrivalCost")}, true),
    };
    static constexpr engine::Schema kSchema{"OptimizerExplicitCosts", "<Costs", "</Costs>", false, false, false, kRows,
                                            &create<&F::CreateOptimizerExplicitCosts>};
    return kSchema;
}

}  // namespace orveld::SWRouting
