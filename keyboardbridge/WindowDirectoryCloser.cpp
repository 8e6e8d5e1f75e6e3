/*
 * Hands the chart program's window class and title to the window directory and returns its answer
 * unchanged.
 */
#include "keyboardbridge/WindowDirectoryCloser.h"

#include "platform/os/WindowDirectory.h"

namespace orveld::lumvar {

bool WindowDirectoryCloser::requestClose() {
    return os::WindowDirectory::requestClose(kChartProgramWindowClass, kChartProgramTitle);
}

}  // namespace orveld::lumvar
