/*
 * Runs the choices for copying user data to or from a file, sending it to a station, or deleting
 * it, and looks up a day's log files. The state is one program-wide object, while dialogs, chart
 * picking and the transfers themselves go through hooks. Choosing a function or a selection
 * recomputes which options are allowed, and executing turns the result into a backup request. With
 * an area wanted, execution takes two calls: the first starts the picking, and a later one, with
 * the selection active, does the work.
 */
#include "chartprogram/mainwindow/DataTab.h"

#include "chartprogram/common/HookSetReflection.h"

#include "platform/os/Paths.h"

#include <cstdio>
#include <system_error>

namespace orveld {

DataTabState& dataTabState() {
    static DataTabState s;
    return s;
}

void resetDataTabStateForTesting() { dataTabState() = DataTabState{}; }

// Maps a list position to a function: 0 save, 1 load, 2 send to a station, 3 delete. The list has
// three to five items, depending on the stations. With three, item 2 is the delete; with five,
// items 2 and 3 both send and item 4 deletes; with four, position and function agree.
int DataFunctionOfItem(int item, int itemCount) {
    if (itemCount == 3 && item == 2) return 3;
    if (itemCount == 5) {
        if (item == 2 || item == 3) return 2;
        if (item == 4) return 3;
    }
    return item;
}

void DataTab::BuildFunctionItems(const std::vector<std::string>& stationAddresses,
                                 const std::vector<std::string>& stationNames) {
    DataTabState& s = dataTabState();
    s.functionItems = {"to file", "from file"};
    s.functionStation = {0, 0};
    for (std::size_t i = 0; i < stationAddresses.size() && i < 2; ++i) {
        // A station whose address is shorter than 10 characters gets no item, but the numbering
        // still follows the address position. If only the second address is long enough,
        // functionStation becomes 0, 0, 2, 0.
        if (stationAddresses[i].size() < 10) continue;
        const std::string name = i < stationNames.size() ? stationNames[i] : std::string();
        s.functionItems.push_back(name.empty() ? "to " + std::to_string(i + 1) : "to " + name);
        s.functionStation.push_back(static_cast<int>(i) + 1);
    }
    s.functionItems.push_back("Delete");
    s.functionStation.push_back(0);
    s.functionItem = 1;
    s.DataTransferFunction = 1;
}

void DataTab::rgDataDataClick(int item) {
    DataTabState& s = dataTabState();
    if (s.functionItems.empty()) BuildFunctionItems({});
    // An item out of range leaves the state as it was, including a running area selection.
    if (item < 0 || item >= static_cast<int>(s.functionItems.size())) return;
    if (s.AreaSelectActive) {
        // A running area selection is cancelled first.
        setAreaSelectActive(false);
        s.hintPanelShown = false;
    }
    s.functionItem = item;
    s.DataTransferFunction = DataFunctionOfItem(item, static_cast<int>(s.functionItems.size()));
    // Every function except loading starts with the area limit ticked; loading takes everything in
    // the file.
    s.ckDataArea = s.DataTransferFunction != 1;
    if (s.DataTransferFunction == 1) {
        s.rbDataAll = true;
        s.rbDataShown = false;
    }
    // Bit 4 is the area, 2 the shown objects, 1 all objects, so area with all gives 5. It is
    // computed here as well because UpdateDataCopyOptions returns early while the system is not
    // ready.
    s.DataSelection = (s.ckDataArea ? 4 : 0) + (s.rbDataShown ? 2 : 0) + (s.rbDataAll ? 1 : 0);
    UpdateDataCopyOptions();
    s.ckOldFormat = false;
}

void DataTab::rbDataAllClick(bool all, bool shown, bool area) {
    DataTabState& s = dataTabState();
    s.rbDataAll = all;
    s.rbDataShown = shown;
    s.ckDataArea = area;
    s.DataSelection = (area ? 4 : 0) + (shown ? 2 : 0) + (all ? 1 : 0);
    UpdateDataCopyOptions();
}

void DataTab::cklDataCopyClick(int kind, bool ticked) {
    DataTabState& s = dataTabState();
    if (kind < 0 || kind > 3) return;
    s.kindTicked[static_cast<std::size_t>(kind)] = ticked;
    UpdateDataCopyOptions();
}

// Brings the options into line with the function and selection, then rebuilds DataSelection last
// because the steps before it may change the ticks.
void DataTab::UpdateDataCopyOptions() {
    if (m_hooks.SystemReady && !m_hooks.SystemReady()) return;
    DataTabState& s = dataTabState();
    const int f = s.DataTransferFunction;
    // When loading or with "all" chosen, each kind is available; otherwise a kind needs its object
    // loaded or picked, as the hooks report.
    const bool everything = f == 1 || s.rbDataAll;
    s.kindEnabled[kDataRoutes] = everything || call(m_hooks.RouteLoaded) || call(m_hooks.PickRouteDown);
    s.kindEnabled[kDataTracks] = everything || call(m_hooks.TrackDown);
    s.kindEnabled[kDataSymbols] = everything || call(m_hooks.SymbolDown);
    s.kindEnabled[kDataLines] = s.kindEnabled[kDataSymbols];
    s.rbDataShownEnabled = f != 1;
    s.dtCopyFromVisible = f != 1;
    s.ckOldFormatVisible = f == 1;
    if (!s.rbDataShownEnabled) {
        s.rbDataAll = true;
        s.rbDataShown = false;
    }
    // Deleting is always tied to an area, so the tick is forced on and locked.
    if (f == 3) {
        s.ckDataArea = true;
        s.ckDataAreaEnabled = false;
    } else {
        s.ckDataAreaEnabled = true;
    }
    // A kind that becomes unavailable loses its tick and does not get it back when it is enabled
    // again.
    for (std::size_t k = 0; k < 4; ++k)
        if (!s.kindEnabled[k]) s.kindTicked[k] = false;
    s.DataSelection = (s.ckDataArea ? 4 : 0) + (s.rbDataShown ? 2 : 0) + (s.rbDataAll ? 1 : 0);
}

void DataTab::btnDataExecuteClick(bool fromButton) {
    DataTabState& s = dataTabState();
    const int f = s.DataTransferFunction;
    // While an area is being picked, a button press starts no transfer; only a call with
    // fromButton false gets past this point.
    if (fromButton && s.AreaSelectActive) {
        s.hintPanelShown = false;
        return;
    }
    if (s.ckDataArea && !s.AreaSelectActive) {
        if (f == 3 && call(m_hooks.HintsOn)) {
            s.hintPanelShown = true;
            if (m_hooks.ShowAreaHint) m_hooks.ShowAreaHint("Pan", "Cancel");
        }
        if (call(m_hooks.AskArea)) setAreaSelectActive(true);
        else s.hintPanelShown = false;
        // The operation goes on when the chart click handling has taken the two corners.
        return;
    }
    // A delete keeps the area selection active after its run; the other functions end it here,
    // before any file dialog opens.
    if (f != 3) {
        setAreaSelectActive(false);
        s.hintPanelShown = false;
    }
    DataBackupRequest r;
    switch (f) {
    case 0: {
        const std::optional<std::string> file = m_hooks.ChooseSaveFile ? m_hooks.ChooseSaveFile() : std::nullopt;
        // A cancelled dialog or empty name ends the call before any hook that transfers data is
        // reached.
        if (!file || file->empty()) return;
        r.file = *file;
        // A name such as "trip" becomes "trip.zip".
        if (r.file.find(".zip") == std::string::npos) r.file += ".zip";
        break;
    }
    case 1: {
        const std::optional<std::string> file = m_hooks.ChooseOpenFile ? m_hooks.ChooseOpenFile() : std::nullopt;
        if (!file || file->empty()) return;
        r.file = *file;
        break;
    }
    case 2: r.file = os::mapPath("Temp\\TransferData.zip").string(); break;
    default: break;
    }
    if (m_hooks.SetKeptTrackNoticePending) m_hooks.SetKeptTrackNoticePending(true);
    r.deleteObjects = f == 3;
    r.write = f == 0 || f == 2;
    r.displaySelection = (s.DataSelection & 2) != 0;
    r.confirmOverwrite = f == 0;
    r.limitedArea = (s.DataSelection & 4) != 0;
    r.tracks = s.kindTicked[kDataTracks];
    r.routes = s.kindTicked[kDataRoutes];
    r.symbols = s.kindTicked[kDataSymbols];
    r.lines = s.kindTicked[kDataLines];
    if (f == 2) {
        // The station's package is made and sent by the transfer code (the FTP client of the station link).
        const int item = s.functionItem;
        // Falls back to station 1 when the chosen item has no entry in functionStation.
        const int station = item >= 0 && item < static_cast<int>(s.functionStation.size())
                                ? s.functionStation[static_cast<std::size_t>(item)]
                                : 1;
        if (m_hooks.SendToStation) m_hooks.SendToStation(station, r.displaySelection);
    } else if (m_hooks.BackupUserData) {
        (void)m_hooks.BackupUserData(r);
    }
    // Saving to a file is the one function that skips the overlay redraw.
    if (f != 0 && m_hooks.RequestOverlayRedraw) m_hooks.RequestOverlayRedraw();
    if (f == 3 && m_hooks.SetKeptTrackNoticePending) m_hooks.SetKeptTrackNoticePending(false);
}

// The return value tells the caller whether a selection was running and has been ended.
bool DataTab::CancelAreaSelection() {
    DataTabState& s = dataTabState();
    if (!s.AreaSelectActive) return false;
    setAreaSelectActive(false);
    s.hintPanelShown = false;
    return true;
}

void DataTab::setAreaSelectActive(bool on) {
    DataTabState& s = dataTabState();
    const bool changed = s.AreaSelectActive != on;
    s.AreaSelectActive = on;
    // The chart hears only real changes, so switching off an inactive selection is harmless.
    if (changed && m_hooks.SetChartAreaPicking) m_hooks.SetChartAreaPicking(on);
}

void DataTab::dtLogDateChange(int year, int month, int day) {
    DataTabState& s = dataTabState();
    char dr[48], rpl[48];
    // Two-digit fields build the names: year 2031, month 4, day 9 gives Log\DR310409.txt and
    // Replay\310409.rpl.
    std::snprintf(dr, sizeof dr, "Log\\DR%02d%02d%02d.txt", year % 100, month, day);
    std::snprintf(rpl, sizeof rpl, "Replay\\%02d%02d%02d.rpl", year % 100, month, day);
    // With an error code passed in, a missing file or failed lookup yields false instead of an
    // exception.
    std::error_code ec;
    s.drFixEnabled = std::filesystem::is_regular_file(os::mapPath(dr), ec);
    const std::filesystem::path replay = os::mapPath(rpl);
    s.replayLogsEnabled = std::filesystem::is_regular_file(replay, ec);
    // The replay path is stored even when the file does not exist; replayLogsEnabled tells whether
    // it can be used.
    s.logSourceFile = replay.string();
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::DataTabHooks)
