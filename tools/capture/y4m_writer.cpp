/*
 * Converts each 0xRRGGBB pixel to three full-size Y, U and V planes in one reused buffer, then
 * writes a "FRAME" line and the planes. The stream header goes out once, before the first frame.
 */
#include "tools/capture/y4m_writer.h"

#include <algorithm>

namespace vesk::capture {

Y4mWriter::Y4mWriter(std::FILE* out, int width, int height, int framesPerSecond)
    : out_(out), width_(width), height_(height), framesPerSecond_(framesPerSecond) {
    // 4:4:4 means every plane is width × height, one byte per pixel.
    planes_.resize(static_cast<std::size_t>(width) * height * 3);
}

bool Y4mWriter::WriteFrame(const platform::FrameView& frame) {
    // A frame of any other size is refused, since the header already fixes the size.
    if (frame.width != width_ || frame.height != height_)
        return false;
    if (!headerWritten_) {
        if (std::fprintf(out_, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C444 XCOLORRANGE=FULL\n", width_,
                         height_, framesPerSecond_) < 0) {
            return false;
        }
        headerWritten_ = true;
    }
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    std::uint8_t* yPlane = planes_.data();
    std::uint8_t* uPlane = yPlane + pixels;
    std::uint8_t* vPlane = uPlane + pixels;
    auto clamp = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = frame.At(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF);
            const int g = static_cast<int>((p >> 8) & 0xFF);
            const int b = static_cast<int>(p & 0xFF);
            const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            // Full-range BT.601 in 16.16 fixed point, rounded.
            yPlane[i] = clamp((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
            uPlane[i] = clamp(((-11059 * r - 21709 * g + 32768 * b + 32768) >> 16) + 128);
            vPlane[i] = clamp(((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 128);
        }
    }
    if (std::fputs("FRAME\n", out_) < 0)
        return false;
    return std::fwrite(planes_.data(), 1, planes_.size(), out_) == planes_.size();
}

}  // namespace vesk::capture
