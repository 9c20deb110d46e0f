/*
 * On first call, creates one temporary home folder and points HOME, XDG_DATA_HOME and
 * XDG_CACHE_HOME at it and at its data and cache subfolders. A function-local static keeps the
 * same folder for every later call and removes it at exit.
 */
#include "tests/support/user_folders.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace vesk::test {

namespace {

// Made on first use, removed when the test program exits.
struct TemporaryHome {
    TemporaryHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-home-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the string in place. If it fails, path stays empty, no
        // variable is set and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        path = pattern;
        ::setenv("HOME", path.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (path / "cache").c_str(), 1);
    }
    ~TemporaryHome() {
        std::error_code ignored;
        // The emptiness check keeps a failed creation from calling remove_all on an empty path.
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& UseTemporaryUserFolders() {
    static const TemporaryHome home;
    return home.path;
}

}  // namespace vesk::test
