// Requests to stop that come from outside the program's own windows: a stop signal (Ctrl-C,
// SIGTERM, a closed terminal) or an X error on a window that another client destroyed. They
// only raise a flag; the show's windows poll it and turn it into the same orderly stop as
// Cancel or Escape, and vesk-capture's steps end the run and remove what it made.
#pragma once

namespace vesk::platform {

struct StopSignalOptions {
    // A signal the process was started ignoring stays ignored (nohup, a background job): whoever
    // started it asked for that.
    bool keepIgnored = false;
    // A call blocked in the kernel (an open or a write on a pipe) returns at the signal, so that
    // a step blocked on a reader that never reads still stops; otherwise the call goes on.
    bool interruptBlockedCalls = false;
};

// Catches SIGINT, SIGTERM and SIGHUP as `options` say, and makes a write to a closed pipe or
// socket an error instead of a signal. Call before any thread or toolkit starts.
void CatchStopSignals(const StopSignalOptions& options = {});

// Raises the flag; async-signal-safe.
void RequestStop();

// True once a stop was requested from outside; stays true.
bool StopRequested();

// The first stop signal caught (SIGINT, SIGTERM or SIGHUP), or 0 while none was.
int StopSignal();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);

}  // namespace vesk::platform
