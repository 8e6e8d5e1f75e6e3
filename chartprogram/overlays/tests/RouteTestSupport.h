// Helpers of the route tests: routes built with their legs and turns in the test cells' waters, own-ship
// positions along rhumb lines, and fakes of the alert manager and the main window as route monitoring
// sees them.
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/geodesy/GeoPoint.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orveld::routetest {

[[nodiscard]] GeoPoint Deg(double lonDeg, double latDeg);
// The point `nm` along the rhumb line from `from` at `courseDeg`.
[[nodiscard]] GeoPoint Along(GeoPoint from, double courseDeg, double nm);

// Route buffers, the monitor and the turn geometry's host back to their start (the host designates
// EditedRoute).
void ResetRouteWorld();
// A stored route (id 1, state 1) through the points, default lane and turn radius in 0.01 NM, default
// speed 10 kn, legs and turns computed.
void BuildRoute(R_typ& route, const std::vector<GeoPoint>& points, int laneHundredths, int turnHundredths);

struct RaisedAlert {
    int source = 0;
    int id = 0;
    std::string text;
};
struct Escalation {
    int fromSource = 0, fromId = 0, level = 0, toId = 0, toSource = 0;
    std::string text;
};

class FakeRouteAlerts : public RouteAlerts {
public:
    void RaiseAlert(int sourceId, int alertId, const std::string& text) override;
    void ClearAlert(int sourceId, int alertId) override;
    void EscalateAlert(int sourceId, int alertId, int level, int newAlertId, int newSourceId,
                       const std::string& text) override;
    [[nodiscard]] bool IsAlertActive(int alertId) const override { return active.count(alertId) > 0; }
    [[nodiscard]] int CountRaised(int id) const;
    [[nodiscard]] int CountCleared(int id) const;

    std::vector<RaisedAlert> raised;
    std::vector<RaisedAlert> cleared;
    std::vector<Escalation> escalations;
    std::multiset<int> active;
    std::set<int> acknowledgeAtOnce;   // raised, but at once acknowledged and gone
};

class FakeMonitorHost : public RouteMonitorHost {
public:
    void SetMainViewScale(int scale) override { lastScale = scale; }
    void ComposeTrackControlSentences(int kind, char letter, double value) override { ++trackSentences[kind]; }
    bool AskFarOffTrack() override {
        ++farOffQuestions;
        return farOffAnswer;
    }
    void ShowTurnWarning() override { ++turnWarnings; }
    bool AskReleaseRoute(const std::string&) override {
        ++releaseQuestions;
        return releaseAnswer;
    }
    void ReleaseRouteDrawingButtons() override { ++buttonsReleased; }
    void ShowWaypointPanel() override { ++waypointPanelShown; }
    void HideRoutingWindow() override { ++routingWindowHidden; }
    std::string ReadRouteRemark(std::uint32_t) override { return remark; }
    bool RoutingManagerExists() const override { return routingManager; }
    bool RoutingHasRouteData(int slot) const override { return hasData[slot]; }
    bool RoutingLoadResponse(int slot, const std::string& name) override {
        loaded.push_back(std::to_string(slot) + ":" + name);
        hasData[slot] = loadOk && !name.empty();
        return loadOk;
    }
    std::string RoutingLastError() const override { return "no file"; }
    void ShowMessagePanel(const std::string& title, const std::string&) override { messageTitle = title; }
    void ShowCriticalPointInfo(int slot) override { criticalInfo = slot; }
    std::optional<std::tm> LocalTime(std::int64_t t) const override;

    int lastScale = 0;
    std::map<int, int> trackSentences;
    int farOffQuestions = 0;
    bool farOffAnswer = false;
    int turnWarnings = 0;
    int releaseQuestions = 0;
    bool releaseAnswer = true;
    int buttonsReleased = 0;
    int waypointPanelShown = 0;
    int routingWindowHidden = 0;
    bool routingManager = false;
    mutable bool hasData[3] = {false, false, false};
    bool loadOk = true;
    std::string remark;
    std::vector<std::string> loaded;
    std::string messageTitle;
    int criticalInfo = -1;
};

}  // namespace orveld::routetest
