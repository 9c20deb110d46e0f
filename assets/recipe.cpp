/*
 * Copies the payload's whole instructions into the workspace, resets its layers, runs each in
 * order and returns layer 0.
 */
#include "assets/recipe.h"

#include <algorithm>
#include <cstring>

namespace vesk::assets {

const Image& RunRecipe(GeneratorWorkspace& workspace, std::span<const std::uint8_t> payload,
                       const PictureLookup& pictures) {
    // Count byte 5 with 40 bytes gives min(5, 39 / 16) = 2; the inner min keeps an empty payload
    // from underflowing.
    std::size_t count = payload.empty() ? 0 : payload[0];
    // The payload is checked here, once: only whole instructions that are present run.
    count = std::min(count,
                     (payload.size() - std::min<std::size_t>(payload.size(), 1)) / InstructionSize);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(workspace.instructions[i].data(), payload.data() + 1 + i * InstructionSize,
                    InstructionSize);
    }
    workspace.count = static_cast<std::uint32_t>(count);
    ResetLayers(workspace);
    for (std::size_t i = 0; i < count; ++i) {
        ExecuteInstruction(workspace, workspace.instructions[i], pictures);
    }
    // The image belongs to the workspace, so its next run changes it.
    return *workspace.layers[0];
}

}  // namespace vesk::assets
