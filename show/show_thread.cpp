// ShowTime is the millisecond clock × 0.001 minus its value just before the music starts, taken
// once per frame; every layer of a frame sees that one value, so the show looks the same at
// any frame rate.
#include "show/show_thread.h"

#include <memory>
#include <span>

#include "app/frame.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "music/music_player.h"
#include "platform/virtual_wave_output.h"
#include "render/show_meshes.h"
#include "show/part_sequencer.h"
#include "show/title_sequence.h"
#include "text/draw_string.h"

namespace vesk::show {

namespace {

// Where screen-space drawing lands: the viewport, cut off at the display mode's height.
text::ScreenArea ShowScreenArea(const ShowViewport& viewport, const app::ShowSettings& settings) {
    return {static_cast<float>(viewport.width), static_cast<float>(viewport.height),
            static_cast<float>(settings.height)};
}

void DrawLoadingLine(const ShowContext& context, const text::ScreenArea& area, const char* line) {
    if (context.font == nullptr)
        return;
    text::DrawString(*context.font, area, *context.clock, 0.5f, 0.0f, 1.0f, 0.075f, 0.075f, 0.0f,
                     0xFFFFFFFF, line, false);
}

void DrawLoadingFrames(const ShowContext& context, const text::ScreenArea& area) {
    app::Display& display = *context.display;
    app::BeginFrame(display, 0);
    render::BuildShowMeshes(*display.device);
    DrawLoadingLine(context, area, "generating mesh...");
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    DrawLoadingLine(context, area, "* generated mesh\noptimizing mesh..");
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    DrawLoadingLine(context, area, "* generated mesh\n* optimized mesh");
    app::EndFrame(display);
}

// The part layers draw with the process's meshes, camera and textures.
PartScene ShowPartScene(const ShowContext& context, const text::ScreenArea& area,
                        const ShowViewport& viewport) {
    PartScene scene;
    scene.device = context.display->device;
    scene.font = context.font;
    scene.clock = context.clock;
    scene.area = area;
    scene.textures = &assets::ShowTextures;
    scene.tube = &render::TubeMesh;
    scene.torus = &render::TorusMesh;
    scene.floor = &render::FloorMesh;
    scene.camera = render::ShowCamera.get();
    scene.viewportAspect = viewport.aspect;
    return scene;
}

}  // namespace

ShowViewport ReadViewport(gfx::Device& device) {
    gfx::Viewport viewport{};
    device.GetViewport(&viewport);
    ShowViewport read;
    read.width = static_cast<int>(viewport.width);
    read.height = static_cast<int>(viewport.height);
    read.aspect = static_cast<float>(read.height) / static_cast<float>(read.width);
    device.SetViewport(viewport);
    return read;
}

void ShowThread(ShowContext& context) {
    app::Display& display = *context.display;
    platform::Clock& clock = *context.clock;
    app::ShowSignals& signals = *context.signals;
    const bool sleepEachFrame = display.windowed && context.settings->backgroundMode;

    platform::VirtualWaveOutput quietOutput;
    music::MusicDevices devices;
    if (context.music != nullptr) {
        devices = *context.music;
    } else {
        devices.waveOutput = &quietOutput;
        devices.pump = music::AudioPump::FollowClock;
        devices.startWaitSeconds = 0.0;
    }
    const std::span<const std::uint8_t> module = data::FindEmbedded("music.xm");
    auto player =
        std::make_unique<music::MusicPlayer>(module.data(), module.size(), clock, devices);

    const ShowViewport viewport = ReadViewport(*display.device);
    const text::ScreenArea area = ShowScreenArea(viewport, *context.settings);
    const TitleTexts titleTexts = ShowTitleTexts();
    DrawLoadingFrames(context, area);
    const PartScene partScene = ShowPartScene(context, area, viewport);
    const PageTexts& pages = TextPages();
    PartState parts;  // the show's one instance, kept for the whole show

    const double start = clock.Seconds();
    player->Start();

    while (signals.quitRequested.load(std::memory_order_acquire) == 0) {
        if (sleepEachFrame)
            clock.SleepMilliseconds(1);
        const double t = clock.Seconds() - start;
        app::BeginFrame(display, t <= TitleEnd ? TitleClearColour : 0x000000u);
        if (t <= TitleEnd) {
            DrawTitleSequence(*display.device, context.font, clock, area, t, titleTexts);
        } else {
            // The parts follow the block being heard.
            const music::MusicPosition position = player->MusicPosition();
            PartSequencer(partScene, parts, pages, t, position.row, position.orderIndex);
        }
        app::EndFrame(display);
    }

    signals.showFinished.store(1, std::memory_order_release);
    player.reset();  // stops the audio thread and the wave output
}

app::ShowThreadRoutine ShowThreadPlaying(const music::MusicDevices* music) {
    return [music](app::Display& display, const app::ShowSettings& settings,
                   app::ShowSignals& signals, platform::Clock& clock) {
        ShowContext context{&display, &settings, &signals, &clock, &text::ShowFont(), music};
        ShowThread(context);
    };
}

}  // namespace vesk::show
