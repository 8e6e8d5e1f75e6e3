// The reader's shared operations (truth values, enumerations, texts and entities) and its document
// entries.
#include "chartprogram/routingdocs/tests/SWRoutingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orveld::SWRouting {
namespace {

using namespace testsupport;
using A = SWRoutingAcceptor_;

// One input for a reader and the outcome it must leave. The returned value is checked for failing
// inputs too, because a reader may have settled on a value before the rest of the word fails to
// match.
struct ReaderCase {
    const char* text;
    int value;
    // A literal that does not match takes nothing. For "fals" only the f counts, since the "alse"
    // tried after it fails as a whole, so the position is 1 and not 4.
    int consumed;        // characters taken
    // Compared as a prefix of the context's error text, so whatever follows the quoted part is not
    // checked.
    const char* error;   // message, or null
};

// Runs every case through one reader and compares the returned value, the position and the error
// state. Read can be any callable that takes a context pointer and gives an int. The checks are
// EXPECTs, so one failing case does not hide the later ones.
template <class Read>
void checkReader(const char* what, Read read, std::initializer_list<ReaderCase> cases)
{
    for (const ReaderCase& c : cases) {
        // Each case needs its own context, because the position and the error of an earlier case
        // would otherwise carry over into the next.
        xmlBStringContext in;
        in.AppendText(c.text);
        // The read has to come first, since the position and error checks below look at the state
        // it leaves in the context.
        EXPECT_EQ(read(&in), c.value) << what << " " << c.text;
        EXPECT_EQ(in.GetPosition(), c.consumed) << what << " " << c.text;
        // The closing bracket or line break in the expected messages keeps the prefix match exact:
        // "(170)" cannot match a longer number, and "alse\n" cannot match a longer word.
        if (c.error) EXPECT_TRUE(startsWith(in.ErrorText(), c.error)) << what << " " << c.text << ": " << in.ErrorText();
        else EXPECT_EQ(in.ErrorFlag(), 0) << what << " " << c.text << ": " << in.ErrorText();
    }
}

// Pins which spellings are taken and how far. Mixed case is not handled alike for all words: "No"
// and "Yes" stop after one character with a valid value and leave the rest unread, while "On" and
// "Off" are taken whole. When a word breaks off, the value its first letter chose is still
// returned with the error, so "tru" gives 1. An unknown first character takes nothing and reports
// 170.
TEST(SWRoutingAcceptor, ReadBoolean)
{
    checkReader("ReadBoolean", [](xmlBContext* in) { return TheSWRoutingAcceptor.ReadBoolean(in); },
                {
                    {"0", 0, 1, nullptr},     {"1", 1, 1, nullptr},     {"false", 0, 5, nullptr},
                    {"False", 0, 5, nullptr}, {"FALSE", 0, 5, nullptr}, {"true", 1, 4, nullptr},
                    {"True", 1, 4, nullptr},  {"TRUE", 1, 4, nullptr},  {"n", 0, 1, nullptr},
                    {"no", 0, 2, nullptr},    {"N", 0, 1, nullptr},     {"NO", 0, 2, nullptr},
                    {"No", 0, 1, nullptr},    {"y", 1, 1, nullptr},     {"ye", 1, 2, nullptr},
                    {"yes", 1, 3, nullptr},   {"Y", 1, 1, nullptr},     {"YES", 1, 3, nullptr},
                    {"Yes", 1, 1, nullptr},   {"on", 1, 2, nullptr},    {"On", 1, 2, nullptr},
                    {"ON", 1, 2, nullptr},    {"off", 0, 3, nullptr},   {"Off", 0, 3, nullptr},
                    {"OFF", 0, 3, nullptr},   {"<", 0, 0, "Other character expected (170)"},
                    {"maybe", 0, 0, "Other character expected (170)"},
                    {"fals", 0, 1, "String expected: alse\n"},
                    {"Fx", 0, 1, "Other character expected (167)"},
                    {"FAL", 0, 2, "String expected: LSE\n"},
                    {"Fa", 0, 2, "String expected: lse\n"},
                    {"tru", 1, 1, "String expected: rue\n"},
                    {"Tx", 1, 1, "Other character expected (155)"},
                    {"TR", 1, 2, "String expected: UE\n"},
                    {"Tr", 1, 2, "String expected: ue\n"},
                    {"ox", 0, 1, "Other character expected (146)"},
                    {"of", 0, 2, "Char expected: f\n"},
                    {"Ox", 0, 1, "Other character expected (161)"},
                    {"OF", 0, 2, "Char expected: F\n"},
                    {"Of", 0, 2, "Char expected: f\n"},
                });
}

// Covers two kinds of mismatch. Where a word fails before names sharing a beginning have been told
// apart, the result is mostly 0 with no error, and only the position shows that a letter was taken
// ("Trans" gives 0 at 1). Once the reader has picked between such names, a mismatch in the
// remainder is an error, and the picked value is still returned.
TEST(SWRoutingAcceptor, EnumerationReaders)
{
    const A& a = TheSWRoutingAcceptor;
    checkReader("ReadLegType", [&](xmlBContext* in) { return a.ReadLegType(in); },
                {{"RL", 1, 2, nullptr}, {"GC", 2, 2, nullptr}, {"Transit", 3, 7, nullptr}, {"rl", 0, 0, nullptr},
                 {"RX", 0, 1, nullptr}, {"Trans", 0, 1, nullptr}, {"", 0, 0, nullptr}});
    checkReader("ReadWaypointType", [&](xmlBContext* in) { return a.ReadWaypointType(in); },
                {{"User", 1, 4, nullptr}, {"Opt", 2, 3, nullptr}, {"Perf", 3, 4, nullptr}, {"Stop", 4, 4, nullptr},
                 {"Sto", 0, 1, nullptr}, {"x", 0, 0, nullptr}});
    // "CompletedWith" is 13 characters long. The next letter selects success or error, so
    // "CompletedWithSucc" stops at 14 with value 3 and asks for "uccess", while X matches neither
    // and leaves the position at 13. "Complete" fails inside the shared part and stays silent.
    checkReader("ReadCalculationStatus", [&](xmlBContext* in) { return a.ReadCalculationStatus(in); },
                {{"Idle", 1, 4, nullptr},
                 {"Running", 2, 7, nullptr},
                 {"CompletedWithSuccess", 3, 20, nullptr},
                 {"CompletedWithError", 4, 18, nullptr},
                 {"CompletedWithX", 0, 13, "Other character expected (113)"},
                 {"CompletedWithSucc", 3, 14, "String expected: uccess\n"},
                 {"CompletedWithErr", 4, 14, "String expected: rror\n"},
                 {"Complete", 0, 1, nullptr},
                 {"Done", 0, 0, nullptr}});
    checkReader("ReadOptimizerAccuracy", [&](xmlBContext* in) { return a.ReadOptimizerAccuracy(in); },
                {{"High", 1, 4, nullptr}, {"Normal", 2, 6, nullptr}, {"Low", 3, 3, nullptr}, {"Lo", 0, 1, nullptr}});
    // Normal and Narrow part at the second letter. "Norm" therefore stops after "No" with value 2
    // and the error names the missing "rmal", whereas "Nx" has chosen nothing and returns 0.
    checkReader("ReadGeographicSpread", [&](xmlBContext* in) { return a.ReadGeographicSpread(in); },
                {{"Wide", 1, 4, nullptr},
                 {"Normal", 2, 6, nullptr},
                 {"Narrow", 3, 6, nullptr},
                 {"Norm", 2, 2, "String expected: rmal\n"},
                 {"Narr", 3, 2, "String expected: rrow\n"},
                 {"Nx", 0, 1, "Other character expected (121)"}});
    // Two of the names share "Lowest", six characters. The letter after it decides, so
    // "LowestFuel" ends at 7 with value 3, and "LowestX" ends at 6 with value 0.
    checkReader("ReadOptimizerPriority", [&](xmlBContext* in) { return a.ReadOptimizerPriority(in); },
                {{"FixedTargetArrivalTime", 1, 22, nullptr},
                 {"ShortestSailingTime", 2, 19, nullptr},
                 {"LowestFuelConsumption", 3, 21, nullptr},
                 {"LowestTotalCost", 4, 15, nullptr},
                 {"LowestFuel", 3, 7, "String expected: uelConsumption\n"},
                 {"LowestTotal", 4, 7, "String expected: otalCost\n"},
                 {"LowestX", 0, 6, "Other character expected (126)"},
                 {"Lower", 0, 1, nullptr},
                 {"Fixed", 0, 1, nullptr}});
    // The shorter names are beginnings of the longer ones. "OptimizeRouteWith" keeps the shorter
    // value 3 without an error, although the W has been taken: the position is 14, one past
    // "OptimizeRoute".
    checkReader("ReadRequestType", [&](xmlBContext* in) { return a.ReadRequestType(in); },
                {{"EvaluateRoute", 1, 13, nullptr},
                 {"EvaluateRouteWithDynamics", 2, 25, nullptr},
                 {"OptimizeRoute", 3, 13, nullptr},
                 {"OptimizeRouteWithDynamics", 4, 25, nullptr},
                 {"OptimizeRouteWith", 3, 14, nullptr},
                 {"Evaluate", 0, 1, nullptr}});
    // Unlike ReadBoolean, this numbers false as 1 and true as 2, which leaves 0 for text that is
    // neither. Only the lower-case words count.
    checkReader("ReadTrueFalse", [&](xmlBContext* in) { return a.ReadTrueFalse(in); },
                {{"true", 2, 4, nullptr}, {"false", 1, 5, nullptr}, {"TRUE", 0, 0, nullptr}, {"tr", 0, 1, nullptr}});
}

// The reverse direction of the readers, with the same numbering: 3 is "Transit" both ways. Numbers
// outside an enumeration, negative ones included, must give an empty string and not null, and
// EXPECT_STREQ tells those two apart.
TEST(SWRoutingAcceptor, EnumerationTexts)
{
    struct Case {
        // A plain function pointer, so the text functions have to stay static members with this
        // signature.
        const char* (*text)(int);
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {A::LegTypeText, 1, "RL"},
        {A::LegTypeText, 3, "Transit"},
        {A::LegTypeText, 4, ""},
        {A::WaypointTypeText, 4, "Stop"},
        {A::CalculationStatusText, 3, "CompletedWithSuccess"},
        {A::OptimizerAccuracyText, 2, "Normal"},
        {A::GeographicSpreadText, 3, "Narrow"},
        {A::OptimizerPriorityText, 4, "LowestTotalCost"},
        {A::RequestTypeText, 4, "OptimizeRouteWithDynamics"},
        {A::RequestTypeText, 0, ""},
        {A::RequestTypeText, 5, ""},
        {A::RequestTypeText, -1, ""},
        {A::TrueFalseText, 2, "true"},
        {A::TrueFalseText, 1, "false"},
        {A::TrueFalseText, 0, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.text(c.value), c.expected) << c.value;
}

// Reads character content up to the next markup, then checks the escaping used for writing. Each
// input ends in "<" because that is where the text stops; a CDATA section also starts with "<" but
// is read as part of the text.
TEST(SWRoutingAcceptor, TextsAndEntities)
{
    struct Case {
        const char* input;
        // Null is expected for a failed read and also for content without characters, such as an
        // empty CDATA section. Text read before a failure is not handed out: "x&#65;" gives
        // nothing, not "x".
        const char* text;    // null: no text
        const char* error;   // null: none
    };
    // Entities are decoded outside CDATA only, so "&amp;" inside the section keeps its five
    // characters. Numeric references are refused. "&am;" has matched "am" when it fails, which is
    // why the error asks for "p;".
    const Case cases[] = {
        {"a&amp;b&apos;c&gt;d&lt;e&quot;f<", "a&b'c>d<e\"f", nullptr},
        {"&nbsp;<", " ", nullptr},
        {"x&#65;<", nullptr, "Other character expected (179)"},
        {"x&ax;<", nullptr, "Other character expected (178)"},
        {"&am;<", nullptr, "String expected: p;\n"},
        {"<", nullptr, nullptr},
        {"<![CDATA[]]><", nullptr, nullptr},
        {"a <![CDATA[&amp; <b>]]> c<", "a &amp; <b> c", nullptr},
        {"  \n spaced \t <", "  \n spaced \t ", nullptr},
    };
    for (const Case& c : cases) {
        xmlBStringContext in;
        in.AppendText(c.input);
        // With kPreserve, leading and trailing blanks, tabs and line breaks must come back
        // unchanged, as the "spaced" case shows.
        auto text = TheSWRoutingAcceptor.ReadText(&in, -1, 0, xmlBAcceptor::kPreserve);
        if (c.text) {
            // An ASSERT, because the next line dereferences the result. A failure here ends the
            // whole test, not just this case.
            ASSERT_TRUE(text) << c.input;
            EXPECT_EQ(*text, c.text) << c.input;
        } else {
            EXPECT_FALSE(text) << c.input;
        }
        if (c.error) EXPECT_TRUE(startsWith(in.ErrorText(), c.error)) << c.input << ": " << in.ErrorText();
        else EXPECT_EQ(in.ErrorFlag(), 0) << c.input;
    }
    xmlBStringBuffer out;
    // Five characters become entities, while the blank, the line break and the byte E4 pass
    // through unchanged. The x after \xE4 is not a hex digit, so the escape ends there; a letter
    // from a to f in its place would be read as part of the escape.
    TheSWRoutingAcceptor.EscapeText(&out, "&<>\"' \n\xE4x");
    EXPECT_EQ(std::string(out.View()), "&amp;&lt;&gt;&quot;&apos; \n\xE4x");
}

const char kRequestProlog[] = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<!-- processed by the service -->\n";
// Spelled just as the writer produces it, with the empty ETD element and "0.0", since the prolog
// test compares the written text with this input character by character.
const char kRequestBody[] =
    "<Request><requestID>t</requestID><requestType>EvaluateRoute</requestType><route><ETD></ETD>"
    "<RouteSpeedSetting>0.0</RouteSpeedSetting></route></Request>";

// Everything before the root element, line breaks included, must end up in the header and be
// written back in front of the request. Without a prolog the header stays null rather than
// becoming an empty string.
TEST(SWRoutingAcceptor, RequestKeepsItsPrologAsTheHeader)
{
    const std::string text = std::string(kRequestProlog) + kRequestBody;
    const Parsed p = parse(document(&A::AcceptRequest), text);
    ASSERT_TRUE(p.root) << p.error;
    // The cast relies on AcceptRequest producing a Request whenever it returns a root.
    auto* request = static_cast<Request*>(p.root.get());
    ASSERT_TRUE(request->header);
    EXPECT_EQ(*request->header, kRequestProlog);
    EXPECT_EQ(write(*request), text);

    // The same text through the wrong entry shows that the prolog is passed over before the root
    // tag is compared, and that no partial object is returned.
    const Parsed asResponse = parse(document(&A::AcceptResponse), text);
    EXPECT_FALSE(asResponse.root);
    EXPECT_TRUE(startsWith(asResponse.error, "String expected: <Response\n")) << asResponse.error;

    const Parsed bare = parse(document(&A::AcceptRequest), kRequestBody);
    ASSERT_TRUE(bare.root);
    EXPECT_FALSE(static_cast<Request*>(bare.root.get())->header);
}

// Runs each root element through its own entry and through AcceptAny, which must arrive at the
// same type number.
TEST(SWRoutingAcceptor, DocumentEntries)
{
    // The opening tag is left out so that each case can put its own in front: plain, with
    // attributes, or misspelled.
    const std::string response =
        "<responseID>r</responseID><requestID>q</requestID><requestType/><status/><ticketID>t</ticketID></Response>";
    struct Case {
        const char* name;
        Entry accept;
        std::string text;
        int typeId;          // 0: refused
        // Looked at only when typeId is 0. A refused case must supply it, because startsWith
        // cannot take a null pointer.
        const char* error;
    };
    // The refusals at the end trace how AcceptAny narrows the tag name. "<Rquest" fails at the
    // second letter, "<Rex" after "Re", "<OptimizerX" after the shared "Optimizer", and "<Tick"
    // once T has left Ticket as the sole candidate, so the error asks for "icket".
    const Case cases[] = {
        {"Responses", document(&A::AcceptResponse), "<Responses>" + response, 0, "White space expected after TAG"},
        {"response with attributes", document(&A::AcceptResponse), "<Response a='1' xmlns:xsi='x'>" + response, 7832,
         nullptr},
        {"response without attributes", document(&A::AcceptResponse), " <Response>" + response, 7832, nullptr},
        {"response root to the end", document(&A::AcceptResponse), "<Response", 0, "Unexpected end of file"},
        {"ticket", document(&A::AcceptTicket), "<Ticket/>", 7805, nullptr},
        {"leg type", document(&A::AcceptLegTypeEnum), "<LegTypeEnum>GC</LegTypeEnum>", 7833, nullptr},
        {"waypoint type", document(&A::AcceptWaypointTypeEnum), "<WaypointTypeEnum/>", 7834, nullptr},
        {"status", document(&A::AcceptCalculationStatusEnum), "<CalculationStatusEnum>Idle</CalculationStatusEnum>",
         7835, nullptr},
        {"accuracy", document(&A::AcceptOptimizerAccuracyEnum), "<OptimizerAccuracyEnum>Low</OptimizerAccuracyEnum>",
         7836, nullptr},
        {"spread", document(&A::AcceptOptimizerGeographicSpreadEnum),
         "<OptimizerGeographicSpreadEnum>Wide</OptimizerGeographicSpreadEnum>", 7837, nullptr},
        {"priority", document(&A::AcceptOptimizerPriorityEnum),
         "<OptimizerPriorityEnum>ShortestSailingTime</OptimizerPriorityEnum>", 7838, nullptr},
        {"request type", document(&A::AcceptRequestTypeEnum), "<RequestTypeEnum>OptimizeRoute</RequestTypeEnum>", 7839,
         nullptr},
        {"any: response", document(&A::AcceptAny), "<?xml version='1.0'?><Response>" + response, 7832, nullptr},
        {"any: request type", document(&A::AcceptAny), "<RequestTypeEnum>EvaluateRoute</RequestTypeEnum>", 7839, nullptr},
        {"any: request", document(&A::AcceptAny), kRequestBody, 7831, nullptr},
        {"any: ticket", document(&A::AcceptAny), "<Ticket><Id>7</Id></Ticket>", 7805, nullptr},
        {"any: leg type", document(&A::AcceptAny), "<LegTypeEnum>RL</LegTypeEnum>", 7833, nullptr},
        {"any: waypoint type", document(&A::AcceptAny), "<WaypointTypeEnum>Opt</WaypointTypeEnum>", 7834, nullptr},
        {"any: status", document(&A::AcceptAny), "<CalculationStatusEnum/>", 7835, nullptr},
        {"any: accuracy", document(&A::AcceptAny), "<OptimizerAccuracyEnum/>", 7836, nullptr},
        {"any: spread", document(&A::AcceptAny), "<OptimizerGeographicSpreadEnum/>", 7837, nullptr},
        {"any: priority", document(&A::AcceptAny), "<OptimizerPriorityEnum/>", 7838, nullptr},
        {"any: no tag", document(&A::AcceptAny), "text", 0, "Other character expected (197)"},
        {"any: unknown root", document(&A::AcceptAny), "<Xyz/>", 0, "Other character expected (196)"},
        {"any: Optimizer then unknown", document(&A::AcceptAny), "<OptimizerX/>", 0, "Other character expected (193)"},
        {"any: Re then unknown", document(&A::AcceptAny), "<Rex/>", 0, "Other character expected (188)"},
        {"any: R without e", document(&A::AcceptAny), "<Rquest/>", 0, "Char expected: e\n"},
        {"any: rest missing", document(&A::AcceptAny), "<Tick/>", 0, "String expected: icket\n"},
    };
    for (const Case& c : cases) {
        // dq turns the apostrophes around attribute values into double quotes, so a='1' reaches
        // the reader as a="1".
        const Parsed p = parse(c.accept, dq(c.text));
        if (c.typeId) {
            ASSERT_TRUE(p.root) << c.name << ": " << p.error;
            EXPECT_EQ(p.root->typeId, c.typeId) << c.name;
        } else {
            EXPECT_FALSE(p.root) << c.name;
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.name << ": " << p.error;
        }
    }
}

}  // namespace
}  // namespace orveld::SWRouting
