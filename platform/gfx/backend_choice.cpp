/*
 * Picks the backend that draws a device. OpenGL is tried only when a surface is given and wants
 * it. A working context is kept unless its renderer is a software rasteriser and the surface does
 * not force OpenGL; every other path ends in the software device. Callers learn why through the
 * optional out-strings: glFailure says why OpenGL failed, and passedOver names a renderer that was
 * skipped.
 */
#include "platform/gfx/backend_choice.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/gfx/gl_backend.h"
#include "platform/gfx/software_backend.h"

namespace vesk::gfx {

bool IsSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    // The name is lower-cased first, so the substring test ignores case: "LLVMPIPE" still matches
    // "llvmpipe".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.find(rasteriser) != std::string::npos)
            return true;
    }
    return false;
}

std::unique_ptr<Backend> MakeBackend(const BackBufferSpec& backBuffer, GlSurface* surface,
                                     std::string* glFailure, std::string* passedOver) {
    if (surface && surface->Wanted()) {
        std::string reason;
        if (auto gl = MakeGlBackend(backBuffer, *surface, &reason)) {
            // The backend names itself "OpenGL (renderer)".
            constexpr std::string_view Prefix = "OpenGL (";
            std::string renderer = gl->Name();
            if (renderer.starts_with(Prefix) && renderer.ends_with(')'))
                renderer = renderer.substr(Prefix.size(), renderer.size() - Prefix.size() - 1);
            if (surface->Forced() || !IsSoftwareRasteriser(renderer))
                return gl;
            // The working GL backend is dropped here, and control falls through to the software
            // device.
            if (passedOver)
                *passedOver = renderer;
        } else if (glFailure) {
            *glFailure = reason.empty() ? "no reason given" : reason;
        }
    }
    return MakeSoftwareBackend(backBuffer);
}

}  // namespace vesk::gfx
