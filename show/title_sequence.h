// The title sequence of the first 25.5 seconds: a field of 20 × 20 coloured quads that sways
// with the time, under the title line and, from 3 s and 7 s on, the party's dates and place and
// its web address, each line fading in and out on a sine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/gfx/device.h"
#include "text/screen_font.h"
#include "text/screen_vertex.h"

namespace vesk::show {

inline constexpr const char* TitleLine = "Vesk Party two thousand and two";

struct TitleTexts {
    std::string title = TitleLine;
    std::string caption;  // two lines: the dates, then "  " and the city and country
    std::string address;  // one line: the web address
};

// The texts the show carries (the caption and address pages).
TitleTexts ShowTitleTexts();

// One quad of the colour grid, in fractions of the viewport.
struct GridQuad {
    float x0, y0, x1, y1;
    std::uint32_t colour;
};

// The quad drawn for grid position (u, v) at time t (seconds of ShowTime).
GridQuad TitleGridQuad(float u, float v, double t);

// Draws the whole title sequence for ShowTime t: the grid with the device's current states,
// then the lines with the font (none when font is null), shimmering on the clock.
void DrawTitleSequence(gfx::Device& device, text::ScreenFont* font, platform::Clock& clock,
                       const text::ScreenArea& area, double t, const TitleTexts& texts);

}  // namespace vesk::show
