/*
 * Installs one handler for the three stop signals that records the first signal caught and raises
 * a flag, and offers lock-free reads of both for code that polls them. RequestStop raises the same
 * flag without a signal.
 */
#include "platform/desktop/stop_requests.h"

#include <atomic>
#include <csignal>

namespace vesk::platform {

namespace {

std::atomic<bool> Requested{false};
std::atomic<int> Caught{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    // Only the first signal is kept: the exchange succeeds only while Caught is 0, so after SIGINT
    // and then SIGTERM, StopSignal still returns SIGINT.
    Caught.compare_exchange_strong(none, signal);
    Requested.store(true, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals(const StopSignalOptions& options) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (options.keepIgnored &&
            (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Without SA_RESTART, a call the signal interrupts fails with EINTR instead of resuming.
        action.sa_flags = options.interruptBlockedCalls ? 0 : SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
    // A reader that left (an encoder on a pipe, a display server that went away) is a write
    // error the caller reports, not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
}

void RequestStop() {
    Requested.store(true, std::memory_order_relaxed);
}

bool StopRequested() {
    return Requested.load(std::memory_order_relaxed);
}

int StopSignal() {
    return Caught.load(std::memory_order_relaxed);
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
    // Any other value, 0 included, gets the generic name.
    return "a signal";
}

}  // namespace vesk::platform
