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

void DrawLoadingFrames(app::Display& display) {
    app::BeginFrame(display, 0);
    render::BuildShowMeshes(*display.device);
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    app::EndFrame(display);

    app::BeginFrame(display, 0);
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
    DrawLoadingFrames(display);

    const double start = clock.Seconds();
    player->Start();

    while (signals.quitRequested.load(std::memory_order_acquire) == 0) {
        if (sleepEachFrame) clock.SleepMilliseconds(1);
        const double t = clock.Seconds() - start;
        app::BeginFrame(display, t <= TitleEnd ? TitleClearColour : 0x000000u);
        if (t > TitleEnd) {
            // The parts follow the block being heard (the part sequencer takes t, row, order).
            [[maybe_unused]] const music::MusicPosition position = player->MusicPosition();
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
    const music::MusicDevices musicDevices = music::ProcessMusicDevices();
    ShowThread(context, &musicDevices);
}

}  // namespace vesk::show
