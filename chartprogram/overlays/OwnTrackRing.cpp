/*
 * Keeps the past-track ring directly in the bytes of the settings record, with no second copy
 * beside it. An index is checked against the ring first and then turned into a byte offset; a read
 * outside the ring gives zeros and a write there is dropped. Entry, mark and sensor values are
 * stored by separate calls, and none of them moves the write position: the caller does that
 * afterwards through SetOwnTrackIndex.
 */
#include "chartprogram/overlays/OwnTrackRing.h"

#include "chartprogram/startup/SettingsImage.h"

namespace orveld {

namespace {
bool inRing(int index) { return index >= 0 && index < kOwnTrackEntries; }
// Call only with an index that passed inRing: a negative one would become a huge offset in the
// unsigned cast.
std::size_t entryOffset(int index)
{
    return SettingsFields::kPastTrackOffset + static_cast<std::size_t>(index) * SettingsFields::kPastTrackRecordSize;
}
std::size_t sensorOffset(int index) { return SettingsFields::kPastTrackExtraOffset + static_cast<std::size_t>(index) * 8; }
}  // namespace

OwnTrackEntry OwnTrackRingEntry(const SettingsImage& s, int index)
{
    if (!inRing(index)) return {};
    const std::size_t o = entryOffset(index);
    return {s.read<std::int32_t>(o), s.read<std::int32_t>(o + 4), s.read<std::int16_t>(o + 8), s.read<std::int16_t>(o + 10),
            s.read<std::int32_t>(o + 12)};
}

OwnTrackEntry OwnTrackRingEntry(int index) { return OwnTrackRingEntry(settingsImage(), index); }

void SetOwnTrackEntry(SettingsImage& s, int index, const OwnTrackEntry& e)
{
    if (!inRing(index)) return;
    const std::size_t o = entryOffset(index);
    s.write<std::int32_t>(o, e.x);
    s.write<std::int32_t>(o + 4, e.y);
    s.write<std::int16_t>(o + 8, e.course);
    s.write<std::int16_t>(o + 10, e.speed);
    s.write<std::int32_t>(o + 12, e.time);
}

void SetOwnTrackEntry(int index, const OwnTrackEntry& entry) { SetOwnTrackEntry(settingsImage(), index, entry); }

int OwnTrackIndex(const SettingsImage& s)
{
    const std::int32_t i = s.get(SettingsFields::past_track_index);
    return inRing(i) ? i : 0;
}

int OwnTrackIndex() { return OwnTrackIndex(settingsImage()); }

// 720, one past the last entry, is stored as 0.
void SetOwnTrackIndex(int index) { settingsImage().set(SettingsFields::past_track_index, inRing(index) ? index : 0); }

std::uint8_t OwnTrackMarked(int index)
{
    // The mark table is used from element 1, so entry 0 has its mark in element 1;
    // SetOwnTrackMarked shifts the same way.
    return inRing(index) ? settingsImage().get(SettingsFields::past_track_state, index + 1) : 0;
}

void SetOwnTrackMarked(int index, std::uint8_t marked)
{
    if (inRing(index)) settingsImage().set(SettingsFields::past_track_state, index + 1, marked);
}

std::array<std::int16_t, 4> OwnTrackSensor(int index)
{
    if (!inRing(index)) return {};
    const SettingsImage& s = settingsImage();
    const std::size_t o = sensorOffset(index);
    return {s.read<std::int16_t>(o), s.read<std::int16_t>(o + 2), s.read<std::int16_t>(o + 4), s.read<std::int16_t>(o + 6)};
}

void SetOwnTrackSensor(int index, const std::array<std::int16_t, 4>& v)
{
    if (!inRing(index)) return;
    SettingsImage& s = settingsImage();
    const std::size_t o = sensorOffset(index);
    for (std::size_t k = 0; k < 4; ++k) s.write<std::int16_t>(o + 2 * k, v[k]);
}

}  // namespace orveld
