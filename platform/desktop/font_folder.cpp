#include "platform/font_folder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace vesk::platform {

namespace {

// An environment variable as an absolute path; empty when unset, empty or relative (a relative
// base directory is invalid and ignored).
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path{};
}

}  // namespace

std::filesystem::path UserFontFolder() {
    std::filesystem::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
        const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty())
            return {};
        data = home / ".local" / "share";
    }
    return data / "fonts";
}

bool RegisterFontFile(const std::filesystem::path& file) {
    if (!FcInit())
        return false;
    const auto* name = reinterpret_cast<const FcChar8*>(file.c_str());
    return FcConfigAppFontAddFile(nullptr, name) == FcTrue;
}

}  // namespace vesk::platform
