// The tube layer: the caption by fmod(p, 10) with none at exactly 5 and 9, the pinched and
// twisted shape, and the flat black silhouettes drawn without depth test.
#include "show/tubes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/show/part_rig.h"

namespace vesk::show {
namespace {

using test::PartRig;

TEST(TubeCaption, ChangesByTheTenSecondCycleWithNoneAtFiveAndNine) {
    struct Case {
        double p;
        const char* caption;  // null: none
    };
    for (const Case& c :
         {Case{0.0, "touch me"}, Case{4.99, "touch me"}, Case{5.0, nullptr}, Case{5.01, "eat me"},
          Case{8.99, "eat me"}, Case{9.0, nullptr}, Case{9.5, "fuck me"}, Case{15.0, nullptr},
          Case{129.0, nullptr}, Case{1234.25, "touch me"}}) {
        const char* caption = TubeCaption(c.p);
        if (c.caption == nullptr) {
            EXPECT_EQ(caption, nullptr) << "p " << c.p;
        } else {
            ASSERT_NE(caption, nullptr) << "p " << c.p;
            EXPECT_STREQ(caption, c.caption) << "p " << c.p;
        }
    }
}

TEST(DeformTube, PinchesTheMiddleAndTurnsEachRingByItsOwnAngle) {
    PartRig rig;
    render::Mesh& tube = rig.tube;
    DeformTube(tube, 2.0);
    int middle = 0;
    for (std::size_t i = 0; i < tube.workVertices.size(); ++i) {
        const render::MeshVertex& rest = tube.restVertices[i];
        const render::MeshVertex& work = tube.workVertices[i];
        EXPECT_EQ(work.diffuse, TubeSilhouetteColour);
        // A rotation keeps the distance from the origin; the scale is |ny|.
        const float expected = render::Length(rest.position) * std::fabs(rest.normal.y);
        EXPECT_NEAR(render::Length(work.position), expected, 1e-3f * (1.0f + expected)) << i;
        if (std::fabs(rest.normal.y) < 1e-6f) {
            ++middle;
            EXPECT_NEAR(render::Length(work.position), 0.0f, 1e-5f) << i;
        }
    }
    EXPECT_GT(middle, 0) << "the ring half-way up collapses onto the origin";
    // The rest copy is never changed.
    EXPECT_NE(tube.restVertices[0].diffuse, TubeSilhouetteColour);
}

TEST(DrawTubes, FlatBlackSilhouettesOverWhatWasThereWithDepthTestOff) {
    PartRig rig(128, 96);
    rig.LookAtTheScene();
    rig.device->SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
    // A white screen whose depth buffer is all in front: only a depth-tested draw would fail.
    rig.device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFFFFFF, 0.0f, 0);
    DrawTubes(rig.scene, 3.0);

    int black = 0;
    int other = 0;
    for (std::uint32_t pixel : rig.Pixels()) {
        const std::uint32_t rgb = pixel & 0xFFFFFF;
        if (rgb == 0) {
            ++black;
        } else if (rgb != 0xFFFFFF) {
            ++other;
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_EQ(other, 0) << "the silhouettes are flat black";
    std::uint32_t zEnable = 1;
    rig.device->GetRenderState(gfx::RenderState::ZEnable, &zEnable);
    EXPECT_EQ(zEnable, 0u);
}

}  // namespace
}  // namespace vesk::show
