#include "music/periods.h"

#include <gtest/gtest.h>

namespace vesk::music {
namespace {

TEST(Periods, LinearPeriodIs64UnitsPerSemitoneWithFinetuneHalvedTowardZero) {
    struct Case {
        int note, finetune;
        std::int32_t period;
    };
    for (const Case c :
         {Case{48, 0, 4608}, Case{0, 0, 7680}, Case{49, 0, 4544}, Case{48, 127, 4545},
          Case{48, -3, 4609}, Case{48, -128, 4672}, Case{200, 0, -5120}}) {
        EXPECT_EQ(LinearPeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
    }
}

TEST(Periods, LinearFrequencyDoublesPerOctaveAndAPositiveDeltaRaisesIt) {
    struct Case {
        std::int32_t period, delta;
        std::int64_t hertz;
    };
    for (const Case c : {Case{4608, 0, 8363}, Case{3840, 0, 16726}, Case{4608, 768, 16726},
                         Case{5376, 0, 4181}, Case{4608, -768, 4181}, Case{4608 + 7680, 0, 8}}) {
        EXPECT_EQ(LinearFrequency(c.period, c.delta), c.hertz) << c.period << " " << c.delta;
    }
    // A runaway slide saturates instead of overflowing.
    EXPECT_EQ(LinearFrequency(-2000000000, 0), 2147483647);
}

TEST(Periods, AmigaTableAndFrequency) {
    EXPECT_EQ(AmigaTablePeriod(48), 1712);
    // The nominal 8363 Hz of C-4: 14317056 / 1712 = 8362.77, and the division truncates.
    EXPECT_EQ(AmigaFrequency(1712, 0), 8362);
    EXPECT_EQ(AmigaTablePeriod(36), 3424);
    EXPECT_EQ(AmigaTablePeriod(60), 856);
    EXPECT_EQ(AmigaTablePeriod(0), 27392);
    // A positive delta lowers the pitch in this table.
    EXPECT_EQ(AmigaFrequency(1712, 1712), 4181);
    EXPECT_EQ(AmigaFrequency(856, 0), 16725);
}

TEST(Periods, AmigaFinetuneMovesTowardTheNeighbouringNote) {
    const std::int32_t t47 = AmigaTablePeriod(47);
    const std::int32_t t48 = AmigaTablePeriod(48);
    const std::int32_t t49 = AmigaTablePeriod(49);
    EXPECT_EQ(AmigaPeriod(48, 0), t48);
    EXPECT_EQ(AmigaPeriod(48, 64), t48 - (t48 - t49) * 64 / 128);
    EXPECT_EQ(AmigaPeriod(48, -128), t47);
    EXPECT_EQ(AmigaPeriod(48, -1), t48 + (t47 - t48) / 128);
    // Note 0 has no lower neighbour: a negative finetune extrapolates from the step above it.
    const std::int32_t t0 = AmigaTablePeriod(0);
    EXPECT_EQ(AmigaPeriod(0, -64), t0 + (t0 - AmigaTablePeriod(1)) / 2);
}

}  // namespace
}  // namespace vesk::music
