// Recipe operations that recolour the destination layer or combine it with other layers,
// pixel by pixel, never looking at neighbours.
#pragma once

#include "assets/operation.h"

namespace vesk::assets {

void CopyLayer(Image& scratch, const OperationInputs& in);       // opcode 11
void Crossfade(Image& scratch, const OperationInputs& in);       // opcode 12
void MaskBlend(Image& scratch, const OperationInputs& in);       // opcode 13
void CosineRemap(Image& scratch, const OperationInputs& in);     // opcode 16
void HardLight(Image& scratch, const OperationInputs& in);       // opcode 18
void Invert(Image& scratch, const OperationInputs& in);          // opcode 19
void HsvAdjust(Image& scratch, const OperationInputs& in);       // opcode 21
void HsvColourize(Image& scratch, const OperationInputs& in);    // opcode 23
void ReduceContrast(Image& scratch, const OperationInputs& in);  // opcode 24
void Lighten(Image& scratch, const OperationInputs& in);         // opcode 25
void BlueToGrey(Image& scratch, const OperationInputs& in);      // opcode 30

}  // namespace vesk::assets
