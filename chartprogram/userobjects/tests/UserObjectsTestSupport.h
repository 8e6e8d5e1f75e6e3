// Fixture of the user-object tests: a temporary program folder with the object database open in it, a
// fake clock, fresh program-wide state, and the message boxes recorded instead of shown.
#pragma once

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/TrackToRoute.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orveld::testsupport {

// 2026-01-01 12:00:00 UTC, the fake clock's time.
inline constexpr std::int64_t kNow = 1767268800;

// Runs both before and after each test, because this state is shared by the whole process: a test
// neither inherits what an earlier one left nor passes on its own.
inline void resetUserObjectState() {
    resetObjectDatabaseForTesting();
    resetTrackRecorderForTesting();
    resetRouteTimingForTesting();
    resetRouteTurnHostForTesting();
    resetTrackToRouteForTesting();
    resetObjectPickStateForTesting();
    resetRouteBuffersForTesting();
    resetSettingsImageForTesting();
    resetOwnShipStateForTesting();
    resetFatalStopForTesting();
    setWaypointTurnHost(nullptr);
}

// Base of the user-object tests. A derived fixture that overrides SetUp or TearDown has to call
// these versions too, and can reach the database through db() once SetUp has run.
class UserObjectsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the lines below install hooks on the same database object,
        // and the database is opened last, with those hooks in place.
        resetUserObjectState();
        // Every box is answered with Ok and kept in boxes. The handler captures this, so TearDown
        // must remove it before the fixture is destroyed.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
        // Reads the member at each call, so a test moves the database's time by assigning to now.
        db().now = [this] { return now; };
        db().unit3 = [] { return false; };
        if (openDatabase) db().OpenUserDatabase(userDatabaseNames(home.path()));
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        // Cleared here so that a commit hook set by a test body cannot act on the next test.
        isam::setCommitHookForTesting(nullptr);
        resetUserObjectState();
    }
    static ObjectDatabase& db() { return objectDatabase(); }

    // Stores an object record (with stepping) and returns its status.
    isam::Status addObject(std::uint16_t kind, std::uint32_t id, std::int32_t lat = 36000000, std::int32_t lon = 6000000,
                           std::uint16_t type = 1, std::uint16_t length = 0, std::uint16_t points = 0,
                           std::uint32_t created = 0) {
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setFirstLatitude(lat);
        r.setFirstLongitude(lon);
        r.setType(type);
        r.setLength(length);
        r.setPointCount(points);
        r.setCreationTime(created);
        // Objects added with the default position would share a first position; stepping moves the
        // later ones apart, so tests need not choose coordinates.
        return db().AddObjectRecordStepping(r);
    }
    void addPoint(std::uint32_t owner, std::uint16_t seq, std::int32_t lat = 36000000, std::int32_t lon = 6000000) {
        // Fills the database's own point record, which SavePointRecord() then stores. It is
        // cleared first so that no field of the previous point is carried over, and whatever a
        // test had in it is lost.
        UserPointRecord& p = db().records().point;
        p.clear();
        p.setOwner(owner);
        p.setSequence(seq);
        p.setLatitude(lat);
        p.setLongitude(lon);
        db().SavePointRecord();
    }
    int countPoints(std::uint32_t owner) {
        int n = 0;
        UserPointRecord p;
        // Starts at the lowest possible key of the owner and stops at the first record of another
        // owner or at a non-zero status. Points 1, 2 and 5 give 3; an owner without points gives
        // 0, even when the search lands on the next owner's record.
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(owner, 0), p.bytes); s == 0 && p.owner() == owner;
             s = isam::IsamNextRecord(kPointIndex, p.bytes))
            ++n;
        return n;
    }
    bool objectExists(std::uint16_t kind, std::uint32_t id) {
        UserObjectRecord r;
        return db().ReadObject(kind, id, r);
    }

    // Read once in SetUp: a fixture that wants the database closed sets it to false earlier, for
    // example in its constructor.
    bool openDatabase = true;
    testing::TempProgramFolder home;
    testing::FakeClock clock;
    std::int64_t now = kNow;
    // The recorded boxes, in the order they were raised.
    std::vector<os::MessageBoxRequest> boxes;
};

}  // namespace orveld::testsupport
