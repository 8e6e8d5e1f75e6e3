// The RidEzevuzu link: locating the program, the export and import of route files against a route library
// in a temporary folder, and the active-route messages with a RidEzevuzu window of the test's own.
#include "LinksTestSupport.h"

#include "testing/PeerWindow.h"
#include "testing/WholeMinutePositions.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace orveld::linkstest {
namespace {

using testsupport::kNow;

// The planner is known to the link by this pair of class and title. PeerWindow shows it as a real
// window and fromPlanner claims it as a sender, so both must use the same two values.
constexpr const char* kPlannerClass = "C:\\Davodo\\ridezevuzu.exe";
constexpr const char* kPlannerTitle = "Route library - RidEzevuzu";

class NydraLink : public LinkFixture {
protected:
    // The last argument false asks for the file name alone, without the library folder in front,
    // as the tests compare it with the names that libraryFiles lists.
    std::string fileOf(std::uint32_t id, const std::string& name) {
        std::string file;
        (void)link->GetRouteFilePath(id, name, file, false);
        return file;
    }
    // The message RidEzevuzu would send, from its window.
    bool receive(const std::string& text, const os::CopyDataSender& from) {
        return link->HandleCopyData(kActiveRoutesMessageId, text, from);
    }
    // The leading true marks the sender's identity as proven. The same class and title with false
    // there must be refused.
    os::CopyDataSender fromPlanner() const { return {true, {kPlannerClass, kPlannerTitle}}; }
    // The caption is pasted into the JSON text without escaping, so it must not hold quotes or
    // backslashes.
    static std::string activeMessage(const std::string& first) {
        return "{\"format_name\":\"External app communication\",\"format_version\":1,\"route_planning\":"
               "{\"active_routes\":[\"" + first + "\"]}}";
    }
};

TEST_F(NydraLink, ProgramAndLibraryComeFromTheSettings) {
    EXPECT_TRUE(link->Present());
    EXPECT_EQ(link->programPath(), program.string());
    // Without the program file the link is not present and has no library.
    home.writeFile("Mirrow.ini", "[Options]\r\nridezevuzu_program=" + (home.path() / "none").string() + "\r\n");
    // A second manager is built after the settings file has changed, so it starts from the new
    // path, while the fixture's link was made with the working one.
    NydraManager absent(host);
    EXPECT_FALSE(absent.Present());
    // An absent program gives an empty library path. Export and switch then both fail with the
    // same text, and TakeLastError is called after each so that the second check can't pass on the
    // first one's message.
    EXPECT_EQ(absent.RouteLibrary(), "");
    EXPECT_FALSE(absent.ExportRoutesToRidEzevuzu());
    EXPECT_EQ(absent.TakeLastError(), "RidEzevuzu is not present on the system");
    EXPECT_FALSE(absent.SwitchToRidEzevuzu());
    EXPECT_EQ(absent.TakeLastError(), "RidEzevuzu is not present on the system");
    home.writeFile("Mirrow.ini", "");
    // With no entry in the settings the built-in program path applies.
    EXPECT_EQ(NydraManager(host).programPath(), kDefaultRidEzevuzuProgram);
}

// The export compares the route's time with the file's time. With the route at kNow, a file at
// kNow - 3 is left alone, and one at kNow - 5 is overwritten, so a difference of exactly five
// seconds already counts.
TEST_F(NydraLink, ExportWritesRoutesThatAreFiveSecondsNewerThanTheirFiles) {
    const std::uint32_t id = store(routeDocument("Harbour", {{59, 10}, {59.1, 10.1}}), kNow);
    const std::string file = fileOf(id, "Harbour");
    EXPECT_EQ(file, "Harbour__" + std::to_string(id) + "_.route");
    // The content is deliberately no route document: unchanged text proves that the file was
    // skipped, and a file that loads as JSON later proves that it was written.
    writeLibraryFile(file, "as RidEzevuzu left it", kNow - 3);
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu()) << link->TakeLastError();
    EXPECT_EQ(readLibraryFile(file), "as RidEzevuzu left it");   // 3 s newer: not written
    setTime(file, kNow - 5);
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu()) << link->TakeLastError();
    Json::Value doc;
    ASSERT_TRUE(link->LoadRouteFile(libraryFile(file), doc));
    EXPECT_EQ(doc["routes"][0]["route_name"].asString(), "Harbour (" + std::to_string(id) + ")");
    // The written file takes the route's time, not the time of writing. Otherwise the two would
    // differ at once, and the next comparison would see a change that nobody made.
    EXPECT_EQ(timeOf(file), kNow);
    EXPECT_EQ(link->ExportedFiles(), std::set<std::string>{file});
}

// The first export notes the file it writes in ExportedFiles. Once the route is gone, the second
// export removes that file because it is in the set; Foo.route is not in it and stays.
TEST_F(NydraLink, ExportDeletesOnlyFilesItWroteItself) {
    const std::uint32_t id = store(routeDocument("Kept", {{59, 10}, {59.1, 10.1}}));
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    // The route goes from the database; RidEzevuzu makes a route of its own meanwhile.
    service.DeleteUserObject(kObjectRoute, id);
    writeLibraryFile("Foo.route", WriteStyledJson(routeDocument("Foo", {{1, 1}, {2, 2}})), kNow);
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    EXPECT_EQ(libraryFiles(), std::vector<std::string>{"Foo.route"});   // the peer's file waits for the import
    EXPECT_TRUE(link->ExportedFiles().empty());
}

TEST_F(NydraLink, ImportTakesANewFileInAndRenamesItAfterItsNewId) {
    Json::Value peer = routeDocument("Foo", {{59, 10}, {59.1, 10.1}, {59.2, 10.3}});
    peer["routes"][0]["waypoints"][1]["name"] = "Buoy";
    peer["routes"][0]["waypoints"][1]["planned_speed"] = 8.0;
    writeLibraryFile("Foo.route", WriteStyledJson(peer), kNow - 60);
    // The first argument goes in and out: it enters as the caption the planner named and comes
    // back as the caption under which the route was stored.
    std::string first = "Foo", second;
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second)) << link->TakeLastError();
    const std::vector<UserObjectRecord> routes = service.ObjectsOfKind(kObjectRoute);
    ASSERT_EQ(routes.size(), 1u);
    const std::uint32_t id = routes[0].id();
    const std::string caption = "Foo (" + std::to_string(id) + ")";
    EXPECT_EQ(first, caption);   // the active caption follows the new route
    EXPECT_EQ(routes[0].name(), "Foo");
    // The route takes the file's time rather than the time of the import. The renamed file keeps
    // that time too, which leaves the pair in step for the next import or export.
    EXPECT_EQ(routes[0].creationTime(), static_cast<std::uint32_t>(kNow - 60));
    const std::string file = "Foo__" + std::to_string(id) + "_.route";
    EXPECT_EQ(libraryFiles(), std::vector<std::string>{file});
    EXPECT_EQ(timeOf(file), kNow - 60);
    Json::Value renamed;
    ASSERT_TRUE(link->LoadRouteFile(libraryFile(file), renamed));
    Json::Value expected = peer;
    expected["routes"][0]["route_name"] = caption;
    // RidEzevuzu's content with the new caption (compared as text: 59.0 reads back as the integer 59).
    EXPECT_EQ(WriteStyledJson(renamed), WriteStyledJson(expected));
    // The import reports to the host once, with the active caption and the corners of the route's
    // area. The strict comparison of y shows that the box was really filled.
    ASSERT_EQ(host.closings.size(), 1u);
    EXPECT_EQ(host.closings[0].first, caption);
    EXPECT_LT(host.closings[0].minCorner.y, host.closings[0].maxCorner.y);
    // The standard values were computed: the speed of 8 kn is one of three, 12.5 the standard.
    UserPointRecord p;
    // Point records count from 1, so waypoints[1], the Buoy, is record 2. Speeds are held in
    // tenths of a knot: 8.0 becomes 80 and 12.5 becomes 125.
    ASSERT_TRUE(service.ReadPointRecord(id, 2, p));
    EXPECT_EQ(p.legSpeed(), 80);
    ASSERT_TRUE(service.ReadPointRecord(id, 1, p));
    EXPECT_EQ(p.defaultSpeed(), 125);
    // Imported in step: nothing more to do the next time.
    host.closings.clear();
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second));
    EXPECT_EQ(service.ObjectsOfKind(kObjectRoute).size(), 1u);
    EXPECT_TRUE(link->ExportedFiles().contains(file));
}

// A record holds 600000 units to a degree, so a whole minute is 10000 units. 59 degrees 10 minutes
// is 35500000 units, but as a double it is 59.1666..., and the product with 600000 may fall just
// below the whole number. Cutting it off instead of rounding would then lose a unit, so the
// records are compared exactly.
TEST_F(NydraLink, ImportStoresWaypointsOnWholeMinutesOnThoseMinutes) {
    std::vector<std::pair<double, double>> points;
    std::vector<const test::WholeMinutePosition*> cases;
    for (const test::WholeMinutePosition& c : test::kWholeMinutePositions) {
        // Each value serves as latitude and as longitude of the same point. Longitude cases are
        // left out, as a value beyond 90 would fail the latitude check and stop the whole import.
        if (!c.latitude) continue;
        points.emplace_back(c.recordUnits() / 600000.0, c.recordUnits() / 600000.0);
        cases.push_back(&c);
    }
    writeLibraryFile("Minutes.route", WriteStyledJson(routeDocument("Minutes", points)), kNow - 60);
    std::string first = "Minutes", second;
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second)) << link->TakeLastError();
    const std::vector<UserObjectRecord> routes = service.ObjectsOfKind(kObjectRoute);
    ASSERT_EQ(routes.size(), 1u);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        UserPointRecord p;
        // The sequence is k + 1 because records count from 1. The case name is put into the
        // message, since the position in the list says little about which minute failed.
        ASSERT_TRUE(service.ReadPointRecord(routes[0].id(), static_cast<std::uint16_t>(k + 1), p)) << cases[k]->name;
        EXPECT_EQ(p.latitude(), cases[k]->recordUnits()) << cases[k]->name;
        EXPECT_EQ(p.longitude(), cases[k]->recordUnits()) << cases[k]->name;
    }
}

// Image and stop duration are the program's own attributes, which a file from the planner need not
// carry. The import has to fetch them from the stored route before it replaces it, and it does so
// for waypoints that stayed where they were.
TEST_F(NydraLink, ImportReplacesAChangedRouteWithItsOwnAttributes) {
    Json::Value doc = routeDocument("Fjord", {{60, 5}, {60.1, 5.1}, {60.2, 5.2}});
    doc["routes"][0]["waypoints"][1]["image"] = "bridge.jpg";
    doc["routes"][0]["waypoints"][1]["stop_duration"] = 30;
    const std::uint32_t id = store(doc, kNow - 100);
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    const std::string file = fileOf(id, "Fjord");
    Json::Value changed;
    ASSERT_TRUE(link->LoadRouteFile(libraryFile(file), changed));
    changed["routes"][0]["waypoints"][2]["latitude"] = 60.25;   // RidEzevuzu moves the last waypoint
    // The file is now 100 seconds newer than the stored route, which makes the import take it as
    // changed.
    writeLibraryFile(file, WriteStyledJson(changed), kNow);
    std::string first = "Fjord (" + std::to_string(id) + ")", second;
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second)) << link->TakeLastError();
    const std::vector<UserObjectRecord> routes = service.ObjectsOfKind(kObjectRoute);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].id(), id);   // the replaced route takes its id back
    EXPECT_EQ(first, "Fjord (" + std::to_string(id) + ")");
    Json::Value full;
    ASSERT_TRUE(link->RouteToJson(id, full, true));
    // One stored unit is 1/600000 degree, about 1.7e-6, so a rounded position is off by at most
    // half of that and stays within 1e-6.
    EXPECT_NEAR(full["routes"][0]["waypoints"][2]["latitude"].asDouble(), 60.25, 1e-6);
    EXPECT_EQ(full["routes"][0]["waypoints"][1]["image"].asString(), "bridge.jpg");
    EXPECT_EQ(full["routes"][0]["waypoints"][1]["stop_duration"].asInt(), 30);
    EXPECT_EQ(libraryFiles(), std::vector<std::string>{file});
}

TEST_F(NydraLink, FailedStoreKeepsTheOldRoute) {
    const std::uint32_t id = store(routeDocument("Keep", {{60, 5}, {60.1, 5.1}}), kNow - 100);
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    const std::string file = fileOf(id, "Keep");
    // RidEzevuzu's document passes the checks but holds a text where the store needs a number; the
    // waypoints moved, so nothing of the stored route is merged over it.
    Json::Value bad = routeDocument("Keep (" + std::to_string(id) + ")", {{61, 6}, {61.1, 6.1}, {61.2, 6.2}});
    bad["routes"][0]["waypoints"][2]["wp_alarm_type"] = "high";
    writeLibraryFile(file, WriteStyledJson(bad), kNow);
    std::string first, second;
    EXPECT_FALSE(link->ImportRoutesFromRidEzevuzu(first, second));
    // A find from the end that is limited to position 0 tests for a prefix. The reason that
    // follows comes from the failed store and is left open here.
    EXPECT_EQ(link->TakeLastError().rfind("Failed to save one or more routes from RidEzevuzu.\nReason: ", 0), 0u);
    const std::vector<UserObjectRecord> routes = service.ObjectsOfKind(kObjectRoute);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].id(), id);
    // Two points, not three, and a latitude of 60, not 61, show that neither the new record nor
    // part of its points took the place of the old route.
    EXPECT_EQ(countPoints(id), 2);
    UserPointRecord p;
    ASSERT_TRUE(service.ReadPointRecord(id, 1, p));
    EXPECT_EQ(p.latitude(), 60 * 600000);
    EXPECT_EQ(host.closings.size(), 1u);   // the import still ends with the active routes
}

TEST_F(NydraLink, ImportDeletesOnlyRoutesTheExportWroteAndNothingFromAnEmptyLibrary) {
    const std::uint32_t exported = store(routeDocument("Exported", {{60, 5}, {60.1, 5.1}}));
    const std::uint32_t another = store(routeDocument("Another", {{61, 5}, {61.1, 5.1}}));
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    // Stored after the export, so this route has no file and is not in ExportedFiles when the
    // import runs.
    const std::uint32_t drawn = store(routeDocument("Drawn since", {{62, 5}, {62.1, 5.1}}));
    std::string first, second;
    // A library without files (a folder not mounted) deletes nothing.
    for (const std::string& f : libraryFiles()) std::filesystem::remove(library / f);
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second));
    EXPECT_EQ(service.ObjectsOfKind(kObjectRoute).size(), 3u);
    // RidEzevuzu removed one route of the two it was given: that one goes; the one drawn since the
    // export was never given to RidEzevuzu and stays.
    ASSERT_TRUE(link->ExportRoutesToRidEzevuzu());
    std::filesystem::remove(library / fileOf(exported, "Exported"));
    ASSERT_TRUE(link->ImportRoutesFromRidEzevuzu(first, second));
    std::vector<std::uint32_t> ids;
    for (const UserObjectRecord& r : service.ObjectsOfKind(kObjectRoute)) ids.push_back(r.id());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{another, drawn}));
}

TEST_F(NydraLink, ActiveRoutesAreSentToThePlannerAndItsMessagesTakenOnlyFromIt) {
    testing::PeerWindow planner(kPlannerClass, kPlannerTitle);
    ASSERT_TRUE(planner.start());
    EXPECT_TRUE(link->FindRidEzevuzuWindow());
    EXPECT_EQ(link->window(), planner.name());
    // With no route active the message still goes out, with an empty list, so that the planner
    // learns that nothing is active.
    link->SendActiveRoutes();
    const std::string empty =
        R"({"format_name":"External app communication","format_version":1,"route_planning":{"active_routes":[]}})";
    EXPECT_EQ(link->sendBuffer(), empty);
    const std::uint32_t a = store(routeDocument("Harbour", {{59, 10}, {59.1, 10.1}}));
    const std::uint32_t b = store(routeDocument("Nameless", {{58, 10}, {58.1, 10.1}}));
    UserObjectRecord record;
    ASSERT_TRUE(service.ReadObjectRecord(kObjectRoute, b, record));
    // The name is cleared in the record because a document with an empty route name fails
    // validation and could not be stored. The caption then is the bracketed id alone, without a
    // leading space.
    record.setName("");   // a route drawn without a name
    ASSERT_TRUE(service.RewriteObjectRecord(record));
    host.monitored = a;
    host.alternative = b;
    link->SendActiveRoutes();
    std::vector<testing::PeerWindow::Received> got = planner.messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, kActiveRoutesMessageId);
    EXPECT_EQ(got[0].bytes, empty);
    EXPECT_TRUE(got[0].from.proven);
    EXPECT_EQ(got[0].from.window, host.self);
    EXPECT_EQ(got[1].bytes, "{\"format_name\":\"External app communication\",\"format_version\":1,\"route_planning\":"
                            "{\"active_routes\":[\"Harbour (" + std::to_string(a) + ")\",\"(" + std::to_string(b) + ")\"]}}");
    // Both 65535 and 0 stand for no route, so the list is empty again.
    host.monitored = 65535;   // no route
    host.alternative = 0;
    link->SendActiveRoutes();
    EXPECT_EQ(link->sendBuffer(), empty);

    // A new RidEzevuzu route named as the first active route: taken in and activated under its caption.
    writeLibraryFile("Foo.route", WriteStyledJson(routeDocument("Foo", {{1, 1}, {2, 2}})), kNow);
    // The same message from another window, or from one that only claims the planner's name, changes
    // nothing.
    EXPECT_FALSE(receive(activeMessage("Foo"), {true, {"other.exe", "Other"}}));
    EXPECT_FALSE(receive(activeMessage("Foo"), {false, {kPlannerClass, kPlannerTitle}}));
    EXPECT_FALSE(receive(activeMessage("Foo"), {}));
    // Still the two routes stored above and no report to the host: a refused message must not
    // start an import.
    EXPECT_EQ(service.ObjectsOfKind(kObjectRoute).size(), 2u);
    EXPECT_TRUE(host.closings.empty());
    // The right sender does not help a wrong message id.
    EXPECT_FALSE(link->HandleCopyData(277, activeMessage("Foo"), fromPlanner()));
    ASSERT_TRUE(receive(activeMessage("Foo"), fromPlanner()));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.closings.size(), 1u);
    const std::vector<UserObjectRecord> routes = service.ObjectsOfKind(kObjectRoute);
    ASSERT_EQ(routes.size(), 3u);
    std::string caption;
    // The new route is the third in the list. Its id is not known beforehand, so the expected
    // caption is built from the record.
    NydraManager::FormatRouteCaption(routes[2].id(), "Foo", caption);
    EXPECT_EQ(host.closings[0].first, caption);
}

TEST_F(NydraLink, FaultyMessagesAreReportedInABox) {
    testing::PeerWindow planner(kPlannerClass, kPlannerTitle);
    ASSERT_TRUE(planner.start());
    // The part that is correct in most rows, without its braces, so that a row can add its own
    // route section.
    const std::string head = R"("format_name":"External app communication","format_version":1)";
    // The imported column tells how far a message gets. Broken JSON or a wrong format name or
    // version ends the handling before the import. A fault in the active routes section is shown
    // too, but the import still runs and reports to the host once. Text after a zero byte is
    // ignored, and 300 nested arrays are refused as an invalid format although they are well
    // formed.
    const struct {
        std::string text;
        const char* shown;   // "" nothing
        bool imported;
    } cases[] = {
        {"{" + head + R"(,"route_planning":{"active_routes":["A","B"]}})", "", true},
        {"{" + head + R"(,"route_planning":{"active_routes":["A","B"]}})" + std::string(1, '\0') + "junk", "", true},
        {"{\"format_name\":", "Ridezevuzu copydata invalid format", false},
        {std::string(300, '[') + std::string(300, ']'), "Ridezevuzu copydata invalid format", false},
        {R"({"format_name":"External app","format_version":1})", "Unknown or missing com format name", false},
        {R"({"format_name":"External app communication","format_version":2})", "Unknown or missing com format version", false},
        {"{" + head + "}", "Illegal or missing active routes section", true},
        {"{" + head + R"(,"route_planning":[]})", "Illegal or missing active routes section", true},
        {"{" + head + R"(,"route_planning":{"active_routes":{}}})", "Illegal or missing active routes section", true},
        {"{" + head + R"(,"route_planning":{"active_routes":[1]}})", "Illegal active routes 1 value", true},
        {"{" + head + R"(,"route_planning":{"active_routes":["A",null]}})", "Illegal active routes 2 value", true},
        {"[1]", "Unknown or missing com format name", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.messages.clear();
        host.closings.clear();
        // True even for faulty text, since the message did come from the planner and is dealt with
        // by the box.
        EXPECT_TRUE(receive(c.text, fromPlanner()));
        if (c.shown[0] == '\0') {
            EXPECT_TRUE(host.messages.empty());
        } else {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].first, c.shown);
            EXPECT_EQ(host.messages[0].second, "RidEzevuzu data error");
        }
        // The number of closings is the trace of the import: one when it ran, none when the
        // message was dropped before it.
        EXPECT_EQ(host.closings.size(), c.imported ? 1u : 0u);
    }
    // Without a library the import's own failure is shown.
    host.messages.clear();
    link->SetRouteLibrary("");
    EXPECT_TRUE(receive("{" + head + R"(,"route_planning":{"active_routes":[]}})", fromPlanner()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, "Cannot find the RidEzevuzu route library");
}

TEST_F(NydraLink, SwitchBringsTheWindowForwardOrStartsTheProgram) {
    // No planner window exists yet, so the program is started and the countdown is set. The active
    // routes can't be sent before a window is there, so that is left to Tick.
    ASSERT_TRUE(link->SwitchToRidEzevuzu());
    EXPECT_EQ(host.started, std::vector<std::string>{program.string()});
    EXPECT_EQ(link->startCountdown(), 1);
    link->Tick();   // no window yet: the countdown waits
    EXPECT_EQ(link->startCountdown(), 1);
    testing::PeerWindow planner(kPlannerClass, kPlannerTitle);
    ASSERT_TRUE(planner.start());
    link->Tick();   // the window is there: the active routes go once
    EXPECT_EQ(link->startCountdown(), 0);
    ASSERT_EQ(planner.messages().size(), 1u);
    // The countdown is at 0, so a further step sends nothing more.
    link->Tick();
    EXPECT_EQ(planner.messages().size(), 1u);
    // With a window present the same call starts no second program. It sends the active routes at
    // once, which makes two messages in all, and brings the window forward.
    ASSERT_TRUE(link->SwitchToRidEzevuzu());
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(planner.messages().size(), 2u);
    // The activation is waited for rather than read once, as it need not have been counted by the
    // time the call returns.
    ASSERT_TRUE(testing::waitUntil([&] { return planner.activations() == 1; }));
    // Without a window the switch falls back to starting the program, which the host now refuses.
    planner.stop();
    host.startSucceeds = false;
    EXPECT_FALSE(link->SwitchToRidEzevuzu());
    EXPECT_EQ(link->TakeLastError(), "Failed to start RidEzevuzu");
}

}  // namespace
}  // namespace orveld::linkstest
