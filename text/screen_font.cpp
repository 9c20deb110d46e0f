#include "text/screen_font.h"

#include <cstring>

#include "text/install_font.h"

namespace vesk::text {

ScreenFont::ScreenFont(const char* face, std::uint32_t points, std::uint32_t style) {
    InstallFont();
    std::strncpy(faceName, face, sizeof faceName - 1);
    pointSize = points;
    styleBits = style;
}

ScreenFont& ShowFont() {
    static ScreenFont font("As seen on TV", 16, StyleBold);
    return font;
}

}  // namespace vesk::text
