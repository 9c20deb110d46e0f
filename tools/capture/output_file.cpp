#include "tools/capture/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace vesk::capture {

bool OutputFile::Open() {
    if (path_ == "-") {
        file_ = stdout;
        return true;
    }
    std::error_code code;
    const auto status = std::filesystem::status(path_, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (std::filesystem::is_directory(status)) {
            return false;
        }
        file_ = std::fopen(path_.c_str(), "wb");
        return file_ != nullptr;
    }
    std::string pattern = path_ + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        return false;
    }
    temporary_ = name.data();
    // mkstemp creates the file private; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        close(descriptor);
        return false;
    }
    return true;
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
    return bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes;
}

bool OutputFile::Commit() {
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = file_ == stdout || std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        return false;
    }
    if (!temporary_.empty()) {
        std::error_code code;
        std::filesystem::rename(temporary_, path_, code);
        if (code) {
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
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

}  // namespace vesk::capture
