// Draws a frame need not run: those whose only effect is on colour, followed in the same frame
// by a draw that replaces the colour of every pixel (an opaque full-screen quad, as a picture
// flash begins with). Leaving them out changes no pixel, only the time.
#pragma once

#include <vector>

#include "platform/gfx/recorded_frame.h"

namespace vesk::gfx {

// Marks as hidden every draw before the last full cover of the `width` × `height` back buffer
// that writes no depth, and takes the colour out of the clears before it. `triangles` is the
// frame's set-up list the draws index; only the triangles of two-triangle draws are read, so
// those must be set up before, and a draw marked hidden must not be set up after.
void MarkHiddenDraws(std::vector<RecordedOp>& ops, const RasterTriangle* triangles, int width,
                     int height);

}  // namespace vesk::gfx
