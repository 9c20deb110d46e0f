// Where OpenGL is itself a software rasteriser the software device takes its place: which
// renderer names say so.
#include "platform/gfx/backend_choice.h"

#include <gtest/gtest.h>

namespace vesk::gfx {
namespace {

TEST(BackendChoice, MesasSoftwareRasterisersAreKnownByTheirRendererNames) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL (llvmpipe (LLVM 15.0.6))",
                             "softpipe", "Software Rasterizer", "Mesa swrast"}) {
        EXPECT_TRUE(IsSoftwareRasteriser(name)) << name;
    }
    for (const char* name :
         {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi)",
          "NVIDIA GeForce GTX 1060/PCIe/SSE2", "virgl", ""}) {
        EXPECT_FALSE(IsSoftwareRasteriser(name)) << name;
    }
}

}  // namespace
}  // namespace vesk::gfx
