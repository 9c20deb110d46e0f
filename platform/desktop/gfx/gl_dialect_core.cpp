// The desktop side of gl_dialect.h: OpenGL 3.3 core through libepoxy.
#include "platform/gfx/gl_dialect.h"

#include "platform/gfx/gl_api.h"

namespace vesk::gfx {

GlDialect BuildGlDialect() {
    return GlDialect::Core33;
}

// Succeeds for OpenGL 3.3 or newer; otherwise writes to reason, which must then be non-null.
// epoxy_gl_version gives major times ten plus minor, so 32 becomes "OpenGL 3.2 is older than 3.3".
bool GlContextUsable(std::string* reason) {
    if (epoxy_gl_version() >= 33)
        return true;
    *reason = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10) + " is older than 3.3";
    return false;
}

bool UseFirstVertexForFlat() {
    // The core profile has this call, so the flat-shading convention is set and reported as done.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    return true;
}

bool SetPolygonFill(bool wireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    return true;
}

void SetClearDepth(float z) {
    glClearDepth(z);
}

void AllowParallelShaderCompile() {
    // KHR is tried first and ARB only without it; with neither, the driver's default stays.
    if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile"))
        glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);  // as many as the driver likes
    else if (epoxy_has_gl_extension("GL_ARB_parallel_shader_compile"))
        glMaxShaderCompilerThreadsARB(0xFFFFFFFFu);
}

void ReadPixelsArgb(int width, int height, std::uint32_t* pixels) {
    // Alignment 4 fits 32-bit pixels, so rows come back packed with no padding; pixels needs width
    // times height values, bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA with the reversed 8_8_8_8 type puts each pixel in one uint32 as 0xAARRGGBB.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

}  // namespace vesk::gfx
