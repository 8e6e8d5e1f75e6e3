// The sea-lane engine: the network graph on small fixtures, and legs over the real world network
// (marnet_densified.json of the public test data).
#include "platform/croutes/SeaLaneEngine.h"

#include "platform/croutes/detail/CRoutesData.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace orveld::croutes {
namespace {

using com::Variant;

// Two parallel lanes between x = 0 and x = 10 (a northern and a southern one) joined at both ends,
// and a lane across the 180th meridian.
constexpr const char* kLadder = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [5, 1], [10, 0]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [5, -3], [10, 0]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[179, 10], [180, 10]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[-180, 10], [-179, 10]]}},
  {"type": "Feature", "geometry": {"type": "Point", "coordinates": [3, 3]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[1, 95], [2, 2]]}}
]})";

// Also shows that unusable features do not make Load fail: the Point is passed over, and so is the
// last line, because latitude 95 leaves it a single valid position. Had its point (2, 2) been
// kept, there would be an eighth node.
TEST(SeaLaneNetwork, SharedPointsAndBothSidesOfTheDateLineAreOneNode) {
    SeaLaneNetwork net;
    std::string error;
    ASSERT_TRUE(net.Load(kLadder, &error)) << error;
    EXPECT_EQ(net.NodeCount(), 7u);   // 0,0  5,1  10,0  5,-3  179,10  180,10  -179,10
    // The two lanes of three points give two edges each, the two lanes at the meridian one each.
    EXPECT_EQ(net.Edges().size(), 6u);
    const int west = net.NearestNode({178.5, 10}, {});
    const int east = net.NearestNode({-178.5, 10}, {});
    const std::vector<int> across = net.ShortestPath(west, east, {});
    ASSERT_EQ(across.size(), 3u);
    // The shared node answers with 180, although the second lane wrote the same place as -180.
    EXPECT_EQ(net.Node(across[1]).lon, 180.0);
    // The lanes keep their own ends: none spans the globe.
    for (const auto& e : net.Edges()) EXPECT_LT(std::fabs(e.from.lon - e.to.lon), 10.0);
}

TEST(SeaLaneNetwork, ShortestOpenPathAndClosedLanes) {
    SeaLaneNetwork net;
    ASSERT_TRUE(net.Load(kLadder, nullptr));
    const int a = net.NearestNode({-1, 0.2}, {});
    const int b = net.NearestNode({11, 0}, {});
    // Near the equator the lengths can be compared in degrees: the northern way is about 2 x 5.10
    // = 10.2, the southern one 2 x 5.83 = 11.7.
    std::vector<int> path = net.ShortestPath(a, b, {});
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(net.Node(path[1]).lat, 1.0);   // the northern lane is shorter
    // A line across the northern lane closes it.
    std::vector<std::uint8_t> closed(net.Edges().size(), 0);
    // Two positions make a polygon that is just a line. At longitude 4 the northern lane lies at
    // latitude 0.8, between 0.5 and 2, and so is crossed; the southern lane lies at -2.4 and is
    // not.
    const std::vector<int> crossing = net.EdgesMeeting({{4, 0.5}, {4, 2}});
    ASSERT_EQ(crossing.size(), 1u);
    // EdgesMeeting gives indices into Edges(), and the flags are kept in that same order, so a
    // result can be used as an index directly.
    closed[static_cast<std::size_t>(crossing[0])] = 1;
    path = net.ShortestPath(a, b, closed);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(net.Node(path[1]).lat, -3.0);
    // A box around the southern lane's middle point closes both its lanes.
    const std::vector<int> inside = net.EdgesMeeting({{4.5, -3.5}, {5.5, -3.5}, {5.5, -2.5}, {4.5, -2.5}});
    // The point (5, -3) is an end of both southern edges, so both meet the box by having an end
    // inside it.
    EXPECT_EQ(inside.size(), 2u);
    // Adds to the northern edge closed above. Node (0, 0) now has no open edge, which cuts off the
    // start, while (5, 1) still has its open edge to (10, 0).
    for (int e : inside) closed[static_cast<std::size_t>(e)] = 1;
    EXPECT_TRUE(net.ShortestPath(a, b, closed).empty());
    // A node whose lanes are all closed is joined to no position.
    EXPECT_NE(net.Node(net.NearestNode({5, -2.9}, closed)).lat, -3.0);
}

// A main lane along the equator from 0 to 3 E; a fragment 0.6 NM off it at 2 E (joined at Load) and one
// 30 NM off it at 0.5 E (left apart). One degree is 60 NM.
constexpr const char* kFragments = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 0], [2, 0], [3, 0]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[2, 0.01], [2, 0.1]]}},
  {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0.5, 0.5], [0.5, 0.6]]}}
]})";

// The join measures from a fragment's points to nodes of the main network. The first fragment is
// 0.01 degrees, 0.6 NM, from node (2, 0) and under the limit of 1 NM; the second is about 42 NM
// from its nearest nodes, (0, 0) and (1, 0).
TEST(SeaLaneNetwork, AFragmentWithinTheToleranceIsJoinedToTheMainNetwork) {
    SeaLaneNetwork net;
    ASSERT_TRUE(net.Load(kFragments, nullptr));
    EXPECT_EQ(net.JoinedFragments(), 1);
    // The main network with the joined fragment counts as one part, the fragment left apart as the
    // other.
    EXPECT_EQ(net.ComponentCount(), 2);
    // Each probe lies just beyond the outer end of its fragment, so that end is the nearest node
    // and not the lane below it.
    const int joined = net.NearestNode({2, 0.12}, {});
    const int apart = net.NearestNode({0.5, 0.62}, {});
    const int main = net.NearestNode({0, 0}, {});
    EXPECT_EQ(net.Component(joined), net.MainComponent());
    EXPECT_NE(net.Component(apart), net.MainComponent());
    EXPECT_EQ(net.ShortestPath(joined, main, {}).size(), 5u);   // (2,0.1) (2,0.01) (2,0) (1,0) (0,0)
    EXPECT_TRUE(net.ShortestPath(apart, main, {}).empty());
    // The same position that found the fragment above finds a node of the main network once the
    // search is limited to that part. This is what lets a stop beside a fragment reach the rest of
    // the lanes.
    EXPECT_EQ(net.Component(net.NearestNode({0.5, 0.62}, {}, net.MainComponent())), net.MainComponent());
}

TEST(SeaLaneEngine, AStopNearAFragmentIsJoinedToTheMainNetworkAndAFailureSaysWhy) {
    std::unique_ptr<SeaLaneEngine> engine;
    std::string error;
    ASSERT_EQ(SeaLaneEngine::Create(kFragments, &engine, &error), 0) << error;
    // Only the address is used, as a non-null database pointer; nothing may read through it as a
    // database. A leg needs one to be attached first.
    static int database;
    ASSERT_EQ(engine->AttachDatabase(reinterpret_cast<chartengine::ChartDatabase*>(&database)), 0);
    Variant v;
    // From beside the fragment left apart to the far end of the main lane.
    ASSERT_EQ(engine->CalculateLeg(0.62, 0.6, 0.02, 3.0, &v), 0) << engine->LastLegError();
    EXPECT_TRUE(engine->LastLegError().empty());
    // Each point of a leg takes 16 bytes, so five points make 80.
    ASSERT_EQ(v.array()->size(), 5u * 16);   // the stop, the nearest main node (1,0), (2,0), (3,0), the end
    // Byte 16 is the start of the second point, and a point begins with its longitude. The stop at
    // 0.6 E is 0.4 degrees of longitude from (1, 0) and 0.6 from (0, 0), so the choice of node is
    // not a tie.
    EXPECT_NEAR(nrm2deg(v.array()->int32At(16)), 1.0, 1e-6);
    // Both ends beside that fragment: the fragment serves.
    ASSERT_EQ(engine->CalculateLeg(0.62, 0.5, 0.48, 0.5, &v), 0);
    // A restriction across the main lane between 1 and 2 E: the reason, not the draught, is named.
    std::shared_ptr<RouteEngineTable> t;
    ASSERT_EQ(engine->OpenRestrictionTable(&t), 0);
    ASSERT_EQ(t->AddNew(), 0);
    ASSERT_EQ(t->PutValue(column(kRestrictionName), Variant::fromString("1")), 0);
    // The outline is a flat list of longitude and latitude pairs in the integer units of deg2nrm,
    // with the first pair repeated to close it. This strip around 1.5 E, from 0.3 S to 0.3 N, cuts
    // the edge from (1, 0) to (2, 0) and no other.
    const std::int32_t x = deg2nrm(1.5), s = deg2nrm(-0.3), n = deg2nrm(0.3), d = 100;
    ASSERT_EQ(t->PutValue(column(kRestrictionPolygon), Variant::fromInt32Array({x - d, s, x + d, s, x + d, n, x - d, n, x - d, s})), 0);
    ASSERT_EQ(t->Update(), 0);
    // The stops join the lane on opposite sides of the cut, at (0, 0) and (3, 0), and the lane has
    // no way round it.
    EXPECT_EQ(engine->CalculateLeg(0.02, 0.0, 0.02, 3.0, &v), com::E_FAIL);
    EXPECT_EQ(engine->LastLegError(), "The blocked passages and restrictions close every sea lane between the stops: allow a "
                                      "passage or remove a restriction.");
}

TEST(SeaLaneNetwork, TextsThatHoldNoNetworkAreRefused) {
    // Nested deeper than the reader's limit: jsoncpp throws for it, which must read as a refused text.
    const std::string deep = "{\"features\": " + std::string(5000, '[');
    // The cases fail at different depths: no JSON at all, a wrong root, a wrong or empty feature
    // list, a wrong geometry, a line whose two points are one node and so give no edge, and a line
    // with one valid position left. The pointer into deep holds because that string outlives the
    // loop.
    const char* cases[] = {"", "[]", deep.c_str(), "{\"features\": 3}", "{\"features\": []}", "{\"features\": [{\"geometry\": 1}]}",
                           "{\"type\": \"FeatureCollection\", \"features\": [{\"geometry\": {\"type\": \"LineString\", "
                           "\"coordinates\": [[0, 0], [0, 0]]}}]}",
                           "{\"features\": [{\"geometry\": {\"type\": \"LineString\", \"coordinates\": [[\"a\", 0], [1, 1]]}}]}"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        SeaLaneNetwork net;
        std::string error;
        EXPECT_FALSE(net.Load(text, &error));
        EXPECT_FALSE(error.empty());
        // A refused text leaves no nodes behind, even where some of its positions were valid.
        EXPECT_EQ(net.NodeCount(), 0u);
    }
}

TEST(SeaLaneData, BuiltInPortsAndPassagesRead) {
    RecordStore ports(9), passages(3);
    // The loaders return the number of records they read; the number given to RecordStore is its
    // count of columns.
    EXPECT_GE(LoadPorts(detail::BuiltInPorts(), ports), 40);
    EXPECT_EQ(LoadPassages(detail::BuiltInPassages(), passages), 8);
    RecordStore none(3);
    EXPECT_EQ(LoadPassages("{\"passages\": " + std::string(5000, '['), none), 0) << "nested too deep: no passages";
    for (const auto& p : ports.records) {
        SCOPED_TRACE(p.values[kPortName].toString());
        EXPECT_EQ(p.values[kPortFacilities].toInt32().value_or(0) & 1, 1);   // every port is listed
        // A depth that is missing or no number reads as 0 and so fails here too.
        EXPECT_GT(p.values[kPortMaxDepth].toDouble().value_or(0), 0.0);
    }
    RecordStore some(9);
    // Only A and G count. The others are a remark, a line with too few fields, a latitude that is
    // no number and one beyond 90. G also shows that negative positions and a line end of CR LF
    // are read.
    EXPECT_EQ(LoadPorts("# remark\nA,B,1,2,3,4,5,,\nshort,line\nC,D,x,2,3,4,5,,\nE,F,91,2,3,4,5,,\r\nG,H,-1,-2,0,0,1,w,e\r\n", some), 2);
}

// The real network, loaded once for the tests below.
class RealNetwork : public ::testing::Test {
protected:
    // A missing file reads as an empty text, which Create refuses. The engine then stays empty and
    // SetUp skips each test, so the suite can run without the test data.
    static void SetUpTestSuite() {
        std::ifstream in(testing::testDataFolder() / "searoute" / kSeaLaneNetworkFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (SeaLaneEngine::Create(text.str(), &s_engine, &error) != 0) s_engine.reset();
    }
    static void TearDownTestSuite() { s_engine.reset(); }
    // All tests of this suite share one engine, and blocked passages, restrictions and the draught
    // outlast the test that set them. They are put back here because a test that stops at a failed
    // ASSERT never reaches its own clean-up.
    void SetUp() override {
        if (!s_engine) GTEST_SKIP() << "no sea-lane network in the test data";
        static int database;   // any database object: our engine only needs one to be given
        ASSERT_EQ(s_engine->AttachDatabase(reinterpret_cast<chartengine::ChartDatabase*>(&database)), 0);
        setPassageBlocked("Suez Canal", false);
        clearRestrictions();
        ASSERT_EQ(s_engine->SetOption(kOptionDraught, Variant::fromDouble(0)), 0);
    }

    // Points and lanes run in parallel: lanes[i] is the width stored with points[i]. The length is
    // the sum over neighbouring points.
    struct Leg {
        std::vector<LonLat> points;
        std::vector<std::int32_t> lanes;
        double lengthNm = 0;
    };
    // Calculates a leg and unpacks its bytes. CalculateLeg takes latitude before longitude, while
    // the stored points have longitude first. The result is cleared before the code is looked at,
    // so a failed leg never shows the points of an earlier one.
    static com::HRESULT leg(LonLat from, LonLat to, Leg& out) {
        Variant v;
        const com::HRESULT hr = s_engine->CalculateLeg(from.lat, from.lon, to.lat, to.lon, &v);
        out = {};
        if (hr != 0) return hr;
        EXPECT_EQ(v.vt(), com::VT_ARRAY | com::VT_UI1);
        const com::ByteArray& bytes = *v.array();
        EXPECT_EQ(bytes.size() % 16, 0u);
        // A failed EXPECT on the size does not stop the function, so the condition itself keeps
        // the loop from reading a partial point at the end.
        for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16) {
            // Within a point, longitude is at byte 0, latitude at 4 and the lane width at 8; the
            // last four bytes are not read here.
            out.points.push_back({nrm2deg(bytes.int32At(at)), nrm2deg(bytes.int32At(at + 4))});
            out.lanes.push_back(bytes.int32At(at + 8));
        }
        for (std::size_t i = 1; i < out.points.size(); ++i) out.lengthNm += GeodesicNm(out.points[i - 1], out.points[i]);
        return hr;
    }
    // Find makes the passage the current record, PutValue changes it and Update hands the change
    // to the engine. The table is opened anew each time, yet the state stays with the engine until
    // it is set back. The function returns void because the ASSERT macros need that.
    static void setPassageBlocked(const std::string& name, bool blocked) {
        std::shared_ptr<RouteEngineTable> t;
        ASSERT_EQ(s_engine->OpenPassageTable(&t), 0);
        ASSERT_EQ(t->Find(-1, column(kPassageName), Variant::fromString(name)), 0);
        ASSERT_EQ(t->PutValue(column(kPassageBlocked), Variant::fromInt32(blocked ? 1 : 0)), 0);
        ASSERT_EQ(t->Update(), 0);
    }
    // Deleting a record makes a neighbour current, so repeating it empties the table without
    // moving the position.
    static void clearRestrictions() {
        std::shared_ptr<RouteEngineTable> t;
        ASSERT_EQ(s_engine->OpenRestrictionTable(&t), 0);
        std::int32_t n = 0;
        while (t->GetCount(&n) == 0 && n > 0) ASSERT_EQ(t->Delete(), 0);
    }
    static void addRestriction(LonLat a, LonLat b) {
        std::shared_ptr<RouteEngineTable> t;
        ASSERT_EQ(s_engine->OpenRestrictionTable(&t), 0);
        ASSERT_EQ(t->AddNew(), 0);
        ASSERT_EQ(t->PutValue(column(kRestrictionName), Variant::fromString("1")), 0);
        ASSERT_EQ(t->PutValue(column(kRestrictionFlag), Variant::fromInt32(1)), 0);
        // A thin rectangle around the line, closed, as the chart program builds it.
        const std::int32_t ax = deg2nrm(a.lon), ay = deg2nrm(a.lat), bx = deg2nrm(b.lon), by = deg2nrm(b.lat);
        // Each corner lies this many units, in both longitude and latitude, from an end of the
        // line; the fifth pair repeats the first to close the ring.
        const std::int32_t d = 100;
        ASSERT_EQ(t->PutValue(column(kRestrictionPolygon),
                              Variant::fromInt32Array({ax + d, ay - d, ax - d, ay + d, bx - d, by + d, bx + d, by - d, ax + d, ay - d})),
                  0);
        ASSERT_EQ(t->Update(), 0);
    }
    // False also means that the leg had fewer than two different points, since Load then finds no
    // edge. Callers therefore assert that the leg succeeded before they expect false.
    static bool passesThrough(const Leg& leg, const std::vector<LonLat>& box) {
        SeaLaneNetwork probe;   // the leg as a network of its own, asked which of its segments meet the box
        std::string geo = R"({"features": [{"geometry": {"type": "LineString", "coordinates": [)";
        for (std::size_t i = 0; i < leg.points.size(); ++i)
            geo += (i ? "," : "") + std::string("[") + std::to_string(leg.points[i].lon) + "," + std::to_string(leg.points[i].lat) + "]";
        geo += "]}}]}";
        return probe.Load(geo, nullptr) && !probe.EdgesMeeting(box).empty();
    }

    static inline std::unique_ptr<SeaLaneEngine> s_engine;
    // Positions here have longitude first. The boxes below leave their last side open, which
    // EdgesMeeting allows.
    static constexpr LonLat kRotterdam{4.050, 51.983};
    static constexpr LonLat kSingapore{103.840, 1.260};
    static inline const std::vector<LonLat> kSuez{{32.05, 31.25}, {32.35, 31.25}, {32.75, 29.8}, {32.45, 29.8}};
    static inline const std::vector<LonLat> kDover{{1.2, 50.85}, {1.9, 50.85}, {1.9, 51.2}, {1.2, 51.2}};
};

TEST_F(RealNetwork, RotterdamToSingaporePassesSuezWithLaneWidths) {
    Leg l;
    ASSERT_EQ(leg(kRotterdam, kSingapore, l), 0);
    ASSERT_GE(l.points.size(), 10u);
    // The ends come back through whole-number units, so they are compared with a tolerance.
    EXPECT_NEAR(l.points.front().lat, kRotterdam.lat, 1e-6);
    EXPECT_NEAR(l.points.back().lon, kSingapore.lon, 1e-6);
    EXPECT_TRUE(passesThrough(l, kSuez));
    EXPECT_TRUE(passesThrough(l, kDover));
    EXPECT_GT(l.lengthNm, 8000);
    EXPECT_LT(l.lengthNm, 9500);
    // A width belongs to the stretch that starts at its point. The first and the last but one are
    // the joins between a stop and the network, and the last point, where no stretch starts, has
    // the join width too. That leaves all but three: a leg of five points has two network widths.
    EXPECT_EQ(l.lanes.front(), kLaneWidthOnJoinMetres);
    EXPECT_EQ(l.lanes[l.lanes.size() - 2], kLaneWidthOnJoinMetres);
    EXPECT_EQ(l.lanes.back(), kLaneWidthOnJoinMetres);
    EXPECT_EQ(std::count(l.lanes.begin(), l.lanes.end(), kLaneWidthOnNetworkMetres), static_cast<long>(l.lanes.size()) - 3);
}

// The open route is the measure for the others. Each closure is lifted before the next is set, so
// that every difference comes from one closure alone.
TEST_F(RealNetwork, BlockedSuezRoundsTheCapeAndALineAcrossDoverMovesTheRouteOff) {
    Leg open, blocked, restricted;
    ASSERT_EQ(leg(kRotterdam, kSingapore, open), 0);
    setPassageBlocked("Suez Canal", true);
    ASSERT_EQ(leg(kRotterdam, kSingapore, blocked), 0);
    EXPECT_FALSE(passesThrough(blocked, kSuez));
    // The leg is known to have succeeded here; min_element on an empty list would give an end
    // iterator that must not be read.
    const double south = std::min_element(blocked.points.begin(), blocked.points.end(),
                                          [](LonLat a, LonLat b) { return a.lat < b.lat; })->lat;
    EXPECT_LT(south, -34.0);   // round the Cape of Good Hope
    EXPECT_GT(blocked.lengthNm, open.lengthNm + 2000);
    setPassageBlocked("Suez Canal", false);

    // From the Kent coast to the French coast, across the strait.
    addRestriction({1.05, 51.25}, {1.95, 50.70});
    ASSERT_EQ(leg(kRotterdam, kSingapore, restricted), 0);
    EXPECT_FALSE(passesThrough(restricted, kDover));
    // The same line given as a two-point polygon: no segment of the new route crosses it.
    EXPECT_FALSE(passesThrough(restricted, {{1.05, 51.25}, {1.95, 50.70}}));
    EXPECT_GT(restricted.lengthNm, open.lengthNm);
    clearRestrictions();
    Leg again;
    ASSERT_EQ(leg(kRotterdam, kSingapore, again), 0);
    // The original length returning shows that neither the passage nor the restriction left a
    // trace in the engine.
    EXPECT_NEAR(again.lengthNm, open.lengthNm, 1e-6);
}

TEST_F(RealNetwork, EveryPassageButTheKielCanalLiesAcrossLanes) {
    // The network has no lane through the Kiel Canal: blocking it closes nothing.
    std::shared_ptr<RouteEngineTable> t;
    ASSERT_EQ(s_engine->OpenPassageTable(&t), 0);
    ASSERT_EQ(t->Sort(column(kPassageName), 1), 0);
    for (auto hr = t->MoveTo(kMoveFirst); hr == 0; hr = t->MoveTo(kMoveNext)) {
        Variant name, outline;
        ASSERT_EQ(t->GetValue(column(kPassageName), &name), 0);
        ASSERT_EQ(t->GetValue(column(kPassageOutline), &outline), 0);
        SCOPED_TRACE(name.toString());
        // Must stop the test on another type, because the loop below reads the array as 32-bit
        // numbers.
        ASSERT_EQ(outline.vt(), com::VT_ARRAY | com::VT_I4);
        std::vector<LonLat> ring;
        // The count is in numbers but int32At takes a byte offset, hence the factor 4: i = 2 reads
        // bytes 8 and 12, the second position.
        for (std::size_t i = 0; i + 1 < outline.elementCount(); i += 2)
            ring.push_back({nrm2deg(outline.array()->int32At(i * 4)), nrm2deg(outline.array()->int32At(i * 4 + 4))});
        // Tests both directions at once: the Kiel Canal must meet no lane, and every other passage
        // must meet at least one.
        EXPECT_EQ(s_engine->network().EdgesMeeting(ring).empty(), name.toString() == "Kiel Canal");
    }
}

// Found 2026-12: Felixstowe - Rotterdam failed with every option: Felixstowe's nearest lane is a two-point
// fragment that meets no other lane. Ports of one sea area, by their built-in positions, each find a route
// of a length a ship could sail.
TEST_F(RealNetwork, PortPairsOfOneSeaAreaEachFindARoute) {
    // Looks a port up by name. A port that is not found, or whose position is no number, gives
    // 1000, which the checks for a latitude under 91 catch; a lambda that returns a value cannot
    // use ASSERT itself.
    const auto port = [](const std::string& name) {
        std::shared_ptr<RouteEngineTable> t;
        LonLat p{1000, 1000};
        if (s_engine->OpenPortTable(&t) != 0 || t->Find(-1, column(kPortName), Variant::fromString(name)) != 0) return p;
        Variant lat, lon;
        (void)t->GetValue(column(kPortLatitude), &lat);
        (void)t->GetValue(column(kPortLongitude), &lon);
        return LonLat{lon.toDouble().value_or(1000), lat.toDouble().value_or(1000)};
    };
    struct Case {
        const char* area;
        const char* from;
        const char* to;
    };
    // Felixstowe and Rotterdam are tried both ways, since joining a stop to the network has to
    // work at the start and at the end of a leg.
    const Case cases[] = {
        {"North Sea", "Felixstowe", "Rotterdam"},      {"North Sea", "Rotterdam", "Felixstowe"},
        {"North Sea", "Felixstowe", "Hamburg"},        {"North Sea", "London Gateway", "Antwerp"},
        {"North Sea", "Bremerhaven", "Amsterdam"},     {"North Sea", "Bergen", "Rotterdam"},
        {"Channel", "Southampton", "Le Havre"},        {"Channel", "Felixstowe", "Le Havre"},
        {"Skagerrak", "Oslo", "Gothenburg"},           {"Baltic", "Gdansk", "Saint Petersburg"},
        {"Baltic", "Gothenburg", "Gdansk"},            {"Mediterranean", "Marseille", "Genoa"},
        {"Mediterranean", "Barcelona", "Piraeus"},     {"Mediterranean", "Valencia", "Istanbul"},
        {"Mediterranean", "Algeciras", "Port Said"},   {"Far East", "Hong Kong", "Shanghai"},
        {"Far East", "Busan", "Yokohama"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + ": " + c.from + " - " + c.to);
        const LonLat a = port(c.from), b = port(c.to);
        ASSERT_LT(a.lat, 91.0);
        ASSERT_LT(b.lat, 91.0);
        Leg l;
        ASSERT_EQ(leg(a, b, l), 0) << s_engine->LastLegError();
        EXPECT_TRUE(s_engine->LastLegError().empty());
        const double direct = GeodesicNm(a, b);
        // No route can be shorter than the geodesic between its ends; the small allowance is for
        // rounding.
        EXPECT_GE(l.lengthNm, direct - 1e-6);
        // The fixed 60 NM gives close ports room for the way out to the lanes and back: for 100 NM
        // direct the limit is 310 NM.
        EXPECT_LT(l.lengthNm, 2.5 * direct + 60) << "a detour no ship would sail";
    }
}

TEST_F(RealNetwork, AFailedLegSaysWhy) {
    Leg l;
    ASSERT_EQ(s_engine->SetOption(kOptionDraught, Variant::fromDouble(16.5)), 0);   // Singapore: 16 m
    EXPECT_EQ(leg(kRotterdam, kSingapore, l), com::E_FAIL);
    EXPECT_EQ(s_engine->LastLegError(), "The vessel's draught (16.5 m) is more than the port at the end of the leg takes (16.0 m).\n"
                                        "Try again with option 'Ignore Vessel Draught' active.");
    ASSERT_EQ(s_engine->SetOption(kOptionDraught, Variant::fromDouble(0)), 0);
    ASSERT_EQ(leg(kRotterdam, kSingapore, l), 0);
    // A leg that succeeds clears the reason left by the failed one.
    EXPECT_TRUE(s_engine->LastLegError().empty());
}

TEST_F(RealNetwork, DraughtAboveTheDestinationPortDepthFailsTheLeg) {
    Leg l;
    ASSERT_EQ(s_engine->SetOption(kOptionDraught, Variant::fromDouble(16.5)), 0);   // Singapore: 16 m
    EXPECT_EQ(leg(kRotterdam, kSingapore, l), com::E_FAIL);
    // Only the depth at the end of the leg counts: with the same 16.5 m the ship may leave
    // Singapore, whose depth is 16 m.
    EXPECT_EQ(leg(kSingapore, kRotterdam, l), 0);   // Rotterdam: 24 m
    ASSERT_EQ(s_engine->SetOption(kOptionDraught, Variant::fromDouble(15.0)), 0);
    EXPECT_EQ(leg(kRotterdam, kSingapore, l), 0);
}

TEST_F(RealNetwork, OptionsAreKeptAndGivenBack) {
    struct Case {
        std::int32_t code;
        Variant value;
        com::HRESULT result;
    };
    // The last two rows are refused: 2 is the code of no option, and a draught cannot be negative.
    const Case cases[] = {{kOptionInshore, Variant::fromInt32(0), 0}, {kOptionRivers, Variant::fromInt32(1), 0},
                          {kOptionDeepwater, Variant::fromInt32(1), 0}, {kOptionReserved3, Variant::fromInt32(0), 0},
                          {kOptionDraught, Variant::fromDouble(7.5), 0}, {2, Variant::fromInt32(1), com::E_INVALIDARG},
                          {kOptionDraught, Variant::fromDouble(-1), com::E_INVALIDARG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s_engine->SetOption(c.code, c.value), c.result);
        Variant back;
        // Only accepted values are read back.
        if (c.result == 0) {
            ASSERT_EQ(s_engine->GetOption(c.code, &back), 0);
            EXPECT_EQ(back, c.value);
        }
    }
    Variant v;
    EXPECT_EQ(s_engine->GetOption(2, &v), com::E_INVALIDARG);
    // Latitude 95 is out of range and is refused as an argument, before any route is looked for.
    EXPECT_EQ(s_engine->CalculateLeg(95, 0, 0, 0, &v), com::E_INVALIDARG);
    EXPECT_EQ(s_engine->CalculateLeg(0, 0, 0, 0, nullptr), com::E_POINTER);
    EXPECT_EQ(s_engine->AttachDatabase(nullptr), com::E_POINTER);
}

// Three states of one folder in turn, each with its own result: no network file, a file cut off in
// the middle, and a usable one. After either failure the caller's pointer must still be empty.
TEST(CreateRouteEngine, NeedsTheNetworkInTheProgramFolder) {
    testing::TempProgramFolder home;
    std::unique_ptr<RouteEngine> engine;
    EXPECT_EQ(CreateRouteEngine(home.path(), &engine), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(engine);
    home.writeFile(kSeaLaneNetworkFile, "{\"features\": [");
    EXPECT_EQ(CreateRouteEngine(home.path(), &engine), com::E_FAIL);
    EXPECT_FALSE(engine);
    home.writeFile(kSeaLaneNetworkFile, kLadder);
    ASSERT_EQ(CreateRouteEngine(home.path(), &engine), 0);
    Variant v;
    // Both positions lie on nodes of the network, so the missing database is the reason for the
    // refusal.
    EXPECT_EQ(engine->CalculateLeg(0, 0, 0, 10, &v), com::E_UNEXPECTED);   // no database attached yet
}

}  // namespace
}  // namespace orveld::croutes
