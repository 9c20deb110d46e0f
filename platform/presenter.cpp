/*
 * Keeps a packed copy of each presented frame and a frame count under one mutex, so a test thread
 * can read them while the drawing thread presents.
 */
#include "platform/presenter.h"

namespace vesk::platform {

void MemoryPresenter::Present(const FrameView& frame) {
    std::lock_guard lock(mutex_);
    width_ = frame.width;
    height_ = frame.height;
    pixels_.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // At skips the source pitch; rows are packed at frame.width, e.g. pitch 1024, width
            // 640 stores 640 pixels per row.
            pixels_[static_cast<std::size_t>(y) * frame.width + x] = frame.At(x, y);
        }
    }
    ++frameCount_;
}

int MemoryPresenter::FrameCount() const {
    std::lock_guard lock(mutex_);
    return frameCount_;
}

std::vector<std::uint32_t> MemoryPresenter::LastFrame(int* width, int* height) const {
    std::lock_guard lock(mutex_);
    if (width)
        *width = width_;
    if (height)
        *height = height_;
    return pixels_;
}

}  // namespace vesk::platform
