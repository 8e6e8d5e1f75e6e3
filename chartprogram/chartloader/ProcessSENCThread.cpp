/*
 * Runs one stored job at a time on a worker thread that the constructor starts. The owner stores a
 * job, sets m_hPoke and polls; Execute wakes up, and RunOne copies the job out under m_lock, calls
 * the builder manager without holding the lock, then stores the result and the finished flag. The
 * job stays in m_job afterwards, so another poke without a new job repeats it. RunOne ignores its
 * stop token, so a stop takes effect between jobs.
 */
#include "chartprogram/chartloader/ProcessSENCThread.h"

#include "chartprogram/chartloader/DavodoS63Manager.h"
#include "platform/os/MessageBox.h"

namespace orveld {

TProcessSENCThread::TProcessSENCThread()
{
    // Set before the start because Execute clears it on exit; setting it afterwards could
    // overwrite the false of a thread that has already ended.
    m_running = true;
    if (!m_thread.start("ProcessSENCThread", [this](std::stop_token stop) { Execute(stop); })) m_running = false;
}

TProcessSENCThread::~TProcessSENCThread()
{
    // The flag must be up before the poke: the woken thread checks it right after resetting the
    // event and leaves without running the stored job again. Without the poke it could sleep for
    // up to kIdleWaitMs (1000 ms) more.
    Terminate();
    m_hPoke.set();
    m_thread.stop();
}

void TProcessSENCThread::Terminate()
{
    m_terminated = true;
    m_thread.requestStop();
}

void TProcessSENCThread::SetBuildJob(std::int32_t kind, const BuilderListener& listener, bool fromNavStick,
                                     const std::vector<std::string>& sources, const std::string& name, const std::string& text)
{
    std::lock_guard guard(m_lock);
    // The validation fields are reset along with the mode, so a kValidate kind passed in here
    // meets an empty path and ends with kSdkWrongArgument.
    m_job.validationMode = false;
    m_job.pathIsSource = false;
    m_job.validationPath.clear();
    m_job.kind = kind;
    m_job.builderListener = listener;
    m_job.fromNavStick = fromNavStick;
    m_job.sources = sources;
    m_job.name = name;
    m_job.text = text;
    m_finished = false;
}

void TProcessSENCThread::SetValidationJob(const ValidationListener& listener, bool pathIsSource, const std::string& path)
{
    std::lock_guard guard(m_lock);
    m_job.validationMode = true;
    m_job.kind = kValidate;
    m_job.validationListener = listener;
    m_job.pathIsSource = pathIsSource;
    m_job.validationPath = path;
    m_job.fromNavStick = false;
    m_job.sources.clear();
    m_job.name.clear();
    m_job.text.clear();
    m_finished = false;
}

bool TProcessSENCThread::IsFinished()
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

void TProcessSENCThread::SetFinished(bool finished)
{
    std::lock_guard guard(m_lock);
    m_finished = finished;
}

void TProcessSENCThread::SetResult(const std::wstring& text, std::int32_t code)
{
    std::lock_guard guard(m_lock);
    m_resultText = text;
    m_resultCode = code;
}

void TProcessSENCThread::GetResult(std::wstring& text, std::int32_t& code)
{
    std::lock_guard guard(m_lock);
    text = m_resultText;
    code = m_resultCode;
}

TProcessSENCThread::Job TProcessSENCThread::TakeJob()
{
    std::lock_guard guard(m_lock);
    Job job;
    job.kind = m_job.kind;
    if (!m_job.validationMode) {
        job.builderListener = m_job.builderListener;
        job.fromNavStick = m_job.fromNavStick;
        job.sources = m_job.sources;
        job.name = m_job.name;
        job.text = m_job.text;
    } else {
        job.validationMode = true;
        job.validationListener = m_job.validationListener;
        job.pathIsSource = m_job.pathIsSource;
        job.validationPath = m_job.validationPath;
    }
    return job;
}

void TProcessSENCThread::RunOne(std::stop_token)
{
    SetFinished(false);
    Job job = TakeJob();
    sdk::SDKRefPtr<pradu::ISENCBuilderManager> manager = CurrentSencBuilderManager();
    std::wstring text;
    std::int32_t code = 0;
    switch (job.kind) {
    case kBuild:
        code = manager ? manager->BuildSENC(job.fromNavStick, job.sources, job.name, job.builderListener, text) : sdk::kSdkNullPointer;
        break;
    case kImport:
        code = manager ? manager->ImportSENC(job.name, job.text, job.builderListener) : sdk::kSdkNullPointer;
        break;
    case kUpdate:
        code = manager ? manager->UpdateSENC(job.name, job.text, job.builderListener) : sdk::kSdkNullPointer;
        break;
    case kInstall:
        // Install uses the first source only; further entries are ignored.
        if (job.sources.empty()) code = sdk::kSdkWrongArgument;
        else code = manager ? manager->InstallSENC(job.sources.front(), job.name, job.builderListener) : sdk::kSdkNullPointer;
        break;
    case kValidate:
        if (job.validationPath.empty()) code = sdk::kSdkWrongArgument;
        else code = manager ? manager->ValidateSENC(job.validationPath, job.pathIsSource, job.validationListener) : sdk::kSdkNullPointer;
        break;
    default:
        break;
    }
    // The result goes in before the flag, so an owner that sees this job finished reads this job's
    // text and code.
    SetResult(text, code);
    SetFinished(true);
}

void TProcessSENCThread::Execute(std::stop_token stop)
{
    while (!m_terminated && !stop.stop_requested()) {
        if (!m_hPoke.wait(kIdleWaitMs)) continue;
        // Reset before the job runs: a poke arriving during the job leaves the manual event set
        // and leads to another pass, while a reset afterwards would lose it.
        m_hPoke.reset();
        if (m_terminated || stop.stop_requested()) break;
        try {
            RunOne(stop);
        } catch (...) {
            // A throw from the job skips SetFinished(true), so IsFinished stays false and the
            // owner learns of the end from IsRunning.
            os::showMessageBox(os::MessageBoxRequest{"ProcessSENCThread experienced an unhandled exception and is terminating!",
                                                     "ProcessSENCThread Error", os::MessageIcon::Error, os::MessageButtons::Ok, true});
            break;
        }
    }
    m_running = false;
}

}  // namespace orveld
