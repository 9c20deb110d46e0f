// The show's loading frames build every program its title, parts and flash draw with: on
// OpenGL, no frame after loading builds one (each would stop the picture while it builds).
#include <gtest/gtest.h>

#include "app/frame.h"
#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "platform/desktop/egl_surface.h"
#include "platform/gfx/gl_backend.h"
#include "platform/presenter.h"
#include "show/show_run.h"
#include "text/glyph_atlas.h"
#include "text/screen_font.h"

namespace vesk::show {
namespace {

TEST(ShowRehearsal, NoProgramIsBuiltAfterTheLoadingFrames) {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 48;
    auto surface = platform::CreateOffscreenGlSurface();
    gfx::GlCounts counts;
    std::string reason;
    auto backend =
        gfx::MakeGlBackend(gfx::BackBufferOf(parameters), *surface, &reason, {.counts = &counts});
    if (!backend)
        GTEST_SKIP() << "no OpenGL here: " << reason;
    platform::MemoryPresenter presenter;
    app::Display display;
    display.device = new gfx::Device(parameters, &presenter, 4096, std::move(backend));
    gfx::Device& device = *display.device;
    // As the process prepares the show: its textures, its font and its first states.
    assets::BuildCosineTable();
    assets::ParseArchive(assets::ShowArchive, data::FindEmbedded("archive.bin"));
    assets::BuildTextureTable(assets::ShowTextures, assets::ShowArchive, device);
    text::UseShowFontSource(text::ShowFontSource::EmbeddedBytes);
    text::BuildGlyphAtlas(text::ShowFont(), device);
    app::SetMaterialFromColour(device, 0x101010);
    device.SetRenderState(gfx::RenderState::NormalizeNormals, 1);

    platform::VirtualClock clock;
    app::ShowSettings settings;
    settings.width = 64;
    settings.height = 48;
    app::ShowSignals signals;
    ShowContext context{&display, &settings, &signals, &clock, &text::ShowFont()};
    {
        ShowRun run(context);
        while (!Loaded(run))
            ShowRunStep(run);
        const std::uint64_t loaded = counts.programsBuilt;
        EXPECT_GT(loaded, 3u);
        // The title, the first part frames, and the first flash at 60 frames a second.
        std::vector<double> times = {0.0, 5.0, 10.0, 25.5};
        for (double t = 25.5 + 1.0 / 60.0; t < 33.0; t += 1.0 / 60.0)
            times.push_back(t);
        for (double t : times) {
            clock.Set(t);
            ShowRunStep(run);
            ASSERT_EQ(counts.programsBuilt, loaded) << "a program built at ShowTime " << t;
        }
        EXPECT_GE(run.parts.flashCount, 1) << "the run reached a flash";
    }
    text::ReleaseGlyphAtlas(text::ShowFont());
    assets::ReleaseTextureTable(assets::ShowTextures);
    display.device->Release();
}

}  // namespace
}  // namespace vesk::show
