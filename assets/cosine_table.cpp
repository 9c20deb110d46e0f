#include "assets/cosine_table.h"

#include <cmath>

namespace vesk::assets {

CosineTableEntries CosineTable{};

void BuildCosineTable() {
    // The step is the float nearest 2π/256, widened; the product and cosine are double.
    constexpr double Step = static_cast<double>(0.024543693f);
    for (int i = 0; i < 256; ++i) {
        CosineTable[i] = static_cast<std::int32_t>((std::cos(i * Step) + 1.0) * 127.5);
    }
}

}  // namespace vesk::assets
