// The table of five stream operations through which the loader reads a module. Registered once,
// by the music player, before anything is loaded; the player registers the memory stream
// (memory_stream.h), so no module is read from disk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::music {

// Seek origins.
inline constexpr int SeekSet = 0;      // position = offset
inline constexpr int SeekCurrent = 1;  // position += offset
inline constexpr int SeekEnd = 2;      // position = end (offset ignored)

struct StreamOperations {
    // Returns a stream handle, or null.
    void* (*open)(const char* source) = nullptr;
    void (*close)(void* handle) = nullptr;
    // Returns the number of bytes copied.
    std::size_t (*read)(void* destination, std::size_t byteCount, void* handle) = nullptr;
    void (*seek)(void* handle, std::int64_t offset, int origin) = nullptr;
    std::int64_t (*tell)(void* handle) = nullptr;
};

// Registers all five operations together; a table with any of them missing clears all five.
void RegisterStreamOperations(const StreamOperations& operations);

// True when a complete table is registered (the audio output refuses to open otherwise).
bool StreamOperationsRegistered();

// The registered table (all null when none is).
const StreamOperations& RegisteredStreamOperations();

}  // namespace vesk::music
