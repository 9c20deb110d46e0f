// The loader's view of an open stream: the handle from the registered open, with reads, seeks
// and little-endian field reads passed to the registered operations. Exists only while a module
// loads. A read past the end yields what the stream has; the rest of a field stays zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vesk::music {

class ModuleStream {
  public:
    // Opens the source through the registered operations; null when none are registered or
    // open returns null.
    static std::unique_ptr<ModuleStream> Open(const char* source);
    ~ModuleStream();
    ModuleStream(const ModuleStream&) = delete;
    ModuleStream& operator=(const ModuleStream&) = delete;

    std::size_t Read(void* destination, std::size_t byteCount);
    void Seek(std::int64_t offset, int origin);
    std::int64_t Tell();

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void Skip(std::int64_t byteCount);

    // Total length, found by seeking to the end; the position is kept.
    std::int64_t Length();

  private:
    explicit ModuleStream(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace vesk::music
