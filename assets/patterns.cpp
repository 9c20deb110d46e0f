#include "assets/patterns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/cosine_table.h"

namespace vesk::assets {

namespace {

constexpr std::uint32_t Grey(std::uint32_t v) {
    return v * 0x01010101u;
}

// x >> n for any n; shifts past the width of the value give 0.
constexpr std::uint32_t ShiftDown(std::uint32_t x, std::uint32_t n) {
    return n >= 32 ? 0 : x >> n;
}

std::uint32_t ConeSpot(float r, std::uint32_t a, std::uint32_t b) {
    float w = 255.0f - 255.0f * r - static_cast<float>(a);
    if (w < 0.0f)
        w = 0.0f;
    float v = static_cast<float>(b + 1) * w * 0.1f;
    if (v > 255.0f)
        v = 255.0f;
    return static_cast<std::uint32_t>(v);
}

// 255 within radius A, falling exponentially to 0 at r = 1. With D = 0 (no sharpness, or a
// radius of 1) every q is 0/0 or negative: black.
std::uint32_t ExponentialSpot(float r, float radius, float sharpness, float e, float d) {
    if (r > 1.0f)
        return 0;
    const float inner =
        static_cast<float>(std::exp(static_cast<double>(-sharpness * std::max(0.0f, r - radius))));
    const float q = (inner - e) / d;
    if (!(q >= 0.0f) || !std::isfinite(q))
        return 0;
    return static_cast<std::uint32_t>(q * 255.0f + 0.5f);
}

}  // namespace

void CosineWaves(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        const std::int32_t row = CosineTable[(static_cast<std::uint32_t>(y) * in.p1) & 255];
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t column = CosineTable[(static_cast<std::uint32_t>(x) * in.p0) & 255];
            scratch.At(x, y) = Grey(static_cast<std::uint32_t>((column + row) / 2));
        }
    }
}

void Checker(Image& scratch, const OperationInputs& in) {
    for (int y = 0; y < ImageSize; ++y) {
        const std::uint32_t yBit = ShiftDown(static_cast<std::uint32_t>(y), in.p1);
        for (int x = 0; x < ImageSize; ++x) {
            const std::uint32_t xBit = ShiftDown(static_cast<std::uint32_t>(x), in.p0);
            scratch.At(x, y) = ((xBit ^ yBit) & 1) == 0 ? 0xFFFFFFFFu : 0u;
        }
    }
}

void RadialSpot(Image& scratch, const OperationInputs& in) {
    const std::uint32_t shape = in.p2;
    const float radius = static_cast<float>(in.p0) * 0.003921569f;
    const float sharpness = static_cast<float>(in.p1) * 0.0625f;
    const float e = static_cast<float>(
        std::exp(static_cast<double>(-sharpness * std::max(0.0f, 1.0f - radius))));
    const float d = 1.0f - e;
    // fx² + fy² with fx = (x − 128) / 128 is exactly (dx² + dy²) / 16384 in single precision,
    // so the value depends only on the integer dx² + dy²: each is worked out once.
    std::array<std::int16_t, 2 * 128 * 128 + 1> byDistance;
    byDistance.fill(-1);
    auto value = [&](int squared) {
        const float r2 = static_cast<float>(squared) / 16384.0f;
        const float r = static_cast<float>(std::sqrt(static_cast<double>(r2)));
        std::uint32_t v = 0;
        if (shape == 0) {
            v = ConeSpot(r, in.p0, in.p1);
        } else if (shape == 1) {
            v = ExponentialSpot(r, radius, sharpness, e, d);
        }
        return static_cast<std::int16_t>(v & 255);
    };
    for (int y = 0; y < ImageSize; ++y) {
        const int dy = y - 128;
        for (int x = 0; x < ImageSize; ++x) {
            const int dx = x - 128, squared = dx * dx + dy * dy;
            if (byDistance[squared] < 0)
                byDistance[squared] = value(squared);
            scratch.At(x, y) = Grey(static_cast<std::uint32_t>(byDistance[squared]));
        }
    }
}

void Fill(Image& scratch, const OperationInputs& in) {
    scratch.pixels.fill(in.p0 << 24 | in.p1 << 16 | in.p2 << 8 | in.p3);
}

void TilePicture(Image& scratch, const OperationInputs& in) {
    const PictureView picture = in.pictures ? in.pictures(in.tag) : PictureView{};
    if (picture.Empty())
        return;  // nothing to tile: the scratch image stays as it was
    const std::uint32_t wMask = static_cast<std::uint32_t>(picture.width) - 1;
    const std::uint32_t hMask = static_cast<std::uint32_t>(picture.height) - 1;
    for (int y = 0; y < ImageSize; ++y) {
        const std::uint32_t py = ShiftDown(static_cast<std::uint32_t>(y), in.p1) & hMask;
        const std::uint32_t* row = picture.pixels + static_cast<std::size_t>(py) * picture.width;
        for (int x = 0; x < ImageSize; ++x) {
            scratch.At(x, y) = row[ShiftDown(static_cast<std::uint32_t>(x), in.p0) & wMask];
        }
    }
}

namespace {

// The picture column (or row) that finally lands on image column `target` when a span of
// `length` picture pixels, each repeated 2^magnification times, is laid from `origin` on,
// wrapping at 256 with later pixels overwriting earlier ones; -1 when none lands there.
// Magnifications past 16 give the same answer as 16 and would overflow the arithmetic.
std::int64_t LastSource(int target, std::uint32_t origin, int length, std::uint32_t magnification) {
    const std::uint32_t m = std::min(magnification, 16u);
    const std::int64_t span = static_cast<std::int64_t>(length) << m;
    // The last position c in [origin, origin + span) with c ≡ target (mod 256).
    const std::int64_t end = static_cast<std::int64_t>(origin) + span - 1;
    const std::int64_t c = end - ((end - target) & 255);
    if (c < static_cast<std::int64_t>(origin))
        return -1;
    return ((c - origin) >> m) & (length - 1);
}

}  // namespace

void PastePicture(Image& scratch, const OperationInputs& in) {
    const PictureView picture = in.pictures ? in.pictures(in.tag) : PictureView{};
    if (picture.Empty())
        return;  // nothing to paste: the scratch image stays as it was
    scratch = in.destination;
    std::int64_t sourceColumn[ImageSize];
    for (int x = 0; x < ImageSize; ++x) {
        sourceColumn[x] = LastSource(x, in.p2, picture.width, in.p0);
    }
    for (int y = 0; y < ImageSize; ++y) {
        const std::int64_t sourceRow = LastSource(y, in.p3, picture.height, in.p1);
        if (sourceRow < 0)
            continue;
        const std::uint32_t* row = picture.pixels + sourceRow * picture.width;
        for (int x = 0; x < ImageSize; ++x) {
            if (sourceColumn[x] >= 0)
                scratch.At(x, y) = row[sourceColumn[x]];
        }
    }
}

}  // namespace vesk::assets
