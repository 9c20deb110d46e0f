// The command line of `vesk-capture show`: what to render (moments or a span), at what size,
// and where to; every value, combination and limit is checked here, before anything is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/frame_schedule.h"
#include "tools/capture/mode_options.h"
#include "tools/capture/wav_header.h"

namespace vesk::capture {

// The show's latest ShowTime also keeps a span's WAV below its 4 GiB size field.
static_assert(app::MaxShowSeconds <= MaxHeardSeconds);
// Pixels written in all (width × height × frames): about four hours of 1920 × 1080 at 30 frames/s.
constexpr double MaxWrittenPixels = 1e12;

struct ShowOptions {
    int width = 640;
    int height = 480;
    std::vector<double> at;  // moments; sorted after parsing (each once: a repeat is refused)
    bool span = false;
    double from = 0.0;
    double to = -1.0;
    int fps = 0;
    std::string outDir;
    std::string y4m;
    std::string wav;
    bool openGl = false;         // the software device is the bit-exact reference
    bool installedFont = false;  // the font as the show finds it, not the embedded bytes
};

extern const char* const ShowHelp;

// Reads the arguments after the mode's name. Usage errors are reported on standard error.
ParseOutcome ParseShowOptions(int argc, char** argv, ShowOptions& options);

// The frames the options ask for.
FrameSchedule ShowSchedule(const ShowOptions& options);

}  // namespace vesk::capture
