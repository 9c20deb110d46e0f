// vesk-capture show: the options are read and checked, the schedule made, the outputs opened
// and the sound written; then the show runs on its virtual clock and each written frame goes
// to the outputs, which are put in place together only when everything worked. A stop signal
// ends the run at the next frame, as a failure.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "music/music_player.h"
#include "platform/desktop/stop_requests.h"
#include "tools/capture/capture_progress.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/show_options.h"
#include "tools/capture/show_outputs.h"

namespace vesk::capture {

namespace {

// The sound frame (44100 a second) heard at the start of a span's frame n.
std::uint64_t SoundFrame(std::int64_t n, int fps) {
    return (static_cast<std::uint64_t>(n) * music::OutputRate +
            static_cast<std::uint64_t>(fps) / 2) /
           static_cast<std::uint64_t>(fps);
}

}  // namespace

int RunShowMode(int argc, char** argv) {
    ShowOptions options;
    if (const auto code = ExitBeforeRun(ParseShowOptions(argc, argv, options), ShowHelp))
        return *code;
    FrameSchedule schedule = ShowSchedule(options);

    ShowOutputs outputs(options);
    if (!outputs.Open())
        return RunFailure("show", outputs.Failure());
    if (options.span && !outputs.WriteSound(SoundFrame(schedule.SpanFirst(), options.fps),
                                            SoundFrame(schedule.SpanLast() + 1, options.fps))) {
        return RunFailure("show", outputs.Failure());
    }

    CaptureProgress progress(schedule.FramesToDraw(), schedule.FramesToWrite());
    FrameCost cost;
    ShowCaptureRun run;
    run.width = options.width;
    run.height = options.height;
    run.openGl = options.openGl;
    run.installedFont = options.installedFont;
    run.schedule = [&]() -> std::optional<ScheduledFrame> {
        if (platform::StopRequested())
            return std::nullopt;
        auto next = schedule.Next();
        if (next)
            progress.Scheduled(*next);
        return next;
    };
    run.sink = [&](const platform::FrameView& frame, const ScheduledFrame& scheduled) {
        return outputs.WriteFrame(frame, scheduled);
    };
    run.drawCost = [&](double seconds) { cost.Add(seconds); };
    const bool complete = RunShowCapture(run) && !platform::StopRequested();
    progress.Finish(complete);
    if (!complete) {
        const std::string why =
            outputs.Failure().empty() ? "the capture did not complete" : outputs.Failure();
        return RunFailure("show", why);
    }
    // The list of moments is an output too: when it cannot be written, nothing is kept.
    for (const auto& path : outputs.MomentFiles())
        std::printf("%s\n", path.c_str());
    if (std::fflush(stdout) != 0)
        return RunFailure("show", CannotMessage("cannot write", "-", errno));
    if (!outputs.Commit())
        return RunFailure("show", outputs.Failure());
    if (options.span)
        cost.Report();
    return 0;
}

}  // namespace vesk::capture
