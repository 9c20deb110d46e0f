// EGL's surfaceless platform gives a context that draws only into framebuffer objects,
// which is all the GL backend draws into.
#include "platform/desktop/egl_surface.h"

#include <epoxy/egl.h>

#include <string>

namespace vesk::platform {

namespace {

// Owns one EGL display and context. CreateContext sets them in order, and DestroyContext undoes
// whatever part of that succeeded, also on destruction.
class OffscreenGlSurface final : public gfx::GlSurface {
  public:
    ~OffscreenGlSurface() override { DestroyContext(); }

    bool Wanted() const override { return true; }

    // Every failure leaves a one-line reason, and `reason` must not be null.
    bool CreateContext(std::string* reason) override {
        // Client extensions, asked of no display: the 1.5 entry point needs a display first.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
            !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            *reason = "EGL has no surfaceless platform";
            return false;
        }
        display_ =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            *reason = "EGL cannot start on the surfaceless platform";
            // Reset so that DestroyContext does not terminate a display that never initialised.
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        // From here on, display_ stays set on failure, so DestroyContext still terminates it.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            *reason = "EGL offers no desktop OpenGL";
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        // Made with no config, since with no window surface there is nothing to match one against.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT) {
            *reason = "EGL gives no OpenGL 3.3 core context";
            return false;
        }
        // No draw or read surface: drawing goes only into framebuffer objects.
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            *reason = "the EGL context cannot be made current";
            return false;
        }
        return true;
    }

    void DestroyContext() override {
        if (display_ == EGL_NO_DISPLAY)
            return;
        // The context is released from this thread before it is destroyed. eglReleaseThread then
        // drops this thread's EGL state.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context_);
        eglTerminate(display_);
        eglReleaseThread();
        context_ = EGL_NO_CONTEXT;
        display_ = EGL_NO_DISPLAY;
    }

    bool Offscreen() const override { return true; }
    // There is no default framebuffer, so the size is 0 × 0. Swapping and the swap interval have
    // nothing to act on, because frames are read back.
    void DrawableSize(int* width, int* height) override { *width = *height = 0; }
    void SwapBuffers() override {}
    void SetSwapInterval(int) override {}

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<gfx::GlSurface> CreateOffscreenGlSurface() {
    return std::make_unique<OffscreenGlSurface>();
}

}  // namespace vesk::platform
