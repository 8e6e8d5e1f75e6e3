/*
 * Runs a list of tasks in order on one worker thread; a task that throws does not stop the next.
 */
#include "chartprogram/mainwindow/StartupPreparation.h"

#include "platform/davodo/SdlSymbols.h"
#include "platform/weather/GribReadApart.h"

#include <exception>
#include <utility>

namespace orveld {

std::vector<StartupPreparation::Task> StartupPreparation::ProgramTasks()
{
    return {[] { weather::prepareGribReading(); }, [] { sdk::vis::sdl::PrepareNameDrawing(); }};
}

// The worker may store into m_finished at once, so that member must stay declared before m_worker.
StartupPreparation::StartupPreparation(std::vector<Task> tasks)
    : m_worker([this, tasks = std::move(tasks)] {
          for (const Task& task : tasks) {
              // A preparation that fails leaves the work to its first use, as before.
              try {
                  if (task) task();
              } catch (...) {
              }
          }
          // Reached after failed tasks too.
          m_finished = true;
      })
{
}

StartupPreparation::~StartupPreparation()
{
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace orveld
