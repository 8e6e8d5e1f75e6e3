// What the alert list window shows, without widgets: the three texts of a row, the colour entry of
// an alert, the window height for a row count, and the colour set.
//
// Thread safety: main thread (pure functions over copies of alerts).
//
// Example:
//   orveld::AlarmListRow row = orveld::MakeAlarmListRow(alert, settings.TimeZoneSetting);
#pragma once

#include "chartprogram/alerts/AlarmTypes.h"

#include <cstdint>
#include <string>

namespace orveld {

struct AlarmListRow {
    std::string Time;     // "hh:mm:ss" of the raise time minus the ship's time-zone offset
    std::string Text;
    std::string Status;   // "Silenced", "Active" or empty
};

enum class AlarmListColourKind { UnacknowledgedAlarm, AcknowledgedAlarm, UnacknowledgedWarning, AcknowledgedWarning, Caution };

// One text colour and one background colour, 0xRRGGBB.
struct ColourPair {
    std::uint32_t Text = 0;
    std::uint32_t Background = 0;
};

// The entries of the UI colour set that the alert windows use (day scheme by default). The
// unacknowledged pairs have two blink-phase variants; the acknowledged and caution entries are
// drawn on the panel background.
struct AlarmListColours {
    ColourPair UnacknowledgedAlarm[2] = {{0xFFFFFF, 0xD01818}, {0xFFFFFF, 0x801010}};
    ColourPair UnacknowledgedWarning[2] = {{0x000000, 0xF0A000}, {0x000000, 0x906000}};
    std::uint32_t AcknowledgedAlarmText = 0xFF4040;
    std::uint32_t AcknowledgedWarningText = 0xF0A000;
    std::uint32_t CautionText = 0xE8E040;
    std::uint32_t PanelBackground = 0x1C2228;
};

[[nodiscard]] AlarmListRow MakeAlarmListRow(const TAlarm& alert, int timeZoneTenMinutes);
[[nodiscard]] AlarmListColourKind AlarmListColourFor(const TAlarm& alert);
[[nodiscard]] ColourPair AlarmListColourPair(const AlarmListColours& colours, AlarmListColourKind kind, int phase);
// 212 pixels below 8 grid rows (header included), else 25 x rows + 37.
[[nodiscard]] int AlarmListWindowHeight(int gridRows);

}  // namespace orveld
