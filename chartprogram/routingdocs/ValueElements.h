// The enumeration elements and the simple value elements of the weather-routing documents: one value
// each, standing alone as a document root (the seven enumerations) or as the items of number and truth
// value lists ("double", "boolean").
//
// Main thread only. The value is a plain public member; 0 means "not set" for the enumerations.
#pragma once

#include "chartprogram/xmlbinding/xmlBBase.h"

namespace orveld::SWRouting {

// One element holding one value; Traits names the element and reads, writes and copies the value.
template <class Derived, int TypeId>
class SWRoutingValueElement : public xmlBBase {
public:
    static constexpr int kTypeId = TypeId;

    // Always written under the element's own name, whatever tags are given.
    void Write(xmlBBuffer* out, const char* = nullptr, const char* = nullptr) const override;
    xmlBBase* Clone(xmlBBase* target) const override;
    // The tag arguments are not used: the element always expects its own end tag.
    int Read(xmlBContext* in, const char* = nullptr, int = 0) override;
    int ReadContent(xmlBContext* in) override;
    void WriteContent(xmlBBuffer* out) const override;

protected:
    SWRoutingValueElement() : xmlBBase(TypeId) {}
};

#define SR_VALUE_ELEMENT(Class, Id, Type, Member) \
    class Class final : public SWRoutingValueElement<Class, Id> { \
    public: \
        Type Member = 0; \
    };

SR_VALUE_ELEMENT(LegTypeEnum, 7833, int, LegType)
SR_VALUE_ELEMENT(WaypointTypeEnum, 7834, int, WaypointType)
SR_VALUE_ELEMENT(CalculationStatusEnum, 7835, int, CalculationStatus)
SR_VALUE_ELEMENT(OptimizerAccuracyEnum, 7836, int, OptimizerAccuracy)
SR_VALUE_ELEMENT(OptimizerGeographicSpreadEnum, 7837, int, OptimizerGeographicSpread)
SR_VALUE_ELEMENT(OptimizerPriorityEnum, 7838, int, OptimizerPriority)
SR_VALUE_ELEMENT(RequestTypeEnum, 7839, int, RequestType)
SR_VALUE_ELEMENT(boolean_element, 7840, int, Value)   // 0 false, any other value true
SR_VALUE_ELEMENT(sw_double, 7841, double, Value)
#undef SR_VALUE_ELEMENT

}  // namespace orveld::SWRouting
