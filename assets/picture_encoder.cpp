// The palette encoding of pictures, written the way the decoder reads it back.
#include "assets/picture_encoder.h"

#include <algorithm>
#include <array>

#include "assets/picture_decoder.h"

namespace vesk::assets {
namespace {

// Writes the word low byte first, the order in which the decoder's ReadWord puts width, height and
// palette words back together.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// A literal row's lead byte: any value at or above the row index marks a literal row, and 255
// does so for every row a picture can have.
constexpr std::uint8_t LiteralRow = 255;
constexpr int MaxRows = 256;

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePicture(int width, int height,
                                                       std::span<const std::uint32_t> pixels) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || width % 2 != 0 || height > MaxRows ||
        pixels.size() != static_cast<std::size_t>(width) * height) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // A linear search of at most 16 entries that gives each new colour the next index; pixels
        // A, B, A get indices 0, 1, 0.
        auto found = std::find(palette.begin(), palette.end(), pixels[i]);
        if (found == palette.end()) {
            if (palette.size() == PaletteEntries)
                return std::nullopt;
            found = palette.insert(palette.end(), pixels[i]);
        }
        indices[i] = static_cast<std::uint8_t>(found - palette.begin());
    }

    std::vector<std::uint8_t> out;
    // Width goes in the low 16 bits and height in the high 16 bits, the layout DecodePicture reads
    // as dimensions.
    AppendWord(out, static_cast<std::uint32_t>(width) | static_cast<std::uint32_t>(height) << 16);
    out.push_back(PaletteEncoding);
    // Padding to 16 entries keeps the rows at PaletteRowsOffset, where the decoder starts reading
    // them.
    palette.resize(PaletteEntries, 0u);
    for (std::uint32_t colour : palette)
        AppendWord(out, colour);

    const auto rowOf = [&](int row) {
        return std::span<const std::uint8_t>(indices).subspan(static_cast<std::size_t>(row) * width,
                                                              width);
    };
    for (int row = 0; row < height; ++row) {
        const auto current = rowOf(row);
        int repeat = 0;
        // Stops at the first earlier row with equal indices, so a repeat names the lowest such
        // row, always below the current index as the decoder requires.
        while (repeat < row && !std::equal(current.begin(), current.end(), rowOf(repeat).begin()))
            ++repeat;
        if (repeat < row) {
            out.push_back(static_cast<std::uint8_t>(repeat));
            continue;
        }
        out.push_back(LiteralRow);
        for (int x = 0; x < width; x += 2) {
            // Packs two indices per byte with the left pixel in the high nibble; the width is
            // even, so x + 1 stays inside the row.
            out.push_back(static_cast<std::uint8_t>(current[x] << 4 | current[x + 1]));
        }
    }
    return out;
}

}  // namespace vesk::assets
