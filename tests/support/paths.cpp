#include "tests/support/paths.h"

#include <cstdlib>

namespace vesk::test {

std::filesystem::path BuildDir() {
    const char* dir = std::getenv("VESK_BUILD_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("build");
}

std::filesystem::path ScratchDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("vesk-test-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace vesk::test
