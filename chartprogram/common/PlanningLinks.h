// What the main window and the chart-work windows ask of the outside links and the chart loader:
//   PlanningStationLink  the planning-station link (copy-data id 100, the route hand-over and the switch
//                        to the planning application);
//   ChartSyncLink        the chart synchronizer link (copy-data id 277; leave for chart work, which the
//                        chart-work windows end with EndChartWork when they are hidden or closed);
//   ChartLoaderWindow    the chart loader window (its update monitor of new chart media, hiding).
// Copy-data messages come with their sender as the window directory proved it (os::CopyDataSender); each
// link takes its own identifier only from its own peer.
// Each is reached through planningLinks(); a null pointer means the link or window does not exist, and
// every caller tests that first. The main window installs real ones when they exist; tests install fakes.
//
// Thread safety: main thread only. Ownership: the installer keeps the objects alive while installed.
//
// Example:
//   if (PlanningStationLink* link = planningLinks().planning; link && link->Initialised())
//       (void)link->HandleCopyData(id, bytes, sender);
#pragma once

#include "platform/os/WindowDirectory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

class PlanningStationLink {
public:
    virtual ~PlanningStationLink() = default;
    [[nodiscard]] virtual bool Initialised() const = 0;
    // The data of one copy-data message (already checked for its id and size); true when taken.
    virtual bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) = 0;
    // The planning application is installed (its program file exists).
    [[nodiscard]] virtual bool Present() const = 0;
    // The planning application's route library; the settings may name another at start-up.
    [[nodiscard]] virtual std::string RouteLibrary() const = 0;
    virtual void SetRouteLibrary(const std::string& folder) = 0;
    virtual bool ExportRoutesToRidEzevuzu() = 0;
    virtual bool SwitchToRidEzevuzu() = 0;
    // The last error text, cleared by reading it.
    [[nodiscard]] virtual std::string TakeLastError() = 0;
    // The caption of a stored route: its name followed by its id in brackets, or the id in brackets alone.
    virtual bool GetRouteCaption(std::uint32_t routeId, std::string& caption) = 0;
};

class ChartSyncLink {
public:
    virtual ~ChartSyncLink() = default;
    virtual bool HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) = 0;
    // Chart work (1 CM93 update, 2 manual updates, 3 chart catalogue, 4 chart loader, 5 one-click chart
    // load): asks the synchronizer's leave, or opens the window at once without a link; true when the
    // window opened with leave or the request was sent.
    virtual bool RequestChartWork(int kind) = 0;
    // A chart-work window was hidden or closed: the request is withdrawn.
    virtual void EndChartWork() = 0;
};

class ChartLoaderWindow {
public:
    virtual ~ChartLoaderWindow() = default;
    [[nodiscard]] virtual bool Visible() const = 0;
    virtual void Hide() = 0;
    // Watches the chart and information-overlay load paths for chart media.
    virtual void StartUpdateMonitor(const std::string& chartPath, const std::string& aioPath) = 0;
    // Removes a cell of a database on the loader's worker (the chart library hides meanwhile and is shown
    // again when it ends); shows the loader window. Nothing in a loader that cannot do either.
    virtual void DeleteDatabaseCell(const std::string& database, const std::string& cell) {}
    virtual void Show() {}
};

struct PlanningLinks {
    PlanningStationLink* planning = nullptr;
    ChartSyncLink* sync = nullptr;
    ChartLoaderWindow* chartLoader = nullptr;
};
[[nodiscard]] PlanningLinks& planningLinks();
void resetPlanningLinksForTesting();

}  // namespace orveld
