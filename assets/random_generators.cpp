#include "assets/random_generators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "assets/cosine_table.h"
#include "assets/texture_random.h"

namespace vesk::assets {

namespace {

constexpr std::uint32_t Grey(std::uint32_t v) {
    return v * 0x01010101u;
}

// Spreads the one-value-per-pixel working image into all four channels.
void SpreadGrey(Image& image) {
    for (auto& p : image.pixels)
        p = Grey(p);
}

// Plasma's private linear congruential generator.
struct PlasmaRandom {
    std::uint32_t t;

    // The high half of the state as a signed number, times m, wrapping at 32 bits.
    std::int32_t Step(std::uint32_t m) {
        t = t * 0x015A4E35u + 1u;
        const std::int32_t h = static_cast<std::int32_t>(t) >> 16;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * m);
    }
};

// Catmull-Rom through p1 and p2, in single precision: the textures depend on its rounding.
struct Cubic {
    float c3, c2, c1, c0;

    Cubic(int p0, int p1, int p2, int p3) {
        const float a = static_cast<float>(p2 - p0) / 2.0f;
        const float b = static_cast<float>(p3 - p1) / 2.0f;
        const float c = static_cast<float>(p2 - p1);
        c3 = a + b - 2.0f * c;
        c2 = 3.0f * c - 2.0f * a - b;
        c1 = a;
        c0 = static_cast<float>(p1);
    }

    std::uint32_t operator()(float t) const {
        const float f = ((c3 * t + c2) * t + c1) * t + c0;
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(f), 0, 255));
    }
};

}  // namespace

void BlockNoise(Image& scratch, const OperationInputs& in) {
    if (in.p1 > 8 || in.p2 > 8)
        return;  // no block fits: nothing is written
    const int w = 1 << in.p1, h = 1 << in.p2;
    for (int by = 0; by < ImageSize; by += h) {
        // Draw the block row's values into its first pixel row, then repeat that row.
        std::uint32_t* first = &scratch.At(0, by);
        for (int bx = 0; bx < ImageSize; bx += w) {
            std::fill_n(first + bx, w, Grey(TextureRandom(in.random) & 255));
        }
        for (int y = by + 1; y < by + h; ++y)
            std::copy_n(first, ImageSize, &scratch.At(0, y));
    }
}

void Plasma(Image& scratch, const OperationInputs& in) {
    PlasmaRandom random{in.p0};
    auto value = [&scratch](int x, int y) -> std::uint32_t& {
        return scratch.At(x & 255, y & 255);
    };
    // One target: the four sources plus a random offset, summed in 16 bits, then quartered.
    auto displace = [&](int tx, int ty, std::uint32_t s0, std::uint32_t s1, std::uint32_t s2,
                        std::uint32_t s3, std::uint32_t m) {
        const std::int32_t offset = random.Step(m) >> 16;
        const auto acc =
            static_cast<std::int16_t>(2 + offset + static_cast<std::int32_t>(s0 + s1 + s2 + s3));
        value(tx, ty) = static_cast<std::uint32_t>(std::clamp(acc >> 2, 0, 255));
    };

    std::uint32_t amp = in.p1 * in.p1;
    value(0, 0) = static_cast<std::uint32_t>(random.Step(1)) & 255;
    for (int step = 256, half = 128; step >= 2; step /= 2, half /= 2, amp /= 2) {
        for (int y = 0; y < ImageSize; y += step) {
            for (int x = 0; x < ImageSize; x += step) {
                displace(x + half, y + half, value(x, y), value(x, y + step), value(x + step, y),
                         value(x + step, y + step), 3 * amp);
            }
        }
        for (int y = 0; y < ImageSize; y += step) {
            for (int x = 0; x < ImageSize; x += step) {
                displace(x, y + half, value(x, y), value(x - half, y + half),
                         value(x + half, y + half), value(x, y + step), amp);
            }
        }
        for (int y = 0; y < ImageSize; y += step) {
            for (int x = 0; x < ImageSize; x += step) {
                displace(x + half, y, value(x, y), value(x + half, y - half), value(x + step, y),
                         value(x + half, y + half), amp);
            }
        }
    }
    SpreadGrey(scratch);
}

namespace {

// Cells' full search: the two nearest points and the index of the nearest, for every pixel.
// Shading modes 1 and 3 need it; modes 0 and 2 need only the nearest distance.
void CellsFullSearch(Image& scratch, const int* px, const int* py, std::uint32_t n, std::int64_t k,
                     std::uint32_t mode) {
    constexpr double InvByte = static_cast<double>(0.003921569f);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            std::int64_t d1 = 0x0FFFFFFF, d2 = 0x0FFFFFFF;
            int nearest = -1;
            for (std::uint32_t i = 0; i < n; ++i) {
                const int dx = ((px[i] - x) & 255) - 128, dy = ((py[i] - y) & 255) - 128;
                const std::int64_t dist = dx * dx + dy * dy;
                if (dist < d1) {
                    d2 = d1;
                    d1 = dist;
                    nearest = static_cast<int>(i);
                } else if (dist < d2) {
                    d2 = dist;
                }
            }
            std::int64_t v = 0;
            if (mode == 1) {
                v = (nearest * 11) & 255;
            } else if (mode == 3) {
                v = static_cast<std::int64_t>(std::sqrt(static_cast<double>(d1 * d2)) * k *
                                              InvByte);
            }
            scratch.At(x, y) =
                Grey(static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 255)));
        }
    }
}

// The nearest squared distance of every pixel of a row, less one so that the largest (32768,
// half the torus both ways) fits 16 bits. A min over the points, vectorised across x: the x
// part of a point's distance is a 256-entry window into one table of squares. Points are
// visited by rising y distance, so a chunk of the row is done as soon as the next point's y
// part alone reaches the chunk's largest distance so far.
void NearestDistancesOfRow(int y, const int* px, const int* py, std::uint32_t n,
                           std::int16_t* nearestLessOne) {
    // squares[m] = (((255 − m) AND 255) − 128)², so point p's window starts at 255 − p.
    static const auto squares = [] {
        std::array<std::int16_t, 512> table{};
        for (int m = 0; m < 512; ++m) {
            const int d = ((255 - m) & 255) - 128;
            table[m] = static_cast<std::int16_t>(d * d);
        }
        return table;
    }();

    // Counting sort of the points by |dy|, 0..128.
    int dyOf[256], order[256], start[130] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        dyOf[i] = std::abs(((py[i] - y) & 255) - 128);
        ++start[dyOf[i] + 1];
    }
    for (int d = 1; d < 130; ++d)
        start[d] += start[d - 1];
    for (std::uint32_t i = 0; i < n; ++i)
        order[start[dyOf[i]]++] = static_cast<int>(i);

    constexpr int Chunk = 64;      // a chunk of the row stays in registers across the points
    constexpr int CheckEvery = 8;  // points between tests of the early exit
    for (int x0 = 0; x0 < ImageSize; x0 += Chunk) {
        std::int16_t best[Chunk];
        std::fill_n(best, Chunk, std::int16_t{32767});
        for (std::uint32_t k = 0; k < n; ++k) {
            const int i = order[k];
            const int rowPart = dyOf[i] * dyOf[i] - 1;
            if (k % CheckEvery == 0 && rowPart >= *std::max_element(best, best + Chunk))
                break;
            const auto part = static_cast<std::int16_t>(rowPart);
            const std::int16_t* window = squares.data() + (255 - px[i]) + x0;
            for (int j = 0; j < Chunk; ++j) {
                best[j] = std::min(best[j], static_cast<std::int16_t>(window[j] + part));
            }
        }
        std::copy_n(best, Chunk, nearestLessOne + x0);
    }
}

}  // namespace

void Cells(Image& scratch, const OperationInputs& in) {
    const std::uint32_t n = in.p1;
    const std::int64_t k = in.p2;
    const std::uint32_t mode = in.p3;
    int px[256], py[256];
    for (std::uint32_t i = 0; i < n; ++i) {
        px[i] = static_cast<int>(TextureRandom(in.random) & 255);
        py[i] = static_cast<int>(TextureRandom(in.random) & 255);
    }
    if (mode == 1 || mode == 3) {
        CellsFullSearch(scratch, px, py, n, k, mode);
        return;
    }
    if (mode > 3) {
        scratch.pixels.fill(0);  // no such shading: black
        return;
    }
    std::int16_t nearest[ImageSize];
    for (int y = 0; y < ImageSize; ++y) {
        if (n > 0)
            NearestDistancesOfRow(y, px, py, n, nearest);
        for (int x = 0; x < ImageSize; ++x) {
            // Without points every distance stays at the far value.
            const std::int64_t d1 = n > 0 ? nearest[x] + 1 : 0x0FFFFFFF;
            const std::int64_t v =
                mode == 0 ? static_cast<std::int64_t>(std::sqrt(static_cast<double>(d1)) * k) >> 4
                          : (d1 * k) >> 8;
            scratch.At(x, y) =
                Grey(static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 255)));
        }
    }
}

void SmoothNoise(Image& scratch, const OperationInputs& in) {
    // Spacings beyond the image act as one lattice line, so the cubic never reads outside it.
    const int kx = static_cast<int>(std::min(in.p1, 8u)),
              ky = static_cast<int>(std::min(in.p2, 8u));
    const int sx = 1 << kx, sy = 1 << ky;
    auto value = [&scratch](int x, int y) -> std::uint32_t& {
        return scratch.At(x & 255, y & 255);
    };
    auto at = [&](int x, int y) { return static_cast<int>(value(x, y)); };

    for (int y = 0; y < ImageSize; y += sy) {
        for (int x = 0; x < ImageSize; x += sx)
            value(x, y) = TextureRandom(in.random) & 255;
    }
    const float stepX = 1.0f / static_cast<float>(sx), stepY = 1.0f / static_cast<float>(sy);
    for (int y = 0; y < ImageSize; y += sy) {
        for (int x = 0; x < ImageSize; x += sx) {
            const Cubic f(at(x - sx, y), at(x, y), at(x + sx, y), at(x + 2 * sx, y));
            float t = 0.0f;
            for (int j = 1; j < sx; ++j) {
                t += stepX;
                value(x + j, y) = f(t);
            }
        }
    }
    for (int x = 0; x < ImageSize; ++x) {
        for (int y = 0; y < ImageSize; y += sy) {
            const Cubic f(at(x, y - sy), at(x, y), at(x, y + sy), at(x, y + 2 * sy));
            float t = 0.0f;
            for (int j = 1; j < sy; ++j) {
                t += stepY;
                value(x, y + j) = f(t);
            }
        }
    }
    SpreadGrey(scratch);
}

void Rays(Image& scratch, const OperationInputs& in) {
    scratch.pixels.fill(0);
    for (std::uint32_t ray = 0; ray < in.p1; ++ray) {
        const std::uint32_t q = TextureRandom(in.random) & 255;
        const std::int32_t dx = 2 * (CosineTable[(q + 64) & 255] - 128);
        const std::int32_t dy = 2 * (CosineTable[q] - 128);
        std::int32_t x = 0x8000, y = 0x8000;  // 8.8 fixed point: the centre pixel
        for (int step = 0; step < 128; ++step) {
            scratch.At((x >> 8) & 255, (y >> 8) & 255) = 0x00FFFFFFu;
            x += dx;
            y += dy;
        }
    }
}

}  // namespace vesk::assets
