/*
 * Loads chart cells from exchange sets, finalizes a database or deletes one cell, each as a job on
 * its own thread. A job binds itself to the manager or importer it works with, hands window work
 * to the main thread through Step, and reports to the progress block and the day log. A load takes
 * its sets in turn: ImportS63Media prepares a set and LoadCells works through the cells; cleanup,
 * finalization, state file, registration and summary then follow once for all sets. LoaderBusy
 * marks a running job; LoaderAbort is cleared near its start and left set at its end.
 */
#include "chartprogram/chartloader/ChartLoadThread.h"

#include "chartprogram/S63Loader/CellArchive.h"
#include "chartprogram/S63Loader/MediaImport.h"
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/UpdateSequence.h"
#include "chartprogram/S63Loader/VerifierTools.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/com/HResult.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orveld {

namespace {

std::string format(const char* pattern, int value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

// Puts the text in place of the first %s by plain replacement, so its length is not limited and a
// percent sign inside it stays as it is. A pattern without %s comes back unchanged.
std::string formatText(const char* pattern, const std::string& text) {
    std::string out(pattern);
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, text);
    return out;
}

// "%#08x" of a result code: 0x80004005.
std::string hexResult(const char* pattern, std::int32_t hr) {
    char buf[256];
    // %x wants an unsigned value: the result -2147467259 prints as 0x80004005.
    std::snprintf(buf, sizeof buf, pattern, static_cast<unsigned>(hr));
    return buf;
}

std::string timeOfDay() {
    const os::SystemTime t = os::clock().nowLocal();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
    return buf;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F must arrive as
    // unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep; without this return, substr would get
    // npos as its start and throw.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::function<void(int, int)>& cellLoadHook() {
    static std::function<void(int, int)> hook;
    return hook;
}

constexpr int kEndedEarly = -40;   // s63::kCritical: no temporary folder; the load cannot go on

}  // namespace

// Splits the question into lines for the report form and drops the chart lines and, for cells
// whose name starts with NO, two insignificant warnings, which are only counted. The first line
// then becomes "Chart: " and a name: currentCell if it is set, else one taken from the question's
// own text.
std::vector<std::string> ErrorReportLines(const std::string& question, const std::string& cellName, const std::string& currentCell) {
    static const std::string kInsignificant[] = {
        lower("Error: [LG0101]  meaningless value of 'watlev' in <Underwater/awash rock>"),
        lower("Error: [LG0063] (T1553) value of 'scamin' is above compilation scale (object is invisible)")};
    const bool norwegian = cellName.rfind("NO", 0) == 0;
    std::vector<std::string> lines;
    std::string firstOwn;
    int suppressed = 0;
    std::size_t start = 0;
    // The <= lets an empty question give one empty line, and a question ending in a line feed give
    // an empty last line.
    while (start <= question.size()) {
        auto end = question.find('\n', start);
        if (end == std::string::npos) end = question.size();
        std::string line = question.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.find("Chart:") != std::string::npos || line.find("Loading chart") != std::string::npos) {
            // Remembered only while no other line has been taken, so a chart line further down
            // does not name the report.
            if (lines.empty() && firstOwn.empty()) firstOwn = line;
            continue;
        }
        if (norwegian) {
            const std::string l = lower(line);
            if (l.find(kInsignificant[0]) != std::string::npos || l.find(kInsignificant[1]) != std::string::npos) {
                ++suppressed;
                continue;
            }
        }
        lines.push_back(line);
        if (end == question.size()) break;
    }
    if (suppressed > 0) lines.push_back(format("(%d insignificant warnings were supressed)", suppressed));
    if (!lines.empty()) {
        std::string name = currentCell;
        if (name.empty()) {
            // The file named by the question's own chart line, else by its first line.
            std::string own = firstOwn.empty() ? lines.front() : firstOwn;
            const std::string l = lower(own);
            // Lowering keeps the length, so the position found in l fits own. "Chart:
            // D:\ENC\AB123456.000" loses these six characters, then the blank and the folder, and
            // leaves AB123456.000.
            if (const auto at = l.find("chart:"); at != std::string::npos) own.erase(at, 6);
            own = trim(own);
            if (const auto slash = own.find_last_of("/\\"); slash != std::string::npos) own = own.substr(slash + 1);
            name = own;
        }
        // Overwrites the first line instead of inserting one; LoadCells starts its question with
        // "\r\n", so an empty line is replaced and the reason stays.
        lines.front() = formatText("Chart: %s", name);
    }
    return lines;
}

ChartLoadThread::ChartLoadThread(std::string logFile, LoaderWindowSteps& window)
    : ChartLoadThread(std::move(logFile), window, "ChartLoad") {}

// The window is kept by reference and must outlive the thread. Derived jobs come in here to give
// their own thread name.
ChartLoadThread::ChartLoadThread(std::string logFile, LoaderWindowSteps& window, std::string threadName)
    : LoaderWorker(std::move(threadName)), m_logFile(std::move(logFile)), m_window(window) {}

ChartLoadThread::~ChartLoadThread() {
    // The run uses this object's members: it ends before they go.
    Join();
}

void ChartLoadThread::WriteLogFile(const std::string& text, bool stamped, bool indented) {
    (void)WriteLoaderLogLine(m_logFile, text, stamped, indented);
}

void ChartLoadThread::ShowProgressLine(const std::string& text, bool stamped, bool keep) {
    if (S63_ProgressData* p = loaderProgress()) p->AddLogMessage(text, stamped, keep, false);
}

void ChartLoadThread::AppendProgressLine(const std::string& text) {
    // The last flag asks to append, which lets "...skipped" or an error reason continue the
    // current line.
    if (S63_ProgressData* p = loaderProgress()) p->AddLogMessage(text, false, false, true);
}

void ChartLoadThread::ReportStateProgress(int done, int total) {
    // Inconsistent counts are ignored: 5 of 3 leaves the display as it was, while 0 of 0 passes.
    if (done < 0 || total < 0 || total < done) return;
    if (S63_ProgressData* p = loaderProgress()) p->Set(done, total, "Updating chart database state...", "");
}

void ChartLoadThread::AddCellNotLoaded(const std::string& cellName) {
    std::lock_guard lock(m_listLock);
    m_notLoaded.push_back(cellName);
}

std::vector<std::string> ChartLoadThread::CellsNotLoaded() const {
    std::lock_guard lock(m_listLock);
    // Hands out a copy made under the lock, so a caller can walk it while cells are still being
    // added.
    return m_notLoaded;
}

// Puts a question from the load thread to the operator. The question travels in members because
// ShowErrorReport runs on the main thread and takes no arguments; the answer is read from m_answer
// once Step has returned, so Step must not return before the step has run. Any answer but continue
// or skip counts as a stop and marks the run as stopped by the user.
int ChartLoadThread::AskUser(const std::string& question, const std::string& cellName) {
    m_question = question;
    m_questionCell = cellName;
    m_answer = kErrorReportStop;
    // A closed window can ask nobody: the load stops.
    if (!Step([this] { m_answer = ShowErrorReport(); })) m_answer = kErrorReportStop;
    if (m_answer != kErrorReportContinue && m_answer != kErrorReportSkip) m_stoppedByUser = true;
    return m_answer;
}

void ChartLoadThread::EnableErrorReportButtons(bool continueEnabled, bool skipEnabled) {
    (void)Step([&] {
        if (ImportErrorReport* form = importErrorReport()) form->EnableButtons(continueEnabled, skipEnabled);
    });
}

os::MessageResult ChartLoadThread::ShowMessageBox(const os::MessageBoxRequest& request) {
    os::MessageResult result = os::MessageResult::Cancel;
    (void)Step([&] { result = os::showMessageBox(request); });
    return result;
}

void ChartLoadThread::ReportCellProgress() {
    if (!m_manager) return;
    const S63_CD& m = m_manager->loadedMedium;
    // With no cells to load the range would be 0 to 0; this keeps it at least 1 wide.
    const int maximum = std::max(m.CellsToLoad, 1);
    // CurrentCell counts from 1 and that cell is still in work, so cell 3 of 10 shows position 2
    // beside the text "3 of 10".
    const int position = std::clamp(m.CurrentCell - 1, 0, maximum);
    char status[96];
    std::snprintf(status, sizeof status, "Loading chart cell %d of %d", m.CurrentCell, m.CellsToLoad);
    const bool timed = m.RemainingTime != 0 && m.RemainingTime != kUnsetDate;
    if (S63_ProgressData* p = loaderProgress()) p->Set(position, maximum, status, timed ? FormatRemainingTime(m.RemainingTime) : "");
}

void ChartLoadThread::LineAndLog(const std::string& text, bool stamped, bool keep) {
    // The stamp applies to the log file alone; the screen line is written without one.
    ShowProgressLine(text, false, keep);
    WriteLogFile(text, stamped, false);
}

void ChartLoadThread::EmptyLogLines(int count) {
    for (int i = 0; i < count; ++i) WriteLogFile("", false, false);
}

void ChartLoadThread::ReportSummary() {
    // A stop chosen in the error report sets m_stoppedByUser here, not LoaderAbort, so both are
    // tested.
    const std::string result = LoaderAbort.load() || m_stoppedByUser ? "Import stopped by user" : "Import completed";
    ShowProgressLine(result, false, true);
    ShowProgressLine("", false, true);
    WriteLogFile(result, true, false);
    WriteLogFile("", false, false);
    const std::vector<std::string> notLoaded = CellsNotLoaded();
    if (!notLoaded.empty()) {
        const std::string below = "WARNING! The cells listed below were NOT LOADED. Review logs for details.";
        const std::string above = "WARNING! The cells listed above were NOT LOADED. Review logs for details.";
        ShowProgressLine(kNotLoadedRule, false, true);
        ShowProgressLine(below, false, true);
        WriteLogFile(kNotLoadedRule, false, false);
        WriteLogFile(below, false, false);
        for (const auto& cell : notLoaded) {
            ShowProgressLine(cell, false, true);
            WriteLogFile(cell, false, false);
        }
        ShowProgressLine(above, false, true);
        ShowProgressLine(kNotLoadedRule, false, true);
        WriteLogFile(above, false, false);
        WriteLogFile(kNotLoadedRule, false, false);
    }
    ShowProgressLine("", false, true);
    WriteLogFile("", false, false);
    const S63_CD* m = m_manager ? &m_manager->loadedMedium : nullptr;
    // SkippedCells includes the deselected ones: 7 skipped with 2 deselected are reported as 5 and
    // 2.
    const int skipped = m ? m->SkippedCells - m->DeselectedCells : 0;
    const int deselected = m ? m->DeselectedCells : 0;
    std::vector<std::string> counts{format("Cells successfully loaded from this exchange set:     %d", LoadedCount()),
                                    format("Cells not loaded from this exchange set:     %d", static_cast<int>(notLoaded.size())),
                                    format("Cells skipped (Equivalent or newer present in SENC):  %d", skipped)};
    if (deselected > 0) counts.push_back(format("Cells skipped (Deselected by user):     %d", deselected));
    for (const auto& line : counts) {
        ShowProgressLine(line, false, true);
        WriteLogFile(line, false, false);
    }
    EmptyLogLines(2);
}

// An empty function switches the hook off. It is set without a lock, so this belongs before the
// load starts.
void SetCellLoadHookForTesting(std::function<void(int cell, int cells)> hook) { cellLoadHook() = std::move(hook); }

// --- Main-thread steps ----------------------------------------------------------------------------------

void ChartLoadThread::ShowInitiating() {
    // The choice goes from the check box to the importer here, may be changed in the error report,
    // and is copied back by ShowLoadFinished. A delete job fetches no importer, hence the test.
    if (m_importer) m_importer->ignoreErrors = m_window.IgnoreErrorsChecked();
    m_window.ClearProcessingList();
    m_window.SetProcessingText("Initiating...");
    m_window.SetProgressPosition(0);
    m_window.SetEtaText("");
    m_window.SetStopButtonCaption("ABORT");
    m_window.ShowProcessingPage();
    m_window.Repaint();
    m_window.SetBusyIndicatorVisible(true);
    m_window.SetProgressTimer(true);
}

void ChartLoadThread::ShowFinalizing() {
    const int cells = m_manager ? m_manager->loadedMedium.CellsToLoad : 0;
    if (S63_ProgressData* p = loaderProgress()) p->Set(cells, cells, "Finalizing...", "");
    m_window.SetProcessingText("Finalizing...");
    m_window.SetProgressPosition(cells);
    m_window.Repaint();
}

namespace {
// Common part of the long steps. position fills the progress block, as both value and maximum,
// while barPosition moves the window's bar: the state update passes 0 to start it empty. The stop
// button is disabled, so an abort asked for earlier is only shown in its caption.
void showLongStep(LoaderWindowSteps& window, int position, int barPosition, const std::string& status, const std::string& detail) {
    if (S63_ProgressData* p = loaderProgress()) p->Set(position, position, status, detail);
    if (LoaderAbort.load()) window.SetStopButtonCaption("Aborted");
    window.SetStopButtonEnabled(false);
    window.SetProcessingText(status);
    window.SetProgressPosition(barPosition);
    window.SetEtaText(detail);
    window.Repaint();
}
}  // namespace

void ChartLoadThread::ShowFinalizingImport() {
    const int cells = m_manager ? m_manager->loadedMedium.CellsToLoad : 0;
    showLongStep(m_window, cells, cells, "Finalizing import...", "This may take up to an hour. Please wait.");
}

void ChartLoadThread::ShowUpdatingState() {
    const int cells = m_manager ? m_manager->loadedMedium.CellsToLoad : 0;
    showLongStep(m_window, cells, 0, "Updating chart database state...", "This may take up to an hour. Please wait.");
}

void ChartLoadThread::ShowLoadFinished() {
    m_window.SetProgressTimer(false);
    if (m_importer) m_window.SetIgnoreErrorsChecked(m_importer->ignoreErrors);
    m_window.SetStopButtonEnabled(true);
    m_window.SetBusyIndicatorVisible(false);
    LoaderWindowFields& fields = m_window.Fields();
    if (!fields.PendingLocation.empty()) {
        // Execute sets LoaderAbort itself after this step, so here the flag still tells an abort
        // from a normal end. After an abort the waiting location is dropped and the button gets
        // its usual caption.
        if (LoaderAbort.load()) {
            fields.PendingLocation.clear();
            m_window.SetStopButtonCaption(fields.OneClick ? "Close" : "Return");
        } else {
            m_window.SetStopButtonCaption("Load AIO");
        }
    } else {
        m_window.SetStopButtonCaption(fields.OneClick ? "Close" : "Return");
    }
    m_window.SetProcessingText("Finished");
    m_window.SetProgressToMaximum();
    m_window.SetEtaText(formatText("Loading finished at %s", timeOfDay()));
    m_window.DrainLogQueue();
    m_window.RestoreDatabase();
}

int ChartLoadThread::ShowErrorReport() {
    ImportErrorReport* form = importErrorReport();
    // No form counts as continue, unlike a closed window, which AskUser turns into a stop.
    if (!form) return kErrorReportContinue;
    if (m_importer) form->SetIgnoreErrors(m_importer->ignoreErrors);
    const std::vector<std::string> lines =
        ErrorReportLines(m_question, m_questionCell, m_manager ? m_manager->currentCell.FileName : std::string());
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    const LoaderWindowArea area = m_window.ErrorReportArea();
    form->PlaceForm(area.left, area.top, area.width, area.height);
    const int answer = form->ShowErrorReport(text);
    // Stored in the importer so that LoadCells, at the next failing cell, skips without asking.
    if (m_importer) m_importer->ignoreErrors = form->IgnoreErrors();
    return answer;
}

// --- The load -------------------------------------------------------------------------------------------

void ChartLoadThread::Execute() {
    m_manager = s63Manager();
    m_importer = s57Importer();
    // Without both managers nothing is loaded, but the window still gets its finish step below.
    if (m_manager && m_importer) {
        try {
            LoaderBusy.store(true);
            m_manager->BindLoadThread(this);
            m_importer->BindLoadThread(this);
            (void)Step([this] { ShowInitiating(); });
            // A finished run leaves this flag set, so it must be cleared before RunLoad tests it.
            LoaderAbort.store(false);
            m_loaded.store(0);
            if (const com::HRESULT hr = m_importer->BeginLoading(); com::failed(hr)) {
                const std::string text = hexResult("S-57 Components error while preparing for loading: %#08x", hr);
                ShowProgressLine(text, false, false);
                WriteLogFile(text, true, false);
                EmptyLogLines(3);
            } else {
                RunLoad();
            }
        } catch (...) {
            LineAndLog("Critical Error: Unhandled exception occurred during loading process!", true, true);
            EmptyLogLines(3);
        }
    }
    (void)Step([this] { ShowLoadFinished(); });
    if (m_manager) m_manager->BindLoadThread(nullptr);
    if (m_importer) m_importer->BindLoadThread(nullptr);
    LoaderBusy.store(false);
    // If the importer still reports an import under way at this point, it is aborted rather than
    // left open.
    if (m_importer && m_importer->importing.load()) (void)m_importer->Abort();
    LoaderAbort.store(true);
}

void ChartLoadThread::RunLoad() {
    S63Manager& manager = *m_manager;
    // With a listing just its selected volumes are loaded; without one a single pass runs with a
    // null medium.
    const bool withListing = manager.listing.ListingRead;
    std::vector<std::pair<S63_CD*, int>> sets;   // exchange set and its index in the listing
    if (withListing) {
        if (manager.listing.Volumes.empty()) return;
        // The pointers aim into the listing, which must therefore not be resized or reordered
        // while the load runs.
        for (std::size_t i = 0; i < manager.listing.Volumes.size(); ++i)
            if (manager.listing.Volumes[i].Selected) sets.emplace_back(&manager.listing.Volumes[i].Medium, static_cast<int>(i));
    } else {
        sets.emplace_back(nullptr, 0);
    }
    int last = 0;
    bool continuation = false;
    for (const auto& [medium, index] : sets) {
        // After -40 no further set is tried; any other failure is reported and lets the next set
        // run.
        if (LoaderAbort.load() || last == kEndedEarly) break;
        const int r = ImportS63Media(manager, this, medium, index, continuation);
        last = r;
        if (r < 0) {
            if (withListing) {
                const std::string text = formatText("Exchange set loading aborted. Reason: %s", S63ResultText(r));
                ShowProgressLine(text, false, false);
                WriteLogFile(text, true, false);
            } else {
                const std::string text = formatText("Chart loading aborted! Reason: %s", S63ResultText(r));
                ShowProgressLine(text, false, false);
                WriteLogFile(text, true, false);
                EmptyLogLines(3);
            }
            continue;
        }
        (void)LoadCells(medium, last);
        // Becomes true once a set got past ImportS63Media: if the first set fails and the next two
        // succeed, the three calls get false, false and true.
        continuation = true;
    }
    if (last < 0) return;

    (void)Step([this] { ShowFinalizing(); });
    last = CleanupAfterImport(manager);
    // The error is logged without leaving, as loaded cells still have to be finalized. The
    // negative result then keeps the state file and the registration from being touched.
    if (last < 0) {
        const std::string text = formatText("Cleanup Error: %s", S63ResultText(last));
        AppendProgressLine(text);
        WriteLogFile(text, true, false);
    }
    const std::string database = manager.databaseName;
    if (LoadedCount() > 0) {
        ShowProgressLine("Finalizing import...", false, false);
        WriteLogFile("Finalizing import...", true, false);
        (void)Step([this] { ShowFinalizingImport(); });
        // Window fields are read and cleared on the main thread, so the value is fetched by a
        // step. If it names this database, FinalizeDatabase gets true, as it does in the finalize
        // job.
        std::string unfinalized;
        (void)Step([&] { unfinalized = m_window.Fields().UnfinalizedDatabase; });
        try {
            const com::HRESULT hr = m_importer->FinalizeDatabase(database, manager.databaseFolder, database == unfinalized);
            if (com::failed(hr)) {
                LineAndLog(hexResult("Finalize Error: %#08x", hr), true);
            } else {
                (void)Step([this] {
                    m_window.Fields().UnfinalizedDatabase.clear();
                    m_window.Fields().UnfinalizedPath.clear();
                });
            }
        } catch (...) {
            // Caught here rather than in Execute, so that the steps after finalization and the
            // summary still follow.
            LineAndLog("Error: Exception occurred while finalizing!", true);
        }
    }
    // The name must start with "(S63" and go on after it. The state is rebuilt only when at least
    // one cell was loaded and cleanup succeeded.
    if (LoadedCount() > 0 && last >= 0 && database.size() > 4 && database.rfind("(S63", 0) == 0) {
        LineAndLog("Updating chart database state file...", true);
        (void)Step([this] { ShowUpdatingState(); });
        DatabaseStateMap state;
        // Fills state, which is saved only if this succeeds; a failed refresh does not reach
        // SaveDatabaseContents.
        last = manager.RefreshDatabaseState(database, state, this);
        if (last < 0) {
            LineAndLog(formatText("Chart database status update error: %s", S63ResultText(last)), true);
        } else {
            last = manager.SaveDatabaseContents(database, state);
            if (last < 0) LineAndLog(formatText("Chart database status save error: %s", S63ResultText(last)), true);
        }
    }
    // A medium the user stopped is not installed completely: it is not recorded as installed.
    if (!LoaderAbort.load() && !m_stoppedByUser && last >= 0) {
        const S63_CD& loaded = manager.loadedMedium;
        bool registers = false;
        S63_BaseEntry entry;
        if (withListing) {
            // Update sets are not recorded, whatever the case of the word: "UPDATE" is left out
            // too. An empty type counts as a base set.
            registers = lower(manager.listing.Type) != "update";
            if (registers) entry = manager.listing.MakeBaseEntry();
        } else {
            // Without a listing the medium itself tells its type, and a plain S-57 medium is not
            // recorded.
            registers = lower(loaded.ExchangeSetType) != "update" && !loaded.PlainS57;
            if (registers) entry = loaded.MakeBaseEntry();
        }
        if (registers) {
            if (const int r = manager.RegisterBaseMedia(entry); r < 0)
                (void)ShowMessageBox({formatText("Error registering media as installed: %s", S63ResultText(r)), "Orveld Chart Loading",
                                      os::MessageIcon::Error, os::MessageButtons::Ok, true});
        }
    }
    ReportSummary();
}

// Works through the cells of one set. The result lives in the caller's last, which is also part of
// the loop condition: each continue goes back to test it, so a cell's error moves on to the next
// cell while -40 ends the loop.
int ChartLoadThread::LoadCells(S63_CD* medium, int& last) {
    S63Manager& manager = *m_manager;
    const bool plain = manager.loadedMedium.PlainS57;
    while (!LoaderAbort.load() && last != kEndedEarly && last != s63::kFinished) {
        ReportCellProgress();
        if (const auto& hook = cellLoadHook()) hook(manager.loadedMedium.CurrentCell, manager.loadedMedium.CellsToLoad);
        // Cleared for each cell, or the verdict on the one before could be applied to this one.
        SetCellCheckCode(0);
        const int r = ProcessMediaCells(manager, medium);
        last = r;
        const std::string cell = manager.currentCell.FileName;
        if (r < 0) {
            AppendProgressLine(formatText("Error: %s", S63ResultText(r)));
            WriteLogFile(cell + " ERROR: " + S63ResultText(r), true, false);
            continue;
        }
        // A stop during the cell's processing is seen before its check and import, so this cell is
        // not imported.
        if (LoaderAbort.load()) break;
        if (r != s63::kFinished && manager.ownSequenceCheck) {
            const int c = CellCheckCode();
            // The code falls into three ranges: -2000 and below skips without asking, -1 to -1999
            // is a verification error, 0 and above passes. A cell skipped here counts in
            // SkippedCells and does not join the list of cells not loaded.
            if (c <= -2000) {
                AppendProgressLine(S57VerificationText(c));
                WriteLogFile(cell + ": " + S57VerificationText(c), true, false);
                AppendProgressLine("...skipped");
                WriteLogFile("(Import automatically skipped)", true, false);
                manager.loadedMedium.SkippedCells += 1;
                continue;
            }
            if (c < 0) {
                // On a medium that is not plain S-57, -1000 and -1001 are worded as result -60;
                // otherwise the verification text is used.
                const std::string reason = (!plain && (c == -1000 || c == -1001)) ? S63ResultText(-60) : S57VerificationText(c);
                AppendProgressLine(reason);
                const std::string message = cell + " VERIFICATION ERROR: " + reason;
                // The day log holds the reason whatever the answer: the summary's "Review logs for details"
                // points there (found 2026-12: a skipped cell left only "(Import automatically skipped)").
                WriteLogFile(message, true, false);
                const bool ignoring = m_importer->ignoreErrors;
                // Ignoring errors means skipping the cell, not importing it in spite of the error;
                // only an answered continue lets it through to the import below.
                const int answer = ignoring ? kErrorReportSkip : AskUser("\r\n" + message, cell);
                if (answer == kErrorReportContinue) {
                    AppendProgressLine("errors (see Log)...");
                    WriteLogFile("(Import continued by user)", true, false);
                } else if (answer == kErrorReportSkip) {
                    AppendProgressLine("...skipped");
                    WriteLogFile(ignoring ? "(Import automatically skipped)" : "(Import skipped by user)", true, false);
                    AddCellNotLoaded(cell);
                    continue;
                } else {
                    AppendProgressLine(" (Loading process aborted by user)");
                    WriteLogFile("(Loading process aborted by user)", true, false);
                    m_stoppedByUser = true;
                    break;
                }
            }
        }
        // Only 0 leaves a cell to import; another result that is not negative goes back to the
        // loop condition.
        if (r == 0) {
            // The importer gets the first eight characters of the file name: AB123456.000 becomes
            // AB123456. A false return ends the loop for this set.
            if (!m_importer->ImportExchangeSet(manager.tempFolder, manager.databaseName, cell.substr(0, 8), manager.databaseFolder,
                                               CellCheckCode()))
                break;
        }
    }
    return last;
}

// --- Finalize -------------------------------------------------------------------------------------------

FinalizeDBThread::FinalizeDBThread(std::string logFile, std::string databaseFolder, std::string databaseName, LoaderWindowSteps& window)
    : ChartLoadThread(std::move(logFile), window, "FinalizeDB"), m_databaseName(std::move(databaseName)),
      m_databaseFolder(std::move(databaseFolder)) {}

FinalizeDBThread::~FinalizeDBThread() {
    // Needed in this class too: by the time the base destructor joins, the names Execute reads
    // would be destroyed.
    Join();
}

void FinalizeDBThread::ReportStart() {
    LineAndLog(formatText("Starting full finalization of database %s", m_databaseName), true, true);
}

void FinalizeDBThread::ReportCompleted(bool failed) {
    const std::string result = failed ? "Finalization failed" : "Finalization completed";
    ShowProgressLine(result, false, true);
    ShowProgressLine("", false, true);
    WriteLogFile(result, true, false);
    WriteLogFile("", false, false);
    ShowProgressLine("", false, true);
    EmptyLogLines(2);
}

void FinalizeDBThread::ShowFinalizing() {
    // The block shows 100 of 100, while the window's bar gets the manager's cell count, or 0
    // without a manager.
    if (S63_ProgressData* p = loaderProgress()) p->Set(100, 100, "Finalizing import...", "This may take up to an hour. Please wait.");
    if (LoaderAbort.load()) m_window.SetStopButtonCaption("Aborted");
    m_window.SetStopButtonEnabled(false);
    m_window.SetProcessingText("Finalizing import...");
    m_window.SetProgressPosition(m_manager ? m_manager->loadedMedium.CellsToLoad : 0);
    m_window.SetEtaText("This may take up to an hour. Please wait.");
    m_window.Repaint();
}

// Common finish of the finalize and delete jobs. Unlike ShowLoadFinished it leaves a waiting
// location and the ignore choice alone, and the caption is "Return" whatever OneClick says.
void ChartLoadThread::ShowWorkerFinished(const std::string& eta) {
    m_window.SetProgressTimer(false);
    m_window.SetStopButtonEnabled(true);
    m_window.SetBusyIndicatorVisible(false);
    m_window.SetStopButtonCaption("Return");
    m_window.SetProcessingText("Finished");
    m_window.SetProgressToMaximum();
    m_window.SetEtaText(eta);
    m_window.DrainLogQueue();
    m_window.RestoreDatabase();
}

void FinalizeDBThread::ShowFinished() {
    ShowWorkerFinished(formatText("Finalizing finished at %s", timeOfDay()));
}

// Follows the frame of the load, but only the importer is required; the manager serves just for
// the cell count and is not bound.
void FinalizeDBThread::Execute() {
    m_importer = s57Importer();
    m_manager = s63Manager();
    if (m_importer) {
        try {
            LoaderBusy.store(true);
            m_importer->BindLoadThread(this);
            (void)Step([this] { ShowInitiating(); });
            LoaderAbort.store(false);
            ReportStart();
            if (const com::HRESULT hr = m_importer->SetDatabaseProperties(m_databaseName); com::failed(hr)) {
                LineAndLog(hexResult("S-57 Components error while preparing for finalization: %#08x", hr), true);
                EmptyLogLines(3);
            } else {
                ShowProgressLine("Finalizing import...", false, false);
                (void)Step([this] { ShowFinalizing(); });
                // Starts as true so that an error code and an exception both end in the failure
                // message; only the success branch clears it.
                bool failed = true;
                try {
                    const com::HRESULT hr2 = m_importer->FinalizeDatabase(m_databaseName, m_databaseFolder, true);
                    if (com::failed(hr2)) {
                        LineAndLog(hexResult("Finalize Error: %#08x", hr2), true);
                    } else {
                        failed = false;
                        (void)Step([this] {
                            m_window.Fields().UnfinalizedDatabase.clear();
                            m_window.Fields().UnfinalizedPath.clear();
                        });
                    }
                } catch (...) {
                    LineAndLog("Error: Exception occurred while finalizing!", true);
                }
                ReportCompleted(failed);
            }
        } catch (...) {
            LineAndLog("Critical Error: Unhandled exception occurred during finalization process!", true, true);
            EmptyLogLines(3);
        }
    }
    (void)Step([this] { ShowFinished(); });
    // Unbound before LoaderBusy falls, so that code waiting for the flag does not find the
    // importer tied to a finished job.
    if (m_importer) m_importer->BindLoadThread(nullptr);
    LoaderBusy.store(false);
    if (m_importer && m_importer->importing.load()) (void)m_importer->Abort();
    LoaderAbort.store(true);
}

// --- Delete cell ----------------------------------------------------------------------------------------

DeleteDBCellThread::DeleteDBCellThread(std::string logFile, std::string cellName, std::string databaseName, LoaderWindowSteps& window)
    : ChartLoadThread(std::move(logFile), window, "DeleteDBCell"), m_databaseName(std::move(databaseName)), m_cellName(std::move(cellName)) {}

DeleteDBCellThread::~DeleteDBCellThread() {
    Join();
}

void DeleteDBCellThread::ReportStart() {
    LineAndLog("Deleting chart cell " + m_cellName + " from database " + m_databaseName, true, true);
}

void DeleteDBCellThread::ReportDeleted() {
    ShowProgressLine("Cell deleted successfully", false, true);
    ShowProgressLine("", false, true);
    WriteLogFile("Cell deleted successfully", true, false);
}

void DeleteDBCellThread::ShowFinished(bool deleted) {
    ShowWorkerFinished(deleted ? "Cell deleted" : "Cell not deleted");
    // A failed delete keeps the loader open on its error; a done one hands back to the chart library.
    if (!deleted) return;
    m_window.HideLoader();
    m_window.ShowChartLibrary();
}

// Needs only the S-63 manager. deleted is declared outside the try so that the finish step knows
// the outcome even when an exception comes after the files were removed.
void DeleteDBCellThread::Execute() {
    m_manager = s63Manager();
    bool deleted = false;
    if (m_manager) {
        try {
            LoaderBusy.store(true);
            m_manager->BindLoadThread(this);
            (void)Step([this] { ShowInitiating(); });
            LoaderAbort.store(false);
            ReportStart();
            bool finalize = false;
            // A failure leaves deleted false, and neither the state file nor the success message
            // is reached.
            if (const int r = m_manager->RemoveCellFiles(m_databaseName, {m_cellName}, finalize); r < 0) {
                LineAndLog(formatText("Cell delete error: %s", S63ResultText(r)), true);
            } else {
                // The cell's files are gone: the loader hands back even when its state line stays.
                deleted = true;
                // Only an S-63 database keeps a state file of its cells; asking for another one's would report
                // a successful removal as a save error.
                const bool stateFile = m_databaseName.rfind("(S63", 0) == 0;
                // For other databases s is 0, which counts as success and leads to ReportDeleted.
                // A state error is reported in place of that message, though the loader still
                // closes as for a deleted cell.
                if (const int s = stateFile ? m_manager->DeleteCellFromDatabase(m_databaseName, m_cellName) : 0; s < 0)
                    LineAndLog(formatText("Database state save error: %s", S63ResultText(s)), true);
                else
                    ReportDeleted();
            }
        } catch (...) {
            LineAndLog("Critical Error: Unhandled exception occurred during cell delete proceess!", true, true);
        }
    }
    // Written on every path, also when there was no manager.
    EmptyLogLines(3);
    (void)Step([this, deleted] { ShowFinished(deleted); });
    if (m_manager) m_manager->BindLoadThread(nullptr);
    LoaderBusy.store(false);
    LoaderAbort.store(true);
}

}  // namespace orveld
