/*
 * Notes the first of SIGINT, SIGTERM or SIGHUP in an atomic int that StopSignal and StopCaught
 * poll between steps. Nothing is noted until CatchStopSignals has installed the handler.
 */
#include "tools/capture/stop_request.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace vesk::capture {

namespace {

// Zero means no signal yet.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");

void OnStopSignal(int signal) {
    int none = 0;
    // The exchange succeeds only while the value is still 0, so the first signal is kept and later
    // ones are dropped.
    caught.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal is left alone when its current action cannot be read or it is already ignored.
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: an open or write blocked on a pipe returns, so the run can stop.
        action.sa_flags = 0;
        sigaction(signal, &action, nullptr);
    }
}

int StopSignal() {
    return caught.load();
}

bool StopCaught() {
    return StopSignal() != 0;
}

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
    }
    // Any other value, including 0, gets this generic text.
    return "a signal";
}

}  // namespace vesk::capture
