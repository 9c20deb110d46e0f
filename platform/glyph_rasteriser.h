// Our stand-in for the system text renderer the glyph atlas is drawn with: fontconfig finds a
// face by family name, weight and slant (substituting another when the family is unknown), or
// a font file held in memory gives it; FreeType measures and draws single characters,
// anti-aliased, white on black.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vesk::platform {

// The screen's vertical resolution that point sizes are converted with (dots per inch).
constexpr int ScreenDotsPerInch = 96;

// A character's cell: its advance and the font's cell height (ascent + descent), in pixels.
struct GlyphExtent {
    int width = 0;
    int height = 0;
};

// A 32-bit top-down bitmap (0x00RRGGBB) the glyphs are drawn into; grey where covered.
struct GlyphCanvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width × height, rows from the top

    GlyphCanvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class GlyphRasteriser {
  public:
    // A face for the family at the given character (em) height in pixels, weight 700 when bold
    // else 400. Emboldened or slanted by FreeType when the matched face lacks the weight or
    // slant and fontconfig asks for it. Null when no face can be matched or loaded.
    static std::unique_ptr<GlyphRasteriser> Create(const std::string& family, int pixelHeight,
                                                   bool bold, bool italic);
    // The first face of a font file held in memory (the bytes are copied), emboldened or
    // slanted as fontconfig's synthetic rules would when the face lacks the weight or slant, so
    // it draws exactly as the same file found by Create. Nothing on the machine is read or
    // written. Null when the bytes are not a scalable font.
    static std::unique_ptr<GlyphRasteriser> CreateFromMemory(std::span<const std::uint8_t> fontFile,
                                                             int pixelHeight, bool bold,
                                                             bool italic);
    // The file Create would open for the family (empty when fontconfig matches nothing).
    static std::string MatchedFile(const std::string& family, int pixelHeight, bool bold,
                                   bool italic);
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    // The family fontconfig chose (the requested one, or its substitute); from memory, the
    // face's own family name.
    const std::string& MatchedFamily() const;

    // The cell of one character: its advance and the cell height every character shares.
    GlyphExtent Measure(unsigned char c);

    // Draws one character with its cell's top-left corner at (x, y): the cell is filled black,
    // then the glyph is laid over it in white by its coverage. Clipped to the canvas.
    void Draw(GlyphCanvas& canvas, int x, int y, unsigned char c);

    struct Impl;

  private:
    explicit GlyphRasteriser(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::platform
