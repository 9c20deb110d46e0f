// The browser side of gl_dialect.h: OpenGL ES 3.0 as WebGL2 offers it. Flat shading always takes
// a triangle's last vertex, triangles are only ever filled, and pixels read back as RGBA bytes.
#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include "platform/gfx/gl_dialect.h"

namespace vesk::gfx {

GlDialect BuildGlDialect() {
    return GlDialect::Es300;
}

bool GlContextUsable(std::string*) {
    return true;  // the surface asked for WebGL2 and got it
}

bool UseFirstVertexForFlat() {
    return false;
}

bool SetPolygonFill(bool) {
    return false;
}

void SetClearDepth(float z) {
    glClearDepthf(z);
}

void AllowParallelShaderCompile() {
    // A browser that offers it builds programs in parallel once the page enables it.
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                      "KHR_parallel_shader_compile");
}

void ReadPixelsArgb(int width, int height, std::uint32_t* pixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The bytes R, G, B, A as a little-endian word are 0xAABBGGRR: swap red and blue.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
}

}  // namespace vesk::gfx
