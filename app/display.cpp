#include "app/display.h"

namespace vesk::app {

bool CreateDisplay(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                   const std::string& caption, int width, int height, bool windowed,
                   int bitsPerPixel) {
    display.windowed = windowed;
    display.bitsPerPixel = bitsPerPixel;

    platform::WindowOptions options;
    options.caption = caption;
    options.width = width;
    options.height = height;
    options.fullscreen = !windowed;
    options.displayIndex = static_cast<int>(settings.adapter);
    options.refreshRate = settings.refreshRate;
    options.sixteenBit = bitsPerPixel == 16;
    options.waitForRetrace = settings.waitForRetrace;
    display.window = openWindow(options);
    if (!display.window) return false;

    gfx::PresentParameters parameters;
    parameters.windowed = windowed;
    parameters.backBufferWidth = static_cast<std::uint32_t>(display.window->ClientWidth());
    parameters.backBufferHeight = static_cast<std::uint32_t>(display.window->ClientHeight());
    parameters.backBufferFormat = windowed ? gfx::Format::X8R8G8B8 : settings.format;
    parameters.autoDepthStencilFormat = bitsPerPixel == 32 ? gfx::Format::D24S8 : gfx::Format::D16;
    parameters.refreshRate = windowed ? 0 : static_cast<std::uint32_t>(settings.refreshRate);
    parameters.waitForRetrace = !windowed && settings.waitForRetrace;
    display.device = new gfx::Device(parameters, &display.window->FramePresenter());
    display.device->GetDeviceCaps(&display.caps);
    return true;
}

void ReleaseDisplay(Display& display) {
    if (display.device) {
        display.device->Release();
        display.device = nullptr;
    }
    display.window.reset();
}

}  // namespace vesk::app
