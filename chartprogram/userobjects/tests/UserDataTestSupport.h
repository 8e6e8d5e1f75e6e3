// Fixture of the user-data tests (route loading, route files, backup, logs, replay, report editor): the
// object database fixture plus a recording fake of the user-data host, fresh user-data state, and
// helpers that store routes as the object database holds them.
#pragma once

#include "UserObjectsTestSupport.h"

#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/Logs.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/UserDataBackup.h"

#include <string>
#include <vector>

namespace orveld::testsupport {

// Gives the user-data tests a recording host, clean shared state and ready-made stored routes. The
// fake host counts, keeps or lists what the code under test asks of it, and answers queries from
// public members that a test can set beforehand. The fixture attaches it once the global state is
// cleared, writes routes into the object database point by point, and reads them back into Route1
// through LoadStoredRoute. Because that state outlives a single test, the same reset runs before
// and after each one.
class FakeUserDataHost : public UserDataHost {
public:
    void RequestOverlayRedraw() override { ++redraws; }
    void SetCheckWpSpeed(int speed10) override { checkWpSpeed = speed10; }
    std::string RetourCaption() const override { return retour; }
    int ScaleIndex() const override { return scaleIndex; }
    int ReplayDisplayFlags() const override { return displayFlags; }
    MainWindowPlacement Placement() const override { return placement; }
    void ReleaseRoutePrintButton() override { ++printButtonReleased; }
    void ShowReplayClock(int day, int month, int year, int hour, int minute) override {
        clock = {day, month, year, hour, minute};
    }
    void ReplayFastTick() override { ++fastTicks; }
    std::int32_t FollowedTargetId() const override { return followed; }
    void StopFollowing(GeoPoint centre) override {
        // Back to the value the fake starts with, so a later FollowedTargetId call in the same
        // test sees that following has ended.
        followed = -1;
        centredOn = centre;
    }
    void SetHeadingText(std::string_view text) override { headingText = text; }
    void PressTargetButtons() override { ++targetButtonsPressed; }
    void ReleaseReplayButton() override { ++replayButtonReleased; }
    GeoPoint ChartCentre() const override { return centre; }
    bool ChartInfoAt(GeoPoint) const override { return chartInfo; }
    std::string PartnerStationAddress() const override { return partner; }
    bool PrepareTransferFtpClient() override {
        // Takes the path as it stands at the moment of the call. The buffer is shared and may be
        // rewritten for the next file, so the list keeps one entry per request, in order.
        ftpFiles.push_back(userDataState().paths.pathBuffer);
        return true;
    }
    bool StationLinkConnected() const override { return stationConnected; }
    bool StationLinkSend(std::string_view text) override {
        stationSent.emplace_back(text);
        return true;
    }
    bool WeatherRoutingImporting() const override { return routingImporting; }
    void SetWeatherRoutingImportedRoute(std::uint32_t id, std::string_view name) override {
        routingRoute = id;
        routingName = name;
    }

    int redraws = 0;
    int checkWpSpeed = -1;
    std::string retour = "Retour";
    int scaleIndex = 0;
    int displayFlags = 0;
    MainWindowPlacement placement;
    int printButtonReleased = 0;
    std::array<int, 5> clock{};
    int fastTicks = 0;
    std::int32_t followed = -1;
    GeoPoint centredOn;
    std::string headingText;
    int targetButtonsPressed = 0;
    int replayButtonReleased = 0;
    GeoPoint centre;
    bool chartInfo = false;
    std::string partner;
    std::vector<std::string> ftpFiles;
    bool stationConnected = false;
    std::vector<std::string> stationSent;
    bool routingImporting = false;
    std::uint32_t routingRoute = 0;
    std::string routingName;
};

// Puts the global user-data state back to its start for one test. It also detaches the host, so a
// caller that needs one must set it afterwards.
inline void resetUserDataState() {
    resetUserDataStateForTesting();
    resetImportedObjectsForTesting();
    resetUserDataBackupForTesting();
    resetObjectSentenceReceiverForTesting();
    resetReplayForTesting();
    SetEncLegendSource(nullptr);
    targetTable().InitSlots();
    setUserDataHost(nullptr);
}

class UserDataFixture : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        resetUserDataState();
        // Has to follow resetUserDataState, which sets the host to null.
        setUserDataHost(&host);
        setWaypointTurnHost(&routeTurnHost());
        // Known settings for the tests to rely on. The casts pick the width each value is handed
        // over in: one byte for the first, two bytes for the others.
        settingsImage().set(SettingsFields::tc_ap_type, std::uint8_t{3});
        settingsImage().set(SettingsFields::wp_spd_std, std::int16_t{120});
        settingsImage().set(SettingsFields::wp_index_std, std::int16_t{15});
        settingsImage().set(SettingsFields::wp_turn_std, std::int16_t{25});
    }
    void TearDown() override {
        // Runs while the host member still exists, so the global pointer is null before the
        // fixture and its host are destroyed.
        resetUserDataState();
        UserObjectsFixture::TearDown();
    }

    // Takes longitude first, the order of GeoPoint. Swapped arguments would still compile and give
    // a different place.
    static GeoPoint at(double lonDeg, double latDeg) { return {deg2nrm(lonDeg), deg2nrm(latDeg)}; }
    static std::int32_t units(double degrees) { return degreesToRecordUnits(degrees); }

    // A stored route: its objects record and one point record per waypoint (point 1 with the defaults
    // and the stamp), positions in degrees (lon, lat).
    struct StoredPoint {
        // For the first point of a route, turn, cpType and cpValue are ignored: storeRoute writes
        // the route's default turn there and no critical values. Lane, speed, leg kind and delay
        // are stored for every point.
        double lon = 0, lat = 0;
        std::uint16_t lane = 0, turn = 0, speed = 0;
        std::int16_t delay = 0;
        std::uint8_t legKind = 0;
        std::int16_t cpType = 0;
        std::int16_t cpValue = 0;
    };
    // Writes the object record first, then the points with sequence numbers from 1. The list must
    // not be empty, because the object's own position is taken from its first element.
    std::uint32_t storeRoute(std::uint32_t id, const std::vector<StoredPoint>& points, const std::string& name = "Test",
                             std::uint16_t stamp = 0, std::int16_t defLane = 20, std::int16_t defTurn = 30,
                             std::int16_t defSpeed = 100, std::uint32_t created = kNow) {
        UserObjectRecord r;
        r.setKind(kObjectRoute);
        r.setId(id);
        r.setFirstLatitude(units(points.front().lat));
        r.setFirstLongitude(units(points.front().lon));
        r.setType(2);
        r.setCreationTime(created);
        r.setPointCount(static_cast<std::uint16_t>(points.size()));
        r.setName(name);
        EXPECT_EQ(db().AddObjectRecordStepping(r), 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const StoredPoint& s = points[i];
            UserPointRecord& p = db().records().point;
            // The record buffer is shared and reused for each point. Without the clear, the stamp
            // and defaults of point 1 would be carried into point 2, whose branch does not set
            // them.
            p.clear();
            p.setOwner(id);
            p.setSequence(static_cast<std::uint16_t>(i + 1));
            p.setLatitude(units(s.lat));
            p.setLongitude(units(s.lon));
            p.setTime(created);
            p.setLane(s.lane);
            p.setLegSpeed(s.speed);
            p.setLegKind(s.legKind);
            p.setDelay(s.delay);
            if (i == 0) {
                p.setSafetyStamp(stamp);
                // Point 1 carries the route default in its turn radius field; with the default
                // arguments that is 30, whatever points[0].turn says.
                p.setTurnRadius(static_cast<std::uint16_t>(defTurn));
                p.setDefaultLane(defLane);
                p.setDefaultSpeed(defSpeed);
            } else {
                p.setTurnRadius(s.turn);
                p.setCriticalType(s.cpType);
                p.setCriticalValue(s.cpValue);
            }
            db().SavePointRecord();
        }
        return id;
    }
    // A critical point numbered `number` on the leg ending at stored place `reference`, `distance` back.
    void storeCriticalPoint(std::uint32_t route, std::uint16_t number, std::uint16_t reference, std::uint16_t distance,
                            std::int16_t type = 1, std::int16_t value = 10) {
        // Uses the same shared buffer as storeRoute, so the record is cleared before it is filled.
        UserPointRecord& p = db().records().point;
        p.clear();
        p.setOwner(route);
        p.setSequence(number);
        // The same fixed position for each critical point; its place on the route is given by the
        // reference and the distance.
        p.setLatitude(units(60));
        p.setLongitude(units(10));
        // The lane field holds the distance back along the leg in a critical point's record.
        p.setLane(distance);
        p.setReferencePlace(reference);
        p.setCriticalType(type);
        p.setCriticalValue(value);
        db().SavePointRecord();
    }
    // Loads a stored route into Route1 the way a route pick does.
    R_typ& load(std::uint32_t id, bool storedOrder = true, bool routeChanged = false) {
        // Returns the shared Route1 buffer, so a second load replaces the contents that an earlier
        // reference shows.
        R_typ& r = Route1();
        SetEditedRoute(&r);
        ClearRouteBuffer(r, true);
        r.recheck = 0;   // the chart layer cleared it when it started the last check
        // The id and state are set after the buffer is cleared, and before LoadStoredRoute is
        // handed the route.
        r.id = id;
        r.state = 1;
        SetRouteInStoredOrder(storedOrder);
        userDataState().routes.routeChanged = routeChanged;
        (void)LoadStoredRoute(r);
        return r;
    }
    static double distanceNm(GeoPoint a, GeoPoint b) {
        double d = 0;
        InvPosComputation(a, b, &d, nullptr);
        return d;
    }

    FakeUserDataHost host;
};

}  // namespace orveld::testsupport
