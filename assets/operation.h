// The one shape every recipe operation has: it writes the scratch image from the
// instruction's parameters and the layers it reads. Operations never write a layer.
#pragma once

#include <cstdint>

#include "assets/asset_tag.h"
#include "assets/generator_workspace.h"
#include "assets/image.h"
#include "assets/picture_view.h"

namespace vesk::assets {

struct OperationInputs {
    const Image& destination;  // D: the destination layer as it was before the instruction
    const Image& layerA;
    const Image& layerB;
    std::uint32_t p0, p1, p2, p3;  // the instruction's parameter bytes, unsigned
    AssetTag tag;                  // picture for TilePicture and PastePicture
    std::uint32_t& random;         // TextureRandom state, already seeded with p0
    const PictureLookup& pictures;
    Image& spare;  // a second image the operation may use as it likes
};

using Operation = void (*)(Image& scratch, const OperationInputs& in);

// The operation of each opcode 0..30 (Nop included).
extern const Operation Operations[OpcodeCount];

}  // namespace vesk::assets
