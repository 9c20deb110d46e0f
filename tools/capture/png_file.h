// PNG output of vesk-capture: frames (X8R8G8B8, written as RGB) and textures (A8R8G8B8, RGBA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::capture {

// Writes width × height pixels (rows from the top, `pitchPixels` apart). With `withAlpha` the
// alpha byte is kept (RGBA), else dropped (RGB). False, with the file removed and errno saying
// why, on failure.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int pitchPixels, bool withAlpha);

// Reads any PNG as X8R8G8B8 rows from the top (alpha dropped). False when it cannot be read.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width, int& height);

}  // namespace vesk::capture
