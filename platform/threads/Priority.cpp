#include "platform/threads/Priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace orveld::threads {

bool setCurrentThreadBelowNormal()
{
    sched_param p{};
    p.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_OTHER, &p) != 0) return false;
    // Linux keeps a nice value per thread: one step above the process's.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int process = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, tid, process < 19 ? process + 1 : 19) == 0;
}

}  // namespace orveld::threads
