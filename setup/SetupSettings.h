// SetupSettings: the settings that the configuration program edits, held in memory as its main window
// holds them: its own copy of the settings record (SettingsImage, 20028 bytes, every byte it does not
// change written back as read), the values kept only in "Mirrow.ini" (VDR, BNWAS and monitor-forwarding
// ports, course-difference limit, display switches), the migrations of older settings, and the writing
// of both files. Every edit sets the modified flag; the main window writes the settings whenever a page
// changes with the flag set, and on close.
//
// Sensor slots are numbered here as the configuration pages number them, 0..29 (slot 20 the alarm
// input, 27 the console keyboard "Control unit", 28 track control, 29 the display-monitor control port);
// the settings record and the "sensor_port_N" keys number the same slots 1..30: LandedSlot() is the one
// conversion between the two.
//
// Messages (the validation warning, write errors) are shown through os::showMessageBox; tests answer them
// with a handler.
//
// Thread safety: main thread.
//
// Example:
//   SetupSettings s;
//   s.ReadSettings(os::programFolder());
//   s.setSlotPort(kSlotAlarm, 3);
//   s.WriteSettings(os::programFolder());
#pragma once

#include "chartprogram/startup/SettingsImage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::setup {

inline constexpr int kSetupSlotCount = 30;
// The settings record's slot number (1..30) of a configuration-page slot (0..29).
[[nodiscard]] constexpr int LandedSlot(int setupSlot) { return setupSlot + 1; }

// Slots with a fixed use.
inline constexpr int kSlotRadarTargets1 = 7;
inline constexpr int kSlotRadarTargets2 = 8;
inline constexpr int kSlotLastOrdinary = 14;   // rows 1..15 use slots 0..14
inline constexpr int kSlotGgaOutput = 19;      // the autopilot's GGA output port (no input row)
inline constexpr int kSlotAlarm = 20;
inline constexpr int kSlotOption1 = 21;        // options 1..4: slots 21..24
inline constexpr int kSlotNavtex = 25;
inline constexpr int kSlotCamera = 26;
inline constexpr int kSlotControlUnit = 27;
inline constexpr int kSlotTrackControl = 28;
inline constexpr int kSlotMonitorControl = 29;

// Baud codes of the serial ports.
inline constexpr std::uint8_t kBaudNone = 0, kBaud4800 = 1, kBaud9600 = 2, kBaud38400 = 3, kBaud19200 = 4;

inline constexpr const char* kVersionLabel = "ver. 1.7.31";
inline constexpr const char* kSetupTitle = "Orveld Setup";

class SetupSettings {
public:
    SetupSettings();

    SettingsImage image;

    // ---- the record's fields with the configuration pages' numbering
    [[nodiscard]] std::uint8_t slotPort(int slot) const;        // 0 none, 1..12 COM, 13..16 IP 1..4
    [[nodiscard]] std::uint8_t slotId(int slot) const;
    [[nodiscard]] std::string slotText(int slot) const;
    void setSlotPort(int slot, std::uint8_t port);
    void setSlotId(int slot, std::uint8_t id);
    void setSlotText(int slot, std::string_view text);          // at most 20 characters
    [[nodiscard]] std::uint8_t baudCode(int comPort) const;     // 1..12
    void setBaudCode(int comPort, std::uint8_t code);
    [[nodiscard]] std::int32_t xmit(int comPort) const;         // output bits of 1..12
    void setXmit(int comPort, std::int32_t bits);
    [[nodiscard]] bool portActive(int port) const;              // 1..16
    void setPortActive(int port, bool active);
    [[nodiscard]] std::string tcpAddress(int link) const;       // 1..6
    void setTcpAddress(int link, std::string_view address);
    [[nodiscard]] std::int32_t tcpPort(int link) const;
    void setTcpPort(int link, std::int32_t port);
    [[nodiscard]] int autopilotType() const;                    // tc_ap_type 0..3
    void setAutopilotType(int type);

    // ---- values kept in Mirrow.ini only (the main window's)
    int vdr_port = 0;                   // serial port 1..12, 0 none
    int monitor_forward_port = 0;       // serial port 1..12, 0 none
    int fitness_alarm_mode = 0;         // BNWAS mode: 0 "digi", 1 "EVE"
    double offCourseLimitDegrees = 90.0;   // the course-difference alert limit
    int courseDiffSpin = 90;            // the spin edit's value (5..90)
    bool off_course_alarm_enabled = false;
    bool track_course_as_cts = true;
    bool sounderMigrated = false;       // write sounder_set_to_desi=1
    bool draughtMigrated = false;       // write draught_set_to_desi=1
    std::string furuno_net_own_ip = "0.0.0.0";
    std::string export_id = "Orveld 2";     // the other station's name
    std::string export_id2 = "Orveld 3";    // the second other station's name
    std::string exportAddress1;         // first station's export address (record: tcp_adr_6)
    std::string exportAddress2;         // second station's (record: tcp_adr_5)
    bool unit_3 = false;
    bool inhibitMCaT = false;           // hides the monitor calibration group
    int other_video_source = -1;        // -1 none, 0..8
    bool video_source_alt_protocol = false;
    bool useDavodoSdk = false;          // the hidden "Davodo chart handling" radio button
    std::string caption = "Orveld / Mirrow ECS Setup";

    // ---- the main window's state
    bool modified = false;
    int currentInputSlot = 0;

    // ---- reading (TForm1::FormShow) and writing (TForm1::WriteSettings), in folder
    struct ReadReport {
        SettingsRecordStatus record = SettingsRecordStatus::Missing;
        bool badRecordKept = false;         // a record failing its CRC was kept as dta4.res.bad
        bool markerMissing = false;         // the validation warning was shown
        bool iniReadFailed = false;
        std::vector<int> optionInputPorts;  // ports warned about by the sensor-layout migration
    };
    ReadReport ReadSettings(const std::filesystem::path& folder);
    // The record only (dta4.res), with the warnings.
    void ReadSettingsRecord(const std::filesystem::path& folder, ReadReport& report);
    // Mirrow.ini over the record, with the migrations; false when the file could not be read.
    bool ReadMainSettingsFile(const std::filesystem::path& folder, ReadReport& report);

    struct WriteReport {
        bool recordWritten = false;
        bool iniWritten = false;
        std::string recordError;
        std::string iniError;
    };
    WriteReport WriteSettings(const std::filesystem::path& folder);

    // Derivations from the controls before a save (port tables, alarm port, fixed baud rates).
    void CollectSettings();

    // True when another input row reads from the serial or network port of slot.
    [[nodiscard]] bool portSharedByInputs(int slot) const;

    // "Erase Secondary past track": the secondary past track and its count become zero.
    void EraseSecondaryPastTrack();

private:
    void migrateAfterReading(bool hadAlarmType, bool sounderFlag, bool hasTransducer, bool draughtFlag,
                             bool hasDraughtMin, bool hasDraughtMax, bool hadReleaseVersion, ReadReport& report);
};

// The autopilot's sentence id of each type (track-control slot): 0 "2025", 1 "Emri", 2 "5500", 3 "AP80".
[[nodiscard]] std::uint8_t AutopilotSentenceId(int type);
// The type of a track-control sentence id; -1 for another id.
[[nodiscard]] int AutopilotTypeOfId(int id);

}  // namespace orveld::setup
