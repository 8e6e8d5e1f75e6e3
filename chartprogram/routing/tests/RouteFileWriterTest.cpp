/*
 * Checks the text of route files written from routing responses, down to the line endings. Most
 * tests build a response, change a few waypoint fields, write it through the fixture and compare
 * single lines picked out by their prefix; one compares a whole file. The remaining tests cover
 * refusals with their error texts, the position format on its own, and the conversion of a stored
 * reply into a file beside it.
 */
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "chartprogram/routingdocs/tests/SampleResponse.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orveld {
namespace {

using namespace routingtest;
namespace fs = std::filesystem;

// Binary mode keeps the \r\n pairs as written, which the comparisons and the line search depend
// on.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// GoogleTest builds a new fixture for each test, so the folder, the manager and its last error
// start afresh every time.
class RouteFileFixture : public ::testing::Test {
protected:
    testing::TempProgramFolder home;
    SWRoutingManager manager;
    fs::path lst() const { return home.path() / "out.lst"; }
    // The route file of a response (and request), empty when it was not written.
    std::string written(const SWRouting::Response& r, const SWRouting::Request* q)
    {
        // The old file goes first, so a refused write cannot be mistaken for the output of an
        // earlier call in the same test.
        fs::remove(lst());
        // The 20 shows up again after the hemisphere letter of each point line, and the 5 right
        // after it on the $PZQNP,8 line.
        if (!manager.WriteRouteFile(lst(), 20, &r, q, 100, 5)) return {};
        return readFile(lst());
    }
    // The line of the file that starts with prefix (the n-th such line).
    static std::string line(const std::string& file, const std::string& prefix, int n = 0)
    {
        std::size_t at = 0;
        while ((at = file.find(prefix, at)) != std::string::npos) {
            // A match counts only at the start of the file or after a line feed. Because of the
            // short circuit, n goes down only for such matches, so a prefix inside another line
            // does not shift the numbering. The returned text leaves out the \r\n.
            if ((at == 0 || file[at - 1] == '\n') && n-- == 0) return file.substr(at, file.find("\r\n", at) - at);
            ++at;
        }
        return {};
    }
};

TEST_F(RouteFileFixture, WritesTheSampleResponseExactly)
{
    auto r = SWRouting::sample::response(3);
    auto q = request(12.25, 4);
    const std::string file = written(*r, q.get());

    // The total in the header is computed with the same rhumb-line function over the three sample
    // positions, so the test does not fix a distance by hand.
    double d1 = 0, d2 = 0;
    RL_InvPosComputation({deg2nrm(11.75), deg2nrm(57.5)}, {deg2nrm(11.71875), deg2nrm(57.4375)}, &d1, nullptr);
    RL_InvPosComputation({deg2nrm(11.71875), deg2nrm(57.4375)}, {deg2nrm(11.6875), deg2nrm(57.375)}, &d2, nullptr);
    char header[80];
    std::snprintf(header, sizeof header, "$PZQNR,%.01f,3,Gothenburg - Rotterdam <optimi\r\n", d1 + d2);

    // Three rules meet here: 12.25 kn becomes 122 tenths, the name is cut to 30 characters in the
    // middle of a word, and the settings follow the point line they belong to.
    const std::string expected = std::string("$PZQNAD\r\n") + header +
                                 "$PZQNP,8,5730.000,N,01145.000,E,20,5,122,0,L,N,0\r\n"
                                 "$PZQNP,9,5730.000,N,01145.000,E,20,0,142,30,L,N,0\r\n"
                                 "$PZQNI,{FR}\r\n"
                                 "$PZQNI,{TO}\r\n"
                                 "$PZQNI,{OW}\r\n"
                                 "$PZQNI,{TG}SeaWare,Optimized,TotalCost\r\n"
                                 "$PZQNI,{SW}1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\r\n"
                                 "$PZQNP,9,5726.250,N,01143.125,E,20,0,142,0,L,N,0\r\n"
                                 "$PZQNI,Speed setting: 14.50 kn\r\n"
                                 "$PZQNI,Power setting: 8500.00\r\n"
                                 "$PZQNI,RPM setting: 96.25\r\n"
                                 "$PZQNP,9,5722.500,N,01141.250,E,20,0,142,0,L,N,0\r\n"
                                 "$PZQNI,Speed setting: 14.50 kn\r\n"
                                 "$PZQNI,Power setting: 8500.00\r\n"
                                 "$PZQNI,RPM setting: 96.25\r\n";
    EXPECT_EQ(file, expected);
}

// Covers how a request id becomes the route name in the header: the word "(optimized)" is dropped
// from long names in either case, but a name of 17 characters keeps it. What remains is cut to 30
// characters, and a carriage return or line feed turns into a space each, so the name cannot break
// its line.
TEST_F(RouteFileFixture, RouteNames)
{
    const std::string optimized35 = "North Sea crossing 24 (optimized)";   // 35 characters with the suffix
    ASSERT_EQ(optimized35.size() + 2, 35u);
    struct Case {
        std::string id;
        std::string name;
    };
    const Case cases[] = {
        {optimized35 + "  ", "North Sea crossing 24   "},
        {"North Sea crossing 24 (OPTIMIZED)", "North Sea crossing 24 "},
        {std::string(40, 'x'), std::string(30, 'x')},
        {"Short (optimized)", "Short (optimized)"},
        {"Line\r\nbreak", "Line  break"},
    };
    for (const Case& c : cases) {
        auto r = response(fourWaypoints(), 3, 1, c.id.c_str());
        const std::string header = line(written(*r, nullptr), "$PZQNR");
        // The name follows the waypoint count, 4 for these routes, so the text after ",4," is the
        // name alone.
        EXPECT_EQ(header.substr(header.find(",4,") + 3), c.name) << c.id;
    }
    auto unnamed = response(fourWaypoints(), 3, 1, "");
    const std::string header = line(written(*unnamed, nullptr), "$PZQNR");
    EXPECT_EQ(header.substr(header.find(",4,") + 3), "Seaware response " + ShortDateText(ShipNow()));
}

// Speeds are written in tenths of a knot. 12.25 gives 122.5 and 12.75 gives 127.5, which round to
// the even neighbours 122 and 128; plain rounding up would give 123 for the first. Zero comes out
// as 10, and a huge value stops at 65535.
TEST_F(RouteFileFixture, RouteSpeedFromTheRequestHalvesToEven)
{
    const std::pair<double, const char*> cases[] = {{12.25, ",122,0,L,N,0"}, {12.75, ",128,0,L,N,0"},
                                                    {0.0, ",10,0,L,N,0"},    {1e9, ",65535,0,L,N,0"}};
    for (const auto& [speed, tail] : cases) {
        auto r = response(fourWaypoints());
        auto q = request(speed);
        const std::string p8 = line(written(*r, q.get()), "$PZQNP,8");
        EXPECT_EQ(p8.substr(p8.size() - std::string(tail).size()), tail) << speed;
    }
}

// Each waypoint tests one mix of leg letter and delay, and the n-th $PZQNP,9 line belongs to
// waypoint n. Delays are in minutes whichever field holds them: 1.5 in StoppageDuration gives 90,
// and 0.25 in StoppageDurationHours gives 15.
TEST_F(RouteFileFixture, PointLinesLegLettersDelaysAndSpeeds)
{
    auto r = response(fourWaypoints());
    auto* route = r->evaluatedRoute.get();
    auto* w0 = route->GetPerformanceWaypoint(0);
    w0->LegType = 2;
    w0->LegDistance = 300.0;   // a short great circle is sailed as a rhumb line
    auto* w1 = route->GetPerformanceWaypoint(1);
    w1->LegType = 2;
    // Just above 300, the type that gave L at exactly 300.0 gives G.
    w1->LegDistance = 300.5;
    w1->StoppageDuration = 1.5;
    w1->HasStoppageDuration = 1;
    auto* w2 = route->GetPerformanceWaypoint(2);   // no LegType: keeps the letter before
    w2->LegDistance = 500;
    w2->StoppageDurationHours = 0.25;
    w2->HasStoppageDurationHours = 1;
    auto* w3 = route->GetPerformanceWaypoint(3);
    w3->LegType = 3;
    w3->StoppageDuration = 1e7;   // clamped, not wrapped
    w3->HasStoppageDuration = 1;
    // The 12.0 kn of the request appear as 120 in the last line, while the other waypoints keep
    // 100.
    w3->LegPerformance->Speed = 0;   // the route speed applies
    const std::string file = written(*r, request(12.0).get());
    EXPECT_EQ(line(file, "$PZQNP,9", 0), "$PZQNP,9,5700.000,N,01000.000,E,20,0,100,0,L,N,0");
    EXPECT_EQ(line(file, "$PZQNP,9", 1), "$PZQNP,9,5712.000,N,01000.000,E,20,0,100,90,G,N,0");
    EXPECT_EQ(line(file, "$PZQNP,9", 2), "$PZQNP,9,5724.000,N,01000.000,E,20,0,100,15,G,N,0");
    EXPECT_EQ(line(file, "$PZQNP,9", 3), "$PZQNP,9,5736.000,N,01000.000,E,20,0,120,32767,L,N,0");
    EXPECT_EQ(line(file, "$PZQNI,{TG}"), "$PZQNI,{TG}SeaWare,Evaluated");
}

// The priority of the request picks the last word of the tag, and priority 0 adds none. Only the
// request type of the response decides between Optimized and Evaluated.
TEST_F(RouteFileFixture, OptimizedTagsByPriority)
{
    const std::pair<int, const char*> cases[] = {{0, "$PZQNI,{TG}SeaWare,Optimized"},
                                                 {1, "$PZQNI,{TG}SeaWare,Optimized,ArrivalTime"},
                                                 {2, "$PZQNI,{TG}SeaWare,Optimized,SailingTime"},
                                                 {3, "$PZQNI,{TG}SeaWare,Optimized,LowestFuel"},
                                                 {4, "$PZQNI,{TG}SeaWare,Optimized,TotalCost"}};
    for (const auto& [priority, tag] : cases) {
        auto r = response(fourWaypoints(), 3, 3);
        EXPECT_EQ(line(written(*r, request(12, priority).get()), "$PZQNI,{TG}"), tag);
    }
    // An evaluation says so whatever its request asked.
    auto evaluated = response(fourWaypoints(), 3, 2);
    EXPECT_EQ(line(written(*evaluated, request(12, 4).get()), "$PZQNI,{TG}"), "$PZQNI,{TG}SeaWare,Evaluated");
}

TEST_F(RouteFileFixture, WriterFailures)
{
    EXPECT_FALSE(manager.WriteRouteFile(lst(), 20, nullptr, nullptr, 100, 5));
    EXPECT_EQ(manager.GetLastError(), "No response is currently loaded.");
    auto empty = response({});
    EXPECT_FALSE(manager.WriteRouteFile(lst(), 20, empty.get(), nullptr, 100, 5));
    EXPECT_EQ(manager.GetLastError(), "The response does not contain any waypoints.");
    // The id is written into the {SW} line. The third one starts like a valid id but goes on with
    // a line break and a sentence, which would add a line to the file, so the whole text has to
    // match and not just its beginning.
    for (const char* id : {"", "../../x", "1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\r\n$PZQNAD"}) {
        auto r = response(fourWaypoints());
        r->SetRequestID(id);
        EXPECT_FALSE(manager.WriteRouteFile(lst(), 20, r.get(), nullptr, 100, 5));
        EXPECT_EQ(manager.GetLastError(), "The response carries no valid request id.");
    }
    // Looked at once after all the refusals: none of them may leave even an empty file behind.
    EXPECT_FALSE(fs::exists(lst()));
}

// Longitude is the first argument, yet latitude comes first in the text. Zero falls to S and W, so
// only values above zero get N or E.
TEST(FormatRoutePosition, HemispheresAndCarry)
{
    const struct {
        double lon, lat;
        const char* text;
    } cases[] = {
        {0, 0, "0000.000,S,00000.000,W"},
        {11.75, 57.5, "5730.000,N,01145.000,E"},
        {-70.5, -33.25, "3315.000,S,07030.000,W"},
        {179.9999999, 59.9999999, "6000.000,N,18000.000,E"},   // rounded minutes carry into the degrees
        {10.0, 59.99999, "5959.999,N,01000.000,E"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRoutePosition(c.lon, c.lat), c.text);
}

TEST_F(RouteFileFixture, ConvertResponseFileWritesBesideTheReply)
{
    // The pair is stored on disk first, since the conversion starts from the path of the reply and
    // needs the request that belongs to it.
    const fs::path rsp = writePair(home.path() / "Routing", *response(fourWaypoints()), request().get());
    ASSERT_TRUE(manager.ConvertResponseFile(rsp, 20, 100, 5)) << manager.GetLastError();
    fs::path out = rsp;
    out.replace_extension(".lst");
    EXPECT_EQ(line(readFile(out), "$PZQNI,{SW}"), std::string("$PZQNI,{SW}") + kTicket);
    // The slots are not touched.
    EXPECT_EQ(manager.CurrentResponse(), nullptr);

    // A failed reply is refused before its request is looked for.
    auto failed = response(fourWaypoints(), 4);
    // The message of the reply itself becomes the last error.
    failed->SetErrorMessage("Out of area");
    const fs::path bad = writePair(home.path() / "Routing", *failed, nullptr, "00000000-0000-0000-0000-000000000009");
    EXPECT_FALSE(manager.ConvertResponseFile(bad, 20, 100, 5));
    EXPECT_EQ(manager.GetLastError(), "Out of area");
}

}  // namespace
}  // namespace orveld
