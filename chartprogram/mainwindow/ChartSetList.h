// The chart-set list cklDataSet of the main window (initial item "Chartset"): the installed chart databases
// as a small check list, a checked entry a chart set in use. RefreshChartSetList rebuilds it whenever the chart
// engine's set of databases changes (after the chart loader changed a database, on the engine's change
// notice, after the chart synchronizer's update) without losing the operator's choices: entries whose state
// deviated from the given default keep it, every other entry (new ones too) takes the default.
//
// The rebuild itself is pure (RebuildChartSetEntries over the entries and the chart manager's database
// names); the main window installs the hooks through which the list is read and written.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::RefreshChartSetList(true);   // the chart engine reported a change of its databases
#pragma once

#include "chartprogram/common/HookSet.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class MapManager;

struct ChartSetEntry {
    std::string text;        // the database's display text: "name" or "name [n]"
    bool checked = false;
    friend bool operator==(const ChartSetEntry&, const ChartSetEntry&) = default;
};

struct ChartDatabaseName {
    std::string name;
    std::string displayText;
};

struct ChartSetListLayout {
    int rows = 0;            // at most 3; more entries scroll
    int height = 6;          // rows x 16 + 6 pixels
    bool visible = false;    // shown only with an entry
    friend bool operator==(const ChartSetListLayout&, const ChartSetListLayout&) = default;
};

// The chart manager's databases in its order (name and display text); empty without a manager.
[[nodiscard]] std::vector<ChartDatabaseName> ChartDatabaseNames(const MapManager* manager);
// The new entries: the databases not skipped ("CHART SUPPLEMENTARY INFORMATION", "ChartletsBase", "TestBase",
// an empty name, the released database), each checked as the default unless its name (the display text of a
// current entry without its bracket suffix, compared without regard to case) deviated from the default.
[[nodiscard]] std::vector<ChartSetEntry> RebuildChartSetEntries(const std::vector<ChartSetEntry>& current,
                                                                bool defaultChecked,
                                                                const std::vector<ChartDatabaseName>& databases,
                                                                std::string_view releasedDatabase);
[[nodiscard]] ChartSetListLayout ChartSetListSize(int entries);

struct ChartSetListHooks : HookSet<ChartSetListHooks> {
    std::function<MapManager*()> Manager;                  // null: no chart manager
    std::function<bool()> MainWindowExists;
    std::function<std::vector<ChartSetEntry>()> Entries;   // cklDataSet's entries now
    std::function<std::string()> ReleasedDatabase;         // the name the chart loader holds released
    // Writes the entries and the size into cklDataSet, its items locked against repainting meanwhile.
    std::function<void(const std::vector<ChartSetEntry>&, const ChartSetListLayout&)> Apply;
};
[[nodiscard]] ChartSetListHooks& chartSetListHooks();
void resetChartSetListForTesting();

// Does nothing without the chart manager or the main window.
void RefreshChartSetList(bool defaultChecked);

}  // namespace orveld
