/*
 * Recolours the destination layer, or mixes it with layers A and B, one pixel at a time, writing
 * each result into the scratch image rather than into any layer it reads. PerChannel runs a
 * channel function over the four bytes of every pixel, low byte first, and passes along the pixel
 * index and bit shift so the function can fetch the matching channel of another layer through
 * ChannelOf. The HSV operations convert red, green and blue to floats and back and carry alpha
 * over unchanged, while Invert and BlueToGrey work on whole 32-bit words.
 */
#include "assets/colour_operations.h"

#include <algorithm>
#include <cmath>

#include "assets/cosine_table.h"
#include "assets/widen.h"

namespace vesk::assets {

namespace {

constexpr float InvByte = 0.003921569f;    // the float nearest 1/255
// Scales p1 so that 128 is a saturation factor of exactly 1.0.
constexpr float InvHalfByte = 0.0078125f;  // 1/128

// Applies `f` to each of the four channels of each pixel of D (and of A, B where given).
template <typename F>
void PerChannel(Image& scratch, const Image& d, F f) {
    for (int i = 0; i < ImagePixels; ++i) {
        const std::uint32_t p = d.pixels[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            out |= static_cast<std::uint32_t>(
                       f(static_cast<std::int32_t>((p >> shift) & 255), i, shift))
                   << shift;
        }
        scratch.pixels[i] = out;
    }
}

std::int32_t ChannelOf(const Image& image, int i, int shift) {
    return static_cast<std::int32_t>((image.pixels[i] >> shift) & 255);
}

struct Hsv {
    float h, s, v;
};

Hsv RgbToHsv(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    const float r = static_cast<float>(red) * InvByte;
    const float g = static_cast<float>(green) * InvByte;
    const float b = static_cast<float>(blue) * InvByte;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    const float delta = high - low;
    if (high <= 0.0f)
        return {0.0f, 0.0f, high};
    const float s = delta / high;
    // A grey pixel has no hue; its saturation of 0 makes the hue irrelevant on the way back.
    if (delta <= 0.0f)
        return {0.0f, s, high};
    float h;
    if (r == high) {
        h = (g - b) / delta;
    } else if (g == high) {
        h = (b - r) / delta + 2.0f;
    } else {
        h = (r - g) / delta + 4.0f;
    }
    // Maps the six sectors onto a hue in 0..1; pure magenta (255, 0, 255) comes out of the red
    // branch as −1/6 and wraps to 5/6.
    h = h * 0.16666667f;
    if (h < 0.0f)
        h = h + 1.0f;
    return {h, s, high};
}

// Red, green and blue as one 0x00RRGGBB word.
std::uint32_t HsvToRgb(Hsv c) {
    const float value = c.v * 255.0f;
    const auto w = static_cast<std::uint32_t>(value);
    if (c.s <= 0.0f)
        return w << 16 | w << 8 | w;
    const float h6 = c.h * 6.0f;
    int sector = static_cast<int>(h6);
    if (sector >= 6)
        sector = 0;  // a full turn reads as hue 0
    const float f = h6 - std::floor(h6);
    const auto p = static_cast<std::uint32_t>(value * (1.0f - c.s));
    const auto q = static_cast<std::uint32_t>(value * (1.0f - c.s * f));
    const auto t = static_cast<std::uint32_t>(value * (1.0f - c.s * (1.0f - f)));
    std::uint32_t r, g, b;
    switch (sector) {
        case 0:
            r = w, g = t, b = p;
            break;
        case 1:
            r = q, g = w, b = p;
            break;
        case 2:
            r = p, g = w, b = t;
            break;
        case 3:
            r = p, g = q, b = w;
            break;
        case 4:
            r = t, g = p, b = w;
            break;
        default:
            r = w, g = p, b = q;
            break;
    }
    return r << 16 | g << 8 | b;
}

std::int32_t ClampByte(std::int32_t v) {
    return std::clamp(v, 0, 255);
}

}  // namespace

void CopyLayer(Image& scratch, const OperationInputs& in) {
    scratch = in.layerA;
}

void Crossfade(Image& scratch, const OperationInputs& in) {
    const std::int32_t amount = Widen(in.p0);
    PerChannel(scratch, in.destination, [&](std::int32_t d, int i, int shift) {
        const std::int32_t a = ChannelOf(in.layerA, i, shift);
        // Each channel steps from D toward the same channel of layer A in proportion to p0, and
        // the sum is clamped into 0..255.
        return ClampByte(d + (((Widen(a) - Widen(d)) * amount) >> 16));
    });
}

void MaskBlend(Image& scratch, const OperationInputs& in) {
    PerChannel(scratch, in.destination, [&](std::int32_t d, int i, int shift) {
        const std::int32_t a = ChannelOf(in.layerA, i, shift);
        const std::int32_t mask = ChannelOf(in.layerB, i, shift);
        // Starts from layer A and moves toward D by the matching channel of layer B, so B acts as
        // a per-channel mask between the two.
        return ClampByte(a + (((Widen(d) - Widen(a)) * Widen(mask)) >> 16));
    });
}

void CosineRemap(Image& scratch, const OperationInputs& in) {
    const auto frequency = static_cast<std::int32_t>(in.p0);
    // With p0 = 1, a channel of 128 reads entry 0 (255) and a channel of 0 reads entry 128, half a
    // period on; larger p0 repeats the wave across the range.
    PerChannel(scratch, in.destination,
               [&](std::int32_t c, int, int) { return CosineTable[(c * frequency - 128) & 255]; });
}

void HardLight(Image& scratch, const OperationInputs& in) {
    PerChannel(scratch, in.destination, [&](std::int32_t d, int i, int shift) {
        const std::int32_t m = ChannelOf(in.layerA, i, shift);
        // Neither branch leaves 0..255, so no clamp is needed: m = 64 with d = 200 gives 100, and
        // m = 128 gives back d.
        return m < 128 ? d * m / 128 : 255 - (255 - d) * (256 - m) / 128;
    });
}

void Invert(Image& scratch, const OperationInputs& in) {
    // Flips all 32 bits, alpha included, so opaque black becomes 0x00FFFFFF; the channel mask
    // decides which channels reach the layer.
    for (int i = 0; i < ImagePixels; ++i)
        scratch.pixels[i] = in.destination.pixels[i] ^ 0xFFFFFFFFu;
}

void HsvAdjust(Image& scratch, const OperationInputs& in) {
    // Turns the hue by p0/255 of a full turn; the loop below brings it down to at most 1.0, which
    // HsvToRgb reads as hue 0.
    const float turn = static_cast<float>(in.p0) * InvByte;
    const float saturation = static_cast<float>(in.p1) * InvHalfByte;
    for (int i = 0; i < ImagePixels; ++i) {
        const std::uint32_t p = in.destination.pixels[i];
        Hsv c = RgbToHsv((p >> 16) & 255, (p >> 8) & 255, p & 255);
        c.h = c.h + turn;
        while (c.h > 1.0f)
            c.h = c.h - 1.0f;
        c.s = std::min(c.s * saturation, 1.0f);
        scratch.pixels[i] = (p & 0xFF000000u) | HsvToRgb(c);
    }
}

void HsvColourize(Image& scratch, const OperationInputs& in) {
    const float offset = static_cast<float>(in.p0) * InvByte;
    const float saturation = static_cast<float>(in.p1) * InvHalfByte;
    for (int i = 0; i < ImagePixels; ++i) {
        const std::uint32_t p = in.destination.pixels[i];
        Hsv c;
        // Reads D's red, green and blue bytes as hue, saturation and value instead of as a colour,
        // then offsets the hue by p0/255.
        c.h = static_cast<float>((p >> 16) & 255) * InvByte + offset;
        if (c.h > 1.0f)
            c.h = c.h - 1.0f;
        c.s = std::min(static_cast<float>((p >> 8) & 255) * InvByte * saturation, 1.0f);
        c.v = static_cast<float>(p & 255) * InvByte;
        scratch.pixels[i] = (p & 0xFF000000u) | HsvToRgb(c);
    }
}

void ReduceContrast(Image& scratch, const OperationInputs& in) {
    const auto amount = static_cast<std::int32_t>(in.p0);
    PerChannel(scratch, in.destination, [&](std::int32_t c, int, int) {
        // Pulls each channel toward 127 by p0/256 of the gap: p0 = 128 turns 255 into 191, p0 =
        // 256 makes every channel 127, and p0 = 0 changes nothing.
        return ClampByte(c + (((127 - c) * amount) >> 8));
    });
}

void Lighten(Image& scratch, const OperationInputs& in) {
    PerChannel(scratch, in.destination, [&](std::int32_t d, int i, int shift) {
        return std::max(d, ChannelOf(in.layerA, i, shift));
    });
}

void BlueToGrey(Image& scratch, const OperationInputs& in) {
    for (int i = 0; i < ImagePixels; ++i) {
        // The multiplication copies the blue byte into all four bytes, alpha included, so blue
        // 0x40 gives 0x40404040.
        scratch.pixels[i] = (in.destination.pixels[i] & 255) * 0x01010101u;
    }
}

}  // namespace vesk::assets
