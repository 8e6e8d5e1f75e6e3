// The weather binding checked against an independent XML library. For each of the six roots, seeded
// random trees (printable texts with the five special characters and Latin-1 letters, a header declaring
// ISO-8859-1) are written by the binding; libxml2 finds each document well formed and valid against a
// schema written from the element tables (tests/xsd), and reads the same attribute and text values; the
// binding reads its own text back to the same tree. Documents made by libxml2's writer (attributes in any
// order, comments, escaped values, CDATA) read through the binding give the values put in.
#include "chartprogram/xmlbinding/tests/WeatherxmlTestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifndef XMLBINDING_XSD_DIR
#error "XMLBINDING_XSD_DIR must name the folder of the test schemas"
#endif

namespace orveld {
namespace {

using namespace testsupport;
using A = WeatherxmlAcceptor_;

// What a document holds, in document order: element starts and ends, attributes, element texts.
struct Rec {
    // The order matters: describe uses the kind as an index into its table of marks. End records
    // carry no name, and a Text record stands between the Begin and End of its element.
    enum Kind { Begin, End, Attr, Text } kind;
    std::string name;
    std::string value;
    // Set for real numbers, whose value stays empty: they are compared by magnitude, because the
    // same number can be spelled in several ways. Integers are recorded as decimal text and must
    // match exactly.
    bool isNumber = false;
    double number = 0.0;
};

std::string describe(const Rec& r)
{
    static const char* kinds[] = {"<", ">", "@", "#"};
    return std::string(kinds[r.kind]) + r.name + "=" + r.value;
}

// Builds element trees with random values and records what the written document must hold.
class Gen {
public:
    // The whole tree follows from the seed, so a seed named in a failure message is enough to
    // build the failing document again.
    explicit Gen(unsigned seed) : m_rng(seed) {}

    // Draws from 0 to 99, so coin(80) is true for 80 of the 100 possible values.
    bool coin(int percent = 50) { return pick(0, 99) < percent; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::string randomText()
    {
        // The printable ASCII characters without the five that XML treats specially, which are
        // drawn from the second table. Tabs and line breaks stay out, because an XML parser turns
        // them into blanks in attribute values and the texts would no longer compare equal.
        static const std::string kAscii =
            " !#$%()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
        static const std::string kSpecial = "&<>\"'";
        std::string s;
        // A length of 0 is possible, so empty texts are part of the test.
        const int n = pick(0, 12);
        for (int i = 0; i < n; ++i) {
            // Of ten draws, two give a special character, two a Latin-1 letter and six plain
            // ASCII.
            const int kind = pick(0, 9);
            if (kind < 2) s += kSpecial[static_cast<std::size_t>(pick(0, 4))];
            else if (kind < 4) {
                int c = pick(0xC0, 0xFF);
                // 0xD7 and 0xF7 are the multiplication and division signs, the two characters in
                // this range that are not letters, so a letter takes their place.
                if (c == 0xD7 || c == 0xF7) c = 0xE9;
                s += static_cast<char>(c);
            } else s += kAscii[static_cast<std::size_t>(pick(0, static_cast<int>(kAscii.size()) - 1))];
        }
        return s;
    }
    double randomReal(bool allowZero)
    {
        // With allowZero false the result has to stay away from zero, because the caller uses it
        // for an optional number that has no presence flag. Case 0 then falls through to an
        // integer plus 0.5, and the tiny addend in case 3 lifts a product of zero. The powers of
        // ten from -20 to 25 make the writer handle very small and very large magnitudes.
        switch (pick(0, 4)) {
        case 0:
            if (allowZero) return 0.0;
            [[fallthrough]];
        case 1: return pick(-1000000, 1000000) + (allowZero ? 0.0 : 0.5);
        case 2: return std::uniform_real_distribution<double>(-180.0, 180.0)(m_rng);
        case 3: return std::uniform_real_distribution<double>(-1.0, 1.0)(m_rng) * std::pow(10.0, pick(-20, 25)) + (allowZero ? 0.0 : 1e-30);
        default: return 40000.0 + std::uniform_real_distribution<double>(0.0, 1.0)(m_rng);
        }
    }
    int randomInt(bool allowZero)
    {
        // Apart from the explicit zero the results cannot be 0: case 2 gives odd numbers from -199
        // to 201, and the default sets the lowest bit. INT_MIN is drawn only when zero is not
        // allowed, while INT_MAX can come up in both modes.
        switch (pick(0, 3)) {
        case 0: return allowZero ? 0 : INT_MIN;
        case 1: return INT_MAX;
        case 2: return pick(-100, 100) * 2 + 1;
        default: return pick(INT_MIN + 1, INT_MAX - 1) | 1;
        }
    }

    void begin(const char* name) { m_recs.push_back({Rec::Begin, name, ""}); }
    void end() { m_recs.push_back({Rec::End, "", ""}); }
    // Records the text and returns it, so a call placed inside a setter puts the same value into
    // the tree and into the expected content. The other recording functions work alike, and the
    // order of calls becomes the order of the records.
    std::string text(const char* name)
    {
        std::string t = randomText();
        m_recs.push_back({Rec::Attr, name, t});
        return t;
    }
    void fixed(const char* name, const char* value) { m_recs.push_back({Rec::Attr, name, value}); }
    int integer(const char* name, bool allowZero = true)
    {
        const int v = randomInt(allowZero);
        m_recs.push_back({Rec::Attr, name, std::to_string(v)});
        return v;
    }
    double real(const char* name, bool allowZero = true)
    {
        const double v = randomReal(allowZero);
        // The value is left empty and the double itself is kept, so the expectation does not
        // depend on how many digits the writer uses.
        m_recs.push_back({Rec::Attr, name, "", true, v});
        return v;
    }
    // With present false the element is still recorded, with an empty text: the required children
    // of Admin are written even when they have nothing in them.
    std::string elementText(const char* name, bool present = true)
    {
        begin(name);
        std::string t = present ? randomText() : std::string();
        m_recs.push_back({Rec::Text, name, t});
        end();
        return t;
    }
    int elementInt(const char* name)
    {
        begin(name);
        // Zero is excluded because the element this serves is optional and has no flag. A recorded
        // zero would wait for an element that the writer leaves out.
        const int v = randomInt(false);
        m_recs.push_back({Rec::Text, name, std::to_string(v)});
        end();
        return v;
    }

    template <class Root>
    void rootAttributes(Root& root)
    {
        // The header is not recorded, since collect looks at the root element and what is below
        // it. It has to declare ISO-8859-1: without that, libxml2 would take the single bytes from
        // 0xC0 up for broken UTF-8 and refuse the document. The second form carries such a byte in
        // its comment too.
        root.SetHeader(coin() ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                              : "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- saved \xC5 -->\n");
        if (coin()) {
            root.SetXmlnsXsi("http://www.w3.org/2001/XMLSchema-instance");
            fixed("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
            // Nested under the first choice because the xsi prefix may be used only where it is
            // declared. The recorded names include the prefix, the form that collect puts together
            // from libxml2's tree.
            if (coin()) {
                root.SetNoNamespaceSchemaLocation("Request.xsd");
                fixed("xsi:noNamespaceSchemaLocation", "Request.xsd");
            }
        }
    }

    const std::vector<Rec>& records() const { return m_recs; }

private:
    std::mt19937 m_rng;
    std::vector<Rec> m_recs;
};

// --- Random trees, one generator per class, attributes in the order the writer emits them. ---------

std::unique_ptr<Weather_Req_Coverage> reqCoverage(Gen& g)
{
    auto c = std::make_unique<Weather_Req_Coverage>();
    // A begin and its end enclose the attributes first and then the children. Attribute order is
    // evened out before comparing, but child elements are compared in sequence, so they must be
    // recorded in the order in which they are written.
    g.begin("Coverage");
    c->East = g.real("East");
    c->North = g.real("North");
    c->South = g.real("South");
    c->West = g.real("West");
    g.end();
    return c;
}

std::unique_ptr<Weather_Sub_Object> subObject(Gen& g)
{
    auto o = std::make_unique<Weather_Sub_Object>();
    g.begin("Object");
    o->SetDescription(g.text("Description"));
    o->HeaderWeight = g.real("HeaderWeight");
    o->SetName(g.text("Name"));
    o->Weight = g.real("Weight");
    o->id = g.integer("id");
    g.end();
    return o;
}

// Serves the two product classes, whose members have the same names. The element name is passed in
// because one is written as SentProduct and the other as Product. There is always one Coverage,
// followed by at least one Object.
template <class Product>
std::unique_ptr<Product> reqProduct(Gen& g, const char* element)
{
    auto p = std::make_unique<Product>();
    g.begin(element);
    p->Period = g.integer("Period");
    p->TimeStep = g.integer("TimeStep");
    p->id = g.integer("id");
    p->SetCoverage(reqCoverage(g));
    for (int i = g.pick(1, 3); i > 0; --i) {
        auto o = std::make_unique<Weather_Req_Object>();
        g.begin("Object");
        o->id = g.integer("id");
        g.end();
        p->AddObject(std::move(o));
    }
    g.end();
    return p;
}

std::unique_ptr<xmlBBase> savedSubscription(Gen& g)
{
    auto root = std::make_unique<Weather_Sub_Main>();
    g.begin("Saved_Weather_Download_Subscription");
    g.rootAttributes(*root);
    auto sub = std::make_unique<Weather_Sub>();
    g.begin("Weather_Subscription");
    for (int i = g.pick(1, 3); i > 0; --i) {
        auto p = std::make_unique<Weather_Sub_Product>();
        g.begin("Product");
        p->SetDescription(g.text("Description"));
        p->SetName(g.text("Name"));
        // Recorded without a call to a setter: a product that leaves Scheduled alone must write it
        // as 1.
        g.fixed("Scheduled", "1");
        p->Valid = g.real("Valid");
        p->id = g.integer("id");
        // These optional numbers have no presence flag, here and in the coverage below, so zero
        // stands for absent. Each is therefore drawn with zero excluded. If 0 were drawn for
        // history_days, the record would expect an attribute that the writer omits.
        if (g.coin()) p->history_days = g.integer("history_days", false);
        auto c = std::make_unique<Weather_Sub_Coverage>();
        g.begin("Coverage");
        c->Area = g.real("Area");
        c->SetName(g.text("Name"));
        // An optional text needs no such care: setting it makes it present, even when the drawn
        // text is empty.
        if (g.coin()) c->SetGUID(g.text("GUID"));
        if (g.coin()) c->East = g.real("East", false);
        if (g.coin()) c->North = g.real("North", false);
        if (g.coin()) c->South = g.real("South", false);
        if (g.coin()) c->West = g.real("West", false);
        if (g.coin()) c->width = g.real("width", false);
        if (g.coin()) c->height = g.real("height", false);
        g.end();
        p->SetCoverage(std::move(c));
        for (int k = g.pick(1, 3); k > 0; --k) p->AddObject(subObject(g));
        for (int k = g.pick(1, 3); k > 0; --k) {
            auto s = std::make_unique<Weather_Sub_TimeStep>();
            g.begin("TimeStep");
            s->Value = g.integer("Value");
            g.end();
            p->AddTimeStep(std::move(s));
        }
        for (int k = g.pick(1, 3); k > 0; --k) {
            auto s = std::make_unique<Weather_Sub_Period>();
            g.begin("Period");
            s->Value = g.integer("Value");
            g.end();
            p->AddPeriod(std::move(s));
        }
        g.end();
        sub->AddProduct(std::move(p));
    }
    g.end();
    root->SetWeather_Subscription(std::move(sub));
    g.end();
    return root;
}

std::unique_ptr<xmlBBase> fileInfo(Gen& g)
{
    auto root = std::make_unique<Weather_File_Info>();
    g.begin("Weather_File_Info");
    g.rootAttributes(*root);
    root->SetFileName(g.text("FileName"));
    root->SendTime = g.real("SendTime");
    root->StartDate = g.real("StartDate");
    root->SetDescription(g.text("Description"));
    root->SetName(g.text("Name"));
    root->Period = g.integer("Period");
    root->TimeStep = g.integer("TimeStep");
    root->SetCoverage(reqCoverage(g));
    // The count may be 0 here, so a file info without objects is covered, unlike the products
    // above, which get at least one.
    for (int k = g.pick(0, 3); k > 0; --k) root->AddObject(subObject(g));
    g.end();
    return root;
}

std::unique_ptr<xmlBBase> dcamRequests(Gen& g)
{
    auto root = std::make_unique<Weather_Req_Main>();
    g.begin("DCAM_Requests");
    g.rootAttributes(*root);
    auto r = std::make_unique<Weather_Req_SentRequest>();
    g.begin("SentRequest");
    // One draw decides both the flag and the record, so the two cannot drift apart. The flag
    // carries the presence, which is why these numbers may be zero. The extra parentheses mark the
    // assignment inside the condition as intended.
    if ((r->HasPercentage = g.coin())) r->Percentage = g.integer("Percentage");
    if ((r->HasRequestID = g.coin())) r->RequestID = g.integer("RequestID");
    if (g.coin()) r->SetError(g.text("Error"));
    if ((r->HasDCAM_State = g.coin())) r->DCAM_State = g.integer("DCAM_State");
    r->SendTime = g.real("SendTime");
    if ((r->HasStartDate = g.coin())) r->StartDate = g.real("StartDate");
    if ((r->HasScheduledTime = g.coin())) r->ScheduledTime = g.real("ScheduledTime");
    r->SetId(g.text("id"));
    for (int k = g.pick(1, 3); k > 0; --k) r->AddSentProduct(reqProduct<Weather_Req_SentProduct>(g, "SentProduct"));
    g.end();
    root->SetSentRequest(std::move(r));
    g.end();
    return root;
}

std::unique_ptr<xmlBBase> dataCenterRequests(Gen& g)
{
    auto root = std::make_unique<Weather_Req_Main_New>();
    g.begin("DataCenter_Requests");
    g.rootAttributes(*root);
    // The setter for the Admin child does not raise the flag, so it is assigned here. When the
    // draw is false no Admin is made and none is recorded.
    if ((root->HasAdmin = g.coin())) {
        auto a = std::make_unique<Weather_Req_Admin>();
        g.begin("Admin");
        // In about one of five cases the text is left empty, but the element is recorded all the
        // same.
        a->SetSystemId(g.elementText("SystemId", g.coin(80)));
        a->SetOSName(g.elementText("OSName", g.coin(80)));
        a->SetOSVersion(g.elementText("OSVersion", g.coin(80)));
        a->SetSWName(g.elementText("SWName", g.coin(80)));
        a->SetSWVersion(g.elementText("SWVersion", g.coin(80)));
        a->SetProtocol(g.elementText("Protocol", g.coin(80)));
        if (g.coin()) a->AttachmentMaxSize = g.elementInt("AttachmentMaxSize");
        if (g.coin()) {
            std::string t = g.randomText();
            // An empty draw is replaced, so CreatedDate, when present, always has content. The
            // record is pushed by hand because elementText would draw a text of its own.
            if (t.empty()) t = "2024";
            g.begin("CreatedDate");
            const_cast<std::vector<Rec>&>(g.records()).push_back({Rec::Text, "CreatedDate", t});
            g.end();
            a->SetCreatedDate(t);
        }
        g.end();
        root->SetAdmin(std::move(a));
    }
    for (int i = g.pick(1, 3); i > 0; --i) {
        auto r = std::make_unique<Weather_Req_SentRequest_New>();
        g.begin("SentRequest");
        r->SetType(g.text("Type"));
        r->SetSendTime(g.text("SendTime"));
        r->SetId(g.text("id"));
        if ((r->HasPercentage = g.coin())) r->Percentage = g.integer("Percentage");
        if (g.coin()) r->SetError(g.text("Error"));
        if ((r->HasState = g.coin())) r->State = g.integer("State");
        // SetScheduledTime and SetStartDate raise their own flags, as do SetHistoricalDate and
        // SetFormat. Percentage, State and RequestID are plain numbers, so their flags are
        // assigned along with the draw.
        if (g.coin()) r->SetScheduledTime(g.text("ScheduledTime"));
        if (g.coin()) r->SetStartDate(g.text("StartDate"));
        if ((r->HasRequestID = g.coin())) r->RequestID = g.integer("RequestID");
        if (g.coin()) r->SetHistoricalDate(g.text("HistoricalDate"));
        if (g.coin()) r->SetFormat(g.text("Format"));
        for (int k = g.pick(0, 2); k > 0; --k) r->AddProduct(reqProduct<Weather_Req_Product>(g, "Product"));
        g.end();
        root->AddSentRequest(std::move(r));
    }
    g.end();
    return root;
}

std::unique_ptr<xmlBBase> subscriptionState(Gen& g)
{
    auto root = std::make_unique<Weather_Sub_Req_Main>();
    g.begin("Subscription");
    if ((root->HasDCAM_State = g.coin())) root->DCAM_State = g.integer("DCAM_State");
    if ((root->HasPercentage = g.coin())) root->Percentage = g.integer("Percentage");
    if (g.coin()) root->SetError(g.text("Error"));
    // The namespace attributes come after the element's own here, while the other roots begin with
    // them. The records follow the writer's order, though the comparison sorts attributes by name
    // and would accept either.
    g.rootAttributes(*root);
    g.end();
    return root;
}

std::unique_ptr<Weather_Cfg_Field> cfgField(Gen& g)
{
    auto f = std::make_unique<Weather_Cfg_Field>();
    g.begin("field");
    f->SetID(g.text("ID"));
    f->SetCaption(g.text("caption"));
    if (g.coin()) f->SetType(g.text("type"));
    if (g.coin()) f->SetMask(g.text("mask"));
    if (g.coin()) f->SetValue(g.text("value"));
    for (int k = g.pick(0, 2); k > 0; --k) {
        auto item = std::make_unique<Weather_Cfg_Item>();
        g.begin("item");
        item->SetID(g.text("ID"));
        item->SetCaption(g.text("caption"));
        item->SetValue(g.text("value"));
        g.end();
        f->AddItem(std::move(item));
    }
    g.end();
    return f;
}

std::unique_ptr<Weather_Cfg_Group> cfgGroup(Gen& g, int depth)
{
    auto grp = std::make_unique<Weather_Cfg_Group>();
    g.begin("group");
    grp->SetID(g.text("ID"));
    grp->SetCaption(g.text("caption"));
    grp->SetFilter(g.text("filter"));
    // Each group gets at least one field, so a group without fields is never generated.
    for (int k = g.pick(1, 2); k > 0; --k) grp->AddField(cfgField(g));
    // The root calls this with depth 1, so groups at depths 1 and 2 may have up to two subgroups
    // and those at depth 3 have none. This bounds the recursion to three levels.
    if (depth < 3)
        for (int k = g.pick(0, 2); k > 0; --k) grp->AddGroup(cfgGroup(g, depth + 1));
    g.end();
    return grp;
}

std::unique_ptr<xmlBBase> savedConfiguration(Gen& g)
{
    auto root = std::make_unique<Weather_Cfg_Main>();
    g.begin("Saved_Configuration");
    g.rootAttributes(*root);
    for (int k = g.pick(1, 3); k > 0; --k) root->AddField(cfgField(g));
    // At least one group is needed: the schema refuses a Saved_Configuration that has fields
    // alone, as the first test below shows.
    for (int k = g.pick(1, 2); k > 0; --k) root->AddGroup(cfgGroup(g, 1));
    g.end();
    return root;
}

// --- libxml2 side ---------------------------------------------------------------------------------

std::string latin1(const xmlChar* utf8)
{
    std::string out;
    // A null pointer gives an empty string, so an attribute without content needs no special case
    // in the callers.
    for (const unsigned char* p = utf8; p && *p;) {
        unsigned c = *p++;
        // libxml2 hands out UTF-8 whatever the document's encoding, and this folds a two-byte
        // sequence back into one Latin-1 byte. For C3 84 the lead gives 3, shifted to 0xC0, and
        // the second byte adds 4, making 0xC4. This is meant for code points up to 0xFF; a higher
        // one would not fit into the byte.
        if (c >= 0xC0 && (*p & 0xC0) == 0x80) c = ((c & 0x1F) << 6) | (*p++ & 0x3F);
        out += static_cast<char>(c);
    }
    return out;
}

// Elements whose content counts as a value. They get a Text record even when empty, to match what
// elementText records. An element with text that is not listed here would have its content
// ignored.
const std::set<std::string> kTextElements = {"SystemId", "OSName",  "OSVersion",         "SWName",
                                             "SWVersion", "Protocol", "AttachmentMaxSize", "CreatedDate"};

void collect(xmlNode* node, std::vector<Rec>& out)
{
    out.push_back({Rec::Begin, reinterpret_cast<const char*>(node->name), ""});
    // libxml2 keeps namespace declarations in a list of their own, so they are turned back into
    // attribute records. They come before the others, whatever their place in the document.
    for (xmlNs* ns = node->nsDef; ns; ns = ns->next)
        out.push_back({Rec::Attr, std::string("xmlns:") + reinterpret_cast<const char*>(ns->prefix), latin1(ns->href)});
    for (xmlAttr* a = node->properties; a; a = a->next) {
        std::string name = reinterpret_cast<const char*>(a->name);
        if (a->ns && a->ns->prefix) name = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
        // The last argument asks for entity references to be replaced by their text. The returned
        // string belongs to the caller and must be released with xmlFree, as must the one from
        // xmlNodeGetContent.
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        out.push_back({Rec::Attr, name, latin1(v)});
        xmlFree(v);
    }
    if (kTextElements.count(reinterpret_cast<const char*>(node->name))) {
        xmlChar* v = xmlNodeGetContent(node);
        out.push_back({Rec::Text, reinterpret_cast<const char*>(node->name), latin1(v)});
        xmlFree(v);
    } else {
        // Comments and blanks between elements are passed over, so they make no difference to the
        // records.
        for (xmlNode* c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) collect(c, out);
    }
    out.push_back({Rec::End, "", ""});
}

std::string g_libxmlErrors;
void gatherErrors(void*, const char* format, ...)
{
    // libxml2 may report one error in several calls, so the pieces are appended. A piece longer
    // than 511 characters is cut off by vsnprintf.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_libxmlErrors += text;
}

// Parses a document with libxml2 (no network, no entity substitution), validates it against the root's
// schema, and gives what it holds.
::testing::AssertionResult libxmlView(const std::string& text, const char* schema, std::vector<Rec>& out)
{
    // The handler appends to a global, so it is emptied first and a failure shows the errors of
    // this document alone.
    g_libxmlErrors.clear();
    xmlSetGenericErrorFunc(nullptr, gatherErrors);
    // No encoding is passed, so the one named in the document's own declaration applies. A header
    // that failed to name it would show up here.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return ::testing::AssertionFailure() << "not well formed: " << g_libxmlErrors << "\n" << text;
    const std::string path = std::string(XMLBINDING_XSD_DIR) + "/" + schema + ".xsd";
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaPtr xsd = xmlSchemaParse(pc);
    // The parser context is needed only while the schema is being loaded, so it can go before the
    // result is checked.
    xmlSchemaFreeParserCtxt(pc);
    if (!xsd) {
        xmlFreeDoc(doc);
        return ::testing::AssertionFailure() << "schema " << path << " does not load: " << g_libxmlErrors;
    }
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(xsd);
    xmlSchemaSetValidErrors(vc, gatherErrors, gatherErrors, nullptr);
    const int invalid = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(xsd);
    // Zero means valid. A positive error code and the negative result for an internal failure both
    // count as a refusal.
    if (invalid) {
        xmlFreeDoc(doc);
        return ::testing::AssertionFailure() << "not valid for " << schema << ": " << g_libxmlErrors << "\n" << text;
    }
    out.clear();
    // The records are copies of the strings, so the document can be freed right after this. On a
    // failed return out keeps its earlier content.
    collect(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
    return ::testing::AssertionSuccess();
}

// Attribute order is compared through the written texts elsewhere; libxml2 keeps namespace declarations
// apart from the attributes, so each element's attributes are compared by name.
std::vector<Rec> attributesByName(std::vector<Rec> recs)
{
    // Each run of neighbouring Attr records is sorted by itself, so attributes never move to
    // another element. With a Begin at 0 and attributes at 1 to 3, the pass at 1 finds k = 4,
    // sorts 1 to 3 and moves i to 3, and the loop goes on at 4. When no run starts at i, k equals
    // i and the index stays as it is, which also keeps k - 1 from wrapping around at 0.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        std::size_t k = i;
        while (k < recs.size() && recs[k].kind == Rec::Attr) ++k;
        std::stable_sort(recs.begin() + static_cast<std::ptrdiff_t>(i), recs.begin() + static_cast<std::ptrdiff_t>(k),
                         [](const Rec& a, const Rec& b) { return a.name < b.name; });
        i = k > i ? k - 1 : i;
    }
    return recs;
}

::testing::AssertionResult sameRecords(const std::vector<Rec>& expectedInOrder, const std::vector<Rec>& gotInOrder)
{
    const std::vector<Rec> expected = attributesByName(expectedInOrder);
    const std::vector<Rec> got = attributesByName(gotInOrder);
    for (std::size_t i = 0; i < std::max(expected.size(), got.size()); ++i) {
        // The longer list is described at the first index that the shorter one lacks, which shows
        // the surplus record or the one that did not arrive.
        if (i >= expected.size() || i >= got.size())
            return ::testing::AssertionFailure() << "lengths differ at " << i << ": "
                                                 << (i < got.size() ? describe(got[i]) : describe(expected[i]));
        const Rec& e = expected[i];
        const Rec& g = got[i];
        bool same = e.kind == g.kind && (e.kind == Rec::End || e.name == g.name);
        if (same && e.isNumber) {
            char* end = nullptr;
            const double v = std::strtod(g.value.c_str(), &end);
            // The whole text must be a number. The tolerance is relative for magnitudes above 1
            // and a fixed 1e-12 below that: for 40000 it is 4e-8, for 0.5 it is 1e-12.
            same = *end == '\0' && std::fabs(v - e.number) <= 1e-12 * std::max(1.0, std::fabs(e.number));
        } else if (same) {
            same = e.value == g.value;
        }
        if (!same) return ::testing::AssertionFailure() << "record " << i << ": expected " << describe(e) << " (" << e.number << "), got " << describe(g);
    }
    return ::testing::AssertionSuccess();
}

// A document with the recorded content, made by libxml2's writer: attributes shuffled, comments between
// elements, texts escaped by the writer or put in CDATA, numbers in exponent form, empty elements closed
// either way.
std::string libxmlDocument(const std::vector<Rec>& recs, unsigned seed)
{
    // A generator of its own, so the layout of the document does not depend on how many draws the
    // tree took.
    std::mt19937 rng(seed);
    auto coin = [&rng] { return std::uniform_int_distribution<int>(0, 1)(rng) == 1; };
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartDocument(w, nullptr, "ISO-8859-1", nullptr);
    xmlTextWriterWriteComment(w, BAD_CAST "made by libxml2's writer");
    // The reverse of latin1, needed because the writer takes UTF-8 and converts to the declared
    // encoding itself. For 0xE9 the upper two bits give C3 and the lower six give A9.
    auto utf8 = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if (c < 0x80) out += static_cast<char>(c);
            else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        if (r.kind == Rec::Begin) {
            // The coin is tossed before the name is looked at, so the number of draws does not
            // depend on the root. The other roots may get a comment directly before their start
            // tag.
            if (coin() && r.name != "Saved_Configuration") xmlTextWriterWriteComment(w, BAD_CAST " between elements ");
            xmlTextWriterStartElement(w, BAD_CAST r.name.c_str());
            std::vector<const Rec*> attributes;
            // An element's attributes follow its Begin directly, so the run ends at the first
            // record of another kind. The pointers stay valid because recs is not changed.
            for (std::size_t k = i + 1; k < recs.size() && recs[k].kind == Rec::Attr; ++k) attributes.push_back(&recs[k]);
            // Namespace declarations are shuffled with the rest, so an attribute with the xsi
            // prefix can come before the declaration of that prefix, which XML allows.
            std::shuffle(attributes.begin(), attributes.end(), rng);
            for (const Rec* a : attributes) {
                char number[40];
                // Seventeen significant digits identify a double exactly, so this step adds no
                // rounding of its own.
                std::snprintf(number, sizeof number, "%.17g", a->number);
                const std::string value = a->isNumber ? std::string(number) : utf8(a->value);
                xmlTextWriterWriteAttribute(w, BAD_CAST a->name.c_str(), BAD_CAST value.c_str());
            }
            // Skips the attributes just written. The loop's own increment then leads to the first
            // child, text or end.
            i += attributes.size();
        } else if (r.kind == Rec::Text) {
            // CDATA for texts only: a number element is read as a number after blanks and comments.
            if (r.name != "AttachmentMaxSize" && r.value.find("]]>") == std::string::npos && coin())
                xmlTextWriterWriteCDATA(w, BAD_CAST utf8(r.value).c_str());
            else
                xmlTextWriterWriteString(w, BAD_CAST utf8(r.value).c_str());
        } else if (r.kind == Rec::End) {
            // For an element without content the first call writes the short form closed in the
            // start tag and the second a separate end tag, so the binding has to read both.
            if (coin()) xmlTextWriterEndElement(w);
            else xmlTextWriterFullEndElement(w);
        }
    }
    xmlTextWriterEndDocument(w);
    // The writer is closed before the buffer is read, so nothing is left pending in it. It does
    // not own the buffer, which is freed separately once its content has been copied.
    xmlFreeTextWriter(w);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// Ties together what one root element needs: the name, which is also the name of its schema file,
// the generator for its trees and the acceptor entry that reads it.
struct Root {
    const char* name;
    std::function<std::unique_ptr<xmlBBase>(Gen&)> make;
    Entry accept;
};

const Root kRoots[] = {
    {"Saved_Weather_Download_Subscription", savedSubscription, entry(&A::AcceptSaved_Weather_Download_Subscription)},
    {"Weather_File_Info", fileInfo, entry(&A::AcceptWeather_File_Info)},
    {"DCAM_Requests", dcamRequests, entry(&A::AcceptDCAM_Requests)},
    {"DataCenter_Requests", dataCenterRequests, entry(&A::AcceptDataCenter_Requests)},
    {"Subscription", subscriptionState, entry(&A::AcceptSubscription)},
    {"Saved_Configuration", savedConfiguration, entry(&A::AcceptSaved_Configuration)},
};

// With six roots this makes 240 documents in each of the two tests that use it.
constexpr unsigned kSeeds = 40;

TEST(WeatherxmlWithLibxml2, TheSchemasRefuseWhatTheTablesForbid)
{
    xmlInitParser();
    std::vector<Rec> seen;
    Weather_Req_Main empty;   // its one SentRequest missing
    EXPECT_FALSE(libxmlView(write(empty), "DCAM_Requests", seen));
    // Percentage is an integer in the tables, so a fraction must be refused. The last check, on
    // the same root with a whole number, shows that the fraction was the reason.
    EXPECT_FALSE(libxmlView("<Subscription Percentage=\"1.5\"/>", "Subscription", seen));
    EXPECT_FALSE(libxmlView("<Saved_Configuration><field ID=\"a\" caption=\"b\"/></Saved_Configuration>",
                            "Saved_Configuration", seen));
    EXPECT_TRUE(libxmlView("<Subscription Percentage=\"1\"/>", "Subscription", seen));
}

TEST(WeatherxmlWithLibxml2, WrittenDocumentsAreValidAndReadBack)
{
    xmlInitParser();
    for (const Root& root : kRoots) {
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            // The multiplier spreads the seeds apart and the root's first letter shifts them.
            // Roots with the same letter, such as DCAM_Requests and DataCenter_Requests, get the
            // same sequence of draws but spend it on different trees.
            Gen g(seed * 7919u + root.name[0]);
            const std::unique_ptr<xmlBBase> tree = root.make(g);
            const std::string text = write(*tree);

            std::vector<Rec> seen;
            ASSERT_TRUE(libxmlView(text, root.name, seen)) << root.name << " seed " << seed;
            // The writer is checked against the records by libxml2 before the binding reads
            // anything, so a failure here lies in the writing and not in the reading.
            ASSERT_TRUE(sameRecords(g.records(), seen)) << root.name << " seed " << seed << "\n" << text;

            const Parsed back = parse(root.accept, text);
            ASSERT_TRUE(back.root) << root.name << " seed " << seed << ": " << back.error << "\n" << text;
            EXPECT_EQ(back.root->typeId, tree->typeId);
            const std::string again = write(*back.root);
            // The tree that was read is written once more and compared with the same records as
            // the first text. That covers every value without a comparison of the two trees, and
            // numbers may differ within the tolerance.
            ASSERT_TRUE(libxmlView(again, root.name, seen)) << root.name << " seed " << seed;
            EXPECT_TRUE(sameRecords(g.records(), seen)) << root.name << " seed " << seed << "\n" << again;
        }
    }
}

TEST(WeatherxmlWithLibxml2, DocumentsOfLibxml2sWriterRead)
{
    xmlInitParser();
    for (const Root& root : kRoots) {
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            Gen g(seed * 104729u + root.name[1]);
            // Called for its records alone. The tree is dropped at once, since the document is
            // built by libxml2's writer and not by the binding.
            root.make(g);
            const std::string text = libxmlDocument(g.records(), seed);

            const Parsed ours = parse(root.accept, text);
            ASSERT_TRUE(ours.root) << root.name << " seed " << seed << ": " << ours.error << "\n" << text;
            std::vector<Rec> seen;
            // What the binding has read is judged through its own writer and libxml2. Shuffled
            // attributes, comments, CDATA and exponents must have come down to the recorded
            // values, and the rewritten document must again be valid.
            ASSERT_TRUE(libxmlView(write(*ours.root), root.name, seen)) << root.name << " seed " << seed;
            EXPECT_TRUE(sameRecords(g.records(), seen)) << root.name << " seed " << seed << "\n" << text;
        }
    }
}

}  // namespace
}  // namespace orveld
