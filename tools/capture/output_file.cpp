#include "tools/capture/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace vesk::capture {

namespace fs = std::filesystem;

namespace {

// The regular file a link leads to, so the temporary file is made beside it and the link stays.
std::string FollowLinks(const std::string& path) {
    std::error_code code;
    if (!fs::is_symlink(path, code))
        return path;
    const fs::path target = fs::weakly_canonical(path, code);
    return code ? path : target.string();
}

}  // namespace

bool OutputFile::Open() {
    if (path_ == "-") {
        file_ = stdout;
        return true;
    }
    std::error_code code;
    const auto status = fs::status(path_, code);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (fs::is_directory(status)) {
            error_ = EISDIR;
            return false;
        }
        file_ = std::fopen(path_.c_str(), "wb");
        error_ = file_ == nullptr ? errno : 0;
        return file_ != nullptr;
    }
    path_ = FollowLinks(path_);
    std::string pattern = path_ + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error_ = errno;
        return false;
    }
    temporary_ = name.data();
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
    if (error_ == 0)
        error_ = errno;
}

bool OutputFile::Commit() {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (!flushed)
        NoteWriteError();
    const bool closed = file_ == stdout || std::fclose(file_) == 0;
    if (!closed)
        NoteWriteError();
    file_ = nullptr;
    if (!flushed || !closed) {
        return false;
    }
    if (!temporary_.empty()) {
        if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
            error_ = errno;
            return false;
        }
        temporary_.clear();
        replaced_ = true;
    }
    return true;
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) {
        std::fclose(file_);
    }
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

void OutputFile::TakeBack() {
    Discard();
    if (replaced_) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        replaced_ = false;
    }
}

bool SamePath(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    if (a == "-" || b == "-")
        return false;
    std::error_code code;
    if (fs::exists(a, code) && fs::exists(b, code))
        return fs::equivalent(a, b, code);
    const fs::path left = fs::weakly_canonical(a, code);
    if (code)
        return false;
    const fs::path right = fs::weakly_canonical(b, code);
    return !code && left == right;
}

}  // namespace vesk::capture
