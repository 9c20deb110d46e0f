// Where tests find the build products and a scratch folder of their own.
#pragma once

#include <filesystem>
#include <string>

namespace vesk::test {

// The build directory (VESK_BUILD_DIR, set by CTest; "build" when run by hand).
std::filesystem::path BuildDir();

// A fresh, empty temporary directory named after the running test and this process; removed
// when the process ends.
std::filesystem::path ScratchDir(const std::string& name);

}  // namespace vesk::test
