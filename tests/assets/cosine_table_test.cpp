// The cosine table the recipes read: entries checked against values worked out by hand.
#include "assets/cosine_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vesk::assets {
namespace {

TEST(CosineTableTest, EntriesMatchTheirChecks) {
    BuildCosineTable();
    const std::pair<int, int> cases[] = {{0, 255}, {1, 254}, {32, 217}, {64, 127},  {96, 37},
                                         {127, 0}, {128, 0}, {129, 0},  {192, 127}, {255, 254}};
    for (auto [i, value] : cases)
        EXPECT_EQ(CosineTable[i], value) << "entry " << i;
}

}  // namespace
}  // namespace vesk::assets
