// BandWorkers: a small fixed pool of threads that runs pure pixel work on horizontal bands of a bitmap (each
// task writes only its own rows), with the calling thread taking tasks as well. The overlay composition uses
// it to replay recorded drawing and to copy the chart picture, also while the calling thread goes on
// recording (StartWorkers / WaitWorkers).
//
// Thread safety: one thread at a time (the main thread: the bitmaps belong to it). Tasks must not call
// RunBands or StartWorkers.
//
// Example:
//   RunBands(BandCount(), [&](int band, int bands) { copyRows(band * rows / bands, (band + 1) * rows / bands); });
#pragma once

#include <functional>

namespace orveld {

// How many bands a bitmap's pixel work is split into: the pool's threads plus the caller (at most 4, at
// least 1). SetBandCount(1) makes every band task run in the calling thread (serial drawing); 0 restores
// the default.
[[nodiscard]] int BandCount();
void SetBandCount(int bands);

// Runs task(band, bands) for band 0 .. bands - 1, spread over the pool and the calling thread; returns when
// all have finished. bands <= 1 runs task(0, 1) in the calling thread.
void RunBands(int bands, const std::function<void(int band, int bands)>& task);

// Runs task(worker, workers) for worker 0 .. workers - 1 on the pool's threads (a thread may take a second
// number when another is late) and returns at once, for work the caller feeds while it goes on; returns the
// pool's thread count. The task must outlive the round. WaitWorkers, called by the same thread, returns when
// every worker has returned from the task; all they wrote is then visible to the caller. Until then the caller
// must not call RunBands or StartWorkers (another thread's call waits for the round's end).
int StartWorkers(const std::function<void(int worker, int workers)>& task);
void WaitWorkers();
// The pool's thread count.
[[nodiscard]] int WorkerCount();

}  // namespace orveld
