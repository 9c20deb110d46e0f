/*
 * Rebuilds the title grid's quads from TitleGridQuad, stepping u and v by 0.1 from -1 towards 1.
 * It then samples the frame at each quad's centre and counts the eligible pixels whose low 24 bits
 * differ from the quad's colour.
 */
#include "tests/support/title_grid.h"

#include <cmath>

#include "show/title_sequence.h"

namespace vesk::test {

GridCheck CheckTitleGrid(const std::vector<std::uint32_t>& pixels, int width, int height, double t,
                         int skipTop, int skipBottom) {
    std::vector<show::GridQuad> quads;
    for (float v = -1.0f; v < 1.0f; v += 0.1f) {
        for (float u = -1.0f; u < 1.0f; u += 0.1f)
            quads.push_back(show::TitleGridQuad(u, v, t));
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    GridCheck result;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const show::GridQuad& q = quads[i];
        // Quad coordinates are fractions of the frame, so the centre is scaled and floored; for
        // example x0 0.25 and x1 0.35 on a 640-wide frame give pixel 192.
        const int x = static_cast<int>(std::floor((q.x0 + q.x1) / 2 * w));
        const int y = static_cast<int>(std::floor((q.y0 + q.y1) / 2 * h));
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        // With the default skipTop = skipBottom = 0 no row satisfies this, so nothing is skipped.
        if (y >= skipTop && y < skipBottom)
            continue;
        // Pixel centres well inside the quad, away from any edge rule.
        if (!(x > q.x0 * w + 0.5f && x < q.x1 * w - 0.5f && y > q.y0 * h + 0.5f &&
              y < q.y1 * h - 0.5f)) {
            continue;
        }
        bool hidden = false;
        // Later quads can cover earlier ones, so a centre within one pixel of any later quad's
        // bounds is left out rather than compared against a colour that may have been overwritten.
        for (std::size_t j = i + 1; j < quads.size() && !hidden; ++j) {
            const show::GridQuad& later = quads[j];
            hidden = x >= later.x0 * w - 1 && x <= later.x1 * w + 1 && y >= later.y0 * h - 1 &&
                     y <= later.y1 * h + 1;
        }
        if (hidden)
            continue;
        ++result.checked;
        // Pixels are indexed row by row from the top, and only the low 24 bits are compared, so
        // the top byte of either value never causes a mismatch.
        if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) != (q.colour & 0xFFFFFF)) {
            ++result.mismatched;
        }
    }
    return result;
}

}  // namespace vesk::test
