#include "tools/capture/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vesk::capture {

bool OutputFile::Open() {
    using Kind = OutputTarget::Kind;
    switch (target_.kind) {
        case Kind::StandardOutput:
            file_ = stdout;
            return true;
        case Kind::Folder:
            error_ = EISDIR;
            return false;
        case Kind::InPlace:
            file_ = std::fopen(target_.path.c_str(), "wb");
            error_ = file_ == nullptr ? errno : 0;
            return file_ != nullptr;
        case Kind::File:
            break;
    }
    const std::string pattern = target_.place + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error_ = errno;
        return false;
    }
    staged_ = name.data();
    // mkstemp creates the file private; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        error_ = errno;
        close(descriptor);
        return false;
    }
    return true;
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
    if (bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes)
        return true;
    NoteWriteError();
    return false;
}

void OutputFile::NoteWriteError() {
    failed_ = true;
    if (error_ == 0)
        error_ = errno;
}

bool OutputFile::Finish() {
    if (finished_)
        return !failed_;
    finished_ = true;
    if (file_ == nullptr) {
        failed_ = true;
        return false;
    }
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
        NoteWriteError();
    if (file_ != stdout && std::fclose(file_) != 0)
        NoteWriteError();
    file_ = nullptr;
    return !failed_;
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout)
        std::fclose(file_);
    file_ = nullptr;
    if (!staged_.empty()) {
        unlink(staged_.c_str());
        staged_.clear();
    }
}

}  // namespace vesk::capture
