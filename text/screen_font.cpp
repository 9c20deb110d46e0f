#include "text/screen_font.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/embedded.h"
#include "platform/clock.h"
#include "platform/glyph_rasteriser.h"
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

constexpr std::uint32_t ShowPoints = 16;

ScreenFont MakeShowFont() {
    ShowFontMade = true;
    const std::span<const std::uint8_t> embedded =
        data::FindEmbedded(std::string("font/") + FontFileName);
    if (ChosenSource == ShowFontSource::EmbeddedBytes) {
        return ScreenFont(embedded, ShowFaceName, ShowPoints, StyleBold);
    }
    ScreenFont font(ShowFaceName, ShowPoints, StyleBold);
    // Whatever the fonts folder and fontconfig's set-up hold, the text is drawn in our face:
    // when the face found under its name is not our file, from the bytes we carry.
    const int pixelHeight = static_cast<int>(ShowPoints) * platform::ScreenDotsPerInch / 72;
    std::filesystem::path found;
    if (!FaceFileHolds(ShowFaceName, pixelHeight, true, false, embedded, &found)) {
        font.faceFile = embedded;
        std::fprintf(stderr,
                     "vesk2002: the font \"%s\" found is %s, not the show's own; drawing text "
                     "from the built-in copy\n",
                     ShowFaceName, found.empty() ? "none" : found.c_str());
    }
    return font;
}

}  // namespace

ScreenFont::ScreenFont(const char* face, std::uint32_t points, std::uint32_t style) {
    // The pause after a first install is real time: the text renderer's moment to take it in.
    platform::SteadyClock clock;
    InstallFont(clock);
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
