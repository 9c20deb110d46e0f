#include "tests/support/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace vesk::test {

namespace {

// The scratch folders this process made, removed when it ends (not by a forked child, which
// ends through the same exit path while its parent still works in them).
struct MadeFolders {
    ~MadeFolders() {
        if (::getpid() != owner)
            return;
        for (const auto& folder : folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    pid_t owner = ::getpid();
    std::vector<std::filesystem::path> folders;
};

MadeFolders& Made() {
    static MadeFolders made;
    return made;
}

}  // namespace

std::filesystem::path BuildDir() {
    const char* dir = std::getenv("VESK_BUILD_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("build");
}

std::filesystem::path ScratchDir(const std::string& name) {
    // The process's own, so that two test runs on one machine (two checkouts) never share one.
    auto dir = std::filesystem::temp_directory_path() /
               ("vesk-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Made().folders.push_back(dir);
    return dir;
}

}  // namespace vesk::test
