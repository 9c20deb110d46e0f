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

namespace {

// One blur pass over bytes: every channel of every pixel becomes ⌊(centre + below + above +
// right + left) / 5⌋, wrapping. Written over the bytes of a row so the compiler can do 16 at a
// time; a row is padded with one pixel from each end so left and right need no wrap test.
const std::uint8_t* RowBytesOf(const Image& image, int y) {
    return reinterpret_cast<const std::uint8_t*>(image.pixels.data() + y * ImageSize);
}

void BlurPass(const Image& from, Image& to) {
    constexpr int RowBytes = ImageSize * 4;
    std::uint8_t padded[RowBytes + 8];
    for (int y = 0; y < ImageSize; ++y) {
        const auto* row = RowBytesOf(from, y);
        const auto* above = RowBytesOf(from, (y + 255) & 255);
        const auto* below = RowBytesOf(from, (y + 1) & 255);
        auto* out = reinterpret_cast<std::uint8_t*>(&to.At(0, y));
        std::copy_n(row + RowBytes - 4, 4, padded);
        std::copy_n(row, RowBytes, padded + 4);
        std::copy_n(row, 4, padded + 4 + RowBytes);
        for (int i = 0; i < RowBytes; ++i) {
            const auto sum = static_cast<std::uint16_t>(padded[i + 4] + below[i] + above[i] +
                                                        padded[i + 8] + padded[i]);
            out[i] = static_cast<std::uint8_t>(sum / 5);
        }
    }
}

}  // namespace

void Blur(Image& scratch, const OperationInputs& in) {
    // Passes alternate between the spare image and the scratch image, ending on the scratch.
    const std::uint32_t passes = in.p0;
    if (passes == 0) {
        scratch = in.destination;
        return;
    }
    const Image* from = &in.destination;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        Image& to = (passes - pass) % 2 == 1 ? scratch : in.spare;
        BlurPass(*from, to);
        from = &to;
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
