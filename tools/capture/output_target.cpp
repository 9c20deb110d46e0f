#include "tools/capture/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace vesk::capture {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinks = 40;  // as the kernel follows them

// Set once, before any thread starts, by HoldClosedStandardOutput.
bool standardOutputClosed = false;

void NoteFile(OutputTarget& target, const struct stat& status) {
    target.exists = true;
    target.deviceId = status.st_dev;
    target.inode = status.st_ino;
    target.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
}

bool IsStandardOutput(const struct stat& status) {
    struct stat standardOutput {};
    return fstat(STDOUT_FILENO, &standardOutput) == 0 && standardOutput.st_dev == status.st_dev &&
           standardOutput.st_ino == status.st_ino;
}

// The real folder a path lies in, and its name there.
std::string RealPlace(const fs::path& path) {
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr)
        return fs::absolute(path).lexically_normal().string();
    return (fs::path(real) / path.filename()).string();
}

// Where a chain of links ends, the last one leading to nothing yet; a relative link leads on
// from its own folder. `error` is ELOOP for a chain the kernel would not follow either.
fs::path FollowLinks(fs::path path, int& error) {
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        std::error_code code;
        if (!fs::is_symlink(fs::symlink_status(path, code)))
            return path;
        const fs::path target = fs::read_symlink(path, code);
        if (code)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return path;
}

}  // namespace

OutputTarget ResolveOutput(const std::string& path) {
    OutputTarget target;
    target.path = path;
    target.place = path;
    struct stat status {};
    if (path == "-") {
        target.kind = OutputTarget::Kind::StandardOutput;
        if (standardOutputClosed)
            target.error = EBADF;
        else if (fstat(STDOUT_FILENO, &status) == 0)
            NoteFile(target, status);
        return target;
    }
    if (stat(path.c_str(), &status) != 0) {
        target.kind = OutputTarget::Kind::File;
        if (errno == ELOOP)
            target.error = ELOOP;
        else
            target.place = RealPlace(FollowLinks(path, target.error));
        return target;
    }
    NoteFile(target, status);
    if (IsStandardOutput(status) && (standardOutputClosed || S_ISREG(status.st_mode))) {
        target.kind = OutputTarget::Kind::StandardOutput;
        target.error = standardOutputClosed ? EBADF : 0;
    } else if (S_ISDIR(status.st_mode)) {
        target.kind = OutputTarget::Kind::Folder;
    } else if (!S_ISREG(status.st_mode)) {
        target.kind = OutputTarget::Kind::InPlace;
    } else {
        target.kind = OutputTarget::Kind::File;
        target.place = RealPlace(FollowLinks(path, target.error));
    }
    return target;
}

bool SameOutput(const OutputTarget& a, const OutputTarget& b) {
    using Kind = OutputTarget::Kind;
    if (a.kind == Kind::StandardOutput && b.kind == Kind::StandardOutput)
        return true;
    if (a.device || b.device)
        return false;
    if (a.exists && b.exists)
        return a.deviceId == b.deviceId && a.inode == b.inode;
    return a.kind == Kind::File && b.kind == Kind::File && a.place == b.place;
}

void HoldClosedStandardOutput() {
    standardOutputClosed = true;
    int ends[2];
    if (pipe(ends) != 0) {
        open("/dev/null", O_WRONLY);
        return;
    }
    // The read end took descriptor 1, the lowest free one: the write end replaces it there, and
    // with no reader left, a write fails instead of going anywhere.
    dup2(ends[1], STDOUT_FILENO);
    if (ends[0] != STDOUT_FILENO)
        close(ends[0]);
    if (ends[1] != STDOUT_FILENO)
        close(ends[1]);
}

}  // namespace vesk::capture
