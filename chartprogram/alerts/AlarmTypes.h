// Records of the alert manager: the active alert TAlarm, the definition row TAlarmBoxMsg, a received
// ALC entry TALCEntry, and the alert settings the manager reads (AlarmSettings, filled from
// Mirrow.ini by the start-up code).
//
// Alert ids carry their priority in their bits: 0x100 alarm (3), else 0x200 warning (2), else 0x400
// caution (1, created acknowledged), else 0. Source ids: id + 1000 for a plain condition, 3000 +
// target slot for a target alert, 18000 + instance for an alert received from another device.
//
// Thread safety: plain values; whoever holds one owns it.
//
// Example:
//   orveld::TAlarm a;  a.Priority = orveld::PriorityOfId(264);   // 3
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

inline constexpr int kMaxActiveAlerts = 100;
inline constexpr int kSensorSlots = 24;
inline constexpr int kAntigroundingFailureClass = 27270;

using AlarmObjectId = std::array<std::uint8_t, 16>;

// Priority from the bits of an alert id.
[[nodiscard]] constexpr int PriorityOfId(int id) {
    if (id & 0x100) return 3;
    if (id & 0x200) return 2;
    if (id & 0x400) return 1;
    return 0;
}

// Revision counters run 1..99, escalation counters 1..9 (0 only before the first escalation).
[[nodiscard]] constexpr int NextRevision(int r) { return r >= 99 ? 1 : r + 1; }
[[nodiscard]] constexpr int NextEscalation(int e) { return e >= 9 ? 1 : e + 1; }

// Settings of [Setup], [ShipData] and [MenuSetup] that the alert manager reads.
struct AlarmSettings {
    bool alarm_set_number_to_type = true;
    bool alarm_send_remove_alr = false;
    bool alarm_send_warnings = false;
    bool alarm_send_cautions = false;
    bool alarm_std_alf_ids = false;
    bool alarm_receive_ack_silence = false;
    bool alarm_receive_ack_cat_a_silence = false;
    bool alarm_ignore_alf_mnemonic = false;
    bool remote_silence = false;
    bool monitor_alarm = true;
    int tc_ap_type = 0;                 // track-control autopilot type 0..3
    bool TrackControlOption = false;    // track control available (never with type 3)
    int TimeZoneSetting = 0;            // ship time minus computer clock, in 10-minute units
    // Ports that may talk to the alert manager. Indexes as the port table: 0..11 COM1..COM12,
    // 12..17 network links; -1 none.
    int alarmPortIndex = -1;            // port_alarm (0..11, 255 none)
    int secondAlarmPortIndex = -1;      // vdr_port - 1 (vdr_port 1..12, 0 none)
    int autopilotPortIndex = -1;        // sensor_port_29 - 1 (1..18, 0 none)

    // Port indexes from the settings values as the settings file holds them.
    void SetPortsFromSettings(int port_alarm, int vdr_port, int sensor_port_29) {
        alarmPortIndex = (port_alarm >= 0 && port_alarm <= 11) ? port_alarm : -1;
        secondAlarmPortIndex = (vdr_port >= 1 && vdr_port <= 12) ? vdr_port - 1 : -1;
        autopilotPortIndex = (sensor_port_29 >= 1 && sensor_port_29 <= 18) ? sensor_port_29 - 1 : -1;
    }
};

// One row of the definition table.
struct TAlarmBoxMsg {
    std::int32_t Id = 0;
    std::uint8_t Persistent = 0;
    char Category = 'B';
    std::int32_t AlertIdentifier = 0;
    std::int32_t TextHeight = 32;
    std::string Text;
};

// One active alert. Date-times are day counts (days since 30 December 1899) in ship's local time.
struct TAlarm {
    std::int32_t SourceId = 0;
    std::int32_t DisplayNumber = 0;
    std::int32_t AlertId = 0;              // remote alerts: 1, or 2 for the kinds escalated here
    double RaiseTime = 0;
    std::string PanelText;
    std::int32_t TextHeight = 28;
    std::string Text;
    std::uint8_t ClearOnAcknowledge = 0;
    std::int32_t Priority = 0;             // 0 none, 1 caution, 2 warning, 3 alarm, 4 emergency alarm
    double LastChangeTime = 0;
    char Category = 'U';
    std::uint8_t Active = 1;
    std::uint8_t Acknowledged = 0;
    std::uint8_t Silenced = 0;
    std::uint8_t ResponsibilityTransferred = 0;
    double SilenceTime = 0;
    std::string Manufacturer;
    std::int32_t AlertIdentifier = 0;
    std::int32_t Instance = 0;
    std::int32_t Revision = 1;
    std::int32_t Escalation = 0;
    std::uint8_t Remote = 0;
    std::uint8_t SecondSentencePending = 1;
    std::uint8_t EscalateWarningToAlarm = 0;
    std::uint8_t CallsBackupNavigator = 0;
    std::int32_t ReceivedRevision = 1;
    std::int32_t ReceivedEscalation = 0;
    std::int32_t RevisionOffset = 0;
    std::int32_t EscalationOffset = 0;
    std::uint8_t EscalatedLocally = 0;
    std::uint8_t BackupNavigatorCounted = 0;
    std::uint8_t WarningRepeatArmed = 0;
    double EscalationRefTime = 0;
    std::int32_t SilenceCount = 0;
    double SilenceDeadline = 0;
    std::int32_t SequenceId = 0;
    AlarmObjectId ObjectId{};
    std::string ExtraText;
    // Not sent anywhere: the manager's own key of this alert, unique for the manager's life, so that a
    // walk can find an alert again after the list changed under it.
    std::uint64_t Serial = 0;

    TAlarm() = default;
    // A new alert: all five date-times set to now.
    explicit TAlarm(double now)
        : RaiseTime(now), LastChangeTime(now), SilenceTime(now), EscalationRefTime(now), SilenceDeadline(now) {}

    // False when already acknowledged or owned by a connected remote device.
    bool Acknowledge(bool remoteLinkActive);
    // Nothing when already silenced or owned by a connected remote device.
    void Silence(bool remoteLinkActive, double now, double escalationTime);
};

// One entry of a received ALC alert list.
struct TALCEntry {
    std::string Manufacturer;
    std::int32_t AlertIdentifier = 0;
    std::int32_t Instance = 0;
    std::int32_t Revision = 0;
};

}  // namespace orveld
