// The opcode table: which operation each recipe opcode runs.
#include "assets/colour_operations.h"
#include "assets/distortions.h"
#include "assets/operation.h"
#include "assets/patterns.h"
#include "assets/random_generators.h"

namespace vesk::assets {

namespace {

// Writes nothing: the write-back combines the previous instruction's output once more.
void Nop(Image&, const OperationInputs&) {}

}  // namespace

// Indexed by opcode, so each entry's position is its opcode number, and reordering entries changes
// what stored instructions run. The array holds exactly OpcodeCount entries, 0..30, and the
// workspace header treats larger opcodes as Nop. Adding an operation therefore means raising
// OpcodeCount as well as appending here. Opcode 9 writes nothing, which leaves the previous
// scratch image for the write-back.
const Operation Operations[OpcodeCount] = {
    BlockNoise,        // 0
    Plasma,            // 1
    Cells,             // 2
    CosineWaves,       // 3
    Checker,           // 4
    RadialSpot,        // 5
    Fill,              // 6
    TilePicture,       // 7
    PastePicture,      // 8
    Nop,               // 9
    SmoothNoise,       // 10
    CopyLayer,         // 11
    Crossfade,         // 12
    MaskBlend,         // 13
    Shift,             // 14
    ReliefHorizontal,  // 15
    CosineRemap,       // 16
    SineWarp,          // 17
    HardLight,         // 18
    Invert,            // 19
    Blur,              // 20
    HsvAdjust,         // 21
    Rotate90,          // 22
    HsvColourize,      // 23
    ReduceContrast,    // 24
    Lighten,           // 25
    ReliefDiagonal,    // 26
    Polar,             // 27
    Displace,          // 28
    Rays,              // 29
    BlueToGrey,        // 30
};

}  // namespace vesk::assets
