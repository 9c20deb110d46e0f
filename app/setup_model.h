// The setup window's logic: the adapter list, the mode list of the chosen adapter (only 32- and
// 16-bit modes, the last 640 × 480 one selected), the three options and what OK leaves in
// ShowSettings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show_settings.h"
#include "platform/display_system.h"
#include "platform/setup_window.h"

namespace vesk::app {

// 32 for X8R8G8B8, 16 for R5G6B5, -1 (not listed) for every other format.
int BitsPerPixelOfFormat(const platform::DisplayMode& mode);

// The mode-list text of a mode: "%dx%d  %dbpp   :%dhz".
std::string ModeEntryText(const platform::DisplayMode& mode);

// The adapter's mode index that list entry `entry` shows; the mode count when there is none.
std::uint32_t ModeOfListEntry(platform::DisplaySystem& displays, std::uint32_t adapter, int entry);

class SetupModel final : public platform::SetupChoices {
  public:
    // Lists the adapters and selects adapter 0 with its mode list.
    SetupModel(platform::DisplaySystem& displays, ShowSettings& settings);

    std::vector<std::string> AdapterNames() const override { return adapterNames_; }
    int SelectedAdapter() const override { return static_cast<int>(settings_.adapter); }
    void SelectAdapter(int adapter) override;

    std::vector<std::string> ModeEntries() const override { return modeEntries_; }
    int SelectedEntry() const override { return selectedEntry_; }
    void SelectEntry(int entry) override;

    bool BackgroundMode() const override { return backgroundMode_; }
    bool Fullscreen() const override { return fullscreen_; }
    bool WaitForRetrace() const override { return waitForRetrace_; }
    void SetBackgroundMode(bool on) override { backgroundMode_ = on; }
    void SetFullscreen(bool on) override;
    void SetWaitForRetrace(bool on) override { waitForRetrace_ = on; }

    // Fills the settings from the selected mode and the options. With no mode selected the
    // first listed mode is taken, so OK never leads to a display that cannot be created; an
    // adapter without any listed mode refuses OK.
    bool Accept() override;

  private:
    void FillModeList();

    platform::DisplaySystem& displays_;
    ShowSettings& settings_;
    std::vector<std::string> adapterNames_;
    std::vector<std::string> modeEntries_;
    int selectedEntry_ = -1;
    bool backgroundMode_ = false;
    bool fullscreen_ = true;
    bool waitForRetrace_ = true;
};

}  // namespace vesk::app
