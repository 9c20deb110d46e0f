// Where the glyphs of a string go: a measuring pass for the widest line, then one quad per
// printable byte, lines 0.6 of a glyph height apart, with a shimmer of at most one pixel. The
// drawing itself is DrawString's; this part is pure so its geometry can be checked exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text/screen_font.h"
#include "text/screen_vertex.h"
#include "text/text_batch.h"

namespace vesk::text {

struct StringPlacement {
    float x = 0;  // fraction of the viewport width: the block's centre, or its left edge
    float y = 0;  // fraction of the viewport height: the top of the first line
    float z = 0;
    float charWidth = 0;  // fractions of the viewport height
    float charHeight = 0;
    float spacing = 0;  // extra advance per glyph, × viewport width × charWidth
    std::uint32_t colour = 0;
    bool leftAligned = false;
};

// Bytes below 32 are never drawn; bytes are signed, so 128 to 255 count as below 32 too.
inline bool IsDrawnByte(unsigned char c) {
    return c >= 32 && c < 128;
}

// Calls emit(quad) for every glyph of the zero-terminated text in order, until a glyph would
// reach below the display's height: that glyph and everything after it are dropped. `time`
// (seconds) drives the shimmer. Nothing is emitted when the font has no cell height.
template <class Emit>
void LayOutString(const ScreenFont& font, const ScreenArea& area, const StringPlacement& p,
                  const char* text, float time, Emit&& emit) {
    const float W = area.width;
    const float H = area.height;
    const GlyphRect& space = Glyph(font, ' ');
    const float cellHeight = (space.bottom - space.top) * static_cast<float>(font.atlasHeight);
    if (!(cellHeight > 0.0f) || text == nullptr)
        return;
    const float k = 1.0f / cellHeight;
    const float atlasWidth = static_cast<float>(font.atlasWidth);
    const float atlasHeight = static_cast<float>(font.atlasHeight);
    const float advanceExtra = W * p.charWidth * p.spacing;

    // The pixel centres sit half a pixel in from the anchor.
    float penX = W * p.x - 0.5f;
    float penY = H * p.y - 0.5f;
    float lineStartX = penX;

    float width = 0;
    float widest = 0;
    for (const char* b = text; *b != '\0'; ++b) {
        const auto c = static_cast<unsigned char>(*b);
        if (c == '\n') {
            width = 0;
        } else if (IsDrawnByte(c)) {
            const GlyphRect& g = Glyph(font, c);
            width += (g.right - g.left) * atlasWidth * H * p.charWidth * k + advanceExtra;
            widest = std::max(widest, width);
        }
    }
    // The block is centred as a whole on its widest line; every line starts at the same x.
    if (!p.leftAligned) {
        penX -= widest / 2;
        lineStartX = penX;
    }

    for (const char* b = text; *b != '\0'; ++b) {
        const auto c = static_cast<unsigned char>(*b);
        if (c == '\n') {
            penX = lineStartX;
            penY += 0.6f * H * p.charHeight;
            continue;
        }
        if (!IsDrawnByte(c))
            continue;
        const GlyphRect& g = Glyph(font, c);
        const float w = (g.right - g.left) * atlasWidth * H * p.charWidth * k;
        const float h = (g.bottom - g.top) * atlasHeight * H * p.charHeight * k;
        const float bottomY = penY + h;
        if (bottomY > area.displayHeight)
            return;
        const float shimmer = static_cast<float>(
            std::sin(static_cast<double>(penY) + static_cast<double>(penX) + time));
        const float left = penX + shimmer;
        const float right = left + w;
        auto vertex = [&](float x, float y, float u, float v) {
            return ScreenVertex{x, y, p.z, 1.0f, p.colour, u, v};
        };
        // Triangles (bottom-left, top-left, bottom-right) and (top-right, bottom-right, top-left).
        emit(GlyphQuad{
            vertex(left, bottomY, g.left, g.bottom), vertex(left, penY, g.left, g.top),
            vertex(right, bottomY, g.right, g.bottom), vertex(right, penY, g.right, g.top),
            vertex(right, bottomY, g.right, g.bottom), vertex(left, penY, g.left, g.top)});
        penX += w + advanceExtra;
    }
}

}  // namespace vesk::text
