// ChartCatalog: the controller behind the "Chart Library" window (TFormCC). On its loading thread
// (CCInitThread) it reads the names of the chart databases and the data sets (cells) of the chosen one,
// sorted by their texts and grouped by data-set group (the producing agency); on the main thread it shows a
// cell's details with its import log, finds a cell by the beginning of its text, centres the main chart view
// on a cell and draws the outlines of the checked scale bands through the main view's chart catalogue.
//
// The loading thread never touches a widget: it posts each change of the window's controls to the window's
// thread. The destructor cancels a running load and joins the thread before the lists go.
//
// The chart system is reached through ChartCatalogSource (the chart manager and the main chart view in the
// program, fakes in tests).
//
// Thread safety: every public function on the window's thread; the tree lock (TFormCC::treeLock) guards the
// sorted lists between the loading thread and the handlers.
//
// Example:
//   TFormCC form;            // creates its ChartCatalog
//   form.show();             // FormShow -> ChartCatalog::StartLoad
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QPersistentModelIndex>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/com/Guid.h"

namespace orveld::chartengine {
class ObjectInspector;
}

namespace orveld {
class TFormCC;
}

namespace orveld::catalogue {

class CXChartCatalogue;

// What the chart library needs of the chart system.
class ChartCatalogSource {
public:
    virtual ~ChartCatalogSource() = default;
    // False without an initialised chart manager (nothing is loaded then).
    [[nodiscard]] virtual bool Ready() const = 0;
    // The names of the open databases in the manager's order (index 0, 1, ... until it fails).
    [[nodiscard]] virtual std::vector<std::string> DatabaseNames() const = 0;
    // The open database of that name; null when none.
    [[nodiscard]] virtual chartengine::ChartDatabasePtr Database(const std::string& name) const = 0;
    // The main chart view's catalogue object; null without a main view.
    [[nodiscard]] virtual std::shared_ptr<CXChartCatalogue> MainCatalogue() const = 0;
    virtual void RedrawMainView() = 0;
    virtual void CentreOnCell(const std::string& database, const com::Guid& dataSet) = 0;
    // The S-57 importer exists (the chart loader holds it) and whether it is importing.
    [[nodiscard]] virtual bool ImporterExists() const = 0;
    [[nodiscard]] virtual bool ImporterBusy() const = 0;
    // The folder of the chart databases (the import notes "<folder>/<database>/<cell>.LLL" lie below it).
    [[nodiscard]] virtual std::filesystem::path DatabasesFolder() const = 0;
};

// The program's source: the chart manager of the presentation host, the main chart view, the S-57 importer
// and the engine's registry values.
[[nodiscard]] std::unique_ptr<ChartCatalogSource> MakeProgramCatalogSource();

// One data set of the sorted lists.
struct DatasetEntry {
    std::string text;          // record text, four blanks, the cell name (DisplayText)
    chartengine::DataSetKey key{};
    std::int32_t group = 0;
};

// A top-level node of the tree: a data-set group with its entries (indexes into the sorted list).
struct DatasetGroup {
    std::int32_t group = 0;
    std::string name;          // the group's name, or its number in decimal
    std::vector<std::int32_t> entries;
};

struct DatasetTree {
    std::vector<DatasetEntry> entries;   // sorted by text (byte order)
    std::vector<DatasetGroup> groups;    // in the order of their first entry
};

class ChartCatalog {
public:
    ChartCatalog(TFormCC& form, std::unique_ptr<ChartCatalogSource> source);
    ~ChartCatalog();
    ChartCatalog(const ChartCatalog&) = delete;
    ChartCatalog& operator=(const ChartCatalog&) = delete;

    // Starts CCInitThread unless one runs or the catalogue is busy.
    void StartLoad();
    // Outlines of the checked bands on the main view; false when the preconditions fail.
    bool ShowBoundaries();
    // Empties the main view's catalogue, unchecks the band boxes and redraws the view.
    void ClearBoundaries();
    // The focused node of the tree changed: details of a data set, the removable flag.
    void SelectionChanged();
    // Centres the main view on the data set of a sorted-list index (-1: a group node, nothing happens).
    void CentreOnDataset(std::int32_t index);
    // Focuses the first data set whose text begins with text (without regard to case); false when none.
    bool FindDataset(const std::string& text);

    [[nodiscard]] bool busy() const { return m_busy.load(); }
    [[nodiscard]] bool removable() const { return m_removable; }
    // Why the selected data set may not be removed (empty when it may, or when no data set is selected).
    [[nodiscard]] const std::string& removalRefusal() const { return m_removalRefusal; }
    [[nodiscard]] std::int32_t datasetCount() const { return m_datasetCount; }
    [[nodiscard]] ChartCatalogSource& source() { return *m_source; }
    // Waits until the running load (if any) has ended and its posted changes have been applied (tests).
    void WaitForLoad();

    // --- the pieces of the algorithms, reachable for tests ---
    // Record text, four blanks, the cell name cut at its first '.'.
    [[nodiscard]] static std::string DisplayText(const std::string& recordText, const std::string& cellName);
    // Reads and sorts the data sets of a database and groups them; stops early when cancel is set. progress
    // gets (done, maximum) as it goes.
    [[nodiscard]] static DatasetTree BuildDatasetTree(const chartengine::ChartDatabase& database,
                                                      const chartengine::ObjectInspector& inspector,
                                                      const std::atomic<bool>& cancel,
                                                      const std::function<void(int, int)>& progress = {});
    // The progress maximum of a first pass over a database.
    [[nodiscard]] static int ProgressMaximum(const std::string& databaseName);
    // A cell may be removed: more than one data set, an importer, and a "(S57...)" or "(S63...)" database.
    [[nodiscard]] static bool IsRemovable(const std::string& databaseName, std::int32_t datasetCount, bool importerExists);
    // Why a cell of that database may not be removed, in the operator's words; empty when it may.
    [[nodiscard]] static std::string RemovalRefusal(const std::string& databaseName, std::int32_t datasetCount, bool importerExists);
    // The memo lines of a data set: "label : value" per pair of the description, then the import log
    // ("", "S57 Import log:", its lines) when the cell's .LLL note exists. Database and cell names that could
    // leave the databases folder read nothing.
    [[nodiscard]] static std::vector<std::string> DatasetInfoLines(const chartengine::ChartDatabase& database,
                                                                   const std::string& databaseName, const std::string& nodeText,
                                                                   const chartengine::ObjectInspector& inspector,
                                                                   const std::filesystem::path& databasesFolder);
    // The import note of a cell; empty when a name is not acceptable (see above).
    [[nodiscard]] static std::filesystem::path ImportNotePath(const std::filesystem::path& databasesFolder,
                                                              const std::string& databaseName, const std::string& cellName);

private:
    // On the loading thread: the databases as the main thread found them at the start.
    void LoadList(std::vector<std::string> names, std::string selected, chartengine::ChartDatabasePtr database);
    void InstallTree(DatasetTree tree);
    void post(std::function<void()> change);

    TFormCC& m_form;
    std::unique_ptr<ChartCatalogSource> m_source;
    std::unique_ptr<chartengine::ObjectInspector> m_inspector;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    bool m_removable = false;
    std::string m_removalRefusal;
    std::int32_t m_datasetCount = 0;
    DatasetTree m_tree;          // guarded by the form's tree lock
    std::vector<QPersistentModelIndex> m_nodes;   // the tree node of each entry of m_tree
    std::thread m_thread;        // CCInitThread
    std::atomic<int> m_pendingPosts{0};
    // The loading thread's latest progress and whether a change of the bar is posted and not yet handled.
    std::atomic<int> m_progressDone{0};
    std::atomic<int> m_progressMaximum{0};
    std::atomic<bool> m_progressPending{false};
};

}  // namespace orveld::catalogue
