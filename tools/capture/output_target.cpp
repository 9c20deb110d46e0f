#include "tools/capture/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace vesk::capture {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinks = 40;  // as the kernel follows them

void NoteFile(OutputTarget& target, const struct stat& status) {
    target.exists = true;
    target.deviceId = status.st_dev;
    target.inode = status.st_ino;
    target.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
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

// Where a chain of links ends, the last one leading to nothing yet.
fs::path FollowLinks(fs::path path) {
    for (int hop = 0; hop < MaxLinks; ++hop) {
        std::error_code code;
        if (!fs::is_symlink(fs::symlink_status(path, code)))
            return path;
        const fs::path target = fs::read_symlink(path, code);
        if (code)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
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
        if (fstat(STDOUT_FILENO, &status) == 0)
            NoteFile(target, status);
        return target;
    }
    if (stat(path.c_str(), &status) != 0) {
        target.kind = OutputTarget::Kind::File;
        target.place = RealPlace(FollowLinks(path));
        return target;
    }
    NoteFile(target, status);
    struct stat standardOutput {};
    if (S_ISDIR(status.st_mode)) {
        target.kind = OutputTarget::Kind::Folder;
    } else if (!S_ISREG(status.st_mode)) {
        target.kind = OutputTarget::Kind::InPlace;
    } else if (fstat(STDOUT_FILENO, &standardOutput) == 0 &&
               standardOutput.st_dev == status.st_dev && standardOutput.st_ino == status.st_ino) {
        target.kind = OutputTarget::Kind::StandardOutput;
    } else {
        target.kind = OutputTarget::Kind::File;
        target.place = RealPlace(FollowLinks(path));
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

}  // namespace vesk::capture
