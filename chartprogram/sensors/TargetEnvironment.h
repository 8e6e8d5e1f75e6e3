// TargetEnvironment: what the target decoders, the target store, the radar target readers, the
// supervision tick and the display filter read from the rest of the program - the settings they use,
// the main window's target controls and own-position state, the own-ship state - and the interfaces
// of the subsystems they call (alert manager, AIS info database, target dialog, own VDO feed,
// association). The main window fills one program-wide instance; tests build their own.
//
// Thread safety: main thread only.
// Ownership: the interface pointers are not owned; null means the subsystem does not exist.
//
// Example:
//   orveld::TargetEnvironment env;
//   env.settings.ownMmsi = 257000000;
//   env.view.ownPositionSeen = true;
//   env.view.ownPosition = {orveld::deg2nrm(10.0), orveld::deg2nrm(59.0)};
#pragma once

#include "chartprogram/common/TargetInterfaces.h"
#include "chartprogram/sensors/TargetTable.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <ctime>
#include <functional>

namespace orveld {

struct OwnShipState;
class SettingsImage;
class target_connector;

// Settings the target code reads (names of the main settings file keys).
struct TargetSettings {
    std::int32_t mmsi = 0;              // own MMSI
    int ais_active = 7;                 // activation distance index (ActivationDistanceNm)
    int ais_range = 7;                  // sleeping range index (SleepingRangeNm)
    bool conning_radar = false;
    int ais_vessel_watch = 0;           // 0 off, 1 alert 550, 2 alert 282
    bool ais_lost_alarm = false;
    int ais_track_del = 1;              // minutes between track points
    int tc_ap_type = 3;                 // 3: track control not available
    bool ais_multiport_input = false;
    bool ais_alarm_watch = false;
    bool targets_show_aton = true;
    bool targets_show_sart = true;
    bool ais_hideB = false;
    bool true_radar = true;
    bool radar_cursor2 = false;
    bool force_rsd_relative_cursor = false;
    bool show_navtex = false;
    bool alarm_receive_ack_silence = false;
    int port_alarm = 0;                 // alarm port number (index + 1; 0 none)
    int alarm_com_type = 0;
};

// Refreshes the fields kept in the settings record (own MMSI, AIS ranges, radar and alarm keys) from
// it; the others (targets_show_aton, ais_vessel_watch, ...) stay as the main window set them.
void LoadTargetSettings(const SettingsImage& image, TargetSettings& settings);

// The main window's state that the target code reads.
struct TargetViewState {
    bool ownPositionSeen = false;       // the main window has an own-ship position
    GeoPoint ownPosition;               // the own ship's chart position
    double aisRangeNm = 0.0;            // AIS range chosen in the main window
    double lostTargetRangeNm = 0.0;     // AIS lost-target box; 0 = off
    double vectorMinutes = 6.0;         // own-ship vector length
    bool aisButtonDown = true;          // AisBtn
    bool arpa1ButtonDown = true;        // Arpa1Btn
    bool arpa2ButtonDown = true;        // Arpa2Btn
    bool mainWindowExists = false;
    int displayCategory = 0;            // 1 = Standard
    int displayModeItem = 0;            // DispMode item (4 = radar 2 displayed)
    bool replayPaused = false;
    bool alarmsOff = false;             // the main window's "Standby Mode" box: no lost-target alert
    bool conningClientConnected = false;
    GeoPoint radarAntenna[2];           // antenna positions of radar 1 and radar 2
    // Chart window projection; without it screen points stay as they are.
    std::function<ScreenPoint(GeoPoint)> toScreen;
    // Whether a screen point lies inside the chart window (default: never).
    std::function<bool(ScreenPoint)> insideChartWindow;
    // The operator's watch lines and areas (CrossesUserLinesOrAreas): the segment from..to crosses one.
    std::function<bool(GeoPoint, GeoPoint)> crossesWatchArea;
    // Asks the main window to recompose the chart overlays (reason code, e.g. 32 slot freed).
    std::function<void(int)> requestRedraw;
    // The lost-target notice of the main window for an AIS target that became lost.
    std::function<void(int)> lostTargetNotice;
};

// The main window's own-ship state as the target code reads it, refreshed by its 100 ms tick: whether
// it has a position, the position, and the radar antennas that radar targets are placed from.
// `selectedRadar` and `otherRadar` are the antennas of the selected radar and of the other one (radar 1
// is the selected one unless `radarOneSelected` is false); radarAntenna[0] becomes radar 1's antenna.
void SetOwnShipView(TargetViewState& view, bool positionValid, GeoPoint ownPosition, GeoPoint selectedRadar,
                    GeoPoint otherRadar, bool radarOneSelected);

struct TargetEnvironment {
    TargetSettings settings;
    TargetViewState view;
    OwnShipState* ownShip = nullptr;    // null: ownShipState()
    AlertSink* alerts = nullptr;
    AisInfoDatabase* aisInfo = nullptr;
    TargetDialog* dialog = nullptr;
    OwnVdoFeed* ownVdo = nullptr;
    target_connector* connector = nullptr;
    // Seconds since 1970-01-01 UTC (the ship's UTC clock); tests replace it.
    std::function<std::int64_t()> now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };

    [[nodiscard]] OwnShipState& own() const;
    [[nodiscard]] double activationDistanceNm() const { return ActivationDistanceNm(settings.ais_active); }
};

// The program-wide environment of the target code (the main window fills it at start-up).
[[nodiscard]] TargetEnvironment& targetEnvironment();

}  // namespace orveld
