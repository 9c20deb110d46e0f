// The page's start screen has the setup window's logic (app/setup_model.h) behind it: the page
// describes what it can offer (the WebGL renderer as the adapter; the window's size, the
// screen's size and the classic modes that fit, each in 16 and 32 bits), the start screen
// (platform/web/start_screen.h) shows the model's choices, and OK has the model fill the
// settings the live show starts with.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/setup_model.h"
#include "app/show_settings.h"
#include "hosts/web/page_setup.h"
#include "platform/display_system.h"
#include "platform/web/start_screen.h"

namespace vesk::web {

namespace {

struct PageSetup {
    std::unique_ptr<platform::ListedDisplaySystem> displays;
    app::ShowSettings settings;
    std::unique_ptr<app::SetupModel> model;
};

PageSetup TheSetup;

constexpr std::pair<int, int> ClassicSizes[] = {{320, 240},  {400, 300},   {512, 384},
                                                {640, 480},  {800, 600},   {1024, 768},
                                                {1152, 864}, {1280, 1024}, {1600, 1200}};

}  // namespace

std::vector<platform::DisplayMode> PageModes(int windowWidth, int windowHeight, int screenWidth,
                                             int screenHeight, int refreshRate) {
    std::vector<std::pair<int, int>> sizes;
    for (const auto& size : ClassicSizes) {
        if (size.first <= screenWidth && size.second <= screenHeight)
            sizes.push_back(size);
    }
    sizes.emplace_back(windowWidth, windowHeight);
    sizes.emplace_back(screenWidth, screenHeight);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<platform::DisplayMode> modes;
    for (const auto& [width, height] : sizes) {
        if (width < 16 || height < 16 || width > 8192 || height > 8192)
            continue;
        // 16 bits first, so that the model's choice (the last 640 × 480) is the 32-bit one.
        for (gfx::Format format : {gfx::Format::R5G6B5, gfx::Format::X8R8G8B8}) {
            modes.push_back({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                             static_cast<std::uint32_t>(std::max(refreshRate, 0)), format});
        }
    }
    return modes;
}

const app::ShowSettings* AcceptedSettings() {
    return TheSetup.model ? &TheSetup.settings : nullptr;
}

}  // namespace vesk::web

extern "C" {

// Opens the start screen's model; returns the number of modes listed.
EMSCRIPTEN_KEEPALIVE int vesk_setup_open(const char* renderer, int windowWidth, int windowHeight,
                                         int screenWidth, int screenHeight, int refreshRate) {
    using namespace vesk;
    web::PageSetup& setup = web::TheSetup;
    platform::OpenStartScreen(nullptr);
    setup.model.reset();
    platform::ListedAdapter adapter;
    adapter.description = renderer != nullptr ? renderer : "";
    adapter.modes =
        web::PageModes(windowWidth, windowHeight, screenWidth, screenHeight, refreshRate);
    adapter.desktop = {static_cast<std::uint32_t>(screenWidth),
                       static_cast<std::uint32_t>(screenHeight),
                       static_cast<std::uint32_t>(std::max(refreshRate, 0)), gfx::Format::X8R8G8B8};
    setup.displays = std::make_unique<platform::ListedDisplaySystem>(
        std::vector<platform::ListedAdapter>{adapter});
    setup.settings = app::ShowSettings{};
    setup.model = std::make_unique<app::SetupModel>(*setup.displays, setup.settings);
    platform::OpenStartScreen(setup.model.get());
    return static_cast<int>(setup.model->ModeEntries().size());
}

}  // extern "C"
