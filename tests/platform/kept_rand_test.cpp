// rand() goes on after a KeptRandSequence as if the code in its life had not called it.
#include "platform/kept_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vesk::platform {
namespace {

TEST(KeptRandSequence, RandGoesOnWhereItWas) {
    std::srand(7);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(std::rand());

    std::srand(7);
    std::vector<int> got{std::rand(), std::rand()};
    {
        const KeptRandSequence keep;
        int scratch = 0;
        for (int i = 0; i < 100; ++i)
            scratch ^= std::rand();
        EXPECT_NE(scratch, 0);
    }
    for (int i = 0; i < 3; ++i)
        got.push_back(std::rand());
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vesk::platform
