// The file sets the repair tools work on: the chart program's object, point, info and AIS sets (their
// layouts come from the object database, UserDatabaseSets.h), the "seadpt" set that only the repair
// tools know, and the rebuild program's new object, point and info sets (numbers 20, 24 and 26, laid out
// like 0, 4 and 6). A definition is made for a path without extension.
//   seadpt  "Data_A\seadpt"  data 8, variable length with a 6-byte fixed part; index 9 of the two 16-bit
//                            fields at bytes 2 and 4, unique
//
// Thread safety: plain values.
//
// Example:
//   orveld::isam::IsamOpenSet(orveld::repair::ObjectSetAt(folder / "Data_A" / "id"));
#pragma once

#include "platform/isam/Isam.h"

#include <filesystem>

namespace orveld::repair {

inline constexpr int kSeadptFile = 8;
inline constexpr int kSeadptIndex = 9;
inline constexpr int kSeadptFixedPart = 6;
// The rebuild program's new sets: the source numbers plus this.
inline constexpr int kNewSetOffset = 20;
inline constexpr int kNewObjectsFile = 20;
inline constexpr int kNewPointsFile = 24;
inline constexpr int kNewInfoFile = 26;
// The sets that keep the points and texts whose object is missing (Data_Kept, beside Data_A): the point
// and info numbers plus this.
inline constexpr int kKeptSetOffset = 30;
inline constexpr int kKeptPointsFile = 34;
inline constexpr int kKeptPointIndex = 35;
inline constexpr int kKeptInfoFile = 36;
inline constexpr int kKeptInfoIndex = 37;
// The repair tools' engine: room for the five sets, the three new ones and the two keeping sets.
inline constexpr int kRepairEngineBuffers = 18;
inline constexpr int kRepairEngineFiles = 40;
inline constexpr int kRepairEngineSectors = 8;

[[nodiscard]] isam::SetDefinition ObjectSetAt(const std::filesystem::path& name);
[[nodiscard]] isam::SetDefinition PointSetAt(const std::filesystem::path& name);
[[nodiscard]] isam::SetDefinition InfoSetAt(const std::filesystem::path& name);
[[nodiscard]] isam::SetDefinition SeadptSetAt(const std::filesystem::path& name);
[[nodiscard]] isam::SetDefinition AisSetAt(const std::filesystem::path& name);
// A definition moved to the new sets' numbers (every file number plus kNewSetOffset), under `name`.
[[nodiscard]] isam::SetDefinition NewSetLike(const isam::SetDefinition& source, const std::filesystem::path& name);
// The keeping sets of points and texts below a program folder ("Data_Kept\point", "Data_Kept\info").
[[nodiscard]] isam::SetDefinition KeptPointSet(const std::filesystem::path& folder);
[[nodiscard]] isam::SetDefinition KeptInfoSet(const std::filesystem::path& folder);

}  // namespace orveld::repair
