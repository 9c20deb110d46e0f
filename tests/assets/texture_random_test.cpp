// The recipes' random number generator, stepped from known seeds.
#include "assets/texture_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vesk::assets {
namespace {

TEST(TextureRandomTest, StepsFromItsSeed) {
    // Worked out by hand from xor, rotate by 3, multiply and fold.
    std::uint32_t state = 0;
    SeedTextureRandom(state, 0);
    EXPECT_EQ(TextureRandom(state), 0x6F9707F6u);
    EXPECT_EQ(TextureRandom(state), 0x6B95DC63u);
    SeedTextureRandom(state, 55);
    EXPECT_EQ(TextureRandom(state), 0x2623D9EBu);
    EXPECT_EQ(TextureRandom(state), 0xD7685F82u);
    EXPECT_EQ(TextureRandom(state), 0x3FE89FCCu);
}

}  // namespace
}  // namespace vesk::assets
