// Small helpers for the texture generator tests: images built in code and a way to run one
// operation on layers of the test's choosing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "assets/cosine_table.h"
#include "assets/image.h"
#include "assets/operation.h"

namespace vesk::test {

inline std::unique_ptr<assets::Image> FlatImage(std::uint32_t pixel) {
    auto image = std::make_unique<assets::Image>();
    image->pixels.fill(pixel);
    return image;
}

// Reproducible noise in all four channels.
inline std::unique_ptr<assets::Image> NoiseImage(std::uint32_t seed) {
    auto image = std::make_unique<assets::Image>();
    std::uint32_t s = seed * 2654435761u + 1;
    for (auto& p : image->pixels) {
        s = s * 1664525u + 1013904223u;
        p = s ^ (s >> 13);
    }
    return image;
}

inline std::uint32_t Grey(std::uint32_t v) {
    return v * 0x01010101u;
}

inline std::uint32_t Channel(std::uint32_t pixel, int j) {
    return (pixel >> (8 * j)) & 255;
}

// Runs one operation with its layers, parameters and pictures; the scratch image starts at
// a sentinel so a test can tell an operation that writes nothing.
struct OperationRun {
    static constexpr std::uint32_t Untouched = 0x5A5A5A5Au;

    std::unique_ptr<assets::Image> d = FlatImage(0xFF000000u);
    std::unique_ptr<assets::Image> a = FlatImage(0xFF000000u);
    std::unique_ptr<assets::Image> b = FlatImage(0xFF000000u);
    std::unique_ptr<assets::Image> spare = FlatImage(0);
    std::unique_ptr<assets::Image> scratch = FlatImage(Untouched);
    assets::PictureLookup pictures;

    OperationRun() { assets::BuildCosineTable(); }

    const assets::Image& Run(assets::Operation op, std::array<std::uint32_t, 4> p = {},
                             assets::AssetTag tag = 0) {
        std::uint32_t random = p[0];
        const assets::OperationInputs in{*d,   *a,  *b,     p[0],     p[1],  p[2],
                                         p[3], tag, random, pictures, *spare};
        op(*scratch, in);
        return *scratch;
    }
};

}  // namespace vesk::test
