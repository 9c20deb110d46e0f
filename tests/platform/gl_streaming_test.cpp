// How the GL backend streams geometry: which consecutive draws go to GL as one draw call, where
// each upload lands in its ring, and that neither changes a pixel: a frame of many draws (state
// changes, a texture changed between draws, a clear between them, lit meshes, wireframe) comes
// out the same merged or not, and through a ring so small that it is orphaned again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/gfx/gl_draw.h"
#include "platform/gfx/gl_stream_ring.h"
#include "tests/platform/device_fixture.h"

namespace vesk {
namespace {

using gfx::RenderState;
using test::TestDevice;

TEST(GlDrawsMerge, OnlyDrawsThatGlWouldDrawAlikeMerge) {
    gfx::GlDrawState base;
    base.stride = 28;
    base.fixed.viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    base.textures[0] = 7;
    gfx::GlDrawState mesh = base;
    mesh.key.meshFormat = 1;
    mesh.stride = 40;
    mesh.setup.worldViewProjection.m[0][0] = 1.0f;
    gfx::GlDrawState lit = mesh;
    lit.key.lighting = 1;
    lit.key.lightCount = 1;
    lit.setup.lightCount = 1;

    struct Case {
        const char* change;
        const gfx::GlDrawState& from;
        std::function<void(gfx::GlDrawState&)> apply;
        bool merges;
    };
    const Case cases[] = {
        {"nothing (screen vertices)", base, [](auto&) {}, true},
        {"nothing (lit mesh)", lit, [](auto&) {}, true},
        {"the texture", base, [](auto& s) { s.textures[0] = 8; }, false},
        {"the sampler", base, [](auto& s) { s.samplers[0].magFilter = 2; }, false},
        {"the program", base, [](auto& s) { s.key.flat = 1; }, false},
        {"the blend", base, [](auto& s) { s.fixed.blend = true; }, false},
        {"the alpha reference", base, [](auto& s) { s.fixed.alphaRef = 1; }, false},
        {"the depth write", base, [](auto& s) { s.fixed.depthWrite = true; }, false},
        {"the viewport", base, [](auto& s) { s.fixed.viewport.width = 32; }, false},
        {"the culling", base, [](auto& s) { s.fixed.cull = gfx::CullMode::Clockwise; }, false},
        {"the fill", base, [](auto& s) { s.fixed.wireframe = true; }, false},
        {"the stride", base, [](auto& s) { s.stride = 32; }, false},
        {"the transform", mesh, [](auto& s) { s.setup.worldViewProjection.m[3][0] = 1; }, false},
        // Unlit, the lighting uniforms are not used.
        {"the material, unlit", mesh, [](auto& s) { s.setup.material.power = 9; }, true},
        {"the material, lit", lit, [](auto& s) { s.setup.material.power = 9; }, false},
        {"the light", lit, [](auto& s) { s.setup.lights[0].position[0] = 1; }, false},
        {"the camera", lit, [](auto& s) { s.setup.worldView.m[1][1] = 2; }, false},
        // Screen vertices use no transform at all.
        {"a transform, screen vertices", base,
         [](auto& s) { s.setup.worldViewProjection.m[3][0] = 1; }, true},
    };
    for (const Case& c : cases) {
        gfx::GlDrawState next = c.from;
        c.apply(next);
        EXPECT_EQ(gfx::GlDrawsMerge(c.from, next), c.merges) << "changed: " << c.change;
    }
}

// The ranges placed since the storage was last orphaned, which draws in flight may still read.
struct Placed {
    std::size_t offset, bytes;
};

TEST(GlStreamRing, NeverPlacesOverWhatWasPlacedSinceTheStorageWasNew) {
    gfx::GlStreamRing ring;
    ring.smallest = 1024;
    std::vector<Placed> live;
    int orphanings = 0;
    // Frames of growing, then shrinking, then uneven sizes, at the strides' common multiple.
    std::vector<std::size_t> sizes;
    for (std::size_t n = 40; n < 6000; n = n * 3 / 2)
        sizes.push_back(n);
    for (std::size_t n = 6000; n > 40; n = n * 2 / 3)
        sizes.push_back(n);
    for (int i = 0; i < 50; ++i)
        sizes.push_back(static_cast<std::size_t>(100 + (i * 7919) % 3000));
    for (std::size_t bytes : sizes) {
        const gfx::GlStreamPlacement at = gfx::PlaceInRing(ring, bytes, 280);
        if (at.orphanBytes != 0) {
            ++orphanings;
            live.clear();
            EXPECT_EQ(at.offset, 0u);
            EXPECT_GE(at.orphanBytes, 2 * bytes) << "fresh storage holds two such frames";
            EXPECT_EQ(ring.capacity, at.orphanBytes);
        }
        EXPECT_EQ(at.offset % 280, 0u);
        EXPECT_LE(at.offset + bytes, ring.capacity);
        for (const Placed& p : live) {
            EXPECT_TRUE(at.offset >= p.offset + p.bytes || at.offset + bytes <= p.offset)
                << bytes << " bytes at " << at.offset << " overlap " << p.bytes << " at "
                << p.offset;
        }
        live.push_back({at.offset, bytes});
    }
    EXPECT_GT(orphanings, 5);
    // Once the large frames are over, the storage shrinks back to twice the frames it sees.
    EXPECT_LE(ring.capacity, 8192u);
}

// A frame of the kinds of draws the show makes, in runs of the same state and with every kind
// of change between them; texture `changing` is rewritten after some draws have read it.
void DrawBusyFrame(TestDevice& d, gfx::Texture* still, gfx::Texture* changing, int frame) {
    (*d).Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF102030, 1.0f, 0);
    (*d).SetRenderState(RenderState::ZEnable, 1);
    (*d).SetRenderState(RenderState::AlphaBlendEnable, 1);
    (*d).SetRenderState(RenderState::SrcBlend, gfx::Blend::SourceAlpha);
    (*d).SetRenderState(RenderState::DestBlend, gfx::Blend::InverseSourceAlpha);
    // Overlapping translucent quads at decreasing depth: order matters for blend and depth.
    for (int i = 0; i < 60; ++i) {
        const float x = static_cast<float>((i * 5 + frame * 3) % 48);
        const float y = static_cast<float>((i * 11) % 48);
        const std::uint32_t colour = 0x80000000u | static_cast<std::uint32_t>(i * 4) << 16 |
                                     static_cast<std::uint32_t>(255 - i * 4) << 8 | 0x40u;
        d.Quad(x, y, x + 16, y + 16, colour, 0.9f - 0.01f * static_cast<float>(i % 30));
        if (i % 20 == 19)
            (*d).SetTexture(0, i % 40 == 19 ? still : changing);
    }
    // The texture changes while draws that read it as it was are waiting.
    gfx::LockedRect rect;
    changing->LockRect(0, &rect);
    for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(rect.bits) +
                                                     y * rect.pitch);
        for (int x = 0; x < 4; ++x)
            row[x] = 0xFF000000u | static_cast<std::uint32_t>((x + y + frame) * 40 % 256) << 8;
    }
    changing->UnlockRect(0);
    (*d).SetTexture(0, changing);
    for (int i = 0; i < 20; ++i)
        d.Quad(static_cast<float>(i * 3), 40, static_cast<float>(i * 3 + 6), 60, 0xC0FFFFFFu, 0.2f);
    (*d).SetTexture(0, nullptr);
    // A clear of part of the frame between draws.
    gfx::Viewport corner{40, 0, 24, 16, 0.0f, 1.0f};
    gfx::Viewport whole{0, 0, 64, 64, 0.0f, 1.0f};
    (*d).SetViewport(corner);
    (*d).Clear(gfx::ClearTarget, 0xFF800000, 1.0f, 0);
    (*d).SetViewport(whole);
    // Lit mesh triangles, moved between draws and drawn twice in the same place, flat and not.
    (*d).SetRenderState(RenderState::AlphaBlendEnable, 0);
    (*d).SetRenderState(RenderState::Lighting, 1);
    (*d).SetRenderState(RenderState::Ambient, 0xFF404040);
    gfx::Material m{};
    m.diffuse = m.ambient = {1, 1, 1, 1};
    (*d).SetMaterial(m);
    gfx::Light light{};
    light.type = gfx::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.3f, -0.5f, 1.0f};
    (*d).SetLight(0, light);
    (*d).LightEnable(0, true);
    const std::vector<test::MeshVertex> triangle = {
        {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFFFF8000, 0, 0, 0},
        {0.0f, 0.5f, 0.5f, 0, 0.7f, -0.7f, 0xFF00FF80, 0, 0, 0},
        {0.5f, -0.5f, 0.5f, 0.7f, 0, -0.7f, 0xFF8000FF, 0, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        gfx::Matrix world = test::IdentityMatrix();
        world.m[3][0] = 0.2f * static_cast<float>(i / 2) - 0.3f;
        world.m[3][1] = 0.1f * static_cast<float>(frame);
        (*d).SetTransform(gfx::TransformKind::World, world);
        (*d).SetRenderState(RenderState::ShadeMode,
                            i % 4 == 3 ? gfx::ShadeMode::Flat : gfx::ShadeMode::Gouraud);
        d.MeshTriangles(triangle);
    }
    (*d).SetRenderState(RenderState::Lighting, 0);
    (*d).SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
    for (int i = 0; i < 8; ++i)
        d.Quad(static_cast<float>(i * 8), 20, static_cast<float>(i * 8 + 7), 30, 0xFFFFFF00, 0.1f);
    (*d).SetRenderState(RenderState::FillMode, gfx::FillMode::Solid);
}

// Three busy frames, each read back, through a GL device streaming as `options` says.
std::vector<std::uint32_t> BusyFrames(const gfx::GlStreamOptions& options) {
    TestDevice d(64, 64, gfx::Format::X8R8G8B8, test::Backend::OpenGl, options);
    if (!d.Available())
        return {};
    auto fill = [](std::uint32_t, std::uint32_t x, std::uint32_t y) {
        return 0xFF000000u | (x * 60) << 16 | (y * 60) << 8 | 0x80u;
    };
    gfx::Texture* still = d.MakeTexture(4, 1, fill);
    gfx::Texture* changing = d.MakeTexture(4, 1, fill);
    std::vector<std::uint32_t> frames;
    for (int frame = 0; frame < 3; ++frame) {
        DrawBusyFrame(d, still, changing, frame);
        std::vector<std::uint32_t> pixels = d.Pixels();
        for (std::uint32_t& p : pixels)
            p &= 0xFFFFFF;
        frames.insert(frames.end(), pixels.begin(), pixels.end());
    }
    still->Release();
    changing->Release();
    return frames;
}

TEST(GlStreaming, MergedDrawsAndATinyRingDrawTheUnmergedPixels) {
    gfx::GlCounts merged, unmerged, tiny;
    const auto expected = BusyFrames({.merge = false, .counts = &unmerged});
    if (expected.empty())
        GTEST_SKIP() << "no OpenGL here";
    EXPECT_EQ(BusyFrames({.counts = &merged}), expected) << "merged";
    EXPECT_EQ(BusyFrames({.smallestRing = 256, .counts = &tiny}), expected) << "a tiny ring";

    // The frames reached what they are about: runs merged, and the tiny ring was orphaned more
    // often than once a flush (a texture change and a read back flush).
    EXPECT_LT(merged.drawCalls, unmerged.drawCalls);
    EXPECT_EQ(tiny.drawCalls, merged.drawCalls);
    EXPECT_GT(tiny.orphanings, merged.orphanings);
    EXPECT_GE(tiny.orphanings, 6u);
    // Each flush uploads its vertices and its indices once, whatever the draws.
    EXPECT_EQ(merged.streamUploads, unmerged.streamUploads);
}

}  // namespace
}  // namespace vesk
