// PNG files of 32-bit A8R8G8B8 pixels (blue in the low byte), through libpng.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vesk::capture {

// Writes width × height packed pixels as an 8-bit RGBA PNG (with alpha) or an RGB PNG (the
// alpha byte ignored). The same pixels always give the same bytes. False when it cannot write.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::uint32_t* pixels, bool withAlpha);

}  // namespace vesk::capture
