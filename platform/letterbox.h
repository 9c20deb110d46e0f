// A frame shown in a window of another shape: as large as fits, centred, its aspect kept, black
// bars around it; scaled with the nearest pixel, as the window showed frames before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/presenter.h"

namespace vesk::platform {

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a frame of frameWidth × frameHeight lands in a window of windowWidth × windowHeight.
Placement Letterbox(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

// 32-bit pixels of a window, rows `pitchBytes` apart.
struct WindowPixels {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitchBytes = 0;
};

// Copies `frame` scaled onto `placement` of the window; `columns` is scratch kept by the caller.
void CopyScaled(const FrameView& frame, const Placement& placement, const WindowPixels& window,
                std::vector<int>& columns);

// Paints the window black outside `placement`.
void ClearBars(const Placement& placement, const WindowPixels& window);

}  // namespace vesk::platform
