// The media compiled into the programs, looked up by name ("music.xm", "archive.bin",
// "font/AsseenonTV.ttf", "pages/00.txt", ...). Read-only for the life of the process.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vesk::data {

// The bytes of the named medium, or an empty span when the build does not carry it.
std::span<const std::uint8_t> FindEmbedded(std::string_view name);

// The named medium as text (empty when absent).
std::string_view EmbeddedText(std::string_view name);

}  // namespace vesk::data
