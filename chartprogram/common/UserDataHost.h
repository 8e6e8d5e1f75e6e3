// What the user-data parts (route loading, route files, backup and transfer, logs, replay, the report
// editor) ask of the main window, the main chart view, the weather-routing window and the station link
// and FTP client of the main window's network endpoints. The main window installs an implementation
// with setUserDataHost(); until then userDataHost() answers with a stand-in whose every operation does
// nothing (no station, no chart, no weather routing). Tests install fakes.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   if (orveld::userDataHost().StationLinkConnected())
//       orveld::userDataHost().StationLinkSend("$PZQNZ,8,501\r\n");
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// Where the main window stands on the screen (pixels): its frame, and the chart area inside it.
struct MainWindowPlacement {
    int left = 0;
    int top = 0;
    int width = 1024;
    int height = 768;
    int chartRight = 1024;        // right edge of the chart area, in screen x
    int toolBarLeftWidth = 0;     // width of the tool bar when it stands at the left, else 0
};

class UserDataHost {
public:
    virtual ~UserDataHost() = default;

    // ---- main window ---------------------------------------------------------------------------------
    // Asks the next 100 ms tick to recompose the overlays.
    virtual void RequestOverlayRedraw() {}
    // The check-waypoint panel's speed up-down `udChkWp` (0.1 kn).
    virtual void SetCheckWpSpeed(int speed10) {}
    // The caption of the selection window's `btnRetour` (reversed routes carry it in their name).
    [[nodiscard]] virtual std::string RetourCaption() const { return "Retour"; }
    // The scale-ladder index of the main window (0..19).
    [[nodiscard]] virtual int ScaleIndex() const { return 0; }
    // The display state the replay records each minute: 2 automatic chart following, 4 the "S52"
    // state, 16 the "GPS" state, 32 the "Pri" state.
    [[nodiscard]] virtual int ReplayDisplayFlags() const { return 0; }
    [[nodiscard]] virtual MainWindowPlacement Placement() const { return {}; }
    // The route tool bar's print button pops up (the report editor hid).
    virtual void ReleaseRoutePrintButton() {}

    // ---- replay ---------------------------------------------------------------------------------------
    // The main window's date, hour and minute labels while a replay plays (year within the century).
    virtual void ShowReplayClock(int day, int month, int year, int hour, int minute) {}
    // Runs the main window's 100 ms tick once so the picture follows a replayed record.
    virtual void ReplayFastTick() {}
    // The id of the target the chart follows (-1 none); StopFollowing releases the two "Auto" buttons,
    // forgets the id and centres the main chart view on the position.
    [[nodiscard]] virtual std::int32_t FollowedTargetId() const { return -1; }
    virtual void StopFollowing(GeoPoint centre) {}
    // The heading panel's text.
    virtual void SetHeadingText(std::string_view text) {}
    // The radar-target and AIS-target buttons of the main window become visible and pressed.
    virtual void PressTargetButtons() {}
    // The "Replay situation" button pops up and its handler runs (replay mode ends).
    virtual void ReleaseReplayButton() {}

    // ---- main chart view ------------------------------------------------------------------------------
    [[nodiscard]] virtual GeoPoint ChartCentre() const { return {}; }
    // A chart cell covers the position (`MapView::GetChartInfoAtPosition`).
    [[nodiscard]] virtual bool ChartInfoAt(GeoPoint position) const { return false; }

    // ---- station link and FTP client --------------------------------------------------------------------
    // The partner station's address ("" when none is configured).
    [[nodiscard]] virtual std::string PartnerStationAddress() const { return {}; }
    // Starts sending the file named in the path buffer to the other station; false when a transfer is
    // running already or no address is set.
    virtual bool PrepareTransferFtpClient() { return false; }
    [[nodiscard]] virtual bool StationLinkConnected() const { return false; }
    // Sends a text on the station link socket; false when the send failed (the socket then closes).
    virtual bool StationLinkSend(std::string_view text) { return false; }

    // ---- weather routing ---------------------------------------------------------------------------------
    // A routing reply is being turned into a route through the LST import.
    [[nodiscard]] virtual bool WeatherRoutingImporting() const { return false; }
    virtual void SetWeatherRoutingImportedRoute(std::uint32_t id, std::string_view name) {}
};

[[nodiscard]] UserDataHost& userDataHost();
// Installs the host (null restores the stand-in).
void setUserDataHost(UserDataHost* host);

}  // namespace orveld
