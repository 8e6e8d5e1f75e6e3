/*
 * Checks how a routing result gets from a pair of files on disk into the manager. The free
 * functions that read the text, dates, durations and tickets are tested first, then the manager
 * with reply and request files written to a temporary folder. In the slot functions, 0 means the
 * current slot, while 1 and 2 name the two slots themselves. The failure tests rely on the last
 * error text, which a later success does not clear. The shared manager instance is tested last,
 * apart from the fixture's own manager.
 */
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace routingtest;
namespace fs = std::filesystem;

TEST(ReadExchangeFile, ReadsUtf16EitherOrderAndPlainBytes)
{
    testing::TempProgramFolder home;
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
    };
    // The literals are split after the mark because a following A would be taken as another hex
    // digit of the escape. Texts with zero bytes need an explicit length, or they would end at the
    // first zero. FF FE 41 00 42 00 is AB with the low byte first, FE FF 00 41 00 42 is AB with
    // the high byte first.
    const Case cases[] = {
        {std::string("\xFF\xFE" "A\0B\0", 6), true, "AB"},
        {std::string("\xFE\xFF\0A\0B", 6), true, "AB"},
        {"AB", true, "AB"},
        {"\xFF\xFE" "A", true, ""},               // a lone byte behind the mark
        {"\xFF\xFE", true, "\xFF\xFE"},           // the mark alone is read as its bytes
        {std::string("\xFF\xFE" "A\0B", 5), true, "A"},   // a trailing odd byte is not used
        {"", false, "unchanged"},
    };
    for (const Case& c : cases) {
        const fs::path p = home.path() / "x.rsp";
        writeBytes(p, c.bytes);
        // Preset so that a refused file can be seen to leave the caller's text alone, as the empty
        // file does.
        std::string text = "unchanged";
        EXPECT_EQ(ReadExchangeFile(p, text), c.ok) << c.text;
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    EXPECT_FALSE(ReadExchangeFile(home.path() / "missing.rsp", text));
    // Larger than any reply can be: not read at all (a sparse file, nothing is written).
    const fs::path huge = home.path() / "huge.rsp";
    writeBytes(huge, "AB");
    // One byte above the limit, the smallest size that has to be refused.
    fs::resize_file(huge, kMaxExchangeFile + 1);
    EXPECT_FALSE(ReadExchangeFile(huge, text));
}

TEST(ParseXmlDateTime, ReadsFixedPositionsAndRefusesImpossibleDates)
{
    // Whole days plus the part of the day: 5 * 3600 + 6 * 60 + 7 = 18367 seconds. Day 40972 is
    // 2012-03-04 when counting from 1899-12-30.
    EXPECT_DOUBLE_EQ(*ParseXmlDateTime("2012-03-04T05:06:07Z"), 40972.0 + 18367.0 / 86400.0);
    // Neither the fraction of a second nor the zone offset changes the result; the clock time is
    // taken as written.
    EXPECT_DOUBLE_EQ(*ParseXmlDateTime("2012-03-04T05:06:07.250+02:00"), 40972.0 + 18367.0 / 86400.0);
    // A text that is too short gives the value 0, whereas an impossible month or hour gives no
    // value at all. Callers have to tell these two apart.
    EXPECT_EQ(*ParseXmlDateTime("2012-03-04T05:06:0"), 0.0);   // 18 characters
    EXPECT_FALSE(ParseXmlDateTime("2012-13-04T05:06:07").has_value());
    EXPECT_FALSE(ParseXmlDateTime("2012-03-04T25:06:07").has_value());
    // A field that is no number takes its default: hour 12.
    EXPECT_DOUBLE_EQ(*ParseXmlDateTime("2012-03-04Txx:00:00"), 40972.5);
}

TEST(FormatRouteDuration, DaysAndHours)
{
    // The part of a day is turned into hours: 2.5 gives 2 days and 0.5 * 24 = 12.0 hours. A
    // remainder of 0.1 hour is dropped, a span of zero gives an empty text, and an end before the
    // start gives Unknown.
    const std::pair<double, const char*> cases[] = {
        {2.5, "2 days, 12.0 hours"}, {3.0, "3 days"}, {0.5, "12.0 hours"}, {0.0, ""},
        {-1.0, "Unknown"},           {1.0 + 0.1 / 24, "1 days"},            {40000.25, "40000 days, 6.0 hours"},
    };
    for (const auto& [span, text] : cases) EXPECT_EQ(FormatRouteDuration(100.0, 100.0 + span), text) << span;
}

TEST(IsTicketText, OnlyTheGuidForm)
{
    // The ticket serves as the file name of the pair, so nothing but hex digits and dashes in
    // their places may pass. Both letter cases are accepted. The refused texts are a path, one
    // with a digit too few, one with an underscore for the last dash, and one ending in g.
    EXPECT_TRUE(IsTicketText(kTicket));
    EXPECT_TRUE(IsTicketText("ABCDEF01-2345-6789-abcd-ef0123456789"));
    EXPECT_FALSE(IsTicketText("../../etc/passwd"));
    EXPECT_FALSE(IsTicketText("1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f"));
    EXPECT_FALSE(IsTicketText("1f0e2d3c-4b5a-6978-8796_a5b4c3d2e1f0"));
    EXPECT_FALSE(IsTicketText("1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1fg"));
}

// Gives each test a fresh folder and a manager of its own, not the shared instance. The folder is
// declared first, so it exists before the manager is built and is removed after it.
class RoutingManagerFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    fs::path folder() const { return home.path() / "Routing"; }
    // Writes reply and request under the same name and returns the path of the reply. Status 3 is
    // a result that loads; the tests below use 2 for a failed calculation.
    fs::path pair(const std::vector<Wp>& wps, const std::string& name = kTicket, int status = 3)
    {
        return writePair(folder(), *response(wps, status), request().get(), name);
    }
};

TEST_F(RoutingManagerFixture, LoadsAResultIntoASlot)
{
    // Slot 0 stands for the current slot. Before the first load it is a null pointer, so callers
    // must check it before use.
    EXPECT_EQ(manager.GetRouteSlot(0), nullptr);
    EXPECT_EQ(manager.GetWeatherParameters(), nullptr);
    EXPECT_EQ(manager.GetRouteName(), "");
    ASSERT_TRUE(manager.LoadResponseFile(pair(fourWaypoints()), 1)) << manager.GetLastError();
    EXPECT_TRUE(manager.HasRouteData(1));
    EXPECT_TRUE(manager.HasRouteData(0));
    EXPECT_FALSE(manager.HasRouteData(2));
    EXPECT_EQ(manager.GetRouteName(), "Test route");
    ASSERT_NE(manager.GetWeatherParameters(), nullptr);
    ASSERT_NE(manager.GetRouteSlot(0), nullptr);
    // Four waypoints make three legs, and the slot holds one entry for each leg.
    EXPECT_EQ(manager.GetRouteSlot(0)->size(), 3u);
    EXPECT_EQ(manager.GetRouteSlot(3), nullptr);

    // An empty path empties the slot and succeeds.
    EXPECT_TRUE(manager.LoadResponseFile("", 1));
    EXPECT_FALSE(manager.HasRouteData(1));
    // An emptied slot is an empty list, not the null pointer seen before the first load.
    EXPECT_TRUE(manager.GetRouteSlot(0)->empty());
}

TEST_F(RoutingManagerFixture, UnnamedRoute)
{
    // A null name leaves the route without one, and the manager then supplies its own text.
    writePair(folder(), *response(fourWaypoints(), 3, 1, nullptr), request().get());
    ASSERT_TRUE(manager.LoadResponseFile(folder() / (std::string(kTicket) + ".rsp"), 1));
    EXPECT_EQ(manager.GetRouteName(), "Unnamed");
}

TEST_F(RoutingManagerFixture, SlotsCurrentViewAndSwap)
{
    const fs::path first = pair(fourWaypoints(), "00000000-0000-0000-0000-000000000001");
    auto other = response(fourWaypoints(), 3, 1, "Other route");
    const fs::path second = writePair(folder(), *other, request().get(), "00000000-0000-0000-0000-000000000002");
    ASSERT_TRUE(manager.LoadResponseFile(first, 1));
    ASSERT_TRUE(manager.LoadResponseFile(second, 2));
    // Loading slot 2 leaves the current view on slot 1.
    EXPECT_EQ(manager.GetCurrentRouteNumber(), 1);
    EXPECT_EQ(manager.GetRouteName(), "Test route");
    EXPECT_TRUE(manager.HasRouteData(2));

    // The contents change places but the current number stays 1, so the same view now shows the
    // other route.
    EXPECT_TRUE(manager.SwapRouteSlots());
    EXPECT_EQ(manager.GetCurrentRouteNumber(), 1);
    EXPECT_EQ(manager.GetRouteName(), "Other route");

    EXPECT_TRUE(manager.SetCurrentRouteSlot(2));
    EXPECT_EQ(manager.GetRouteName(), "Test route");
    // A refused number leaves the view as it was, on slot 2.
    EXPECT_FALSE(manager.SetCurrentRouteSlot(3));
    EXPECT_EQ(manager.GetCurrentRouteNumber(), 2);

    // Loading the current slot shows the new result at once; any number but 1 loads slot 2.
    ASSERT_TRUE(manager.LoadResponseFile(first, 7));
    EXPECT_EQ(manager.GetRouteName(), "Test route");
    // After the swap slot 2 already held this route, so the name alone would prove little. Equal
    // pointers show that the view follows the slot that was just loaded.
    EXPECT_EQ(manager.GetRouteSlot(0), manager.GetRouteSlot(2));
}

TEST_F(RoutingManagerFixture, EachFailureLeavesItsReason)
{
    const fs::path rsp = pair(fourWaypoints());
    const std::string r = rsp.string();
    std::string prc = r;
    // The request lies beside the reply and differs only in the last four characters, .rsp against
    // .prc.
    prc.replace(prc.size() - 4, 4, ".prc");

    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string error;
    };
    // The cases follow the stages of a load: reply file, request file, status, weather, then
    // times. Each one damages a single thing and leaves the rest good, so that the reason belongs
    // to that stage.
    const Case cases[] = {
        {"missing reply", [&] { fs::remove(rsp); }, "Could not find file " + r},
        {"empty reply", [&] { writeBytes(rsp, ""); }, "Error while loading file " + r},
        {"reply no XML", [&] { writeBytes(rsp, "<Response><status>"); },
         "XML parser failed to accept response file. "},
        {"missing request", [&] { fs::remove(prc); }, "Could not find file " + prc},
        {"empty request", [&] { writeBytes(prc, ""); }, "Error while loading request file " + prc},
        {"request no XML", [&] { writeBytes(prc, "<Request><route>"); },
         "XML parser failed to accept request file. "},
        {"failed with a message",
         [&] {
             auto failed = response(fourWaypoints(), 2);
             failed->SetErrorMessage("Route crosses land");
             writePair(folder(), *failed, request().get());
         },
         "Route crosses land"},
        {"failed without a message", [&] { writePair(folder(), *response(fourWaypoints(), 2), request().get()); },
         "The routing service reported a failure without a message."},
        {"no weather at the first waypoint",
         [&] {
             auto wps = fourWaypoints();
             wps[0].weather = false;
             writePair(folder(), *response(wps), request().get());
         },
         "No weather data found in response file " + r},
        {"impossible time",
         [&] {
             auto wps = fourWaypoints();
             // Month 13 is well-formed text but no date, so it gets through the XML stage and
             // fails only when the times are converted.
             wps[1].time = "2024-13-01T01:00:00";
             writePair(folder(), *response(wps), request().get());
         },
         "Could not set route coloring from response file."},
    };
    for (const Case& c : cases) {
        // Restores both files before each case, since the one before deleted or overwrote some of
        // them. The ticket is the same every time, so the paths captured above stay right.
        pair(fourWaypoints());
        c.damage();
        EXPECT_FALSE(manager.LoadResponseFile(rsp, 1)) << c.what;
        // Finding the text at position 0 is a test of the beginning only; the messages about the
        // XML parser may go on with details that are not fixed here.
        EXPECT_EQ(manager.GetLastError().rfind(c.error, 0), 0u) << c.what << ": " << manager.GetLastError();
        EXPECT_FALSE(manager.HasRouteData(1)) << c.what;
    }
}

TEST_F(RoutingManagerFixture, FailedStatusKeepsTheDocumentsWithoutRouteData)
{
    auto failed = response(fourWaypoints(), 2);
    failed->SetErrorMessage("No convergence");
    const fs::path rsp = writePair(folder(), *failed, request().get());
    EXPECT_FALSE(manager.LoadResponseFile(rsp, 1));
    // Both documents were read before the status was judged, and they stay available. A response
    // that is not null is therefore no sign of a usable route; HasRouteData tells that.
    EXPECT_NE(manager.CurrentResponse(), nullptr);
    EXPECT_NE(manager.CurrentRequest(), nullptr);
    EXPECT_FALSE(manager.HasRouteData(0));
    // A success afterwards keeps the old reason.
    EXPECT_TRUE(manager.LoadResponseFile(pair(fourWaypoints()), 1));
    // The error text means something only right after a load that returned false.
    EXPECT_EQ(manager.GetLastError(), "No convergence");
}

TEST(RoutingManagerInstance, CreatedOnceAndDestroyed)
{
    // Other tests in the same process may have left an instance. Run alone, this test also shows
    // that destroying without one is allowed.
    DestroyRoutingManager();
    EXPECT_EQ(routingManager(), nullptr);
    SWRoutingManager* m = CreateRoutingManager();
    // A second call hands back the existing instance, so whatever it has loaded is not lost.
    EXPECT_EQ(CreateRoutingManager(), m);
    EXPECT_EQ(routingManager(), m);
    DestroyRoutingManager();
    EXPECT_EQ(routingManager(), nullptr);
}

}  // namespace
}  // namespace orveld
