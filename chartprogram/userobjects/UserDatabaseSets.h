// The file sets of the object database: their file numbers, record layouts and indexes.
//   objects "Data_A\id"       data 0, 64-byte UserObjectRecord; index 1 kind+id (unique), 2 kind+first
//                             latitude+first longitude (unique), 3 id (unique)
//   points  "Data_A\point"    data 4, 38-byte UserPointRecord; index 5 owner+sequence (unique)
//   info    "Data_A\info"     data 6, variable (fixed part 8); index 7 owner+sequence (unique)
//   AIS     "Replay\aisinfo"  data 10, 84-byte AIS record; index 11 name (12 characters, duplicates),
//                             12 MMSI (unique), 13 IMO number (duplicates), 14 call sign (duplicates)
// Numbers 8 and 9 belong to the repair tools' "Data_A\seadpt".
//
// Thread safety: plain values.
//
// Example:
//   const orveld::UserDatabaseSets sets = orveld::userDatabaseSets(names);
//   orveld::isam::IsamOpenSet(sets.points);
#pragma once

#include "chartprogram/common/SystemInitServices.h"
#include "platform/isam/Isam.h"

#include <array>
#include <cstdint>

namespace orveld {

inline constexpr int kObjectsFile = 0;
inline constexpr int kObjectKindIdIndex = 1;
inline constexpr int kObjectPositionIndex = 2;
inline constexpr int kObjectIdIndex = 3;
inline constexpr int kPointsFile = 4;
inline constexpr int kPointIndex = 5;
inline constexpr int kInfoFile = 6;
inline constexpr int kInfoIndex = 7;
inline constexpr int kAisFile = 10;
inline constexpr int kAisNameIndex = 11;
inline constexpr int kAisMmsiIndex = 12;
inline constexpr int kAisImoIndex = 13;
inline constexpr int kAisCallSignIndex = 14;

inline constexpr int kAisRecordSize = 84;
inline constexpr int kBatchBufferSize = 21000;

struct UserDatabaseSets {
    isam::SetDefinition objects;
    isam::SetDefinition points;
    isam::SetDefinition info;
    isam::SetDefinition ais;
};

[[nodiscard]] UserDatabaseSets userDatabaseSets(const DatabaseFileNames& names);
// The names below a program folder: Data_A/id, Data_A/point, Data_A/info, Replay/aisinfo.
[[nodiscard]] DatabaseFileNames userDatabaseNames(const std::filesystem::path& programFolder);

// Keys in index form (the sets must be open).
[[nodiscard]] std::array<std::uint8_t, 6> ObjectKey(std::uint16_t kind, std::uint32_t id);
[[nodiscard]] std::array<std::uint8_t, 4> ObjectIdKey(std::uint32_t id);
[[nodiscard]] std::array<std::uint8_t, 6> PointKey(std::uint32_t owner, std::uint16_t sequence);
[[nodiscard]] std::array<std::uint8_t, 6> InfoKey(std::uint32_t owner, std::uint16_t sequence);
[[nodiscard]] std::array<std::uint8_t, 4> MmsiKey(std::int32_t mmsi);

}  // namespace orveld
