// Content tables of the motion and strength metrics.
#include "chartprogram/routingdocs/MetricElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

// Row for an optional DoubleMetric child. SR_METRIC(Heave, "Heave") becomes namedChild with
// &C::Heave, the DoubleMetric reader and the element name "Heave". It relies on the local alias C,
// so each function using it must declare C first.
#define SR_METRIC(Member, Name) namedChild<&C::Member, &A::ReadDoubleMetric>({SR_EL(Name)}, false)

// The list is unwrapped: the double elements stand directly inside ArrayOfDouble, with no
// container element between. The single row therefore gives only the item's tags and no name for
// the list itself.
const engine::Schema& ArrayOfDoubleType::Schema()
{
    using C = ArrayOfDoubleType;
    static constexpr Row kRows[] = {unwrappedList<&C::Items, &A::Readsw_double>("<double", "</double>")};
    static constexpr engine::Schema kSchema{"ArrayOfDoubleType", "<ArrayOfDouble", "</ArrayOfDouble>", false, false, true,
                                            kRows, &create<&F::CreateArrayOfDoubleType>};
    return kSchema;
}

// The counterpart for truth values: the same unwrapped form, with boolean elements read by
// Readboolean_element.
const engine::Schema& ArrayOfBooleanType::Schema()
{
    using C = ArrayOfBooleanType;
    static constexpr Row kRows[] = {unwrappedList<&C::Items, &A::Readboolean_element>("<boolean", "</boolean>")};
    static constexpr engine::Schema kSchema{"ArrayOfBooleanType", "<ArrayOfBoolean", "</ArrayOfBoolean>", false, false,
                                            true, kRows, &create<&F::CreateArrayOfBooleanType>};
    return kSchema;
}

const engine::Schema& DoubleMetric::Schema()
{
    using C = DoubleMetric;
    // Advice nests two levels, a container with ArrayOfDouble items that hold the double elements.
    // One array with the value 1.5 reads as Advice, then ArrayOfDouble, then double with 1.5. The
    // list may be missing, but Value is required.
    static constexpr Row kRows[] = {
        wrappedList<&C::Advice, &A::ReadArrayOfDoubleType>({SR_EL("Advice")}, "<ArrayOfDouble", "</ArrayOfDouble>"),
        number<&C::Value>({SR_EL("Value")}, true),
    };
    // These tags are the class's own name. Under a parent such as BodyMotion the element is called
    // "Heave" or "Roll" instead, as named in the parent's row.
    static constexpr engine::Schema kSchema{"DoubleMetric", "<DoubleMetric", "</DoubleMetric>", true, false, false, kRows,
                                            &create<&F::CreateDoubleMetric>};
    return kSchema;
}

const engine::Schema& BoolMetric::Schema()
{
    using C = BoolMetric;
    // Built like the DoubleMetric table, but Value goes through a truth row because the member is
    // an int holding a truth value.
    static constexpr Row kRows[] = {
        wrappedList<&C::Advice, &A::ReadArrayOfBooleanType>({SR_EL("Advice")}, "<ArrayOfBoolean", "</ArrayOfBoolean>"),
        truth<&C::Value>({SR_EL("Value")}, true),
    };
    static constexpr engine::Schema kSchema{"BoolMetric", "<BoolMetric", "</BoolMetric>", true, false, false, kRows,
                                            &create<&F::CreateBoolMetric>};
    return kSchema;
}

const engine::Schema& Acceleration::Schema()
{
    using C = Acceleration;
    // Position is required while each of the three metrics may be missing, so an Acceleration can
    // arrive with a position and no values at all.
    static constexpr Row kRows[] = {
        SR_METRIC(Longitudinal, "Longitudinal"),
        number<&C::Position>({SR_EL("Position")}, true),
        SR_METRIC(Transverse, "Transverse"),
        SR_METRIC(Vertical, "Vertical"),
    };
    // No schema in this file sets the second flag, unlike the leg, Waypoint and
    // BasicLoadingCondition tables, which are described as taking their children in any order.
    // Keep the rows in their present order when adding one.
    static constexpr engine::Schema kSchema{"Acceleration", "<Acceleration", "</Acceleration>", false, false, false, kRows,
                                            &create<&F::CreateAcceleration>};
    return kSchema;
}

const engine::Schema& DynamicStability::Schema()
{
    using C = DynamicStability;
    // Two children are numeric metrics and two are truth metrics. SR_METRIC fits only the first
    // kind, as it has ReadDoubleMetric built in, so the other two rows are written out.
    static constexpr Row kRows[] = {
        SR_METRIC(LossOfStabIndex, "LossOfStabIndex"),
        SR_METRIC(ParamRollIndex, "ParamRollIndex"),
        namedChild<&C::SurfAndBroach, &A::ReadBoolMetric>({SR_EL("SurfAndBroach")}, false),
        namedChild<&C::SyncRolling, &A::ReadBoolMetric>({SR_EL("SyncRolling")}, false),
    };
    // The tags use the plural, like the member DynamicStabilities of Dynamics, although the class
    // name is singular and one object holds all four results.
    static constexpr engine::Schema kSchema{"DynamicStability", "<DynamicStabilities", "</DynamicStabilities>", false,
                                            false, true, kRows, &create<&F::CreateDynamicStability>};
    return kSchema;
}

const engine::Schema& EffectiveHeelAngle::Schema()
{
    using C = EffectiveHeelAngle;
    // Amplitude may be missing, but Position is required, as for Acceleration.
    static constexpr Row kRows[] = {
        SR_METRIC(Amplitude, "Amplitude"),
        number<&C::Position>({SR_EL("Position")}, true),
    };
    static constexpr engine::Schema kSchema{"EffectiveHeelAngle", "<EffectiveHeelAngle", "</EffectiveHeelAngle>", false,
                                            false, false, kRows, &create<&F::CreateEffectiveHeelAngle>};
    return kSchema;
}

// One table serves two places in GirderBendingMoment: the single MaxMoment child and the items of
// the Moments list. A row added here changes both.
const engine::Schema& BendingMoment::Schema()
{
    using C = BendingMoment;
    static constexpr Row kRows[] = {
        SR_METRIC(Amplitude, "Amplitude"),
        number<&C::Coordinate>({SR_EL("Coordinate")}, true),
    };
    static constexpr engine::Schema kSchema{"BendingMoment", "<BendingMoment", "</BendingMoment>", true, false, false,
                                            kRows, &create<&F::CreateBendingMoment>};
    return kSchema;
}

const engine::Schema& GirderBendingMoment::Schema()
{
    using C = GirderBendingMoment;
    // Both rows use ReadBendingMoment. The Moments row is the only wrapped list in this file that
    // passes the extra true at the end, so keep it when editing the row.
    static constexpr Row kRows[] = {
        namedChild<&C::MaxMoment, &A::ReadBendingMoment>({SR_EL("MaxMoment")}, false),
        wrappedList<&C::Moments, &A::ReadBendingMoment>({SR_EL("Moments")}, "<BendingMoment", "</BendingMoment>", true),
    };
    // The tags follow the member name in Dynamics, not the class name, so renaming the class must
    // not touch them.
    static constexpr engine::Schema kSchema{"GirderBendingMoment", "<GirderVerticalBendingMoments",
                                            "</GirderVerticalBendingMoments>", false, false, true, kRows,
                                            &create<&F::CreateGirderBendingMoment>};
    return kSchema;
}

const engine::Schema& LngTankSloshing::Schema()
{
    using C = LngTankSloshing;
    // Each child is optional, the tank's id included, so a result can arrive without saying which
    // tank it belongs to.
    static constexpr Row kRows[] = {
        SR_METRIC(LongitudinalIndex, "LongitudinalIndex"),
        text<&C::TankId>({SR_EL("TankId")}, false),
        SR_METRIC(TransverseIndex, "TransverseIndex"),
    };
    static constexpr engine::Schema kSchema{"LngTankSloshing", "<LngTankSloshing", "</LngTankSloshing>", false, false,
                                            true, kRows, &create<&F::CreateLngTankSloshing>};
    return kSchema;
}

const engine::Schema& RelativeMotion::Schema()
{
    using C = RelativeMotion;
    static constexpr Row kRows[] = {
        SR_METRIC(BottomSlamming, "BottomSlamming"),
        SR_METRIC(GreenWater, "GreenWater"),
        SR_METRIC(PropEmergence, "PropEmergence"),
    };
    // Plural tags for a single object that groups the three metrics, as with DynamicStabilities.
    static constexpr engine::Schema kSchema{"RelativeMotion", "<RelativeMotions", "</RelativeMotions>", false, false,
                                            true, kRows, &create<&F::CreateRelativeMotion>};
    return kSchema;
}

const engine::Schema& BodyMotion::Schema()
{
    using C = BodyMotion;
    // Six optional metrics, one for each degree of freedom of a rigid body: three translations
    // (surge, sway, heave) and three rotations (roll, pitch, yaw).
    static constexpr Row kRows[] = {
        SR_METRIC(Heave, "Heave"), SR_METRIC(Pitch, "Pitch"), SR_METRIC(Roll, "Roll"),
        SR_METRIC(Surge, "Surge"), SR_METRIC(Sway, "Sway"),   SR_METRIC(Yaw, "Yaw"),
    };
    static constexpr engine::Schema kSchema{"BodyMotion", "<RigidBodyMotions", "</RigidBodyMotions>", false, false, true,
                                            kRows, &create<&F::CreateBodyMotion>};
    return kSchema;
}

}  // namespace orveld::SWRouting
