// Content tables of the loading conditions, vessel positions and stability criteria.
#include "chartprogram/routingdocs/LoadingConditionElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

// The children in any order, each at most once. Reading NoOfContainersInStack in full form sets its flag.
const engine::Schema& BasicLoadingCondition::Schema()
{
    using C = BasicLoadingCondition;
    // A trailing true marks a required child, so only the container count may be missing.
    // WhenFlagAndNonZero needs both conditions to write it: 12 with the flag clear is left out,
    // and so is 0 with the flag set.
    static constexpr Row kRows[] = {
        number<&C::Displacement>({SR_EL("Displacement")}, true),
        number<&C::Lcg>({SR_EL("Lcg")}, true),
        number<&C::MeanDraught>({SR_EL("MeanDraught")}, true),
        flaggedNumber<&C::NoOfContainersInStack, &C::HasNoOfContainersInStack>({SR_EL("NoOfContainersInStack")}, false,
                                                                               WriteRule::WhenFlagAndNonZero),
        number<&C::TPI>({SR_EL("TPI")}, true),
        number<&C::Trim>({SR_EL("Trim")}, true),
    };
    // XML names are case-sensitive, so the lower-case initial in the tags matters although the
    // class name begins with a capital. The opening text has no closing bracket because attributes
    // may follow the name.
    static constexpr engine::Schema kSchema{"BasicLoadingCondition", "<basicLoadingCondition", "</basicLoadingCondition>",
                                            false, true, false, kRows, &create<&F::CreateBasicLoadingCondition>};
    // Both tables are static constants, so each call returns a reference to the same object, which
    // stays valid for the whole run.
    return kSchema;
}

// Shares MeanDraught, Trim and NoOfContainersInStack with the basic condition but under other
// rules: here they are optional, and the container count has no presence flag. Rows can't be
// copied between the two tables unchanged.
const engine::Schema& ExtendedLoadingCondition::Schema()
{
    using C = ExtendedLoadingCondition;
    // Each of the two lists has a container element around its items, as in LngTankFillLevels
    // holding several LngTankFill elements. The items go through the acceptor's reader for their
    // class.
    static constexpr Row kRows[] = {
        number<&C::GM>({SR_EL("GM")}, false),
        number<&C::GMFreeSurfaceCorr>({SR_EL("GMFreeSurfaceCorr")}, false),
        number<&C::List>({SR_EL("List")}, false),
        wrappedList<&C::LngTankFillLevels, &A::ReadLngTankFill>({SR_EL("LngTankFillLevels")}, "<LngTankFill",
                                                               "</LngTankFill>"),
        number<&C::MeanDraught>({SR_EL("MeanDraught")}, false),
        number<&C::NoOfContainersInStack>({SR_EL("NoOfContainersInStack")}, false),
        number<&C::Trim>({SR_EL("Trim")}, false),
        number<&C::VCG>({SR_EL("VCG")}, false),
        wrappedList<&C::WeightDistribution, &A::ReadSectionWeight>({SR_EL("WeightDistribution")}, "<SectionWeight",
                                                                   "</SectionWeight>"),
    };
    static constexpr engine::Schema kSchema{"ExtendedLoadingCondition", "<extendedLoadingCondition",
                                            "</extendedLoadingCondition>", false, false, true, kRows,
                                            &create<&F::CreateExtendedLoadingCondition>};
    return kSchema;
}

// Its tags are also spelled out in the LngTankFillLevels row of ExtendedLoadingCondition. Change
// both places together, or the list and the item no longer agree on the name.
const engine::Schema& LngTankFill::Schema()
{
    using C = LngTankFill;
    // The fill level is required while the tank's id may be missing, so code using TankId must be
    // ready for a null pointer.
    static constexpr Row kRows[] = {
        number<&C::LngFillLevel>({SR_EL("LngFillLevel")}, true),
        text<&C::TankId>({SR_EL("TankId")}, false),
    };
    static constexpr engine::Schema kSchema{"LngTankFill", "<LngTankFill", "</LngTankFill>", false, false, false, kRows,
                                            &create<&F::CreateLngTankFill>};
    return kSchema;
}

// The item of the WeightDistribution list, whose row repeats these tags. All four numbers are
// required.
const engine::Schema& SectionWeight::Schema()
{
    using C = SectionWeight;
    static constexpr Row kRows[] = {
        number<&C::R>({SR_EL("R")}, true),
        number<&C::RelWeight>({SR_EL("RelWeight")}, true),
        number<&C::VCG>({SR_EL("VCG")}, true),
        number<&C::X>({SR_EL("X")}, true),
    };
    static constexpr engine::Schema kSchema{"SectionWeight", "<SectionWeight", "</SectionWeight>", false, false, false,
                                            kRows, &create<&F::CreateSectionWeight>};
    return kSchema;
}

const engine::Schema& VesselPosition::Schema()
{
    using C = VesselPosition;
    static constexpr Row kRows[] = {
        number<&C::X>({SR_EL("X")}, true),
        number<&C::Y>({SR_EL("Y")}, true),
        number<&C::Z>({SR_EL("Z")}, true),
    };
    // The last of the three flags is false here, as in the other tables of this file that have a
    // required row. It is true for ExtendedLoadingCondition and DynStabCriteria, where each row is
    // optional.
    static constexpr engine::Schema kSchema{"VesselPosition", "<VesselPosition", "</VesselPosition>", false, false, false,
                                            kRows, &create<&F::CreateVesselPosition>};
    return kSchema;
}

const engine::Schema& DynStabCriteria::Schema()
{
    using C = DynStabCriteria;
    static constexpr Row kRows[] = {
        number<&C::WaveHeight>({SR_EL("WaveHeight")}, false),
        number<&C::WaveLength>({SR_EL("WaveLength")}, false),
    };
    // The first flag is set here and for DoubleMetric, BoolMetric and BendingMoment, which
    // likewise stand in a document under names given by their parent instead of the tags listed
    // here.
    static constexpr engine::Schema kSchema{"DynStabCriteria", "<DynStabCriteria", "</DynStabCriteria>", true, false, true,
                                            kRows, &create<&F::CreateDynStabCriteria>};
    return kSchema;
}

}  // namespace orveld::SWRouting
