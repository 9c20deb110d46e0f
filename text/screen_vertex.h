// The pre-transformed vertex of all screen-space drawing (text and flat quads), and the area
// it is placed in.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

namespace vesk::text {

// 28 bytes, device vertex format 0x144: pixel position, depth, rhw (always 1), colour, uv.
struct ScreenVertex {
    float x, y;  // pixels from the viewport's top-left corner
    float z;
    float rhw;
    std::uint32_t colour;  // packed ARGB
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr std::uint32_t ScreenVertexFormat = gfx::VertexFormatScreen;

// Where screen-space positions land: fractions of the viewport width and height become pixels,
// and text reaching below the display mode's height is cut off.
struct ScreenArea {
    float width = 0;  // the viewport, pixels
    float height = 0;
    float displayHeight = 0;  // the chosen display mode's height, pixels
};

}  // namespace vesk::text
