/*
 * Keeps the class overrides as a flat array reached through a position computed from the class
 * code, with writes for codes outside the list diverted to the spare slot.
 */
#include "chartprogram/common/ClassOverrideTable.h"

#include <algorithm>

namespace orveld {

ClassOverrideTable::ClassOverrideTable() { ClearClassOverrides(*this); }

void ClearClassOverrides(ClassOverrideTable& table) { table.entries.fill(0); }

std::int32_t& ClassOverrideEntry(ClassOverrideTable& table, std::int32_t code)
{
    const int pos = ClassOverridePosition(code);
    // Code 300 has position 164 and so lives in entries[163].
    return pos == 0 ? table.Spare : table.entries[static_cast<std::size_t>(pos - 1)];
}

std::int32_t GetClassOverride(const ClassOverrideTable& table, std::int32_t code)
{
    const int pos = ClassOverridePosition(code);
    return pos == 0 ? 0 : table.entries[static_cast<std::size_t>(pos - 1)];
}

bool AnyClassOverrideSet(const ClassOverrideTable& table)
{
    return std::any_of(table.entries.begin(), table.entries.end(), [](std::int32_t v) { return v != 0; });
}

}  // namespace orveld
