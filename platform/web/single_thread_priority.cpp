// A page has one thread and no priorities to raise: the audio thread never runs in the browser.
#include "platform/thread_priority.h"

namespace vesk::platform {

bool RaiseThreadPriority() {
    return false;
}

}  // namespace vesk::platform
