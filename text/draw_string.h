// The two screen-space drawing operations: strings from the glyph atlas, additively blended,
// and flat quads drawn with whatever texture and states the caller has set.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/gfx/device.h"
#include "text/screen_font.h"
#include "text/screen_vertex.h"

namespace vesk::text {

// Draws the text with the font's atlas. x, y: fractions of the viewport (the block's centre,
// or its left edge when leftAligned; the top of the first line); charWidth, charHeight:
// fractions of the viewport height; spacing: extra advance per glyph. "\n" starts a new line.
// The clock's millisecond count drives the shimmer.
// The caller's states of the font's state blocks are restored; the vertex format and stream 0
// are left set to the text's. Draws nothing when the atlas was never built. Returns 0.
int DrawString(ScreenFont& font, const ScreenArea& area, platform::Clock& clock, float x, float y,
               float z, float charWidth, float charHeight, float spacing, std::uint32_t colour,
               const char* text, bool leftAligned);

// One rectangle from (x0, y0) to (x1, y1), fractions of the viewport, depth 0, texture
// coordinates 0 to 1; no half-pixel offset and no state of its own.
void DrawQuad(gfx::Device& device, const ScreenArea& area, float x0, float y0, float x1, float y1,
              std::uint32_t colour);

}  // namespace vesk::text
