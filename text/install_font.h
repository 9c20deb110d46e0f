// Putting the show's embedded font file into the user's fonts folder and making it known to the
// text renderer, so the glyph atlas can be drawn in it by its family name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/clock.h"

namespace vesk::text {

constexpr const char* FontFileName = "AsseenonTV.ttf";

struct FontInstallation {
    bool found = false;       // the file was already there: nothing else happened
    bool written = false;     // the file was written
    bool registered = false;  // the file was handed to the text renderer (then a pause follows)
};

// When the folder has no readable AsseenonTV.ttf: creates the folder if missing, writes the
// file (never through a link, never half-written), registers it whether or not the write
// worked, and pauses one second of the clock. An empty folder path means there is nowhere to
// write; the registration and pause still happen.
FontInstallation InstallFont(std::span<const std::uint8_t> fontFile,
                             const std::filesystem::path& folder, platform::Clock& clock);

// The show's: the embedded font, the user's fonts folder, the process clock.
FontInstallation InstallFont();

}  // namespace vesk::text
