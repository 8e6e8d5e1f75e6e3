// The AIS data of the object database: the cache of every vessel's static and voyage data (the set
// "Replay\aisinfo", one 84-byte record per MMSI) and the info records that the AIS input writes (the last
// met/hydro report of a station, under its MMSI; the AIS message history, under the time it was
// stored). Implements the AisInfoDatabase interface of the target code.
//
// The 84-byte record (little-endian):
//   0 u16 0 | 2 i32 MMSI | 6 i32 IMO | 10 call sign (8) | 18 name (21) | 39 destination (21) |
//   60 ship and cargo type | 61..64 ETA month, day, hour, minute | 65 (pad) | 66 u16 to bow |
//   68 u16 to stern | 70 to port | 71 to starboard | 72 draught (0.1 m) | 73 met/hydro marker
//   (the target table's epfd byte: 98 'b' met/hydro data present, 99 'c' stored by the AIS input) |
//   74 u32 time of storing | 78 i16 the value kept beside the block (DTE) | 80 a byte of the target
//   record (navigational status) | 81 (pad) | 82 u16 low half of the IMO number
//
// Thread safety: main thread only.
//
// Example:
//   orveld::AisInfoStore store(orveld::objectDatabase());
//   targetEnvironment().aisInfo = &store;
#pragma once

#include "chartprogram/common/TargetInterfaces.h"

#include <array>
#include <cstdint>
#include <span>

namespace orveld {

class ObjectDatabase;

[[nodiscard]] std::array<std::uint8_t, 84> EncodeAisInfoRecord(const AisInfoRecord& record);
// Reads the fields back; `imo` is the full IMO number when its low half agrees with offset 82, else that
// low half.
[[nodiscard]] AisInfoRecord DecodeAisInfoRecord(std::span<const std::uint8_t, 84> bytes);

class AisInfoStore final : public AisInfoDatabase {
public:
    explicit AisInfoStore(ObjectDatabase& database) : m_db(database) {}

    // The record of an MMSI, read into the database's current AIS record; nullopt when absent.
    [[nodiscard]] std::optional<AisInfoRecord> ReadAisInfo(std::int32_t mmsi) override;
    // Rewrites the record of that MMSI, or adds it.
    void WriteAisInfo(const AisInfoRecord& record) override;
    // Info record (identifier, subKey): a met/hydro block (identifier an MMSI) is stored as given and
    // replaces the station's last report; a message of the history (identifier a time above
    // 1000000000) is stored as text with its zero, and a second message in the same second takes the
    // next free second rather than replacing the first.
    void WriteInfoRecord(std::int32_t identifier, std::int16_t subKey, const std::vector<std::uint8_t>& data) override;

private:
    ObjectDatabase& m_db;
};

}  // namespace orveld
