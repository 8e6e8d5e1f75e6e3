// Content tables of the evaluated route, its performance waypoints and a leg's dynamics.
#include "chartprogram/routingdocs/EvaluatedRouteElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

// Makes the row for one number with its flag, and needs C to name the class at the place of use.
// SR_TOTAL(AverageSpeed) ties together C::AverageSpeed, C::HasAverageSpeed and the element
// AverageSpeed, so renaming the member would also change the document. The flag alone decides
// about writing, so a total of 0 is still written when its flag is set.
#define SR_TOTAL(Member) flaggedNumber<&C::Member, &C::Has##Member>({SR_EL(#Member)}, false, WriteRule::WhenFlag)

const engine::Schema& EvaluatedRoute::Schema()
{
    using C = EvaluatedRoute;
    // The waypoints sit inside a Waypoints element, one PerformanceWaypoint element for each list
    // entry. Opening tags are given without the closing bracket, since an XML start tag may go on
    // with attributes; end tags are complete.
    static constexpr Row kRows[] = {
        text<&C::RouteId>({SR_EL("RouteId")}, false),
        wrappedList<&C::Waypoints, &A::ReadPerformanceWaypoint>({SR_EL("Waypoints")}, "<PerformanceWaypoint",
                                                                "</PerformanceWaypoint>"),
        SR_TOTAL(TotalDistance),
        SR_TOTAL(TotalFuelConsumptionFO),
        SR_TOTAL(TotalFuelConsumptionDO),
        SR_TOTAL(TotalFuelConsumptionGas),
        SR_TOTAL(AverageResistance),
        SR_TOTAL(AverageShaftPower),
        SR_TOTAL(AverageSpeed),
        SR_TOTAL(TotalEquivalentEnergyConsumption),
    };
    // The type name and the element differ in the first letter, and XML tells upper from lower
    // case, so the tag must stay as written. The last entry is the factory call that creates the
    // object.
    static constexpr engine::Schema kSchema{"EvaluatedRoute", "<evaluatedRoute", "</evaluatedRoute>", false, false, true,
                                            kRows, &create<&F::CreateEvaluatedRoute>};
    // Returning a reference is sound because table and rows are both static and last as long as
    // the program.
    return kSchema;
}

// The rows in any order, each at most once; the longest name that fits is taken ("<LegDurationHours").
// Required rows are always written, so that a waypoint on the equator or a leg of course 0 reads back.
const engine::Schema& PerformanceWaypoint::Schema()
{
    using C = PerformanceWaypoint;
    // The true or false after the element name says whether the row is required. A stoppage is
    // written only if its flag is set and it is not zero, so a stoppage of 0 cannot be told from
    // none in the written text. Enumerations name a reader and a text function, which must agree
    // for a value to survive writing and reading.
    static constexpr Row kRows[] = {
        number<&C::Lat>({SR_EL("Lat")}, true),
        number<&C::LegCourse>({SR_EL("LegCourse")}, true),
        number<&C::LegDistance>({SR_EL("LegDistance")}, true),
        text<&C::LegDuration>({SR_EL("LegDuration")}, false),
        number<&C::LegDurationHours>({SR_EL("LegDurationHours")}, true),
        child<&C::LegDynamics, &A::ReadDynamics>({SR_EL("LegDynamics")}, false),
        truth<&C::LegIsSpeedOptimizable>({SR_EL("LegIsSpeedOptimizable")}, true),
        truth<&C::LegIsTrackOptimizable>({SR_EL("LegIsTrackOptimizable")}, true),
        child<&C::LegPerformance, &A::ReadPerformance>({SR_EL("LegPerformance")}, false),
        number<&C::LegSpeedSetting>({SR_EL("LegSpeedSetting")}, true),
        number<&C::LegPowerSetting>({SR_EL("LegPowerSetting")}, false),
        number<&C::LegRpmSetting>({SR_EL("LegRpmSetting")}, false),
        enumeration<&C::LegType, &A::ReadLegType, &A::LegTypeText>({SR_EL("LegType")}, true),
        child<&C::LegWeather, &A::ReadWeather>({SR_EL("LegWeather")}, false),
        number<&C::Lon>({SR_EL("Lon")}, true),
        text<&C::Name>({SR_EL("Name")}, false),
        flaggedNumber<&C::StoppageDuration, &C::HasStoppageDuration>({SR_EL("StoppageDuration")}, false,
                                                                     WriteRule::WhenFlagAndNonZero),
        flaggedNumber<&C::StoppageDurationHours, &C::HasStoppageDurationHours>({SR_EL("StoppageDurationHours")}, false,
                                                                               WriteRule::WhenFlagAndNonZero),
        text<&C::Time>({SR_EL("Time")}, true),
        enumeration<&C::WaypointType, &A::ReadWaypointType, &A::WaypointTypeText>({SR_EL("WaypointType")}, true),
    };
    // The three truth values go by position and differ from those of the other two tables here, so
    // this line cannot be copied from them unchanged.
    static constexpr engine::Schema kSchema{"PerformanceWaypoint", "<PerformanceWaypoint", "</PerformanceWaypoint>",
                                            false, true, false, kRows, &create<&F::CreatePerformanceWaypoint>};
    return kSchema;
}

const engine::Schema& Dynamics::Schema()
{
    using C = Dynamics;
    // A plural name does not mean a list: DynamicStabilities, GirderVerticalBendingMoments,
    // RelativeMotions and RigidBodyMotions are single child objects, the others are lists with a
    // wrapping element. AdviceCourses and AdviceSpeeds have the same item tag and the same reader,
    // so only the wrapping element tells courses from speeds.
    static constexpr Row kRows[] = {
        wrappedList<&C::Accelerations, &A::ReadAcceleration>({SR_EL("Accelerations")}, "<Acceleration", "</Acceleration>"),
        wrappedList<&C::AdviceCourses, &A::Readsw_double>({SR_EL("AdviceCourses")}, "<double", "</double>"),
        wrappedList<&C::AdviceSpeeds, &A::Readsw_double>({SR_EL("AdviceSpeeds")}, "<double", "</double>"),
        child<&C::DynamicStabilities, &A::ReadDynamicStability>({SR_EL("DynamicStabilities")}, false),
        wrappedList<&C::EffectiveHeelAngles, &A::ReadEffectiveHeelAngle>({SR_EL("EffectiveHeelAngles")},
                                                                         "<EffectiveHeelAngle", "</EffectiveHeelAngle>"),
        child<&C::GirderVerticalBendingMoments, &A::ReadGirderBendingMoment>({SR_EL("GirderVerticalBendingMoments")},
                                                                             false),
        wrappedList<&C::LngTankSloshings, &A::ReadLngTankSloshing>({SR_EL("LngTankSloshings")}, "<LngTankSloshing",
                                                                   "</LngTankSloshing>"),
        child<&C::RelativeMotions, &A::ReadRelativeMotion>({SR_EL("RelativeMotions")}, false),
        child<&C::RigidBodyMotions, &A::ReadBodyMotion>({SR_EL("RigidBodyMotions")}, false),
    };
    // The tag is LegDynamics, not the type name, because it has to match the LegDynamics row in
    // the waypoint's table. Changing one without the other would break reading a leg's dynamics.
    static constexpr engine::Schema kSchema{"Dynamics", "<LegDynamics", "</LegDynamics>", false, false, true, kRows,
                                            &create<&F::CreateDynamics>};
    return kSchema;
}

}  // namespace orveld::SWRouting
