// The glyph atlas of a ScreenFont: the printable ASCII characters rendered once, white with
// their coverage as alpha, into one 16-bit texture, with each character's cell, the text
// vertex buffer and the two state blocks of text drawing.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "text/screen_font.h"

namespace vesk::text {

// 1024 texels above 40 points, 512 above 20, else 256.
std::uint32_t AtlasSizeForPoints(std::uint32_t points);

// The text renderer's rounding of a × b / c (to the nearest, halves away from zero).
int MulDiv(int a, int b, int c);

// Builds everything on the device. Ok, else the failing device call's result, or Fail when no
// face can be had. What was made before a failure stays for ReleaseGlyphAtlas.
gfx::Result BuildGlyphAtlas(ScreenFont& font, gfx::Device& device);

// Releases the vertex buffer, the state blocks and the atlas, and clears them.
void ReleaseGlyphAtlas(ScreenFont& font);

}  // namespace vesk::text
