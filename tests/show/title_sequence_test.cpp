// The loading screen and the title sequence on a real device: the grid's colours and places by
// its formula, the title lines while they fade, and the loading lines.
#include "show/title_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/frame.h"
#include "platform/presenter.h"
#include "show/show_thread.h"
#include "tests/support/title_grid.h"
#include "tests/support/user_folders.h"
#include "text/draw_string.h"
#include "text/glyph_atlas.h"

namespace vesk::show {
namespace {

// Fonts made here install their file into a temporary home, not the user's.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

constexpr int Width = 640;
constexpr int Height = 480;
const text::ScreenArea Area{Width, Height, Height};

struct Frame {
    explicit Frame(bool withFont) : font("As seen on TV", 16, text::StyleBold) {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = Width;
        parameters.backBufferHeight = Height;
        device = new gfx::Device(parameters, nullptr);
        if (withFont) {
            EXPECT_EQ(text::BuildGlyphAtlas(font, *device), gfx::Result::Ok);
        }
    }
    ~Frame() {
        text::ReleaseGlyphAtlas(font);
        device->Release();
    }
    std::vector<std::uint32_t> Draw(double t) {
        device->BeginScene();
        device->Clear(gfx::ClearTarget | gfx::ClearDepth, TitleClearColour, 1.0f, 0);
        DrawTitleSequence(*device, &font, clock, Area, t, ShowTitleTexts());
        device->EndScene();
        std::vector<std::uint32_t> pixels(Width * Height);
        device->ReadBackBuffer(pixels.data());
        for (auto& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    gfx::Device* device;
    text::ScreenFont font;
    platform::VirtualClock clock;
};

TEST(TitleGrid, QuadsFollowTheColourFormula) {
    struct Case {
        float u, v;
        double t;
        float x0, y0, x1, y1;
        std::uint32_t colour;
    };
    // a = |sin(u·v + t)|, b = |cos(u + v + t)|, c = 2 − u + v.
    const Case cases[] = {
        // a = 0.94898, b = 0.41615, c = 2: red 67, green 40, blue 27.
        {0.5f, 0.5f, 1.0, 0.474492f, 0.208073f, 0.569390f, 0.249688f, 0xFF43281B},
        // a = 0, b = 1, c = 2: a quad of no width, red 60, green 40, blue 20.
        {0.0f, 0.0f, 0.0, 0.0f, 0.0f, 0.0f, 0.1f, 0xFF3C2814},
        // a = |sin(1.99)| = 0.91341, b = |cos(2.79)| = 0.93883, c = 3.9: red 115, green 78,
        // blue 37.
        {-1.0f, 0.9f, 2.89, -0.913413f, 0.844943f, -0.822072f, 0.938825f, 0xFF734E25},
    };
    for (const Case& c : cases) {
        const GridQuad q = TitleGridQuad(c.u, c.v, c.t);
        EXPECT_NEAR(q.x0, c.x0, 1e-5) << c.u << "," << c.v;
        EXPECT_NEAR(q.y0, c.y0, 1e-5) << c.u << "," << c.v;
        EXPECT_NEAR(q.x1, c.x1, 1e-5) << c.u << "," << c.v;
        EXPECT_NEAR(q.y1, c.y1, 1e-5) << c.u << "," << c.v;
        EXPECT_EQ(q.colour, c.colour) << std::hex << q.colour;
    }
}

TEST(TitleSequence, TheGridMatchesItsFormulaOnScreen) {
    Frame frame(false);
    for (double t : {1.0, 10.0, 24.0}) {
        const test::GridCheck check = test::CheckTitleGrid(frame.Draw(t), Width, Height, t);
        EXPECT_GT(check.checked, 10) << "t " << t;
        EXPECT_EQ(check.mismatched, 0) << "t " << t;
    }
}

// Pixels that differ between two frames, in rows [top, bottom).
int Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                int top = 0, int bottom = Height) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < Width; ++x)
            count += a[y * Width + x] != b[y * Width + x];
    }
    return count;
}

TEST(TitleSequence, TheLinesShowWhileTheyFadeAndAreGoneAfter) {
    Frame grid(false);  // no atlas: the grid alone
    Frame titled(true);
    // At 10 s the title (rows from 0.3 of the height), the caption (0.4) and the address (0.6)
    // are lit; nothing is drawn above the title.
    const auto plain = grid.Draw(10.0);
    const auto text = titled.Draw(10.0);
    EXPECT_EQ(Differences(plain, text, 0, 140), 0);
    EXPECT_GT(Differences(plain, text, 143, 180), 500);
    EXPECT_GT(Differences(plain, text, 191, 260), 500);
    EXPECT_GT(Differences(plain, text, 287, 340), 200);
    // At 24 s every line has faded out: the frame is the grid's.
    EXPECT_EQ(Differences(grid.Draw(24.0), titled.Draw(24.0)), 0);
    // Before 3 s only the title line is drawn.
    EXPECT_EQ(Differences(grid.Draw(2.9), titled.Draw(2.9), 185, Height), 0);
}

// Keeps every frame.
class FrameRecorder final : public platform::Presenter {
  public:
    void Present(const platform::FrameView& frame) override {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x)
                pixels[y * frame.width + x] = frame.At(x, y);
        }
        frames.push_back(std::move(pixels));
        if (frames.size() == 3 && signals)
            signals->quitRequested.store(1);
    }
    std::vector<std::vector<std::uint32_t>> frames;
    app::ShowSignals* signals = nullptr;
};

// The lowest row with light in it, or -1.
int LowestLitRow(const std::vector<std::uint32_t>& pixels) {
    for (int y = Height - 1; y >= 0; --y) {
        for (int x = 0; x < Width; ++x) {
            if (pixels[y * Width + x] & 0xFFFFFF)
                return y;
        }
    }
    return -1;
}

TEST(LoadingScreen, OneLineThenTwoLinesAtTheTop) {
    FrameRecorder recorder;
    app::ShowSignals signals;
    recorder.signals = &signals;
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = Width;
    parameters.backBufferHeight = Height;
    app::Display display;
    display.device = new gfx::Device(parameters, &recorder);
    app::ShowSettings settings;
    text::ScreenFont font("As seen on TV", 16, text::StyleBold);
    ASSERT_EQ(text::BuildGlyphAtlas(font, *display.device), gfx::Result::Ok);
    platform::VirtualClock clock;

    ShowContext context{&display, &settings, &signals, &clock, &font};
    ShowThread(context);

    ASSERT_GE(recorder.frames.size(), 3u);
    // 36-pixel glyphs from the top; the second line starts 21.6 pixels lower.
    const int first = LowestLitRow(recorder.frames[0]);
    EXPECT_GT(first, 10);
    EXPECT_LE(first, 36);
    EXPECT_GT(LowestLitRow(recorder.frames[1]), 40);
    EXPECT_LE(LowestLitRow(recorder.frames[1]), 58);
    EXPECT_NEAR(LowestLitRow(recorder.frames[2]), LowestLitRow(recorder.frames[1]), 2);
    text::ReleaseGlyphAtlas(font);
    display.device->Release();
}

}  // namespace
}  // namespace vesk::show
