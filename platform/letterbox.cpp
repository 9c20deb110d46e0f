/*
 * Fits a frame into a window at the frame's aspect ratio, centred, copies it in with
 * nearest-neighbour scaling and blacks out the bars around it. Letterbox computes the placement.
 * CopyScaled writes only inside that placement and ClearBars only outside it, so the two can run
 * in either order.
 */
#include "platform/letterbox.h"

#include <algorithm>
#include <cstring>

namespace vesk::platform {

namespace {

// Steps by pitchBytes, not width, because window rows may be padded.
std::uint32_t* Row(const WindowPixels& window, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(window.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * window.pitchBytes);
}

// The source pixel whose centre is nearest the centre of destination pixel `d` of `to`.
int Nearest(int d, int from, int to) {
    // Example: from 3 to 2 gives d=0 → 3/4 = 0 and d=1 → 9/4 = 2. The result stays below `from`,
    // and the 64-bit product keeps it from overflowing.
    return static_cast<int>((static_cast<std::int64_t>(2 * d + 1) * from) / (2 * to));
}

}  // namespace

Placement Letterbox(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    const std::int64_t w = frameWidth, h = frameHeight;
    Placement p;
    // Cross products pick the limiting side without division. For example, a 320×200 frame in an
    // 800×600 window gives 160000 ≤ 192000, so the width is 800, the height (160000+160)/320 = 500
    // and y = 50.
    if (static_cast<std::int64_t>(windowWidth) * h <= static_cast<std::int64_t>(windowHeight) * w) {
        p.width = windowWidth;
        p.height = static_cast<int>((windowWidth * h + w / 2) / w);
    } else {
        p.height = windowHeight;
        p.width = static_cast<int>((windowHeight * w + h / 2) / h);
    }
    // Keeps at least one pixel for extreme ratios.
    p.width = std::clamp(p.width, 1, windowWidth);
    p.height = std::clamp(p.height, 1, windowHeight);
    p.x = (windowWidth - p.width) / 2;
    p.y = (windowHeight - p.height) / 2;
    return p;
}

void CopyScaled(const FrameView& frame, const Placement& placement, const WindowPixels& window,
                std::vector<int>& columns) {
    if (placement.width <= 0 || placement.height <= 0)
        return;
    // At equal width whole rows are memcpy'd. Otherwise the caller's `columns` vector holds the
    // source column for each destination column, reused between calls.
    const bool sameWidth = placement.width == frame.width;
    if (!sameWidth) {
        columns.resize(static_cast<std::size_t>(placement.width));
        for (int x = 0; x < placement.width; ++x)
            columns[static_cast<std::size_t>(x)] = Nearest(x, frame.width, placement.width);
    }
    for (int y = 0; y < placement.height; ++y) {
        const int sourceY =
            placement.height == frame.height ? y : Nearest(y, frame.height, placement.height);
        const std::uint32_t* source =
            frame.pixels + static_cast<std::size_t>(sourceY) * frame.pitchPixels;
        std::uint32_t* target = Row(window, placement.y + y) + placement.x;
        if (sameWidth) {
            std::memcpy(target, source, static_cast<std::size_t>(frame.width) * 4);
        } else {
            for (int x = 0; x < placement.width; ++x)
                target[x] = source[columns[static_cast<std::size_t>(x)]];
        }
    }
}

void ClearBars(const Placement& placement, const WindowPixels& window) {
    for (int y = 0; y < window.height; ++y) {
        std::uint32_t* row = Row(window, y);
        if (y < placement.y || y >= placement.y + placement.height) {
            std::fill(row, row + window.width, 0u);
            continue;
        }
        std::fill(row, row + placement.x, 0u);
        std::fill(row + placement.x + placement.width, row + window.width, 0u);
    }
}

}  // namespace vesk::platform
