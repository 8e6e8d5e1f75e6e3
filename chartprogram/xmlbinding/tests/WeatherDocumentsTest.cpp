// The weather data-centre documents read and written through the real element classes: one table of
// cases (input, expected first error or expected written text), then the behaviours a table cannot hold.
#include "chartprogram/xmlbinding/tests/WeatherxmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orveld {
namespace {

using namespace testsupport;
using A = WeatherxmlAcceptor_;

// The children stand in the one order the reader accepts: coverage, objects, time steps, periods.
// Rows below that swap or drop one of them expect an error, so a change to this text must keep
// that order.
const std::string kProduct =
    "<Product Description='d' Name='n' Scheduled='1' Valid='40000.5' id='3'><Coverage Area='1' Name='c'/>"
    "<Object Description='o' HeaderWeight='1' Name='w' Weight='2' id='5'/><TimeStep Value='3'/><Period Value='24'/>"
    "</Product>";
// Real numbers gain a decimal part when written: Area 1 becomes 1.0 and Weight 2 becomes 2.0,
// while Valid 40000.5 already has one and stays. The whole numbers (id and the Value of time step
// and period) and the fixed Scheduled come back as they were. Must change together with kProduct.
const std::string kProductWritten =
    "<Product Description='d' Name='n' Scheduled='1' Valid='40000.5' id='3'><Coverage Area='1.0' Name='c'/>"
    "<Object Description='o' HeaderWeight='1.0' Name='w' Weight='2.0' id='5'/><TimeStep Value='3'/>"
    "<Period Value='24'/></Product>";
// Only the start tag, left open so that each row can append its own children and end tag. A
// coverage has to follow directly; objects are optional behind it.
const std::string kFileInfoStart =
    "<Weather_File_Info FileName='f.grb' SendTime='40000.25' StartDate='40000' Description='d' Name='GFS' "
    "Period='72' TimeStep='3'>";
// Differs from kFileInfoStart in one value: StartDate 40000 is a real number and comes back as
// 40000.0. Rows pair the two strings, so an attribute added to one belongs in the other as well.
const std::string kFileInfoStartWritten =
    "<Weather_File_Info FileName='f.grb' SendTime='40000.25' StartDate='40000.0' Description='d' Name='GFS' "
    "Period='72' TimeStep='3'>";
// All four bounds are required here, unlike those of the subscription's coverage. The four values
// differ, so a bound stored in the wrong member shows up in the written text.
const std::string kReqCoverage = "<Coverage East='1' North='2' South='3' West='4'/>";
// Also the expected text of the row that gives the attributes in reverse: the writer follows its
// own order, not that of the input.
const std::string kReqCoverageWritten = "<Coverage East='1.0' North='2.0' South='3.0' West='4.0'/>";
// Holds just the six required text elements, in the order they are matched. The optional
// AttachmentMaxSize and CreatedDate are added by a row of their own. None of the texts needs
// escaping, so this string comes back unchanged.
const std::string kAdmin =
    "<Admin><SystemId>S</SystemId><OSName>L</OSName><OSVersion>6</OSVersion><SWName>O</SWName>"
    "<SWVersion>4</SWVersion><Protocol>P</Protocol></Admin>";

// One row of the table. It describes either a success (error empty, written optionally filled) or
// a failure (error filled); the loop in CaseTable looks at written only for a success.
struct Case {
    // Printed with each failed check. All rows run inside a single test, so this is what tells
    // which row failed.
    const char* name;
    // Decides what input has to look like. A Read operation is called behind the tag name and gets
    // text such as " Value='1'/>"; an Accept operation gets a document with its root tag.
    Entry accept;
    // The first character matters: the round trip in CaseTable takes a text beginning with '<' for
    // a whole document and anything else for the rest of an element. A document row that is to
    // succeed must therefore not begin with a blank or a line break.
    std::string input;        // apostrophes stand for double quotes where written is compared
    // Matched against the beginning of the reported message only, so a row may leave out whatever
    // follows. A "\n" at the end still counts: "Char expected: >\n" pins down that nothing else
    // stands on that line.
    std::string error;        // the first error's message, or empty for success
    // When empty for a success, the exact comparison is skipped, but the text still has to survive
    // the round trip.
    std::string written;      // the text written back (apostrophes as double quotes), or empty
};

// Builds the rows anew on each call from the shared pieces above and the local ones below. A row
// joins a head, children and an end; where the writer changes a piece, the expected text uses its
// written counterpart.
std::vector<Case> cases()
{
    // A single required whole number makes this the smallest class, so the general rules for
    // blanks, quotes, comments and unknown attributes are tried on it.
    const Entry timeStep = entry(&A::ReadWeather_Sub_TimeStep);
    // Area and Name are required, while GUID and the bounds are optional. A bound of 0 is dropped
    // on writing: East='0' North='0.0' leaves just Area and Name. Name and North both begin with
    // N, which the rows with N='1' make use of.
    const Entry subCoverage = entry(&A::ReadWeather_Sub_Coverage);
    // Shares the tag Coverage with the class above but is a class of its own; error messages tell
    // them apart by the labels Sub_Coverage and Req_Coverage.
    const Entry reqCoverage = entry(&A::ReadWeather_Req_Coverage);
    // From here on the entries take whole documents, so blanks, comments and the check of the root
    // tag come into play before the first attribute.
    const Entry subscription = entry(&A::AcceptSaved_Weather_Download_Subscription);
    const Entry fileInfo = entry(&A::AcceptWeather_File_Info);
    // The older request form: exactly one SentRequest, whose SendTime is a number, so 3 comes back
    // as 3.0. A second SentRequest is met where the end tag is expected and fails there.
    const Entry dcam = entry(&A::AcceptDCAM_Requests);
    // The newer form: an optional Admin first, then at least one SentRequest. SendTime is a text
    // here and comes back unchanged.
    const Entry dataCenter = entry(&A::AcceptDataCenter_Requests);
    // An element without children whose attributes are all optional, so "<Subscription/>" is
    // complete. Percentage='0' is nevertheless written back, because writing depends on whether
    // the attribute was read and not on its value.
    const Entry subRequest = entry(&A::AcceptSubscription);
    // Needs at least one field and then at least one group at the top level. A group in turn needs
    // a field ahead of its nested groups.
    const Entry config = entry(&A::AcceptSaved_Configuration);
    // Opens two elements, which subEnd closes in reverse order. Rows expecting an error may stop
    // early, since the reader ends at the first error and never gets to the missing end tags.
    const std::string sub = "<Saved_Weather_Download_Subscription><Weather_Subscription>";
    const std::string subEnd = "</Weather_Subscription></Saved_Weather_Download_Subscription>";
    // A complete start tag with every required attribute, so that rows built on it fail or succeed
    // through their children alone.
    const std::string productHead = "<Product Description='d' Name='n' Scheduled='1' Valid='1' id='3'>";
    const std::string productHeadWritten = "<Product Description='d' Name='n' Scheduled='1' Valid='1.0' id='3'>";
    const std::string cov = "<Coverage Area='1' Name='c'/>";
    // Used by subscriptions and by file descriptions. The objects of requests are different: they
    // carry an id and nothing else.
    const std::string obj = "<Object Description='o' HeaderWeight='1' Name='w' Weight='2' id='5'/>";
    // Leaves both elements open. A row adds the sent products and closes SentRequest before
    // DCAM_Requests.
    const std::string sentHead = "<DCAM_Requests><SentRequest SendTime='3' id='r'>";
    // The smallest complete sent product: its three attributes, the coverage first, then one
    // object. Without the object the reader reports that at least one element is expected.
    const std::string sentProduct = "<SentProduct Period='1' TimeStep='2' id='3'>" + kReqCoverage + "<Object id='7'/></SentProduct>";
    const std::string dcHead = "<DataCenter_Requests>";
    // The empty form is accepted because products are optional in the newer form. The older form's
    // SentRequest needs one, so the same "/>" there gives "Char expected: >".
    const std::string sentNew = "<SentRequest Type='t' SendTime='s' id='i'/>";
    // A class that can have children is written with a start and an end tag even when it has none,
    // so the empty form read from sentNew does not come back as one.
    const std::string sentNewWritten = "<SentRequest Type='t' SendTime='s' id='i'></SentRequest>";
    // The smallest complete field, with ID and caption only. Items are optional, which is why the
    // empty form can be read.
    const std::string cfgField = "<field ID='f' caption='F'/>";
    // Written with an end tag because a field can hold items. An item itself cannot have children
    // and is written with "/>".
    const std::string cfgFieldWritten = "<field ID='f' caption='F'></field>";

    // Expected errors depend on when a check happens. Names are recognised together with their
    // "=", so " Value ='4'/>" is skipped as an unknown attribute, and Value is then reported
    // missing. A duplicate is found while reading and comes before the missing ones: East given
    // twice is reported although West is absent too. Of several missing attributes the first in
    // table order is named, so lacking Name and TimeStep gives Name. A repeated child in the wrong
    // place shows up as an empty repetition or as an unexpected end tag.
    return {
        // The reading and writing rules, on single elements.
        {"attributes in any order, no blanks between", entry(&A::ReadWeather_Sub_Object),
         " id='5'Weight='2'Name='w'HeaderWeight='1'Description='o'/>", "",
         "<Object Description='o' HeaderWeight='1.0' Name='w' Weight='2.0' id='5'/>"},
        {"attribute of another name directly behind", timeStep, " Value='1'x='2'/>", "", "<TimeStep Value='1'/>"},
        {"attribute of another name, blanks around =", timeStep, " other = 'x' Value='4'/>", "", "<TimeStep Value='4'/>"},
        {"known name with a blank before = is skipped", timeStep, " Value ='4'/>",
         "Mandatory attribute missing: Value in TimeStep", ""},
        {"a single-attribute class skips a shorter name", timeStep, " V='1' Value='2'/>", "", "<TimeStep Value='2'/>"},
        {"N='1' where Name and North are known ends the list", subCoverage, " Area='1' Name='x' N='1'/>",
         "Char expected: >\n", ""},
        {"N='1' before the required attributes", subCoverage, " N='1' Area='1' Name='x'/>",
         "Mandatory attribute missing: Area in Sub_Coverage", ""},
        {"number with a blank inside its quotes", timeStep, " Value='1 '/>", "Char expected: '\n", ""},
        {"number with a leading blank", timeStep, " Value=\" 1\"/>", "Char expected: \"\n", ""},
        {"value without quotes", timeStep, " Value=1/>", "Quote expected", ""},
        {"comments between attributes", timeStep, " <!-- a --> Value='1' <!--b--> />", "", "<TimeStep Value='1'/>"},
        {"no content as start and end tag", timeStep, " Value='1'> <!-- c --> </TimeStep>", "", "<TimeStep Value='1'/>"},
        {"text inside an element without content", timeStep, " Value='1'>x</TimeStep>",
         "String expected: </TimeStep>\n", ""},
        {"duplicate attribute", timeStep, " Value='1' Value='2'/>", "Duplicate attribute: Value", ""},
        {"input ending inside an attribute value", entry(&A::ReadWeather_Cfg_Field), " ID='abc", "Unexpected end of file", ""},
        {"input ending behind a number", timeStep, " Value='1", "Char expected: '\n", ""},
        {"required child in the empty form", subscription, "<Saved_Weather_Download_Subscription/>",
         "Char expected: >\n", ""},
        {"root tag running on", fileInfo, "<Weather_File_InfoX/>", "White space expected after TAG", ""},
        {"another root", fileInfo, "<Weather_File_Infos/>", "White space expected after TAG", ""},
        {"no root", fileInfo, "  <!-- only a comment -->", "Unexpected end of file", ""},
        {"wrong root", fileInfo, "<Other/>", "String expected: <Weather_File_Info\n", ""},
        {"a child of another kind", fileInfo, kFileInfoStart + kReqCoverage + "<Foo/></Weather_File_Info>",
         "String expected: </Weather_File_Info>\n", ""},
        {"<Objects is not an Object", fileInfo, kFileInfoStart + kReqCoverage + "<Objects/></Weather_File_Info>",
         "String expected: </Weather_File_Info>\n", ""},
        {"a comment between children", fileInfo, kFileInfoStart + " <!-- c --> " + kReqCoverage + " </Weather_File_Info>",
         "", kFileInfoStartWritten + kReqCoverageWritten + "</Weather_File_Info>"},
        {"text after the root is not looked at", subRequest, "<Subscription/>trailing <<< garbage", "",
         "<Subscription/>"},

        // Saved subscription and file descriptions.
        {"the subscription example", subscription, sub + kProduct + subEnd, "",
         "<Saved_Weather_Download_Subscription><Weather_Subscription>" + kProductWritten + subEnd},
        {"history_days 0 is not written", subscription,
         sub + "<Product Description='d' Name='n' Scheduled='1' Valid='1' id='3' history_days='0'>" + cov + obj +
             "<TimeStep Value='3'/><Period Value='24'/></Product>" + subEnd,
         "", ""},
        {"Scheduled other than 1", subscription,
         sub + "<Product Description='d' Name='n' Scheduled='2' Valid='1' id='3'>", "Char expected: 1\n", ""},
        {"Scheduled missing", subscription, sub + "<Product Description='d' Name='n' Valid='1' id='3'>",
         "Mandatory attribute missing: Scheduled in Product", ""},
        {"a product without time steps", subscription,
         sub + productHead + cov + obj + "<Period Value='24'/></Product>" + subEnd,
         "At least one element expected in repetition", ""},
        {"a subscription without products", subscription, sub + subEnd, "At least one element expected in repetition", ""},
        {"a period before the first time step", subscription,
         sub + productHead + cov + obj + "<Period Value='24'/><TimeStep Value='3'/></Product>" + subEnd,
         "At least one element expected in repetition", ""},
        {"a time step after the periods", subscription,
         sub + productHead + cov + obj + "<TimeStep Value='3'/><Period Value='24'/><TimeStep Value='6'/></Product>" + subEnd,
         "String expected: </Product>\n", ""},
        {"a product's coverage missing", subscription, sub + productHead + obj, "String expected: <Coverage\n", ""},
        {"East 0 is not written", subCoverage, " Area='2.5' Name='x' East='0' North='0.0'/>", "",
         "<Coverage Area='2.5' Name='x'/>"},
        {"the optional bounds when not 0", subCoverage,
         " Area='2.5' Name='x' GUID='g' East='1' North='2' South='-3' West='4' width='5' height='6'></Coverage>", "",
         "<Coverage Area='2.5' Name='x' GUID='g' East='1.0' North='2.0' South='-3.0' West='4.0' width='5.0' "
         "height='6.0'/>"},
        {"a file description without objects", fileInfo, kFileInfoStart + kReqCoverage + "</Weather_File_Info>", "",
         kFileInfoStartWritten + kReqCoverageWritten + "</Weather_File_Info>"},
        {"a file description with objects", fileInfo, kFileInfoStart + kReqCoverage + obj + obj + "</Weather_File_Info>",
         "",
         kFileInfoStartWritten + kReqCoverageWritten +
             "<Object Description='o' HeaderWeight='1.0' Name='w' Weight='2.0' id='5'/>"
             "<Object Description='o' HeaderWeight='1.0' Name='w' Weight='2.0' id='5'/></Weather_File_Info>"},
        {"objects before the coverage", fileInfo, kFileInfoStart + obj + kReqCoverage + "</Weather_File_Info>",
         "String expected: <Coverage\n", ""},
        {"TimeStep missing, the others present", fileInfo,
         "<Weather_File_Info FileName='f' SendTime='1' StartDate='1' Description='d' Name='n' Period='1'>",
         "Mandatory attribute missing: TimeStep in Weather_File_Info", ""},
        {"Name and TimeStep missing: the first is named", fileInfo,
         "<Weather_File_Info FileName='f' SendTime='1' StartDate='1' Description='d' Period='1'>",
         "Mandatory attribute missing: Name in Weather_File_Info", ""},
        {"the namespace attributes go first", fileInfo,
         "<Weather_File_Info Period='72' TimeStep='3' xsi:noNamespaceSchemaLocation='W.xsd' FileName='f.grb' "
         "SendTime='40000.25' StartDate='40000' Description='d' Name='GFS' xmlns:xsi='http://x'>" + kReqCoverage +
             "</Weather_File_Info>",
         "",
         "<Weather_File_Info xmlns:xsi='http://x' xsi:noNamespaceSchemaLocation='W.xsd' FileName='f.grb' "
         "SendTime='40000.25' StartDate='40000.0' Description='d' Name='GFS' Period='72' TimeStep='3'>" +
             kReqCoverageWritten + "</Weather_File_Info>"},

        // Request documents.
        {"coverage attributes in reverse order, end tag form", reqCoverage, " West='4' South='3' North='2' East='1'></Coverage>",
         "", kReqCoverageWritten},
        {"coverage without South", reqCoverage, " East='1' North='2' West='4'/>",
         "Mandatory attribute missing: South in Req_Coverage", ""},
        {"coverage with East twice", reqCoverage, " East='1' North='2' East='1'/>", "Duplicate attribute: East", ""},
        {"coverage with a blank before East's =", reqCoverage, " East ='1' North='2' South='3' West='4'/>",
         "Mandatory attribute missing: East in Req_Coverage", ""},
        {"a sent product beginning with an object", entry(&A::ReadWeather_Req_SentProduct),
         " Period='1' TimeStep='2' id='3'><Object id='1'/></SentProduct>", "String expected: <Coverage\n", ""},
        {"a sent product without objects", entry(&A::ReadWeather_Req_SentProduct),
         " Period='1' TimeStep='2' id='3'>" + kReqCoverage + "</SentProduct>", "At least one element expected in repetition",
         ""},
        {"a product lacking Period", entry(&A::ReadWeather_Req_Product), " TimeStep='2' id='3'>",
         "Mandatory attribute missing: Period in Weather_Req_Product", ""},
        {"a sent product lacking Period", entry(&A::ReadWeather_Req_SentProduct), " TimeStep='2' id='3'>",
         "Mandatory attribute missing: Period in SentProduct", ""},
        {"the older request form", dcam, sentHead + sentProduct + "</SentRequest></DCAM_Requests>", "",
         "<DCAM_Requests><SentRequest SendTime='3.0' id='r'><SentProduct Period='1' TimeStep='2' id='3'>" +
             kReqCoverageWritten + "<Object id='7'/></SentProduct></SentRequest></DCAM_Requests>"},
        {"two sent requests", dcam,
         sentHead + sentProduct + "</SentRequest><SentRequest SendTime='3' id='r'>" + sentProduct +
             "</SentRequest></DCAM_Requests>",
         "String expected: </DCAM_Requests>\n", ""},
        {"SendTime 2.25 and the flagged attributes", dcam,
         "<DCAM_Requests><SentRequest id='r' ScheduledTime='0' StartDate='40000.5' DCAM_State='0' Error='e' "
         "RequestID='-1' Percentage='0' SendTime='2.25'>" + sentProduct + "</SentRequest></DCAM_Requests>",
         "",
         "<DCAM_Requests><SentRequest Percentage='0' RequestID='-1' Error='e' DCAM_State='0' SendTime='2.25' "
         "StartDate='40000.5' ScheduledTime='0.0' id='r'><SentProduct Period='1' TimeStep='2' id='3'>" +
             kReqCoverageWritten + "<Object id='7'/></SentProduct></SentRequest></DCAM_Requests>"},
        {"a sent request in the empty form", dcam, "<DCAM_Requests><SentRequest SendTime='3' id='r'/>",
         "Char expected: >\n", ""},
        {"a sent request without products", dcam, sentHead + "</SentRequest>", "At least one element expected in repetition",
         ""},
        {"the newer form, a sent request in the empty form", dataCenter, dcHead + sentNew + "</DataCenter_Requests>", "",
         "<DataCenter_Requests>" + sentNewWritten + "</DataCenter_Requests>"},
        {"the newer form without sent requests", dataCenter, "<DataCenter_Requests></DataCenter_Requests>",
         "At least one element expected in repetition", ""},
        {"the newer form's flagged attributes", dataCenter,
         dcHead + "<SentRequest Format='GRIB' HistoricalDate='h' RequestID='9' StartDate='s2' ScheduledTime='s1' "
                  "State='2' Error='e' Percentage='50' id='i' SendTime='s' Type='t'><Product Period='1' TimeStep='2' "
                  "id='3'>" + kReqCoverage + "<Object id='7'/></Product></SentRequest></DataCenter_Requests>",
         "",
         "<DataCenter_Requests><SentRequest Type='t' SendTime='s' id='i' Percentage='50' Error='e' State='2' "
         "ScheduledTime='s1' StartDate='s2' RequestID='9' HistoricalDate='h' Format='GRIB'><Product Period='1' "
         "TimeStep='2' id='3'>" + kReqCoverageWritten + "<Object id='7'/></Product></SentRequest></DataCenter_Requests>"},
        {"an Error holding &amp; is written as it was read", dataCenter,
         dcHead + "<SentRequest Type='t' SendTime='s' id='i' Error='a &amp; b'/></DataCenter_Requests>", "",
         "<DataCenter_Requests><SentRequest Type='t' SendTime='s' id='i' Error='a &amp; b'></SentRequest>"
         "</DataCenter_Requests>"},
        {"a plain & in an attribute stays and is escaped", dataCenter,
         dcHead + "<SentRequest Type='t&u' SendTime='s' id='i'/></DataCenter_Requests>", "",
         "<DataCenter_Requests><SentRequest Type='t&amp;u' SendTime='s' id='i'></SentRequest></DataCenter_Requests>"},
        {"with an Admin", dataCenter, dcHead + kAdmin + sentNew + "</DataCenter_Requests>", "",
         "<DataCenter_Requests><Admin><SystemId>S</SystemId><OSName>L</OSName><OSVersion>6</OSVersion>"
         "<SWName>O</SWName><SWVersion>4</SWVersion><Protocol>P</Protocol></Admin>" + sentNewWritten +
             "</DataCenter_Requests>"},
        {"an Admin after the first sent request", dataCenter, dcHead + sentNew + kAdmin + "</DataCenter_Requests>",
         "String expected: </DataCenter_Requests>\n", ""},
        {"Admin texts: entities, empty forms, maximum size and date", dataCenter,
         dcHead + "<Admin x='1'><SystemId a='b'>A &amp; B</SystemId><OSName/><OSVersion></OSVersion><SWName> s </SWName>"
                  "<SWVersion><![CDATA[<4>]]></SWVersion><Protocol>P</Protocol><AttachmentMaxSize> 512 "
                  "</AttachmentMaxSize><CreatedDate>2024</CreatedDate></Admin>" + sentNew + "</DataCenter_Requests>",
         "",
         "<DataCenter_Requests><Admin><SystemId>A &amp; B</SystemId><OSName></OSName><OSVersion></OSVersion>"
         "<SWName> s </SWName><SWVersion>&lt;4&gt;</SWVersion><Protocol>P</Protocol>"
         "<AttachmentMaxSize>512</AttachmentMaxSize><CreatedDate>2024</CreatedDate></Admin>" + sentNewWritten +
             "</DataCenter_Requests>"},
        {"AttachmentMaxSize 0 and in the empty form", dataCenter,
         dcHead + "<Admin><SystemId/><OSName/><OSVersion/><SWName/><SWVersion/><Protocol/><AttachmentMaxSize/></Admin>" +
             sentNew + "</DataCenter_Requests>",
         "",
         "<DataCenter_Requests><Admin><SystemId></SystemId><OSName></OSName><OSVersion></OSVersion><SWName></SWName>"
         "<SWVersion></SWVersion><Protocol></Protocol></Admin>" + sentNewWritten + "</DataCenter_Requests>"},
        {"an Admin missing OSVersion", dataCenter,
         dcHead + "<Admin><SystemId/><OSName/><SWName/><SWVersion/><Protocol/></Admin>", "String expected: <OSVersion\n",
         ""},
        {"an Admin text element running on", dataCenter, dcHead + "<Admin><SystemIds/>",
         "White space expected after TAG", ""},
        {"a subscription request state", subRequest, "<Subscription Error='none' Percentage='0' DCAM_State='3'/>", "",
         "<Subscription DCAM_State='3' Percentage='0' Error='none'/>"},
        {"a subscription request with a child", subRequest, "<Subscription><x/></Subscription>",
         "String expected: </Subscription>\n", ""},
        {"a subscription request as start and end tag", subRequest, "<Subscription  Percentage='5' ></Subscription>", "",
         "<Subscription Percentage='5'/>"},

        // Transport configuration.
        {"a configuration", config,
         "<Saved_Configuration><field ID='f1' caption='F1'/><group ID='g1' caption='G1' filter='x'><field ID='f2' "
         "caption='F2' value='v'><item ID='i' caption='I' value='1'></item></field></group></Saved_Configuration>",
         "",
         "<Saved_Configuration><field ID='f1' caption='F1'></field><group ID='g1' caption='G1' filter='x'><field "
         "ID='f2' caption='F2' value='v'><item ID='i' caption='I' value='1'/></field></group></Saved_Configuration>"},
        {"groups but no top-level field", config,
         "<Saved_Configuration><group ID='g' caption='G' filter=''>" + cfgField + "</group></Saved_Configuration>",
         "At least one element expected in repetition", ""},
        {"fields but no group", config, "<Saved_Configuration>" + cfgField + "</Saved_Configuration>",
         "At least one element expected in repetition", ""},
        {"a top-level field after the first group", config,
         "<Saved_Configuration>" + cfgField + "<group ID='g' caption='G' filter=''>" + cfgField + "</group>" + cfgField +
             "</Saved_Configuration>",
         "String expected: </Saved_Configuration>\n", ""},
        {"a nested group before the group's first field", config,
         "<Saved_Configuration>" + cfgField + "<group ID='g' caption='G' filter=''><group ID='h' caption='H' filter=''>" +
             cfgField + "</group>" + cfgField + "</group></Saved_Configuration>",
         "At least one element expected in repetition", ""},
        {"a group in the empty form", config, "<Saved_Configuration>" + cfgField + "<group ID='g' caption='G' filter=''/>",
         "Char expected: >\n", ""},
        {"field attributes in the order value, caption, ID", entry(&A::ReadWeather_Cfg_Field),
         " value='v' caption='c' ID='i' mask='m' type='t'/>", "", "<field ID='i' caption='c' type='t' mask='m' value='v'></field>"},
        {"field without ID", entry(&A::ReadWeather_Cfg_Field), " caption='c'/>", "Mandatory attribute missing: ID in field", ""},
        {"field without caption", entry(&A::ReadWeather_Cfg_Field), " ID='i'/>",
         "Mandatory attribute missing: caption in field", ""},
        {"group without filter", entry(&A::ReadWeather_Cfg_Group), " ID='g' caption='G'>",
         "Mandatory attribute missing: filter in group", ""},
        {"group without caption and filter", entry(&A::ReadWeather_Cfg_Group), " ID='g'>",
         "Mandatory attribute missing: caption in group", ""},
        {"item without value", entry(&A::ReadWeather_Cfg_Item), " ID='i' caption='c'/>",
         "Mandatory attribute missing: value in item", ""},
        {"item without ID", entry(&A::ReadWeather_Cfg_Item), " caption='c' value='v'/>",
         "Mandatory attribute missing: ID in item", ""},
        {"duplicate mask", entry(&A::ReadWeather_Cfg_Field), " ID='i' caption='c' mask='a' mask='b'/>",
         "Duplicate attribute: mask", ""},
        {"duplicate schema location", config,
         "<Saved_Configuration xsi:noNamespaceSchemaLocation='a' xsi:noNamespaceSchemaLocation='b'>",
         "Duplicate attribute: xsi:noNamespaceSchemaLocation", ""},
    };
}

// Each row is read once. A success is also written, read again and written again; a failure has to
// leave no root and give the expected message.
TEST(WeatherDocuments, CaseTable)
{
    // The returned vector lives until the loop ends, so c can refer into it without a copy.
    for (const Case& c : cases()) {
        // The input goes in with its apostrophes, as the reader takes either quote and wants the
        // same one at the end. That is why some rows expect "Char expected: '" and another the
        // double quote.
        const Parsed p = parse(c.accept, c.input);
        if (c.error.empty()) {
            // Has to stop the test, since the root is dereferenced below. The rows behind this one
            // are then not run.
            ASSERT_TRUE(p.root) << c.name << ": " << p.error;
            if (!c.written.empty()) {
                // The writer uses double quotes, so only the expected text is converted. An
                // apostrophe inside a value would be converted too, so expected texts cannot
                // contain a literal one.
                EXPECT_EQ(write(*p.root), dq(c.written)) << c.name;
            }
            // What was written reads back and writes again to the same text.
            const std::string once = write(*p.root);
            // The search begins at 1 to pass over the '<' and stops at the first blank, '/' or
            // '>', whichever ends the tag name. For <TimeStep Value="1"/> it gives 9, the blank
            // behind the name.
            const std::size_t nameEnd = once.find_first_of(" />", 1);
            // With start position 0, rfind can only match the very first character, so a '<'
            // further in, as in " Value='1'> <!-- c --> </TimeStep>", does not count.
            const bool fragment = c.input.rfind('<', 0) != 0;
            // Written text always includes the tag name, but a Read operation expects to start
            // behind it. For a fragment the name is cut off, leaving for example a blank and
            // Value="1"/>; a document is passed whole.
            const Parsed again = parse(c.accept, fragment ? once.substr(nameEnd) : once);
            // A failure here means that the writer produced text its own reader does not accept.
            ASSERT_TRUE(again.root) << c.name << ": " << again.error;
            // Compared with the first written text and not with the input, because attribute
            // order, quotes and number form may change on the first pass: Area='1' turns into 1.0
            // once and must then stay so.
            EXPECT_EQ(write(*again.root), once) << c.name;
        } else {
            // A failed read must not hand out a partly filled element. These checks do not stop
            // the test, so the message is compared as well and later rows still run.
            EXPECT_FALSE(p.root) << c.name;
            // The message received is printed in full, since c.error may hold only its beginning.
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.name << ": got \"" << p.error << "\"";
        }
    }
}

}  // namespace
}  // namespace orveld
