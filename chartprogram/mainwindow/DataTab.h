// DataTab: the choices of the data tab (the mariner's objects out of and into the object database) and
// of the log tab (which logs exist for a date), free of Qt Widgets.
//   Function group ("to file", "from file", one entry per configured other station, "Delete"): the item
//   gives DataTransferFunction 0 copy out to a file, 1 copy in from a file, 2 to another station,
//   3 delete.
//   Selection: DataSelection bit 0 "All", bit 1 "Display selection", bit 2 "Limited area".
//   Kinds: "Routes", "Tracks", "Symbols", "Line/areas", enabled by the function, the selection and the
//   tools in use.
// The work itself is the user-data backup routine's (BackupUserData, SendTransferData); the tab only
// decides what it is asked. The thin widgets (SettingsTabWidgets) follow DataTabState.
//
// Thread safety: main thread only. Ownership: one program-wide record (dataTabState(), reset by
// resetDataTabStateForTesting()).
//
// Example:
//   DataTab tab(hooks);
//   tab.BuildFunctionItems({"", "10.0.0.12 "});   // "to file", "from file", "to 2", "Delete"
//   tab.rgDataDataClick(3);                       // Delete: "Limited area" ticked and locked
#pragma once

#include "chartprogram/common/HookSet.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

enum DataKind { kDataRoutes = 0, kDataTracks = 1, kDataSymbols = 2, kDataLines = 3 };

struct DataTabState {
    int DataTransferFunction = 1;
    int DataSelection = 1;
    bool AreaSelectActive = false;
    std::vector<std::string> functionItems;     // the group's entries
    std::vector<int> functionStation;           // per entry: the other station (1, 2) or 0
    int functionItem = 1;
    bool rbDataAll = true, rbDataShown = false, ckDataArea = false;
    bool rbDataShownEnabled = true, ckDataAreaEnabled = true;
    bool dtCopyFromVisible = true, ckOldFormatVisible = false, ckOldFormat = false;
    std::array<bool, 4> kindEnabled{true, true, true, true};
    std::array<bool, 4> kindTicked{true, true, true, true};
    bool hintPanelShown = false;
    // The log tab: which buttons the chosen date enables.
    bool drFixEnabled = false, replayLogsEnabled = false;
    std::string logSourceFile;                  // the day's replay file, read by the log writers
};
[[nodiscard]] DataTabState& dataTabState();
void resetDataTabStateForTesting();

// The function of a group item for a group of itemCount entries (3, 4 or 5).
[[nodiscard]] int DataFunctionOfItem(int item, int itemCount);

struct DataBackupRequest {
    bool deleteObjects = false, write = false, displaySelection = false, confirmOverwrite = false;
    bool limitedArea = false, tracks = false, routes = false, symbols = false, lines = false;
    std::string file;
};

struct DataTabHooks : HookSet<DataTabHooks> {
    std::function<bool()> SystemReady;
    std::function<bool()> RouteLoaded;           // CurrentRoute holds a route
    std::function<bool()> PickRouteDown;         // btnPickRt
    std::function<bool()> TrackDown;             // the Track button
    std::function<bool()> SymbolDown;            // the Symbol button
    std::function<bool()> HintsOn;               // ckHints
    std::function<bool()> AskArea;               // AuxText 8, "Area": true for OK
    std::function<std::optional<std::string>()> ChooseSaveFile;   // in \Data, "Mirrow data|*.zip"
    std::function<std::optional<std::string>()> ChooseOpenFile;   // in \Data, zip or lst
    std::function<bool(const DataBackupRequest&)> BackupUserData;
    std::function<void(int station, bool displaySelection)> SendToStation;   // package and FTP client
    std::function<void(bool)> SetKeptTrackNoticePending;
    std::function<void()> RequestOverlayRedraw;
    std::function<void(const std::string& left, const std::string& right)> ShowAreaHint;   // "Pan", "Cancel"
    // The chart's click handling takes (true) or stops taking (false) the area's corners; called whenever
    // AreaSelectActive changes.
    std::function<void(bool)> SetChartAreaPicking;
};

class DataTab {
public:
    explicit DataTab(DataTabHooks hooks) : m_hooks(std::move(hooks)) {}
    DataTabHooks& hooks() { return m_hooks; }

    // The function group from the other stations' addresses and names (language load): an entry for each
    // station whose address has at least 10 characters; item 1 chosen.
    void BuildFunctionItems(const std::vector<std::string>& stationAddresses,
                            const std::vector<std::string>& stationNames = {});
    void rgDataDataClick(int item);
    void rbDataAllClick(bool all, bool shown, bool area);
    void cklDataCopyClick(int kind, bool ticked);
    void UpdateDataCopyOptions();
    // fromButton false: the chart click handling took the area's second corner.
    void btnDataExecuteClick(bool fromButton);
    // Escape on the chart: a running area selection ends (the function stays); false when none ran.
    bool CancelAreaSelection();
    // The log tab's date: the DR log and the replay file of that day (in the program folder).
    void dtLogDateChange(int year, int month, int day);

private:
    [[nodiscard]] bool call(const std::function<bool()>& f) const { return f && f(); }
    void setAreaSelectActive(bool on);
    DataTabHooks m_hooks;
};

}  // namespace orveld
