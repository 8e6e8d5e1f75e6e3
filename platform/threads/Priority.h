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

// For a thread that works in step with others (the bands of one picture): asks the scheduler for a short
// time slice, keeping the thread's policy and nice value. Woken on a machine whose cores are all busy, a
// thread with the usual slice waits for the running thread's whole slice (milliseconds) before it runs, and
// the others wait for it; with a short slice it runs at once. True when the kernel took it (one that has
// no slice of a thread's own keeps the usual one). Threads the caller starts later inherit the slice.
bool askShortSlice();

// The slice askShortSlice asks for, in nanoseconds.
inline constexpr unsigned long long kShortSliceNs = 200'000;

}  // namespace orveld::threads
