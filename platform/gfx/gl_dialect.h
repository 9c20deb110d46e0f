// What the GL backend does differently on desktop OpenGL 3.3 core and on OpenGL ES 3.0
// (WebGL2): the calls only one of them has. Each build links one implementation:
// gl_dialect_core.cpp on the desktop, platform/web/gl_dialect_es.cpp in the browser.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/gl_program_key.h"

namespace vesk::gfx {

// The shading language this build's programs are generated in.
GlDialect BuildGlDialect();

// False, with the reason, when the current context cannot run the backend.
bool GlContextUsable(std::string* reason);

// Makes flat shading take a triangle's first vertex and returns true; false where the API
// always takes the last one (the caller then puts the flat vertex last).
bool UseFirstVertexForFlat();

// Sets solid or wireframe rasterisation of triangles and returns true; false where triangles
// are only ever filled (the caller then draws their edges as lines).
bool SetPolygonFill(bool wireframe);

void SetClearDepth(float z);

// Lets the driver build programs on threads of its own where it offers to
// (KHR_parallel_shader_compile).
void AllowParallelShaderCompile();

// The bound framebuffer's `width` × `height` pixels as packed X8R8G8B8 words (alpha
// undefined), in the framebuffer's row order.
void ReadPixelsArgb(int width, int height, std::uint32_t* pixels);

}  // namespace vesk::gfx
