#include "platform/gfx/backend_choice.h"

#include "platform/gfx/gl_backend.h"
#include "platform/gfx/software_backend.h"

namespace vesk::gfx {

std::unique_ptr<Backend> MakeBackend(const BackBufferSpec& backBuffer, GlSurface* surface,
                                     std::string* glFailure) {
    if (surface && surface->Wanted()) {
        std::string reason;
        if (auto gl = MakeGlBackend(backBuffer, *surface, &reason))
            return gl;
        if (glFailure)
            *glFailure = reason.empty() ? "no reason given" : reason;
    }
    return MakeSoftwareBackend(backBuffer);
}

}  // namespace vesk::gfx
