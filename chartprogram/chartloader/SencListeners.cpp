/*
 * Turns the callbacks of a SENC build or validation into one progress record and a queue of
 * messages for the loader side to poll. Each callback takes the lock and stores its values; those
 * with a cancel output also copy the abort flag into it, which is how a stop request gets back to
 * the running job. Progress reports that arrive between two polls overwrite each other, while
 * messages pile up in order until TakeMessages empties the queue.
 */
#include "chartprogram/chartloader/SencListeners.h"

#include <algorithm>
#include <cmath>

namespace orveld {

std::wstring SencStageText(std::int32_t stage)
{
    switch (stage) {
    case 0: return L"Reading source ENC database CATALOG.031";
    case 1: return L"Processing source ENC database CATALOG.031";
    case 2: return L"Processing source NavStick database";
    case 3: return L"Processing source ENC database";
    case 4: return L"Processing old SENC database";
    case 5: return L"Forming list of SENC updates";
    case 6: return L"Reading internal ENC database CATALOG.031";
    case 7: return L"Processing internal ENC database CATALOG.031";
    case 8: return L"Updating internal ENC database";
    case 9: return L"Updating internal ENC database CATALOG.031";
    case 10: return L"Saving internal ENC database CATALOG.031";
    case 11: return L"Updating list of SENC updates";
    case 12: return L"Generating temporary CATALOG.031";
    case 13: return L"Saving temporary CATALOG.031";
    case 16: return L"Generating temporary cells_to_delete.json";
    case 17: return L"Saving temporary cells_to_delete.json";
    case 18: return L"Running S-57 to SENC converter tool";
    case 19: return L"Running Make SENC tool";
    case 20: return L"Forming a list of cells to delete from SENC";
    case 21: return L"Forming a list of updates to delete from SENC";
    case 22: return L"Saving a list of SENC cells CRCs";
    case 23: return L"Copying SENC database";
    case 24: return L"Reading source AIO database CATALOG.031";
    case 25: return L"Processing source AIO database CATALOG.031";
    // Ids 14 and 15 have no text of their own and end here, like ids outside 0 to 25.
    default: return L"Unknown stage";
    }
}

namespace {
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

sdk::SDKResult SENCBuilderEventsListener::OnStage(const std::int32_t* stage, const std::int32_t* index, const std::int32_t* count,
                                                  const std::int32_t* percent, bool* cancel)
{
    // No exception may leave a callback into SDK code, so a failure such as running out of memory
    // while a message is stored becomes a result code. The other callbacks do the same.
    try {
        std::lock_guard guard(m_lock);
        const std::int32_t id = stage ? *stage : 0;
        // Must run before the stored id is replaced below: a stage that reports 10, 20 and 30
        // percent then queues its text at most once. A null stage pointer reads as id 0.
        if (id != m_progress.stage) m_messages.push_back({kStageMessage, 0, false, SencStageText(id)});
        m_progress.stage = id;
        m_progress.stageIndex = index ? *index : 0;
        m_progress.stageCount = count ? *count : 0;
        m_progress.percent = percent ? *percent : 0;
        if (cancel) *cancel = m_abort;
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkUnknownError;
    }
}

sdk::SDKResult SENCBuilderEventsListener::OnBuilderMessage(const std::int32_t* code, const std::string& text)
{
    try {
        std::lock_guard guard(m_lock);
        m_messages.push_back({kBuilderMessage, code ? *code : 0, true, wide(text)});
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkUnknownError;
    }
}

sdk::SDKResult SENCBuilderEventsListener::OnConverterMessage(const bool* error, const std::string& text)
{
    try {
        std::lock_guard guard(m_lock);
        // A null error pointer counts as no error.
        m_messages.push_back({kConverterMessage, 0, error && *error, wide(text)});
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkUnknownError;
    }
}

sdk::SDKResult SENCBuilderEventsListener::OnMakeSENCMessage(const bool* error, const std::string& text)
{
    try {
        std::lock_guard guard(m_lock);
        m_messages.push_back({kMakeSencMessage, 0, error && *error, wide(text)});
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkUnknownError;
    }
}

void SENCBuilderEventsListener::SetJob(const std::int32_t* job, const std::int32_t* jobCount)
{
    std::lock_guard guard(m_lock);
    // A null pointer leaves that number as it was, so the job can advance while the count stays.
    // OnStage touches neither, so both survive the stage reports.
    if (job) m_progress.job = *job;
    if (jobCount) m_progress.jobCount = *jobCount;
}

sdk::SDKResult SENCValidationEventsListener::OnProgress(std::int32_t step, double percent, bool* cancel)
{
    try {
        std::lock_guard guard(m_lock);
        if (step != m_progress.stageIndex) m_messages.push_back({SENCBuilderEventsListener::kStageMessage, 0, false, L"Verifying..."});
        // NaN and infinities become 0 and huge values are cut to 1e9 either way, because
        // converting a double outside the int32 range is undefined. The cast below drops the
        // fraction: 99.7 is stored as 99.
        const double p = std::isfinite(percent) ? std::clamp(percent, -1e9, 1e9) : 0.0;
        m_progress = {1, 1, 4, step, step, static_cast<std::int32_t>(p)};
        if (cancel) *cancel = m_abort;
        return sdk::kSdkOk;
    } catch (...) {
        return sdk::kSdkUnknownError;
    }
}

void SencListenerStore::GetProgress(SENCBuildProgress& out)
{
    std::lock_guard guard(m_lock);
    out = m_progress;
}

void SencListenerStore::TakeMessages(std::vector<CompilationMessage>& out)
{
    std::lock_guard guard(m_lock);
    out = std::move(m_messages);
    // A moved-from vector is valid but its content is unspecified; clear makes sure the next
    // message starts an empty queue.
    m_messages.clear();
}

void SencListenerStore::Abort()
{
    std::lock_guard guard(m_lock);
    m_abort = true;
}

bool SencListenerStore::Aborted()
{
    std::lock_guard guard(m_lock);
    return m_abort;
}

}  // namespace orveld
