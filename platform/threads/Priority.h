// Thread priority one step below normal: the normal time-sharing policy with the
// nice value raised by one, for workers that must not be starved on a busy machine the way the lowest
// priority (WorkerThread's default, SCHED_IDLE) is, yet give way to the user interface.
//
// Thread safety: acts on the calling thread only.
//
// Example (first thing in a WorkerThread's body):
//   (void)orveld::threads::setCurrentThreadBelowNormal();
#pragma once

namespace orveld::threads {

// True when the calling thread now runs below normal; false when the system refused (it keeps its priority).
bool setCurrentThreadBelowNormal();

}  // namespace orveld::threads
