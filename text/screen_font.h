// ScreenFont: the one display font of the show, its glyph atlas (every printable ASCII
// character rendered once into a 16-bit texture), the vertex buffer text is drawn from, and the
// two state blocks that save the caller's state and set the text state.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx/device.h"

namespace vesk::text {

// A glyph's cell in the atlas, as fractions of the atlas width (left, right) and height.
struct GlyphRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

constexpr std::uint32_t StyleBold = 1;  // weight 700, else 400
constexpr std::uint32_t StyleItalic = 2;

constexpr int FirstGlyph = 32;
constexpr int GlyphCount = 96;                         // codes 32 to 127; 127 stays all zero
constexpr std::uint32_t TextVertexBufferBytes = 8400;  // 300 vertices, 100 triangles

struct ScreenFont {
    // Installs the show's font file first (see InstallFont), then keeps the face, size and
    // style; the atlas, buffer and state blocks start absent.
    ScreenFont(const char* face, std::uint32_t points, std::uint32_t style);
    // A font drawn from a font file in memory (which must outlive it): nothing is installed and
    // the face is not looked up by name, so the glyphs do not depend on the machine's fonts.
    ScreenFont(std::span<const std::uint8_t> file, const char* face, std::uint32_t points,
               std::uint32_t style);

    char faceName[80] = {};
    std::span<const std::uint8_t> faceFile;  // empty: the face is found by its name
    std::uint32_t pointSize = 0;
    std::uint32_t styleBits = 0;
    gfx::Texture* atlas = nullptr;  // one level, A4R4G4B4
    gfx::VertexBuffer* textVertexBuffer = nullptr;
    std::uint32_t atlasWidth = 0;  // texels; the atlas is square
    std::uint32_t atlasHeight = 0;
    float atlasScale = 1.0f;  // < 1 when the device could not take the chosen size
    std::array<GlyphRect, GlyphCount> glyphs{};
    gfx::StateBlockHandle savedState = 0;
    gfx::StateBlockHandle textState = 0;
    gfx::Device* device = nullptr;  // the device the atlas was built on; null when released
};

// The glyph of character code c (32 to 127).
inline const GlyphRect& Glyph(const ScreenFont& font, unsigned char c) {
    return font.glyphs[c - FirstGlyph];
}

// The font the show draws all its text with: "As seen on TV", 16 points, bold. Made (and the
// font file installed) on the first call, which the process makes before the setup window.
ScreenFont& ShowFont();

// Where ShowFont's glyphs come from: the show installs the embedded file into the user's fonts
// folder and finds it by name; an offline capture reads the embedded bytes directly, so it
// writes nothing into the user's home and its frames do not depend on what the fonts folder
// holds. Takes effect only before the first ShowFont call; false when that has happened.
enum class ShowFontSource { InstalledFile, EmbeddedBytes };
bool UseShowFontSource(ShowFontSource source);

}  // namespace vesk::text
