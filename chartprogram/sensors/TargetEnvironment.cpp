/*
 * Connects the target code to the rest of the program: settings come from the settings record,
 * view state from the caller's positions. LoadTargetSettings and SetOwnShipView only write to the
 * struct they are given, so they work on targetEnvironment() and on a separate instance alike.
 */
#include "chartprogram/sensors/TargetEnvironment.h"

#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/startup/SettingsImage.h"

namespace orveld {

OwnShipState& TargetEnvironment::own() const { return ownShip != nullptr ? *ownShip : ownShipState(); }

void LoadTargetSettings(const SettingsImage& image, TargetSettings& s) {
    namespace f = SettingsFields;
    s.mmsi = image.get(f::mmsi);
    s.ais_active = image.get(f::ais_active);
    s.ais_range = image.get(f::ais_range);
    s.ais_track_del = image.get(f::ais_track_del);
    s.conning_radar = image.get(f::conning_radar);
    s.true_radar = image.get(f::true_radar);
    s.radar_cursor2 = image.get(f::radar_cursor2);
    s.ais_hideB = image.get(f::ais_hideB);
    s.ais_lost_alarm = image.get(f::ais_lost_alarm);
    s.show_navtex = image.get(f::show_navtex);
    s.tc_ap_type = image.get(f::tc_ap_type);
    // The record holds the alarm port as an index (255 none); the target code wants its number.
    const int alarmIndex = image.get(f::port_alarm);
    // Index 0 becomes port 1; 255 and other values outside the port list become 0, so no later
    // code sees a port that does not exist.
    s.port_alarm = (alarmIndex >= 0 && alarmIndex < kSerialPortCount) ? alarmIndex + 1 : 0;
    s.alarm_com_type = image.shipData().alarm_com_type;
}

void SetOwnShipView(TargetViewState& view, bool positionValid, GeoPoint ownPosition, GeoPoint selectedRadar,
                    GeoPoint otherRadar, bool radarOneSelected) {
    view.ownPositionSeen = positionValid;
    view.ownPosition = ownPosition;
    // The antennas arrive by role but are stored by radar number: with radar 2 selected,
    // selectedRadar goes to [1] and otherRadar to [0].
    view.radarAntenna[0] = radarOneSelected ? selectedRadar : otherRadar;
    view.radarAntenna[1] = radarOneSelected ? otherRadar : selectedRadar;
}

TargetEnvironment& targetEnvironment() {
    static TargetEnvironment env;
    return env;
}

}  // namespace orveld
