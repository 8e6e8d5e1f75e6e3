// Route documents: their text form, names, validation, reading and writing, and the conversion between
// stored routes and documents.
#include "LinksTestSupport.h"

#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orveld::linkstest {
namespace {

using testsupport::kNow;

// ---- text form -------------------------------------------------------------------------------------------------

TEST(RouteDocumentText, NumbersAsTheRouteFilesWriteThem) {
    // In these rows a value above 1 in size shows up to 17 significant digits, so 12.3 gives
    // 12.300000000000001, while a value below 1 shows at most 14, so 0.1 stays 0.1. Trailing zeros
    // and a bare decimal point are dropped, which turns 1.0 into 1. JSON has no NaN, so null is
    // written, and minus zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.3, "12.300000000000001"}, {1.0, "1"}, {0.1, "0.1"}, {-0.3, "-0.3"}, {59.5, "59.5"},
                 {1.5, "1.5"}, {100.0, "100"}, {0.123456789012345678, "0.12345678901235"}, {-179.99, "-179.99000000000001"},
                 {NAN, "null"}, {-0.0, "0"}, {0.0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatJsonReal(c.value), c.text);
    }
}

// Found 2026-12 by fuzzing: "-.0" was written "-0", read back as the whole number 0 and written "0".
TEST(RouteDocumentText, WrittenTextReadsBackAndWritesTheSame) {
    // The texts put a minus zero at top level, in a list and in an object. The property kept is
    // that writing, reading and writing again gives the same text; otherwise a file would change
    // each time it passed through the program.
    for (const char* text : {"-.0", "-0.0", "[-0.0, 0.0, -0]", "{\"lat\": -0.0, \"lon\": -1e-300}"}) {
        SCOPED_TRACE(text);
        Json::Value doc;
        ASSERT_TRUE(ParseJsonText(text, doc));
        const std::string written = WriteStyledJson(doc);
        // The styled text ends with a line break, so this finds a minus zero that stands alone or
        // ends a line. One inside a single-line list would show in the comparison of the two texts
        // below.
        EXPECT_EQ(written.find("-0\n"), std::string::npos) << written;
        Json::Value back;
        ASSERT_TRUE(ParseJsonText(written, back));
        EXPECT_EQ(WriteStyledJson(back), written);
    }
}

TEST(RouteDocumentText, StyledAndCompactForms) {
    // The members are set in the order b, a, list, objects, empty but come out sorted by name, as
    // jsoncpp keeps them. A list of plain values stays on one line, while a list that holds an
    // object is spread over several with three more spaces for each level.
    Json::Value doc(Json::objectValue);
    doc["b"] = 1.0;
    doc["a"] = "Pier \"3\"\\\t\x01\xE6";   // 8-bit bytes stay, controls are escaped
    doc["list"] = Json::Value(Json::arrayValue);
    doc["list"].append(1);
    doc["list"].append(true);
    // The member does not exist yet: jsoncpp creates it as null and append turns it into a list.
    doc["objects"].append(Json::Value(Json::objectValue));
    doc["objects"][0]["x"] = 2;
    doc["empty"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(WriteStyledJson(doc), "{\n"
                                    "   \"a\" : \"Pier \\\"3\\\"\\\\\\t\\u0001\xE6\",\n"
                                    "   \"b\" : 1,\n"
                                    "   \"empty\" : [],\n"
                                    "   \"list\" : [ 1, true ],\n"
                                    "   \"objects\" : [\n"
                                    "      {\n"
                                    "         \"x\" : 2\n"
                                    "      }\n"
                                    "   ]\n"
                                    "}\n");
    EXPECT_EQ(WriteCompactJson(doc), "{\"a\":\"Pier \\\"3\\\"\\\\\\t\\u0001\xE6\",\"b\":1,\"empty\":[],\"list\":[1,true],"
                                     "\"objects\":[{\"x\":2}]}");
    // Read back, the text is written the same (1 is read as a whole number, so values are compared by text).
    Json::Value back;
    ASSERT_TRUE(ParseJsonText(WriteStyledJson(doc), back));
    EXPECT_EQ(WriteStyledJson(back), WriteStyledJson(doc));
    // The quote, backslash, tab, control byte and 8-bit byte must all come back unchanged, as
    // names may hold characters outside ASCII in one byte.
    EXPECT_EQ(back["a"].asString(), doc["a"].asString());
    // A remark ahead of the document is accepted, while a text that ends in the middle is refused.
    EXPECT_TRUE(ParseJsonText("// a remark\n{\"a\": 1}", back));
    EXPECT_FALSE(ParseJsonText("{\"a\": ", back));
}

// ---- names ---------------------------------------------------------------------------------------------------------

TEST(RouteNames, CaptionsFileNamesAndStrippedIds) {
    // The file name is made from the caption, character by character. In "Harbour (7)" the space
    // and both brackets each become an underscore, which gives Harbour__7_ and then the extension.
    // Hyphen, square brackets, caret and backquote stay; the brace, the tilde and the 8-bit byte
    // are replaced. In the last row these three and the space and bracket after them make five
    // underscores in a row.
    const struct {
        std::uint32_t id;
        const char* name;
        const char* caption;
        const char* file;
    } cases[] = {{7, "Harbour", "Harbour (7)", "Harbour__7_.route"},
                 {7, "", "(7)", "_7_.route"},
                 {12, "Bergen - Oslo", "Bergen - Oslo (12)", "Bergen_-_Oslo__12_.route"},
                 {3, "a[b]^_`z{~\xE6", "a[b]^_`z{~\xE6 (3)", "a[b]^_`z_____3_.route"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::string caption;
        NydraManager::FormatRouteCaption(c.id, c.name, caption);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(NydraManager::MakeRouteFileName(caption), c.file);
    }
    // The number in brackets is cut off at the end of the caption, together with the blanks around
    // the name. In "A (1) B (22)" the inner bracket therefore stays. Empty brackets, a letter
    // before the digit or a missing opening bracket leave the text as it is, and a caption that is
    // nothing but an id becomes empty.
    const struct {
        const char* caption;
        const char* stripped;
    } strips[] = {{"Harbour (7)", "Harbour"}, {" Harbour  (7) ", "Harbour"}, {"Harbour (-1)", "Harbour (-1)"},
                  {"Harbour (x7)", "Harbour (x7)"}, {"Harbour ()", "Harbour ()"}, {"Harbour", "Harbour"},
                  {"A (1) B (22)", "A (1) B"}, {"(7)", ""}, {"Harbour 7)", "Harbour 7)"}, {"Route (-4)", "Route"}};
    for (const auto& s : strips) {
        SCOPED_TRACE(s.caption);
        EXPECT_EQ(NydraManager::StripRouteId(s.caption), s.stripped);
    }
}

// ---- validation ----------------------------------------------------------------------------------------------------

class RouteFiles : public LinkFixture {};

TEST_F(RouteFiles, EveryValidationTextInItsOrder) {
    // Each row gets a fresh document, so one row's edit can't reach the next. The helpers below
    // return references into it, and the edits change it in place.
    const auto base = [] { return routeDocument("Harbour (7)", {{59.0, 10.5}, {59.1, 10.6}}); };
    const auto wp = [](Json::Value& d) -> Json::Value& { return d["routes"][0]["waypoints"][1]; };
    // Creates one valid event mark on first use and returns the same one afterwards. The base
    // document has no marks, so rows that don't call this are checked without any.
    const auto mark = [](Json::Value& d) -> Json::Value& {
        Json::Value& m = d["routes"][0]["event marks"];
        if (m.empty()) {
            Json::Value one(Json::objectValue);
            one["latitude"] = 1.0;
            one["longitude"] = 2.0;
            m.append(one);
        }
        return m[0];
    };
    using Edit = std::function<void(Json::Value&)>;
    // Each edit breaks one thing in a valid document, and the text names the first fault found.
    // The version must be the number 1, where 1.0 will do but "1" and true won't. Latitudes end at
    // 90 and longitudes at 180 either way. Optional members may be missing, and a null port
    // deviation passes as missing, but a value of the wrong type is refused.
    const struct {
        const char* text;   // "" valid
        Edit edit;
    } cases[] = {
        {"", [](Json::Value&) {}},
        {"", [](Json::Value& d) { d["format_version"] = 1.0; }},
        {"Unknown or missing route format name", [](Json::Value& d) { d["format_name"] = "Davodo Route format"; }},
        {"Unknown or missing route format name", [](Json::Value& d) { d.removeMember("format_name"); }},
        {"Unknown or missing route format version", [](Json::Value& d) { d["format_version"] = 2; }},
        {"Unknown or missing route format version", [](Json::Value& d) { d["format_version"] = "1"; }},
        {"Unknown or missing route format version", [](Json::Value& d) { d["format_version"] = true; }},
        {"Empty or missing routes list", [](Json::Value& d) { d["routes"] = Json::Value(Json::arrayValue); }},
        {"Empty or missing routes list", [](Json::Value& d) { d["routes"] = Json::Value(Json::objectValue); }},
        {"Empty or missing route name", [](Json::Value& d) { d["routes"][0]["route_name"] = ""; }},
        {"Empty or missing route name", [](Json::Value& d) { d["routes"][0]["route_name"] = 7; }},
        {"Empty or missing waypoints list", [](Json::Value& d) { d["routes"][0]["waypoints"] = Json::Value(Json::arrayValue); }},
        {"Missing or illegal waypoint latitude value", [&](Json::Value& d) { wp(d)["latitude"] = 95; }},
        {"Missing or illegal waypoint latitude value", [&](Json::Value& d) { wp(d).removeMember("latitude"); }},
        {"", [&](Json::Value& d) { wp(d)["latitude"] = 35, wp(d)["longitude"] = 120; }},
        {"Missing or illegal waypoint longitude value", [&](Json::Value& d) { wp(d)["longitude"] = -180.5; }},
        {"Illegal waypoint name value", [&](Json::Value& d) { wp(d)["name"] = 3; }},
        {"", [&](Json::Value& d) { wp(d).removeMember("name"); }},
        {"Illegal waypoint rhumbline value", [&](Json::Value& d) { wp(d)["rhumbline"] = 1; }},
        {"Illegal waypoint speed value", [&](Json::Value& d) { wp(d)["planned_speed"] = "12"; }},
        {"Illegal waypoint turn radius value", [&](Json::Value& d) { wp(d)["radius_of_turn"] = false; }},
        {"Illegal waypoint starboard deviation value", [&](Json::Value& d) { wp(d)["starboard_deviation"] = "x"; }},
        {"Illegal waypoint port deviation value", [&](Json::Value& d) { wp(d)["port_deviation"] = Json::Value(Json::arrayValue); }},
        {"", [&](Json::Value& d) { wp(d)["port_deviation"] = Json::Value(); }},
        {"Missing or illegal event mark latitude value", [&](Json::Value& d) { mark(d)["latitude"] = -91; }},
        {"Missing or illegal event mark longitude value", [&](Json::Value& d) { mark(d)["longitude"] = "5"; }},
        {"Illegal event mark description value", [&](Json::Value& d) { mark(d)["description"] = 1; }},
        {"Illegal event mark distance value", [&](Json::Value& d) { mark(d)["distance"] = "far"; }},
        {"Illegal event mark time value", [&](Json::Value& d) { mark(d)["time"] = true; }},
        {"", [&](Json::Value& d) { mark(d)["description"] = "Pilot", mark(d)["time"] = 3.5; }},
        {"", [](Json::Value& d) { d["routes"][0]["event marks"] = " "; }},   // not a list: not looked at
        // The waypoint's fault is reported although an event mark is bad too.
        {"Illegal waypoint name value", [&](Json::Value& d) { mark(d)["latitude"] = 99, wp(d)["name"] = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Json::Value doc = base();
        c.edit(doc);
        link->SetRouteLibrary(library.string());
        (void)link->TakeLastError();
        // A text left by an earlier failure plays no part.
        std::string unused;
        (void)link->GetRouteCaption(999, unused);
        // An empty text in the table means that the document must pass. For those rows the result
        // alone is checked, not the error text.
        EXPECT_EQ(link->ValidateRouteJson(doc), c.text[0] == '\0');
        if (c.text[0] != '\0') {
            EXPECT_EQ(link->TakeLastError(), c.text);
        }
    }
    // A top-level value that is no object fails without a text of its own.
    (void)link->TakeLastError();
    EXPECT_FALSE(link->ValidateRouteJson(Json::Value(Json::arrayValue)));
    // TakeLastError also empties the stored text, so the call before the validation makes sure
    // that nothing older is seen here.
    EXPECT_EQ(link->TakeLastError(), "");
}

TEST_F(RouteFiles, ReadingAndWritingFiles) {
    Json::Value doc;
    // The table holds paths, not contents, so it may be built before the files are written below.
    // A folder counts as a file not found, not as a format fault.
    const struct {
        const char* what;
        std::string path;
        const char* text;
    } reads[] = {{"missing", libraryFile("None.route"), "Ridezevuzu route file not found"},
                 {"a folder", library.string(), "Ridezevuzu route file not found"},
                 {"not JSON", libraryFile("Bad.route"), "Ridezevuzu route file invalid format"},
                 {"nested too deep", libraryFile("Deep.route"), "Ridezevuzu route file invalid format"}};
    home.writeFile("library/Bad.route", "{\"format_name\": ");
    // The 300 brackets are closed properly, so the text is well-formed JSON and the depth alone is
    // the reason for refusing it.
    home.writeFile("library/Deep.route", std::string(300, '[') + "{\"format_name\": 1}" + std::string(300, ']'));
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(link->LoadRouteFile(r.path, doc));
        EXPECT_EQ(link->TakeLastError(), r.text);
        // A failed load hands back a null document, so a caller can't go on with half-read
        // content.
        EXPECT_TRUE(doc.isNull());
    }
    // All positions have a fraction. A whole degree such as 59.0 would be written as 59 and read
    // back as an integer, which jsoncpp does not treat as equal to the double.
    const Json::Value written = routeDocument("Harbour (7)", {{59.5, 10.25}, {59.6, 10.75}});
    ASSERT_TRUE(link->WriteRouteFile(written, libraryFile("Harbour__7_.route"), kNow - 100));
    // The time passed in becomes the file's time, which is what import and export compare later.
    // Where std::nullopt is passed below, no time is prescribed.
    EXPECT_EQ(timeOf("Harbour__7_.route"), kNow - 100);
    ASSERT_TRUE(link->LoadRouteFile(libraryFile("Harbour__7_.route"), doc));
    EXPECT_EQ(doc, written);
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"Bad.route", "Deep.route", "Harbour__7_.route"}));   // no temporary file left

    // A write that cannot finish leaves the old file and says so.
    os::setWriteHookForTesting([](const char* step, const std::filesystem::path&) { return std::string(step) != "rename"; });
    EXPECT_FALSE(link->WriteRouteFile(routeDocument("Other", {{1, 1}, {2, 2}}), libraryFile("Harbour__7_.route"), std::nullopt));
    EXPECT_EQ(link->TakeLastError(), "Failed to write Ridezevuzu route file");
    // The hook is not tied to the link or the fixture and would stay on for later tests. The
    // checks above are EXPECT, not ASSERT, so this line is reached even when they fail.
    os::setWriteHookForTesting(nullptr);
    ASSERT_TRUE(link->LoadRouteFile(libraryFile("Harbour__7_.route"), doc));
    EXPECT_EQ(doc, written);

    link->SetRouteLibrary((home.path() / "gone").string());
    // The write is given a full path, yet it fails because the library folder set on the link does
    // not exist.
    EXPECT_FALSE(link->WriteRouteFile(written, libraryFile("X.route"), std::nullopt));
    EXPECT_EQ(link->TakeLastError(), "Cannot find the RidEzevuzu route library");
    std::string path;
    // With true the full path is wanted, which needs an existing library. With false the bare file
    // name is enough and the call succeeds without one.
    EXPECT_FALSE(link->GetRouteFilePath(7, "Harbour", path, true));
    EXPECT_EQ(link->TakeLastError(), "Cannot find the RidEzevuzu route library");
    EXPECT_TRUE(link->GetRouteFilePath(7, "Harbour", path, false));
    EXPECT_EQ(path, "Harbour__7_.route");
    link->SetRouteLibrary(library.string());
    EXPECT_TRUE(link->GetRouteFilePathFromJson(written, path, true));
    EXPECT_EQ(path, libraryFile("Harbour__7_.route"));
    Json::Value nameless = written;
    nameless["routes"][0]["route_name"] = "";
    // The file name comes from the route name in the document, so without a name there is no path
    // to build.
    EXPECT_FALSE(link->GetRouteFilePathFromJson(nameless, path, true));
    EXPECT_EQ(link->TakeLastError(), "Empty or missing route name");
}

// Compares a whole exported file with a stored one, byte by byte, so member order, spacing and
// number format count as well as the values. The route name in the file carries the id, so the
// expected file also relies on the id that the first route in a fresh database gets.
TEST_F(RouteFiles, BasicFormFileEqualsTheExpectedFile) {
    Json::Value doc = routeDocument("Bergen - Oslo", {{60.393, 5.3241}, {59.5, 4.75}, {58.9, 9.2}});
    doc["routes"][0]["waypoints"][0]["name"] = "Pier 3;Berth 5";
    doc["routes"][0]["waypoints"][1]["planned_speed"] = 12.3;
    doc["routes"][0]["waypoints"][2]["rhumbline"] = false;
    doc["routes"][0]["std_speed"] = 12.5;
    doc["routes"][0]["std_radius_of_turn"] = 0.3;
    doc["routes"][0]["std_deviation"] = 0.2;
    const std::uint32_t id = store(doc, kNow);
    ASSERT_TRUE(link->WriteRouteToRidEzevuzu(id, kNow)) << link->TakeLastError();
    const std::string file = "Bergen_-_Oslo__" + std::to_string(id) + "_.route";
    std::string expected;
    ASSERT_TRUE(os::readWholeFile(std::filesystem::path(ORVELD_LINKS_TESTDATA) / "basic_route.route.expected", expected));
    EXPECT_EQ(readLibraryFile(file), expected);
    EXPECT_EQ(timeOf(file), kNow);
}

// ---- conversion ----------------------------------------------------------------------------------------------------

TEST_F(RouteFiles, StoringRefusesWhatIsNoRouteAndKeepsAtMost500Waypoints) {
    GeoPoint lo, hi;
    // Each call breaks a single rule, so the text can be tied to its cause: too few waypoints, id
    // 0, a fault found by the validation with a prefix in front, and a database that isn't ready.
    EXPECT_FALSE(link->StoreRouteFromJson(routeDocument("One", {{1, 1}}), 5, kNow, lo, hi));
    EXPECT_EQ(link->TakeLastError(), "Cannot save a route with less than 2 waypoints.");
    EXPECT_FALSE(link->StoreRouteFromJson(routeDocument("Zero", {{1, 1}, {2, 2}}), 0, kNow, lo, hi));
    EXPECT_EQ(link->TakeLastError(), "Cannot save to route id 0.");
    Json::Value bad = routeDocument("Bad", {{1, 1}, {2, 2}});
    bad["routes"][0]["waypoints"][1]["latitude"] = 91;
    EXPECT_FALSE(link->StoreRouteFromJson(bad, 5, kNow, lo, hi));
    EXPECT_EQ(link->TakeLastError(), "Error in route to save: Missing or illegal waypoint latitude value");
    host.databaseReady = false;
    EXPECT_FALSE(link->StoreRouteFromJson(routeDocument("No db", {{1, 1}, {2, 2}}), 5, kNow, lo, hi));
    EXPECT_EQ(link->TakeLastError(), "Database interface is uninitialized");
    // Switched back on because the rest of the test stores a real route.
    host.databaseReady = true;

    std::vector<std::pair<double, double>> many;
    // The latitude grows by 0.01 degree for each point and the longitude swings between 3.00 and
    // 3.01. The last of the 500 points kept has i = 499 and so lies at 50 + 4.99 = 54.99, which
    // shows that the end of the list is cut off and not the start.
    for (int i = 0; i < 600; ++i) many.emplace_back(50.0 + i * 0.01, 3.0 + (i % 2) * 0.01);
    const std::uint32_t id = store(routeDocument("Many", many));
    // Storing a longer route succeeds and drops the rest without an error. The limit matters to
    // other code, as a point with sequence 501 is no longer taken for a waypoint.
    EXPECT_EQ(countPoints(id), 500);
    Json::Value back;
    ASSERT_TRUE(link->RouteToJson(id, back, false));
    EXPECT_EQ(back["routes"][0]["waypoints"].size(), 500u);
    // Positions come back within the stored unit (well under a metre).
    EXPECT_NEAR(back["routes"][0]["waypoints"][499]["latitude"].asDouble(), 54.99, 1e-5);
    GeoPoint min, max;
    // The extent covers the stored points alone: had the dropped ones been counted, the upper
    // latitude would be 55.99.
    ASSERT_TRUE(link->GetStoredRouteExtent(id, min, max));
    EXPECT_NEAR(nrm2deg(min.y), 50.0, 1e-5);
    EXPECT_NEAR(nrm2deg(max.y), 54.99, 1e-5);
    EXPECT_NEAR(nrm2deg(max.x), 3.01, 1e-5);
}

TEST_F(RouteFiles, StandardValuesAreTheMostFrequentAndHeldWithinLimits) {
    // In the first row 10 and 12 both occur twice, and 10 wins. In the second 60 is the most
    // frequent, but the result is held at 50. In the last 8.26 rounds to 8.3, so the two speeds
    // agree to a tenth and the standard is 8.3.
    const struct {
        std::vector<double> speeds;
        double stdSpeed;
    } cases[] = {{{10, 10, 12, 12}, 10}, {{60, 60, 12}, 50}, {{12, 14, 14}, 14}, {{8.26, 8.3}, 8.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stdSpeed);
        // All points share one position, as the standard values depend on the waypoints'
        // attributes and not on where they lie.
        std::vector<std::pair<double, double>> points(c.speeds.size(), {1, 1});
        Json::Value doc = routeDocument("S", points);
        for (std::size_t i = 0; i < c.speeds.size(); ++i) doc["routes"][0]["waypoints"][static_cast<int>(i)]["planned_speed"] = c.speeds[i];
        doc["routes"][0]["waypoints"][0]["radius_of_turn"] = 2.5;   // one of several: not the winner
        // The results are written into the route of the document that was passed in, and not
        // returned separately.
        ASSERT_TRUE(link->ComputeStandardValues(doc));
        EXPECT_DOUBLE_EQ(doc["routes"][0]["std_speed"].asDouble(), c.stdSpeed);
        EXPECT_DOUBLE_EQ(doc["routes"][0]["std_radius_of_turn"].asDouble(), c.speeds.size() > 2 ? 0.3 : 0.3);
        EXPECT_DOUBLE_EQ(doc["routes"][0]["std_deviation"].asDouble(), 0.2);
    }
    Json::Value wide = routeDocument("W", {{1, 1}, {2, 2}});
    // Radius and deviations are the same on both waypoints, so there is no doubt about the most
    // frequent value. What is tested is the upper limit: 3.0, 5.0 and 4.0 all end at 1.0.
    for (Json::Value& w : wide["routes"][0]["waypoints"]) w["radius_of_turn"] = 3.0, w["port_deviation"] = 5.0, w["starboard_deviation"] = 4.0;
    ASSERT_TRUE(link->ComputeStandardValues(wide));
    EXPECT_DOUBLE_EQ(wide["routes"][0]["std_radius_of_turn"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(wide["routes"][0]["std_deviation"].asDouble(), 1.0);
}

TEST_F(RouteFiles, WaypointValuesRoundTripThroughTheDatabase) {
    // 200 NM and 400 NM north along a meridian.
    Json::Value doc = routeDocument("Legs", {{10.0, 5.0}, {13.3322, 5.0}, {13.5, 5.0}, {20.1644, 5.0}, {20.2, 5.0}});
    Json::Value& wps = doc["routes"][0]["waypoints"];
    // The leg's kind belongs to the waypoint where the leg starts, so these two entries mark the
    // long legs. In the database they are records 1 and 3.
    for (int k : {0, 2}) wps[k]["rhumbline"] = false;
    wps[1]["name"] = "Pier 3;Berth 5";
    wps[1]["planned_speed"] = 12.5;   // the standard speed: stored as 0, read back as the standard
    wps[2]["planned_speed"] = 9.0;
    wps[3]["starboard_deviation"] = 0.4;
    wps[3]["port_deviation"] = 0.35;  // the smaller counts
    doc["routes"][0]["std_speed"] = 12.5;
    doc["routes"][0]["std_radius_of_turn"] = 0.3;
    doc["routes"][0]["std_deviation"] = 0.2;
    const std::uint32_t id = store(doc);
    UserPointRecord p;
    ASSERT_TRUE(service.ReadPointRecord(id, 2, p));
    // A speed equal to the route's standard is stored as 0 and looked up again when read. A
    // maintainer must not take the 0 for a standstill.
    EXPECT_EQ(p.legSpeed(), 0);
    EXPECT_EQ(p.legKind(), 0);
    ASSERT_TRUE(service.ReadPointRecord(id, 1, p));
    EXPECT_EQ(p.legKind(), 0);   // a great circle of 200 NM is sailed as a rhumb line
    // The standard speed is kept in the point records too, in tenths of a knot.
    EXPECT_EQ(p.defaultSpeed(), 125);
    ASSERT_TRUE(service.ReadPointRecord(id, 3, p));
    EXPECT_EQ(p.legKind(), 1);   // 400 NM stays a great circle
    std::string text;
    ASSERT_TRUE(service.ReadInfoText(id, 2, text));
    // A semicolon in a waypoint name stands for a line break in the stored text, and reading turns
    // it back into a semicolon.
    EXPECT_EQ(text, "Pier 3\r\nBerth 5");

    Json::Value back;
    ASSERT_TRUE(link->RouteToJson(id, back, false));
    const Json::Value& b = back["routes"][0]["waypoints"];
    EXPECT_EQ(back["routes"][0]["route_name"].asString(), "Legs (" + std::to_string(id) + ")");
    EXPECT_TRUE(b[0]["rhumbline"].asBool());
    EXPECT_FALSE(b[2]["rhumbline"].asBool());
    EXPECT_EQ(b[1]["name"].asString(), "Pier 3;Berth 5");
    EXPECT_DOUBLE_EQ(b[1]["planned_speed"].asDouble(), 12.5);
    EXPECT_DOUBLE_EQ(b[2]["planned_speed"].asDouble(), 9.0);
    // The stored route has one deviation for both sides. From 0.4 and 0.35 the smaller is kept, so
    // starboard comes back as 0.35 as well, and the corridor is not wider than either side
    // allowed.
    EXPECT_DOUBLE_EQ(b[3]["starboard_deviation"].asDouble(), 0.35);
    EXPECT_DOUBLE_EQ(b[3]["port_deviation"].asDouble(), 0.35);
    EXPECT_DOUBLE_EQ(b[0]["radius_of_turn"].asDouble(), 0.3);
    EXPECT_FALSE(back["routes"][0].isMember("std_speed"));   // the basic form
}

TEST_F(RouteFiles, InfoTextsGiveMarkersScaleAndName) {
    const std::uint32_t id = store(routeDocument("Texts", {{59, 10}, {59.1, 10.1}, {59.2, 10.2}}));
    // The text of a first waypoint holds marker lines in braces, then an optional scale and then
    // the name. Reading takes these apart into separate members, and what remains becomes the
    // waypoint's name.
    ASSERT_TRUE(service.WriteInfoText(id, 1, "{FR}Bergen\r\n{TO}Oslo\r\n{IM}pic.jpg\r\nScale 1:25000 Harbour"));
    ASSERT_TRUE(service.WriteInfoText(id, 2, "{FR}not here\r\nScale 1:500 Harbour"));
    // The word for the scale may be in small letters, and the blanks after the number are skipped.
    ASSERT_TRUE(service.WriteInfoText(id, 3, "scale 1:40000   Quay 2\r\nEast side"));
    Json::Value full, basic;
    ASSERT_TRUE(link->RouteToJson(id, full, true));
    ASSERT_TRUE(link->RouteToJson(id, basic, false));
    const Json::Value& route = full["routes"][0];
    EXPECT_EQ(route["text_from"].asString(), "Bergen");
    EXPECT_EQ(route["text_to"].asString(), "Oslo");
    // A marker that isn't in the text gives no member at all, rather than an empty one.
    EXPECT_FALSE(route.isMember("text_owner"));
    EXPECT_EQ(route["route_id"].asUInt(), id);
    const Json::Value& w = route["waypoints"];
    EXPECT_EQ(w[0]["image"].asString(), "pic.jpg");
    EXPECT_EQ(w[0]["scale_change"].asInt(), 25000);
    EXPECT_EQ(w[0]["name"].asString(), "Harbour");
    // Only the first waypoint's route markers count: on the second the marker stays part of the text.
    EXPECT_FALSE(w[1].isMember("scale_change"));
    // The marker stays at the front of this text, so the scale is not at its start and is not
    // recognised either. Both lines end up in the name, joined by a semicolon.
    EXPECT_EQ(w[1]["name"].asString(), "{FR}not here;Scale 1:500 Harbour");
    EXPECT_EQ(w[2]["scale_change"].asInt(), 40000);
    EXPECT_EQ(w[2]["name"].asString(), "Quay 2;East side");
    EXPECT_FALSE(basic["routes"][0]["waypoints"][0].isMember("scale_change"));
    // The basic form leaves out the scale but still removes it from the name, so the planner sees
    // the plain "Harbour".
    EXPECT_EQ(basic["routes"][0]["waypoints"][0]["name"].asString(), "Harbour");

    // Now the scale is at the start and is cut from the name, but 500 is not taken over as a scale
    // change, unlike 25000 and 40000.
    ASSERT_TRUE(service.WriteInfoText(id, 2, "Scale 1:500 Harbour"));
    ASSERT_TRUE(link->RouteToJson(id, full, true));
    EXPECT_FALSE(full["routes"][0]["waypoints"][1].isMember("scale_change"));
    EXPECT_EQ(full["routes"][0]["waypoints"][1]["name"].asString(), "Harbour");

    // Stored again, the full form writes the same texts.
    const std::uint32_t again = service.AllocateObjectId(kObjectRoute);
    GeoPoint lo, hi;
    full["routes"][0]["waypoints"][0]["latitude"] = 58.0;   // another start position
    // The document still carries the first route's id, but the id argument decides where it is
    // stored. The start was moved because a second route at the same start would be shifted by one
    // unit.
    ASSERT_TRUE(link->StoreRouteFromJson(full, again, kNow, lo, hi));
    std::string text;
    ASSERT_TRUE(service.ReadInfoText(again, 1, text));
    // The texts are written in a fixed order: from, to, image, scale, name. Reading and storing an
    // unchanged route therefore does not alter them.
    EXPECT_EQ(text, "{FR}Bergen\r\n{TO}Oslo\r\n{IM}pic.jpg\r\nScale 1:25000 Harbour");
}

// Two routes may not share their first position, so the later one gives way. Only its longitude
// changes, and by a single stored unit, while the earlier route is left as it was.
TEST_F(RouteFiles, SecondRouteAtTheSameStartIsMovedOneUnitEast) {
    const std::uint32_t a = store(routeDocument("A", {{59, 10}, {59.1, 10.1}}));
    const std::uint32_t b = store(routeDocument("B", {{59, 10}, {59.2, 10.2}}));
    UserObjectRecord ra, rb;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectRoute, a, ra));
    ASSERT_TRUE(service.ReadObjectRecord(kObjectRoute, b, rb));
    EXPECT_EQ(rb.firstLongitude(), ra.firstLongitude() + 1);
    EXPECT_EQ(rb.firstLatitude(), ra.firstLatitude());
    EXPECT_EQ(rb.name(), "B");
}

TEST_F(RouteFiles, MergeKeepsOwnAttributesOfWaypointsWithinOneMetre) {
    Json::Value doc = routeDocument("Own", {{59.0, 10.0}, {59.1, 10.1}, {59.2, 10.2}});
    doc["routes"][0]["text_owner"] = "Mate";
    Json::Value& w = doc["routes"][0]["waypoints"];
    // Each waypoint gets values of its own, p0 to p2 and 10 to 12, so an attribute that landed on
    // the wrong waypoint would be noticed.
    for (int k = 0; k < 3; ++k) w[k]["image"] = "p" + std::to_string(k), w[k]["stop_duration"] = 10 + k, w[k]["safety_flags"] = 3;
    w[1]["wp_alarm_type"] = 2;
    w[1]["wp_alarm_value"] = 40000;
    Json::Value line(Json::objectValue);
    line["start_latitude"] = 59.05, line["start_longitude"] = 10.0, line["stop_latitude"] = 59.05, line["stop_longitude"] = 10.1;
    line["bearing"] = 45, line["distance"] = 0.25;
    w[0]["index_lines"].append(line);
    const std::uint32_t id = store(doc);
    Json::Value source;
    // The source for the merge is read back from the database in its full form, as the basic form
    // leaves out such attributes. The index line has to survive this step too.
    ASSERT_TRUE(link->RouteToJson(id, source, true));
    EXPECT_EQ(source["routes"][0]["waypoints"][0]["index_lines"][0]["bearing"].asInt(), 45);
    EXPECT_DOUBLE_EQ(source["routes"][0]["waypoints"][0]["index_lines"][0]["distance"].asDouble(), 0.25);

    // A nautical mile is 1852 m and a minute of latitude, so a metre is about 0.000009 degrees.
    // Half a metre counts as the same waypoint and two metres count as moved.
    const double metre = 1.0 / 1852.0 / 60.0;   // degrees of latitude
    const struct {
        double shift;
        bool kept;
    } cases[] = {{0.5 * metre, true}, {2.0 * metre, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        // The target comes without any attributes of its own, so whatever is found there after the
        // merge was copied from the source. Only the middle waypoint is shifted.
        Json::Value target = routeDocument("Own (" + std::to_string(id) + ")", {{59.0, 10.0}, {59.1 + c.shift, 10.1}, {59.2, 10.2}});
        ASSERT_TRUE(link->MergeLocalAttributes(target, source));
        const Json::Value& t = target["routes"][0]["waypoints"];
        // Attributes of the route as a whole are copied in both cases, whether or not a waypoint
        // moved.
        EXPECT_EQ(target["routes"][0]["text_owner"].asString(), "Mate");
        EXPECT_EQ(t[0]["image"].asString(), "p0");
        // The membership test comes first so that a missing member and a null one both count as
        // not kept.
        EXPECT_EQ(t[1].isMember("image") && t[1]["image"].isString(), c.kept);
        EXPECT_EQ(t[1]["wp_alarm_value"].asInt() == 40000, c.kept);
        // The index line's leg ends at waypoint 1: it follows only when that waypoint stayed too.
        EXPECT_EQ(t[0]["index_lines"].size() == 1, c.kept);
        // The last waypoint keeps its values although the one before it moved: each waypoint is
        // matched by its own position.
        EXPECT_EQ(t[2]["stop_duration"].asInt(), 12);
        // No member of this name may be left in the merged document, which is meant to be a plain
        // route document.
        for (const Json::Value& x : t) EXPECT_FALSE(x.isMember("filled"));
    }
    Json::Value broken = routeDocument("X", {{1, 1}, {2, 2}});
    broken["format_version"] = 3;
    // Both documents are validated before anything is merged, and the prefix tells which of them
    // was at fault. The same broken document is used first as target and then as source.
    EXPECT_FALSE(link->MergeLocalAttributes(broken, source));
    EXPECT_EQ(link->TakeLastError(), "Error in target route: Unknown or missing route format version");
    Json::Value target = routeDocument("X", {{1, 1}, {2, 2}});
    EXPECT_FALSE(link->MergeLocalAttributes(target, broken));
    EXPECT_EQ(link->TakeLastError(), "Error in source route: Unknown or missing route format version");
}

TEST_F(RouteFiles, MissingRoutesAndPoints) {
    Json::Value doc;
    // The test builds route 42 up step by step, and each step reaches the next failure: no object
    // record, a record without points, and points of which none is a waypoint.
    EXPECT_FALSE(link->RouteToJson(42, doc, false));
    EXPECT_EQ(link->TakeLastError(), "Could not find the specified route");
    UserObjectRecord r;
    r.setKind(kObjectRoute);
    r.setId(42);
    // AddObjectRecord reports success with 0, unlike the calls here that return true.
    ASSERT_EQ(service.AddObjectRecord(r, true), 0);
    EXPECT_FALSE(link->RouteToJson(42, doc, false));
    EXPECT_EQ(link->TakeLastError(), "Could not find route data");
    UserPointRecord extra;
    extra.setOwner(42);
    extra.setSequence(501);   // a critical point, no waypoint
    ASSERT_TRUE(service.SavePointRecord(extra));
    EXPECT_FALSE(link->RouteToJson(42, doc, false));
    EXPECT_EQ(link->TakeLastError(), "No waypoints found for route");
    std::string caption;
    // The caption needs the object record alone, so it can be had for a route that can't be
    // converted. The record has no name, which leaves the id in brackets.
    EXPECT_TRUE(link->GetRouteCaption(42, caption));
    EXPECT_EQ(caption, "(42)");
    EXPECT_FALSE(link->GetRouteCaption(43, caption));
    EXPECT_EQ(link->TakeLastError(), "Could not find the specified route");
}

}  // namespace
}  // namespace orveld::linkstest
