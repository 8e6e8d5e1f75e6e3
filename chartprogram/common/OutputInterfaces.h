// Narrow interfaces of the serial and network output: what the output threads need from the port
// table, the alert manager's three sentence queues, the main window's network clients, the sound
// device and the console keyboard, and the snapshot of main-thread state that the sentence composer
// works from. The main window implements them at start-up; tests plug in fakes.
//
// Thread safety: OutputPorts::Write / SetDtr / SetBreak take the port's own lock inside, so they may
// be called from any thread. OutputStateSource::TakeOutputSnapshot copies the state under the
// source's lock (the output thread never reads main-thread state directly). AlertOutputQueues methods
// lock their queue inside; no port lock is held while they run.
//
// Ownership: the output code keeps plain pointers; the implementer outlives the threads.
//
// Example:
//   class TablePorts : public orveld::OutputPorts { ... };   // over PortTable
//   orveld::OutputSnapshot s = source.TakeOutputSnapshot();  // on the output thread
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// Serial ports as the writers see them; index 0..11 is COM1..COM12.
class OutputPorts {
public:
    virtual ~OutputPorts() = default;
    [[nodiscard]] virtual bool HasHandle(int index) const = 0;   // the device is open
    [[nodiscard]] virtual bool IsOpen(int index) const = 0;      // open flag of the start-up loop
    // One write of the whole text under the port's lock. False when there is no handle or the
    // write failed.
    [[nodiscard]] virtual bool Write(int index, std::string_view bytes) = 0;
    [[nodiscard]] virtual bool SetDtr(int index, bool on) = 0;
    [[nodiscard]] virtual bool SetBreak(int index, bool on) = 0;
};

// The alert manager's three sentence queues (alarm port, second alarm port, autopilot commands) and
// the back-up navigator alarm latch the watch alarm output reads.
class AlertOutputQueues {
public:
    virtual ~AlertOutputQueues() = default;
    virtual void TakeAlarmPortSentences(std::vector<std::string>* out) = 0;
    virtual void ReturnAlarmPortSentences(const std::vector<std::string>& sentences) = 0;
    virtual void TakeSecondPortSentences(std::vector<std::string>* out) = 0;
    virtual void ReturnSecondPortSentences(const std::vector<std::string>& sentences) = 0;
    virtual void QueueCommandSentence(const std::string& text, bool wake) = 0;
    virtual void TakeCommandSentences(std::vector<std::string>* out) = 0;
    virtual void ReturnCommandSentences(const std::vector<std::string>& sentences) = 0;
    // State last sent, then latch the current one; the composer compares the two.
    [[nodiscard]] virtual bool GetSentBackupNavigatorAlarm() const = 0;
    virtual bool LatchBackupNavigatorAlarm() = 0;
    // The warning sound repetition time has passed (the monitor thread sounded a warning).
    virtual void MarkMonitorAlive() {}
};

// Adapter for any alert manager class with the queue operations above (the main window uses it with
// AlarmManager; header-only so that the output code does not link the alert manager).
template <class Manager>
class AlertQueuesOf final : public AlertOutputQueues {
public:
    explicit AlertQueuesOf(Manager& m) : m_m(m) {}
    void TakeAlarmPortSentences(std::vector<std::string>* out) override { m_m.TakeAlarmPortSentences(out); }
    void ReturnAlarmPortSentences(const std::vector<std::string>& s) override { m_m.ReturnAlarmPortSentences(s); }
    void TakeSecondPortSentences(std::vector<std::string>* out) override { m_m.TakeSecondPortSentences(out); }
    void ReturnSecondPortSentences(const std::vector<std::string>& s) override { m_m.ReturnSecondPortSentences(s); }
    void QueueCommandSentence(const std::string& t, bool wake) override { m_m.QueueCommandSentence(t, wake); }
    void TakeCommandSentences(std::vector<std::string>* out) override { m_m.TakeCommandSentences(out); }
    void ReturnCommandSentences(const std::vector<std::string>& s) override { m_m.ReturnCommandSentences(s); }
    [[nodiscard]] bool GetSentBackupNavigatorAlarm() const override { return m_m.GetSentBackupNavigatorAlarm(); }
    bool LatchBackupNavigatorAlarm() override { return m_m.LatchBackupNavigatorAlarm(); }
    void MarkMonitorAlive() override { m_m.MarkMonitorAlive(); }

private:
    Manager& m_m;
};

// The main window's network ends of the output: the conning TCP clients and the route-to-radar socket.
class OutputNetwork {
public:
    virtual ~OutputNetwork() = default;
    // Sends to every client in the connected state; false when a send failed.
    virtual bool SendToConningClients(std::string_view text) = 0;
    [[nodiscard]] virtual bool RouteToRadarConnected() const = 0;
    // Sends the bytes and flushes the socket; false when the send failed.
    virtual bool SendToRouteRadar(std::string_view bytes) = 0;
};

// The console keyboard library's text entry (absent when the library is not bound).
class KeyboardOutput {
public:
    virtual ~KeyboardOutput() = default;
    [[nodiscard]] virtual bool Present() const = 0;
    virtual void PutString(const char* text) = 0;
};

// Sounds and switches the display-monitor thread consults each cycle.
class MonitorSoundHost {
public:
    virtual ~MonitorSoundHost() = default;
    [[nodiscard]] virtual bool StandbyMode() const { return false; }   // "Standby Mode" switch
    [[nodiscard]] virtual bool AlarmSoundPc() const { return false; }
    [[nodiscard]] virtual bool AlarmSoundMonitor() const { return true; }
    [[nodiscard]] virtual bool AlarmSoundKeyboard() const { return false; }
    [[nodiscard]] virtual int ToneLevel() const { return 3; }
    // Plays a sound file of the program folder without waiting; skipped when the device is busy.
    virtual void PlaySoundFile(const std::string& name) {}
};

// ---- snapshot of main-thread state for the sentence composer -------------------------------------

struct OutputWaypoint {
    double lat = 0.0;              // degrees, north positive
    double lon = 0.0;              // degrees, east positive
    float leg_dist = 0;            // NM to the next waypoint
    float leg_course = 0;          // degrees true of the leg to the next waypoint
    std::uint16_t speed = 0;       // 0.1 kn, 0 = route default
    std::uint16_t lane = 0;        // cross-track limit 0.01 NM, 0 = route default
    std::uint16_t turn_radius = 0; // 0.01 NM, 0 = route default
};

struct OutputRoute {
    std::uint32_t id = 0;          // 0 none; 0xFFFF built from received sentences
    std::int32_t state = 0;        // 1 stored, 3 being edited
    std::int16_t def_speed = 0;
    std::int16_t def_lane = 0;
    std::int16_t def_turn_radius = 0;
    std::vector<OutputWaypoint> wp;   // the route's waypoints in order (size = waypoint count)
};

struct OutputTarget {          // a used slot of the target table, for the bearing query reply
    float bearing = 0;             // degrees true
    float distance = 0;            // NM
    std::int32_t ais_mmsi = 0;
    std::string call_sign;
    std::string ship_name;
    std::string destination;
};

struct OutputSnapshot {
    // settings
    int tc_ap_type = 0;                    // already normalised: above 3 reads 0
    int port_xmit[12] = {};                // routing bits per serial port 1..12
    int fitness_alarm_port = 0;            // 1..12, 0 none
    int fitness_alarm_mode = 0;
    bool bnwas_tag_in_eve = false;
    int navDataPort = 0;                   // port of sensor slot 20, 1..12
    int autopilotPort = 0;                 // port of sensor slot 29, 1..12
    int serial_PZQN_port = 0;
    int cameraPort = 0;                    // port of sensor slot 27
    bool cameraSentenceIsTtm = false;      // slot 27's sentence id is 35
    int route_to_radar_port = 15003;
    bool emri_send_pessd_sog = false;
    int draught = 0;                       // 0.1 m
    long installationId = 0;
    int time_zone = 0;                     // units of 10 minutes
    int tc_turn_std = 0;
    int earlyWarningSeconds = 180;

    // own ship
    std::string positionText;              // "%02d%06.3f,%1s,%03d%06.3f,%1s"
    double ownLat = 0.0, ownLon = 0.0;     // degrees
    int ownFixQuality = 0, ownTalkerIndex = 0, ownSatellites = 0;
    double courseInUse = 0, speedInUse = 0, waterSpeed = 0, rateOfTurn = 0, depthBelowSurface = 0;
    double trueWindDirection = 0, trueWindSpeed = 0, relativeWindAngle = 0, relativeWindSpeed = 0;
    double groundSpeedLong = 0, groundSpeedTrans = 0, sternGroundSpeedTrans = 0, rudderStarboard = 0;
    double windHeading = 0;
    int utcHour = 0, utcMinute = 0, utcSecond = 0, utcDay = 0, utcMonth = 0, utcYear = 0;

    // ship time (UTC) now and the ship-time date
    int nowHour = 0, nowMinute = 0, nowSecond = 0, nowMs = 0, nowDay = 1, nowMonth = 1, nowYear = 2000;
    int shipDay = 1, shipMonth = 1, shipYear2 = 0;   // two-digit year

    // data ages (seconds)
    int timeoutPos1 = -1, timeoutPos2 = -1, timeoutCs1 = -1, timeoutCs2 = -1, timeoutTime = -1;

    // main window
    int dayDuskNight = 0;
    int conningStatus = 0;
    bool replayMode = false, deadReckoningMode = false;
    bool autopilotPanelShown = false;
    double panelSetCourse = 0;
    bool cameraChecked = false;
    double cameraTargetLat = 0, cameraTargetLon = 0;
    bool conningClientConnected = false;

    // route monitoring
    OutputRoute route;
    bool routeActive = false;
    int toIndex = 0;
    bool turning = false;
    double xtd = 0, bearingTo = 0, distanceTo = 0, courseToSteer = 0, courseDeviation = 0;
    double timeToGo = 0, distToGoLast = 0, distToGoTurn = 0;
    bool arrivalCircle = false, perpendicularPassed = false, reloadPending = false;
    int activationCountdown = 0, routeSendCountdown = 0;
    int headingRequestCountdown = 0, trackRequestCountdown = 0;
    int trackSettle = 0, trackSensorFailures = 0;

    // autopilot as received
    double apCourseToSteer = 0, apRateOfTurn = 0;
    char apMode = '-';

    // alert panel notice
    int noticeColour = 0, noticeFontSize = 0;
    std::string noticeText;

    // operator activity
    bool operatorActivityFlag = false;
    int operatorActivityCounter = 0;

    // NAVTEX and bearing query ports (1..12, 0 none)
    int navtexPort = 0;
    int bearingQueryPort = 0;
    int bearingQueryNumber = 0;
    double bearingQueryBearing = 0;
    std::vector<OutputTarget> targets;     // filled only while a query is pending
};

// What one composer cycle hands back to the main thread.
struct OutputFeedback {
    bool clearOperatorActivity = false;
    bool clearBearingQuery = false;
    bool setRouteSendCountdown = false;
    int routeSendCountdown = 0;
    bool setTrackSettle = false;
    int trackSettle = 0;
    bool setTrackButton = false;
    bool trackButtonEnabled = false;
};

class OutputStateSource {
public:
    virtual ~OutputStateSource() = default;
    // A consistent copy of the state, taken under the source's lock.
    [[nodiscard]] virtual OutputSnapshot TakeOutputSnapshot() = 0;
    // The composer's changes, applied by the source under its lock.
    virtual void ApplyOutputFeedback(const OutputFeedback& feedback) = 0;
};

// What track control asks of the main window and route monitoring (main thread).
class TrackControlHost {
public:
    virtual ~TrackControlHost() = default;
    // Topmost task-modal warning box (kind 1 autopilots: the operator presses the autopilot's button).
    virtual void ShowTrackMessage(const std::string& text, const std::string& caption) {}
    virtual void SetTrackRequestCountdown(int value) {}
    virtual void SetHeadingRequestCountdown(int value) {}
    virtual void ClearNextWaypointRequest() {}
};

// The console keypad's queue and the main window controls its knobs act on (main thread, 20 ms tick).
class ConsoleKeypadHost {
public:
    virtual ~ConsoleKeypadHost() = default;
    // The keyboard library's next command word (code << 16 | value), 0 when the queue is empty.
    [[nodiscard]] virtual std::int32_t NextCommand() = 0;
    virtual void ReportOperatorActivity() {}
    virtual void HandleConsoleKey(int code, int value) {}
    virtual void RefreshDisplay() {}
    // EBL / VRM 1 and 2 (n = 0 or 1): adjusting = panel visible and lamp lit.
    [[nodiscard]] virtual bool EblAdjusting(int n) const { return false; }
    [[nodiscard]] virtual float EblBearing(int n) const { return 0; }
    virtual void SetEbl(int n, float bearing, const std::string& readout) {}
    [[nodiscard]] virtual bool VrmAdjusting(int n) const { return false; }
    [[nodiscard]] virtual float VrmRange(int n) const { return 0; }
    [[nodiscard]] virtual bool VrmMetric(int n) const { return false; }
    [[nodiscard]] virtual std::string VrmUnitCaption(int n) const { return "NM"; }
    virtual void SetVrmUnitCaption(int n, const std::string& caption) {}
    virtual void SetVrm(int n, float range, const std::string& readout) {}
    [[nodiscard]] virtual double PixelsPerNm() const { return 0; }
    // Brilliance panel and slider (0..10).
    [[nodiscard]] virtual bool BrillPanelVisible() const { return false; }
    virtual void DaylightDropDown() {}
    [[nodiscard]] virtual int BrillPosition() const { return 0; }
    virtual void SetBrillPosition(int position) {}
    virtual void SendMonitorCommand(int command) {}
    // Keypad backlight.
    [[nodiscard]] virtual bool KeypadPresent() const { return false; }
    [[nodiscard]] virtual int BacklightLevel() const { return 200; }
    virtual void SetBacklightLevel(int level) {}
    virtual void PutKeyboardString(const std::string& text) {}
    // Radar transparency slider (0..6), highlight slider (0 "Rd", 1 "Lo", 2 "Hi"), radar_transp.
    [[nodiscard]] virtual bool RadarPanelVisible() const { return false; }
    [[nodiscard]] virtual int RadarTransPosition() const { return 0; }
    virtual void SetRadarTransPosition(int position) {}
    [[nodiscard]] virtual int RadarHiLiPosition() const { return 0; }
    virtual void SetRadarTransp(int value) {}
    [[nodiscard]] virtual bool RadarOverlayExists() const { return false; }
    virtual void SetRadarTransparency(double transparency) {}
};

}  // namespace orveld
