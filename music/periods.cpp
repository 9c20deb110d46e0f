// Period and frequency arithmetic of the linear and Amiga tables. The exponents are formed in
// single precision (the constants are the single-precision 1/768 and 1/12) and the power is
// taken in double precision, as everywhere else the show evaluates transcendental functions.
#include "music/periods.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vesk::music {

std::int32_t LinearPeriod(int realNote, int finetune) {
    return 7680 - 64 * realNote - finetune / 2;
}

std::int32_t AmigaTablePeriod(int note) {
    const float exponent = static_cast<float>(132 - note) * 0.083333336f;
    return static_cast<std::int32_t>(std::floor(13.375 * std::pow(2.0, double{exponent})));
}

std::int32_t AmigaPeriod(int realNote, int finetune) {
    const std::int32_t period = AmigaTablePeriod(realNote);
    if (finetune >= 0 || realNote == 0) {
        return period - ((period - AmigaTablePeriod(realNote + 1)) * finetune) / 128;
    }
    return period + ((AmigaTablePeriod(realNote - 1) - period) * std::abs(finetune)) / 128;
}

std::int64_t LinearFrequency(std::int32_t period, std::int32_t delta) {
    const float exponent = static_cast<float>(4608 - std::int64_t{period} + delta) * 0.0013020834f;
    const double frequency = std::floor(8363.0 * std::pow(2.0, double{exponent}));
    // Runaway slides can push the pitch past any integer; no voice needs more than this.
    constexpr double Highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(frequency < Highest ? frequency : Highest);
}

std::int64_t AmigaFrequency(std::int32_t period, std::int32_t delta) {
    return 14317056 / (std::int64_t{period} + delta);
}

}  // namespace vesk::music
