/*
 * Checks how recipe payloads run: one count byte followed by sixteen-byte instructions. Each
 * instruction is decoded, its operation runs into the workspace's scratch image, and WriteBack
 * blends that image into the destination layer through the channel mask. The tests cover layers
 * reset per recipe, truncated or empty payloads, a zero mask, and opcodes that reuse the scratch
 * left by the instruction before. A fresh workspace per test keeps layers and scratch from leaking
 * between tests.
 */
#include "assets/generator_workspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/recipe.h"
#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::FlatImage;

// One instruction's bytes from its fields.
Instruction Make(std::uint8_t opcode, std::uint8_t mask, char blend, std::uint8_t d,
                 std::array<std::uint8_t, 4> p = {}, std::uint8_t a = 0, std::uint8_t b = 0,
                 AssetTag tag = 0) {
    // Byte order: opcode, mask, blend, destination, A, B, p0 to p3, two zero bytes, then the tag
    // low byte first.
    return {opcode,
            mask,
            static_cast<std::uint8_t>(blend),
            d,
            a,
            b,
            p[0],
            p[1],
            p[2],
            p[3],
            0,
            0,
            static_cast<std::uint8_t>(tag),
            static_cast<std::uint8_t>(tag >> 8),
            static_cast<std::uint8_t>(tag >> 16),
            static_cast<std::uint8_t>(tag >> 24)};
}

std::vector<std::uint8_t> Payload(const std::vector<Instruction>& instructions) {
    // The count is stored in a single byte, so it only holds up to 255 instructions.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(instructions.size())};
    for (const auto& i : instructions)
        bytes.insert(bytes.end(), i.begin(), i.end());
    return bytes;
}

constexpr std::uint8_t Fill = 6, BlockNoise = 0, Plasma = 1, Nop = 9;

class GeneratorWorkspaceTest : public ::testing::Test {
  protected:
    std::unique_ptr<GeneratorWorkspace> workspace = std::make_unique<GeneratorWorkspace>();

    const Image& Run(const std::vector<Instruction>& instructions) {
        // Runs with an empty picture lookup.
        return RunRecipe(*workspace, Payload(instructions), {});
    }
    const Image& Layer(int i) { return *workspace->layers[i]; }
};

TEST(InstructionTest, DecodesFieldsAndMasksLayers) {
    const DecodedInstruction in =
        DecodeInstruction(Make(28, 0xF5, '^', 6, {1, 2, 3, 4}, 7, 2, MakeAssetTag("PIC1")));
    // Layer fields keep only their low two bits, so destination 6 decodes to 2 and A 7 decodes to
    // 3.
    EXPECT_EQ(in.opcode, 28);
    EXPECT_EQ(in.channelMask, 0x00FF00FFu);  // bits 0 and 2; bits 4–7 ignored
    EXPECT_EQ(in.blendMode, '^');
    EXPECT_EQ(in.destination, 2);
    EXPECT_EQ(in.layerA, 3);
    EXPECT_EQ(in.layerB, 2);
    EXPECT_EQ(in.p0 + in.p1 * 10 + in.p2 * 100 + in.p3 * 1000, 4321u);
    EXPECT_EQ(in.tag, MakeAssetTag("PIC1"));
}

TEST(InstructionTest, ChannelMaskBits) {
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {0, 0},           {1, 0x000000FFu}, {2, 0x0000FF00u},   {4, 0x00FF0000u},
        {8, 0xFF000000u}, {7, 0x00FFFFFFu}, {0x1F, 0xFFFFFFFFu}};
    // Bit j opens byte j, and bits above 3 are ignored, so 0x1F opens all four bytes.
    for (auto [bits, mask] : cases)
        EXPECT_EQ(ChannelMaskFromBits(bits), mask) << int(bits);
}

struct BlendCase {
    char mode;
    std::uint32_t scratch, destination, result;
};

TEST_F(GeneratorWorkspaceTest, WriteBackBlendsPerChannel) {
    const BlendCase cases[] = {
        {'=', 0x01020304u, 0xA0B0C0D0u, 0x01020304u},
        {'+', 0x64C80001u, 0x64640000u, 0xC8FF0001u},  // 200 + 100 saturates at 255
        {'-', 0x64003264u, 0x32FF6464u, 0x00FF3200u},  // 50 − 100 stops at 0
        {'^', 0xFF00FF00u, 0x0F0F0F0Fu, 0xF00FF00Fu},
        {'*', 0xFF8001FFu, 0xFF80FF00u, 0xFF400000u},  // 255·255, 128·128, 1·255, 255·0
        {'?', 0x12345678u, 0x9ABCDEF0u, 0x9ABCDEF0u},  // unknown: destination unchanged
    };
    for (const auto& c : cases) {
        workspace->scratch->pixels.fill(c.scratch);
        auto destination = FlatImage(c.destination);
        workspace->blendMode = c.mode;
        workspace->channelMask = 0xFFFFFFFFu;
        WriteBack(*workspace, *destination);
        EXPECT_EQ(destination->pixels[0], c.result) << c.mode;
        // Both the first and the last pixel are checked to show the whole image is blended.
        EXPECT_EQ(destination->pixels[ImagePixels - 1], c.result) << c.mode;
    }
}

TEST_F(GeneratorWorkspaceTest, RecipeWithoutInstructionsIsOpaqueBlack) {
    const std::vector<std::uint8_t> payloads[] = {{0}, {}, {3, 6, 7, '='}};  // last: truncated
    for (const auto& payload : payloads) {
        // Layer 0 is filled before each payload, so a stale layer would show through the black
        // result.
        Run({Make(Fill, 15, '=', 0, {1, 2, 3, 4})});
        const Image& image = RunRecipe(*workspace, payload, {});
        for (auto p : image.pixels)
            ASSERT_EQ(p, 0xFF000000u);
    }
}

TEST_F(GeneratorWorkspaceTest, TruncatedPayloadRunsOnlyWholeInstructions) {
    auto payload =
        Payload({Make(Fill, 7, '=', 0, {0, 10, 20, 30}), Make(Fill, 7, '+', 0, {0, 1, 1, 1})});
    // Dropping one byte leaves the second instruction incomplete. Only the first Fill runs,
    // putting 10, 20 and 30 into red, green and blue while alpha stays 0xFF.
    payload.resize(payload.size() - 1);
    EXPECT_EQ(RunRecipe(*workspace, payload, {}).pixels[0], 0xFF0A141Eu);
}

TEST_F(GeneratorWorkspaceTest, MaskZeroChangesNothingButKeepsTheOutput) {
    Run({Make(Fill, 0, '=', 0, {9, 10, 20, 30}), Make(Fill, 0, '+', 1, {1, 1, 1, 1})});
    EXPECT_EQ(Layer(0).pixels[123], 0xFF000000u);
    EXPECT_EQ(Layer(1).pixels[123], 0xFF000000u);
    // Fill packs p0 to p3 as alpha, red, green and blue, so {1, 1, 1, 1} gives 0x01010101.
    EXPECT_EQ(workspace->scratch->pixels[123], 0x01010101u);
    // The scratch image survives for the next instruction, here a Nop.
    Run({Make(Fill, 0, '=', 0, {9, 10, 20, 30}), Make(Nop, 7, '=', 0)});
    // The Nop writes the first Fill's 0x090A141E through mask 7, so alpha stays at the black
    // start's 0xFF.
    EXPECT_EQ(Layer(0).pixels[123], 0xFF0A141Eu);
}

TEST_F(GeneratorWorkspaceTest, XorAppliesToAllBytesButTheMaskKeepsItsOwn) {
    Run({Make(Fill, 15, '=', 0, {0x12, 0x34, 0x56, 0x78}),
         Make(Fill, 0b0101, '^', 0, {0xFF, 0xF0, 0x0F, 0xAA})});
    EXPECT_EQ(workspace->scratch->pixels[0], 0xFFF00FAAu);
    // Mask 0b0101 lets only blue and red take the XOR, while alpha 0x12 and green 0x56 keep the
    // first Fill's values.
    EXPECT_EQ(Layer(0).pixels[0], 0x12000000u | (0x34u ^ 0xF0) << 16 | 0x56u << 8 | (0x78 ^ 0xAA));
}

TEST_F(GeneratorWorkspaceTest, NopAddsThePreviousOutputAgain) {
    Run({Make(Fill, 7, '=', 0, {0, 10, 20, 30}), Make(Nop, 7, '+', 0)});
    // The scratch image still holds 10, 20 and 30, and adding it again doubles them to 0x14, 0x28
    // and 0x3C.
    EXPECT_EQ(Layer(0).pixels[4000], 0xFF14283Cu);
}

TEST_F(GeneratorWorkspaceTest, OpcodesAbove30ActAsNop) {
    for (std::uint8_t opcode : {31, 99, 255}) {
        Run({Make(Fill, 7, '=', 0, {0, 10, 20, 30}), Make(opcode, 7, '+', 0)});
        EXPECT_EQ(Layer(0).pixels[4000], 0xFF14283Cu) << int(opcode);
    }
}

TEST_F(GeneratorWorkspaceTest, SameSeedDrawsTheSameSequence) {
    // Layer 1 and 3 get noise from seed 55 with a plasma from another seed in between.
    Run({Make(BlockNoise, 7, '=', 1, {55, 0, 0, 0}), Make(Plasma, 7, '=', 2, {43, 30}),
         Make(BlockNoise, 7, '=', 3, {55, 0, 0, 0}), Make(BlockNoise, 7, '=', 0, {56, 0, 0, 0})});
    EXPECT_EQ(Layer(1).pixels, Layer(3).pixels);
    EXPECT_NE(Layer(0).pixels, Layer(1).pixels);
}

TEST_F(GeneratorWorkspaceTest, LayerNumbersWrapOntoTheFourLayers) {
    // Destination 5 wraps to layer 1, and A 9 also reads layer 1, so opcode 11 copies it into
    // layer 0.
    Run({Make(Fill, 7, '=', 5, {0, 1, 2, 3}), Make(11, 7, '=', 0, {}, /*a=*/9)});
    EXPECT_EQ(Layer(1).pixels[0], 0xFF010203u);
    EXPECT_EQ(Layer(0).pixels[0], 0xFF010203u);
}

TEST_F(GeneratorWorkspaceTest, EveryRecipeStartsFromFreshLayers) {
    Run({Make(Fill, 15, '=', 2, {1, 2, 3, 4})});
    // The fill of layer 2 from the previous recipe must be gone, so copying layer 2 yields black.
    Run({Make(11, 7, '=', 0, {}, /*a=*/2)});
    EXPECT_EQ(Layer(0).pixels[0], 0xFF000000u);
    EXPECT_EQ(Layer(2).pixels[0], 0xFF000000u);
}

}  // namespace
}  // namespace vesk::assets
