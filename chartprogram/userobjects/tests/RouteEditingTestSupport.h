// Fakes of the windows around the route editing windows: a main window that records what it is asked
// and answers from plain members, and the reset of every route editing model.
#pragma once

#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/PositionDlgModel.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/SarDlgModel.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/geodesy/Geodesy.h"

#include <string>
#include <utility>
#include <vector>

namespace orveld::testsupport {

// The models are reached through free functions and outlive a single test, so the fixture calls
// this before and after each one. Without it, a selection or a pending edit would carry over into
// the next test.
inline void resetRouteEditingModels() {
    resetWpDlgModelForTesting();
    resetQueryDlgModelForTesting();
    resetPositionDlgModelForTesting();
    resetSarDlgModelForTesting();
    resetEtaListModelForTesting();
}

// The constructor registers the object as the host, so constructing it is all a test has to do.
// The registered pointer is the address of this very object, which is why copying is deleted.
class FakeRouteEditingHost : public RouteEditingHost {
public:
    FakeRouteEditingHost() { setRouteEditingHost(this); }
    // This clears the registration whichever host holds it, so two of these must not be alive at
    // once: the first to go would leave the other unregistered.
    ~FakeRouteEditingHost() override { setRouteEditingHost(nullptr); }
    FakeRouteEditingHost(const FakeRouteEditingHost&) = delete;
    FakeRouteEditingHost& operator=(const FakeRouteEditingHost&) = delete;

    bool MainWindowExists() const override { return true; }
    void RequestOverlayRedraw() override { ++redraws; }
    void RequestRouteFileWrite() override { ++routeFileWrites; }
    int RouteReplicationHoldOff() const override { return holdOff; }
    void SetRouteReplicationHoldOff(int ticks) override { holdOff = ticks; }

    bool ChartAvailable() const override { return true; }
    GeoPoint ChartCentre() const override { return centre; }
    // The answer tells whether the centre changed, by exact comparison. Setting the same new
    // centre twice gives true, then false, and still counts two calls.
    bool SetChartCentre(GeoPoint c) override {
        const bool moved = !(c == centre);
        centre = c;
        ++centreCalls;
        return moved;
    }
    // A plain projection: one pixel per 1/1000 degree.
    bool GeoToScreenPoint(GeoPoint p, int& x, int& y) const override {
        // The casts cut towards zero, and y is negated because screen rows grow downwards while
        // latitude grows northwards. 10.5 E, 59.5 N lands at about (10500, -59500).
        x = int(nrm2deg(p.x) * 1000);
        y = int(-nrm2deg(p.y) * 1000);
        return true;
    }
    ChartToolState Tools() const override { return tools; }
    GeoPoint PickPosition() const override { return pick; }
    GeoPoint MarkedPosition() const override { return marked; }
    void SetMarkedPosition(GeoPoint p) override { marked = p; }
    void SetPickPosition(GeoPoint p) override { pick = p; }
    void HandleChartClick(int x, int y) override { clicks.emplace_back(x, y); }
    void SyOkExecute() override { ++symbolBarOks; }
    void LiOkExecute() override { ++lineBarOks; }
    void RtOkExecute() override { ++routeBarOks; }
    int PointCounter() const override { return pointCounter; }
    void SetPointCounter(int c) override { pointCounter = c; }
    // The positions pile up in order, but insertedKind keeps the last kind only. The unnamed flag
    // is ignored.
    bool InsertUserObject(GeoPoint at, int kindCode, bool) override {
        inserted.push_back(at);
        insertedKind = kindCode;
        return true;
    }
    // The request is recorded before the answer is given, so a refused one also shows up in the
    // list. Neither the route buffer nor the stored points are touched here.
    bool RenumberRoutePoints(int pointIndex, bool insert) override {
        renumbered.emplace_back(pointIndex, insert);
        return renumberAnswer;
    }

    bool MonitoringOn() const override { return monitoring; }
    int NextWaypointIndex() const override { return nextWaypoint; }
    double DistanceToNextWaypointNm() const override { return distanceToNext; }
    int EtaTargetWaypoint() const override { return etaTarget; }
    void SetEtaTargetWaypoint(int i) override { etaTarget = i; }
    int CheckWpFrom() const override { return checkFrom; }
    int CheckWpTo() const override { return checkTo; }
    void SetCheckWpRange(int from, int to) override {
        checkFrom = from;
        checkTo = to;
    }
    bool CheckWpPanelShown() const override { return checkPanel; }
    void ShowCheckWpPanel(bool shown) override { checkPanel = shown; }
    GeoPoint OwnShipPosition() const override { return ownShip; }
    double SpeedOverGroundKnots() const override { return sog; }

    // x is the longitude and y the latitude, both in normalised units. The ship starts half a
    // degree west and south of the chart centre, so the two cannot be confused.
    GeoPoint centre{deg2nrm(10.5), deg2nrm(59.5)};
    GeoPoint ownShip{deg2nrm(10.0), deg2nrm(59.0)};
    GeoPoint marked, pick;
    ChartToolState tools;
    int redraws = 0, routeFileWrites = 0, holdOff = 0, centreCalls = 0;
    int symbolBarOks = 0, lineBarOks = 0, routeBarOks = 0, pointCounter = 0;
    std::vector<std::pair<int, int>> clicks;
    std::vector<GeoPoint> inserted;
    int insertedKind = 0;
    std::vector<std::pair<int, bool>> renumbered;
    bool renumberAnswer = true;
    bool monitoring = false;
    int nextWaypoint = 0;
    double distanceToNext = 0;
    // Waypoint indices start at 0, so -1 matches no waypoint.
    int etaTarget = -1, checkFrom = -1, checkTo = -1;
    bool checkPanel = false;
    double sog = 0;
};

}  // namespace orveld::testsupport
