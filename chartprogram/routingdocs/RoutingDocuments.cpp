// The request and response roots: their content tables, and the request's header and xmlns:xsi by hand.
#include "chartprogram/routingdocs/RoutingDocuments.h"

#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

namespace orveld::SWRouting {

using namespace engine;
using A = SWRoutingAcceptor_;
using F = SWRoutingFactory;

// Write and Clone below handle header and xmlnsXsi by hand because neither has a row here; Read
// takes the attribute, and the acceptor fills in the header. broachCrit and syncRollCrit share one
// class and one reader, so the element name in the row is what tells them apart.
const engine::Schema& Request::Schema()
{
    using C = Request;
    static constexpr Row kRows[] = {
        text<&C::requestID>({SR_EL("requestID")}, true),
        enumeration<&C::requestType, &A::ReadRequestType, &A::RequestTypeText>({SR_EL("requestType")}, true),
        // A request without a route still writes an (empty) route element in its place.
        child<&C::route, &A::ReadRoute>({SR_EL("route")}, true),
        child<&C::basicLoadingCondition, &A::ReadBasicLoadingCondition>({SR_EL("basicLoadingCondition")}, false),
        child<&C::extendedLoadingCondition, &A::ReadExtendedLoadingCondition>({SR_EL("extendedLoadingCondition")}, false),
        wrappedList<&C::evalPoints, &A::ReadVesselPosition>({SR_EL("evalPoints")}, "<VesselPosition", "</VesselPosition>"),
        namedChild<&C::broachCrit, &A::ReadDynStabCriteria>({SR_EL("broachCrit")}, false),
        namedChild<&C::syncRollCrit, &A::ReadDynStabCriteria>({SR_EL("syncRollCrit")}, false),
        child<&C::optSettings, &A::ReadOptimizerSettings>({SR_EL("optSettings")}, false),
    };
    static constexpr engine::Schema kSchema{"Request", "<Request", "</Request>", false, false, false, kRows,
                                            &create<&F::CreateRequest>};
    return kSchema;
}

namespace {
// Moves one character on and checks that input is left, since each caller still expects more of
// the document after the character it consumes.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}
}  // namespace

// Starts just past "<Request", which the acceptor has already matched, and runs through the
// closing tag. The end tag parameters are ignored because the closing text is fixed. The result is
// the context's error flag.
int Request::Read(xmlBContext* in, const char*, int)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    bool xsiSeen = false;
    for (;;) {
        // Tested before the general case: the name begins with a letter, so SkipAttribute would
        // otherwise take it and the value would be lost.
        if (in->MatchString("xmlns:xsi=")) {
            if (xsiSeen) {
                in->SetError("Duplicate attribute: xmlns:xsi");
                return in->ErrorFlag();
            }
            xsiSeen = true;
            char close = ' ';
            if (in->Current() == '\'' || in->Current() == '"') {
                // The opening quote becomes the closing one, so a value in single quotes may hold
                // a double quote; Write allows for that.
                close = static_cast<char>(in->Current());
                step(in);
            } else {
                in->SetError("Quote expected");
            }
            xmlnsXsi = in->ReadAttributeValue(-1, close);   // kept raw: entities are not decoded
            if (in->Current() == static_cast<unsigned char>(close)) step(in);
            else in->SetErrorFormat("Char expected: %c\n", close);
        } else if (xmlBContext::IsLetterOrDigit(in->Current())) {
            xmlBAcceptor::SkipAttribute(in);
        } else {
            break;
        }
        if (in->SkipWhitespace()) return in->ErrorFlag();
    }
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // A self-closing "<Request/>" ends here as an error, as the slash is neither a letter nor '>'.
    if (in->Current() != '>') {
        in->SetErrorFormat("Char expected: %c\n", '>');
        return in->ErrorFlag();
    }
    step(in);
    ReadContent(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    if (!in->MatchString("</Request>")) in->SetErrorFormat("String expected: %s\n", "</Request>");
    return in->ErrorFlag();
}

void Request::Write(xmlBBuffer* out, const char*, const char*) const
{
    if (header) out->PutText(std::string_view(*header));
    out->PutText("<Request");
    if (xmlnsXsi) {
        out->PutText(" xmlns:xsi=\"");
        // Written as held, except that a double quote would end the value early.
        for (char c : *xmlnsXsi) {
            // A held a"b is written as a&quot;b, while an entity such as &amp; goes out unchanged
            // and is not escaped twice.
            if (c == '"') out->PutText("&quot;");
            else out->PutChar(c);
        }
        out->PutChar('"');
    }
    out->PutChar('>');
    WriteContent(out);
    out->PutText("</Request>");
}

// The table-driven copy covers the rows; the two members outside the table follow. The result is
// cast without a check, so a target that is passed in must be a Request.
xmlBBase* Request::Clone(xmlBBase* target) const
{
    auto* copy = static_cast<Request*>(engine::Clone(*this, Schema(), target));
    if (!copy) return nullptr;
    if (header) copy->SetHeader(*header);
    if (xmlnsXsi) copy->SetXmlnsXsi(*xmlnsXsi);
    return copy;
}

// Response declares no Read, Write or Clone of its own, so this table is what describes it to the
// shared element code. The enumeration rows store numbers and name the acceptor's functions for
// both directions between number and word.
const engine::Schema& Response::Schema()
{
    using C = Response;
    static constexpr Row kRows[] = {
        text<&C::responseID>({SR_EL("responseID")}, true),
        text<&C::requestID>({SR_EL("requestID")}, true),
        enumeration<&C::requestType, &A::ReadRequestType, &A::RequestTypeText>({SR_EL("requestType")}, true),
        enumeration<&C::status, &A::ReadCalculationStatus, &A::CalculationStatusText>({SR_EL("status")}, true),
        text<&C::ticketID>({SR_EL("ticketID")}, true),
        text<&C::errorMessage>({SR_EL("errorMessage")}, false),
        child<&C::evaluatedRoute, &A::ReadEvaluatedRoute>({SR_EL("evaluatedRoute")}, false),
    };
    static constexpr engine::Schema kSchema{"Response", "<Response", "</Response>", false, false, false, kRows,
                                            &create<&F::CreateResponse>};
    return kSchema;
}

}  // namespace orveld::SWRouting
