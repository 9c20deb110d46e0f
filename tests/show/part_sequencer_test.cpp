// The part sequencer driven with chosen (t, row, order): the music triggers and their seven-second
// quiet time, the order of the flash pictures, and whole part frames through the real device.
#include "show/part_sequencer.h"

#include <gtest/gtest.h>

#include <string>

#include "show/tag_flash.h"
#include "tests/show/part_rig.h"

namespace vesk::show {
namespace {

using test::Blue;
using test::Green;
using test::PartRig;
using test::Red;

PageTexts ShortPages() {
    PageTexts pages;
    for (int i = 0; i < PageCount; ++i)
        pages[i] = "page " + std::to_string(i) + "\nline";
    return pages;
}

TEST(MusicTrigger, OnlyRowZeroOfOrdersThreeFiveAndSeven) {
    for (int order = 0; order < 16; ++order) {
        const bool point = order == 3 || order == 5 || order == 7;
        EXPECT_EQ(IsFlashPoint(0, order), point) << "order " << order;
        EXPECT_FALSE(IsFlashPoint(1, order)) << "order " << order;
    }
}

TEST(MusicTrigger, ANewFlashNeedsMoreThanSevenSecondsSinceTheLast) {
    PartState state;
    struct Step {
        double p;
        int row;
        int order;
        bool starts;
        int flashCount;
    };
    const Step steps[] = {
        {3.0, 0, 3, false, 0},                         // flashUntil 0 + 3 is not below 3
        {3.01, 0, 4, false, 0},                        // not a flash point
        {3.02, 1, 3, false, 0}, {3.5, 0, 3, true, 1},  // flashes until 7.5
        {10.4, 0, 5, false, 1},                        // 7.5 + 3 = 10.5 not yet passed
        {10.5, 0, 5, false, 1}, {10.51, 0, 5, true, 2}, {30.0, 0, 7, true, 3},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(TriggerFlash(state, step.p, step.row, step.order), step.starts) << step.p;
        EXPECT_EQ(state.flashCount, step.flashCount) << step.p;
    }
    EXPECT_DOUBLE_EQ(state.flashUntil, 34.0);
}

// A rig whose five flash pictures have colours told apart by their channels, and whose noise
// adds nothing.
struct FlashRig : PartRig {
    FlashRig() {
        AddTexture("RING", 0xFFFF0000);
        AddTexture("JUDO", 0xFF00FF00);
        AddTexture("GAY", 0xFF0000FF);
        AddTexture("PEAC", 0xFFFFFF00);
        AddTexture("POWR", 0xFF00FFFF);
        AddTexture("NOIS", 0xFF000000);
    }
};

// Which of red, green and blue a pixel shows, as a string ("r", "rg", ...).
std::string Channels(std::uint32_t pixel) {
    std::string channels;
    if (Red(pixel) > 0)
        channels += 'r';
    if (Green(pixel) > 0)
        channels += 'g';
    if (Blue(pixel) > 0)
        channels += 'b';
    return channels;
}

TEST(PartSequencer, FlashesShowJudoFirstAndRingSixth) {
    FlashRig rig;
    PartState state;
    const PageTexts pages = ShortPages();
    const char* expected[] = {"g", "b", "rg", "gb", "r", "g"};  // JUDO, GAY, PEAC, POWR, RING
    const int orders[] = {3, 5, 7};
    for (int flash = 0; flash < 6; ++flash) {
        const double t = 30.0 + 8.0 * flash;
        rig.Clear();
        PartSequencer(rig.scene, state, pages, t, 0, orders[flash % 3]);
        EXPECT_EQ(state.flashCount, flash + 1);
        const std::uint32_t corner = rig.Pixel(1, 1);
        EXPECT_EQ(Channels(corner), expected[flash]) << "flash " << flash + 1;
        // The picture at brightness 100…149, lifted a little by the glow.
        const int level = std::max({Red(corner), Green(corner), Blue(corner)});
        EXPECT_GE(level, 95) << "flash " << flash + 1;
        EXPECT_LE(level, 149 + 4 * 43) << "flash " << flash + 1;
    }
    EXPECT_EQ(FlashTags[static_cast<std::size_t>(FlashTagNumber(state))],
              assets::MakeAssetTag("JUDO"));
}

TEST(PartSequencer, AFlashLastsFourSecondsOverTheScene) {
    FlashRig rig;
    PartState state;
    const PageTexts pages = ShortPages();

    PartRig quiet;  // the same frames where the music never triggers
    PartState quietState;

    struct Frame {
        double t;
        int row;
        int order;
        bool flash;
    };
    // A trigger at p = 6; a second trigger 6 s later does nothing; the flash is over at p = 10.
    for (const Frame& f : {Frame{31.0, 0, 3, true}, Frame{34.9, 3, 3, true},
                           Frame{35.1, 0, 0, false}, Frame{37.0, 0, 5, false}}) {
        rig.Clear();
        PartSequencer(rig.scene, state, pages, f.t, f.row, f.order);
        quiet.Clear();
        PartSequencer(quiet.scene, quietState, pages, f.t, 1, 0);
        if (f.flash) {
            EXPECT_EQ(Channels(rig.Pixel(1, 1)), "g") << "t " << f.t;
        } else {
            EXPECT_EQ(rig.Pixels(), quiet.Pixels()) << "t " << f.t;
        }
    }
    EXPECT_EQ(state.flashCount, 1);
}

TEST(PartSequencer, DrawsTheSceneAndAdvancesThePages) {
    PartRig rig;
    PartState state;
    const PageTexts pages = ShortPages();
    double t = 25.5 + 1.0 / 30.0;
    for (; t < 25.0 + 12.0; t += 1.0 / 30.0) {
        rig.Clear();
        PartSequencer(rig.scene, state, pages, t, 0, 1);
    }
    // A page of 11 characters types in a quarter of a second and fades in five.
    EXPECT_EQ(state.pages.pageIndex, 2);
    EXPECT_EQ(state.flashCount, 0);

    // Something of the floor, the torus and the tubes is on screen; the depth test is left off.
    int lit = 0;
    for (std::uint32_t pixel : rig.Pixels())
        lit += (pixel & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 0);
    std::uint32_t zEnable = 1;
    rig.device->GetRenderState(gfx::RenderState::ZEnable, &zEnable);
    EXPECT_EQ(zEnable, 0u);
}

}  // namespace
}  // namespace vesk::show
