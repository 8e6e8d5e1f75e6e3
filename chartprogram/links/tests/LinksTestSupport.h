// Fixture of the planning-link tests: a temporary program folder with the object database open in it
// (the user-object fixture), the user-object service installed, a window directory and a RidEzevuzu
// installation (program file and route library) inside the folder, the test's own main window
// registered, and a recording host.
#pragma once

#include "chartprogram/links/NydraManager.h"
#include "chartprogram/links/RouteDocument.h"
#include "chartprogram/userobjects/UserObjectsService.h"
#include "chartprogram/userobjects/tests/UserObjectsTestSupport.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowDirectory.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <memory>
#include <string>
#include <vector>

namespace orveld::linkstest {

// Surrounds a NydraManager with a host and a folder that the test controls. RecordingNydraHost
// answers the manager's questions from plain fields and appends its requests to lists, so a test
// sets the fields, acts through the manager and then reads the lists. LinkFixture builds the
// surroundings first and the manager last, and takes them down starting with the manager. Its
// helpers store routes through the manager and place library files with chosen modification times,
// so that tests can control which side is newer.
class RecordingNydraHost final : public NydraHost {
public:
    // The larger corner comes first here, as in CloseRouteEditing, while StoreRouteFromJson is
    // given the lower one first.
    struct Closing {
        std::string first, second;
        GeoPoint maxCorner, minCorner;
    };
    bool databaseReady = true;
    bool mainWindow = true;
    // SetUp registers a window under this class and title, so a change made later in a test does
    // not alter the registration.
    os::WindowName self{"TApplication", "Orveld"};
    std::uint32_t monitored = 0;
    std::uint32_t alternative = 0;
    bool startSucceeds = true;
    std::vector<Closing> closings;
    std::vector<std::pair<std::string, std::string>> messages;   // text, caption
    std::vector<std::string> started;

    bool DatabaseReady() const override { return databaseReady; }
    bool MainWindowExists() const override { return mainWindow; }
    os::WindowName MainWindowName() const override { return self; }
    std::uint32_t MonitoredRouteId() const override { return monitored; }
    std::uint32_t AlternativeRouteId() const override { return alternative; }
    void CloseRouteEditing(const std::string& first, const std::string& second, GeoPoint maxCorner,
                           GeoPoint minCorner) override {
        closings.push_back({first, second, maxCorner, minCorner});
    }
    void ShowMessage(const std::string& text, const std::string& caption, bool) override { messages.emplace_back(text, caption); }
    bool StartProgram(const std::string& path) override {
        // The path is noted even when startSucceeds is false, so a failed start can be checked as
        // well.
        started.push_back(path);
        return startSucceeds;
    }
};

// A route document in the basic form with waypoints at (latitude, longitude) pairs.
inline Json::Value routeDocument(const std::string& name, const std::vector<std::pair<double, double>>& points) {
    Json::Value doc(Json::objectValue);
    doc["format_name"] = "Davodo Route Format";
    doc["format_version"] = 1;
    Json::Value route(Json::objectValue);
    route["route_name"] = name;
    // Set explicitly so that a route without points still carries an empty array instead of
    // lacking the member.
    route["waypoints"] = Json::Value(Json::arrayValue);
    for (const auto& [lat, lon] : points) {
        Json::Value w(Json::objectValue);
        w["latitude"] = lat;
        w["longitude"] = lon;
        w["name"] = "";
        w["planned_speed"] = 12.5;
        w["radius_of_turn"] = 0.3;
        w["starboard_deviation"] = 0.2;
        w["port_deviation"] = 0.2;
        w["rhumbline"] = true;
        route["waypoints"].append(w);
    }
    // The member does not exist yet; append turns the null value that operator[] creates into an
    // array.
    doc["routes"].append(route);
    return doc;
}

class LinkFixture : public testsupport::UserObjectsFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the paths below lie in its program folder.
        testsupport::UserObjectsFixture::SetUp();
        setUserObjects(&service);
        // Must precede the window registration below, so that the registration goes into the
        // test's own directories.
        os::WindowDirectory::setDirectoryForTesting((home.path() / "windows").string(), (home.path() / "windows-2").string());
        program = home.path() / "bin" / "ridezevuzu";
        home.writeFile("bin/ridezevuzu", "#!/bin/sh\n");
        // Written before the manager is created, so the program path is in place whenever the
        // manager reads it.
        home.writeFile("Mirrow.ini", "[Options]\r\nridezevuzu_program=" + program.string() + "\r\n");
        library = home.path() / "library";
        std::filesystem::create_directories(library);
        self = std::make_unique<os::WindowRegistration>(host.self.windowClass, host.self.title);
        link = std::make_unique<NydraManager>(host);
        link->SetRouteLibrary(library.string());
    }
    void TearDown() override {
        // The manager goes first because it was built on the host and works with the user-object
        // service; the window registration follows while the test's window directory is still set.
        link.reset();
        self.reset();
        // Cleared whether or not the test installed a hook, so that none carries over into the
        // next test.
        os::setWriteHookForTesting(nullptr);
        os::WindowDirectory::setDirectoryForTesting("");
        setUserObjects(nullptr);
        testsupport::UserObjectsFixture::TearDown();
    }

    // Stores a document as a new route at the given time; its id.
    std::uint32_t store(const Json::Value& doc, std::int64_t time = testsupport::kNow) {
        const std::uint32_t id = service.AllocateObjectId(kObjectRoute);
        GeoPoint lo, hi;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failed store the id is still returned, though the test is already marked as failed. The
        // corners are not needed here.
        EXPECT_TRUE(link->StoreRouteFromJson(doc, id, time, lo, hi)) << link->TakeLastError();
        return id;
    }
    std::string libraryFile(const std::string& name) const { return (library / name).string(); }
    void writeLibraryFile(const std::string& name, const std::string& text, std::int64_t time) const {
        // The file is written before its time is set, since writing would move the modification
        // time to the present.
        home.writeFile("library/" + name, text);
        setTime(name, time);
    }
    void setTime(const std::string& name, std::int64_t time) const {
        timeval t[2];
        t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(time);
        t[0].tv_usec = t[1].tv_usec = 0;
        // A failure here ends only this helper; the calling test is marked as failed but runs on.
        ASSERT_EQ(::utimes(libraryFile(name).c_str(), t), 0);
    }
    [[nodiscard]] std::int64_t timeOf(const std::string& name) const {
        struct stat st {};
        // Whole seconds, the same unit setTime takes, so the two compare exactly; -1 means the
        // file could not be examined, for instance because it is absent.
        return ::stat(libraryFile(name).c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : -1;
    }
    [[nodiscard]] std::vector<std::string> libraryFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(library)) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to let tests compare
        // whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    [[nodiscard]] std::string readLibraryFile(const std::string& name) const { return home.readFile("library/" + name); }

    // Service and host are declared before link, so they outlive it even if TearDown did not reset
    // it.
    UserObjectsService service;
    RecordingNydraHost host;
    std::filesystem::path program;
    std::filesystem::path library;
    std::unique_ptr<os::WindowRegistration> self;
    std::unique_ptr<NydraManager> link;
};

}  // namespace orveld::linkstest
