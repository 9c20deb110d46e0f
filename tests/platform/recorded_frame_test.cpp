// The software device keeps a frame's draws until the frame is finished, and leaves out those a
// later opaque full-screen quad hides: textures changed or released between a draw and the end
// of the frame, and every case where the quad does not in fact replace every pixel.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gfx/hidden_draws.h"
#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::RenderState;
using gfx::TextureFilter;

void PointFilters(TestDevice& d) {
    d->SetTextureStageState(0, gfx::StageState::MinFilter, TextureFilter::Point);
    d->SetTextureStageState(0, gfx::StageState::MagFilter, TextureFilter::Point);
    d->SetTextureStageState(0, gfx::StageState::MipFilter, TextureFilter::None);
}

TEST(RecordedFrame, ADrawSeesTheTextureAsItWasWhenDrawn) {
    TestDevice d;
    PointFilters(d);
    gfx::Texture* t = d.MakeTexture(4, 1, [](auto...) { return 0xFFFF0000u; });
    d->SetTexture(0, t);
    d.Quad(0, 0, 8, 16, 0xFFFFFFFF);
    // Changed after the first draw, before the frame is read.
    gfx::LockedRect rect;
    ASSERT_EQ(t->LockRect(0, &rect), gfx::Result::Ok);
    for (int i = 0; i < 16; ++i)
        static_cast<std::uint32_t*>(rect.bits)[i] = 0xFF00FF00u;
    t->UnlockRect(0);
    d.Quad(8, 0, 16, 16, 0xFFFFFFFF);
    // Released while its draws are still to run.
    d->SetTexture(0, nullptr);
    t->Release();
    EXPECT_EQ(d.Rgb(3, 5), 0xFF0000u);
    EXPECT_EQ(d.Rgb(12, 5), 0x00FF00u);
}

// A colour-only draw, a depth-writing one, then a full-screen quad and a depth-tested draw over
// it. Where the quad is opaque the first draw is left out, and the depth the second wrote still
// counts; where the quad lets anything through, the first draw shows.
TEST(RecordedFrame, WhatAFullScreenQuadHidesAndWhatItDoesNot) {
    struct Case {
        const char* name;
        std::uint32_t coverAlpha;  // of the quad's texture at texel (0, 0)
        float coverRight;          // the quad's right edge
        bool blend;
        bool belowShows;  // the first draw's colour is left at pixel (0, 0)
    };
    const Case cases[] = {
        {"opaque, every pixel", 0xFF, 16, false, false},
        {"a texel the alpha test rejects", 0x01, 16, false, true},
        {"the last column left out", 0xFF, 15, false, false},
        {"blended", 0xFF, 16, true, true},
    };
    for (const Case& c : cases) {
        TestDevice d;
        // Made first: a texture lock finishes the draws made so far.
        PointFilters(d);
        gfx::Texture* t = d.MakeTexture(4, 1, [&](std::uint32_t, std::uint32_t x, std::uint32_t y) {
            return (x == 0 && y == 0 ? c.coverAlpha : 0xFFu) << 24 | 0x404040u;
        });
        d->SetRenderState(RenderState::AlphaTestEnable, 1);
        d->SetRenderState(RenderState::AlphaRef, 2);
        d->SetRenderState(RenderState::AlphaFunc, gfx::Compare::GreaterEqual);
        d->SetRenderState(RenderState::ZEnable, 0);
        d.Quad(0, 0, 16, 16, 0xFF0000FF);  // colour only
        // Writes depth 0.2 in the bottom left quarter.
        d->SetRenderState(RenderState::ZEnable, 1);
        d.Quad(0, 8, 8, 16, 0xFF00FFFF, 0.2f);
        d->SetRenderState(RenderState::ZEnable, 0);
        d->SetTexture(0, t);
        d->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::SelectArg1);
        d->SetTextureStageState(0, gfx::StageState::AlphaArg1, gfx::TextureArg::Texture);
        if (c.blend) {
            d->SetRenderState(RenderState::AlphaBlendEnable, 1);
            d->SetRenderState(RenderState::SrcBlend, gfx::Blend::One);
            d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        }
        d.Quad(0, 0, c.coverRight, 16, 0xFFFFFFFF);
        d->SetRenderState(RenderState::AlphaBlendEnable, 0);
        d->SetTexture(0, nullptr);
        t->Release();
        // Depth-tested at 0.5: passes only where the hidden quad left depth 1.
        d->SetRenderState(RenderState::ZEnable, 1);
        d.Quad(0, 8, 16, 16, 0xFFFFFF00, 0.5f);

        const std::uint32_t cover = c.blend ? 0x4040FF : 0x404040;
        EXPECT_EQ(d.Rgb(0, 0), c.belowShows ? (c.blend ? 0x4040FFu : 0x0000FFu) : 0x404040u)
            << c.name;
        EXPECT_EQ(d.Rgb(5, 3), cover) << c.name;
        EXPECT_EQ(d.Rgb(15, 3), c.coverRight < 16 ? 0x0000FFu : cover) << c.name;
        EXPECT_EQ(d.Rgb(3, 12), c.blend ? 0x40FFFFu : 0x404040u) << c.name << ": depth kept";
        EXPECT_EQ(d.Rgb(12, 12), 0xFFFF00u) << c.name;
        d->SetRenderState(RenderState::ZEnable, 0);
    }
}

// Which quads count as covering the whole 16 × 16 target: the halves of a rectangle over every
// pixel centre, split along either diagonal; not a rectangle a column short, nor two triangles
// that overlap and leave a corner open. What they hide is the earlier colour-only draw and the
// colour of the clear, never the depth-writing draw or the clear's depth.
TEST(RecordedFrame, OnlyTheHalvesOfAFullRectangleHideWhatCameBefore) {
    using Corner = std::array<float, 2>;
    struct Case {
        const char* name;
        std::array<Corner, 6> corners;  // two triangles
        bool covers;
    };
    const Case cases[] = {
        {"split top-left to bottom-right",
         {{{0, 0}, {16, 0}, {16, 16}, {0, 0}, {16, 16}, {0, 16}}},
         true},
        {"split the other way", {{{16, 0}, {16, 16}, {0, 16}, {16, 0}, {0, 16}, {0, 0}}}, true},
        {"beyond the target", {{{-3, -2}, {20, -2}, {20, 18}, {-3, -2}, {20, 18}, {-3, 18}}}, true},
        {"a column short", {{{0, 0}, {15, 0}, {15, 16}, {0, 0}, {15, 16}, {0, 16}}}, false},
        {"overlapping", {{{0, 0}, {16, 0}, {16, 16}, {0, 0}, {16, 0}, {0, 16}}}, false},
    };
    for (const Case& c : cases) {
        gfx::PixelState ps;
        const gfx::RenderTarget target{nullptr, nullptr, 16, 0, 0, 16, 16};
        std::vector<gfx::RasterTriangle> triangles;
        auto add = [&](Corner a, Corner b, Corner d) {
            gfx::PipelineVertex v[3] = {};
            const Corner corners[3] = {a, b, d};
            for (int k = 0; k < 3; ++k) {
                v[k].position[0] = corners[k][0];
                v[k].position[1] = corners[k][1];
                v[k].position[3] = 1.0f;
            }
            gfx::RasterTriangle t;
            ASSERT_TRUE(gfx::SetupTriangle(v[0], v[1], v[2], gfx::CullMode::None, ps, target, t));
            triangles.push_back(t);
        };
        // A clear of colour and depth, a blended colour-only draw, a depth-writing one, the
        // cover.
        std::vector<gfx::RecordedOp> ops(4);
        ops[0].isClear = true;
        ops[0].clear = {0, 0, 16, 16, true, true, 0, 1.0f};
        for (std::uint32_t n = 1; n < 4; ++n) {
            ops[n].target = target;
            ops[n].first = static_cast<std::uint32_t>(triangles.size());
            ops[n].count = 2;
            const auto& k = n == 3 ? c.corners : cases[0].corners;
            add(k[0], k[1], k[2]);
            add(k[3], k[4], k[5]);
        }
        ops[1].ps.blend = true;  // hidden all the same, and no cover itself
        ops[2].ps.depthTest = ops[2].ps.depthWrite = true;
        gfx::MarkHiddenDraws(ops, triangles.data(), 16, 16);
        EXPECT_EQ(ops[0].clear.colour, !c.covers) << c.name;
        EXPECT_TRUE(ops[0].clear.depth) << c.name;
        EXPECT_EQ(ops[1].hidden, c.covers) << c.name;
        EXPECT_FALSE(ops[2].hidden) << c.name;
        EXPECT_FALSE(ops[3].hidden) << c.name;
    }
}

}  // namespace
}  // namespace vesk::test
