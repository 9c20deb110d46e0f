/*
 * Backs the setup window's choices with a display system and writes the accepted ones into a
 * shared ShowSettings. The constructor gathers the adapter names and selects adapter 0. Each
 * adapter selection rebuilds the mode list, which keeps only the modes BitsPerPixelOfFormat maps
 * to 32 or 16. Because of that filter, list entries don't match adapter mode indices, so
 * ModeOfListEntry recounts with the same filter to map an entry back before Accept reads the mode.
 */
#include "app/setup_model.h"

#include <cstdio>

namespace vesk::app {

int BitsPerPixelOfFormat(const platform::DisplayMode& mode) {
    switch (mode.format) {
        case gfx::Format::X8R8G8B8:
            return 32;
        case gfx::Format::R5G6B5:
            return 16;
        default:
            return -1;
    }
}

std::string ModeEntryText(const platform::DisplayMode& mode) {
    char text[96];
    // For example, an 800 × 600 X8R8G8B8 mode at 75 Hz reads "800x600  32bpp   :75hz"; snprintf
    // truncates anything past 95 characters.
    std::snprintf(text, sizeof text, "%dx%d  %dbpp   :%dhz", static_cast<int>(mode.width),
                  static_cast<int>(mode.height), BitsPerPixelOfFormat(mode),
                  static_cast<int>(mode.refreshRate));
    return text;
}

// It must skip exactly the formats FillModeList skips, or entries would map to the wrong modes.
// With modes [X8R8G8B8, other, R5G6B5], entry 1 maps to index 2.
std::uint32_t ModeOfListEntry(platform::DisplaySystem& displays, std::uint32_t adapter, int entry) {
    const std::uint32_t count = displays.GetAdapterModeCount(adapter);
    int listed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        platform::DisplayMode mode;
        displays.EnumAdapterModes(adapter, i, &mode);
        if (BitsPerPixelOfFormat(mode) == -1)
            continue;
        if (listed == entry)
            return i;
        ++listed;
    }
    return count;
}

SetupModel::SetupModel(platform::DisplaySystem& displays, ShowSettings& settings)
    : displays_(displays), settings_(settings) {
    const std::uint32_t count = displays_.GetAdapterCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        platform::AdapterIdentifier identifier;
        displays_.GetAdapterIdentifier(i, &identifier);
        adapterNames_.push_back(identifier.description);
    }
    SelectAdapter(0);
}

void SetupModel::SelectAdapter(int adapter) {
    // A negative index (no row selected) keeps the current adapter and its list.
    if (adapter < 0)
        return;
    settings_.adapter = static_cast<unsigned>(adapter);
    FillModeList();
}

void SetupModel::FillModeList() {
    modeEntries_.clear();
    selectedEntry_ = -1;
    const std::uint32_t count = displays_.GetAdapterModeCount(settings_.adapter);
    for (std::uint32_t i = 0; i < count; ++i) {
        platform::DisplayMode mode;
        displays_.EnumAdapterModes(settings_.adapter, i, &mode);
        if (BitsPerPixelOfFormat(mode) == -1)
            continue;
        modeEntries_.push_back(ModeEntryText(mode));
        // A later 640 × 480 mode overwrites an earlier one, so the last one listed is selected.
        // The selection stays -1 when there is none.
        if (mode.width == 640 && mode.height == 480) {
            selectedEntry_ = static_cast<int>(modeEntries_.size()) - 1;
        }
    }
}

void SetupModel::SelectEntry(int entry) {
    // Out-of-range entries clear the selection instead of clamping it.
    selectedEntry_ = entry >= 0 && entry < static_cast<int>(modeEntries_.size()) ? entry : -1;
}

void SetupModel::SetFullscreen(bool on) {
    fullscreen_ = on;
    // Fullscreen drives the retrace option to the same value; SetWaitForRetrace can change it
    // again afterwards.
    waitForRetrace_ = on;
}

bool SetupModel::Accept() {
    if (modeEntries_.empty())
        return false;
    const int entry = selectedEntry_ >= 0 ? selectedEntry_ : 0;
    platform::DisplayMode mode;
    const std::uint32_t index = ModeOfListEntry(displays_, settings_.adapter, entry);
    // Accept fails here when the entry maps past the adapter's modes and the enumeration reports
    // failure.
    if (!gfx::Succeeded(displays_.EnumAdapterModes(settings_.adapter, index, &mode))) {
        return false;
    }
    settings_.width = static_cast<int>(mode.width);
    settings_.height = static_cast<int>(mode.height);
    settings_.refreshRate = static_cast<int>(mode.refreshRate);
    settings_.format = mode.format;
    // Never -1 here, since only listed formats can be reached through an entry.
    settings_.bitsPerPixel = BitsPerPixelOfFormat(mode);
    settings_.backgroundMode = backgroundMode_;
    settings_.fullscreen = fullscreen_;
    settings_.waitForRetrace = waitForRetrace_;
    return true;
}

}  // namespace vesk::app
