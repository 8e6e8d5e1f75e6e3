// Background thread priorities, as steps below the process's own: the normal time-sharing policy with the
// nice value raised, so that a background thread gives way to the user interface yet still gets its share
// of a busy machine. The idle policy (SCHED_IDLE) is never used: beside work that keeps every core busy a
// thread under it runs almost never, and the chart's drawing thread or an alarm port's output thread must.
//
// Thread safety: acts on the calling thread only.
//
// Example (first thing in a thread's body):
//   (void)orveld::threads::setCurrentThreadBelowNormal();
#pragma once

namespace orveld::threads {

// One step below normal. True when the calling thread now runs there; false when the system refused
// (it keeps its priority).
bool setCurrentThreadBelowNormal();

// The lowest priority a background thread gets: two steps below normal. True when anything was lowered.
bool lowerCurrentThreadPriority();

}  // namespace orveld::threads
