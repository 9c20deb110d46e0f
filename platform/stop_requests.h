// Requests to stop that come from outside the show's own windows: a stop signal (Ctrl-C,
// SIGTERM, a closed terminal) or an X error on a window that another client destroyed. They
// only raise a flag; the setup window's loop and the show window's event wait poll it and turn
// it into the same orderly stop as Cancel or Escape.
#pragma once

namespace vesk::platform {

// Catches SIGINT, SIGTERM and SIGHUP (a write to a closed pipe or socket becomes an error, not
// a signal). Call before any thread or toolkit starts, so that SDL leaves them to us.
void CatchStopSignals();

// Raises the flag; async-signal-safe.
void RequestStop();

// True once a stop was requested from outside; stays true.
bool StopRequested();

}  // namespace vesk::platform
