// The user's fonts folder and fontconfig's list of fonts for this process: where the show puts
// its font file and how it makes the file known without a restart.
#pragma once

#include <filesystem>

namespace vesk::platform {

// $XDG_DATA_HOME/fonts, or ~/.local/share/fonts when XDG_DATA_HOME is unset or not absolute.
// Empty when neither gives an absolute path (then there is nowhere to install to).
std::filesystem::path UserFontFolder();

// Adds a font file to fontconfig's fonts for this process. False when fontconfig refused it
// (no such file, not a font).
bool RegisterFontFile(const std::filesystem::path& file);

}  // namespace vesk::platform
