// DavodoInstallManager: the one object between the chart loader window and the SENC processing thread. It
// hands a job (a SENC or AIO build, an install, a validation) to the thread, watches it from the window's
// 500 ms timer (Poll), writes progress, stages, messages and the outcome into the processing page and the
// day's import log, lists the errors and warnings at the end, records an S-63 medium as installed base media
// after a successful import, and turns the SDK's result codes into texts (SdkResultText).
//
// The window is reached through DavodoInstallView; without one (null) the window steps are skipped.
//
// Thread safety: main thread; the thread and listeners are read through their own locks.
//
// Example:
//   manager.SetSourceFlags(true, false, false);
//   manager.StartRun({folder}, 0, "AIO", "", {"Loading AIO"}, logPath, {});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartprogram/chartloader/ProcessSENCThread.h"
#include "chartprogram/chartloader/SencListeners.h"

namespace orveld {

// The loader window's processing page and its SENC timer, as the install manager drives them.
class DavodoInstallView {
public:
    virtual ~DavodoInstallView() = default;
    virtual void ClearProcessing() = 0;                          // MemoProcessing
    virtual void AddProcessingLine(const std::string& line) = 0;
    virtual void RepaintProcessing() = 0;
    virtual void SetLabelProcessing(const std::string& text) = 0;
    virtual void SetEta(const std::string& text) = 0;            // LabelETA
    virtual void SetProgress(int position, int maximum) = 0;     // ProgressBarLoad
    virtual void SetStopButton(const std::string& caption, bool enabled) = 0;
    virtual void ShowProcessingTab() = 0;
    virtual void ShowSpiral(bool shown) = 0;                     // LedSpiralProcessing
    virtual void AdvanceSpiral() = 0;                            // one position on, modulo 10
    virtual void EnableDavodoTimer(bool enabled) = 0;            // TimerDavodoLoad
    virtual void RestoreDatabase() = 0;                          // re-attach the released chart database
    [[nodiscard]] virtual bool StartedAutomatically() = 0;       // the one-click update started the run
};

// The text of an SDK result code.
[[nodiscard]] std::string SdkResultText(std::int32_t code);
// The builder's warnings among its result codes.
[[nodiscard]] bool IsSdkWarning(std::int32_t code);

class DavodoInstallManager {
public:
    static constexpr const char* kHyphens = "----------------------------------------";

    explicit DavodoInstallManager(DavodoInstallView* view = nullptr);
    // Aborts a running job and ends the worker, waiting for it.
    ~DavodoInstallManager();
    DavodoInstallManager(const DavodoInstallManager&) = delete;
    DavodoInstallManager& operator=(const DavodoInstallManager&) = delete;

    void SetView(DavodoInstallView* view) { m_view = view; }
    void SetSourceFlags(bool aioMedium, bool navStickSource, bool sencSource);
    // kinds 0, 1 build (1: the exchange sets come from a NavStick), 2 import, 3 update, 4 install.
    std::int32_t StartRun(const std::vector<std::string>& sources, std::int32_t sourceKind, const std::string& database,
                          const std::string& options, const std::vector<std::string>& startLines, const std::string& logPath,
                          const std::vector<std::string>& names);
    std::int32_t StartValidation(const std::string& databasePath, bool installed, const std::vector<std::string>& startLines,
                                 const std::string& logPath);
    void Poll();
    void Abort();
    // One line to the log: stamped "dd.mm.yy hh:nn text", indented by the stamp's width, or plain.
    void AppendToLogFile(const std::string& text, bool stamped, bool indent);

    [[nodiscard]] bool Finished() const { return m_finished; }
    [[nodiscard]] const std::vector<std::string>& Problems() const { return m_problems; }
    [[nodiscard]] TProcessSENCThread* Worker() { return m_worker.get(); }
    [[nodiscard]] std::int32_t LastResult() const { return m_lastResult; }
    // The listener of the running build job (null between jobs).
    [[nodiscard]] sdk::SDKRefPtr<SENCBuilderEventsListener> CurrentBuilderListener() const { return m_builderListener; }

private:
    void show(const std::string& line);
    void showAndLog(const std::string& line);
    void finishJob();

    DavodoInstallView* m_view = nullptr;
    std::string m_logPath;
    std::unique_ptr<TProcessSENCThread> m_worker;
    sdk::SDKRefPtr<SENCBuilderEventsListener> m_builderListener;
    sdk::SDKRefPtr<SENCValidationEventsListener> m_validationListener;
    std::int32_t m_pollCount = 0;
    std::int32_t m_stageCode = -1;
    bool m_finished = false;
    bool m_validating = false;
    std::vector<std::string> m_sourceNames;
    std::vector<std::string> m_problems;
    std::int32_t m_currentSource = 0;
    bool m_aioMedium = false, m_navStickSource = false, m_sencSource = false;
    bool m_userAbort = false;
    std::int32_t m_lastResult = 0;
};

}  // namespace orveld
