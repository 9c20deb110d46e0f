// Thread priority for time-critical threads (the audio refill). Linux grants real-time or
// raised priority only within the process's limits, so this takes the highest one allowed.
#pragma once

namespace vesk::platform {

// Raises the calling thread to the highest priority the process may set: real-time round
// robin when RLIMIT_RTPRIO allows it, else the lowest nice value RLIMIT_NICE allows. Returns
// false (and leaves the thread as it was) when neither is permitted.
bool RaiseThreadPriority();

}  // namespace vesk::platform
