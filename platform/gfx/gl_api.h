// The GL entry points the GL backend calls: desktop OpenGL through libepoxy, or OpenGL ES 3.0
// (WebGL2) through the browser build's own headers. What only one of them has lives behind
// gl_dialect.h.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
