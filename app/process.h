// The process path of the show: setup, display, start-up, show thread, message loop, stop.
#pragma once

namespace vesk::app {

// Runs the whole show and returns the process exit code (1 after a normal stop or a cancelled
// setup, -1 when no device can be created).
int RunProcess();

}  // namespace vesk::app
