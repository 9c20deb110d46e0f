/*
 * Writes one output, directly (standard output, or in place for pipes, terminals and devices) or
 * into a temporary file made by mkstemp beside its final place. The calls come in order: Open,
 * then Write or Stream with NoteWriteError, then Finish. After that the OutputSet moves the file
 * and calls Placed, or Discard removes it; the destructor also calls Discard. `error_` keeps the
 * first errno that was noted, to explain the failure.
 */
#include "tools/capture/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

namespace vesk::capture {

namespace {

// mkstemp needs the six trailing X; the suffix is 15 characters.
constexpr char StagedSuffix[] = ".partial-XXXXXX";

// The temporary name beside `place`: its own name with a suffix, shortened to leave room for
// the suffix when the name is as long as the folder allows.
std::string StagedPattern(const std::string& place) {
    const std::filesystem::path path(place);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // pathconf returns -1 when it has no answer, and NAME_MAX is used then. At 255, room is 240: a
    // 250-character name is cut to 240, and the suffix brings it back to 255.
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room =
        (longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX) - (sizeof StagedSuffix - 1);
    std::string name = path.filename().string();
    if (name.size() > room)
        name.resize(room);
    return (folder / (name + StagedSuffix)).string();
}

}  // namespace

bool OutputFile::Open() {
    using Kind = OutputTarget::Kind;
    if (target_.error != 0) {
        error_ = target_.error;
        return false;
    }
    switch (target_.kind) {
        case Kind::StandardOutput:
            file_ = stdout;
            return true;
        case Kind::Folder:
            error_ = EISDIR;
            return false;
        // "wb" truncates at once. Nothing is staged, so Discard has no file to remove.
        case Kind::InPlace:
            file_ = std::fopen(target_.path.c_str(), "wb");
            error_ = file_ == nullptr ? errno : 0;
            return file_ != nullptr;
        case Kind::File:
            break;
    }
    const std::string pattern = StagedPattern(target_.place);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error_ = errno;
        return false;
    }
    // Kept at once, so a failure below still lets Discard unlink the file.
    staged_ = name.data();
    // mkstemp creates the file private; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        error_ = errno;
        // The descriptor is closed here because no FILE owns it; staged_ stays for Discard.
        close(descriptor);
        return false;
    }
    return true;
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
    // Zero bytes succeed without touching file_.
    if (bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes)
        return true;
    NoteWriteError();
    return false;
}

void OutputFile::NoteWriteError() {
    failed_ = true;
    // Only the first failure's errno is kept.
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
    // Cleared so that an ferror with no new errno does not record an older, unrelated value.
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
    // After Placed, staged_ is empty, so a file already moved is never unlinked.
    if (!staged_.empty()) {
        unlink(staged_.c_str());
        staged_.clear();
    }
}

}  // namespace vesk::capture
