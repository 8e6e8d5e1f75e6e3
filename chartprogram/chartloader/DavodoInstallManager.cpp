/*
 * Runs a chart installation or validation on a worker thread and reports it to the view and a log
 * file. StartRun or StartValidation creates a listener, gives the worker its job and wakes it;
 * Poll must then be called repeatedly to fetch progress and messages from that listener. Once the
 * worker is done, Poll calls finishJob, which reads the result, has the database reloaded and
 * prints the problems collected in m_problems. m_validating selects the listener and texts, and
 * m_finished keeps a job from being closed twice.
 */
#include "chartprogram/chartloader/DavodoInstallManager.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "platform/davodo/SdkBase.h"
#include "platform/os/MessageBox.h"

namespace orveld {

std::string SdkResultText(std::int32_t code)
{
    switch (static_cast<std::uint32_t>(code)) {
    case 0x00000000u: return "Operation completed successfully";
    case 0x00000001u: return "Operation completed successfully with true result";
    case 0x00000002u: return "Operation completed successfully with false result";
    case 0x00000003u: return "End of file is reached";
    case 0x00000004u: return "Value is empty or absent";
    case 0x00000005u: return "Something is exist already";
    case 0x00000006u: return "Process was stopped";
    case 0x80000001u: return "Unexpected error occurred during operation";
    case 0x80000002u: return "Unknown error occurred during operation";
    case 0x80000003u: return "Internal error occurred during operation";
    case 0x80000004u: return "Wrong argument passed to function";
    case 0x80000005u: return "NULL pointer passed to function";
    case 0x80000006u: return "Not enough memory for an operation";
    case 0x80000007u: return "Not initialized";
    case 0x80000008u: return "Not supported";
    case 0x80000009u: return "Not implemented";
    // The last digits count in decimal although written in hexadecimal: 0x80000010 follows
    // 0x80000009, and 0x81000016 is SSE 16, not 22.
    case 0x80000010u: return "Operation can't be performed";
    case 0x80000011u: return "Something is not found";
    case 0x80000012u: return "Something is not exist";
    case 0x80000013u: return "No more free space";
    case 0x80000014u: return "Source is not opened";
    case 0x80000015u: return "Reading from write-only source";
    case 0x80000016u: return "Writing to read-only source";
    case 0x80000017u: return "Something is not registered";
    case 0x80000018u: return "Something has wrong format";
    case 0x80000019u: return "Something has wrong type";
    case 0x80000020u: return "Encryption or decryption has failed";
    case 0x80000021u: return "Compression or decompression has failed";
    case 0x80000022u: return "Out of range request";
    case 0x80000023u: return "Trying to open read-only for editing";
    case 0x80000024u: return "A data could not be loaded";
    case 0x80000025u: return "Buffer too small";
    case 0x80000026u: return "Not applicable";
    case 0x80000027u: return "Something is already initialized";
    case 0x80000028u: return "Generic access denied";
    case 0x80000029u: return "Not enough parameters";
    case 0x81000001u: return "SSE 01 - Self Signed Key is invalid";
    case 0x81000002u: return "SSE 02 - Format of Self Signed Key file is incorrect";
    case 0x81000003u: return "SSE 03 - SA Signed Data Server Certificate is invalid";
    case 0x81000004u: return "SSE 04 - Format of SA Signed DS Certificate is incorrect";
    case 0x81000005u:
        return "SSE 05 - SA Digital Certificate (X509) file is not available. A valid certificate can be obtained from the IHO "
               "website or your data supplier";
    case 0x81000006u:
        return "SSE 06 - The SA Signed Data Server Certificate is invalid. The SA may have issued a new public key or the ENC may "
               "originate from another service. A new SA public key can be obtained from the IHO website or from your data supplier";
    case 0x81000007u:
        return "SSE 07 - SA signed DS Certificate file is not available. A valid certificate can be obtained from the IHO website "
               "or your data supplier";
    case 0x81000008u:
        return "SSE 08 - SA Digital Certificate (X509) file incorrect format. A valid certificate can be obtained from the IHO "
               "website or your data supplier";
    case 0x81000009u: return "SSE 09 - ENC Signature is invalid";
    case 0x81000016u:
        return "SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be corrupted or missing data";
    case 0x81000022u:
        return "SSE 22 - SA Digital Certificate (X509) has expired. A new SA public key can be obtained from the IHO website or "
               "from your data supplier";
    case 0x81000023u:
        return "SSE 23 - Non sequential update, previous update(s) missing try reloading from the base media. If the problem "
               "persists contact your data supplier";
    case 0x81000024u: return "SSE 24 - ENC Signature format incorrect, contact your data supplier";
    case 0x81000026u: return "SSE 26 - This ENC is not authenticated by the IHO acting as the Scheme Administrator";
    case 0x81000027u:
        return "SSE 27 - ENC cell is not up to date. A New Edition, Re-issue or Update for this cell is missing and therefore "
               "MUST NOT be used for Primary NAVIGATION";
    default: return "SDKResult do not have case in sdk_result_output";
    }
}

bool IsSdkWarning(std::int32_t code)
{
    // Changes only the wording in Poll; a warning still enters the closing summary.
    return code == sdk::kSdkNotAuthenticated || code == sdk::kSdkCellNotUpToDate;
}

// The view may be null, and every use of it is guarded. Without one no timer is turned on, so the
// owner must see to it that Poll is called.
DavodoInstallManager::DavodoInstallManager(DavodoInstallView* view) : m_view(view), m_worker(std::make_unique<TProcessSENCThread>()) {}

DavodoInstallManager::~DavodoInstallManager()
{
    // A job still running is told to stop before the worker ends (its listener cancels the SDK's next step).
    if (m_builderListener) m_builderListener->Abort();
    if (m_validationListener) m_validationListener->Abort();
    // Ended here while the listeners still exist, whatever order the members are declared in.
    m_worker.reset();
}

// Each of these flags alone keeps finishJob from registering the medium as installed, so they must
// be set before the job ends.
void DavodoInstallManager::SetSourceFlags(bool aioMedium, bool navStickSource, bool sencSource)
{
    m_aioMedium = aioMedium;
    m_navStickSource = navStickSource;
    m_sencSource = sencSource;
}

void DavodoInstallManager::AppendToLogFile(const std::string& text, bool stamped, bool indent)
{
    if (m_logPath.empty()) return;
    std::string line;
    if (stamped || indent) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d.%02d.%02d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100, tm.tm_hour, tm.tm_min);
        // The stamp has 14 characters, so an indented line gets 15 spaces and its text lines up
        // under a stamped one. If both flags are set, the stamp wins.
        line = stamped ? std::string(stamp) + " " + text : std::string(std::string(stamp).size() + 1, ' ') + text;
    } else {
        line = text;
    }
    // Opening and closing the file for each line keeps the lines already written if the program
    // ends suddenly. If the file cannot be opened, the line is dropped.
    std::ofstream out(m_logPath, std::ios::app | std::ios::binary);
    if (out) out << line << "\n";
}

void DavodoInstallManager::show(const std::string& line)
{
    if (m_view) m_view->AddProcessingLine(line);
}

void DavodoInstallManager::showAndLog(const std::string& line)
{
    show(line);
    AppendToLogFile(line, true, false);
}

std::int32_t DavodoInstallManager::StartRun(const std::vector<std::string>& sources, std::int32_t sourceKind, const std::string& database,
                                            const std::string& options, const std::vector<std::string>& startLines,
                                            const std::string& logPath, const std::vector<std::string>& names)
{
    // Poll and finishJob choose the listener and the outcome texts by this flag, so each start
    // must set it.
    m_validating = false;
    m_logPath = logPath;
    m_sourceNames = names;
    if (!m_worker) return sdk::kSdkNotInitialized;
    m_pollCount = 0;
    m_stageCode = -1;
    if (m_view) {
        m_view->ClearProcessing();
        m_view->SetLabelProcessing("");
        m_view->SetProgress(0, 100);
        m_view->SetEta("");
        m_view->SetStopButton("ABORT", true);
        m_view->ShowProcessingTab();
        m_view->ShowSpiral(true);
    }
    m_problems.clear();
    m_finished = false;
    for (const auto& line : startLines) showAndLog(line);
    // Sources count from 1. The first is announced here, so Poll announces one only when the
    // number changes.
    m_currentSource = 1;
    if (sources.size() > 1 && m_sourceNames.size() >= sources.size()) showAndLog("Starting import of " + m_sourceNames.front());
    if (m_view) {
        m_view->SetEta("Unknown stage");
        m_view->SetProgress(0, 100);
    }
    std::int32_t job = 0;
    // Kinds 0 and 1 run the same job and differ only in the flag passed to SetBuildJob. An unknown
    // kind returns before a listener is made, so no job starts.
    switch (sourceKind) {
    case 0:
    case 1: job = TProcessSENCThread::kBuild; break;
    case 2: job = TProcessSENCThread::kImport; break;
    case 3: job = TProcessSENCThread::kUpdate; break;
    case 4: job = TProcessSENCThread::kInstall; break;
    default: return sdk::kSdkCannotPerform;
    }
    // A new listener for each run keeps the progress, messages and abort request of the last one
    // out of it.
    m_builderListener = sdk::SDKRefPtr<SENCBuilderEventsListener>(new SENCBuilderEventsListener);
    m_worker->SetBuildJob(job, m_builderListener, sourceKind == 1, sources, database, options);
    // Poked only after the job is set, since the worker may start at once and read it.
    m_worker->m_hPoke.set();
    if (m_view) m_view->EnableDavodoTimer(true);
    return sdk::kSdkOk;
}

std::int32_t DavodoInstallManager::StartValidation(const std::string& databasePath, bool installed,
                                                   const std::vector<std::string>& startLines, const std::string& logPath)
{
    m_validating = true;
    m_logPath = logPath;
    if (!m_worker) return sdk::kSdkNotInitialized;
    m_pollCount = 0;
    if (m_view) {
        m_view->ClearProcessing();
        m_view->ShowSpiral(true);
    }
    m_finished = false;
    // This goes to the file alone, unstamped, and marks where the validation begins in the log.
    AppendToLogFile(kHyphens, false, false);
    for (const auto& line : startLines) showAndLog(line);
    if (m_view) {
        m_view->SetEta("Validating...");
        m_view->SetProgress(0, 100);
    }
    m_validationListener = sdk::SDKRefPtr<SENCValidationEventsListener>(new SENCValidationEventsListener);
    m_worker->SetValidationJob(m_validationListener, installed, databasePath);
    m_worker->m_hPoke.set();
    if (m_view) m_view->EnableDavodoTimer(true);
    return sdk::kSdkOk;
}

void DavodoInstallManager::Poll()
{
    const bool validating = m_validating;
    // No listener means that no job was started or that finishJob has closed the last one.
    if (validating ? !m_validationListener : !m_builderListener) return;
    ++m_pollCount;
    SENCBuildProgress p;
    std::vector<SENCBuilderEventsListener::CompilationMessage> messages;
    if (validating) {
        m_validationListener->GetProgress(p);
        m_validationListener->TakeMessages(messages);
    } else {
        m_builderListener->GetProgress(p);
        m_builderListener->TakeMessages(messages);
    }
    if (p.stage != m_stageCode) m_stageCode = p.stage;
    // Job numbers start at 1, so 2 announces m_sourceNames[1]. 0 is passed over, and a number
    // without a name is remembered but not announced.
    if (p.job != 0 && p.job != m_currentSource) {
        m_currentSource = p.job;
        if (static_cast<std::size_t>(p.job) <= m_sourceNames.size())
            showAndLog("Starting import of " + m_sourceNames[static_cast<std::size_t>(p.job - 1)]);
    }
    if (m_view) {
        int position = p.percent;
        if (m_finished) position = 100;
        else if (!validating && p.stageCount > 0 && p.jobCount > 0) {
            // Each stage gets an equal share of a source and each source an equal share of the
            // bar. With 4 stages, stage 3 at 50 percent gives 2 * 25 + 12.5 = 62.5; as source 2 of
            // 2 that is (100 + 62.5) / 2 = 81.25, shown as 81.
            const double w = 100.0 / p.stageCount;
            const double within = (p.stageIndex - 1) * w + p.percent * w / 100.0;
            // Kept between 1 and jobCount, since 0 would put the position a whole source too low.
            const int job = std::max(1, std::min(p.job, p.jobCount));
            position = static_cast<int>(std::lround(((job - 1) * 100.0 + within) / p.jobCount));
        }
        m_view->SetProgress(std::max(0, std::min(100, position)), 100);
    }
    for (const auto& m : messages) {
        std::string line;
        const std::string text = sdk::NarrowString(m.text);
        switch (m.kind) {
        case SENCBuilderEventsListener::kBuilderMessage:
            // For builder messages the text is the cell name. Warnings and errors alike go into
            // m_problems, while the other kinds enter it only as errors.
            line = std::string("SENC Builder ") + (IsSdkWarning(m.code) ? "warning: " : "error: ") + SdkResultText(m.code);
            if (!text.empty()) line += ", CellName: " + text;
            m_problems.push_back(line);
            break;
        case SENCBuilderEventsListener::kConverterMessage:
        case SENCBuilderEventsListener::kMakeSencMessage:
            line = std::string(m.kind == SENCBuilderEventsListener::kConverterMessage ? "SENC Converter " : "Make SENC ") +
                   (m.error ? "error: " : "message: ") + text;
            if (m.error) m_problems.push_back(line);
            break;
        case SENCBuilderEventsListener::kStageMessage:
            if (!text.empty() && m_view) m_view->SetEta(text);
            line = text;
            break;
        default:
            break;
        }
        // Plain Make SENC messages are neither shown nor logged.
        const bool quiet = m.kind == SENCBuilderEventsListener::kMakeSencMessage && !m.error;
        if (!m_finished && !line.empty() && !quiet) showAndLog(line);
    }
    // Tested after the loop, so the messages taken in this call appear before the outcome.
    if (!m_finished && m_worker && m_worker->IsFinished()) finishJob();
    else if (!m_finished && m_view && m_pollCount % 2 == 0) m_view->AdvanceSpiral();
}

void DavodoInstallManager::finishJob()
{
    // Set first: if the view lets a timer call through while it reloads, Poll sees the job as
    // finished and does not come here again.
    m_finished = true;
    if (m_view) {
        m_view->ShowSpiral(false);
        m_view->EnableDavodoTimer(false);
    }
    std::wstring text;
    std::int32_t code = 0;
    m_worker->GetResult(text, code);
    m_lastResult = code;
    if (m_view) m_view->SetEta("Reloading database");
    show("Reloading database");
    if (m_view) {
        // Repainted before the reload so that the line just added can be seen while
        // RestoreDatabase runs.
        m_view->RepaintProcessing();
        m_view->RestoreDatabase();
    }
    std::string outcome;
    if (m_validating) {
        // A failure code is tested before m_userAbort, so a stopped job that reports a failure is
        // shown as failed. In a validation, a code that is neither 0 nor a failure has its own
        // text; an installation that was not stopped counts it as completed.
        if (sdk::sdkFailed(code)) outcome = "Validation failed, the database contains errors";
        else if (code != 0) outcome = "Validation produced unknown result " + std::to_string(code);
        else if (m_userAbort) outcome = "Aborted by user";
        else outcome = "Validation succeeded, the database is valid";
    } else {
        if (sdk::sdkFailed(code)) outcome = "Aborted due to errors";
        else if (m_userAbort) outcome = "Aborted by user";
        else outcome = "Completed successfully";
    }
    if (m_view) m_view->SetEta(outcome);
    // Cleared only now that the outcome has been chosen, so the next run starts without it.
    m_userAbort = false;
    showAndLog(outcome);
    if (m_view) m_view->SetStopButton(m_view->StartedAutomatically() ? "Close" : "Return", true);
    if (m_validating) m_validationListener.reset();
    else m_builderListener.reset();

    S63Manager* s63 = s63Manager();
    // A failed job is not registered, nor is a validation, a source with one of the flags set or
    // an UPDATE set. The entry is made from loadedMedium as it stands now, so that must still be
    // the medium just installed.
    if (!m_validating && s63 && !m_aioMedium && !m_navStickSource && !m_sencSource && s63->loadedMedium.ExchangeSetType != "UPDATE" &&
        !sdk::sdkFailed(code)) {
        const int r = s63->RegisterBaseMedia(s63->loadedMedium.MakeBaseEntry());
        // This failure is reported in a box but changes neither the outcome nor m_lastResult.
        if (r < 0) {
            os::showMessageBox(os::MessageBoxRequest{"Error registering media as installed: " + S63ResultText(r), "Orveld Chart Loading",
                                                     os::MessageIcon::Error, os::MessageButtons::Ok, true});
        }
    }
    if (!m_problems.empty()) {
        auto plain = [this](const std::string& line) {
            show(line);
            AppendToLogFile(line, false, false);
        };
        plain(kHyphens);
        plain("The following errors and/or warnings were issued during the loading process:");
        for (const auto& p : m_problems) plain(p);
        plain(kHyphens);
    }
    // Blank lines set the next run apart in the log file.
    for (int i = 0; i < 3; ++i) AppendToLogFile("", false, false);
}

void DavodoInstallManager::Abort()
{
    // Only asks for a stop: the job ends when the worker does, and Poll then reports it, using
    // this flag to choose the text.
    m_userAbort = true;
    if (m_validating && m_validationListener) m_validationListener->Abort();
    else if (m_builderListener) m_builderListener->Abort();
}

}  // namespace orveld
