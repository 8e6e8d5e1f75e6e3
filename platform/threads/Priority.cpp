#include "platform/threads/Priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace orveld::threads {

namespace {
// The time-sharing policy with the nice value `steps` above the main thread's (at most 19), so that a
// thread lowered twice is lowered once. Linux keeps a nice value per thread: only the calling thread changes.
bool belowNormal(int steps)
{
    sched_param p{};
    p.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_OTHER, &p) != 0) return false;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int process = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));   // the main thread's
    if (errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, tid, std::min(process + steps, 19)) == 0;
}
}  // namespace

bool setCurrentThreadBelowNormal() { return belowNormal(1); }

bool lowerCurrentThreadPriority() { return belowNormal(2); }

bool askShortSlice()
{
    struct Attributes {   // the kernel's sched_attr, first version
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    } a{};
    const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
    const int policy = ::sched_getscheduler(tid);
    // The slice is the time-sharing classes' own; a real-time or idle thread keeps what it has.
    if (policy != SCHED_OTHER && policy != SCHED_BATCH) return false;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno != 0) return false;
    a.size = sizeof a;
    a.policy = static_cast<std::uint32_t>(policy);
    a.nice = nice;   // the call sets the nice value too: the thread's own is kept
    a.runtime = kShortSliceNs;
    return ::syscall(SYS_sched_setattr, tid, &a, 0u) == 0;
}

}  // namespace orveld::threads
