// The display system: adapters, their display modes, format checks and device creation. It
// stands where the show expects its 3D object. The SDL system lists the real displays; the
// listed one the adapters it is given (the page's canvas, the display without SDL, tests). Format
// checks and device creation are the software device's own and the same for both, except where a
// DeviceProfile makes chosen steps fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_surface.h"
#include "platform/gfx/types.h"

namespace vesk::platform {

class Presenter;

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;              // hertz, 0 when unknown
    gfx::Format format = gfx::Format::Unknown;  // X8R8G8B8, R5G6B5, or Other
};

struct AdapterIdentifier {
    std::string description;
};

// Makes chosen steps of device creation fail, so that fallback chains run for real (tests).
struct DeviceProfile {
    std::vector<gfx::Format> failingDepthFormats;  // CheckDeviceFormat refuses these
    std::vector<int> failingAttempts;              // CreateDevice calls that fail, counted from 1
    std::uint32_t maxTextureSize = 4096;
};

// What a device is created on: where its frames go and the size of the window's client area
// (the back-buffer size of a windowed device created with width and height 0).
// With a GL surface that wants OpenGL the device draws with it, falling back to the software
// device (with one line on stderr) when it cannot, and taking the software device where OpenGL
// is itself a software rasteriser unless the surface forces OpenGL; a device on a GL surface
// names itself in one line on stderr, with the reason when OpenGL was passed over.
struct DeviceWindow {
    Presenter* presenter = nullptr;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
    gfx::GlSurface* glSurface = nullptr;
};

// CheckDeviceFormat usages.
constexpr std::uint32_t UsageRenderTarget = 1;
constexpr std::uint32_t UsageDepthStencil = 2;

class DisplaySystem {
  public:
    explicit DisplaySystem(DeviceProfile profile = {}) : profile_(std::move(profile)) {}
    virtual ~DisplaySystem() = default;
    DisplaySystem(const DisplaySystem&) = delete;
    DisplaySystem& operator=(const DisplaySystem&) = delete;

    virtual std::uint32_t GetAdapterCount() = 0;
    virtual gfx::Result GetAdapterIdentifier(std::uint32_t adapter,
                                             AdapterIdentifier* identifier) = 0;
    virtual std::uint32_t GetAdapterModeCount(std::uint32_t adapter) = 0;
    virtual gfx::Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode,
                                         DisplayMode* out) = 0;
    // The desktop's current mode: its format is the format of a windowed back buffer.
    virtual gfx::Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* out) = 0;

    // Whether `format` can be used with `usage` on an adapter showing `adapterFormat`:
    // depth-stencil formats for UsageDepthStencil, X8R8G8B8 and R5G6B5 for render targets.
    gfx::Result CheckDeviceFormat(std::uint32_t adapter, gfx::Format adapterFormat,
                                  std::uint32_t usage, gfx::Format format);

    // Creates the device. `behaviour` needs exactly one vertex-processing bit. A windowed
    // device with width or height 0 takes the window's client size, written back into
    // `parameters`. The device keeps its frames going to window.presenter.
    gfx::Result CreateDevice(std::uint32_t adapter, const DeviceWindow& window,
                             std::uint32_t behaviour, gfx::PresentParameters* parameters,
                             gfx::Device** device);

    int CreateDeviceCalls() const { return createDeviceCalls_; }

  private:
    DeviceProfile profile_;
    int createDeviceCalls_ = 0;
};

// The real displays through SDL's video subsystem; null when there is no video (no display
// server, or SDL cannot start).
std::unique_ptr<DisplaySystem> CreateSdlDisplaySystem(DeviceProfile profile = {});

// Lets SDL free what it still holds (its subsystems, its desktop-bus connection); for the end
// of the process, once no window, display system or sound output is left.
void ReleaseSdl();

// Adapters and modes given by whoever makes the system. An adapter whose desktop mode is not
// readable answers GetAdapterDisplayMode with a failure.
struct ListedAdapter {
    std::string description;
    std::vector<DisplayMode> modes;
    DisplayMode desktop;
    bool desktopReadable = true;
};

class ListedDisplaySystem final : public DisplaySystem {
  public:
    ListedDisplaySystem(std::vector<ListedAdapter> adapters, DeviceProfile profile = {})
        : DisplaySystem(std::move(profile)), adapters_(std::move(adapters)) {}

    std::uint32_t GetAdapterCount() override;
    gfx::Result GetAdapterIdentifier(std::uint32_t adapter, AdapterIdentifier* identifier) override;
    std::uint32_t GetAdapterModeCount(std::uint32_t adapter) override;
    gfx::Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode,
                                 DisplayMode* out) override;
    gfx::Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* out) override;

  private:
    std::vector<ListedAdapter> adapters_;
};

// Maps an SDL-style description of a pixel layout to the formats the show knows: 32 bits
// with 8-bit red, green and blue become X8R8G8B8, 16 bits with 5-6-5 become R5G6B5, anything
// else is Other.
gfx::Format DisplayFormatOf(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask);

// The display's modes with the standard sizes added: 640 × 480, 800 × 600, 1024 × 768 and
// 1280 × 720, when they fit the desktop, at the desktop's refresh rate and format; duplicates
// dropped, ordered from the largest as SDL lists them.
std::vector<DisplayMode> WithStandardModes(std::vector<DisplayMode> modes,
                                           const DisplayMode& desktop);

}  // namespace vesk::platform
