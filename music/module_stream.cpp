/*
 * Wraps the opaque handle returned by the registered stream operations and looks those operations
 * up again on every call, so the same registration must stay in place until the stream is
 * destroyed. The field readers build little-endian values from zero-filled buffers. Length saves
 * the position, seeks to the end, reads the position there and seeks back.
 */
#include "music/module_stream.h"

#include <new>

#include "music/stream_operations.h"

namespace vesk::music {

std::unique_ptr<ModuleStream> ModuleStream::Open(const char* source) {
    const StreamOperations& ops = RegisteredStreamOperations();
    if (!ops.open) {
        return nullptr;
    }
    void* handle = ops.open(source);
    if (!handle) {
        return nullptr;
    }
    std::unique_ptr<ModuleStream> stream(new (std::nothrow) ModuleStream(handle));
    if (!stream) {
        // Allocation failed: no destructor will run, so the handle is closed here and null is
        // returned.
        ops.close(handle);
    }
    return stream;
}

ModuleStream::~ModuleStream() {
    RegisteredStreamOperations().close(handle_);
}

std::size_t ModuleStream::Read(void* destination, std::size_t byteCount) {
    return RegisteredStreamOperations().read(destination, byteCount, handle_);
}

void ModuleStream::Seek(std::int64_t offset, int origin) {
    RegisteredStreamOperations().seek(handle_, offset, origin);
}

std::int64_t ModuleStream::Tell() {
    return RegisteredStreamOperations().tell(handle_);
}

std::uint8_t ModuleStream::ReadU8() {
    std::uint8_t b[1] = {};
    Read(b, 1);
    return b[0];
}

std::uint16_t ModuleStream::ReadU16() {
    std::uint8_t b[2] = {};
    Read(b, 2);
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ModuleStream::ReadU32() {
    std::uint8_t b[4] = {};
    Read(b, 4);
    // b[3] is widened first because shifting a promoted int by 24 would reach the sign bit for
    // bytes of 0x80 and up.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void ModuleStream::Skip(std::int64_t byteCount) {
    Seek(byteCount, SeekCurrent);
}

std::int64_t ModuleStream::Length() {
    const std::int64_t position = Tell();
    Seek(0, SeekEnd);
    const std::int64_t length = Tell();
    Seek(position, SeekSet);
    return length;
}

}  // namespace vesk::music
