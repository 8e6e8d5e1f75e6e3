// Narrow interfaces through which the sensor input (ports, sentence parser, own-ship handlers, data
// ages, proprietary sentences, status window) reaches subsystems that live elsewhere: the alert
// manager, the main window (its flags, windows and TCP server), the user-object database and the
// navigation tools. Each is implemented by its owner at start-up; tests plug in fakes. Every method
// has a harmless default so an implementer overrides only what exists; a null link (the default)
// means the subsystem does not exist and the call is skipped.
//
// Thread safety: main thread only.
// Ownership: SensorLinks holds plain pointers; the implementers outlive their registration.
//
// Example:
//   class MainWindowSensors : public orveld::SensorMainWindow { bool ReplayMode() const override {...} };
//   orveld::sensorLinks().mainWindow = &mainWindowSensors;
#pragma once

#include <cstddef>
#include <string_view>

namespace orveld {

struct GeoPoint;

// The alert manager as the sensor code uses it.
class SensorAlerts {
public:
    virtual ~SensorAlerts() = default;
    virtual void RaiseAlert(int sourceId, int alertId, std::string_view text) {}
    virtual void ClearAlert(int sourceId, int alertId) {}
    // Data-age slot 0..23: 1 present, 0 lost.
    virtual void SetSensorState(int slot, int state) {}
    virtual void SilenceAll() {}
};

// The main window as the sensor code uses it.
class SensorMainWindow {
public:
    virtual ~SensorMainWindow() = default;

    // --- state read by the parser and the handlers
    // The operator's position source choice: 0 position sensor 1, 1 position sensor 2, 2 dead reckoning.
    [[nodiscard]] virtual int PositionSourceChoice() const { return 0; }
    // Position 1 is the position in use (cleared while the main window falls back to sensor 2).
    [[nodiscard]] virtual bool PositionOneInUse() const { return true; }
    // A recorded situation is being replayed: every input sentence is ignored.
    [[nodiscard]] virtual bool ReplayMode() const { return false; }
    // The start-up sequence is complete.
    [[nodiscard]] virtual bool StartupComplete() const { return true; }
    // A heading client connected to the TCP server while conning_ip is on.
    [[nodiscard]] virtual bool ConningClientConnected() const { return false; }
    // The main window has seen an own-ship position.
    [[nodiscard]] virtual bool PositionSeen() const { return false; }

    // --- reactions of the port polling to the parser's result mask
    // Bit 1 with a sensor as position source: new-position and position-seen flags; hides the
    // dead-reckoning panel pnDR (and lays out the panels) when it is shown.
    virtual void NewOwnShipFix() {}
    // Bit 2: the display-update request flag.
    virtual void RequestDisplayUpdate() {}
    // Sends a text to every heading client (client kind 5) of the TCP server; false on a send error.
    virtual bool SendToHeadingClients(std::string_view text) { return true; }
    virtual void CloseTcpServer() {}

    // --- start-up of the ports
    virtual void ShowSplashText(std::string_view text) {}
    // The warning box "Error open port: %d" / "Serial COM".
    virtual void ShowPortOpenError(std::string_view text, std::string_view caption) {}

    // --- alarm relay contact and display monitor port
    virtual void AcknowledgeAlerts(int a, int b, int c) {}
    // A chunk from the display monitor's port (mode 0) or the forwarding port (mode 1).
    virtual void ParseMonitorReply(int port, const char* bytes, std::size_t length, int mode) {}

    // --- indicators of the autopilot and docking windows
    [[nodiscard]] virtual bool AutopilotWindowVisible() const { return false; }
    virtual void ShowAutopilotHeading(double degrees) {}
    [[nodiscard]] virtual bool DockingWindowVisible() const { return false; }
    virtual void ShowDockingHeading(double degrees) {}
};

// The user-object database and the chart overlay, for the maker's object sentences and the external
// plotting systems.
class SensorObjects {
public:
    virtual ~SensorObjects() = default;
    // A "$PZQNS" or "$PZQNP" sentence (the whole token, fields separated by blanks).
    virtual void ReceiveObjectSentence(std::string_view token) {}
    virtual void RequestObjectRedraw() {}
    // Adds a point to the user object being built (start: begin a new object of that kind) in the
    // given colour; false when the database refused it.
    virtual bool InsertUserObject(const GeoPoint& point, int kind, bool start, int pointIndexState, int colour) { return false; }
    virtual void RefreshDisplay() {}
};

// The navigation tools that take observed bearings.
class SensorBearings {
public:
    virtual ~SensorBearings() = default;
    // The navigation calculation window shows its position-fixing page.
    [[nodiscard]] virtual bool MarCalcBearingPageShown() const { return false; }
    virtual void MarCalcAddObservedBearing(int number, std::string_view name, double bearingDeg, double dayFraction) {}
    virtual void BrgListAddObservedBearing(int kind, int number, double bearingDeg, double dayFraction) {}
};

// The autopilot controls of the main window and the autopilot window.
class SensorAutopilotUi {
public:
    virtual ~SensorAutopilotUi() = default;
    virtual void btnApHdgClick() {}
    [[nodiscard]] virtual int TrackRequestCountdown() const { return 0; }
    virtual void SetTrackRequestCountdown(int seconds) {}
    [[nodiscard]] virtual int HeadingRequestCountdown() const { return 0; }
    [[nodiscard]] virtual bool RouteActivatedForTrackControl() const { return false; }
    [[nodiscard]] virtual int RouteState() const { return 0; }          // 1 route monitoring active
    [[nodiscard]] virtual bool RouteTurning() const { return false; }
    [[nodiscard]] virtual int TrackControlState() const { return 0; }
    // Wheel-over distance of the active waypoint in metres.
    [[nodiscard]] virtual int WheelOverDistanceMetres() const { return 0; }
    [[nodiscard]] virtual int WheelOverControlPosition() const { return 0; }
    virtual void RequestRouteRedraw() {}
    virtual void SetModeChangeReminder(int seconds) {}
    // The establishment code of the track-control output (eight hexadecimal digits).
    [[nodiscard]] virtual std::string_view EstablishmentCode() const { return {}; }
    // Track settle value of the supervision tick.
    [[nodiscard]] virtual int TrackSettle() const { return 0; }
    virtual void SetTrackSettle(int value) {}
    // Mode panel: text, colours (0 standard, 1 track, 2 not established), button enables.
    virtual void ShowApMode(std::string_view text, int colours) {}
    virtual void SetApButtons(bool trackEnabled, bool headingEnabled) {}
    virtual void SetApTrackEnabled(bool enabled) {}
    virtual void SetApHeadingEnabled(bool enabled) {}
    [[nodiscard]] virtual bool AutopilotWindowVisible() const { return false; }
    virtual void SetAutopilotWindowVisible(bool visible) {}
    [[nodiscard]] virtual bool SetCourseKnobTurning() const { return false; }
    virtual void ShowSetCourse(double degrees) {}
    [[nodiscard]] virtual bool RateSliderBusy() const { return false; }
    virtual void MoveRateSlider(int value) {}
};

// A target report of an external plotting system for the target store.
class SensorTargetStore {
public:
    virtual ~SensorTargetStore() = default;
    // Kind 8 report (identifier 9000 + number); returns the parser's result mask bits.
    virtual int StorePlotTarget(int identifier, double latitudeDeg, double longitudeDeg, double course,
                                double speed, std::string_view name) { return 0; }
};

// What the sensor-input status window (TSetupPort) asks of the main window.
class SensorStatusWindowHost {
public:
    virtual ~SensorStatusWindowHost() = default;
    // The operator's position source choice (0 Position 1, 1 Position 2, 2 dead reckoning, other: unset).
    [[nodiscard]] virtual int PositionSourceChoice() const { return 0; }
    virtual void SetPositionSourceChoice(int choice) {}
    [[nodiscard]] virtual bool PositionOneInUse() const { return true; }
    // The track window's second-track switch is on: the secondary track is drawn.
    [[nodiscard]] virtual bool SecondaryTrackVisible() const { return false; }
    // Empties the secondary position track (point count 0, first field of each point cleared).
    virtual void ClearSecondaryTrack() {}
    [[nodiscard]] virtual bool MonitorVideoSwitchedAway() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    // TForm1::FormKeyDown with the same key and shift state.
    virtual void ForwardKey(int key, int modifiers) {}
    // The speed button btnNmeaData pops up when the window hides.
    virtual void ReleaseNmeaDataButton() {}
    [[nodiscard]] virtual int MainWindowHeight() const { return 0; }
};

struct SensorLinks {
    SensorAlerts* alerts = nullptr;
    SensorMainWindow* mainWindow = nullptr;
    SensorObjects* objects = nullptr;
    SensorBearings* bearings = nullptr;
    SensorAutopilotUi* autopilot = nullptr;
    SensorTargetStore* targets = nullptr;
    SensorStatusWindowHost* statusWindow = nullptr;
};

// The program-wide links (main thread).
[[nodiscard]] SensorLinks& sensorLinks();

}  // namespace orveld
