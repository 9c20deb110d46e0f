// WebAssembly has no AVX2: the software device's eight-lane kernels are never chosen there, so
// only the check exists and the kernels are unreachable.
#include <cstdlib>

#include "platform/gfx/wide_span_avx2.h"

namespace vesk::gfx {

bool Avx2Available() {
    return false;
}

void ShadeWideSpan8(const PixelState&, const RasterTriangle&, const RenderTarget&, int, int, int,
                    const FixedLevel&, const FixedLevel&, std::uint32_t, bool) {
    std::abort();
}

void ShadeInterpolatedSpan8(const PixelState&, const RasterTriangle&, const float*,
                            const AttributeNeeds&, bool, std::uint32_t*, float*, int) {
    std::abort();
}

}  // namespace vesk::gfx
