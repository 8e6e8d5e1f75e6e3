// The weather binding's acceptor, factory and element pattern: entry points and AcceptAny, headers,
// accessors, setters with presence flags, cloning, link bookkeeping.
#include "chartprogram/xmlbinding/tests/WeatherxmlTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace testsupport;
using A = WeatherxmlAcceptor_;

// The trailing comment is never closed, so the tests that accept this text pass only if reading
// stops at the root's end tag. The prolog mixes a CRLF with a plain LF, and both must survive
// unchanged in Header. Two fields and one group sit directly under the root, and two more groups
// are nested inside that one.
const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- DCAM transport settings -->\n"
    "<Saved_Configuration xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<field ID=\"ProtocolType\" caption=\"Protocol\" type=\"list\" value=\"1\"><item ID=\"0\" caption=\"Web\" value=\"0\"/>"
    "<item ID=\"1\" caption=\"Mail\" value=\"1\"/></field><field ID=\"Timeout\" caption=\"Timeout\" value=\"30\"/>"
    "<group ID=\"HTTPGroup\" caption=\"HTTP\" filter=\"0\"><field ID=\"HttpHost\" caption=\"Host\"/>"
    "<group ID=\"HTTPProxy\" caption=\"Proxy\" filter=\"\"><field ID=\"HTTPProxyServer\" caption=\"Server\"/>"
    "<group ID=\"HTTPProxyCredentials\" caption=\"Credentials\" filter=\"\"><field ID=\"HTTPProxyUser\" caption=\"User\"/>"
    "</group></group></group></Saved_Configuration>\n<!-- after the root: not looked at";

TEST(WeatherxmlAcceptor, PrologBecomesTheHeaderAndIsWrittenBack)
{
    const Parsed p = parse(entry(&A::AcceptSaved_Configuration), kConfig);
    ASSERT_TRUE(p.root) << p.error;
    auto* cfg = static_cast<Weather_Cfg_Main*>(p.root.get());
    ASSERT_TRUE(cfg->Header);
    EXPECT_EQ(*cfg->Header, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- DCAM transport settings -->\n");
    const std::string text = write(*cfg);
    // Given position 0, rfind tries just that one place, so the result is 0 exactly when the text
    // starts with the header.
    EXPECT_EQ(text.rfind(*cfg->Header, 0), 0u);
    EXPECT_EQ(text.find('\n', cfg->Header->size()), std::string::npos) << "one line after the header";
    // The same document up to the root's end tag, fields always with their end tag.
    const std::string original(kConfig);
    // The end tag is 22 characters long, so the cut keeps it and drops the newline and comment
    // behind it. The regex cannot cross a '>', so it rewrites a field that closes itself, such as
    // the Timeout one ending in value="30"/>, to value="30"></field>. The ProtocolType field,
    // which has an end tag already, and the items, which stay self-closing, are left alone.
    const std::string expected = std::regex_replace(original.substr(0, original.find("</Saved_Configuration>") + 22),
                                                    std::regex("(<field [^>]*)/>"), "$1></field>");
    EXPECT_EQ(text, expected);
}

TEST(WeatherxmlAcceptor, ThreeDeepGroupsAndAChangedValue)
{
    const Parsed p = parse(entry(&A::AcceptSaved_Configuration), kConfig);
    ASSERT_TRUE(p.root) << p.error;
    auto* cfg = static_cast<Weather_Cfg_Main*>(p.root.get());
    // These are assertions because the lookups below go through the root's lists by index, and a
    // missing group would hand them a null pointer.
    ASSERT_EQ(cfg->FieldCount(), 2);
    ASSERT_EQ(cfg->GroupCount(), 1);
    const Weather_Cfg_Group* credentials = cfg->GetGroup(0)->GetGroup(0)->GetGroup(0);
    ASSERT_NE(credentials, nullptr);
    EXPECT_EQ(*credentials->ID, "HTTPProxyCredentials");
    EXPECT_EQ(*credentials->GetField(0)->ID, "HTTPProxyUser");
    EXPECT_EQ(cfg->GetField(0)->ItemCount(), 2);

    const std::string before = write(*cfg);
    cfg->GetField(1)->SetValue("60");
    // The group is held through a pointer to const, yet its field can be changed: GetField on a
    // const group still hands out a mutable field.
    credentials->GetField(0)->SetValue("skipper");
    std::string expected = before;
    // Replaces the 10 characters of the old attribute in the text written before the change, so
    // the rest of the document must come out byte for byte the same.
    expected.replace(expected.find("value=\"30\""), 10, "value=\"60\"");
    // This field had no value attribute at all. The new one must appear directly after caption,
    // its fixed place in the writer's order, and not simply replace something.
    expected.replace(expected.find("caption=\"User\""), 14, "caption=\"User\" value=\"skipper\"");
    EXPECT_EQ(write(*cfg), expected);
}

TEST(WeatherxmlAcceptor, AcceptAnyTellsTheRootByItsName)
{
    // With a null error the text must be accepted and typeId is the expected class. Otherwise the
    // text must be refused, error is the beginning of the expected message, and typeId is not
    // looked at.
    struct Case {
        const char* text;
        int typeId;
        const char* error;
    };
    // The six accepted rows cover each root once. The refused rows show how far the name was
    // followed before the choice failed: Dx and Sx fail at the second letter, Saved_X after the
    // shared "Saved_". Once a single candidate remains, the rest of its name is demanded as one
    // string, so DCAM_Request is followed up to "DC" and then misses "AM_Requests". A new root
    // whose name shares letters with these can move the point of failure and so change the
    // messages.
    const Case cases[] = {
        {"<DCAM_Requests><SentRequest SendTime='1' id='r'><SentProduct Period='1' TimeStep='1' id='1'><Coverage East='1' "
         "North='1' South='1' West='1'/><Object id='1'/></SentProduct></SentRequest></DCAM_Requests>",
         7813, nullptr},
        {"<DataCenter_Requests><SentRequest Type='t' SendTime='s' id='i'/></DataCenter_Requests>", 7817, nullptr},
        {"<Saved_Configuration><field ID='a' caption='b'/><group ID='g' caption='c' filter='f'><field ID='a' "
         "caption='b'/></group></Saved_Configuration>",
         7822, nullptr},
        {"<Saved_Weather_Download_Subscription><Weather_Subscription><Product Description='d' Name='n' Scheduled='1' "
         "Valid='1' id='1'><Coverage Area='1' Name='c'/><Object Description='o' HeaderWeight='1' Name='w' Weight='1' "
         "id='1'/><TimeStep Value='1'/><Period Value='1'/></Product></Weather_Subscription>"
         "</Saved_Weather_Download_Subscription>",
         7807, nullptr},
        {"<Subscription/>", 7818, nullptr},
        {"<Weather_File_Info FileName='f' SendTime='1' StartDate='1' Description='d' Name='n' Period='1' "
         "TimeStep='1'><Coverage East='1' North='1' South='1' West='1'/></Weather_File_Info>",
         7808, nullptr},
        {"x", 0, "Other character expected (162)"},
        {"<Dx/>", 0, "Other character expected (160)"},
        {"<Saved_X/>", 0, "Other character expected (155)"},
        {"<Sx/>", 0, "Other character expected (156)"},
        {"<Xyz/>", 0, "Other character expected (161)"},
        {"<DCAM_Request/>", 0, "String expected: AM_Requests\n"},
        {"<Sabed_Configuration/>", 0, "String expected: ved_\n"},
        {"<Weather_File/>", 0, "String expected: eather_File_Info\n"},
        // No test of the name's end here: the "s" is taken for an attribute and runs to the end.
        {"<Subscriptions/>", 0, "Unexpected end of file"},
        {"", 0, "Unexpected end of file"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(entry(&A::AcceptAny), dq(c.text));
        if (c.error) {
            EXPECT_FALSE(p.root) << c.text;
            // Only the beginning is compared, since the message goes on after the part listed in
            // the table.
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.text << ": " << p.error;
        } else {
            // The assertion must come before typeId is read, because a refused document leaves
            // root null.
            ASSERT_TRUE(p.root) << c.text << ": " << p.error;
            EXPECT_EQ(p.root->typeId, c.typeId) << c.text;
            // Written output must lead AcceptAny back to the same root, so the writer's form of
            // each start tag is checked against the name choice as well.
            const Parsed again = parse(entry(&A::AcceptAny), write(*p.root));
            ASSERT_TRUE(again.root) << c.text;
            EXPECT_EQ(again.root->typeId, c.typeId) << c.text;
        }
    }
    // The blank between the declaration and the root belongs to the header, so it comes back too.
    // A Subscription with nothing to write is closed in its start tag.
    const Parsed withProlog = parse(entry(&A::AcceptAny), "<?xml version=\"1.0\"?> <Subscription/>");
    ASSERT_TRUE(withProlog.root);
    EXPECT_EQ(write(*withProlog.root), "<?xml version=\"1.0\"?> <Subscription/>");
}

TEST(WeatherxmlFactory, MakesFreshInstancesWithTheirTypeIds)
{
    WeatherxmlFactory& f = *TheWeatherxmlAcceptor.Factory();
    // The vector is filled by push_back inside a lambda because a braced list would have to copy
    // its elements, and unique_ptr cannot be copied. The order of the calls is part of the test,
    // since the loop below derives the expected type id from the position.
    const std::vector<std::unique_ptr<xmlBBase>> made = [&] {
        std::vector<std::unique_ptr<xmlBBase>> v;
        v.push_back(f.NewWeather_Sub_Coverage());
        v.push_back(f.NewWeather_Sub_Object());
        v.push_back(f.NewWeather_Sub_Period());
        v.push_back(f.NewWeather_Sub_TimeStep());
        v.push_back(f.NewWeather_Sub_Product());
        v.push_back(f.NewWeather_Sub());
        v.push_back(f.NewWeather_Sub_Main());
        v.push_back(f.NewWeather_File_Info());
        v.push_back(f.NewWeather_Req_Coverage());
        v.push_back(f.NewWeather_Req_Object());
        v.push_back(f.NewWeather_Req_SentProduct());
        v.push_back(f.NewWeather_Req_SentRequest());
        v.push_back(f.NewWeather_Req_Main());
        v.push_back(f.NewWeather_Req_Product());
        v.push_back(f.NewWeather_Req_SentRequest_New());
        v.push_back(f.NewWeather_Req_Admin());
        v.push_back(f.NewWeather_Req_Main_New());
        v.push_back(f.NewWeather_Sub_Req_Main());
        v.push_back(f.NewWeather_Cfg_Group());
        v.push_back(f.NewWeather_Cfg_Item());
        v.push_back(f.NewWeather_Cfg_Field());
        v.push_back(f.NewWeather_Cfg_Main());
        return v;
    }();
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(made[i]);
        // Ids run upwards from 7801 in the order of creation above. Weather_Sub_Main is the
        // seventh, at index 6, and must have 7807; Weather_Cfg_Main is the last, at index 21, and
        // must have 7822. The AcceptAny table expects the same numbers.
        EXPECT_EQ(made[i]->typeId, 7801 + static_cast<int>(i));
        EXPECT_EQ(made[i]->parent, nullptr);
        EXPECT_EQ(made[i]->firstChild, nullptr);
    }
    // Both temporaries live until the end of the comparison, so two separate instances cannot
    // happen to share an address.
    EXPECT_NE(f.NewWeather_Sub().get(), f.NewWeather_Sub().get());
}

// A factory that cannot allocate items.
class NoItems : public WeatherxmlFactory {
public:
    std::unique_ptr<Weather_Cfg_Item> NewWeather_Cfg_Item() override { return nullptr; }
};
class ShortOfMemory : public WeatherxmlAcceptor_ {
public:
    // The base class takes the factory over, so every instance this acceptor asks for comes from
    // NoItems, which differs from the normal factory in items alone.
    ShortOfMemory() : WeatherxmlAcceptor_(std::make_unique<NoItems>()) {}
};

TEST(WeatherxmlAcceptor, AReadOperationWithoutAnInstanceRecordsWhy)
{
    ShortOfMemory acceptor;
    xmlBStringContext in;
    // The text starts behind the element name, where a read operation takes over from its caller.
    // Its attributes are complete, so the factory's null is what makes the read fail.
    in.AppendText(" ID='i' caption='c' value='v'/>");
    EXPECT_FALSE(acceptor.ReadWeather_Cfg_Item(&in));
    EXPECT_TRUE(startsWith(in.ErrorText(), "Cannot allocate an instance of Weather_Cfg_Item")) << in.ErrorText();
}

TEST(WeatherxmlAccessors, ListsAndSetters)
{
    Weather_Sub_Product product;
    EXPECT_EQ(product.ObjectCount(), 0);
    EXPECT_EQ(product.GetObject(0), nullptr);
    product.AddObject(nullptr);
    EXPECT_FALSE(product.Objects) << "null is ignored and makes no list";
    // Both forms of the adder are used, one taking a unique_ptr and one a raw pointer. The product
    // owns the object either way, so the raw one must not be deleted by the caller.
    product.AddObject(std::make_unique<Weather_Sub_Object>());
    product.AddObject(new Weather_Sub_Object);
    EXPECT_EQ(product.ObjectCount(), 2);
    EXPECT_EQ(product.GetObject(2), nullptr) << "an index at or beyond the count gives null";
    EXPECT_EQ(product.GetObject(-1), nullptr);
    EXPECT_EQ(product.GetObject(1)->parent, &product) << "the adder adopts";
    product.SetCoverage(std::make_unique<Weather_Sub_Coverage>());
    EXPECT_EQ(product.Coverage->parent, nullptr) << "the child setter does not adopt";
    product.SetName("n");
    product.SetName(std::make_unique<std::string>("m"));
    EXPECT_EQ(*product.Name, "m");
    product.SetName(nullptr);
    EXPECT_FALSE(product.Name);
}

TEST(WeatherxmlAccessors, FlaggedTextsFollowTheirText)
{
    Weather_Req_SentRequest_New sent;
    sent.SetType("t");
    sent.SetSendTime("2024-05-01T12:00:00Z");
    sent.SetId("i");
    sent.SetScheduledTime("2024-05-01T13:00:00Z");
    EXPECT_EQ(sent.HasScheduledTime, 1);
    // Format is set before HistoricalDate but is expected behind it: the writer has its own fixed
    // attribute order, whatever the order of the setter calls.
    sent.SetFormat("GRIB");
    sent.SetHistoricalDate("h");
    sent.SetStartDate("s");
    // Passing null takes back both the text and its flag, which is why StartDate is absent from
    // the expected document.
    sent.SetStartDate(nullptr);
    EXPECT_EQ(sent.HasStartDate, 0);
    EXPECT_EQ(write(sent), dq("<SentRequest Type='t' SendTime='2024-05-01T12:00:00Z' id='i' "
                              "ScheduledTime='2024-05-01T13:00:00Z' HistoricalDate='h' Format='GRIB'></SentRequest>"));

    // A flag set by hand without a text, and required texts never set, write empty values.
    Weather_Req_SentRequest_New bare;
    bare.HasFormat = 1;
    bare.HasPercentage = 1;
    EXPECT_EQ(write(bare), dq("<SentRequest Type='' SendTime='' id='' Percentage='0' Format=''></SentRequest>"));
    // A required child never set is left out.
    Weather_Req_Main main;
    EXPECT_EQ(write(main), "<DCAM_Requests></DCAM_Requests>");
}

TEST(WeatherxmlAccessors, AdminIsWrittenOnlyWhileMarked)
{
    Weather_Req_Main_New request;
    // Unlike the setters of the flagged texts, SetAdmin leaves its flag alone. A caller has to set
    // HasAdmin as well, or the child is kept in memory and left out of the document.
    request.SetAdmin(std::make_unique<Weather_Req_Admin>());
    auto sent = std::make_unique<Weather_Req_SentRequest_New>();
    sent->SetType("t");
    sent->SetSendTime("s");
    sent->SetId("i");
    request.AddSentRequest(std::move(sent));
    EXPECT_EQ(request.HasAdmin, 0);
    EXPECT_EQ(write(request), dq("<DataCenter_Requests><SentRequest Type='t' SendTime='s' id='i'></SentRequest>"
                                 "</DataCenter_Requests>"));
    request.HasAdmin = 1;
    // An Admin with nothing set still writes six empty elements. AttachmentMaxSize and CreatedDate
    // are optional and do not appear.
    EXPECT_EQ(write(request), dq("<DataCenter_Requests><Admin><SystemId></SystemId><OSName></OSName><OSVersion>"
                                 "</OSVersion><SWName></SWName><SWVersion></SWVersion><Protocol></Protocol></Admin>"
                                 "<SentRequest Type='t' SendTime='s' id='i'></SentRequest></DataCenter_Requests>"));
}

TEST(WeatherxmlAttributes, SpecialCharactersAreEscapedAndReadBack)
{
    Weather_File_Info info;
    info.SetFileName("C:\\W\\a<b>&\"c\".grb");
    // The hex escape ends at the "r", which is not a hex digit. A following letter from a to f
    // would be drawn into the escape and change the byte.
    info.SetDescription("it's \xC4rger & more");
    // A text that already looks like an entity shows that escaping and unescaping each happen
    // exactly once: the ampersand is written as &amp;amp; and must come back as these five
    // characters.
    info.SetName("&amp;");
    info.SetCoverage(std::make_unique<Weather_Req_Coverage>());
    const std::string text = write(info);
    EXPECT_NE(text.find("FileName=\"C:\\W\\a&lt;b&gt;&amp;&quot;c&quot;.grb\""), std::string::npos) << text;
    const Parsed p = parse(entry(&A::AcceptWeather_File_Info), text);
    ASSERT_TRUE(p.root) << p.error;
    auto* back = static_cast<Weather_File_Info*>(p.root.get());
    EXPECT_EQ(*back->FileName, *info.FileName);
    EXPECT_EQ(*back->Description, *info.Description);
    EXPECT_EQ(*back->Name, "&amp;");
}

TEST(WeatherxmlClone, DeepCopyOutlivesItsSource)
{
    const Parsed p = parse(entry(&A::AcceptSaved_Configuration), kConfig);
    ASSERT_TRUE(p.root);
    // Taken while the source still exists, because the copy is compared with it after the source
    // has been destroyed.
    const std::string text = write(*p.root);
    std::unique_ptr<xmlBBase> copy(p.root->Clone(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->typeId, 7822);
    const_cast<Parsed&>(p).root.reset();
    EXPECT_EQ(write(*copy), text) << "header and every text, child and list copied";
    auto* cfg = static_cast<Weather_Cfg_Main*>(copy.get());
    EXPECT_EQ(cfg->GetField(0)->parent, cfg) << "list elements are adopted by the copy";

    // Into a given target of the same class; a target of another class is refused.
    Weather_Cfg_Item item;
    item.SetID("i");
    item.SetCaption("c");
    item.SetValue("v");
    Weather_Cfg_Item target;
    // Given a target, Clone fills it and returns that same pointer, so nothing new is allocated
    // here that would have to be freed.
    EXPECT_EQ(item.Clone(&target), &target);
    EXPECT_EQ(write(target), dq("<item ID='i' caption='c' value='v'/>"));
    Weather_Cfg_Field other;
    EXPECT_EQ(item.Clone(&other), nullptr);

    Weather_Req_Main_New request;
    request.SetAdmin(std::make_unique<Weather_Req_Admin>());
    request.HasAdmin = 1;
    std::unique_ptr<xmlBBase> requestCopy(request.Clone(nullptr));
    // The flag must travel with the child. A copy that had the Admin but not the mark would write
    // a document without it.
    EXPECT_EQ(static_cast<Weather_Req_Main_New*>(requestCopy.get())->HasAdmin, 1);
    EXPECT_TRUE(static_cast<Weather_Req_Main_New*>(requestCopy.get())->Admin);
}

TEST(WeatherxmlRead, ReadTreesAreLinkedAndFailedReadsFreeEverything)
{
    const Parsed p = parse(entry(&A::AcceptSaved_Configuration), kConfig);
    ASSERT_TRUE(p.root);
    auto* cfg = static_cast<Weather_Cfg_Main*>(p.root.get());
    EXPECT_EQ(cfg->GetGroup(0)->parent, cfg);
    int children = 0;
    // Two fields and one group make three. Children of different classes share this one chain,
    // while items and inner groups hang below their own parents and are not counted.
    for (const xmlBBase* c = cfg->firstChild; c; c = c->nextSibling) ++children;
    EXPECT_EQ(children, 3);

    // A document that breaks deep inside: the entry yields null and what was built is freed (ASan).
    std::string broken(kConfig);
    // Replaces the 13 characters of the ID, closing its quote early and opening a second caption
    // whose closing quote is the old one. The field then reads ID="HTTPProxyUser" caption="again"
    // caption="User", three groups down, when a good part of the tree has already been built.
    broken.replace(broken.find("HTTPProxyUser"), 13, "HTTPProxyUser\" caption=\"again");
    const Parsed failed = parse(entry(&A::AcceptSaved_Configuration), broken);
    EXPECT_FALSE(failed.root);
    EXPECT_TRUE(startsWith(failed.error, "Duplicate attribute: caption")) << failed.error;
    EXPECT_NE(failed.error.find("^"), std::string::npos);
}

}  // namespace
}  // namespace orveld
