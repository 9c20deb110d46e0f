/*
 * Prepares a folder of PNG files for one run. It makes the folder and any missing parents, then a
 * private mkdtemp folder inside it, into which WritePng writes. After the OutputSet moves each
 * file out, Placed removes the empty private folder. Discard, also run by the destructor, removes
 * the private folder and the folders the run made.
 */
#include "tools/capture/output_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tools/capture/png_file.h"

namespace vesk::capture {

namespace fs = std::filesystem;

bool OutputFolder::Open() {
    // For example, "a/./b/" normalizes to "a/b/", and the empty file name is then dropped to give
    // "a/b".
    fs::path folder = fs::path(folder_).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path();  // "a/b/" is "a/b"
    std::vector<fs::path> missing;
    std::error_code code;
    // Walks up until a path exists; symlink_status counts a dangling link as existing. With only
    // "a" present, "a/b/c" gives missing = {a/b, a/b/c}. The walk stops at a root, whose parent is
    // itself.
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, code));
         at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path())
            break;
    }
    for (const fs::path& at : missing) {
        // If a mkdir fails, the folders made before it are still in made_, so Discard removes
        // them.
        if (mkdir(at.c_str(), 0777) != 0) {
            error_ = errno;
            return false;
        }
        made_.push_back(at.string());
    }
    // is_directory follows links; an existing file or a link to one is refused with ENOTDIR.
    if (!fs::is_directory(folder, code)) {
        error_ = ENOTDIR;
        return false;
    }
    const std::string pattern = (folder / ".vesk-capture-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error_ = errno;
        return false;
    }
    staging_ = name.data();
    return true;
}

bool OutputFolder::WritePng(const std::string& name, const std::uint32_t* pixels, int width,
                            int height, int pitchPixels, bool withAlpha) {
    // The name is pushed first because Staged derives the path from names_. It is popped on
    // failure, so Count includes only files written.
    names_.push_back(name);
    errno = 0;
    if (vesk::capture::WritePng(Staged(names_.size() - 1), pixels, width, height, pitchPixels,
                                withAlpha)) {
        return true;
    }
    error_ = errno;
    names_.pop_back();
    return false;
}

std::string OutputFolder::Staged(std::size_t i) const {
    return (fs::path(staging_) / names_[i]).string();
}

std::string OutputFolder::Place(std::size_t i) const {
    return (fs::path(folder_) / names_[i]).string();
}

void OutputFolder::Placed() {
    // rmdir succeeds only on an empty folder, so any file not moved out keeps it.
    if (!staging_.empty())
        rmdir(staging_.c_str());
    staging_.clear();
    names_.clear();
    made_.clear();
}

void OutputFolder::Discard() {
    if (!staging_.empty()) {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
        staging_.clear();
    }
    names_.clear();
    // Innermost first; one that something else has been put in since stays.
    for (auto at = made_.rbegin(); at != made_.rend(); ++at)
        rmdir(at->c_str());
    made_.clear();
}

}  // namespace vesk::capture
