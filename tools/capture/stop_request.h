// Ctrl-C, SIGTERM and SIGHUP while vesk-capture runs. They are caught and only noted: the run
// stops at its next step (a frame, a block of sound, a texture) and removes what it made on
// the way out, as any failure does, instead of dying with its files half written.
#pragma once

namespace vesk::capture {

// Catches the three signals for the rest of the process, but leaves one that was ignored when
// the process started ignored (nohup, a background job): its caller asked for that.
void CatchStopSignals();

// The signal caught (SIGINT, SIGTERM or SIGHUP), or 0 while none was.
int StopSignal();

// Whether a stop signal was caught: the stop test of long runs (music/heard_music.h).
bool StopCaught();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);

}  // namespace vesk::capture
