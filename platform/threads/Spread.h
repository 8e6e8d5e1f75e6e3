// spreadOver: job(i) for every i below count, on up to `threads` threads, the calling one among them; it
// returns when every job has ended. Jobs are handed out in order as threads come free. When no more
// threads can be started, those there (and the caller) do the rest. What a job throws is thrown here once
// all have stopped (the first of them; the jobs not begun are left).
//
// Thread safety: job runs on several threads at once, each i once.
//
// Example:
//   orveld::threads::spreadOver(files.size(), 4, [&](std::size_t i) { sizes[i] = measure(files[i]); });
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orveld::threads {

template <class Job>
void spreadOver(std::size_t count, unsigned threads, const Job& job)
{
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) job(i);
        } catch (...) {
            next = count;
            const std::lock_guard lock(failing);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        const std::size_t helpers = std::min<std::size_t>(count, std::max(threads, 1u)) - (count > 0 ? 1 : 0);
        std::vector<std::jthread> workers;
        workers.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        work();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace orveld::threads
