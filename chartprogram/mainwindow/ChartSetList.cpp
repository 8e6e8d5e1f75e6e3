/*
 * Rebuilds the check list of chart databases while keeping the operator's choices.
 * RefreshChartSetList reads everything through the hooks (manager, present entries, released
 * name), passes it to the pure RebuildChartSetEntries, and hands the result with its size to
 * Apply. The present entries have to be read before Apply replaces them, since they are the one
 * record of what was checked. The hook set is a single shared object, so whatever is installed
 * there stays in force until it is replaced or reset.
 */
#include "chartprogram/mainwindow/ChartSetList.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/NavFormat.h"

#include <algorithm>
#include <cctype>

namespace orveld {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool skipped(const std::string& name, std::string_view released) {
    // An empty released name excludes nothing further, because empty names are already skipped
    // here.
    return name.empty() || name == "CHART SUPPLEMENTARY INFORMATION" || name == "ChartletsBase" || name == "TestBase" ||
           name == released;
}

}  // namespace

std::vector<ChartDatabaseName> ChartDatabaseNames(const MapManager* manager) {
    std::vector<ChartDatabaseName> out;
    if (!manager) return out;
    const std::int32_t count = GetDatabaseCount(manager);
    for (std::int32_t i = 0; i < count; ++i) {
        ChartDatabaseName d;
        manager->GetDatabaseName(i, &d.name, &d.displayText);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<ChartSetEntry> RebuildChartSetEntries(const std::vector<ChartSetEntry>& current, bool defaultChecked,
                                                  const std::vector<ChartDatabaseName>& databases,
                                                  std::string_view released) {
    std::vector<std::string> deviating;
    // Just the differences from the default are remembered. With default true, an unchecked "World
    // [2]" is kept as "World", and a database named "world" comes back unchecked.
    for (const ChartSetEntry& e : current)
        if (e.checked != defaultChecked) deviating.push_back(StripBracketSuffix(e.text));
    std::vector<ChartSetEntry> out;
    for (const ChartDatabaseName& d : databases) {
        if (skipped(d.name, released)) continue;
        const bool remembered = std::any_of(deviating.begin(), deviating.end(),
                                            [&d](const std::string& n) { return equalNoCase(n, d.name); });
        out.push_back({d.displayText, remembered ? !defaultChecked : defaultChecked});
    }
    return out;
}

ChartSetListLayout ChartSetListSize(int entries) {
    ChartSetListLayout layout;
    // Two entries give 2 rows and height 38, five give 3 rows and 54, none gives 0 rows, height 6
    // and a hidden list.
    layout.rows = std::clamp(entries, 0, 3);
    layout.height = layout.rows * 16 + 6;
    layout.visible = entries > 0;
    return layout;
}

ChartSetListHooks& chartSetListHooks() {
    static ChartSetListHooks hooks;
    return hooks;
}

void resetChartSetListForTesting() { chartSetListHooks() = ChartSetListHooks{}; }

void RefreshChartSetList(bool defaultChecked) {
    const ChartSetListHooks& h = chartSetListHooks();
    MapManager* manager = h.Manager ? h.Manager() : nullptr;
    // An unset MainWindowExists counts as no window; calling an empty std::function would throw.
    if (!manager || !h.MainWindowExists || !h.MainWindowExists()) return;
    const std::vector<ChartSetEntry> current = h.Entries ? h.Entries() : std::vector<ChartSetEntry>{};
    const std::string released = h.ReleasedDatabase ? h.ReleasedDatabase() : std::string();
    const auto entries = RebuildChartSetEntries(current, defaultChecked, ChartDatabaseNames(manager), released);
    if (h.Apply) h.Apply(entries, ChartSetListSize(static_cast<int>(entries.size())));
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ChartSetListHooks)
