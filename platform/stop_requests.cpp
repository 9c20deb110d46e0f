#include "platform/stop_requests.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace vesk::platform {

namespace {

std::atomic<bool> Requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int) {
    Requested.store(true, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals() {
    // SDL would queue its quit event for these, which only the show window's loop reads; our
    // flag is seen by the setup window too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A display server that went away must end as a lost display, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
}

void RequestStop() {
    Requested.store(true, std::memory_order_relaxed);
}

bool StopRequested() {
    return Requested.load(std::memory_order_relaxed);
}

}  // namespace vesk::platform
