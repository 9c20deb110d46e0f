// The capture window steps the virtual clock through its schedule while the real process path
// runs, writes only the frames marked for writing, and ends the show through the quit message.
#include "tools/capture/capture_window.h"

#include <gtest/gtest.h>

#include "app/process.h"
#include "show/show_thread.h"
#include "tests/support/user_folders.h"
#include "text/screen_font.h"

namespace vesk::capture {
namespace {

// The start-up may install the show's font: into a temporary home, not the user's. Its glyphs
// come from the embedded bytes, as in every capture.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();
const bool EmbeddedFont = text::UseShowFontSource(text::ShowFontSource::EmbeddedBytes);

struct Written {
    std::size_t index;
    std::uint32_t centre;
};

std::vector<Written> Capture(std::vector<ScheduledFrame> schedule, int* exitCode) {
    platform::VirtualClock clock(0.0);
    std::vector<Written> written;
    auto sink = [&](const platform::FrameView& frame, const ScheduledFrame& scheduled) {
        written.push_back({static_cast<std::size_t>(scheduled.number),
                           frame.At(frame.width / 2, frame.height / 2) & 0xFFFFFF});
        return true;
    };
    app::ShowSignals signals;
    app::ProcessEnvironment environment;
    environment.runSetup = [](platform::DisplaySystem*, app::ShowSettings& settings) {
        settings.width = 40;
        settings.height = 30;
        return true;
    };
    environment.openWindow = [&](const platform::WindowOptions& options) {
        return std::unique_ptr<platform::ShowWindow>(std::make_unique<CaptureWindow>(
            options.width, options.height, clock, ListedFrames(schedule), sink, 5));
    };
    environment.showThread = [](app::Display& display, const app::ShowSettings& settings,
                                app::ShowSignals& shared, platform::Clock& processClock) {
        show::ShowContext context{&display, &settings, &shared, &processClock};
        show::ShowThread(context);
    };
    environment.clock = &clock;
    environment.signals = &signals;
    *exitCode = app::RunProcess(environment);
    return written;
}

TEST(CaptureWindow, WritesTheScheduledFramesAtTheirTimes) {
    int code = 0;
    auto written = Capture(
        {{0.0, true, {}, 0}, {10.0, false, {}, 0}, {25.5, true, {}, 2}, {30.0, true, {}, 3}},
        &code);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].index, 0u);
    EXPECT_EQ(written[0].centre, show::TitleClearColour);
    EXPECT_EQ(written[1].index, 2u);
    EXPECT_EQ(written[1].centre, show::TitleClearColour);
    EXPECT_EQ(written[2].index, 3u);
    EXPECT_NE(written[2].centre, show::TitleClearColour);  // a part frame, drawn over black
}

TEST(CaptureWindow, AScheduleStartingLaterSkipsTheFirstLoopFrame) {
    int code = 0;
    auto written = Capture({{40.0, true, {}}}, &code);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].centre, show::TitleClearColour);
}

}  // namespace
}  // namespace vesk::capture
