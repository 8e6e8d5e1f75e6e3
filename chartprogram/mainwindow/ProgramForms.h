// The windows of quarn3 that exist in this build, registered by class name for the program entry
// (which creates them in its fixed order, the main window first). The windows that the main window
// shows from its menu are handed to it as they are created.
//
// Thread safety: main (GUI) thread only; the factories run while the entry creates the windows.
//
// Example:
//   orveld::FormRegistry forms;
//   orveld::RegisterProgramForms(forms);
//   orveld::RunProgramEntry(host, forms, commandLine);
#pragma once

#include "chartprogram/startup/ProgramEntry.h"

namespace orveld {

void RegisterProgramForms(FormRegistry& forms);

}  // namespace orveld
