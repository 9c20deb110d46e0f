#include "text/screen_font.h"

#include <atomic>
#include <cstring>
#include <string>

#include "data/embedded.h"
#include "text/install_font.h"

namespace vesk::text {

namespace {

constexpr const char* ShowFaceName = "As seen on TV";

std::atomic<ShowFontSource> ChosenSource{ShowFontSource::InstalledFile};
std::atomic<bool> ShowFontMade{false};

void Keep(ScreenFont& font, const char* face, std::uint32_t points, std::uint32_t style) {
    std::strncpy(font.faceName, face, sizeof font.faceName - 1);
    font.pointSize = points;
    font.styleBits = style;
}

ScreenFont MakeShowFont() {
    ShowFontMade = true;
    if (ChosenSource == ShowFontSource::EmbeddedBytes) {
        return ScreenFont(data::FindEmbedded(std::string("font/") + FontFileName), ShowFaceName,
                          16, StyleBold);
    }
    return ScreenFont(ShowFaceName, 16, StyleBold);
}

}  // namespace

ScreenFont::ScreenFont(const char* face, std::uint32_t points, std::uint32_t style) {
    InstallFont();
    Keep(*this, face, points, style);
}

ScreenFont::ScreenFont(std::span<const std::uint8_t> file, const char* face, std::uint32_t points,
                       std::uint32_t style)
    : faceFile(file) {
    Keep(*this, face, points, style);
}

ScreenFont& ShowFont() {
    static ScreenFont font = MakeShowFont();
    return font;
}

bool UseShowFontSource(ShowFontSource source) {
    if (ShowFontMade)
        return ChosenSource == source;
    ChosenSource = source;
    return true;
}

}  // namespace vesk::text
