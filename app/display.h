// The show window and the one graphics device of the process: creation, the kept choices the
// frame helpers need, and release.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/show_settings.h"
#include "platform/gfx/device.h"
#include "platform/show_window.h"

namespace vesk::app {

struct Display {
    std::unique_ptr<platform::ShowWindow> window;
    gfx::Device* device = nullptr;
    bool windowed = true;
    int bitsPerPixel = 32;  // as chosen in the setup, even when a fallback runs the device at 16
    gfx::Capabilities caps{};
};

// Opens a show window (the SDL one in the show, a scripted one in tests).
using WindowOpener =
    std::function<std::unique_ptr<platform::ShowWindow>(const platform::WindowOptions&)>;

// Opens the window and creates the device on it. False when no device could be created.
bool CreateDisplay(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                   const std::string& caption, int width, int height, bool windowed,
                   int bitsPerPixel);

// Releases the device, then closes the window.
void ReleaseDisplay(Display& display);

}  // namespace vesk::app
