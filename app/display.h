// The show window and the one graphics device of the process: creation with its chain of
// fallbacks (depth format, vertex processing, colour depth, width), the device defaults every
// layer relies on, the kept choices the frame helpers need, and release.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/show_settings.h"
#include "platform/display_system.h"
#include "platform/gfx/device.h"
#include "platform/message_box.h"
#include "platform/show_window.h"

namespace vesk::app {

// Shows a message box with an OK button (the platform's box in the show; a recorder in tests).
using MessageShower = std::function<void(platform::MessageKind kind, const std::string& caption,
                                         const std::string& text)>;

inline constexpr const char* DepthFallbackText =
    "Couldnt find proper stencilbuffer format.. falling back!";
inline constexpr const char* DepthFallbackCaption = "WARNING";
inline constexpr const char* NoDeviceText = "ERROR: get a new 3D card";
inline constexpr const char* NoDeviceCaption = "Error";  // the platform's default caption

struct Display {
    // The display system the setup chose from; when none is set, CreateDisplay uses a
    // software-only one whose desktop is the window at 32 bits (tests, capture).
    std::unique_ptr<platform::DisplaySystem> system;
    std::unique_ptr<platform::ShowWindow> window;
    gfx::Device* device = nullptr;
    bool windowed = true;
    int bitsPerPixel = 32;  // as chosen in the setup, even when a fallback runs the device at 16
    gfx::Capabilities caps{};
    MessageShower showMessage;  // null: the platform's message box
};

// Opens a show window (the SDL one in the show, a scripted one in tests).
using WindowOpener =
    std::function<std::unique_ptr<platform::ShowWindow>(const platform::WindowOptions&)>;

// Opens the window and creates the device on it. False when no device could be created.
bool CreateDisplay(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                   const std::string& caption, int width, int height, bool windowed,
                   int bitsPerPixel);

// The presentation parameters of step 3 of the creation, before the depth format is chosen;
// false when the desktop format of a windowed display cannot be read.
bool FillPresentParameters(platform::DisplaySystem& system, const ShowSettings& settings, int width,
                           int height, bool windowed, gfx::PresentParameters& parameters);

// The first depth-stencil format that passes the adapter's check, trying the first choice (D24S8
// at 32 bits per pixel, else D16) and then D24S8, D24X4S4, D24X8, D15S1, D32, D16. `found` is
// false when none passes; the first choice is returned then.
gfx::Format ChooseDepthFormat(platform::DisplaySystem& system, unsigned adapter,
                              gfx::Format backBufferFormat, int bitsPerPixel, bool* found);

// Releases the device, then the display system, then closes the window.
void ReleaseDisplay(Display& display);

}  // namespace vesk::app
