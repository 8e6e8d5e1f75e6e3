// Route monitoring in a Release build: one MonitorRoute call (switching tests, cross-track distance, course
// to steer, distance and time sums to the selected waypoint, ETA, the waypoint panel's texts and the route
// alerts) on a 500-waypoint route, with own ship moving along it 0.02 NM per call and the selected waypoint
// at the route's end (the longest sum). Goal: at most 0.1 ms per call.
#include <benchmark/benchmark.h>

#include "chartprogram/overlays/tests/BufferTurnHost.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>

using namespace orveld;

namespace {


class NoAlerts final : public RouteAlerts {
public:
    void RaiseAlert(int, int, const std::string&) override {}
    void ClearAlert(int, int) override {}
    void EscalateAlert(int, int, int, int, int, const std::string&) override {}
    bool IsAlertActive(int) const override { return false; }
};

BufferTurnHost g_host;
NoAlerts g_alerts;

// A zig-zag of 500 waypoints 2 NM apart, alternately 020 and 340 degrees, from 30 S 60 E.
void BuildRoute() {
    R_typ& r = Route1();
    r = R_typ{};
    r.id = 1;
    r.state = 1;
    r.count = 500;
    r.def_speed = 120;
    r.def_lane = 10;
    r.def_turn = 50;
    GeoPoint p{deg2nrm(60.0), deg2nrm(-30.0)};
    for (int i = 0; i < 500; ++i) {
        r.wp[static_cast<std::size_t>(i)].pos = p;
        GeoPoint next;
        (void)RL_DirPosComputation(p, &next, deg2rad(i % 2 == 0 ? 20.0 : 340.0), 2.0);
        p = next;
    }
    for (int i = 0; i + 1 < 500; ++i) {
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, r.wp[static_cast<std::size_t>(i)].pos, r.wp[static_cast<std::size_t>(i + 1)].pos);
        r.wp[static_cast<std::size_t>(i)].leg_dist = static_cast<float>(d);
        r.wp[static_cast<std::size_t>(i)].leg_course = static_cast<float>(b);
    }
    setWaypointTurnHost(&g_host);
    SetEditedRoute(&r);
    for (int i = 0; i < 500; ++i) ComputeWaypointTurn(i);
    for (int i = 0; i < 500; ++i) UpdateLegTurnLength(i);
}

void BM_MonitorRoute(benchmark::State& state) {
    BuildRoute();
    resetRouteMonitorForTesting();
    RouteMonitor& m = routeMonitor();
    m.alerts = &g_alerts;
    m.settings.wol_dist = 30;
    m.settings.alarm_wp = true;
    m.shared.SystemReady = true;
    m.shared.PositionValid = true;
    m.shared.RouteActivated = true;
    m.shared.OwnSog = 12;
    m.shared.ShipClock = 1800000000;
    m.state.ActiveWp = 1;
    m.state.SelectedWaypoint = 498;
    const R_typ& r = Route1();
    int leg = 0;
    double along = 0;
    for (auto _ : state) {
        // Own ship on the active leg, 0.02 NM further each call, back to the start at the route's end.
        const WP_typ& w = r.wp[static_cast<std::size_t>(leg)];
        GeoPoint own;
        (void)RL_DirPosComputation(w.pos, &own, deg2rad(w.leg_course), along);
        GeoPoint off;
        (void)RL_DirPosComputation(own, &off, deg2rad(w.leg_course + 90), 0.03);
        m.shared.OwnShipPos = off;
        m.shared.OwnCog = m.shared.OwnCourse = w.leg_course;
        m.shared.OverlayRedrawRequest = false;
        m.MonitorRoute();
        benchmark::DoNotOptimize(m.state.panel.txETA.data());
        along += 0.02;
        if (along > w.leg_dist) {
            along = 0;
            if (++leg >= 497) {
                leg = 0;
                m.state.ActiveWp = 1;
                m.state.TurnCommanded = false;
                m.state.OnTurnArc = false;
            }
        }
    }
    state.counters["active_wp"] = m.state.ActiveWp;
}
BENCHMARK(BM_MonitorRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
