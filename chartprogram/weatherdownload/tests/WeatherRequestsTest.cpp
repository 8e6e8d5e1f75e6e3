// Request records and their documents in both forms, and the file descriptions (.winfo).
#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace testsupport;

// 2009-05-17 14:30:05 UTC.
constexpr std::int64_t kNow = 1242570605;

// Runs request records, subscription requests and file descriptions through a write and a read,
// then compares the copy with the source. Two guards steer global state for a test: FixedClock
// pins the weather clock to kNow so send times are predictable, and EngineVersion selects the
// document form. The version matters when a record is constructed, when it is written and again
// when it is read, so a guard has to exist before the record and outlive its last call. Most
// records are filled from cycloneProduct(), whose values return in the expected texts.
class FixedClock {
public:
    FixedClock() { SetWeatherClockForTesting([] { return kNow; }); }
    // The destructor sets a null clock instead of the one found before, so these objects must not
    // be nested: the end of an inner one would also end the outer one's fixed time.
    ~FixedClock() { SetWeatherClockForTesting(nullptr); }
};

// The object list must not be empty if the document is to be read back; the test of bad documents
// clears it to get a refusal. The limits are whole numbers here but are written with one decimal,
// 80 as "80.0".
WeatherRequestProduct cycloneProduct()
{
    WeatherRequestProduct p;
    p.Period = 3;
    p.TimeStep = 1;
    p.Id = 10;
    p.North = 80;
    p.South = -80;
    p.West = -180;
    p.East = 180;
    p.ObjectIds = {13};
    return p;
}

TEST(WeatherRequest, InitFormatFollowsTheEngineVersion)
{
    // 499 and 500 are the two sides of the switch to "cm93v3", and 402 lies well below it. The
    // guard lives inside the loop body, so each round restores the version before the next one
    // sets its own.
    for (auto [version, format] : {std::pair{402, "grib"}, std::pair{499, "grib"}, std::pair{500, "cm93v3"}}) {
        EngineVersion v(version);
        WeatherRequest r;
        EXPECT_EQ(r.Format, format);
        // -1 stands for "not set" in numbers and dates alike. Zero cannot serve for that, since a
        // percentage of 0 is a real value that has to reach the document.
        EXPECT_EQ((std::array{r.Percentage, r.RequestID, r.State}), (std::array{-1, -1, -1}));
        EXPECT_EQ((std::array{r.SendTime, r.StartDate, r.ScheduledTime, r.HistoricalDate}), (std::array{-1.0, -1.0, -1.0, -1.0}));
        EXPECT_FALSE(r.Loaded);
    }
}

TEST(WeatherRequest, CycloneRequestAt500IsWrittenByteForByte)
{
    EngineVersion v(500);
    FixedClock clock;
    WeatherRequest r;
    r.Products.push_back(cycloneProduct());
    std::string text;
    // Building the text also changes the record: an empty Id receives a new identifier and the
    // send time is taken from the clock. That is why r.Id can be used below to assemble the
    // expected text.
    ASSERT_TRUE(r.ToXml(text));
    // This has to hold before the next line, which dereferences the parse result without a check
    // of its own.
    ASSERT_TRUE(IsBracedGuid(r.Id));
    EXPECT_EQ(r.Id, com::Guid::parse(r.Id)->toString());   // upper case
    // Fields still at -1 leave no trace: neither Percentage, RequestID and State nor the unset
    // dates appear as attributes. Lines end in CR LF, the last one included.
    const std::string expected = std::string(kWeatherDocumentDeclaration) + "\r\n<DCAM_Requests>\r\n<SentRequest Type=\"Weather\" SendTime=\"2009-05-17T14:30:05Z\" id=\"" +
                                 r.Id + "\" Format=\"cm93v3\">\r\n<Product Period=\"3\" TimeStep=\"1\" id=\"10\">\r\n"
                                        "<Coverage East=\"180.0\" North=\"80.0\" South=\"-80.0\" West=\"-180.0\"/>\r\n<Object id=\"13\"/>\r\n"
                                        "</Product>\r\n</SentRequest>\r\n</DCAM_Requests>\r\n";
    EXPECT_EQ(text, expected);
    // A second build reuses the identifier and the send time.
    std::string again;
    ASSERT_TRUE(r.ToXml(again));
    EXPECT_EQ(again, text);
}

TEST(WeatherRequest, Form45SendTimeIsUtcAndReadsBack)
{
    EngineVersion v(405);
    FixedClock clock;
    ::setenv("TZ", "Europe/Helsinki", 1);   // summer time on the fixed day: local is UTC+3
    ::tzset();
    WeatherRequest r;
    r.Products.push_back(cycloneProduct());
    // 0 differs from the unset -1, so the attribute must be written.
    r.Percentage = 0;
    r.Error = "a > b";
    r.ScheduledTime = ParseRequestDateTime("2009-05-18T00:00:01Z");
    std::string text;
    // The text is built while the zone is Helsinki. A conversion through local time would give
    // 17:30:05 instead of the 14:30:05 expected below, so the zone may only be reset after this
    // call.
    ASSERT_TRUE(r.ToXml(text));
    ::unsetenv("TZ");
    ::tzset();
    EXPECT_NE(text.find("SendTime=\"2009-05-17T14:30:05Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("Percentage=\"0\""), std::string::npos);
    WeatherRequest back;
    ASSERT_TRUE(back.FromXml(text));
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.Id, r.Id);
    EXPECT_EQ(back.Error, "a > b");
    EXPECT_DOUBLE_EQ(back.SendTime, r.SendTime);
    EXPECT_DOUBLE_EQ(back.ScheduledTime, r.ScheduledTime);
    EXPECT_EQ(back.Products, r.Products);
    // Read twice: once (the reader starts over).
    ASSERT_TRUE(back.FromXml(text));
    EXPECT_EQ(back.Products.size(), 1u);
    // The root under its own name reads too.
    std::string renamed = text;
    // 15 and 16 are the lengths of the opening and closing tag. The search for the opening tag
    // cannot hit the closing one, which has a slash after its bracket.
    renamed.replace(renamed.find("<DCAM_Requests>"), 15, "<DataCenter_Requests>");
    renamed.replace(renamed.find("</DCAM_Requests>"), 16, "</DataCenter_Requests>");
    EXPECT_TRUE(back.FromXml(renamed));
}

TEST(WeatherRequest, Form42WritesOleNumbersAndAppendsOnRereading)
{
    EngineVersion v(402);
    FixedClock clock;
    WeatherRequest r;
    r.Products.push_back(cycloneProduct());
    // 39950.25 is 06:00 on 2009-05-17: day 39950 counted from 1899-12-30, plus a quarter of a day.
    // This form writes the number itself where the later form writes an ISO date.
    r.StartDate = 39950.25;
    std::string text;
    ASSERT_TRUE(r.ToXml(text));
    EXPECT_NE(text.find("<DCAM_Requests xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"Request.xsd\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("StartDate=\"39950.25\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Format="), std::string::npos);
    WeatherRequest back;
    ASSERT_TRUE(back.FromXml(text));
    ASSERT_TRUE(back.FromXml(text));
    // Form 42 does not clear the list before reading, so one product read twice gives two. Form 45
    // gives one in the same situation.
    EXPECT_EQ(back.Products.size(), 2u);
    EXPECT_DOUBLE_EQ(back.StartDate, 39950.25);
    // Stored in form 42 and read after the engine moved to 405: refused.
    EngineVersion later(405);
    WeatherRequest moved;
    // The version in force at reading time decides which form is accepted, not the form the text
    // was written in.
    EXPECT_FALSE(moved.FromXml(text));
}

TEST(WeatherRequest, BadDocumentsAndIdentifiersAreUnreadable)
{
    EngineVersion v(500);
    FixedClock clock;
    WeatherRequest r;
    r.Products.push_back(cycloneProduct());
    std::string text;
    ASSERT_TRUE(r.ToXml(text));
    // A path, braces around something that is no GUID, and nothing at all: the identifier has to
    // be a braced GUID or the whole document is refused.
    for (const std::string& id : {std::string("../../etc"), std::string("{not-a-guid}"), std::string("")}) {
        std::string bad = text;
        bad.replace(bad.find(r.Id), r.Id.size(), id);
        WeatherRequest back;
        EXPECT_FALSE(back.FromXml(bad)) << id;
        EXPECT_FALSE(back.Loaded);
    }
    WeatherRequest noObjects;
    noObjects.Products.push_back(cycloneProduct());
    noObjects.Products[0].ObjectIds.clear();
    // Writing does not check for objects, reading does. A true result from ToXml therefore does
    // not promise that FromXml will accept the text.
    ASSERT_TRUE(noObjects.ToXml(text));
    WeatherRequest back;
    EXPECT_FALSE(back.FromXml(text));
    WeatherRequest badId;
    // An identifier that is already present is checked, not replaced by a new one, so the build
    // fails.
    badId.Id = "../x";
    EXPECT_FALSE(badId.ToXml(text));
}

TEST(WeatherSubRequest, Form42AndForm45Documents)
{
    {
        EngineVersion v(402);
        WeatherSubRequest s;
        std::string text;
        ASSERT_TRUE(s.ToXml(text));
        // With nothing set, the form 42 document is one empty element, separated from the
        // declaration by a bare LF and with no line break at its end.
        EXPECT_EQ(text, std::string(kWeatherDocumentDeclaration) +
                            "\n<Subscription xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"SubscriptionRequest.xsd\"/>");
        s.State = 2;
        s.Percentage = 50;
        ASSERT_TRUE(s.ToXml(text));
        EXPECT_NE(text.find("<Subscription DCAM_State=\"2\" Percentage=\"50\" xmlns:xsi="), std::string::npos) << text;
        WeatherSubRequest back;
        ASSERT_TRUE(back.FromXml(text));
        EXPECT_EQ(back.Percentage, 50);
        // Form 42 builds leave the identifier empty, while form 45 below creates one.
        EXPECT_TRUE(s.Id.empty());
    }
    {
        EngineVersion v(405);
        FixedClock clock;
        WeatherSubRequest s;
        s.ScheduledTime = ParseRequestDateTime("2010-01-02T03:04:05Z");
        std::string text;
        ASSERT_TRUE(s.ToXml(text));
        EXPECT_EQ(text.find("Format="), std::string::npos);
        // 36 characters of a hyphenated GUID plus the two braces.
        EXPECT_EQ(s.Id.size(), 38u);
        WeatherSubRequest back;
        ASSERT_TRUE(back.FromXml(text));
        EXPECT_DOUBLE_EQ(back.ScheduledTime, s.ScheduledTime);
        EXPECT_EQ(back.Percentage, -1);
        EXPECT_EQ(back.Id, s.Id);
    }
}

TEST(WeatherRequest, FilesRoundTripAndMissingFilesLeaveTheRecord)
{
    EngineVersion v(500);
    TempFolder dir;
    WeatherRequest r;
    r.Products.push_back(cycloneProduct());
    ASSERT_TRUE(r.SaveToFile(dir / "PrevRequest.xml"));
    WeatherRequest back;
    ASSERT_TRUE(back.LoadFromFile(dir / "PrevRequest.xml"));
    EXPECT_EQ(back.Id, r.Id);
    // A marker value: it would vanish if the failed load below reset the record before finding
    // that the file is missing.
    back.Error = "kept";
    EXPECT_FALSE(back.LoadFromFile(dir / "none.xml"));
    EXPECT_EQ(back.Error, "kept");
    EXPECT_TRUE(back.Loaded);
}

TEST(WeatherFileInfo, DescriptionRoundTripsToTheSecond)
{
    TempFolder dir;
    WeatherFileInfo info;
    info.FileName = dir.path().string() + "/2009-05-17_14-30-05_GFS.prognosis.grb";
    // Three tenths of a second past 06:00:00. The file keeps whole seconds, so the value read back
    // is 39950.25 exactly.
    info.SendTime = 39950.25 + 0.3 / 86400.0;
    info.StartDate = 39950.0;
    info.Name = "GFS > 1";
    info.Description = "Global";
    info.Period = 5;
    info.TimeStep = 6;
    info.North = 60;
    info.South = 40;
    info.West = -10;
    info.East = 10;
    info.Objects.push_back(WeatherSub_Object{"Wind", "Wind at 10 m", 2.5, 100, 3});
    ASSERT_TRUE(info.SaveToFile(dir / "a.winfo"));
    std::string text;
    ASSERT_TRUE(LoadUnicodeTextFile(dir / "a.winfo", text));
    // rfind with position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind(std::string(kWeatherDocumentDeclaration) + "\r\n<Weather_File_Info FileName=", 0), 0u) << text;
    EXPECT_NE(text.find("<Coverage East=\"10.0\" North=\"60.0\" South=\"40.0\" West=\"-10.0\"/>\r\n"), std::string::npos) << text;
    WeatherFileInfo back;
    // An entry present before loading shows that reading adds to the list: it stays at index 0 and
    // the one from the file follows at index 1.
    back.Objects.push_back(WeatherSub_Object{"Old", "", 0, 0, 1});
    ASSERT_TRUE(back.LoadFromFile(dir / "a.winfo"));
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.Name, "GFS > 1");
    EXPECT_DOUBLE_EQ(back.SendTime, 39950.25);
    EXPECT_EQ(back.Period, 5);
    EXPECT_EQ(back.North, 60);
    ASSERT_EQ(back.Objects.size(), 2u);   // appended
    EXPECT_EQ(back.Objects[1], info.Objects[0]);
    WeatherFileInfo untouched;
    untouched.Name = "x";
    EXPECT_FALSE(untouched.LoadFromFile(dir / "missing.winfo"));
    EXPECT_EQ(untouched.Name, "x");
    info.Clear();
    EXPECT_EQ(info.Period, -1);
    EXPECT_EQ(info.SendTime, -1.0);
    EXPECT_TRUE(info.Objects.empty());
}

}  // namespace
}  // namespace orveld
