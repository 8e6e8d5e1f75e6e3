#include "chartprogram/common/ClassOverrideTable.h"

#include <algorithm>

namespace orveld {

namespace {
struct Range {
    std::int32_t first;
    std::int32_t last;
    int position;   // position of first
};
constexpr Range kRanges[] = {
    {1, 163, 1},          {300, 312, 164},      {400, 402, 177},      {500, 504, 180},   {17000, 17018, 185},
    {17050, 17065, 204},  {53351, 53355, 220},  {53357, 53358, 225},  {54000, 54000, 227},
};
}  // namespace

ClassOverrideTable::ClassOverrideTable() { ClearClassOverrides(*this); }

int ClassOverridePosition(std::int32_t code)
{
    for (const Range& r : kRanges)
        if (code >= r.first && code <= r.last) return r.position + (code - r.first);
    return 0;
}

void ClearClassOverrides(ClassOverrideTable& table) { table.entries.fill(0); }

std::int32_t& ClassOverrideEntry(ClassOverrideTable& table, std::int32_t code)
{
    const int pos = ClassOverridePosition(code);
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
