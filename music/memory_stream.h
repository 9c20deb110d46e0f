// The stream the music player registers: it reads the module straight from the program's data.
// Open ignores its source and opens over the bytes last given to SetMemoryStreamModule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/stream_operations.h"

namespace vesk::music {

// The handle of an open memory stream. Invariant: 0 <= position <= length.
struct MemoryStream {
    std::int32_t length;
    std::int32_t position;
    const std::uint8_t* data;  // not owned
};

// The module bytes that the next open streams over. They must outlive every stream opened on
// them. A count beyond the 32-bit length field is cut to it; null data streams nothing.
void SetMemoryStreamModule(const std::uint8_t* data, std::size_t byteCount);

// The five memory stream operations, ready for RegisterStreamOperations.
const StreamOperations& MemoryStreamOperations();

}  // namespace vesk::music
