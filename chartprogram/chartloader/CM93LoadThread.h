// CM93LoadThread: installs (mode 0) or updates (mode 1) the CM93v3 database that the set-up manager
// identified on a medium, reporting on the loader's processing page, in the progress block and in the day
// log, and turning the result code into a sentence. Any other mode runs no job; the window still shows
// "Finished". The job cannot be aborted (the stop button is disabled while it runs).
//
// Only code 0 is success; a code outside 0 to 7 gets the sentence of code 1 (unknown error).
//
// Thread safety: the run on its own thread; ShowStart and ShowFinish on the main thread through
// LoaderWindowSteps. The set-up manager is used by this thread alone while LoaderBusy is set.
//
// Example:
//   threads.Start(std::make_unique<CM93LoadThread>(logFile, 0, window));
#pragma once

#include "chartprogram/chartloader/LoaderThreads.h"
#include "chartprogram/chartloader/LoaderWindowSteps.h"

#include <string>

namespace orveld {

class SetupManager;

class CM93LoadThread : public LoaderWorker {
public:
    CM93LoadThread(std::string logPath, int mode, LoaderWindowSteps& window);
    ~CM93LoadThread() override;

    // The sentence for a result code of the install (mode 0) or update (any other mode).
    [[nodiscard]] static std::string ResultSentence(int code, int mode);

    void ShowStart();
    void ShowFinish();
    // A line of the processing list (no stamp, no append).
    void PostLogLine(const std::string& text, bool keep);
    // A day-log line, stamped or plain.
    void AppendToLogFile(const std::string& text, bool stamped);

protected:
    void Execute() override;

private:
    std::string m_logPath;
    int m_mode;
    LoaderWindowSteps& m_window;
    SetupManager* m_setup = nullptr;
};

}  // namespace orveld
