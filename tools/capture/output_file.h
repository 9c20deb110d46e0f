// An output file of vesk-capture. A regular file (or a new one) is written next to its final
// name and renamed into place only when complete, so a failed run leaves nothing behind; "-" is
// standard output, and anything else that exists but is not a regular file (a pipe, a
// terminal, /dev/null) is written in place, never replaced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vesk::capture {

class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    bool Open();
    bool Write(const void* data, std::size_t bytes);
    std::FILE* Stream() { return file_; }
    // Flushes, closes and puts the file in place; false when any of it failed.
    bool Commit();
    // Closes and removes what was written (a committed file stays).
    void Discard();
    // True when Commit put a new file in place (one that a later failure should take back).
    bool Replaced() const { return replaced_; }

private:
    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool replaced_ = false;
};

}  // namespace vesk::capture
