// The display system on SDL's video subsystem: adapters are SDL's displays, named by their
// display name; modes are each display's modes plus the standard sizes that fit the desktop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display_system.h"

namespace vesk::platform {

namespace {

// The format stays Other when SDL cannot split its pixel format into masks; a refresh rate of 0,
// which SDL uses for unknown, passes through unchanged.
DisplayMode ModeOf(const SDL_DisplayMode& sdl) {
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    gfx::Format format = gfx::Format::Other;
    if (SDL_PixelFormatEnumToMasks(sdl.format, &bits, &r, &g, &b, &a)) {
        format = DisplayFormatOf(bits, r, g, b);
    }
    return {static_cast<std::uint32_t>(sdl.w), static_cast<std::uint32_t>(sdl.h),
            static_cast<std::uint32_t>(sdl.refresh_rate), format};
}

// Everything is read once in the constructor; each later call answers from adapters_ without
// asking SDL again. An adapter index is SDL's display index.
class SdlDisplaySystem final : public DisplaySystem {
  public:
    explicit SdlDisplaySystem(DeviceProfile profile) : DisplaySystem(std::move(profile)) {
        int displays = SDL_GetNumVideoDisplays();
        for (int i = 0; i < displays; ++i) {
            Adapter adapter;
            const char* name = SDL_GetDisplayName(i);
            // SDL_GetDisplayName can return null; the adapter is then named "display".
            adapter.description = name ? name : "display";
            SDL_DisplayMode desktop;
            // When the desktop mode cannot be read, desktopReadable stays false:
            // GetAdapterDisplayMode then fails and no standard sizes are added.
            if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
                adapter.desktop = ModeOf(desktop);
                adapter.desktopReadable = true;
            }
            std::vector<DisplayMode> modes;
            int count = SDL_GetNumDisplayModes(i);
            for (int m = 0; m < count; ++m) {
                SDL_DisplayMode mode;
                // Modes SDL fails to report are skipped, so indices into modes can drift from
                // SDL's own mode indices.
                if (SDL_GetDisplayMode(i, m, &mode) == 0)
                    modes.push_back(ModeOf(mode));
            }
            if (adapter.desktopReadable) {
                modes = WithStandardModes(std::move(modes), adapter.desktop);
            }
            adapter.modes = std::move(modes);
            adapters_.push_back(std::move(adapter));
        }
    }
    // Pairs with the SDL_InitSubSystem that CreateSdlDisplaySystem made before constructing this
    // object.
    ~SdlDisplaySystem() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    std::uint32_t GetAdapterCount() override {
        return static_cast<std::uint32_t>(adapters_.size());
    }
    gfx::Result GetAdapterIdentifier(std::uint32_t adapter,
                                     AdapterIdentifier* identifier) override {
        // Out-of-range adapters and a null identifier are refused without writing anything.
        if (adapter >= adapters_.size() || !identifier)
            return gfx::Result::InvalidCall;
        identifier->description = adapters_[adapter].description;
        return gfx::Result::Ok;
    }
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) override {
        // An unknown adapter counts as having no modes rather than as an error.
        return adapter < adapters_.size()
                   ? static_cast<std::uint32_t>(adapters_[adapter].modes.size())
                   : 0;
    }
    gfx::Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode,
                                 DisplayMode* out) override {
        if (adapter >= adapters_.size() || !out || mode >= adapters_[adapter].modes.size()) {
            return gfx::Result::InvalidCall;
        }
        *out = adapters_[adapter].modes[mode];
        return gfx::Result::Ok;
    }
    gfx::Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* out) override {
        if (adapter >= adapters_.size() || !out)
            return gfx::Result::InvalidCall;
        // Fail, unlike InvalidCall, marks a valid adapter whose desktop mode SDL could not read.
        if (!adapters_[adapter].desktopReadable)
            return gfx::Result::Fail;
        *out = adapters_[adapter].desktop;
        return gfx::Result::Ok;
    }

  private:
    struct Adapter {
        std::string description;
        std::vector<DisplayMode> modes;
        DisplayMode desktop;
        bool desktopReadable = false;
    };
    std::vector<Adapter> adapters_;
};

}  // namespace

std::unique_ptr<DisplaySystem> CreateSdlDisplaySystem(DeviceProfile profile) {
    // Only the desktop the environment names: SDL would otherwise go on to other drivers
    // (Wayland without a compositor, an offscreen one) when the X display does not answer.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset.
    const bool hasX11 = x11 != nullptr && *x11 != '\0';
    const bool hasWayland = wayland != nullptr && *wayland != '\0';
    // The driver is forced only when the user has not picked one and exactly one variable is set:
    // DISPLAY=":0" without WAYLAND_DISPLAY gives "x11"; both or neither leaves SDL's own choice.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && hasX11 != hasWayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland");
    }
    // SDL would turn the stop signals into its quit event, which only the show window's loop
    // reads; ours (stop_requests.h) are seen by the setup window too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (hasX11 != hasWayland) {
            // Names the display and the variable that chose the driver, so the viewer sees which
            // desktop failed.
            std::fprintf(stderr, "vesk2002: cannot open the display '%s' (%s): %s\n",
                         hasX11 ? x11 : wayland, hasX11 ? "DISPLAY" : "WAYLAND_DISPLAY",
                         SDL_GetError());
        } else {
            std::fprintf(stderr, "vesk2002: no video: %s\n", SDL_GetError());
        }
        return nullptr;
    }
    // With no displays the subsystem is shut again, and the caller gets null as after a failed
    // init.
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlDisplaySystem>(std::move(profile));
}

void ReleaseSdl() {
    // Shuts down every SDL subsystem still running, not only video.
    SDL_Quit();
}

}  // namespace vesk::platform
