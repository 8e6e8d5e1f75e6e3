// Whether the chart program runs: its main window is registered in the window directory. The repair
// tools never touch the object database while it does (it holds the files and writes to them).
//
// Thread safety: any thread.
//
// Example:
//   if (orveld::repair::ChartProgramRunning()) return refuse();
#pragma once

namespace orveld::repair {

[[nodiscard]] bool ChartProgramRunning();

}  // namespace orveld::repair
