// A home of the test program's own, so no test writes into the user's fonts folder or caches.
#pragma once

#include <filesystem>

namespace vesk::test {

// Points HOME, XDG_DATA_HOME and XDG_CACHE_HOME at a fresh temporary folder for the rest of
// the process (the same folder on every call) and returns it.
const std::filesystem::path& UseTemporaryUserFolders();

}  // namespace vesk::test
