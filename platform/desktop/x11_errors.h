// Our handlers for Xlib's errors. Xlib's own (and the toolkits') end the process with exit()
// from whichever thread met the error, while the show thread and the audio thread still run,
// and the stop then hangs in static destructors. Ours report the error and ask for the
// orderly stop; a lost connection ends the process at once with its own exit code.
#pragma once

namespace vesk::platform {

// The exit code when the display server went away.
constexpr int DisplayLostExitCode = 3;

// Installs the handlers for every display connection of the process. A toolkit that installs
// its own when it opens a display (FLTK does) must be followed by another call.
void CatchX11Errors();

}  // namespace vesk::platform
