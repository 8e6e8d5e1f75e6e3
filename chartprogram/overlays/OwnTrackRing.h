// OwnTrackRing: the own ship's recorded past track, 720 entries at the very start of the settings record
// (so it is saved and restored with it), with the index of the next entry to write (OwnTrackIndex, right
// behind the ring) and two parallel tables: OwnTrackMarked (whether the point was a forced mark) and
// OwnTrackSensor (depth x 10, two environment values x 100, a further value x 10).
//
// Entry layout (16 bytes, little-endian): x int32 (longitude, engine units), y int32 (latitude), course x 10
// int16, speed x 10 int16, time int32 (C time). An entry whose y is 0 has never been written.
//
// The settings record comes from a file: an index outside 0..719 reads as 0 and an entry index outside
// the ring reads as an empty entry, so nothing reads or writes outside the record.
//
// Thread safety: main thread only (the settings record).
//
// Example:
//   const int i = OwnTrackIndex();
//   SetOwnTrackEntry(i, {lon, lat, cog10, sog10, now});
//   SetOwnTrackIndex(i == kOwnTrackEntries - 1 ? 0 : i + 1);
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

class SettingsImage;

inline constexpr int kOwnTrackEntries = 720;

struct OwnTrackEntry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t course = 0;   // degrees x 10
    std::int16_t speed = 0;    // knots x 10
    std::int32_t time = 0;     // seconds since 1970
    friend bool operator==(const OwnTrackEntry&, const OwnTrackEntry&) = default;
};

// On the program-wide settings record (settingsImage()) unless another record is given.
[[nodiscard]] OwnTrackEntry OwnTrackRingEntry(int index);
[[nodiscard]] OwnTrackEntry OwnTrackRingEntry(const SettingsImage& s, int index);
void SetOwnTrackEntry(int index, const OwnTrackEntry& entry);
void SetOwnTrackEntry(SettingsImage& s, int index, const OwnTrackEntry& entry);
[[nodiscard]] int OwnTrackIndex();
[[nodiscard]] int OwnTrackIndex(const SettingsImage& s);
void SetOwnTrackIndex(int index);
[[nodiscard]] std::uint8_t OwnTrackMarked(int index);
void SetOwnTrackMarked(int index, std::uint8_t marked);
[[nodiscard]] std::array<std::int16_t, 4> OwnTrackSensor(int index);
void SetOwnTrackSensor(int index, const std::array<std::int16_t, 4>& values);

}  // namespace orveld
