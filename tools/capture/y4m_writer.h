// A YUV4MPEG2 stream (4:4:4, full-range BT.601 conversion) that video encoders read from a
// file or a pipe: one header, then one "FRAME" per picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/presenter.h"

namespace vesk::capture {

class Y4mWriter {
  public:
    // Writes to `out` (not closed here); the header goes out with the first frame.
    Y4mWriter(std::FILE* out, int width, int height, int framesPerSecond);

    bool WriteFrame(const platform::FrameView& frame);

  private:
    std::FILE* out_;
    int width_;
    int height_;
    int framesPerSecond_;
    bool headerWritten_ = false;
    std::vector<std::uint8_t> planes_;
};

}  // namespace vesk::capture
