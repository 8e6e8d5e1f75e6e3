// StartupPreparation: work a user would otherwise wait for at its first use, done on one worker thread while
// the program starts: the weather files' reading program with the GRIB definitions it reads (the centres and
// templates most forecasts use; read here when no reading program is named), and a first drawing of notice names (the first pass's own names are made on several
// threads by the pass, see PrepareNamesOfPass; what any drawing of them starts with once is done here).
// Each task is safe on any thread; a task that throws leaves its work to the first use. The main window
// starts them at its first show and the destructor waits for them.
//
// Thread safety: made and destroyed on the main thread; the tasks run on the worker.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace orveld {

class StartupPreparation {
public:
    using Task = std::function<void()>;
    // The program's tasks (see above).
    [[nodiscard]] static std::vector<Task> ProgramTasks();

    explicit StartupPreparation(std::vector<Task> tasks);
    ~StartupPreparation();
    StartupPreparation(const StartupPreparation&) = delete;
    StartupPreparation& operator=(const StartupPreparation&) = delete;

    // Every task has run.
    [[nodiscard]] bool Finished() const { return m_finished.load(); }

private:
    std::atomic<bool> m_finished{false};
    std::thread m_worker;
};

}  // namespace orveld
