#include "tools/capture/show_capture.h"

#include <cstdlib>
#include <memory>

#include "app/process.h"
#include "music/music_player.h"
#include "music/virtual_output.h"
#include "platform/desktop/egl_surface.h"
#include "platform/virtual_wave_output.h"
#include "show/show_thread.h"
#include "text/screen_font.h"

namespace vesk::capture {

bool RunShowCapture(const ShowCaptureRun& run) {
    // By default the glyphs must not depend on the user's fonts folder, nor the capture write
    // into it.
    if (!show::BeginRepeatableShow(run.installedFont ? text::ShowFontSource::InstalledFile
                                                     : text::ShowFontSource::EmbeddedBytes)) {
        return false;
    }

    platform::VirtualClock clock(0.0);
    // The window is gone when the process path returns: its outcome is kept here.
    bool scheduleDone = false;
    bool sinkFailed = false;
    FrameSource schedule = [&] {
        auto next = run.schedule();
        scheduleDone = !next;
        return next;
    };
    FrameSink sink = [&](const platform::FrameView& frame, const ScheduledFrame& scheduled) {
        sinkFailed = !run.sink(frame, scheduled);
        return !sinkFailed;
    };
    app::ProcessEnvironment environment;
    environment.runSetup = [&](platform::DisplaySystem*, app::ShowSettings& settings) {
        settings.width = run.width;
        settings.height = run.height;
        settings.fullscreen = false;
        settings.waitForRetrace = false;
        settings.backgroundMode = false;
        return true;
    };
    environment.openWindow = [&](const platform::WindowOptions& options) {
        auto window = std::make_unique<CaptureWindow>(
            options.width, options.height, clock, schedule, sink,
            app::StartupPresents + app::LoadingFrameCount, run.drawCost);
        if (run.openGl)
            window->UseGlSurface(platform::CreateOffscreenGlSurface());
        return std::unique_ptr<platform::ShowWindow>(std::move(window));
    };
    // The parts read the music position: it follows the clock, so they see the same on every run.
    platform::VirtualWaveOutput soundCard;
    const music::MusicDevices music = music::FollowingMusicDevices(soundCard);
    environment.showThread = show::ShowThreadPlaying(&music);
    environment.clock = &clock;
    app::ShowSignals signals;  // a run's own, so that one process can capture more than once
    environment.signals = &signals;

    const int code = app::RunProcess(environment);
    return code == 1 && scheduleDone && !sinkFailed;
}

}  // namespace vesk::capture
