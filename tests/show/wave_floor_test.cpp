// The wave floor: the warp never accumulates, the grey and highlight waves stay within their
// levels, the left part keeps its x, and the floor is drawn with "LOGG", which is unbound after.
#include "show/wave_floor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/show/part_rig.h"
#include "text/draw_string.h"

namespace vesk::show {
namespace {

using test::Blue;
using test::Green;
using test::PartRig;
using test::Red;

// Copies vertexCount vertices out of the locked vertex buffer and unlocks it again, so the tests
// compare what was last uploaded for drawing, not the CPU-side working copy.
std::vector<render::MeshVertex> Uploaded(render::Mesh& mesh) {
    std::vector<render::MeshVertex> vertices(static_cast<std::size_t>(mesh.vertexCount));
    void* data = nullptr;
    EXPECT_EQ(mesh.vertexBuffer->Lock(0, 0, &data), gfx::Result::Ok);
    std::memcpy(vertices.data(), data, vertices.size() * sizeof(render::MeshVertex));
    mesh.vertexBuffer->Unlock();
    return vertices;
}

// A byte-wise memcmp, so any change in any float counts as a difference; vectors of different
// sizes are unequal without being read.
bool SameBytes(const std::vector<render::MeshVertex>& a, const std::vector<render::MeshVertex>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(render::MeshVertex)) == 0;
}

// If the warp built on the previous frame's shape instead of the rest shape, the second draw at p
// = 3 would upload a different mesh and give different pixels.
TEST(DrawWavePlane, TwoFramesWithTheSamePGiveTheSameMesh) {
    PartRig rig;
    rig.LookAtTheScene();
    rig.Clear();
    DrawWavePlane(rig.scene, 3.0);
    const std::vector<render::MeshVertex> first = Uploaded(rig.floor);
    const std::vector<std::uint32_t> firstPixels = rig.Pixels();
    // A different p is drawn in between so that the repeat at 3 proves the mesh is rebuilt, not
    // merely left untouched.
    DrawWavePlane(rig.scene, 7.0);
    EXPECT_FALSE(SameBytes(Uploaded(rig.floor), first));
    // Cleared again so the pixel comparison sees only the second p = 3 draw, not what p = 7 left
    // on screen.
    rig.Clear();
    DrawWavePlane(rig.scene, 3.0);
    EXPECT_TRUE(SameBytes(Uploaded(rig.floor), first));
    EXPECT_EQ(rig.Pixels(), firstPixels);
    // The working copy is back at the rest shape, ready for the next frame.
    EXPECT_TRUE(SameBytes(rig.floor.workVertices, rig.floor.restVertices));
}

TEST(WarpFloor, GreyWaveUpTo150HighlightsUpTo40LeftPartKeepsItsX) {
    PartRig rig;
    render::Mesh& floor = rig.floor;
    int black = 0;
    int brightest = 0;
    int brightestHighlight = 0;
    for (double p : {0.0, 1.7, 12.25, 300.0}) {
        // WarpFloor is called directly here, so each p starts from the rest shape and the
        // comparisons against rest hold for that p alone.
        floor.ResetWorkingCopy();
        WarpFloor(floor, p);
        for (std::size_t i = 0; i < floor.workVertices.size(); ++i) {
            const render::MeshVertex& rest = floor.restVertices[i];
            const render::MeshVertex& work = floor.workVertices[i];
            // Diffuse and specular alike must be opaque greys: alpha 0xFF and three equal
            // channels.
            for (std::uint32_t colour : {work.diffuse, work.specular}) {
                EXPECT_EQ(colour >> 24, 0xFFu);
                EXPECT_EQ(Red(colour), Green(colour));
                EXPECT_EQ(Green(colour), Blue(colour));
            }
            brightest = std::max(brightest, Red(work.diffuse));
            brightestHighlight = std::max(brightestHighlight, Red(work.specular));
            black += Red(work.diffuse) == 0;
            EXPECT_EQ(work.position.y, rest.position.y);
            // Vertices at x ≤ −3 form the left part, whose x the warp keeps; y is checked for
            // every vertex.
            if (rest.position.x <= -3.0f) {
                EXPECT_EQ(work.position.x, rest.position.x) << i;
            }
        }
    }
    // Over the four sampled times the grey wave gets within 10 of its 150 peak but never above it.
    EXPECT_LE(brightest, 150);
    EXPECT_GE(brightest, 140);
    EXPECT_LE(brightestHighlight, 40);
    EXPECT_GT(brightestHighlight, 0);
    EXPECT_GT(black, 0) << "where the sine is negative the floor is black";
}

TEST(DrawWavePlane, DrawsWithLoggAndLeavesNoTextureBound) {
    PartRig rig;
    rig.AddTexture("LOGG", 0xFFFF0000);
    rig.LookAtTheScene();
    rig.Clear();
    DrawWavePlane(rig.scene, 2.0);

    int red = 0;
    for (std::uint32_t pixel : rig.Pixels()) {
        EXPECT_EQ(Green(pixel), 0);  // red texture times grey
        EXPECT_EQ(Blue(pixel), 0);
        red += Red(pixel) > 0;
    }
    EXPECT_GT(red, 0);
    std::uint32_t cull = 0;
    rig.device->GetRenderState(gfx::RenderState::CullMode, &cull);
    EXPECT_EQ(cull, gfx::StateValue(gfx::CullMode::CounterClockwise));

    // Culling is switched off so the quad below is drawn whatever its winding.
    rig.device->SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
    // A white quad drawn next is not tinted by a texture left behind.
    text::DrawQuad(*rig.device, rig.scene.area, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
    // With "LOGG" still bound, this pixel would come out red rather than white.
    EXPECT_EQ(rig.Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace vesk::show
