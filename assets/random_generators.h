// Recipe operations that draw random numbers: block noise, plasma, cells, smooth noise and
// rays. Each writes a grey image (all four channels equal), except Rays (white, alpha 0).
#pragma once

#include "assets/operation.h"

namespace vesk::assets {

void BlockNoise(Image& scratch, const OperationInputs& in);   // opcode 0
void Plasma(Image& scratch, const OperationInputs& in);       // opcode 1
void Cells(Image& scratch, const OperationInputs& in);        // opcode 2
void SmoothNoise(Image& scratch, const OperationInputs& in);  // opcode 10
void Rays(Image& scratch, const OperationInputs& in);         // opcode 29

}  // namespace vesk::assets
