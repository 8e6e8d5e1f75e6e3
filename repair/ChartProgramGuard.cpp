/*
 * Finds the chart program by its window class and title, not by its process.
 */
#include "repair/ChartProgramGuard.h"

#include "chartprogram/startup/ProgramEntry.h"
#include "platform/os/WindowDirectory.h"

namespace orveld::repair {

bool ChartProgramRunning() { return os::WindowDirectory::find(kApplicationWindowClass, kApplicationTitle); }

}  // namespace orveld::repair
