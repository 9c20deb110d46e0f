#include "assets/distortions.h"

#include <algorithm>
#include <cmath>

#include "assets/cosine_table.h"
#include "assets/sample_bilinear.h"

namespace vesk::assets {

namespace {

constexpr std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 255;
}

// Both reliefs: per channel ⌊k × high / 64⌋ − ⌊k × low / 64⌋ + 128, clamped, where low and
// high are the sums of three neighbours on either side of the pixel.
template <typename Sides>
void Relief(Image& scratch, std::uint32_t k, Sides sides) {
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            std::uint32_t low[3], high[3];
            sides(x, y, low, high);
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t l = 0, h = 0;
                for (int i = 0; i < 3; ++i) {
                    l += Channel(low[i], shift);
                    h += Channel(high[i], shift);
                }
                const int v = static_cast<int>(k * h / 64) - static_cast<int>(k * l / 64) + 128;
                out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            scratch.At(x, y) = out;
        }
    }
}

std::uint32_t Wrapped(const Image& d, int x, int y) {
    return d.At(x & 255, y & 255);
}

}  // namespace

void Shift(Image& scratch, const OperationInputs& in) {
    const Image& d = in.destination;
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            scratch.At(x, y) = Wrapped(d, x - static_cast<int>(in.p0), y - static_cast<int>(in.p1));
        }
    }
}

void ReliefHorizontal(Image& scratch, const OperationInputs& in) {
    const Image& d = in.destination;
    Relief(scratch, in.p0, [&d](int x, int y, std::uint32_t* left, std::uint32_t* right) {
        for (int i = 0; i < 3; ++i) {
            left[i] = Wrapped(d, x - 1, y - 1 + i);
            right[i] = Wrapped(d, x + 1, y - 1 + i);
        }
    });
}

void ReliefDiagonal(Image& scratch, const OperationInputs& in) {
    const Image& d = in.destination;
    Relief(scratch, in.p0, [&d](int x, int y, std::uint32_t* above, std::uint32_t* below) {
        above[0] = Wrapped(d, x, y - 1);
        above[1] = Wrapped(d, x - 1, y);
        above[2] = Wrapped(d, x - 1, y - 1);
        below[0] = Wrapped(d, x, y + 1);
        below[1] = Wrapped(d, x + 1, y);
        below[2] = Wrapped(d, x + 1, y + 1);
    });
}

void SineWarp(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        const std::int32_t du = static_cast<std::int32_t>(in.p1) * CosineTable[(in.p0 * y) & 255];
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t dv =
                static_cast<std::int32_t>(in.p3) * CosineTable[(in.p2 * x) & 255];
            scratch.At(x, y) = SampleBilinear(in.destination, 256 * x + du, 256 * y + dv);
        }
    }
}

void Blur(Image& scratch, const OperationInputs& in) {
    scratch = in.destination;
    Image& next = in.spare;
    for (std::uint32_t pass = 0; pass < in.p0; ++pass) {
        for (int y = 0; y < ImageSize; ++y) {
            for (int x = 0; x < ImageSize; ++x) {
                const std::uint32_t c = scratch.At(x, y), below = Wrapped(scratch, x, y + 1),
                                    above = Wrapped(scratch, x, y - 1),
                                    right = Wrapped(scratch, x + 1, y),
                                    left = Wrapped(scratch, x - 1, y);
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const std::uint32_t sum = Channel(c, shift) + Channel(below, shift) +
                                              Channel(above, shift) + Channel(right, shift) +
                                              Channel(left, shift);
                    out |= (sum / 5) << shift;
                }
                next.At(x, y) = out;
            }
        }
        scratch.pixels.swap(next.pixels);
    }
}

void Rotate90(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            scratch.At(x, y) = in.destination.At(y, 255 - x);
    }
}

void Polar(Image& scratch, const OperationInputs& in) {
    const float turn = static_cast<float>(in.p1) * 10430.378f;  // b copies of D per turn
    const double radial = 8.0 * in.p0;
    for (int y = -128; y < 128; ++y) {
        for (int x = -128; x < 128; ++x) {
            const auto u = static_cast<std::int32_t>(
                std::atan2(static_cast<double>(y), static_cast<double>(x)) * turn);
            const auto v =
                static_cast<std::int32_t>(std::sqrt(static_cast<double>(x * x + y * y)) * radial);
            scratch.At(x + 128, y + 128) = SampleBilinear(in.destination, u, v);
        }
    }
}

void Displace(Image& scratch, const OperationInputs& in) {
    const std::int32_t cx = static_cast<std::int32_t>(in.p0 * in.p2 / 256) * 256;
    const std::int32_t cy = static_cast<std::int32_t>(in.p1 * in.p2 / 256) * 256;
    const auto sx = static_cast<std::int32_t>(in.p0), sy = static_cast<std::int32_t>(in.p1);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            const auto mapX = static_cast<std::int32_t>(in.layerA.At(x, y) & 255);
            const auto mapY = static_cast<std::int32_t>(in.layerB.At(x, y) & 255);
            const std::int32_t u = 256 * x - cx + sx * mapX;
            const std::int32_t v = 256 * y - cy + sy * mapY;
            scratch.At(x, y) = SampleBilinear(in.destination, u, v);
        }
    }
}

}  // namespace vesk::assets
