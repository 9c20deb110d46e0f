// The tag flash: the three rand() calls in their order (picture brightness, glow offset, noise
// brightness), the torus inside "JUDO" only, missing pictures drawn untextured, and the states
// the flash leaves behind.
#include "show/tag_flash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/show/part_rig.h"

namespace vesk::show {
namespace {

using test::PartRig;
using test::Red;

struct Draws {
    int brightness;  // first call
    int glow;        // second
    int noise;       // third
};

// The four glow copies' levels at p = 0 (|sin p| = 0) for a rand() byte.
int GlowSum(int glowByte) {
    const float offset = static_cast<float>(glowByte) * 0.001f;
    int sum = 0;
    for (float u = 0.0f; u < 1.0f; u += 0.3f) {
        sum += static_cast<int>(20.0f * (u + offset));
    }
    return sum;
}

// What the three calls after srand(seed) give.
Draws DrawsAfterSeed(unsigned seed) {
    std::srand(seed);
    Draws draws;
    draws.brightness = std::rand() % 50 + 100;
    draws.glow = std::rand() & 0xFF;
    draws.noise = draws.brightness + std::rand() % 50;
    return draws;
}

// The first seed whose three values tell the calls apart on screen: a glow that shows, and
// brightnesses that differ whichever call they come from.
unsigned TellingSeed() {
    for (unsigned seed = 1;; ++seed) {
        const Draws d = DrawsAfterSeed(seed);
        const int third = d.noise - d.brightness;
        if (GlowSum(d.glow) != GlowSum(0) && d.glow % 50 != third && d.brightness - 100 != third) {
            return seed;
        }
    }
}

TEST(DrawTagFlash, TheThreeRandCallsComeInOrder) {
    const unsigned Seed = TellingSeed();
    const Draws draws = DrawsAfterSeed(Seed);

    // No "RING" picture and black noise: the untextured picture at its brightness plus the glow.
    {
        PartRig rig;
        rig.AddTexture("NOIS", 0xFF000000);
        rig.Clear();
        std::srand(Seed);
        DrawTagFlash(rig.scene, 0.0, 0);
        EXPECT_NEAR(Red(rig.Pixel(5, 60)), draws.brightness + GlowSum(draws.glow), 2);
    }
    // A black picture and white noise: only the noise, at the first brightness plus the third.
    {
        PartRig rig;
        rig.AddTexture("RING", 0xFF000000);
        rig.AddTexture("NOIS", 0xFFFFFFFF);
        rig.Clear();
        std::srand(Seed);
        DrawTagFlash(rig.scene, 0.0, 0);
        EXPECT_NEAR(Red(rig.Pixel(5, 60)), draws.noise, 2);
    }
    // Exactly three calls: the next rand() is the fourth after the seed.
    std::srand(Seed);
    for (int i = 0; i < 3; ++i)
        std::rand();
    const int fourth = std::rand();
    PartRig rig;
    std::srand(Seed);
    DrawTagFlash(rig.scene, 0.0, 0);
    EXPECT_EQ(std::rand(), fourth);
}

TEST(DrawTagFlash, OnlyJudoHasTheTorusInside) {
    for (int tag = 0; tag < FlashTagCount; ++tag) {
        PartRig rig;
        // Every picture and the noise black: whatever is not black is the torus.
        for (const char* name : {"RING", "JUDO", "GAY", "PEAC", "POWR", "NOIS"}) {
            rig.AddTexture(name, 0xFF000000);
        }
        rig.LookAtTheScene();
        // As the tubes leave it: the picture writes no depth the torus would fail against.
        rig.device->SetRenderState(gfx::RenderState::ZEnable, 0);
        rig.Clear();
        DrawTagFlash(rig.scene, 1.0, tag);
        int lit = 0;
        for (std::uint32_t pixel : rig.Pixels())
            lit += (pixel & 0xFFFFFF) != 0;
        if (FlashTags[static_cast<std::size_t>(tag)] == assets::MakeAssetTag("JUDO")) {
            EXPECT_GT(lit, 50) << "tag " << tag;
        } else {
            EXPECT_EQ(lit, 0) << "tag " << tag;
        }
    }
}

TEST(DrawTagFlash, LeavesBlendingLightingDepthAndCullingOff) {
    PartRig rig;
    DrawTagFlash(rig.scene, 0.5, 3);
    struct Expect {
        gfx::RenderState state;
        std::uint32_t value;
    };
    for (const Expect& e :
         {Expect{gfx::RenderState::AlphaBlendEnable, 0}, Expect{gfx::RenderState::Lighting, 0},
          Expect{gfx::RenderState::ZEnable, 0},
          Expect{gfx::RenderState::CullMode, gfx::StateValue(gfx::CullMode::None)}}) {
        std::uint32_t value = 0xDEAD;
        rig.device->GetRenderState(e.state, &value);
        EXPECT_EQ(value, e.value) << static_cast<int>(e.state);
    }
}

}  // namespace
}  // namespace vesk::show
