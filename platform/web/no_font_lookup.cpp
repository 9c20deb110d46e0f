// The browser has no fonts folder and no font matcher: the show's text is drawn from the font
// bytes it carries (ShowFontSource::EmbeddedBytes), so a lookup by name finds nothing and
// nothing is installed.
#include "platform/font_folder.h"
#include "platform/font_match.h"

namespace vesk::platform {

bool MatchFace(const std::string&, int, bool, bool, MatchedFace&) {
    return false;
}

std::filesystem::path UserFontFolder() {
    return {};
}

bool RegisterFontFile(const std::filesystem::path&) {
    return false;
}

}  // namespace vesk::platform
