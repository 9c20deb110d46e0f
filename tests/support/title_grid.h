// Checking a frame of the title sequence against the colour grid's formula.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk::test {

struct GridCheck {
    int checked = 0;     // quads whose centre pixel was compared
    int mismatched = 0;  // of those, pixels that were not the quad's colour
};

// Compares the centre pixel of every grid quad at ShowTime t that no later quad can cover with
// the quad's colour (packed RGB pixels, rows from the top). Rows in [skipTop, skipBottom) are
// left out, for text drawn over the grid.
GridCheck CheckTitleGrid(const std::vector<std::uint32_t>& pixels, int width, int height, double t,
                         int skipTop = 0, int skipBottom = 0);

}  // namespace vesk::test
