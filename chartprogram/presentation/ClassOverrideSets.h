// The five stored class override sets, one for each display selection of the main window (0 Base,
// 1 Standard, 2 User 1, 3 User 2, 4 User 3), and the acronym keys under which ChartSettings.ini stores the
// 227 entries of a ClassOverrideTable. The keys are spelled exactly as the file holds them: the S-57
// cartographic classes begin with "_" where S-57 writes "$", and the Inland ENC and chart-engine classes
// are in lower case (so the 19 Inland ENC classes 17000-17018 share a file entry with their S-57 twins,
// profile keys matching without regard to case).
//
// Thread safety: main thread only (no lock). Ownership: the sets live for the whole run.
//
// Example:
//   ClassOverrideTable& user1 = ClassOverrideSets()[2];
//   ClassOverrideEntry(user1, 75) = -1;                    // hide LIGHTS in User 1
//   std::string_view key = ClassOverrideKey(227);          // "unkobj"
#pragma once

#include "chartprogram/common/ClassOverrideTable.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace orveld {

inline constexpr int kClassOverrideSetCount = 5;

// The key of position 1..227; "" outside.
[[nodiscard]] std::string_view ClassOverrideKey(int position);
// The class code of position 1..227; 0 outside.
[[nodiscard]] std::int32_t ClassOverrideCode(int position);

// The five stored sets (index 0..4), cleared at program start.
[[nodiscard]] std::array<ClassOverrideTable, kClassOverrideSetCount>& ClassOverrideSets();
// Clears all five sets (their entries; Spare too, so tests start from one state).
void resetClassOverrideSetsForTesting();

}  // namespace orveld
