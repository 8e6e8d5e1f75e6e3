#include "platform/threads/Priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace orveld::threads
