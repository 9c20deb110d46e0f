// The show's 13 texture recipes, every byte, written out from the recipe table so tests and
// benchmarks can run them without the archive. Header-only so benchmarks can use it too.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/asset_tag.h"

namespace vesk::test {

// One instruction of a recipe, with its fields in the same order InstructionBytes writes them.
// Each table row therefore reads as its 16-byte instruction, with reserved split into two bytes
// and picture turned into a four-byte tag.
struct RecipeStep {
    // ShippedRecipePayload selects steps by comparing this with the requested name. Steps of one
    // recipe are gathered even if they were not adjacent, and their table order is kept.
    std::string_view recipe;
    std::uint8_t opcode, mask;
    // Stored as its character code in the instruction's third byte.
    char blend;
    std::uint8_t d, a, b, p0, p1, p2, p3;
    // Written low byte first at bytes 10 and 11; for example 149 becomes 149, 0.
    std::uint16_t reserved;
    std::string_view picture;  // empty: four zero bytes
};

// In archive order.
inline constexpr RecipeStep ShippedRecipeSteps[] = {
    {"RING", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 6, "PIC1"},
    {"RING", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 6, ""},
    {"BROW", 0, 7, '=', 0, 0, 0, 8, 0, 0, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 10, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 196, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 196, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 145, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 29, 145, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 28, 17, 145, 0, 98, ""},
    {"BROW", 6, 7, '*', 0, 0, 0, 28, 233, 172, 143, 98, ""},
    {"BROW", 6, 7, '+', 0, 0, 0, 28, 52, 28, 18, 98, ""},
    {"BROW", 1, 7, '*', 0, 0, 0, 43, 30, 0, 0, 24, ""},
    {"dzgn", 4, 7, '=', 0, 0, 0, 6, 6, 0, 0, 6, ""},
    {"dzgn", 10, 7, '=', 1, 0, 0, 6, 6, 5, 0, 6, ""},
    {"dzgn", 28, 7, '^', 0, 1, 0, 141, 205, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 25, 7, '*', 0, 1, 0, 0, 0, 0, 0, 6, ""},
    {"dzgn", 5, 7, '*', 0, 0, 0, 8, 8, 0, 0, 6, ""},
    {"BALL", 5, 7, '=', 0, 0, 0, 102, 51, 1, 0, 2, ""},
    {"BACK", 6, 7, '=', 0, 0, 0, 8, 51, 110, 153, 6, ""},
    {"BACK", 2, 7, '+', 0, 0, 0, 8, 153, 59, 0, 6, ""},
    {"BACK", 10, 7, '=', 1, 0, 0, 8, 6, 7, 0, 6, ""},
    {"BACK", 5, 7, '*', 0, 0, 0, 8, 33, 0, 0, 6, ""},
    {"LOGG", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 4, "LOGO"},
    {"LOGG", 20, 7, '*', 0, 0, 0, 1, 0, 0, 0, 4, ""},
    {"LOGG", 15, 7, '*', 0, 0, 0, 19, 0, 0, 0, 4, ""},
    {"LOGG", 2, 7, '=', 1, 0, 0, 90, 204, 153, 0, 4, ""},
    {"LOGG", 10, 7, '*', 1, 0, 0, 90, 2, 3, 0, 4, ""},
    {"LOGG", 11, 7, '+', 1, 0, 0, 0, 0, 0, 0, 4, ""},
    {"LOGG", 20, 7, '*', 1, 0, 0, 2, 0, 0, 0, 4, ""},
    {"LOGG", 11, 7, '=', 0, 1, 0, 0, 0, 0, 0, 4, ""},
    {"LOGG", 0, 7, '=', 2, 0, 0, 59, 0, 0, 0, 149, ""},
    {"LOGG", 6, 7, '*', 2, 0, 0, 0, 102, 102, 102, 149, ""},
    {"BARS", 10, 7, '=', 0, 0, 0, 4, 3, 8, 0, 200, ""},
    {"NOIS", 0, 7, '=', 0, 0, 0, 55, 2, 2, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 0, 0, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 1, 1, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 0, 8, 0, 200, ""},
    {"CIRC", 5, 7, '=', 0, 0, 0, 0, 51, 0, 0, 200, ""},
    {"JUDO", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 97, "PIC0"},
    {"JUDO", 20, 7, '*', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 15, 7, '*', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 18, 7, '+', 0, 0, 0, 0, 0, 0, 0, 97, ""},
    {"GAY", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC4"},
    {"GAY", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 10, ""},
    {"POWR", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC2"},
    {"POWR", 20, 7, '=', 0, 0, 0, 1, 0, 0, 0, 10, ""},
    {"POWR", 20, 7, '*', 0, 0, 0, 1, 0, 0, 0, 10, ""},
    {"PEAC", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC3"},
};

// These are the 13 names in the order their first steps appear in ShippedRecipeSteps. Each name
// matches at least one step, so none of them yields a payload that is only a zero count.
inline constexpr std::string_view ShippedRecipeNames[] = {"RING", "BROW", "dzgn", "BALL", "BACK",
                                                          "LOGG", "BARS", "NOIS", "CIRC", "JUDO",
                                                          "GAY",  "POWR", "PEAC"};

// One instruction's 16 bytes; the reserved number is stored little-endian.
inline std::vector<std::uint8_t> InstructionBytes(const RecipeStep& s) {
    // The picture name becomes a 32-bit tag whose bytes are emitted lowest first as bytes 12 to
    // 15.
    const assets::AssetTag tag = assets::MakeAssetTag(s.picture);
    // The braced list gives exactly 16 bytes: opcode, mask, blend, the seven one-byte fields d to
    // p3, two reserved bytes, then four tag bytes.
    return {s.opcode,
            s.mask,
            static_cast<std::uint8_t>(s.blend),
            s.d,
            s.a,
            s.b,
            s.p0,
            s.p1,
            s.p2,
            s.p3,
            static_cast<std::uint8_t>(s.reserved & 0xFF),
            static_cast<std::uint8_t>(s.reserved >> 8),
            static_cast<std::uint8_t>(tag),
            static_cast<std::uint8_t>(tag >> 8),
            static_cast<std::uint8_t>(tag >> 16),
            static_cast<std::uint8_t>(tag >> 24)};
}

// The recipe chunk payload of a shipped recipe: count byte, then its instructions.
inline std::vector<std::uint8_t> ShippedRecipePayload(std::string_view name) {
    // The single leading zero is the instruction count, raised as each matching step is appended.
    // A name with no steps returns just {0}.
    std::vector<std::uint8_t> payload{0};
    for (const RecipeStep& step : ShippedRecipeSteps) {
        // The comparison is exact and case-sensitive, so "dzgn" matches only its own rows.
        if (step.recipe != name)
            continue;
        const auto bytes = InstructionBytes(step);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        // The count is one byte. The largest shipped recipes, BROW and LOGG, have 10 steps each,
        // so their payloads are 1 + 10 × 16 = 161 bytes. RING, with two steps, gives 33 bytes
        // starting with 2.
        ++payload[0];
    }
    return payload;
}

}  // namespace vesk::test
