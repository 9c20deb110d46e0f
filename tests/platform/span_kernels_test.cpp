// The wide span kernels (four and eight pixels) against the one-pixel path: random triangles
// and states the kernels take, shaded span by span both ways over the same background, must
// agree on every pixel and depth.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/kernel_set.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/span_shading.h"

namespace vesk::gfx {
namespace {

constexpr int Width = 61, Height = 23;  // an odd width puts span ends in every lane

// A byte, half the time one of the edge values where rounding, saturation and the alpha
// test's comparisons turn.
std::uint32_t RandomByte(std::mt19937& random) {
    constexpr std::uint32_t edges[] = {0, 1, 2, 127, 128, 254, 255};
    return random() % 2 ? random() % 256 : edges[random() % 7];
}

std::uint32_t RandomColour(std::mt19937& random) {
    return RandomByte(random) << 24 | RandomByte(random) << 16 | RandomByte(random) << 8 |
           RandomByte(random);
}

// A power-of-two texture with a full chain of random levels (they need not be reductions).
struct RandomTexture {
    std::vector<std::vector<std::uint32_t>> levels;
    Sampler sampler;

    RandomTexture(std::mt19937& random, int width, int height) {
        for (int w = width, h = height;; w = std::max(w / 2, 1), h = std::max(h / 2, 1)) {
            auto& level = levels.emplace_back(static_cast<std::size_t>(w * h));
            for (auto& texel : level)
                texel = RandomColour(random);
            SamplerLevel& l = sampler.levels[sampler.levelCount++];
            l = {level.data(),
                 w,
                 h,
                 std::countr_zero(static_cast<unsigned>(w)),
                 static_cast<float>(w),
                 static_cast<float>(h)};
            if (w == 1 && h == 1)
                break;
        }
    }
};

template <class T>
T Pick(std::mt19937& random, std::initializer_list<T> choices) {
    return choices.begin()[random() % choices.size()];
}

PixelState RandomState(std::mt19937& random, const RandomTexture& texture) {
    using enum TextureOp;
    using enum TextureArg;
    using enum TextureFilter;
    PixelState ps;
    ps.stageCount = 1;
    StageSetup& st = ps.stages[0];
    st.textured = ps.textured = true;
    st.colourOp = Pick(random, {SelectArg1, SelectArg2, Modulate, Add});
    st.alphaOp = Pick(random, {Disable, SelectArg1, SelectArg2, Modulate, Add});
    for (TextureArg* arg : {&st.colourArg1, &st.colourArg2, &st.alphaArg1, &st.alphaArg2})
        *arg = Pick(random, {Texture, Diffuse, Current, Texture});
    Sampler& s = st.sampler;
    s = texture.sampler;
    s.minFilter = Pick(random, {Point, Linear});
    s.magFilter = Pick(random, {Point, Linear});
    s.mipFilter = Pick(random, {None, Point, Linear});
    s.needsLod = s.minFilter != s.magFilter || (s.mipFilter != None && s.levelCount > 1);
    ps.needsLod = s.needsLod;
    ps.lodWidth = s.levels[0].fwidth;
    ps.lodHeight = s.levels[0].fheight;
    ps.specular = random() % 2 == 0;
    ps.alphaTest = random() % 2 == 0;
    ps.alphaRef = RandomByte(random);
    ps.alphaFunc = static_cast<Compare>(1 + random() % 8);
    ps.blend = random() % 4 != 0;
    ps.sourceBlend = static_cast<Blend>(1 + random() % 4);
    ps.destBlend = static_cast<Blend>(1 + random() % 4);
    return ps;
}

// Random spans of every length and start in each row (not only the covered ones: the planes
// extend) shaded both ways over the same random colour and depth.
void ExpectSameSpans(std::mt19937& random, const PixelState& ps, const RasterTriangle& t,
                     int round) {
    std::vector<std::uint32_t> background(Width * Height);
    for (auto& pixel : background)
        pixel = random();
    std::vector<float> depthBackground(Width * Height);
    for (auto& z : depthBackground)
        z = static_cast<float>(random() % 1024) / 1023.0f;
    std::vector<std::uint32_t> pictures[2] = {background, background};
    std::vector<float> depths[2] = {depthBackground, depthBackground};
    RenderTarget targets[2];
    for (int k = 0; k < 2; ++k) {
        targets[k] = {pictures[k].data(),
                      ps.depthTest ? depths[k].data() : nullptr,
                      Width,
                      0,
                      0,
                      Width,
                      Height};
    }
    // Half the time the triangle's own depths are in the buffer first, as when a mesh is
    // drawn twice, so the comparisons meet equal depths.
    const bool redraw = random() % 2 == 0;
    PixelState first = ps;
    first.depthFunc = Compare::Always;
    first.depthWrite = ps.depthTest;
    for (int y = 0; y < Height; ++y) {
        int x0 = static_cast<int>(random() % Width);
        int x1 = x0 + static_cast<int>(random() % (Width - x0));
        for (int k = 0; redraw && k < 2; ++k)
            ShadeSpan(first, t, PlanSpans(first, t, false), targets[k], y, x0, x1);
        ShadeSpan(ps, t, PlanSpans(ps, t), targets[0], y, x0, x1);
        ShadeSpan(ps, t, PlanSpans(ps, t, false), targets[1], y, x0, x1);
    }
    for (int i = 0; i < Width * Height; ++i) {
        EXPECT_EQ(pictures[0][i], pictures[1][i])
            << "round " << round << " pixel " << i % Width << "," << i / Width;
        EXPECT_EQ(depths[0][i], depths[1][i])
            << "round " << round << " depth " << i % Width << "," << i / Width;
        if (pictures[0][i] != pictures[1][i] || depths[0][i] != depths[1][i])
            return;
    }
}

constexpr RenderTarget Bounds{nullptr, nullptr, Width, 0, 0, Width, Height};

// A triangle over the target and beyond; one colour and 1/w over it unless asked to vary.
// An aligned one has its first edge on one row with one v, as half of a screen-aligned quad:
// v does not change along its rows.
void RandomTriangle(std::mt19937& random, bool perspective, bool colourVaries, PipelineVertex* v,
                    bool aligned = false) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float colour[4], specular[3];
    // Texture scales from strong magnification to minification over several levels.
    float scale = std::exp2(unit(random) * 12.0f - 6.0f);
    float rhw = 0.25f + unit(random) * 2.0f;
    for (int k = 0; k < 3; ++k) {
        PipelineVertex& p = v[k];
        if (k == 0 || colourVaries) {
            for (float& c : colour)
                c = static_cast<float>(RandomByte(random));
            for (float& c : specular)
                c = static_cast<float>(RandomByte(random));
        }
        if (perspective)
            rhw = 0.05f + unit(random) * 2.0f;
        p.position[0] = unit(random) * (Width + 20) - 10;
        p.position[1] = unit(random) * (Height + 20) - 10;
        p.position[2] = unit(random);
        p.position[3] = rhw;
        std::copy(colour, colour + 4, p.colour);
        std::copy(specular, specular + 3, p.specular);
        p.u = (unit(random) * 8.0f - 4.0f) * scale;
        p.v = (unit(random) * 8.0f - 4.0f) * scale;
    }
    if (aligned) {
        v[1].position[1] = v[0].position[1];
        v[1].v = v[0].v;
    }
}

// Each kernel width this processor runs: eight lanes (AVX2) and four (SSE2).
class WideKernels : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (GetParam() == 8 && !Avx2Kernels())
            GTEST_SKIP() << "no AVX2 on this processor";
        LimitWideLanes(GetParam());
    }
    void TearDown() override { LimitWideLanes(8); }
};

INSTANTIATE_TEST_SUITE_P(WideSpan, WideKernels, testing::Values(8, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Lanes"; });

TEST_P(WideKernels, AffineSpansGiveThePixelsOfTheOnePixelPath) {
    std::mt19937 random(20021);
    for (int round = 0; round < 800; ++round) {
        RandomTexture texture(random, 1 << random() % 9, 1 << random() % 9);
        PixelState ps = RandomState(random, texture);
        PipelineVertex v[3];
        RandomTriangle(random, false, false, v, random() % 2 == 0);
        RasterTriangle t;
        if (!SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, Bounds, t))
            continue;
        ASSERT_TRUE(WideSpanFits(ps, t)) << "round " << round;
        ExpectSameSpans(random, ps, t, round);
        if (HasFailure())
            return;
    }
}

// Screen-aligned spans stepping just under and over one texel a pixel, where a group of pixels
// stops fitting the window of neighbouring texels the kernels read at once.
TEST_P(WideKernels, AlignedSpansNearOneTexelAPixelGiveThePixelsOfTheOnePixelPath) {
    std::mt19937 random(2412);
    std::uniform_real_distribution<float> step(0.75f, 1.1f);
    for (int round = 0; round < 200; ++round) {
        RandomTexture texture(random, 1 << (3 + random() % 5), 1 << random() % 6);
        PixelState ps = RandomState(random, texture);
        PipelineVertex v[3];
        RandomTriangle(random, false, false, v, true);
        const float width = texture.sampler.levels[0].fwidth;
        v[1].u = v[0].u + step(random) * (v[1].position[0] - v[0].position[0]) / width;
        RasterTriangle t;
        if (!SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, Bounds, t))
            continue;
        ExpectSameSpans(random, ps, t, round);
        if (HasFailure())
            return;
    }
}

// Perspective, Gouraud, depth-tested and untextured spans, whose attributes are interpolated
// four or eight pixels at a time.
TEST_P(WideKernels, InterpolatedSpansGiveThePixelsOfTheOnePixelPath) {
    std::mt19937 random(1998);
    for (int round = 0; round < 400; ++round) {
        RandomTexture texture(random, 1 << random() % 9, 1 << random() % 9);
        PixelState ps = RandomState(random, texture);
        if (random() % 2 == 0) {  // as the show draws: linear at every level of detail
            Sampler& s = ps.stages[0].sampler;
            s.minFilter = s.magFilter = TextureFilter::Linear;
            s.needsLod = ps.needsLod = s.mipFilter != TextureFilter::None && s.levelCount > 1;
        }
        bool colourVaries = random() % 4 != 0;
        if (random() % 4 == 0) {
            // Untextured, often of one colour and unblended: filled spans.
            ps.stages[0].textured = ps.textured = ps.needsLod = false;
            colourVaries = colourVaries && random() % 2 == 0;
            ps.blend = ps.blend && random() % 2 == 0;
        }
        ps.depthTest = random() % 2 == 0;
        ps.depthWrite = ps.depthTest && random() % 2 == 0;
        ps.depthFunc = static_cast<Compare>(1 + random() % 8);
        PipelineVertex v[3];
        RandomTriangle(random, random() % 4 != 0, colourVaries, v);
        RasterTriangle t;
        if (SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, Bounds, t))
            ExpectSameSpans(random, ps, t, round);
        if (HasFailure())
            return;
    }
}

// The stage the show uses most, a texture modulated by the diffuse colour, with its alpha from
// each source and every alpha test, over texels of every alpha so each comparison meets its
// reference exactly; magnified and point-sampled, flat and interpolated.
TEST_P(WideKernels, ModulatedTextureStagesGiveThePixelsOfTheOnePixelPath) {
    using enum TextureArg;
    using enum TextureOp;
    struct AlphaSource {
        TextureOp op;
        TextureArg first, second;
    };
    const AlphaSource sources[] = {{Disable, Texture, Current},    {SelectArg1, Texture, Diffuse},
                                   {SelectArg2, Diffuse, Texture}, {SelectArg1, Diffuse, Texture},
                                   {Modulate, Texture, Diffuse},   {Modulate, Current, Texture}};
    std::mt19937 random(2002);
    RandomTexture texture(random, 16, 16);
    for (std::size_t i = 0; i < texture.levels[0].size(); ++i)
        texture.levels[0][i] = (texture.levels[0][i] & 0x00FFFFFF) | static_cast<std::uint32_t>(i)
                                                                         << 24;
    int round = 0;
    for (const AlphaSource& source : sources) {
        for (int func = 1; func <= 8; ++func) {
            for (std::uint32_t ref : {0u, 1u, 128u, 255u}) {
                PixelState ps = RandomState(random, texture);
                StageSetup& st = ps.stages[0];
                st.colourOp = Modulate;
                st.colourArg1 = random() % 2 ? Texture : Diffuse;
                st.colourArg2 = st.colourArg1 == Texture ? Diffuse : Texture;
                st.alphaOp = source.op;
                st.alphaArg1 = source.first;
                st.alphaArg2 = source.second;
                st.sampler.minFilter = st.sampler.magFilter = TextureFilter::Point;
                st.sampler.mipFilter = TextureFilter::None;
                st.sampler.needsLod = ps.needsLod = false;
                ps.alphaTest = true;
                ps.alphaFunc = static_cast<Compare>(func);
                ps.alphaRef = ref;
                const bool interpolated = round % 2 == 1;
                PipelineVertex v[3];
                RandomTriangle(random, interpolated, interpolated, v);
                for (PipelineVertex& corner : v) {
                    corner.colour[3] = 255.0f;  // the product's alpha is the texel's
                    corner.u = corner.u > 0 ? 1.5f : -0.5f;
                    corner.v = corner.v > 0 ? 1.5f : -0.5f;
                }
                RasterTriangle t;
                if (SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, Bounds, t))
                    ExpectSameSpans(random, ps, t, round);
                if (HasFailure())
                    return;
                ++round;
            }
        }
    }
}

// What the kernel leaves to the one-pixel path.
TEST(WideSpan, LeavesOtherStatesToTheOnePixelPath) {
    std::mt19937 random(7);
    RandomTexture texture(random, 16, 16);
    PixelState base;
    base.stageCount = 1;
    base.stages[0].colourOp = TextureOp::Modulate;
    base.stages[0].textured = base.textured = true;
    base.stages[0].sampler = texture.sampler;
    RasterTriangle t;
    t.perspective = t.colourVaries = false;
    ASSERT_TRUE(WideSpanFits(base, t));
    struct Case {
        const char* name;
        void (*change)(PixelState&, RasterTriangle&);
    };
    const Case cases[] = {
        {"perspective", [](PixelState&, RasterTriangle& r) { r.perspective = true; }},
        {"colour varies", [](PixelState&, RasterTriangle& r) { r.colourVaries = true; }},
        {"depth test", [](PixelState& p, RasterTriangle&) { p.depthTest = true; }},
        {"16-bit", [](PixelState& p, RasterTriangle&) { p.quantise565 = true; }},
        {"clamp u", [](PixelState& p, RasterTriangle&) { p.stages[0].sampler.wrapU = false; }},
        {"clamp v", [](PixelState& p, RasterTriangle&) { p.stages[0].sampler.wrapV = false; }},
        {"two stages", [](PixelState& p, RasterTriangle&) { p.stageCount = 2; }},
    };
    for (const Case& c : cases) {
        PixelState ps = base;
        RasterTriangle r = t;
        c.change(ps, r);
        EXPECT_FALSE(WideSpanFits(ps, r)) << c.name;
    }
}

}  // namespace
}  // namespace vesk::gfx
