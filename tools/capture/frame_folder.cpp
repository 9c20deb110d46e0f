/*
 * Open makes the target folder when it is missing and a uniquely named hidden staging folder
 * inside it. Write puts each PNG in the staging folder, Commit renames the files into the target
 * and removes the staging folder, and Discard removes what the run made. error_ keeps the errno of
 * the last failure.
 */
#include "tools/capture/frame_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/capture/png_file.h"

namespace vesk::capture {

namespace fs = std::filesystem;

bool FrameFolder::Open() {
    std::error_code code;
    if (!fs::exists(folder_, code)) {
        // Set only when this call made the folder, so Discard never removes a folder that was
        // already there.
        madeFolder_ = fs::create_directories(folder_, code);
        if (code) {
            error_ = code.value();
            return false;
        }
    }
    if (!fs::is_directory(folder_, code)) {
        error_ = ENOTDIR;
        return false;
    }
    const std::string pattern = (fs::path(folder_) / ".vesk-capture-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error_ = errno;
        return false;
    }
    staging_ = name.data();
    return true;
}

bool FrameFolder::Write(const std::string& name, const platform::FrameView& frame) {
    // Cleared first so a failure that sets no errno reports 0, "none known".
    errno = 0;
    if (WritePng((fs::path(staging_) / name).string(), frame.pixels, frame.width, frame.height,
                 frame.pitchPixels, false)) {
        return true;
    }
    error_ = errno;
    return false;
}

bool FrameFolder::Commit() {
    // In batches, as a folder being read should not change under the reader.
    std::error_code code;
    for (;;) {
        std::vector<fs::path> batch;
        // Each pass lists the folder afresh: the files moved by the pass before are gone, so it
        // picks up the next ones.
        for (const auto& entry : fs::directory_iterator(staging_, code)) {
            batch.push_back(entry.path());
            if (batch.size() == 4096)
                break;
        }
        if (code || batch.empty())
            break;
        for (const fs::path& frame : batch) {
            const fs::path target = fs::path(folder_) / frame.filename();
            // rename replaces a file of the same name in the target.
            if (std::rename(frame.c_str(), target.c_str()) != 0) {
                error_ = errno;
                return false;
            }
        }
    }
    // The staging folder should be empty by now, and it is only removed when the listing raised no
    // error.
    if (code || !fs::remove(staging_, code)) {
        error_ = code.value();
        return false;
    }
    staging_.clear();
    // The folder now holds the frames, so Discard must not remove it.
    madeFolder_ = false;
    return true;
}

void FrameFolder::Discard() {
    std::error_code ignored;
    if (!staging_.empty())
        fs::remove_all(staging_, ignored);
    staging_.clear();
    // Only when the run made the folder and nothing else has been put in it since.
    if (madeFolder_)
        fs::remove(folder_, ignored);
    madeFolder_ = false;
}

}  // namespace vesk::capture
