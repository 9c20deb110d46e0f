// The show's loading frames build every program its title, parts and flash draw with: on
// OpenGL, no frame after loading builds one (each would stop the picture while it builds).
// A driver that keeps only so much of the code it builds for states still has the first part
// frames' states when the show reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/frame.h"
#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "platform/desktop/egl_surface.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/draw_state.h"
#include "platform/gfx/gl_backend.h"
#include "platform/gfx/gl_program_key.h"
#include "platform/presenter.h"
#include "show/show_run.h"
#include "text/glyph_atlas.h"
#include "text/screen_font.h"

namespace vesk::show {
namespace {

// What a driver builds code for: the program and the fixed-function state around it.
struct BuiltState {
    gfx::GlProgramKey program;
    gfx::PixelOps ops;
    gfx::CullMode cull = gfx::CullMode::None;

    friend bool operator==(const BuiltState& a, const BuiltState& b) {
        const gfx::PixelOps& x = a.ops;
        const gfx::PixelOps& y = b.ops;
        // The alpha reference is a uniform, not code.
        return a.program == b.program && a.cull == b.cull && x.specular == y.specular &&
               x.alphaTest == y.alphaTest && x.alphaFunc == y.alphaFunc &&
               x.depthTest == y.depthTest && x.depthWrite == y.depthWrite &&
               x.depthFunc == y.depthFunc && x.blend == y.blend && x.sourceBlend == y.sourceBlend &&
               x.destBlend == y.destBlend && x.flat == y.flat && x.wireframe == y.wireframe;
    }
};

// A backend that only notes the state of every draw it is shown or announced, in order.
class StateLog : public gfx::Backend {
  public:
    struct Entry {
        BuiltState state;
        bool announced = false;  // during a rehearsal
    };
    explicit StateLog(std::vector<Entry>& log) : log_(log) {}
    gfx::BackendKind Kind() const override { return gfx::BackendKind::OpenGl; }
    std::string Name() const override { return "state log"; }
    void Clear(const gfx::Viewport&, std::uint32_t, std::uint32_t, float) override {}
    void Draw(const gfx::DeviceState& state, const gfx::DrawCall&) override { Note(state, false); }
    void Present(platform::Presenter*, std::mutex&) override {}
    void ReadBackBuffer(std::uint32_t*) override {}
    bool Prepares() const override { return true; }
    void Prepare(const gfx::DeviceState& state, const gfx::DrawCall&) override {
        Note(state, true);
    }

  private:
    void Note(const gfx::DeviceState& state, bool announced) {
        const gfx::DrawState draw = gfx::DecodeDrawState(state, true);
        log_.push_back({{gfx::MakeGlProgramKey(state, draw), draw, draw.cull}, announced});
    }
    std::vector<Entry>& log_;
};

// Whether `state` is among `states`.
bool Holds(const std::vector<BuiltState>& states, const BuiltState& state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The show's process on a 64 x 48 device drawing with `backend`, prepared as the process
// prepares the show: its textures, its font and its first states.
class PreparedShow {
  public:
    explicit PreparedShow(std::unique_ptr<gfx::Backend> backend) {
        display_.device = new gfx::Device(Parameters(), &presenter_, 4096, std::move(backend));
        gfx::Device& device = *display_.device;
        assets::BuildCosineTable();
        assets::ParseArchive(assets::ShowArchive, data::FindEmbedded("archive.bin"));
        assets::BuildTextureTable(assets::ShowTextures, assets::ShowArchive, device);
        text::UseShowFontSource(text::ShowFontSource::EmbeddedBytes);
        text::BuildGlyphAtlas(text::ShowFont(), device);
        app::SetMaterialFromColour(device, 0x101010);
        device.SetRenderState(gfx::RenderState::NormalizeNormals, 1);
        settings_.width = 64;
        settings_.height = 48;
    }
    ~PreparedShow() {
        text::ReleaseGlyphAtlas(text::ShowFont());
        assets::ReleaseTextureTable(assets::ShowTextures);
        display_.device->Release();
    }
    PreparedShow(const PreparedShow&) = delete;
    PreparedShow& operator=(const PreparedShow&) = delete;

    ShowContext Context() { return {&display_, &settings_, &signals_, &clock, &text::ShowFont()}; }
    static gfx::PresentParameters Parameters() {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 48;
        return parameters;
    }

    platform::VirtualClock clock;

  private:
    platform::MemoryPresenter presenter_;
    app::Display display_;
    app::ShowSettings settings_;
    app::ShowSignals signals_;
};

TEST(ShowRehearsal, ADriverKeepingOnlyTheStatesUsedLastStillHasTheFirstPartFramesStates) {
    std::vector<StateLog::Entry> log;
    std::size_t opening = 0;  // where the title's last frame begins in the log
    {
        PreparedShow show(std::make_unique<StateLog>(log));
        ShowContext context = show.Context();
        ShowRun run(context);
        while (!Loaded(run))
            ShowRunStep(run);
        show.clock.Set(5.0);
        ShowRunStep(run);
        show.clock.Set(TitleEnd);
        opening = log.size();
        ShowRunStep(run);
        for (double t : {TitleEnd + 1.0 / 60.0, TitleEnd + 2.0 / 60.0}) {
            show.clock.Set(t);
            ShowRunStep(run);
        }
    }

    // The states the title's end and the first part frames draw with; a driver that keeps
    // that many, dropping the one used longest ago, plays the log.
    std::vector<BuiltState> needed;
    for (std::size_t i = opening; i < log.size(); ++i) {
        if (!Holds(needed, log[i].state))
            needed.push_back(log[i].state);
    }
    std::vector<BuiltState> announced;
    for (const StateLog::Entry& entry : log) {
        if (entry.announced && !Holds(announced, entry.state))
            announced.push_back(entry.state);
    }
    ASSERT_GT(announced.size(), needed.size()) << "the rehearsal holds more than the opening";
    std::vector<BuiltState> kept;  // the most recently used last
    for (std::size_t i = 0; i < log.size(); ++i) {
        const BuiltState& state = log[i].state;
        auto at = std::find(kept.begin(), kept.end(), state);
        if (at != kept.end()) {
            kept.erase(at);
        } else {
            EXPECT_LT(i, opening) << "draw " << i - opening << " of the opening builds its state";
            if (kept.size() == needed.size())
                kept.erase(kept.begin());
        }
        kept.push_back(state);
    }
}

TEST(ShowRehearsal, NoProgramIsBuiltAfterTheLoadingFrames) {
    auto surface = platform::CreateOffscreenGlSurface();
    gfx::GlCounts counts;
    std::string reason;
    auto backend = gfx::MakeGlBackend(gfx::BackBufferOf(PreparedShow::Parameters()), *surface,
                                      &reason, {.counts = &counts});
    if (!backend)
        GTEST_SKIP() << "no OpenGL here: " << reason;
    PreparedShow show(std::move(backend));
    ShowContext context = show.Context();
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
        show.clock.Set(t);
        ShowRunStep(run);
        ASSERT_EQ(counts.programsBuilt, loaded) << "a program built at ShowTime " << t;
    }
    EXPECT_GE(run.parts.flashCount, 1) << "the run reached a flash";
}

}  // namespace
}  // namespace vesk::show
