/*
 * Checks the text documents of the weather download on strings held in memory, with no network and
 * no control object. Requests, state documents, date texts, configurations, product lists and GRIB
 * bytes go through their parsers, and good input is compared field by field while bad input must
 * be refused. State documents are read back by the same ParseRequestDocument that reads requests,
 * so writer and reader are held to one format. The tests share no state and can run in any order.
 */
#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamProducts.h"
#include "platform/dcam/DcamXml.h"
#include "platform/dcam/tests/DcamTestSupport.h"

#include <gtest/gtest.h>

namespace orveld::dcam {
namespace {

using test::kRequestId;

// Form and kind are told apart from the text alone. An older subscription carries no id, so an
// empty id is a valid result there, and both subscription forms come back with an empty product
// list.
TEST(DcamDocuments, ReadsEveryRequestFormTheProgramSends) {
    struct Case {
        const char* name;
        std::string text;
        RequestKind kind;
        RequestForm form;
        std::string id;
        std::size_t products;
    };
    const Case cases[] = {
        {"newer data", test::NewerRequest(), RequestKind::kData, RequestForm::kNewer, kRequestId, 1},
        {"older data", test::OlderRequest(), RequestKind::kData, RequestForm::kOlder, kRequestId, 1},
        {"older subscription", test::OlderSubscriptionRequest(), RequestKind::kSubscription, RequestForm::kOlder, "", 0},
        {"newer subscription", test::NewerSubscriptionRequest(), RequestKind::kSubscription, RequestForm::kNewer, kRequestId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto doc = ParseRequestDocument(c.text, &why);
        // A failed ASSERT leaves the whole test, so the cases after it are not tried; the reason
        // from the parser is printed with it.
        ASSERT_TRUE(doc) << why;
        EXPECT_EQ(doc->kind, c.kind);
        EXPECT_EQ(doc->form, c.form);
        EXPECT_EQ(doc->id, c.id);
        EXPECT_EQ(doc->products.size(), c.products);
    }
    // This call leaves out the reason argument, which callers may do when they need just the
    // result.
    auto doc = ParseRequestDocument(test::NewerRequest());
    ASSERT_TRUE(doc);
    const RequestProduct& p = doc->products[0];
    EXPECT_EQ(p.period, 1);
    EXPECT_EQ(p.timeStep, 6);
    EXPECT_EQ(p.id, 1);
    EXPECT_DOUBLE_EQ(p.north, 60.0);
    EXPECT_DOUBLE_EQ(p.west, -20.0);
    // Object ids keep the order of the document, because vectors compare element by element.
    EXPECT_EQ(p.objectIds, (std::vector<int>{1, 2}));
    EXPECT_TRUE(doc->wantsFolderReply());
}

TEST(DcamDocuments, RefusesRequestsItCannotTrust) {
    // The request id later names a folder under Work, so text that could change a path must not
    // get through. The second case keeps the length and the dashes of a GUID and swaps its last
    // hex digit for a slash, so a check of the shape alone would let it pass.
    const std::pair<const char*, std::string> cases[] = {
        {"id not a GUID", test::NewerRequest("../../etc")},
        {"id with a path", test::NewerRequest("{0F8A2C4E-1B3D-4E5F-8A9B-0C1D2E3F4A5/}")},
        {"not XML", "<DCAM_Requests><SentRequest"},
        {"wrong root", "<Other/>"},
        {"entity declaration", "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><DCAM_Requests><SentRequest Type=\"Weather\" SendTime=\"&a;\" id=\"" +
                                   std::string(kRequestId) + "\"/></DCAM_Requests>"},
        {"external entity", "<!DOCTYPE r SYSTEM \"http://example.invalid/x.dtd\"><Subscription/>"},
        {"product without objects", test::NewerRequest(kRequestId, "grib",
                                                        "<Product Period=\"1\" TimeStep=\"6\" id=\"1\"><Coverage East=\"1\" North=\"2\" South=\"1\" West=\"0\"/></Product>")},
        {"older request without products", "<DCAM_Requests><SentRequest SendTime=\"1\" id=\"" + std::string(kRequestId) + "\"/></DCAM_Requests>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Declared inside the loop, so a reason left from an earlier case cannot satisfy the check
        // that the text is not empty.
        std::string why;
        EXPECT_FALSE(ParseRequestDocument(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(DcamDocuments, StateDocumentKeepsTheRequestsFormAndReadsBack) {
    for (const std::string& text : {test::NewerRequest(), test::OlderRequest(), test::OlderSubscriptionRequest()}) {
        auto doc = ParseRequestDocument(text);
        ASSERT_TRUE(doc);
        doc->state = kStateReceiving;
        doc->percentage = 40;
        // The error holds the characters that XML must escape in an attribute, and it has to come
        // back unchanged.
        doc->error = "a < b & \"c\"";
        // Dates are day numbers with the time as a fraction of a day: 0.75 of 24 hours is 18:00.
        doc->startDate = 46006.75;   // 2025-12-15 18:00 UTC
        const std::string state = WriteStateDocument(*doc);
        // Searching from position 0 and expecting 0 is a starts-with test. The declaration names
        // UTF-16 although the text sits in a narrow string, so the parser has to read it in spite
        // of what the declaration says.
        EXPECT_EQ(state.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>", 0), 0u);
        auto back = ParseRequestDocument(state);
        ASSERT_TRUE(back) << state;
        EXPECT_EQ(back->form, doc->form);
        EXPECT_EQ(back->kind, doc->kind);
        EXPECT_EQ(back->state, kStateReceiving);
        EXPECT_EQ(back->percentage, 40);
        EXPECT_EQ(back->error, doc->error);
        EXPECT_EQ(back->id, doc->id);
        EXPECT_EQ(back->sendTime, doc->sendTime);
        // Start date and products belong to data requests, so a subscription is not compared on
        // them.
        if (doc->kind == RequestKind::kData) {
            EXPECT_DOUBLE_EQ(back->startDate, 46006.75);
            EXPECT_EQ(back->products.size(), doc->products.size());
        }
    }
    auto newer = ParseRequestDocument(test::NewerRequest());
    newer->startDate = 46006.75;
    // The round trip above would not notice a mistake made alike by writer and reader, so the
    // literal text is checked here too.
    const std::string state = WriteStateDocument(*newer);
    EXPECT_NE(state.find("StartDate=\"2025-12-15T18:00:00Z\""), std::string::npos) << state;
    EXPECT_NE(state.find("<DCAM_Requests>"), std::string::npos);
    EXPECT_NE(state.find("Format=\"cm93v3\""), std::string::npos);
}

// The parser wants the full date and time and checks the calendar: month 13, 31 April and hour 24
// are refused. The first line also shows that seconds survive the conversion to a fraction of a
// day and back.
TEST(DcamDocuments, DateTimeTexts) {
    EXPECT_EQ(FormatDateTimeText(*ParseDateTimeText("2009-05-17T14:30:05Z")), "2009-05-17T14:30:05Z");
    EXPECT_FALSE(ParseDateTimeText("2009-05-17"));
    EXPECT_FALSE(ParseDateTimeText("2009-13-17T14:30:05Z"));
    EXPECT_FALSE(ParseDateTimeText("2009-04-31T14:30:05Z"));
    EXPECT_FALSE(ParseDateTimeText("2009-05-17T24:00:00Z"));
}

TEST(DcamDocuments, ConfigurationInEitherLayout) {
    // The default document goes through the ordinary parser, so the built-in defaults and the file
    // format cannot drift apart unnoticed.
    auto defaults = ParseConfigurationDocument(DefaultConfigurationDocument());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->protocolType, 1);
    EXPECT_EQ(defaults->timeoutSeconds, 30);
    EXPECT_EQ(defaults->httpHost, kDefaultHttpHost);
    EXPECT_EQ(defaults->proxyType, 0);
    EXPECT_EQ(defaults->proxyPort, 3128);
    EXPECT_EQ(defaults->proxyAuthType, 2);

    auto set = ParseConfigurationDocument(test::Configuration({{"ProtocolType", "4"}, {"HttpTimeout", "7"}, {"HTTPProxyPort", "$10"},
                                                               {"HTTPProxyPassword", "p&amp;w&lt;"}, {"SendPath", "/tmp/out"}}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->protocolType, 4);
    EXPECT_EQ(set->timeoutSeconds, 7);
    // A leading dollar sign marks a hexadecimal number, so "$10" is port 16.
    EXPECT_EQ(set->proxyPort, 16);
    EXPECT_EQ(set->proxyPassword, "p&w<");
    EXPECT_EQ(set->sendPath, "/tmp/out");

    // The older layout: Timeout at the top, Folder group with FldRmAftDwnld.
    const std::string older =
        "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n\n<Saved_Configuration>\r\n"
        "<field ID=\"ProtocolType\" caption=\"p\" value=\"5\"/>\r\n<field ID=\"Timeout\" caption=\"t\" value=\"12\"/>\r\n"
        "<group ID=\"Folder\" caption=\"f\" filter=\"4\">\r\n<field ID=\"FldRmAftDwnld\" caption=\"r\" value=\"false\"/>\r\n</group>\r\n"
        "</Saved_Configuration>\r\n";
    // Both layouts fill the same settings: the older Timeout field lands in timeoutSeconds, and
    // FldRmAftDwnld is found inside its group.
    auto a = ParseConfigurationDocument(older);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->protocolType, 5);
    EXPECT_EQ(a->timeoutSeconds, 12);
    EXPECT_FALSE(a->removeRepliesAfterDownload);
    EXPECT_FALSE(ParseConfigurationDocument("<Other/>"));
}

TEST(DcamProducts, DefaultsAndTheirSubscription) {
    const ProductCatalogue c = DefaultProducts();
    ASSERT_NE(c.find(1), nullptr);
    ASSERT_NE(c.find(2), nullptr);
    // A product missing from the catalogue is reported as a null pointer, so callers must test the
    // result of find before using it.
    EXPECT_EQ(c.find(kCycloneProductId), nullptr);
    EXPECT_EQ(c.find(1)->timeSteps, (std::vector<int>{3, 6, 12}));
    EXPECT_EQ(c.find(1)->periods.back(), 10);
    const std::string sub = WriteSubscriptionDocument(c);
    auto doc = ParseXml(sub);
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_TRUE(NameIs(root, "Saved_Weather_Download_Subscription"));
    const auto products = ChildElements(FirstChildElement(root, "Weather_Subscription"), "Product");
    // Must stop the test when it fails, since products[0] is used below.
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(Attr(products[0], "Name"), "GFS");
    EXPECT_EQ(Attr(products[0], "Scheduled"), "1");
    EXPECT_EQ(ChildElements(products[0], "Object").size(), c.find(1)->parameters.size());
    // One element for each of the steps 3, 6 and 12 in the catalogue.
    EXPECT_EQ(ChildElements(products[0], "TimeStep").size(), 3u);
    EXPECT_NE(FirstChildElement(products[0], "Coverage"), nullptr);
}

// The good text must parse first; five of the bad ones are made from it by one replacement, so a
// refusal can be put down to that change.
TEST(DcamProducts, ProductsFileIsCheckedBeforeUse) {
    const std::string good =
        "<DcamProducts><Product id=\"7\" Name=\"ICON\" Description=\"d\" Filter=\"/cgi-bin/filter_icon.pl\" Dir=\"/icon.{yyyymmdd}/{hh}\" "
        "File=\"icon.t{hh}z.f{fff}\"><Period Value=\"2\"/><TimeStep Value=\"6\"/>"
        "<Parameter id=\"1\" Name=\"Wind\"><Grib Var=\"UGRD\" Level=\"10_m_above_ground\"/></Parameter></Product></DcamProducts>";
    auto c = ParseProducts(good);
    ASSERT_TRUE(c);
    ASSERT_NE(c->find(7), nullptr);
    EXPECT_EQ(c->find(7)->parameter(1)->fields[0].var, "UGRD");

    // The product name ends up in file names such as GFS.grb, hence no slash, backslash or colon.
    // Filter and variable names go into the request URL: "U&amp;x=1" decodes to "U&x=1", which
    // would add a query item of its own.
    const std::pair<const char*, std::string> bad[] = {
        {"name with a slash", std::regex_replace(good, std::regex("Name=\"ICON\""), "Name=\"../ICON\"")},
        {"name with a backslash", std::regex_replace(good, std::regex("Name=\"ICON\""), "Name=\"a\\\\b\"")},
        {"name with a colon", std::regex_replace(good, std::regex("Name=\"ICON\""), "Name=\"C:x\"")},
        {"filter with a query", std::regex_replace(good, std::regex("filter_icon.pl"), "filter_icon.pl?x=1")},
        {"variable with an ampersand", std::regex_replace(good, std::regex("Var=\"UGRD\""), "Var=\"U&amp;x=1\"")},
        {"no parameters", "<DcamProducts><Product id=\"7\" Name=\"ICON\" Filter=\"/f\" Dir=\"/d\" File=\"f\"><Period Value=\"2\"/><TimeStep Value=\"6\"/></Product></DcamProducts>"},
    };
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_FALSE(ParseProducts(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(DcamFiles, GribCheckAndFirstLine) {
    // The message length is an 8-byte big-endian number, so the last byte alone holds 28: 8 bytes
    // of start, 8 of length, 8 of content and the 4 of "7777".
    std::string len(8, '\0');
    len[7] = 28;
    // The explicit size 8 is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    const std::string msg = std::string("GRIB\0\0\0\x02", 8) + len + "abcdefgh" + "7777";
    EXPECT_EQ(CheckGribBytes(msg), "");
    EXPECT_EQ(CheckGribBytes(msg + msg), "");
    // An empty result means the bytes are good. These 27 bytes lack the last "7", while the next
    // case has a whole message followed by the mere start of another.
    EXPECT_NE(CheckGribBytes(msg.substr(0, 27)), "");
    EXPECT_NE(CheckGribBytes(msg + "GRIB"), "");
    EXPECT_NE(CheckGribBytes("<html>"), "");
    EXPECT_NE(CheckGribBytes(""), "");
    std::string broken = msg;
    // The end mark fills bytes 24 to 27, so this turns it into "77x7" while the stated length
    // stays right.
    broken[26] = 'x';
    EXPECT_NE(CheckGribBytes(broken), "");
    // Leading blank lines and spaces are skipped and the line ending is dropped; in the next case
    // the control character goes but the space after it stays.
    EXPECT_EQ(FirstLineOf("\r\n  <!DOCTYPE html>\r\n<html>"), "<!DOCTYPE html>");
    EXPECT_EQ(FirstLineOf("data file is not present\x07 here\n"), "data file is not present here");
}

}  // namespace
}  // namespace orveld::dcam
