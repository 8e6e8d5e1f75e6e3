// Key commands across processes through the keyboard mailbox (libravk.so): a forked child puts
// commands with RAVKPutCmd while this process takes them with _RAVKGetCmd, spinning, with no poll
// interval. Goal: at most 2 us per command pair.
//   BM_MailboxCommandStream    the child keeps the queue fed (retrying while it is full): the cost
//                              of one put and one take when both sides run flat out
//   BM_MailboxCommandPingPong  the child puts the next command only after this process took the
//                              previous one (a flag in shared memory): put-to-take latency
//   BM_MailboxCommandPairOneProcess  put and take in this process: the mailbox's own cost, without
//                              the cache traffic and scheduling between two processes
// Both processes spin: on a machine busy with other work the cross-process figures mostly measure
// the scheduler; compare with the one-process figure.
#include "platform/keyboard/mailbox/Ravk.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private runtime folder, so the benchmark never meets a running bridge's mailbox.
void privateRuntimeFolder() {
    static char folder[] = "/tmp/bench-mailbox-XXXXXX";   // no destructor: still there for atexit
    static const bool made = [] {
        if (::mkdtemp(folder) == nullptr) return false;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    ::setenv("XDG_RUNTIME_DIR", made ? folder : "/tmp", 1);
}

void drain() {
    while (RAVKGetCmdDecorated() != 0) {
    }
}

void stop(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

void BM_MailboxCommandStream(benchmark::State& state) {
    privateRuntimeFolder();
    drain();
    const pid_t child = ::fork();
    if (child == 0) {
        for (std::int32_t n = 1;; n = n % 30000 + 1)
            while (RAVKPutCmd((n << 16) | 1) != 0) {
            }
    }
    for (auto _ : state) {
        std::int32_t command = 0;
        while ((command = RAVKGetCmdDecorated()) == 0) {
        }
        benchmark::DoNotOptimize(command);
    }
    stop(child);
    drain();
}
BENCHMARK(BM_MailboxCommandStream)->UseRealTime();

void BM_MailboxCommandPingPong(benchmark::State& state) {
    privateRuntimeFolder();
    drain();
    void* page = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto* taken = new (page) std::atomic<int>(1);
    const pid_t child = ::fork();
    if (child == 0) {
        for (std::int32_t n = 1;; n = n % 30000 + 1) {
            while (taken->load(std::memory_order_acquire) == 0) {
            }
            taken->store(0, std::memory_order_relaxed);
            while (RAVKPutCmd((n << 16) | 2) != 0) {
            }
        }
    }
    for (auto _ : state) {
        std::int32_t command = 0;
        while ((command = RAVKGetCmdDecorated()) == 0) {
        }
        taken->store(1, std::memory_order_release);
        benchmark::DoNotOptimize(command);
    }
    stop(child);
    ::munmap(page, sizeof(std::atomic<int>));
    drain();
}
BENCHMARK(BM_MailboxCommandPingPong)->UseRealTime();

void BM_MailboxCommandPairOneProcess(benchmark::State& state) {
    privateRuntimeFolder();
    drain();
    for (auto _ : state) {
        RAVKPutCmd((7 << 16) | 3);
        benchmark::DoNotOptimize(RAVKGetCmdDecorated());
    }
}
BENCHMARK(BM_MailboxCommandPairOneProcess);

}  // namespace

BENCHMARK_MAIN();
