// ShowTime is the millisecond clock × 0.001 minus its value just before the music starts, taken
// once per frame; every layer of a frame sees that one value, so the show looks the same at
// any frame rate.
#include "show/show_thread.h"

#include <memory>
#include <span>

#include "app/frame.h"
#include "data/embedded.h"
#include "music/music_player.h"
#include "platform/virtual_wave_output.h"
#include "render/show_meshes.h"
#include "show/title_sequence.h"
#include "text/draw_string.h"

namespace vesk::show {

namespace {

void ReadViewport(gfx::Device& device) {
    gfx::Viewport viewport{};
    device.GetViewport(&viewport);
    app::ShowViewport kept;
    kept.width = static_cast<int>(viewport.width);
    kept.height = static_cast<int>(viewport.height);
    kept.aspect = static_cast<float>(kept.height) / static_cast<float>(kept.width);
    app::KeepViewport(kept);
    device.SetViewport(viewport);
}

// Where screen-space drawing lands: the kept viewport, cut off at the display mode's height.
text::ScreenArea ShowScreenArea(const app::ShowSettings& settings) {
    return {static_cast<float>(app::ViewportWidth()), static_cast<float>(app::ViewportHeight()),
            static_cast<float>(settings.height)};
}

void DrawLoadingLine(text::ScreenFont* font, const text::ScreenArea& area, const char* line) {
    if (font == nullptr) return;
    text::DrawString(*font, area, 0.5f, 0.0f, 1.0f, 0.075f, 0.075f, 0.0f, 0xFFFFFFFF, line, false);
}

void DrawLoadingFrames(app::Display& display, text::ScreenFont* font,
                       const text::ScreenArea& area) {
    app::BeginFrame(display, 0);
    render::BuildShowMeshes(*display.device);
    DrawLoadingLine(font, area, "generating mesh...");
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    DrawLoadingLine(font, area, "* generated mesh\noptimizing mesh..");
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    DrawLoadingLine(font, area, "* generated mesh\n* optimized mesh");
    app::EndFrame(display);
}

}  // namespace

void ShowThread(ShowContext& context, const music::MusicDevices* musicDevices) {
    app::Display& display = *context.display;
    platform::Clock& clock = *context.clock;
    app::ShowSignals& signals = *context.signals;
    const bool sleepEachFrame = display.windowed && context.settings->backgroundMode;

    platform::VirtualWaveOutput quietOutput;
    music::MusicDevices devices;
    if (musicDevices != nullptr) {
        devices = *musicDevices;
    } else {
        devices.waveOutput = &quietOutput;
        devices.pump = music::AudioPump::FollowClock;
        devices.startWaitSeconds = 0.0;
    }
    if (devices.clock == nullptr) {
        devices.clock = &clock;  // the music's clock is the show's
    }
    const std::span<const std::uint8_t> module = data::FindEmbedded("music.xm");
    auto player = std::make_unique<music::MusicPlayer>(module.data(), module.size(), devices);

    ReadViewport(*display.device);
    const text::ScreenArea area = ShowScreenArea(*context.settings);
    const TitleTexts titleTexts = ShowTitleTexts();
    DrawLoadingFrames(display, context.font, area);

    const double start = clock.Seconds();
    player->Start();

    while (signals.quitRequested.load(std::memory_order_acquire) == 0) {
        if (sleepEachFrame) clock.SleepMilliseconds(1);
        const double t = clock.Seconds() - start;
        app::BeginFrame(display, t <= TitleEnd ? TitleClearColour : 0x000000u);
        if (t > TitleEnd) {
            // The parts follow the block being heard (the part sequencer takes t, row, order).
            [[maybe_unused]] const music::MusicPosition position = player->MusicPosition();
        } else {
            DrawTitleSequence(*display.device, context.font, area, t, titleTexts);
        }
        app::EndFrame(display);
    }

    signals.showFinished.store(1, std::memory_order_release);
    player.reset();  // stops the audio thread and the wave output
}

void RunShowThread(app::Display& display, const app::ShowSettings& settings,
                   app::ShowSignals& signals) {
    ShowContext context;
    context.display = &display;
    context.settings = &settings;
    context.signals = &signals;
    context.clock = &platform::ProcessClock();
    context.font = &text::ShowFont();
    const music::MusicDevices musicDevices = music::ProcessMusicDevices();
    ShowThread(context, &musicDevices);
}

}  // namespace vesk::show
