/*
 * Reads the show mode's command line into ShowOptions and refuses combinations that cannot make a
 * capture, before any output is opened. Each option has a callback that parses its value and
 * returns an error text, or an empty text when the value is good. ParseOptions runs these
 * callbacks, and only when it returns Run does CheckCombination look at the options as a whole.
 * Several checks resolve the output paths and build the schedule with ShowSchedule, the same
 * function the run uses, so the frame counts and names checked are those the capture would write.
 */
#include "tools/capture/show_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/capture/output_target.h"
#include "tools/capture/show_outputs.h"

namespace vesk::capture {

// The sizes, time limits, frame rates and pixel limit stated here are the ones the parsers and
// CheckCombination below check.
const char* const ShowHelp =
    "usage: vesk-capture show --size WxH (--at T1,T2,... | --from T0 --to T1 --fps N)\n"
    "                         (--out DIR | --y4m FILE|-) [--wav FILE] [--device gl|software]\n"
    "                         [--font embedded|installed]\n"
    "\n"
    "Renders the show through its real start-up and show thread on a virtual clock, so every\n"
    "run gives the same pictures. The show is drawn as on a 60 Hz display: a frame every 1/60 s\n"
    "of ShowTime from the start, so the flashes the music starts begin on the same frame in every\n"
    "capture. A frame written for time T is the one on screen at T: the last drawn at or before "
    "it.\n"
    "\n"
    "  --at T1,T2,...  write the frames on screen at these ShowTimes (seconds), one PNG each,\n"
    "                  DIR/at_<S>.png, S the frame's own ShowTime (a multiple of 1/60 s, to the\n"
    "                  millisecond); two times on the same frame are refused. What a frame shows\n"
    "                  does not depend on the other times asked for\n"
    "  --from T0       first ShowTime of a span (default 0)\n"
    "  --to T1         last ShowTime of a span\n"
    "  --fps N         frames per second of a span, 1 to 60: its frame n is the one on screen at\n"
    "                  n / N seconds (exactly the frame drawn then when N divides 60)\n"
    "  --size WxH      the window's client size in pixels, 16 to 8192 each (default 640x480)\n"
    "  --out DIR       write PNG files; a span's are DIR/frame_000000.png, ... counted from 0 at\n"
    "                  T0. DIR and the folders above it are made when missing\n"
    "  --y4m FILE      write a YUV4MPEG2 video (\"-\": standard output), e.g.\n"
    "                  vesk-capture show --from 0 --to 60 --fps 30 --size 640x480 --y4m - |\n"
    "                      ffmpeg -i - -c:v libx264 -pix_fmt yuv420p show.mp4\n"
    "                  (yuv420p needs an even width and height)\n"
    "  --wav FILE      also write the sound heard over the span (WAV, 16-bit stereo, 44100 Hz):\n"
    "                  it starts at the first written frame and lasts as long as the frames;\n"
    "                  a file appears with the frames, when the capture is complete\n"
    "  --device D      software (default): the bit-exact reference device; gl: OpenGL in an\n"
    "                  offscreen context (EGL, no display needed), read back\n"
    "  --font F        embedded (default): text from the font the program carries, nothing\n"
    "                  written; installed: as the show does it, the font installed into the\n"
    "                  user's fonts folder and found by its name (the built-in copy when that\n"
    "                  fails or finds another face)\n"
    "\n"
    "Limits, checked before anything starts: times up to 20000 s, and at most 10^12 pixels\n"
    "written in all (width x height x frames). Drawing the show up to T takes 60 x T frames;\n"
    "standard error tells the progress and the time left, and a span ends with the frame cost:\n"
    "how long the show took to draw each written frame (median and worst), not counting writing.\n"
    "\n"
    "Files are written under temporary names and put in place together when the capture is\n"
    "complete, replacing files of the same names (a replaced file keeps its permissions); a\n"
    "link is followed (the file it leads to is written, also one not made yet, and the link\n"
    "stays). Standard output (\"-\" or a name for its file, such as /dev/stdout), a pipe or a\n"
    "device is written as the capture goes and never removed. A failed or interrupted run\n"
    "(Ctrl-C, SIGTERM, SIGHUP) exits with 1 and leaves every file as it was: what it made is\n"
    "removed, the folders it made too, and no file is replaced. A wrong command line exits with\n"
    "2; numbers are plain decimals (30, 2.5), and each option is given once.\n";

namespace {

namespace fs = std::filesystem;

bool ParseSize(const char* text, int& width, int& height) {
    // The first x or X splits the width from the height: "640x480" gives "640" and "480". A text
    // with no x is refused.
    const char* x = std::strpbrk(text, "xX");
    if (x == nullptr)
        return false;
    const std::string first(text, x);
    long w = 0;
    long h = 0;
    if (!ParseWhole(first.c_str(), w) || !ParseWhole(x + 1, h))
        return false;
    // Both values are checked while still long, before the casts, so the ints always hold 16 to
    // 8192.
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ParseSeconds(const std::string& text, double& value) {
    // Only the upper bound, app::MaxShowSeconds, is checked here; ParseDecimal decides which texts
    // count as numbers.
    return ParseDecimal(text.c_str(), value) && value <= app::MaxShowSeconds;
}

bool ParseTimes(const std::string& list, std::vector<double>& times) {
    std::size_t begin = 0;
    while (true) {
        // Splits on commas: "1.5,3" parses "1.5", then resumes after the comma at "3", and the
        // last piece runs to the end of the text. A bad piece stops the parse, with the times
        // before it already appended.
        const std::size_t comma = list.find(',', begin);
        double value = 0.0;
        if (!ParseSeconds(
                list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin),
                value)) {
            return false;
        }
        times.push_back(value);
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

// The 0 to 20000 in this message matches the range the help text gives.
std::string BadTime(const char* value) {
    return std::string("bad time '") + value + "' (seconds, 0 to 20000)";
}

// Why the moments cannot be written, or empty: two on one frame would be written twice under
// one name or as two copies of one picture.
std::string CheckMoments(std::vector<double> times) {
    // Sorting the copy lets each time be compared with its neighbour only; the caller's list keeps
    // its own order.
    std::sort(times.begin(), times.end());
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Exact duplicates get their own message before the same-frame check.
        if (times[i] == times[i - 1]) {
            char message[80];
            std::snprintf(message, sizeof message, "--at gives %g twice", times[i]);
            return message;
        }
        // Distinct times can still map to one drawn frame. The message names that frame's own
        // time, found back from its index with FrameTime.
        if (app::FrameOnScreen(times[i]) == app::FrameOnScreen(times[i - 1])) {
            char message[200];
            std::snprintf(message, sizeof message,
                          "--at %g and %g show the same frame, the one drawn at %.3f s (the show "
                          "draws 60 frames a second); give one of them",
                          times[i - 1], times[i], app::FrameTime(app::FrameOnScreen(times[i])));
            return message;
        }
    }
    return {};
}

// Why the sound cannot go where it is named, or empty: onto one of the span's frames, by its
// name in the frames' folder or through a name there that leads to the sound's file.
std::string SoundOnAFrame(const ShowOptions& options) {
    // The sound is resolved as the capture will resolve it, so a link given as --wav is compared
    // by the place it leads to.
    const OutputTarget sound = ResolveOutput(options.wav);
    const std::int64_t count = ShowSchedule(options).FramesToWrite();
    const fs::path folder(options.outDir);
    std::vector<std::string> names;
    const std::string ownName = fs::path(sound.place).filename().string();
    // The sound's own resolved name is a candidate when IsSpanFrameName accepts it for this span's
    // frame count: it could land on a frame file in the frames' folder.
    if (IsSpanFrameName(ownName, count))
        names.push_back(ownName);
    std::error_code code;
    // Names already in the frames' folder are candidates too, since one of them may be a link
    // leading to the sound's file. A folder that cannot be read, such as one not made yet, gives
    // no entries.
    for (auto it = fs::directory_iterator(folder, code); !code && it != fs::directory_iterator();
         it.increment(code)) {
        const std::string name = it->path().filename().string();
        if (IsSpanFrameName(name, count))
            names.push_back(name);
    }
    for (const std::string& name : names) {
        const std::string frame = (folder / name).string();
        // Each candidate frame is resolved and compared with SameOutput: by device and inode when
        // both exist, else by resolved place.
        if (SameOutput(sound, ResolveOutput(frame)))
            return "--wav names the same file as the frame '" + frame + "'";
    }
    return {};
}

// Why the options do not make a capture, or empty.
std::string CheckCombination(ShowOptions& options) {
    // Refused when both or neither are given: --at together with any of --from, --to or --fps, or
    // none of them at all.
    if (options.span == !options.at.empty()) {
        return "give either --at or a span (--from, --to, --fps)";
    }
    // fps stays 0 when --fps was not given, and --to defaults below any nonzero --from, so both
    // gaps are caught here.
    if (options.span && (options.fps == 0 || options.to < options.from)) {
        return "a span needs --fps and --to at or after --from";
    }
    // Equal emptiness means that both or neither of --out and --y4m were given.
    if (options.outDir.empty() == options.y4m.empty()) {
        return "give exactly one of --out DIR and --y4m FILE";
    }
    if (!options.y4m.empty() && !options.span)
        return "--y4m needs a span (--from, --to, --fps)";
    if (!options.wav.empty() && !options.span)
        return "--wav needs a span (--from, --to, --fps)";
    if (!options.wav.empty() && !options.y4m.empty()) {
        const OutputTarget video = ResolveOutput(options.y4m);
        const OutputTarget sound = ResolveOutput(options.wav);
        if (SameOutput(video, sound)) {
            using Kind = OutputTarget::Kind;
            // SameOutput always reports two standard-output targets as the same, so this case gets
            // its own message.
            return video.kind == Kind::StandardOutput && sound.kind == Kind::StandardOutput
                       ? "the video and the sound cannot both go to standard output"
                       : "--y4m and --wav name the same file";
        }
    }
    if (!options.wav.empty() && !options.outDir.empty()) {
        const std::string clash = SoundOnAFrame(options);
        if (!clash.empty())
            return clash;
    }
    if (!options.span) {
        // Sorted here so the sorted order stays in the options, and ShowSchedule then builds the
        // moments in time order.
        std::sort(options.at.begin(), options.at.end());
        const std::string clash = CheckMoments(options.at);
        if (!clash.empty())
            return clash;
    }
    // Computed in double to avoid overflow. At 8192 × 8192, a frame is 67,108,864 pixels, so
    // 14,902 frames already pass 10^12.
    const double pixels = static_cast<double>(options.width) * options.height *
                          static_cast<double>(ShowSchedule(options).FramesToWrite());
    if (pixels > MaxWrittenPixels) {
        char message[160];
        std::snprintf(
            message, sizeof message,
            "%.3g pixels to write: more than the limit of 10^12 (width x height x frames)", pixels);
        return message;
    }
    return {};
}

}  // namespace

ParseOutcome ParseShowOptions(int argc, char** argv, ShowOptions& options) {
    const OptionSpec specs[] = {
        {"--size",
         [&](const char* value) -> std::string {
             if (ParseSize(value, options.width, options.height))
                 return {};
             return std::string("bad size '") + value + "' (expected WxH, 16 to 8192 each)";
         }},
        {"--at",
         [&](const char* value) -> std::string {
             if (ParseTimes(value, options.at))
                 return {};
             return std::string("bad time list '") + value + "' (seconds, 0 to 20000 each)";
         }},
        {"--from",
         [&](const char* value) -> std::string {
             // Any of --from, --to or --fps marks the run as a span. The options that are missing
             // are then caught by CheckCombination.
             options.span = true;
             return ParseSeconds(value, options.from) ? std::string() : BadTime(value);
         }},
        {"--to",
         [&](const char* value) -> std::string {
             options.span = true;
             return ParseSeconds(value, options.to) ? std::string() : BadTime(value);
         }},
        {"--fps",
         [&](const char* value) -> std::string {
             options.span = true;
             long fps = 0;
             // The rate is refused below 1 or above the show's own drawing rate,
             // app::ShowFramesPerSecond.
             if (!ParseWhole(value, fps) || fps < 1 || fps > app::ShowFramesPerSecond) {
                 return std::string("bad frame rate '") + value +
                        "' (1 to 60: the show is drawn 60 times a second)";
             }
             options.fps = static_cast<int>(fps);
             return {};
         }},
        {"--out", [&](const char* value) { return (options.outDir = value, std::string()); }},
        {"--y4m", [&](const char* value) { return (options.y4m = value, std::string()); }},
        {"--wav", [&](const char* value) { return (options.wav = value, std::string()); }},
        {"--font",
         [&](const char* value) {
             // The flag is set before the value is checked. Any value other than embedded or
             // installed returns an error text.
             options.installedFont = std::string(value) == "installed";
             return options.installedFont || std::string(value) == "embedded"
                        ? std::string()
                        : "bad font '" + std::string(value) + "' (embedded or installed)";
         }},
        {"--device",
         [&](const char* value) {
             // Same pattern as --font: gl sets the flag, software leaves it false, and anything
             // else is refused.
             options.openGl = std::string(value) == "gl";
             return options.openGl || std::string(value) == "software"
                        ? std::string()
                        : "bad device '" + std::string(value) + "' (gl or software)";
         }},
    };
    // Help, a bad value, or an unknown option returns here before the combination checks run.
    const ParseOutcome outcome = ParseOptions("show", argc, argv, specs);
    if (outcome != ParseOutcome::Run)
        return outcome;
    // Runs only after every option has been read, because the checks need all the values together.
    const std::string refused = CheckCombination(options);
    if (!refused.empty()) {
        UsageError("show", refused);
        return ParseOutcome::Usage;
    }
    return ParseOutcome::Run;
}

FrameSchedule ShowSchedule(const ShowOptions& options) {
    // A span uses its from, to and fps. Otherwise each --at time becomes one moment, in the order
    // the options now hold.
    if (options.span)
        return FrameSchedule::Span(options.from, options.to, options.fps);
    std::vector<Moment> moments;
    for (double time : options.at)
        moments.push_back({time, {}});
    return FrameSchedule::Moments(std::move(moments));
}

}  // namespace vesk::capture
