// What a SENC job tells the chart loader while it runs: pradu::util::SDKComponentImpl (the reference count
// and interface lookup of the program's own SDK-facing objects) and the two listeners. The builder listener
// receives the SENC builder's stages, progress and messages; the validation listener the validation's
// progress. Both only store what they are told, under their lock; the install manager polls them
// (GetProgress, TakeMessages) and stops the job through Abort, which the SDK sees as the cancel output of its
// next callback.
//
// Thread safety: every operation takes the listener's lock; none calls out while holding it.
//
// Example:
//   sdk::SDKRefPtr<SENCBuilderEventsListener> listener(new SENCBuilderEventsListener);
//   listener->GetProgress(progress);
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/davodo/SencBuilder.h"
#include "platform/davodo/SencStore.h"

namespace orveld {

namespace pradu::util {

// The base of the program's own components: a 32-bit reference count from 0 (Release deletes the object at
// 0 and returns the new count) and QueryInterface by T's interface id or "ISDKComponent".
template <class T>
class SDKComponentImpl : public T {
public:
    std::int32_t AddRef() override { return ++m_refs; }
    std::int32_t Release() override
    {
        const std::int32_t n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    sdk::SDKResult QueryInterface(const sdk::SdkId& id, void** out) override
    {
        if (!out) return sdk::kSdkNullPointer;
        if (id == sdk::MakeSdkId(T::kInterfaceId) || id == sdk::MakeSdkId("ISDKComponent")) {
            *out = static_cast<T*>(this);
            AddRef();
            return sdk::kSdkOk;
        }
        *out = nullptr;
        return sdk::kSdkNotImplemented;
    }
    [[nodiscard]] std::int32_t ReferenceCount() const { return m_refs; }

protected:
    ~SDKComponentImpl() override = default;

private:
    std::atomic<std::int32_t> m_refs{0};
};

}  // namespace pradu::util

// Six numbers of a running job.
struct SENCBuildProgress {
    std::int32_t job = 0;          // current job of the run, from 1 (0 before the first report)
    std::int32_t jobCount = 0;
    std::int32_t stage = 0;        // stage id
    std::int32_t stageIndex = 0;   // stage number within the job, from 1
    std::int32_t stageCount = 1;
    std::int32_t percent = 0;      // within the stage
    bool operator==(const SENCBuildProgress&) const = default;
};

// The text of a stage id; "Unknown stage" for any other id.
[[nodiscard]] std::wstring SencStageText(std::int32_t stage);

// One message of a job (both listeners use this record).
struct SencCompilationMessage {
    std::int32_t kind = 0;   // 1 builder, 2 S-57 to SENC converter, 3 Make SENC, 4 stage text
    std::int32_t code = 0;   // kind 1: the builder's result code
    bool error = false;
    std::wstring text;       // kind 1: the cell name; otherwise the text
    bool operator==(const SencCompilationMessage&) const = default;
};

// What a listener keeps, and the loader side's reads of it, each under the lock.
class SencListenerStore {
public:
    using CompilationMessage = SencCompilationMessage;
    void GetProgress(SENCBuildProgress& out);
    // All stored messages in order; the store is emptied.
    void TakeMessages(std::vector<CompilationMessage>& out);
    // Never cleared: a new job gets a new listener.
    void Abort();
    [[nodiscard]] bool Aborted();

protected:
    std::mutex m_lock;
    SENCBuildProgress m_progress;
    std::vector<CompilationMessage> m_messages;
    bool m_abort = false;
};

class SENCBuilderEventsListener : public pradu::util::SDKComponentImpl<sdk::gdb::senc::ISENCBuilderCallback>,
                                  public SencListenerStore {
public:
    static constexpr std::int32_t kBuilderMessage = 1, kConverterMessage = 2, kMakeSencMessage = 3, kStageMessage = 4;

    sdk::SDKResult OnStage(const std::int32_t* stage, const std::int32_t* index, const std::int32_t* count,
                           const std::int32_t* percent, bool* cancel) override;
    sdk::SDKResult OnBuilderMessage(const std::int32_t* code, const std::string& text) override;
    sdk::SDKResult OnConverterMessage(const bool* error, const std::string& text) override;
    sdk::SDKResult OnMakeSENCMessage(const bool* error, const std::string& text) override;
    ~SENCBuilderEventsListener() override = default;

    void SetJob(const std::int32_t* job, const std::int32_t* jobCount);
};

class SENCValidationEventsListener : public pradu::util::SDKComponentImpl<sdk::gdb::IValidationProgress>, public SencListenerStore {
public:
    sdk::SDKResult OnProgress(std::int32_t step, double percent, bool* cancel) override;
    ~SENCValidationEventsListener() override = default;
};

}  // namespace orveld
