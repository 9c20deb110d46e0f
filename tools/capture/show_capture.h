// The show as vesk-capture runs it: the real start-up and show thread on a virtual clock that a
// capture window steps through a schedule, the music on a virtual sound card that follows the
// clock, the font read from the embedded bytes, and the C library's random numbers as a fresh
// process has them, so every run gives the same frames.
#pragma once

#include "tools/capture/capture_window.h"

namespace vesk::capture {

struct ShowCaptureRun {
    int width = 640;
    int height = 480;
    FrameSource schedule;
    FrameSink sink;
    DrawCostSink drawCost;       // optional
    bool openGl = false;         // draw with OpenGL in an offscreen context
    bool installedFont = false;  // install and look up the font as the show does
};

// True when every scheduled frame was drawn and the sink took every written one.
bool RunShowCapture(const ShowCaptureRun& run);

}  // namespace vesk::capture
