// Where a finished frame goes: the show window (through the main thread), a capture file, or
// memory in a test. The device calls Present with its back buffer at the end of every frame.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace vesk::platform {

// A read-only view of a back buffer: X8R8G8B8 pixels (blue in the low byte), rows from the top.
struct FrameView {
    int width = 0;
    int height = 0;
    int pitchPixels = 0;  // pixels from one row to the next
    const std::uint32_t* pixels = nullptr;

    std::uint32_t At(int x, int y) const { return pixels[y * pitchPixels + x]; }
};

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Called on the drawing thread; the view is valid only during the call.
    virtual void Present(const FrameView& frame) = 0;
};

// Keeps a copy of the last frame and counts the frames presented (tests).
class MemoryPresenter : public Presenter {
  public:
    void Present(const FrameView& frame) override;

    int FrameCount() const;
    // A copy of the last presented frame as tightly packed pixels (empty before the first).
    std::vector<std::uint32_t> LastFrame(int* width = nullptr, int* height = nullptr) const;

  private:
    mutable std::mutex mutex_;
    int frameCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace vesk::platform
