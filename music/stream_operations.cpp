// The one registered stream table of the process.
#include "music/stream_operations.h"

namespace vesk::music {
namespace {

StreamOperations Registered;

}  // namespace

void RegisterStreamOperations(const StreamOperations& operations) {
    // An incomplete table stores an all-null table instead, so a partial registration also clears
    // any earlier one.
    const bool complete = operations.open && operations.close && operations.read &&
                          operations.seek && operations.tell;
    Registered = complete ? operations : StreamOperations{};
}

bool StreamOperationsRegistered() {
    // Checking open alone is enough, since registration stores either all five pointers or none.
    return Registered.open != nullptr;
}

const StreamOperations& RegisteredStreamOperations() {
    return Registered;
}

}  // namespace vesk::music
