/*
 * Resamples or filters the destination layer into the scratch image, wrapping every lookup at the
 * 256-pixel edges. The reliefs and the blur read through PaddedRow, a copy of one row with the
 * neighbouring pixel wrapped onto both ends, so that their inner loops find left and right
 * neighbours at plain byte offsets. The warps compute a source position as 256 × pixel plus an
 * offset and read it through SampleBilinear. Blur alone also writes the spare image, for its
 * intermediate passes.
 */
#include "assets/distortions.h"

#include <algorithm>
#include <cmath>

#include "assets/cosine_table.h"
#include "assets/sample_bilinear.h"

namespace vesk::assets {

namespace {

constexpr int RowBytes = ImageSize * 4;

// A row's bytes with one pixel of wrap-around at each end, so that the filters can read the
// left and right neighbours of every byte without a wrap test and the compiler can work on
// 16 bytes at a time.
struct PaddedRow {
    std::uint8_t bytes[RowBytes + 8];

    PaddedRow(const Image& image, int y) {
        // y & 255 wraps the row index, so row −1 reads row 255 and row 256 reads row 0.
        const auto* row =
            reinterpret_cast<const std::uint8_t*>(image.pixels.data() + (y & 255) * ImageSize);
        // Bytes 0..3 hold the last pixel and the final four bytes hold the first, so Shifted(−1)
        // at x = 0 reads pixel 255 and Shifted(1) at x = 255 reads pixel 0.
        std::copy_n(row + RowBytes - 4, 4, bytes);
        std::copy_n(row, RowBytes, bytes + 4);
        std::copy_n(row, 4, bytes + 4 + RowBytes);
    }

    // The row's bytes moved by dx pixels (−1, 0 or 1): element i is channel i % 4 of x + dx.
    const std::uint8_t* Shifted(int dx) const { return bytes + 4 + 4 * dx; }
};

std::uint8_t* RowBytesOf(Image& image, int y) {
    // Unlike PaddedRow this does no wrapping, so y must lie in 0..255.
    return reinterpret_cast<std::uint8_t*>(image.pixels.data() + y * ImageSize);
}

// Both reliefs, per channel: ⌊k × high / 64⌋ − ⌊k × low / 64⌋ + 128, clamped, where low and
// high are the sums of three neighbours on either side of the pixel.
void ReliefRow(const std::uint8_t* const low[3], const std::uint8_t* const high[3], std::uint32_t k,
               std::uint8_t* out) {
    const auto gain = static_cast<std::int32_t>(k);
    const std::uint8_t *l0 = low[0], *l1 = low[1], *l2 = low[2];
    const std::uint8_t *h0 = high[0], *h1 = high[1], *h2 = high[2];
    for (int i = 0; i < RowBytes; ++i) {
        const std::int32_t l = l0[i] + l1[i] + l2[i];
        const std::int32_t h = h0[i] + h1[i] + h2[i];
        // A flat area gives h = l and therefore 128 whatever k is; k = 64, h = 300, l = 0 gives
        // 428, which is clamped to 255.
        const std::int32_t v = ((gain * h) >> 6) - ((gain * l) >> 6) + 128;
        out[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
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
            // Pixel (x, y) comes from (x − p0, y − p1), so p0 = 1 moves the picture one pixel
            // right and column 0 takes column 255.
            scratch.At(x, y) = Wrapped(d, x - static_cast<int>(in.p0), y - static_cast<int>(in.p1));
        }
    }
}

void ReliefHorizontal(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        const PaddedRow above(in.destination, y - 1), row(in.destination, y),
            below(in.destination, y + 1);
        // Compares the column to the left of each pixel with the column to its right, over three
        // rows.
        const std::uint8_t* const left[3] = {above.Shifted(-1), row.Shifted(-1), below.Shifted(-1)};
        const std::uint8_t* const right[3] = {above.Shifted(1), row.Shifted(1), below.Shifted(1)};
        ReliefRow(left, right, in.p0, RowBytesOf(scratch, y));
    }
}

void ReliefDiagonal(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        const PaddedRow above(in.destination, y - 1), row(in.destination, y),
            below(in.destination, y + 1);
        // Compares the pixels above, left and above-left with those below, right and below-right,
        // giving a relief along the diagonal.
        const std::uint8_t* const before[3] = {above.Shifted(0), row.Shifted(-1),
                                               above.Shifted(-1)};
        const std::uint8_t* const after[3] = {below.Shifted(0), row.Shifted(1), below.Shifted(1)};
        ReliefRow(before, after, in.p0, RowBytesOf(scratch, y));
    }
}

void SineWarp(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        // The horizontal offset depends only on the row and the vertical one only on the column;
        // both are non-negative because table entries lie in 0..255.
        const std::int32_t du = static_cast<std::int32_t>(in.p1) * CosineTable[(in.p0 * y) & 255];
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t dv =
                static_cast<std::int32_t>(in.p3) * CosineTable[(in.p2 * x) & 255];
            scratch.At(x, y) = SampleBilinear(in.destination, 256 * x + du, 256 * y + dv);
        }
    }
}

namespace {

// One blur pass: every channel of every pixel becomes ⌊(centre + below + above + right +
// left) / 5⌋ of the previous pass, wrapping.
void BlurPass(const Image& from, Image& to) {
    for (int y = 0; y < ImageSize; ++y) {
        const PaddedRow row(from, y);
        const std::uint8_t* centre = row.Shifted(0);
        const std::uint8_t* left = row.Shifted(-1);
        const std::uint8_t* right = row.Shifted(1);
        const auto* above = reinterpret_cast<const std::uint8_t*>(from.pixels.data() +
                                                                  ((y + 255) & 255) * ImageSize);
        const auto* below =
            reinterpret_cast<const std::uint8_t*>(from.pixels.data() + ((y + 1) & 255) * ImageSize);
        std::uint8_t* out = RowBytesOf(to, y);
        for (int i = 0; i < RowBytes; ++i) {
            // Five bytes sum to at most 1275, which fits the 16-bit sum.
            const auto sum =
                static_cast<std::uint16_t>(centre[i] + below[i] + above[i] + right[i] + left[i]);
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
        // Chooses the target so that the last pass, where passes − pass is 1, lands in the
        // scratch: two passes go spare then scratch, three go scratch, spare, scratch. Each pass
        // reads the other image, since BlurPass needs its source to stay unchanged while it
        // writes.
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
    // cx and cy are whole multiples of 256 close to p0 × p2 and p1 × p2, so a map byte near p2
    // roughly cancels the shift: p0 = 2 and p2 = 128 give cx = 256, and a map byte of 128 then
    // leaves the pixel in place.
    const std::int32_t cx = static_cast<std::int32_t>(in.p0 * in.p2 / 256) * 256;
    const std::int32_t cy = static_cast<std::int32_t>(in.p1 * in.p2 / 256) * 256;
    const auto sx = static_cast<std::int32_t>(in.p0), sy = static_cast<std::int32_t>(in.p1);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            // The low byte of layers A and B, the blue channel, serves as the displacement map for
            // x and y.
            const auto mapX = static_cast<std::int32_t>(in.layerA.At(x, y) & 255);
            const auto mapY = static_cast<std::int32_t>(in.layerB.At(x, y) & 255);
            const std::int32_t u = 256 * x - cx + sx * mapX;
            const std::int32_t v = 256 * y - cy + sy * mapY;
            scratch.At(x, y) = SampleBilinear(in.destination, u, v);
        }
    }
}

}  // namespace vesk::assets
