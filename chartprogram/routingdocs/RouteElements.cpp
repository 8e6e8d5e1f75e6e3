// Content tables of the route and its waypoints; the time's text with its xsi:nil flag by hand.
#include "chartprogram/routingdocs/RouteElements.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cstdio>

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

const engine::Schema& Route::Schema()
{
    using C = Route;
    // The departure time and the speed setting are required, the route's id is not. Waypoints is a
    // container element holding the Waypoint items.
    static constexpr Row kRows[] = {
        text<&C::ETD>({SR_EL("ETD")}, true),
        text<&C::RouteId>({SR_EL("RouteId")}, false),
        number<&C::RouteSpeedSetting>({SR_EL("RouteSpeedSetting")}, true),
        wrappedList<&C::Waypoints, &A::ReadWaypoint>({SR_EL("Waypoints")}, "<Waypoint", "</Waypoint>"),
    };
    static constexpr engine::Schema kSchema{"Route", "<route", "</route>", false, false, false, kRows,
                                            &create<&F::CreateRoute>};
    return kSchema;
}

// The children in any order, each at most once.
const engine::Schema& Waypoint::Schema()
{
    using C = Waypoint;
    // Among the numbers only LegSpeedSetting is optional. Each enumeration row pairs a reader with
    // a function giving the text, so a new enumerator must be known to both. Time is a child
    // object instead of plain text because it also carries the nil flag.
    static constexpr Row kRows[] = {
        number<&C::Lat>({SR_EL("Lat")}, true),
        number<&C::LegCourse>({SR_EL("LegCourse")}, true),
        number<&C::LegDistance>({SR_EL("LegDistance")}, true),
        trueFalse<&C::LegIsSpeedOptimizable>({SR_EL("LegIsSpeedOptimizable")}),
        trueFalse<&C::LegIsTrackOptimizable>({SR_EL("LegIsTrackOptimizable")}),
        number<&C::LegSpeedSetting>({SR_EL("LegSpeedSetting")}, false),
        enumeration<&C::LegType, &A::ReadLegType, &A::LegTypeText>({SR_EL("LegType")}, true),
        number<&C::Lon>({SR_EL("Lon")}, true),
        text<&C::Name>({SR_EL("Name")}, true),
        number<&C::StoppageDuration>({SR_EL("StoppageDuration")}, true),
        namedChild<&C::Time, &A::ReadNillable_Value>({SR_EL("Time")}, true),
        enumeration<&C::WaypointType, &A::ReadWaypointType, &A::WaypointTypeText>({SR_EL("WaypointType")}, true),
    };
    static constexpr engine::Schema kSchema{"Waypoint", "<Waypoint", "</Waypoint>", false, true, false, kRows,
                                            &create<&F::CreateWaypoint>};
    return kSchema;
}

namespace {
// Fallback tags for when the caller supplies none. The opening one lacks its closing bracket
// because Write may still add the nil attribute.
constexpr const char* kNillableOpen = "<Nillable_Value";
constexpr const char* kNillableEnd = "</Nillable_Value>";

// Consumes one character of markup and then checks that input is left, so a document cut off
// inside a tag is noticed at once.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}
}  // namespace

// Starts just behind the element's name: it reads the attributes, then either the short form or
// content with an end tag. The result is the context's error flag on success and failure alike.
int Nillable_Value::Read(xmlBContext* in, const char* endTag, int)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    bool nilSeen = false;
    for (;;) {
        // Tested before the general branch, because "xsi:nil" begins with a letter and would
        // otherwise be skipped like an unknown attribute.
        if (in->MatchString("xsi:nil=")) {
            if (nilSeen) {
                in->SetError("Duplicate attribute: xsi:nil");
                return in->ErrorFlag();
            }
            nilSeen = true;
            // The opening quote decides which one must close, so single or double quotes both work
            // but not a mixture. Without a quote the error is recorded and a blank stands in as
            // the expected closer.
            char close = ' ';
            if (in->Current() == '\'' || in->Current() == '"') {
                close = static_cast<char>(in->Current());
                step(in);
            } else {
                in->SetError("Quote expected");
            }
            Nil = TheSWRoutingAcceptor.ReadBoolean(in);
            if (in->Current() == static_cast<unsigned char>(close)) step(in);
            else in->SetErrorFormat("Char expected: %c\n", close);
        } else if (xmlBContext::IsLetterOrDigit(in->Current())) {
            // Attributes with other names are passed over without an error.
            xmlBAcceptor::SkipAttribute(in);
        } else {
            break;
        }
        if (in->SkipWhitespace()) return in->ErrorFlag();
    }
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // The short form, as in a Time element ending in "/>", has no content and no end tag, so Value
    // is left as it was and endTag is not looked for.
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
    // The result can be ignored, as the next line skips whitespace again and returns on failure.
    ReadContent(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // The end tag has to match the name under which the element was opened: given "</Time>", the
    // text "</Nillable_Value>" is an error.
    const char* end = endTag ? endTag : kNillableEnd;
    if (!in->MatchString(end)) in->SetErrorFormat("String expected: %s\n", end);
    return in->ErrorFlag();
}

int Nillable_Value::ReadContent(xmlBContext* in)
{
    // kPreserve keeps the blanks in the text. The assignment replaces any earlier value.
    Value = TheSWRoutingAcceptor.ReadText(in, -1, 0, xmlBAcceptor::kPreserve);
    return in->SkipWhitespace();
}

void Nillable_Value::Write(xmlBBuffer* out, const char* openText, const char* endTag) const
{
    // The caller's tags are used only as a pair. With "<Time" but no end tag both fall back to
    // Nillable_Value, so the start and the end always match.
    const bool theirs = endTag && openText;
    out->PutText(theirs ? openText : kNillableOpen);
    // The attribute is written only when the flag is set; false is expressed by leaving it out.
    if (Nil) out->PutText(" xsi:nil=\"true\"");
    out->PutChar('>');
    WriteContent(out);
    out->PutText(theirs ? endTag : kNillableEnd);
}

void Nillable_Value::WriteContent(xmlBBuffer* out) const
{
    // No text gives empty content between the tags. The text is escaped, so a "<" in it can't be
    // taken for markup.
    if (Value) TheSWRoutingAcceptor.EscapeText(out, *Value);
}

// Without a target it makes a new object through the factory, and the caller owns the result. With
// a target it fills that object, or returns null without changing it if the type doesn't fit.
xmlBBase* Nillable_Value::Clone(xmlBBase* target) const
{
    Nillable_Value* t = nullptr;
    if (!target) {
        t = TheSWRoutingAcceptor.Factory()->CreateNillable_Value().release();
        if (!t) {
            std::printf("Warning!!! Cannot allocate an instance of Nillable_Value\n");
            return nullptr;
        }
    } else {
        t = dynamic_cast<Nillable_Value*>(target);
        if (!t) return nullptr;
    }
    // The qualified name calls the base version directly. A plain Clone(t) would dispatch back to
    // this method and recurse without end.
    xmlBBase::Clone(t);
    if (Value) t->SetValue(*Value);
    t->Nil = Nil;
    return t;
}

}  // namespace orveld::SWRouting
