// One output file of a run. A regular file (or one still to be made) is written under a
// temporary name beside its resolved place, which the OutputSet puts in place with the run's
// other outputs at the end; standard output and what is written in place (a pipe, a terminal,
// a device) are written directly, and never removed or replaced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tools/capture/output_target.h"

namespace vesk::capture {

class OutputFile {
  public:
    explicit OutputFile(OutputTarget target) : target_(std::move(target)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    bool Open();
    bool Write(const void* data, std::size_t bytes);
    std::FILE* Stream() { return file_; }
    // Notes a failure of a write made through Stream().
    void NoteWriteError();
    // Flushes and closes (standard output: flushes); false when any write failed. Once is
    // enough: later calls return the same.
    bool Finish();
    // Closes and removes the temporary file.
    void Discard();

    // The path as given, to name it in messages.
    const std::string& Path() const { return target_.path; }
    // The temporary file and the place it goes to; none for a file written in place.
    const std::string& Staged() const { return staged_; }
    const std::string& Place() const { return target_.place; }
    // Called once the temporary file has been moved to its place: nothing left to remove.
    void Placed() { staged_.clear(); }
    // The errno value of the last failure (0: none known), to say why.
    int Error() const { return error_; }

  private:
    OutputTarget target_;
    std::string staged_;
    std::FILE* file_ = nullptr;
    bool finished_ = false;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace vesk::capture
