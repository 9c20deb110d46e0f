#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace vesk::platform {

namespace {

rlim_t SoftLimit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) {
        return 0;
    }
    return limit.rlim_cur;
}

bool TryRealTime() {
    int highest = sched_get_priority_max(SCHED_RR);
    if (highest < 1) {
        return false;
    }
    // Without a limit set only a privileged process succeeds, and then at the top priority.
    rlim_t allowed = SoftLimit(RLIMIT_RTPRIO);
    sched_param parameters{};
    parameters.sched_priority = allowed == 0 || allowed == RLIM_INFINITY
                                    ? highest
                                    : static_cast<int>(std::min<rlim_t>(allowed, highest));
    return pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0;
}

bool TryNice() {
    // RLIMIT_NICE n allows nice values down to 20 - n; on Linux setpriority on a thread id
    // changes only that thread.
    rlim_t allowed = SoftLimit(RLIMIT_NICE);
    int lowest =
        allowed == RLIM_INFINITY ? -20 : 20 - static_cast<int>(std::min<rlim_t>(allowed, 40));
    pid_t thread = gettid();
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    for (int nice = std::max(lowest, -20); nice < current; ++nice) {
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RaiseThreadPriority() {
    return TryRealTime() || TryNice();
}

}  // namespace vesk::platform
