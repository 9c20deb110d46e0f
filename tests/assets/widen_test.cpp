// Widening of 8-bit values to the 12-bit scale of the samplers.
#include "assets/widen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vesk::assets {
namespace {

TEST(WidenTest, StretchesToTwelveBits) {
    const std::pair<std::uint32_t, std::int32_t> cases[] = {
        {0, 0}, {1, 16}, {128, 2056}, {255, 4095}};
    for (auto [v, wide] : cases)
        EXPECT_EQ(Widen(v), wide) << v;
}

}  // namespace
}  // namespace vesk::assets
