/*
 * Collects the program's current values into one snapshot for the output threads and manages the
 * display monitor's link from start-up to exit. On each tick, feedback from the output side is
 * applied first, then the snapshot is refilled in the store and the output thread is woken. The
 * position is passed on only while its fix is present and current. StartThreads has to run before
 * Exit, because Exit writes its last frames to the monitor port remembered there.
 */
#include "chartprogram/mainwindow/OutputWiring.h"

#include "chartprogram/common/NavToolValues.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/RouteMonitor.h"

#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace orveld {

namespace {

// Data-age slots of the sensor supervision.
constexpr int kTimeoutPosition1 = 0;
constexpr int kTimeoutPosition2 = 1;
constexpr int kTimeoutCogSog1 = 2;
constexpr int kTimeoutCogSog2 = 3;
constexpr int kTimeoutTime = 15;
constexpr int kMonitorLinkTimeout = 18;

// Sensor slots whose port the output writes to.
constexpr int kNavDataSlot = 20;
constexpr int kCameraSlot = 27;
constexpr int kAutopilotSlot = 29;
constexpr int kMonitorSlot = 30;
constexpr int kSentenceIdTtm = 35;

// The display monitor's pause after a command frame.
constexpr std::chrono::milliseconds kMonitorFramePause{250};

// The ship's own fix quality has priority, and the selected position sensor's is the fallback:
// with 0 for the ship, source 1 and quality 2 in that slot, the result is 2. A source other than 0
// or 1 gives 0 instead of indexing outside the slots. The caller must have checked that p.own is
// not null.
int fixQualityInUse(const OutputProgramState& p) {
    if (p.own->ownFixQuality != 0) return p.own->ownFixQuality;
    if (p.positionSource < 0 || p.positionSource > 1) return 0;
    return p.own->positionSlot[static_cast<std::size_t>(p.positionSource)].fixQuality;
}

}  // namespace

// A position counts as valid when a source is selected, its text is not empty, the fix quality is
// above 0 and the data age of that source has not run down to 0. Missing ship state or timeouts
// make it invalid.
bool OwnPositionValidForOutput(const OutputProgramState& p) {
    if (p.own == nullptr || p.timeouts == nullptr) return false;
    if (p.positionSource < 0 || p.positionSource > 1) return false;
    if (p.own->positionText.empty() || fixQualityInUse(p) <= 0) return false;
    return p.timeouts->value(p.positionSource == 0 ? kTimeoutPosition1 : kTimeoutPosition2) > 0;
}

// Updates s in place. A section whose source pointer is null is skipped and keeps the values s
// already holds.
void FillOutputSnapshot(OutputSnapshot& s, const OutputProgramState& p) {
    s.conningClientConnected = p.conningClientConnected;
    // The navigation tools: the conning status word, and the autopilot panel's course while it shows.
    const NavToolValues& nav = navToolValues();
    s.conningStatus = nav.ConningStatusBits;
    s.autopilotPanelShown = nav.autopilotPanelShown;
    s.panelSetCourse = nav.CommandedCourse;
    namespace F = SettingsFields;
    if (p.settings != nullptr) {
        const SettingsImage& set = *p.settings;
        const int apType = set.get(F::tc_ap_type);
        // Types above 3 are stored as 0: 5 becomes 0, while 3 stays 3.
        s.tc_ap_type = apType > 3 ? 0 : apType;
        // The settings count ports from 1 and the snapshot array from 0, so port 1 lands in
        // element 0 and port 12 in element 11.
        for (int i = 0; i < 12; ++i) s.port_xmit[i] = set.get(F::port_xmit, i + 1);   // ports 1..12
        s.fitness_alarm_port = set.get(F::fitness_alarm_port);
        s.conningStatus = set.get(F::station_state) & 3;
        // The track command sends the whole minutes of the first wheel-over warning (kind 9); from the
        // settings, so that it holds before the route monitor's first step.
        int lastWarning = 0;
        // The function returns two times; only the first goes into the snapshot, and lastWarning
        // just receives the other.
        WheelOverWarningTimes(set.get(F::tc_warning), apType, &s.earlyWarningSeconds, &lastWarning);
        s.navDataPort = set.sensorSlot(kNavDataSlot).port;
        s.autopilotPort = set.sensorSlot(kAutopilotSlot).port;
        s.cameraPort = set.sensorSlot(kCameraSlot).port;
        s.cameraSentenceIsTtm = set.sensorSlot(kCameraSlot).sentenceId == kSentenceIdTtm;
        s.draught = set.get(F::draught);
        s.time_zone = set.get(F::time_zone);
        s.tc_turn_std = set.get(F::tc_turn_std);
    }
    if (p.main != nullptr) {
        s.fitness_alarm_mode = p.main->fitness_alarm_mode;
        s.bnwas_tag_in_eve = p.main->bnwas_tag_in_eve;
        s.serial_PZQN_port = p.main->serial_PZQN_port;
        s.route_to_radar_port = p.main->route_to_radar_port;
        s.emri_send_pessd_sog = p.main->emri_send_pessd_sog;
    }
    if (p.timeouts != nullptr) {
        s.timeoutPos1 = p.timeouts->value(kTimeoutPosition1);
        s.timeoutPos2 = p.timeouts->value(kTimeoutPosition2);
        s.timeoutCs1 = p.timeouts->value(kTimeoutCogSog1);
        s.timeoutCs2 = p.timeouts->value(kTimeoutCogSog2);
        s.timeoutTime = p.timeouts->value(kTimeoutTime);
    }
    if (p.own != nullptr) {
        const OwnShipState& o = *p.own;
        // Timeouts are part of this test, so without them the position is withheld even if the
        // ship state holds one.
        if (OwnPositionValidForOutput(p)) {
            s.positionText = o.positionText;
            s.ownFixQuality = fixQualityInUse(p);
        } else {
            // Nothing composed from a missing or stale fix: no position text, no fix quality (no GGA or
            // VTG), and RMC's routing bit off.
            s.positionText.clear();
            s.ownFixQuality = 0;
            // Has to come after the settings block, which would otherwise copy the bit back in.
            // Only the snapshot's copy is changed, so the next fill from the settings restores RMC
            // once the position is valid.
            for (int& bits : s.port_xmit) bits &= ~kXmitRmc;
        }
        // Latitude and longitude are copied even when the position is invalid; the empty text and
        // zero quality are what mark it as unusable.
        s.ownLat = o.ownLatitude;
        s.ownLon = o.ownLongitude;
        s.ownTalkerIndex = o.ownTalkerIndex;
        s.ownSatellites = o.ownSatellites;
        s.courseInUse = o.courseInUse;
        s.speedInUse = o.speedInUse;
        s.waterSpeed = o.waterSpeed;
        s.rateOfTurn = o.rateOfTurn;
        s.depthBelowSurface = o.depthBelowSurface;
        s.trueWindDirection = o.trueWindDirection;
        s.trueWindSpeed = o.trueWindSpeed;
        s.relativeWindAngle = o.relativeWindAngle;
        s.relativeWindSpeed = o.relativeWindSpeed;
        s.groundSpeedLong = o.groundSpeedLong;
        s.groundSpeedTrans = o.groundSpeedTrans;
        s.sternGroundSpeedTrans = o.sternGroundSpeedTrans;
        s.rudderStarboard = o.rudderStarboard;
        s.windHeading = o.windHeading;
        s.utcHour = o.utcHour;
        s.utcMinute = o.utcMinute;
        s.utcSecond = o.utcSecond;
        s.utcDay = o.utcDay;
        s.utcMonth = o.utcMonth;
        s.utcYear = o.utcYear;
    }

    // UTC now (days since 30 December 1899) and the ship's zone date.
    const double utc = ShipUtcTime();
    // The clock is read once, so the date, time and milliseconds below belong to the same instant.
    const ShipTimeRecord now = shipTimeRecordOf(utc);
    s.nowHour = now.hour;
    s.nowMinute = now.minute;
    s.nowSecond = now.second;
    // Turns days into whole milliseconds and keeps the part below a second. Adding 0.5 before the
    // floor rounds, so a product of 43200249.9999 gives 250 rather than 249.
    s.nowMs = static_cast<int>(std::fmod(std::floor(utc * 86400000.0 + 0.5), 1000.0));
    s.nowDay = now.dayOfMonth;
    // The record counts months from 0 and years from 2000: month 0 and year 25 become 1 and 2025.
    // The ship's year below keeps the two-digit form.
    s.nowMonth = now.month + 1;
    s.nowYear = 2000 + now.year;
    const ShipTimeRecord& ship = ShipTime();
    s.shipDay = ship.dayOfMonth;
    s.shipMonth = ship.month + 1;
    s.shipYear2 = ship.year;

    const OperatorActivity& activity = operatorActivity();
    s.operatorActivityFlag = activity.flag.load();
    s.operatorActivityCounter = activity.counter;
}

MonitorPortNumbers MonitorPortsFromSettings(const SettingsImage& settings, const MainSettings& main) {
    return {.monitorPort = settings.sensorSlot(kMonitorSlot).port, .forwardPort = main.monitor_forward_port};
}

// The picture settings come from the settings image, while the lowest backlight value and the
// video source come from the main settings.
MonitorValues MonitorValuesFromSettings(const SettingsImage& settings, const MainSettings& main) {
    namespace F = SettingsFields;
    MonitorValues v;
    v.Screentype = settings.get(F::Screentype);
    v.BackDay = settings.get(F::BackDay);
    v.BackDusk = settings.get(F::BackDusk);
    v.BackNight = settings.get(F::BackNight);
    v.Brightness = settings.get(F::Brightness);
    v.Contrast = settings.get(F::Contrast);
    v.Coltemp = settings.get(F::Coltemp);
    v.BackMin = main.backMin;
    v.ecdis_video_source = main.ecdis_video_source;
    return v;
}

void ApplyOutputFeedbackToProgram(const OutputFeedback& feedback) {
    // The watch-alarm event went out: the activity is reported.
    if (feedback.clearOperatorActivity) operatorActivity().flag.store(false);
}

OutputWiring::OutputWiring(OutputPorts* ports, AlertOutputQueues* queues)
    : m_ports(ports), m_monitor(ports, &m_sounds, &consoleKeyboard(), queues) {
    // Data from the display monitor keeps its link's data age current.
    m_monitor.SetDataArrivedCallback([] { RestartSensorTimeout(kMonitorLinkTimeout, 30); });
}

OutputWiring::~OutputWiring() { Stop(); }

// Ports and values are given to the monitor before its threads start, so the threads do not begin
// with unset ones. The port numbers are also kept in m_monitorPorts for Exit.
void OutputWiring::StartThreads(ComOutThreads& threads, const SettingsImage& settings, const MainSettings& main) {
    m_monitorPorts = MonitorPortsFromSettings(settings, main);
    m_monitor.SetPorts(m_monitorPorts);
    m_monitor.SetValues(MonitorValuesFromSettings(settings, main));
    (void)threads.StartComOutThread();
    (void)threads.StartAlarmComOutThread();
    (void)m_monitor.StartMonitorComOutThread();
    (void)m_monitor.StartMonFwdComOutThread();
    // This extra output thread is started for autopilot type 2 alone.
    if (settings.get(SettingsFields::tc_ap_type) == 2) (void)threads.StartNP5000ComOutThread();
}

void OutputWiring::Tick(ComOutThreads& threads, const OutputProgramState& state) {
    // Taken before the refill, so an activity flag cleared by the feedback is already cleared in
    // the new snapshot.
    ApplyOutputFeedbackToProgram(m_store.TakePendingFeedback());
    // Ship and route fields are filled in a single store update, and the wake-up follows it so
    // that the thread finds the new values.
    m_store.Update([&state](OutputSnapshot& s) {
        FillOutputSnapshot(s, state);
        FillOutputRouteFields(s, routeMonitor(), Route1());
    });
    threads.WakeComOutThread();
}

void OutputWiring::StartupMonitorQuery() {
    // The query is sent once per object; later calls return here.
    if (m_typeQueried) return;
    m_typeQueried = true;
    m_monitor.SendMonitorCommand(36);
}

// The order matters: the output thread is woken and the monitor alarm state cleared while the
// monitor threads still run, and the direct writing starts after they have stopped.
void OutputWiring::Exit(ComOutThreads& threads) {
    threads.WakeComOutThread();
    m_monitor.SetMonitorAlarmState(false, false);
    // The ports close right after the exit command: a frame queued to the monitor thread would be
    // lost there, so the thread ends first and the frames of command 2 are written here, with the
    // monitor's pause between frames.
    m_monitor.StopThreads();
    const int port = m_monitorPorts.monitorPort;
    // Port numbers run from 1 to 12 but IsOpen takes an index from 0, so port 1 is asked for as 0.
    // Without an open monitor port there is nothing to send.
    if (m_ports == nullptr || port < 1 || port > 12 || !m_ports->IsOpen(port - 1)) return;
    MonitorValues values = m_monitor.Values();
    bool first = true;
    for (const std::string& frame : MonitorCommandFrames(2, values, m_monitor.ModelFlag())) {
        // Pauses between frames but not before the first: three frames take two pauses, half a
        // second in all, during which the caller is blocked.
        if (!first) std::this_thread::sleep_for(kMonitorFramePause);
        first = false;
        (void)WriteToPortNumber(*m_ports, port, frame, true, "display monitor");
    }
}

}  // namespace orveld
