// The one-value elements: the seven enumerations, "boolean" and "double".
#include "chartprogram/routingdocs/ValueElements.h"

#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cstdio>
#include <typeinfo>

namespace orveld::SWRouting {

namespace {

// Moves over one character and checks for the end of the input at once, so the parsing code can
// look at the next character without a check of its own.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}

// What differs between the one-value elements: names, the value's reader and writer, the creator.
template <class T>
struct ValueTraits;

// The class name is turned into the element's tags and into the name of the factory method, so an
// enumeration class must be spelled exactly like its XML element and have a matching Create
// method. The reader is called on the program's one acceptor, while the text function is static.
#define SR_ENUM_TRAITS(Class, Member, Reader, TextOf) \
    template <> \
    struct ValueTraits<Class> { \
        static constexpr const char* kClass = #Class; \
        static constexpr const char* kOpen = "<" #Class; \
        static constexpr const char* kEnd = "</" #Class ">"; \
        static void read(Class& e, xmlBContext* in) { e.Member = TheSWRoutingAcceptor.Reader(in); } \
        static void write(const Class& e, xmlBBuffer* out) { out->PutText(SWRoutingAcceptor_::TextOf(e.Member)); } \
        static void copy(const Class& from, Class& to) { to.Member = from.Member; } \
        static std::unique_ptr<Class> make() { return TheSWRoutingAcceptor.Factory()->Create##Class(); } \
    };

// The second argument must be the member name given to the class in the header, and the reader and
// text function must serve the same enumeration.
SR_ENUM_TRAITS(LegTypeEnum, LegType, ReadLegType, LegTypeText)
SR_ENUM_TRAITS(WaypointTypeEnum, WaypointType, ReadWaypointType, WaypointTypeText)
SR_ENUM_TRAITS(CalculationStatusEnum, CalculationStatus, ReadCalculationStatus, CalculationStatusText)
SR_ENUM_TRAITS(OptimizerAccuracyEnum, OptimizerAccuracy, ReadOptimizerAccuracy, OptimizerAccuracyText)
SR_ENUM_TRAITS(OptimizerGeographicSpreadEnum, OptimizerGeographicSpread, ReadGeographicSpread, GeographicSpreadText)
SR_ENUM_TRAITS(OptimizerPriorityEnum, OptimizerPriority, ReadOptimizerPriority, OptimizerPriorityText)
SR_ENUM_TRAITS(RequestTypeEnum, RequestType, ReadRequestType, RequestTypeText)
#undef SR_ENUM_TRAITS

template <>
struct ValueTraits<boolean_element> {
    // Class name and element name differ here, which the macro above cannot express, so these
    // traits are written out.
    static constexpr const char* kClass = "boolean_element";
    static constexpr const char* kOpen = "<boolean";
    static constexpr const char* kEnd = "</boolean>";
    // Several spellings are accepted but two are written: yes is read as 1 and goes out as TRUE.
    static void read(boolean_element& e, xmlBContext* in) { e.Value = TheSWRoutingAcceptor.ReadBoolean(in); }
    static void write(const boolean_element& e, xmlBBuffer* out) { out->PutText(e.Value ? "TRUE" : "FALSE"); }
    static void copy(const boolean_element& from, boolean_element& to) { to.Value = from.Value; }
    static std::unique_ptr<boolean_element> make() { return TheSWRoutingAcceptor.Factory()->Createboolean_element(); }
};

template <>
struct ValueTraits<sw_double> {
    static constexpr const char* kClass = "sw_double";
    static constexpr const char* kOpen = "<double";
    static constexpr const char* kEnd = "</double>";
    static void read(sw_double& e, xmlBContext* in) { e.Value = in->ReadDouble(); }
    static void write(const sw_double& e, xmlBBuffer* out) { WriteDouble(out, e.Value); }
    static void copy(const sw_double& from, sw_double& to) { to.Value = from.Value; }
    static std::unique_ptr<sw_double> make() { return TheSWRoutingAcceptor.Factory()->Createsw_double(); }
};

}  // namespace

// Starts just behind the open text, which the caller has already matched, and ends behind the end
// tag. Failures are recorded in the context, whose error flag is the result.
template <class D, int Id>
int SWRoutingValueElement<D, Id>::Read(xmlBContext* in, const char*, int)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    engine::skipAttributes(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // The empty form has no value to read, so the member keeps what it held, which is 0 in a new
    // element.
    if (in->Current() == '/') {
        step(in);
        if (in->Current() == '>') step(in);
        else in->SetErrorFormat("Char expected: %c\n", '>');
        return in->ErrorFlag();
    }
    if (in->Current() != '>') {
        in->SetErrorFormat("Char expected: %c\n", '>');
        return in->ErrorFlag();
    }
    step(in);
    ReadContent(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    if (!in->MatchString(ValueTraits<D>::kEnd)) in->SetErrorFormat("String expected: %s\n", ValueTraits<D>::kEnd);
    return in->ErrorFlag();
}

// Reads the value without its tags. The cast to D holds because each element class derives from
// this template with itself as the first argument.
template <class D, int Id>
int SWRoutingValueElement<D, Id>::ReadContent(xmlBContext* in)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    ValueTraits<D>::read(static_cast<D&>(*this), in);
    if (!in->ErrorFlag()) in->SkipWhitespace();
    return in->ErrorFlag();
}

template <class D, int Id>
void SWRoutingValueElement<D, Id>::Write(xmlBBuffer* out, const char*, const char*) const
{
    out->PutText(ValueTraits<D>::kOpen);
    // The open text carries no closing bracket, since attributes may follow it when reading; the
    // writer therefore adds the bracket itself.
    out->PutChar('>');
    WriteContent(out);
    out->PutText(ValueTraits<D>::kEnd);
}

template <class D, int Id>
void SWRoutingValueElement<D, Id>::WriteContent(xmlBBuffer* out) const
{
    ValueTraits<D>::write(static_cast<const D&>(*this), out);
}

// Without a target the factory makes a new element and the raw pointer passes to the caller, who
// owns it. A given target must be of this same class; otherwise null comes back and the target
// stays untouched.
template <class D, int Id>
xmlBBase* SWRoutingValueElement<D, Id>::Clone(xmlBBase* target) const
{
    D* t = nullptr;
    if (!target) {
        t = ValueTraits<D>::make().release();
        if (!t) {
            std::printf("Warning!!! Cannot allocate an instance of %s\n", ValueTraits<D>::kClass);
            return nullptr;
        }
    } else {
        t = dynamic_cast<D*>(target);
        if (!t) return nullptr;
    }
    // The qualified name calls the base version directly; a plain virtual call would come back to
    // this method.
    xmlBBase::Clone(t);
    ValueTraits<D>::copy(static_cast<const D&>(*this), *t);
    return t;
}

// The method bodies stand only in this source file, so other files link against these
// instantiations. Class and id must agree with the header's list, and the lines must follow the
// traits they use. A further value element needs its header line, its traits, its factory method
// and a line here.
template class SWRoutingValueElement<LegTypeEnum, 7833>;
template class SWRoutingValueElement<WaypointTypeEnum, 7834>;
template class SWRoutingValueElement<CalculationStatusEnum, 7835>;
template class SWRoutingValueElement<OptimizerAccuracyEnum, 7836>;
template class SWRoutingValueElement<OptimizerGeographicSpreadEnum, 7837>;
template class SWRoutingValueElement<OptimizerPriorityEnum, 7838>;
template class SWRoutingValueElement<RequestTypeEnum, 7839>;
template class SWRoutingValueElement<boolean_element, 7840>;
template class SWRoutingValueElement<sw_double, 7841>;

}  // namespace orveld::SWRouting
