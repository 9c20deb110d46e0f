// The texture generator's workspace: four 256 × 256 layers, the scratch image every
// operation writes, and the state of the instruction being executed. An instruction runs one
// operation into the scratch image, then WriteBack combines the scratch image into the
// destination layer under a blend mode and a channel mask.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "assets/asset_tag.h"
#include "assets/image.h"
#include "assets/picture_view.h"

namespace vesk::assets {

constexpr int LayerCount = 4;
constexpr int InstructionSize = 16;
constexpr int MaxInstructions = 256;
constexpr int OpcodeCount = 31;  // opcodes 0..30; larger ones act as Nop

// One recipe instruction as stored: opcode, mask bits, blend character, d, a, b, p0..p3,
// two reserved bytes (never read) and a little-endian AssetTag.
using Instruction = std::array<std::uint8_t, InstructionSize>;

// An instruction's fields, decoded. Layer numbers are masked to 0..3.
struct DecodedInstruction {
    std::uint8_t opcode = 0;
    std::uint32_t channelMask = 0;  // byte j is 0xFF when mask bit j is set
    char blendMode = '=';
    int destination = 0;
    int layerA = 0;
    int layerB = 0;
    std::uint32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    AssetTag tag = 0;
};

DecodedInstruction DecodeInstruction(const Instruction& instruction);

// The channel mask of the low four mask bits: bit 0 blue → 0x000000FF ... bit 3 alpha.
std::uint32_t ChannelMaskFromBits(std::uint8_t bits);

struct GeneratorWorkspace {
    // Allocates the layers and scratch images and runs ResetLayers.
    GeneratorWorkspace();

    std::array<Instruction, MaxInstructions> instructions{};
    std::uint32_t count = 0;
    std::array<std::unique_ptr<Image>, LayerCount> layers;
    std::unique_ptr<Image> scratch;  // every operation's output; kept between instructions
    std::unique_ptr<Image> spare;    // second buffer for operations that work in passes
    std::uint32_t channelMask = 0xFFFFFFFFu;
    char blendMode = '=';
    std::uint32_t random = 0;  // TextureRandom state, seeded with p0 by every instruction
};

// The process's workspace, constructed on first use.
GeneratorWorkspace& TheGeneratorWorkspace();

// Sets every layer and the scratch image to opaque black (mask all, blend '=').
void ResetLayers(GeneratorWorkspace& workspace);

// Combines the scratch image into the layer under the workspace's blend mode and mask.
void WriteBack(GeneratorWorkspace& workspace, Image& destination);

// Runs one instruction: mask and blend, seed, operation, write-back into layer d.
void ExecuteInstruction(GeneratorWorkspace& workspace, const Instruction& instruction,
                        const PictureLookup& pictures);

}  // namespace vesk::assets
