#include "platform/web/webgl_surface.h"

namespace vesk::platform {

bool WebGlSurface::CreateContext(std::string* reason) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The device draws into its own framebuffer with depth and stencil; the canvas only shows
    // the finished frame, opaque and unsmoothed, and keeps it until the next one.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
    if (context_ <= 0) {
        context_ = 0;
        *reason = "the browser offers no WebGL2";
        return false;
    }
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
        *reason = "the WebGL2 context cannot be made current";
        DestroyContext();
        return false;
    }
    return true;
}

void WebGlSurface::DestroyContext() {
    if (context_ != 0) {
        emscripten_webgl_destroy_context(context_);
        context_ = 0;
    }
}

void WebGlSurface::DrawableSize(int* width, int* height) {
    emscripten_get_canvas_element_size(canvas_.c_str(), width, height);
}

}  // namespace vesk::platform
