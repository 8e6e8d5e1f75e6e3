// The reader of the weather-routing documents and its element factory. `TheSWRoutingAcceptor`, made with
// the program's static objects and living until exit, owns the one `SWRoutingFactory`, reads every element
// type (41 read entries in the order of the type list; type id 7801 + position), offers the document
// entries, and lends its shared operations to the element classes: the runtime's text routines with this
// binding's message numbers (178, 179), the truth-value reader and the enumeration readers and texts.
//
// Main thread only; the reader keeps no state between calls. A document entry yields the root (owned by
// the caller) or null, the context then holding the first error with the input around it.
//
//     xmlBStringContext in;
//     in.AppendText(responseText);
//     std::unique_ptr<Response> response = TheSWRoutingAcceptor.AcceptResponse(&in);
//     if (!response) report(in.ErrorText());
#pragma once

#include "chartprogram/routingdocs/RoutingDocuments.h"
#include "chartprogram/routingdocs/ValueElements.h"
#include "chartprogram/xmlbinding/xmlBAcceptor.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <memory>

namespace orveld::SWRouting {

// Makes a new, empty instance of each element type (null when memory cannot be had).
class SWRoutingFactory {
public:
    virtual ~SWRoutingFactory() = default;
    virtual std::unique_ptr<Route> CreateRoute();
    virtual std::unique_ptr<Waypoint> CreateWaypoint();
    virtual std::unique_ptr<Nillable_Value> CreateNillable_Value();
    virtual std::unique_ptr<BasicLoadingCondition> CreateBasicLoadingCondition();
    virtual std::unique_ptr<Ticket> CreateTicket();
    virtual std::unique_ptr<TicketStatus> CreateTicketStatus();
    virtual std::unique_ptr<OptimizerSettings> CreateOptimizerSettings();
    virtual std::unique_ptr<OptimizerExplicitCosts> CreateOptimizerExplicitCosts();
    virtual std::unique_ptr<ExtendedLoadingCondition> CreateExtendedLoadingCondition();
    virtual std::unique_ptr<LngTankFill> CreateLngTankFill();
    virtual std::unique_ptr<SectionWeight> CreateSectionWeight();
    virtual std::unique_ptr<VesselPosition> CreateVesselPosition();
    virtual std::unique_ptr<DynStabCriteria> CreateDynStabCriteria();
    virtual std::unique_ptr<EvaluatedRoute> CreateEvaluatedRoute();
    virtual std::unique_ptr<PerformanceWaypoint> CreatePerformanceWaypoint();
    virtual std::unique_ptr<Dynamics> CreateDynamics();
    virtual std::unique_ptr<Acceleration> CreateAcceleration();
    virtual std::unique_ptr<DoubleMetric> CreateDoubleMetric();
    virtual std::unique_ptr<ArrayOfDoubleType> CreateArrayOfDoubleType();
    virtual std::unique_ptr<DynamicStability> CreateDynamicStability();
    virtual std::unique_ptr<BoolMetric> CreateBoolMetric();
    virtual std::unique_ptr<ArrayOfBooleanType> CreateArrayOfBooleanType();
    virtual std::unique_ptr<EffectiveHeelAngle> CreateEffectiveHeelAngle();
    virtual std::unique_ptr<GirderBendingMoment> CreateGirderBendingMoment();
    virtual std::unique_ptr<BendingMoment> CreateBendingMoment();
    virtual std::unique_ptr<LngTankSloshing> CreateLngTankSloshing();
    virtual std::unique_ptr<RelativeMotion> CreateRelativeMotion();
    virtual std::unique_ptr<BodyMotion> CreateBodyMotion();
    virtual std::unique_ptr<Performance> CreatePerformance();
    virtual std::unique_ptr<Weather> CreateWeather();
    virtual std::unique_ptr<Request> CreateRequest();
    virtual std::unique_ptr<Response> CreateResponse();
    virtual std::unique_ptr<LegTypeEnum> CreateLegTypeEnum();
    virtual std::unique_ptr<WaypointTypeEnum> CreateWaypointTypeEnum();
    virtual std::unique_ptr<CalculationStatusEnum> CreateCalculationStatusEnum();
    virtual std::unique_ptr<OptimizerAccuracyEnum> CreateOptimizerAccuracyEnum();
    virtual std::unique_ptr<OptimizerGeographicSpreadEnum> CreateOptimizerGeographicSpreadEnum();
    virtual std::unique_ptr<OptimizerPriorityEnum> CreateOptimizerPriorityEnum();
    virtual std::unique_ptr<RequestTypeEnum> CreateRequestTypeEnum();
    virtual std::unique_ptr<boolean_element> Createboolean_element();
    virtual std::unique_ptr<sw_double> Createsw_double();
};

class SWRoutingAcceptor_ : public xmlBAcceptor {
public:
    SWRoutingAcceptor_();
    SWRoutingAcceptor_(const SWRoutingAcceptor_&) = delete;
    SWRoutingAcceptor_& operator=(const SWRoutingAcceptor_&) = delete;

    // Read entries: the element from just behind its open text up to and including its end tag (the
    // given one for the classes that stand under several names). Null on error; the partly read element
    // is destroyed with all it holds.
    virtual std::unique_ptr<Route> ReadRoute(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Waypoint> ReadWaypoint(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Nillable_Value> ReadNillable_Value(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<BasicLoadingCondition> ReadBasicLoadingCondition(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Ticket> ReadTicket(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<TicketStatus> ReadTicketStatus(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<OptimizerSettings> ReadOptimizerSettings(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<OptimizerExplicitCosts> ReadOptimizerExplicitCosts(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<ExtendedLoadingCondition> ReadExtendedLoadingCondition(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<LngTankFill> ReadLngTankFill(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<SectionWeight> ReadSectionWeight(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<VesselPosition> ReadVesselPosition(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<DynStabCriteria> ReadDynStabCriteria(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<EvaluatedRoute> ReadEvaluatedRoute(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<PerformanceWaypoint> ReadPerformanceWaypoint(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Dynamics> ReadDynamics(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Acceleration> ReadAcceleration(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<DoubleMetric> ReadDoubleMetric(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<ArrayOfDoubleType> ReadArrayOfDoubleType(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<DynamicStability> ReadDynamicStability(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<BoolMetric> ReadBoolMetric(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<ArrayOfBooleanType> ReadArrayOfBooleanType(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<EffectiveHeelAngle> ReadEffectiveHeelAngle(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<GirderBendingMoment> ReadGirderBendingMoment(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<BendingMoment> ReadBendingMoment(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<LngTankSloshing> ReadLngTankSloshing(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<RelativeMotion> ReadRelativeMotion(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<BodyMotion> ReadBodyMotion(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Performance> ReadPerformance(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Weather> ReadWeather(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Request> ReadRequest(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<Response> ReadResponse(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<LegTypeEnum> ReadLegTypeEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<WaypointTypeEnum> ReadWaypointTypeEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<CalculationStatusEnum> ReadCalculationStatusEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<OptimizerAccuracyEnum> ReadOptimizerAccuracyEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<OptimizerGeographicSpreadEnum> ReadOptimizerGeographicSpreadEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<OptimizerPriorityEnum> ReadOptimizerPriorityEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<RequestTypeEnum> ReadRequestTypeEnum(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<boolean_element> Readboolean_element(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual std::unique_ptr<sw_double> Readsw_double(xmlBContext* in, const char* endTag = nullptr, int endTagLength = 0);
    virtual ~SWRoutingAcceptor_();

    // Document entries: skip the prolog, match the root, read it. AcceptRequest keeps the prolog as the
    // request's header.
    virtual std::unique_ptr<Ticket> AcceptTicket(xmlBContext* in);
    virtual std::unique_ptr<Request> AcceptRequest(xmlBContext* in);
    virtual std::unique_ptr<Response> AcceptResponse(xmlBContext* in);
    virtual std::unique_ptr<LegTypeEnum> AcceptLegTypeEnum(xmlBContext* in);
    virtual std::unique_ptr<WaypointTypeEnum> AcceptWaypointTypeEnum(xmlBContext* in);
    virtual std::unique_ptr<CalculationStatusEnum> AcceptCalculationStatusEnum(xmlBContext* in);
    virtual std::unique_ptr<OptimizerAccuracyEnum> AcceptOptimizerAccuracyEnum(xmlBContext* in);
    virtual std::unique_ptr<OptimizerGeographicSpreadEnum> AcceptOptimizerGeographicSpreadEnum(xmlBContext* in);
    virtual std::unique_ptr<OptimizerPriorityEnum> AcceptOptimizerPriorityEnum(xmlBContext* in);
    virtual std::unique_ptr<RequestTypeEnum> AcceptRequestTypeEnum(xmlBContext* in);
    // Any of the ten roots, told by its name; its typeId says which.
    virtual std::unique_ptr<xmlBBase> AcceptAny(xmlBContext* in);

    // Truth texts: 0/1, false/False/FALSE, true/True/TRUE, n/no/N/NO, y/ye/yes/Y/YE/YES, on/On/ON,
    // off/Off/OFF. Yields 0 or 1.
    int ReadBoolean(xmlBContext* in) const;
    // Enumeration readers: the value of the text at the position, 0 when none of the enumeration's texts
    // stands there.
    int ReadLegType(xmlBContext* in) const;
    int ReadWaypointType(xmlBContext* in) const;
    int ReadCalculationStatus(xmlBContext* in) const;
    int ReadOptimizerAccuracy(xmlBContext* in) const;
    int ReadGeographicSpread(xmlBContext* in) const;
    int ReadOptimizerPriority(xmlBContext* in) const;
    int ReadRequestType(xmlBContext* in) const;
    int ReadTrueFalse(xmlBContext* in) const;
    // The text of a value; empty for 0 and for any value outside the enumeration.
    static const char* LegTypeText(int value);
    static const char* WaypointTypeText(int value);
    static const char* CalculationStatusText(int value);
    static const char* OptimizerAccuracyText(int value);
    static const char* GeographicSpreadText(int value);
    static const char* OptimizerPriorityText(int value);
    static const char* RequestTypeText(int value);
    static const char* TrueFalseText(int value);

    SWRoutingFactory* Factory() const { return m_factory.get(); }

protected:
    // A reader over another factory (tests give one that cannot allocate).
    explicit SWRoutingAcceptor_(std::unique_ptr<SWRoutingFactory> factory);

private:
    std::unique_ptr<SWRoutingFactory> m_factory;
};

// The program's one reader.
extern SWRoutingAcceptor_ TheSWRoutingAcceptor;

}  // namespace orveld::SWRouting
