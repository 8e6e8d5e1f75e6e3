// The running-track state of the track recording, kept in the settings block (16 bytes from
// kTrackRecordingStateOffset) so that it survives a restart.
//
// Thread safety: main thread only (the settings block).
//
// Example:
//   std::int32_t id = orveld::settingsImage().get(orveld::TrackRecordingFields::running_track_id);
#pragma once

#include "chartprogram/startup/SettingsImage.h"

#include <cstdint>

namespace orveld::TrackRecordingFields {

// Object id of the track being recorded; 0 when none.
inline constexpr Field<std::int32_t> running_track_id{SettingsFields::kTrackRecordingStateOffset};
// The running track id before the last start.
inline constexpr Field<std::int32_t> previous_track_id{SettingsFields::kTrackRecordingStateOffset + 4};
// Sequence number of the last point stored for the running track.
inline constexpr Field<std::uint16_t> track_point_counter{SettingsFields::kTrackRecordingStateOffset + 8};
// NM sailed on the running track.
inline constexpr Field<float> running_track_length{SettingsFields::kTrackRecordingStateOffset + 10};
// Ship's-time day of the year (0-365) of the running track; -1 forces a new track.
inline constexpr Field<std::int16_t> recorded_track_day{SettingsFields::kTrackRecordingStateOffset + 14};

}  // namespace orveld::TrackRecordingFields
