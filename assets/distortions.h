// Recipe operations that resample or filter the destination layer: shifts, reliefs, warps,
// blur, quarter turn, polar mapping and displacement. Every position wraps modulo 256.
#pragma once

#include "assets/operation.h"

namespace vesk::assets {

void Shift(Image& scratch, const OperationInputs& in);             // opcode 14
void ReliefHorizontal(Image& scratch, const OperationInputs& in);  // opcode 15
void SineWarp(Image& scratch, const OperationInputs& in);          // opcode 17
void Blur(Image& scratch, const OperationInputs& in);              // opcode 20
void Rotate90(Image& scratch, const OperationInputs& in);          // opcode 22
void ReliefDiagonal(Image& scratch, const OperationInputs& in);    // opcode 26
void Polar(Image& scratch, const OperationInputs& in);             // opcode 27
void Displace(Image& scratch, const OperationInputs& in);          // opcode 28

}  // namespace vesk::assets
