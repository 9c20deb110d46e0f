// Reads never go past the module's last byte; a seek outside the module stops at its edge.
#include "music/memory_stream.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>

namespace vesk::music {
namespace {

const std::uint8_t* ModuleData = nullptr;
std::int32_t ModuleLength = 0;

void* Open(const char* /*source*/) {
    // Each open stream takes its own copy of the data pointer and length, so a later
    // SetMemoryStreamModule leaves streams already open unchanged. The position starts at 0, and
    // if allocation fails the handle is null rather than an exception being thrown.
    return new (std::nothrow) MemoryStream{ModuleLength, 0, ModuleData};
}

void Close(void* handle) {
    delete static_cast<MemoryStream*>(handle);
}

std::size_t Read(void* destination, std::size_t byteCount, void* handle) {
    auto& stream = *static_cast<MemoryStream*>(handle);
    // The invariant 0 <= position <= length keeps `left` from going negative. For example, with
    // length 100, position 90 and a request of 20, ten bytes are copied and the position ends at
    // 100. A read at the end copies nothing and returns 0.
    const auto left = static_cast<std::size_t>(stream.length - stream.position);
    const std::size_t count = std::min(byteCount, left);
    if (count > 0) {
        std::memcpy(destination, stream.data + stream.position, count);
        stream.position += static_cast<std::int32_t>(count);
    }
    return count;
}

void Seek(void* handle, std::int64_t offset, int origin) {
    auto& stream = *static_cast<MemoryStream*>(handle);
    std::int64_t position = stream.position;
    switch (origin) {
        case SeekSet:
            position = offset;
            break;
        case SeekCurrent:
            position += offset;
            break;
        case SeekEnd:
            position = stream.length;
            break;
        default:
            assert(!"the loader seeks from the start, the position or the end only");
            return;
    }
    // Beyond the end stops at the end; before the start (which reads could not survive) at 0.
    stream.position =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, stream.length));
}

std::int64_t Tell(void* handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

// Aggregate initialisation fills the fields in declaration order, so this list must follow the
// order of StreamOperations' members.
const StreamOperations Operations{Open, Close, Read, Seek, Tell};

}  // namespace

void SetMemoryStreamModule(const std::uint8_t* data, std::size_t byteCount) {
    ModuleData = data;
    // Null data gives a length of 0, so every read returns 0. A larger count is cut to the int32
    // maximum so that the cast cannot overflow.
    ModuleLength = data ? static_cast<std::int32_t>(std::min<std::size_t>(
                              byteCount, std::numeric_limits<std::int32_t>::max()))
                        : 0;
}

const StreamOperations& MemoryStreamOperations() {
    return Operations;
}

}  // namespace vesk::music
