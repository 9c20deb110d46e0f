/*
 * Opens the show window and creates the one graphics device on it, stepping through fallbacks
 * until a device exists. CreateDisplay fills the Display in a fixed order: the window from the
 * opener, a software display system when none was supplied, the presentation parameters from
 * FillPresentParameters, a depth format from ChooseDepthFormat, then up to five CreateDevice
 * attempts and finally SetDeviceDefaults. Every message box goes through Show. ReleaseDisplay
 * undoes the work in reverse, releasing the device before the system and the window it was created
 * on.
 */
#include "app/display.h"

namespace vesk::app {

namespace {

// Takes the first message route that exists: the Display's own shower, then the open window, then
// the platform's standalone box.
void Show(const Display& display, platform::MessageKind kind, const char* caption,
          const char* text) {
    if (display.showMessage) {
        display.showMessage(kind, caption, text);
    } else if (display.window) {
        display.window->ShowMessage(kind, caption, text);  // the box belongs to the show window
    } else {
        platform::ShowMessageBox(kind, caption, text);
    }
}

// The device defaults every layer relies on: linear filtering and wrapping on every stage,
// trilinear on stage 0, and (where the device can) dropping pixels with alpha below 2.
void SetDeviceDefaults(Display& display) {
    gfx::Device& device = *display.device;
    // The caps are stored in the Display before the alpha-test check below reads them.
    device.GetDeviceCaps(&display.caps);
    for (std::uint32_t stage = 0; stage < gfx::StageCount; ++stage) {
        device.SetTextureStageState(stage, gfx::StageState::MinFilter, gfx::TextureFilter::Linear);
        device.SetTextureStageState(stage, gfx::StageState::MagFilter, gfx::TextureFilter::Linear);
        device.SetTextureStageState(stage, gfx::StageState::AddressU, gfx::TextureAddress::Wrap);
        device.SetTextureStageState(stage, gfx::StageState::AddressV, gfx::TextureAddress::Wrap);
    }
    device.SetTextureStageState(0, gfx::StageState::MipFilter, gfx::TextureFilter::Linear);
    if (display.caps.alphaCompareCaps & gfx::CompareCapsGreaterEqual) {
        // With GreaterEqual against 2, alpha values 2 to 255 pass.
        device.SetRenderState(gfx::RenderState::AlphaRef, 2);
        device.SetRenderState(gfx::RenderState::AlphaFunc, gfx::Compare::GreaterEqual);
        device.SetRenderState(gfx::RenderState::AlphaTestEnable, 1);
    }
}

// One adapter whose single mode is also its desktop mode. It has the window's client size at 60 Hz
// in X8R8G8B8, so a 640 × 480 client area lists exactly 640x480 at 60.
std::unique_ptr<platform::DisplaySystem> SoftwareDisplaySystem(int width, int height) {
    platform::DisplayMode desktop{static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height), 60, gfx::Format::X8R8G8B8};
    return std::make_unique<platform::ListedDisplaySystem>(
        std::vector<platform::ListedAdapter>{{"Software device", {desktop}, desktop, true}});
}

}  // namespace

bool FillPresentParameters(platform::DisplaySystem& system, const ShowSettings& settings, int width,
                           int height, bool windowed, gfx::PresentParameters& parameters) {
    // Reset to defaults so nothing from an earlier use of the same object remains.
    parameters = gfx::PresentParameters{};
    parameters.windowed = windowed;
    parameters.enableAutoDepthStencil = true;
    if (windowed) {
        platform::DisplayMode desktop;
        // A windowed back buffer takes the desktop's format. If the mode can't be read, the
        // function returns false with parameters only partly filled.
        if (!gfx::Succeeded(system.GetAdapterDisplayMode(settings.adapter, &desktop))) {
            return false;
        }
        parameters.backBufferWidth = 0;  // the window's client area
        parameters.backBufferHeight = 0;
        parameters.backBufferFormat = desktop.format;
        parameters.refreshRate = 0;
        parameters.waitForRetrace = false;  // retrace waiting is a fullscreen option only
    } else {
        // Fullscreen takes the caller's width and height, not the ones in settings.
        parameters.backBufferWidth = static_cast<std::uint32_t>(width);
        parameters.backBufferHeight = static_cast<std::uint32_t>(height);
        parameters.backBufferFormat = settings.format;
        parameters.refreshRate = static_cast<std::uint32_t>(settings.refreshRate);
        parameters.waitForRetrace = settings.waitForRetrace;
    }
    return true;
}

gfx::Format ChooseDepthFormat(platform::DisplaySystem& system, unsigned adapter,
                              gfx::Format backBufferFormat, int bitsPerPixel, bool* found) {
    // For example, bitsPerPixel 16 checks D16 first, then walks the fixed list below.
    const gfx::Format first = bitsPerPixel == 32 ? gfx::Format::D24S8 : gfx::Format::D16;
    const gfx::Format candidates[] = {first,
                                      gfx::Format::D24S8,
                                      gfx::Format::D24X4S4,
                                      gfx::Format::D24X8,
                                      gfx::Format::D15S1,
                                      gfx::Format::D32,
                                      gfx::Format::D16};
    for (gfx::Format candidate : candidates) {
        if (gfx::Succeeded(system.CheckDeviceFormat(adapter, backBufferFormat,
                                                    platform::UsageDepthStencil, candidate))) {
            if (found)
                *found = true;
            return candidate;
        }
    }
    if (found)
        *found = false;
    // When nothing passes, the unchecked first choice is still returned, so the caller always has
    // a format to try.
    return first;
}

bool CreateDisplay(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                   const std::string& caption, int width, int height, bool windowed,
                   int bitsPerPixel) {
    // Both are recorded before anything can fail. BeginFrame later reads bitsPerPixel as chosen,
    // even if a fallback attempt runs the device at 16 bits.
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
    // The window must exist first: the software system below is sized from its client area, and
    // the device target borrows its presenter.
    display.window = openWindow(options);
    if (!display.window)
        return false;
    if (!display.system) {
        display.system =
            SoftwareDisplaySystem(display.window->ClientWidth(), display.window->ClientHeight());
    }
    platform::DisplaySystem& system = *display.system;

    gfx::PresentParameters parameters;
    if (!FillPresentParameters(system, settings, width, height, windowed, parameters)) {
        return false;
    }
    bool found = false;
    parameters.autoDepthStencilFormat = ChooseDepthFormat(
        system, settings.adapter, parameters.backBufferFormat, bitsPerPixel, &found);
    // A failed search only warns; creation goes on with the unchecked first choice.
    if (!found) {
        Show(display, platform::MessageKind::Warning, DepthFallbackCaption, DepthFallbackText);
    }

    platform::DeviceWindow target;
    // The device keeps a pointer into the window, so the window must outlive it; ReleaseDisplay
    // releases the device first.
    target.presenter = &display.window->FramePresenter();
    target.clientWidth = static_cast<std::uint32_t>(display.window->ClientWidth());
    target.clientHeight = static_cast<std::uint32_t>(display.window->ClientHeight());
    target.glSurface = display.window->GlSurface();
    constexpr std::uint32_t Multithreaded = gfx::BehaviourMultithreaded;
    // The attempts are hardware, mixed, then software vertex processing. Attempts 4 and 5 stay on
    // software while the parameters change.
    const std::uint32_t behaviours[] = {
        gfx::BehaviourHardwareVertexProcessing | Multithreaded,
        gfx::BehaviourMixedVertexProcessing | Multithreaded,
        gfx::BehaviourSoftwareVertexProcessing | Multithreaded,
        gfx::BehaviourSoftwareVertexProcessing | Multithreaded,
        gfx::BehaviourSoftwareVertexProcessing | Multithreaded,
    };
    // The loop stops at the first attempt that yields a device.
    for (int attempt = 1; attempt <= 5 && !display.device; ++attempt) {
        if (attempt == 4) {
            // From attempt 4 on, the device runs at 16-bit colour with D16 depth. These changes
            // stay in place for attempt 5.
            parameters.backBufferFormat = gfx::Format::R5G6B5;
            parameters.autoDepthStencilFormat = gfx::Format::D16;
        }
        if (attempt == 5)
            parameters.backBufferWidth = 480;
        // CreateDevice gets a copy, so anything it writes back doesn't leak into the next
        // attempt's parameters.
        gfx::PresentParameters tried = parameters;
        gfx::Device* device = nullptr;
        if (gfx::Succeeded(system.CreateDevice(settings.adapter, target, behaviours[attempt - 1],
                                               &tried, &device))) {
            display.device = device;
        }
    }
    // All five attempts failed: an error box, and false with the window still open.
    if (!display.device) {
        Show(display, platform::MessageKind::Error, NoDeviceCaption, NoDeviceText);
        return false;
    }
    SetDeviceDefaults(display);
    return true;
}

// The device is nulled and the pointers reset, so a second call finds nothing left to release.
void ReleaseDisplay(Display& display) {
    if (display.device) {
        display.device->Release();
        display.device = nullptr;
    }
    display.system.reset();
    display.window.reset();
}

}  // namespace vesk::app
