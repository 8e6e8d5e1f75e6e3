/*
 * Turns the text of routing documents into owned object trees, and enumeration words into numbers
 * and back. An Accept method finds the root tag and hands over to the Read method of that class,
 * which takes a new instance from the factory and lets it read itself; the schema tables call the
 * same Read methods for child elements. All of them share the xmlBContext, which carries both the
 * cursor and the error state, so a failed document shows as a null result with the error left in
 * the context. The word readers and the Text functions must agree on numbering, which starts at 1
 * and keeps 0 for no known word.
 */
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"

#include <new>
#include <string>

namespace orveld::SWRouting {

// Built during static initialisation with a factory of its own. Other static initialisers must not
// rely on it, as the order between source files is not fixed.
SWRoutingAcceptor_ TheSWRoutingAcceptor;

namespace {

// Used after a character has been recognised: consumes it and checks that the document does not
// stop there, since a word or tag still has to be completed.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}

// The read entry of a class: a new instance reads itself; on error it is destroyed with all it holds.
template <class T>
std::unique_ptr<T> readElement(xmlBContext* in, std::unique_ptr<T> element, const char* className, const char* endTag,
                               int endTagLength)
{
    // The factory allocates without throwing, so a failed allocation arrives here as null and is
    // reported like a parse error, with the class name in the message.
    if (!element) {
        in->SetError((std::string("Cannot allocate an instance of ") + className).c_str());
        return nullptr;
    }
    element->Read(in, endTag, endTagLength);
    // The context's flag decides, not the result of Read. AcceptAny leans on this: it calls a Read
    // method even after a tag name failed to match, and the element is then dropped here.
    if (in->ErrorFlag()) return nullptr;
    return element;
}

// A document entry: skip the prolog, match the root's open text (not running on into a longer name),
// read the root.
template <class T, class ReadOperation>
std::unique_ptr<T> acceptRoot(SWRoutingAcceptor_& acceptor, xmlBContext* in, const char* openText, ReadOperation read,
                              int* rootStart = nullptr)
{
    if (in->SkipWhitespace()) return nullptr;
    // Taken after the prolog and before the match, so it is the position of the root's '<'.
    // AcceptRequest uses it to cut out the text in front.
    if (rootStart) *rootStart = in->GetPosition();
    if (!in->MatchString(openText)) {
        in->SetErrorFormat("String expected: %s\n", openText);
        return nullptr;
    }
    // MatchString alone would take "<Request" as found in "<RequestTypeEnum>", or "<Ticket" in
    // "<TicketStatus>". The next character there is a letter, so both are refused, while
    // "<Request>" and "<Request " pass.
    if (xmlBContext::IsLetterOrDigit(in->Current())) {
        in->SetError("White space expected after TAG");
        return nullptr;
    }
    return (acceptor.*read)(in, nullptr, 0);
}

// Stores everything from start up to the root's '<', line breaks included, which Request::Write
// later puts out unchanged. With start 0 and the root at 40, the header is the first 40
// characters. When the document opens directly with the root, the two positions are equal and the
// header stays null; a failed read has no request to fill.
void keepHeader(xmlBContext* in, Request* request, int start, int rootStart)
{
    if (request && start < rootStart) request->SetHeader(in->Substring(start, rootStart - start));
}

// The consumed first character, then the rest of a fixed text; a missing rest is an error.
bool rest(xmlBContext* in, const char* remainder)
{
    if (in->MatchString(remainder)) return true;
    in->SetErrorFormat("String expected: %s\n", remainder);
    return false;
}

}  // namespace

// The nothrow form makes a failed allocation of the object return null instead of throwing, which
// readElement tests for.
#define SR_CREATE(Class) \
    std::unique_ptr<Class> SWRoutingFactory::Create##Class() { return std::unique_ptr<Class>(new (std::nothrow) Class()); }
// The same classes appear in the SR_READ list further down. A new element class needs a line in
// both, because each Read method calls the Create method of the same name.
SR_CREATE(Route)
SR_CREATE(Waypoint)
SR_CREATE(Nillable_Value)
SR_CREATE(BasicLoadingCondition)
SR_CREATE(Ticket)
SR_CREATE(TicketStatus)
SR_CREATE(OptimizerSettings)
SR_CREATE(OptimizerExplicitCosts)
SR_CREATE(ExtendedLoadingCondition)
SR_CREATE(LngTankFill)
SR_CREATE(SectionWeight)
SR_CREATE(VesselPosition)
SR_CREATE(DynStabCriteria)
SR_CREATE(EvaluatedRoute)
SR_CREATE(PerformanceWaypoint)
SR_CREATE(Dynamics)
SR_CREATE(Acceleration)
SR_CREATE(DoubleMetric)
SR_CREATE(ArrayOfDoubleType)
SR_CREATE(DynamicStability)
SR_CREATE(BoolMetric)
SR_CREATE(ArrayOfBooleanType)
SR_CREATE(EffectiveHeelAngle)
SR_CREATE(GirderBendingMoment)
SR_CREATE(BendingMoment)
SR_CREATE(LngTankSloshing)
SR_CREATE(RelativeMotion)
SR_CREATE(BodyMotion)
SR_CREATE(Performance)
SR_CREATE(Weather)
SR_CREATE(Request)
SR_CREATE(Response)
SR_CREATE(LegTypeEnum)
SR_CREATE(WaypointTypeEnum)
SR_CREATE(CalculationStatusEnum)
SR_CREATE(OptimizerAccuracyEnum)
SR_CREATE(OptimizerGeographicSpreadEnum)
SR_CREATE(OptimizerPriorityEnum)
SR_CREATE(RequestTypeEnum)
SR_CREATE(boolean_element)
SR_CREATE(sw_double)
#undef SR_CREATE

// The binding numbers its entity messages 178 ("&a" then neither 'm' nor 'p') and 179.
SWRoutingAcceptor_::SWRoutingAcceptor_() : SWRoutingAcceptor_(std::make_unique<SWRoutingFactory>()) {}

// Takes ownership of the factory, which must not be null: the Read methods use it without a test.
SWRoutingAcceptor_::SWRoutingAcceptor_(std::unique_ptr<SWRoutingFactory> factory)
    : xmlBAcceptor(178, 179), m_factory(std::move(factory))
{
}

SWRoutingAcceptor_::~SWRoutingAcceptor_() = default;

// The class name is used three ways: in the method's name, in the factory call, and as the text
// for the allocation error. The end tag is passed through to the element's own Read, so that one
// class can be read under different element names.
#define SR_READ(Class) \
    std::unique_ptr<Class> SWRoutingAcceptor_::Read##Class(xmlBContext* in, const char* endTag, int endTagLength) \
    { \
        return readElement(in, m_factory->Create##Class(), #Class, endTag, endTagLength); \
    }
SR_READ(Route)
SR_READ(Waypoint)
SR_READ(Nillable_Value)
SR_READ(BasicLoadingCondition)
SR_READ(Ticket)
SR_READ(TicketStatus)
SR_READ(OptimizerSettings)
SR_READ(OptimizerExplicitCosts)
SR_READ(ExtendedLoadingCondition)
SR_READ(LngTankFill)
SR_READ(SectionWeight)
SR_READ(VesselPosition)
SR_READ(DynStabCriteria)
SR_READ(EvaluatedRoute)
SR_READ(PerformanceWaypoint)
SR_READ(Dynamics)
SR_READ(Acceleration)
SR_READ(DoubleMetric)
SR_READ(ArrayOfDoubleType)
SR_READ(DynamicStability)
SR_READ(BoolMetric)
SR_READ(ArrayOfBooleanType)
SR_READ(EffectiveHeelAngle)
SR_READ(GirderBendingMoment)
SR_READ(BendingMoment)
SR_READ(LngTankSloshing)
SR_READ(RelativeMotion)
SR_READ(BodyMotion)
SR_READ(Performance)
SR_READ(Weather)
SR_READ(Request)
SR_READ(Response)
SR_READ(LegTypeEnum)
SR_READ(WaypointTypeEnum)
SR_READ(CalculationStatusEnum)
SR_READ(OptimizerAccuracyEnum)
SR_READ(OptimizerGeographicSpreadEnum)
SR_READ(OptimizerPriorityEnum)
SR_READ(RequestTypeEnum)
SR_READ(boolean_element)
SR_READ(sw_double)
#undef SR_READ

std::unique_ptr<Ticket> SWRoutingAcceptor_::AcceptTicket(xmlBContext* in)
{
    // The root is matched by its exact open text, so a document with another root gives null and
    // an error. AcceptAny is the entry for a root that is not known beforehand.
    return acceptRoot<Ticket>(*this, in, "<Ticket", &SWRoutingAcceptor_::ReadTicket);
}

std::unique_ptr<Request> SWRoutingAcceptor_::AcceptRequest(xmlBContext* in)
{
    // The position has to be noted before parsing moves the cursor. rootStart begins with the same
    // value, so a failure before the root is found leaves an empty range.
    const int start = in->GetPosition();
    int rootStart = start;
    std::unique_ptr<Request> request = acceptRoot<Request>(*this, in, "<Request", &SWRoutingAcceptor_::ReadRequest, &rootStart);
    // Comes after the read because the header belongs to the Request, which exists only once the
    // read has succeeded.
    keepHeader(in, request.get(), start, rootStart);
    return request;
}

std::unique_ptr<Response> SWRoutingAcceptor_::AcceptResponse(xmlBContext* in)
{
    // No root position is asked for here: the prolog of a response is skipped and not kept, unlike
    // that of a request.
    return acceptRoot<Response>(*this, in, "<Response", &SWRoutingAcceptor_::ReadResponse);
}

// For a document whose root is the enumeration element itself, returned as an object. A leg type
// inside a waypoint is a plain number and comes from ReadLegType instead. The other enumeration
// entries below follow the same split.
std::unique_ptr<LegTypeEnum> SWRoutingAcceptor_::AcceptLegTypeEnum(xmlBContext* in)
{
    return acceptRoot<LegTypeEnum>(*this, in, "<LegTypeEnum", &SWRoutingAcceptor_::ReadLegTypeEnum);
}

std::unique_ptr<WaypointTypeEnum> SWRoutingAcceptor_::AcceptWaypointTypeEnum(xmlBContext* in)
{
    return acceptRoot<WaypointTypeEnum>(*this, in, "<WaypointTypeEnum", &SWRoutingAcceptor_::ReadWaypointTypeEnum);
}

std::unique_ptr<CalculationStatusEnum> SWRoutingAcceptor_::AcceptCalculationStatusEnum(xmlBContext* in)
{
    return acceptRoot<CalculationStatusEnum>(*this, in, "<CalculationStatusEnum", &SWRoutingAcceptor_::ReadCalculationStatusEnum);
}

std::unique_ptr<OptimizerAccuracyEnum> SWRoutingAcceptor_::AcceptOptimizerAccuracyEnum(xmlBContext* in)
{
    return acceptRoot<OptimizerAccuracyEnum>(*this, in, "<OptimizerAccuracyEnum", &SWRoutingAcceptor_::ReadOptimizerAccuracyEnum);
}

std::unique_ptr<OptimizerGeographicSpreadEnum> SWRoutingAcceptor_::AcceptOptimizerGeographicSpreadEnum(xmlBContext* in)
{
    return acceptRoot<OptimizerGeographicSpreadEnum>(*this, in, "<OptimizerGeographicSpreadEnum", &SWRoutingAcceptor_::ReadOptimizerGeographicSpreadEnum);
}

std::unique_ptr<OptimizerPriorityEnum> SWRoutingAcceptor_::AcceptOptimizerPriorityEnum(xmlBContext* in)
{
    return acceptRoot<OptimizerPriorityEnum>(*this, in, "<OptimizerPriorityEnum", &SWRoutingAcceptor_::ReadOptimizerPriorityEnum);
}

std::unique_ptr<RequestTypeEnum> SWRoutingAcceptor_::AcceptRequestTypeEnum(xmlBContext* in)
{
    return acceptRoot<RequestTypeEnum>(*this, in, "<RequestTypeEnum", &SWRoutingAcceptor_::ReadRequestTypeEnum);
}

// Chooses the class from the root's name, one distinguishing letter at a time, and returns it as
// the common base. For "<OptimizerGeographicSpreadEnum" the path is 'O', then "ptimizer", then
// 'G', then "eographicSpreadEnum".
std::unique_ptr<xmlBBase> SWRoutingAcceptor_::AcceptAny(xmlBContext* in)
{
    const int start = in->GetPosition();
    if (in->SkipWhitespace()) return nullptr;
    const int rootStart = in->GetPosition();
    if (in->Current() != '<') {
        in->SetError("Other character expected (197)");
        return nullptr;
    }
    step(in);
    switch (in->Current()) {
    case 'C':
        step(in);
        // The result of rest is not tested here or in the other branches; a mismatch sets the
        // error, and readElement then returns null.
        rest(in, "alculationStatusEnum");
        return ReadCalculationStatusEnum(in);
    case 'L':
        step(in);
        rest(in, "egTypeEnum");
        return ReadLegTypeEnum(in);
    case 'O':
        step(in);
        // Three roots share this beginning, so the choice between them waits for the letter after
        // it.
        rest(in, "ptimizer");
        switch (in->Current()) {
        case 'A':
            step(in);
            rest(in, "ccuracyEnum");
            return ReadOptimizerAccuracyEnum(in);
        case 'G':
            step(in);
            rest(in, "eographicSpreadEnum");
            return ReadOptimizerGeographicSpreadEnum(in);
        case 'P':
            step(in);
            rest(in, "riorityEnum");
            return ReadOptimizerPriorityEnum(in);
        default:
            in->SetError("Other character expected (193)");
            return nullptr;
        }
    case 'R':
        step(in);
        if (in->Current() == 'e') step(in);
        else in->SetErrorFormat("Char expected: %c\n", 'e');
        // Request and Response part at the third letter, 'q' or 's'.
        if (in->Current() == 'q') {
            step(in);
            rest(in, "uest");
            // "Request" is complete at this point. A following 'T' means the longer name
            // RequestTypeEnum, so it must be tested before the Request itself is read.
            if (in->Current() == 'T') {
                step(in);
                rest(in, "ypeEnum");
                return ReadRequestTypeEnum(in);
            }
            std::unique_ptr<Request> request = ReadRequest(in);
            // Keeps the prolog as AcceptRequest does, so a request read through either entry is
            // written back with the same header.
            keepHeader(in, request.get(), start, rootStart);
            return request;
        }
        if (in->Current() == 's') {
            step(in);
            rest(in, "ponse");
            return ReadResponse(in);
        }
        in->SetError("Other character expected (188)");
        return nullptr;
    case 'T':
        step(in);
        rest(in, "icket");
        return ReadTicket(in);
    case 'W':
        step(in);
        rest(in, "aypointTypeEnum");
        return ReadWaypointTypeEnum(in);
    default:
        in->SetError("Other character expected (196)");
        return nullptr;
    }
}

// Reads one truth word and leaves the cursor behind it. Besides 0, 1, true and false it takes the
// yes/no and on/off forms. An unknown word sets an error but still returns a number, so the result
// counts only while the error flag is clear.
int SWRoutingAcceptor_::ReadBoolean(xmlBContext* in) const
{
    switch (in->Current()) {
    case '0': step(in); return 0;
    case '1': step(in); return 1;
    case 'f':
        step(in);
        rest(in, "alse");
        return 0;
    case 'F':
        step(in);
        // The second letter fixes the case of the rest: "FALSE" and "False" are accepted, "FAlse"
        // is an error. "TRUE" and "True" work the same way.
        if (in->Current() == 'A') {
            step(in);
            if (!in->Match3('L', 'S', 'E')) in->SetErrorFormat("String expected: %c%c%c\n", 'L', 'S', 'E');
        } else if (in->Current() == 'a') {
            step(in);
            if (!in->Match3('l', 's', 'e')) in->SetErrorFormat("String expected: %c%c%c\n", 'l', 's', 'e');
        } else {
            in->SetError("Other character expected (167)");
        }
        return 0;
    case 't':
        step(in);
        if (!in->Match3('r', 'u', 'e')) in->SetErrorFormat("String expected: %c%c%c\n", 'r', 'u', 'e');
        return 1;
    case 'T':
        step(in);
        if (in->Current() == 'R') {
            step(in);
            if (!in->Match2('U', 'E')) in->SetErrorFormat("String expected: %c%c\n", 'U', 'E');
        } else if (in->Current() == 'r') {
            step(in);
            if (!in->Match2('u', 'e')) in->SetErrorFormat("String expected: %c%c\n", 'u', 'e');
        } else {
            in->SetError("Other character expected (155)");
        }
        return 1;
    case 'n':
        step(in);
        // The letters after the first are optional here and in the yes branches, so "n" and "no"
        // both give 0, and "y" and "yes" both give 1.
        if (in->Current() == 'o') step(in);
        return 0;
    case 'N':
        step(in);
        if (in->Current() == 'O') step(in);
        return 0;
    case 'y':
        step(in);
        if (in->Current() == 'e') {
            step(in);
            if (in->Current() == 's') step(in);
        }
        return 1;
    case 'Y':
        step(in);
        if (in->Current() == 'E') {
            step(in);
            if (in->Current() == 'S') step(in);
        }
        return 1;
    case 'o':
        step(in);
        // Unlike 'n' and 'y', a lone 'o' decides nothing, so the second letter is required.
        if (in->Current() == 'n') {
            step(in);
            return 1;
        }
        if (in->Current() == 'f') {
            step(in);
            if (in->Current() == 'f') step(in);
            else in->SetErrorFormat("Char expected: %c\n", 'f');
            return 0;
        }
        in->SetError("Other character expected (146)");
        return 0;
    case 'O':
        step(in);
        if (in->Current() == 'N' || in->Current() == 'n') {
            step(in);
            return 1;
        }
        if (in->Current() == 'F' || in->Current() == 'f') {
            // The third letter must repeat the second in the same case: "OFF" and "Off" are read
            // as 0, while "OFf" is an error.
            const char second = static_cast<char>(in->Current());
            step(in);
            if (in->Current() == second) step(in);
            else in->SetErrorFormat("Char expected: %c\n", second);
            return 0;
        }
        in->SetError("Other character expected (161)");
        return 0;
    default:
        in->SetError("Other character expected (170)");
        return 0;
    }
}

// Gives 1 for RL, 2 for GC and 3 for Transit, the positions in LegTypeText. An unknown word gives
// 0 without setting an error, but characters already stepped over are not put back: "RX" returns 0
// with the cursor on 'X'.
int SWRoutingAcceptor_::ReadLegType(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'R':
        step(in);
        if (in->Current() != 'L') return 0;
        step(in);
        return 1;
    case 'G':
        step(in);
        if (in->Current() != 'C') return 0;
        step(in);
        return 2;
    case 'T': step(in); return in->MatchString("ransit") ? 3 : 0;
    default: return 0;
    }
}

// The four first letters differ, so one character picks the only candidate and the remainder
// confirms it: 'S' followed by "top" gives 4.
int SWRoutingAcceptor_::ReadWaypointType(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'U': step(in); return in->MatchString("ser") ? 1 : 0;
    case 'O': step(in); return in->MatchString("pt") ? 2 : 0;
    case 'P': step(in); return in->MatchString("erf") ? 3 : 0;
    case 'S': step(in); return in->MatchString("top") ? 4 : 0;
    default: return 0;
    }
}

int SWRoutingAcceptor_::ReadCalculationStatus(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'I': step(in); return in->MatchString("dle") ? 1 : 0;
    case 'R': step(in); return in->MatchString("unning") ? 2 : 0;
    case 'C':
        step(in);
        if (!in->MatchString("ompletedWith")) return 0;
        // Both outcomes share "CompletedWith". Up to there a mismatch is merely 0; from here on it
        // sets an error. The letter separates 3, the status with a usable result, from 4.
        if (in->Current() == 'S') {
            step(in);
            rest(in, "uccess");
            return 3;
        }
        if (in->Current() == 'E') {
            step(in);
            rest(in, "rror");
            return 4;
        }
        in->SetError("Other character expected (113)");
        return 0;
    default: return 0;
    }
}

int SWRoutingAcceptor_::ReadOptimizerAccuracy(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'H': step(in); return in->MatchString("igh") ? 1 : 0;
    case 'N': step(in); return in->MatchString("ormal") ? 2 : 0;
    case 'L': step(in); return in->MatchString("ow") ? 3 : 0;
    default: return 0;
    }
}

int SWRoutingAcceptor_::ReadGeographicSpread(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'W': step(in); return in->MatchString("ide") ? 1 : 0;
    case 'N':
        step(in);
        // "Normal" and "Narrow" share their first letter, so the second decides between 2 and 3.
        // Any other second letter is an error, whereas an unknown first letter is simply 0.
        if (in->Current() == 'o') {
            step(in);
            rest(in, "rmal");
            return 2;
        }
        if (in->Current() == 'a') {
            step(in);
            rest(in, "rrow");
            return 3;
        }
        in->SetError("Other character expected (121)");
        return 0;
    default: return 0;
    }
}

int SWRoutingAcceptor_::ReadOptimizerPriority(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'F': step(in); return in->MatchString("ixedTargetArrivalTime") ? 1 : 0;
    case 'S': step(in); return in->MatchString("hortestSailingTime") ? 2 : 0;
    case 'L':
        step(in);
        if (!in->MatchString("owest")) return 0;
        // LowestFuelConsumption and LowestTotalCost part after "Lowest", at 'F' for 3 or 'T' for
        // 4.
        if (in->Current() == 'F') {
            step(in);
            rest(in, "uelConsumption");
            return 3;
        }
        if (in->Current() == 'T') {
            step(in);
            rest(in, "otalCost");
            return 4;
        }
        in->SetError("Other character expected (126)");
        return 0;
    default: return 0;
    }
}

// Builds the number in two parts: the base word gives 1 or 3, and the ending "WithDynamics" adds
// one. "OptimizeRoute" is 3 and "OptimizeRouteWithDynamics" is 3 + 1 = 4. This holds only while
// each dynamic variant directly follows its base in RequestTypeText.
int SWRoutingAcceptor_::ReadRequestType(xmlBContext* in) const
{
    int value = 0;
    switch (in->Current()) {
    case 'E':
        step(in);
        if (!in->MatchString("valuateRoute")) return 0;
        value = 1;
        break;
    case 'O':
        step(in);
        if (!in->MatchString("ptimizeRoute")) return 0;
        value = 3;
        break;
    default: return 0;
    }
    if (in->Current() == 'W') {
        step(in);
        if (in->MatchString("ithDynamics")) ++value;
    }
    return value;
}

// Returns 1 for false and 2 for true, not the 0 and 1 of ReadBoolean, so 0 can stand for no value.
// A member filled from here must be compared with 2; a plain truth test would take false as true.
int SWRoutingAcceptor_::ReadTrueFalse(xmlBContext* in) const
{
    switch (in->Current()) {
    case 'f': step(in); return in->MatchString("alse") ? 1 : 0;
    case 't': step(in); return in->MatchString("rue") ? 2 : 0;
    default: return 0;
    }
}

namespace {
template <std::size_t N>
const char* textOf(const char* const (&texts)[N], int value)
{
    // The array size sets the upper limit. With four texts, 4 gives texts[3], while 0, 5 and
    // negative numbers give the empty text instead of reading outside the array.
    return value >= 1 && value <= static_cast<int>(N) ? texts[value - 1] : "";
}
}  // namespace

const char* SWRoutingAcceptor_::LegTypeText(int v)
{
    // The order is the numbering: moving or inserting a text changes which number it stands for
    // and must be matched in ReadLegType. The same goes for the other tables and their readers.
    static const char* const kTexts[] = {"RL", "GC", "Transit"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::WaypointTypeText(int v)
{
    static const char* const kTexts[] = {"User", "Opt", "Perf", "Stop"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::CalculationStatusText(int v)
{
    // Status 3 gives the third text, "CompletedWithSuccess", matching the 3 returned by
    // ReadCalculationStatus.
    static const char* const kTexts[] = {"Idle", "Running", "CompletedWithSuccess", "CompletedWithError"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::OptimizerAccuracyText(int v)
{
    static const char* const kTexts[] = {"High", "Normal", "Low"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::GeographicSpreadText(int v)
{
    // "Normal" is 2 here and in the accuracy table, but 1 and 3 mean different words, so the two
    // numberings cannot be exchanged.
    static const char* const kTexts[] = {"Wide", "Normal", "Narrow"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::OptimizerPriorityText(int v)
{
    static const char* const kTexts[] = {"FixedTargetArrivalTime", "ShortestSailingTime", "LowestFuelConsumption",
                                         "LowestTotalCost"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::RequestTypeText(int v)
{
    // Base and dynamic variant alternate, because ReadRequestType reaches the variant by adding
    // one to the base.
    static const char* const kTexts[] = {"EvaluateRoute", "EvaluateRouteWithDynamics", "OptimizeRoute",
                                         "OptimizeRouteWithDynamics"};
    return textOf(kTexts, v);
}
const char* SWRoutingAcceptor_::TrueFalseText(int v)
{
    // "false" comes first and so belongs to 1; 0, the initial value of such members, gives the
    // empty text.
    static const char* const kTexts[] = {"false", "true"};
    return textOf(kTexts, v);
}

}  // namespace orveld::SWRouting
