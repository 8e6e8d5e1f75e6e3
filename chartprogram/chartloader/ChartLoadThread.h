// The chart loader's import workers:
//   ChartLoadThread     one load of the chosen chart medium: every selected exchange set, every queued cell
//                       (prepared by the import manager, imported by the importer, faulty cells put to the
//                       user), then clean-up, finalization, the installed-cell state file, the registration
//                       of a BASE medium and the summary;
//   FinalizeDBThread    the finalization of a database whose last load was interrupted;
//   DeleteDBCellThread  the removal of one cell (files and installed-cell state) from a database.
// They reach the import manager, the importer and the progress block through their program-wide accessors,
// read when the run begins; each binds the thread pointer and hooks of what it drives for its run, sets
// LoaderBusy while it runs and LoaderAbort at its end. Lines go to the progress block (the window's
// processing list) and to the day log given at creation. Window work is done in main-thread steps through
// LoaderWindowSteps.
//
// Thread safety: the run on its own thread; the LoadThreadHost operations on it (or by code running on it);
// the Show... steps on the main thread inside RunOnMainThread.
//
// Example:
//   threads.Start(std::make_unique<ChartLoadThread>(logFile, window));
#pragma once

#include "chartprogram/chartloader/LoaderThreads.h"
#include "chartprogram/chartloader/LoaderWindowSteps.h"
#include "chartprogram/common/LoadThreadHost.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace orveld {

class S57Importer;
class S63Manager;

// The 73 dashes around the list of cells not loaded.
inline constexpr const char* kNotLoadedRule = "-------------------------------------------------------------------------";

// Tests: called on the worker before each cell, with its number and the count, once "Loading chart cell %d
// of %d" has been reported; a test holds the load there to look at the window. Set and reset while no load runs.
void SetCellLoadHookForTesting(std::function<void(int cell, int cells)> hook);

class ChartLoadThread : public LoaderWorker, public LoadThreadHost {
public:
    ChartLoadThread(std::string logFile, LoaderWindowSteps& window);
    ~ChartLoadThread() override;

    // --- LoadThreadHost ---------------------------------------------------------------------------------
    void WriteLogFile(const std::string& text, bool stamped, bool indented) override;
    void ShowProgressLine(const std::string& text, bool stamped, bool keep) override;
    void AppendProgressLine(const std::string& text) override;
    void ReportStateProgress(int done, int total) override;
    void AddLoadedCell() override { m_loaded.fetch_add(1); }
    [[nodiscard]] int LoadedCount() const override { return m_loaded.load(); }
    void AddCellNotLoaded(const std::string& cellName) override;
    [[nodiscard]] std::vector<std::string> CellsNotLoaded() const override;
    void SetCellCheckCode(int code) override { m_checkCode.store(code); }
    [[nodiscard]] int CellCheckCode() const override { return m_checkCode.load(); }
    // The error report question on the main thread; Stop once the window has closed.
    int AskUser(const std::string& question, const std::string& cellName) override;
    void EnableErrorReportButtons(bool continueEnabled, bool skipEnabled) override;
    // On the main thread; Cancel once the window has closed.
    os::MessageResult ShowMessageBox(const os::MessageBoxRequest& request) override;

    // "Loading chart cell %d of %d" with the remaining time, for the cell about to be processed.
    void ReportCellProgress();
    // The result lines at the end of a load.
    void ReportSummary();

    // --- Main-thread steps ------------------------------------------------------------------------------
    void ShowInitiating();
    void ShowFinalizing();
    void ShowFinalizingImport();
    void ShowUpdatingState();
    void ShowLoadFinished();
    // The pending question in the error report form: its answer (1 without the form).
    int ShowErrorReport();

    // The manager and importer of the run (null before it and when they did not exist).
    [[nodiscard]] S63Manager* Manager() const { return m_manager; }
    [[nodiscard]] S57Importer* Importer() const { return m_importer; }

protected:
    ChartLoadThread(std::string logFile, LoaderWindowSteps& window, std::string threadName);
    void Execute() override;
    // A main-thread step; false once the window has closed.
    bool Step(const std::function<void()>& step) { return m_window.RunOnMainThread(step); }
    void LineAndLog(const std::string& text, bool stamped, bool keep = false);
    void EmptyLogLines(int count);
    // Shared by the finalize and delete-cell ends: the finished page with detail text eta.
    void ShowWorkerFinished(const std::string& eta);

    std::string m_logFile;
    LoaderWindowSteps& m_window;
    S63Manager* m_manager = nullptr;
    S57Importer* m_importer = nullptr;

private:
    void RunLoad();
    // The cell loop of one exchange set; the last result.
    int LoadCells(S63_CD* medium, int& last);

    std::atomic<int> m_loaded{0};
    std::atomic<int> m_checkCode{0};
    mutable std::mutex m_listLock;
    std::vector<std::string> m_notLoaded;
    std::string m_question;
    std::string m_questionCell;
    int m_answer = kErrorReportContinue;
    bool m_stoppedByUser = false;   // Stop was the answer to a question
};

class FinalizeDBThread : public ChartLoadThread {
public:
    FinalizeDBThread(std::string logFile, std::string databaseFolder, std::string databaseName, LoaderWindowSteps& window);
    ~FinalizeDBThread() override;
    void ReportStart();
    void ReportCompleted(bool failed);
    void ShowFinalizing();
    void ShowFinished();

protected:
    void Execute() override;

private:
    std::string m_databaseName;
    std::string m_databaseFolder;
};

class DeleteDBCellThread : public ChartLoadThread {
public:
    DeleteDBCellThread(std::string logFile, std::string cellName, std::string databaseName, LoaderWindowSteps& window);
    ~DeleteDBCellThread() override;
    void ReportStart();
    void ReportDeleted();
    void ShowFinished(bool deleted);

protected:
    void Execute() override;

private:
    std::string m_databaseName;
    std::string m_cellName;
};

// The error report's list from a question: lines naming the chart or the loading dropped, for cells of
// "NO..." the two insignificant warnings dropped and counted, the first line the "Chart: %s" header
// (currentCell, or the first line's own file name when currentCell is empty).
[[nodiscard]] std::vector<std::string> ErrorReportLines(const std::string& question, const std::string& cellName,
                                                        const std::string& currentCell);

}  // namespace orveld
