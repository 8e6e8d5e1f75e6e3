// ClassOverrideTable: one display override for each of the 227 object classes the chart display knows
// (-1 always hide, 0 as the display category has it, 1 always show), ahead of them a spare slot that takes
// writes for codes outside the class list. A chart view holds one working copy; the presentation settings
// keep five stored sets. Positions: the code itself for 1-163; 164 + (code - 300) for 300-312;
// 177 + (code - 400) for 400-402; 180 + (code - 500) for 500-504; 185 + (code - 17000) for 17000-17018;
// 204 + (code - 17050) for 17050-17065; 220 + (code - 53351) for 53351-53355; 225 + (code - 53357) for
// 53357-53358; 227 for 54000. Every other code is outside the list.
//
// Thread safety: plain data; the main thread replaces a view's copy inside the view's update bracket.
//
// Example:
//   ClassOverrideTable t;                 // all 0
//   ClassOverrideEntry(t, 75) = -1;       // hide LIGHTS
//   if (AnyClassOverrideSet(t)) view.SetClassOverrides(&t);
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

inline constexpr int kClassOverrideCount = 227;

struct ClassOverrideTable {
    ClassOverrideTable();
    std::int32_t Spare = 0;
    std::array<std::int32_t, kClassOverrideCount> entries{};   // position 1 is entries[0]
    friend bool operator==(const ClassOverrideTable&, const ClassOverrideTable&) = default;
};

// Position 1..227 of a class code; 0 for a code outside the class list. Straight from the code's range, so
// a lookup per drawn object costs a few comparisons and never scans the entries.
[[nodiscard]] constexpr int ClassOverridePosition(std::int32_t code)
{
    if (code >= 1 && code <= 163) return code;
    if (code >= 300 && code <= 312) return 164 + (code - 300);
    if (code >= 400 && code <= 402) return 177 + (code - 400);
    if (code >= 500 && code <= 504) return 180 + (code - 500);
    if (code >= 17000 && code <= 17018) return 185 + (code - 17000);
    if (code >= 17050 && code <= 17065) return 204 + (code - 17050);
    if (code >= 53351 && code <= 53355) return 220 + (code - 53351);
    if (code >= 53357 && code <= 53358) return 225 + (code - 53357);
    if (code == 54000) return 227;
    return 0;
}
// Sets all 227 entries to 0 (Spare is left).
void ClearClassOverrides(ClassOverrideTable& table);
// The writable entry of a code; Spare for a code outside the list.
[[nodiscard]] std::int32_t& ClassOverrideEntry(ClassOverrideTable& table, std::int32_t code);
// The entry of a code as stored; 0 for a code outside the list.
[[nodiscard]] std::int32_t GetClassOverride(const ClassOverrideTable& table, std::int32_t code);
// True when any of the 227 entries is not 0.
[[nodiscard]] bool AnyClassOverrideSet(const ClassOverrideTable& table);

}  // namespace orveld
