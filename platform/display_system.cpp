// The device's format checks and creation (OpenGL where the window offers it, else the
// software device), shared by every display system, and the listed display system.
#include "platform/display_system.h"

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <string>
#include <tuple>

#include "platform/gfx/backend.h"
#include "platform/gfx/backend_choice.h"

namespace vesk::platform {

namespace {

// The depth-stencil formats that both CheckDeviceFormat and CreateDevice accept; every other
// format, Unknown included, is refused as a depth format.
bool IsDepthFormat(gfx::Format format) {
    switch (format) {
        case gfx::Format::D24S8:
        case gfx::Format::D24X4S4:
        case gfx::Format::D24X8:
        case gfx::Format::D15S1:
        case gfx::Format::D32:
        case gfx::Format::D16:
            return true;
        default:
            return false;
    }
}

bool IsBackBufferFormat(gfx::Format format) {
    return format == gfx::Format::X8R8G8B8 || format == gfx::Format::R5G6B5;
}

// Counts how many of the three vertex-processing bits `behaviour` carries. CreateDevice accepts
// only a count of 1, so software plus hardware (2) or no bit at all (0) is an invalid call.
int VertexProcessingBits(std::uint32_t behaviour) {
    int bits = 0;
    for (std::uint32_t bit :
         {gfx::BehaviourSoftwareVertexProcessing, gfx::BehaviourHardwareVertexProcessing,
          gfx::BehaviourMixedVertexProcessing}) {
        if (behaviour & bit)
            ++bits;
    }
    return bits;
}

}  // namespace

gfx::Result DisplaySystem::CheckDeviceFormat(std::uint32_t adapter, gfx::Format adapterFormat,
                                             std::uint32_t usage, gfx::Format format) {
    // The software device renders into its own buffers, so any desktop format will do.
    if (adapter >= GetAdapterCount() || adapterFormat == gfx::Format::Unknown) {
        return gfx::Result::InvalidCall;
    }
    // A usage with the depth-stencil bit is judged only as depth, whatever other bits it has. Any
    // other usage, including 0, is judged as a back buffer.
    if (usage & UsageDepthStencil) {
        if (!IsDepthFormat(format))
            return gfx::Result::NotAvailable;
        // A profile can refuse a depth format the check above allows, so that a caller's fallback
        // to another depth format actually runs.
        const auto& failing = profile_.failingDepthFormats;
        if (std::find(failing.begin(), failing.end(), format) != failing.end()) {
            return gfx::Result::NotAvailable;
        }
        return gfx::Result::Ok;
    }
    return IsBackBufferFormat(format) ? gfx::Result::Ok : gfx::Result::NotAvailable;
}

gfx::Result DisplaySystem::CreateDevice(std::uint32_t adapter, const DeviceWindow& window,
                                        std::uint32_t behaviour, gfx::PresentParameters* parameters,
                                        gfx::Device** device) {
    if (!parameters || !device)
        return gfx::Result::InvalidCall;
    *device = nullptr;
    // The count rises before the adapter and behaviour checks, so a call refused for those still
    // uses up an attempt number; only calls with null pointers go uncounted. With failingAttempts
    // {1}, the first counted call returns NotAvailable and the second goes on.
    int attempt = ++createDeviceCalls_;
    if (adapter >= GetAdapterCount() || VertexProcessingBits(behaviour) != 1) {
        return gfx::Result::InvalidCall;
    }
    const auto& failing = profile_.failingAttempts;
    if (std::find(failing.begin(), failing.end(), attempt) != failing.end()) {
        return gfx::Result::NotAvailable;
    }
    // Works on a copy, so `parameters` is overwritten only once every check has passed and a
    // refused call leaves the caller's values as they were.
    gfx::PresentParameters p = *parameters;
    // Only a windowed device takes the client size; a fullscreen one with a zero size is refused
    // below. A windowed 0 × 0 request in an 800 × 600 client area becomes 800 × 600.
    if (p.windowed) {
        if (p.backBufferWidth == 0)
            p.backBufferWidth = window.clientWidth;
        if (p.backBufferHeight == 0)
            p.backBufferHeight = window.clientHeight;
    }
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0 ||
        !IsBackBufferFormat(p.backBufferFormat)) {
        return gfx::Result::InvalidCall;
    }
    if (p.enableAutoDepthStencil && !IsDepthFormat(p.autoDepthStencilFormat)) {
        return gfx::Result::InvalidCall;
    }
    *parameters = p;
    std::string noGl;
    std::string passedOver;
    std::unique_ptr<gfx::Backend> backend =
        gfx::MakeBackend(gfx::BackBufferOf(p), window.glSurface, &noGl, &passedOver);
    // A non-empty noGl holds the reason MakeBackend gives for not drawing with OpenGL.
    if (!noGl.empty()) {
        std::fprintf(stderr, "%s: no OpenGL (%s); drawing with the software device\n",
                     program_invocation_short_name, noGl.c_str());
    }
    *device = new gfx::Device(p, window.presenter, profile_.maxTextureSize, std::move(backend));
    // The device is allocated with new and handed to the caller. Only a device on a GL surface
    // names its backend, and passedOver adds why OpenGL was not used.
    if (window.glSurface) {
        const std::string because =
            passedOver.empty() ? ""
                               : " (OpenGL here is " + passedOver +
                                     ", itself a software rasteriser; --device gl draws with it)";
        std::fprintf(stderr, "%s: drawing with %s%s\n", program_invocation_short_name,
                     (*device)->BackendName().c_str(), because.c_str());
    }
    return gfx::Result::Ok;
}

gfx::Format DisplayFormatOf(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask) {
    // 24 and 32 bits with the same masks both map to X8R8G8B8; 32 bits with the red and blue masks
    // swapped fall to Other.
    if (bitsPerPixel == 32 || bitsPerPixel == 24) {
        if (redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF) {
            return gfx::Format::X8R8G8B8;
        }
    }
    if (bitsPerPixel == 16 && redMask == 0xF800 && greenMask == 0x07E0 && blueMask == 0x001F) {
        return gfx::Format::R5G6B5;
    }
    return gfx::Format::Other;
}

std::vector<DisplayMode> WithStandardModes(std::vector<DisplayMode> modes,
                                           const DisplayMode& desktop) {
    static constexpr std::uint32_t StandardSizes[][2] = {
        {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
    for (const auto& size : StandardSizes) {
        // A size larger than the desktop in either direction is skipped: on a 1024 × 768 desktop,
        // 1280 × 720 is left out because 1280 > 1024.
        if (size[0] > desktop.width || size[1] > desktop.height)
            continue;
        modes.push_back({size[0], size[1], desktop.refreshRate, desktop.format});
    }
    // Modes compare by width, height, bits per pixel, refresh rate and format, in that order, and
    // sorting by these keys downwards puts the largest first.
    auto key = [](const DisplayMode& m) {
        return std::make_tuple(m.width, m.height, gfx::BitsPerPixel(m.format), m.refreshRate,
                               static_cast<std::uint32_t>(m.format));
    };
    std::stable_sort(modes.begin(), modes.end(),
                     [&](const DisplayMode& a, const DisplayMode& b) { return key(a) > key(b); });
    // std::unique removes only adjacent equals, and the sort makes all equal keys adjacent.
    // Because the sort is stable and the given modes come before the added ones, a given mode
    // survives over an added duplicate.
    modes.erase(
        std::unique(modes.begin(), modes.end(),
                    [&](const DisplayMode& a, const DisplayMode& b) { return key(a) == key(b); }),
        modes.end());
    return modes;
}

std::uint32_t ListedDisplaySystem::GetAdapterCount() {
    return static_cast<std::uint32_t>(adapters_.size());
}

gfx::Result ListedDisplaySystem::GetAdapterIdentifier(std::uint32_t adapter,
                                                      AdapterIdentifier* identifier) {
    if (adapter >= adapters_.size() || !identifier)
        return gfx::Result::InvalidCall;
    identifier->description = adapters_[adapter].description;
    return gfx::Result::Ok;
}

std::uint32_t ListedDisplaySystem::GetAdapterModeCount(std::uint32_t adapter) {
    // An unknown adapter reports no modes rather than an error, so a loop over its modes runs zero
    // times.
    if (adapter >= adapters_.size())
        return 0;
    return static_cast<std::uint32_t>(adapters_[adapter].modes.size());
}

gfx::Result ListedDisplaySystem::EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode,
                                                  DisplayMode* out) {
    if (adapter >= adapters_.size() || !out || mode >= adapters_[adapter].modes.size()) {
        return gfx::Result::InvalidCall;
    }
    *out = adapters_[adapter].modes[mode];
    return gfx::Result::Ok;
}

gfx::Result ListedDisplaySystem::GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* out) {
    if (adapter >= adapters_.size() || !out)
        return gfx::Result::InvalidCall;
    // An unreadable desktop mode is Fail, distinct from InvalidCall, and leaves `out` untouched.
    if (!adapters_[adapter].desktopReadable)
        return gfx::Result::Fail;
    *out = adapters_[adapter].desktop;
    return gfx::Result::Ok;
}

}  // namespace vesk::platform
