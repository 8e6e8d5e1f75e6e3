/*
 * Runs one install or update of the chart database on a thread of its own and tells the operator
 * how it went. Execute puts the job's title and progress callback on the set-up manager, has
 * ShowStart prepare the window on the main thread, calls the manager's install or update, and
 * turns the returned code into a sentence. Title and outcome go to both the progress block and the
 * log file. ShowFinish and the clearing of LoaderBusy come after the try block, so a failed or
 * skipped job still gives the window back.
 */
#include "chartprogram/chartloader/CM93LoadThread.h"

#include "chartprogram/chartloader/SetupManager.h"
#include "chartprogram/common/LoaderProgress.h"
#include "platform/os/Clock.h"

#include <cstdio>

namespace orveld {

namespace {

struct Sentences {
    const char* install;
    const char* update;
};

// Indexed by result code, 0 to 7, so the order of the rows is the meaning of the codes; the range
// check in ResultSentence must follow the table's size.
constexpr Sentences kSentences[] = {
    {"The chart database has been successfully installed.", "The chart database has been successfully updated."},
    {"An unknown error occurred during the installation of the chart database.",
     "An unknown error occurred while updating the chart database."},
    {"There is not enough free disk space on the harddisk to install this chart Database.",
     "There is not enough free disk space on the harddisk to update this chart database."},
    {"The directory name the chart database was to be installed from is invalid (Path error).",
     "The directory name the chart database was to be updated from is invalid (Path error)."},
    {"An error in the registry information for the chart database prevented the database from being installed (Registry error).",
     "An error in the registry information for the chart database prevented the database from being updated (Registry error)."},
    {"An error in the chart database on cd-rom prevented the database from being installed (DB file missing or corrupted).",
     "An error in the chart database on cd-rom prevented the database from being updated (DB file missing or corrupted)."},
    {"A windows file system error occurred during the chart database installation process (Filesystem error).",
     "A windows file system error occurred during the chart database update process (Filesystem error)."},
    {"An unknown Windows error occurred during the chart database installation process (Windows error).",
     "An unknown Windows error occurred during the chart database update process (Windows error)."},
};

}  // namespace

CM93LoadThread::CM93LoadThread(std::string logPath, int mode, LoaderWindowSteps& window)
    : LoaderWorker("CM93Load"), m_logPath(std::move(logPath)), m_mode(mode), m_window(window) {}

CM93LoadThread::~CM93LoadThread() {
    // The run calls Execute on this object and uses its members; waiting here, before they are
    // destroyed, keeps them valid. The base destructor would come too late.
    Join();
}

std::string CM93LoadThread::ResultSentence(int code, int mode) {
    // Only 0 is success: a code nobody knows is no reason to tell the operator all went well.
    const int index = code >= 0 && code <= 7 ? code : 1;
    // Code 9 falls to row 1, the unknown error; mode 5 reads the update column, since only 0 means
    // install.
    return mode == 0 ? kSentences[index].install : kSentences[index].update;
}

void CM93LoadThread::PostLogLine(const std::string& text, bool keep) {
    // Without a progress block the line is dropped; the log file copy does not depend on it.
    if (S63_ProgressData* p = loaderProgress()) p->AddLogMessage(text, false, keep, false);
}

void CM93LoadThread::AppendToLogFile(const std::string& text, bool stamped) {
    (void)WriteLoaderLogLine(m_logPath, text, stamped, false);
}

void CM93LoadThread::ShowStart() {
    m_window.ClearProcessingList();
    m_window.SetProcessingText("Initiating...");
    m_window.SetEtaText("");
    m_window.SetProgressPosition(0);
    m_window.SetStopButtonCaption("ABORT");
    m_window.SetStopButtonEnabled(false);
    m_window.ShowProcessingPage();
    m_window.Repaint();
    m_window.SetBusyIndicatorVisible(true);
    m_window.SetProgressTimer(true);
    // Shows operationText, so Execute must set that before it runs this step.
    if (S63_ProgressData* p = loaderProgress(); p && m_setup) p->Set(0, 100, "Jeppesen database", m_setup->operationText);
}

void CM93LoadThread::ShowFinish() {
    m_window.SetProgressTimer(false);
    m_window.SetStopButtonEnabled(true);
    m_window.SetBusyIndicatorVisible(false);
    const LoaderWindowFields& fields = m_window.Fields();
    // A waiting location takes precedence over OneClick: with both set the button reads "Load
    // AIO".
    m_window.SetStopButtonCaption(!fields.PendingLocation.empty() ? "Load AIO" : fields.OneClick ? "Close" : "Return");
    m_window.SetProcessingText("Finished");
    m_window.SetProgressToMaximum();
    const os::SystemTime t = os::clock().nowLocal();
    char eta[48];
    std::snprintf(eta, sizeof eta, "Finished at %02u:%02u:%02u", unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
    m_window.SetEtaText(eta);
    m_window.DrainLogQueue();
    m_window.RestoreDatabase();
}

void CM93LoadThread::Execute() {
    m_setup = setupManager();
    try {
        if (m_setup) {
            // Set before the job touches the set-up manager's state and cleared as the last act of
            // the run, after ShowFinish.
            LoaderBusy.store(true);
            LoaderAbort.store(false);
            if (m_mode == 0 || m_mode == 1) {
                const SetupManager::CurrentDatabase& db = m_setup->current;
                const std::string title = m_mode == 0 ? "Installing " + db.name + "(" + std::to_string(db.edition) + ")"
                                                      : "Updating " + db.name + " to " + std::to_string(db.edition);
                m_setup->operationText = title;
                // The callback captures the manager, not this: it stays in onProgress after the
                // run, when this thread object may be gone.
                SetupManager* setup = m_setup;
                m_setup->onProgress = [setup](int percentage) { setup->ReportProgress(percentage); };
                (void)m_window.RunOnMainThread([this] { ShowStart(); });
                PostLogLine(title, false);
                AppendToLogFile(title, true);
                PostLogLine(m_mode == 0 ? "The chart Database is being copied to harddisk and registered. This operation may take a few "
                                          "minutes, please wait."
                                        : "The chart database is being updated to the new edition. This operation may take a few "
                                          "minutes, please wait.",
                            true);
                const int code = m_mode == 0 ? m_setup->InstallDatabase() : m_setup->UpdateDatabase();
                const std::string sentence = ResultSentence(code, m_mode);
                PostLogLine(sentence, true);
                AppendToLogFile(sentence, true);
            }
        }
    } catch (...) {
        // An exception from the job ends up here, so the closing steps below still run.
        PostLogLine("Critical Error: Unhandled exception occurred during loading process!", true);
        AppendToLogFile("Critical Error: Unhandled exception occurred during loading process!", true);
    }
    // Three blank lines set this job off from the next in the log; they are written even when no
    // job ran.
    for (int i = 0; i < 3; ++i) AppendToLogFile("", false);
    (void)m_window.RunOnMainThread([this] { ShowFinish(); });
    LoaderBusy.store(false);
}

}  // namespace orveld
