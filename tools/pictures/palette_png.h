// Writes an indexed picture as a palette PNG (4 bits per pixel for up to 16 colours).
#pragma once

#include <string>

#include "tools/pictures/quantise.h"

namespace vesk::pictures {

bool WritePalettePng(const std::string& path, const IndexedImage& image);

}  // namespace vesk::pictures
