// ShowTime is the millisecond clock × 0.001 minus its value just before the music starts, taken
// once per frame; every layer of a frame sees that one value, so the show looks the same at
// any frame rate.
#include "show/show_run.h"

#include <cstdlib>
#include <span>

#include "app/frame.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "music/virtual_output.h"
#include "platform/kept_rand.h"
#include "render/show_meshes.h"
#include "show/tag_flash.h"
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

void RehearseShow(ShowRun& run);

void DrawLoadingFrame(ShowRun& run, int step) {
    app::Display& display = *run.context.display;
    app::BeginFrame(display, 0);
    switch (step) {
        case 0:
            DrawLoadingLine(run.context, run.area, "generating mesh...");
            break;
        case 1:
            RehearseShow(run);
            DrawLoadingLine(run.context, run.area, "* generated mesh\noptimizing mesh..");
            break;
        default:
            DrawLoadingLine(run.context, run.area, "* generated mesh\n* optimized mesh");
            break;
    }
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

// Every program the show draws with is built while it loads rather than in the frame that first
// needs it (the first part frame, the first flash), which would stop the picture for a moment:
// the title, the first part frames and a flash of each tag are drawn once as a rehearsal, which
// leaves the device, the parts' state and rand()'s sequence as they were. The order follows
// the show's, since each layer's states carry over into the next. A driver may keep only so
// much of the code it builds for states and drop what was used longest ago (llvmpipe does), so
// the opening is rehearsed once more at the end: what the show draws first is then what the
// driver saw last (on llvmpipe the flashes' states, rehearsed before it, still stay built).
void RehearseShow(ShowRun& run) {
    gfx::Device& device = *run.context.display->device;
    const PartScene scene = ShowPartScene(run.context, run.area, run.viewport);
    const platform::KeptRandSequence keep;
    const double first = TitleEnd + 1.0 / 60.0;
    // The title's last frame and the first two part frames, which see the states the title
    // leaves; returns the parts' state they leave.
    auto opening = [&] {
        DrawTitleSequence(device, run.context.font, *run.context.clock, run.area, TitleEnd,
                          run.titleTexts);
        PartState parts = run.parts;
        for (double t : {first, first + 1.0 / 60.0})
            PartSequencer(scene, parts, TextPages(), t, 1, 0);
        return parts;
    };
    device.Rehearse([&] {
        PartState parts = opening();
        for (int tag = 0; tag < FlashTagCount; ++tag) {
            DrawTagFlash(scene, first - PartTimeOffset, tag);
            PartSequencer(scene, parts, TextPages(), first, 1, 0);
        }
    });
    device.Rehearse([&] { opening(); });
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

bool BeginRepeatableShow(text::ShowFontSource fonts) {
    if (!text::UseShowFontSource(fonts))
        return false;
    std::srand(1);
    return true;
}

ShowRun::ShowRun(ShowContext& showContext) : context(showContext) {
    const music::MusicDevices devices =
        context.music != nullptr ? *context.music : music::FollowingMusicDevices(quietOutput);
    const std::span<const std::uint8_t> module = data::FindEmbedded("music.xm");
    player =
        std::make_unique<music::MusicPlayer>(module.data(), module.size(), *context.clock, devices);
    viewport = ReadViewport(*context.display->device);
    area = ShowScreenArea(viewport, *context.settings);
    titleTexts = ShowTitleTexts();
}

StepDrawn ShowRunStep(ShowRun& run) {
    platform::Clock& clock = *run.context.clock;
    if (!Loaded(run)) {
        if (run.loadingStep == 0)
            render::BuildShowMeshes(*run.context.display->device);
        DrawLoadingFrame(run, run.loadingStep++);
        if (Loaded(run)) {
            run.partScene = ShowPartScene(run.context, run.area, run.viewport);
            run.start = clock.Seconds();
            run.player->Start();
        }
        return StepDrawn::LoadingFrame;
    }
    app::Display& display = *run.context.display;
    const double t = clock.Seconds() - run.start;
    app::BeginFrame(display, t <= TitleEnd ? TitleClearColour : 0x000000u);
    if (t <= TitleEnd) {
        DrawTitleSequence(*display.device, run.context.font, clock, run.area, t, run.titleTexts);
    } else {
        // The parts follow the block being heard.
        const music::MusicPosition position = run.player->MusicPosition();
        PartSequencer(run.partScene, run.parts, TextPages(), t, position.row, position.orderIndex);
    }
    app::EndFrame(display);
    return StepDrawn::ShowFrame;
}

}  // namespace vesk::show
