// Recipe operations that draw deterministic patterns or bring in a picture of the archive.
#pragma once

#include "assets/operation.h"

namespace vesk::assets {

void CosineWaves(Image& scratch, const OperationInputs& in);   // opcode 3
void Checker(Image& scratch, const OperationInputs& in);       // opcode 4
void RadialSpot(Image& scratch, const OperationInputs& in);    // opcode 5
void Fill(Image& scratch, const OperationInputs& in);          // opcode 6
void TilePicture(Image& scratch, const OperationInputs& in);   // opcode 7
void PastePicture(Image& scratch, const OperationInputs& in);  // opcode 8

}  // namespace vesk::assets
