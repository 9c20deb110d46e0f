// What an output path names, found before anything is written: standard output ("-", or a
// name for the file standard output already writes to, such as /dev/stdout), something written
// in place (a pipe, a terminal, a device), a folder (no file can go there), or a regular file,
// made or still to be made, at its resolved place: the real folder it lies in and its name
// there, links followed, also a link to a file that does not exist yet.
#pragma once

#include <cstdint>
#include <string>

namespace vesk::capture {

struct OutputTarget {
    enum class Kind { StandardOutput, InPlace, Folder, File };
    Kind kind = Kind::File;
    std::string path;   // as given
    std::string place;  // a File's resolved place; else the path as given
    bool exists = false;
    bool device = false;  // a character or block device: may be named more than once
    std::uint64_t deviceId = 0;
    std::uint64_t inode = 0;  // with deviceId, when it exists
    // Why it cannot be written at all (an errno value: links that loop, standard output
    // closed); 0 when it may be.
    int error = 0;
};

OutputTarget ResolveOutput(const std::string& path);

// True when writing both would mix or replace one with the other: both standard output, the
// same file reached by different names or links, or the same place for a file still to be
// made. Devices such as /dev/null take any number of writers.
bool SameOutput(const OutputTarget& a, const OutputTarget& b);

// For a program started with standard output closed: descriptor 1 then holds a pipe nobody
// reads, so that no file opened later takes its number, and standard output named as an
// output ("-", /dev/stdout) cannot be written.
void HoldClosedStandardOutput();

}  // namespace vesk::capture
