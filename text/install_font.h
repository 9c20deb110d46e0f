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
    bool found = false;       // a file was already there under the font's name
    bool foreign = false;     // ... and it is not ours: left alone and not registered
    bool written = false;     // the file was written
    bool registered = false;  // the file was handed to the text renderer
};

// When the folder has no AsseenonTV.ttf, or only a cut-off copy of ours: creates the folder if
// missing, writes the file (never through a link, never half-written), registers it whether
// or not the write worked, and pauses one second of the clock. An empty folder path means
// there is nowhere to write; the registration and pause still happen. Our file found whole is
// registered again without a pause; any other file under the name is left alone.
FontInstallation InstallFont(std::span<const std::uint8_t> fontFile,
                             const std::filesystem::path& folder, platform::Clock& clock);

// The show's: the embedded font and the user's fonts folder.
FontInstallation InstallFont(platform::Clock& clock);

// The file the text renderer would draw the family in, at that size and style, holds exactly
// these bytes. `found` is set to that file's path (empty when none is matched).
bool FaceFileHolds(const char* family, int pixelHeight, bool bold, bool italic,
                   std::span<const std::uint8_t> bytes, std::filesystem::path* found = nullptr);

}  // namespace vesk::text
