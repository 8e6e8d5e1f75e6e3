// Shared by the sentence fuzz targets: the program's sensor input as quarn3 wires it - the input
// parser, the real OtherSentenceDispatcher over its own target table, a real alert manager reached the
// way the main window reaches it (sensor states, alert raising, alert sentences), the NAVTEX reception
// and a route sink that checks what it is given - plus the checksum repair that lets mutated sentences
// pass the "*hh" check, and the own-ship invariants every handler must keep.
//
// Thread safety: one world per fuzz input, main thread only.
#pragma once

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/AlertSentenceReader.h"
#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/ProprietarySentences.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexReception.h"
#include "chartprogram/startup/NavtexStore.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace orveld::fuzzworld {

// Stops the run with the reason when an invariant breaks (libFuzzer records the input).
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    __builtin_trap();
}

// body up to (not including) "*": the XOR of its characters after the start character.
inline std::uint8_t nmeaChecksum(std::string_view body) {
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<std::uint8_t>(body[i]);
    return sum;
}

// Rewrites every line of the stream so that its sentence carries the right "*hh": the text from the
// first "$" or "!" up to the first "*" (or the line end) keeps its bytes, the checksum characters are
// replaced (or added) and the line ends in CR LF. Lines without a start character stay as they are.
inline std::string repairChecksums(std::string_view stream) {
    std::string out;
    out.reserve(stream.size() + 16);
    std::size_t pos = 0;
    while (pos <= stream.size()) {
        std::size_t end = stream.find('\n', pos);
        if (end == std::string_view::npos) end = stream.size();
        std::string_view line = stream.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t start = line.find_first_of("$!");
        if (start == std::string_view::npos) {
            out.append(line);
        } else {
            const std::size_t star = line.find('*', start);
            const std::string_view body = line.substr(start, star == std::string_view::npos ? line.size() - start : star - start);
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", nmeaChecksum(body));
            out.append(line.substr(0, start)).append(body).append("*").append(hex);
        }
        if (end < stream.size() || !line.empty()) out.append("\r\n");
        pos = end + 1;
    }
    return out;
}

// The alert manager as the main window links it: sensor states, alerts raised by the sensor and target
// code, the alert sentences with their port, and the supervision restarts it asks for.
class AlertLinks final : public SensorAlerts, public AlertSink, public AlertSentenceSink, public AlarmHost {
public:
    explicit AlertLinks(AlarmManager& m) : manager(m) {}
    // SensorAlerts and AlertSink
    void RaiseAlert(int sourceId, int alertId, std::string_view text) override {
        manager.RaiseAlert(sourceId, alertId, std::string(text));
    }
    void ClearAlert(int sourceId, int alertId) override { manager.ClearAlert(sourceId, alertId); }
    void SetSensorState(int slot, int state) override { manager.SetSensorState(slot, state != 0); }
    void SilenceAll() override { manager.SilenceAll(); }
    // AlertSentenceSink
    void HandleAck(int alertNumber) override { manager.HandleAck(manager.Settings().alarmPortIndex, alertNumber); }
    void HandleHeartbeat(double interval, char status, int sequentialId) override {
        const float seconds = std::isfinite(interval) && std::fabs(interval) < 1.0e30 ? static_cast<float>(interval) : 0.0f;
        manager.HandleHeartbeat(manager.Settings().alarmPortIndex, seconds, status, sequentialId);
    }
    void HandleAlertCommand(int port, std::string_view sentence) override { ReadAlertSentence(manager, port, sentence); }
    // AlarmHost
    void RestartSensorTimeout(int slot, int seconds) override { orveld::RestartSensorTimeout(slot, seconds); }
    int SensorTimeout(int slot) const override { return sensorTimeouts().value(slot); }

    AlarmManager& manager;
};

// Received waypoints and routes must arrive checked.
class CheckingRouteSink final : public RouteSentenceSink {
public:
    bool RouteMonitored() const override { return monitored; }
    void StoreReceivedWaypoint(int number, GeoPoint p) override {
        if (number < 1 || number >= 500) fail("received waypoint number outside 1..499");
        if (std::abs(static_cast<double>(p.y)) > deg2nrm(85.0) + 1.0) fail("received waypoint beyond 85 degrees");
    }
    void ReceivedRoute(const std::vector<int>& numbers) override {
        if (numbers.size() > 10) fail("received route with more than 10 waypoints");
    }
    bool monitored = false;
};

// What a sentence from a stranger must never change: the alert list, as the operator sees it.
using AlertKey = std::tuple<int, int, int, int, int, int, int, std::string>;
inline std::vector<AlertKey> alertList(const AlarmManager& m) {
    std::vector<AlertKey> keys;
    for (const TAlarm& a : m.GetAlerts())
        keys.emplace_back(a.SourceId, a.AlertId, a.Active, a.Acknowledged, a.Silenced, a.Revision, a.Priority, a.Text);
    return keys;
}

inline bool finiteAll(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Every own-ship value a handler stores is a number, and the bearings stay bearings.
inline void checkOwnShip(const OwnShipState& s) {
    if (!finiteAll({s.heading, s.heading2, s.windHeading, s.waterSpeed, s.groundSpeedLong, s.groundSpeedTrans,
                    s.sternGroundSpeedTrans, s.rateOfTurn, s.depthBelowSurface, s.waterTemperature, s.windAngle,
                    s.windSpeed, s.trueWindDirection, s.trueWindSpeed, s.relativeWindAngle, s.relativeWindSpeed,
                    s.rudderStarboard, s.currentSet, s.currentDrift, s.observedBearing, s.radarCursorBearing,
                    s.courseInUse, s.speedInUse, s.fixLatMin, s.fixLonMin}))
        fail("own-ship value not finite");
    for (const PositionSourceSlot& p : s.positionSlot)
        if (!finiteAll({p.cog, p.sog, p.hdop})) fail("position source value not finite");
    if (s.observedBearing < 0.0 || s.observedBearing > 360.0) fail("observed bearing outside 0..360");
    if (s.currentSet < 0.0 || s.currentSet > 360.0) fail("current set outside 0..360");
    if (s.radarCursorBearing < 0.0 || s.radarCursorBearing > 360.001) fail("radar cursor bearing outside 0..360");
}

// The autopilot's course to steer is a course, and the external plot holds numbers.
inline void checkProprietary(const ProprietaryState& s) {
    if (!(s.autopilotCourseToSteer >= 0.0 && s.autopilotCourseToSteer <= 360.0)) fail("course to steer outside 0..360");
    if (!finiteAll({s.autopilotSetCourse, s.autopilotRateSetting, s.autopilotRateSliderValue}))
        fail("autopilot value not finite");
    if (!(std::fabs(s.plotReferenceOrientation) <= 360.0)) fail("plot orientation out of range");
    for (std::size_t i = 0; i < s.plotA.size(); ++i)
        if (!finiteAll({s.plotA[i], s.plotB[i]})) fail("external plot value not finite");
}

// The target side of quarn3: a table (kept for the process: it is 6.7 MB), and per input a fresh
// environment, store, decoders, association and the dispatcher with its sinks.
struct TargetWorld {
    static TargetTable& table() {
        static std::unique_ptr<TargetTable> t = std::make_unique<TargetTable>();
        return *t;
    }

    TargetWorld() : tableRef(table()) {
        tableRef.InitSlots();
        tableRef[kOwnAisSlot] = Arpa_typ{};
        tableRef.SelectedTarget = -1;
        env.ownShip = &ownShipState();
        env.connector = &connector;
        env.settings.mmsi = 257000000;
        env.view.ownPositionSeen = true;
        env.view.ownPosition = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
        env.view.radarAntenna[0] = env.view.radarAntenna[1] = env.view.ownPosition;
        env.view.aisRangeNm = 40.0;
        env.now = [] { return std::int64_t{1700000000}; };
        connector.SetView(&env.view);
        navtex.now = [] { return 46000.0; };
        dispatcher.route = &route;
        dispatcher.navtex = &navtex;
    }

    TargetTable& tableRef;
    TargetEnvironment env;
    RadarOwnShipPair radars{};
    target_connector connector{tableRef};
    AisTargetStore store{tableRef, env, radars};
    AisDecoder decoder{tableRef, env, store};
    RadarTargetSentences radar{tableRef, env, store, radars, connector};
    OtherSentenceDispatcher dispatcher{tableRef, env, decoder, radar, connector};
    std::unique_ptr<NavtexRing> ring = std::make_unique<NavtexRing>();
    NavtexReception navtex{*ring};
    CheckingRouteSink route;
};

}  // namespace orveld::fuzzworld
