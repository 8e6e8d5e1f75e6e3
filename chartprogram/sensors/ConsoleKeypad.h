// Console keypad input: takes one command word from the keyboard library's queue; the EBL and VRM
// knobs, the brilliance steps, the keypad backlight and the radar transparency are handled here,
// every other command goes to the main window's console key dispatcher.
//
// Thread safety: main thread (the 20 ms tick).
// Ownership: none; the host is the main window.
//
// Example:
//   while (keypadPresent && orveld::ProcessKeypadInput(host)) {}   // empties the queue each tick
#pragma once

#include "chartprogram/common/OutputInterfaces.h"

namespace orveld {

// True when a command was taken from the queue (whatever was done with it), false when it was empty.
bool ProcessKeypadInput(ConsoleKeypadHost& host);

}  // namespace orveld
