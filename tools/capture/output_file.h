// An output file of vesk-capture. A regular file (or a new one) is written next to its final
// name and renamed into place only when complete, so a failed run leaves nothing behind; "-" is
// standard output, and anything else that exists but is not a regular file (a pipe, a
// terminal, /dev/null) is written in place and never removed or replaced. A link is followed:
// a linked regular file is replaced beside its target, the link itself stays.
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
    // Removes a file that Commit put in place; anything written in place stays.
    void TakeBack();
    // The errno value of the last failure (0: none known), to say why.
    int Error() const { return error_; }
    // Notes a failure of a write made through Stream().
    void NoteWriteError();

  private:
    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool replaced_ = false;
    int error_ = 0;
};

// True when the two output paths name the same file: equal names, the same file reached by
// different names or links, or the same place for a file still to be made.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace vesk::capture
